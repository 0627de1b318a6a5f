// Fuzzes the loading of alarm definitions. The input holds up to three fixture texts
// separated by the byte 0x01: the snippets, the categories and the alarm definitions of
// one configuration, loaded in this order as a core loads them. Afterwards no crash or
// leak, every definition stored under a non-empty name is found under it (the first of
// that name), every category range text of the input reads as an independent reading of
// the range grammar says, and every snippet pattern of the input matches alarm names
// as the wildcard rule does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "com_access.hpp"
#include "fuzz_fixture.hpp"
#include "reference_number.hpp"
#include "kest/platform/IConfigService.hpp"
#include "service/AttachedValuesTracker.hpp"
#include "service/CategoryMap.hpp"
#include "service/ConfigurationMap.hpp"
#include "session/Wildcard.hpp"
#include "zr/sim/com.h"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

namespace {

using namespace kest::KsAlarm;

// The range grammar: an optional "-" before the shared reference reading.
bool referenceNumber(const std::string& text, long long& value) {
  const bool negative = !text.empty() && text[0] == '-';
  unsigned long long magnitude = 0;
  if (!zrtest::referenceMagnitude(negative ? text.substr(1) : text, negative ? 2147483648ull : 2147483647ull,
                                  magnitude))
    return false;
  value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
  return true;
}

bool referenceRange(const std::string& text, long long& a, long long& b) {
  const size_t dots = text.find("..");
  if (dots == std::string::npos) {
    if (!referenceNumber(text, a)) return false;
    b = a;
    return true;
  }
  if (!referenceNumber(text.substr(0, dots), a)) return false;
  const std::string tail = text.substr(dots + 2);
  if (tail.empty()) {
    b = a;
    return true;
  }
  return referenceNumber(tail, b) && b >= a;
}

// The values of the input lines ("... = value") of one fixture text.
std::vector<std::string> values(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const size_t eq = line.find("= ");
    if (eq != std::string::npos) out.push_back(line.substr(eq + 2));
    at = end + 1;
  }
  return out;
}

template <class F>
void withSection(const char* section, F f) {
  Tavik::Pointer<kest::IConfigService> config = zrtest::findAs<kest::IConfigService>("kest.Com.Config");
  kest::IConfigReader* r = config->openForReading("Fz", section, 0);
  if (r == nullptr) return;
  f(*r);
  config->closeSection(r);
}

float gReal = 1.5f;
zrfuzz::Fixture g_fixture([] { zr_pv_declare_basic("gReal", &gReal, ZR_IEC_REAL); });

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  if (input.find('\0') != std::string::npos) return 0;  // fixture texts are C strings
  std::vector<std::string> parts(3);
  for (size_t i = 0, at = 0; i < 3 && at <= input.size(); ++i) {
    const size_t end = i < 2 ? input.find('\x01', at) : std::string::npos;
    parts[i] = input.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  g_fixture.begin();
  const char* sections[] = {"kest.Vigil.Core.Snippets", "kest.Vigil.Core.Categories", "kest.Vigil.Core.Configuration"};
  for (size_t i = 0; i < 3; ++i) zr_config_load_text(("[Fz/" + std::string(sections[i]) + "]\n" + parts[i]).c_str());
  {
    AttachedValuesTracker snippets;
    CategoryMap categories;
    ConfigurationMap map(&snippets);
    withSection(sections[0], [&](kest::IConfigReader& r) { snippets.loadFrom(r); });
    withSection(sections[1], [&](kest::IConfigReader& r) { categories.loadFrom(r); });
    map.setCategoryMappingLink(&categories);
    withSection(sections[2], [&](kest::IConfigReader& r) { map.loadFrom(r, nullptr); });

    Ref<DefinitionTable> table = map.definitions();
    const ConfigPair* previous = nullptr;
    for (const ConfigPair& pair : table->pairs()) {
      const bool first = previous == nullptr || previous->name != pair.name;
      previous = &pair;
      if (pair.name.empty() || !first) continue;
      bool found = false;
      Ref<PropertySet> p = map.find(pair.name, &found);
      if (!found || p.get() != pair.properties.get()) std::abort();
      if (p->categoryMap != &categories) std::abort();
      KeyValueContainerBuffer values;
      if (p->attachedValues) p->attachedValues->attach(values);
      snippets.injectValues(pair.name, values);
    }
    for (const std::string& text : values(parts[1])) {
      CategoryRange got{0, 0};
      long long a = 0, b = 0;
      const bool ok = parseCategoryRange(text, got);
      if (ok != referenceRange(text, a, b)) std::abort();
      if (ok && (got.lowest != a || got.highest != b)) std::abort();
      if (!ok && (got.lowest != -1 || got.highest != -1)) std::abort();
    }
    std::vector<std::string> names;
    for (const ConfigPair& pair : table->pairs()) names.push_back(pair.name);
    for (const std::string& pattern : values(parts[0])) {
      if (pattern.empty()) continue;
      const SnippetPattern p = classifySnippetPattern(pattern, false);
      for (const std::string& name : names) {
        if (name.find('*') != std::string::npos) continue;
        if (matchesSnippetPattern(p, name) != isWildcardMatch(name, pattern)) std::abort();
      }
      // The pattern with every "*" standing for "xy" and for nothing must match.
      std::string filled, emptied;
      for (char c : pattern) {
        filled += c == '*' ? std::string("xy") : std::string(1, c);
        if (c != '*') emptied += c;
      }
      if (!matchesSnippetPattern(p, filled) || !matchesSnippetPattern(p, emptied)) std::abort();
    }
  }
  g_fixture.end("Fz");
  return 0;
}

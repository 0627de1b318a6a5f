// Fuzzes the mapping section. The input is the fixture text of a core's
// "kest.Vigil.Core"; it is loaded into a mapping with a fresh mapping factory and run for
// a few alarm names, severities and monitoring kinds through an action context that
// counts its calls and makes sessions on demand. Afterwards no crash or leak; every
// severity text of the input reads as an independent reading of the range grammar says;
// every group name of the input counts as an element of the alarm search exactly when
// it is "[" signed 32-bit decimal "]"; and for alarm names without "*" the match kinds
// 1 to 5 derived from a pattern agree with the wildcard rule on that pattern.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include "com_access.hpp"
#include "counting_action_context.hpp"
#include "fuzz_fixture.hpp"
#include "reference_number.hpp"
#include "kest/platform/IConfigService.hpp"
#include "mapping/Mapping.hpp"
#include "mapping/MappingConfigModel.hpp"
#include "mapping/MappingFactory.hpp"
#include "session/Wildcard.hpp"
#include "zr/sim/com.h"
#include "zr/sim/reset.h"

namespace {

using namespace kest::KsAlarm;

// Counts what the actions ask; makes (and keeps) the sessions they create.
class RecordingContext final : public zrtest::CountingActionContext {
 public:
  explicit RecordingContext(PropertySet& properties) : properties_(properties) {}
  Ref<AlarmSession> createSession(llvm::StringRef name, bool keep) override {
    Ref<AlarmSession> s = AlarmSession::create(name, properties_, nullptr, Registry());
    if (!s) return s;
    s->activate();
    made.push_back(s);
    if (keep) kept.push_back(s);
    return s;
  }
  Ref<AlarmSession> findSession(llvm::StringRef name) override {
    for (const Ref<AlarmSession>& s : kept)
      if (s->name() == name) return s;
    return {};
  }
  std::vector<Ref<AlarmSession>> made, kept;

 private:
  PropertySet& properties_;
};

bool referenceSeverity(const std::string& text, uint64_t& value) {
  unsigned long long v = 0;
  if (!zrtest::referenceMagnitude(text, 0xFFFFFFFFull, v)) return false;
  value = v;
  return true;
}

bool referenceRange(std::string text, uint64_t& a, uint64_t& b) {
  text = text.substr(0, text.find('#'));
  const size_t dots = text.find("..");
  if (dots == std::string::npos) {
    if (!referenceSeverity(text, a)) return false;
    b = a;
    return true;
  }
  if (!referenceSeverity(text.substr(0, dots), a)) return false;
  const std::string tail = text.substr(dots + 2);
  if (tail.empty()) {
    b = a;
    return true;
  }
  return referenceSeverity(tail, b);
}

// "[", an optional "-", at least one decimal digit, "]", and nothing else.
bool referenceElement(const std::string& name, int32_t& index) {
  if (name.size() < 3 || name.front() != '[' || name.back() != ']') return false;
  std::string digits = name.substr(1, name.size() - 2);
  const bool negative = digits[0] == '-';
  if (digits.size() == (negative ? 1u : 0u)) return false;
  for (size_t i = negative ? 1 : 0; i < digits.size(); ++i)
    if (digits[i] < '0' || digits[i] > '9') return false;
  // Leading zeros do not change the value, however many there are.
  const size_t first = digits.find_first_not_of('0', negative ? 1 : 0);
  digits = (negative ? "-" : "") + (first == std::string::npos ? std::string("0") : digits.substr(first));
  if (digits.size() > 15) return false;
  const long long v = std::strtoll(digits.c_str(), nullptr, 10);
  if (v < INT32_MIN || v > INT32_MAX) return false;
  index = static_cast<int32_t>(v);
  return true;
}

struct Line {
  std::string path;  // before " : "
  std::string value;  // after "= "
};

std::vector<Line> lines(const std::string& text) {
  std::vector<Line> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const size_t colon = line.find(" :");
    const size_t eq = line.find("= ");
    if (colon != std::string::npos && eq != std::string::npos) out.push_back({line.substr(0, colon), line.substr(eq + 2)});
    at = end + 1;
  }
  return out;
}

// The mapping lives from one boot to the next (its lock is a kernel object, and the
// kernel never gives a handle out twice); each input loads its own tables into it.
struct State {
  Ref<PropertySet> properties{new PropertySet()};
  RecordingContext context{*properties};
  ActionFactory actions;
  Mapping mapping{context, actions};
};
std::unique_ptr<State> g_state;
zrfuzz::Fixture g_fixture(
    [] {
      zr_config_load_text("[FzEmpty/kest.Vigil.Core]\n");
      g_state.reset(new State());
    },
    [] { g_state.reset(); });

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  if (input.find('\0') != std::string::npos) return 0;  // fixture texts are C strings
  g_fixture.begin();
  zr_config_load_text(("[Fz/kest.Vigil.Core]\n" + input).c_str());
  const std::vector<Line> given = lines(input);
  {
    PropertySet& properties = *g_state->properties;
    RecordingContext& context = g_state->context;
    Mapping& mapping = g_state->mapping;
    Tavik::Pointer<kest::IConfigService> config = zrtest::findAs<kest::IConfigService>("kest.Com.Config");
    if (kest::IConfigReader* r = config->openForReading("Fz", "kest.Vigil.Core", 0)) {
      StdMappingFactory factory;
      mapping.loadMapping(*r, factory);
      config->closeSection(r);
    }
    std::vector<std::string> names = {"Temp", "TempTank", "Line1.Motor", "", "A"};
    for (const Line& l : given)
      if (l.value.size() < 64) names.push_back(l.value);
    const unsigned long severities[] = {0, 4, 16, 0xFFFFFFFFul};
    const int32_t kinds[] = {0, 1, 2, 8};
    int round = 0;
    for (const std::string& name : names) {
      Ref<AlarmSession> s = AlarmSession::create(name.empty() ? "X" : name, properties, nullptr, Registry());
      if (!s) continue;
      s->setMonitoringKind(kinds[round % 4]);
      s->activate();
      mapping.invokeMappings(*s, name, severities[round % 4]);
      ++round;
      s->disable();  // cut out of any aggregation, so nothing keeps it
    }
    for (const Ref<AlarmSession>& m : context.made) m->disable();
    context.made.clear();
    context.kept.clear();
    // Empty tables again, so that the input frees what its tables took.
    if (kest::IConfigReader* r = config->openForReading("FzEmpty", "kest.Vigil.Core", 0)) {
      StdMappingFactory factory;
      mapping.loadMapping(*r, factory);
      config->closeSection(r);
    }
  }
  g_fixture.end("Fz");
  for (const Line& l : given) {
    if (endsWith(l.path, "/Severity")) {
      uint32_t lo = 0, hi = 0;
      uint64_t a = 0, b = 0;
      const std::string range = l.value.substr(0, l.value.find('#'));
      const bool ok = parseSeverityRange(range, lo, hi);
      if (ok != referenceRange(l.value, a, b)) std::abort();
      if (ok && (lo != a || hi != b)) std::abort();
    }
    size_t at = 0;
    while (at <= l.path.size()) {
      size_t end = l.path.find('/', at);
      if (end == std::string::npos) end = l.path.size();
      const std::string group = l.path.substr(at, end - at);
      int32_t got = 0, want = 0;
      const bool ok = AlarmSearchConfigVisitor::elementIndex(group, got);
      if (ok != referenceElement(group, want) || (ok && got != want)) std::abort();
      at = end + 1;
    }
    if (endsWith(l.path, "/Alarm")) {
      const std::string part = l.value.substr(0, l.value.find('#'));
      const SnippetPattern p = classifySnippetPattern(part, true);
      if (p.kind < 1 || p.kind > 5) continue;
      for (const Line& other : given) {
        const std::string& name = other.value;
        if (name.find('*') != std::string::npos) continue;
        if (matchesSnippetPattern(p, name) != isWildcardMatch(name, part)) std::abort();
      }
    }
  }
  return 0;
}

// Fuzzes the configuration fixture text and the export. Any text is read into the
// configuration tree (0 or the number of the first faulty line, which is within the
// text); what was read is written out, and write -> read -> write is identical; the
// export of what was read opens and ends every element in pairs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "com_access.hpp"
#include "kest/platform/IConfigService.hpp"
#include "zr/sim/com.h"
#include "zr/sim/reset.h"

namespace {

std::string dump() {
  const uint32_t n = zr_config_dump_text(nullptr, 0);
  std::string s(n + 1, '\0');
  if (zr_config_dump_text(&s[0], n + 1) != n) std::abort();
  s.resize(n);
  return s;
}

struct Balance final : kest::IDataWriter {
  long depth = 0;
  int32_t beginElement(const char*) override { ++depth; return 0; }
  int32_t endElement() override {
    if (--depth < 0) std::abort();
    return 0;
  }
  int32_t addAttribute(const char* n, const char* v) override {
    if (n == nullptr || v == nullptr || depth == 0) std::abort();
    return 0;
  }
  int32_t addAttributeInt(const char*, int32_t) override { return 0; }
  int32_t addAttributeUint(const char*, uint32_t) override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) return 0;  // the reader takes a C string
  zr_platform_reset();
  const int32_t st = zr_config_load_text(text.c_str());
  if (st < 0) std::abort();
  if (st > 0) {
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (static_cast<size_t>(st) > lines) std::abort();
  }
  const std::string first = dump();
  zr_platform_reset();
  if (zr_config_load_text(first.c_str()) != 0) std::abort();
  if (dump() != first) std::abort();
  Balance b;
  auto cfg = zrtest::findAs<kest::IConfigService>("kest.Com.Config");
  if (!cfg || cfg->exportConfiguration(nullptr, b) != 0 || b.depth != 0) std::abort();
  return 0;
}

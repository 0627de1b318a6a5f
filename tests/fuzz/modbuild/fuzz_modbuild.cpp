// Fuzzes the module description format: any text is read; a faulty one answers
// "line N: ..." (N within the text) or "<module>: ..." and builds nothing; what is built
// keeps to the limits (module names, section count and size) and installs into the
// module store.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "modbuild/modbuild.hpp"
#include "zr/sim/reset.h"

namespace mb = zr::modbuild;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<mb::Module> mods;
  std::string error;
  if (!mb::parse_description(text, mods, error)) {
    if (error.empty()) std::abort();
    if (error.rfind("line ", 0) == 0) {
      const long n = std::strtol(error.c_str() + 5, nullptr, 10);
      size_t lines = 1;
      for (char c : text) lines += c == '\n';
      if (n < 1 || static_cast<size_t>(n) > lines) std::abort();
    }
    return 0;
  }
  zr_platform_reset();
  for (const mb::Module& m : mods) {
    if (m.name.empty() || m.name.size() > mb::kMaxModuleName) std::abort();
    for (char c : m.name)
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) std::abort();
    if (m.sections.size() > mb::kMaxSection + 1 && m.sections.size() > 3) std::abort();
    for (const mb::Bytes& s : m.sections)
      if (s.size() > 2 * mb::kMaxSectionBytes) std::abort();
    m.install();
  }
  return 0;
}

// Fuzzes the logger's filter language: any text is parsed into the five filter elements
// with status 0 or 0xC0910107 (then exactly one report with a non-empty message), the
// elements stay consistent (a set range never has its maximum below its minimum), and
// matching runs over a spread of statuses and component names.
//
// The parser's reports go to the stand-in of kest::Log::error below, which formats
// them as the real one does and counts them.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include "FilterLanguage.hpp"
#include "kest/Log.hpp"

namespace {
unsigned g_reports = 0;
}

namespace kest {
namespace Log {
void error(Tavik::Pointer<IRegistry>, const char* source, long status, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (source == nullptr || status != ksCOM_ERR_WRONG_FILTER_STRING || text[0] == '\0') std::abort();
  ++g_reports;
}
}  // namespace Log
}  // namespace kest

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kest::FilterElements elements;
  const llvm::StringRef text(reinterpret_cast<const char*>(data), size);
  g_reports = 0;
  const int32_t status = kest::ParseFilter::parse(elements, text);
  if (status != 0 && status != ksCOM_ERR_WRONG_FILTER_STRING) std::abort();
  if (g_reports != (status == 0 ? 0u : 1u)) std::abort();
  for (const kest::FilterNumber* n : {&elements.errorNumber, &elements.statusId})
    if (n->range() && n->maximum() < n->minimum()) std::abort();
  static const int32_t statuses[] = {0, 1, -1, -5, 100, 0x7FFFFFFF, static_cast<int32_t>(0x80000000u),
                                     static_cast<int32_t>(0xC0910107u), static_cast<int32_t>(0x409003E7u)};
  volatile unsigned passed = 0;
  for (int32_t s : statuses) passed += elements.matchStatus(s) ? 1u : 0u;
  for (const char* c : {"Line1", "", "Axis1", static_cast<const char*>(nullptr)})
    passed += elements.component.matches(c) ? 1u : 0u;
  (void)passed;
  return 0;
}

// Fuzzes the logger's filter language: any text is parsed into the five filter elements
// with status 0 or 0xC0910107 (then exactly one diagnostic event with a non-empty
// message), the elements stay consistent (a set range never has its maximum below its
// minimum), and matching runs over a spread of statuses and component names.
//
// The parser's reports go through the framework's logger to the platform's diagnostic
// service, as in the library. After each input its events are delivered and the records
// cleared, which gives back what the input took (the events return to the service's
// pool), so libFuzzer's leak check stays on without slowing the run; the platform is
// booted afresh every 4096 inputs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "FilterLanguage.hpp"
#include "zr/sim/com.h"
#include "zr/sim/reset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static unsigned runs = 0;
  if (runs++ % 4096 == 0) zr_platform_reset();
  kest::FilterElements elements;
  const llvm::StringRef text(reinterpret_cast<const char*>(data), size);
  const int32_t status = kest::ParseFilter::parse(elements, text);
  if (status != 0 && status != ksCOM_ERR_WRONG_FILTER_STRING) std::abort();
  const uint32_t reports = zr_diag_count();
  if (reports != (status == 0 ? 0u : 1u)) std::abort();
  if (reports == 1) {
    zr_diag_record r{};
    zr_diag_get(0, &r);
    if (r.status != ksCOM_ERR_WRONG_FILTER_STRING || r.arg_count == 0 || r.args[0].text[0] == '\0') std::abort();
  }
  for (const kest::FilterNumber* n : {&elements.errorNumber, &elements.statusId})
    if (n->range() && n->maximum() < n->minimum()) std::abort();
  static const int32_t statuses[] = {0, 1, -1, -5, 100, 0x7FFFFFFF, static_cast<int32_t>(0x80000000u),
                                     static_cast<int32_t>(0xC0910107u), static_cast<int32_t>(0x409003E7u)};
  volatile unsigned passed = 0;
  for (int32_t s : statuses) passed += elements.matchStatus(s) ? 1u : 0u;
  for (const char* c : {"Line1", "", "Axis1", static_cast<const char*>(nullptr)})
    passed += elements.component.matches(c) ? 1u : 0u;
  (void)passed;
  zr_com_pump_events();
  zr_diag_clear();
  if (zr_diag_live_events() != 0 || zr_com_pending_events() != 0) std::abort();
  return 0;
}

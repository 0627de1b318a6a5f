// The DATE_AND_TIME conversions (over the calendar arithmetic of calendar.hpp) and
// DTGetTime over the simulated clock.
#include "zr/dt.h"
#include "zr/sim/symbols.h"
#include <cstdint>
#include "zr/sim/clock.h"
#include "zr/sim/fault.h"
#include "calendar.hpp"
#include "clock.hpp"
#include "symbols.hpp"

namespace {

// Converts between second-based DATE_AND_TIME values and the calendar structure, and reads the
// simulated clock. A static object registers both conversions by name during static
// initialization, so they can be looked up as symbols. Structure pointers travel as UDINT
// addresses, with 0 taken as null.
struct RegisterSymbols {
  RegisterSymbols() {
    zr_sym_register_default("DT_TO_DTStructure", reinterpret_cast<void*>(&DT_TO_DTStructure));
    zr_sym_register_default("DTStructure_TO_DT", reinterpret_cast<void*>(&DTStructure_TO_DT));
  }
} g_register;

}  // namespace

extern "C" {

void DTGetTime(DTGetTime_typ* inst) {
  if (!inst) return;
  if (!inst->enable) { inst->status = DT_DISABLED; return; }
  // On a simulated clock fault, as when disabled, DT1 keeps its earlier value, so callers must
  // check status first.
  if (zr_fault_hit("dt.gettime")) { inst->status = DT_ERR_CLOCK; return; }
  inst->DT1 = zr_clock_calendar_seconds(zr_clock_now_us());
  inst->status = 0;
}

UDINT DT_TO_DTStructure(DATE_AND_TIME dt, UDINT pDTStructure) {
  if (pDTStructure == 0) return 1;
  auto* out = reinterpret_cast<DTStructure*>(static_cast<uintptr_t>(pDTStructure));
  zr::calendar::fill(*out, zr::calendar::breakDown(dt));
  out->millisec = 0;
  out->microsec = 0;
  return 0;
}

DATE_AND_TIME DTStructure_TO_DT(UDINT pDTStructure) {
  if (pDTStructure == 0) return 0;
  const auto* t = reinterpret_cast<const DTStructure*>(static_cast<uintptr_t>(pDTStructure));
  const zr::calendar::Civil c{t->year, t->month, t->day, 0, t->hour, t->minute, t->second};
  DATE_AND_TIME out = 0;
  // A date that compose rejects gives 0, the same answer as a null pointer.
  return zr::calendar::compose(c, out) ? out : 0;
}

}  // extern "C"

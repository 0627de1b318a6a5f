// Calendar conversions of DATE_AND_TIME (proleptic Gregorian, days counted from
// 1970-01-01) and DTGetTime over the simulated clock.
#include "zr/dt.h"
#include "zr/sim/symbols.h"
#include <cstdint>
#include "zr/sim/clock.h"
#include "zr/sim/fault.h"
#include "internal.h"

namespace {

// Days since 1970-01-01 of a civil date (valid for every year from 0 on).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2 ? 1 : 0;
  const int64_t era = y / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, unsigned& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = z / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<unsigned>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

bool isLeap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(unsigned y, unsigned m) {
  static const unsigned char days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29u : days[m - 1];
}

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
  if (zr_fault_hit("dt.gettime")) { inst->status = DT_ERR_CLOCK; return; }
  inst->DT1 = zr_clock_calendar_seconds(zr_clock_now_us());
  inst->status = 0;
}

UDINT DT_TO_DTStructure(DATE_AND_TIME dt, UDINT pDTStructure) {
  if (pDTStructure == 0) return 1;
  auto* out = reinterpret_cast<DTStructure*>(static_cast<uintptr_t>(pDTStructure));
  const int64_t days = dt / 86400u;
  const unsigned rest = dt % 86400u;
  unsigned y, m, d;
  civilFromDays(days, y, m, d);
  out->year = static_cast<UINT>(y);
  out->month = static_cast<USINT>(m);
  out->day = static_cast<USINT>(d);
  out->wday = static_cast<USINT>((days + 4) % 7);  // 1970-01-01 was a Thursday
  out->hour = static_cast<USINT>(rest / 3600u);
  out->minute = static_cast<USINT>(rest / 60u % 60u);
  out->second = static_cast<USINT>(rest % 60u);
  out->millisec = 0;
  out->microsec = 0;
  return 0;
}

DATE_AND_TIME DTStructure_TO_DT(UDINT pDTStructure) {
  if (pDTStructure == 0) return 0;
  const auto* t = reinterpret_cast<const DTStructure*>(static_cast<uintptr_t>(pDTStructure));
  if (t->month < 1 || t->month > 12 || t->day < 1 || t->day > daysInMonth(t->year, t->month) ||
      t->hour > 23 || t->minute > 59 || t->second > 59)
    return 0;
  const int64_t secs = daysFromCivil(t->year, t->month, t->day) * 86400 + t->hour * 3600 +
                       t->minute * 60 + t->second;
  if (secs < 0 || secs > 0xFFFFFFFFll) return 0;
  return static_cast<DATE_AND_TIME>(secs);
}

}  // extern "C"

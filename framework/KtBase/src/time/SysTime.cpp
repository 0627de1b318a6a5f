// Calendar time to system time (seconds since 1970 and nanoseconds) with the
// Gregorian leap-year rule, and the millisecond counter.
#include "kest/time/SysTime.hpp"
#include <cstdint>
#include "zr/clock.h"

namespace kest {

namespace {
// Leap years from year 1 up to and including `year`.
int64_t leapsThrough(int64_t year) { return year / 4 - year / 100 + year / 400; }
}  // namespace

void SysTime::realToSysTime(KV::Core::CRealtime& time, unsigned long& seconds, long& nanoseconds) {
  static const unsigned short daysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // A month outside 1 to 12 is treated as January, which keeps the table index in range.
  const unsigned month = time.month >= 1 && time.month <= 12 ? time.month : 1;
  int64_t days = daysBefore[month - 1] + time.day - 1;
  // The leap day of the current year counts only from March on; the next step adds those of
  // earlier years.
  if (month > 2 && isLeapYear(time.year)) days += 1;
  const int64_t year = time.year;
  // For 1973 this adds 365 * 3 + 478 - 477 = 1096 days, the extra one being the leap day of 1972.
  days += 365 * (year - 1970) + leapsThrough(year - 1) - leapsThrough(1969);
  const int64_t secs = days * 86400 + time.hour * 3600 + time.minute * 60 + time.second;
  seconds = static_cast<unsigned long>(static_cast<uint32_t>(secs));
  nanoseconds = static_cast<long>(time.milliseconds) * 1000000L + static_cast<long>(time.microseconds) * 1000L;
}

void SysTime::realToCorrectedSysTime(KV::Core::CRealtime& time, long msCountThen, unsigned long& seconds,
                                     long& nanoseconds) {
  realToSysTime(time, seconds, nanoseconds);
  // Unsigned subtraction stays right across one wrap of the counter: from 0xFFFFFF00 to 0x100 is
  // 512 ms.
  const uint32_t elapsed = static_cast<uint32_t>(msCount()) - static_cast<uint32_t>(msCountThen);
  seconds -= elapsed / 1000u;
  const long restNs = static_cast<long>(elapsed % 1000u) * 1000000L;
  nanoseconds -= restNs;
  // Borrows a second when the fraction goes negative: 10 s 100000000 ns less 2300 ms gives 8 s and
  // -200000000 ns, then 7 s 800000000 ns.
  if (nanoseconds < 0) {
    nanoseconds += 1000000000L;
    seconds -= 1;
  }
}

unsigned long SysTime::msCount() { return clock_ms(); }

}  // namespace kest

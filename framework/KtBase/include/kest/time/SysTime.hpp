// The controller's calendar clock as system time: seconds since 1970-01-01 00:00:00
// (Gregorian calendar) and nanoseconds, optionally moved back to a moment that the
// caller recorded as a millisecond count.
#pragma once
#include "kv/Realtime.hpp"

namespace kest {

class SysTime {
 public:
  static void realToSysTime(KV::Core::CRealtime& time, unsigned long& seconds, long& nanoseconds);
  // As realToSysTime, minus the milliseconds that passed since `msCountThen` (msCount()).
  static void realToCorrectedSysTime(KV::Core::CRealtime& time, long msCountThen, unsigned long& seconds,
                                     long& nanoseconds);
  // The platform's millisecond counter.
  static unsigned long msCount();
  // Gregorian rule: divisible by 4, except centuries not divisible by 400.
  static constexpr bool isLeapYear(unsigned year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  }
};

}  // namespace kest

// The alarm core's clocks. Changes are stamped with the controller's millisecond tick
// (clock_ms, a 32-bit counter that wraps); the history, the lists and the exports need
// wall-clock time. A tick stamp becomes wall-clock time by subtracting its age from
// the present, the age being the wrapped unsigned difference of the two ticks, so a
// stamp taken before the counter passed 2^31 or 2^32 keeps its true age (up to about
// 49.7 days). Every owner of tick stamps computes ages with tickAge.
#pragma once
#include <cstdint>
#include "time/Duration.hpp"

namespace kest {
namespace KsAlarm {

// Milliseconds from the tick `then` to the tick `now`, modulo 2^32.
constexpr uint32_t tickAge(uint32_t now, uint32_t then) { return now - then; }

// Wall-clock milliseconds since 1970-01-01 00:00:00 of the real-time clock.
class HighResolutionClock {
 public:
  using duration = Milliseconds;
  using time_point = TimePoint<HighResolutionClock, Milliseconds>;
  static time_point now();
  // The wall-clock time at which clock_ms showed the tick (its low 32 bits count).
  static time_point fromSystemCount(Milliseconds tick);
};

// Whole seconds since 1970-01-01 00:00:00 of the controller's DATE_AND_TIME.
class SystemClock {
 public:
  using duration = Seconds;
  using time_point = TimePoint<SystemClock, Seconds>;
  // DTGetTime's answer; the epoch (0) when it reports an error.
  static time_point now();
  static time_point fromSystemCount(Milliseconds tick);
  // The low 32 bits of the count, as DATE_AND_TIME.
  static uint32_t toDT(time_point t) { return static_cast<uint32_t>(t.timeSinceEpoch().count()); }
};

using AlarmTimePoint = HighResolutionClock::time_point;

}  // namespace KsAlarm
}  // namespace kest

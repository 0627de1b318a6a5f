// HighResolutionClock reads the real-time clock through the system wrapper and the
// framework's calendar conversion; SystemClock asks DTGetTime.
#include "time/Clocks.hpp"
#include "kest/time/SysTime.hpp"
#include "kv/System.hpp"
#include "zr/clock.h"
#include "zr/dt.h"

namespace kest {
namespace KsAlarm {

namespace {
// Both ticks are cut to 32 bits before they are subtracted, so a wrapped counter still gives the
// true age: now 5 and tick 4294967290 make 11 ms. A 64-bit subtraction would be off by 2^32.
int64_t ageOf(Milliseconds tick) {
  return static_cast<int64_t>(tickAge(static_cast<uint32_t>(clock_ms()), static_cast<uint32_t>(tick.count())));
}
}  // namespace

HighResolutionClock::time_point HighResolutionClock::now() {
  KV::Core::CRealtime rt{};
  KV::Core::GetRealtime(rt);
  unsigned long seconds = 0;
  long nanoseconds = 0;
  const uint16_t ms = rt.milliseconds;
  SysTime::realToSysTime(rt, seconds, nanoseconds);
  // The seconds are widened before the multiplication, because a 32-bit product would overflow
  // after 4294967 s. The milliseconds come from the clock record; the converted nanoseconds are
  // not used.
  return time_point(Milliseconds(static_cast<int64_t>(seconds) * 1000 + ms));
}

HighResolutionClock::time_point HighResolutionClock::fromSystemCount(Milliseconds tick) {
  return time_point(Milliseconds(now().timeSinceEpoch().count() - ageOf(tick)));
}

SystemClock::time_point SystemClock::now() {
  DTGetTime_typ dt{};
  dt.enable = 1;
  DTGetTime(&dt);
  if (dt.status != 0) return time_point(Seconds(0));
  return time_point(Seconds(static_cast<int64_t>(dt.DT1)));
}

SystemClock::time_point SystemClock::fromSystemCount(Milliseconds tick) {
  // The age is truncated to whole seconds, so a tick 1999 ms old counts as 1 s old.
  const Seconds age = durationCast<Seconds>(Milliseconds(ageOf(tick)));
  return time_point(Seconds(now().timeSinceEpoch().count() - age.count()));
}

}  // namespace KsAlarm
}  // namespace kest

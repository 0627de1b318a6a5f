// Calendar time -> microseconds since 1601, and differences in a chosen resolution.
#include "kv/Realtime.hpp"

namespace KV {
namespace Core {

// Turns calendar times into one linear microsecond count, so that a difference is a plain
// subtraction, which is then scaled down by integer division: 1999 microseconds are 1 millisecond.
unsigned long TimeDiff::UsecPrecision(unsigned long usec, Resolution resolution) {
  switch (resolution) {
    case Microseconds: return usec;
    case Milliseconds: return usec / 1000u;
    case Seconds: return usec / 1000000u;
  }
  return 0xFFFFFFFFul;
}

uint64_t RealtimeToTicks(const CRealtime& t) {
  int64_t m, y;
  if (t.month > 2) {
    m = t.month + 1;
    y = t.year;
  } else {
    // January and February count as months 14 and 15 of the year before, which puts the leap day
    // at a year's end. 1601-01-01 gives 584400 - 12 + 428 + 1 - 584817 = 0 days.
    m = t.month + 13;
    y = static_cast<int64_t>(t.year) - 1;
  }
  // Floor division: every operand here is non-negative for years from 1601 on.
  int64_t days = (y * 36525) / 100 - ((y / 100) * 3 + 3) / 4 + (m * 1959) / 64 + t.day - 584817;
  int64_t ticks = ((((days * 24 + t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + t.milliseconds) * 1000 +
                  t.microseconds;
  return static_cast<uint64_t>(ticks);
}

unsigned long CRealtime::timeDiff(const CRealtime& first, const CRealtime& second,
                                  TimeDiff::Resolution resolution) {
  // A second time 1 microsecond before the first wraps to 0xFFFFFFFF.
  uint32_t diff = static_cast<uint32_t>(RealtimeToTicks(second) - RealtimeToTicks(first));
  return TimeDiff::UsecPrecision(diff, resolution);
}

unsigned long CRealtime::timeDiff(const CRealtime& other, TimeDiff::Resolution resolution) const {
  return timeDiff(other, *this, resolution);
}

}  // namespace Core
}  // namespace KV

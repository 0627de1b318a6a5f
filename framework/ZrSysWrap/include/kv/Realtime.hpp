// Calendar time of the real-time clock and differences between two such times.
#pragma once
#include <cstddef>
#include <cstdint>

namespace KV {
namespace Core {

namespace TimeDiff {
enum Resolution { Microseconds = 1, Milliseconds = 2, Seconds = 3 };
// A microsecond value in the given resolution (rounded down); 0xFFFFFFFF for an
// unknown resolution.
unsigned long UsecPrecision(unsigned long usec, Resolution resolution);
}  // namespace TimeDiff

struct CRealtime {
  uint16_t year;
  uint8_t month;
  uint8_t day;
  uint8_t weekday;
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
  uint16_t milliseconds;
  uint16_t microseconds;

  // Ticks of `second` minus ticks of `first`, as unsigned 32-bit microseconds
  // (wraps after about 71 minutes), in the given resolution.
  static unsigned long timeDiff(const CRealtime& first, const CRealtime& second,
                                TimeDiff::Resolution resolution);
  // This time's ticks minus those of `other`, the same way.
  unsigned long timeDiff(const CRealtime& other, TimeDiff::Resolution resolution) const;
};
static_assert(sizeof(CRealtime) == 12, "calendar record layout");
static_assert(offsetof(CRealtime, milliseconds) == 8, "calendar record layout");
static_assert(offsetof(CRealtime, microseconds) == 10, "calendar record layout");

// Microseconds since 1601-01-01 00:00:00.
uint64_t RealtimeToTicks(const CRealtime& t);

}  // namespace Core
}  // namespace KV

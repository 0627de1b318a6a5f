// Microsecond counter, real-time clock, loader phases and the system-anchor flags.
#include "kv/System.hpp"
#include <cstring>
#include "zr/anchor.h"
#include "zr/clock.h"

namespace KV {
namespace Core {

// Passes kernel and anchor facts on in the framework's own form. The functions keep no state; the
// anchor flags are read afresh at each call, and a null anchor address counts as a cleared flag.
uint32_t GetUsecCounter() { return RtkReadUsecCounter(); }

void GetRealtime(CRealtime& t) {
  static_assert(sizeof(RTCtime_typ) == sizeof(CRealtime), "same layout as the kernel's record");
  RTCtime_typ rtc{};
  RtkGetRealTimeClock(&rtc);
  t.year = rtc.year;
  t.month = rtc.month;
  t.day = rtc.day;
  // A kernel weekday of 7 becomes 0, while 0 to 6 stay as they are.
  t.weekday = static_cast<uint8_t>(rtc.wday % 7);
  t.hour = rtc.hour;
  t.minute = rtc.minute;
  t.second = rtc.second;
  t.milliseconds = rtc.millisec;
  t.microseconds = rtc.microsec;
}

long GetSysInitPhase(long phase) {
  switch (phase) {
    case 2: return 10;
    case -2: return 0;
    case 0: return 11;
    case 1: return 12;
    case 5: return 40;
    case 32768: return 32768;
    // Callers can tell an unknown phase from the valid result 0, which stands for phase -2.
    default: return -1;
  }
}

long GetSysExitPhase(long phase) {
  switch (phase) {
    case 1: return 1;
    case 2: return 2;
    default: return -1;
  }
}

bool IsZrSim() {
  const unsigned char* anchor = static_cast<const unsigned char*>(GetRpsAnchorAddress(0));
  if (anchor == nullptr) return false;
  uint16_t target;
  // Copying the bytes avoids reading a 16-bit word through a byte pointer, whatever the anchor's
  // alignment.
  std::memcpy(&target, anchor + 14, sizeof target);
  return target == 3;
}

bool IsServiceMode() {
  const unsigned char* anchor = static_cast<const unsigned char*>(GetRpsAnchorAddress(0));
  return anchor != nullptr && anchor[21] != 0;
}

}  // namespace Core
}  // namespace KV

// The synchronous-I/O clock functions and the user log's recorder (zr/sios.h): entries
// of the symbol table that a test can remove; the recorder starts empty at every reset.
#include "symbols.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/reset.h"
#include "zr/sim/sios.h"
#include <array>
#include <mutex>

namespace {
constexpr UDINT kKept = 256;
std::mutex g_lock;
std::array<ZR_USERLOG_EVENT, kKept> g_events{};
UDINT g_count = 0;

void reset_log() {
  std::lock_guard<std::mutex> g(g_lock);
  g_count = 0;
}

struct Boot {
  Boot() {
    zr_platform_on_reset(&reset_log, 30);
    zr_sym_register_default("_siosGetTimeUsec", reinterpret_cast<void*>(&_siosGetTimeUsec));
    zr_sym_register_default("_siosGetTimeStamp", reinterpret_cast<void*>(&_siosGetTimeStamp));
    zr_sym_register_default("_siosClockGetTime", reinterpret_cast<void*>(&_siosClockGetTime));
    zr_sym_register_default("_UserLogEvent", reinterpret_cast<void*>(&_UserLogEvent));
  }
} g_boot;
}  // namespace

extern "C" {
UDINT _siosGetTimeUsec(void) { return static_cast<UDINT>(zr_clock_now_us()); }
UDINT _siosGetTimeStamp(void) { return static_cast<UDINT>(zr_clock_now_us()); }
void _siosClockGetTime(UDINT* low, UDINT* high) {
  const uint64_t t = zr_clock_now_us();
  if (low) *low = static_cast<UDINT>(t);
  if (high) *high = static_cast<UDINT>(t >> 32);
}
void _UserLogEvent(UDINT kind, UDINT event, UDINT a, UDINT b) {
  std::lock_guard<std::mutex> g(g_lock);
  g_events[g_count % kKept] = ZR_USERLOG_EVENT{kind, event, a, b, zr_clock_now_us()};
  ++g_count;
}
UDINT zr_userlog_count(void) {
  std::lock_guard<std::mutex> g(g_lock);
  return g_count;
}
BOOL zr_userlog_get(UDINT index, ZR_USERLOG_EVENT* entry) {
  std::lock_guard<std::mutex> g(g_lock);
  if (!entry || index >= g_count || g_count - index > kKept) return FALSE;
  *entry = g_events[index % kKept];
  return TRUE;
}
}

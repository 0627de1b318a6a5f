// The simulated clock and the kernel/C-runtime time calls that read it. The real-time
// clock breaks the calendar time down with the calendar arithmetic (calendar.hpp).
#include "zr/sim/clock.h"
#include <atomic>
#include <chrono>
#include <cstdint>
#include "calendar.hpp"
#include "clock.hpp"

namespace {
std::atomic<uint64_t> g_sim_us{0};
std::atomic<bool> g_realtime{false};
std::atomic<uint32_t> g_epoch{ZR_CLOCK_BOOT_EPOCH};
// Both clocks' readings at the switch to real time; from then on the host time elapsed is added to
// the simulated base.
uint64_t g_rt_base_host = 0, g_rt_base_sim = 0;

uint64_t host_us() {
  using namespace std::chrono;
  // A steady clock, so setting the host's wall clock cannot make simulated time jump.
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

DATE_AND_TIME zr_clock_calendar_seconds(uint64_t sim_us) {
  // The epoch shifts only calendar time; the microsecond and millisecond counters do not include
  // it.
  return static_cast<DATE_AND_TIME>(g_epoch.load() + sim_us / 1000000u);
}

extern "C" {
uint64_t zr_clock_now_us(void) {
  if (g_realtime.load(std::memory_order_relaxed))
    return g_rt_base_sim + (host_us() - g_rt_base_host);
  return g_sim_us.load(std::memory_order_relaxed);
}
void zr_clock_advance_us(uint64_t us) { g_sim_us.fetch_add(us, std::memory_order_relaxed); }
void zr_clock_set_us(uint64_t us) { g_sim_us.store(us, std::memory_order_relaxed); }
void zr_clock_set_realtime(BOOL on) {
  if (on) { g_rt_base_sim = g_sim_us.load(); g_rt_base_host = host_us(); }
  else g_sim_us.store(zr_clock_now_us());
  g_realtime.store(on != 0);
}
BOOL zr_clock_is_realtime(void) { return g_realtime.load() ? TRUE : FALSE; }
void zr_clock_set_epoch(uint32_t s) { g_epoch.store(s); }
uint32_t zr_clock_epoch(void) { return g_epoch.load(); }

// Wraps after 2^32 us, about 71.6 minutes, so measure intervals by unsigned difference.
UDINT RtkReadUsecCounter(void) { return static_cast<UDINT>(zr_clock_now_us()); }
UDINT clock_ms(void) { return static_cast<UDINT>(zr_clock_now_us() / 1000u); }

UINT RtkGetRealTimeClock(RTCtime_typ* rtc) {
  if (!rtc) return 1;
  // One reading serves all fields, so the second and its fractions belong together: 1234567 us
  // gives 1 s past the epoch, millisec 234 and microsec 567.
  const uint64_t now = zr_clock_now_us();
  zr::calendar::fill(*rtc, zr::calendar::breakDown(zr_clock_calendar_seconds(now)));
  rtc->millisec = static_cast<UINT>((now / 1000u) % 1000u);
  rtc->microsec = static_cast<UINT>(now % 1000u);
  return 0;
}
}

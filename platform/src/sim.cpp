// zr_platform_reset(): runs every service's reset hook in ascending order. Hooks of
// negative order end what still runs (modules' exit entries, tasks); the core state
// (faults, clock, system logger, symbols, anchor) is booted after them, so what they
// leave behind belongs to the run that ended, and before the services' own hooks.
#include "zr/sim/reset.h"
#include "zr/sim/anchor.h"
#include "zr/sim/clock.h"
#include "zr/sim/fault.h"
#include "zr/sim/symbols.h"
#include "zr/sim/syslog.h"
#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {
std::mutex g_lock;
std::vector<std::pair<int, zr_reset_fn>>& hooks() { static std::vector<std::pair<int, zr_reset_fn>> h; return h; }
}

extern "C" {
void zr_platform_on_reset(zr_reset_fn fn, int order) {
  std::lock_guard<std::mutex> g(g_lock);
  hooks().emplace_back(order, fn);
}
void zr_platform_reset(void) {
  std::vector<std::pair<int, zr_reset_fn>> h;
  { std::lock_guard<std::mutex> g(g_lock); h = hooks(); }
  std::stable_sort(h.begin(), h.end(), [](auto& a, auto& b) { return a.first < b.first; });
  zr_fault_clear_all();
  zr_clock_set_realtime(FALSE);
  auto it = h.begin();
  for (; it != h.end() && it->first < 0; ++it) it->second();
  zr_fault_clear_all();
  zr_clock_set_realtime(FALSE);
  zr_clock_set_us(0);
  zr_clock_set_epoch(ZR_CLOCK_BOOT_EPOCH);
  zr_syslog_clear();
  zr_sym_reset();
  zr_anchor_reset();
  for (; it != h.end(); ++it) it->second();
}
}

// The system anchor record (layout in zr/anchor.h).
#include "zr/sim/anchor.h"
#include "zr/sim/clock.h"
#include "published_word.hpp"
#include <cstring>

namespace {
// The one record every function here works on; callers get its address, so a reset rewrites it in
// place.
alignas(8) unsigned char g_anchor[ZR_ANCHOR_SIZE];
// Fills the record during static initialization, so it has its contents without an explicit reset.
struct Boot { Boot() { zr_anchor_reset(); } } g_boot;
}

extern "C" {
// The argument is ignored. A caller that keeps the pointer sees the tick stand still until the
// next update.
void* GetRpsAnchorAddress(UDINT) {
  zr_anchor_update_tick();
  return g_anchor;
}
void zr_anchor_reset(void) {
  std::memset(g_anchor, 0, sizeof g_anchor);
  std::memcpy(g_anchor, "V490", 4);
  UINT target = ZR_TARGET_SIM;
  std::memcpy(g_anchor + ZR_ANCHOR_OFS_TARGET, &target, sizeof target);
}
void zr_anchor_set_service_mode(BOOL on) { g_anchor[ZR_ANCHOR_OFS_STOP] = on ? 1 : 0; }
void zr_anchor_update_tick(void) {
  // One tick is 10 ms: 1234567 us gives 123.
  UDINT tick = static_cast<UDINT>(zr_clock_now_us() / 10000u);
  std::memcpy(g_anchor + ZR_ANCHOR_OFS_TICK, &tick, sizeof tick);
}
void zr_anchor_set_os_version(const char* version) {
  // Cleared first so that a shorter text leaves no old bytes behind; a four-character version has
  // no NUL.
  std::memset(g_anchor + ZR_ANCHOR_OFS_VERSION, 0, 4);
  if (version) std::memcpy(g_anchor + ZR_ANCHOR_OFS_VERSION, version, strnlen(version, 4));
}
void zr_anchor_set_target(UINT kind) { std::memcpy(g_anchor + ZR_ANCHOR_OFS_TARGET, &kind, sizeof kind); }
UDINT zr_anchor_first_element(void) { return zr::published_word_load(g_anchor + ZR_ANCHOR_OFS_CHAIN); }
}

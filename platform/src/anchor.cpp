// The system anchor record (layout in zr/anchor.h).
#include "zr/anchor.h"
#include "zr/clock.h"
#include <cstring>

namespace {
alignas(8) unsigned char g_anchor[ZR_ANCHOR_SIZE];
struct Boot { Boot() { zr_anchor_reset(); } } g_boot;
}

extern "C" {
void* GetRpsAnchorAddress(UDINT) { return g_anchor; }
void zr_anchor_reset(void) {
  std::memset(g_anchor, 0, sizeof g_anchor);
  std::memcpy(g_anchor, "V490", 4);
  UINT target = ZR_TARGET_SIM;
  std::memcpy(g_anchor + 14, &target, sizeof target);
}
void zr_anchor_set_service_mode(BOOL on) { g_anchor[21] = on ? 1 : 0; }
void zr_anchor_update_tick(void) {
  UDINT tick = static_cast<UDINT>(zr_clock_now_us() / 10000u);
  std::memcpy(g_anchor + 4, &tick, sizeof tick);
}
}

/* Simulation controls of the one clock (zr/clock.h): tests read, advance and set it; the
 * runner maps it to the host's monotonic clock (real-time mode). */
#ifndef ZR_SIM_CLOCK_H
#define ZR_SIM_CLOCK_H
#include "zr/clock.h"
ZR_BEGIN_C
ZR_API uint64_t zr_clock_now_us(void);
ZR_API void zr_clock_advance_us(uint64_t us);
ZR_API void zr_clock_set_us(uint64_t us);
/* Real-time mode: the clock follows the host's monotonic clock from now on. */
ZR_API void zr_clock_set_realtime(BOOL on);
ZR_API BOOL zr_clock_is_realtime(void);
/* Calendar time at simulated time 0, in seconds since 1970-01-01 00:00:00 UTC;
 * ZR_CLOCK_BOOT_EPOCH (2026-01-01 00:00:00 UTC) at start and after zr_platform_reset(). */
#define ZR_CLOCK_BOOT_EPOCH 1767225600u
ZR_API void zr_clock_set_epoch(uint32_t seconds_since_1970);
ZR_API uint32_t zr_clock_epoch(void);
ZR_END_C
#endif

/* The touch probe's arithmetic, without platform calls: the check of a trigger input,
 * a window limit in drive units, the latched value brought into the axis's period and
 * the window test. The blocks of mc_touch_probe.c call these; the tests call them alone. */
#ifndef MC_PROBE_MATH_H
#define MC_PROBE_MATH_H
#include <stdint.h>
#include "orv10/mc/mc_probe.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MC_PROBE_NUMBERS   8u
#define MC_PROBE_PAR_ARM   96u  /* 8 x parameter 12, the latch's result value */

/* 0, or 29237: Source 20/22, Edge 0/1, PositionSource 10/11, ProbeNumber 1 to 8 and the
 * number `used` that the instance took before (0: none yet). */
uint16_t McProbeTriggerCheck(const MC_TRIGGER_REF* t, uint8_t used);
/* A window limit x in user units as drive units: (x + r) * f for x >= 0, (x - r) * f
 * below, in single precision and truncated toward zero (saturated outside 32 bits, NaN
 * gives 0). */
int32_t McProbeToDrive(float x, float f, float r);
/* A latched drive value as a position in the period: value - base, brought into
 * [0, period) by one period (a value at the period end itself is 0). Without a period
 * only the base is taken off. */
int32_t McProbeInPeriod(int32_t value, int32_t base, int32_t period);
/* 1 when p lies in the window [a, b]; for a > b (a window across the period end) at or
 * after a or at or before b. */
int McProbeInWindow(int32_t a, int32_t b, int32_t p);
/* The ParID of parameter k of the latch function in slot s. */
static inline uint16_t McProbeLatchPar(uint16_t s, unsigned k) { return (uint16_t)(0x9E00u + s + 8u * k); }

#ifdef __cplusplus
}
#endif
#endif

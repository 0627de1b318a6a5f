/* The touch probe's arithmetic (mc_probe_math.h). */
#include "mc_probe_math.h"
#include "orv10/mc/mc_errors.h"

uint16_t McProbeTriggerCheck(const MC_TRIGGER_REF* t, uint8_t used) {
  if (t->Source != 20u && t->Source != 22u) return mcERR_TRIGGER_INPUT;
  if (t->Edge > 1u) return mcERR_TRIGGER_INPUT;
  if (t->PositionSource != 10u && t->PositionSource != 11u) return mcERR_TRIGGER_INPUT;
  if (t->ProbeNumber < 1u || t->ProbeNumber > MC_PROBE_NUMBERS) return mcERR_TRIGGER_INPUT;
  if (used && used != t->ProbeNumber) return mcERR_TRIGGER_INPUT;
  return 0;
}

int32_t McProbeToDrive(float x, float f, float r) {
  /* With r half of 1/f, the final truncation rounds to nearest: x = -1.26, f = 10, r = 0.05 gives
     -13.1, so -13. */
  const float v = (x >= 0.0f ? x + r : x - r) * f;
  /* NaN fails both range tests below and would reach the cast, which is undefined for it. */
  if (v != v) return 0;
  if (v >= 2147483648.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return (int32_t)v;
}

int32_t McProbeInPeriod(int32_t value, int32_t base, int32_t period) {
  int32_t p = (int32_t)((uint32_t)value - (uint32_t)base);
  if (period <= 0) return p;
  /* With base 100 and period 360, value 50 gives -50, then 310. */
  if (p >= period) p = (int32_t)((uint32_t)p - (uint32_t)period);
  else if (p < 0) p = (int32_t)((uint32_t)p + (uint32_t)period);
  return p;
}

int McProbeInWindow(int32_t a, int32_t b, int32_t p) {
  if (a <= b) return a <= p && p <= b;
  /* Window 300 to 20: 350 and 10 lie inside, 100 outside. */
  return p >= a || p <= b;
}

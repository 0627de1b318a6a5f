/* The arithmetic of the continuous and zone offset blocks (mc_offset_calc.h). */
#include "mc_offset_calc.h"
#include "mc_cycdata.h"
#include <math.h>

/* A cast of an out-of-range float is undefined in C, so the ends are clamped first; the negated
   comparison also catches NaN, which becomes 0. */
static int32_t sat_f(float v) {
  if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483648.0f) return INT32_MAX;
  return (int32_t)v;
}

uint16_t McOffsetZoneOf(float zone_start, float zone_end, float master_interval, float factor, float half,
                        int32_t period, McOffsetZone* zone) {
  if (!isfinite(zone_start) || !isfinite(zone_end)) return MC_OFFSET_CALC_INVALID;
  const int32_t j = (master_interval == 0.0f && period > 0) ? period : sat_f((master_interval + half) * factor);
  const float start = zone_start * factor;
  float end = zone_end * factor;
  if (!(start <= (float)j) || (float)j < end - start) return MC_OFFSET_CALC_INVALID;
  /* A zone across the interval's end is unrolled: start 300, end 20, interval 360 gives end 380.
     Equal start and end span the whole interval. */
  if (start >= end) end += (float)j;
  zone->interval = j;
  zone->start = start;
  zone->end = end;
  return 0;
}

int32_t McOffsetZoneTarget(float offset, uint16_t shift_mode, int32_t last_target, float factor, float half) {
  /* The cast truncates toward 0, so half takes the sign of the offset; an offset of 0 uses the
     minus branch. */
  const int32_t t = sat_f(offset > 0.0f ? (offset + half) * factor : (offset - half) * factor);
  /* Bit 0 makes the offset relative to the last target; the unsigned sum wraps instead of
     overflowing. */
  if (shift_mode & 1u) return (int32_t)((uint32_t)last_target + (uint32_t)t);
  return t;
}

uint16_t McOffsetVelocitySource(uint16_t velocity_parid, uint16_t signal1, uint16_t signal2, uint16_t var_slot,
                                uint16_t mux_slot) {
  /* A signal outranks velocity_parid, which then feeds the multiplexer's inputs. */
  if (signal1 != 0 || signal2 != 0) return (uint16_t)(0xA420u + mux_slot);
  if (velocity_parid != 0) return velocity_parid;
  return (uint16_t)(0x8820u + var_slot);
}

int McOffsetVelocityPending(uint8_t last_received, uint8_t areas, uint8_t target) {
  return !mc_cyc_fresh_since(target, areas, last_received);
}

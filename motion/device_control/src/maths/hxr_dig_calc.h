/* The arithmetic of the digital inputs, without state: the stamp of an edge time and the
 * whole units a latched position lies away from the actual one, with the truncation of a
 * float to int32 that the receive channels' interpolation carries positions with too.
 * The cyclic shell (hxr_dig_in.c) applies them to the axis. */
#ifndef HXR_DIG_CALC_H
#define HXR_DIG_CALC_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The new edge time for an edge at t: t, or t + 1 when that is the time already stored,
 * so that every new edge changes the stored value. */
uint32_t hxr_edge_stamp(uint32_t stored, uint32_t t);
/* The whole part, truncated toward 0, of fraction + dt_us x speed x 0.000001: the units
 * a position with that fraction moves in dt_us microseconds at speed units/s. */
int32_t hxr_latch_whole(float fraction, int32_t dt_us, float speed);
/* A float's whole part truncated toward 0 as int32 (0 for a value out of range or not a
 * number, which no conversion may be asked). */
static inline int32_t hxr_trunc_i32(float x) {
  if (!(x < 2147483648.0f && x > -2147483648.0f)) return 0;
  return (int32_t)x;
}

#ifdef __cplusplus
}
#endif
#endif

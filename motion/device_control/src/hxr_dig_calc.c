/* The arithmetic of the digital inputs (see hxr_dig_calc.h). */
#include "hxr_dig_calc.h"

#define TRUNC_LIMIT 2147483648.0f

uint32_t hxr_edge_stamp(uint32_t stored, uint32_t t) { return t == stored ? t + 1u : t; }

int32_t hxr_trunc_i32(float x) {
  if (!(x < TRUNC_LIMIT && x > -TRUNC_LIMIT)) return 0;
  return (int32_t)x;
}

int32_t hxr_latch_whole(float fraction, int32_t dt_us, float speed) {
  return hxr_trunc_i32(fraction + (float)dt_us * speed * 0.000001f);
}

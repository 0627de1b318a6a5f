/* The arithmetic of the digital inputs (see hxr_dig_calc.h). */
#include "hxr_dig_calc.h"

uint32_t hxr_edge_stamp(uint32_t stored, uint32_t t) { return t == stored ? t + 1u : t; }

int32_t hxr_latch_whole(float fraction, int32_t dt_us, float speed) {
  return hxr_trunc_i32(fraction + (float)dt_us * speed * 0.000001f);
}

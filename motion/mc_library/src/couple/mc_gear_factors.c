/* The gear factors of a coupling (mc_gear_factors.h). */
#include "mc_gear_factors.h"
#include <math.h>

static int fits_i32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

uint16_t McGearFactors(float velocity, float cycle_time, int32_t a, int32_t b, int32_t* master_factor,
                       int32_t* slave_factor) {
  float c = velocity * cycle_time;
  c = c + c;
  if (!(c >= 1.0f)) {  /* also zero, negative and NaN velocities */
    c = 1.0f;
  } else if (c >= 2147483648.0f) {
    return MC_GEAR_FACTORS_INVALID;
  }
  const float q = ceilf(c / (float)a);
  /* a negative or tiny master term gives a quotient outside what a factor can hold */
  if (!(q >= -2147483648.0f && q < 2147483648.0f)) return MC_GEAR_FACTORS_INVALID;
  const int32_t e = (int32_t)q;
  const int64_t m = (int64_t)a * e;
  if (!fits_i32(m)) return MC_GEAR_FACTORS_INVALID;
  *master_factor = (int32_t)m;
  const int64_t s = (int64_t)b * e;
  if (!fits_i32(s)) return MC_GEAR_FACTORS_INVALID;
  *slave_factor = (int32_t)s;
  return 0;
}

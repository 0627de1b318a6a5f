/* Conversion of a double to a 64-bit integer without the x87 unit, for the motion
 * libraries' cyclic paths. On i386 the compiler converts a double to a 64-bit integer
 * (and to an unsigned 32-bit one) through the x87 unit: a store of the value to a stack
 * slot, two switches of the rounding mode and a 64-bit store read back in halves, which
 * costs far more than the arithmetic around it and more again where the slot crosses a
 * cache line. orv_trunc_i64 gives the same value by 32-bit SSE2 conversions only: the
 * upper part (the value's multiples of 2^32) and the rest are converted apart, each
 * exactly. Where only the low 32 bits are kept, (uint32_t)(uint64_t)orv_trunc_i64(x),
 * the compiler drops the upper part. */
#ifndef ORV_CONVERT_H
#define ORV_CONVERT_H

#include <stdint.h>

/* (int64_t)x, truncated toward zero, for every x with |x| < 2^63 (the range where that
 * conversion is defined; a value outside it gives an unspecified result, as there). */
static inline int64_t orv_trunc_i64(double x) {
  if (x > -2147483648.0 && x < 2147483648.0) return (int32_t)x;
  /* |x| >= 2^31: x / 2^32 is exact and below 2^31 in size; h is its truncation, and the
   * rest r = x - h * 2^32 is exact (a multiple of x's last place, below 2^32 in size,
   * of x's sign), so trunc(x) = h * 2^32 + trunc(r). */
  const int32_t h = (int32_t)(x * (1.0 / 4294967296.0));
  const double r = x - (double)h * 4294967296.0;
  const double a = r < 0.0 ? -r : r;
  const uint32_t lo = a < 2147483648.0 ? (uint32_t)(int32_t)a : (uint32_t)(int32_t)(a - 2147483648.0) + 0x80000000u;
  const int64_t high = (int64_t)h * INT64_C(4294967296);
  return r < 0.0 ? high - (int64_t)lo : high + (int64_t)lo;
}

#endif

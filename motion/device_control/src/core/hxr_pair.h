/* The position pair: a signed 32-bit number of units and a fraction in [0, 1), with the
 * arithmetic every position of the library is kept with (each addition carries the
 * fraction into the whole units). Pure, without libm: the whole part of a float is taken
 * by truncation and corrected, so results are the same on every target. */
#ifndef HXR_PAIR_H
#define HXR_PAIR_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HxrPair {
  int32_t i;
  float f;
} HxrPair;

/* A REAL truncated toward zero into 32 bits, bounded first so that the conversion is the
 * same on every target: NaN gives 0, a value beyond the range the range's nearest end. */
static inline int32_t hxr_sat_i32(double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return INT32_MAX;
  if (x <= -2147483648.0) return INT32_MIN;
  return (int32_t)x;
}
static inline uint32_t hxr_sat_u32(double x) {
  if (!(x > 0.0)) return 0u;
  return x >= 4294967295.0 ? UINT32_MAX : (uint32_t)x;
}

/* The whole part of x rounded toward minus infinity (0 for a value out of range). */
static inline int32_t hxr_floor_i32(float x) {
  if (!(x < 2147483648.0f && x > -2147483648.0f)) return 0;
  int32_t w = (int32_t)x;
  if ((float)w > x) --w;
  return w;
}
/* Brings the fraction back into [0, 1). */
static inline void hxr_pair_norm(HxrPair* p) {
  const int32_t w = hxr_floor_i32(p->f);
  p->i += w;
  p->f -= (float)w;
  if (p->f >= 1.0f) {
    p->f -= 1.0f;
    ++p->i;
  }
  if (p->f < 0.0f) p->f = 0.0f;
}
static inline void hxr_pair_add_f(HxrPair* p, float d) {
  p->f += d;
  hxr_pair_norm(p);
}
static inline void hxr_pair_add(HxrPair* p, HxrPair d) {
  p->i += d.i;
  p->f += d.f;
  hxr_pair_norm(p);
}
/* a - b as a float: whole units and fractions subtracted apart, then added. */
static inline float hxr_pair_diff(HxrPair a, HxrPair b) { return (float)(a.i - b.i) + (a.f - b.f); }
static inline HxrPair hxr_pair_sub(HxrPair a, HxrPair b) {
  HxrPair r = {a.i - b.i, a.f - b.f};
  hxr_pair_norm(&r);
  return r;
}
static inline HxrPair hxr_pair_of(float x) {
  HxrPair r = {0, x};
  hxr_pair_norm(&r);
  return r;
}

#ifdef __cplusplus
}
#endif
#endif

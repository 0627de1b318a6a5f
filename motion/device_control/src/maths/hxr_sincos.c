/* Fast sine and cosine and the zeroed allocation (see hxr_sincos.h). The table is a
 * minimax quadratic per segment; row k + 16 is row k negated and the cosine coefficients
 * of row k are the sine coefficients of row k + 8. */
#include "hxr_sincos.h"
#include "hxr_heap.h"

const float SICO_A[32][6] = {
    {-0.048975000f, 1.003841000f, -0.000063000f, -0.497250000f, -0.000288000f, 1.000005000f}, /* 0 */
    {-0.144996675f, 0.984257973f, 0.195052615f, -0.477990131f, -0.196082148f, 0.980796737f}, /* 1 */
    {-0.235461824f, 0.927092044f, 0.382648681f, -0.440518130f, -0.384333623f, 0.923898117f}, /* 2 */
    {-0.316878309f, 0.834298495f, 0.555539771f, -0.386117347f, -0.557815407f, 0.831494615f}, /* 3 */
    {-0.386117347f, 0.709443334f, 0.707081779f, -0.316878309f, -0.709860674f, 0.707137243f}, /* 4 */
    {-0.440518130f, 0.557324688f, 0.831451028f, -0.235461824f, -0.834626402f, 0.555604985f}, /* 5 */
    {-0.477990131f, 0.383788434f, 0.923868076f, -0.144996675f, -0.927317912f, 0.382721139f}, /* 6 */
    {-0.497094460f, 0.195503973f, 0.980781359f, -0.048959385f, -0.984373120f, 0.195129535f}, /* 7 */
    {-0.497250000f, -0.000288000f, 1.000005000f, 0.048975000f, -1.003841000f, 0.000063000f}, /* 8 */
    {-0.477990131f, -0.196082148f, 0.980796737f, 0.144996675f, -0.984257973f, -0.195052615f}, /* 9 */
    {-0.440518130f, -0.384333623f, 0.923898117f, 0.235461824f, -0.927092044f, -0.382648681f}, /* 10 */
    {-0.386117347f, -0.557815407f, 0.831494615f, 0.316878309f, -0.834298495f, -0.555539771f}, /* 11 */
    {-0.316878309f, -0.709860674f, 0.707137243f, 0.386117347f, -0.709443334f, -0.707081779f}, /* 12 */
    {-0.235461824f, -0.834626402f, 0.555604985f, 0.440518130f, -0.557324688f, -0.831451028f}, /* 13 */
    {-0.144996675f, -0.927317912f, 0.382721139f, 0.477990131f, -0.383788434f, -0.923868076f}, /* 14 */
    {-0.048959385f, -0.984373120f, 0.195129535f, 0.497094460f, -0.195503973f, -0.980781359f}, /* 15 */
    {0.048975000f, -1.003841000f, 0.000063000f, 0.497250000f, 0.000288000f, -1.000005000f}, /* 16 */
    {0.144996675f, -0.984257973f, -0.195052615f, 0.477990131f, 0.196082148f, -0.980796737f}, /* 17 */
    {0.235461824f, -0.927092044f, -0.382648681f, 0.440518130f, 0.384333623f, -0.923898117f}, /* 18 */
    {0.316878309f, -0.834298495f, -0.555539771f, 0.386117347f, 0.557815407f, -0.831494615f}, /* 19 */
    {0.386117347f, -0.709443334f, -0.707081779f, 0.316878309f, 0.709860674f, -0.707137243f}, /* 20 */
    {0.440518130f, -0.557324688f, -0.831451028f, 0.235461824f, 0.834626402f, -0.555604985f}, /* 21 */
    {0.477990131f, -0.383788434f, -0.923868076f, 0.144996675f, 0.927317912f, -0.382721139f}, /* 22 */
    {0.497094460f, -0.195503973f, -0.980781359f, 0.048959385f, 0.984373120f, -0.195129535f}, /* 23 */
    {0.497250000f, 0.000288000f, -1.000005000f, -0.048975000f, 1.003841000f, -0.000063000f}, /* 24 */
    {0.477990131f, 0.196082148f, -0.980796737f, -0.144996675f, 0.984257973f, 0.195052615f}, /* 25 */
    {0.440518130f, 0.384333623f, -0.923898117f, -0.235461824f, 0.927092044f, 0.382648681f}, /* 26 */
    {0.386117347f, 0.557815407f, -0.831494615f, -0.316878309f, 0.834298495f, 0.555539771f}, /* 27 */
    {0.316878309f, 0.709860674f, -0.707137243f, -0.386117347f, 0.709443334f, 0.707081779f}, /* 28 */
    {0.235461824f, 0.834626402f, -0.555604985f, -0.440518130f, 0.557324688f, 0.831451028f}, /* 29 */
    {0.144996675f, 0.927317912f, -0.382721139f, -0.477990131f, 0.383788434f, 0.923868076f}, /* 30 */
    {0.048959385f, 0.984373120f, -0.195129535f, -0.497094460f, 0.195503973f, 0.980781359f}, /* 31 */
};

/* 2^22 / 2pi in double: its float value 667544.1875 is 0.027 short, which would turn the
 * angle by 1.3E-4 rad at 3217 rad, twice the accuracy of the fit */
#define SICO_TURN_SCALE 667544.2144301093
#define SICO_STEP 1.4980281548560015E-6    /* 2pi / 2^22 */

void sincos_fast(float x, float* sine, float* cosine) {
  /* the product in double, so that it is exact enough, and through 64 bits, so that it
   * never overflows (an angle far outside the domain, or NaN, reads as 0); the low 32
   * bits of its whole part carry the angle modulo one turn. The offset keeps the part
   * below one step as well, so that the error is the fit's alone (truncating to whole
   * steps would add up to 1.5E-6). */
  const double turns = (double)x * SICO_TURN_SCALE;
  uint32_t k = 0;
  double rest = 0.0;
  if (turns > -2147483647.0 && turns < 2147483647.0) { /* the domain: a 32-bit conversion */
    int32_t w = (int32_t)turns;
    if ((double)w > turns) --w; /* floor, so that the rest is never negative */
    k = (uint32_t)w;
    rest = turns - (double)w;
  } else if (turns > -9.0e18 && turns < 9.0e18) {
    int64_t w = (int64_t)turns;
    if ((double)w > turns) --w;
    k = (uint32_t)(uint64_t)w;
    rest = turns - (double)w;
  }
  const float* row = SICO_A[k >> 17 & 31u];
  const float f = (float)(((double)(k & 0x1FFFFu) + rest) * SICO_STEP);
  *sine = row[2] + (row[1] + row[0] * f) * f;
  *cosine = row[5] + (row[4] + row[3] * f) * f;
}

void* safe_calloc(HxrInst* h, uint32_t n, uint32_t s) {
  const uint64_t bytes = (uint64_t)n * s;
  if (bytes > 0xFFFFFFFBu) return NULL;
  uint32_t* p = (uint32_t*)orv_malloc(h, (uint32_t)bytes);
  if (!p) return NULL;
  const uint32_t words = (uint32_t)((bytes + 3u) / 4u);
  for (uint32_t i = 0; i < words; ++i) p[i] = 0;
  return p;
}

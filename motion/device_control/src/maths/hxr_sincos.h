/* A sine and cosine of fixed, short running time for the drive function blocks' filter
 * coefficients (a per-segment quadratic, largest error 6.3E-5). Pure: no platform call,
 * no instance. */
#ifndef HXR_SINCOS_H
#define HXR_SINCOS_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The per-segment coefficients: 32 rows, one per 1/32 of a turn, each a2, a1, a0 of the
 * sine and b2, b1, b0 of the cosine over the offset f from the segment start. */
extern const float SICO_A[32][6];

/* Sine and cosine of x (radians) within 6.3E-5. The angle wraps every full turn through
 * the bits of x * 2^22 / 2pi, so callers keep |x| <= 3217 rad, where that product fits
 * 32 bits; beyond it the result stays defined but x itself has too few bits for the
 * stated accuracy. Pure: no platform calls. */
void sincos_fast(float x, float* sine, float* cosine);

#ifdef __cplusplus
}
#endif
#endif

/* Evaluation and checks of polynomial cams, pure over a cam data block (no platform call,
 * no allocation): the section search by bisection, the value and slope of one section,
 * the value over a cam in f32 and in f64, the check of a downloaded block and of one
 * polynomial against the axis limits. The store, the automats and the CURVE block stand
 * above it. */
#ifndef HXR_CAM_POLY_H
#define HXR_CAM_POLY_H
#include "hxr_cam_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The built-in cams: y = x over master and slave period 1, and the cam of period 0. */
extern const CamProfileData one_mod, zero_mod;
/* special_mod_list: zero_mod, then one_mod. */
extern const CamProfileData* const special_mod_list[2];

/* Function mode bit 0 of an automat: a negative master position is evaluated as it is
 * (else as 0). */
#define CAM_FMODE_NEG 0x1u

float y_poly_k6(float u, const CamPoly* p);
float dydx_poly_k6(float u, const CamPoly* p);
/* Value and slope of section k (1 to n) at its own end. */
float polynom_xe(uint32_t k, const CamPoly* p);
float diff_polynom_xe(uint32_t k, const CamPoly* p);
/* The section (0-based) that holds master position x; beyond the last end, the last. */
uint32_t cam_section(const CamProfileData* cam, float x);
uint32_t cam_section_f64(const CamProfileData* cam, double x);
/* y at master position x (x itself for one_mod). */
float polynom_function(float x, const CamProfileData* cam);
/* y and slope at x; x < 0 is taken as 0 unless fmode has CAM_FMODE_NEG. */
float diff_poly_modp(uint8_t fmode, float x, const CamProfileData* cam, float* slope);
/* y at x with the coefficients widened to f64 and evaluated in f64. */
double poly_function_cam(uint8_t fmode, double x, const CamProfileData* cam);

/* The check of a received block of `len` bytes for cam data index `index`: 0 accepted, or
 * the detail of a refusal (1, 2, 4, 5, 6, 7, 9; 10 a coefficient that is no finite
 * number). *g is the difference between the end
 * value and the slave period; above 0.1 the caller answers a warning. */
uint16_t cam_check_block(const CamProfileData* b, uint32_t len, uint32_t index, float* g);
/* The axis limits a polynomial is checked against: 119 to 124 in that order. */
typedef struct CamAxLimits {
  float v_pos, v_neg, a_pos, b_pos, a_neg, b_neg;
} CamAxLimits;
/* The check of polynomial k (1 to n) at master speed vm: 0, or the detail 1 to 8. */
uint16_t cam_poly_check(const CamProfileData* b, uint32_t k, float vm, const CamAxLimits* lim);

#ifdef __cplusplus
}
#endif
#endif

/* The arithmetic of the cam curve block (CURVE), pure over its record: an input position
 * mapped through a cam once (with the cam's end slopes beyond its ends), period after
 * period, mirrored (odd or even), or as an already periodic input whose wraps are
 * counted, with the cam's master and slave periods stretched by the block's factors.
 * The block's handlers and cyclic shell (hxr_fb_curve.c) stand above it. */
#ifndef HXR_CURVE_CALC_H
#define HXR_CURVE_CALC_H
#include "hxr_cam_poly.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { CURVE_OFF, CURVE_ONCE, CURVE_CYCLIC, CURVE_ODD, CURVE_EVEN, CURVE_PERIODIC_IN };

typedef struct CurveCalc {
  const CamProfileData* cam;  /* one_mod: the built-in linear cam */
  double inv_xf, yf;          /* the factors in use */
  double xp, yp;              /* master and slave range of the current period */
  double k_in, k_out, y0;     /* start and end slope times yf/xf, start value times yf */
  double moff, ioff;          /* master and slave (interval) offset of the current period */
  double x_prev;              /* the previous input (periodic input) */
} CurveCalc;

/* Starts `mode` on cam with the factors xf, yf at input x. */
void curve_start(CurveCalc* c, unsigned mode, const CamProfileData* cam, int32_t xf, int32_t yf, double x);
/* One cycle at input x: the output *y and the output within the period *r. xf and yf are
 * the factors as written now, taken over by the cyclic mode at a period boundary. */
void curve_step(CurveCalc* c, unsigned mode, double x, int32_t xf, int32_t yf, double* y, double* r);

#ifdef __cplusplus
}
#endif
#endif

/* The arithmetic of the cam curve block, pure over its record (see hxr_curve_calc.h). The
 * cam is evaluated as yf x polynom_function(u / xf) in the cam's own f32 arithmetic; the
 * periods and offsets are kept in f64, so that a long-running cyclic input keeps its
 * fraction. */
#include "hxr_curve_calc.h"
#include <math.h>

/* Evaluates a cam for an input position in once, mirrored, cyclic or already periodic form.
   curve_start has to run first: it stores the cam, factors, end slopes and period offsets in the
   record. curve_step then picks the mode's branch, and the cyclic and periodic ones update that
   record from call to call. Outputs of those two stay within the period, while moff and ioff carry
   the periods passed. */
static void take_factors(CurveCalc* c, int32_t xf, int32_t yf) {
  c->inv_xf = 1.0 / (double)xf;
  c->yf = (double)yf;
  c->xp = (double)xf * (double)c->cam->master_period;
  c->yp = (double)c->cam->slave_period * c->yf;
}

static double cam_at(const CurveCalc* c, double u) { return c->yf * (double)polynom_function((float)(u * c->inv_xf), c->cam); }

void curve_start(CurveCalc* c, unsigned mode, const CamProfileData* cam, int32_t xf, int32_t yf, double x) {
  c->cam = cam;
  take_factors(c, xf, yf);
  c->moff = c->ioff = 0.0;
  c->k_in = c->k_out = c->y0 = 0.0;
  /* Only a polynomial cam needs end slopes; one_mod has its own straight-line branch in once. */
  if (cam != &one_mod && (mode == CURVE_ONCE || mode == CURVE_ODD || mode == CURVE_EVEN)) {
    const double g = c->yf * c->inv_xf;
    c->k_in = (double)dydx_poly_k6(0.0f, &cam->p[0]) * g;
    c->k_out = (double)diff_polynom_xe(cam->n, cam->p) * g;
    c->y0 = (double)cam->p[0].a[0] * c->yf;
  }
  if (mode == CURVE_CYCLIC && c->xp > 0.0) {
    /* floor also places negative inputs properly: with xp = 100 and x = -30, k is -1, moff -100,
       and the position within the period 70. */
    const double k = floor(x / c->xp);
    c->moff = c->xp * k;
    c->ioff = c->yp * k;
  }
  c->x_prev = x;
}

static double clamp(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

static void once(const CurveCalc* c, unsigned mode, double x, double* y, double* r) {
  if (c->cam == &one_mod) {
    const double e = mode == CURVE_EVEN ? fabs(x) : x;
    *y = c->yf * c->inv_xf * e;
    if (mode == CURVE_ODD) *r = clamp(*y, -fabs(c->yp), fabs(c->yp));
    else *r = c->yp < 0.0 ? clamp(*y, c->yp, 0.0) : clamp(*y, 0.0, c->yp);
    return;
  }
  const double e = mode == CURVE_ONCE ? x : fabs(x);
  if (e < 0.0) {
    *y = c->y0 + c->k_in * e;
    *r = c->y0;
  } else if (e < c->xp) {
    *y = *r = cam_at(c, e);
  } else {
    *y = c->y0 + c->yp + c->k_out * (e - c->xp);
    *r = c->y0 + c->yp;
  }
  /* Odd mirroring evaluates at |x| and negates here; even mirroring keeps the sign. */
  if (mode == CURVE_ODD && x < 0.0) *y = -*y, *r = -*r;
}

static void cyclic(CurveCalc* c, double x, int32_t xf, int32_t yf, double* y, double* r) {
  const double u = x - c->moff;
  if (u >= 0.0 && u < c->xp) {
    *y = *r = cam_at(c, u);
  } else if (u >= c->xp) {
    /* The offsets advance by the period just finished, so its length is saved before take_factors
       replaces xp. */
    const double old_xp = c->xp;
    c->moff += c->xp;
    c->ioff += c->yp;
    take_factors(c, xf, yf);
    /* One call crosses at most one boundary; a larger step is held at the period's end. */
    const double v = u - old_xp;
    *y = *r = cam_at(c, v < c->xp ? v : c->xp);
  } else {
    /* Going backward, the period being entered already has the new factors, so they load before
       the offsets step back. */
    take_factors(c, xf, yf);
    c->moff -= c->xp;
    c->ioff -= c->yp;
    const double v = u + c->xp;
    *y = *r = cam_at(c, v > 0.0 ? v : 0.0);
  }
}

void curve_step(CurveCalc* c, unsigned mode, double x, int32_t xf, int32_t yf, double* y, double* r) {
  switch (mode) {
    case CURVE_CYCLIC: cyclic(c, x, xf, yf, y, r); break;
    case CURVE_PERIODIC_IN: {
      /* A jump of over half a period counts as a wrap: with xp = 360, going from 350 to 10 gives
         -340 and adds one yp. */
      const double d = x - c->x_prev, half = trunc(c->xp / 2.0);
      if (d < -half) c->ioff += c->yp;
      else if (d > half) c->ioff -= c->yp;
      c->x_prev = x;
      *y = *r = cam_at(c, x);
      break;
    }
    default: once(c, mode, x, y, r); break;
  }
}

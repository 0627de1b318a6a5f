/* CalcPoly: the quintic through two samples, computed in double precision. */
#include "mc_cam_poly.h"

#include <float.h>
#include <math.h>

float camToReal(double v) {
  /* NaN passes through, but infinities are clamped to the largest float below. */
  if (v != v) return (float)v;
  if (fabs(v) < (double)FLT_MIN) return 0.0f;
  if (v > (double)FLT_MAX) return FLT_MAX;
  if (v < -(double)FLT_MAX) return -FLT_MAX;
  return (float)v;
}

void CalcPoly(const McCamSample* samples, McCamProfileData* cam, uint32_t j, uint32_t polyIndex) {
  const McCamSample* p = &samples[j];
  const McCamSample* q = &samples[j + 1u];
  double d = q->x - p->x;
  /* What the start's value, slope and curvature leave missing at the end (w is half the curvature
     gap); a[3] to a[5] supply it. */
  double r = q->y - p->y - p->v * d - p->a * d * d / 2.0;
  double u = q->v - p->v - p->a * d;
  double w = (q->a - p->a) / 2.0;
  double d2 = d * d, d3 = d2 * d, d4 = d3 * d, d5 = d4 * d;
  McCamPoly* out = &cam->poly[polyIndex];
  out->a[0] = camToReal(p->y);
  out->a[1] = camToReal(p->v);
  out->a[2] = camToReal(p->a / 2.0);
  /* Needs d nonzero. With d = 1, rise 1 and rest at both ends, r = 1 and u = w = 0 give 10, -15,
     6, summing to 1. */
  out->a[3] = camToReal(10.0 * r / d3 - 4.0 * u / d2 + w / d);
  out->a[4] = camToReal(-15.0 * r / d4 + 7.0 * u / d3 - (q->a - p->a) / d2);
  out->a[5] = camToReal(6.0 * r / d5 - 3.0 * u / d4 + w / d3);
  out->a[6] = 0.0f;
  /* Absolute master position, whereas the coefficients count from p->x. */
  out->end = (float)q->x;
  out->reserved = 0.0f;
}

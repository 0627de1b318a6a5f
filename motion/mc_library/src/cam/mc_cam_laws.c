/* The sampled section motion laws: simple sine (law 3) and inclined sine (law 5). */
#include "mc_cam_laws.h"

#include <math.h>

#include "orv10/mc/mc_errors.h"

#define MC_PI 3.14159265358979323846

typedef void (*McLawFn)(double x, double lambda, double* y, double* yp, double* ypp);

static void simpleSine(double x, double l, double* y, double* yp, double* ypp) {
  if (x < l) {
    double t = MC_PI * x / (2.0 * l);
    *y = l * (1.0 - cos(t));
    *yp = (MC_PI / 2.0) * sin(t);
    *ypp = (MC_PI * MC_PI / (4.0 * l)) * cos(t);
  } else {
    double phi = MC_PI * (x - l) / (2.0 * (1.0 - l));
    *y = l + (1.0 - l) * sin(phi);
    *yp = (MC_PI / 2.0) * cos(phi);
    *ypp = -(MC_PI * MC_PI / (4.0 * (1.0 - l))) * sin(phi);
  }
}

static void inclinedSine(double x, double l, double* y, double* yp, double* ypp) {
  if (x < l) {
    double t = MC_PI * x / l;
    *y = x - (l / MC_PI) * sin(t);
    *yp = 1.0 - cos(t);
    *ypp = (MC_PI / l) * sin(t);
  } else {
    double phi = MC_PI * (x - l) / (1.0 - l);
    *y = x + ((1.0 - l) / MC_PI) * sin(phi);
    *yp = 1.0 + cos(phi);
    *ypp = -(MC_PI / (1.0 - l)) * sin(phi);
  }
}

static void sampleAndJoin(const McCamSection* sec, McCamProfileData* cam, McLawFn fn,
                          double lambda, const double* xs, uint32_t count) {
  McCamSample s[16];
  for (uint32_t k = 0; k < count; ++k) {
    double y, yp, ypp;
    fn(xs[k], lambda, &y, &yp, &ypp);
    s[k].x = sec->m0 + sec->dm * xs[k];
    s[k].y = sec->s0 + sec->ds * y;
    s[k].v = sec->ds / sec->dm * yp;
    s[k].a = sec->ds / (sec->dm * sec->dm) * ypp;
  }
  s[count - 1u].x = sec->m1;
  for (uint32_t k = 0; k + 1u < count; ++k) CalcPoly(s, cam, k, sec->firstPoly + k);
}

uint16_t camSampledLaw(const McCamSection* sec, McCamProfileData* cam) {
  double l = sec->lambda;
  if (sec->law == 3u) {
    if (!sec->lambdaGiven && sec->M == 10u) {
      if (!(sec->alpha0 >= MC_CAM_EPS)) return mcERR_CAM_BOUNDARY;
      l = 2.4674011998123877 / sec->alpha0;
      if (!(l >= MC_CAM_EPS && l <= 0.9999999)) return mcERR_CAM_BOUNDARY;
    }
    const double xs[5] = {0.0, l / 2.0, l, (1.0 + l) / 2.0, 1.0};
    sampleAndJoin(sec, cam, simpleSine, l, xs, 5);
    return mcERR_NONE;
  }
  if (sec->law == 5u) {
    const double xs[5] = {0.0, l / 2.0, l, (1.0 + l) / 2.0, 1.0};
    sampleAndJoin(sec, cam, inclinedSine, l, xs, 5);
    return mcERR_NONE;
  }
  return mcERR_CAM_INTERNAL;
}

/* The conversions of a cam back into points with interpolation parameters and into
 * sections. */
#include "mc_cam_convert.h"

#include <math.h>
#include <string.h>

#include "mc_cam_laws.h"
#include "orv10/mc/mc_errors.h"

/* Slope and curvature at the end of the last polynomial. */
static void camEndDerivatives(const McCamProfileData* cam, double* slope, double* curv) {
  /* The index n - 1 needs n of at least 1; both callers run camDataCheck first, which ensures it. */
  const McCamPoly* p = &cam->poly[cam->n - 1u];
  /* The polynomials count from their own start, so d is the length of the last one: with a period
     of 360 and the previous end at 270, d is 90. */
  double d = cam->n == 1u ? (double)cam->masterPeriod
                          : (double)cam->masterPeriod - (double)cam->poly[cam->n - 2u].end;
  const float* a = p->a;
  double d2 = d * d, d3 = d2 * d, d4 = d3 * d, d5 = d4 * d;
  *slope = a[1] + 2.0 * a[2] * d + 3.0 * a[3] * d2 + 4.0 * a[4] * d3 + 5.0 * a[5] * d4 + 6.0 * a[6] * d5;
  *curv = 2.0 * a[2] + 6.0 * a[3] * d + 12.0 * a[4] * d2 + 20.0 * a[5] * d3 + 30.0 * a[6] * d4;
}

uint16_t camPointsCheck(const float* masters, const float* slaves, uint32_t n) {
  if (slaves == 0) return mcERR_DATA_ADDRESS;
  if (n <= 2u) return mcERR_SCALED_VALUE;
  if (masters != 0) {
    double last = (double)masters[n - 1u];
    /* The comparisons are negated so that a NaN, for which they are false, is refused as well. */
    if (!((double)masters[0] < MC_CAM_EPS) || !(last - trunc(last) < MC_CAM_EPS))
      return mcERR_CAM_BOUNDARY;
    for (uint32_t i = 0; i + 1u < n; ++i)
      if (!(masters[i] <= masters[i + 1u])) return mcERR_CAM_NOT_MONOTONIC;
  }
  return mcERR_NONE;
}

uint16_t camPointsFromCam(const McCamProfileData* cam, const float* masters, float* slaves,
                          uint32_t n, McCamIpParams* params) {
  /* The result is built in p and handed over at the end, so an error in the middle of the sampling
     leaves params zero, though slave values already written remain. */
  memset(params, 0, sizeof *params);
  uint16_t rc = camDataCheck(cam);
  if (rc != mcERR_NONE) return rc;
  McCamIpParams p;
  memset(&p, 0, sizeof p);
  p.mode = 0x0100u;
  p.masterPeriod = (float)cam->masterPeriod;
  /* At h = 0 the first derivative of the polynomial is a1 and the second is 2 * a2. */
  p.startSlope = cam->poly[0].a[1];
  p.startCurvature = 2.0f * cam->poly[0].a[2];
  double es, ec;
  camEndDerivatives(cam, &es, &ec);
  p.endSlope = (float)es;
  p.endCurvature = (float)ec;
  for (uint32_t i = 0; i < n; ++i) {
    /* Without master positions the period is divided evenly: 360 with n = 5 gives 0, 90, 180, 270
       and 360. n must be at least 2. */
    float m = masters != 0 ? masters[i] : ((float)cam->masterPeriod / (float)(n - 1u)) * (float)i;
    float v;
    /* Factors of 1 keep the values in cam units. A master position outside the period ends the
       sampling with an error. */
    rc = camSlavePosition(cam, m, 1u, 1, &v);
    if (rc != mcERR_NONE) return rc;
    /* The last value rounded half away from zero: -2.7 gives -3, not -2. */
    slaves[i] = i + 1u == n ? (float)round((double)v) : v;
  }
  *params = p;
  return mcERR_NONE;
}

uint16_t camSectionsFromCam(const McCamProfileData* cam, McCamPoint* points) {
  uint16_t rc = camDataCheck(cam);
  if (rc != mcERR_NONE) return rc;
  uint32_t n = cam->n;
  for (uint32_t i = 0; i < n; ++i) {
    const McCamPoly* p = &cam->poly[i];
    McCamPoint* q = &points[i];
    memset(q, 0, sizeof *q);
    q->master = i == 0u ? 0.0f : cam->poly[i - 1u].end;
    q->slave = p->a[0];
    q->velocity = p->a[1];
    q->acceleration = 2.0f * p->a[2];
    int line = 1;
    /* Only coefficients a2 to a6 that are exactly zero make a line (law 1); a single non-zero one
       gives law 4. */
    for (int k = 2; k <= 6; ++k) line = line && p->a[k] == 0.0f;
    q->law = line ? 1u : 4u;
  }
  McCamPoint* last = &points[n];
  memset(last, 0, sizeof *last);
  last->master = cam->poly[n - 1u].end;
  /* The closing point takes the stored slave period instead of evaluating the last polynomial at
     its end. */
  last->slave = (float)cam->slavePeriod;
  double es, ec;
  camEndDerivatives(cam, &es, &ec);
  last->velocity = (float)es;
  last->acceleration = (float)ec;
  return mcERR_NONE;
}

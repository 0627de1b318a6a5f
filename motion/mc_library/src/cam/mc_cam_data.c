/* Cam profiles: the data check and the two evaluators over CamProfileData. The master
 * search runs forward from its start one drive unit at a time; the fast form skips the
 * units that a bound on the polynomial's slope proves not to reach the target, so it
 * stops at the same drive unit as the plain search. */
#include "mc_cam_data.h"

#include <math.h>

#include "orv10/mc/mc_errors.h"

#define CAM_END_TOLERANCE 1.1920929e-7f

uint16_t camDataCheck(const McCamProfileData* cam) {
  if (cam->n < 1u || cam->n > MC_CAM_MAX_POLY) return mcERR_CAM_POLY_COUNT;
  float last = cam->poly[cam->n - 1u].end;
  if (!(fabsf((float)cam->masterPeriod - last) <= CAM_END_TOLERANCE)) return mcERR_SCALED_VALUE;
  /* a cam from a store or a frame with a coefficient that is not finite is not a cam */
  if (!camCoefficientsFinite(cam, cam->n)) return mcERR_SCALED_VALUE;
  return mcERR_NONE;
}

int camCoefficientsFinite(const McCamProfileData* cam, uint32_t n) {
  if (n > MC_CAM_MAX_POLY) return 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (!isfinite(cam->poly[i].end)) return 0;
    for (unsigned k = 0; k < 7u; ++k)
      if (!isfinite(cam->poly[i].a[k])) return 0;
  }
  return 1;
}

float camPolyValue(const McCamPoly* p, float h) {
  float v = p->a[6];
  for (int k = 5; k >= 0; --k) v = v * h + p->a[k];
  return v;
}

/* The first polynomial whose end is not below m, the last one at most. */
static uint32_t camFindPoly(const McCamProfileData* cam, float m) {
  uint32_t i = 0;
  while (i + 1u < cam->n && cam->poly[i].end < m) ++i;
  return i;
}

static float camPolyStart(const McCamProfileData* cam, uint32_t i) {
  return i == 0u ? 0.0f : cam->poly[i - 1u].end;
}

/* Common checks of both evaluators and the master position in cam units. */
static uint16_t camCheckArgs(const McCamProfileData* cam, float x, uint32_t masterFactor,
                             float* m) {
  if (cam == 0) return mcERR_DATA_ADDRESS;
  if (masterFactor == 0u) return mcERR_SCALED_VALUE;
  uint16_t rc = camDataCheck(cam);
  if (rc != mcERR_NONE) return rc;
  *m = x / (float)masterFactor;
  if (!(*m >= 0.0f && *m <= (float)cam->masterPeriod)) return mcERR_SCALED_VALUE;
  return mcERR_NONE;
}

uint16_t camSlavePosition(const McCamProfileData* cam, float x, uint32_t masterFactor,
                          int32_t slaveFactor, float* result) {
  float m;
  uint16_t rc = camCheckArgs(cam, x, masterFactor, &m);
  if (rc != mcERR_NONE) return rc;
  if ((uint32_t)m == cam->masterPeriod) {
    *result = (float)slaveFactor * (float)cam->slavePeriod;
    return mcERR_NONE;
  }
  uint32_t i = camFindPoly(cam, m);
  *result = (float)slaveFactor * camPolyValue(&cam->poly[i], m - camPolyStart(cam, i));
  return mcERR_NONE;
}

/* A bound on |p'| over [0, len] in cam units, and on the size of p's terms there (for the
 * rounding margin of the evaluation in REAL). */
static void camPolyBounds(const McCamPoly* p, double len, double* slope, double* size) {
  double d = 0.0, s = fabs((double)p->a[0]), pw = 1.0;
  for (int k = 1; k <= 6; ++k) {
    d += k * fabs((double)p->a[k]) * pw;
    pw *= len;
    s += fabs((double)p->a[k]) * pw;
  }
  *slope = d;
  *size = s;
}

/* The search of both forms; skip 0 steps one drive unit at a time. below: stop at the
 * first value below s (else the first above). */
static uint16_t camSearch(const McCamProfileData* cam, uint32_t i, double D, double V,
                          uint32_t masterFactor, float s, int below, int skip, float* result) {
  const double mf = (double)masterFactor;
  double S = (double)camPolyStart(cam, i) * mf;
  double endD = (double)cam->poly[i].end * mf;
  double slope = 0.0, size = 0.0;
  if (skip) camPolyBounds(&cam->poly[i], (endD - S + 2.0) / mf, &slope, &size);
  for (;;) {
    while (D >= endD) {
      if (i + 1u >= cam->n) {
        if (below) return mcERR_CAM_VALUE;
        D = endD;
        goto stop;
      }
      S = endD;
      ++i;
      endD = (double)cam->poly[i].end * mf;
      if (skip) camPolyBounds(&cam->poly[i], (endD - S + 2.0) / mf, &slope, &size);
    }
    float v = camPolyValue(&cam->poly[i], (float)(((D - S) + 1.0) / mf));
    if (below ? (v < s) : (v > s)) break;
    double step = 1.0;
    /* A value that overflowed REAL tells nothing about its neighbours: step by one. */
    if (skip && isfinite(v)) {
      /* Values up to k units on keep a distance to s above the bound of the slope over
       * those units plus the rounding of REAL. */
      double gap = below ? (double)v - (double)s : (double)s - (double)v;
      double margin = 1e-5 * (size + fabs((double)s)) + 1e-30;
      if (slope > 0.0 && gap > margin) {
        double k = floor((gap - margin) * mf / slope);
        double room = floor(endD - D);
        if (k > room) k = room;
        if (k > step) step = k;
      } else if (slope == 0.0 && gap > margin) {
        double room = floor(endD - D);
        if (room > step) step = room;
      }
    }
    D += step;
    if (D >= V) return mcERR_CAM_VALUE;
  }
stop:
  if (D >= V) return mcERR_CAM_VALUE;
  *result = (float)D;
  return mcERR_NONE;
}

static uint16_t camMaster(const McCamProfileData* cam, float masterStart, float slavePos,
                          uint32_t masterFactor, int32_t slaveFactor, int skip, float* result) {
  float m;
  uint16_t rc = camCheckArgs(cam, masterStart, masterFactor, &m);
  if (rc != mcERR_NONE) return rc;
  if (slaveFactor == 0) return slavePos == 0.0f ? mcERR_NONE : mcERR_SCALED_VALUE;
  float s = slavePos / (float)slaveFactor;
  if (!(s == s)) return mcERR_SCALED_VALUE;
  if (m > cam->poly[cam->n - 1u].end)
    return (float)cam->slavePeriod == s ? mcERR_NONE : mcERR_CAM_VALUE;
  uint32_t i = camFindPoly(cam, m);
  /* The end of the period in drive units, in 64 bits: 100000 x 100000 does not wrap. */
  const double V = (double)((uint64_t)cam->masterPeriod * (uint64_t)masterFactor);
  float vm = camPolyValue(&cam->poly[i], m - camPolyStart(cam, i));
  if (s < vm) {
    double D = (double)m * (double)masterFactor;
    if (V <= D) return mcERR_CAM_VALUE;
    return camSearch(cam, i, D, V, masterFactor, s, 1, skip, result);
  }
  if (!((double)masterStart < V)) return mcERR_CAM_VALUE;
  return camSearch(cam, i, (double)masterStart, V, masterFactor, s, 0, skip, result);
}

uint16_t camMasterPosition(const McCamProfileData* cam, float masterStart, float slavePos,
                           uint32_t masterFactor, int32_t slaveFactor, float* result) {
  return camMaster(cam, masterStart, slavePos, masterFactor, slaveFactor, 1, result);
}

uint16_t camMasterPositionUnitStep(const McCamProfileData* cam, float masterStart,
                                   float slavePos, uint32_t masterFactor, int32_t slaveFactor,
                                   float* result) {
  return camMaster(cam, masterStart, slavePos, masterFactor, slaveFactor, 0, result);
}

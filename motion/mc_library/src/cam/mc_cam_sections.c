/* CalculateCamFromSections: the section loop with its checks and the laws that need no
 * sampling (line, parabola, polynomial of degree 5); the sampled laws by camSampledLaw. */
#include "mc_cam_sections.h"

#include <math.h>

#include "mc_cam_laws.h"
#include "orv10/mc/mc_errors.h"

/* Builds a cam from a chain of points: CalculateCamFromSections walks them, and section() checks
   one pair, normalises it and fills the polynomials from sec.firstPoly on. One McCamSection
   travels through the loop, its end m1, s1 becoming the next start m0, s0. The periods and the
   polynomial count are written last, so a refused chain leaves those three fields as they were,
   though polynomials may already be overwritten. In the table a row is a boundary code M, a column
   a law, and 0 refuses the pair. */
static const uint8_t kNumPoly[16][9] = {
    /* law:  -  1  2  3  4  5  6   7  8 */
    /* 0 */ {0, 1, 2, 4, 1, 4, 10, 6, 0},
    /* 1 */ {0, 0, 0, 0, 1, 0, 0, 8, 0},
    /* 2 */ {0, 0, 0, 0, 1, 0, 8, 0, 6},
    /* 3 */ {0, 0, 0, 0, 1, 0, 0, 0, 0},
    /* 4 */ {0, 0, 0, 0, 1, 0, 0, 8, 0},
    /* 5 */ {0, 1, 0, 0, 1, 0, 0, 8, 0},
    /* 6 */ {0, 0, 0, 0, 1, 0, 0, 0, 6},
    /* 7 */ {0, 0, 0, 0, 1, 0, 0, 0, 0},
    /* 8 */ {0, 0, 0, 0, 1, 0, 8, 0, 6},
    /* 9 */ {0, 0, 0, 0, 1, 0, 0, 0, 6},
    /*10 */ {0, 0, 0, 4, 1, 0, 0, 0, 0},
    /*11 */ {0, 0, 0, 0, 1, 0, 0, 0, 0},
    /*12 */ {0, 0, 0, 0, 1, 0, 0, 0, 0},
    /*13 */ {0, 0, 0, 0, 1, 0, 0, 0, 0},
    /*14 */ {0, 0, 0, 0, 1, 0, 0, 0, 0},
    /*15 */ {0, 0, 0, 0, 1, 0, 0, 0, 0},
};

uint8_t camNumPoly(uint16_t law, uint8_t M) {
  /* Law 6 with an end acceleration alone has M = 2 and takes 8 polynomials; law 2 has an entry for
     M = 0 only. */
  if (law < 1u || law > 8u || M > 15u) return 0;
  return kNumPoly[M][law];
}

/* Turns the turning point into lambda, its fraction of the section, at least MC_CAM_EPS of master
   travel away from both ends because parabolaPolys divides by l and by 1 - l. Zero means not given
   and yields 0.5; an absolute 0 could not lie inside a section anyway, as the master starts at 0
   and only grows. */
static uint16_t getLambda(const McCamPoint* p, McCamSection* sec) {
  double tp = (double)p->turningPoint;
  sec->lambdaGiven = tp != 0.0;
  if (tp == 0.0) {
    sec->lambda = 0.5;
    return mcERR_NONE;
  }
  if (p->mode != 0u) {
    if (!(tp >= MC_CAM_EPS && tp <= sec->dm - MC_CAM_EPS)) return mcERR_CAM_TURNING_POINT;
    sec->lambda = tp / sec->dm;
  } else {
    /* Absolute mode: in a section from 100 to 300 a turning point of 150 gives 50 / 200 = 0.25; in
       relative mode 50 gives the same. */
    if (!(tp >= sec->m0 + MC_CAM_EPS && tp <= sec->m1 - MC_CAM_EPS)) return mcERR_CAM_TURNING_POINT;
    sec->lambda = (tp - sec->m0) / sec->dm;
  }
  return mcERR_NONE;
}

static void linePoly(const McCamSection* sec, McCamProfileData* cam) {
  McCamPoly* o = &cam->poly[sec->firstPoly];
  for (int k = 0; k < 7; ++k) o->a[k] = 0.0f;
  o->a[0] = camToReal(sec->s0);
  /* The rise itself, not the stand-in 1.0 of a flat section. */
  o->a[1] = camToReal((sec->s1 - sec->s0) / sec->dm);
  o->end = (float)sec->m1;
  o->reserved = 0.0f;
}

/* Two parabolas that meet at lambda with the normalised slope 2, at rest at both ends. With dm =
   100, ds = 50, l = 0.5 the first has a[2] = 0.01 and rises 25 over 50 master units; the second
   starts there with a[1] = 1, a[2] = -0.01 and adds the other 25. Coefficients count from each
   polynomial's own start, while end is an absolute master position. */
static void parabolaPolys(const McCamSection* sec, McCamProfileData* cam) {
  const double l = sec->lambda;
  const double xs[2] = {0.0, l};
  const double ys[2] = {0.0, l};          /* y at the breakpoints */
  const double yp[2] = {0.0, 2.0};        /* slope */
  const double ypp[2] = {2.0 / l, -2.0 / (1.0 - l)};
  const double ends[2] = {sec->m0 + sec->dm * l, sec->m1};
  for (int k = 0; k < 2; ++k) {
    McCamPoly* o = &cam->poly[sec->firstPoly + (uint32_t)k];
    for (int c = 0; c < 7; ++c) o->a[c] = 0.0f;
    (void)xs;
    o->a[0] = camToReal(sec->s0 + sec->ds * ys[k]);
    o->a[1] = camToReal(sec->ds / sec->dm * yp[k]);
    o->a[2] = camToReal(sec->ds / (sec->dm * sec->dm) * ypp[k] / 2.0);
    o->end = (float)ends[k];
    o->reserved = 0.0f;
  }
}

static uint16_t section(const McCamPoint* p, const McCamPoint* q, McCamSection* sec,
                        uint32_t* count, McCamProfileData* cam) {
  if (p->law > 8u) return mcERR_CAM_SECTION_TYPE;
  if (q->mode != 0u) {
    /* The negated comparison refuses NaN as well; an infinite distance passes here and is caught
       by the isfinite test below. */
    if (!((double)q->master > MC_CAM_EPS)) return mcERR_CAM_NOT_MONOTONIC;
    sec->m1 = sec->m0 + (double)q->master;
    sec->s1 = sec->s0 + (double)q->slave;
  } else {
    if (!(sec->m0 + MC_CAM_EPS < (double)q->master)) return mcERR_CAM_NOT_MONOTONIC;
    sec->m1 = (double)q->master;
    sec->s1 = (double)q->slave;
  }
  if (!isfinite(sec->m1) || !isfinite(sec->s1)) return mcERR_CAM_NOT_MONOTONIC;
  sec->law = p->law;
  sec->dm = sec->m1 - sec->m0;
  sec->ds = sec->s1 - sec->s0;
  if (!(fabs(sec->ds) >= MC_CAM_EPS)) {
    if (p->law != 1u && p->law != 4u) return mcERR_CAM_SLAVE_IDENTICAL;
    /* Keeps the divisions by ds below defined. The two laws admitted here compute their
       coefficients from s0 and s1, so this value does not reach them. */
    sec->ds = 1.0;
  }
  sec->v0 = (double)p->velocity;
  sec->acc0 = (double)p->acceleration;
  sec->v1 = (double)q->velocity;
  sec->acc1 = (double)q->acceleration;
  if (!isfinite(sec->v0) || !isfinite(sec->acc0) || !isfinite(sec->v1) || !isfinite(sec->acc1))
    return mcERR_CAM_BOUNDARY;
  /* Both velocities without accelerations give 4 + 1 = 5. The test is for exact zero, so a tiny
     value already counts as given. */
  sec->M = (uint8_t)(8u * (sec->acc0 != 0.0) + 4u * (sec->v0 != 0.0) + 2u * (sec->acc1 != 0.0) +
                     (sec->v1 != 0.0));
  sec->N = camNumPoly(p->law, sec->M);
  if (sec->N == 0u) return mcERR_CAM_BOUNDARY;
  /* Must come before the laws run: linePoly and parabolaPolys store from firstPoly on without a
     bound of their own. */
  if (*count + sec->N > MC_CAM_MAX_POLY) return mcERR_CAM_TOO_MANY_POLY;
  sec->firstPoly = *count;
  /* Velocities relative to the mean slope ds / dm: with dm = 100 and ds = 50, v0 = 0.5 gives e =
     1. */
  sec->e = sec->v0 * sec->dm / sec->ds;
  sec->f = sec->v1 * sec->dm / sec->ds;
  sec->alpha0 = sec->acc0 * sec->dm * sec->dm / sec->ds;
  sec->alpha1 = sec->acc1 * sec->dm * sec->dm / sec->ds;
  uint16_t rc = mcERR_NONE;
  switch (p->law) {
    case 1u:
      /* With M = 0 the velocities count as not given; given ones must both match the line's own
         slope, which is 1 when normalised. */
      if (sec->M == 5u && !(fabs(sec->e - 1.0) <= MC_CAM_EPS && fabs(sec->f - 1.0) <= MC_CAM_EPS))
        return mcERR_CAM_BOUNDARY;
      linePoly(sec, cam);
      break;
    case 4u: {
      McCamSample s[2] = {{sec->m0, sec->s0, sec->v0, sec->acc0}, {sec->m1, sec->s1, sec->v1, sec->acc1}};
      CalcPoly(s, cam, 0, sec->firstPoly);
      break;
    }
    case 2u:
      rc = getLambda(p, sec);
      if (rc == mcERR_NONE) parabolaPolys(sec, cam);
      break;
    default:
      rc = getLambda(p, sec);
      if (rc == mcERR_NONE) rc = camSampledLaw(sec, cam);
      break;
  }
  if (rc != mcERR_NONE) return rc;
  *count += sec->N;
  return mcERR_NONE;
}

void CalculateCamFromSections(const McCamPoint* points, McCamProfileData* cam,
                              McCamCalcResult* result) {
  result->error = 0;
  result->index = 0;
  if (points[0].master != 0.0f) {
    result->error = (int16_t)mcERR_CAM_FIRST_POINT;
    return;
  }
  if (points[0].law == 0u) {
    result->error = (int16_t)mcERR_CAM_TOO_FEW_POINTS;
    return;
  }
  uint32_t count = 0, i = 0;
  McCamSection sec;
  sec.m0 = 0.0;
  sec.s0 = (double)points[0].slave;
  /* A law of 0 marks the last point. Without one the walk stops after 128 sections and takes
     points[128] as the last, so the array needs up to 129 entries. */
  while (points[i].law != 0u && i < MC_CAM_MAX_POLY) {
    uint16_t rc = section(&points[i], &points[i + 1u], &sec, &count, cam);
    if (rc != mcERR_NONE) {
      result->error = (int16_t)rc;
      result->index = (int16_t)i;
      return;
    }
    sec.m0 = sec.m1;
    sec.s0 = sec.s1;
    ++i;
  }
  const McCamPoint* last = &points[i];
  if (last->mode != 0u) {
    result->error = (int16_t)mcERR_CAM_LAST_MODE;
    result->index = (int16_t)i;
    return;
  }
  double lm = sec.m0, rounded = floor(lm + 0.5);
  double rise = sec.s0 - (double)cam->poly[0].a[0];
  /* The master period must be a whole number that fits 32 bits; the negated tests refuse NaN too
     and keep the casts below in range. */
  if (!(fabs(lm - rounded) <= MC_CAM_EPS) || !(rounded >= 1.0 && rounded <= 4294967295.0) ||
      !(fabs(rise) < 2147483647.0)) {
    result->error = (int16_t)mcERR_CAM_LAST_POSITION;
    result->index = (int16_t)i;
    return;
  }
  if (!camCoefficientsFinite(cam, count)) {
    result->error = (int16_t)mcERR_CAM_INTERNAL;
    result->index = (int16_t)i;
    return;
  }
  cam->masterPeriod = (uint32_t)rounded;
  /* Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. */
  cam->slavePeriod = (int32_t)(rise < 0 ? -floor(-rise + 0.5) : floor(rise + 0.5));
  cam->n = count;
}

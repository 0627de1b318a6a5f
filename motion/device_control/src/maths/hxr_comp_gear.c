/* The compensation gears' arithmetic (see hxr_comp_gear.h), in f32 as the cams it builds.
 * The seven-section curve is planned in time at the master speed: speeds scaled by the
 * compensation time to distances, the peak speed of an accelerate-decelerate profile,
 * clipped to a plateau at the bounds, then jerk phases shaped with the acceleration
 * maximum; the cam's master coordinate is the master speed times the time. */
#include "hxr_comp_gear.h"
#include <math.h>
#include <string.h>

/* Turns speeds, distances and limits into cubic cam sections, and answers how short a master
   distance or how large a slave distance may be. Both builders refuse non-finite parameters, plan
   the motion in time, then write each section's end xe and coefficients, dividing by powers of vm
   to pass from time to master position. finite_or_none closes both, so a cam comes out either
   finite or all zero. The sx_ and sy_ functions keep no state and solve the same
   accelerate-decelerate profile for its limits. */
#define EPS (1.0f / 8388608.0f)

static float fabs_f(float v) { return v < 0.0f ? -v : v; }
static float sign_of(float v, float m) { return v < 0.0f ? -m : m; }
static float min3(float a, float b, float c) { return a < b ? (a < c ? a : c) : (b < c ? b : c); }
static float max3(float a, float b, float c) { return a > b ? (a > c ? a : c) : (b > c ? b : c); }

/* COMP_GEAR_NONE, with the cam cleared, when any of the n sections carries a value that is
 * no finite number (a NaN or an infinity in the parameters, or a curve that overflows
 * f32); else c. */
static int finite_or_none(CamPoly* cam, unsigned n, int c) {
  for (unsigned i = 0; i < n; ++i) {
    int ok = isfinite(cam[i].xe);
    for (unsigned k = 0; k < 7u && ok; ++k) ok = isfinite(cam[i].a[k]);
    /* All COMP_SECTIONS entries are cleared even when only n were checked, so no partly valid
       curve remains. */
    if (!ok) return memset(cam, 0, sizeof(CamPoly) * COMP_SECTIONS), COMP_GEAR_NONE;
  }
  return c;
}

/* 1 when every parameter the curves are built from is a finite number. */
static int finite_par(const CompGearPar* p) {
  const float v[] = {p->X, p->Y, p->vs, p->ve, p->vm, p->vmax, p->vmin, p->a1, p->a2, p->r, p->tj};
  for (unsigned i = 0; i < sizeof v / sizeof v[0]; ++i)
    if (!isfinite(v[i])) return 0;
  return 1;
}

int init_compgear(const CompGearPar* p, CamPoly cam[COMP_SECTIONS]) {
  if (!finite_par(p)) return memset(cam, 0, sizeof(CamPoly) * COMP_SECTIONS), COMP_GEAR_NONE;
  const float vm = p->vm, vs = p->vs, Y = p->Y;
  float tc = p->X / vm;
  /* The negated comparison also catches a NaN from 0/0 and a negative quotient, so tc stays
     positive for the divisions below. */
  if (!(tc >= EPS)) tc = EPS;
  const float s1 = tc * vs, s2 = tc * p->ve, smin = tc * p->vmin;
  int c = 0;
  float up = tc * p->vmax;
  /* The curve has to pass through its own end speeds, so one above vmax widens the bound to
     itself. When both exceed it and the end speed is the larger, code 2 replaces 1. */
  if (fabs_f(s1) > up) c = 1, up = fabs_f(s1);
  if (fabs_f(s2) > up) c = 2, up = fabs_f(s2);
  /* lo has to be taken before up may be replaced: for a negative Y, lo keeps the full -up and up
     shrinks to the largest of smin, s1 and s2. */
  float lo = -up;
  if (Y >= 0.0f) lo = min3(smin, s1, s2);
  else up = max3(smin, s1, s2);
  const float r = fabs_f(p->r - 1.0f) < EPS ? 1.0f : p->r;
  float w;
  /* Solves the quadratic for the peak at which both ramps fill tc and cover Y. With s1 = s2 = 0, Y
     = 10 and r = 1, w is 10 and the peak 20. The general form below gives the same value at r = 1. */
  if (r == 1.0f) w = sqrtf(fabs_f((s1 - Y) * (s2 - s1) + (s1 - Y) * (s1 - Y) + (s2 - s1) * (s2 - s1) / 2.0f));
  else w = sqrtf(fabs_f(((r * s2 * s2 + s1 * s1) - 2.0f * Y * (s1 + r * s2)) / (r + 1.0f) + Y * Y));
  const float pk = s1 + s2 <= 2.0f * Y ? Y + w : Y - w;
  float d1, d3, A;
  if (pk > up || pk < lo) {
    float plateau;
    if (pk > up) {
      /* No plateau below Y could cover Y, so the bound is given up and the plateau set halfway
         between the peak and Y, with code 3. */
      if (up < Y) c = 3, up = (pk + Y) / 2.0f;
      plateau = up;
    } else {
      if (Y < lo) c = 4, lo = (pk + Y) / 2.0f;
      plateau = lo;
    }
    d1 = plateau - s1;
    d3 = (plateau - s2) * r;
    /* A is chosen so that the distance lost in the ramps equals plateau - Y. With s1 = s2 = 0, Y =
       10, plateau 15, tc = 1 and r = 1, A = 450 / 10 = 45, and both ramps and the plateau each
       last 1/3. */
    float den = 2.0f * tc * tc * (plateau - Y);
    if (fabs_f(den) < EPS) den = EPS;
    A = ((plateau - s2) * d3 + d1 * d1) / den;
  } else {
    d1 = pk - s1;
    d3 = (pk - s2) * r;
    A = (d1 + d3) / (tc * tc);
  }
  const float D = A / r;
  /* d1 and d3 are speeds times tc, so dividing by A x tc yields times. At constant speed they are
     0, and the finite substitute keeps t1 and t3 at 0 where 0 times infinity would give NaN. */
  const float k = fabs_f(A * tc) < EPS ? 8388608.0f : 1.0f / (A * tc);
  const float t1 = d1 * k, t3 = d3 * k, t2 = tc - t1 - t3;
  const float aa = fabs_f(A), a1 = p->a1;
  float j1, j3, t1c, t3c, ap, dp;
  /* The peak is raised to a1 and the ramp ends are rounded without altering the speed change. For
     A = 6, a1 = 8 and t1 = 1, j1 is 0.25 and t1c 0.5, and 8 x (0.25 + 0.5) is again 6. */
  if (aa <= a1 && a1 <= 2.0f * aa) {
    const float f = 1.0f - aa / a1;
    j1 = f * t1, j3 = f * t3;
    t1c = t1 - 2.0f * j1, t3c = t3 - 2.0f * j3;
    ap = sign_of(A, a1), dp = sign_of(A, p->a2);
  } else if (2.0f * aa < a1) {
    /* With room to spare below a1, the constant part vanishes and a triangle of twice the mean
       acceleration gives the same speed change. */
    j1 = t1 / 2.0f, j3 = t3 / 2.0f;
    t1c = t3c = 0.0f;
    ap = 2.0f * A, dp = 2.0f * D;
  } else {
    /* A mean acceleration above a1 leaves no room for rounding, so the ramps jump straight to A;
       code 5 then replaces any earlier code. */
    j1 = j3 = 0.0f;
    t1c = t1, t3c = t3;
    ap = A, dp = D;
    if (aa - a1 > EPS) c = 5;
  }
  memset(cam, 0, sizeof(CamPoly) * COMP_SECTIONS);
  cam[0].xe = vm * j1;
  cam[1].xe = cam[0].xe + vm * t1c;
  cam[2].xe = cam[0].xe + cam[1].xe;
  cam[3].xe = cam[2].xe + vm * t2;
  cam[4].xe = cam[3].xe + vm * j3;
  cam[5].xe = cam[4].xe + vm * t3c;
  cam[6].xe = cam[5].xe + vm * j3;
  /* q is the speed gained in one jerk phase, the area of a triangle of height ap and width j1. */
  const float q = ap * j1 / 2.0f, w2 = vs + q, w3 = w2 + ap * t1c, w4 = w3 + q, w6 = w4 - dp * j3 / 2.0f;
  /* Each a[0] adds the distance of the section before it to that section's start value, so these
     lines have to run in order. */
  cam[1].a[0] = (vs + q / 3.0f) * j1;
  cam[2].a[0] = cam[1].a[0] + (w2 + ap * t1c / 2.0f) * t1c;
  cam[3].a[0] = cam[2].a[0] + (w3 + 2.0f * q / 3.0f) * j1;
  cam[4].a[0] = cam[3].a[0] + w4 * t2;
  cam[5].a[0] = cam[4].a[0] + (w4 - dp * j3 / 6.0f) * j3;
  cam[6].a[0] = cam[5].a[0] + (w6 - dp * t3c / 2.0f) * t3c;
  const float speeds[COMP_SECTIONS] = {vs, w2, w3, w4, w4, w6, w6 - dp * t3c};
  for (unsigned i = 0; i < COMP_SECTIONS; ++i) cam[i].a[1] = speeds[i] / vm;
  const float vm2 = vm * vm, vm3 = vm2 * vm;
  cam[1].a[2] = cam[2].a[2] = ap / (2.0f * vm2);
  cam[5].a[2] = cam[6].a[2] = -dp / (2.0f * vm2);
  /* The third-order term is ap / j1 / 6 scaled by vm cubed; a jerk phase shorter than EPS keeps 0
     instead of dividing by almost nothing. */
  if (j1 >= EPS) cam[0].a[3] = ap / (6.0f * j1 * vm3), cam[2].a[3] = -cam[0].a[3];
  if (j3 >= EPS) cam[4].a[3] = -dp / (6.0f * j3 * vm3), cam[6].a[3] = -cam[4].a[3];
  return finite_or_none(cam, COMP_SECTIONS, c);
}

int init_compgear_v(int type, const CompGearPar* p, CamPoly cam[COMP_SECTIONS]) {
  if (!finite_par(p)) return memset(cam, 0, sizeof(CamPoly) * COMP_SECTIONS), COMP_GEAR_NONE;
  const float vs = p->vs, ve = p->ve, vm = p->vm, a1 = p->a1, tj = p->tj;
  const float dv = ve - vs, td = fabs_f(dv) / a1;
  int c = fabs_f(ve) > p->vmax ? 2 : fabs_f(vs) > p->vmax ? 1 : 0;
  float t = 0.0f;
  if (type == 3) {
    /* A mean speed of 0 covers no distance in any time, so only Y near 0 fits. The type becomes 1
       before the test below, which then takes the duration from the limits. */
    if (fabs_f(vs + ve) < EPS) {
      if (fabs_f(p->Y) > EPS) c = 6;
      type = 1;
    } else {
      t = 2.0f * fabs_f(p->Y / (vs + ve));
    }
  } else if (type == 2) {
    t = p->X / vm;
  }
  float r, h, w;
  if (type == 1) {
    if (td < tj) {
      /* The change is too small to reach a1, so the slope a1 / tj is kept and the peak lowered.
         With a1 = 10, tj = 0.4 and dv = 1, td is 0.1, r is 0.2 and w is 5, and w x r gives 1
         again. */
      r = sqrtf(td * tj), h = 0.0f, w = a1 * r / (tj > EPS ? tj : EPS);
    } else {
      r = tj, h = td - tj, w = a1;
    }
    w = sign_of(dv, fabs_f(w));
  } else {
    const float tt = t > EPS ? t : EPS;
    /* The given time decides the shape: above 2 td a triangle suffices, between td and 2 td a1 is
       held for h, and at td or less the acceleration is constant with code 5. */
    if (tt > 2.0f * td) r = tt / 2.0f, h = 0.0f, w = 2.0f * dv / tt;
    else if (tt > td) r = tt - td, h = 2.0f * td - tt, w = sign_of(dv, a1);
    else c = 5, r = 0.0f, h = tt, w = dv / tt;
  }
  memset(cam, 0, sizeof(CamPoly) * COMP_SECTIONS);
  cam[0].xe = vm * r;
  cam[1].xe = vm * (r + h);
  cam[2].xe = vm * (2.0f * r + h);
  const float q = w * r / 2.0f, u = vs + q;
  cam[1].a[0] = (vs + q / 3.0f) * r;
  cam[2].a[0] = cam[1].a[0] + (u + w * h / 2.0f) * h;
  cam[3].a[0] = cam[2].a[0] + (w * h + u + 2.0f * q / 3.0f) * r;
  cam[0].a[1] = vs / vm;
  cam[1].a[1] = u / vm;
  cam[2].a[1] = (w * h + u) / vm;
  const float vm2 = vm * vm;
  cam[1].a[2] = cam[2].a[2] = w / (2.0f * vm2);
  if (r >= EPS) cam[0].a[3] = w / (6.0f * r * vm2 * vm), cam[2].a[3] = -cam[0].a[3];
  /* Four entries are checked because cam[3].a[0] holds the slave value at the end of the change. */
  return finite_or_none(cam, 4u, c);
}

static int speeds_beyond(const CompGearPar* p) { return fabs_f(p->vs) > p->vmax || fabs_f(p->ve) > p->vmax; }

int sx_min_compgear(const CompGearPar* p, float* out) {
  if (speeds_beyond(p) || p->vmax < EPS) return 1;
  /* A negative Y is mirrored so that one set of formulas serves both directions. */
  const float s = p->Y < 0.0f ? -1.0f : 1.0f, g = s * p->vs, h = s * p->ve, r = p->r, ay = fabs_f(p->Y);
  const float l = sqrtf((g * g + 2.0f * p->a1 * ay + r * h * h) / (r + 1.0f));
  /* With g = h = 0, a1 = 1, r = 1 and ay = 4 the peak l is 2 and the time 4; a vmax of 1 needs a
     plateau and the time becomes 5. */
  if (p->vmax < l) {
    const float dg = p->vmax - g, dh = p->vmax - h;
    *out = p->vm / p->vmax * (ay + p->inv_a1 / 2.0f * (r * dh * dh + dg * dg));
    return 0;
  }
  /* A peak below an end speed would give a ramp of negative duration, so no curve exists. */
  if (g > l || h > l) return 1;
  *out = p->vm * p->inv_a1 * (l - g + r * (l - h));
  return 0;
}

int sy_pos_max_compgear(const CompGearPar* p, float* out) {
  if (speeds_beyond(p)) return 1;
  const float vs = p->vs, ve = p->ve, r = p->r, t = p->X / p->vm, vmax = p->vmax;
  /* h is the peak speed at which both ramps together use up exactly t; above vmax the distance is
     that of a plateau less the two ramp losses. */
  const float h = (vs + t * p->a1 + r * ve) / (r + 1.0f);
  if (vmax < h) {
    *out = vmax * t - p->inv_a1 / 2.0f * (r * (vmax - ve) * (vmax - ve) + (vmax - vs) * (vmax - vs));
    return 0;
  }
  if (vs > h || ve > h) return 1;
  *out = p->inv_a1 / 2.0f * (h * h - vs * vs + r * (h * h - ve * ve));
  if (*out < 0.0f) return *out = 0.0f, 1;
  return 0;
}

int sy_neg_max_compgear(const CompGearPar* p, float* out) {
  if (speeds_beyond(p)) return 1;
  const float vs = p->vs, ve = p->ve, r = p->r, t = p->X / p->vm, vmax = p->vmax;
  /* The mirror of the positive case: h is now the lowest speed, reached by decelerating first, and
     -vmax clips it. */
  const float h = (vs - t * p->a1 + r * ve) / (r + 1.0f);
  if (-vmax > h) {
    *out = -vmax * t + p->inv_a1 / 2.0f * (r * (ve + vmax) * (ve + vmax) + (vs + vmax) * (vs + vmax));
    return 0;
  }
  if (vs < h || ve < h) return 1;
  *out = p->inv_a1 / 2.0f * (-h * h + vs * vs + r * (-h * h + ve * ve));
  if (*out > 0.0f) return *out = 0.0f, 1;
  return 0;
}

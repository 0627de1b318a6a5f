/* Pure profiles of the master position generator block (see hxr_fb_mpmath.h). */
#include "hxr_fb_mpmath.h"
#include <string.h>

/* Plans moves once and evaluates them at any time tau. Each plan function stores the section
   boundaries and the state at them, and the matching eval function only picks the section and
   computes its polynomial, so a plan must precede the first evaluation. The sign of the distance
   is carried in the stored accelerations and speeds, while the limits are used as positive
   magnitudes. The last function inverts the three-section plan: from a time to the distance it
   allows. */
#define EPS 1.1920929e-7f

static float fabsf_(float x) { return x < 0.0f ? -x : x; }
/* the square root of x >= 0 by Newton's method from an exponent-halving first guess,
 * without the C library (the loaded module takes no libm) */
static float sqrt_pos(float x) {
  if (!(x > 0.0f)) return 0.0f;
  uint32_t b;
  memcpy(&b, &x, 4);
  /* Halving the bits also halves the exponent bias, and the constant restores it: 4.0 (0x40800000)
     becomes 0x40000000, which is 2.0. */
  b = (b >> 1) + 0x1FC00000u;
  float r;
  memcpy(&r, &b, 4);
  for (int k = 0; k < 5; ++k) r = 0.5f * (r + x / r);
  return r;
}

void fb_prof3_plan(FbProf3* p, float d, float v_max, float a_max) {
  const float ad = fabsf_(d), sign = d < 0.0f ? -1.0f : 1.0f;
  /* This is the peak speed of a pure triangle. For d = 8 and a_max = 2 it is 4, with t1 = 2 and
     total 4; a v_max of 2 gives t1 = 1, t2 = 3 and total 5 instead. */
  const float vp = sqrt_pos(ad * a_max);
  float peak;
  if (v_max < vp) {
    p->t1 = v_max / a_max;
    p->t2 = ad / v_max - v_max / a_max;
    if (p->t2 < 0.0f) p->t2 = 0.0f;
    peak = v_max;
  } else {
    p->t1 = vp / a_max;
    p->t2 = 0.0f;
    peak = vp;
  }
  p->d = d;
  p->half_a = sign * 0.5f * a_max;
  p->vp = sign * peak;
  p->total = 2.0f * p->t1 + p->t2;
  p->y1 = p->half_a * p->t1 * p->t1;
  p->y2 = p->y1 + p->vp * p->t2;
}

float fb_prof3_eval(const FbProf3* p, float tau) {
  if (tau >= p->total) return p->d;
  if (tau < p->t1) return p->half_a * tau * tau;
  if (tau < p->t1 + p->t2) return p->y1 + p->vp * (tau - p->t1);
  const float r = tau - p->t1 - p->t2;
  return p->y2 + p->vp * r - p->half_a * r * r;
}

void fb_prof7_plan(FbProf7* p, float d, float t_l, float v_max, float a_max, uint8_t* errors) {
  const float ad = fabsf_(d), sign = d < 0.0f ? -1.0f : 1.0f, v_t = t_l * v_max;
  float ta, x;
  /* ta is the length of each speed ramp and x / t_l the peak speed. With t_l = 10 and v_max = 1, d
     = 4 gives ta = 5 and peak 0.8, while d = 8 gives ta = 2 and peak 1. */
  if (2.0f * ad <= v_t) {
    ta = 0.5f * t_l, x = 2.0f * d;
  } else if (ad < v_t - EPS) {
    ta = t_l - ad / v_max, x = sign * v_t;
  } else {
    ++*errors;
    ta = t_l / 3.0f, x = 1.5f * d;
  }
  const float a0 = ta > 0.0f ? x / (t_l * ta) : 0.0f, a0_abs = fabsf_(a0), tc = t_l - 2.0f * ta;
  float tj, tacc, a;
  if (a0_abs <= a_max) {
    if (a_max <= 2.0f * a0_abs) {
      /* tj is chosen so that a * (ta - tj) equals a0 * ta, the speed to be gained: ta = 2, a0 =
         0.75 and a_max = 1 give tj = 0.5 and tacc = 1. */
      tj = ta * (1.0f - a0_abs / a_max), tacc = ta - 2.0f * tj, a = a0 < 0.0f ? -a_max : a_max;
    } else {
      tj = 0.5f * ta, tacc = 0.0f, a = 2.0f * a0;
    }
  } else {
    ++*errors;
    tj = 0.0f, tacc = ta, a = a0;
  }
  const float jerk = tj >= EPS ? a / tj : 0.0f;
  const float dt[7] = {tj, tacc, tj, tc, tj, tacc, tj};
  const float acc[7] = {0.0f, a, a, 0.0f, 0.0f, -a, -a};
  const float jk[7] = {jerk, 0.0f, -jerk, 0.0f, -jerk, 0.0f, jerk};
  float pos = 0.0f, vel = 0.0f, t = 0.0f;
  for (int k = 0; k < 7; ++k) {
    p->p[k] = pos, p->v[k] = vel, p->a[k] = acc[k], p->j[k] = jk[k];
    const float h = dt[k];
    /* Position must be advanced before speed, since it uses the speed at the section's start. */
    pos += vel * h + 0.5f * acc[k] * h * h + jk[k] * h * h * h / 6.0f;
    vel += acc[k] * h + 0.5f * jk[k] * h * h;
    t += h;
    p->t_end[k] = t;
  }
  p->d = d;
  p->total = t_l;
  p->ta = ta, p->tj = tj, p->tacc = tacc, p->acc = a;
}

float fb_prof7_eval(const FbProf7* p, float tau) {
  /* Returning d itself hides the rounding accumulated over the sections. */
  if (tau >= p->total) return p->d;
  int k = 0;
  while (k < 6 && tau >= p->t_end[k]) ++k;
  const float h = tau - (k ? p->t_end[k - 1] : 0.0f);
  return p->p[k] + p->v[k] * h + 0.5f * p->a[k] * h * h + p->j[k] * h * h * h / 6.0f;
}

float fb_mpgen_zone_fit(float tau_m, float v_max, float a_max) {
  /* tau_m * a_max / 2 is the triangle's peak speed. With tau_m = 4 and a_max = 2 it is 4: v_max =
     5 gives distance 8, v_max = 2 gives 2 * (4 - 1) = 6. */
  if (tau_m * a_max * 0.5f > v_max) return v_max * (tau_m - v_max / a_max);
  return tau_m * tau_m * a_max * 0.25f;
}

/* Pure arithmetic of the PID controller and filter blocks (see hxr_fb_pidmath.h). */
#include "hxr_fb_pidmath.h"
#include "hxr_fb_math.h"
#include "hxr_sincos.h"

#define PI_F 3.14159265f

void fb_pid_times(FbPid* c, float ti, float td, float t1, float T) {
  c->t_ti = ti != 0.0f ? T / ti : 0.0f;
  c->td_t = td / T;
  c->t_t1 = t1 != 0.0f ? T / t1 : 1.0f;
  c->keep = 1.0f - c->t_t1;
}

void fb_pid_step(FbPid* c, float x, float dx) {
  c->p = c->kp * x;
  const float p_abs = c->p < 0.0f ? -c->p : c->p;
  float m = c->i_max - p_abs;
  if (!(m > 0.0f)) m = 0.0f;
  float i = c->i + c->p * c->t_ti;
  if (i > m) i = m;
  if (i < -m) i = -m;
  c->i = i;
  c->d = c->kp * c->td_t * c->t_t1 * dx + c->keep * c->d;
  c->out = c->d + c->p + c->i;
}

float fb_filter_k(float f, float T) {
  float s, co;
  sincos_fast(PI_F * f * T, &s, &co);
  return s / co;
}

void fb_filter_first_order(FbFilter* s, float f, float T, float gain) {
  const float k = fb_filter_k(f, T);
  s->b = gain / (1.0f + k);
  s->a = (k - 1.0f) / (k + 1.0f);
}

void fb_filter_notch(FbFilter* s, float f, float damping, float T) {
  float sn, co;
  sincos_fast(PI_F * f * T, &sn, &co);
  const float c = co / sn, c2 = c * c, zc = 2.0f * damping * c;
  const float inv_d = 1.0f / (1.0f + zc + c2);
  s->a1 = 2.0f * (1.0f - c2) * inv_d;
  s->a2 = (1.0f - zc + c2) * inv_d;
  s->b = zc * inv_d;
}

void fb_filter_clear(FbFilter* s) { s->y1 = s->y2 = s->u1 = s->u2 = s->integral = 0.0f; }

/* the input minus y, keeping the input's integer part */
static void minus(int32_t xi, float xf, float y, int32_t* oi, float* of, float* or4) {
  const float r = xf - y;
  const int32_t whole = fb_trunc_i32(r);
  *oi = (int32_t)((uint32_t)xi + (uint32_t)whole);
  *of = r - (float)whole;
  *or4 = (float)xi + r;
}

void fb_filter_step(FbFilter* s, uint32_t mode, int32_t xi, float xf, float dx, const float coef[5], float c,
                    float T, int32_t* oi, float* of, float* or4) {
  float y;
  switch (mode) {
    case 1: case 2: case 3:
      y = s->b * dx - s->a * s->y1;
      s->y1 = y;
      if (mode == 1) return minus(xi, xf, y, oi, of, or4);
      *or4 = y;
      if (mode == 2) {
        *oi = fb_trunc_i32(y);
        *of = y - (float)*oi;
      }
      return;
    case 4: case 5:
      if (mode == 5) {
        float f = c;
        const float nyquist = 0.5f / T;
        if (f > nyquist) f = nyquist;
        if (!(f > 0.1f)) f = 0.1f;
        fb_filter_notch(s, f, coef[1], T);
      }
      y = s->b * (dx + s->u1) - s->a1 * s->y1 - s->a2 * s->y2;
      if (mode == 5) y -= s->integral;
      s->u1 = dx;
      s->y2 = s->y1;
      s->y1 = y;
      minus(xi, xf, y, oi, of, or4);
      if (mode == 5) s->integral += y * coef[2] * T;
      return;
    case 6: {
      const float x = (float)xi + xf;
      y = coef[4] * x + coef[3] * s->u1 + coef[2] * s->u2 - coef[1] * s->y1 - coef[0] * s->y2;
      s->u2 = s->u1;
      s->u1 = x;
      s->y2 = s->y1;
      s->y1 = y;
      *or4 = y;
      return;
    }
    default: return;
  }
}

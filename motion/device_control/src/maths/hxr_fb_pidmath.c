/* Pure arithmetic of the PID controller and filter blocks (see hxr_fb_pidmath.h). */
#include "hxr_fb_pidmath.h"
#include "hxr_fb_math.h"
#include "hxr_sincos.h"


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

#define PI_D 3.14159265358979323846
#define SERIES_BELOW 0.01 /* rad */

/* tan (want_tan) or cot of pi f T. The angle and its distance to pi/2 are formed in double
 * from f and T, so that the distance does not cancel near the Nyquist frequency. */
static float filter_tan_cot(float f, float T, int want_tan) {
  const double ft = (double)f * (double)T;
  const double x = PI_D * ft;
  double y = PI_D * (0.5 - ft);
  if (y < 0.0) y = 0.0;
  if (x < SERIES_BELOW) {
    const double t = x + x * x * x / 3.0;
    return want_tan ? (float)t : (float)(1.0 / t);
  }
  if (y < SERIES_BELOW) {
    const double t = y + y * y * y / 3.0;
    return want_tan ? (float)(1.0 / t) : (float)t;
  }
  float s, co;
  sincos_fast((float)x, &s, &co);
  return want_tan ? s / co : co / s;
}

float fb_filter_k(float f, float T) { return filter_tan_cot(f, T, 1); }
float fb_filter_cot(float f, float T) { return filter_tan_cot(f, T, 0); }

void fb_filter_first_order(FbFilter* s, float f, float T, float gain) {
  const float k = fb_filter_k(f, T);
  s->b = gain / (1.0f + k);
  s->a = (k - 1.0f) / (k + 1.0f);
}

void fb_filter_notch(FbFilter* s, float f, float damping, float T) {
  const float c = fb_filter_cot(f, T), c2 = c * c, zc = 2.0f * damping * c;
  const float inv_d = 1.0f / (1.0f + zc + c2);
  const uint32_t high = c < 1.0f;
  if (high != s->high) { /* the other form of the same two outputs (mode 5 crosses c = 1) */
    const float before = s->high ? s->y2 - s->y1 : s->y1 - s->y2;
    s->y2 = high ? s->y1 + before : s->y1 - before;
    s->high = high;
  }
  /* a1 = 2(1 - c^2)/D, a2 = (1 - 2 zeta c + c^2)/D, D = 1 + 2 zeta c + c^2 */
  s->sum = (high ? 4.0f * c2 : 4.0f) * inv_d;
  s->keep2 = 2.0f * zc * inv_d;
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
      /* y = b (dx + dx_prev) - a1 y_prev - a2 y_prev2 [- I] =: a1, a2 terms + in, written
       * with the kept w (see FbFilter) as
       *   high = 0: w = y_prev - y_prev2, y = y_prev + w', w' = a2 w - (1 + a1 + a2) y_prev + in
       *   high = 1: w = y_prev + y_prev2, y = w' - y_prev, w' = (1 - a1 + a2) y_prev - a2 w + in
       * with a2 w formed as w - (1 - a2) w. w' is kept apart from the output, so that
       * rounding the output does not feed back into the poles. */
      {
        const float in = s->b * (dx + s->u1) - (mode == 5 ? s->integral : 0.0f);
        const float a2w = s->y2 - s->keep2 * s->y2;
        if (s->high) {
          const float w = s->sum * s->y1 - a2w + in;
          y = w - s->y1;
          s->y2 = w;
        } else {
          const float w = a2w - s->sum * s->y1 + in;
          y = s->y1 + w;
          s->y2 = w;
        }
        s->u1 = dx;
        s->y1 = y;
      }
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

/* The loop arithmetic of hxr_loop_calc.h. */
#include "hxr_loop_calc.h"

/* Turns floating-point loop values into bounded cycle counts, speeds and output counts. No
   function keeps state: the integral, the position pair and the remainder belong to the caller,
   who hands them in again on the next call. Range checks come before the conversions to integer,
   which would be undefined for large values. */
#define EPS (1.0f / 8388608.0f)
#define DELAY_MAX 150

int32_t hxr_delay_cycles(float t, float inv_t, int* limited) {
  *limited = 0;
  if (t < 0.0f) {
    t = 0.0f;
    *limited = 1;
  }
  const float x = t * inv_t + 0.5f;
  int32_t n = x < 2147483520.0f ? (int32_t)x : 2147483647;
  if (n == 0 && t > EPS) n = 1;
  if (n > DELAY_MAX) {
    n = DELAY_MAX;
    *limited = 1;
  }
  return n;
}

float hxr_pi_law(float lag, float kv, float p_max, float i_max, float int_factor, float ff_speed, float* integral) {
  const float p = kv * lag;
  float p_lim, i_lim;
  if (p > 0.0f) {
    p_lim = p < p_max ? p : p_max;
    /* The integral gets only what the proportional part leaves of i_max: with i_max 12 and p_lim 8
       it is held within 4 either way, so it cannot wind up during a large lag. */
    i_lim = i_max - p_lim;
  } else {
    p_lim = p > -p_max ? p : -p_max;
    i_lim = i_max + p_lim;
  }
  if (i_lim < 0.0f) i_lim = 0.0f;
  float i = *integral + lag * kv * int_factor;
  if (i > i_lim) i = i_lim;
  if (i < -i_lim) i = -i_lim;
  *integral = i;
  return i + p_lim + ff_speed;
}

int32_t hxr_servo_counts(float scale, float speed) {
  float v = scale * speed;
  if (!(v == v)) return 0; /* defined on every target; the caller holds its output instead */
  if (v > 0.0f) v += 0.5f;
  else if (v < 0.0f) v -= 0.5f;
  if (v >= 32767.0f) return 32767;
  if (v <= -32767.0f) return -32767;
  return (int32_t)v;
}

float hxr_step_book(const HxrStepScale* s, float d, HxrPair* sm_pos, int32_t* sm_rem, int32_t* step_count) {
  if (d >= s->units_per_rev) {
    *sm_rem += s->rem;
    sm_pos->i += s->quot;
    *step_count += s->steps_per_rev;
    /* With rem 3 and motor_revs 10, the fourth revolution makes 12, which books one extra unit and
       leaves 2. */
    if (*sm_rem >= s->motor_revs) {
      sm_pos->i += 1;
      *sm_rem -= s->motor_revs;
    }
    sm_pos->f = (float)*sm_rem / (float)s->motor_revs;
    d -= s->units_per_rev;
  } else if (d < 0.0f) {
    *sm_rem -= s->rem;
    sm_pos->i -= s->quot;
    *step_count -= s->steps_per_rev;
    if (*sm_rem <= -s->motor_revs) {
      sm_pos->i -= 1;
      *sm_rem += s->motor_revs;
    }
    sm_pos->f = (float)*sm_rem / (float)s->motor_revs;
    d += s->units_per_rev;
  }
  return d;
}

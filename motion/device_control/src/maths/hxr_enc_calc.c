/* The encoder arithmetic of hxr_enc_calc.h. */
#include "hxr_enc_calc.h"
#include "hxr_pair.h"
#include <math.h>

/* Turns raw encoder counts into a load position and smooths it. Counter differences feed the raw
   position and revolution count; hxr_enc_scale derives the factors, hxr_enc_revo_sum the starting
   sum, and hxr_enc_position then follows crossings by itself. Scaling has to come before the sum,
   and the sum before the first position. The filter functions share a separate record that its
   init prepares. */
int64_t hxr_enc_counter_diff(int64_t counter, int64_t* last, int64_t range, int64_t half, int8_t* wrap) {
  int64_t diff = counter - *last;
  *last = counter;
  /* With range 4096 and half 2048, going from 4090 to 5 gives -4085, corrected to 11 with wrap 1.
     Without a wrap *wrap is not written, so the caller presets it. */
  if (diff > half) {
    diff -= range;
    *wrap = -1;
  } else if (diff < -half) {
    diff += range;
    *wrap = 1;
  }
  return diff;
}

void hxr_enc_count_revs(HxrEncoder* e, int64_t diff) {
  int64_t r = (int64_t)e->raw + diff;
  /* Leaving here also protects the remainder operation below from a zero divisor. */
  if (e->inc <= 0) return;
  if (r >= e->inc) {
    r -= e->inc;
    ++e->revs;
  } else if (r < 0) {
    r += e->inc;
    --e->revs;
  }
  /* a step beyond one revolution (flagged as too large) still leaves a raw position in range */
  r %= e->inc;
  if (r < 0) r += e->inc;
  e->raw = (int32_t)r;
}

void hxr_enc_wrap_revs(HxrEncoder* e, int8_t wrap, int32_t n) {
  if (wrap > 0) e->revs = e->revs - n > 0 ? e->revs - n : 0;
  else if (wrap < 0) e->revs = e->revs + n < n - 1 ? e->revs + n : n - 1;
}

void hxr_enc_scale(HxrEncoder* e) {
  const float u = (float)e->units, r = (float)e->rev, c = (float)e->dir_sign, i = (float)e->inc;
  e->inv_units = 1.0f / u;
  e->units_per_rev = u / r;
  e->c_over_r = c / r;
  e->rev_per_unit = c / (u / r);
  e->inc_per_unit = i * c * r / u;
  e->units_per_inc = (u / r) * c / i;
  /* The integer quotient and remainder keep units per revolution exact where the float ratio would
     drift: 1000 units over 3 revolutions are 333 remainder 1. */
  e->u_div_r = e->units / e->rev;
  e->u_mod_r = e->units % e->rev;
}

void hxr_enc_revo_sum(HxrEncoder* e) {
  const int32_t n = e->revs;
  /* Larger counts go through double and saturate, since the products could exceed int32. */
  if (n > 1 || n < -1) {
    const double m = (double)n * (double)e->u_mod_r;
    /* floor keeps the remainder non-negative for negative n: with 1000 units over 3 and n = -2,
       the sum is -667 and the remainder 1. */
    const double q = floor(m / (double)e->rev);
    e->rev_sum = hxr_sat_i32((double)n * (double)e->u_div_r + q);
    e->rev_rem = hxr_sat_i32(m - q * (double)e->rev);
  } else {
    const int32_t m = n * e->u_mod_r;
    e->rev_sum = n * e->u_div_r + m / e->rev;
    e->rev_rem = m % e->rev;
  }
  /* Taking the current raw position as previous keeps hxr_enc_position from counting a crossing
     already contained in revs. */
  e->raw_prev = e->raw_src ? *e->raw_src : e->raw;
}

void hxr_enc_position(HxrEncoder* e) {
  const int32_t r = e->raw_src ? *e->raw_src : e->raw;
  const int32_t r0 = e->raw_prev;
  e->raw_prev = r;
  /* A fall of more than half a revolution means the raw position passed its end going forward. */
  if (r - r0 < -e->half_rev) {
    e->rev_rem += e->u_mod_r;
    e->rev_sum += e->u_div_r;
    if (e->rev_rem >= e->rev) {
      ++e->rev_sum;
      e->rev_rem -= e->rev;
    }
  } else if (r - r0 > e->half_rev) {
    e->rev_rem -= e->u_mod_r;
    e->rev_sum -= e->u_div_r;
    if (e->rev_rem <= -e->rev) {
      --e->rev_sum;
      e->rev_rem += e->rev;
    }
  }
  const float l = (float)r * e->units_per_inc;
  const int32_t li = hxr_floor_i32(l);
  /* Only fractions are added in float; whole units move to the integer part, so precision does not
     depend on the distance travelled. */
  const float m = (l - (float)li) + (float)e->rev_rem * e->c_over_r + e->offset.f;
  const int32_t mi = hxr_floor_i32(m);
  e->act.i = li + mi + e->dir_sign * e->rev_sum + e->offset.i;
  e->act.f = m - (float)mi;
  hxr_pair_norm(&e->act);
}

void loop_division(uint32_t low, uint32_t high, uint32_t div, uint32_t* quot, uint32_t* rem) {
  /* 64 bits hold the bit that the shift may push past 32; high < div keeps the remainder below div
     at each step. */
  uint64_t r = high, q = 0;
  for (int k = 31; k >= 0; --k) {
    r = r << 1 | (low >> k & 1u);
    q <<= 1;
    if (r >= div) {
      r -= div;
      q |= 1u;
    }
  }
  *quot = (uint32_t)q;
  *rem = (uint32_t)r;
}

void init_fremdachs_pll_32(HxrPosFilter* f, HxrPair p, float t) {
  const float eps = 1.0f / 8388608.0f;
  if (f->te < eps) {
    f->f = 0.0f;
    f->g = 0.0f;
  } else {
    const float x = 2.0f * t / f->te;
    f->f = expf(-x);
    f->g = f->f * 2.0f * x;
  }
  f->last = p;
  f->ex = f->ex_prev = 0.0f;
  f->p = f->i = 0.0f;
  f->pos = p;
  /* A t10 under seven cycles is set to 0, which fremdachs_pll_32 reads as a sign to skip the
     second stage. */
  if (f->t10 < 7.0f * t) {
    f->t10 = 0.0f;
    f->a = 0.0f;
    f->b = 1.0f;
    f->c = 0.0f;
    f->active = f->te >= eps;
  } else {
    const float h = 4.25f * t / f->t10;
    f->a = 0.5f * h * h;
    f->b = 2.0f * h * h;
    f->c = 1.0f - 2.0f * h;
    f->active = 1;
  }
}

void fremdachs_pll_32(HxrPair* out, HxrPair m, HxrPosFilter* f) {
  const float d = hxr_pair_diff(m, f->last);
  const float e_old = f->ex;
  /* A second-order recursion with the double pole f; the value added to m below is the one from
     the previous cycle. */
  f->ex = f->g * d + f->f * (2.0f * e_old - f->f * f->ex_prev);
  f->ex_prev = e_old;
  f->last = m;
  HxrPair me = m;
  hxr_pair_add_f(&me, e_old);
  if (f->t10 == 0.0f) {
    *out = me;
    return;
  }
  hxr_pair_add_f(&f->pos, f->p + f->i);
  *out = f->pos;
  const float err = hxr_pair_diff(me, f->pos);
  f->i += err * f->a;
  f->p = f->p * f->c + err * f->b;
}

float encod_ref_delta_pos(const HxrEncoder* e) {
  /* The unsigned subtraction wraps without overflow, and the difference is then folded into half a
     revolution. */
  int32_t b = (int32_t)((uint32_t)e->raw_prev - (uint32_t)e->latch_pos);
  if (b < -e->half_rev) b += e->inc;
  else if (b > e->half_rev) b -= e->inc;
  return (float)b * e->units_per_inc;
}

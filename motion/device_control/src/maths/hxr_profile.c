/* The profile generator and its jerk filter (see hxr_profile.h). */
#include "hxr_profile.h"
#include <float.h>
#include <math.h>
#include "orv10/orv_convert.h"

/* Moves whole units of f into the integer part; a value out of every range (NaN,
 * infinite) leaves the pair as it was. */
static HxrPair normalise(HxrPair p, double f) {
  if (!(fabs(f) < 4.0e18)) return p;
  const double k = floor(f);
  double r = f - k;
  uint32_t ki = (uint32_t)(uint64_t)orv_trunc_i64(k);
  float rf = (float)r;
  /* A remainder just below 1 can round up to 1.0f as a float; the carry keeps the fraction inside
     [0, 1). */
  if (rf >= 1.0f) {
    rf = 0.0f;
    ++ki;
  }
  p.i = (int32_t)((uint32_t)p.i + ki);
  p.f = rf;
  return p;
}

HxrPair spf_pair_add(HxrPair p, float x) {
  const float f = p.f + x;
  return normalise(p, (double)f);
}

HxrPair spf_pair_add_d(HxrPair p, double x) { return normalise(p, (double)p.f + x); }

double spf_pair_diff_d(HxrPair a, HxrPair b) {
  /* The unsigned subtraction wraps, so positions on both sides of the 32-bit limit still give the
     short distance: -2147483648 minus 2147483647 is 1. */
  const int32_t di = (int32_t)((uint32_t)a.i - (uint32_t)b.i);
  return (double)di + ((double)a.f - (double)b.f);
}

float spf_pair_diff(HxrPair a, HxrPair b) { return (float)spf_pair_diff_d(a, b); }

/* k + 1 is the number of braking cycles. For d = 10 and b = 2, k is 2 and the result 5.333; the
   cycles at 5.333, 3.333 and 1.333 add up to 10. With opposite signs q falls below 0.25, k becomes
   0 and d itself is returned. */
float spf_vta(float d, float b) {
  const float q = 2.0f * d / b + 0.25f;
  const float k = truncf(sqrtf(q > 0.0f ? q : 0.0f) - 0.5f);
  return d / (k + 1.0f) + k * b / 2.0f;
}

/* The cycle run at v itself is not counted: v = 5.333 and b = 2 give 4.667, the sum of the
   following 3.333 and 1.333. */
float invspf_delta_x(float v, float b) {
  const float c = v >= 0.0f ? fmaxf(v - b, 0.0f) : fminf(v + b, 0.0f);
  const float e = fabsf(c / b);
  const float f = truncf(e);
  const float r = (f + 1.0f) * b * (e - f / 2.0f);
  return c < 0.0f ? -r : r;
}

float invspf_b_ta(float d, float v) {
  float vv = fabsf(v);
  if (vv < SPF_EPS) vv = SPF_EPS;
  const float ad = fabsf(d);
  if (ad < vv) return vv;
  /* ad is at least vv here, so k is at least 1 and can divide. d = 10 and v = 4 give k = 4 and a
     deceleration of 1, travelling 4 + 3 + 2 + 1. */
  const float k = truncf(2.0f * ad / vv - 1.0f);
  return 2.0f * (vv - ad / (k + 1.0f)) / k;
}

uint32_t spf_cycles_of(float t, uint32_t cycle_us) {
  if (!(t > 0.0f) || !cycle_us) return 0;
  /* 0.009 as a float lies slightly below 9000 us; rounding first gives 9 cycles of 1000 us where
     plain truncation would give 8. */
  const double us = floor((double)t * 1.0e6 + 0.5);
  if (!(us < 4.0e15)) return UINT32_MAX;
  const double c = floor(us / (double)cycle_us);
  return c >= 4294967295.0 ? UINT32_MAX : (uint32_t)c;
}

int16_t spf_filter_taps(float t_jolt, uint32_t cycle_us) {
  const uint32_t c = spf_cycles_of(t_jolt, cycle_us);
  return (int16_t)(c > 32766u ? 32767 : c + 1u);
}

/* The mean of n positions lags a constant speed by (n - 1) / 2 cycles, so the profile has to run
   ahead: output 100, v = 2 and n = 5 give 104. */
void inv_ruck_filter_x(HxrPair* out, int32_t i, float f, float v, int16_t n) {
  *out = spf_pair_add_d((HxrPair){i, f}, (double)v * (double)(n - 1) / 2.0);
}

void init_ruck_filter(HxrPair* out, SpfRuck* r, int32_t i, float f, float v, int16_t n) {
  r->fill = 1;
  r->n = n;
  r->cur = r->ring;
  r->end = r->ring + (n > 0 ? n : 1);
  r->fill_v = v;
  r->filt_i = i;
  r->filt_f = f;
  r->frac = (double)f;
  /* Replaces the ring's entries until it has been filled once. For output 100, v = 2 and n = 5 it
     starts at 96, and the first profile position 106 moves the mean by (106 - 96) / 5 = 2, the
     speed v. */
  r->fill_pos = spf_pair_add_d((HxrPair){i, f}, -(double)v * (double)(n - 1) / 2.0);
  r->inv_n = 1.0 / (double)(n > 0 ? n : 1);
  inv_ruck_filter_x(out, i, f, v, n);
}

HxrPair spf_ruck_step(SpfRuck* r, HxrPair p) {
  HxrPair oldest;
  if (r->fill) {
    oldest = r->fill_pos;
    r->fill_pos = spf_pair_add(r->fill_pos, r->fill_v);
  } else {
    oldest = *r->cur;
  }
  *r->cur = p;
  const double step = spf_pair_diff_d(p, oldest) * r->inv_n;
  if (fabs(step) < 4.0e18) {
    r->frac += step;
    const double k = floor(r->frac);
    r->frac -= k;
    r->filt_i = (int32_t)((uint32_t)r->filt_i + (uint32_t)(uint64_t)orv_trunc_i64(k));
  }
  r->filt_f = (float)r->frac;
  if (++r->cur >= r->end) {
    r->cur = r->ring;
    r->fill = 0;
  }
  HxrPair o = {r->filt_i, r->filt_f};
  /* Only the returned copy is carried; the state keeps frac in double, so this rounding does not
     enter the next step. */
  if (o.f >= 1.0f) {
    o.f = 0.0f;
    o.i = (int32_t)((uint32_t)o.i + 1u);
  }
  return o;
}

/* NaN counts as 0. */
static float clampf(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x == x ? x : 0.0f; }

void spf_start_filter(SpfState* s, int moving, int filter) {
  if (filter) {
    /* A filter already running in a movement keeps its ring and profile speed, as a restart would
       drop the smoothing still in progress. */
    if (!(moving && s->filter_on)) {
      s->prof_v = s->out_v;
      init_ruck_filter(&s->prof_pos, &s->ruck, s->out_pos.i, s->out_pos.f, s->out_v, s->n);
    }
    /* The end of a movement waits for this many still cycles, in which the ring fills with the
       resting position and the output catches up. */
    s->standstill = s->n;
    s->filter_on = s->n > 1;
  } else {
    s->prof_v = s->out_v;
    s->prof_pos = s->out_pos;
    s->filter_on = 0;
    s->standstill = 0;
  }
}

HxrPair spf_read_pair(const int32_t* i, const float* f) { return spf_pair_add((HxrPair){*i, 0.0f}, *f); }

static void output(SpfState* s, float dv) {
  if (s->filter_on) {
    const HxrPair o = spf_ruck_step(&s->ruck, s->prof_pos);
    const float v = spf_pair_diff(o, s->out_pos);
    s->out_a = v - s->out_v;
    s->out_v = v;
    s->out_pos = o;
  } else {
    s->out_pos = s->prof_pos;
    s->out_v = s->prof_v;
    s->out_a = dv;
  }
}

static int stop_at_sw_end(SpfState* s) {
  s->out_v = 0.0f;
  s->out_a = 0.0f;
  if (s->sw_brake_pos) s->sw_error = 5003;
  else if (s->sw_brake_neg) s->sw_error = 5004;
  return 1;
}

/* Derives a wanted speed from the target or the set speed, limits it by the speed limits and the
   SW ends, and moves prof_v towards it by at most R upwards and F downwards. R and F swap between
   acceleration and braking with the direction of travel. The position then advances, the output
   follows, and the end of the movement is judged last. */
int spf_cycle(SpfState* s) {
  const float v = s->prof_v;
  float vset, R, F;
  int positive;
  s->sw_error = 0;
  if (s->kind == SPF_KIND_POS) {
    const float dist = spf_pair_diff(s->target, s->prof_pos);
    const HxrPair nt = spf_read_pair(s->target_i, s->target_f);
    positive = v > 0.0f || (v == 0.0f && dist >= 0.0f);
    const float dec = positive ? s->b_pos : s->b_neg;
    if (!s->moving_target) {
      R = positive ? s->a_pos : s->b_neg * 1.01f;
      F = positive ? s->b_pos * 1.01f : s->a_neg;
      vset = spf_vta(dist, dist < 0.0f ? -dec : dec);
    } else {
      R = positive ? s->a_pos : s->b_neg;
      F = positive ? s->b_pos : s->a_neg;
      const float ts = spf_pair_diff(nt, s->target);
      float ta = ts - s->target_v;
      if (s->start_count) {
        ta = 0.0f;
        --s->start_count;
      }
      s->target_v = ts;
      /* B is the braking relative to the target, so the target's own acceleration counts. The
         limit at SPF_EPS keeps it nonzero and of the same sign as dist, as spf_vta needs. */
      const float B = dist >= 0.0f ? fmaxf(ta + dec, SPF_EPS) : fminf(ta - dec, -SPF_EPS);
      vset = spf_vta(dist, B) + ts;
    }
    s->target = nt;
  } else {
    vset = s->kind == SPF_KIND_CYC_V ? *s->v_src * s->set_v : s->set_v;
    positive = v > 0.0f || (v == 0.0f && vset >= 0.0f);
    R = positive ? s->a_pos : s->b_neg;
    F = positive ? s->b_pos : s->a_neg;
  }
  vset = clampf(vset, s->v_lim_neg, s->v_lim_pos);
  /* With the SW ends switched off this stays huge, so the test against still below cannot pass. */
  float vsw = FLT_MAX;
  if (!(s->sw_mode & 1u)) {
    float d, b;
    if (vset >= 0.0f) {
      d = (float)((double)*s->sw_end_pos - ((double)s->prof_pos.i + (double)s->prof_pos.f));
      b = s->b_sw_pos;
    } else {
      d = (float)(((double)s->prof_pos.i + (double)s->prof_pos.f) - (double)*s->sw_end_neg);
      b = s->b_sw_neg;
    }
    vsw = d > 0.0f ? spf_vta(d, b) : 0.0f;
    if (vsw < vset) {
      F = fmaxf(F, s->b_sw_pos);
      s->sw_brake_pos = 1;
      vset = vsw;
    }
    if (vset < -vsw) {
      R = fmaxf(R, s->b_sw_neg);
      s->sw_brake_neg = 1;
      vset = -vsw;
    }
  }
  const float dv = clampf(vset - v, -F, R);
  s->prof_v = v + dv;
  /* The new speed is travelled in this same cycle, which is how spf_vta counts its first step. */
  s->prof_pos = spf_pair_add(s->prof_pos, s->prof_v);
  output(s, dv);
  const float still = 0.1f * s->t_cycle;
  if (!(fabsf(s->prof_v) < still)) return 0;
  if (s->command == SPF_CMD_CYC_POS) {
    if (!(s->sw_mode & 1u) && vsw < still && --s->standstill <= 0) {
      if (s->sw_brake_pos || s->sw_brake_neg) return stop_at_sw_end(s);
      s->out_v = 0.0f;
      s->out_a = 0.0f;
    }
    return 0;
  }
  if (s->kind == SPF_KIND_POS) {
    if (fabsf(spf_pair_diff(s->target, s->prof_pos)) < 0.1f && --s->standstill <= 0) {
      s->prof_pos = s->target;
      s->out_pos = s->target;
      s->prof_v = 0.0f;
      s->out_v = 0.0f;
      s->out_a = 0.0f;
      return 1;
    }
    return 0;
  }
  const int braked = !(s->sw_mode & 1u) && (s->sw_brake_pos || s->sw_brake_neg);
  if ((fabsf(s->target_v) <= SPF_EPS || braked) && --s->standstill <= 0) {
    if (braked) return stop_at_sw_end(s);
    s->out_v = 0.0f;
    s->out_a = 0.0f;
    return 1;
  }
  return 0;
}

/* Works on the output speed and takes prof_pos as the position before this cycle's step. The
   output is replaced only when it is faster than braking before the end allows; otherwise it stays
   as the caller set it. */
int spf_sw_end(SpfState* s) {
  const float vo = s->out_v;
  const double p = (double)s->prof_pos.i + (double)s->prof_pos.f;
  s->sw_error = 0;
  float d, b;
  if (vo >= 0.0f) {
    d = (float)((double)*s->sw_end_pos - p);
    b = s->b_pos;
  } else {
    d = (float)(p - (double)*s->sw_end_neg);
    b = s->b_neg;
  }
  const float vsw = d > 0.0f ? spf_vta(d, b) : 0.0f;
  const float still = 0.1f * s->t_cycle;
  if (vsw < vo) {
    s->out_v = vsw;
    s->out_pos = spf_pair_add(s->prof_pos, vsw);
    if (vsw < still) {
      s->sw_error = 5003;
      return 1;
    }
  } else if (vo < -vsw) {
    s->out_v = -vsw;
    s->out_pos = spf_pair_add(s->prof_pos, -vsw);
    if (vsw < still) {
      s->sw_error = 5004;
      return 1;
    }
  }
  return 0;
}

/* Pure arithmetic of the logic, arithmetic and routing blocks (see hxr_fb_math.h). */
#include "hxr_fb_math.h"

/* Stateless arithmetic for the logic, arithmetic and routing blocks, followed by the offset ramp
   that a caller keeps in an FbMuxState. Positions are handled as an integer plus a float part, so
   large values keep their resolution; the saturating truncation here moves whole units between the
   two. For the ramp, fb_mux_switch comes first because it sets the offset, fb_mux_start_ramp
   divides that offset into steps, and fb_mux_ramp_step then runs once per cycle until no cycles
   are left. */
int32_t fb_trunc_i32(float f) {
  if (!(f == f)) return 0;
  if (f >= 2147483648.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  return (int32_t)f;
}
/* The sum is formed unsigned because signed overflow is undefined in C; the same holds for the
   next two helpers. */
static int32_t wrap_add(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
static int32_t wrap_sub(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }
static int32_t wrap_mul(int32_t a, int32_t b) { return (int32_t)((uint32_t)a * (uint32_t)b); }

uint32_t fb_logic(uint32_t mode, const int32_t in[4]) {
  const unsigned index = (unsigned)(in[0] != 0) | (unsigned)(in[1] != 0) << 1 | (unsigned)(in[2] != 0) << 2 |
                         (unsigned)(in[3] != 0) << 3;
  /* Inputs {5, 0, -1, 0} give index 1 + 4 = 5, so mode 0x20 returns 1. The index stays below 16,
     so only the low 16 bits of the mode matter. */
  return mode >> index & 1u;
}

void fb_arith(uint32_t mode, int32_t i1, float f1, int32_t i2, float f2, float k1, float k2, FbArithOut* out) {
  int32_t i;
  float f;
  switch (mode) {
    case 1: i = wrap_add(i1, i2), f = f1 + f2; break;
    case 2: i = wrap_sub(i1, i2), f = f1 - f2; break;
    /* This is (i1 + f1) * (i2 + f2) multiplied out: i1 * i2 stays an exact wrapped integer and
       only the cross terms go through float. */
    case 3: i = wrap_mul(i1, i2), f = (float)i2 * f1 + (float)i1 * f2 + f1 * f2; break;
    case 4: out->r4 = ((float)i1 + f1) * k1 + ((float)i2 + f2) * k2; return;
    case 5: {
      float d = (float)i2 + f2;
      /* A divisor near zero is replaced by the epsilon with its sign kept; exactly zero counts as
         positive. */
      if (d < FB_R4_EPS && d > -FB_R4_EPS) d = d < 0.0f ? -FB_R4_EPS : FB_R4_EPS;
      out->r4 = ((float)i1 + f1) / d;
      return;
    }
    default: return;
  }
  const int32_t whole = fb_trunc_i32(f);
  /* Whole units in the float part move to the integer: 2 + 0.75 plus 3 + 0.5 gives i = 5, f =
     1.25, hence i4 = 6, frac = 0.25 and r4 = 6.25. A negative f leaves a negative fraction. */
  out->i4 = wrap_add(i, whole);
  out->frac = f - (float)whole;
  out->r4 = (float)i + f;
}

void fb_varith(uint32_t mode, uint32_t n, const float a[5], const float b[5], float r[5]) {
  if (n > 5u) n = 5u;
  if (mode == 1) {
    for (uint32_t k = 0; k < n; ++k) r[k] = a[k] + b[k];
  } else if (mode == 3) {
    float s = 0.0f;
    for (uint32_t k = 0; k < n; ++k) s += a[k] * b[k];
    r[0] = s;
  }
}

/* C leaves a shift by 32 or more undefined, so such counts are caught before the shift. */
static uint32_t shl(uint32_t v, uint32_t n) { return n >= 32u ? 0u : v << n; }
static uint32_t shr(uint32_t v, uint32_t n) { return n >= 32u ? 0u : v >> n; }

void fb_bit(uint32_t mode, uint32_t n, const uint32_t in[8], const uint32_t a[8], const uint32_t b[8], uint32_t r[8]) {
  if (n > 8u) n = 8u;
  uint32_t x;
  switch (mode) {
    case 1: x = 0xFFFFFFFFu; for (uint32_t k = 0; k < n; ++k) x &= in[k]; r[0] = x; break;
    case 2: x = 0; for (uint32_t k = 0; k < n; ++k) x |= in[k]; r[0] = x; break;
    case 3: x = 0; for (uint32_t k = 0; k < n; ++k) x ^= in[k]; r[0] = x; break;
    case 4: x = 0; for (uint32_t k = 0; k < n; ++k) x |= shl(in[k] & a[k], b[k]); r[0] = x; break;
    case 8: for (uint32_t k = 0; k < n; ++k) r[k] = ~in[k]; break;
    case 9: for (uint32_t k = 0; k < n; ++k) r[k] = shl(in[k] & a[k], b[k]); break;
    case 10: for (uint32_t k = 0; k < n; ++k) r[k] = shr(in[k], b[k]) & a[k]; break;
    default: break;
  }
}

int32_t fb_minmax_i4(uint32_t mode, uint32_t n, const int32_t v[4]) {
  if (n > 4u) n = 4u;
  if (mode == 4) {
    /* 64 bits are needed because the magnitude of INT32_MIN does not fit in 32. */
    int64_t m = v[0] < 0 ? -(int64_t)v[0] : v[0];
    for (uint32_t k = 1; k < n; ++k) {
      const int64_t a = v[k] < 0 ? -(int64_t)v[k] : v[k];
      if (a > m) m = a;
    }
    return m > INT32_MAX ? INT32_MAX : (int32_t)m;
  }
  int32_t r = v[0];
  for (uint32_t k = 1; k < n; ++k)
    if (mode == 1 ? v[k] < r : v[k] > r) r = v[k];
  return r;
}

float fb_minmax_r4(uint32_t mode, uint32_t n, const float v[4]) {
  if (n > 4u) n = 4u;
  if (mode == 4) {
    float m = v[0] < 0.0f ? -v[0] : v[0];
    for (uint32_t k = 1; k < n; ++k) {
      const float a = v[k] < 0.0f ? -v[k] : v[k];
      if (a > m) m = a;
    }
    return m;
  }
  float r = v[0];
  for (uint32_t k = 1; k < n; ++k)
    if (mode == 1 ? v[k] < r : v[k] > r) r = v[k];
  return r;
}

uint32_t fb_mux_select(int32_t selector, uint32_t max_sel) {
  const uint32_t s = (uint32_t)selector;
  /* A negative selector becomes a huge unsigned number and so selects max_sel, not input 0. */
  return s < max_sel ? s : max_sel;
}

static uint32_t cycles_of(float x) {
  const float n = x + 0.5f;
  /* The bound also keeps the cast and the + 1 below within 32 bits. An x of 2.4 gives n = 2.9 and
     3 cycles. */
  if (!(n == n) || n >= 4294967040.0f) return 0xFFFFFFFFu; /* a ramp as long as it can be */
  return (n < 0.0f ? 0u : (uint32_t)n) + 1u;
}
uint32_t fb_mux_ramp_gradient(int32_t off_i, float off_f, float inv_gt) {
  float o = (float)off_i + off_f;
  if (o < 0.0f) o = -o;
  return cycles_of(o * inv_gt);
}
uint32_t fb_mux_ramp_time(uint32_t ramp_us, float cycle_s) { return cycles_of((float)ramp_us * 1e-6f / cycle_s); }

void fb_mux_switch(FbMuxState* m, uint32_t s, int32_t prev_i, float prev_f, int32_t in_i, float in_f) {
  m->active = s;
  /* Input plus offset equals the previous output, so the switch causes no jump. The step fields
     are left alone, and with left at 0 the offset stays until a ramp is started. */
  m->off_i = wrap_sub(prev_i, in_i);
  m->off_f = prev_f - in_f;
  m->acc = 0.0f;
  m->left = 0;
  m->pub_f = m->off_f;
}

void fb_mux_start_ramp(FbMuxState* m, uint32_t n) {
  m->left = n;
  /* n must not be 0 here; the counts from cycles_of are at least 1. */
  m->step_i = -(float)m->off_i / (float)n;
  m->step_f = -m->off_f / (float)n;
  m->acc = 0.0f;
}

void fb_mux_ramp_step(FbMuxState* m) {
  if (!m->left) return;
  /* The last cycle sets the offset to exactly zero instead of adding a step, so no rounding
     residue remains. */
  if (--m->left == 0) {
    m->off_i = 0;
    m->off_f = 0.0f;
    m->acc = 0.0f;
    m->pub_f = 0.0f;
    return;
  }
  m->acc += m->step_i;
  /* Only whole units reach off_i and the remainder waits in acc. With off_i = 10 and n = 4 the
     step is -2.5: the first cycle gives off_i = 8 and acc = -0.5, together 7.5; the second gives 5
     and 0. */
  const int32_t whole = fb_trunc_i32(m->acc);
  m->off_i = wrap_add(m->off_i, whole);
  m->acc -= (float)whole;
  m->off_f += m->step_f;
  m->pub_f = m->off_f + m->acc;
}

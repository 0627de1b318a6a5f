/* The cam automat's position arithmetic, pure. Positions are pairs so that the integer
 * part keeps every unit over any travel; sums renormalise the fraction into [0, 1).
 * Relative positions and the cam values are taken in f64. */
#include "hxr_camaut_calc.h"
#include "hxr_pair.h"
#include <math.h>

/* Takes a rest of either sign: floor moves its whole units into the integer, so (5, -0.25) becomes
   (4, 0.75), and the integer sum wraps. */
CamPos camaut_pos_norm(int32_t i, double f) {
  /* a rest that is no finite number, or a step beyond the 32-bit counter, gives no
   * position: the fraction carries NaN, which the cycle refuses */
  if (!(f > -2147483648.0 && f < 2147483648.0)) return (CamPos){i, (float)NAN};
  const double fl = floor(f);
  CamPos p = {(int32_t)((uint32_t)i + (uint32_t)(int32_t)fl), (float)(f - fl)};
  /* A rest just under 1 in f64 can round up to 1.0f when narrowed, so it is carried once more to
     keep the fraction below 1. */
  if (p.f >= 1.0f) p.i = (int32_t)((uint32_t)p.i + 1u), p.f = 0.0f;
  return p;
}
CamPos camaut_pos_add(CamPos a, CamPos b) {
  return camaut_pos_norm((int32_t)((uint32_t)a.i + (uint32_t)b.i), (double)a.f + (double)b.f);
}
/* The integers are subtracted with wrapping before they are widened, so the distance stays right
   across a counter wrap as long as it fits 32 signed bits. */
double camaut_pos_diff(CamPos a, CamPos b) {
  return (double)(int32_t)((uint32_t)a.i - (uint32_t)b.i) + ((double)a.f - (double)b.f);
}

CamPos calc_x_offs(CamPos m, int32_t start, int32_t interval, CamPos add) {
  const int64_t mi = (int64_t)m.i + (m.f > 0.0f ? 1 : 0);
  const int64_t I = interval > 0 ? interval : 1;
  int64_t base = start;
  /* Start 0, interval 100: master 250 and master 300 both give 300 here and 200 after the
     subtraction, so an event exactly at the master is still ahead. A fraction counts as the next
     unit: 300.5 ends at base 300. */
  if (mi - start > 0) base = start + I + I * ((mi - start - 1) / I);
  base += add.i;
  base -= I;
  return (CamPos){(int32_t)(uint32_t)(uint64_t)base, add.f};
}

int32_t camaut_latch_extrapolate(int32_t pos, int32_t prev, int32_t stamp, int32_t delay, int32_t now, int32_t cycle_us) {
  const int32_t travel = (int32_t)((uint32_t)pos - (uint32_t)prev);
  /* Negative when the stamp plus delay lies before now: travel 100 in a 1000 µs cycle and dt -250
     move the latch back by 25. */
  const int32_t dt = (int32_t)((uint32_t)stamp + (uint32_t)delay - (uint32_t)now);
  const int64_t prod = (int64_t)travel * dt;
  const float d = cycle_us > 0 ? (float)prod / (float)cycle_us : 0.0f;
  return (int32_t)((uint32_t)pos + (uint32_t)hxr_sat_i32(d));
}

CamPos get_ma_latchpos(const CamAutLatchIn* in) {
  const uint32_t t = in->type;
  if (t == 7) return (CamPos){in->latch1, 0.0f};
  if (t == 8) return (CamPos){in->latch2, 0.0f};
  if (t == 10 && in->and_mask == (CAMAUT_EV_TRIG1 | CAMAUT_EV_TRIG2)) {
    /* The mean of both latches; the 64-bit sum cannot overflow, and an odd sum keeps its half: 3
       and 4 give 3.5. */
    const int64_t s = (int64_t)in->latch1 + in->latch2;
    return camaut_pos_norm((int32_t)(s >> 1), (s & 1) ? 0.5 : 0.0);
  }
  if (in->s0_master_in_use) {
    if (t == 6 || (t == 10 && (in->and_mask & CAMAUT_EV_S_START))) return in->base;
    if (t >= 15 && t <= 18) return camaut_pos_add(in->base, (CamPos){in->rel_pos[t - 15], 0.0f});
  }
  return in->master;
}

CamPos camaut_switch_offset(CamPos old_master, CamPos old_offset, CamPos new_master, double t_old, double t_new) {
  /* Avoids dividing by a travel near zero; the new master position itself becomes the offset. */
  if (fabs(t_old) < 0x1p-23) return new_master;
  const double rel = camaut_pos_diff(old_master, old_offset) * (t_new / t_old);
  return camaut_pos_norm(new_master.i, (double)new_master.f - rel);
}

int camaut_seg_check(CamAutSeg* s) {
  if (s->x >= s->len) {
    /* Only an x inside the segment, or a negative x outside state 0 without the back event, clears
       this count. */
    if (s->in_row >= 4) return CAMAUT_SEG_TOO_MANY;
    ++s->in_row;
    if (s->kind == 1) return CAMAUT_SEG_CAM_BEGIN;
    if (s->state != 0 || (s->used & CAMAUT_EV_CAM_END)) {
      s->bits |= CAMAUT_EV_CAM_END;
      /* A counter of 1 raises the count event at this end; one of 0 wraps to 65535 and raises
         none. */
      s->rep = (uint16_t)(s->rep - 1u);
      if (s->rep == 0) s->bits |= CAMAUT_EV_COUNT;
      return CAMAUT_SEG_EVENT;
    }
    return CAMAUT_SEG_BASE_NEXT;
  }
  if (s->x < 0.0) {
    if (s->state == 0) {
      if (s->used & CAMAUT_EV_CAM_END) s->bits |= CAMAUT_EV_CAM_END;
      else s->x = 0.0;
      return CAMAUT_SEG_EVENT;
    }
    if (s->used & CAMAUT_EV_BACK) {
      if (s->in_row >= 4) return CAMAUT_SEG_TOO_MANY;
      ++s->in_row;
      s->bits |= CAMAUT_EV_BACK;
      return CAMAUT_SEG_EVENT;
    }
    s->in_row = 0;
    if (!(s->fmode & CAM_FMODE_NEG)) s->x = 0.0;
    return CAMAUT_SEG_EVENT;
  }
  s->in_row = 0;
  return CAMAUT_SEG_INSIDE;
}

double poly_function(uint32_t fmode, double x, const CamProfileData* cam) {
  return poly_function_cam((uint8_t)(fmode & CAM_FMODE_NEG), x, cam);
}
float diff_poly_func(uint32_t fmode, float x, const CamProfileData* cam, float* slope) {
  return diff_poly_modp((uint8_t)(fmode & CAM_FMODE_NEG), x, cam, slope);
}

CamPos cyc_linear_function(uint32_t fmode, double x, CamPos off, float y_k2_f, int32_t k1) {
  if (x < 0.0 && !(fmode & CAM_FMODE_NEG)) x = 0.0;
  return camaut_pos_norm(off.i, (double)off.f + (double)y_k2_f * x / (double)(k1 ? k1 : 1));
}
CamPos cyc_cam_function(uint32_t fmode, double x, CamPos off, float y_k2_f, int32_t k1, const CamProfileData* cam) {
  /* The master factor scales x before the cam is evaluated, the slave factor scales its result; a
     k1 of 0 counts as 1. */
  const double y = poly_function(fmode, x / (double)(k1 ? k1 : 1), cam);
  return camaut_pos_norm(off.i, (double)off.f + (double)y_k2_f * y);
}

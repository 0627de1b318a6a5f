/* The PID controller and filter blocks (see hxr_fb_pid.h): parameter handlers that
 * check a value, bind a source once and compute the factors, and thin cyclic functions
 * over the arithmetic of hxr_fb_pidmath.c. */
#include "hxr_fb_pid.h"
#include "hxr_cycsys.h"
#include "hxr_resp.h"
#include <string.h>

#define R4_MAX 3.4028235e38f
#define R4_EPS 1.1920929e-7f
#define TWO_PI_F 6.28318531f

/* Unsigned subtraction of the whole parts keeps the change per cycle small and correct when the
   position wraps past the int32 limit. */
static float delta(int32_t i, float f, int32_t pi, float pf) { return (float)(int32_t)((uint32_t)i - (uint32_t)pi) + (f - pf); }

/* ---------------- PID ---------------- */
static void pid_cyc(HxrInst* h, AxisData* ax, void* arg) {
  (void)h, (void)ax;
  FbPidBlock* b = (FbPidBlock*)arg;
  const int32_t i = hxr_src_i32(&b->in.i);
  const float f = *b->in.f;
  FbPid* c = &b->c;
  if (!hxr_src_i32(&b->enable)) {
    /* Disabling clears the integral part as well, so a later enable starts from zero unless slot 9
       is written after it. */
    c->p = c->i = c->d = c->out = 0.0f;
  } else {
    /* The integral part is taken from its slot and stored back below, which lets a parameter write
       to slot 9 preset or change it while the controller runs. */
    c->i = fb_as_r4(b->slot[9]);
    /* The change is computed from the pair, not from two float sums. Near 20000000 a float
       resolves steps of 2, so a move from 0.25 to 0.5 in the fraction would vanish from the sums
       but gives 0.25 here. */
    fb_pid_step(c, (float)i + f, delta(i, f, b->prev_i, b->prev_f));
  }
  /* The previous input is tracked even while disabled, so enabling does not produce a jump in the
     change passed to the step. */
  b->prev_i = i;
  b->prev_f = f;
  b->slot[6] = fb_r4_bits(c->out);
  b->slot[8] = fb_r4_bits(c->p);
  b->slot[9] = fb_r4_bits(c->i);
  b->slot[10] = fb_r4_bits(c->d);
}
static void pid_times(HxrInst* h, FbPidBlock* b) {
  fb_pid_times(&b->c, fb_as_r4(b->slot[2]), fb_as_r4(b->slot[4]), fb_as_r4(b->slot[5]), h->tc_cycle_time);
}
static void pid_wr_input(HxrInst* h, const FbWrRec* r) {
  FbPidBlock* b = (FbPidBlock*)r->inst;
  if (get_ax_pos_ptr(h, &b->in, (uint16_t)r->value)) return;
  b->slot[0] = r->value;
  /* Without this the first step after a rebind would take the distance between the old and the new
     source as one cycle's change. */
  b->prev_i = hxr_src_i32(&b->in.i);
  b->prev_f = *b->in.f;
}
static void pid_wr_enable(HxrInst* h, const FbWrRec* r) {
  FbPidBlock* b = (FbPidBlock*)r->inst;
  if (!get_i4_ptr_rd(h, &b->enable, (uint16_t)r->value)) b->slot[7] = r->value;
}
static void pid_wr_factor(HxrInst* h, const FbWrRec* r) {
  FbPidBlock* b = (FbPidBlock*)r->inst;
  const float v = fb_as_r4(r->value);
  switch (r->index) {
    case 1: b->c.kp = v; break;
    case 3:
      /* A negative limit is not simply refused: it sets the limit to 0 in both the slot and the
         controller, then answers with an error. The early return keeps the negative value out of
         the slot. */
      if (v < 0.0f) {
        b->slot[3] = 0;
        b->c.i_max = 0.0f;
        return pmod_write_error_resp(h, HXR_ERR_LIMITED, NULL);
      }
      b->c.i_max = v;
      break;
    case 5:
      if (check_range_fl(h, v, 0.0f, R4_MAX)) return;
      break;
    default: break;
  }
  /* The slot must be written before pid_times, which reads slots 2, 4 and 5 to compute the
     factors. */
  b->slot[r->index] = r->value;
  pid_times(h, b);
}
/* Entry n describes slot n, and pid_wr_factor selects by that index. Slot 9 is writable although
   pid_cyc also writes it, which is what allows the integral part to be preset. */
const FbParInfo pid_parinfo[11] = {
    FB_PAR(pid_wr_input, UI2, FB_RW),  FB_PAR(pid_wr_factor, R4, FB_RW), FB_PAR(pid_wr_factor, R4, FB_RW),
    FB_PAR(pid_wr_factor, R4, FB_RW),  FB_PAR(pid_wr_factor, R4, FB_RW), FB_PAR(pid_wr_factor, R4, FB_RW),
    FB_PAR(NULL, R4, FB_R),            FB_PAR(pid_wr_enable, UI2, FB_RW), FB_PAR(NULL, R4, FB_R),
    FB_PAR(fb_wr_plain, R4, FB_RW),    FB_PAR(NULL, R4, FB_R),
};
void fb_pid_init(HxrInst* h, AxisData* ax, void* inst) {
  FbPidBlock* b = (FbPidBlock*)inst;
  b->in = hxr_pos_zero();
  b->enable = hxr_src_zero();
  /* The sources and factors are in place before the cyclic function is entered, because pid_cyc
     follows the source pointers from its first call. */
  pid_times(h, b);
  enter_cycfct_el(ax, &b->el, pid_cyc, b);
}

/* ---------------- FILTER ---------------- */
static void filter_cyc(HxrInst* h, AxisData* ax, void* arg) {
  (void)ax;
  FbFilterBlock* b = (FbFilterBlock*)arg;
  const int32_t i = hxr_src_i32(&b->in.i);
  const float f = *b->in.f;
  const float coef[5] = {fb_as_r4(b->slot[1]), fb_as_r4(b->slot[2]), fb_as_r4(b->slot[3]), fb_as_r4(b->slot[4]),
                         fb_as_r4(b->slot[5])};
  /* The output slots double as memory: the last output is handed to the step, which updates it in
     place. */
  int32_t oi = (int32_t)b->slot[8];
  float of = fb_as_r4(b->slot[9]), o4 = fb_as_r4(b->slot[10]);
  fb_filter_step(&b->s, b->slot[0], i, f, delta(i, f, b->prev_i, b->prev_f), coef, *b->c * b->factor,
                 h->tc_cycle_time, &oi, &of, &o4);
  b->prev_i = i;
  b->prev_f = f;
  b->slot[8] = (uint32_t)oi;
  b->slot[9] = fb_r4_bits(of);
  b->slot[10] = fb_r4_bits(o4);
}
/* A frequency A0 from 2^-23 up to, but not at, 1/(2T) - 0.001. */
static int a0_check(HxrInst* h, uint16_t par, float a0, float f_max) {
  if (check_range_fl_par(h, par, a0, R4_EPS, f_max)) return 1;
  if (a0 >= f_max) return fb_refuse(h, HXR_ERR_NEEDED_TOO_HIGH, par), 1;
  return 0;
}
/* The checks of a mode's coefficients; 0, or 1 with the error answered. */
static int filter_check(HxrInst* h, const FbFilterBlock* b, uint32_t mode, uint16_t par0) {
  const float a0 = fb_as_r4(b->slot[1]), a1 = fb_as_r4(b->slot[2]), b0 = fb_as_r4(b->slot[3]);
  /* With a cycle time of 0.001 this is 499.999, just below half the cycle frequency. */
  const float f_max = 0.5f * h->inv_tc_cycle_time - 0.001f;
  /* ParIDs of successive slots lie 8 apart, so an error can name the coefficient at fault instead
     of the mode parameter being written. */
  const uint16_t pa0 = (uint16_t)(par0 + 8u), pa1 = (uint16_t)(par0 + 16u), pb0 = (uint16_t)(par0 + 24u);
  switch (mode) {
    case 1: case 2: return a0_check(h, pa0, a0, f_max);
    /* The || stops at the first failing check, so a later one does not add a second error answer. */
    case 3: return a0_check(h, pa0, a0, f_max) || check_range_fl_par(h, pa1, a1, -1e30f, 1e30f);
    case 4: return a0_check(h, pa0, a0, f_max) || check_range_fl_par(h, pa1, a1, R4_EPS, 10.0f);
    case 5: return check_range_fl_par(h, pa1, a1, R4_EPS, 10.0f) || check_range_fl_par(h, pb0, b0, 0.0f, 100.0f);
    case 6:
      /* The range of a1 depends on a0: with a0 = 0.5 it runs from -1.499 to 1.499. Together the
         two bounds keep the roots of z^2 + a1 z + a0 inside the unit circle. */
      return check_range_fl_par(h, pa0, a0, -0.999f, 0.999f) ||
             check_range_fl_par(h, pa1, a1, -a0 - 1.0f + 0.001f, a0 + 1.0f - 0.001f);
    default: return 0;
  }
}
static void filter_wr_mode(HxrInst* h, const FbWrRec* r) {
  FbFilterBlock* b = (FbFilterBlock*)r->inst;
  const uint32_t m = r->value;
  if (m > 6u) return fb_refuse(h, HXR_ERR_RANGE, m);
  /* Going from one filter mode to another takes a write of 0 in between. */
  if (m && b->slot[0]) return fb_refuse(h, HXR_ERR_FB_ACTIVE, 0);
  const uint16_t par0 = (uint16_t)(r->par_id - r->index * 8u);
  if (filter_check(h, b, m, par0)) return;
  const float a0 = fb_as_r4(b->slot[1]), a1 = fb_as_r4(b->slot[2]);
  /* The gain passed is 1 except in mode 3: a0 = 10 and a1 = 0.5 give about 31.4. */
  if (m >= 1u && m <= 3u) fb_filter_first_order(&b->s, a0, h->tc_cycle_time, m == 3u ? TWO_PI_F * a0 * a1 : 1.0f);
  else if (m == 4u) fb_filter_notch(&b->s, a0, a1, h->tc_cycle_time);
  fb_filter_clear(&b->s);
  /* Starting from the present input makes the first change count from now, not from the position
     at which the filter last ran. */
  b->prev_i = hxr_src_i32(&b->in.i);
  b->prev_f = *b->in.f;
  b->slot[0] = m;
  /* The function is switched last, once state and factors are ready. Mode 0 leaves the output
     slots at their last values. */
  b->el.fn = m ? filter_cyc : dummy_fct;
}
static void filter_wr_locked(HxrInst* h, const FbWrRec* r) {
  FbFilterBlock* b = (FbFilterBlock*)r->inst;
  /* Coefficients are checked, and the factors of modes 1 to 4 computed, only when a mode is
     written, so a change under a running filter would bypass both. */
  if (b->slot[0]) return fb_refuse(h, HXR_ERR_FB_ACTIVE, 0);
  if (r->index == 6) {
    if (!get_ax_pos_ptr(h, &b->in, (uint16_t)r->value)) b->slot[6] = r->value;
  } else if (r->index == 7) {
    if (!get_r4_ptr_rd(h, &b->c, (uint16_t)r->value)) b->slot[7] = r->value;
  } else {
    b->slot[r->index] = r->value;
    if (r->index == 1) b->factor = fb_as_r4(r->value);
  }
}
#define FILTER_COEF FB_PAR(filter_wr_locked, R4, FB_W)
const FbParInfo filter_parinfo[11] = {
    FB_PAR(filter_wr_mode, UI2, FB_RW), FILTER_COEF, FILTER_COEF, FILTER_COEF, FILTER_COEF, FILTER_COEF,
    FB_PAR(filter_wr_locked, UI2, FB_RW), FB_PAR(filter_wr_locked, UI2, FB_RW), FB_PAIR(NULL, I4, FB_R),
    FB_PAR(NULL, R4, FB_R),             FB_PAR(NULL, R4, FB_R),
};
void fb_filter_init(HxrInst* h, AxisData* ax, void* inst) {
  (void)h;
  FbFilterBlock* b = (FbFilterBlock*)inst;
  b->in = hxr_pos_zero();
  /* The cyclic code reads through this pointer without a null check, so it needs a valid target
     before a source is bound. */
  b->c = &dummy_r4_zero;
  b->factor = 1.0f;
  enter_cycfct_el(ax, &b->el, dummy_fct, b);
}

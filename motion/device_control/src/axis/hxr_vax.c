/* The virtual axis's movements and its cam automat's coupling (see hxr_vax.h). A start
 * differs from the real axis's: its only check is a running stop, there are no SW ends
 * (mode 1: none), its limits are the basis parameters per cycle with the overrides, and
 * it has no in-position wait: the movement ends with the profile. Its automat's errors,
 * its event start's refusals and its commanded errors go to its own error FIFO. */
#include "hxr_vax.h"
#include "hxr_camaut.h"
#include "hxr_fifo.h"
#include "hxr_idptr.h"
#include "hxr_profile.h"
#include "hxr_resp.h"
#include "hxr_sgen.h"
#include "hxr_cycsys.h"
#include "hxr_sequ.h"
#include <float.h>
#include <math.h>
#include <string.h>
#include "orv10/orv_convert.h"

/* Moves the virtual axis: a command fills the profile record ax->vax.spf and sets the function
   pointer ax->vax_state, whose function then advances the movement by one cycle per call.
   state_active_spf_fct follows the profile, state_active_aut_fct follows the cam automat, and
   state_stopped_fct does nothing. move_type holds the command number of the movement, with 502 for
   the automat and 176 for a stop; a running 176 refuses new starts. Basis parameters count per
   second, the profile counts per cycle. hxr_vax_init has to run first, because it sets the
   pointers that the cycles read. */
#define EPS SPF_EPS

/* The profile keeps pointers to these two, so they need static storage. The lowest value is
   written as a difference because 2147483648 does not fit a 32-bit int. */
static const int32_t no_sw_end_pos = 2147483647, no_sw_end_neg = -2147483647 - 1;

static float r4(const HxrValue* v, unsigned k) {
  float x;
  memcpy(&x, &v->slot[k], 4);
  return x;
}

static void state_stopped_fct(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }

static void state_active_spf_fct(HxrInst* h, AxisData* ax) {
  HxrVax* x = &ax->vax;
  const int end = spf_cycle(&x->spf);
  x->speed = x->spf.out_v * h->inv_tc_cycle_time;
  if (!end) return;
  x->spf.prof_v = 0.0f;
  x->state = 0;
  x->status &= ~VAX_ACTIVE;
  /* Only absolute and relative moves report a reached target; a finished stop or speed movement
     just clears the active bit. */
  if (x->move_type == 115 || x->move_type == 168) x->status |= VAX_TARGET;
  ax->vax_state = state_stopped_fct;
}

/* Computes the axis from the address of its member, so it holds only for an automat that is the
   aut_v of an AxisData; another automat's address would give a wrong axis. */
static AxisData* vax_axis(CamAutomat* a) { return (AxisData*)((char*)a - offsetof(AxisData, aut_v)); }

static void vax_aut_err(CamAutomat* a, uint16_t err, uint32_t info) {
  HxrInst* h = (HxrInst*)a->user;
  AxisData* ax = vax_axis(a);
  /* During init_camaut_start a command is waiting for its answer, so the error becomes the
     response; in the cycle there is no command and it goes to the virtual axis's FIFO. */
  if (ax->vax.aut_starting) pmod_write_error_resp(h, err, &info);
  else write_error_fifo(&ax->vax.fifo, err, &info);
}

void pmod_write_error_fifo_vax1(HxrInst* h, uint16_t number, const void* info) {
  write_error_fifo(&h->glax->vax.fifo, number, info);
}

/* vax1_cam_abortfct: an error, or the end with the profile following (mode 3), stops with
 * ramp 10; the end with mode 1 stops at once. */
static void vax_aut_end(CamAutomat* a, int reason) {
  HxrInst* h = (HxrInst*)a->user;
  AxisData* ax = vax_axis(a);
  HxrVax* x = &ax->vax;
  a->status = 0;
  a->act = CAMAUT_ACT_NONE;
  /* If another movement has taken over, the profile belongs to that one, and only the automat is
     cleared. */
  if (x->move_type != 502) return;
  if (reason == 1 || x->sw_mode == 3) {
    abort_movement_vax1(h, ax);
    return;
  }
  /* No ramp here: the speed drops to 0 within one cycle and out_pos stays where it is. */
  x->status &= ~VAX_ACTIVE;
  x->state = 0;
  x->spf.out_v = x->spf.out_a = 0.0f;
  x->speed = 0.0f;
  ax->vax_state = state_stopped_fct;
}

/* state_active_aut_fct: the automat's cycle, the profile following its set position. */
static void state_active_aut_fct(HxrInst* h, AxisData* ax) {
  HxrVax* x = &ax->vax;
  CamAutomat* a = &ax->aut_v;
  sgen_aut_inputs(h, ax, 1, x->spf.out_v, x->spf.out_a);
  a->user = h;
  camaut_cycle(a);
  /* camaut_cycle can call vax_aut_end, which may have started a stop or ended the movement. The
     automat's position must then no longer overwrite the profile. */
  if (x->move_type != 502 || x->state == 0) return;
  SpfState* s = &x->spf;
  if (x->sw_mode == 3) {
    (void)spf_cycle(s);
  } else {
    const float v_prev = s->out_v;
    const HxrPair p = {a->set_pos.i, a->set_pos.f};
    /* The speed is the way covered in this cycle, so it has to be taken before out_pos is
       replaced. From 1000 to 1012 gives out_v 12, and with 10 in the cycle before, out_a is 2. */
    s->out_v = spf_pair_diff(p, s->out_pos);
    s->out_a = s->out_v - v_prev;
    s->out_pos = s->prof_pos = p;
  }
  x->speed = s->out_v * h->inv_tc_cycle_time;
}

void vax1_wr_cmd_aut_start(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  HxrVax* x = &ax->vax;
  CamAutomat* a = &ax->aut_v;
  SpfState* s = &x->spf;
  const float t = h->tc_cycle_time, t2 = t * t;
  switch ((uint16_t)v->slot[0]) {
    case 260: {
      if (x->state == 1 && x->move_type == 176) return pmod_write_error_resp(h, 5012, NULL);
      const CamPos out = {s->out_pos.i, s->out_pos.f};
      sgen_aut_inputs(h, ax, 1, s->out_v, s->out_a);
      a->user = h;
      /* The automat starts from the current profile output, which also serves as the first target
         in mode 3 below. */
      a->set_pos = out;
      x->aut_starting = 1;
      const int refused = init_camaut_start(a, out);
      x->aut_starting = 0;
      if (refused) return;
      /* In mode 3 the profile runs like a cyclic position movement (778) whose target pointers aim
         at the automat's set_pos, so spf_cycle reads what camaut_cycle has just written. The
         limits are taken without the overrides, and the override setters leave 502 alone as well. */
      if (x->sw_mode == 3) {
        s->kind = SPF_KIND_POS;
        s->command = 778;
        s->moving_target = 1;
        s->start_count = 2;
        s->filter_on = 0;
        s->prof_pos = s->out_pos, s->prof_v = s->out_v;
        s->target = (HxrPair){a->set_pos.i, a->set_pos.f};
        s->target_i = &a->set_pos.i, s->target_f = &a->set_pos.f;
        s->target_v = s->set_v = 0.0f;
        s->v_lim_pos = x->v_pos * t, s->v_lim_neg = -x->v_neg * t;
        s->a_pos = x->a1_pos * t2, s->a_neg = x->a1_neg * t2;
        s->b_pos = s->b_sw_pos = x->a2_pos * t2;
        s->b_neg = s->b_sw_neg = x->a2_neg * t2;
      }
      x->move_type = 502;
      x->state = 1;
      x->status = (x->status & ~(VAX_ACTIVE | VAX_TARGET)) | VAX_ACTIVE;
      a->status = 3;
      ax->vax_state = state_active_aut_fct;
      return;
    }
    case 261:
      a->status = 0;
      a->act = CAMAUT_ACT_NONE;
      /* The automat is cleared in any case, but a stop starts only if the axis is moving under it;
         another movement continues undisturbed. */
      if (x->state == 1 && x->move_type == 502) vax_movement_stop(h, ax, 0, 10, 0.0f);
      return;
    default:
      pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
      return;
  }
}

static HxrSequRunner* vax_runner(AxisData* ax) { return &ax->vax.runner; }

void hxr_vax_init(HxrInst* h, AxisData* ax) {
  HxrVax* x = &ax->vax;
  memset(x, 0, sizeof *x);
  x->v_pos = x->v_neg = 200000.0f;
  x->a1_pos = x->a2_pos = x->a1_neg = x->a2_neg = 500000.0f;
  ax->pv.p404 = ax->pv.p405 = 200000.0f;
  ax->pv.p406 = ax->pv.p407 = ax->pv.p408 = ax->pv.p409 = 500000.0f;
  x->sw_mode = 1;
  ax->pv.p799 = 1;
  for (uint32_t k = 0; k < 4; ++k) x->stop_ramp[k] = 11, x->act_a[k] = EPS;
  x->v_override_f = x->a_override_f = 1.0f;
  ax->pv.p783 = ax->pv.p784 = 10000;
  ax->pv.p932 = 1073741823;
  /* Sources that have not been configured point to constant zeros, so the cycles can read them
     without a null check. */
  x->cyc_pos_i = &dummy_zero, x->cyc_pos_f = &dummy_r4_zero;
  x->cyc_v = x->ev_v_src = &dummy_r4_zero;
  x->ev_src = x->ev_pos_src = &dummy_zero;
  x->ev_src_width = x->ev_pos_width = HXR_SRC_32;
  hxr_fifo_init(&x->fifo, &ax->status_cyc, VAX_ST_ERROR, VAX_ST_WARNING);
  hxr_sequ_runner_init(&x->runner, &ax->status_cyc, VAX_ST_SEQU, &x->fifo);
  /* The pointer lies outside the instance and is written only if it does not hold this function
     yet. */
  if (hxr_vax_runner != vax_runner) hxr_vax_runner = vax_runner;
  h->hooks.vax_abort = abort_movement_vax1;
  SpfState* s = &x->spf;
  s->n = 1;
  s->t_cycle = h->tc_cycle_time;
  /* This is the profile's own mode, which stays 1 in the starts below. x->sw_mode is a separate
     value and decides how the automat is followed. */
  s->sw_mode = 1;
  s->sw_end_pos = &no_sw_end_pos, s->sw_end_neg = &no_sw_end_neg;
  s->target_i = &x->abs_target.i, s->target_f = &x->abs_target.f;
  s->v_src = &dummy_r4_zero;
  (void)spf_set_t_jolt(h, s, &x->fifo, 0.0f);
  ax->vax_state = state_stopped_fct;
  CamAutomat* a = &ax->aut_v;
  a->ax_v = x->v_pos, a->ax_a = x->a1_pos;
  init_camaut_first(a);
  sgen_aut_io_init(ax, 1);
  a->msg_mode = 1;
  ax->pv.p1079 = 1;
  a->end = vax_aut_end, a->err = vax_aut_err, a->user = h;
}

/* The profile's limits from the active ones with the overrides: the speeds and the set
 * speed, and the accelerations unless `speeds_only`. */
static void vax_apply_v_override(HxrInst* h, HxrVax* x) {
  SpfState* s = &x->spf;
  s->v_lim_pos = x->v_override_f * x->v_lim_pos;
  s->v_lim_neg = x->v_override_f * x->v_lim_neg;
  /* For a cyclic speed, set_v is not a speed but the cycle time with the override: t = 0.001 and
     an override of 0.5 give 0.0005. The other kinds scale their target speed. */
  s->set_v = s->kind == SPF_KIND_CYC_V ? h->tc_cycle_time * x->v_override_f : s->target_v * x->v_override_f;
}
static void vax_apply_a_override(HxrVax* x) {
  SpfState* s = &x->spf;
  const float f = x->a_override_f;
  s->a_pos = f * x->act_a[0];
  s->b_pos = s->b_sw_pos = f * x->act_a[1];
  s->a_neg = f * x->act_a[2];
  s->b_neg = s->b_sw_neg = f * x->act_a[3];
}

void vax_set_v_override(HxrInst* h, AxisData* ax, uint32_t value) {
  HxrVax* x = &ax->vax;
  /* The value counts in hundredths of a percent: 10000 gives the factor 1.0 and 2500 gives 0.25. */
  x->v_override_f = (float)value * 1.0e-4f;
  ax->pv.p783 = (int16_t)value;
  if (x->state == 1 && x->move_type != 502) vax_apply_v_override(h, x);
}

void vax_set_a_override(HxrInst* h, AxisData* ax, uint32_t value) {
  (void)h;
  HxrVax* x = &ax->vax;
  x->a_override_f = (float)value * 1.0e-4f;
  ax->pv.p784 = (int16_t)value;
  /* A stop is left out here as well as the automat, since it brakes with the plain accelerations. */
  if (x->state == 1 && x->move_type != 502 && x->move_type != 176) vax_apply_a_override(x);
}

static void vax_start_filter(HxrVax* x, int f) { spf_start_filter(&x->spf, x->state == 1, f); }

static void vax_set_active(AxisData* ax) {
  HxrVax* x = &ax->vax;
  x->state = 1;
  x->status = (x->status & ~(VAX_ACTIVE | VAX_TARGET)) | VAX_ACTIVE;
  ax->pv.p1026 = 0;
  ax->vax_state = state_active_spf_fct;
  ax->aut_v.status = 0;
  ax->aut_v.act = CAMAUT_ACT_NONE;
}

void vax_current_pos_v(const AxisData* ax, HxrPair* p, float* v) {
  const SpfState* s = &ax->vax.spf;
  /* With the filter on, the position and speed in front of it are kept in prof_pos and prof_v.
     Otherwise the position is calculated back from the output. */
  if (ax->vax.state == 1 && s->filter_on) {
    *p = s->prof_pos;
    *v = s->prof_v;
  } else {
    inv_ruck_filter_x(p, s->out_pos.i, s->out_pos.f, s->out_v, s->n);
    *v = s->out_v;
  }
}

int vax_start_move(HxrInst* h, AxisData* ax, uint16_t m, int filter, float b_pos, float b_neg) {
  HxrVax* x = &ax->vax;
  SpfState* s = &x->spf;
  /* A refusal returns 1 before any field has changed, so a caller has to put back only what it set
     itself. A started movement returns 0. */
  if (x->state == 1 && x->move_type == 176) return pmod_write_error_resp(h, 5012, NULL), 1;
  const float t = h->tc_cycle_time, t2 = t * t;
  float target_v = 0.0f;
  s->moving_target = 0;
  s->target_i = &x->abs_target.i, s->target_f = &x->abs_target.f;
  switch (m) {
    case 115:
    case 168: s->kind = SPF_KIND_POS; break;
    case 169: s->kind = 169, target_v = x->v_pos * t; break;
    /* Negative speeds are stored as magnitudes, so the sign is added here and for v_lim_neg below. */
    case 170: s->kind = 170, target_v = -x->v_neg * t; break;
    case 641: s->kind = SPF_KIND_CYC_V, target_v = t, s->v_src = x->cyc_v; break;
    case 778:
      /* abs_target takes a copy of the source as it is now, while the target pointers let the
         profile follow the source in later cycles. */
      x->abs_target = spf_read_pair(x->cyc_pos_i, x->cyc_pos_f);
      s->kind = SPF_KIND_POS;
      s->target_i = x->cyc_pos_i, s->target_f = x->cyc_pos_f;
      s->moving_target = (int8_t)x->v_z_mode;
      s->start_count = 2;
      break;
    default: s->kind = 169; break; /* 1009 */
  }
  s->target = x->abs_target;
  /* The filter start checks whether a movement was already running, so it has to come before
     vax_set_active sets the state to 1. */
  vax_start_filter(x, filter);
  s->command = m;
  s->sw_mode = 1;
  s->sw_brake_pos = s->sw_brake_neg = 0;
  s->target_v = target_v;
  x->v_lim_pos = x->v_pos * t;
  x->v_lim_neg = -x->v_neg * t;
  x->act_a[0] = x->a1_pos * t2, x->act_a[1] = b_pos * t2;
  x->act_a[2] = x->a1_neg * t2, x->act_a[3] = b_neg * t2;
  x->move_type = m;
  /* Both override functions calculate from act_a, the speed limits, the kind and target_v, so
     these have to be complete before the calls. */
  vax_apply_a_override(x);
  vax_apply_v_override(h, x);
  vax_set_active(ax);
  return 0;
}

/* init_movement_stop: to standstill with the basis accelerations (d = 0) or with d on
 * all four, without the overrides; ramp 11 keeps or starts the jerk filter, ramp 10 ends
 * it; nothing unless a movement other than a stop runs; a running automat ends. */
void vax_movement_stop(HxrInst* h, AxisData* ax, int event_bit, uint8_t ramp, float d) {
  HxrVax* x = &ax->vax;
  SpfState* s = &x->spf;
  /* The event start's display is cleared even if there is nothing to stop or a stop is already
     running. */
  ax->pv.p1026 = 0;
  if (x->state != 1 || x->move_type == 176) return;
  const float t2 = h->tc_cycle_time * h->tc_cycle_time;
  vax_start_filter(x, ramp == 11);
  x->move_type = s->kind = s->command = 176;
  s->moving_target = 0;
  s->target_v = s->set_v = 0.0f;
  if (d > 0.0f) {
    for (uint32_t k = 0; k < 4; ++k) x->act_a[k] = d * t2;
  } else {
    x->act_a[0] = x->a1_pos * t2, x->act_a[1] = x->a2_pos * t2;
    x->act_a[2] = x->a1_neg * t2, x->act_a[3] = x->a2_neg * t2;
  }
  s->a_pos = x->act_a[0], s->b_pos = s->b_sw_pos = x->act_a[1];
  s->a_neg = x->act_a[2], s->b_neg = s->b_sw_neg = x->act_a[3];
  x->status |= VAX_ACTIVE;
  if (event_bit) vax_stop_event_bit(h, ax);
  x->state = 1;
  ax->vax_state = state_active_spf_fct;
  ax->aut_v.status = 0;
  ax->aut_v.act = CAMAUT_ACT_NONE;
}

void abort_movement_vax1(HxrInst* h, AxisData* ax) { vax_movement_stop(h, ax, 1, 10, 0.0f); }

/* The stop-event bit: set for at least the time of 1179, and until no movement runs. */
static void vax_stop_ev_cyc_fct(HxrInst* h, AxisData* ax, void* arg) {
  (void)arg;
  HxrVax* x = &ax->vax;
  /* The time counts down in microseconds: 3000 with a cycle of 1000 runs out in the third call.
     While a movement is still active, the value is held at 0 so that it does not run further into
     the negative. */
  x->stop_ev_time -= (int32_t)h->tc_cycle_time_us;
  if (x->stop_ev_time > 0) return;
  x->stop_ev_time = 0;
  if (x->status & VAX_ACTIVE) return;
  x->status &= ~VAX_STOP_EV;
  delete_cycsysfct(&x->stop_ev_el);
}

void vax_stop_event_bit(HxrInst* h, AxisData* ax) {
  (void)h;
  HxrVax* x = &ax->vax;
  x->status |= VAX_STOP_EV;
  /* Another stop event before the end starts the time again from 1179. */
  x->stop_ev_time = ax->pv.p1179;
  enter_cycsysfct(ax, &x->stop_ev_el, vax_stop_ev_cyc_fct, x);
}

/* The period offset follows the virtual position. */
void vax_modulo_offset_fct(HxrInst* h, AxisData* ax, void* arg) {
  (void)h, (void)arg;
  /* Keeps the distance from the offset 933 to the position within 0 and period - 1, moving by one
     period per call. With period 360, offset 720 and position 1085 the distance is 365, so the
     offset becomes 1080. The difference is taken in 64 bits because two 32-bit positions can lie
     further apart than 32 bits hold. */
  const int64_t d = (int64_t)ax->vax.spf.out_pos.i - ax->pv.p933;
  if (d >= ax->pv.p932) ax->pv.p933 = (int32_t)((uint32_t)ax->pv.p933 + (uint32_t)ax->pv.p932);
  else if (d < 0) ax->pv.p933 = (int32_t)((uint32_t)ax->pv.p933 - (uint32_t)ax->pv.p932);
}

/* The event start: a change of the event source away from 0 calls the command with the
 * target from its source, unless a movement runs and mode 2 has fired already; a
 * refusal goes to the virtual FIFO. */
void vax_evmove_cyc_fct(HxrInst* h, AxisData* ax, void* arg) {
  (void)arg;
  HxrVax* x = &ax->vax;
  const HxrSrc es = {x->ev_src, x->ev_src_width};
  const int32_t ev = hxr_src_i32(&es);
  /* Only the step away from 0 counts: 0 to 7 starts, 5 to 7 does not. ev_last follows in each
     call, so an event that was blocked is not made up for later. */
  if (ev != x->ev_last && x->ev_last == 0 && !((x->status & VAX_ACTIVE) && x->ev_fired) && x->ev_cmd) {
    /* The stored frame is copied, and only the copy gets the current target or speed. */
    HxrValue v = x->ev_frame;
    if (x->ev_sel) {
      memcpy(&v.slot[0], x->ev_v_src, 4);
    } else {
      const HxrSrc ps = {x->ev_pos_src, x->ev_pos_width};
      v.slot[0] = (uint32_t)hxr_src_i32(&ps);
    }
    /* The error fields are cleared first, so a number found after the command means a refusal. The
       caller's write_resp_error is put back, because the cycle may run between other users of it. */
    const uint8_t wr = h->write_resp_error;
    h->write_resp_error = 0;
    h->resp_error_no = 0;
    h->resp_error_add_info = 0;
    x->ev_cmd(h, &v);
    h->write_resp_error = wr;
    if (h->resp_error_no) {
      write_error_fifo(&x->fifo, h->resp_error_no, &h->resp_error_add_info);
      h->resp_error_no = 0;
      ax->pv.p1026 = 0;
    } else if (x->ev_mode == 2) {
      /* A started movement sets 1026 to 0 in vax_set_active, so the 1 can only be written after
         the command. Mode 2 also sets ev_fired, which blocks further starts while a movement is
         active; mode 3 does not. */
      ax->pv.p1026 = 1;
      x->ev_fired = 1;
    } else if (x->ev_mode == 3) {
      ax->pv.p1026 = 1;
    }
  }
  x->ev_last = ev;
}

void vax1_wr_stop_conf_index(HxrInst* h, const HxrValue* v) {
  if (check_range_ui4(h, v->slot[0], 0, 3)) return;
  h->glax->pv.p624 = (uint8_t)v->slot[0];
}

void vax1_wr_stop_conf_ramp(HxrInst* h, const HxrValue* v) {
  if (v->slot[0] != 10 && v->slot[0] != 11) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  h->glax->vax.stop_ramp[h->glax->pv.p624 & 3u] = (uint8_t)v->slot[0];
  h->glax->pv.p625 = (uint8_t)v->slot[0];
}

void vax1_wr_cmd_movement_stop(HxrInst* h, const HxrValue* v) {
  /* The value is used directly as an index into the four stop ramps, so the check has to come
     first. */
  if (check_range_ui4(h, v->slot[0], 0, 3)) return;
  vax_movement_stop(h, h->glax, 0, h->glax->vax.stop_ramp[v->slot[0]], 0.0f);
}

void vax1_wr_cmd_move_stop_a2(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const HxrVax* x = &ax->vax;
  float d = r4(v, 0);
  /* Zero, negative, NaN and infinite values are replaced by the basis deceleration for the current
     direction. */
  if (!(d >= EPS && d <= FLT_MAX)) d = x->spf.out_v >= 0.0f ? x->a2_pos : x->a2_neg;
  ax->pv.p1066 = d;
  vax_movement_stop(h, ax, 0, 10, d);
}

/* A start towards an absolute target: the target is put back when the start is refused. */
int vax_start_abs(HxrInst* h, AxisData* ax, HxrPair target, uint16_t m) {
  HxrVax* x = &ax->vax;
  const HxrPair old = x->abs_target;
  x->abs_target = target;
  ax->pv.p1418 = target.i;
  /* vax_start_move copies abs_target into the profile, so the new target has to be in place before
     the start is known to succeed. */
  if (!vax_start_move(h, ax, m, 1, x->a2_pos, x->a2_neg)) return 0;
  x->abs_target = old;
  ax->pv.p1418 = old.i;
  return 1;
}

void vax1_wr_cmd_abs_move(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  ax->pv.p410 = (int32_t)v->slot[0];
  vax_start_abs(h, ax, (HxrPair){(int32_t)v->slot[0], 0.0f}, 115);
}

void vax1_wr_cmd_rel_move(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const HxrVax* x = &ax->vax;
  const int32_t d = (int32_t)v->slot[0];
  ax->pv.p411 = d;
  /* During a positioning movement the distance adds to its target, otherwise to the current
     position. On the way to 5000 and now at 3000, a distance of 1000 leads to 6000; from
     standstill at 3000 it leads to 4000. */
  const int pos_move = x->state == 1 && (x->move_type == 115 || x->move_type == 168);
  const HxrPair base = pos_move ? x->abs_target : (HxrPair){x->spf.out_pos.i, 0.0f};
  vax_start_abs(h, ax, (HxrPair){(int32_t)((uint32_t)base.i + (uint32_t)d), base.f}, 168);
}

void vax1_wr_cmd_pos_move(HxrInst* h, const HxrValue* v) {
  const float x = r4(v, 0);
  if (check_range_fl(h, x, 0.0f, FLT_MAX)) return;
  AxisData* ax = h->glax;
  /* The start takes its target speed from v_pos, so the value is stored first and remains the
     basis speed afterwards. */
  ax->vax.v_pos = x, ax->pv.p404 = x;
  vax_start_move(h, ax, 169, 1, ax->vax.a2_pos, ax->vax.a2_neg);
}

void vax1_wr_cmd_neg_move(HxrInst* h, const HxrValue* v) {
  const float x = r4(v, 0);
  if (check_range_fl(h, x, 0.0f, FLT_MAX)) return;
  AxisData* ax = h->glax;
  ax->vax.v_neg = x, ax->pv.p405 = x;
  vax_start_move(h, ax, 170, 1, ax->vax.a2_pos, ax->vax.a2_neg);
}

void vax1_wr_basis_move_par(HxrInst* h, const HxrValue* v) {
  const float x = r4(v, 0);
  AxisData* ax = h->glax;
  HxrVax* a = &ax->vax;
  const int speed = v->par_id <= 405;
  /* A speed of 0 is allowed, but an acceleration must be at least EPS. */
  if (check_range_fl(h, x, speed ? 0.0f : EPS, FLT_MAX)) return;
  switch (v->par_id) {
    /* The automat's limits come from the positive speed and the first positive acceleration, so
       only 404 and 406 pass them on. A running profile movement keeps the values it copied at its
       start. */
    case 404: a->v_pos = x, ax->pv.p404 = x, init_camaut_axlim(&ax->aut_v, x, a->a1_pos); break;
    case 405: a->v_neg = x, ax->pv.p405 = x; break;
    case 406: a->a1_pos = x, ax->pv.p406 = x, init_camaut_axlim(&ax->aut_v, a->v_pos, x); break;
    case 407: a->a2_pos = x, ax->pv.p407 = x; break;
    case 408: a->a1_neg = x, ax->pv.p408 = x; break;
    default: a->a2_neg = x, ax->pv.p409 = x; break;
  }
}

void vax1_wr_cmd_move_halt_a2(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const HxrVax* x = &ax->vax;
  float d = r4(v, 0);
  if (!(d >= EPS && d <= FLT_MAX)) d = x->spf.out_v >= 0.0f ? x->a2_pos : x->a2_neg;
  ax->pv.p1027 = d;
  /* 1009 takes the default branch of vax_start_move, a speed movement to 0. Unlike a stop it can
     be replaced by a new start, and the overrides apply to it. */
  vax_start_move(h, ax, 1009, 1, d, d);
}

/* 1029: a speed movement at the current speed; the stored speeds stay. */
void vax1_wr_cmd_v_set_move(HxrInst* h, const HxrValue* v) {
  (void)v;
  AxisData* ax = h->glax;
  HxrVax* x = &ax->vax;
  const float s = x->spf.out_v * h->inv_tc_cycle_time;
  const float vp = x->v_pos, vn = x->v_neg;
  /* The basis speed is replaced only for the start, which copies it. At 1000 cycles per second,
     out_v = -5 gives s = -5000, so v_neg is 5000 during the call and then gets its old value back,
     also after a refusal. */
  if (s >= 0.0f) x->v_pos = s;
  else x->v_neg = -s;
  vax_start_move(h, ax, s >= 0.0f ? 169 : 170, 1, x->a2_pos, x->a2_neg);
  x->v_pos = vp, x->v_neg = vn;
}

void vax1_wr_sgen_sw_end_ignore(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  /* The mode decides how the automat's cycle works, so it cannot change during a movement. */
  if (ax->vax.state == 1) return pmod_write_error_resp(h, 1005, NULL);
  if (v->slot[0] != 1 && v->slot[0] != 3) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  ax->vax.sw_mode = (uint8_t)v->slot[0];
  ax->pv.p799 = (uint8_t)v->slot[0];
}

void vax1_wr_cmd_homing(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  HxrVax* x = &ax->vax;
  /* The position is set in one step, which a running profile would not expect, so homing needs
     standstill. */
  if (x->state != 0) return pmod_write_error_resp(h, 5018, NULL);
  ax->pv.p1026 = 0;
  x->status &= ~VAX_TARGET;
  x->spf.out_pos = x->spf.prof_pos = (HxrPair){(int32_t)v->slot[0], 0.0f};
  x->abs_target = x->spf.out_pos;
  /* The new position can be many periods away, while the cyclic function corrects by one per call,
     so the offset is calculated anew. */
  vax_period_offset(ax);
}

void vax_period_offset(AxisData* ax) {
  const int32_t p = ax->pv.p932 > 0 ? ax->pv.p932 : 1;
  /* Rounding down, not towards zero, keeps the distance positive: position -100 with period 360
     gives q = -1 and offset -360, a distance of 260. The period is replaced by 1 if it is not
     positive, so there is no division by zero. */
  const int64_t q = orv_trunc_i64(floor((double)ax->vax.spf.out_pos.i / (double)p));
  ax->pv.p933 = (int32_t)(uint32_t)(uint64_t)(q * p);
}

/* The position controller (see hxr_pctrl.h). */
#include "hxr_pctrl.h"
#include "hxr_ctrl_err.h"
#include "hxr_ctrl_sw.h"
#include "hxr_enc_calc.h"
#include "hxr_fifo.h"
#include "hxr_loop_calc.h"
#include "hxr_resp.h"
#include "hxr_sgen.h"
#include <string.h>

/* Runs an axis's position loop once per cycle and takes its parameters. lreg_cycle_loop_active
   puts the generator's out_pos into a ring and reads it back at two delays: the later tap gives
   the lag error, the earlier one the output target, with the axis's control and output entries
   called on the way. Delays, start values and ring indices belong together, so a changed delay or
   a shift of the position system ends up in init_fifo. The handlers write to h->glax and report
   refused or limited values as a response. */
#define EPS (1.0f / 8388608.0f)
#define R4_MAX 3.4028235e38f

static float r4(const HxrValue* v) {
  float f;
  memcpy(&f, &v->slot[0], 4);
  return f;
}

/* Restarts both taps: rd runs n_predict slots ahead of wr, and the flags make the loop use
   start_val_a and start_val_b, which are not set here, until each index has wrapped. */
void init_fifo(AxisData* ax) {
  HxrPosCtrl* c = &ax->lreg;
  c->start_a = c->start_b = 1;
  c->wr = 0;
  c->rd = c->n_predict;
}

/* Restarts generator and delay line from the present set position p113, so that neither tap starts
   with a step. */
void hxr_init_fifo(AxisData* ax) {
  HxrPosCtrl* c = &ax->lreg;
  c->start_val_a = c->start_val_b = ax->pv.p113;
  ax->spf.out_pos = ax->pv.p113;
  hxr_set_profile(ax, ax->pv.p113, hxr_profile_speed(ax));
  init_fifo(ax);
}

/* An id other than 113 selects encoder 1. With 113 the source is the value the loop has just set,
   so the lag error is 0 and neither limit responds. */
void hxr_pctrl_source(AxisData* ax, uint16_t par_id) {
  HxrPosCtrl* c = &ax->lreg;
  HxrPair* p = par_id == 113 ? &ax->pv.p113 : &ax->enc[0].act;
  c->src_i = &p->i;
  c->src_f = &p->f;
}
static HxrPair source(const AxisData* ax) { return (HxrPair){*ax->lreg.src_i, *ax->lreg.src_f}; }

void LRegFunctionServo(HxrInst* h, AxisData* ax) {
  (void)h;
  HxrPosCtrl* c = &ax->lreg;
  ax->hxr->out_speed = hxr_pi_law(ax->pv.p112, ax->pv.p100, ax->pv.p104, ax->pv.p105, c->int_factor, c->ff_speed, &c->integral);
}

void lreg_cycle_loop_active(HxrInst* h, HxrAxis* hx) {
  AxisData* ax = hx->ax;
  HxrPosCtrl* c = &ax->lreg;
  HxrLoop* l = &hx->loop;
  const float t = h->tc_cycle_time;
  const int32_t end = c->n_total + 1;
  /* The ring has n_total + 1 slots, so after the step wr stands on the oldest entry. With n_total
     5 and n_predict 2, a is 5 cycles old and b is 3 cycles old; with n_total 0 the value just
     written is read back. */
  c->line[c->wr] = ax->spf.out_pos;
  if (++c->wr >= end) c->wr = 0;
  if (++c->rd >= end) c->rd = 0;
  HxrPair a = c->line[c->wr], b = c->line[c->rd];
  /* Until the index has come round, its slots hold no entry of this run; the start value is used
     up to and including the cycle of the wrap. */
  if (c->start_a) {
    a = c->start_val_a;
    if (c->wr == 0) c->start_a = 0;
  }
  if (c->start_b) {
    b = c->start_val_b;
    if (c->rd == 0) c->start_b = 0;
  }
  /* b is n_predict cycles ahead of a and c->ff_factor is 1 / (n_predict * cycle time), so the
     product is a speed: 2 cycles of 1 ms and a distance of 0.4 give 200 units/s. */
  c->ff_speed = l->ff_factor * c->ff_factor * hxr_pair_diff(b, a);
  ax->pv.p114 = hxr_pair_diff(a, ax->pv.p113) / t;
  ax->pv.p113 = a;
  const float lag = hxr_pair_diff(a, source(ax));
  ax->pv.p112 = lag;
  const float mag = lag < 0 ? -lag : lag;
  if (mag > ax->pv.p99) ax->status_cyc |= HXR_AS_LAG_WARNING;
  else ax->status_cyc &= ~HXR_AS_LAG_WARNING;
  /* An emergency ramp started here clears the lag error and the integral: the control
   * law does not run on them in this cycle, so the output keeps the previous cycle's
   * speed and the ramp starts from the running output instead of from 0. */
  int ramp_started = 0;
  if (mag > ax->pv.p98) {
    pmod_write_error_fifo(h, HXR_E_LAG_STOP, &lag);
    init_emergency_ramp(h, ax, ax->pv.p197);
    ramp_started = ax->ctrl_state == HXR_CS_STOPPING && ax->ctrl.emergency_ramp;
  }
  l->out_change = hxr_pair_diff(b, l->prev_out);
  l->prev_out = b;
  if (hx->out_ctrl && !ramp_started) hx->out_ctrl(h, ax);
  /* Must follow the control entry, so that this cycle's speed counts: its sum over time is the
     distance the controller adds to b. */
  hxr_pair_add_f(&l->int_speed, hx->out_speed * t);
  HxrPair target = b;
  hxr_pair_add(&target, l->int_speed);
  l->target = hxr_pair_sub(target, *l->offset_ref);
  if (hx->out_write) hx->out_write(h, ax);
}

/* Keeps n_total >= n_predict, since the earlier tap cannot lie in the future. A total of 2 cycles
   with a prediction of 3 becomes 3 and is answered; a longer prediction raises the total without
   an answer. p102 and p103 then hold the times really used. */
uint16_t set_t_total_t_predict(HxrInst* h, AxisData* ax, uint16_t par_id, float t) {
  HxrPosCtrl* c = &ax->lreg;
  int limited = 0;
  const int32_t n = hxr_delay_cycles(t, h->inv_tc_cycle_time, &limited);
  uint16_t answer = 0;
  if (par_id == 103) {
    c->n_total = n;
    if (c->n_total < c->n_predict) {
      c->n_total = c->n_predict;
      answer = HXR_E_T_TOTAL;
    }
  } else {
    c->n_predict = n;
    if (c->n_total < c->n_predict) c->n_total = c->n_predict;
  }
  ax->pv.p103 = (float)c->n_total * h->tc_cycle_time;
  ax->pv.p102 = (float)c->n_predict * h->tc_cycle_time;
  c->ff_factor = c->n_predict ? 1.0f / ((float)c->n_predict * h->tc_cycle_time) : 0.0f;
  c->end = c->n_total + 1;
  /* Both taps start where a constant speed p114 would have put them in the next cycle, n_total and
     n_total - n_predict cycles back. */
  const float s = ax->pv.p114 * h->tc_cycle_time;
  c->start_val_a = ax->spf.out_pos;
  hxr_pair_add_f(&c->start_val_a, s * (float)(1 - c->n_total));
  c->start_val_b = ax->spf.out_pos;
  hxr_pair_add_f(&c->start_val_b, s * (float)(c->n_predict - c->n_total + 1));
  init_fifo(ax);
  if (limited) answer = HXR_E_LIMITED;
  return answer;
}

/* Actual and set position move by the same d, which leaves the lag error as it was; prev_out moves
   too, or the next out_change would contain d. */
void lreg_delta_position(HxrInst* h, AxisData* ax, HxrPair d) {
  HxrEncoder* e = &ax->enc[0];
  HxrLoop* l = &ax->hxr->loop;
  hxr_pair_add(&e->offset, d);
  hxr_pair_add(&e->act, d);
  e->filtered = e->act;
  init_fremdachs_pll_32(&e->filter, e->act, h->tc_cycle_time);
  /* init_delta_pos */
  hxr_pair_add(&ax->pv.p113, d);
  ax->spf.out_pos = ax->lreg.start_val_a = ax->lreg.start_val_b = ax->pv.p113;
  hxr_set_profile(ax, ax->pv.p113, hxr_profile_speed(ax));
  ax->pv.p111 = source(ax);
  init_fifo(ax);
  sgen_reset_modulo_offset(h, ax);
  ax->pv.p172 = e->offset.i;
  /* lreg_delta_position_hxr */
  hxr_pair_add(&l->prev_out, d);
  l->out_offset = hxr_pair_sub(ax->spf.out_pos, l->target);
}

int force_lag_error(HxrInst* h) {
  pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  return 1;
}
void release_lag_error(HxrInst* h) { pmod_write_error_resp(h, HXR_ERR_RANGE, NULL); }

void init_lreg_first(HxrInst* h, AxisData* ax) {
  (void)h;
  /* The stop limit starts at its smallest value, so nearly every lag error stops the axis until
     p98 is written; the warning limit is practically off. */
  ax->pv.p98 = EPS;
  ax->pv.p99 = 1.0e30f;
  ax->pv.p100 = 50.0f;
  ax->pv.p101 = 0.0f;
  ax->pv.p104 = 1.0e30f;
  ax->pv.p105 = 0.0f;
  ax->pv.p197 = 20;
  ax->pv.p1193 = 20;
  ax->pv.p282 = 746;
  hxr_pctrl_source(ax, ax->pv.p230 == 113 ? 113 : 91);
  ax->lreg.n_total = ax->lreg.n_predict = 0;
  ax->lreg.end = 1;
  init_fifo(ax);
}
void hxr_pctrl_init(HxrInst* h, AxisData* ax) { init_lreg_first(h, ax); }

/* ---- parameters ---- */
static void answer(HxrInst* h, uint16_t n) {
  if (n) pmod_write_error_resp(h, n, NULL);
}
void lreg_wr_pos_ctrl_kv(HxrInst* h, const HxrValue* v) {
  const float x = r4(v);
  h->glax->pv.p100 = x > EPS ? x : 0.0f;
  if (x < 0.0f) answer(h, HXR_E_LIMITED);
}
/* The integral share per cycle is cycle time / x: 1 ms and 20 ms give 0.05. Zero or less switches
   the integral off and clears it, so no old sum stays in the output. */
void lreg_wr_pos_ctrl_tn(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const float x = r4(v);
  if (x > EPS) {
    ax->pv.p101 = x;
    ax->lreg.int_factor = h->tc_cycle_time / x;
  } else {
    ax->pv.p101 = 0.0f;
    ax->lreg.integral = 0.0f;
    ax->lreg.int_factor = 0.0f;
    if (x < 0.0f) answer(h, HXR_E_LIMITED);
  }
}
void lreg_wr_pos_ctrl_t_predict(HxrInst* h, const HxrValue* v) { answer(h, set_t_total_t_predict(h, h->glax, 102, r4(v))); }
void lreg_wr_pos_ctrl_t_total(HxrInst* h, const HxrValue* v) { answer(h, set_t_total_t_predict(h, h->glax, 103, r4(v))); }
void lreg_wr_pos_ctrl_p_max(HxrInst* h, const HxrValue* v) {
  const float x = r4(v);
  h->glax->pv.p104 = x < 0.0f ? 0.0f : x;
  if (x < 0.0f) answer(h, HXR_E_LIMITED);
}
void lreg_wr_pos_ctrl_i_max(HxrInst* h, const HxrValue* v) {
  const float x = r4(v);
  h->glax->pv.p105 = x < 0.0f ? 0.0f : x;
  if (x < 0.0f) answer(h, HXR_E_LIMITED);
}
void lreg_wr_axlim_ds_stop(HxrInst* h, const HxrValue* v) {
  const float x = r4(v);
  if (!check_range_fl(h, x, EPS, R4_MAX)) h->glax->pv.p98 = x;
}
void lreg_wr_axlim_ds_warning(HxrInst* h, const HxrValue* v) {
  const float x = r4(v);
  if (!check_range_fl(h, x, EPS, R4_MAX)) h->glax->pv.p99 = x;
}
/* Taken only at rest with the loop off, as another source would make the lag error jump. */
void lreg_wr_pctrl_s_act_parid(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const uint16_t id = (uint16_t)v->slot[0];
  if (check_wr_move_active(h)) return;
  if (ax->ctrl_state != HXR_CS_OFF) return pmod_write_error_resp(h, HXR_ERR_LOOP_ACTIVE, NULL);
  if (id != 113 && id != 91) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  hxr_pctrl_source(ax, id);
  ax->pv.p230 = id;
}
/* The feed-forward of torque and inertia is not part of these axes: only 0 is taken. */
static int only_zero(HxrInst* h, const HxrValue* v) {
  /* The second test lets the bit pattern of -0.0 pass as zero. */
  if (v->slot[0] != 0 && r4(v) != 0.0f) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL), 1;
  return 0;
}
void lreg_wr_ffctrl_kv_torque(HxrInst* h, const HxrValue* v) {
  if (!only_zero(h, v)) h->glax->pv.p24 = 0.0f;
}
void lreg_wr_ffctrl_torque_pos(HxrInst* h, const HxrValue* v) {
  if (!only_zero(h, v)) h->glax->pv.p87 = 0.0f;
}
void lreg_wr_ffctrl_torque_neg(HxrInst* h, const HxrValue* v) {
  if (!only_zero(h, v)) h->glax->pv.p89 = 0.0f;
}
void lreg_wr_ffctrl_inertia(HxrInst* h, const HxrValue* v) {
  if (!only_zero(h, v)) h->glax->pv.p301 = 0.0f;
}
void lreg_wr_ffctrl_torque_load(HxrInst* h, const HxrValue* v) {
  if (!only_zero(h, v)) h->glax->pv.p746 = 0.0f;
}
void lreg_wr_ffctrl_t_filter_a(HxrInst* h, const HxrValue* v) { only_zero(h, v); }
void lreg_wr_ffctrl_inertia_parid(HxrInst* h, const HxrValue* v) {
  if ((v->slot[0] & 0xFFFFu) != 0) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  h->glax->pv.p285 = 0;
}
void lreg_wr_ffctrl_torq_load_parid(HxrInst* h, const HxrValue* v) {
  if ((v->slot[0] & 0xFFFFu) != 0) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  h->glax->pv.p282 = 0;
}

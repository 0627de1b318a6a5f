/* The virtual axis's basis movements and its cam automat's coupling (see hxr_vax.h). A
 * start differs from the real axis's: its only check is a running stop, there are no SW
 * ends (mode 1: none), its limits are the basis parameters per cycle, and it has no
 * in-position wait: the movement ends with the profile. Its automat's errors go to the
 * axis's error FIFO (the virtual axis has none of its own yet). */
#include "hxr_vax.h"
#include "hxr_fifo.h"
#include "hxr_idptr.h"
#include "hxr_profile.h"
#include "hxr_resp.h"
#include "hxr_sgen.h"
#include <float.h>
#include <string.h>

#define EPS SPF_EPS
#define VAX_ACTIVE 0x800000u
#define VAX_TARGET 0x400000u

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
  if (x->move_type == 115 || x->move_type == 168) x->status |= VAX_TARGET;
  ax->vax_state = state_stopped_fct;
}

static AxisData* vax_axis(CamAutomat* a) { return (AxisData*)((char*)a - offsetof(AxisData, aut_v)); }

static void vax_aut_err(CamAutomat* a, uint16_t err, uint32_t info) {
  HxrInst* h = (HxrInst*)a->user;
  if (vax_axis(a)->vax.aut_starting) pmod_write_error_resp(h, err, &info);
  else pmod_write_error_fifo(h, err, &info);
}

static void stop_ramp10(HxrInst* h, AxisData* ax);

/* vax1_cam_abortfct: an error, or the end with the profile following (mode 3), stops with
 * ramp 10; the end with mode 1 stops at once. */
static void vax_aut_end(CamAutomat* a, int reason) {
  HxrInst* h = (HxrInst*)a->user;
  AxisData* ax = vax_axis(a);
  HxrVax* x = &ax->vax;
  a->status = 0;
  a->act = CAMAUT_ACT_NONE;
  if (x->move_type != 502) return;
  if (reason == 1 || x->sw_mode == 3) {
    stop_ramp10(h, ax);
    return;
  }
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
  if (x->move_type != 502 || x->state == 0) return;
  SpfState* s = &x->spf;
  if (x->sw_mode == 3) {
    (void)spf_cycle(s);
  } else {
    const float v_prev = s->out_v;
    const HxrPair p = {a->set_pos.i, a->set_pos.f};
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
      a->set_pos = out;
      x->aut_starting = 1;
      const int refused = init_camaut_start(a, out);
      x->aut_starting = 0;
      if (refused) return;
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
      if (x->state == 1 && x->move_type == 502) stop_ramp10(h, ax);
      return;
    default:
      pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
      return;
  }
}

void hxr_vax_init(HxrInst* h, AxisData* ax) {
  HxrVax* x = &ax->vax;
  memset(x, 0, sizeof *x);
  x->v_pos = x->v_neg = 200000.0f;
  x->a1_pos = x->a2_pos = x->a1_neg = x->a2_neg = 500000.0f;
  ax->pv.p404 = ax->pv.p405 = 200000.0f;
  ax->pv.p406 = ax->pv.p407 = ax->pv.p408 = ax->pv.p409 = 500000.0f;
  x->sw_mode = 1;
  ax->pv.p799 = 1;
  for (uint32_t k = 0; k < 4; ++k) x->stop_ramp[k] = 11;
  SpfState* s = &x->spf;
  s->n = 1;
  s->t_cycle = h->tc_cycle_time;
  s->sw_mode = 1;
  s->sw_end_pos = &no_sw_end_pos, s->sw_end_neg = &no_sw_end_neg;
  s->target_i = &x->abs_target.i, s->target_f = &x->abs_target.f;
  s->v_src = &dummy_r4_zero;
  ax->vax_state = state_stopped_fct;
  CamAutomat* a = &ax->aut_v;
  a->ax_v = x->v_pos, a->ax_a = x->a1_pos;
  init_camaut_first(a);
  sgen_aut_io_init(ax, 1);
  a->msg_mode = 1;
  ax->pv.p1079 = 1;
  a->end = vax_aut_end, a->err = vax_aut_err, a->user = h;
}

/* Starts movement m towards target (position movements) or at speed v per cycle. */
static void vax_start(HxrInst* h, AxisData* ax, uint16_t m, HxrPair target, float v, float b_pos, float b_neg) {
  HxrVax* x = &ax->vax;
  SpfState* s = &x->spf;
  const float t = h->tc_cycle_time, t2 = t * t;
  if (x->state == 0) s->prof_pos = s->out_pos, s->prof_v = s->out_v;
  s->filter_on = 0, s->standstill = 0;
  s->kind = (m == 115 || m == 168) ? SPF_KIND_POS : 169;
  s->command = m;
  s->moving_target = 0;
  s->target_i = &x->abs_target.i, s->target_f = &x->abs_target.f;
  s->sw_mode = 1;
  x->abs_target = target;
  s->target = target;
  s->target_v = v;
  s->set_v = v;
  s->v_lim_pos = x->v_pos * t;
  s->v_lim_neg = -x->v_neg * t;
  s->a_pos = x->a1_pos * t2, s->a_neg = x->a1_neg * t2;
  s->b_pos = s->b_sw_pos = b_pos * t2;
  s->b_neg = s->b_sw_neg = b_neg * t2;
  x->move_type = m;
  x->state = 1;
  x->status = (x->status & ~(VAX_ACTIVE | VAX_TARGET)) | VAX_ACTIVE;
  ax->vax_state = state_active_spf_fct;
  ax->aut_v.status = 0;
  ax->aut_v.act = CAMAUT_ACT_NONE;
}

static void start(HxrInst* h, AxisData* ax, uint16_t m, HxrPair target, float v) {
  if (ax->vax.state == 1 && ax->vax.move_type == 176) return pmod_write_error_resp(h, 5012, NULL);
  vax_start(h, ax, m, target, v, ax->vax.a2_pos, ax->vax.a2_neg);
}

/* init_movement_stop: to standstill with the basis decelerations (d = 0) or with d on
 * all four; nothing unless a movement other than a stop runs; a running automat ends.
 * The virtual profile has no jerk filter, so ramps 10 and 11 stop alike. */
static void movement_stop(HxrInst* h, AxisData* ax, float d) {
  HxrVax* x = &ax->vax;
  if (x->state != 1 || x->move_type == 176) return;
  const float b_pos = d > 0.0f ? d : x->a2_pos, b_neg = d > 0.0f ? d : x->a2_neg;
  vax_start(h, ax, 176, x->abs_target, 0.0f, b_pos, b_neg);
  if (d > 0.0f) {
    const float t2 = h->tc_cycle_time * h->tc_cycle_time;
    x->spf.a_pos = x->spf.a_neg = d * t2;
  }
}
static void stop_ramp10(HxrInst* h, AxisData* ax) { movement_stop(h, ax, 0.0f); }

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
  if (check_range_ui4(h, v->slot[0], 0, 3)) return;
  movement_stop(h, h->glax, 0.0f);
}

void vax1_wr_cmd_move_stop_a2(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const HxrVax* x = &ax->vax;
  float d = r4(v, 0);
  if (!(d >= EPS && d <= FLT_MAX)) d = x->spf.out_v >= 0.0f ? x->a2_pos : x->a2_neg;
  ax->pv.p1066 = d;
  movement_stop(h, ax, d);
}

void vax1_wr_cmd_abs_move(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  ax->pv.p410 = (int32_t)v->slot[0];
  start(h, ax, 115, (HxrPair){(int32_t)v->slot[0], 0.0f}, 0.0f);
}

void vax1_wr_cmd_rel_move(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const HxrVax* x = &ax->vax;
  const int32_t d = (int32_t)v->slot[0];
  ax->pv.p411 = d;
  const int pos_move = x->state == 1 && (x->move_type == 115 || x->move_type == 168);
  const HxrPair base = pos_move ? x->abs_target : (HxrPair){x->spf.out_pos.i, 0.0f};
  start(h, ax, 168, (HxrPair){(int32_t)((uint32_t)base.i + (uint32_t)d), base.f}, 0.0f);
}

void vax1_wr_cmd_pos_move(HxrInst* h, const HxrValue* v) {
  const float x = r4(v, 0);
  if (check_range_fl(h, x, 0.0f, FLT_MAX)) return;
  AxisData* ax = h->glax;
  ax->vax.v_pos = x, ax->pv.p404 = x;
  start(h, ax, 169, ax->vax.abs_target, x * h->tc_cycle_time);
}

void vax1_wr_cmd_neg_move(HxrInst* h, const HxrValue* v) {
  const float x = r4(v, 0);
  if (check_range_fl(h, x, 0.0f, FLT_MAX)) return;
  AxisData* ax = h->glax;
  ax->vax.v_neg = x, ax->pv.p405 = x;
  start(h, ax, 170, ax->vax.abs_target, -x * h->tc_cycle_time);
}

void vax1_wr_basis_move_par(HxrInst* h, const HxrValue* v) {
  const float x = r4(v, 0);
  AxisData* ax = h->glax;
  HxrVax* a = &ax->vax;
  const int speed = v->par_id <= 405;
  if (check_range_fl(h, x, speed ? 0.0f : EPS, FLT_MAX)) return;
  switch (v->par_id) {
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
  vax_start(h, ax, 1009, x->abs_target, 0.0f, d, d);
}

void vax1_wr_cmd_v_set_move(HxrInst* h, const HxrValue* v) {
  (void)v;
  AxisData* ax = h->glax;
  const float s = ax->vax.spf.out_v;
  start(h, ax, s >= 0.0f ? 169 : 170, ax->vax.abs_target, s);
}

void vax1_wr_sgen_sw_end_ignore(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  if (ax->vax.state == 1) return pmod_write_error_resp(h, 1005, NULL);
  if (v->slot[0] != 1 && v->slot[0] != 3) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  ax->vax.sw_mode = (uint8_t)v->slot[0];
  ax->pv.p799 = (uint8_t)v->slot[0];
}

void vax1_wr_cmd_homing(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  HxrVax* x = &ax->vax;
  if (x->state != 0) return pmod_write_error_resp(h, 5018, NULL);
  x->status &= ~VAX_TARGET;
  x->spf.out_pos = x->spf.prof_pos = (HxrPair){(int32_t)v->slot[0], 0.0f};
  x->abs_target = x->spf.out_pos;
}

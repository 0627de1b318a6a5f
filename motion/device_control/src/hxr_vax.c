/* The virtual axis's basis movements (see hxr_vax.h). A start differs from the real
 * axis's: its only check is a running stop, there are no SW ends (mode 1: none), its
 * limits are the basis parameters per cycle, and it has no in-position wait: the
 * movement ends with the profile. */
#include "hxr_vax.h"
#include "hxr_idptr.h"
#include "hxr_profile.h"
#include "hxr_resp.h"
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

void hxr_vax_init(HxrInst* h, AxisData* ax) {
  HxrVax* x = &ax->vax;
  memset(x, 0, sizeof *x);
  x->v_pos = x->v_neg = 200000.0f;
  x->a1_pos = x->a2_pos = x->a1_neg = x->a2_neg = 500000.0f;
  ax->pv.p404 = ax->pv.p405 = 200000.0f;
  ax->pv.p406 = ax->pv.p407 = ax->pv.p408 = ax->pv.p409 = 500000.0f;
  x->sw_mode = 1;
  ax->pv.p799 = 1;
  SpfState* s = &x->spf;
  s->n = 1;
  s->t_cycle = h->tc_cycle_time;
  s->sw_mode = 1;
  s->sw_end_pos = &no_sw_end_pos, s->sw_end_neg = &no_sw_end_neg;
  s->target_i = &x->abs_target.i, s->target_f = &x->abs_target.f;
  s->v_src = &dummy_r4_zero;
  ax->vax_state = state_stopped_fct;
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
}

static void start(HxrInst* h, AxisData* ax, uint16_t m, HxrPair target, float v) {
  vax_start(h, ax, m, target, v, ax->vax.a2_pos, ax->vax.a2_neg);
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
    case 404: a->v_pos = x, ax->pv.p404 = x; break;
    case 405: a->v_neg = x, ax->pv.p405 = x; break;
    case 406: a->a1_pos = x, ax->pv.p406 = x; break;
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

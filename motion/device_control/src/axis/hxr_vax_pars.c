/* The virtual axis's ParIDs beyond its basis movements (see hxr_vax_pars.h). */
#include "hxr_vax_pars.h"
#include "hxr_cycsys.h"
#include "hxr_fifo.h"
#include "hxr_idptr.h"
#include "hxr_profile.h"
#include "hxr_resp.h"
#include "hxr_sequ.h"
#include "hxr_sgen.h"
#include "hxr_vax.h"
#include <string.h>

/* Values written to the virtual axis of h->glax are checked here as raw slots and then stored in
   ax->vax or among the ParID values in ax->pv. Movement commands put their mode or target in place
   and go through vax_start_move or vax_start_abs, which decide whether the start is allowed. The
   period and the event start also hook a function into the axis cycle that works on with the
   stored values. The event start keeps one of the movement handlers together with a prepared
   frame. */
static void answer(HxrInst* h, uint16_t number) { pmod_write_error_resp(h, number, NULL); }

/* ---- cyclic set values ---- */
void vax1_wr_cmd_cyc_abs_move(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  int z, f;
  /* z becomes v_z_mode and f switches the jerk filter: 2 and 260 give the same pair, 3 differs
     from them only by running without the filter. */
  switch ((uint16_t)v->slot[0]) {
    case 1: z = 0, f = 1; break;
    case 2:
    case 260: z = 1, f = 1; break;
    case 3: z = 1, f = 0; break;
    default: return answer(h, HXR_ERR_RANGE);
  }
  /* The mode has to be in place before the start, so it and the target are kept here and put back
     when the start is refused. */
  const uint8_t old = ax->vax.v_z_mode;
  const HxrPair target = ax->vax.abs_target;
  ax->vax.v_z_mode = (uint8_t)z;
  if (!vax_start_move(h, ax, 778, f, ax->vax.a2_pos, ax->vax.a2_neg)) {
    ax->pv.p1418 = ax->vax.abs_target.i;
    return;
  }
  ax->vax.v_z_mode = old;
  ax->vax.abs_target = target;
}

void vax1_wr_cmd_cyc_v_move(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  int f;
  switch ((uint16_t)v->slot[0]) {
    case 2:
    case 260: f = 1; break;
    case 3: f = 0; break;
    default: return answer(h, HXR_ERR_RANGE);
  }
  /* Nothing was changed beforehand, so a refusal, which vax_start_move answers itself, leaves
     nothing to put back. */
  vax_start_move(h, ax, 641, f, ax->vax.a2_pos, ax->vax.a2_neg);
}

void vax1_wr_cyc_abs_move_parid(HxrInst* h, const HxrValue* v) {
  HxrVax* x = &h->glax->vax;
  HxrPosSrc s;
  if (get_intflo_ptr(h, &s, (uint16_t)v->slot[0])) return;
  /* The integer part is later read through an int32_t pointer, so a narrower source cannot be
     taken; s stays local until this is checked. */
  if (s.i.width != HXR_SRC_32) return answer(h, HXR_ERR_RANGE);
  x->cyc_pos_i = (const int32_t*)s.i.p;
  x->cyc_pos_f = s.f;
  /* A running movement reads through its own pointers in spf, so they are switched too; otherwise
     it would follow the old source until the next start. */
  if (x->state == 1 && x->move_type == 778) x->spf.target_i = x->cyc_pos_i, x->spf.target_f = x->cyc_pos_f;
}

void vax1_wr_cyc_v_move_parid(HxrInst* h, const HxrValue* v) {
  HxrVax* x = &h->glax->vax;
  if (get_r4_ptr_rd(h, &x->cyc_v, (uint16_t)v->slot[0])) return;
  if (x->state == 1 && x->move_type == 641) x->spf.v_src = x->cyc_v;
}

/* ---- overrides ---- */
void vax1_wr_v_override(HxrInst* h, const HxrValue* v) {
  /* Only the low 16 bits count, read as signed: 40000 becomes -25536 and is refused as negative.
     The upper limit 20000 is 200 %. */
  const int16_t x = (int16_t)(uint16_t)v->slot[0];
  if (x < 0 || x > 20000) return answer(h, HXR_ERR_RANGE);
  vax_set_v_override(h, h->glax, (uint32_t)x);
}
void vax1_wr_a_override(HxrInst* h, const HxrValue* v) {
  const int16_t x = (int16_t)(uint16_t)v->slot[0];
  if (x < 1 || x > 20000) return answer(h, HXR_ERR_RANGE);
  vax_set_a_override(h, h->glax, (uint32_t)x);
}
/* 782: both, checked together, so that a refused one leaves both unchanged. */
void vax1_wr_override(HxrInst* h, const HxrValue* v) {
  const int16_t s = (int16_t)(uint16_t)v->slot[0], a = (int16_t)(uint16_t)v->slot[1];
  if (s < 0 || s > 20000 || a < 1 || a > 20000) return answer(h, HXR_ERR_RANGE);
  vax_set_v_override(h, h->glax, (uint32_t)s);
  vax_set_a_override(h, h->glax, (uint32_t)a);
}

/* ---- jolt time ---- */
void vax1_wr_axlim_t_jolt(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  float t;
  memcpy(&t, &v->slot[0], 4);
  /* The jolt time may change only while no movement runs. 415 is stored after the filter has
     accepted the value, so it shows the time in use. */
  if (ax->vax.state == 1) return answer(h, 1005);
  if (spf_set_t_jolt(h, &ax->vax.spf, &ax->vax.fifo, t)) return;
  ax->pv.p415 = t;
}

/* ---- period ---- */
void vax1_wr_modulo_period(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const int32_t p = (int32_t)v->slot[0];
  if (check_range_i4(h, p, 1, 1073741824)) return;
  ax->pv.p932 = p;
  enter_cycsysfct(ax, &ax->vax.modulo_el, vax_modulo_offset_fct, NULL);
  /* The offset is computed at once for the new period, which must therefore already be in p932. */
  vax_period_offset(ax);
}

void vax1_wr_modulo_offset(HxrInst* h, const HxrValue* v) { h->glax->pv.p933 = (int32_t)v->slot[0]; }

void vax1_wr_modulo_direction(HxrInst* h, const HxrValue* v) {
  const uint8_t d = (uint8_t)v->slot[0];
  /* The check sees the low byte only: 264 counts as 8, 256 as 0. */
  if (d > 3 && d != 8) return answer(h, HXR_ERR_RANGE);
  h->glax->pv.p934 = d;
}

/* 935: the target within the period from where the movement would stop now. */
void vax1_wr_cmd_modulo_move(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const HxrVax* x = &ax->vax;
  ax->pv.p410 = (int32_t)v->slot[0];
  HxrPair p;
  float s;
  vax_current_pos_v(ax, &p, &s);
  const float t2 = h->tc_cycle_time * h->tc_cycle_time;
  /* The deceleration matching the direction of travel is converted from units/s^2 to units per
     cycle squared: 500000 at a cycle of 1 ms gives 0.5, before the override factor. */
  const float dec = (s >= 0.0f ? x->a2_pos : x->a2_neg) * t2 * x->a_override_f;
  const HxrPair target = sgen_modulo_target(p, s, dec, ax->pv.p932, ax->pv.p933, ax->pv.p934, (int32_t)v->slot[0]);
  vax_start_abs(h, ax, target, 115);
}

/* ---- event start ---- */
void vax1_wr_evmove_mode(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  HxrVax* x = &ax->vax;
  const uint16_t m = (uint16_t)v->slot[0];
  if (m > 3) return answer(h, HXR_ERR_RANGE);
  if (!m) {
    ax->pv.p1026 = 0;
    x->ev_mode = 0;
    delete_cycsysfct(&x->ev_el);
    return;
  }
  enter_cycsysfct(ax, &x->ev_el, vax_evmove_cyc_fct, NULL);
  ax->pv.p1026 = 1;
  x->ev_mode = m;
  /* Arming clears the fired mark and takes the source's present value as the last one, so changes
     count from here on. */
  x->ev_fired = 0;
  const HxrSrc s = {x->ev_src, x->ev_src_width};
  x->ev_last = hxr_src_i32(&s);
}

void vax1_wr_evmove_src(HxrInst* h, const HxrValue* v) {
  HxrVax* x = &h->glax->vax;
  const uint16_t id = (uint16_t)v->slot[0];
  if (v->par_id == 1024) {
    get_r4_ptr_rd(h, &x->ev_v_src, id);
    return;
  }
  /* Pointer and width are taken over together and only after the ParID was accepted; a refused one
     leaves the old source working. */
  HxrSrc s;
  if (get_i4_ptr_rd(h, &s, id)) return;
  if (v->par_id == 1022) x->ev_src = s.p, x->ev_src_width = s.width;
  else x->ev_pos_src = s.p, x->ev_pos_width = s.width;
}

/* 1025: the real axis's command number selects the virtual command. */
void vax1_wr_evmove_wr_cmd(HxrInst* h, const HxrValue* v) {
  HxrVax* x = &h->glax->vax;
  HxrVaxCmdFn fn;
  uint16_t id;
  uint8_t sel = 0;
  switch ((uint16_t)v->slot[0]) {
    case 115: fn = vax1_wr_cmd_abs_move, id = 400; break;
    case 168: fn = vax1_wr_cmd_rel_move, id = 401; break;
    case 169: fn = vax1_wr_cmd_pos_move, id = 402, sel = 1; break;
    case 170: fn = vax1_wr_cmd_neg_move, id = 403, sel = 1; break;
    case 931: fn = vax1_wr_cmd_modulo_move, id = 935; break;
    default: return answer(h, HXR_ERR_RANGE);
  }
  x->ev_cmd = fn;
  x->ev_sel = sel;
  /* Clearing the frame removes what an earlier choice left in its slots; par_id then names the
     virtual command that belongs to fn. */
  memset(&x->ev_frame, 0, sizeof x->ev_frame);
  x->ev_frame.par_id = id;
}

/* ---- messages ---- */
/* 1502: 0 a warning, 1 an error, 2 a stop with the stop-event bit and then the error,
 * each with the command value as its information. */
void vax1_wr_cmd_error(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const uint32_t c = (uint16_t)v->slot[0];
  switch (c) {
    case 0: pmod_write_error_fifo_vax1(h, 36005, &c); break;
    case 1: pmod_write_error_fifo_vax1(h, 4015, &c); break;
    case 2:
      abort_movement_vax1(h, ax);
      pmod_write_error_fifo_vax1(h, 4015, &c);
      break;
    default: answer(h, HXR_ERR_RANGE); break;
  }
}

void pmod_rd_error_rec_vax1(HxrInst* h, const HxrValue* v) {
  /* A request that carries a value leaves the FIFO alone; only one without a value reads from it. */
  if (v) return;
  read_error_fifo(&h->glax->vax.fifo);
}

void vax1_wr_sequ_start(HxrInst* h, const HxrValue* v) { hxr_sequ_start(h, h->glax, &h->glax->vax.runner, v->slot[0]); }

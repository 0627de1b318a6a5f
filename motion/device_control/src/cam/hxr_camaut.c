/* The cam automat's record, start and cycle with the direct changes. Each cycle advances
 * the master (with the additive master), sets the event bits (signals are set from
 * outside; triggers with their latch positions, the master-position records, the cam
 * end, the repetition count, the master going back, the event ParIDs), makes at most one
 * change and computes the slave position. A change keeps what it needs of the old state
 * in the transition context, a local of the cycle, so that automats of different axes
 * never share it; a state with a compensation mode is entered through
 * hxr_camaut_comp.c. */
#include "hxr_camaut.h"
#include "hxr_camaut_comp.h"
#include <math.h>
#include <string.h>

/* The largest step of the set position in one cycle: a quarter of the 32-bit counter. */
#define CAMAUT_STEP_MAX 1073741824.0

static const CamAutIn no_in;
static const CamAutIn* inputs(const CamAutomat* a) { return a->in ? a->in : &no_in; }

static void comp_defaults(const CamAutomat* a, CompGearPar* p) {
  memset(p, 0, sizeof *p);
  p->vmax = a->ax_v, p->vmin = 0.0f;
  p->a1 = p->a2 = a->ax_a;
  p->inv_a1 = a->ax_a > 0.0f ? 1.0f / a->ax_a : 0.0f;
  p->r = 1.0f, p->tj = 0.0f;
  p->x_min = 1, p->y_min = -2147483647, p->y_max = 2147483647;
}

void init_state_para(CamAutomat* a, uint32_t s) {
  CamAutState* st = &a->st[s];
  memset(st, 0, sizeof *st);
  st->cam_idx = s == 0 ? -2 : 0;
  st->chg = CAMAUT_CHG_DIRECT;
  st->trig_sel[0] = st->trig_sel[1] = CAMAUT_TRIG_NONE;
  comp_defaults(a, &st->comp);
  for (uint32_t i = 0; i < CAMAUT_EV_SLOTS; ++i) st->ev.ev[i] = (CamAutEvent){CAMAUT_EV_NONE, CAMAUT_END, 0, 0};
  init_events_of_st(&st->ev);
  for (uint32_t t = 0; t < 2; ++t) {
    CamAutTabEntry* e = &a->tab[t].st[s];
    *e = s == CAMAUT_END ? (CamAutTabEntry){CAMAUT_LEN_BASE, 0, 1, 0, 0} : (CamAutTabEntry){1, 1, 1, 0, 0};
  }
}

void init_glob_para(CamAutomat* a) {
  a->tab[0].vm = a->tab[1].vm = 1.0f;
  a->act_tab = &a->tab[0], a->shadow_tab = &a->tab[1];
  a->pending = 0, a->shadow_old = 0, a->lock = 0, a->started = 0;
  a->start_state = 0, a->act = CAMAUT_ACT_NONE, a->kind = 0, a->bits = 0, a->count = 0, a->status = 0;
  a->cam_index = 0, a->ma_start = 0, a->interval = 16777216, a->rel_start = 0;
  camaut_mpos_init(a->mpos, a->interval);
  a->mpos_cur = 0, a->rel_idx = 1;
  a->msg_mode = a->fmode = a->s_start_mode = 0;
  a->lim_err = 5101;
  a->trig_delay[0] = a->trig_delay[1] = 0;
  a->report = 0xFFFFu, a->in_row = 0;
}

void init_camaut_first(CamAutomat* a) {
  init_glob_para(a);
  for (uint32_t s = 0; s < CAMAUT_STATES; ++s) init_state_para(a, s);
  if (a->snap) *a->snap = (CamAutSnap){{NULL}, 0};
  a->k1 = 1, a->k2 = 0, a->inv_k1 = 1.0f, a->cam = &zero_mod, a->fn = CAMAUT_FN_LINE;
}

void init_camaut_axlim(CamAutomat* a, float v, float acc) {
  a->ax_v = v, a->ax_a = acc;
  if (a->fmode & CAMAUT_FM_KEEP_LIM) return;
  for (uint32_t s = 0; s < CAMAUT_END; ++s) {
    CompGearPar* p = &a->st[s].comp;
    p->vmax = v;
    p->a1 = p->a2 = acc;
    p->inv_a1 = acc > 0.0f ? 1.0f / acc : 0.0f;
    p->r = 1.0f;
  }
}

/* The store's current blocks become the automat's snapshot (in the store's record of it). */
static void take_snapshot(CamAutomat* a) {
  if (!a->snap) return;
  for (uint32_t i = 0; i <= CAM_INDEX_AUT; ++i) a->snap->blk[i] = a->store ? a->store[i] : NULL;
  a->snap->refresh = 0;
}

/* The cam behind a state's slot: a stored index not downloaded, and "none", run the line. */
static const CamProfileData* state_cam(const CamAutomat* a, const CamAutState* st) {
  if (st->cam_idx == -2) return &zero_mod;
  if (st->cam_idx >= 1 && st->cam_idx <= (int16_t)CAM_INDEX_AUT && a->snap && a->snap->blk[st->cam_idx])
    return a->snap->blk[st->cam_idx];
  return &one_mod;
}

static CamPos pos_of(double v) { return camaut_pos_norm(0, v); }
static double val(CamPos p) { return camaut_pos_diff(p, (CamPos){0, 0.0f}); }
static double k_src_val(const CamAutomat* a) { return val(inputs(a)->k_src); }

/* The current slave factor as f32, with the factor source when it is used. */
static float slave_factor(const CamAutomat* a) {
  return a->k_from_src ? (float)((double)a->k2 * k_src_val(a)) : (float)a->k2;
}

/* Factors, cam and lengths of state s from the active table. */
static void load_state(CamAutomat* a, CamAutCtx* c, uint32_t s) {
  CamAutState* st = &a->st[s];
  const CamAutTabEntry* e = &a->act_tab->st[s];
  a->k1 = e->k1 ? e->k1 : 1;
  a->inv_k1 = 1.0f / (float)a->k1;
  a->k2 = e->k2;
  c->y_k2_f = slave_factor(a);
  a->cam = state_cam(a, st);
  a->cam_index = st->cam_idx;
  a->st_ma_len = (double)a->k1 * (double)a->cam->master_period;
  const double sl = (double)a->k2 * (double)a->cam->slave_period;
  a->st_sl_len = pos_of(a->k_from_src ? sl * k_src_val(a) : sl);
  a->d_m = e->comp_x, a->d_s = e->comp_y;
  if (st->rep == 0) st->rep = (uint16_t)e->rep0;
}

static void begin_cam(CamAutomat* a) {
  a->kind = 0;
  a->fn = (a->cam != &one_mod && a->cam != &zero_mod) ? CAMAUT_FN_CAM : CAMAUT_FN_LINE;
  a->seg_len = a->st_ma_len;
  a->seg_sl_len = a->st_sl_len;
}

/* The base state's stand-still segment. */
static void base_segment(CamAutomat* a, CamAutCtx* c) {
  a->seg_len = (a->st[0].ev.used & CAMAUT_EV_CAM_END) ? 0.0 : (double)CAMAUT_LEN_BASE;
  a->seg_sl_len = (CamPos){0, 0.0f};
  a->ma_off = a->master;
  a->k2 = 0, a->k1 = 1, a->inv_k1 = 1.0f, c->y_k2_f = 0.0f;
  a->cam = &zero_mod, a->fn = CAMAUT_FN_LINE, a->kind = 0;
}

static void change_state_to_cam(CamAutomat* a, CamAutCtx* c) {
  const CamAutState* st = &a->st[a->act];
  int backwards = 0;
  if (a->bits & CAMAUT_EV_CAM_END) {
    a->ma_off = camaut_pos_add(a->ma_off, pos_of(c->o_st.ma_len));
    a->sl_off = camaut_pos_add(a->sl_off, c->o_st.sl_len);
    (void)camaut_switch_master(a, c);
  } else if (a->bits & CAMAUT_EV_BACK) {
    (void)camaut_switch_master(a, c);
    backwards = 1;
  } else {
    const CamPos e = camaut_event_pos(a, c);
    const double x = camaut_pos_diff(e, a->ma_off);
    double y = 0.0;
    if (c->o_st.kind == 1)
      y = poly_function_cam(CAM_FMODE_NEG, x, (const CamProfileData*)(const void*)&a->comp);
    else if (c->o_st.index != 0)
      y = (double)c->o_st.y_k2_f * camaut_cam_val(a, c->o_st.cam, x * (double)c->o_st.inv_k1);
    a->ma_off = e;
    a->sl_off = camaut_pos_norm(a->sl_off.i, (double)a->sl_off.f + y);
    (void)camaut_switch_master(a, c);
    backwards = camaut_pos_diff(a->master, a->prev_master) < 0.0 && !(a->fmode & CAMAUT_FM_BACK_START);
  }
  if (backwards && st->lead_in == 0) {
    a->ma_off = camaut_pos_norm(a->ma_off.i, (double)a->ma_off.f - a->st_ma_len);
    a->sl_off = camaut_pos_norm(a->sl_off.i, (double)a->sl_off.f - val(a->st_sl_len));
  }
  begin_cam(a);
  if (st->lead_in > 0) {
    const double f = (double)st->lead_in < a->seg_len ? (double)st->lead_in : a->seg_len;
    a->ma_off = camaut_pos_norm(a->ma_off.i, (double)a->ma_off.f - f);
    a->sl_off = camaut_pos_norm(a->sl_off.i, (double)a->sl_off.f - (double)c->y_k2_f * camaut_cam_val(a, a->cam, f / (double)a->k1));
  }
}

/* The state's cam begins after its compensation. */
static void begin_cam_after_comp(CamAutomat* a) {
  a->ma_off = camaut_pos_add(a->ma_off, pos_of(a->seg_len));
  a->sl_off = camaut_pos_add(a->sl_off, a->seg_sl_len);
  if (a->li_ma || a->li_sl != 0.0f) {
    a->ma_off = camaut_pos_norm(a->ma_off.i - a->li_ma, (double)a->ma_off.f);
    a->sl_off = camaut_pos_norm(a->sl_off.i, (double)a->sl_off.f - (double)a->li_sl);
  }
  a->li_ma = 0, a->li_sl = 0.0f;
  begin_cam(a);
  a->x = camaut_pos_diff(a->master, a->ma_off);
}

/* State 0's master without the additive master: the master of the interval events. */
static CamPos base_master(const CamAutomat* a) {
  const uint32_t e = a->st[0].ma_entry;
  const CamPos* p = e == 0 ? a->master_src : a->msrc[e - 1];
  return p ? *p : (CamPos){0, 0.0f};
}

/* Each master entry in use takes its position as its last one. */
static void take_last_positions(CamAutomat* a) {
  a->mlast[0] = a->ma_use == 0 ? a->master : camaut_entry_master(a, 0);
  for (uint32_t e = 1; e < 4; ++e)
    if (a->mid[e]) a->mlast[e] = e == a->ma_use ? a->master : camaut_entry_master(a, e);
}

static uint32_t trig_value(const CamAutomat* a, uint8_t sel) { return sel < 4 ? inputs(a)->ts[sel] : 0u; }

static void change_state(CamAutomat* a, CamAutCtx* c, const CamAutEvent* ev) {
  const uint32_t old = (uint32_t)a->act;
  const CamProfileData* old_cam = a->cam;
  c->o_st.index = (uint8_t)old;
  c->o_st.type = ev->type;
  c->o_st.ma_len = (double)a->k1 * (double)old_cam->master_period;
  c->o_st.y_k2_f = c->y_k2_f;
  {
    const double sl = (double)a->k2 * (double)old_cam->slave_period;
    c->o_st.sl_len = pos_of(a->k_from_src ? sl * k_src_val(a) : sl);
  }
  c->o_st.inv_k1 = a->inv_k1;
  c->o_st.kind = (uint8_t)a->kind;
  c->o_st.cam = old_cam;
  c->o_st.seg_len = a->seg_len;
  c->o_st.seg_sl_len = a->seg_sl_len;
  a->act = ev->next;
  if (a->pending && a->lock == 0 && (a->pending == 1 || ev->action == 1)) {
    CamAutParTable* t = a->act_tab;
    a->act_tab = a->shadow_tab, a->shadow_tab = t;
    a->pending = 0, a->shadow_old = 1;
  }
  if (a->snap && a->snap->refresh) take_snapshot(a);
  load_state(a, c, (uint32_t)a->act);
  if (a->act == 0 || a->act == CAMAUT_END || a->st[a->act].chg == CAMAUT_CHG_DIRECT) change_state_to_cam(a, c);
  else camaut_comp_change(a, c);
  if (a->act == 0) {
    if (a->s_start_mode == 0) a->base = calc_x_offs(base_master(a), a->ma_start, a->interval, inputs(a)->add_ma), a->mpos_cur = 0;
    base_segment(a, c);
  }
  for (uint32_t t = 0; t < 2; ++t)
    if (a->st[a->act].trig_sel[t] != a->st[old].trig_sel[t]) a->trig_last[t] = trig_value(a, a->st[a->act].trig_sel[t]);
  a->bits = camaut_ev_after_change(a->bits, ev->type, a->st[old].ev.and_mask);
  ++a->count;
  a->x = camaut_pos_diff(a->master, a->ma_off);
  if (a->act == CAMAUT_END) {
    a->status = 0;
    if (a->end) a->end(a, 0);
  }
}

/* The sources' last values, so that only later changes are events. */
static void take_source_snapshots(CamAutomat* a) {
  const CamAutIn* in = inputs(a);
  const CamAutState* st = &a->st[a->act < (int32_t)CAMAUT_STATES ? a->act : 0];
  for (uint32_t t = 0; t < 2; ++t) a->trig_last[t] = trig_value(a, st->trig_sel[t]);
  a->sl_latch_last = in->sl_latch;
  for (uint32_t i = 0; i < 4; ++i) a->ev_last[i] = in->evpar[i];
}

int init_camaut_start(CamAutomat* a, CamPos set_pos) {
  CamAutCtx c;
  memset(&c, 0, sizeof c);
  const CamAutIn* in = inputs(a);
  if (a->rel_start < 0) {
    const uint8_t m = a->st[a->start_state].chg;
    if (a->start_state == 0 || (m != CAMAUT_CHG_ONL_V && m != CAMAUT_CHG_MASL_ABS)) {
      a->report = 0xFFFFu;
      if (a->err) a->err(a, 5301, 510);
      return 1;
    }
  }
  take_snapshot(a);
  for (uint32_t s = 0; s < CAMAUT_STATES; ++s) a->st[s].rep = 0;
  a->act = a->start_state;
  a->ma_use = a->st[a->act].ma_entry;
  a->master = a->prev_master = camaut_entry_master(a, a->ma_use);
  take_last_positions(a);
  a->set_pos = a->sl_pos = set_pos;
  a->add_sl_start = in->add_sl;
  a->sl_off = camaut_pos_norm((int32_t)((uint32_t)set_pos.i - (uint32_t)in->add_sl.i), (double)set_pos.f - (double)in->add_sl.f);
  a->sl_pos = a->sl_off;
  a->base = calc_x_offs(base_master(a), a->ma_start, a->interval, in->add_ma);
  a->mpos_cur = 0;
  a->st[0].rep = (uint16_t)a->act_tab->st[0].rep0;
  a->li_ma = 0, a->li_sl = 0.0f;
  a->report = 0xFFFFu;
  base_segment(a, &c);
  if (a->act != 0) {
    load_state(a, &c, (uint32_t)a->act);
    if (a->rel_start < 0) {
      (void)camaut_comp_start(a, &c);
    } else {
      begin_cam(a);
      const double t = (double)a->rel_start < a->st_ma_len ? (double)a->rel_start : a->st_ma_len;
      a->ma_off = camaut_pos_norm(a->master.i, (double)a->master.f - t);
      a->sl_off = camaut_pos_norm(a->sl_off.i, (double)a->sl_off.f - (double)c.y_k2_f * camaut_cam_val(a, a->cam, t / (double)a->k1));
    }
  }
  take_source_snapshots(a);
  a->bits &= CAMAUT_EV_SIGNALS;
  a->in_row = 0, a->count = 0, a->started = 1, a->status = 3;
  a->x = camaut_pos_diff(a->master, a->ma_off);
  a->x_f = (float)a->x;
  return 0;
}

void init_camaut_restart(CamAutomat* a, CamPos out_pos) {
  const double d = camaut_pos_diff(out_pos, a->set_pos);
  a->sl_off = camaut_pos_norm(a->sl_off.i, (double)a->sl_off.f + d);
  a->sl_pos = camaut_pos_norm(a->sl_pos.i, (double)a->sl_pos.f + d);
  a->set_pos = out_pos;
  a->report = 0xFFFFu, a->in_row = 0;
}

static uint32_t and_mask_now(const CamAutomat* a) {
  return a->act >= 0 && a->act < (int32_t)CAMAUT_STATES ? a->st[a->act].ev.and_mask : 0xFFFFFFFFu;
}
void camaut_set_signals(CamAutomat* a, uint32_t mask) { a->bits = camaut_ev_set(a->bits, mask & CAMAUT_EV_SIGNALS, and_mask_now(a)); }
void camaut_reset_signals(CamAutomat* a, uint32_t mask) { a->bits = camaut_ev_reset_signals(a->bits, mask, and_mask_now(a)); }

static void end_with_error(CamAutomat* a, uint16_t err, uint16_t bit) {
  camaut_write_error_once(a, err, bit);
  if (a->end) a->end(a, 1);
}

/* Triggers: a new time stamp sets the trigger's bit and extrapolates the master and the
 * slave latch to the stamp plus its delay. */
static uint32_t trigger_events(CamAutomat* a, const CamAutState* st) {
  const CamAutIn* in = inputs(a);
  uint32_t bits = 0;
  for (uint32_t t = 0; t < 2; ++t) {
    const uint32_t v = trig_value(a, st->trig_sel[t]);
    if (v == a->trig_last[t]) continue;
    a->trig_last[t] = v;
    bits |= t == 0 ? CAMAUT_EV_TRIG1 : CAMAUT_EV_TRIG2;
    a->ma_latch[t] = camaut_latch_extrapolate(a->master.i, a->prev_master.i, (int32_t)v, a->trig_delay[t], (int32_t)in->now_us, in->cycle_us);
    a->sl_latch[t] = camaut_latch_extrapolate(in->sl_latch, a->sl_latch_last, (int32_t)v, a->trig_delay[t], (int32_t)in->now_us, in->cycle_us);
  }
  a->sl_latch_last = in->sl_latch;
  return bits;
}

/* Event ParIDs: a change from 0 to another value sets the watcher's bit and records the
 * master position. */
static uint32_t watcher_events(CamAutomat* a) {
  const CamAutIn* in = inputs(a);
  uint32_t bits = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    if (!in->evpar_on[i]) continue;
    const int32_t v = in->evpar[i];
    if (a->ev_last[i] == 0 && v != 0) bits |= CAMAUT_EV_PAR1 << i, a->ev_master[i] = a->master;
    a->ev_last[i] = v;
  }
  return bits;
}

void camaut_cycle(CamAutomat* a) {
  if (a->act < 0 || a->act >= (int32_t)CAMAUT_END) return;
  CamAutCtx c;
  memset(&c, 0, sizeof c);
  const CamAutIn* in = inputs(a);
  const int32_t* ep = a->ma_use == 0 ? a->master_err : a->merr[a->ma_use - 1];
  const int32_t e = ep ? *ep : 0;
  if (e) {
    if (e == 1) end_with_error(a, 5111, CAMAUT_REP_5111);
    else end_with_error(a, 5110, CAMAUT_REP_5110);
    return;
  }
  a->prev_master = a->master;
  a->master = camaut_entry_master(a, a->ma_use);
  c.y_k2_f = slave_factor(a);
  CamAutState* st = &a->st[a->act];
  uint32_t set = trigger_events(a, st) | watcher_events(a);
  const CamPos m0 = a->st[0].ma_entry == a->ma_use ? a->master : camaut_entry_master(a, a->st[0].ma_entry);
  set |= camaut_mpos_step(a->mpos, &a->mpos_cur, camaut_pos_diff(m0, a->base), &a->base.i);
  if (set) a->bits = camaut_ev_set(a->bits, set, st->ev.and_mask);

  CamAutSeg s = {camaut_pos_diff(a->master, a->ma_off), a->seg_len, (uint8_t)a->kind, (uint8_t)a->act,
                 st->ev.used, a->fmode, a->in_row, st->rep, 0};
  const int r = camaut_seg_check(&s);
  if (r == CAMAUT_SEG_TOO_MANY) {
    end_with_error(a, 5102, CAMAUT_REP_5102);
    return;
  }
  a->in_row = s.in_row, st->rep = s.rep, a->x = s.x;
  if (r == CAMAUT_SEG_BASE_NEXT) {
    a->ma_off = camaut_pos_add(a->ma_off, pos_of(a->seg_len));
    a->x = camaut_pos_diff(a->master, a->ma_off);
  } else if (r == CAMAUT_SEG_CAM_BEGIN) {
    begin_cam_after_comp(a);
  }
  if (s.bits) a->bits = camaut_ev_set(a->bits, s.bits, st->ev.and_mask);

  const int slot = camaut_ev_fire(&st->ev, a->bits, a->started);
  if (slot >= 0) {
    const CamAutEvent ev = st->ev.ev[slot];
    if (a->fn == CAMAUT_FN_ONL_V) a->seg_len = a->x;
    const CamPos before = a->sl_pos;
    change_state(a, &c, &ev);
    if (a->act == CAMAUT_END) return;
    if (c.comp_failed) {
      /* the change's compensation could not be computed (its limit error is reported):
       * nothing of it runs, the set position holds and the coupling ends */
      a->sl_pos = before;
      end_with_error(a, 5110, CAMAUT_REP_5110);
      return;
    }
  } else if ((s.bits & CAMAUT_EV_CAM_END) && a->kind == 0 && a->x >= a->seg_len) {
    /* a cam whose end no event takes repeats from its end (a periodic cam, the line of a
     * gear); a period shorter than the master's travel ends in 5102 above */
    a->ma_off = camaut_pos_add(a->ma_off, pos_of(a->seg_len));
    a->sl_off = camaut_pos_add(a->sl_off, a->seg_sl_len);
    a->x = camaut_pos_diff(a->master, a->ma_off);
    a->bits &= ~CAMAUT_EV_CAM_END;
  }
  const CamPos held = a->sl_pos;
  switch (a->fn) {
    case CAMAUT_FN_LINE: a->sl_pos = cyc_linear_function(a->fmode, a->x, a->sl_off, c.y_k2_f, a->k1); break;
    case CAMAUT_FN_CAM: a->sl_pos = cyc_cam_function(a->fmode, a->x, a->sl_off, c.y_k2_f, a->k1, a->cam); break;
    default: a->sl_pos = camaut_comp_cycle(a, &c); break;
  }
  const CamPos next = camaut_pos_add(a->sl_pos, in->add_sl);
  if (!(next.f == next.f) || !(fabs(camaut_pos_diff(next, a->set_pos)) < CAMAUT_STEP_MAX)) {
    /* a set position that is no number (a cam or a compensation that overflows, a source
     * that is none), or a step of a quarter of the 32-bit counter or more in one cycle (a
     * product or a source that wrapped the counter: no motion moves that far), is never
     * handed on: the last one holds and the coupling ends */
    a->sl_pos = held;
    end_with_error(a, 5110, CAMAUT_REP_5110);
    return;
  }
  a->set_pos = next;
  a->x_f = (float)a->x;
  take_last_positions(a);
  a->started = 0;
}

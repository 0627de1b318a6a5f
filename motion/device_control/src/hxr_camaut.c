/* The cam automat's record, start and cycle with the direct changes. Each cycle advances
 * the master, sets the event bits (signals are set from outside, the master-position
 * records, the cam end, the repetition count, the master going back), makes at most one
 * change and computes the slave position. A change keeps what it needs of the old state
 * in the transition context, a local of the cycle, so that automats of different axes
 * never share it. Triggers, event ParIDs, master switching, the slave factor from a
 * ParID and the compensation gears are not taken by this automat yet. */
#include "hxr_camaut.h"
#include <string.h>

/* Report bits of the errors reported once. */
#define REP_5110 4u
#define REP_5111 8u
#define REP_5102 16u

/* A suppressed error keeps its report bit: with status bit 1 and msg_mode bit 0 both clear it
   returns before the bit is consumed, so the error can still be reported later. Start and restart
   set all the bits again. */
static void write_error_once(CamAutomat* a, uint16_t err, uint16_t bit) {
  if (!(a->report & bit)) return;
  if (!(a->status & 2u) && !(a->msg_mode & 1u)) return;
  a->report &= (uint16_t)~bit;
  if (a->err) a->err(a, err, (uint32_t)a->act);
}

/* State 0 gets index -2, which state_cam turns into zero_mod; the others get 0, which runs as
   one_mod. Both tables are filled, so a table switch never brings in an unset entry. The caller
   keeps s below CAMAUT_STATES. */
void init_state_para(CamAutomat* a, uint32_t s) {
  CamAutState* st = &a->st[s];
  memset(st, 0, sizeof *st);
  st->cam_idx = s == 0 ? -2 : 0;
  st->chg = CAMAUT_CHG_DIRECT;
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
  a->pending = 0, a->shadow_old = 0, a->lock = 0, a->refresh = 0, a->started = 0;
  a->start_state = 0, a->act = CAMAUT_ACT_NONE, a->kind = 0, a->bits = 0, a->count = 0, a->status = 0;
  a->cam_index = 0, a->ma_start = 0, a->interval = 16777216, a->rel_start = 0;
  camaut_mpos_init(a->mpos, a->interval);
  a->mpos_cur = 0;
  a->msg_mode = a->fmode = a->s_start_mode = 0;
  a->report = 0xFFFFu, a->in_row = 0;
}

void init_camaut_first(CamAutomat* a) {
  init_glob_para(a);
  for (uint32_t s = 0; s < CAMAUT_STATES; ++s) init_state_para(a, s);
  for (uint32_t i = 0; i <= CAM_INDEX_AUT; ++i) a->snap[i] = NULL;
  a->k1 = 1, a->k2 = 0, a->inv_k1 = 1.0f, a->cam = &zero_mod, a->cyc_cam = 0;
}

/* The automat reads cams from these copied pointers, so a block newly made current in the store is
   not used before the next state change or start. Without a store every entry is NULL and stored
   indices fall back to one_mod. */
static void take_snapshot(CamAutomat* a) {
  for (uint32_t i = 0; i <= CAM_INDEX_AUT; ++i) a->snap[i] = a->store ? a->store[i] : NULL;
  a->refresh = 0;
}

/* The cam behind a state's slot: a stored index not downloaded, and "none", run the line. */
static const CamProfileData* state_cam(const CamAutomat* a, const CamAutState* st) {
  if (st->cam_idx == -2) return &zero_mod;
  if (st->cam_idx >= 1 && st->cam_idx <= (int16_t)CAM_INDEX_AUT && a->snap[st->cam_idx]) return a->snap[st->cam_idx];
  return &one_mod;
}

static CamPos pos_of(double v) { return camaut_pos_norm(0, v); }
static double val(CamPos p) { return camaut_pos_diff(p, (CamPos){0, 0.0f}); }

/* Factors, cam and lengths of state s from the active table. */
static void load_state(CamAutomat* a, CamAutCtx* c, uint32_t s) {
  CamAutState* st = &a->st[s];
  const CamAutTabEntry* e = &a->act_tab->st[s];
  /* A master factor of 0 counts as 1, which keeps the division below valid. */
  a->k1 = e->k1 ? e->k1 : 1;
  a->inv_k1 = 1.0f / (float)a->k1;
  a->k2 = e->k2;
  c->y_k2_f = (float)a->k2;
  a->cam = state_cam(a, st);
  a->cam_index = st->cam_idx;
  a->st_ma_len = (double)a->k1 * (double)a->cam->master_period;
  a->st_sl_len = pos_of((double)a->k2 * (double)a->cam->slave_period);
  /* Only a counter at 0 is reloaded; a state entered again with repetitions left goes on counting
     from there. */
  if (st->rep == 0) st->rep = (uint16_t)e->rep0;
}

static void begin_cam(CamAutomat* a) {
  a->kind = 0;
  /* The two built-in cams are recognised by address; they run through the linear function at the
     end of the cycle, not the polynomial one. */
  a->cyc_cam = a->cam != &one_mod && a->cam != &zero_mod;
  a->seg_len = a->st_ma_len;
  a->seg_sl_len = a->st_sl_len;
}

/* The base state's stand-still segment. */
static void base_segment(CamAutomat* a, CamAutCtx* c) {
  /* A base state that reacts to the cam end gets a segment of length 0 instead of the long
     stand-still. */
  a->seg_len = (a->st[0].ev.used & CAMAUT_EV_CAM_END) ? 0.0 : (double)CAMAUT_LEN_BASE;
  a->seg_sl_len = (CamPos){0, 0.0f};
  a->ma_off = a->master;
  a->k2 = 0, a->k1 = 1, a->inv_k1 = 1.0f, c->y_k2_f = 0.0f;
  a->cam = &zero_mod, a->cyc_cam = 0, a->kind = 0;
}

static double cam_value(const CamAutomat* a, const CamProfileData* cam, double u) {
  if (cam == &one_mod || cam == &zero_mod) return (u < 0.0 && !(a->fmode & CAM_FMODE_NEG)) ? 0.0 : u;
  return poly_function(a->fmode, u, cam);
}

/* Expects load_state to have run: the automat's fields describe the new state, c->o_st the old
   one. At a cam end the offsets advance by the whole old cam, so overshoot is kept: offset 1000,
   length 500 and master 1503 give offset 1500 and x = 3. */
static void change_state_to_cam(CamAutomat* a, CamAutCtx* c, const CamProfileData* old_cam) {
  const CamAutState* st = &a->st[a->act];
  int backwards = 0;
  if (a->bits & CAMAUT_EV_CAM_END) {
    a->ma_off = camaut_pos_add(a->ma_off, pos_of(c->o_st.ma_len));
    a->sl_off = camaut_pos_add(a->sl_off, c->o_st.sl_len);
  } else if (a->bits & CAMAUT_EV_BACK) {
    backwards = 1;
  } else {
    CamAutLatchIn in;
    memset(&in, 0, sizeof in);
    in.type = c->o_st.type, in.and_mask = a->st[c->o_st.index].ev.and_mask, in.base = a->base;
    for (uint32_t i = 0; i < 4; ++i) in.rel_pos[i] = a->mpos[i + 1].pos;
    in.s0_master_in_use = 1, in.master = a->master;
    const CamPos e = get_ma_latchpos(&in);
    double y = 0.0;
    /* The slave offset moves to where the old cam stood at the latched position. State 0 held the
       slave still, so y stays 0. */
    if (c->o_st.index != 0)
      y = (double)c->o_st.y_k2_f * cam_value(a, old_cam, camaut_pos_diff(e, a->ma_off) * (double)c->o_st.inv_k1);
    a->ma_off = e;
    a->sl_off = camaut_pos_norm(a->sl_off.i, (double)a->sl_off.f + y);
    backwards = camaut_pos_diff(a->master, a->prev_master) < 0.0 && !(a->fmode & 4u);
  }
  /* With the master going back the new cam is laid to end at the changeover: changeover 1000 and
     length 400 give offset 600, so the master enters at 400 and runs down. */
  if (backwards && st->lead_in == 0) {
    a->ma_off = camaut_pos_norm(a->ma_off.i, (double)a->ma_off.f - a->st_ma_len);
    a->sl_off = camaut_pos_norm(a->sl_off.i, (double)a->sl_off.f - val(a->st_sl_len));
  }
  begin_cam(a);
  /* The cam starts before the changeover by the lead-in, at most one segment, and the slave offset
     drops by the value already reached, which avoids a jump. Lead-in 100 with k1 = 2 evaluates the
     cam at 50; a value of 20 with k2 = 3 lowers the offset by 60. */
  if (st->lead_in > 0) {
    const double f = (double)st->lead_in < a->seg_len ? (double)st->lead_in : a->seg_len;
    a->ma_off = camaut_pos_norm(a->ma_off.i, (double)a->ma_off.f - f);
    a->sl_off = camaut_pos_norm(a->sl_off.i, (double)a->sl_off.f - (double)c->y_k2_f * cam_value(a, a->cam, f / (double)a->k1));
  }
}

static void change_state(CamAutomat* a, CamAutCtx* c, const CamAutEvent* ev) {
  const uint32_t old = (uint32_t)a->act;
  const CamProfileData* old_cam = a->cam;
  /* The old state is saved first because load_state overwrites factors and cam. */
  c->o_st.index = (uint8_t)old;
  c->o_st.type = ev->type;
  c->o_st.ma_len = (double)a->k1 * (double)old_cam->master_period;
  c->o_st.y_k2_f = c->y_k2_f;
  c->o_st.sl_len = pos_of((double)a->k2 * (double)old_cam->slave_period);
  c->o_st.inv_k1 = a->inv_k1;
  a->act = ev->next;
  /* The table switch must precede load_state, which reads the active table. Pending 1 switches at
     the next change, 2 waits for an event with action 1, and a nonzero lock defers both. */
  if (a->pending && a->lock == 0 && (a->pending == 1 || ev->action == 1)) {
    CamAutParTable* t = a->act_tab;
    a->act_tab = a->shadow_tab, a->shadow_tab = t;
    a->pending = 0, a->shadow_old = 1;
  }
  if (a->refresh) take_snapshot(a);
  load_state(a, c, (uint32_t)a->act);
  change_state_to_cam(a, c, old_cam);
  /* base_segment comes last, since it replaces the factors, cam and master offset just set; the
     slave offset survives and is where the slave stands. */
  if (a->act == 0) {
    if (a->s_start_mode == 0) a->base = calc_x_offs(a->master, a->ma_start, a->interval, (CamPos){0, 0.0f}), a->mpos_cur = 0;
    base_segment(a, c);
  }
  /* The mask is that of the state being left; a->act already names the new one. */
  a->bits = camaut_ev_after_change(a->bits, ev->type, a->st[old].ev.and_mask);
  ++a->count;
  a->x = camaut_pos_diff(a->master, a->ma_off);
  if (a->act == CAMAUT_END) {
    a->status = 0;
    if (a->end) a->end(a, 0);
  }
}

static int chg_supported(const CamAutomat* a) {
  for (uint32_t s = 0; s < CAMAUT_END; ++s)
    if (a->st[s].chg != CAMAUT_CHG_DIRECT) return 0;
  return 1;
}

/* A refusal happens before anything but the report bits is touched. One state with another change
   function is enough, even if it would never be reached. */
int init_camaut_start(CamAutomat* a, CamPos set_pos) {
  if (a->rel_start < 0 || !chg_supported(a)) {
    /* The start with a compensation needs the compensation gears' change functions. */
    a->report = 0xFFFFu;
    if (a->err) a->err(a, 5301, 510);
    return 1;
  }
  CamAutCtx c;
  memset(&c, 0, sizeof c);
  take_snapshot(a);
  /* Zeroed counters make load_state take the initial counts from the table; state 0 gets its count
     separately below, as base_segment does not load it. */
  for (uint32_t s = 0; s < CAMAUT_STATES; ++s) a->st[s].rep = 0;
  a->act = a->start_state;
  a->master = a->prev_master = *a->master_src;
  a->set_pos = a->sl_pos = set_pos;
  a->sl_off = set_pos;
  a->base = calc_x_offs(a->master, a->ma_start, a->interval, (CamPos){0, 0.0f});
  a->mpos_cur = 0;
  a->st[0].rep = (uint16_t)a->act_tab->st[0].rep0;
  base_segment(a, &c);
  if (a->act != 0) {
    load_state(a, &c, (uint32_t)a->act);
    begin_cam(a);
    /* The automat starts as if already t into the cam: master 5000 and rel_start 250 give offset
       4750. The slave offset drops by the cam value there, so the output begins at set_pos. */
    const double t = (double)a->rel_start < a->st_ma_len ? (double)a->rel_start : a->st_ma_len;
    a->ma_off = camaut_pos_norm(a->master.i, (double)a->master.f - t);
    a->sl_off = camaut_pos_norm(a->sl_off.i, (double)a->sl_off.f - (double)c.y_k2_f * cam_value(a, a->cam, t / (double)a->k1));
  }
  a->report = 0xFFFFu;
  /* Signals set before the start stay effective; other event bits are dropped. */
  a->bits &= CAMAUT_EV_SIGNALS;
  a->in_row = 0, a->count = 0, a->started = 1, a->status = 3, a->kind = 0;
  a->x = camaut_pos_diff(a->master, a->ma_off);
  return 0;
}

void init_camaut_restart(CamAutomat* a, CamPos out_pos) {
  /* Shifts the slave offset by the gap between output and last set position: set 100, output 130,
     offset 40 becomes 70. The unsigned subtraction lets integer positions wrap. */
  a->sl_off = camaut_pos_norm(a->sl_off.i + (int32_t)((uint32_t)out_pos.i - (uint32_t)a->set_pos.i),
                              (double)a->sl_off.f + (double)out_pos.f - (double)a->set_pos.f);
  a->set_pos = out_pos;
  a->report = 0xFFFFu, a->in_row = 0;
}

void camaut_set_signals(CamAutomat* a, uint32_t mask) {
  const uint32_t am = a->act >= 0 && a->act < (int32_t)CAMAUT_STATES ? a->st[a->act].ev.and_mask : 0xFFFFFFFFu;
  a->bits = camaut_ev_set(a->bits, mask & CAMAUT_EV_SIGNALS, am);
}
void camaut_reset_signals(CamAutomat* a, uint32_t mask) {
  const uint32_t am = a->act >= 0 && a->act < (int32_t)CAMAUT_STATES ? a->st[a->act].ev.and_mask : 0xFFFFFFFFu;
  a->bits = camaut_ev_reset_signals(a->bits, mask, am);
}

/* The report comes once, but the end callback runs at each call; act and status stay unchanged. */
static void end_with_error(CamAutomat* a, uint16_t err, uint16_t bit) {
  write_error_once(a, err, bit);
  if (a->end) a->end(a, 1);
}

void camaut_cycle(CamAutomat* a) {
  if (a->act < 0 || a->act >= (int32_t)CAMAUT_END) return;
  CamAutCtx c;
  memset(&c, 0, sizeof c);
  const int32_t e = a->master_err ? *a->master_err : 0;
  if (e) {
    if (e == 1) end_with_error(a, 5111, REP_5111);
    else end_with_error(a, 5110, REP_5110);
    return;
  }
  a->prev_master = a->master;
  a->master = *a->master_src;
  c.y_k2_f = (float)a->k2;
  CamAutState* st = &a->st[a->act];
  const uint32_t bit = camaut_mpos_step(a->mpos, &a->mpos_cur, camaut_pos_diff(a->master, a->base), &a->base.i);
  if (bit) a->bits = camaut_ev_set(a->bits, bit, st->ev.and_mask);

  /* The check works on a copy, so after too many changes in a row the stored counters keep their
     old values. */
  CamAutSeg s = {camaut_pos_diff(a->master, a->ma_off), a->seg_len, (uint8_t)a->kind, (uint8_t)a->act,
                 st->ev.used, a->fmode, a->in_row, st->rep, 0};
  const int r = camaut_seg_check(&s);
  if (r == CAMAUT_SEG_TOO_MANY) {
    end_with_error(a, 5102, REP_5102);
    return;
  }
  a->in_row = s.in_row, st->rep = s.rep, a->x = s.x;
  if (r == CAMAUT_SEG_BASE_NEXT) {
    /* Moves the master offset on by one segment, keeping x small during a long stand-still. */
    a->ma_off = camaut_pos_add(a->ma_off, pos_of(a->seg_len));
    a->x = camaut_pos_diff(a->master, a->ma_off);
  }
  if (s.bits) a->bits = camaut_ev_set(a->bits, s.bits, st->ev.and_mask);

  const int slot = camaut_ev_fire(&st->ev, a->bits, a->started);
  if (slot >= 0) {
    const CamAutEvent ev = st->ev.ev[slot];
    change_state(a, &c, &ev);
    if (a->act == CAMAUT_END) return;
  }
  /* After a change, x, factors and cam are already the new state's, so the same cycle outputs its
     first value. */
  a->sl_pos = a->cyc_cam ? cyc_cam_function(a->fmode, a->x, a->sl_off, c.y_k2_f, a->k1, a->cam)
                         : cyc_linear_function(a->fmode, a->x, a->sl_off, c.y_k2_f, a->k1);
  a->set_pos = a->sl_pos;
  a->started = 0;
}

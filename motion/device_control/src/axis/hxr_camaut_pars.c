/* The real axis's cam automat ParID handlers (see hxr_camaut_pars.h). A table value is
 * written into the shadow table only while the online change lock is set, else into
 * both tables, so that a change made under the lock takes effect at one state change. */
#include "hxr_camaut_pars.h"
#include "hxr_camaut.h"
#include "hxr_idptr.h"
#include "hxr_msg.h"
#include "hxr_resp.h"
#include "hxr_sgen.h"
#include <float.h>
#include <string.h>

/* Handles writes to the cam automat's parameters: a handler takes the value from v->slot[0],
   checks it, enters it into the automat and mirrors it in a plain value of pv. The helper aut()
   picks the automat, the real one unless aut_wr_vax has set aut_sel for the length of a call, so
   one set of handlers serves both axes. State and event parameters act on the record that p507 and
   p508 select, so the selection must be written first. Range checks come before the first store,
   so a value refused by them changes nothing. */
#define EPS SPF_EPS

static void answer(HxrInst* h, uint16_t number) { pmod_write_error_resp(h, number, NULL); }
static void answer_info(HxrInst* h, uint16_t number, uint32_t info) { pmod_write_error_resp(h, number, &info); }
/* The automat a handler serves: the virtual axis's while a "VAX" ParID is handled. */
static CamAutomat* aut(HxrInst* h) { return h->glax->aut_sel ? &h->glax->aut_v : &h->glax->aut; }
static int32_t i4(const HxrValue* v) { return (int32_t)v->slot[0]; }
/* The index needs no check here because aut_wr_edit_state admits only values below CAMAUT_END;
   aut_wr_edit_event bounds p508 in the same way. */
static CamAutState* edited(HxrInst* h) { return &aut(h)->st[h->glax->pv.p507]; }
static CamAutEvent* edited_ev(HxrInst* h) { return &edited(h)->ev.ev[h->glax->pv.p508]; }
/* The tables a table value goes into: the shadow only while the lock is set. */
static uint32_t tables(CamAutomat* a, CamAutParTable* out[2]) {
  /* Under the lock only out[0] is filled, so callers must loop to the returned count and never
     touch out[1] on their own. */
  if (a->lock) return out[0] = a->shadow_tab, 1u;
  out[0] = a->act_tab, out[1] = a->shadow_tab;
  return 2u;
}
static void tab_entries(HxrInst* h, CamAutTabEntry* out[2], uint32_t* n) {
  CamAutParTable* t[2];
  *n = tables(aut(h), t);
  for (uint32_t k = 0; k < *n; ++k) out[k] = &t[k]->st[h->glax->pv.p507];
}
static float r4v(const HxrValue* v) {
  /* The slot carries the REAL's bit pattern, so the bytes are copied; a cast would convert the
     integer's value instead. */
  float x;
  memcpy(&x, &v->slot[0], 4);
  return x;
}
/* Refused with 5302 while the automat drives the axis. */
static int active(HxrInst* h) {
  if (!(aut(h)->status & 2u)) return 0;
  answer(h, 5302);
  return 1;
}

void aut_wr_cmd(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  /* Only the low 16 bits form the command. 260 and 273 both start the automat and differ in the
     last argument. */
  switch ((uint16_t)v->slot[0]) {
    case 260: sgen_aut_start(h, ax, 0); break;
    case 273: sgen_aut_start(h, ax, 1); break;
    case 261: sgen_aut_stop(h, ax); break;
    default: answer(h, HXR_ERR_RANGE); break;
  }
}

void aut_wr_master(HxrInst* h, const HxrValue* v) {
  /* A nonzero result means that the master was not bound, and p503 then keeps the previous one. */
  if (sgen_aut_bind_master(h, h->glax, (uint16_t)v->slot[0])) return;
  h->glax->pv.p503 = (uint16_t)v->slot[0];
}

void aut_wr_start_state(HxrInst* h, const HxrValue* v) {
  if (check_range_ui4(h, v->slot[0], 0, CAMAUT_END - 1)) return;
  aut(h)->start_state = (uint8_t)v->slot[0];
  h->glax->pv.p495 = (uint8_t)v->slot[0];
}

void aut_wr_ma_start(HxrInst* h, const HxrValue* v) {
  aut(h)->ma_start = i4(v);
  h->glax->pv.p504 = i4(v);
}

void aut_wr_interval(HxrInst* h, const HxrValue* v) {
  CamAutomat* a = aut(h);
  const int32_t x = i4(v);
  if (check_range_i4(h, x, 1, 2147483646)) return;
  /* Record 0 holds the interval itself, so the search starts at 1. An interval below a recorded
     position is refused: with a position of 5000, a value of 4000 is answered with 54 and the
     information 5000. */
  for (uint32_t i = 1; i < CAMAUT_MPOS_RECS; ++i)
    if (a->mpos[i].pos > x) return answer_info(h, 54, (uint32_t)a->mpos[i].pos);
  a->interval = x;
  a->mpos[0].pos = a->mpos[0].inc = x;
  h->glax->pv.p505 = (uint32_t)x;
}

void aut_wr_vm(HxrInst* h, const HxrValue* v) {
  float x;
  memcpy(&x, &v->slot[0], 4);
  /* The lower limit EPS keeps zero and negative values out. */
  if (check_range_fl(h, x, EPS, FLT_MAX)) return;
  CamAutParTable* t[2];
  const uint32_t n = tables(aut(h), t);
  for (uint32_t k = 0; k < n; ++k) t[k]->vm = x;
  h->glax->pv.p506 = x;
}

void aut_wr_edit_state(HxrInst* h, const HxrValue* v) {
  /* The whole 32-bit slot is compared before the cast to a byte, so 256 is refused and does not
     turn into state 0. */
  if (v->slot[0] > CAMAUT_END - 1) return answer(h, HXR_ERR_RANGE);
  h->glax->pv.p507 = (uint8_t)v->slot[0];
}

void aut_wr_edit_event(HxrInst* h, const HxrValue* v) {
  if (check_range_ui4(h, v->slot[0], 0, CAMAUT_EV_SLOTS - 1)) return;
  h->glax->pv.p508 = (uint8_t)v->slot[0];
}

void aut_wr_cam_index(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  CamAutomat* a = aut(h);
  const uint16_t x = (uint16_t)v->slot[0];
  const uint32_t s = ax->pv.p507;
  /* State 0 takes no cam. Writing 0 there is accepted without effect, and p509 keeps its value. */
  if (s == 0) {
    if (x != 0) answer(h, 5319);
    return;
  }
  int16_t idx;
  if (x == 0) idx = 0;
  else if (x == 0xFFFFu) idx = -1;
  else if (x == 0xFFFEu) idx = -2;
  else if (x <= CAM_INDEX_AUT) {
    /* An index is accepted only when a cam is present under it; 0, 0xFFFF and 0xFFFE have been
       sorted out above and need none. */
    if (!ax->cam.cur[x]) return answer(h, 5303);
    /* An existing snapshot gets the cam's current block if it has none for this index; a block it
       already holds stays. */
    if (a->snap && !a->snap->blk[x]) a->snap->blk[x] = ax->cam.cur[x];
    idx = (int16_t)x;
  } else {
    return answer(h, HXR_ERR_RANGE);
  }
  a->st[s].cam_idx = idx;
  ax->pv.p509 = x;
}

void aut_wr_ev_type(HxrInst* h, const HxrValue* v) {
  if (active(h)) return;
  const uint16_t x = (uint16_t)v->slot[0];
  const uint8_t bit = camaut_ev_bit(x);
  /* Type 15 is allowed only in event slots 0 to 2, and 0xFF marks a number that camaut_ev_bit does
     not know. */
  if (bit == 0xFFu || (x == 15 && h->glax->pv.p508 > 2)) return answer(h, HXR_ERR_RANGE);
  /* the trigger events choose the state's time stamp: rising or falling edge */
  if (x >= 20 && x <= 23) edited(h)->trig_sel[x >= 22] = (uint8_t)(x - 20);
  /* The event stores the converted number, while p513 keeps the written one for reading back.
     Comparisons with type elsewhere must use the converted scale. */
  edited_ev(h)->type = bit;
  /* The state's event set is initialised again after the new type is in place; aut_wr_ev_attr does
     the same for the attribute. */
  init_events_of_st(&edited(h)->ev);
  h->glax->pv.p513 = (uint8_t)x;
}

void aut_wr_ev_attr(HxrInst* h, const HxrValue* v) {
  if (active(h)) return;
  if (v->slot[0] != 0 && v->slot[0] != CAMAUT_ATTR_CAM_END) return answer(h, HXR_ERR_RANGE);
  edited_ev(h)->attr = (uint8_t)v->slot[0];
  init_events_of_st(&edited(h)->ev);
  h->glax->pv.p514 = (uint8_t)v->slot[0];
}

void aut_wr_ev_next(HxrInst* h, const HxrValue* v) {
  const uint32_t x = v->slot[0] & 0xFFu;
  if (x >= CAMAUT_END && x != 255u) return answer(h, HXR_ERR_RANGE);
  /* 255 is the written form of "end": the event stores CAMAUT_END, but p515 still reads 255. */
  edited_ev(h)->next = (uint8_t)(x == 255u ? CAMAUT_END : x);
  h->glax->pv.p515 = (uint8_t)x;
}

/* The signal masks 0 to 15 of 516 and 518 answer 1002 outside. */
static int bad_signals(HxrInst* h, uint32_t x) {
  /* The mask has four signal bits, so 15 addresses all four at once. */
  if (x <= 15u) return 0;
  answer(h, HXR_ERR_RANGE);
  return 1;
}

void aut_wr_set_signal(HxrInst* h, const HxrValue* v) {
  if (bad_signals(h, v->slot[0])) return;
  camaut_set_signals(aut(h), v->slot[0]);
}

void aut_wr_reset_signal(HxrInst* h, const HxrValue* v) {
  if (bad_signals(h, v->slot[0])) return;
  camaut_reset_signals(aut(h), v->slot[0]);
}

void aut_wr_k1(HxrInst* h, const HxrValue* v) {
  /* The factor k1 must be at least 1, whereas k2 below may be zero or negative. */
  if (check_range_i4(h, i4(v), 1, 2147483646)) return;
  CamAutTabEntry* e[2];
  uint32_t n;
  tab_entries(h, e, &n);
  for (uint32_t k = 0; k < n; ++k) e[k]->k1 = i4(v);
  h->glax->pv.p519 = i4(v);
}

void aut_wr_k2(HxrInst* h, const HxrValue* v) {
  CamAutTabEntry* e[2];
  uint32_t n;
  tab_entries(h, e, &n);
  for (uint32_t k = 0; k < n; ++k) e[k]->k2 = i4(v);
  h->glax->pv.p520 = i4(v);
}

void aut_wr_rep0(HxrInst* h, const HxrValue* v) {
  if (check_range_ui4(h, v->slot[0], 1, 2147483646)) return;
  CamAutTabEntry* e[2];
  uint32_t n;
  tab_entries(h, e, &n);
  for (uint32_t k = 0; k < n; ++k) e[k]->rep0 = v->slot[0] & 0xFFFFu;
  h->glax->pv.p521 = (uint16_t)v->slot[0];
}

void aut_wr_rep(HxrInst* h, const HxrValue* v) {
  /* The repeat count lives in the state record and not in the tables, so the online change lock
     does not hold it back. The same goes for the lead-in of 1077. */
  edited(h)->rep = (uint16_t)v->slot[0];
  h->glax->pv.p522 = (uint16_t)v->slot[0];
}

void aut_wr_rel_start(HxrInst* h, const HxrValue* v) {
  /* -1 is the one negative value admitted. */
  if (check_range_i4(h, i4(v), -1, 2147483646)) return;
  aut(h)->rel_start = i4(v);
  h->glax->pv.p549 = i4(v);
}

void aut_wr_lead_in(HxrInst* h, const HxrValue* v) {
  if (check_range_i4(h, i4(v), 0, 2147483646)) return;
  edited(h)->lead_in = i4(v);
  h->glax->pv.p1077 = i4(v);
}

/* ---- reset, modes, online change ---- */
void aut_wr_reset(HxrInst* h, const HxrValue* v) {
  /* A reset rewrites records the running automat uses, so it is refused while the automat is
     active. */
  if (active(h)) return;
  CamAutomat* a = aut(h);
  const uint32_t x = v->slot[0] & 0xFFu;
  /* 255 resets the whole automat, and a number below CAMAUT_END resets that state alone. */
  if (x == 255u) {
    AxisData* ax = h->glax;
    /* the edited state and event are global parameters too: a configuration written
     * after the reset starts with state 0, event 0 (its start event) without selecting
     * them, whatever record the previous configuration wrote last */
    ax->pv.p507 = 0, ax->pv.p508 = 0;
    /* For the virtual automat the zeros just put into p507 and p508 are carried to p556 and p557
       by aut_wr_vax when this handler returns. The plain values further down belong to the real
       automat and must not be touched here. */
    if (ax->aut_sel) {
      init_glob_para(a);
      return;
    }
    /* The end function, where one is set, runs before the initialisation and so still finds the
       old configuration. */
    if (a->end) a->end(a, 0);
    init_glob_para(a);
    /* The plain values are set along with the automat, so that a read after the reset does not
       show the previous configuration. */
    ax->pv.p495 = 0, ax->pv.p504 = 0, ax->pv.p505 = (uint32_t)a->interval, ax->pv.p506 = 1.0f;
    ax->pv.p527 = 0, ax->pv.p549 = 0, ax->pv.p588 = ax->pv.p589 = 0;
    ax->pv.p798 = 0, ax->pv.p920 = 0, ax->pv.p926 = 0, ax->pv.p1204 = 1;
    return;
  }
  if (x >= CAMAUT_END) return answer(h, HXR_ERR_RANGE);
  init_state_para(a, x);
}

void aut_wr_fmode(HxrInst* h, const HxrValue* v) {
  /* The order matters for the answer: when active() has already refused, the range check is
     skipped and no second error is given. */
  if (active(h) || check_range_ui4(h, v->slot[0], 0, 7)) return;
  aut(h)->fmode = v->slot[0];
  h->glax->pv.p920 = v->slot[0];
}

void aut_wr_msg_mode(HxrInst* h, const HxrValue* v) {
  if (check_range_ui4(h, v->slot[0], 0, 3)) return;
  aut(h)->msg_mode = v->slot[0];
  /* Bit 1 of the mode selects the error number: modes 0 and 1 give 5101, modes 2 and 3 give 37113. */
  aut(h)->lim_err = (v->slot[0] & 2u) ? 37113 : 5101;
  h->glax->pv.p798 = v->slot[0];
}

void aut_wr_s_start_mode(HxrInst* h, const HxrValue* v) {
  if (active(h) || check_range_ui4(h, v->slot[0], 0, 1)) return;
  aut(h)->s_start_mode = v->slot[0];
  h->glax->pv.p926 = (uint8_t)v->slot[0];
}

void aut_wr_lock(HxrInst* h, const HxrValue* v) {
  if (check_range_ui4(h, v->slot[0], 0, 2)) return;
  CamAutomat* a = aut(h);
  const int32_t x = (int32_t)v->slot[0];
  if (x != 0) {
    /* An outdated shadow table is first filled from the active one, so that entries not edited
       under the lock keep their active values when the tables change over. If the shadow is not
       outdated, a repeated lock keeps the edits made so far. */
    if (a->shadow_old) {
      a->shadow_tab->vm = a->act_tab->vm;
      memcpy(a->shadow_tab->st, a->act_tab->st, sizeof(CamAutTabEntry) * CAMAUT_END);
      a->shadow_old = 0;
    }
    /* Writing 0 later clears only the lock; the pending mark stays, so the edited table is still
       due to take effect. */
    a->pending = (int8_t)x;
  }
  a->lock = x;
  h->glax->pv.p527 = (uint8_t)x;
}

void aut_wr_ev_action(HxrInst* h, const HxrValue* v) {
  if (check_range_ui4(h, v->slot[0], 0, 1)) return;
  edited_ev(h)->action = (uint8_t)v->slot[0];
  h->glax->pv.p528 = v->slot[0];
}

void aut_wr_trig_delay(HxrInst* h, const HxrValue* v) {
  if (check_range_i4(h, i4(v), -20000, 20000)) return;
  /* ParID 588 sets delay 0 and 589 delay 1. The virtual automat's 918 and 919 arrive here already
     translated to these two. */
  const int t = v->par_id == 589;
  aut(h)->trig_delay[t] = i4(v);
  if (t) h->glax->pv.p589 = i4(v);
  else h->glax->pv.p588 = i4(v);
}

void aut_wr_rel_index(HxrInst* h, const HxrValue* v) {
  /* Record 0 is excluded because it holds the interval, which only aut_wr_interval may set. */
  if (check_range_ui4(h, v->slot[0], 1, CAMAUT_MPOS_RECS - 1)) return;
  aut(h)->rel_idx = (uint8_t)v->slot[0];
  h->glax->pv.p1204 = (uint8_t)v->slot[0];
}

void aut_wr_rel_pos(HxrInst* h, const HxrValue* v) {
  CamAutomat* a = aut(h);
  const uint32_t i = a->rel_idx;
  /* The previous record is the lower limit, which keeps the positions ascending, equal ones
     allowed. With record 2 at 3000 and an interval of 10000, record 3 accepts 3000 to 10000. */
  const int32_t lo = i <= 1 ? 0 : a->mpos[i - 1].pos;
  if (check_range_i4(h, i4(v), lo, a->interval)) return;
  (void)camaut_mpos_write(a->mpos, a->interval, i, i4(v));
  h->glax->pv.p1205 = i4(v);
}

/* ---- compensation parameters of the edited state ---- */
static CompGearPar* comp(HxrInst* h) { return &edited(h)->comp; }

void aut_wr_comp_mode(HxrInst* h, const HxrValue* v) {
  if (active(h)) return;
  const uint32_t x = v->slot[0];
  /* State 0 accepts only mode 0; other states also take 30 to 40. */
  if (!(x == 0 || (x >= 30 && x <= 40)) || (x != 0 && h->glax->pv.p507 == 0)) return answer(h, HXR_ERR_RANGE);
  edited(h)->chg = (uint8_t)x;
  h->glax->pv.p510 = (uint8_t)x;
}

void aut_wr_comp_dist(HxrInst* h, const HxrValue* v) {
  CamAutTabEntry* e[2];
  uint32_t n;
  tab_entries(h, e, &n);
  /* 512 is the slave distance and 511 the master distance. Both are table values, so they obey the
     online change lock. */
  const int slave = v->par_id == 512;
  for (uint32_t k = 0; k < n; ++k) {
    if (slave) e[k]->comp_y = i4(v);
    else e[k]->comp_x = i4(v);
  }
  if (slave) h->glax->pv.p512 = i4(v);
  else h->glax->pv.p511 = i4(v);
}

void aut_wr_comp_lim(HxrInst* h, const HxrValue* v) {
  CompGearPar* p = comp(h);
  AxisData* ax = h->glax;
  /* This is the speed limit for 764 and 613: an inverse cycle time of 2500 gives about 5.4e12. */
  const float big = 2147483648.0f * h->inv_tc_cycle_time;
  switch (v->par_id) {
    case 523:
      if (check_range_i4(h, i4(v), 0, 2147483646)) return;
      p->x_min = i4(v), ax->pv.p523 = i4(v);
      break;
    case 607: p->y_min = i4(v), ax->pv.p607 = i4(v); break;
    case 609: p->y_max = i4(v), ax->pv.p609 = i4(v); break;
    case 764:
      if (check_range_fl(h, r4v(v), 0.0f, big)) return;
      p->vmax = r4v(v), ax->pv.p764 = r4v(v);
      break;
    case 613:
      if (check_range_fl(h, r4v(v), -big, big)) return;
      p->vmin = r4v(v), ax->pv.p613 = r4v(v);
      break;
    case 766:
      if (check_range_fl(h, r4v(v), EPS, FLT_MAX)) return;
      /* The inverse and the ratio are derived from a1 and must change with it, as must r when a2
         is written. With a1 = 2000 and a2 = 1000, r is 2. The limit EPS keeps zero out of the
         divisions. */
      p->a1 = r4v(v), p->inv_a1 = 1.0f / p->a1, p->r = p->a1 / p->a2, ax->pv.p766 = r4v(v);
      break;
    case 768:
      if (check_range_fl(h, r4v(v), EPS, FLT_MAX)) return;
      p->a2 = r4v(v), p->r = p->a1 / p->a2, ax->pv.p768 = r4v(v);
      break;
    /* Whatever ParID is not listed above is taken as the time of 639, limited to 0 to 10. */
    default:
      if (check_range_fl(h, r4v(v), 0.0f, 10.0f)) return;
      p->tj = r4v(v), ax->pv.p639 = r4v(v);
      break;
  }
}

void aut_wr_check_state(HxrInst* h, const HxrValue* v) {
  if (check_range_ui4(h, v->slot[0], 0, CAMAUT_END - 1)) return;
  const CamAutomat* a = aut(h);
  const CamAutState* st = &a->st[v->slot[0]];
  /* Only index 0 means "no cam"; the special indices -1 and -2 pass. The check stores nothing, and
     a state that passes gets no error answer. */
  if (st->cam_idx == 0) return answer(h, 5329);
  for (uint32_t i = 0; i < CAMAUT_EV_SLOTS; ++i) {
    const CamAutEvent* e = &st->ev.ev[i];
    if (e->type == CAMAUT_EV_NONE) continue;
    /* The follow-up state must have a cam too, and its number goes out as the information. An
       event that leads to the end has no such state to check. */
    if (e->next != CAMAUT_END && a->st[e->next].cam_idx == 0) return answer_info(h, 5311, e->next);
    if (e->type == 9 && e->next != CAMAUT_END && a->st[e->next].chg != CAMAUT_CHG_DIRECT) return answer(h, 5316);
  }
}

/* ---- sources ---- */
static void take_src(HxrAutSrc* d, const HxrPosSrc* p) { d->i = p->i.p, d->width = p->i.width, d->f = p->f, d->err = p->err; }
static CamPos src_now(const HxrAutSrc* s) {
  const HxrSrc i = {s->i, s->width};
  /* A source without a fractional part has a null f and counts as a whole number. */
  return (CamPos){hxr_src_i32(&i), s->f ? *s->f : 0.0f};
}
/* The sum is normalised again, because adding to the fraction can carry it past a whole unit. */
static CamPos shift(CamPos p, double d) { return camaut_pos_norm(p.i, (double)p.f + d); }

void aut_wr_add_src(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  HxrAutIo* io = &ax->aut_io[ax->aut_sel ? 1 : 0];
  CamAutomat* a = aut(h);
  const int slave = v->par_id == 581;
  HxrAutSrc* d = slave ? &io->add_sl : &io->add_ma;
  /* The old source must be read before take_src replaces its pointers; afterwards its value is
     lost. */
  const CamPos old = src_now(d);
  HxrPosSrc p;
  if (get_ax_pos_ptr(h, &p, (uint16_t)v->slot[0])) return;
  take_src(d, &p);
  const CamPos now = src_now(d);
  /* If the old source reads 100 and the new one 700, the difference is 600. Lowering the slave
     offset by 600 leaves the sum of source and offset unchanged. */
  const double diff = camaut_pos_diff(now, old);
  if (slave) {
    /* the set position does not jump */
    a->sl_off = shift(a->sl_off, -diff);
    io->in.add_sl = now;
    ax->pv.p581 = (uint16_t)v->slot[0];
  } else {
    /* the relative master position does not jump */
    a->ma_off = shift(a->ma_off, diff);
    /* Offset, base and both master positions move by the same amount, so the distances between
       them stay as they were. */
    a->base = shift(a->base, diff);
    a->master = shift(a->master, diff), a->prev_master = shift(a->prev_master, diff);
    io->in.add_ma = now;
    ax->pv.p579 = (uint16_t)v->slot[0];
  }
}

void aut_wr_k_src(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  HxrAutIo* io = &ax->aut_io[ax->aut_sel ? 1 : 0];
  const uint16_t id = (uint16_t)v->slot[0];
  HxrPosSrc p;
  if (get_ax_pos_ptr(h, &p, id)) return;
  take_src(&io->k, &p);
  /* ParID 0 switches the external source off again. */
  aut(h)->k_from_src = id != 0;
  io->in.k_src = src_now(&io->k);
  ax->pv.p795 = id;
}

void aut_wr_latch_src(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  HxrAutIo* io = &ax->aut_io[ax->aut_sel ? 1 : 0];
  uint32_t slot;
  HxrSrc s;
  if (check_set_id_ptr_rd(h, HXR_T_R4, (uint16_t)v->slot[0], &slot, &s, NULL)) return;
  io->sl_latch = (HxrAutSrc){s.p, s.width, NULL, NULL};
  io->in.sl_latch = hxr_src_i32(&s);
  /* Last and current value start equal, so changing the source does not by itself look like a new
     latch value. */
  aut(h)->sl_latch_last = io->in.sl_latch;
  ax->pv.p605 = (uint16_t)v->slot[0];
}

void aut_wr_ev_src(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  HxrAutIo* io = &ax->aut_io[ax->aut_sel ? 1 : 0];
  /* 611 and 936 share entry 0, while 937 to 939 use entries 1 to 3. */
  const uint32_t k = v->par_id == 611 ? 0u : (uint32_t)(v->par_id - 936);
  uint32_t slot;
  HxrSrc s;
  if (check_set_id_ptr_rd(h, HXR_T_R4, (uint16_t)v->slot[0], &slot, &s, NULL)) return;
  io->evpar[k] = (HxrAutSrc){s.p, s.width, NULL, NULL};
  io->in.evpar[k] = hxr_src_i32(&s);
  /* Selecting ParID 0 switches this comparison value off. */
  io->in.evpar_on[k] = v->slot[0] != 0;
  /* The stored last value starts at the new source's present one, so the change of source leaves
     no step between the two. */
  aut(h)->ev_last[k] = io->in.evpar[k];
  switch (v->par_id) {
    case 611: ax->pv.p611 = (uint16_t)slot; break;
    case 936: ax->pv.p936 = (uint16_t)slot; break;
    case 937: ax->pv.p937 = (uint16_t)slot; break;
    case 938: ax->pv.p938 = (uint16_t)slot; break;
    default: ax->pv.p939 = (uint16_t)slot; break;
  }
}

/* 637: the edited state's own master; the states' masters are then given entries 1 to 3
 * (the entry of the same master, else the first free one), a fourth master refused. */
void aut_wr_master_id(HxrInst* h, const HxrValue* v) {
  if (active(h)) return;
  AxisData* ax = h->glax;
  HxrAutIo* io = &ax->aut_io[ax->aut_sel ? 1 : 0];
  CamAutomat* a = aut(h);
  const uint16_t id = (uint16_t)v->slot[0];
  HxrPosSrc p;
  /* ParID 0 needs no source: the state then has no master of its own and gets entry 0. */
  if (id && get_ax_pos_ptr(h, &p, id)) return;
  uint16_t ids[CAMAUT_END], ent[4] = {0, 0, 0, 0};
  uint8_t entry[CAMAUT_END];
  /* The assignment is worked out on local copies, so a refusal further down leaves the automat's
     present masters untouched. */
  for (uint32_t s = 0; s < CAMAUT_END; ++s) ids[s] = a->st[s].ma_id;
  ids[ax->pv.p507] = id;
  for (uint32_t s = 0; s < CAMAUT_END; ++s) {
    entry[s] = 0;
    if (!ids[s]) continue;
    uint32_t k = 1;
    while (k < 4 && ent[k] && ent[k] != ids[s]) ++k;
    /* States with the masters 400, 0, 500 and 400 get the entries 1, 0, 2 and 1; reaching 4 means
       that a fourth different master was asked for. */
    if (k == 4) return answer(h, HXR_ERR_RANGE);
    ent[k] = ids[s], entry[s] = (uint8_t)k;
  }
  HxrPosSrc src[3];
  for (uint32_t k = 1; k < 4; ++k)
    if (ent[k] && get_ax_pos_ptr(h, &src[k - 1], ent[k])) return;
  /* The new masters are stored only now, after all of them have been resolved, so entries and
     sources cannot end up half changed. */
  for (uint32_t k = 1; k < 4; ++k) {
    a->mid[k] = ent[k];
    if (ent[k]) take_src(&io->msrc[k - 1], &src[k - 1]);
    io->mcopy[k - 1] = src_now(&io->msrc[k - 1]);
  }
  for (uint32_t s = 0; s < CAMAUT_END; ++s) a->st[s].ma_id = ids[s], a->st[s].ma_entry = entry[s];
  ax->pv.p637 = id;
}

/* ---- the virtual axis's automat ---- */
/* Its ParIDs and the real automat's of the same meaning. */
static const uint16_t vax_pairs[][2] = {
    {195, 194},   {496, 495},   {550, 549},   {552, 503},   {553, 504},   {554, 505},   {555, 506},
    {556, 507},   {557, 508},   {558, 509},   {559, 510},   {560, 511},   {561, 512},   {562, 513},
    {563, 514},   {564, 515},   {565, 516},   {567, 518},   {568, 519},   {569, 520},   {570, 521},
    {571, 522},   {572, 523},   {573, 527},   {574, 528},   {580, 579},   {582, 581},   {606, 605},
    {608, 607},   {610, 609},   {612, 611},   {614, 613},   {638, 637},   {640, 639},   {765, 764},
    {767, 766},   {769, 768},   {773, 772},   {796, 795},   {918, 588},   {919, 589},   {921, 920},
    {927, 926},   {940, 936},   {941, 937},   {942, 938},   {943, 939},   {1078, 1077}, {1079, 798},
    {1206, 1204}, {1207, 1205},
};

static uint16_t vax_real(uint16_t id) {
  for (uint32_t k = 0; k < sizeof vax_pairs / sizeof vax_pairs[0]; ++k)
    if (vax_pairs[k][0] == id) return vax_pairs[k][1];
  /* 0 tells aut_wr_vax that the ParID has no counterpart. */
  return 0;
}

static uint8_t* plain_slot(HxrInst* h, uint16_t id, uint32_t* n) {
  const HxrParRec* r = hxr_par_rec(h, id);
  /* The record's var is an offset into the axis data only when the axis bit is set. Without it
     there is no slot, and n keeps the caller's value. */
  if (!(r->b10 & HXR_B10_AXIS)) return NULL;
  const uint8_t t = hxr_rec_type(r);
  *n = (t == HXR_T_BOOL || t == HXR_T_I1 || t == HXR_T_UI1) ? 1u : (t == HXR_T_I2 || t == HXR_T_UI2) ? 2u : 4u;
  return (uint8_t*)h->glax + r->var;
}

/* A "VAX" automat ParID: the real automat's handler on the virtual automat, with the
 * virtual automat's edited state and event and the ParID's own plain value in place of
 * the real ones while it runs. */
void aut_wr_vax(HxrInst* h, const HxrValue* v) {
  const uint16_t real = vax_real(v->par_id);
  const HxrParRec* rr = real ? hxr_par_rec(h, real) : NULL;
  if (!rr || !rr->handler) return answer(h, HXR_ERR_RANGE);
  AxisData* ax = h->glax;
  const uint8_t s507 = ax->pv.p507, s508 = ax->pv.p508;
  ax->pv.p507 = ax->pv.p556, ax->pv.p508 = ax->pv.p557;
  uint32_t nr = 0, nv = 0;
  /* 507 and 508 were exchanged just above. Exchanging them a second time would overwrite the new
     selection with the real automat's at the end. */
  uint8_t* slot_r = real == 507 || real == 508 ? NULL : plain_slot(h, real, &nr);
  uint8_t* slot_v = plain_slot(h, v->par_id, &nv);
  uint8_t saved[4];
  /* Equal widths are required, since nr bytes are copied in both directions; plain_slot reports at
     most 4, which fits saved. */
  const int swap = slot_r && slot_v && nr == nv;
  if (swap) memcpy(saved, slot_r, nr), memcpy(slot_r, slot_v, nr);
  HxrValue w = *v;
  /* Shared handlers branch on the ParID, so they must see the real automat's number. */
  w.par_id = real;
  /* The selection holds only during this call; left set, it would send later writes for the real
     automat to the virtual one. */
  ax->aut_sel = 1;
  rr->handler(h, &w);
  ax->aut_sel = 0;
  /* The handler may have changed the selection, as a write of 556 or a full reset does, so it is
     taken back before the real one is restored. */
  ax->pv.p556 = ax->pv.p507, ax->pv.p557 = ax->pv.p508;
  ax->pv.p507 = s507, ax->pv.p508 = s508;
  /* Take p520 = 10, p569 = 20 and a write of 30 to 569: p520 holds 20 during the call and then 30,
     after which p569 becomes 30 and p520 is 10 again. If the handler refuses, 20 goes back. */
  if (swap) memcpy(slot_v, slot_r, nr), memcpy(slot_r, saved, nr);
}

/* The real axis's cam automat ParID handlers (see hxr_camaut_pars.h). A table value is
 * written into both parameter tables (the online change lock is not served yet). */
#include "hxr_camaut_pars.h"
#include "hxr_later.h"
#include "hxr_resp.h"
#include "hxr_sgen.h"
#include <float.h>
#include <string.h>

#define EPS SPF_EPS

static void answer(HxrInst* h, uint16_t number) { pmod_write_error_resp(h, number, NULL); }
static void answer_info(HxrInst* h, uint16_t number, uint32_t info) { pmod_write_error_resp(h, number, &info); }
static CamAutomat* aut(HxrInst* h) { return &h->glax->aut; }
static int32_t i4(const HxrValue* v) { return (int32_t)v->slot[0]; }
static CamAutState* edited(HxrInst* h) { return &aut(h)->st[h->glax->pv.p507]; }
static CamAutEvent* edited_ev(HxrInst* h) { return &edited(h)->ev.ev[h->glax->pv.p508]; }
static CamAutTabEntry* entry(CamAutomat* a, uint32_t t, uint32_t s) { return &a->tab[t].st[s]; }
/* Refused with 5302 while the automat drives the axis. */
static int active(HxrInst* h) {
  if (!(aut(h)->status & 2u)) return 0;
  answer(h, 5302);
  return 1;
}

void aut_wr_cmd(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  switch ((uint16_t)v->slot[0]) {
    case 260: sgen_aut_start(h, ax, 0); break;
    case 273: sgen_aut_start(h, ax, 1); break;
    case 261: sgen_aut_stop(h, ax); break;
    default: answer(h, HXR_ERR_RANGE); break;
  }
}

void aut_wr_master(HxrInst* h, const HxrValue* v) {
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
  for (uint32_t i = 1; i < CAMAUT_MPOS_RECS; ++i)
    if (a->mpos[i].pos > x) return answer_info(h, 54, (uint32_t)a->mpos[i].pos);
  a->interval = x;
  a->mpos[0].pos = a->mpos[0].inc = x;
  h->glax->pv.p505 = (uint32_t)x;
}

void aut_wr_vm(HxrInst* h, const HxrValue* v) {
  float x;
  memcpy(&x, &v->slot[0], 4);
  if (check_range_fl(h, x, EPS, FLT_MAX)) return;
  aut(h)->tab[0].vm = aut(h)->tab[1].vm = x;
  h->glax->pv.p506 = x;
}

void aut_wr_edit_state(HxrInst* h, const HxrValue* v) {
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
  if (s == 0) {
    if (x != 0) answer(h, 5319);
    return;
  }
  int16_t idx;
  if (x == 0) idx = 0;
  else if (x == 0xFFFFu) idx = -1;
  else if (x == 0xFFFEu) idx = -2;
  else if (x <= CAM_INDEX_AUT) {
    if (!ax->cam.cur[x]) return answer(h, 5303);
    if (!a->snap[x]) a->snap[x] = ax->cam.cur[x];
    idx = (int16_t)x;
  } else {
    return answer(h, HXR_ERR_RANGE);
  }
  a->st[s].cam_idx = idx;
  ax->pv.p509 = x;
}

/* The event types whose sources (triggers, event ParIDs) are not bound yet. */
static int source_not_served(uint8_t bit) { return bit == 7 || bit == 8 || (bit >= 11 && bit <= 14); }

void aut_wr_ev_type(HxrInst* h, const HxrValue* v) {
  if (active(h)) return;
  const uint16_t x = (uint16_t)v->slot[0];
  const uint8_t bit = camaut_ev_bit(x);
  if (bit == 0xFFu || (x == 15 && h->glax->pv.p508 > 2)) return answer(h, HXR_ERR_RANGE);
  if (source_not_served(bit)) return hxr_later(h, v);
  edited_ev(h)->type = bit;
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
  edited_ev(h)->next = (uint8_t)(x == 255u ? CAMAUT_END : x);
  h->glax->pv.p515 = (uint8_t)x;
}

void aut_wr_set_signal(HxrInst* h, const HxrValue* v) {
  if (check_range_ui4(h, v->slot[0], 0, 15)) return;
  camaut_set_signals(aut(h), v->slot[0]);
}

void aut_wr_reset_signal(HxrInst* h, const HxrValue* v) {
  if (check_range_ui4(h, v->slot[0], 0, 15)) return;
  camaut_reset_signals(aut(h), v->slot[0]);
}

void aut_wr_k1(HxrInst* h, const HxrValue* v) {
  if (check_range_i4(h, i4(v), 1, 2147483646)) return;
  for (uint32_t t = 0; t < 2; ++t) entry(aut(h), t, h->glax->pv.p507)->k1 = i4(v);
  h->glax->pv.p519 = i4(v);
}

void aut_wr_k2(HxrInst* h, const HxrValue* v) {
  for (uint32_t t = 0; t < 2; ++t) entry(aut(h), t, h->glax->pv.p507)->k2 = i4(v);
  h->glax->pv.p520 = i4(v);
}

void aut_wr_rep0(HxrInst* h, const HxrValue* v) {
  if (check_range_ui4(h, v->slot[0], 1, 2147483646)) return;
  for (uint32_t t = 0; t < 2; ++t) entry(aut(h), t, h->glax->pv.p507)->rep0 = v->slot[0] & 0xFFFFu;
  h->glax->pv.p521 = (uint16_t)v->slot[0];
}

void aut_wr_rep(HxrInst* h, const HxrValue* v) {
  edited(h)->rep = (uint16_t)v->slot[0];
  h->glax->pv.p522 = (uint16_t)v->slot[0];
}

void aut_wr_rel_start(HxrInst* h, const HxrValue* v) {
  if (check_range_i4(h, i4(v), -1, 2147483646)) return;
  aut(h)->rel_start = i4(v);
  h->glax->pv.p549 = i4(v);
}

void aut_wr_lead_in(HxrInst* h, const HxrValue* v) {
  if (check_range_i4(h, i4(v), 0, 2147483646)) return;
  edited(h)->lead_in = i4(v);
  h->glax->pv.p1077 = i4(v);
}

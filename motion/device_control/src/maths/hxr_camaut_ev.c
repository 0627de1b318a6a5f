/* The cam automat's events, pure over a state's slots and the event status bits. Each
 * event type is one bit; a state evaluates the bits of its events without attribute and
 * always the cam end and the master going back, so that an event with the attribute
 * "only at the end of the cam" is looked at exactly when the cam ends. The AND slot joins
 * the bits of the two slots after it. */
#include "hxr_camaut_ev.h"

uint8_t camaut_ev_bit(uint16_t t) {
  if (t == 0) return CAMAUT_EV_NONE;
  if (t >= 91 && t <= 94) return (uint8_t)(t - 91);
  if (t >= 16 && t <= 19) return (uint8_t)(t - 16 + 11);
  if (t >= 41 && t <= 44) return (uint8_t)(t - 41 + 15);
  switch (t) {
    case 12: return 4;
    case 11: return 5;
    case 10: return 6;
    case 20: case 21: return 7;
    case 22: case 23: return 8;
    case 13: return 9;
    case 15: return 10;
    default: return 0xFF;
  }
}

static uint32_t bit_of(uint8_t type) { return 1u << (type & 31u); }

void init_events_of_st(CamAutStEv* st) {
  st->used = 0;
  st->evaluated = CAMAUT_EV_CAM_END | CAMAUT_EV_BACK;
  st->and_mask = 0xFFFFFFFFu;
  for (uint32_t i = 0; i < CAMAUT_EV_SLOTS; ++i) {
    const CamAutEvent* e = &st->ev[i];
    if (e->type == CAMAUT_EV_NONE) continue;
    st->used |= bit_of(e->type);
    if (e->attr == 0) st->evaluated |= bit_of(e->type);
  }
  for (uint32_t i = 0; i + 2 < CAMAUT_EV_SLOTS; ++i)
    if (st->ev[i].type == 10) {
      st->and_mask = bit_of(st->ev[i + 1].type) | bit_of(st->ev[i + 2].type);
      break;
    }
}

uint32_t camaut_ev_set(uint32_t bits, uint32_t set, uint32_t and_mask) {
  bits |= set;
  if ((bits & and_mask) == and_mask) bits |= CAMAUT_EV_AND;
  return bits;
}

uint32_t camaut_ev_reset_signals(uint32_t bits, uint32_t sig, uint32_t and_mask) {
  bits &= ~(sig & CAMAUT_EV_SIGNALS);
  if (!(bits & and_mask)) bits &= ~CAMAUT_EV_AND;
  return bits;
}

int camaut_ev_fire(const CamAutStEv* st, uint32_t bits, int started) {
  if (started || !(bits & st->evaluated)) return -1;
  for (uint32_t i = 0; i < CAMAUT_EV_SLOTS; ++i) {
    const CamAutEvent* e = &st->ev[i];
    if (e->type == CAMAUT_EV_NONE || !(bits & bit_of(e->type))) continue;
    if (e->attr == 0 || (bits & CAMAUT_EV_CAM_END)) return (int)i;
  }
  return -1;
}

uint32_t camaut_ev_after_change(uint32_t bits, uint8_t type, uint32_t old_and_mask) {
  bits &= CAMAUT_EV_SIGNALS;
  if (type < 4) bits &= ~bit_of(type);
  if (type == 10) bits &= ~old_and_mask;
  return bits;
}

void camaut_mpos_init(MasterPosEvent r[CAMAUT_MPOS_RECS], int32_t interval) {
  r[0] = (MasterPosEvent){interval, interval, CAMAUT_EV_S_START, 0};
  for (uint32_t i = 1; i < CAMAUT_MPOS_RECS; ++i) r[i] = (MasterPosEvent){0, 0, CAMAUT_EV_RELPOS1 << (i - 1), 0};
}

int camaut_mpos_write(MasterPosEvent r[CAMAUT_MPOS_RECS], int32_t interval, uint32_t i, int32_t pos) {
  if (i < 1 || i >= CAMAUT_MPOS_RECS) return 1;
  const int32_t lo = i == 1 ? 0 : r[i - 1].pos;
  if (pos < lo || pos > interval) return 1;
  r[i].pos = pos;
  r[i - 1].next = (uint8_t)i;
  return 0;
}

uint32_t camaut_mpos_step(const MasterPosEvent r[CAMAUT_MPOS_RECS], uint8_t* cur, double m_minus_base, int32_t* base) {
  const MasterPosEvent* e = &r[*cur < CAMAUT_MPOS_RECS ? *cur : 0];
  if (m_minus_base < (double)e->pos) return 0;
  *base = (int32_t)((uint32_t)*base + (uint32_t)e->inc);
  *cur = e->next;
  return e->bit;
}

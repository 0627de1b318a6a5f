/* The receive channels (see hxr_rx_chan.h): their configuration, which resolves each
 * source to a sender axis or a place in the broadcast area once, and their update in the
 * cycle, which reads the source there (the area where the interface record names it
 * then, its bounds checked again) and interpolates (hxr_rx_ipl.c). */
#include "hxr_rx_chan.h"
#include "hxr_lifesign.h"
#include "hxr_msg.h"
#include "hxr_rx_ipl.h"
#include "hxr_station.h"
#include <string.h>

#define MASTER_OFF 0u
#define MASTER_SEND1 484u
#define MASTER_SEND2 485u
#define MASTER_SEND3 494u
#define MASTER_DATA_POINT 922u
#define PAR_DP_TYPE 923u
#define PAR_DP_CYCLE 1183u
#define SEND_AT 52u          /* send channel k's integer at 52 + 8k, its fraction 4 bytes on */
#define SEND_STRIDE 8u
#define FRAC_AT 4u
#define TS_AT 8u
#define DP_TS 65u            /* time-stamped data point */
#define DP_TS_CHECKED 66u    /* time-stamped, a stamp in the future is not yet new */

static int channel_of(uint16_t par_id) {
  switch (par_id) {
    case 593: case 602: return 0;
    case 594: case 603: return 1;
    case 595: case 604: return 2;
    case 904: case 906: return 3;
    case 905: case 907: return 4;
    default: return -1;
  }
}

/* The ParIDs a channel shows its position and mode as. */
static HxrPair* position_of(AxisData* ax, unsigned c) {
  switch (c) {
    case 0: return &ax->pv.p542;
    case 1: return &ax->pv.p543;
    case 2: return &ax->pv.p548;
    case 3: return &ax->pv.p902;
    default: return &ax->pv.p903;
  }
}
static uint8_t* mode_of(AxisData* ax, unsigned c) {
  switch (c) {
    case 0: return &ax->pv.p602;
    case 1: return &ax->pv.p603;
    case 2: return &ax->pv.p604;
    case 3: return &ax->pv.p906;
    default: return &ax->pv.p907;
  }
}

static void set_mode(AxisData* ax, unsigned c, uint8_t mode) {
  *mode_of(ax, c) = mode;
  ax->rx[c].ipl.mode = mode;
  ax->rx[c].ipl_fn = hxr_rx_ipl_fn(mode);
}

static void switch_off(HxrRxChan* ch) {
  ch->active = 0;
  ch->master_error = 0;
  ch->state = HXR_RX_STATE_OFF;
  ch->sender = NULL;
  ch->need = 0;
}

/* Where the source lies now: the sender's send values, or its place in the interface's
 * broadcast area while all its bytes lie inside (the area is the NC manager's and is
 * looked at each time); 0 when it does not. */
static const uint8_t* source(HxrInst* h, const HxrRxChan* ch) {
  if (ch->sender) return (const uint8_t*)ch->sender->cyc_resp->send[ch->kind];
  const HxrIfCfg* ic = h->glob_hxr_ptr->itf->cfg;
  if (!ch->need || !ic || !ic->bcast || ch->at > ic->bcast_size || ch->need > ic->bcast_size - ch->at) return NULL;
  return (const uint8_t*)ic->bcast + ch->at;
}

void hxr_net_coupling_defaults(HxrInst* h, AxisData* ax) {
  for (unsigned c = 0; c < HXR_RX_CHANNELS; ++c) {
    memset(&ax->rx[c], 0, sizeof ax->rx[c]);
    switch_off(&ax->rx[c]);
    set_mode(ax, c, HXR_RX_IPL_MODE_DEFAULT);
  }
  hxr_lifesign_defaults(h, ax);
}

/* ---- reading a source ---- */
static int32_t src_int(const HxrRxChan* ch, const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return (int32_t)(ch->mask & v);
}
static float src_frac(const HxrRxChan* ch, const uint8_t* p) {
  float v = 0.0f;
  if (ch->has_frac) memcpy(&v, p + FRAC_AT, 4);
  return v;
}
static uint16_t src_ts(const uint8_t* p) {
  uint16_t v;
  memcpy(&v, p + TS_AT, 2);
  return v;
}

/* ---- data types of a data point ---- */
typedef struct DpType {
  uint32_t mask;
  uint8_t fraction, stamped;
} DpType;
static DpType dp_type(uint8_t type) {
  switch (type) {
    case 4: case 7: return (DpType){0xFFFFFFFFu, 0, 0};
    case 5: return (DpType){0xFFu, 0, 0};
    case 6: return (DpType){0xFFFFu, 0, 0};
    case DP_TS: case DP_TS_CHECKED: return (DpType){0xFFFFFFFFu, 1, 1};
    default: return (DpType){0xFFFFFFFFu, 1, 0}; /* 0, 64 */
  }
}
/* The bytes a source of that kind occupies: integer, fraction, time stamp. */
static uint32_t dp_bytes(DpType t) { return 4u + (t.fraction ? 4u : 0u) + (t.stamped ? 2u : 0u); }

static void refuse_info(HxrInst* h, uint16_t number, uint32_t info) { pmod_write_error_resp(h, number, &info); }

/* 593, 594, 595, 904, 905: station (591) and master ParID (592). */
void plk_wr_config_ma_cyclic_pos(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const int c = channel_of(v->par_id);
  if (c < 0) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  HxrRxChan* ch = &ax->rx[c];
  const uint32_t station = v->slot[0] & 0xFFFFu, master = v->slot[1] & 0xFFFFu;
  if (master == MASTER_OFF) return switch_off(ch);
  uint8_t kind, type = 0;
  switch (master) {
    case MASTER_SEND1: kind = 0; break;
    case MASTER_SEND2: kind = 1; break;
    case MASTER_SEND3: kind = 2; break;
    case MASTER_DATA_POINT:
      kind = HXR_RX_SRC_DATA_POINT;
      type = (uint8_t)ax->pv.p923;
      if (ax->pv.p1183 && type != DP_TS && type != DP_TS_CHECKED) return refuse_info(h, HXR_ERR_PAR_MISSING, PAR_DP_CYCLE);
      if (ch->ipl.mode != 0 && (type == 5 || type == 6)) return refuse_info(h, HXR_ERR_PAR_MISSING, PAR_DP_TYPE);
      break;
    default: return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  }
  const DpType t = dp_type(type);
  const uint32_t bit_offset = ax->pv.p922;
  const HxrAxis* sender = NULL;
  uint32_t at = 0, need = 8u;
  if (station != 0u) {
    if (check_range_ui4_par(h, MASTER_DATA_POINT, bit_offset, 0, HXR_RX_BIT_OFFSET_MAX)) return;
    /* a data point lies in the broadcast area only: another station's record holds none */
    if (kind == HXR_RX_SRC_DATA_POINT) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
    const unsigned n = station_to_axis_number(h, station);
    if (!n) return;
    sender = hxr_station_axis(h, n);
    if (!sender || !sender->cyc_resp) return refuse_info(h, HXR_ERR_STATION, station);
  } else {
    const HxrIfCfg* ic = h->glob_hxr_ptr->itf->cfg;
    const uint32_t size = ic && ic->bcast ? ic->bcast_size : 0u;
    const uint32_t bits = size > 0x1FFFFFFFu ? 0xFFFFFFFFu : 8u * size;
    if (check_range_ui4_par(h, MASTER_DATA_POINT, bit_offset, 0, bits)) return;
    at = kind == HXR_RX_SRC_DATA_POINT ? bit_offset / 8u : SEND_AT + SEND_STRIDE * kind;
    if (kind == HXR_RX_SRC_DATA_POINT) need = dp_bytes(t);
    /* every byte the channel reads must lie inside the area */
    if (at > size || need > size - at) return refuse_info(h, HXR_ERR_NEEDED_TOO_HIGH, MASTER_DATA_POINT);
  }
  ch->kind = kind;
  ch->data_type = type;
  ch->mask = t.mask;
  ch->sender = sender;
  ch->at = at;
  ch->need = (uint8_t)need;
  ch->has_frac = t.fraction;
  ch->stamped = t.stamped;
  hxr_rx_ipl_factors(h->tc_cycle_time_us, kind == HXR_RX_SRC_DATA_POINT ? ax->pv.p1183 : 0u, &ch->ipl.f, &ch->ipl.g,
                     &ch->missed_limit);
  ch->station = (uint16_t)station;
  ch->master_error = 0;
  ax->pv.p591 = (uint16_t)station;
  ax->pv.p592 = (uint16_t)master;
  if (ch->active) return; /* a running channel keeps its interpolation */
  const uint8_t* p = source(h, ch);
  ch->ipl.recv_i = ch->ipl.cur_i = src_int(ch, p);
  ch->ipl.recv_f = ch->ipl.cur_f = src_frac(ch, p);
  ch->ipl.speed = ch->ipl.acc = 0.0f;
  ch->missed = 0;
  ch->last_ts = ch->stamped ? src_ts(p) : 0u;
  ch->state = HXR_RX_STATE_RUN;
  ch->active = 1;
  HxrPair* pos = position_of(ax, (unsigned)c);
  pos->i = ch->ipl.cur_i;
  pos->f = ch->ipl.cur_f;
}

/* ---- the cycle ---- */
static void update(HxrInst* h, HxrRxChan* ch) {
  /* the master's error: its send channel went off on an encoder error (a data point has none) */
  ch->master_error = ch->sender && ch->sender->ax ? ch->sender->ax->send[ch->kind % HXR_SEND_CHANNELS].error : 0;
  const uint8_t* p = source(h, ch);
  if (!ch->stamped) {
    if (!p) return; /* the area went away: the position holds */
    ch->ipl.cur_i = src_int(ch, p);
    ch->ipl.cur_f = src_frac(ch, p);
    return;
  }
  const uint16_t ts = p ? src_ts(p) : ch->last_ts;
  const int fresh =
      ts != ch->last_ts && (ch->data_type != DP_TS_CHECKED || (int16_t)(uint16_t)((uint16_t)h->sys_time - ts) >= 0);
  if (fresh) {
    ch->last_ts = ts;
    ch->ipl.recv_i = src_int(ch, p);
    ch->ipl.recv_f = src_frac(ch, p);
    ch->missed = 0;
    if (ch->ipl_fn) ch->ipl_fn(&ch->ipl);
  } else if (++ch->missed >= ch->missed_limit) {
    ch->active = 0;
    ch->state = HXR_RX_STATE_TIMEOUT;
    return;
  }
  hxr_rx_ipl_advance(&ch->ipl);
}

void get_cyclic_data(HxrInst* h, AxisData* ax) {
  for (unsigned c = 0; c < HXR_RX_CHANNELS; ++c) {
    HxrRxChan* ch = &ax->rx[c];
    if (!ch->active) continue;
    update(h, ch);
    HxrPair* p = position_of(ax, c);
    p->i = ch->ipl.cur_i;
    p->f = ch->ipl.cur_f;
  }
}

/* ---- modes and data-point settings ---- */
static void write_mode(HxrInst* h, const HxrValue* v) {
  const int c = channel_of(v->par_id);
  if (c < 0 || v->slot[0] > 0xFFu || !hxr_rx_ipl_fn(v->slot[0])) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  set_mode(h->glax, (unsigned)c, (uint8_t)v->slot[0]);
}
void pmod_wr_ma1_cyclic_ipl_mode(HxrInst* h, const HxrValue* v) { write_mode(h, v); }
void pmod_wr_ma2_cyclic_ipl_mode(HxrInst* h, const HxrValue* v) { write_mode(h, v); }
void pmod_wr_ma3_cyclic_ipl_mode(HxrInst* h, const HxrValue* v) { write_mode(h, v); }
void pmod_wr_ma4_cyclic_ipl_mode(HxrInst* h, const HxrValue* v) { write_mode(h, v); }
void pmod_wr_ma5_cyclic_ipl_mode(HxrInst* h, const HxrValue* v) { write_mode(h, v); }

/* 922: a whole byte. */
void plk_wr_cyclic_dp_data_offset(HxrInst* h, const HxrValue* v) {
  if (v->slot[0] % 8u) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  h->glax->pv.p922 = (uint16_t)v->slot[0];
}
/* 923: 4, 5, 6, 7, 64, 65 or 66. */
void plk_wr_cyclic_dp_data_type(HxrInst* h, const HxrValue* v) {
  const uint32_t t = v->slot[0];
  if (!((t >= 4u && t <= 7u) || (t >= 64u && t <= 66u))) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  h->glax->pv.p923 = (uint16_t)t;
}
/* 1183: a multiple of the cycle time, 0 = none. */
void plk_wr_cyclic_dp_cycle_time(HxrInst* h, const HxrValue* v) {
  const uint32_t t = v->slot[0], cycle = h->tc_cycle_time_us;
  if (cycle ? t % cycle != 0u : t != 0u) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  h->glax->pv.p1183 = t;
}

/* The library as the behaviour of simulated network drives: one instance per drive
 * network (bus), with an HXR_NcCfg-shaped record of its own (the bus's cycle time, no
 * tolerance, the system time taken from the simulated time), one interface whose
 * broadcast area is the managing node's frame, and one axis per channel of each node, in
 * the order the nodes were added, each fully simulated. Its request and response records
 * and acyclic buffers are the instance's own: a request of the node's dispatcher is
 * written into them and answered at once. At each frame of a node the instance runs one
 * cycle per cycle time passed since its last one (so a late frame catches up and a frame
 * of another node at the same time runs none); the node's to-drive frame feeds its axes
 * before, and its from-drive frame takes their answers after.
 *
 * Besides the rows a caller enters, every node has the ParIDs of a network drive that the
 * library lacks, each node with its own values: four digital I/O modules (module m: 5632+m
 * input word, set by a test's write, 5640+m output word, 5904+m and 5912+m the set and
 * clear commands, which set or clear their bits of the output word, 6008+m the output
 * configuration, 5776+8(n-1)+m the source of output n, which the drive evaluates after
 * its cycles: hxr_net_dio.h), answered in front of the library, whose ParID table ends below them,
 * and entered into the records the instance keeps above its table (ParIDs 5632 to 6012,
 * registered at the start) so that the cyclic data reaches them as well, and 97 "Encoder1: Type", 277 the motor torque (set by a test), 328 "CTRL Controller:
 * Mode", 1189 "Homing: Torque limit", 1393 "CTRL Feed forward: Mode" and 1630 "CTRL
 * Model based: Feedback mode" (kept as written: the NC manager's global initialisation
 * sends them to a network drive with a drive model) and 798 "Cam automat: Control bits
 * for message mode" (kept as written until the library has its cam automat; the motion
 * library sets it at an axis's initialisation), and the network encoder's ParIDs 1308 to
 * 1330 (its settings and the receive ParIDs of its inputs, kept as written; the drive's
 * evaluation of them is not modelled) and 1379 "Virtual Encoder: Filtered actual
 * position" (read only, 0), entered as rows of the library's table so that they travel
 * in the cyclic data too. Encoder 1 is absolute, its turn range and the software reset
 * 1050 that keeps its count answered in front of the library, and encoders 1 and 3 have
 * their homing words: hxr_net_enc.c. The torque function and the torque limiter
 * (hxr_net_torque.h) are such rows too, with their behaviour run at each frame of the
 * node and at each write of 1380, where it reaches the library's speed movement through
 * the node's own requests. The speed controller's ParIDs a velocity control configures
 * (hxr_net_speed.h) are rows too, and the drive's handlers of 1032 and 230 stand in its
 * instance's table in place of the library's. The holding-brake test (hxr_net_brake.h:
 * 86 = 1 taken in front of the library, its bits added to the brake status 8), the power
 * meter (hxr_net_power.h), the drive setups (hxr_net_setup.h: the identification started
 * and aborted by 997) and the power-stage check's test mode 866 (kept as written) are
 * such rows as well; bit 26 of the channels' status words is the drive's own, and the
 * hardware's part of them a test plays through hxr_net_drive_sim. */
#include "hxr_net_drive.h"
#include "hxr_handlers.h"
#include "hxr_net_torque.h"
#include "hxr_msg.h"
#include "hxr_net_dio.h"
#include "hxr_net_enc.h"
#include "hxr_net_pbc.h"
#include "hxr_net_brake.h"
#include "hxr_net_power.h"
#include "hxr_net_setup.h"
#include "hxr_net_speed.h"
#include "hxr_resp.h"
#include "hxr_start.h"
#include "zr/rtk.h"
#include <stddef.h>
#include <string.h>

#define NET_BUSES 16u
#define NET_AXES 253u
#define NET_ROWS 32u
#define NET_CATCH_UP_MAX 10000u /* cycles one frame may catch up */
#define NET_TRANSPORT_CYCLIC 1u
#define CYC_REQ_AT(c) (32u * (c))
#define FRAME_TO_AT(c) (32u * (c) + 12u)
#define ANSWER_AT(c) (76u * (c))
#define IMG_STATUS 12u
#define IMG_POSITIONS 16u
#define IMG_FRAME_FROM 32u
#define IMG_SEND 52u
#define FRAME_LEN 20u
#define SERVICE_TRACE_BITS 0xC0u
#define PAR_BRAKE_STATUS 8u
#define PAR_BRAKE_CMD 86u
#define PAR_BRAKE_MODE 90u
#define PAR_SETUP_CMD 997u
#define STATUS_BIT26 (1u << 26)

typedef struct NetAxis {
  HxrCycParRecord req, resp;
  HxrAcycBuffer acyc[2];
  uint8_t frame_to[32], frame_from[40];
} NetAxis;

#define NET_DIO_MODULES 4u
typedef struct NetDio {
  uint16_t in[NET_DIO_MODULES + 1], out[NET_DIO_MODULES + 1], set[NET_DIO_MODULES + 1], clr[NET_DIO_MODULES + 1];
  uint32_t cfg[NET_DIO_MODULES + 1];
  uint8_t enc1_type;
  float torque;
  uint8_t ctrl_mode;
  float homing_torque_limit;
  uint16_t ff_mode, fb_mode;
  uint32_t automat_msg_mode;
  uint32_t venc[23];  /* 1308 .. 1330: the network encoder's settings, as written */
  int32_t venc_pos;   /* 1379 "Virtual Encoder: Filtered actual position" */
  uint16_t out_src[NET_DIO_MODULES + 1][HXR_NET_DIO_OUTPUTS]; /* the outputs' sources (hxr_net_dio.h) */
  HxrNetEnc enc;      /* encoders 1 and 3: hxr_net_enc.h */
  HxrNetTorque tq;    /* the torque function and limiter */
  HxrNetPbc pbc;      /* pitch-error and backlash compensation words: hxr_net_pbc.h */
  HxrNetBrake brake;  /* the holding-brake test: hxr_net_brake.h */
  HxrNetPower pm;     /* the power meter: hxr_net_power.h */
  HxrNetSetup setup;  /* the drive setups: hxr_net_setup.h */
  uint32_t stage_test; /* 866 "Motor: Test mode", the power-stage check */
  uint8_t status26;   /* bit 26 of the channels' status words */
  HxrNetSpeed sp;     /* the speed controller's ParIDs: hxr_net_speed.h */
} NetDio;

/* The network drive's own rows: ParID, type, access, place in the node's NetDio. */
typedef struct NetOwnRow {
  uint16_t par_id;
  uint8_t type, access;
  uint16_t ofs;
} NetOwnRow;
#define DIO_ROW(base, field, type, access, m) \
  {(uint16_t)((base) + (m)), type, access, (uint16_t)(offsetof(NetDio, field) + (m) * sizeof(((NetDio*)0)->field[0]))}
#define DIO_ROWS(m)                                                                     \
  DIO_ROW(5632u, in, HXR_T_UI2, 3u, m), DIO_ROW(5640u, out, HXR_T_UI2, 1u, m),           \
      DIO_ROW(5904u, set, HXR_T_UI2, 3u, m), DIO_ROW(5912u, clr, HXR_T_UI2, 3u, m),      \
      DIO_ROW(6008u, cfg, HXR_T_UI4, 3u, m)
/* The sources of module m's outputs, evaluated each cycle (hxr_net_dio.h). */
#define DIO_SRC_ROW(m, n) \
  {HXR_NET_DIO_SRC_PAR(m, n), HXR_T_UI2, 3u, (uint16_t)(offsetof(NetDio, out_src) + ((m) * HXR_NET_DIO_OUTPUTS + (n) - 1u) * 2u)}
#define DIO_SRC_ROWS(m)                                                                                   \
  DIO_SRC_ROW(m, 1), DIO_SRC_ROW(m, 2), DIO_SRC_ROW(m, 3), DIO_SRC_ROW(m, 4), DIO_SRC_ROW(m, 5), DIO_SRC_ROW(m, 6), \
      DIO_SRC_ROW(m, 7), DIO_SRC_ROW(m, 8), DIO_SRC_ROW(m, 9), DIO_SRC_ROW(m, 10)
#define VENC_ROW(par, type) \
  {(uint16_t)(par), HXR_T_##type, 3u, (uint16_t)(offsetof(NetDio, venc) + ((par) - 1308u) * sizeof(uint32_t))}
static const NetOwnRow own_table[] = {
    DIO_ROWS(1), DIO_ROWS(2), DIO_ROWS(3), DIO_ROWS(4),
    DIO_SRC_ROWS(1), DIO_SRC_ROWS(2), DIO_SRC_ROWS(3), DIO_SRC_ROWS(4),
    {97u, HXR_T_UI1, 3u, (uint16_t)offsetof(NetDio, enc1_type)},
    {277u, HXR_T_R4, 3u, (uint16_t)offsetof(NetDio, torque)},
    {328u, HXR_T_UI1, 3u, (uint16_t)offsetof(NetDio, ctrl_mode)},
    {1189u, HXR_T_R4, 3u, (uint16_t)offsetof(NetDio, homing_torque_limit)},
    {1393u, HXR_T_UI2, 3u, (uint16_t)offsetof(NetDio, ff_mode)},
    {1630u, HXR_T_UI2, 3u, (uint16_t)offsetof(NetDio, fb_mode)},
    {798u, HXR_T_UI4, 3u, (uint16_t)offsetof(NetDio, automat_msg_mode)},
    VENC_ROW(1308, UI4), VENC_ROW(1309, UI4), VENC_ROW(1310, UI4), VENC_ROW(1311, UI4), VENC_ROW(1312, UI2),
    VENC_ROW(1313, UI2), VENC_ROW(1314, UI2), VENC_ROW(1315, R4), VENC_ROW(1316, R4), VENC_ROW(1317, UI4),
    VENC_ROW(1318, UI4), VENC_ROW(1319, UI4), VENC_ROW(1320, UI4), VENC_ROW(1321, UI4), VENC_ROW(1322, UI4),
    VENC_ROW(1323, UI4), VENC_ROW(1324, UI4), VENC_ROW(1325, UI1), VENC_ROW(1326, UI4), VENC_ROW(1327, UI2),
    VENC_ROW(1328, UI2), VENC_ROW(1329, UI4), VENC_ROW(1330, UI4),
    {1379u, HXR_T_I4, 1u, (uint16_t)offsetof(NetDio, venc_pos)},
#define ENC_ROW(par, type, access, field) \
  {(uint16_t)(par), HXR_T_##type, access, (uint16_t)(offsetof(NetDio, enc) + offsetof(HxrNetEnc, field))}
    HXR_NET_ENC_ROWS(ENC_ROW),
#undef ENC_ROW
    HXR_NET_TORQUE_ROWS(offsetof(NetDio, tq)),
#define PBC_ROW(par, type, access, field) \
  {(uint16_t)(par), HXR_T_##type, access, (uint16_t)(offsetof(NetDio, pbc) + offsetof(HxrNetPbc, field))}
    HXR_NET_PBC_ROWS(PBC_ROW),
#undef PBC_ROW
#define BRAKE_ROW(par, type, access, field) \
  {(uint16_t)(par), HXR_T_##type, access, (uint16_t)(offsetof(NetDio, brake) + offsetof(HxrNetBrake, field))}
    HXR_NET_BRAKE_ROWS(BRAKE_ROW),
#undef BRAKE_ROW
#define POWER_ROW(par, type, access, field) \
  {(uint16_t)(par), HXR_T_##type, access, (uint16_t)(offsetof(NetDio, pm) + offsetof(HxrNetPower, field))}
    HXR_NET_POWER_ROWS(POWER_ROW),
#undef POWER_ROW
#define SETUP_ROW(par, type, access, field) \
  {(uint16_t)(par), HXR_T_##type, access, (uint16_t)(offsetof(NetDio, setup) + offsetof(HxrNetSetup, field))}
    HXR_NET_SETUP_ROWS(SETUP_ROW),
#undef SETUP_ROW
    {866u, HXR_T_UI4, 3u, (uint16_t)offsetof(NetDio, stage_test)},
#define SPEED_ROW(par, type, access, field) \
  {(uint16_t)(par), HXR_T_##type, access, (uint16_t)(offsetof(NetDio, sp) + offsetof(HxrNetSpeed, field))}
    HXR_NET_SPEED_ROWS(SPEED_ROW),
#undef SPEED_ROW
};
#define NET_OWN_ROWS (sizeof own_table / sizeof own_table[0])
/* The records above the library's table that the digital I/O rows take. */
#define NET_EXT_FIRST 5632u
#define NET_EXT_COUNT (6008u + NET_DIO_MODULES - NET_EXT_FIRST + 1u)

typedef struct NetIf NetIf;
typedef struct NetNode {
  NetIf* itf;
  uint8_t node;
  uint8_t channels;
  uint16_t first_axis;
  uint16_t first_row, row_count; /* its own ParIDs among the interface's rows */
  uint64_t tq_last_us;           /* the torque function's last cycle */
  uint64_t pm_last_us;           /* the power meter's last frame */
  NetDio dio;
} NetNode;

struct NetIf {
  HxrInst inst;
  HXR_NcCfg cfg;
  HxrIfCfg ifc;
  HxrAxisCfg axes[NET_AXES];
  NetAxis bufs[NET_AXES];
  NetNode nodes[NET_AXES];
  HxrNetRow rows[NET_ROWS];
  uint8_t entered[NET_ROWS]; /* the row's ParID got its record from the rows */
  uint8_t own_entered[NET_OWN_ROWS]; /* the same for the network drive's own rows */
  HxrParRec ext[NET_EXT_COUNT];      /* the instance's records of ParIDs 5632 to 6012 */
  uint16_t axis_count, node_count, row_count;
  uint8_t bus;
  uint8_t state; /* 0 not started, 1 running, 2 its start failed */
  uint8_t acyc_seq;
  uint32_t systime;
  uint64_t last_us;
};

static NetIf* buses[NET_BUSES];

void hxr_net_forget(void) { memset(buses, 0, sizeof buses); }

static NetIf* bus_instance(uint8_t bus, uint32_t cycle_us) {
  if (bus >= NET_BUSES) return NULL;
  if (!buses[bus]) {
    void* p = NULL;
    if (RtkAllocateMemory(sizeof(NetIf), 0x8003u, &p) != 0 || !p) return NULL;
    NetIf* f = (NetIf*)p;
    f->bus = bus;
    f->cfg.cycle_us = cycle_us ? cycle_us : 1000u;
    f->cfg.systime_us = &f->systime;
    f->cfg.if_count = 1;
    f->cfg.ifs = &f->ifc;
    f->ifc.axes = f->axes;
    f->ifc.bcast_size = 256u;
    buses[bus] = f;
  }
  return buses[bus];
}

/* Writes a drive's own ParID; reads need no handler. */
static void net_row_store(HxrInst* h, const HxrValue* v) {
  const HxrParRec* r = hxr_par_rec(h, v->par_id);
  static const uint8_t size[9] = {0, 1, 1, 2, 4, 1, 2, 4, 4};
  memcpy((void*)r->var, &v->slot[0], size[hxr_rec_type(r)]);
}

/* 1 when the row's ParID now has its record from it: one the library has no record of,
 * or one whose record it refuses until it serves the ParID itself. */
static int enter_row(NetIf* f, const HxrNetRow* w) {
  HxrParRec* r = hxr_par_rec(&f->inst, w->par_id);
  if (!r && w->par_id >= NET_EXT_FIRST && w->par_id - NET_EXT_FIRST < NET_EXT_COUNT) r = &f->ext[w->par_id - NET_EXT_FIRST];
  if (!r || (r->handler != hxr_later && (r->b8 || r->handler)) || w->type < HXR_T_BOOL || w->type > HXR_T_R4 || !w->address) return 0;
  r->var = (uintptr_t)w->address;
  r->b8 = (uint8_t)(w->type << 2 | (w->access & 3u));
  r->b9 = HXR_B9_LOOP;
  r->b10 = HXR_B10_CYCLIC;
  r->handler = (w->access & HXR_B8_WRITE) ? net_row_store : NULL;
  return 1;
}

static void enter_rows(NetIf* f) {
  for (uint16_t i = 0; i < f->row_count; ++i) {
    const HxrNetRow* w = &f->rows[i];
    for (uint16_t k = 0; k < i; ++k)
      if (f->entered[k] && f->rows[k].par_id == w->par_id) f->entered[i] = 1; /* another node's of the same ParID */
    if (!f->entered[i]) f->entered[i] = (uint8_t)enter_row(f, w);
  }
  /* a caller's row of the same ParID stands in front of the drive's own */
  for (unsigned i = 0; i < NET_OWN_ROWS && f->node_count; ++i) {
    const NetOwnRow* o = &own_table[i];
    const HxrNetRow w = {o->par_id, o->type, o->access, (uint8_t*)&f->nodes[0].dio + o->ofs};
    f->own_entered[i] = (uint8_t)enter_row(f, &w);
  }
}

static int ensure_started(NetIf* f, const HxrNetView* v) {
  if (f->state == 0) {
    f->systime = (uint32_t)v->now_us;
    f->last_us = v->now_us - f->cfg.cycle_us; /* the first frame runs a cycle */
    f->ifc.axis_count = f->axis_count;
    f->ifc.bcast = (void*)(uintptr_t)v->mn_frame;
    hxr_inst_init(&f->inst);
    f->inst.owner = f;
    f->inst.ext_tab = f->ext;
    f->inst.ext_first = (uint16_t)NET_EXT_FIRST;
    f->inst.ext_count = (uint16_t)NET_EXT_COUNT;
    f->state = hxr_start(&f->inst, &f->cfg, NULL) == 0 ? 1 : 2;
    if (f->state == 1) enter_rows(f);
    if (f->state == 1) hxr_net_speed_enter(&f->inst);
    for (uint16_t i = 0; f->state == 1 && i < f->node_count; ++i)
      hxr_net_speed_start(f->inst.hxr_if_cfg.ifs[0].axes[f->nodes[i].first_axis].ax, &f->nodes[i].dio.sp);
  }
  return f->state == 1;
}

/* The interface's table holds one record per ParID: a node's own ParIDs point at its
 * variables while its request or cycle runs. */
static void own_rows(NetNode* n) {
  NetIf* f = n->itf;
  for (uint16_t i = n->first_row; i < n->first_row + n->row_count; ++i) {
    if (f->entered[i]) hxr_par_rec(&f->inst, f->rows[i].par_id)->var = (uintptr_t)f->rows[i].address;
  }
  for (unsigned i = 0; i < NET_OWN_ROWS; ++i)
    if (f->own_entered[i]) hxr_par_rec(&f->inst, own_table[i].par_id)->var = (uintptr_t)((uint8_t*)&n->dio + own_table[i].ofs);
}

static HxrAxis* select_axis(NetNode* n, uint8_t channel) {
  HxrInst* h = &n->itf->inst;
  own_rows(n);
  HxrAxis* hx = &h->hxr_if_cfg.ifs[0].axes[n->first_axis + channel];
  hxr_select(h, hx);
  return hx;
}

static uint16_t request(NetNode* n, HxrNetView* v, uint8_t channel, uint16_t par_id, int write, const uint8_t* in,
                        uint16_t in_len, uint8_t* out, uint16_t* out_len, uint32_t* info) {
  *info = 0;
  NetIf* f = n->itf;
  if (!ensure_started(f, v) || channel >= n->channels) return HXR_ERR_INVALID_PARID;
  HxrInst* h = &f->inst;
  HxrAxis* hx = select_axis(n, channel);
  const uint8_t* answer;
  uint32_t length;
  uint16_t answer_id;
  if (v->transport == NET_TRANSPORT_CYCLIC) {
    HxrCycParRecord* q = hx->cyc_req;
    HxrCycParRecord* r = hx->cyc_resp;
    q->par_id = par_id;
    memset(q->data, 0, sizeof q->data);
    if (in) memcpy(q->data, in, in_len < 6u ? in_len : 6u);
    q->service = (uint8_t)((q->service & SERVICE_TRACE_BITS) | (write ? 1u : 0u));
    q->sequence = (uint8_t)(r->sequence + 1u);
    orv_bsys_msg_cyc(h, q, r);
    answer_id = r->par_id;
    answer = r->data;
    length = 6;
  } else {
    uint8_t* q = hx->acyc_req->frame;
    uint8_t* r = hx->acyc_resp->frame;
    memset(q, 0, HXR_ACYC_FRAME_MAX);
    q[0] = ++f->acyc_seq;
    q[1] = (uint8_t)((write ? 1u : 0u) | channel << 4);
    q[2] = (uint8_t)par_id;
    q[3] = (uint8_t)(par_id >> 8);
    if (in) memcpy(q + 4, in, in_len < HXR_SEG_ACYCLIC ? in_len : HXR_SEG_ACYCLIC);
    length = orv_bsys_msg_acyc(h, q, r);
    length = length >= 4u ? length - 4u : 0u;
    answer_id = (uint16_t)(r[2] | r[3] << 8);
    answer = r + 4;
  }
  if (answer_id == HXR_ERROR_PARID) {
    memcpy(info, answer + 2, 4);
    return (uint16_t)(answer[0] | answer[1] << 8);
  }
  if (!write && out) {
    if (length > HXR_SEG_ACYCLIC) length = HXR_SEG_ACYCLIC;
    memcpy(out, answer, length);
    *out_len = (uint16_t)length;
  }
  return 0;
}

/* An own row beyond the library's ParID table, which the drive answers in front of it,
 * or NULL. */
static const NetOwnRow* own_in_front(const NetNode* n, uint16_t par_id) {
  const NetIf* f = n->itf;
  for (uint16_t i = n->first_row; i < n->first_row + n->row_count; ++i)
    if (f->rows[i].par_id == par_id) return NULL; /* the caller's row */
  if (par_id <= HXR_PARID_MAX) return NULL;
  for (unsigned i = 0; i < NET_OWN_ROWS; ++i)
    if (own_table[i].par_id == par_id) return &own_table[i];
  return NULL;
}

static uint16_t own_size(const NetOwnRow* o) { return o->type == HXR_T_UI4 ? 4u : 2u; }

/* The absolute encoder's turn range and the software reset, in front of the library
 * (hxr_net_enc.c): the reset restarts every axis of the node. */
static uint16_t own_encoder(NetNode* n, HxrNetView* v, uint8_t channel, uint16_t par_id, const uint8_t* in,
                            uint16_t in_len, uint8_t* out, uint16_t* out_len, uint32_t* info) {
  *info = 0;
  NetIf* f = n->itf;
  if (!ensure_started(f, v) || channel >= n->channels) return HXR_ERR_INVALID_PARID;
  if (par_id == HXR_NET_SW_RESET) {
    if (out) return HXR_ERR_INVALID_PARID;
    for (uint8_t c = 0; c < n->channels; ++c) hxr_net_enc_restart(&f->inst, select_axis(n, c)->ax, &n->dio.enc);
    n->dio.venc[1326u - 1308u] = 0; /* "Virtual Encoder: Status home position valid" */
    return 0;
  }
  HxrAxis* hx = select_axis(n, channel);
  return out ? hxr_net_enc_read(&f->inst, hx->ax, par_id, out, out_len)
             : hxr_net_enc_write(&f->inst, hx->ax, par_id, in, in_len);
}

static uint16_t net_read(void* ctx, HxrNetView* v, uint8_t channel, uint16_t par_id, uint8_t* data, uint16_t* length,
                         uint32_t* info) {
  NetNode* n = (NetNode*)ctx;
  if (hxr_net_enc_takes(par_id)) return own_encoder(n, v, channel, par_id, NULL, 0, data, length, info);
  const NetOwnRow* o = own_in_front(n, par_id);
  if (!o) {
    const uint16_t e = request(n, v, channel, par_id, 0, NULL, 0, data, length, info);
    if (!e && par_id == PAR_BRAKE_STATUS) {
      uint32_t status;
      memcpy(&status, data, 4);
      status = hxr_net_brake_status(&n->dio.brake, status);
      memcpy(data, &status, 4);
    } else if (!e && par_id == PAR_BRAKE_MODE) {
      data[1] = (uint8_t)(data[1] | n->dio.brake.test_flag >> 8);
    }
    return e;
  }
  *info = 0;
  memset(data, 0, 4);
  memcpy(data, (const uint8_t*)&n->dio + o->ofs, own_size(o));
  *length = 4;
  return 0;
}

static void torque_command(NetNode* n, HxrNetView* v);
static uint16_t net_write(void* ctx, HxrNetView* v, uint8_t channel, uint16_t par_id, const uint8_t* data,
                          uint16_t length, uint32_t* info) {
  NetNode* n = (NetNode*)ctx;
  if (hxr_net_enc_takes(par_id)) return own_encoder(n, v, channel, par_id, data, length, NULL, NULL, info);
  const NetOwnRow* o = own_in_front(n, par_id);
  if (!o) {
    if (par_id == PAR_BRAKE_CMD && length >= 1u && (data[0] | (length >= 2u ? data[1] << 8 : 0)) == HXR_NET_BRAKE_TEST_START) {
      *info = 0;
      if (!ensure_started(n->itf, v) || channel >= n->channels) return HXR_ERR_INVALID_PARID;
      hxr_net_brake_start(&n->dio.brake, n->itf->cfg.cycle_us);
      return 0;
    }
    if (par_id == PAR_BRAKE_MODE && length >= 2u) {
      const uint16_t mode = (uint16_t)(data[0] | data[1] << 8);
      uint8_t now[HXR_SEG_ACYCLIC + 4u] = {0};
      uint16_t now_len = 0;
      const uint16_t e = request(n, v, channel, par_id, 0, NULL, 0, now, &now_len, info);
      if (e) return e;
      const uint8_t kept[2] = {(uint8_t)mode, (uint8_t)((mode & ~HXR_NET_BRAKE_TEST_FLAG) >> 8)};
      if ((uint16_t)(now[0] | now[1] << 8) != (uint16_t)(kept[0] | kept[1] << 8)) {
        const uint16_t w = request(n, v, channel, par_id, 1, kept, 2, NULL, NULL, info);
        if (w) return w;
      }
      n->dio.brake.test_flag = mode & HXR_NET_BRAKE_TEST_FLAG;
      return 0;
    }
    const uint16_t e = request(n, v, channel, par_id, 1, data, length, NULL, NULL, info);
    if (!e && par_id == 1380u && channel == 0u) torque_command(n, v);
    if (!e && par_id == PAR_SETUP_CMD) hxr_net_setup_command(&n->dio.setup);
    return e;
  }
  *info = 0;
  if (!(o->access & HXR_B8_WRITE)) return HXR_ERR_INVALID_PARID;
  uint8_t value[4] = {0};
  memcpy(value, data, length < own_size(o) ? length : own_size(o));
  memcpy((uint8_t*)&n->dio + o->ofs, value, own_size(o));
  const unsigned m = par_id % 8u;
  if (par_id >= 5904u && par_id < 5920u && m >= 1 && m <= NET_DIO_MODULES) {
    const uint16_t mask = (uint16_t)(value[0] | value[1] << 8);
    if (par_id < 5912u) n->dio.out[m] |= mask;
    else n->dio.out[m] &= (uint16_t)~mask;
  }
  return 0;
}

/* The torque function's ParIDs of other functions, read and written as the drive's
 * acyclic requests are, and its speed movement's state. */
typedef struct TorqueRead {
  NetNode* n;
  HxrNetView* v;
} TorqueRead;
static int torque_read(void* ctx, uint16_t par_id, float* value) {
  TorqueRead* t = (TorqueRead*)ctx;
  HxrNetView view = *t->v;
  view.transport = 0;
  uint8_t data[HXR_SEG_ACYCLIC + 4u] = {0};
  uint16_t length = 0;
  uint32_t info = 0;
  if (net_read(t->n, &view, 0, par_id, data, &length, &info) != 0 || length < 4u) return 1;
  memcpy(value, data, 4);
  return 0;
}
static int torque_write(void* ctx, uint16_t par_id, const void* data, uint16_t length) {
  TorqueRead* t = (TorqueRead*)ctx;
  HxrNetView view = *t->v;
  view.transport = 0;
  uint32_t info = 0;
  return request(t->n, &view, 0, par_id, 1, (const uint8_t*)data, length, NULL, NULL, &info) != 0;
}
static uint16_t torque_movement(void* ctx) {
  const SgenData* g = &select_axis(((TorqueRead*)ctx)->n, 0)->ax->sgen;
  return g->state ? g->move_type : 0u;
}
static void torque_command(NetNode* n, HxrNetView* v) {
  TorqueRead r = {n, v};
  const HxrNetTorqueDrive d = {torque_read, torque_write, torque_movement, &r};
  hxr_net_torque_command(&n->dio.tq, &d);
  own_rows(n);
}
static void torque_cycle(NetNode* n, HxrNetView* v) {
  if (!n->tq_last_us) n->tq_last_us = v->now_us;
  const float dt = (float)(v->now_us - n->tq_last_us) * 1e-6f;
  n->tq_last_us = v->now_us;
  TorqueRead r = {n, v};
  const HxrNetTorqueDrive d = {torque_read, torque_write, torque_movement, &r};
  hxr_net_torque_cycle(&n->dio.tq, &n->dio.torque, dt, &d);
  own_rows(n);
}

static void net_cycle(void* ctx, HxrNetView* v) {
  NetNode* n = (NetNode*)ctx;
  NetIf* f = n->itf;
  if (!ensure_started(f, v)) return;
  HxrInst* h = &f->inst;
  f->ifc.bcast = (void*)(uintptr_t)v->mn_frame;
  own_rows(n);
  for (uint8_t c = 0; c < n->channels; ++c) {
    HxrAxis* hx = &h->hxr_if_cfg.ifs[0].axes[n->first_axis + c];
    hx->cyc_req->service = (uint8_t)((hx->cyc_req->service & ~SERVICE_TRACE_BITS) |
                                     (v->to_drive[CYC_REQ_AT(c) + 10u] & SERVICE_TRACE_BITS));
    memcpy(hx->frame_to, v->to_drive + FRAME_TO_AT(c), FRAME_LEN);
  }
  const uint32_t cycle = f->cfg.cycle_us;
  /* the last cycle's time lies one cycle before a start at time 0: the difference, not
   * the order, of the two times tells a frame ahead of it */
  const uint64_t ahead = v->now_us - f->last_us;
  uint64_t due = (int64_t)ahead > 0 ? ahead / cycle : 0;
  if (due > NET_CATCH_UP_MAX) due = NET_CATCH_UP_MAX;
  for (uint64_t k = 0; k < due; ++k) {
    f->last_us += cycle;
    f->systime = (uint32_t)f->last_us;
    hxr_cyclic_inst(h);
  }
  torque_cycle(n, v);
  /* the bound digital outputs, from their sources on the node's first axis, at each of
   * the node's frames (the cycles may have run at another node's frame of the same time) */
  hxr_select(h, &h->hxr_if_cfg.ifs[0].axes[n->first_axis]);
  for (unsigned m = 1; m <= NET_DIO_MODULES; ++m)
    n->dio.out[m] = hxr_net_dio_eval(h, n->dio.out_src[m], n->dio.cfg[m], n->dio.out[m]);
  hxr_net_pbc_cycle(&n->dio.pbc);
  hxr_net_brake_cycle(&n->dio.brake);
  hxr_net_setup_cycle(&n->dio.setup);
  if (!n->pm_last_us) n->pm_last_us = v->now_us - cycle;
  hxr_net_power_cycle(&n->dio.pm, v->now_us - n->pm_last_us);
  n->pm_last_us = v->now_us;
  for (uint8_t c = 0; c < n->channels; ++c) {
    HxrAxis* hx = &h->hxr_if_cfg.ifs[0].axes[n->first_axis + c];
    hxr_net_enc_cycle(hx, &n->dio.enc, c);
    uint8_t* img = v->from_drive + ANSWER_AT(c);
    memcpy(img + IMG_FRAME_FROM, hx->frame_from, FRAME_LEN);
    memcpy(img + IMG_SEND, hx->cyc_resp->send, sizeof hx->cyc_resp->send);
    const uint32_t status = n->dio.status26 ? hx->cyc_resp->status | STATUS_BIT26 : hx->cyc_resp->status;
    v->status[c] = status;
    memcpy(&v->positions[c], hx->cyc_resp->monitor, sizeof v->positions[c]);
    memcpy(img + IMG_STATUS, &status, 4);
    memcpy(img + IMG_POSITIONS, hx->cyc_resp->monitor, sizeof hx->cyc_resp->monitor);
  }
}

uint32_t hxr_net_drive_add(uint8_t bus, uint32_t cycle_us, uint8_t node, uint8_t channels, const HxrNetRow* rows,
                           uint32_t row_count, HxrNetBehaviour* out) {
  if (!out || channels < 1u || channels > 3u || (row_count && !rows)) return HXR_NET_ERR_PARAM;
  NetIf* f = bus_instance(bus, cycle_us);
  if (!f) return bus < NET_BUSES ? HXR_NET_ERR_MEMORY : HXR_NET_ERR_PARAM;
  if (f->state) return HXR_NET_ERR_STARTED;
  if (f->axis_count + channels > NET_AXES || f->row_count + row_count > NET_ROWS) return HXR_NET_ERR_PARAM;
  NetNode* n = &f->nodes[f->node_count++];
  n->itf = f;
  n->node = node;
  n->channels = channels;
  n->first_axis = f->axis_count;
  for (uint8_t c = 0; c < channels; ++c) {
    HxrAxisCfg* a = &f->axes[f->axis_count];
    NetAxis* b = &f->bufs[f->axis_count];
    ++f->axis_count;
    memset(a, 0, sizeof *a); /* AX_HwPv empty: fully simulated */
    a->node = node;
    a->cyc_par_request = &b->req;
    a->cyc_par_response = &b->resp;
    a->acyc_request = &b->acyc[0];
    a->acyc_response = &b->acyc[1];
    a->frame_to_len = FRAME_LEN;
    a->frame_to = b->frame_to;
    a->frame_from_len = FRAME_LEN;
    a->frame_from = b->frame_from;
  }
  memset(&n->dio, 0, sizeof n->dio);
  hxr_net_torque_init(&n->dio.tq);
  hxr_net_setup_init(&n->dio.setup);
  n->tq_last_us = 0;
  n->pm_last_us = 0;
  n->first_row = f->row_count;
  n->row_count = (uint16_t)row_count;
  for (uint32_t i = 0; i < row_count; ++i) f->rows[f->row_count++] = rows[i];
  out->read = net_read;
  out->write = net_write;
  out->cycle = net_cycle;
  out->ctx = n;
  return 0;
}

uint32_t hxr_net_drive_sim(uint8_t bus, uint8_t node, uint32_t what, uint32_t value) {
  NetIf* f = bus < NET_BUSES ? buses[bus] : NULL;
  NetNode* n = NULL;
  for (uint16_t i = 0; f && i < f->node_count; ++i)
    if (f->nodes[i].node == node) n = &f->nodes[i];
  if (!n) return HXR_NET_ERR_PARAM;
  NetDio* d = &n->dio;
  float real;
  memcpy(&real, &value, 4);
  switch (what) {
    case HXR_NET_SIM_SETUP_FRAMES: d->setup.frames = value; break;
    case HXR_NET_SIM_SETUP_END: d->setup.end = value & (HXR_NET_SETUP_ERROR | HXR_NET_SETUP_ABORTED); break;
    case HXR_NET_SIM_QUALITY: d->setup.quality = real; break;
    case HXR_NET_SIM_STATUS26: d->status26 = value != 0; break;
    case HXR_NET_SIM_BRAKE_FAIL: d->brake.fail = value != 0; break;
    case HXR_NET_SIM_BRAKE_POS_ERROR: d->brake.measured = (int32_t)value; break;
    case HXR_NET_SIM_PM_JUMP: d->pm.jump = (uint16_t)value; break;
    case HXR_NET_SIM_PM_RESTART: d->pm.restart = 1; break;
    default: return HXR_NET_ERR_PARAM;
  }
  return 0;
}

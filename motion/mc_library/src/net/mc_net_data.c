/* The network data and network initialisation blocks: MC_KV_InitReceiveNetworkData has a
 * drive receive another station's data point on one receive channel (the engine
 * ReceiveNetworkDataInit of mc_master_send.h), MC_KV_InitReceiveNetworkEnc receives up to
 * six data points of a POWERLINK device, which it looks up by name with the drive
 * network library's plAction (requests 7 and 21), and sets up the drive's virtual
 * encoder to form a position from them, and MC_KV_NetworkInit starts a network
 * initialisation of the NC manager and waits for its end. */
#include "mc_axis_fields.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "mc_master_send.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_net.h"
#include "orv10/orv_atomic.h"
#include <string.h>

#define FB_RECEIVE_DATA  115u
#define FB_RECEIVE_ENC   141u
#define FB_NETWORK_INIT  139u
#define PAR_DP_OFFSET    922u
#define PAR_DP_TYPE      923u
#define PAR_VENC_MODE    1320u
#define PAR_VENC_POS     1379u
#define PL_DEV_TO_BUS    7u
#define PL_DATAPOINT     21u
#define NO_CHANNEL       255u
#define NET_GLOBAL_AXIS  0xFFFFFFFFu
#define NG_RUNNING       92u      /* the network globals' initialisation-running byte */
#define NG_DONE          93u      /* and its initialisation-done byte */
#define ERR_NOT_NOW      29282u

typedef unsigned short (*PL_ACTION_FN)(uint32_t ident, uint32_t code, void* data, uint32_t length);

static int new_edge(uint8_t execute, uint8_t* mem) {
  const int edge = execute && !*mem;
  if (!execute) *mem = 0;
  return edge;
}

/* ---- MC_KV_InitReceiveNetworkData ---- */

void MC_KV_InitReceiveNetworkData(MC_KV_InitReceiveNetworkData_typ* b) {
  if (!b->Execute && !b->Done && !b->Busy && !b->Error) return;
  uint16_t ev = 0;
  b->Done = 0;
  const int edge = new_edge(b->Execute, &b->executeMem);
  if (b->state == 0 && edge) {
    b->executeMem = 1;
    const uint16_t e = axisTake(b->Axis, &b->lastAxis);
    if (e) {
      b->state = McEnterError(&b->internalError, &ev, e);
    } else {
      b->internalError = 0;
      b->errorLatch = 0;
      b->station = b->StationNumber;
      b->bitOffset = b->BitOffset;
      b->dataType = b->DataType;
      b->interpolation = b->InterpolationMode;
      b->channel = b->Channel;
      b->setupState = MC_NDI_START;
      b->listTicket = b->recvLockTicket = 0;
      b->ReceiveParID = 0;
      b->Busy = 1;
      b->state = 3;
    }
  }
  if (b->state == 3) {
    b->Busy = 1;
    const uint16_t d = initDone(b->lastAxis);
    if (d > 1) {
      b->state = McEnterError(&b->internalError, &ev, d);
    } else if (d == 1) {
      MC_NET_DATA_REQ r;
      memset(&r, 0, sizeof r);
      r.axis = b->lastAxis;
      r.station = b->station;
      r.bitOffset = b->bitOffset;
      r.dataType = b->dataType;
      r.interpolation = b->interpolation;
      r.reqChannel = b->channel;
      r.state = b->setupState;
      r.recvIndex = b->recvIndex;
      r.listTicket = b->listTicket;
      r.recvLockTicket = b->recvLockTicket;
      r.Busy = 1;
      const uint16_t res = ReceiveNetworkDataInit(&r, FB_RECEIVE_DATA);
      b->setupState = r.state;
      b->recvIndex = r.recvIndex;
      b->listTicket = r.listTicket;
      b->recvLockTicket = r.recvLockTicket;
      if (res == MC_MSI_DONE) {
        b->ReceiveParID = mc_recv_value_parid[b->recvIndex % MC_RECV_CHANNELS];
        b->Done = 1;
        b->Busy = 0;
        b->state = 6;
        ev = MC_EVENT_DONE;
      } else if (res == MC_MSI_ERROR || res == MC_MSI_ABORTED) {
        b->state = McEnterError(&b->internalError, &ev, res == MC_MSI_ERROR ? r.ErrorID : mcERR_DRIVE_ERROR);
      }
    }
  }
  if (b->state == 6) {
    if (b->Execute) b->Done = 1;
    else b->state = 0;
  } else if (b->state == 255) {
    b->Busy = 0;
    uint16_t e = 0;
    if (b->lastAxis && axisValid(b->lastAxis, b->lastAxis, &e)) unlockMcObjParArray(b->lastAxis, b->listTicket);
    if (!b->Execute) {
      b->state = McLeaveError(&b->internalError, &b->errorLatch);
      b->ReceiveParID = 0;
    }
  }
  McEndCall(FB_RECEIVE_DATA, ev, b->lastAxis, &b->internalError, &b->ErrorID, &b->errorLatch, &b->Busy, &b->Error);
}

/* ---- MC_KV_InitReceiveNetworkEnc ---- */

/* The ParID of the virtual encoder that takes each data point's receive ParID, in the
 * order of the instance's points (Position1, Position2, two further positions, Time,
 * Status), and the order in which the list sends them. */
static const uint16_t venc_input_parid[6] = {1312, 1313, 1313, 1327, 1314, 1328};
static const uint8_t venc_input_order[6] = {0, 1, 4, 5, 2, 3};
static const uint32_t venc_mode_word[4] = {65566u, 131102u, 135198u, 196638u};

static PL_ACTION_FN pl_action(void) { return p_mc_list ? (PL_ACTION_FN)p_mc_list->pPlAction : NULL; }

static uint32_t addr_of(const void* p) { return (uint32_t)(uintptr_t)p; }

/* The drive's data type of a data-type code of the network library. */
static uint16_t drive_type(uint32_t code) {
  if (code > 9u) return 4u;
  if (code == 2u) return 5u;
  if (code == 3u) return 6u;
  return (uint16_t)code;
}

static uint16_t enc_inputs(MC_KV_InitReceiveNetworkEnc_typ* b) {
  const char* names[6] = {b->Position1, b->Position2, b->Position3, b->Position4, b->Time, b->Status};
  const uint8_t m = b->Mode;
  if (m < 1 || m > 4 || !b->Device || !b->Position1) return mcERR_SCALED_VALUE;
  if (m == 3 && (!b->Position3 || !b->Position4)) return mcERR_SCALED_VALUE;
  if (m != 3 && (b->Position3 || b->Position4)) return mcERR_SCALED_VALUE;
  if ((m == 2 || m == 3) && b->Position2) return mcERR_SCALED_VALUE;
  /* the times: finite, not below 0, the cycle time's microseconds inside 32 bits */
  uint32_t us;
  if (McMagnitudesOk(3, (double)b->MaxCycleTime, (double)b->FilterTime, (double)b->ExtrapolationTime) ||
      McRealFitsU32((double)((b->MaxCycleTime + 0.0000005f) * 1000000.0f), &us))
    return mcERR_SCALED_VALUE;
  for (unsigned k = 0; k < 6; ++k) {
    memset(&b->point[k], 0, sizeof b->point[k]);
    b->point[k].name = names[k];
    b->point[k].channel = NO_CHANNEL;
  }
  b->mode = m;
  return 0;
}

/* plAction request 7: the device's interface must be the drive's. */
static uint16_t enc_device(MC_KV_InitReceiveNetworkEnc_typ* b) {
  uint32_t arg[2] = {addr_of(b->Device), 0};
  if (pl_action()(0, PL_DEV_TO_BUS, arg, sizeof arg) != 0) return mcERR_SCALED_VALUE;
  const NC_MOD* m = b->lastAxis->element->module;
  if (!m || arg[1] != m->bus) return mcERR_SCALED_VALUE;
  return 0;
}

/* plAction request 21 for each named point: station, bit offset and data type. */
static uint16_t enc_points(MC_KV_InitReceiveNetworkEnc_typ* b) {
  for (unsigned k = 0; k < 6; ++k) {
    MC_NET_ENC_POINT_typ* p = &b->point[k];
    if (!p->name) continue;
    uint32_t q[9] = {addr_of(b->Device), addr_of(p->name)};
    if (pl_action()(0, PL_DATAPOINT, q, sizeof q) != 0) return mcERR_SCALED_VALUE;
    p->bitOffset = (uint16_t)q[3];
    p->dataType = drive_type(q[6]);
    b->station = (uint8_t)q[5];
  }
  if (b->mode == 3 && b->point[0].dataType != b->point[2].dataType) return mcERR_SCALED_VALUE;
  return 0;
}

static void add(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par, const void* v, uint8_t len) {
  enterNewParamValueToParListForce(ax, n, v, NULL, len, par, 1);
}

/* The channels this run took and did not set up are given back (under the position
 * receive lock), so a failed run loses none of them. */
static void give_back_channels(MC_KV_InitReceiveNetworkEnc_typ* b, MC_RECV_CHANNEL* ch) {
  for (unsigned c = 0; c < MC_RECV_CHANNELS; ++c)
    if ((b->channelsMarked & (1u << c)) && !ch[c].active && ch[c].master == b->lastAxis) ch[c].master = NULL;
  b->channelsMarked = 0;
}

/* State 3: a receive channel per used point; 1 handed over or nothing to send (state set),
 * 0 waiting, else the error. */
static uint16_t enc_channels(MC_KV_InitReceiveNetworkEnc_typ* b) {
  ORV10AXIS_typ* ax = b->lastAxis;
  MC_OBJ* o = mc_obj_of(ax);
  if (!McParListFree(o) || !lockMcObjParArray(ax, &b->listTicket)) return 0;
  if (!lockPositionReceive(ax, &b->recvLockTicket)) {
    unlockMcObjParArray(ax, b->listTicket);
    return 0;
  }
  MC_RECV_CHANNEL* ch = o->pMcMod->recvChannels;
  b->channelsMarked = 0;
  uint16_t n = 0;
  for (unsigned k = 0; k < 6; ++k) {
    MC_NET_ENC_POINT_typ* p = &b->point[k];
    if (!p->name) continue;
    unsigned c = 0;
    for (; c < MC_RECV_CHANNELS; ++c)
      if (ch[c].active && ch[c].masterParID == 0 && ch[c].station == b->station && ch[c].bitOffset == p->bitOffset &&
          ch[c].dataType == p->dataType && ch[c].interpolation == 0)
        break;
    if (c < MC_RECV_CHANNELS) {
      p->channel = (uint8_t)c;
      continue;
    }
    for (c = 0; c < MC_RECV_CHANNELS; ++c)
      if (!ch[c].master && !ch[c].active) break;
    if (c == MC_RECV_CHANNELS) {
      give_back_channels(b, ch);
      unlockPositionReceive(ax, b->recvLockTicket);
      unlockMcObjParArray(ax, b->listTicket);
      return mcERR_NO_RECV_CHANNEL;
    }
    b->channelsMarked |= (uint8_t)(1u << c);
    ch[c].master = ax;  /* owned by the axis from now on */
    p->channel = (uint8_t)c;
    const uint8_t mode = 0;
    const uint32_t station = (uint32_t)b->station | (uint32_t)PAR_DP_OFFSET << 16;
    add(ax, &n, PAR_DP_OFFSET, &p->bitOffset, 2);
    add(ax, &n, PAR_DP_TYPE, &p->dataType, 2);
    add(ax, &n, mc_recv_interpol_parid[c], &mode, 1);
    add(ax, &n, mc_recv_station_parid[c], &station, 4);
  }
  if (n == 0) {
    unlockPositionReceive(ax, b->recvLockTicket);
    unlockMcObjParArray(ax, b->listTicket);
    b->state = 5;
    return 1;
  }
  const uint16_t h = McParListHandOver(ax, n, 0, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE, FB_RECEIVE_ENC);
  if (h != 0) {  /* busy: tried again next call; an overflowed list never fits: final */
    give_back_channels(b, ch);
    unlockPositionReceive(ax, b->recvLockTicket);
    unlockMcObjParArray(ax, b->listTicket);
    return h == mcERR_PAR_LIST_OVERFLOW ? h : 0;
  }
  b->state = 4;
  return 1;
}

static void enc_list(MC_KV_InitReceiveNetworkEnc_typ* b, uint16_t* n) {
  ORV10AXIS_typ* ax = b->lastAxis;
  const uint32_t zero = 0;
  uint32_t cycle = 0; /* checked by enc_inputs */
  McRealFitsU32((double)((b->MaxCycleTime + 0.0000005f) * 1000000.0f), &cycle);
  add(ax, n, PAR_VENC_MODE, &zero, 4);
  add(ax, n, 1330, &b->IncrementsPerRevolution, 4);
  add(ax, n, 1323, &b->Units, 4);
  add(ax, n, 1324, &b->Revolutions, 4);
  add(ax, n, 1325, &b->CountDirection, 1);
  add(ax, n, 1308, &b->RangeLow, 4);
  add(ax, n, 1309, &b->RangeHigh, 4);
  add(ax, n, 1311, &cycle, 4);
  add(ax, n, 1315, &b->FilterTime, 4);
  add(ax, n, 1316, &b->ExtrapolationTime, 4);
  for (unsigned i = 0; i < 6; ++i) {
    const unsigned k = venc_input_order[i];
    const MC_NET_ENC_POINT_typ* p = &b->point[k];
    if (!p->name || p->channel >= MC_RECV_CHANNELS) continue;
    add(ax, n, venc_input_parid[k], &mc_recv_value_parid[p->channel], 2);
  }
  uint32_t mode = b->mode >= 1 && b->mode <= 4 ? venc_mode_word[b->mode - 1u] : 0u;
  if (b->FilterOn) mode += 0x100u;
  if (b->ExtrapolationOn) mode += 0x800u;
  add(ax, n, PAR_VENC_MODE, &mode, 4);
}

void MC_KV_InitReceiveNetworkEnc(MC_KV_InitReceiveNetworkEnc_typ* b) {
  if (!b->Execute && !b->Done && !b->Busy && !b->Error) return;
  uint16_t ev = 0;
  b->Done = 0;
  const int edge = new_edge(b->Execute, &b->executeMem);
  if (b->state == 0 && (edge || b->Busy) && b->Execute) {
    b->executeMem = 1;
    uint16_t e = axisTake(b->Axis, &b->lastAxis);
    int wait = 0;
    if (!e) {
      CheckFunctSingleData k;
      memset(&k, 0, sizeof k);
      k.Axis = b->Axis;
      k.LastAxis = b->lastAxis;
      k.Flags = CHECK_INIT_DONE;
      if (!CheckFunctSingle(&k)) wait = 1;
      else e = k.ErrorID;
    }
    if (!e && !wait) {
      /* a drive run on the controller has no network encoder: told by the module's node
       * kind (1, the HXR interface), which the NC manager always fills, instead of the
       * axis structure's signed drive-type byte, which it does not */
      const NC_MOD* m = b->Axis->element->module;
      const int on_controller = !m || m->node_kind == 1;
      if (b->Axis->if_kind != 1) e = mcERR_NOT_ON_CAN;
      else if (!pl_action()) e = mcERR_GENERAL_INTERNAL;
      else if (b->Axis->obj_type == NC_OBJ_V_AXIS || on_controller) e = mcERR_AXIS_TYPE;
      else e = enc_inputs(b);
      if (!e) e = enc_device(b);
    }
    if (e) {
      b->state = McEnterError(&b->internalError, &ev, e);
    } else if (wait) {
      b->Busy = 1;
    } else {
      b->internalError = 0;
      b->errorLatch = 0;
      b->ReceiveParID = 0;
      b->listTicket = b->recvLockTicket = 0;
      b->Busy = 1;
      b->state = 1;
    }
  }
  if (b->state == 1) {
    const uint16_t e = enc_points(b);
    if (e) b->state = McEnterError(&b->internalError, &ev, e);
    else b->state = 3;
  }
  if (b->state == 3) {
    b->Busy = 1;
    const uint16_t e = enc_channels(b);
    if (e > 1) b->state = McEnterError(&b->internalError, &ev, e);
  } else if (b->state == 4) {
    ORV10AXIS_typ* ax = b->lastAxis;
    MC_OBJ* o = mc_obj_of(ax);
    const MC_PAR_LIST_HDR* h = &o->parList.hdr;
    if (orv_atomic_acquire_u8(&h->accepted)) {
      MC_RECV_CHANNEL* ch = o->pMcMod->recvChannels;
      for (unsigned k = 0; k < 6; ++k) {
        const MC_NET_ENC_POINT_typ* p = &b->point[k];
        if (!p->name || p->channel >= MC_RECV_CHANNELS) continue;
        MC_RECV_CHANNEL* c = &ch[p->channel];
        c->active = 1;
        c->master = ax;
        c->masterParID = 0;
        c->station = b->station;
        c->bitOffset = p->bitOffset;
        c->dataType = p->dataType;
        c->interpolation = 0;
      }
      b->channelsMarked = 0;  /* set up: the axis's own now */
      unlockPositionReceive(ax, b->recvLockTicket);
      unlockMcObjParArray(ax, b->listTicket);
      b->state = 5;
    } else if (orv_atomic_acquire_u8(&h->rejected) || orv_atomic_acquire_u8(&h->aborted)) {
      give_back_channels(b, o->pMcMod->recvChannels);
      unlockPositionReceive(ax, b->recvLockTicket);
      b->state = McEnterError(&b->internalError, &ev, mcERR_SCALED_VALUE);
    }
  }
  if (b->state == 5) {
    CheckFunctSingleData k;
    memset(&k, 0, sizeof k);
    k.Axis = b->Axis;
    k.LastAxis = b->lastAxis;
    k.Flags = CHECK_AXIS_UNCHANGED;
    if (CheckFunctSingle(&k) && k.ErrorID) {
      b->state = McEnterError(&b->internalError, &ev, k.ErrorID);
    } else {
      ORV10AXIS_typ* ax = b->lastAxis;
      if (McParListFree(mc_obj_of(ax)) && lockMcObjParArray(ax, &b->listTicket)) {
        if (lockMcObj(ax)) {
          uint16_t n = 0;
          enc_list(b, &n);
          if (McParListHandOver(ax, n, 0, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE_VLX, FB_RECEIVE_ENC) == 0)
            b->state = 6;
          else
            unlockMcObjParArray(ax, b->listTicket);
          unlockMcObj(ax);
        } else {
          unlockMcObjParArray(ax, b->listTicket);
        }
      }
    }
  } else if (b->state == 6) {
    ORV10AXIS_typ* ax = b->lastAxis;
    const MC_PAR_LIST_HDR* h = &mc_obj_of(ax)->parList.hdr;
    if (orv_atomic_acquire_u8(&h->accepted)) {
      unlockMcObjParArray(ax, b->listTicket);
      b->ReceiveParID = PAR_VENC_POS;
      b->Done = 1;
      b->Busy = 0;
      b->state = 7;
      ev = MC_EVENT_DONE;
    } else if (orv_atomic_acquire_u8(&h->rejected) || orv_atomic_acquire_u8(&h->aborted)) {
      b->state = McEnterError(&b->internalError, &ev, mcERR_SCALED_VALUE);
    }
  }
  if (b->state == 7) {
    if (b->Execute) b->Done = 1;
    else b->state = 0;
  } else if (b->state == 255) {
    b->Busy = 0;
    uint16_t e = 0;
    if (b->lastAxis && axisValid(b->lastAxis, b->lastAxis, &e)) {
      unlockMcObjParArray(b->lastAxis, b->listTicket);
      unlockPositionReceive(b->lastAxis, b->recvLockTicket);
    }
    if (!b->Execute) {
      b->state = McLeaveError(&b->internalError, &b->errorLatch);
      b->ReceiveParID = 0;
    }
  }
  McEndCall(FB_RECEIVE_ENC, ev, b->lastAxis, &b->internalError, &b->ErrorID, &b->errorLatch, &b->Busy, &b->Error);
}

/* ---- MC_KV_NetworkInit ---- */

static uint8_t byte_at(const void* rec, unsigned ofs) { return orv_atomic_acquire_u8((const uint8_t*)rec + ofs); }

/* The whole network initialised again: every real axis that the NC manager marked started
 * (its started byte, set with the network-initialised byte cleared when the command is
 * taken) has its network-initialised byte back, which it gets only in network phase 90.
 * Channels without a drive are never marked and are not waited for. */
static int all_networks_back(void) {
  if (!p_mc_list || !p_mc_list->pMcObjs) return 0;
  for (uint16_t k = 0; k < p_mc_list->channelCount; ++k) {
    const MC_OBJ* o = &p_mc_list->pMcObjs[2u * k];
    const ORV10AXIS_typ* ax = o->pObjEle ? (const ORV10AXIS_typ*)o->pObjEle->data : NULL;
    if (!ax || ax->element != o->pObjEle) continue;
    if (byte_at(ax, NC_AX_NET_PHASE) && byte_at(ax, NC_AX_NET_INIT) != 1) return 0;
  }
  return 1;
}

void MC_KV_NetworkInit(MC_KV_NetworkInit_typ* b) {
  if (!b->Execute && !b->Done && !b->Busy && !b->Error) return;
  uint16_t ev = 0;
  b->Done = 0;
  const int edge = new_edge(b->Execute, &b->executeMem);
  const int global = b->Axis == NET_GLOBAL_AXIS;
  if (b->state == 0 && edge) {
    b->executeMem = 1;
    uint16_t e = 0;
    ORV10AXIS_typ* ax = (ORV10AXIS_typ*)(uintptr_t)b->Axis;
    if (global) {
      b->target = p_mc_list ? p_mc_list->pNetGlobal : NULL;
      if (!b->target) e = mcERR_NOT_INITIALISED;
    } else if (!axisValid(ax, NULL, &e)) {
      /* e set */
    } else if (ax->obj_type != NC_OBJ_AXIS) {
      e = mcERR_AXIS_TYPE;
    } else {
      b->target = ax;
    }
    if (!e && !((b->Mode == 2 && global) || b->Mode == 260 || (b->Mode == 261 && !global))) e = mcERR_SCALED_VALUE;
    if (e) {
      b->state = McEnterError(&b->internalError, &ev, e);
    } else {
      b->mode = b->Mode;
      b->internalError = 0;
      b->errorLatch = 0;
      b->Busy = 1;
      b->state = 10;
    }
  }
  if (b->state == 10) {
    const uint16_t action = b->mode == 260 ? 512u : (b->mode == 261 ? 773u : 682u);
    const uint16_t r = McNcaction((const ORV10AXIS_typ*)b->target, 403, action, FB_NETWORK_INIT);
    if (r == 0) b->state = 20;
    else if (r != 1) b->state = McEnterError(&b->internalError, &ev, mcERR_SCALED_VALUE);
  } else if (b->state == 20) {
    const void* t = b->target;
    const void* ng = p_mc_list ? p_mc_list->pNetGlobal : NULL;
    int done = 0;
    uint16_t e = 0;
    if (b->mode == 2) {
      done = byte_at(t, NG_DONE) == 1;
    } else if (b->mode == 260 && global) {
      /* the network-global done byte is set when the initialisation starts (and then
       * holds its phase): the end is every drive it started having its network again */
      if (all_networks_back()) done = 1;
      else if (!byte_at(t, NG_RUNNING)) e = mcERR_DRIVE_ERROR;
    } else if (b->mode == 260) {
      /* the network-initialised byte, cleared when the command was taken, comes back at the
       * end of this initialisation; a restart byte left from an earlier boot tells nothing */
      if (byte_at(t, NC_AX_NET_INIT) == 1) done = 1;
      else if (!byte_at(t, NC_AX_NET_PHASE)) e = mcERR_DRIVE_ERROR;
    } else {
      const uint8_t started = byte_at(t, NC_AX_NET_PHASE);
      if (!started) done = 1;
      else if (byte_at(t, NC_AX_NET_INIT) == 1 || (ng && byte_at(ng, NG_DONE) == 1)) e = ERR_NOT_NOW;
    }
    if (e) {
      b->state = McEnterError(&b->internalError, &ev, e);
    } else if (done) {
      b->Done = 1;
      b->Busy = 0;
      b->state = 30;
      ev = MC_EVENT_DONE;
    }
  }
  if (b->state == 30) {
    if (b->Execute) b->Done = 1;
    else b->state = 0;
  } else if (b->state == 255) {
    b->Busy = 0;
    if (!b->Execute) b->state = McLeaveError(&b->internalError, &b->errorLatch);
  }
  McEndCall(FB_NETWORK_INIT, ev, global ? NULL : (ORV10AXIS_typ*)(uintptr_t)b->Axis, &b->internalError, &b->ErrorID,
            &b->errorLatch, &b->Busy, &b->Error);
}

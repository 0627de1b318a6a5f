/* The cyclic move engine (mc_cyclic_move.h). The parameter-list lock is held from a
 * list's hand-over (or the status read) until its outcome has been read; the receive
 * lock of the drive channel from the choice of a free receive channel until its data
 * point is set up. Every way into the error state releases what the state held. */
#include "mc_cyclic_move.h"
#include "mc_list_shadows.h"
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_command.h"
#include "mc_locks.h"
#include "mc_owner.h"
#include "mc_master_send.h"
#include "mc_validate.h"
#include "mc_vlx.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include <string.h>

#define ERR_NOT_ALLOWED 29207u
#define ERR_CONTINUOUS  29216u
#define FLAGS_START     (CHECK_AXIS_UNCHANGED | CHECK_INIT_DONE | CHECK_CONTROLLER_ON | CHECK_HOMED)
#define VLX_ARITH       2u
#define VLX_BASE        0x8600u
#define PAR_CREATE      777u
#define PAR_ZERO        292u
#define PAR_DP_CYCLE    1183u
#define PAR_DP_TYPE     923u
#define PAR_DP_OFFSET   922u
#define STATUS_READS    10u
#define SH_DYN          MC_SH_BASIS  /* the six dynamics' shadows, as the move engine keeps them */
#define SH_TORQUE       MC_SH_TORQUE_DEC_POS

enum { CONT = 0, END = 1 };

typedef struct Ctx {
  CyclicMoveData* d;
  uint16_t fb;
  ORV10AXIS_typ* ax;
  uint16_t event;
} Ctx;

static int is_position(uint16_t fb) { return fb == MC_FB_CYC_POSITION || fb == MC_FB_CYC_POSITION_EXT; }
static int is_ext(uint16_t fb) { return fb == MC_FB_CYC_POSITION_EXT || fb == MC_FB_CYC_VELOCITY_EXT; }
static int is_cyclic_move(uint16_t fb) {
  return fb == MC_FB_CYC_POSITION || fb == MC_FB_CYC_POSITION_EXT || fb == MC_FB_CYC_VELOCITY ||
         fb == MC_FB_CYC_VELOCITY_EXT;
}
static int uses_vlx(const CyclicMoveData* d, uint16_t fb) {
  return !is_position(fb) || (fb == MC_FB_CYC_POSITION_EXT && d->addParID != 0);
}
static int override_mode(const CyclicMoveData* d, uint16_t fb) {
  return fb == MC_FB_CYC_POSITION_EXT && d->overrideSample;
}
static uint16_t parid(const MC_OBJ* o, unsigned slot) { return o->pParIdTab ? o->pParIdTab[slot] : 0; }
static uint8_t flag(const uint8_t* b) { return orv_atomic_acquire_u8(b); }
static uint16_t vlx_par(const CyclicMoveData* d) { return (uint16_t)(VLX_BASE + d->fbSlot); }

uint16_t McCyclicPositionToDrive(uint32_t factor, int32_t whole, float rest, int32_t* pos, float* frac) {
  const float f = (float)factor;
  const float r = rest * f;
  int32_t ri;
  if (McRealFitsI32((double)r, &ri)) return mcERR_SCALED_VALUE;
  const int64_t p = (int64_t)whole * (int64_t)factor + ri;
  if (p < INT32_MIN || p > INT32_MAX) return mcERR_SCALED_VALUE;
  *pos = (int32_t)p;
  *frac = r - (float)ri;
  return 0;
}

int32_t McCyclicPeriodBase(int32_t pos, int32_t p, int32_t period_pos, int32_t period_base, uint8_t* off) {
  if (p == 0 || *off) return 0;
  if (pos < -1 || (int64_t)pos >= (int64_t)p + 1) {
    *off = 1;
    return 0;
  }
  const int64_t dd = (int64_t)pos - period_pos;
  if (dd >= p / 2) return period_base - p;
  if (dd < -(int64_t)(p >> 1)) return period_base + p;
  return period_base;
}

/* The locks that state `s` holds between calls, given back once, by the block's tickets,
 * by the step that leaves it on an error or a lost network: the receive lock while state
 * 1 waits for the list with it (marked by `retry`, which counts the status reads only
 * from state 3 on), the list while a list travels (3, 7, 9) or the receive status read
 * runs (5), the list and the receive lock while the data point is set up (13). Every
 * other state holds none between calls; the error state releases nothing by the stored
 * tickets, which are stale there (given back, or never taken) and would free another
 * block's lock once the 8-bit counter has gone round to them. */
static void release_held(Ctx* c, uint8_t s) {
  CyclicMoveData* d = c->d;
  uint16_t e = 0;
  if (!d->lastAxis || !axisValid(d->lastAxis, NULL, &e)) return;
  if (s == 3 || s == 5 || s == 7 || s == 9 || s == 13) unlockMcObjParArray(d->lastAxis, d->listTicket);
  if (s == 13 || (s == 1 && d->retry)) unlockPositionReceive(d->lastAxis, d->recvLockTicket);
  if (s == 1) d->retry = 0;
}

/* The error of a step that holds nothing any more (it gave its locks back). */
static void fail_free(Ctx* c, uint16_t number) {
  c->d->errorNumber = number;
  c->d->errorLatch = 1;
  c->d->state = 255;
  c->event = MC_EVENT_ERROR;
}
/* The error of the state the block stands in: what that state holds is given back. */
static void fail(Ctx* c, uint16_t number) {
  if (c->d->state != 255) release_held(c, c->d->state);
  fail_free(c, number);
}

static void aborted(Ctx* c) {
  CyclicMoveData* d = c->d;
  d->usedParID = 0;
  d->activeLatch = d->busyLatch = 0;
  d->abortLatch = 1;
  d->state = 12;
  c->event = MC_EVENT_ABORTED;
}

/* 1 checked without error; 0 waiting (initialisation runs) or failed (error state). */
static int check(Ctx* c, uint32_t flags) {
  CheckFunctSingleData k;
  memset(&k, 0, sizeof k);
  k.Axis = c->ax;
  k.LastAxis = c->d->lastAxis;
  k.Flags = flags;
  if (!CheckFunctSingle(&k)) return 0;
  if (k.ErrorID) {
    fail(c, k.ErrorID);
    return 0;
  }
  return 1;
}

static MC_RECV_CHANNEL* channel(Ctx* c) { return &mc_obj_of(c->ax)->pMcMod->recvChannels[c->d->recvChannel % MC_RECV_CHANNELS]; }

/* The companion value (the area's time stamp) behind the 8 bytes of the data point. */
static void copy_companion(Ctx* c) {
  MC_OBJ* o = mc_obj_of(c->ax);
  const void* stamp = o->brcCmd.companion;
  if (stamp) {
    uint32_t v = __atomic_load_n((const uint32_t*)stamp, __ATOMIC_RELAXED);
    memcpy(o->cycDataPoint + 8, &v, 4);
  }
}

/* The set value of this call in drive units: 0, or 29217 for a set value that is not
 * finite or does not fit the drive's 32 bits (the last good one is kept). */
static uint16_t set_value(Ctx* c) {
  CyclicMoveData* d = c->d;
  const MC_OBJ* o = mc_obj_of(c->ax);
  if (is_position(c->fb))
    return McCyclicPositionToDrive(o->factor, d->CyclicPositionInt, d->CyclicPosition, &d->posDrv, &d->posFrac);
  const float v = d->Velocity * (float)o->factor;
  if (!McFinite(v)) return mcERR_SCALED_VALUE;
  d->velDrv = d->dirCode == 1 ? -v : v;
  return 0;
}

/* The 8-byte set value into the data point, then the companion: position blocks
 * {position + period base, fraction}, velocity blocks {0, velocity}. */
static void write_data_point(Ctx* c) {
  CyclicMoveData* d = c->d;
  MC_OBJ* o = mc_obj_of(c->ax);
  int32_t i = 0;
  float f = d->velDrv;
  if (is_position(c->fb)) {
    i = d->posDrv + McCyclicPeriodBase(d->posDrv, o->period, o->periodPos, o->periodBase, &o->cyclicPeriodOff);
    f = d->posFrac;
  }
  memcpy(o->cycDataPoint, &i, 4);
  memcpy(o->cycDataPoint + 4, &f, 4);
  copy_companion(c);
}

static void restore_overrides(Ctx* c) {
  if (!c->d->overrideSample) return;
  const MC_OBJ* o = mc_obj_of(c->ax);
  SetOverride(c->ax, o->overrideVelWhole, o->overrideAccWhole);
}

static int admissible(uint16_t s) {
  static const uint16_t ok[] = {512, 1536, 1537, 1538, 1792, 1793, 1795, 2053};
  for (unsigned i = 0; i < sizeof ok / sizeof ok[0]; ++i)
    if (ok[i] == s) return 1;
  return 0;
}

static int state0(Ctx* c) {
  CyclicMoveData* d = c->d;
  d->activeLatch = d->busyLatch = d->abortLatch = d->errorLatch = 0;
  d->errorNumber = 0;
  d->retry = 0;
  if (!d->Enable) return END;
  uint16_t e = axisTake(c->ax, &d->lastAxis);
  if (e) {
    fail(c, e);
    return END;
  }
  const MC_OBJ* o = mc_obj_of(c->ax);
  d->sourceParID = d->SetValueParID;
  d->addParID = d->AddParID;
  if (c->ax->if_kind == 0) {
    fail(c, mcERR_NOT_ON_CAN);
    return END;
  }
  if (d->Direction > 2) {
    fail(c, mcERR_SCALED_VALUE);
    return END;
  }
  /* the set value and the dynamics: finite, the set position inside the drive's 32 bits,
   * none of the magnitudes below 0 */
  {
    int32_t pos;
    float frac;
    if (McMagnitudesOk(3, (double)d->Velocity, (double)d->Acceleration, (double)d->Deceleration) ||
        !McFinite(d->Velocity * (float)o->factor) ||
        (is_position(c->fb) &&
         McCyclicPositionToDrive(o->factor, d->CyclicPositionInt, d->CyclicPosition, &pos, &frac))) {
      fail(c, mcERR_SCALED_VALUE);
      return END;
    }
  }
  d->startSample = d->StartMode;
  d->overrideSample = d->IgnoreOverride;
  d->stopSample = d->StopMode;
  const float f = (float)o->factor;
  if (is_position(c->fb)) {
    d->velDrv = d->Velocity * f;
  } else {
    d->dirCode = d->Direction == 2 ? (o->lastSpeed < 0.0f ? 1u : 0u) : d->Direction;
    d->velDrv = d->Velocity * f;
    if (d->dirCode == 1) d->velDrv = -d->velDrv;
  }
  d->accDrv = d->Acceleration * f;
  d->decDrv = d->Deceleration * f;
  d->usedParID = 0;
  d->busyLatch = 1;
  d->state = 1;
  return CONT;
}

/* The block's claim on the axis: the next state code, the commanded FB id, a new ticket. */
static int owned(const Ctx* c, const MC_OBJ* o) { return McOwns(o, c->fb, c->d->ticket, c->d->count); }

static void claim(Ctx* c) {
  CyclicMoveData* d = c->d;
  MC_OBJ* o = mc_obj_of(c->ax);
  o->plcStateNext = override_mode(d, c->fb) ? 2053u : 1792u;
  if (override_mode(d, c->fb)) SetOverride(c->ax, 1.0f, 1.0f);
  mc_set_cmd_fb(o, c->fb);
  d->ticket = McDrawTicket(o, &d->count);
}

static int state1(Ctx* c) {
  CyclicMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  if (!check(c, FLAGS_START)) return END;
  MC_OBJ* o = mc_obj_of(ax);
  if (!admissible(o->plcState)) {
    fail(c, ERR_NOT_ALLOWED);
    return END;
  }
  if (d->sourceParID) {
    claim(c);
    d->state = 2;
    return CONT;
  }
  if (d->interpolation > 4) {
    fail(c, mcERR_SCALED_VALUE);
    return END;
  }
  if (!lockPositionReceive(ax, &d->recvLockTicket)) {
    claim(c);
    return END;
  }
  d->retry = 1;  /* the receive lock held: state 1's mark (release_held), cleared where it is given back */
  /* a set position that does not convert (not finite, or beyond the drive's 32 bits) is
   * refused as states 0 and 11 refuse it: nothing is written, the last good set position
   * is kept, the receive lock given back and the block ends with 29217 */
  if (is_position(c->fb) &&
      McCyclicPositionToDrive(o->factor, d->CyclicPositionInt, d->CyclicPosition, &d->posDrv, &d->posFrac)) {
    fail(c, mcERR_SCALED_VALUE);
    return END;
  }
  MC_RECV_CHANNEL* ch = o->pMcMod->recvChannels;
  for (unsigned k = 0; k < MC_RECV_CHANNELS; ++k)
    if (ch[k].active && ch[k].master == ax && is_cyclic_move(ch[k].ownerFbId)) {
      d->recvChannel = (uint16_t)k;
      unlockPositionReceive(ax, d->recvLockTicket);
      d->retry = 0;
      claim(c);
      d->state = 2;
      return CONT;
    }
  unsigned k = 0;
  while (k < MC_RECV_CHANNELS && (ch[k].master || ch[k].active)) ++k;
  if (k == MC_RECV_CHANNELS) {
    fail(c, mcERR_NO_RECV_CHANNEL);
    return END;
  }
  d->recvChannel = (uint16_t)k;
  if (!McParListFree(o)) return END;  /* the receive lock stays: its ticket admits us again */
  if (!lockMcObjParArray(ax, &d->listTicket)) {
    claim(c);
    return END;
  }
  if (!lockMcObj(ax)) {
    unlockMcObjParArray(ax, d->listTicket);
    unlockPositionReceive(ax, d->recvLockTicket);
    d->retry = 0;
    claim(c);
    return END;
  }
  MC_BRC_CMD* cmd = &o->brcCmd;
  cmd->taskClass = 0;
  cmd->data = o->cycDataPoint;
  ax->par_pointer = cmd;
  if (McNcaction(ax, 568, 354, c->fb) == 0) {
    d->state = 13;  /* the receive lock now held by the data point's set-up */
    d->retry = 0;
  }
  else unlockMcObjParArray(ax, d->listTicket);
  claim(c);
  unlockMcObj(ax);
  return END;
}

static int state13(Ctx* c) {
  CyclicMoveData* d = c->d;
  MC_OBJ* o = mc_obj_of(c->ax);
  const MC_BRC_CMD* cmd = &o->brcCmd;
  if (flag(&cmd->done)) {
    MC_RECV_CHANNEL* ch = channel(c);
    ch->station = 0;  /* the managing node's broadcast */
    ch->dataAddress = cmd->data;
    ch->bitOffset = (uint16_t)(cmd->byteOffset * 8u);
    ch->dataType = cmd->dataType;
    unlockMcObjParArray(c->ax, d->listTicket);
    unlockPositionReceive(c->ax, d->recvLockTicket);
    d->state = 2;
    return CONT;
  }
  if (flag(&cmd->failed)) fail(c, mcERR_DRIVE_ERROR);  /* both locks given back there */
  return END;
}

/* The checks of states 2 to 7: 1 go on, 0 the call ends (waiting, error or aborted). */
static int common_checks(Ctx* c, uint8_t s) {
  CyclicMoveData* d = c->d;
  if ((s == 3 || s == 4 || s == 6 || s == 7) && !check(c, CHECK_AXIS_UNCHANGED)) return 0;
  if (s == 2 || s == 4 || s == 6) {
    const MC_OBJ* o = mc_obj_of(c->ax);
    /* states 2, 4 and 6 hold no lock between calls: nothing to give back */
    if (o->plcState == mcAXIS_ERRORSTOP) {
      fail(c, ERR_CONTINUOUS);
      return 0;
    }
    if (o->cmdFbId != c->fb || !McDrawnLast(o, d->ticket, d->count)) {
      aborted(c);
      return 0;
    }
  }
  if ((s == 3 || s == 5) && !d->sourceParID) copy_companion(c);
  if (s == 7) copy_companion(c);
  return 1;
}

static void add(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par, const void* v, uint8_t len) {
  enterNewParamValueToParListForce(ax, n, v, NULL, len, par, 1);
}

/* The set-up list: drive function block, data point, dynamics. 0 or the VLX error. */
static uint16_t setup_list(Ctx* c, uint16_t* n) {
  CyclicMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  MC_OBJ* o = mc_obj_of(ax);
  const uint16_t fb = c->fb;
  if (uses_vlx(d, fb)) {
    if (!lockMcModVlx(ax)) return MC_VLX_NOT_FOUND;
    uint16_t slot = 0, r = MC_VLX_NOT_FOUND;
    static const uint16_t owners[3] = {MC_FB_CYC_VELOCITY, MC_FB_CYC_VELOCITY_EXT, MC_FB_CYC_POSITION_EXT};
    for (unsigned k = 0; k < 3 && r == MC_VLX_NOT_FOUND; ++k)
      r = VlxFind(NULL, ax, (uint8_t)owners[k], VLX_ARITH, 1, &slot);
    if (r == MC_VLX_NOT_FOUND) r = VlxAlloc(NULL, ax, (uint8_t)fb, VLX_ARITH, 1, &slot);
    unlockMcModVlx(ax);
    if (r) return r;
    d->fbSlot = slot;
    const uint16_t p = vlx_par(d), one = 1, second = d->addParID ? d->addParID : PAR_ZERO;
    add(ax, n, PAR_CREATE, &p, 2);
    add(ax, n, p, &one, 2);
    add(ax, n, (uint16_t)(p + 16u), &second, 2);
  }
  if (!d->sourceParID) {
    const MC_RECV_CHANNEL* ch = channel(c);
    const unsigned k = d->recvChannel % MC_RECV_CHANNELS;
    const MC_BRC_CMD* cmd = &o->brcCmd;
    if (cmd->companion) add(ax, n, PAR_DP_CYCLE, &cmd->cycleUs, 4);
    add(ax, n, PAR_DP_TYPE, &ch->dataType, 2);
    add(ax, n, PAR_DP_OFFSET, &ch->bitOffset, 2);
    const uint8_t mode = is_ext(fb) ? d->interpolation : (is_position(fb) ? o->par1010 : o->par1011);
    add(ax, n, mc_recv_interpol_parid[k], &mode, 1);
    const uint32_t station = (uint32_t)ch->station | (uint32_t)PAR_DP_OFFSET << 16;
    add(ax, n, mc_recv_station_parid[k], &station, 4);
  }
  /* dynamics: the axis's group when the inputs leave them open */
  const int real = mc_real_axis(ax);
  unsigned g = 0;
  if (o->dynamicsSource == 1 || (o->dynamicsSource == 255 && real)) g = NC_AX_LIMITS;
  else if (o->dynamicsSource == 2 || (o->dynamicsSource == 255 && !real)) g = NC_AX_BASIS_MOVES;
  float dyn[6];
  const float v = d->velDrv < 0.0f ? -d->velDrv : d->velDrv;
  dyn[0] = dyn[1] = v;
  dyn[2] = dyn[4] = d->accDrv;
  dyn[3] = dyn[5] = d->decDrv;
  if (g) {
    if (v <= 0.5f) dyn[0] = mc_f32(ax, g), dyn[1] = mc_f32(ax, g + 4u);
    if (d->accDrv <= 0.1f) dyn[2] = mc_f32(ax, g + 8u), dyn[4] = mc_f32(ax, g + 16u);
    if (d->decDrv <= 0.1f) dyn[3] = mc_f32(ax, g + 12u), dyn[5] = mc_f32(ax, g + 20u);
  }
  float* sh = (float*)(void*)(o->listShadows + SH_DYN);
  if (is_position(fb)) {
    float sp = o->speedLimitPos == 0.0f ? 0.0f : dyn[0];
    float sn = o->speedLimitNeg == 0.0f ? 0.0f : dyn[1];
    enterNewParamValueToParList(ax, n, &sp, &sh[0], 4, parid(o, 14));
    enterNewParamValueToParList(ax, n, &sn, &sh[1], 4, parid(o, 15));
  } else {
    const unsigned lim = real ? NC_AX_LIMITS : NC_AX_BASIS_MOVES;
    float sp = mc_f32(ax, lim), sn = mc_f32(ax, lim + 4u);
    enterNewParamValueToParList(ax, n, &sp, &sh[0], 4, parid(o, 14));
    enterNewParamValueToParList(ax, n, &sn, &sh[1], 4, parid(o, 15));
  }
  static const uint8_t slot_of[6] = {14, 15, 16, 18, 17, 19};
  for (unsigned k = 2; k < 6; ++k) enterNewParamValueToParList(ax, n, &dyn[k], &sh[k], 4, parid(o, slot_of[k]));
  if (o->plcState == mcAXIS_CONTINUOUS_TORQUE) {
    enterNewParamValueToParList(ax, n, &dyn[3], o->listShadows + SH_TORQUE, 4, 1180);
    enterNewParamValueToParList(ax, n, &dyn[5], o->listShadows + SH_TORQUE + 4, 4, 1181);
    const uint16_t mode = 259;
    add(ax, n, 1380, &mode, 2);
    const float lp = mc_f32(ax, NC_AX_LIMITS + 12u), ln = mc_f32(ax, NC_AX_LIMITS + 20u);
    enterNewParamValueToParListForce(ax, n, &lp, o->listShadows + SH_TORQUE, 4, 1180, 1);
    enterNewParamValueToParListForce(ax, n, &ln, o->listShadows + SH_TORQUE + 4, 4, 1181, 1);
  }
  return 0;
}

static int state2(Ctx* c) {
  CyclicMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  if (!common_checks(c, 2)) return END;
  MC_OBJ* o = mc_obj_of(ax);
  if (!McParListFree(o) || !lockMcObjParArray(ax, &d->listTicket)) return END;
  if (!lockMcObj(ax)) {
    unlockMcObjParArray(ax, d->listTicket);
    return END;
  }
  uint16_t n = 0;
  const uint16_t e = setup_list(c, &n);
  if (e == MC_VLX_NOT_FOUND) {  /* the resource lock is busy: again in the next call */
    unlockMcObj(ax);
    unlockMcObjParArray(ax, d->listTicket);
    return END;
  }
  if (e) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, d->listTicket);
    fail(c, e);
    return END;
  }
  if (n == 0) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, d->listTicket);
    d->state = 6;
    return CONT;
  }
  if (McParListHandOver(ax, n, 0, MC_LIST_MODE_PAR, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, c->fb) != 0) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, d->listTicket);
    return END;
  }
  if (!d->sourceParID && set_value(c) == 0) write_data_point(c);
  d->state = 3;
  unlockMcObj(ax);
  return END;
}

/* The outcome of a list: 1 accepted, 0 open; rejected and aborted end here. */
static int outcome(Ctx* c, int* accepted) {
  CyclicMoveData* d = c->d;
  const MC_PAR_LIST_HDR* h = &mc_obj_of(c->ax)->parList.hdr;
  *accepted = 0;
  if (flag(&h->accepted)) {
    unlockMcObjParArray(c->ax, d->listTicket);
    *accepted = 1;
    return 1;
  }
  if (flag(&h->rejected)) {
    fail(c, mcERR_PAR_LIST_OVERFLOW);  /* the list given back there */
    return 1;
  }
  if (flag(&h->aborted)) {
    unlockMcObjParArray(c->ax, d->listTicket);
    d->busyLatch = 0;
    d->abortLatch = 1;
    d->state = 11;
    c->event = MC_EVENT_ABORTED;
    return 1;
  }
  return 0;
}

static int state3(Ctx* c) {
  CyclicMoveData* d = c->d;
  if (!common_checks(c, 3)) return END;
  int ok = 0;
  if (!outcome(c, &ok)) return END;
  if (!ok) return d->state == 255 ? END : CONT;
  MC_OBJ* o = mc_obj_of(c->ax);
  if (o->plcState == mcAXIS_ERRORSTOP) {
    fail_free(c, mcERR_DRIVE_ERROR);
    return END;
  }
  if (o->plcState == 1280) {
    d->state = 11;
    return CONT;
  }
  if (d->sourceParID) {
    d->state = 6;
    return CONT;
  }
  MC_RECV_CHANNEL* ch = channel(c);
  ch->master = c->ax;
  ch->masterParID = 0;
  ch->ownerFbId = c->fb;
  ch->active = 1;
  d->retry = 0;
  d->state = 4;
  return CONT;
}

/* States 4 and 5: the receive channel's error status, read through the service channel
 * under the list lock. The answer word reads 0 while the read runs, the ParID when it
 * is done and 0xFFFF when it failed; a status other than 0 is read again, ten times. */
static int state4(Ctx* c) {
  CyclicMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  if (!common_checks(c, 4)) return END;
  MC_OBJ* o = mc_obj_of(ax);
  if (!McParListFree(o) || !lockMcObjParArray(ax, &d->listTicket)) return END;
  if (!lockMcObj(ax)) {
    unlockMcObjParArray(ax, d->listTicket);
    return END;
  }
  ax->par_id = mc_recv_status_parid[d->recvChannel % MC_RECV_CHANNELS];
  memset((uint8_t*)ax + NC_AX_SVC_ANSWER, 0, 2);
  memset(o->readBack, 0, sizeof o->readBack);
  ax->par_pointer = o->readBack;
  if (McNcaction(ax, 165, 265, c->fb) == 0) d->state = 5;
  else unlockMcObjParArray(ax, d->listTicket);
  unlockMcObj(ax);
  return END;
}

static int state5(Ctx* c) {
  CyclicMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  if (!common_checks(c, 5)) return END;
  const uint16_t answer = __atomic_load_n((const uint16_t*)(const void*)((const uint8_t*)ax + NC_AX_SVC_ANSWER),
                                          __ATOMIC_ACQUIRE);
  if (answer == 0) return END;
  unlockMcObjParArray(ax, d->listTicket);
  if (answer != ax->par_id) {
    fail_free(c, mcERR_DRIVE_ERROR);
    return END;
  }
  uint16_t status = 0;
  memcpy(&status, mc_obj_of(ax)->readBack, 2);
  if (status == 0) {
    d->state = 6;
    return CONT;
  }
  if (++d->retry >= STATUS_READS) {
    fail_free(c, mcERR_CYC_CONFIG);
    return END;
  }
  d->state = 4;  /* read again */
  return CONT;
}

static int state6(Ctx* c) {
  CyclicMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  if (!common_checks(c, 6)) return END;
  MC_OBJ* o = mc_obj_of(ax);
  if (!McParListFree(o) || !lockMcObjParArray(ax, &d->listTicket)) return END;
  if (!lockMcObj(ax)) {
    unlockMcObjParArray(ax, d->listTicket);
    return END;
  }
  const uint16_t fb = c->fb;
  const int vlx = uses_vlx(d, fb);
  const uint16_t p = vlx_par(d);
  const uint16_t src = d->sourceParID ? d->sourceParID : mc_recv_value_parid[d->recvChannel % MC_RECV_CHANNELS];
  const uint8_t start = d->startSample ? 3u : 2u;
  uint16_t n = 0;
  if (is_position(fb)) {
    add(ax, &n, vlx ? (uint16_t)(p + 8u) : parid(o, 33), &src, 2);
    if (vlx) {
      const uint16_t out = (uint16_t)(p + 24u);
      add(ax, &n, parid(o, 33), &out, 2);
    }
    add(ax, &n, parid(o, 34), &start, 1);
  } else {
    add(ax, &n, (uint16_t)(p + 8u), &src, 2);
    const uint16_t out = (uint16_t)(p + 40u);
    add(ax, &n, parid(o, 35), &out, 2);
    add(ax, &n, parid(o, 36), &start, 1);
  }
  d->usedParID = src;
  if (McParListHandOver(ax, n, 0, MC_LIST_MODE_MOVE, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, fb) != 0) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, d->listTicket);
    return END;
  }
  if (!d->sourceParID && set_value(c) == 0) write_data_point(c);
  d->state = 7;
  unlockMcObj(ax);
  return END;
}

static int state7(Ctx* c) {
  CyclicMoveData* d = c->d;
  if (!common_checks(c, 7)) return END;
  int ok = 0;
  if (!outcome(c, &ok)) return END;
  if (!ok) return d->state == 255 ? END : CONT;
  MC_OBJ* o = mc_obj_of(c->ax);
  if (!lockMcObj(c->ax)) {  /* the start is taken under the record lock: next call */
    d->state = 7;
    return END;
  }
  const uint16_t s = o->plcState;
  if (s == mcAXIS_ERRORSTOP) {
    unlockMcObj(c->ax);
    fail_free(c, mcERR_DRIVE_ERROR);
    return END;
  }
  if (s != 1280) {
    d->activeLatch = 1;
    o->activeTicket = d->ticket;
    o->activeCount = d->count;
    o->activeFbId = c->fb;
    o->plcState = override_mode(d, c->fb) ? 2053u : 1792u;
  }
  unlockMcObj(c->ax);
  d->state = 11;
  return CONT;
}

static int state11(Ctx* c) {
  CyclicMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  if (!d->Enable) {
    d->usedParID = 0;
    d->activeLatch = d->abortLatch = 0;
    d->state = 8;
    return CONT;
  }
  /* a set value that does not convert is not written: the data point keeps the last good
   * one and the block ends with the error */
  const uint16_t bad = set_value(c);
  if (bad) {
    fail(c, bad);
    return END;
  }
  if (!lockMcObj(ax)) return END;
  MC_OBJ* o = mc_obj_of(ax);
  if (!owned(c, o)) {
    unlockMcObj(ax);
    aborted(c);
    return END;
  }
  if (o->plcState == mcAXIS_ERRORSTOP) {
    o->activeFbId = 0;
    unlockMcObj(ax);
    fail(c, ERR_CONTINUOUS);
    return END;
  }
  if (!d->sourceParID) write_data_point(c);
  unlockMcObj(ax);
  return END;
}


static int state8(Ctx* c) {
  CyclicMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  MC_OBJ* o = mc_obj_of(ax);
  if (o->plcState == mcAXIS_ERRORSTOP || !owned(c, o)) {
    if (o->plcState != mcAXIS_ERRORSTOP) {
      d->errorLatch = 0;
      d->errorNumber = 0;
    }
    d->state = 14;
    return CONT;
  }
  if (!McParListFree(o) || !lockMcObjParArray(ax, &d->listTicket)) return END;
  float dec = d->decDrv;
  if (mc_real_axis(ax)) {
    const float lim = mc_f32(ax, NC_AX_LIMITS + 12u);
    if (dec <= 0.1f || dec > lim) dec = lim;
  } else if (dec <= 0.1f) {
    dec = mc_f32(ax, NC_AX_BASIS_MOVES + 12u);
  }
  uint16_t n = 0;
  add(ax, &n, parid(o, d->stopSample ? 26 : 25), &dec, 4);
  if (McParListHandOver(ax, n, 0, MC_LIST_MODE_MOVE, MC_ENTRY_PLAIN, MC_ACTION_WRITE, c->fb) != 0) {
    unlockMcObjParArray(ax, d->listTicket);
    return END;
  }
  o->plcStateNext = mcAXIS_STANDSTILL;
  mc_set_cmd_fb(o, c->fb);
  d->state = 9;
  return END;
}

static int state9(Ctx* c) {
  CyclicMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  MC_OBJ* o = mc_obj_of(ax);
  const MC_PAR_LIST_HDR* h = &o->parList.hdr;
  if (flag(&h->accepted)) {
    unlockMcObjParArray(ax, d->listTicket);
    if (o->plcState != 1280 && o->plcState != mcAXIS_ERRORSTOP) {
      o->activeTicket = d->ticket;
      o->activeCount = d->count;
      o->activeFbId = c->fb;
      d->state = 10;
    } else {
      d->state = 14;
    }
    return CONT;
  }
  if (flag(&h->rejected)) {
    unlockMcObjParArray(ax, d->listTicket);
    d->state = 10;
    return CONT;
  }
  if (flag(&h->aborted)) {
    unlockMcObjParArray(ax, d->listTicket);
    d->busyLatch = 0;
    d->state = 14;
    return CONT;
  }
  return END;
}

static int state10(Ctx* c) {
  CyclicMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  if (!lockMcObj(ax)) return END;
  MC_OBJ* o = mc_obj_of(ax);
  if (o->plcState == mcAXIS_ERRORSTOP) {
    unlockMcObj(ax);
    d->state = 14;
    return CONT;
  }
  const uint16_t cmd = mc_u16(ax, NC_AX_DRIVE_CMD);
  int wait = 0;
  if (cmd == 0) {
    if (o->plcState == 2053 || o->plcState == 1792) o->plcState = mcAXIS_STANDSTILL;
  } else if (o->activeTicket == d->ticket && o->activeCount == d->count) {
    wait = 1;
  }
  unlockMcObj(ax);
  if (wait) return END;
  d->errorLatch = 0;
  d->errorNumber = 0;
  d->busyLatch = 0;
  d->state = 14;
  return CONT;
}

static int state14(Ctx* c) {
  restore_overrides(c);
  c->d->state = 0;
  return END;
}

static int state12(Ctx* c) {
  CyclicMoveData* d = c->d;
  restore_overrides(c);
  if (d->Enable) return END;
  d->abortLatch = 0;
  d->state = 0;
  return END;
}

static int state255(Ctx* c) {
  CyclicMoveData* d = c->d;
  uint16_t e = 0;
  if (axisValid(c->ax, d->lastAxis, &e)) restore_overrides(c);  /* no lock by a stored ticket */
  d->busyLatch = 0;
  if (d->Enable) return END;
  d->errorNumber = 0;
  d->usedParID = 0;
  d->errorLatch = 0;
  d->state = 0;
  return END;
}

void CyclicMove(CyclicMoveData* d, uint16_t fb) {
  Ctx c = {d, fb, d->Axis, 0};
  if (!d->abortLatch) {
    const uint8_t from = d->state;
    checkNWStatus(c.ax, NULL, &d->busyLatch, &d->errorLatch, &d->errorNumber, &d->state, NULL);
    if (from != 255 && d->state == 255) release_held(&c, from);
  }
  d->Active = d->Busy = d->CommandAborted = d->Error = 0;
  d->ErrorID = 0;
  if (!is_ext(fb)) d->interpolation = 0;
  else if (d->state == 0) d->interpolation = d->InterpolationMode;
  for (int guard = 0; guard < 16; ++guard) {
    const uint8_t s = d->state;
    int r;
    switch (s) {
      case 0: r = state0(&c); break;
      case 1: r = state1(&c); break;
      case 2: r = state2(&c); break;
      case 3: r = state3(&c); break;
      case 4: r = state4(&c); break;
      case 5: r = state5(&c); break;
      case 6: r = state6(&c); break;
      case 7: r = state7(&c); break;
      case 8: r = state8(&c); break;
      case 9: r = state9(&c); break;
      case 10: r = state10(&c); break;
      case 11: r = state11(&c); break;
      case 12: r = state12(&c); break;
      case 13: r = state13(&c); break;
      case 14: r = state14(&c); break;
      default: r = state255(&c); break;
    }
    if (r == END || d->state == s) break;
  }
  if (c.event) {
    uint16_t e = 0;
    const uint16_t owner = axisValid(c.ax, d->lastAxis, &e) ? mc_obj_of(c.ax)->activeFbId : 0;
    writeNetTraceInfo(((uint32_t)fb << 16) | c.event, c.ax, d->errorNumber | (uint32_t)owner << 16);
  }
  if (d->errorNumber) {
    d->errorLatch = 1;
    d->busyLatch = d->activeLatch = 0;
  }
  d->Active = d->activeLatch;
  d->Busy = d->busyLatch;
  d->CommandAborted = d->abortLatch;
  d->Error = d->errorLatch;
  d->ErrorID = d->errorNumber;
  d->UsedParID = d->usedParID;
}

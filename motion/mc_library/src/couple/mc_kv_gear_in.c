/* MC_KV_GearIn (FB id 126): the enable-type gear coupling. While Enable is TRUE the slave
 * follows the master with RatioNumerator / RatioDenominator through the slave drive's cam
 * automat, configured in one movement list with four states: 0 waits, 1 catches up
 * through the compensation gears, 2 is the gear line, 3 disengages the slave with the
 * block's deceleration. A rising Update edge while coupled recomputes the factors and
 * dynamics and sends only what changed; Enable FALSE ends the coupling with a halt of the
 * slave, or (option bit 2) with the automat's signal 4 that lets it disengage and end in
 * its state 255. The master position transfer and the automat-state read are the gear
 * blocks' shared steps (mc_gear_link.h), the list entries those of mc_gear_list.h.
 * States: 0 idle (the slave is taken at once), 15 factors and dynamics, 2 to 5 master
 * position transfer, 6 to 9 cyclic read of the automat state, 10 coupling list, 11 update
 * list, 12 their outcome, 14 coupled, 16 disengage list, 17 its outcome, 18 wait for the
 * end, 19 aborted, 255 error. Errors found while Active are kept until the coupling has
 * ended (16 to 18) and shown in 255.
 * Beyond the block's rules taken literally (each judged sound, see docs/ARCHITECTURE.md):
 *   - every check error while the coupling may run (Active, or a list in flight in 12) is
 *     kept, the first one: 11 and 14 go to 16, 12 reads its list's outcome first, 16 to
 *     18 run to the end of the disengage (2049 becomes 512), and only then 255 shows it;
 *     a literal 255 from 11, 12 or 16 to 18 would leave the slave geared with no owner;
 *   - the deceleration of the disengage (state 3) and of the halt is limited in user
 *     units and then scaled (McDecelToDrive), as MC_Stop does: the limit compared with
 *     drive units would brake 1/factor too gently;
 *   - InGear follows the automat: its state reads 2 after a fresh frame, so a signal that
 *     sends it back to its catch-up takes InGear back;
 *   - state 0 of the automat is written with explicit state-index 0 and event-index 0
 *     entries; a coupling list rejected with a drive command word of 2 or more is taken
 *     as one rejected with 1. */
#include "orv10/mc/mc_gear_ext.h"
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_command.h"
#include "mc_coupling.h"
#include "mc_cycdata.h"
#include "mc_cycinit.h"
#include "mc_gear_link.h"
#include "mc_gear_list.h"
#include "mc_locks.h"
#include "mc_owner.h"
#include "mc_master_send.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include <math.h>
#include <string.h>

#define ERR_INPUT 29217u
/* Shadow copies of the stop decelerations in the axis's list shadows (as MC_GearIn). */
#define SH_GEAR_DEC 96u
#define OPT_ALWAYS_SIGNAL 1u
#define OPT_UPDATE_SIGNAL 2u
#define OPT_DISENGAGE     4u

enum { CONT = 0, END = 1 };

typedef struct Ctx {
  MC_KV_GearIn_typ* b;
  uint16_t event;
  uint8_t silent;  /* the call ended before its output step */
} Ctx;

static float speed(const ORV10AXIS_typ* ax) { return mc_f32(ax, NC_AX_SPEED); }
static uint8_t list_flag(const uint8_t* b) { return orv_atomic_acquire_u8(b); }
static int owner(const MC_OBJ* o, const MC_KV_GearIn_typ* b) {
  return McOwns(o, mcFB_KV_GEAR_IN, b->cmdTicket, b->cmdCount);
}
/* The master stands (|v| below 0.5) while an axis is followed. */
static int master_still(const MC_KV_GearIn_typ* b) {
  return b->acceptedParID == 0 && fabsf(speed(b->lastMaster)) < 0.5f;
}

/* The locks that state `s` holds between calls, given back by the block's tickets: the
 * slave's list while a list travels (12, 17; 7, the cyclic read's, with its cyclic-data
 * lock, which 8 holds alone), the master transfer's by its state (2 to 5). Every other
 * state holds none, and the error state releases nothing by the stored tickets, which
 * are stale there (given back, or never taken) and would free another block's lock once
 * the 8-bit counter has gone round to them. A step that gave a lock back before it
 * failed did so in the same call, so no other taker can hold that ticket. */
static void release_held(MC_KV_GearIn_typ* b, uint8_t s) {
  uint16_t e = 0;
  ORV10AXIS_typ* sl = b->lastSlave && axisValid(b->lastSlave, NULL, &e) ? b->lastSlave : NULL;
  ORV10AXIS_typ* m = b->lastMaster && axisValid(b->lastMaster, NULL, &e) ? b->lastMaster : NULL;
  if (sl && (s == 12 || s == 17 || s == 7)) unlockMcObjParArray(sl, b->slaveListTicket);
  if (sl && (s == 7 || s == 8)) unlockCyclData(sl, b->cycTicket);
  McCoupleTransferReleaseIn(s, m, b->masterListTicket, b->sendTicket, sl, b->slaveListTicket, b->recvTicket);
}

static int fail(Ctx* c, uint16_t number) {
  if (c->b->state != 255) release_held(c->b, c->b->state);
  c->b->internalError = number;
  c->b->state = 255;
  c->event = MC_EVENT_ERROR;
  return CONT;
}
static int abort_call(Ctx* c) {
  c->b->abortLatch = 1;
  c->b->state = 19;
  c->event = MC_EVENT_ABORTED;
  return END;
}
/* An error while the coupling may run: kept (the first one), the coupling ended first. */
static int defer(Ctx* c, uint16_t number) {
  if (!c->b->deferredError) c->b->deferredError = number;
  c->b->inGearLatch = 0;
  c->b->state = 16;
  return CONT;
}
/* The coupling may run on the drive: Active, a list in flight (12) or being ended. */
static int may_run(const MC_KV_GearIn_typ* b) {
  return b->activeLatch || b->state == 12 || (b->state >= 16 && b->state <= 18);
}

/* CheckFunctMulti of states 1 to 18: 1 go on, 0 the call ends, -1 the state changed. */
static int admissible(Ctx* c) {
  MC_KV_GearIn_typ* b = c->b;
  CheckFunctMultiData k;
  memset(&k, 0, sizeof k);
  k.Slave = b->lastSlave;
  k.LastSlave = b->Slave;
  k.Master = b->lastMaster;
  k.LastMaster = b->Master;
  k.MasterParID = b->acceptedParID;
  k.LastMasterParID = b->MasterParID;
  k.Flags = CHECK_MASTER_UNCHANGED | CHECK_SLAVE_UNCHANGED | CHECK_MASTER_INIT_DONE | CHECK_SLAVE_INIT_DONE |
            CHECK_SLAVE_CONTROLLER_ON | CHECK_SLAVE_HOMED;
  if (b->state == 14) k.Flags |= CHECK_CHANNEL_VALID;
  k.Channel = b->channel;
  if (!CheckFunctMulti(&k)) {
    c->silent = 1;
    return 0;
  }
  if (!k.ErrorID) return 1;
  if (may_run(b)) {
    /* kept until the coupling has ended: 12 reads the outcome of its list first, 16 to
     * 18 run to the end of the disengage, the others end the coupling now */
    if (b->state == 12 || b->state >= 16) {
      if (!b->deferredError) b->deferredError = k.ErrorID;
      b->inGearLatch = 0;
      return 1;
    }
    defer(c, k.ErrorID);
  } else {
    fail(c, k.ErrorID);
  }
  return -1;
}

static int state0(Ctx* c) {
  MC_KV_GearIn_typ* b = c->b;
  b->activeLatch = b->inGearLatch = b->busyLatch = b->abortLatch = b->errorLatch = b->updateDoneLatch = 0;
  b->internalError = b->deferredError = 0;
  b->waitFresh = 0;
  if (!b->Enable) return END;
  uint16_t e = 0;
  if (!axisValid(b->Slave, b->lastSlave, &e)) return fail(c, e);
  b->lastSlave = b->Slave;
  if (b->Master) {
    if (!axisValid(b->Master, b->lastMaster, &e)) return fail(c, e);
    b->lastMaster = b->Master;
  } else if (b->MasterParID) {
    b->lastMaster = b->Slave;
  } else {
    return fail(c, mcERR_AXIS_INVALID);
  }
  b->acceptedParID = b->MasterParID;
  ORV10AXIS_typ* ax = b->lastSlave;
  MC_OBJ* o = mc_obj_of(ax);
  if (!lockMcObj(ax)) return END;
  static const uint16_t ok[] = {512, 1536, 1537, 1538, 1792, 1793, 1795, 2053};
  int admitted = 0;
  for (unsigned i = 0; i < sizeof ok / sizeof ok[0]; ++i) admitted |= o->plcState == ok[i];
  if (admitted) {
    b->cmdTicket = McDrawTicket(o, &b->cmdCount);
    o->plcStateNext = mcAXIS_SYNC_GEAR;
    mc_set_cmd_fb(o, mcFB_KV_GEAR_IN);
  }
  unlockMcObj(ax);
  if (!admitted) return fail(c, mcERR_PLC_STATE);
  b->busyLatch = 1;
  b->state = 15;
  return CONT;
}

/* The gear factors and dynamics: 0 or the error. */
static uint16_t dynamics(MC_KV_GearIn_typ* b) {
  if (b->RatioDenominator < 1) return ERR_INPUT;
  /* 0.1 or less takes the axis's value; a NaN or an infinity takes no meaning */
  if (McRealsFinite(4, (double)b->Acceleration, (double)b->Deceleration, (double)b->MasterMaxVelocity,
                    (double)b->JoltTime))
    return ERR_INPUT;
  const ORV10AXIS_typ* m = b->lastMaster;
  const ORV10AXIS_typ* ax = b->lastSlave;
  float v = b->MasterMaxVelocity;
  if (v == 0.0f) v = mc_f32(m, mc_real_axis(m) ? NC_AX_LIMITS : NC_AX_BASIS_MOVES);
  const uint16_t e =
      CalculateGearFactors(ax, v, b->RatioDenominator, b->RatioNumerator, &b->masterFactor, &b->slaveFactor);
  if (e) return e;
  if (b->Options > 7u) return ERR_INPUT;
  if (!(b->JoltTime >= 0.0f && b->JoltTime <= 10.0f)) return ERR_INPUT;
  b->jolt = b->JoltTime == 0.0f ? mc_f32(ax, NC_AX_JOLT_TIME) : b->JoltTime;
  const MC_OBJ* o = mc_obj_of(ax);
  const float f = (float)o->factor;
  b->accDrv = b->Acceleration * f;
  /* limited in user units, then scaled (the limits of CopyDecelLimit are user units) */
  b->decDrv = McDecelToDrive(ax, b->Deceleration);
  const float limit = mc_f32(ax, NC_AX_LIMITS + 8u), basis = mc_f32(ax, NC_AX_BASIS_MOVES + 8u);
  b->accInUse = b->accDrv;
  if ((double)b->accDrv <= 0.1) {
    if (o->dynamicsSource == 255u) b->accInUse = mc_real_axis(ax) ? limit : basis;
    else if (o->dynamicsSource == 1u) b->accInUse = limit;
    else if (o->dynamicsSource == 2u) b->accInUse = basis;
  }
  b->options = b->Options;
  b->acceptedMaxVelocity = b->MasterMaxVelocity;
  return 0;
}

static int state15(Ctx* c) {
  MC_KV_GearIn_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  const uint16_t e = dynamics(b);
  if (e) return b->activeLatch ? defer(c, e) : fail(c, e);
  if (b->activeLatch) {
    b->state = 11;
  } else {
    b->updateMem = b->Update;
    b->state = 2;
  }
  return CONT;
}

/* The link of the shared set-up steps: Enable stands for Execute, without a new edge. */
static McGearLink link_of(MC_KV_GearIn_typ* b) {
  const McGearLink l = {b->lastMaster,       b->lastSlave,        b->Slave,       b->acceptedParID,
                        b->Enable,           1,                   &b->channel,    &b->posChannel,
                        &b->state,           &b->cmdTicket,       &b->cmdCount,   &b->masterListTicket, &b->slaveListTicket,
                        &b->sendTicket,      &b->recvTicket,      &b->cycTicket,  &b->busyLatch,
                        &b->stateImgPos,     &b->stateArea,       b->Master,      b->MasterParID};
  return l;
}

static int state_transfer(Ctx* c) {
  MC_KV_GearIn_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  b->busyLatch = 1;
  const McGearLink l = link_of(b);
  uint16_t err = 0;
  const uint16_t res = McGearMasterTransfer(&l, mcFB_KV_GEAR_IN, &err);
  switch (res) {
    case MC_MSI_DONE:
    case MC_MSI_SAME_CHANNEL:
      b->masterPosParID = McGearMasterPosParID(b->lastMaster, b->acceptedParID, res == MC_MSI_SAME_CHANNEL,
                                               b->posChannel);
      b->state = MC_CYC_READ_START;
      return CONT;
    case MC_MSI_ABORTED: return abort_call(c);
    case MC_MSI_ERROR: return fail(c, err ? err : mcERR_CYC_CONFIG);
    default:
      if (b->state < 2 || b->state > 5) b->state = 2;
      return END;
  }
}

static int state_cyc(Ctx* c) {
  MC_KV_GearIn_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  const McGearLink l = link_of(b);
  uint16_t err = 0;
  const uint8_t before = b->state;
  const uint16_t res =
      McGearStateRead(&l, McGearSlotParID(mc_obj_of(b->lastSlave), MC_AS_ACT_STATE), mcFB_KV_GEAR_IN, &err);
  switch (res) {
    case MC_CYC_ENABLE_LOW: b->state = 0; return CONT;
    case MC_CYC_ABORTED: return abort_call(c);
    case MC_CYC_ERROR: return fail(c, err ? err : mcERR_CYC_CONFIG);
    case MC_CYC_DONE: b->state = 10; return CONT;
    default:
      if (b->state < 6 || b->state > 9) b->state = before;
      return END;
  }
}

/* ---- the lists ---- */

/* The maximum master speed sent to the drive (slot 54). */
static float max_master_speed(const MC_KV_GearIn_typ* b) {
  if (b->acceptedMaxVelocity > 0.5f)
    return b->acceptedParID ? b->acceptedMaxVelocity
                            : b->acceptedMaxVelocity * (float)mc_obj_of(b->lastMaster)->factor;
  if (b->acceptedParID) return 0.5f;
  const float v = speed(b->lastMaster);
  return v > 0.5f ? v : 0.5f;
}
/* The deceleration of the disengage and the halt: the one of state 15, already limited. */
static float disengage_deceleration(const MC_KV_GearIn_typ* b) { return b->decDrv; }

/* A compensation state (1 catch-up, 3 disengage): cam data 0xFFFE, factors, mode 39,
 * jolt time, maximum acceleration of phase 1, no minimum master distance. */
static void compensation_state(McGearList* l, unsigned s, const MC_KV_GearIn_typ* b, int32_t slave_factor,
                               float acc) {
  MC_OBJ* o = l->o;
  McGearChanged16(l, MC_AS_CAM_INDEX, 0xFFFEu, mc_aut_word(o, s, MC_AUT_W_CAM_INDEX));
  McGearFactorsOf(l, s, b->masterFactor, slave_factor);
  McGearChanged8(l, MC_AS_COMP_MODE, 39, mc_aut_word(o, s, MC_AUT_W_CAM_INDEX) + 2);
  McGearChangedF(l, MC_AS_JOLT, b->jolt, mc_aut_word(o, s, MC_AUT_W_JOLT));
  McGearChangedF(l, MC_AS_MAX_ACC, acc, mc_aut_word(o, s, MC_AUT_W_MAX_ACC));
  McGearChanged32(l, MC_AS_MIN_DIST, 0, mc_aut_word(o, s, MC_AUT_W_MIN_DIST));
}

static void fill_coupling(McGearList* l, const MC_KV_GearIn_typ* b) {
  const ORV10AXIS_typ* ax = l->ax;
  MC_OBJ* o = l->o;
  if (o->automatFbId == mcFB_KV_GEAR_IN) {
    if (mc_real_axis(ax)) {
      const uint16_t cmd = 261;
      McGearDirect(l, MC_AS_COMMAND, &cmd, 2);
    }
  } else {
    McGearAutomatReset(o, ax, 4);
    static const uint8_t reset[5] = {255, 0, 1, 2, 3};
    for (unsigned i = 0; i < 5; ++i) McGearDirect8(l, MC_AS_RESET, reset[i]);
    const uint32_t control = 2;
    McGearDirect(l, MC_AS_CONTROL, &control, 4);
  }
  enterNewParamValueToParListForce(ax, &l->n, &b->masterPosParID, mc_aut_head(o, MC_AUT_HEAD_MASTER_PAR), 2,
                                   McGearSlotParID(o, MC_AS_MASTER), ax->if_kind == 0);
  McGearChangedF(l, MC_AS_MAX_SPEED, max_master_speed(b), mc_aut_head(o, MC_AUT_HEAD_MAX_SPEED));
  const int moving = (b->acceptedParID == 0 && fabsf(speed(b->lastMaster)) >= 0.5f) || fabsf(speed(ax)) >= 0.5f;
  McGearChanged32(l, MC_AS_START_DIST, moving ? UINT32_MAX : 0u, mc_aut_head(o, MC_AUT_HEAD_START_DIST));
  McGearChanged8(l, MC_AS_START_STATE, moving ? 1u : 0u, mc_aut_head(o, MC_AUT_HEAD_START_STATE));
  /* state 0: wait */
  uint16_t si = McGearOpenIndex(l, MC_AS_STATE_IDX, 0);
  McGearEvent(l, 0, 0, 92, -1, -1, 2);
  McGearEvent(l, 0, 1, 12, -1, -1, 1);
  McGearCloseIndex(l, si);
  /* state 1: the catch-up */
  si = McGearOpenIndex(l, MC_AS_STATE_IDX, 1);
  compensation_state(l, 1, b, b->slaveFactor, b->accInUse);
  McGearEvent(l, 1, 0, 12, 12, -1, 2);
  McGearEvent(l, 1, 1, 13, -1, -1, 2);
  McGearEvent(l, 1, 2, 92, 0, 1, 2);
  McGearEvent(l, 1, 3, 91, 0, 1, 1);
  McGearEvent(l, 1, 4, 93, 0, -1, 3);
  McGearCloseIndex(l, si);
  /* state 2: the gear line */
  si = McGearOpenIndex(l, MC_AS_STATE_IDX, 2);
  McGearChanged16(l, MC_AS_CAM_INDEX, 0xFFFFu, mc_aut_word(o, 2, MC_AUT_W_CAM_INDEX));
  McGearFactorsOf(l, 2, b->masterFactor, b->slaveFactor);
  McGearEvent(l, 2, 0, 91, 0, 1, 1);
  McGearEvent(l, 2, 1, 92, 0, 1, 2);
  McGearEvent(l, 2, 2, 93, 0, -1, 3);
  McGearEvent(l, 2, 3, 13, -1, -1, 2);
  McGearCloseIndex(l, si);
  /* state 3: the disengage down to standstill, then the end */
  si = McGearOpenIndex(l, MC_AS_STATE_IDX, 3);
  compensation_state(l, 3, b, 0, disengage_deceleration(b));
  McGearEvent(l, 3, 0, 12, 12, -1, 255);
  McGearEvent(l, 3, 1, 13, -1, -1, 255);
  McGearCloseIndex(l, si);
  McGearDirect8(l, MC_AS_RESET_SIGNAL, 15);
  if ((b->options & OPT_ALWAYS_SIGNAL) || master_still(b)) McGearDirect8(l, MC_AS_SET_SIGNAL, 2);
  if (o->plcState == 1795u) {
    float* sh = (float*)(void*)(o->listShadows + SH_GEAR_DEC);
    enterNewParamValueToParList(ax, &l->n, &b->decDrv, &sh[0], 4, 1180);
    enterNewParamValueToParList(ax, &l->n, &b->decDrv, &sh[1], 4, 1181);
    const uint16_t v = 259;
    enterNewParamValueToParListForce(ax, &l->n, &v, NULL, 2, 1380, 1);
    float dp = mc_f32(ax, NC_AX_LIMITS + 12u), dn = mc_f32(ax, NC_AX_LIMITS + 20u);
    enterNewParamValueToParListForce(ax, &l->n, &dp, &sh[0], 4, 1180, 1);
    enterNewParamValueToParListForce(ax, &l->n, &dn, &sh[1], 4, 1181, 1);
  }
  const uint16_t start = 260;
  McGearDirect(l, MC_AS_COMMAND, &start, 2);
}

/* The update list: 1 complete, 0 nothing changed (no entry left). */
static int fill_update(McGearList* l, MC_KV_GearIn_typ* b) {
  MC_OBJ* o = l->o;
  McGearDirect8(l, MC_AS_LOCK, 2);
  McGearChangedF(l, MC_AS_MAX_SPEED, max_master_speed(b), mc_aut_head(o, MC_AUT_HEAD_MAX_SPEED));
  uint16_t si = McGearOpenIndex(l, MC_AS_STATE_IDX, 1);
  McGearFactorsOf(l, 1, b->masterFactor, b->slaveFactor);
  McGearChangedF(l, MC_AS_JOLT, b->jolt, mc_aut_word(o, 1, MC_AUT_W_JOLT));
  McGearChangedF(l, MC_AS_MAX_ACC, b->accInUse, mc_aut_word(o, 1, MC_AUT_W_MAX_ACC));
  McGearCloseIndex(l, si);
  si = McGearOpenIndex(l, MC_AS_STATE_IDX, 2);
  McGearFactorsOf(l, 2, b->masterFactor, b->slaveFactor);
  McGearCloseIndex(l, si);
  si = McGearOpenIndex(l, MC_AS_STATE_IDX, 3);
  McGearChanged32(l, MC_AS_MASTER_FACT, (uint32_t)b->masterFactor, mc_aut_word(o, 3, MC_AUT_W_MASTER_FACT));
  McGearChangedF(l, MC_AS_JOLT, b->jolt, mc_aut_word(o, 3, MC_AUT_W_JOLT));
  McGearChangedF(l, MC_AS_MAX_ACC, disengage_deceleration(b), mc_aut_word(o, 3, MC_AUT_W_MAX_ACC));
  McGearCloseIndex(l, si);
  if (l->n == 1) {
    l->n = 0;
    return 0;
  }
  McGearDirect8(l, MC_AS_LOCK, 0);
  if (b->setSignal) {
    McGearDirect8(l, MC_AS_SET_SIGNAL, ((b->options & OPT_UPDATE_SIGNAL) || master_still(b)) ? 2 : 1);
    b->setSignal = 0;
  }
  return 1;
}

static void fill_disengage(McGearList* l, const MC_KV_GearIn_typ* b) {
  if (b->options & OPT_DISENGAGE) {
    McGearDirect8(l, MC_AS_SET_SIGNAL, 4);
    return;
  }
  uint8_t halt[5] = {0};
  const float d = disengage_deceleration(b);
  memcpy(halt, &d, 4);
  McGearDirect(l, MC_AS_HALT, halt, 5);
}

static uint16_t hand_over(const McGearList* l, uint8_t entry_format) {
  return McParListHandOver(l->ax, l->n, 0, MC_LIST_MODE_MOVE, entry_format, MC_ACTION_WRITE_VLX, mcFB_KV_GEAR_IN);
}

static int state10(Ctx* c) {
  MC_KV_GearIn_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  if (!b->Enable) {
    b->state = b->activeLatch ? 16 : 0;
    return CONT;
  }
  ORV10AXIS_typ* ax = b->lastSlave;
  if (!McGearTakeList(ax, &b->slaveListTicket)) return END;
  McGearList l = {ax, mc_obj_of(ax), 0};
  if (ResetPhaseAndOffsetShift(ax, &l.n) != 0) {
    McGearGiveList(ax, b->slaveListTicket);
    return END;
  }
  fill_coupling(&l, b);
  if (hand_over(&l, MC_ENTRY_SHADOWED) != 0) {
    McGearGiveList(ax, b->slaveListTicket);
    return END;
  }
  McCouplingMaster* cm = mc_coupling_master(l.o);
  cm->axis = b->lastMaster;
  cm->posParId = b->masterPosParID;
  l.o->automatFbId = mcFB_KV_GEAR_IN;
  unlockMcObj(ax);  /* the list lock is kept until the outcome */
  b->state = 12;
  return END;
}

static int state11(Ctx* c) {
  MC_KV_GearIn_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  ORV10AXIS_typ* ax = b->lastSlave;
  MC_OBJ* o = mc_obj_of(ax);
  if (!McGearTakeList(ax, &b->slaveListTicket)) return END;
  if (o->cmdFbId != mcFB_KV_GEAR_IN || !McDrawnLast(o, b->cmdTicket, b->cmdCount)) {
    McGearGiveList(ax, b->slaveListTicket);
    return abort_call(c);
  }
  McGearList l = {ax, o, 0};
  if (!fill_update(&l, b)) {
    b->updateDoneLatch = 1;
    McGearGiveList(ax, b->slaveListTicket);
    b->state = 14;
    return END;
  }
  if (hand_over(&l, MC_ENTRY_SHADOWED) != 0) {
    McGearGiveList(ax, b->slaveListTicket);
    return END;
  }
  unlockMcObj(ax);
  b->state = 12;
  return END;
}

static int state12(Ctx* c) {
  MC_KV_GearIn_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  ORV10AXIS_typ* ax = b->lastSlave;
  MC_OBJ* o = mc_obj_of(ax);
  const MC_PAR_LIST_HDR* h = &o->parList.hdr;
  if (list_flag(&h->accepted)) {
    /* the owner's words are written under the record lock: a held record is taken in
     * the next call */
    if (!lockMcObj(ax)) return END;
    b->waitFresh = 1;
    b->counterSnapshot = __atomic_load_n(&o->pMcMod->cyc.counterReceived, __ATOMIC_ACQUIRE);
    if (!b->activeLatch && o->plcState != mcAXIS_ERRORSTOP && o->plcState != mcAXIS_STOPPING) {
      o->activeTicket = b->cmdTicket;
      o->activeCount = b->cmdCount;
      o->plcState = mcAXIS_SYNC_GEAR;
      o->activeFbId = mcFB_KV_GEAR_IN;
    }
    unlockMcObj(ax);
    b->activeLatch = 1;
    unlockMcObjParArray(ax, b->slaveListTicket);
    if (b->deferredError) return defer(c, b->deferredError);  /* coupled: ended first */
    if (b->updateMem) b->updateDoneLatch = 1;
    b->state = 14;
    return CONT;
  }
  if (list_flag(&h->aborted)) {
    unlockMcObjParArray(ax, b->slaveListTicket);
    return abort_call(c);
  }
  if (list_flag(&h->rejected)) {
    if (mc_u16(ax, NC_AX_DRIVE_CMD) != 0) {
      unlockMcObjParArray(ax, b->slaveListTicket);
      return defer(c, ERR_INPUT);
    }
    if (!lockMcObj(ax)) return END;  /* the outcome stays: seen again in the next call */
    unlockMcObjParArray(ax, b->slaveListTicket);
    o->activeFbId = 0;
    if (o->plcState == mcAXIS_SYNC_GEAR) o->plcState = mcAXIS_STANDSTILL;
    o->cmdVelocityUnits = 0.0f;
    unlockMcObj(ax);
    return fail(c, b->deferredError ? b->deferredError : mcERR_SYNC_NOT_POSSIBLE);
  }
  return END;
}

static int state14(Ctx* c) {
  MC_KV_GearIn_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  if (!b->Enable) {
    b->inGearLatch = 0;
    b->state = 16;
    return CONT;
  }
  ORV10AXIS_typ* ax = b->lastSlave;
  MC_OBJ* o = mc_obj_of(ax);
  const MC_CYC_SECTION* cs = &o->pMcMod->cyc;
  const uint8_t rec = __atomic_load_n(&cs->counterReceived, __ATOMIC_ACQUIRE);
  const uint8_t rot = __atomic_load_n(&cs->areasInRotation, __ATOMIC_RELAXED);
  if (b->waitFresh && mc_cyc_fresh_since(b->counterSnapshot, rot, rec)) b->waitFresh = 0;
  if (lockMcObj(ax)) {
    if (!owner(o, b)) {
      unlockMcObj(ax);
      return abort_call(c);
    }
    if (o->plcState == mcAXIS_ERRORSTOP) {
      o->activeFbId = 0;
      unlockMcObj(ax);
      return fail(c, mcERR_SYNC_NOT_POSSIBLE);
    }
    /* InGear follows the automat: its state reads 2 (after a fresh frame); a signal that
     * sends it back to its catch-up takes InGear back */
    b->inGearLatch = !b->waitFresh && mc_cyc_image_u16(o->pMcMod, b->stateImgPos) % 256u == 2u;
    unlockMcObj(ax);
  }
  if (b->Update && !b->updateMem) {
    b->updateMem = 1;
    if (b->RatioDenominator != b->masterFactor || b->RatioNumerator != b->slaveFactor) {
      b->setSignal = 1;
      b->inGearLatch = 0;
    }
    b->state = 15;
    return CONT;
  }
  if (!b->Update) b->updateMem = b->updateDoneLatch = 0;
  return END;
}

static int state16(Ctx* c) {
  MC_KV_GearIn_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  ORV10AXIS_typ* ax = b->lastSlave;
  if (!McGearTakeList(ax, &b->slaveListTicket)) return END;
  McGearList l = {ax, mc_obj_of(ax), 0};
  fill_disengage(&l, b);
  if (hand_over(&l, MC_ENTRY_PLAIN) != 0) {
    McGearGiveList(ax, b->slaveListTicket);
    return END;
  }
  unlockMcObj(ax);
  b->state = 17;
  return END;
}

static int state17(Ctx* c) {
  MC_KV_GearIn_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  ORV10AXIS_typ* ax = b->lastSlave;
  if (!lockMcObj(ax)) return END;
  const MC_PAR_LIST_HDR* h = &mc_obj_of(ax)->parList.hdr;
  int out = END;
  if (list_flag(&h->accepted)) {
    b->activeLatch = 0;
    unlockMcObjParArray(ax, b->slaveListTicket);
    b->state = 18;
    out = CONT;
  } else if (list_flag(&h->aborted)) {
    unlockMcObjParArray(ax, b->slaveListTicket);
    if (b->deferredError) out = fail(c, b->deferredError);
    else abort_call(c);
  } else if (list_flag(&h->rejected)) {
    unlockMcObjParArray(ax, b->slaveListTicket);
    if (b->options & OPT_DISENGAGE) {
      out = fail(c, mcERR_DRIVE_ERROR);
    } else {
      b->activeLatch = 0;
      b->deferredError = mcERR_DRIVE_ERROR;
      b->state = 18;
      out = CONT;
    }
  }
  unlockMcObj(ax);
  return out;
}

static int state18(Ctx* c) {
  MC_KV_GearIn_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  ORV10AXIS_typ* ax = b->lastSlave;
  MC_OBJ* o = mc_obj_of(ax);
  if (!lockMcObj(ax)) return END;
  if (b->options & OPT_DISENGAGE) {
    if (mc_cyc_image_u16(o->pMcMod, b->stateImgPos) % 256u != 255u) {
      unlockMcObj(ax);
      return END;
    }
  } else if (mc_u16(ax, NC_AX_DRIVE_CMD) != 0) {
    if (owner(o, b)) {
      int out = END;
      if (o->plcState == mcAXIS_ERRORSTOP) {
        o->activeFbId = 0;
        out = fail(c, mcERR_SYNC_NOT_POSSIBLE);
      }
      unlockMcObj(ax);
      return out;
    }
    unlockMcObj(ax);
    if (b->deferredError) return fail(c, b->deferredError);
    return abort_call(c);
  }
  if (o->plcState == mcAXIS_SYNC_GEAR) o->plcState = mcAXIS_STANDSTILL;
  unlockMcObj(ax);
  if (b->deferredError) return fail(c, b->deferredError);
  b->state = 0;
  return CONT;
}

static int state19(Ctx* c) {
  if (c->b->Enable) return END;
  c->b->state = 0;
  return CONT;
}

static int state255(Ctx* c) {
  MC_KV_GearIn_typ* b = c->b;
  if (!b->internalError) b->internalError = b->deferredError;
  if (b->Enable) return END;
  b->state = 0;  /* the error is shown in this call, cleared in the next */
  return END;
}

static int gear_state(Ctx* c) {
  switch (c->b->state) {
    case 0: return state0(c);
    case 15: return state15(c);
    case 2:
    case 3:
    case 4:
    case 5: return state_transfer(c);
    case 6:
    case 7:
    case 8:
    case 9: return state_cyc(c);
    case 10: return state10(c);
    case 11: return state11(c);
    case 12: return state12(c);
    case 14: return state14(c);
    case 16: return state16(c);
    case 17: return state17(c);
    case 18: return state18(c);
    case 19: return state19(c);
    case 255: return state255(c);
    default: c->b->state = 0; return CONT;
  }
}

void MC_KV_GearIn(MC_KV_GearIn_typ* b) {
  Ctx c = {b, 0, 0};
  if (b->Enable || b->Busy || b->CommandAborted || b->Error) {
    if (!b->abortLatch && b->lastSlave) {
      const uint8_t from = b->state;
      checkNWStatus(b->lastSlave, b->lastMaster, &b->busyLatch, &b->errorLatch, &b->internalError, &b->state,
                    &b->activeLatch);
      if (from != 255 && b->state == 255) release_held(b, from);
    }
    b->Active = b->Busy = b->CommandAborted = b->Error = b->UpdateDone = b->InGear = 0;
    b->ErrorID = 0;
    const uint8_t entered = b->state;
    for (int guard = 0; guard < 16; ++guard) {
      const uint8_t before = b->state;
      if (gear_state(&c) == END || b->state == before) break;
    }
    if (c.silent) return;
    if (b->state == 255 && entered != 255 && !c.event) c.event = MC_EVENT_ERROR;
  }
  if (b->internalError) {
    b->errorLatch = 1;
    b->activeLatch = b->inGearLatch = b->busyLatch = b->updateDoneLatch = 0;
  }
  if (b->abortLatch) {
    b->errorLatch = 0;
    b->internalError = 0;
    b->activeLatch = b->inGearLatch = b->busyLatch = b->updateDoneLatch = 0;
  }
  if (c.event) {
    const MC_OBJ* so = mc_obj_if_bound(b->lastSlave);
    const uint16_t cmd = so ? mc_cmd_fb(so) : 0;
    writeNetTraceInfo(((uint32_t)mcFB_KV_GEAR_IN << 16) | c.event, b->lastSlave,
                      (uint32_t)cmd << 16 | b->internalError);
  }
  b->Active = b->activeLatch;
  b->InGear = b->inGearLatch;
  b->Busy = b->busyLatch;
  b->CommandAborted = b->abortLatch;
  b->Error = b->errorLatch;
  b->UpdateDone = b->updateDoneLatch;
  b->ErrorID = b->internalError;
}

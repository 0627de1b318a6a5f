/* MC_GearInPos (FB id 28): couples a slave to a master so that the slave reaches its sync
 * position when the master reaches its own, then follows with RatioNumerator /
 * RatioDenominator. The slave drive's cam automat runs the coupling from one movement
 * list: state 0 waits for the master's start point (an event on the master position),
 * state 1 compensates over the master start distance to the slave distance within the
 * block's Velocity and Acceleration, state 2 is the gear line. The positions and
 * distances are computed by mc_sync_pos; the master position reaches the slave drive
 * directly or through a position channel (MasterSendInit); StartSync and InSync follow the
 * automat's actual state, read cyclically. A master already past its start point ends in
 * 29247: before the list, or at its acceptance after stopping the slave.
 * States: 0 idle and the start arithmetic, 1 take the slave, 2 to 5 master position
 * transfer, 6 to 8 cyclic read of the automat state, 9 to 11 the master position snapshot
 * (10 and 11 read a master ParID), 12 coupling list, 19 list outcome, 21 synchronising,
 * 100 in sync, 120 aborted, 200 to 202 end the coupling first (StopCoupling), 210 and 211
 * stop after a missed start point, 255 error.
 * Beyond the block's rules taken literally (each judged sound, see docs/ARCHITECTURE.md):
 * the missed start point is measured from the start point in states 0, 11 and 19 (as the
 * block's own edge case of a master past its start point asks), state 19 reads the
 * master's position anew, and state 21 waits for fresh data before it reads the automat. */
#include "orv10/mc/mc_couple.h"
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_command.h"
#include "mc_coupling.h"
#include "mc_gear_link.h"
#include "mc_gear_list.h"
#include "mc_cycdata.h"
#include "mc_cycinit.h"
#include "mc_locks.h"
#include "mc_owner.h"
#include "mc_master_send.h"
#include "mc_sync_pos.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include <math.h>
#include <string.h>

#define FB mcFB_GEAR_IN_POS
#define ERR_NOT_ALLOWED 29207u
#define ERR_DISCRETE    29215u
#define ERR_INPUT       29217u
#define ERR_DRIVE       29226u
#define ERR_SYNC        29229u


enum { CONT = 0, END = 1 };

typedef struct Ctx {
  MC_GearInPos_typ* b;
  uint16_t event;
} Ctx;

static float speed(const ORV10AXIS_typ* ax) { return mc_f32(ax, NC_AX_SPEED); }
static int new_edge(const MC_GearInPos_typ* b) { return !b->executeMem && b->Execute; }
static int owner(const MC_OBJ* o, const MC_GearInPos_typ* b) {
  return McOwns(o, FB, b->cmdTicket, b->cmdCount);
}

/* The locks that state `s` holds between calls, given back by the block's tickets: the
 * slave's list while a list travels (19, 201; 7, the cyclic read's, with its cyclic-data
 * lock, which 8 holds alone), the master's list while its position is read (11), the
 * master transfer's by its state (2 to 5). Every other state holds none, and the error
 * state releases nothing by the stored tickets, which are stale there (given back, or
 * never taken) and would free another block's lock once the 8-bit counter has gone
 * round to them. A step that gave a lock back before it failed did so in the same call,
 * so no other taker can hold that ticket. */
static void release_held(MC_GearInPos_typ* b, uint8_t s) {
  uint16_t e = 0;
  ORV10AXIS_typ* sl = b->lastSlave && axisValid(b->lastSlave, NULL, &e) ? b->lastSlave : NULL;
  ORV10AXIS_typ* m = b->lastMaster && axisValid(b->lastMaster, NULL, &e) ? b->lastMaster : NULL;
  if (sl && (s == 19 || s == 201 || s == 7)) unlockMcObjParArray(sl, b->slaveListTicket);
  if (sl && (s == 7 || s == 8)) unlockCyclData(sl, b->cycTicket);
  if (m && s == 11) unlockMcObjParArray(m, b->masterListTicket);
  McCoupleTransferReleaseIn(s, m, b->masterListTicket, b->sendTicket, sl, b->slaveListTicket, b->recvTicket);
}

static int fail(Ctx* c, uint16_t number) {
  if (c->b->state != 255) release_held(c->b, c->b->state);
  c->b->internalError = number;
  c->b->errorLatch = 1;
  c->b->state = 255;
  c->event = MC_EVENT_ERROR;
  return CONT;
}
static int abort_call(Ctx* c) {
  MC_GearInPos_typ* b = c->b;
  b->abortLatch = b->CommandAborted = 1;
  b->startSyncLatch = b->inSyncLatch = 0;
  b->Busy = 0;
  b->state = 120;
  c->event = MC_EVENT_ABORTED;
  return END;
}
static int stop_first(Ctx* c, uint16_t number) {
  c->b->deferredError = number;
  c->b->stopState = MC_STOP_COUPLING_SEND;
  c->b->state = 200;
  return CONT;
}

static uint16_t check(MC_GearInPos_typ* b, uint32_t flags, int* go) {
  const McGearLink l = MC_GEAR_LINK_OF(b);
  return McGearPairCheck(&l, flags, go);
}
#define FLAGS_C MC_GEAR_CHECK_UNCHANGED
#define FLAGS_B MC_GEAR_CHECK_READY

static int master_backwards(const ORV10AXIS_typ* m) {
  return (mc_u8(m, NC_AX_CONTROLLER_ON) != 0 || !mc_real_axis(m)) && speed(m) < -0.5f;
}

/* The master's period, 0 when it has none or the coupling follows a ParID. */
static int32_t master_period(const MC_GearInPos_typ* b) {
  return b->acceptedParID ? 0 : mc_obj_of(b->lastMaster)->period;
}

static int state0(Ctx* c) {
  MC_GearInPos_typ* b = c->b;
  b->abortLatch = b->errorLatch = 0;
  b->internalError = b->deferredError = 0;
  b->waitFresh = 0;
  if (!b->Execute) return END;
  b->executeMem = 1;
  uint16_t e = 0;
  if (!axisValid(b->Slave, b->lastSlave, &e)) return fail(c, e);
  b->lastSlave = b->Slave;
  float factor_vel;
  if (b->MasterParID == 0) {
    if (!axisValid(b->Master, b->lastMaster, &e)) return fail(c, e);
    b->lastMaster = b->Master;
    const ORV10AXIS_typ* m = b->Master;
    b->masterVelDrv = b->MasterMaxVelocity * (float)mc_obj_of(m)->factor;
    if (master_backwards(m)) return fail(c, mcERR_MASTER_VELOCITY);
    factor_vel = mc_f32(m, mc_real_axis(m) ? NC_AX_LIMITS : NC_AX_BASIS_MOVES);
  } else {
    if (!axisValid(b->Master, b->lastMaster, &e)) {
      if (b->Master) return fail(c, e);
      b->lastMaster = b->Slave;
    } else {
      b->lastMaster = b->Master;
    }
    b->masterVelDrv = b->MasterMaxVelocity;
    factor_vel = b->masterVelDrv < 0.5f ? 0.5f : b->masterVelDrv;
  }
  b->missed = 0;
  b->snapshot = 0;
  b->inSyncLatch = b->startSyncLatch = 0;
  b->syncMode = b->SyncMode;
  if (!axesLinkable(b->lastMaster, b->lastSlave)) return fail(c, mcERR_AXIS_INVALID);
  if (b->RatioDenominator == 0) return fail(c, ERR_INPUT);
  /* the master's maximum speed goes to the drive and into the gear factors: a NaN takes
   * no "small value" meaning */
  if (McRealsFinite(2, (double)b->MasterMaxVelocity, (double)b->masterVelDrv)) return fail(c, ERR_INPUT);
  e = CalculateGearFactors(b->lastSlave, factor_vel, b->RatioDenominator, b->RatioNumerator, &b->masterFactor,
                           &b->slaveFactor);
  if (e) return fail(c, e);
  b->acceptedParID = b->MasterParID;
  const ORV10AXIS_typ* ax = b->lastSlave;
  const MC_OBJ* so = mc_obj_of(ax);
  const MC_OBJ* mo = mc_obj_of(b->lastMaster);
  const int real = mc_real_axis(ax);
  McSyncInput in;
  memset(&in, 0, sizeof in);
  in.master_sync = b->MasterSyncPosition;
  in.slave_sync = b->SlaveSyncPosition;
  in.start_distance = b->MasterStartDistance;
  in.velocity = b->Velocity;
  in.acceleration = b->Acceleration;
  in.master_parid = b->acceptedParID;
  in.sync_mode = b->syncMode;
  in.limit_mode = so->dynamicsSource;
  in.m_factor = (float)mo->factor;
  in.m_half = mo->halfInvFactor;
  in.m_period = master_period(b);
  in.m_position = b->lastMaster->position;
  in.s_factor = (float)so->factor;
  in.s_half = so->halfInvFactor;
  in.s_period = so->period;
  in.v_limit = mc_f32(ax, NC_AX_LIMITS);
  in.a_limit = mc_f32(ax, NC_AX_LIMITS + 8u);
  in.v_basis = mc_f32(ax, NC_AX_BASIS_MOVES);
  in.a_basis = mc_f32(ax, NC_AX_BASIS_MOVES + 8u);
  (void)real;
  McSyncPlan p;
  e = McSyncPrepare(&in, &p);
  if (e) {
    b->Busy = 0;
    return fail(c, e);
  }
  b->startDistance = p.start_distance;
  b->masterSync = p.master_sync;
  b->slaveSync = p.slave_sync;
  b->velDrv = p.velocity;
  b->accDrv = p.acceleration;
  b->state = 1;
  return CONT;
}

static int state1(Ctx* c) {
  MC_GearInPos_typ* b = c->b;
  b->Busy = 1;
  if (new_edge(b)) {
    b->state = 0;
    return CONT;
  }
  ORV10AXIS_typ* ax = b->lastSlave;
  if (!lockMcObj(ax)) return END;
  MC_OBJ* o = mc_obj_of(ax);
  const int admitted = o->plcState == mcAXIS_STANDSTILL;
  if (admitted) {
    o->plcStateNext = mcAXIS_SYNC_GEAR;
    mc_set_cmd_fb(o, FB);
    b->cmdTicket = McDrawTicket(o, &b->cmdCount);
    b->state = 2;
  }
  unlockMcObj(ax);
  return admitted ? CONT : fail(c, ERR_NOT_ALLOWED);
}

static int state_transfer(Ctx* c) {
  MC_GearInPos_typ* b = c->b;
  b->Busy = 1;
  const McGearLink l = MC_GEAR_LINK_OF(b);
  uint16_t err = 0;
  switch (McGearTransferState(&l, FB, &err)) {
    case MC_GEAR_RESTART: b->state = 0; return CONT;
    case MC_GEAR_DONE: b->state = MC_CYC_READ_START; return CONT;
    case MC_GEAR_FAILED: return fail(c, err);
    case MC_GEAR_ABORTED: return abort_call(c);
    default: return END;
  }
}

static int state_cyc(Ctx* c) {
  MC_GearInPos_typ* b = c->b;
  b->Busy = 1;
  const McGearLink l = MC_GEAR_LINK_OF(b);
  uint16_t err = 0;
  switch (McGearReadState(&l, McGearSlotParID(mc_obj_of(b->lastSlave), MC_AS_ACT_STATE), FB, &err)) {
    case MC_GEAR_RESTART: b->state = 0; return CONT;
    case MC_GEAR_ABORTED: return abort_call(c);
    case MC_GEAR_FAILED: return fail(c, err);
    case MC_GEAR_DONE: b->state = 9; return CONT;
    default: return END;
  }
}

/* The slave's ErrorStop before the list: 1 when it ended the call with 29215. */
static int slave_error_stop(Ctx* c) {
  ORV10AXIS_typ* ax = c->b->lastSlave;
  if (mc_obj_of(ax)->plcState != mcAXIS_ERRORSTOP) return 0;
  fail(c, ERR_DISCRETE);
  return 1;
}

/* The master's start point and interval from the snapshot; the slave's distance from its
 * position now (it stands). */
static void plan(MC_GearInPos_typ* b) {
  const MC_OBJ* mo = mc_obj_of(b->lastMaster);
  const McSyncMasterStart s =
      McSyncMasterStartPoint(b->masterSync, b->startDistance, master_period(b), mo->periodPos, b->snapshot);
  b->masterStart = s.start;
  b->masterInterval = s.interval;
  b->masterSyncAbs = s.abs_sync;
  const MC_OBJ* so = mc_obj_of(b->lastSlave);
  (void)McSyncSlaveDistance(b->slaveSync, b->lastSlave->position, so->period, so->periodPos, b->syncMode,
                            &b->slaveDistance, &b->slaveSyncAbs);
}

static int state9(Ctx* c) {
  MC_GearInPos_typ* b = c->b;
  b->Busy = 1;
  if (new_edge(b)) {
    b->state = 0;
    return CONT;
  }
  if (slave_error_stop(c)) return CONT;
  if (b->acceptedParID == 0) {
    b->snapshot = b->lastMaster->position;
    plan(b);
    b->state = 12;
    return CONT;
  }
  ORV10AXIS_typ* m = b->lastMaster;
  if (!McParListFree(mc_obj_of(m)) || !lockMcObjParArray(m, &b->masterListTicket)) return END;
  m->par_id = b->acceptedParID;
  m->par_type = 0;
  if (McNcaction(m, 165, 268, 0) == 0 && m->par_type != 0) {
    b->dataType = m->par_type;
    b->state = 10;
  }
  unlockMcObjParArray(m, b->masterListTicket);
  return END;
}

static int state10(Ctx* c) {
  MC_GearInPos_typ* b = c->b;
  b->Busy = 1;
  if (new_edge(b)) {
    b->state = 0;
    return CONT;
  }
  if (slave_error_stop(c)) return CONT;
  ORV10AXIS_typ* m = b->lastMaster;
  MC_OBJ* mo = mc_obj_of(m);
  if (!McParListFree(mo) || !lockMcObjParArray(m, &b->masterListTicket)) return END;
  if (!lockMcObj(m)) {
    unlockMcObjParArray(m, b->masterListTicket);
    return END;
  }
  if (b->dataType < 1 || b->dataType > 8) {
    unlockMcObj(m);
    unlockMcObjParArray(m, b->masterListTicket);
    return fail(c, ERR_INPUT);
  }
  memset(mo->readBack, 0, sizeof mo->readBack);
  m->par_pointer = mo->readBack;
  m->par_id = b->acceptedParID;
  memset((uint8_t*)m + NC_AX_SVC_ANSWER, 0, 2);
  const uint16_t r = McNcaction(m, 165, 265, FB);
  unlockMcObj(m);
  if (r == 0) {
    b->state = 11;
  } else {
    unlockMcObjParArray(m, b->masterListTicket);
  }
  return END;
}

static int state11(Ctx* c) {
  MC_GearInPos_typ* b = c->b;
  b->Busy = 1;
  ORV10AXIS_typ* m = b->lastMaster;
  const uint16_t a = mc_u16(m, NC_AX_SVC_ANSWER);
  if (a == 0) return END;
  unlockMcObjParArray(m, b->masterListTicket);
  int32_t v = 0;
  if (a != m->par_id || McSyncParIDValue(b->dataType, mc_obj_of(m)->readBack, &v) != 0) return fail(c, ERR_INPUT);
  b->snapshot = v;
  if (McSyncStartPassed(b->snapshot, b->masterSync, b->startDistance)) return fail(c, MC_SYNC_UNREACHABLE);
  plan(b);
  b->state = 12;
  return CONT;
}

/* ---- the coupling list ---- */

static float max_master_speed(const MC_GearInPos_typ* b) {
  return McGearMaxMasterSpeed(b->masterVelDrv, b->acceptedParID, b->lastMaster);
}

static uint16_t master_pos_parid(const MC_GearInPos_typ* b) {
  return McGearMasterPosParID(b->lastMaster, b->acceptedParID, McGearOneDrive(b->lastMaster, b->lastSlave),
                              b->posChannel);
}

static void fill_coupling(McGearList* l, void* block, uint16_t pos_par) {
  MC_GearInPos_typ* b = block;
  const ORV10AXIS_typ* ax = l->ax;
  MC_OBJ* o = l->o;
  if (o->automatFbId == FB) {
    if (mc_real_axis(ax)) McGearDirect16(l, MC_AS_COMMAND, 261);
  } else {
    McGearAutomatReset(o, ax, 3);
    static const uint8_t reset[4] = {255, 0, 1, 2};
    for (unsigned i = 0; i < 4; ++i) McGearDirect8(l, MC_AS_RESET, reset[i]);
    McGearDirect32(l, MC_AS_CONTROL, 2);
  }
  enterNewParamValueToParListForce(ax, &l->n, &pos_par, mc_aut_head(o, MC_AUT_HEAD_MASTER_PAR), 2,
                                   McGearSlotParID(o, MC_AS_MASTER), ax->if_kind == 0);
  /* the start point and its interval, the compensation distances and limits: always sent,
   * they belong to this coupling's positions */
  McGearDirect32(l, MC_AS_MASTER_START, (uint32_t)b->masterStart);
  McGearDirect32(l, MC_AS_MASTER_INTERVAL, (uint32_t)b->masterInterval);
  McGearChangedF(l, MC_AS_MAX_SPEED, max_master_speed(b), mc_aut_head(o, MC_AUT_HEAD_MAX_SPEED));
  /* state 0: wait for the master's start point */
  McGearEventValues(l, 0, 0, 10, -1, -1, 1);
  const uint16_t si1 = McGearOpenIndex(l, MC_AS_STATE_IDX, 1);
  McGearChanged16(l, MC_AS_CAM_INDEX, 0xFFFEu, mc_aut_word(o, 1, MC_AUT_W_CAM_INDEX));
  McGearFactorsOf(l, 1, b->masterFactor, b->slaveFactor);
  McGearChanged8(l, MC_AS_COMP_MODE, 30, mc_aut_word(o, 1, MC_AUT_W_CAM_INDEX) + 2);
  McGearDirect32(l, MC_AS_COMP_DIST_M, (uint32_t)b->startDistance);
  McGearDirect32(l, MC_AS_COMP_DIST_S, (uint32_t)b->slaveDistance);
  McGearDirectF(l, MC_AS_COMP_SPEED, b->velDrv);
  McGearChangedF(l, MC_AS_MAX_ACC, b->accDrv, mc_aut_word(o, 1, MC_AUT_W_MAX_ACC));
  McGearDirectF(l, MC_AS_MAX_ACC2, b->accDrv);
  McGearEvent(l, 1, 0, 12, 12, -1, 2);
  McGearCloseIndex(l, si1);
  const uint16_t si2 = McGearOpenIndex(l, MC_AS_STATE_IDX, 2);
  McGearChanged16(l, MC_AS_CAM_INDEX, 0xFFFFu, mc_aut_word(o, 2, MC_AUT_W_CAM_INDEX));
  McGearFactorsOf(l, 2, b->masterFactor, b->slaveFactor);
  McGearEvent(l, 2, 0, 13, -1, -1, 2);
  McGearCloseIndex(l, si2);
  McGearDirect16(l, MC_AS_COMMAND, 260);
}

static int state12(Ctx* c) {
  MC_GearInPos_typ* b = c->b;
  const McGearLink link = MC_GEAR_LINK_OF(b);
  uint16_t e = 0;
  switch (McGearStartStep(&link, FB, ERR_DISCRETE, &e)) {
    case MC_GEAR_WAIT: return END;
    case MC_GEAR_FAILED: return fail(c, e);
    case MC_GEAR_RESTART: b->state = 0; return CONT;
    case MC_GEAR_ABORTED: return abort_call(c);
    default: break;
  }
  if (!McGearSendCoupling(b->lastSlave, &b->slaveListTicket, fill_coupling, b, b->lastMaster, b->acceptedParID,
                          master_pos_parid(b), b->masterVelDrv, FB))
    return END;
  b->state = 19;
  return END;
}

static int state19(Ctx* c) {
  MC_GearInPos_typ* b = c->b;
  b->Busy = 1;
  int go;
  const uint16_t e = check(b, FLAGS_C | CHECK_CHANNEL_VALID, &go);
  if (!go) return END;
  if (e) return stop_first(c, e);
  /* the master may pass its start point while the list travels: the drive would then
   * wait for it a whole master turn (or forever), so the position now is compared */
  if (b->MasterParID == 0 && master_period(b) <= 0 && !b->missed &&
      McSyncStartPassed(b->lastMaster->position, b->masterSync, b->startDistance))
    b->missed = 1;
  ORV10AXIS_typ* ax = b->lastSlave;
  MC_OBJ* o = mc_obj_of(ax);
  if (!lockMcObj(ax)) return END;
  switch (McGearListOutcome(ax, b->slaveListTicket, b->cmdTicket, b->cmdCount, FB, &b->waitFresh, &b->counterSnapshot)) {
    case MC_GEAR_LIST_ERRORSTOP: fail(c, ERR_DRIVE); break;
    case MC_GEAR_LIST_ACCEPTED:
      if (b->missed) {
        b->errorLatch = 1;
        b->Busy = 0;
        b->internalError = MC_SYNC_UNREACHABLE;
        b->state = 210;
      } else {
        b->state = 21;
      }
      break;
    case MC_GEAR_LIST_ABORTED: unlockMcObj(ax); return abort_call(c);
    case MC_GEAR_LIST_REJECTED:
      McGearDropCoupling(o);
      b->Busy = 0;
      fail(c, ERR_INPUT);
      break;
    case MC_GEAR_LIST_PENDING: break;
  }
  unlockMcObj(ax);
  return b->state == 210 ? CONT : END;
}

static int state21(Ctx* c) {
  MC_GearInPos_typ* b = c->b;
  int go;
  const uint16_t e = check(b, FLAGS_C | CHECK_CHANNEL_VALID, &go);
  if (!go) return END;
  if (e) return stop_first(c, e);
  ORV10AXIS_typ* ax = b->lastSlave;
  MC_OBJ* o = mc_obj_of(ax);
  const MC_CYC_SECTION* cs = &o->pMcMod->cyc;
  const uint8_t rec = __atomic_load_n(&cs->counterReceived, __ATOMIC_ACQUIRE);
  const uint8_t rot = __atomic_load_n(&cs->areasInRotation, __ATOMIC_RELAXED);
  if (b->waitFresh && mc_cyc_fresh_since(b->counterSnapshot, rot, rec)) b->waitFresh = 0;
  if (!lockMcObj(ax)) return END;
  if (!owner(o, b)) {
    unlockMcObj(ax);
    return abort_call(c);
  }
  b->Busy = 1;
  if (o->plcState == mcAXIS_ERRORSTOP) {
    o->activeFbId = 0;
    b->startSyncLatch = b->inSyncLatch = 0;
    fail(c, ERR_SYNC);
  } else if (!b->waitFresh) {
    /* an automat state read before the drive has the list belongs to the last coupling */
    const uint8_t s = (uint8_t)(mc_cyc_image_u16(o->pMcMod, b->stateImgPos) % 256u);
    if (s == 1) {
      b->startSyncLatch = 1;
    } else if (s == 2) {
      b->startSyncLatch = 0;
      b->inSyncLatch = 1;
      b->state = 100;
    }
  }
  unlockMcObj(ax);
  return END;
}

static int state100(Ctx* c) {
  MC_GearInPos_typ* b = c->b;
  b->Busy = 1;
  int go;
  const uint16_t e = check(b, FLAGS_C | CHECK_CHANNEL_VALID, &go);
  if (!go) return END;
  if (e) return stop_first(c, e);
  if (new_edge(b)) {
    b->state = 0;
    return CONT;
  }
  ORV10AXIS_typ* ax = b->lastSlave;
  MC_OBJ* o = mc_obj_of(ax);
  if (!lockMcObj(ax)) return END;
  if (!owner(o, b)) {
    unlockMcObj(ax);
    return abort_call(c);
  }
  if (o->plcState == mcAXIS_ERRORSTOP) {
    b->inSyncLatch = 0;
    o->activeFbId = 0;
    fail(c, ERR_SYNC);
  } else if (!b->Execute) {
    b->inSyncLatch = b->startSyncLatch = b->abortLatch = b->errorLatch = 0;
    b->internalError = 0;
  } else {
    b->inSyncLatch = 1;
  }
  unlockMcObj(ax);
  return END;
}

static int state120(Ctx* c) {
  MC_GearInPos_typ* b = c->b;
  if (!b->Execute || new_edge(b)) {
    b->inSyncLatch = b->startSyncLatch = b->abortLatch = b->errorLatch = 0;
    b->internalError = 0;
    b->state = 0;
    return b->Execute ? CONT : END;
  }
  return END;
}

static int state_stop(Ctx* c) {
  MC_GearInPos_typ* b = c->b;
  StopCouplingData d = {b->lastSlave, b->internalError, b->stopState, b->slaveListTicket, b->cmdTicket, b->Busy, b->cmdCount};
  const uint16_t r = StopCoupling(&d, FB);
  b->stopState = d.state;
  b->slaveListTicket = d.listTicket;
  b->Busy = d.busy;
  b->state = d.state;
  b->inSyncLatch = b->startSyncLatch = 0;
  if (r == MC_COUPLING_DONE) {
    b->Busy = 0;
    const uint16_t deferred = b->deferredError;
    b->deferredError = 0;
    return fail(c, deferred);
  }
  if (r == MC_COUPLING_ERROR) {
    b->Busy = 0;
    return fail(c, d.error);
  }
  return END;
}

/* The stop after a missed start point: the block's acceleration unless it exceeds either
 * deceleration of the axis, else the positive-direction one. */
static float stop_deceleration(const MC_GearInPos_typ* b) {
  const ORV10AXIS_typ* ax = b->lastSlave;
  const unsigned base = mc_real_axis(ax) ? NC_AX_LIMITS : NC_AX_BASIS_MOVES;
  const float dp = mc_f32(ax, base + 12u), dn = mc_f32(ax, base + 20u);
  return (b->accDrv <= dp && b->accDrv <= dn) ? b->accDrv : dp;
}

static int state210(Ctx* c) {
  MC_GearInPos_typ* b = c->b;
  b->Busy = 0;
  ORV10AXIS_typ* ax = b->lastSlave;
  if (!lockMcObj(ax)) return END;
  if (!LockStopConfig(ax)) {
    unlockMcObj(ax);
    return END;
  }
  uint8_t* st = (uint8_t*)ax->element->axis_state;
  const float dec = stop_deceleration(b);
  memcpy(st + NC_AXST_STOP_DECEL, &dec, 4);
  st[NC_AXST_STOP_REQUEST] = 2;
  if (McNcaction(ax, 3, 261, FB) == 0) {
    mc_obj_of(ax)->cmdVelocityUnits = 0.0f;
    b->state = 211;
  } else {
    UnlockStopConfig(ax);
  }
  unlockMcObj(ax);
  return END;
}

static int state211(Ctx* c) {
  MC_GearInPos_typ* b = c->b;
  b->Busy = 0;
  ORV10AXIS_typ* ax = b->lastSlave;
  MC_OBJ* o = mc_obj_of(ax);
  if (!lockMcObj(ax)) return END;
  int done = 1;
  if (owner(o, b)) {
    if (mc_u16(ax, NC_AX_DRIVE_CMD) == 0) {
      o->activeFbId = 0;
      if (o->plcState == mcAXIS_SYNC_GEAR) o->plcState = mcAXIS_STANDSTILL;
    } else {
      done = 0;
    }
  }
  if (done) {
    /* the stop has ended: its configuration is free again for the next stop, also when
     * the NC manager did not release it (a stop it never started or ended elsewhere) */
    const uint8_t* st = (const uint8_t*)ax->element->axis_state;
    if (st && __atomic_load_n(&st[NC_AXST_STOP_BUSY], __ATOMIC_ACQUIRE) == 0) UnlockStopConfig(ax);
    b->state = 255;
    c->event = MC_EVENT_ERROR;
  }
  unlockMcObj(ax);
  return done ? CONT : END;
}

static int state255(Ctx* c) {
  MC_GearInPos_typ* b = c->b;
  b->Busy = b->inSyncLatch = b->startSyncLatch = b->abortLatch = 0;
  if (!b->Execute) {
    b->internalError = 0;
    b->errorLatch = 0;
    b->state = 0;
    return END;
  }
  if (new_edge(b)) {
    b->state = 0;
    return CONT;
  }
  return END;
}

static int sync_state(Ctx* c) {
  switch (c->b->state) {
    case 0: return state0(c);
    case 1: return state1(c);
    case 2:
    case 3:
    case 4:
    case 5: return state_transfer(c);
    case 6:
    case 7:
    case 8: return state_cyc(c);
    case 9: return state9(c);
    case 10: return state10(c);
    case 11: return state11(c);
    case 12: return state12(c);
    case 19: return state19(c);
    case 21: return state21(c);
    case 100: return state100(c);
    case 120: return state120(c);
    case 200:
    case 201:
    case 202: return state_stop(c);
    case 210: return state210(c);
    case 211: return state211(c);
    case 255: return state255(c);
    default: c->b->state = 0; return CONT;
  }
}

void MC_GearInPos(MC_GearInPos_typ* b) {
  if (!b->Execute && !b->Busy && !b->CommandAborted && !b->Error) return;
  if (!b->Execute) b->executeMem = 0;
  b->StartSync = b->InSync = b->Busy = b->CommandAborted = b->Error = 0;
  b->ErrorID = 0;
  Ctx c = {b, 0};
  for (int guard = 0; guard < 16; ++guard) {
    const uint8_t before = b->state;
    if (sync_state(&c) == END || b->state == before) break;
  }
  if (!b->abortLatch) {
    const uint8_t from = b->state;
    checkNWStatus(b->lastSlave, b->lastMaster, &b->Busy, &b->errorLatch, &b->internalError, &b->state, &b->Busy);
    if (from != 255 && b->state == 255) release_held(b, from);
  }
  if (c.event) {
    const MC_OBJ* so = mc_obj_if_bound(b->lastSlave);
    const uint16_t cmd = so ? mc_cmd_fb(so) : 0;
    writeNetTraceInfo(((uint32_t)FB << 16) | c.event, b->lastSlave, (uint32_t)cmd << 16 | b->internalError);
  }
  b->StartSync = b->startSyncLatch && b->state == 21;
  b->InSync = b->inSyncLatch && b->state == 100;
  b->CommandAborted = b->abortLatch;
  b->Error = b->errorLatch;
  b->ErrorID = b->internalError;
  if (b->Error) b->Busy = 0;
}

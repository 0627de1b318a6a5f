/* MC_GearIn (FB id 27): couples a slave axis to a master with the fixed ratio
 * RatioNumerator / RatioDenominator. The slave's set positions are the drive's: the block
 * configures the slave drive's cam automat as a gear with one movement list (a waiting
 * state 0, a catch-up state 1 through the drive's compensation gears, the gear state 2 on
 * the straight line with the two gear factors) and lets the drive run it. The master
 * position reaches the slave drive directly (same drive) or over the network through a
 * position channel set up by MasterSendInit; InGear follows the automat's actual state,
 * read cyclically. A new Execute edge while in gear with the same master changes only the
 * ratio (a short list between the automat's consistency lock 2 and 0).
 * States: 0 idle, 1 take the slave, 2 to 5 master position transfer, 6 to 8 cyclic read
 * of the automat state, 12 coupling list, 18 ratio change, 19 list outcome, 20 catch-up,
 * 100 in gear, 120 aborted, 200 to 202 end the coupling first (StopCoupling), 255 error.
 * A check error while the slave is coupled (18, 20, 100) first ends the coupling.
 * Beyond the block's rules taken literally (each judged sound, see docs/ARCHITECTURE.md):
 *   - a check error while the coupling list travels (19) is kept until its outcome: an
 *     accepted list is recorded (2049, the block the owner) and ended by StopCoupling
 *     before the error shows; a literal 255 would leave the drive geared with the axis
 *     shown standing and free for another block;
 *   - the deceleration of the 1795 path (ParIDs 1180, 1181) is limited in user units and
 *     then scaled (McDecelToDrive), as MC_Stop does;
 *   - the ratio change also rewrites CouplingMasterParID and CouplingMasterVelocity. */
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
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include <math.h>
#include <string.h>

#define ERR_NOT_ALLOWED 29207u
#define ERR_INPUT       29217u
#define ERR_SYNC        29229u

/* Shadow copies of the stop decelerations in the axis's list shadows. */
#define SH_GEAR_DEC 96u

enum { CONT = 0, END = 1 };

typedef struct Ctx {
  MC_GearIn_typ* b;
  uint16_t event;
} Ctx;

static float speed(const ORV10AXIS_typ* ax) { return mc_live_f32(ax, NC_AX_SPEED); }
static int new_edge(const MC_GearIn_typ* b) { return !b->executeMem && b->Execute; }
static int owner(const MC_OBJ* o, const MC_GearIn_typ* b) {
  return McOwns(o, mcFB_GEAR_IN, b->cmdTicket, b->cmdCount);
}
static int commanded(const MC_OBJ* o, const MC_GearIn_typ* b) {
  return o->cmdFbId == mcFB_GEAR_IN && McDrawnLast(o, b->cmdTicket, b->cmdCount);
}

/* The locks that state `s` holds between calls, given back by the block's tickets: the
 * slave's list while a list travels (19, 201; 7, the cyclic read's, with its cyclic-data
 * lock, which 8 holds alone), the master transfer's by its state (2 to 5). Every other
 * state holds none, and the error state releases nothing by the stored tickets, which
 * are stale there (given back, or never taken) and would free another block's lock once
 * the 8-bit counter has gone round to them. A step that gave a lock back before it
 * failed did so in the same call, so no other taker can hold that ticket. */
static void release_held(MC_GearIn_typ* b, uint8_t s) {
  uint16_t e = 0;
  ORV10AXIS_typ* sl = b->lastSlave && axisValid(b->lastSlave, NULL, &e) ? b->lastSlave : NULL;
  ORV10AXIS_typ* m = b->lastMaster && axisValid(b->lastMaster, NULL, &e) ? b->lastMaster : NULL;
  if (sl && (s == 19 || s == 201 || s == 7)) unlockMcObjParArray(sl, b->slaveListTicket);
  if (sl && (s == 7 || s == 8)) unlockCyclData(sl, b->cycTicket);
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
  MC_GearIn_typ* b = c->b;
  b->abortLatch = b->CommandAborted = 1;
  b->inGearLatch = 0;
  b->Busy = 0;
  b->state = 120;
  c->event = MC_EVENT_ABORTED;
  return END;
}
/* A check error while coupled: the coupling is ended first. */
static int stop_first(Ctx* c, uint16_t number) {
  c->b->deferredError = number;
  c->b->stopState = MC_STOP_COUPLING_SEND;
  c->b->state = 200;
  return CONT;
}

/* CheckFunctMulti with the block's axes: 1 go on, 0 the call ends, else the number. */
static uint16_t check(MC_GearIn_typ* b, uint32_t flags, int* go) {
  const McGearLink l = MC_GEAR_LINK_OF(b);
  return McGearPairCheck(&l, flags, go);
}
#define FLAGS_C MC_GEAR_CHECK_UNCHANGED
#define FLAGS_B MC_GEAR_CHECK_READY

/* The master moving backwards below -0.5 (controller on or virtual). */
static int master_backwards(const ORV10AXIS_typ* m) {
  return (mc_live_u8(m, NC_AX_CONTROLLER_ON) != 0 || !mc_real_axis(m)) && speed(m) < -0.5f;
}

static int state0(Ctx* c) {
  MC_GearIn_typ* b = c->b;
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
  if (!axesLinkable(b->lastMaster, b->lastSlave)) return fail(c, mcERR_AXIS_INVALID);
  if (b->RatioDenominator == 0) return fail(c, ERR_INPUT);
  /* 0.1 or less takes the axis's value; a NaN or an infinity takes no meaning */
  if (McRealsFinite(3, (double)b->Acceleration, (double)b->Deceleration, (double)b->MasterMaxVelocity))
    return fail(c, ERR_INPUT);
  e = CalculateGearFactors(b->lastSlave, factor_vel, b->RatioDenominator, b->RatioNumerator, &b->masterFactor,
                           &b->slaveFactor);
  if (e) return fail(c, e);
  ORV10AXIS_typ* ax = b->lastSlave;
  MC_OBJ* o = mc_obj_of(ax);
  /* the slave's owner and coupling are read under its record lock; a held record is
   * read in the next call */
  if (!lockMcObj(ax)) return END;
  uint8_t next;
  if (o->activeFbId == mcFB_GEAR_IN && o->plcState == mcAXIS_SYNC_GEAR) {
    if (mc_coupling_master(o)->axis == b->lastMaster && mc_live_u16(ax, NC_AX_DRIVE_CMD) != 0 &&
        b->MasterParID == b->acceptedParID) {
      b->cmdTicket = McDrawTicket(o, &b->cmdCount);
      next = 18;
    } else {
      next = 255;
    }
  } else if (o->activeFbId != mcFB_GEAR_IN && o->plcState == mcAXIS_SYNC_GEAR) {
    next = 255;
  } else {
    next = 1;
  }
  unlockMcObj(ax);
  if (next == 255) return fail(c, ERR_NOT_ALLOWED);
  b->acceptedParID = b->MasterParID;
  const float f = (float)o->factor;
  b->accDrv = b->Acceleration * f;
  if ((double)b->accDrv <= 0.1) {
    if (o->dynamicsSource == 1) b->accDrv = mc_f32(ax, NC_AX_LIMITS + 8u);
    else if (o->dynamicsSource == 2) b->accDrv = mc_f32(ax, NC_AX_BASIS_MOVES + 8u);
  }
  /* limited in user units, then scaled (the limits of CopyDecelLimit are user units) */
  b->decDrv = McDecelToDrive(ax, b->Deceleration);
  b->state = next;
  return CONT;
}

static int state1(Ctx* c) {
  MC_GearIn_typ* b = c->b;
  b->Busy = 1;
  if (new_edge(b)) {
    b->state = 0;
    return CONT;
  }
  ORV10AXIS_typ* ax = b->lastSlave;
  if (!lockMcObj(ax)) return END;
  MC_OBJ* o = mc_obj_of(ax);
  static const uint16_t ok[] = {2049, 512, 1536, 1537, 1538, 1792, 1793, 1795, 2053};
  int admitted = 0;
  for (unsigned i = 0; i < sizeof ok / sizeof ok[0]; ++i) admitted |= o->plcState == ok[i];
  if (admitted) {
    o->plcStateNext = mcAXIS_SYNC_GEAR;
    mc_set_cmd_fb(o, mcFB_GEAR_IN);
    b->cmdTicket = McDrawTicket(o, &b->cmdCount);
    b->cycState = 0;
    b->state = 2;
  }
  unlockMcObj(ax);
  return admitted ? CONT : fail(c, ERR_NOT_ALLOWED);
}

static int state_transfer(Ctx* c) {
  MC_GearIn_typ* b = c->b;
  b->Busy = 1;
  const McGearLink l = MC_GEAR_LINK_OF(b);
  uint16_t err = 0;
  switch (McGearTransferState(&l, mcFB_GEAR_IN, &err)) {
    case MC_GEAR_RESTART: b->state = 0; return CONT;
    case MC_GEAR_DONE: b->state = MC_CYC_READ_START; return CONT;
    case MC_GEAR_FAILED: return fail(c, err);
    case MC_GEAR_ABORTED: return abort_call(c);
    default: return END;
  }
}

static int state_cyc(Ctx* c) {
  MC_GearIn_typ* b = c->b;
  b->Busy = 1;
  const McGearLink l = MC_GEAR_LINK_OF(b);
  uint16_t err = 0;
  switch (McGearReadState(&l, McGearSlotParID(mc_obj_of(b->lastSlave), MC_AS_ACT_STATE), mcFB_GEAR_IN, &err)) {
    case MC_GEAR_RESTART: b->state = 0; return CONT;
    case MC_GEAR_ABORTED: return abort_call(c);
    case MC_GEAR_FAILED: return fail(c, err);
    case MC_GEAR_DONE: b->state = 12; return CONT;
    default: return END;
  }
}

/* ---- the lists ---- */

static void compensation(McGearList* l, const MC_GearIn_typ* b) {
  McGearChangedF(l, MC_AS_JOLT, mc_f32(l->ax, NC_AX_JOLT_TIME), mc_aut_word(l->o, 1, MC_AUT_W_JOLT));
  McGearChangedF(l, MC_AS_MAX_ACC, b->accDrv, mc_aut_word(l->o, 1, MC_AUT_W_MAX_ACC));
}
static int standing(const ORV10AXIS_typ* ax) { return fabsf(speed(ax)) < 0.5f; }

/* The master position ParID on the slave drive. */
static uint16_t master_pos_parid(const MC_GearIn_typ* b) {
  return McGearMasterPosParID(b->lastMaster, b->acceptedParID, McGearOneDrive(b->lastMaster, b->lastSlave),
                              b->posChannel);
}
static float max_master_speed(const MC_GearIn_typ* b) {
  return McGearMaxMasterSpeed(b->masterVelDrv, b->acceptedParID, b->lastMaster);
}

static void fill_coupling(McGearList* l, void* block, uint16_t pos_par) {
  MC_GearIn_typ* b = block;
  const ORV10AXIS_typ* ax = l->ax;
  MC_OBJ* o = l->o;
  if (o->automatFbId == mcFB_GEAR_IN) {
    if (mc_real_axis(ax)) McGearDirect16(l, MC_AS_COMMAND, 261);
  } else {
    McGearAutomatReset(o, ax, 3);
    static const uint8_t reset[4] = {255, 0, 1, 2};
    for (unsigned i = 0; i < 4; ++i) McGearDirect8(l, MC_AS_RESET, reset[i]);
    const uint32_t control = 2;
    McGearDirect(l, MC_AS_CONTROL, &control, 4);
  }
  enterNewParamValueToParListForce(ax, &l->n, &pos_par, mc_aut_head(o, MC_AUT_HEAD_MASTER_PAR), 2,
                                   McGearSlotParID(o, MC_AS_MASTER), ax->if_kind == 0);
  McGearChangedF(l, MC_AS_MAX_SPEED, max_master_speed(b), mc_aut_head(o, MC_AUT_HEAD_MAX_SPEED));
  const int moving = (b->acceptedParID == 0 && fabsf(speed(b->lastMaster)) >= 0.5f) || fabsf(speed(ax)) >= 0.5f;
  McGearChanged32(l, MC_AS_START_DIST, moving ? UINT32_MAX : 0u, mc_aut_head(o, MC_AUT_HEAD_START_DIST));
  McGearChanged8(l, MC_AS_START_STATE, moving ? 1u : 0u, mc_aut_head(o, MC_AUT_HEAD_START_STATE));
  /* state 0: wait; its first event without index entries */
  McGearEventValues(l, 0, 0, 92, -1, -1, 2);
  McGearEvent(l, 0, 1, 12, -1, -1, 1);
  /* state 1: the catch-up through the compensation gears */
  const uint16_t si1 = McGearOpenIndex(l, MC_AS_STATE_IDX, 1);
  McGearChanged16(l, MC_AS_CAM_INDEX, 0xFFFEu, mc_aut_word(o, 1, MC_AUT_W_CAM_INDEX));
  McGearFactorsOf(l, 1, b->masterFactor, b->slaveFactor);
  McGearChanged8(l, MC_AS_COMP_MODE, 39, mc_aut_word(o, 1, MC_AUT_W_CAM_INDEX) + 2);
  compensation(l, b);
  McGearChanged32(l, MC_AS_MIN_DIST, 0, mc_aut_word(o, 1, MC_AUT_W_MIN_DIST));
  McGearEvent(l, 1, 0, 12, 12, -1, 2);
  McGearCloseIndex(l, si1);
  /* state 2: the gear line */
  const uint16_t si2 = McGearOpenIndex(l, MC_AS_STATE_IDX, 2);
  McGearChanged16(l, MC_AS_CAM_INDEX, 0xFFFFu, mc_aut_word(o, 2, MC_AUT_W_CAM_INDEX));
  McGearFactorsOf(l, 2, b->masterFactor, b->slaveFactor);
  McGearEvent(l, 2, 0, 91, -1, 1, 1);
  McGearEvent(l, 2, 1, 13, -1, -1, 2);
  McGearEvent(l, 2, 2, 92, -1, 1, 2);
  McGearCloseIndex(l, si2);
  McGearDirect8(l, MC_AS_RESET_SIGNAL, 15);
  if (b->acceptedParID == 0 && fabsf(speed(b->lastMaster)) < 0.5f && fabsf(speed(ax)) < 0.5f)
    McGearDirect8(l, MC_AS_SET_SIGNAL, 2);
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
  McGearDirect16(l, MC_AS_COMMAND, 260);
}

/* The ratio-change list: 1 when something changed (the list is complete), 0 nothing. */
static int fill_ratio(McGearList* l, MC_GearIn_typ* b) {
  MC_OBJ* o = l->o;
  McGearDirect8(l, MC_AS_LOCK, 2);
  McGearChangedF(l, MC_AS_MAX_SPEED, max_master_speed(b), mc_aut_head(o, MC_AUT_HEAD_MAX_SPEED));
  const uint16_t si1 = McGearOpenIndex(l, MC_AS_STATE_IDX, 1);
  McGearFactorsOf(l, 1, b->masterFactor, b->slaveFactor);
  compensation(l, b);
  McGearCloseIndex(l, si1);
  const uint16_t si2 = McGearOpenIndex(l, MC_AS_STATE_IDX, 2);
  McGearFactorsOf(l, 2, b->masterFactor, b->slaveFactor);
  McGearCloseIndex(l, si2);
  if (l->n == 1) {
    l->n = 0;
    return 0;
  }
  McGearDirect8(l, MC_AS_LOCK, 0);
  const int still = b->acceptedParID == 0 && standing(b->lastMaster) && standing(l->ax);
  McGearDirect8(l, MC_AS_SET_SIGNAL, still ? 2 : 1);
  return 1;
}

/* The coupling record of the slave (under its record lock). */
static void record_coupling(MC_OBJ* o, const MC_GearIn_typ* b, uint16_t pos_par) {
  McGearNoteCoupling(o, b->lastMaster, b->acceptedParID, pos_par, b->masterVelDrv);
}

static int state12(Ctx* c) {
  MC_GearIn_typ* b = c->b;
  const McGearLink link = MC_GEAR_LINK_OF(b);
  uint16_t e = 0;
  switch (McGearStartStep(&link, mcFB_GEAR_IN, ERR_SYNC, &e)) {
    case MC_GEAR_WAIT: return END;
    case MC_GEAR_FAILED: return fail(c, e);
    case MC_GEAR_RESTART: b->state = 0; return CONT;
    case MC_GEAR_ABORTED: return abort_call(c);
    default: break;
  }
  if (!McGearSendCoupling(b->lastSlave, &b->slaveListTicket, fill_coupling, b, b->lastMaster, b->acceptedParID,
                          master_pos_parid(b), b->masterVelDrv, mcFB_GEAR_IN))
    return END;
  b->state = 19;
  return END;
}

static int state18(Ctx* c) {
  MC_GearIn_typ* b = c->b;
  b->Busy = 1;
  int go;
  const uint16_t e = check(b, FLAGS_B | CHECK_CHANNEL_VALID, &go);
  if (!go) return END;
  if (e) return stop_first(c, e);
  if (new_edge(b)) {
    b->state = 0;
    return CONT;
  }
  ORV10AXIS_typ* ax = b->lastSlave;
  MC_OBJ* o = mc_obj_of(ax);
  if (!lockMcObj(ax)) return END;
  const uint16_t s = o->plcState;
  const int mine = commanded(o, b);
  unlockMcObj(ax);
  if (s == mcAXIS_ERRORSTOP) return fail(c, ERR_SYNC);
  if (!mine) return abort_call(c);
  if (b->acceptedParID == 0 && master_backwards(b->lastMaster)) return fail(c, mcERR_MASTER_VELOCITY);
  if (!McGearTakeList(ax, &c->b->slaveListTicket)) return END;
  McGearList l = {ax, o, 0};
  if (!fill_ratio(&l, b)) {
    if (McDrawnLast(o, b->cmdTicket, b->cmdCount) && o->plcState != mcAXIS_ERRORSTOP &&
        o->plcState != mcAXIS_STOPPING) {
      o->activeTicket = b->cmdTicket;
      o->activeCount = b->cmdCount;
      o->plcState = mcAXIS_SYNC_GEAR;
      o->activeFbId = mcFB_GEAR_IN;
    }
    McGearGiveList(ax, c->b->slaveListTicket);
    b->state = 20;
    return CONT;
  }
  if (McParListHandOver(ax, l.n, o->parList.hdr.tailCount, MC_LIST_MODE_MOVE, MC_ENTRY_SHADOWED, MC_ACTION_WRITE,
                        mcFB_GEAR_IN) != 0) {
    McGearGiveList(ax, c->b->slaveListTicket);
    return END;
  }
  /* recorded under the record lock held since the list was filled: a busy lock cannot
   * come between the hand-over and its recording */
  record_coupling(o, b, mc_coupling_master(o)->posParId);
  unlockMcObj(ax);
  b->state = 19;
  return END;
}

/* The outcome of the coupling or ratio list. A check error while the list travels is
 * kept (the first one) until the outcome is known: an accepted list has geared the slave,
 * which is recorded and ended (StopCoupling) before the error shows; a rejected one ends
 * in 255 at once. */
static int state19(Ctx* c) {
  MC_GearIn_typ* b = c->b;
  b->Busy = 1;
  int go;
  const uint16_t e = check(b, FLAGS_C, &go);
  if (!go) return END;
  if (e && !b->deferredError) b->deferredError = e;
  ORV10AXIS_typ* ax = b->lastSlave;
  MC_OBJ* o = mc_obj_of(ax);
  if (!lockMcObj(ax)) return END;
  const uint16_t kept = b->deferredError;
  int out = END;
  switch (McGearListOutcome(ax, b->slaveListTicket, b->cmdTicket, b->cmdCount, mcFB_GEAR_IN, &b->waitFresh,
                            &b->counterSnapshot)) {
    case MC_GEAR_LIST_ERRORSTOP: b->deferredError = 0; fail(c, kept ? kept : ERR_SYNC); break;
    case MC_GEAR_LIST_ACCEPTED:
      if (kept) out = stop_first(c, kept);
      else b->state = 20;
      break;
    case MC_GEAR_LIST_ABORTED: unlockMcObj(ax); b->deferredError = 0; return abort_call(c);
    case MC_GEAR_LIST_REJECTED: {
      const uint16_t cmd = mc_live_u16(ax, NC_AX_DRIVE_CMD);
      b->deferredError = 0;
      if (cmd == 0) {
        McGearDropCoupling(o);
        fail(c, kept ? kept : ERR_SYNC);
      } else if (cmd == 1) {
        fail(c, kept ? kept : ERR_INPUT);
      } else if (kept) {
        fail(c, kept);
      }
      break;
    }
    case MC_GEAR_LIST_PENDING: break;
  }
  unlockMcObj(ax);
  return out;
}

static int state20(Ctx* c) {
  MC_GearIn_typ* b = c->b;
  b->Busy = 1;
  int go;
  const uint16_t e = check(b, FLAGS_C | CHECK_CHANNEL_VALID, &go);
  if (!go) return END;
  if (e) return stop_first(c, e);
  ORV10AXIS_typ* ax = b->lastSlave;
  MC_OBJ* o = mc_obj_of(ax);
  const MC_CYC_SECTION* cs = &o->pMcMod->cyc;
  const uint8_t rec = mc_cyc_received(cs);
  const uint8_t rot = mc_cyc_rotation(cs);
  if (b->waitFresh && mc_cyc_fresh_since(b->counterSnapshot, rot, rec)) b->waitFresh = 0;
  if (!lockMcObj(ax)) return END;
  int out = END;
  if (o->plcState == mcAXIS_ERRORSTOP) {
    b->inGearLatch = 0;
    if (owner(o, b)) o->activeFbId = 0;
    fail(c, ERR_SYNC);
  } else if (!owner(o, b)) {
    unlockMcObj(ax);
    return abort_call(c);
  } else if (!b->waitFresh && mc_cyc_image_u16(o->pMcMod, b->stateImgPos) % 256u >= 2u) {
    b->inGearLatch = 1;
    b->state = 100;
  }
  unlockMcObj(ax);
  return out;
}

static int state100(Ctx* c) {
  MC_GearIn_typ* b = c->b;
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
  int out = END;
  if (o->plcState == mcAXIS_ERRORSTOP) {
    b->inGearLatch = 0;
    o->activeFbId = 0;
    fail(c, ERR_SYNC);
  } else if (!b->Execute) {
    b->inGearLatch = b->abortLatch = b->errorLatch = 0;
    b->internalError = 0;
  } else {
    b->inGearLatch = 1;
  }
  unlockMcObj(ax);
  return out;
}

static int state120(Ctx* c) {
  MC_GearIn_typ* b = c->b;
  if (!b->Execute || new_edge(b)) {
    b->inGearLatch = b->abortLatch = b->errorLatch = 0;
    b->internalError = 0;
    b->state = 0;
    return b->Execute ? CONT : END;
  }
  return END;
}

static int state_stop(Ctx* c) {
  MC_GearIn_typ* b = c->b;
  StopCouplingData d = {b->lastSlave, b->internalError, b->stopState, b->slaveListTicket, b->cmdTicket, b->Busy, b->cmdCount};
  const uint16_t r = StopCoupling(&d, mcFB_GEAR_IN);
  b->stopState = d.state;
  b->slaveListTicket = d.listTicket;
  b->Busy = d.busy;
  b->state = d.state;
  b->inGearLatch = 0;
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

static int state255(Ctx* c) {
  MC_GearIn_typ* b = c->b;
  b->Busy = b->inGearLatch = b->abortLatch = 0;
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

static int gear_state(Ctx* c) {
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
    case 12: return state12(c);
    case 18: return state18(c);
    case 19: return state19(c);
    case 20: return state20(c);
    case 100: return state100(c);
    case 120: return state120(c);
    case 200:
    case 201:
    case 202: return state_stop(c);
    case 255: return state255(c);
    default: c->b->state = 0; return CONT;
  }
}

void MC_GearIn(MC_GearIn_typ* b) {
  if (!b->Execute && !b->InGear && !b->Busy && !b->CommandAborted && !b->Error) return;
  if (!b->Execute) b->executeMem = 0;
  b->Busy = b->InGear = b->CommandAborted = 0;
  Ctx c = {b, 0};
  for (int guard = 0; guard < 16; ++guard) {
    const uint8_t before = b->state;
    if (gear_state(&c) == END || b->state == before) break;
  }
  if (!b->abortLatch) {
    const uint8_t from = b->state;
    checkNWStatus(b->lastSlave, b->lastMaster, &b->Busy, &b->errorLatch, &b->internalError, &b->state, &b->Busy);
    if (from != 255 && b->state == 255) release_held(b, from);
  }
  if (c.event) {
    const MC_OBJ* so = mc_obj_if_bound(b->lastSlave);
    const uint16_t cmd = so ? mc_cmd_fb(so) : 0;
    writeNetTraceInfo(((uint32_t)mcFB_GEAR_IN << 16) | c.event, b->lastSlave,
                      (uint32_t)cmd << 16 | b->internalError);
  }
  b->InGear = b->inGearLatch && b->Execute && b->state == 100;
  b->CommandAborted = b->abortLatch;
  b->Error = b->errorLatch;
  b->ErrorID = b->internalError;
  if (b->Error) b->Busy = 0;
}

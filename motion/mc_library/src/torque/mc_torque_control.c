/* MC_TorqueControl (FB id 96): a real axis in torque control through the drive's torque
 * function. A rising edge of Execute takes the inputs (mc_torque_calc), claims the axis
 * (cmdFbId and a new ticket), has the function's status (ParID 1387) read cyclically and
 * sends, in one movement list (567/2560), only the values that differ from the shadows
 * the NC manager keeps for them (1180, 1181, 1381 to 1386) and, while the function is not
 * active, its start (1380 = 258); the axis is then in ContinuousMotion 1795. The block
 * stays busy, showing Active and InTorque from the status, until another block takes the
 * axis or a new edge sends new values; after a new torque InTorque waits for a status
 * read a full rotation of the cyclic areas after the list.
 * States: 0 idle, 1 claim, 6 to 8 cyclic read, 30 send, 100 running, 200 wait for the
 * list, 255 error or aborted. */
#include "orv10/mc/mc_torque.h"
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_cycdata.h"
#include "mc_cycinit.h"
#include "mc_locks.h"
#include "mc_owner.h"
#include "mc_torque_axis.h"
#include "mc_torque_calc.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include <string.h>

/* Runs the block as a state machine that can take several steps in one call: a handler returning
   CONT after changing the state lets the loop go on, and END ends the call. The usual path is 0,
   1, 6 to 8, 30, 200 and 100; state 30 goes straight to 100 when there is nothing to send. The
   ticket drawn in state 1 is the proof of ownership that supervise checks later. The record lock
   is held only within a call, whereas the list lock taken in state 30 can last until state 200
   sees the list's outcome. */
enum { CONT = 0, END = 1 };

/* Lives for one call. The event is traced once after the loop, and raised tells state 255 that the
   error arose in this same call. */
typedef struct Ctx {
  MC_TorqueControl_typ* b;
  uint16_t event;
  int raised;
} Ctx;

static int fail(Ctx* c, uint16_t number) {
  MC_TorqueControl_typ* b = c->b;
  /* The first error number is kept. Returning CONT lets the loop run state 255 at once, where
     raised stops it before the reset, so the error is shown even if Execute is already low. */
  if (!b->internalError) b->internalError = number;
  b->errorLatch = 1;
  if (b->lastAxis) unlockMcObjParArray(b->lastAxis, b->listTicket);
  b->state = MC_STATE_ERROR;
  c->event = MC_EVENT_ERROR;
  c->raised = 1;
  return CONT;
}
static int aborted(Ctx* c) {
  MC_TorqueControl_typ* b = c->b;
  b->abortedLatch = 1;
  b->state = MC_STATE_ERROR;
  if (!c->event) c->event = MC_EVENT_ABORTED;
  return CONT;
}
/* The main function clears executeLatch while Execute is low, and states 30 and 200 do not set it.
   An edge that comes while a list is being sent is therefore kept until state 100 looks for it. */
static int new_edge(const MC_TorqueControl_typ* b) { return b->Execute && !b->executeLatch; }

/* The checks of states 30 to 100: CONT to run the state (or the state changed), END to
 * end the call. */
static int supervise(Ctx* c) {
  MC_TorqueControl_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  CheckFunctSingleData d;
  memset(&d, 0, sizeof d);
  d.Axis = b->Axis;
  d.LastAxis = ax;
  d.Flags = CHECK_CONTROLLER_ON;
  if (!CheckFunctSingle(&d)) return END;
  const MC_OBJ* o = mc_obj_of(ax);
  if (o->plcState == mcAXIS_ERRORSTOP) return fail(c, d.ErrorID ? d.ErrorID : mcERR_CONTINUOUS_NOT_POSSIBLE);
  if (d.ErrorID) return fail(c, d.ErrorID);
  /* With the record locked elsewhere the ownership check is left to a later call and the state
     still runs. */
  if (!lockMcObj(ax)) return CONT;
  /* The block id alone is not enough: another instance of this block carries the same id, and only
     the ticket and count tell the two apart. */
  const int other = o->cmdFbId != mcFB_TORQUE_CONTROL || !McDrawnLast(o, b->cmdTicket, b->cmdCount);
  unlockMcObj(ax);
  if (other) {
    unlockMcObjParArray(ax, b->listTicket);
    return aborted(c);
  }
  return CONT;
}

static int state0(Ctx* c) {
  MC_TorqueControl_typ* b = c->b;
  b->executeLatch = b->inTorqueLatch = b->abortedLatch = b->errorLatch = 0;
  b->internalError = 0;
  b->nextState = 0;
  b->hold = b->torqueSent = 0;
  if (!b->Execute) return END;
  uint16_t err = axisTake(b->Axis, &b->lastAxis);
  if (err) return fail(c, err);
  ORV10AXIS_typ* ax = b->lastAxis;
  MC_OBJ* o = mc_obj_of(ax);
  if (!McTorqueAxisUsable(ax)) return fail(c, mcERR_AXIS_TYPE);
  /* Has to come before the list is built in state 30, which compares its values with these
     shadows. */
  McTorqueRestartShadows(ax);
  if (!McTorqueStateAllowed(o->plcState)) return fail(c, mcERR_PLC_STATE);
  McTorqueAxis a;
  McTorqueAxisOf(ax, &a);
  McTorqueDrive v;
  err = McTorqueSetup(&a, b->Torque, b->TorqueRamp, b->Velocity, b->Acceleration, &v);
  if (err) return fail(c, err);
  /* The converted inputs are held from here on, so a change of Torque or Velocity while the block
     runs takes effect only with the next edge. */
  b->torqueDrv = v.torque;
  b->rampDrv = v.ramp;
  b->speedDrv = v.speed;
  b->accelDrv = v.accel;
  b->executeLatch = b->Execute;
  b->busyLatch = 1;
  b->state = 1;
  return CONT;
}

static int state1(Ctx* c) {
  MC_TorqueControl_typ* b = c->b;
  if (new_edge(b)) {
    b->state = 0;
    return CONT;
  }
  ORV10AXIS_typ* ax = b->lastAxis;
  CheckFunctSingleData d;
  memset(&d, 0, sizeof d);
  d.Axis = b->Axis;
  d.LastAxis = ax;
  d.Flags = CHECK_INIT_DONE | CHECK_CONTROLLER_ON | CHECK_HOMED;
  if (!CheckFunctSingle(&d)) return END;
  if (d.ErrorID) return fail(c, d.ErrorID);
  MC_OBJ* o = mc_obj_of(ax);
  if (!lockMcObj(ax)) return END;
  /* Next state, block id and ticket change under one lock, so that another block taking the same
     lock sees them together. plcState itself changes only when the list is accepted. */
  o->plcStateNext = mcAXIS_CONTINUOUS_TORQUE;
  mc_set_cmd_fb(o, mcFB_TORQUE_CONTROL);
  b->cmdTicket = McDrawTicket(o, &b->cmdCount);
  unlockMcObj(ax);
  b->state = MC_CYC_READ_START;
  return CONT;
}

/* Serves states 6 to 8, whose progress is kept by CyclicReadInit in the request. The request is
   rebuilt in each call, so the tickets, and while pending the state, must be copied back or the
   sequence would lose its place. */
static int state6(Ctx* c) {
  MC_TorqueControl_typ* b = c->b;
  MC_CYC_READ_REQ r;
  memset(&r, 0, sizeof r);
  r.axisInput = b->Axis;
  r.axis = b->lastAxis;
  r.expectedType = MC_CYC_ANY_TYPE;
  r.cmdTicket = b->cmdTicket;
  r.cmdCount = b->cmdCount;
  r.entry[0].ParID = MC_PARID_TORQUE_STATUS;
  r.entry[0].size = 2;
  r.entry[0].pImgPos = (int16_t*)(void*)&b->statusImgPos; /* the image offset, never negative */
  r.entry[0].pArea = &b->statusArea;
  r.Execute = b->Execute;
  r.ExecuteLatch = b->executeLatch;
  r.Busy = b->busyLatch;
  r.Error = b->errorLatch;
  r.cycTicket = b->cycTicket;
  r.listTicket = b->listTicket;
  r.state = b->state;
  const uint16_t res = CyclicReadInit(&r, mcFB_TORQUE_CONTROL);
  b->cycTicket = r.cycTicket;
  b->listTicket = r.listTicket;
  switch (res) {
    case MC_CYC_DONE: b->state = 30; return CONT;
    case MC_CYC_RESTART: b->state = 0; return CONT;
    case MC_CYC_ABORTED: return aborted(c);
    case MC_CYC_PENDING:
      if (r.state >= MC_CYC_READ_START && r.state <= MC_CYC_READ_START + 2u) b->state = r.state;
      return END;
    default: return fail(c, r.ErrorID ? r.ErrorID : mcERR_CYC_CONFIG);
  }
}

/* Releases in the reverse order of state 30, which takes the list lock first and the record lock
   second. */
static void release_both(MC_TorqueControl_typ* b) {
  unlockMcObj(b->lastAxis);
  unlockMcObjParArray(b->lastAxis, b->listTicket);
}

static int state30(Ctx* c) {
  MC_TorqueControl_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  MC_OBJ* o = mc_obj_of(ax);
  if (!McParListFree(o)) return END;
  if (!lockMcObjParArray(ax, &b->listTicket)) return END;
  if (!lockMcObj(ax)) {
    /* The list lock is given back so that it is not held while waiting for the record; the next
       call tries both again. */
    unlockMcObjParArray(ax, b->listTicket);
    return END;
  }
  McTorqueAxis a;
  McTorqueAxisOf(ax, &a);
  McTorqueList l;
  McTorqueListBegin(&l, ax);
  McTorqueEnterDecel(&l, a.maxDecPos, a.maxDecNeg, 0);
  /* The value entered is itself a ParID: 1382, the one the torque is written to below. */
  McTorqueEnterParId(&l, MC_PARID_TORQUE_SET);
  McTorqueEnterRamp(&l, b->rampDrv);
  /* Only a torque that differs from its shadow restarts the wait for InTorque. The counter is read
     before the list is handed over, so status data received earlier cannot count as fresh. */
  if (McTorqueEnterTorque(&l, b->torqueDrv)) {
    b->inTorqueLatch = 0;
    b->torqueSent = 1;
    b->counterSnapshot = __atomic_load_n(&o->pMcMod->cyc.counterReceived, __ATOMIC_ACQUIRE);
  }
  /* speedDrv already has the torque's sign, so it is the upper edge here and the lower edge in the
     other branch. The opposite edge is taken from the axis limits as they are now. */
  if (b->torqueDrv >= 0.0f) {
    McTorqueEnterLow(&l, -McTorqueLimitToMotor(&a, a.maxVelNeg));
    McTorqueEnterHigh(&l, b->speedDrv);
  } else {
    McTorqueEnterHigh(&l, McTorqueLimitToMotor(&a, a.maxVelPos));
    McTorqueEnterLow(&l, b->speedDrv);
  }
  McTorqueEnterAccel(&l, b->accelDrv);
  /* activeLatch comes from the status read at the top of this loop pass. While the function runs,
     new values go out without another start. */
  if (!b->activeLatch) McTorqueEnterCommand(&l, MC_TORQUE_START);
  if (l.n == 0) {
    release_both(b);
    b->state = 100;
    return CONT;
  }
  const uint16_t r = McParListHandOver(ax, l.n, 0, MC_LIST_MODE_MOVE, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX,
                                       mcFB_TORQUE_CONTROL);
  unlockMcObj(ax);
  if (r != 0) {
    unlockMcObjParArray(ax, b->listTicket);
    /* An overflow is final, while any other refusal leaves the block in state 30 to try again in
       the next call. */
    if (r == mcERR_PAR_LIST_OVERFLOW) return fail(c, r);
    return END;
  }
  /* The list lock stays held across calls from here; state 200 releases it once the list is
     accepted, rejected or aborted. */
  b->savedState = 30;
  b->nextState = 100;
  b->state = 200;
  return END;
}

static int state100(Ctx* c) {
  MC_TorqueControl_typ* b = c->b;
  if (new_edge(b)) {
    b->state = 0;
    return CONT;
  }
  const MC_CYC_SECTION* cs = &mc_obj_of(b->lastAxis)->pMcMod->cyc;
  if (b->torqueSent) {
    /* Until a status newer than the torque has arrived, the reached bit may still belong to the
       previous torque, so InTorque is held at 0. */
    b->hold = 1;
    const uint8_t rec = __atomic_load_n(&cs->counterReceived, __ATOMIC_ACQUIRE);
    const uint8_t rot = __atomic_load_n(&cs->areasInRotation, __ATOMIC_RELAXED);
    if (mc_cyc_fresh_since(b->counterSnapshot, rot, rec)) b->torqueSent = b->hold = 0;
  }
  const uint8_t reached = (b->statusWord & MC_TORQUE_STATUS_REACHED) != 0;
  if (b->hold) {
    b->inTorqueLatch = 0;
  } else {
    b->inTorqueLatch = reached;
    /* hold then stays set, as torqueSent is already 0, and keeps InTorque at 0 in the following
       calls until a new edge passes through state 0. */
    if (!b->Execute && reached) b->hold = 1; /* shown for this call only */
  }
  b->busyLatch = 1;
  b->bit2Latch = (b->statusWord & MC_TORQUE_STATUS_BIT2) != 0;
  b->executeLatch = b->Execute;
  return END;
}

static int state200(Ctx* c) {
  MC_TorqueControl_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  MC_OBJ* o = mc_obj_of(ax);
  if (!lockMcObj(ax)) return END;
  const MC_PAR_LIST_HDR* h = &o->parList.hdr;
  if (orv_atomic_acquire_u8(&h->accepted)) {
    b->state = (uint8_t)b->nextState;
    /* A stop or error stop that came while the list was waiting must not be overwritten with the
       motion state. */
    if (b->savedState == 30 && o->plcState != mcAXIS_STOPPING && o->plcState != mcAXIS_ERRORSTOP) {
      o->plcState = mcAXIS_CONTINUOUS_TORQUE;
      o->activeFbId = mcFB_TORQUE_CONTROL;
      o->activeTicket = b->cmdTicket;
      o->activeCount = b->cmdCount;
    }
    unlockMcObj(ax);
    unlockMcObjParArray(ax, b->listTicket);
    return CONT;
  }
  if (orv_atomic_acquire_u8(&h->rejected)) {
    /* The shadows may already hold values from the rejected list. Without this, a later list could
       leave them out as unchanged although the drive never took them. */
    McTorqueInvalidateShadows(o);
    unlockMcObj(ax);
    return fail(c, mcERR_PAR_LIST_OVERFLOW);
  }
  if (orv_atomic_acquire_u8(&h->aborted)) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, b->listTicket);
    return aborted(c);
  }
  unlockMcObj(ax);
  return END;
}

static int state255(Ctx* c) {
  MC_TorqueControl_typ* b = c->b;
  b->executeLatch = b->hold = 0;
  b->torqueDrv = b->rampDrv = b->speedDrv = b->accelDrv = 0.0f;
  b->busyLatch = b->inTorqueLatch = 0;
  /* After an error raised in this call, the unlocking and the reset wait for the next call. */
  if (c->raised) return END;
  uint16_t e = 0;
  /* The axis is checked again before its locks are released, since the block may have come here
     because the axis was not usable. */
  if (b->lastAxis && axisValid(b->lastAxis, NULL, &e)) {
    unlockMcObjParArray(b->lastAxis, b->listTicket);
    unlockCyclData(b->lastAxis, b->cycTicket);
  }
  if (!b->Execute) {
    b->abortedLatch = b->errorLatch = 0;
    b->internalError = 0;
    b->state = 0;
  }
  return END;
}

void MC_TorqueControl(MC_TorqueControl_typ* b) {
  /* An idle block returns at once. One that was busy or showed an error or abort in its last call
     goes on with Execute low, so that it can finish or reset. */
  if (!b->Execute && !b->Busy && !b->CommandAborted && !b->Error) return;
  if (!b->Execute) b->executeLatch = 0;
  b->InTorque = b->Busy = b->Active = b->CommandAborted = b->Error = b->DriveStatusBit2 = 0;
  b->ErrorID = 0;
  Ctx c = {b, 0, 0};
  for (int guard = 0; guard < 16; ++guard) {
    const uint8_t before = b->state;
    /* Before state 30 the cyclic read has not yet supplied statusImgPos, so the status is read
       only from there on. */
    if (b->state >= 30u && b->state <= 200u && b->lastAxis) {
      b->statusWord = mc_cyc_image_u16(mc_obj_of(b->lastAxis)->pMcMod, b->statusImgPos);
      b->activeLatch = (b->statusWord & MC_TORQUE_STATUS_ACTIVE) != 0;
    }
    if (b->state >= 30u && b->state <= 100u) {
      if (supervise(&c) == END) break;
      /* A failed or lost axis has moved the state to 255; the next pass runs that instead of the
         state just checked. */
      if (b->state != before) continue;
    }
    int r = END;
    switch (b->state) {
      case 0: r = state0(&c); break;
      case 1: r = state1(&c); break;
      case 6:
      case 7:
      case 8: r = state6(&c); break;
      case 30: r = state30(&c); break;
      case 100: r = state100(&c); break;
      case 200: r = state200(&c); break;
      case MC_STATE_ERROR: r = state255(&c); break;
      default: b->state = MC_STATE_ERROR; r = END; break;
    }
    /* A handler that returns CONT without a state change also ends the call, so the loop cannot
       spin on one state. */
    if (r == END || b->state == before) break;
  }
  if (!b->abortedLatch)
    checkNWStatus(b->lastAxis, NULL, &b->busyLatch, &b->errorLatch, &b->internalError, &b->state, NULL);
  if (c.event)
    writeNetTraceInfo(((uint32_t)mcFB_TORQUE_CONTROL << 16) | c.event, b->lastAxis, b->internalError);
  /* An error outranks an abort, and either one clears the running outputs, so Busy, Error and
     CommandAborted are not shown together here. */
  if (b->internalError) {
    b->inTorqueLatch = b->busyLatch = b->activeLatch = b->abortedLatch = b->bit2Latch = 0;
    b->errorLatch = 1;
    b->Error = 1;
    b->ErrorID = b->internalError;
  } else if (b->abortedLatch) {
    b->inTorqueLatch = b->busyLatch = b->activeLatch = b->bit2Latch = 0;
    b->CommandAborted = 1;
  } else {
    b->InTorque = b->inTorqueLatch;
    b->Busy = b->busyLatch;
    b->Active = b->activeLatch;
    b->Error = b->errorLatch;
    b->DriveStatusBit2 = b->bit2Latch;
  }
}

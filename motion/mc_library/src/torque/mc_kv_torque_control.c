/* MC_KV_TorqueControl (FB id 100): the drive's torque function (mc_torque_axis.h) as an
 * Enable-type block: a speed window from two limits or from the axis, optionally narrowed
 * by the speed error the speed controller needs for the torque (the torque constant, 55,
 * read first), a torque from another ParID, a start by StartSignal or by a drive event
 * (StartParID), updates of the values while enabled, and a time limit for the status
 * bit 2. A bit function (type 19) packs the function's status (1387) and the event
 * start's status (1020) into one word read cyclically. When Enable falls the block stops
 * the function and hands the axis back in StandStill or Disabled; an error found while
 * the function is active is reported after it was stopped.
 * States: 0 idle, 10 torque constant, 20 status packer, 6 to 8 cyclic read, 30 send, 90
 * start, 100 running, 110 stop, 111 stopped, 200 wait for a list, 120 aborted, 255 error. */
#include "orv10/mc/mc_torque.h"
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_cycdata.h"
#include "mc_cycinit.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "mc_owner.h"
#include "mc_torque_axis.h"
#include "mc_torque_calc.h"
#include "mc_validate.h"
#include "mc_vlx.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include <string.h>

#define BIT_TYPE       19u
/* Slot s and parameter k give the ParID: slot 1, parameter 26 is 0xAA00 + 1 + 208 = 0xAAD1. */
#define BIT_PAR(s, k)  ((uint16_t)(0xAA00u + (s) + 8u * (k)))
/* This and the next are places in the axis's ParID table pParIdTab, not ParIDs; state30 looks the
   ParIDs up there. */
#define SLOT_EVENT_PAR 38u
#define SLOT_EVENT_CMD 41u
#define PARID_EVENT_MODE 1015u
/* Mode bit that drops the homed axis from the start conditions in state0. The next three take the
   window from the axis, narrow it by the speed error and switch on the time limit. */
#define MODE_NO_HOMING 0x1u
#define MODE_AXIS_WINDOW 0x2u
#define MODE_NARROW    0x4u
#define MODE_TIME      0x8u

enum { CONT = 0, END = 1 };

/* Per-call data: event is traced once at the end of the call, and raised marks an error found in
   this very call, which state255 must not clear at once. */
typedef struct Ctx {
  MC_KV_TorqueControl_typ* b;
  uint16_t event;
  int raised;
} Ctx;

/* Keeps the first error number, gives the list ticket back and goes to the error state. It does
   not stop the drive's function; error_of does that when it is active. */
static int fail(Ctx* c, uint16_t number) {
  MC_KV_TorqueControl_typ* b = c->b;
  if (!b->internalError) b->internalError = number;
  b->errorLatch = 1;
  if (b->lastAxis) unlockMcObjParArray(b->lastAxis, b->listTicket);
  b->state = MC_STATE_ERROR;
  c->event = MC_EVENT_ERROR;
  c->raised = 1;
  return CONT;
}
/* An error while the function is active waits for its stop. */
static int error_of(Ctx* c, uint16_t number) {
  MC_KV_TorqueControl_typ* b = c->b;
  if (b->activeLatch) {
    /* The first error is kept while the stop runs; state111 hands it to fail afterwards. */
    if (!b->pendingError) b->pendingError = number;
    if (b->lastAxis) unlockMcObjParArray(b->lastAxis, b->listTicket);
    b->state = 110;
    return CONT;
  }
  return fail(c, number);
}
/* Ends the command without an error number. Both 120 and 255 are served by state255, so they
   differ just in the state shown. */
static int abort_to(Ctx* c, uint8_t state) {
  MC_KV_TorqueControl_typ* b = c->b;
  b->abortedLatch = 1;
  b->busyLatch = 0;
  c->event = MC_EVENT_ABORTED;
  b->state = state;
  return CONT;
}
static uint16_t check_inputs(const MC_KV_TorqueControl_typ* b) {
  return McKvTorqueInputCheck(b->TorqueRamp, b->PosSpeedLimit, b->NegSpeedLimit, b->Mode, b->TimeLimit, b->Torque,
                              b->Acceleration, b->updateFlag, b->modeCopy);
}
/* Converts the inputs to drive units and copies them with Mode and the ParIDs. The later states
   work on these copies, so a changed input takes effect only with an Update; if the conversion
   fails, the old copies stay whole. */
static uint16_t take_values(MC_KV_TorqueControl_typ* b) {
  McTorqueAxis a;
  McTorqueAxisOf(b->lastAxis, &a);
  McKvTorqueValues v;
  const uint16_t e = McKvTorqueSetup(&a, b->Torque, b->TorqueRamp, b->PosSpeedLimit, b->NegSpeedLimit,
                                     b->Acceleration, b->TimeLimit, &v);
  if (e) return e;
  b->torqueDrv = v.torque;
  b->rampDrv = v.ramp;
  b->upperDrv = v.upper;
  b->lowerDrv = v.lower;
  b->accelDrv = v.accel;
  b->timeLimitUs = v.timeLimitUs;
  b->modeCopy = b->Mode;
  b->torqueParIdCopy = b->TorqueParID;
  b->startParIdCopy = b->StartParID;
  return 0;
}
/* On 1 both the list ticket and the object lock are held and the caller must give them back; on 0
   neither is held. The ticket is taken before the lock and returned if the lock is busy. */
static int list_begin(MC_KV_TorqueControl_typ* b) {
  ORV10AXIS_typ* ax = b->lastAxis;
  if (!McParListFree(mc_obj_of(ax))) return 0;
  if (!lockMcObjParArray(ax, &b->listTicket)) return 0;
  if (!lockMcObj(ax)) {
    unlockMcObjParArray(ax, b->listTicket);
    return 0;
  }
  return 1;
}
/* Hands the list over and releases the object lock in either case. On success the ticket stays
   held until state200 sees the outcome. */
static void list_send(MC_KV_TorqueControl_typ* b, uint16_t n, uint16_t mode, uint16_t format, uint16_t action,
                      uint8_t follow) {
  ORV10AXIS_typ* ax = b->lastAxis;
  const uint16_t r = McParListHandOver(ax, n, 0, mode, format, action, mcFB_KV_TORQUE_CONTROL);
  unlockMcObj(ax);
  /* A refusal leaves the state as it is, so the calling state builds its list again at the next
     call. */
  if (r != 0) {
    unlockMcObjParArray(ax, b->listTicket);
    return;
  }
  /* Tells state200 which list it waits for; follow is the state after acceptance. */
  b->savedState = b->state;
  b->nextState = follow;
  b->state = 200;
}
static void put_u16(MC_KV_TorqueControl_typ* b, uint16_t* n, uint16_t par, uint16_t v) {
  enterNewParamValueToParListForce(b->lastAxis, n, &v, NULL, 2, par, 1);
}
/* The decelerations from the block's acceleration limit (in axis drive units). */
static float own_decel(const MC_KV_TorqueControl_typ* b) {
  McTorqueAxis a;
  McTorqueAxisOf(b->lastAxis, &a);
  /* With 100 for the acceleration, 1000 units per revolution and 2 motor revolutions this is
     50000. Without motor revolutions it returns 0 and avoids the division. */
  return a.motorRevs != 0.0f ? b->accelDrv * a.unitsPerRev / a.motorRevs : 0.0f;
}
/* True while the ticket and count drawn in state20 are still the axis's current ones; another
   command that takes over makes it false. */
static int owner(const MC_KV_TorqueControl_typ* b) {
  const MC_OBJ* o = mc_obj_of(b->lastAxis);
  return McOwns(o, mcFB_KV_TORQUE_CONTROL, b->cmdTicket, b->cmdCount);
}

/* The axis-ready check of states 10, 20, 30: CONT to go on, END when it ended the step. */
static int axis_ready(Ctx* c) {
  MC_KV_TorqueControl_typ* b = c->b;
  const MC_OBJ* o = mc_obj_of(b->lastAxis);
  const uint16_t s = o->plcState;
  /* An axis that is being stopped, switched off or homed takes precedence: the block reports
     CommandAborted, not an error. */
  if (s == mcAXIS_STOPPING || s == mcAXIS_DISABLED || s == mcAXIS_HOMING) {
    abort_to(c, 120);
    return END;
  }
  /* The ready flag is asked of real axes only; other axis objects pass. */
  if (!o->axisReady && b->lastAxis->obj_type == NC_OBJ_AXIS) {
    error_of(c, mcERR_MOVE_NOT_ALLOWED);
    return END;
  }
  return CONT;
}

/* Idle and start: clears the last run, checks inputs and axis, and takes the converted values
   before any list is sent. */
static int state0(Ctx* c) {
  MC_KV_TorqueControl_typ* b = c->b;
  b->inTorqueLatch = b->busyLatch = b->activeLatch = b->abortedLatch = b->errorLatch = 0;
  b->updateDoneLatch = b->readyLatch = b->bit2Latch = 0;
  b->updateFlag = b->startFlag = b->enableCopy = 0;
  b->internalError = b->pendingError = 0;
  b->timerStart = 0;
  b->hold = 0;
  if (!b->Enable) return END;
  uint16_t e = axisTake(b->Axis, &b->lastAxis);
  if (e) return fail(c, e);
  /* Busy is set once the axis is known; the latch is cleared again above if the start has to be
     repeated. */
  b->busyLatch = 1;
  ORV10AXIS_typ* ax = b->lastAxis;
  if (!McTorqueAxisUsable(ax)) return fail(c, mcERR_AXIS_TYPE);
  McTorqueRestartShadows(ax);
  if ((e = check_inputs(b)) != 0) return fail(c, e);
  CheckFunctSingleData d;
  memset(&d, 0, sizeof d);
  d.Axis = b->Axis;
  d.LastAxis = ax;
  d.Flags = (b->Mode & MODE_NO_HOMING) ? (CHECK_INIT_DONE | CHECK_CONTROLLER_ON)
                                       : (CHECK_INIT_DONE | CHECK_CONTROLLER_ON | CHECK_HOMED);
  if (!CheckFunctSingle(&d)) return END;
  if (d.ErrorID) return fail(c, d.ErrorID);
  if (!McTorqueStateAllowed(mc_obj_of(ax)->plcState)) return fail(c, mcERR_PLC_STATE);
  /* A StartSignal that is already high counts as taken here, and state30 puts the start command
     into its own list. */
  b->startFlag = b->StartSignal;
  if ((e = take_values(b)) != 0) return fail(c, e);
  b->enableCopy = 1;
  b->state = 10;
  return CONT;
}

/* Reads ParID 55 with a list of its own, needed only if the window is to be narrowed; otherwise
   the state is skipped. */
static int state10(Ctx* c) {
  MC_KV_TorqueControl_typ* b = c->b;
  /* Nothing has been started yet, so a falling Enable goes straight back to idle without the stop
     of state 110. */
  if (!b->Enable) {
    b->state = 0;
    return CONT;
  }
  if (!(b->modeCopy & MODE_NARROW)) {
    b->state = 20;
    return CONT;
  }
  if (axis_ready(c) == END) return CONT;
  if (!list_begin(b)) return END;
  ORV10AXIS_typ* ax = b->lastAxis;
  MC_PAR_LIST* l = &mc_obj_of(ax)->parList;
  /* The read entry borrows the last place of the shared list, so the list ticket and the lock must
     be held while it is filled. */
  MC_READ_ENTRY* e = (MC_READ_ENTRY*)(void*)&l->entry[MC_PAR_LIST_ENTRIES - 1u];
  memset(e, 0, sizeof *e);
  e->ParID = 55;
  /* The result goes straight into the instance, which therefore has to stay where it is until the
     list is finished. */
  e->pDest = &b->torqueConstant;
  l->hdr.length = 8;
  l->hdr.pEntries = (MC_PAR_ENTRY*)(void*)e;
  l->hdr.tailCount = 0;
  l->hdr.listMode = MC_LIST_MODE_PAR;
  l->hdr.entryFormat = 0;
  ax->par_pointer = &l->hdr;
  /* Sent directly and not through list_send, as this list reads; the three state fields below are
     set the way list_send does it. */
  const uint16_t r = McNcaction(ax, MC_SUBJECT_PAR_LIST, 265, mcFB_KV_TORQUE_CONTROL);
  unlockMcObj(ax);
  if (r != 0) {
    unlockMcObjParArray(ax, b->listTicket);
    return END;
  }
  b->savedState = 10;
  b->nextState = 20;
  b->state = 200;
  return END;
}

/* Finds a slot for the status packer, claims the axis for this command and creates the packer if
   the drive does not have it yet. */
static int state20(Ctx* c) {
  MC_KV_TorqueControl_typ* b = c->b;
  if (!b->Enable) {
    b->state = 0;
    return CONT;
  }
  if (axis_ready(c) == END) return CONT;
  if (!list_begin(b)) return END;
  ORV10AXIS_typ* ax = b->lastAxis;
  MC_OBJ* o = mc_obj_of(ax);
  if (!lockMcModVlx(ax)) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, b->listTicket);
    return END;
  }
  uint16_t s = 0;
  const uint16_t err = VlxFindAlloc(NULL, ax, mcFB_KV_TORQUE_CONTROL, BIT_TYPE, 1, &s);
  MC_VLX_STACK* st = NULL;
  if (!err) SelectVlxResource(ax, BIT_TYPE, &st);
  const int created = st && st->created[s];
  unlockMcModVlx(ax);
  if (err) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, b->listTicket);
    /* The slot number is not valid after a failed allocation, so it is reset before the error is
       reported. */
    b->fnSlot = 0;
    return fail(c, err);
  }
  b->fnSlot = s;
  /* From here on the axis belongs to this command: the new ticket makes an earlier owner's check
     fail. It is drawn under the object lock and after the allocation, so a failed allocation
     disturbs no one. */
  o->plcStateNext = mcAXIS_CONTINUOUS_TORQUE;
  mc_set_cmd_fb(o, mcFB_KV_TORQUE_CONTROL);
  b->cmdTicket = McDrawTicket(o, &b->cmdCount);
  /* An existing packer needs no list, and the block goes directly to the cyclic read. */
  if (created) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, b->listTicket);
    b->state = MC_CYC_READ_START;
    return CONT;
  }
  uint16_t n = 0;
  /* Creation first, then the two status ParIDs and the settings, and parameter 0 last, so the
     function starts running with its inputs complete. */
  put_u16(b, &n, 777, BIT_PAR(s, 0));
  put_u16(b, &n, BIT_PAR(s, 17), MC_PARID_TORQUE_STATUS);
  put_u16(b, &n, BIT_PAR(s, 18), 1020);
  put_u16(b, &n, BIT_PAR(s, 1), 7);
  put_u16(b, &n, BIT_PAR(s, 2), 1);
  put_u16(b, &n, BIT_PAR(s, 9), 0);
  put_u16(b, &n, BIT_PAR(s, 10), 8);
  put_u16(b, &n, BIT_PAR(s, 0), 4);
  list_send(b, n, MC_LIST_MODE_MOVE, MC_ENTRY_PLAIN, MC_ACTION_WRITE_VLX, MC_CYC_READ_START);
  return END;
}

/* Registers the packed status word for cyclic reading. The command ticket goes along, so a
   takeover by another command during the set-up comes back as MC_CYC_ABORTED. */
static int state6(Ctx* c) {
  MC_KV_TorqueControl_typ* b = c->b;
  MC_CYC_READ_REQ r;
  memset(&r, 0, sizeof r);
  r.axisInput = b->Axis;
  r.axis = b->lastAxis;
  r.expectedType = MC_CYC_ANY_TYPE;
  r.cmdTicket = b->cmdTicket;
  r.cmdCount = b->cmdCount;
  r.entry[0].ParID = BIT_PAR(b->fnSlot, 26);
  r.entry[0].size = 2;
  /* The place in the cyclic image; the main function reads the status word there from state 30 on. */
  r.entry[0].pImgPos = (int16_t*)(void*)&b->statusImgPos;
  r.entry[0].pArea = &b->statusArea;
  r.Enable = b->Enable;
  r.Busy = b->busyLatch;
  r.Error = b->errorLatch;
  r.cycTicket = b->cycTicket;
  r.listTicket = b->listTicket;
  r.state = b->state;
  const uint16_t res = CyclicReadInit(&r, mcFB_KV_TORQUE_CONTROL);
  b->cycTicket = r.cycTicket;
  b->listTicket = r.listTicket;
  switch (res) {
    case MC_CYC_DONE: b->state = 30; return CONT;
    /* The function was not started yet, so no stop is needed. */
    case MC_CYC_ENABLE_LOW: b->state = 0; return CONT;
    case MC_CYC_ABORTED: return abort_to(c, MC_STATE_ERROR);
    case MC_CYC_PENDING:
      if (r.state >= MC_CYC_READ_START && r.state <= MC_CYC_READ_START + 2u) b->state = r.state;
      return END;
    default: return fail(c, r.ErrorID ? r.ErrorID : mcERR_CYC_CONFIG);
  }
}

/* Sends the set of values, both at the first start and after an Update. Entries go through a
   McTorqueList that compares with the shadows of what was sent before, so the list may turn out
   empty. */
static int state30(Ctx* c) {
  MC_KV_TorqueControl_typ* b = c->b;
  if (!b->Enable) {
    b->state = 0;
    return CONT;
  }
  ORV10AXIS_typ* ax = b->lastAxis;
  MC_OBJ* o = mc_obj_of(ax);
  McTorqueAxis a;
  McTorqueAxisOf(ax, &a);
  if (axis_ready(c) == END) return CONT;
  if (!list_begin(b)) return END;
  /* The window as sent: narrowed from the set-up's values, which take the narrowed ones
   * only once the list went (or nothing had to go), so that a call that waits for the
   * list or whose hand-over was refused does not narrow the same window again. */
  float upper = b->upperDrv, lower = b->lowerDrv;
  if (b->modeCopy & MODE_NARROW) {
    const uint16_t e = McKvTorqueNarrow(b->torqueDrv, b->torqueConstant, mc_f32(ax, NC_AX_SPEED_GAIN), &upper, &lower);
    if (e) {
      /* Just the object lock is released here; error_of gives the list ticket back on both of its
         ways. */
      unlockMcObj(ax);
      return error_of(c, e);
    }
  }
  McTorqueList l;
  McTorqueListBegin(&l, ax);
  /* The axis is in ContinuousTorque although this command has neither started nor updated it: a
     function left running by an earlier command is stopped first, with this block's deceleration. */
  if (o->plcState == mcAXIS_CONTINUOUS_TORQUE && !b->updateFlag && !b->startFlag) {
    const float d = own_decel(b);
    McTorqueEnterDecel(&l, d, d, 0);
    McTorqueEnterCommand(&l, MC_TORQUE_STOP);
  }
  if (b->torqueParIdCopy) {
    McTorqueEnterParId(&l, b->torqueParIdCopy);
  } else {
    McTorqueEnterParId(&l, MC_PARID_TORQUE_SET);
    /* After a new torque the cyclic image may still say reached for the old one. InTorque is held
       off until state100 sees an image newer than this counter. */
    if (McTorqueEnterTorque(&l, b->torqueDrv) && b->updateFlag) {
      b->hold = 1;
      b->inTorqueLatch = 0;
      b->counterSnapshot = __atomic_load_n(&o->pMcMod->cyc.counterReceived, __ATOMIC_ACQUIRE);
    }
  }
  McTorqueEnterRamp(&l, b->rampDrv);
  if (b->modeCopy & MODE_AXIS_WINDOW) {
    upper = McTorqueLimitToMotor(&a, a.maxVelPos);
    /* The limit for the negative direction becomes the lower end of the window by its sign. */
    lower = -McTorqueLimitToMotor(&a, a.maxVelNeg);
    McTorqueEnterHigh(&l, upper);
    McTorqueEnterLow(&l, lower);
  } else {
    float sh_low, sh_high;
    memcpy(&sh_low, o->listShadows + 76, 4);
    memcpy(&sh_high, o->listShadows + 80, 4);
    /* From -10..10 to 20..30 the upper end goes first: -10..30, then 20..30; the lower end first
       would give 20..10. A window moving down, to -30..-20, sends its lower end first and passes
       through -30..10. */
    if (lower > sh_low || upper > sh_high) { /* never a window whose lower end exceeds the upper */
      McTorqueEnterHigh(&l, upper);
      McTorqueEnterLow(&l, lower);
    } else {
      McTorqueEnterLow(&l, lower);
      McTorqueEnterHigh(&l, upper);
    }
  }
  McTorqueEnterAccel(&l, b->accelDrv);
  /* Puts the axis's own decelerations back after a possible stop above that used the block's. */
  McTorqueEnterDecel(&l, a.maxDecPos, a.maxDecNeg, 0);
  /* Arms the start by drive event: the event's ParID and the command it triggers go ahead of the
     mode that switches it on. */
  if (b->startParIdCopy && o->pParIdTab) {
    put_u16(b, &l.n, o->pParIdTab[SLOT_EVENT_PAR], b->startParIdCopy);
    put_u16(b, &l.n, o->pParIdTab[SLOT_EVENT_CMD], MC_PARID_TORQUE_CMD);
    put_u16(b, &l.n, PARID_EVENT_MODE, 1);
  }
  /* The start command comes last, after the values it starts with. An active function gets its new
     values without another start. */
  if (!b->activeLatch && b->startFlag) McTorqueEnterCommand(&l, MC_TORQUE_START);
  /* The drive holds all values already. No acceptance will come, so what state200 does for this
     list is done here, still under the lock. */
  if (l.n == 0) {
    b->upperDrv = upper;
    b->lowerDrv = lower;
    o->plcState = mcAXIS_CONTINUOUS_TORQUE;
    o->activeFbId = mcFB_KV_TORQUE_CONTROL;
    o->activeTicket = b->cmdTicket;
    o->activeCount = b->cmdCount;
    unlockMcObj(ax);
    unlockMcObjParArray(ax, b->listTicket);
    if (b->Update) b->updateFlag = b->updateDoneLatch = 1;
    b->state = 100;
    return CONT;
  }
  list_send(b, l.n, MC_LIST_MODE_MOVE, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, 100);
  /* State 200 shows that the hand-over succeeded; after a refusal the set-up values stay and the
     next try narrows them afresh. */
  if (b->state == 200) {
    b->upperDrv = upper;
    b->lowerDrv = lower;
  }
  return END;
}

/* Starts the function for a StartSignal that rose after the values were sent; the torque and
   window are in the drive already. */
static int state90(Ctx* c) {
  MC_KV_TorqueControl_typ* b = c->b;
  /* Another command may have taken the axis between state100 and this call, and its function must
     not be started from here. */
  if (!owner(b)) return abort_to(c, MC_STATE_ERROR);
  if (!list_begin(b)) return END;
  McTorqueAxis a;
  McTorqueAxisOf(b->lastAxis, &a);
  McTorqueList l;
  McTorqueListBegin(&l, b->lastAxis);
  McTorqueEnterCommand(&l, MC_TORQUE_START);
  McTorqueEnterDecel(&l, a.maxDecPos, a.maxDecNeg, 0);
  list_send(b, l.n, MC_LIST_MODE_MOVE, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, 100);
  return END;
}

/* Running state: turns the packed status word into the outputs and watches Enable, ownership, the
   time limit, StartSignal and Update, in that order. */
static int state100(Ctx* c) {
  MC_KV_TorqueControl_typ* b = c->b;
  if (!b->Enable) {
    b->state = 110;
    return CONT;
  }
  /* The axis has a new owner, so the block ends as aborted and sends no stop that would hit the
     other command. */
  if (!owner(b)) return abort_to(c, MC_STATE_ERROR);
  const MC_CYC_SECTION* cs = &mc_obj_of(b->lastAxis)->pMcMod->cyc;
  if (b->hold) {
    const uint8_t rec = __atomic_load_n(&cs->counterReceived, __ATOMIC_ACQUIRE);
    const uint8_t rot = __atomic_load_n(&cs->areasInRotation, __ATOMIC_RELAXED);
    /* Fresh means that an image sent by the drive after the snapshot has arrived; until then the
       reached bit belongs to the old torque. */
    if (mc_cyc_fresh_since(b->counterSnapshot, rot, rec)) b->hold = 0;
  }
  b->inTorqueLatch = b->hold ? 0u : (uint8_t)((b->statusWord & MC_TORQUE_STATUS_REACHED) != 0);
  const int bit2 = (b->statusWord & MC_TORQUE_STATUS_BIT2) != 0;
  b->bit2Latch = (uint8_t)bit2;
  if (b->activeLatch) b->readyLatch = 0;
  else if (!b->startFlag) b->readyLatch = b->startParIdCopy ? (uint8_t)((b->statusWord & 0x100u) != 0) : 1u;
  if (b->modeCopy & MODE_TIME) {
    if (bit2) {
      const uint32_t now = p_nc_list ? orv_atomic_acquire_u32(&p_nc_list->cycle_counter) : 0u;
      /* 0 stands for a timer that is not running, so a counter that happens to be 0 is stored as
         1. */
      if (!b->timerStart) b->timerStart = now ? now : 1u;
      if (McKvTorqueTimeExceeded(b->timeLimitUs, p_nc_list ? p_nc_list->cycle_us : 0u, now, b->timerStart)) {
        /* Entered as pending without error_of: the function is stopped first in any case, and
           state111 reports the number. */
        b->pendingError = mcERR_TORQUE_TIME_LIMIT;
        b->state = 110;
        return CONT;
      }
    } else {
      /* The time counts anew each time the bit comes back; separate short periods are not added
         up. */
      b->timerStart = 0;
    }
  }
  if (!b->StartSignal) {
    b->startFlag = 0;
  } else if (!b->startFlag && !b->activeLatch) {
    b->startFlag = 1;
    b->state = 90;
    return CONT;
  }
  /* One rising edge takes all values again, checks them and goes back to state30. Invalid values
     end the command, with a stop first if the function is active. */
  if (b->Update && !b->updateFlag) {
    b->updateFlag = 1;
    uint16_t e = check_inputs(b);
    if (!e) e = take_values(b);
    if (e) return error_of(c, e);
    b->updateDoneLatch = b->readyLatch = 0;
    b->state = 30;
    return CONT;
  }
  if (!b->Update) b->updateFlag = b->updateDoneLatch = 0;
  return END;
}

/* Stops the function and disarms the event start. If the list is busy or refused, the state stays
   110 and the stop is tried again at the next call. */
static int state110(Ctx* c) {
  MC_KV_TorqueControl_typ* b = c->b;
  if (!list_begin(b)) return END;
  McTorqueAxis a;
  McTorqueAxisOf(b->lastAxis, &a);
  McTorqueList l;
  McTorqueListBegin(&l, b->lastAxis);
  const float d = own_decel(b);
  McTorqueEnterDecel(&l, d, d, 0);
  /* Ahead of the stop command, so that a drive event cannot start the function again afterwards. */
  put_u16(b, &l.n, PARID_EVENT_MODE, 0);
  McTorqueEnterCommand(&l, MC_TORQUE_STOP);
  /* The stop needs the block's deceleration; once the command is entered the axis gets its own
     limits back for later movements. */
  McTorqueEnterDecel(&l, a.maxDecPos, a.maxDecNeg, 1);
  list_send(b, l.n, MC_LIST_MODE_PAR, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, 111);
  return END;
}

static int state111(Ctx* c) {
  MC_KV_TorqueControl_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  MC_OBJ* o = mc_obj_of(ax);
  if (!lockMcObj(ax)) return END;
  b->inTorqueLatch = b->busyLatch = b->activeLatch = b->updateDoneLatch = b->readyLatch = b->bit2Latch = 0;
  /* Another state, such as ErrorStop, was set by someone else in the meantime and is left alone. */
  if (o->plcState == mcAXIS_CONTINUOUS_TORQUE) {
    o->plcState = mc_live_u8(ax, NC_AX_CONTROLLER_ON) == 1u ? mcAXIS_STANDSTILL : mcAXIS_DISABLED;
    o->activeFbId = mcFB_KV_TORQUE_CONTROL;
  }
  unlockMcObj(ax);
  /* With Enable still high the stop had another cause: an error kept for this moment, or else an
     aborted list, which ends in CommandAborted. */
  if (b->Enable || b->pendingError || b->internalError) {
    if (b->pendingError) return fail(c, b->pendingError);
    if (b->internalError) return fail(c, b->internalError);
    return abort_to(c, MC_STATE_ERROR);
  }
  b->state = 0;
  return END;
}

/* Waits for the outcome of the lists of states 10, 20, 30, 90 and 110; savedState tells which one
   it is and what acceptance means for the axis. */
static int state200(Ctx* c) {
  MC_KV_TorqueControl_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  MC_OBJ* o = mc_obj_of(ax);
  if (!lockMcObj(ax)) return END;
  const MC_PAR_LIST_HDR* h = &o->parList.hdr;
  if (orv_atomic_acquire_u8(&h->accepted)) {
    unlockMcObjParArray(ax, b->listTicket);
    b->state = (uint8_t)b->nextState;
    if (b->savedState == 20 && lockMcModVlx(ax)) {
      MC_VLX_STACK* st = NULL;
      /* Only now does the packer exist in the drive; later commands that find it marked skip its
         creation. An empty slot is not marked. */
      if (!SelectVlxResource(ax, BIT_TYPE, &st) && st->resId[b->fnSlot]) st->created[b->fnSlot] = 1;
      unlockMcModVlx(ax);
    }
    if (b->savedState == 30) {
      /* The torque state starts with the accepted values, but a stop or error that came up
         meanwhile must not be overwritten. */
      if (o->plcState != mcAXIS_STOPPING && o->plcState != mcAXIS_ERRORSTOP) o->plcState = mcAXIS_CONTINUOUS_TORQUE;
      o->activeFbId = mcFB_KV_TORQUE_CONTROL;
      o->activeTicket = b->cmdTicket;
      o->activeCount = b->cmdCount;
      if (b->updateFlag) b->updateDoneLatch = 1;
    }
    unlockMcObj(ax);
    /* Narrowing works with the torque constant, so a value of 0 read from the drive is refused
       before state30 uses it. */
    if (b->savedState == 10 && b->torqueConstant == 0.0f && (b->modeCopy & MODE_NARROW))
      return error_of(c, mcERR_GENERAL_INTERNAL);
    return CONT;
  }
  if (orv_atomic_acquire_u8(&h->rejected)) {
    /* After a rejection the shadows no longer tell what the drive holds; without this the next
       list would leave out entries that never arrived. */
    McTorqueInvalidateShadows(o);
    unlockMcObj(ax);
    return error_of(c, mcERR_PAR_LIST_OVERFLOW);
  }
  if (orv_atomic_acquire_u8(&h->aborted)) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, b->listTicket);
    /* A list aborted while the function is active still calls for a stop; state111 then reports
       CommandAborted if Enable is high. */
    if (b->activeLatch) {
      c->event = MC_EVENT_ABORTED;
      b->state = 110;
      return CONT;
    }
    return abort_to(c, MC_STATE_ERROR);
  }
  unlockMcObj(ax);
  return END;
}

/* Serves errors and aborts (255 and 120): clears the run, returns the tickets and waits for Enable
   to fall. */
static int state255(Ctx* c) {
  MC_KV_TorqueControl_typ* b = c->b;
  b->inTorqueLatch = b->busyLatch = b->activeLatch = b->updateDoneLatch = b->readyLatch = b->bit2Latch = 0;
  b->torqueDrv = b->rampDrv = b->upperDrv = b->lowerDrv = b->accelDrv = 0.0f;
  uint16_t e = 0;
  /* The axis pointer may be the very reason for the error, so it is checked before the locks are
     reached through it. */
  if (b->lastAxis && axisValid(b->lastAxis, NULL, &e)) {
    unlockMcObjParArray(b->lastAxis, b->listTicket);
    unlockCyclData(b->lastAxis, b->cycTicket);
  }
  /* An error raised in this call is shown for at least one call, even if Enable is low already;
     the next call then clears it. */
  if (b->Enable || c->raised) return END;
  b->abortedLatch = b->errorLatch = 0;
  b->internalError = b->pendingError = 0;
  b->state = 0;
  return END;
}

/* Runs ahead of the handlers of states 1 to 100. The waiting state 200 and the stop are not
   covered, so they come to their end first. */
static int supervise(Ctx* c) {
  MC_KV_TorqueControl_typ* b = c->b;
  CheckFunctSingleData d;
  memset(&d, 0, sizeof d);
  d.Axis = b->Axis;
  d.LastAxis = b->lastAxis;
  /* A controller that switches off is an error in states 10 to 99 only; in state 100 just the axis
     itself is checked here. */
  d.Flags = (b->state >= 10u && b->state <= 99u) ? (CHECK_AXIS_UNCHANGED | CHECK_CONTROLLER_ON) : CHECK_AXIS_UNCHANGED;
  if (!CheckFunctSingle(&d)) return END;
  const MC_OBJ* o = mc_obj_of(b->lastAxis);
  /* In ErrorStop the block fails directly, without the stop of state 110. */
  if (o->plcState == mcAXIS_ERRORSTOP) return fail(c, d.ErrorID ? d.ErrorID : mcERR_CONTINUOUS_NOT_POSSIBLE);
  if (d.ErrorID) return error_of(c, d.ErrorID);
  return CONT;
}

void MC_KV_TorqueControl(MC_KV_TorqueControl_typ* b) {
  /* Busy, CommandAborted and Error keep a disabled block running until the stop is finished and
     the end was shown. */
  if (!b->Enable && !b->Busy && !b->CommandAborted && !b->Error) return;
  Ctx c = {b, 0, 0};
  /* An aborted command keeps its result; a network error must not turn it into an error of this
     block. */
  if (!b->abortedLatch)
    checkNWStatus(b->lastAxis, NULL, &b->busyLatch, &b->errorLatch, &b->internalError, &b->state, NULL);
  /* Outputs are cleared here and built from the latches at the end, so each call shows one
     consistent set. */
  b->InTorque = b->Busy = b->Active = b->CommandAborted = b->Error = 0;
  b->UpdateDone = b->ReadyToStart = b->DriveStatusBit2 = 0;
  b->ErrorID = 0;
  for (int guard = 0; guard < 16; ++guard) {
    const uint8_t before = b->state;
    /* The image place is known from state 30 on. State 200 counts just for lists leading to 100,
       since the lists of states 10 and 20 wait there before the cyclic read exists. */
    if (b->lastAxis && ((b->state >= 30u && b->state <= 199u) || (b->state == 200u && b->nextState == 100))) {
      b->statusWord = mc_cyc_image_u16(mc_obj_of(b->lastAxis)->pMcMod, (int16_t)b->statusImgPos);
      b->activeLatch = (b->statusWord & MC_TORQUE_STATUS_ACTIVE) != 0;
      b->statusHigh = (uint8_t)(b->statusWord >> 8);
    }
    if (b->state >= 1u && b->state <= 100u) {
      if (supervise(&c) == END) break;
      /* A state changed by the supervision is dispatched afresh, with its status word read again
         if it has one. */
      if (b->state != before) continue;
    }
    int r = END;
    switch (b->state) {
      case 0: r = state0(&c); break;
      case 10: r = state10(&c); break;
      case 20: r = state20(&c); break;
      case 6:
      case 7:
      case 8: r = state6(&c); break;
      case 30: r = state30(&c); break;
      case 90: r = state90(&c); break;
      case 100: r = state100(&c); break;
      case 110: r = state110(&c); break;
      case 111: r = state111(&c); break;
      case 200: r = state200(&c); break;
      case 120:
      case MC_STATE_ERROR: r = state255(&c); break;
      default: b->state = MC_STATE_ERROR; r = END; break;
    }
    /* A handler that waits returns END or leaves the state unchanged; both end the call, and the
       guard bounds the remaining steps to 16. */
    if (r == END || b->state == before) break;
  }
  if (c.event) writeNetTraceInfo(((uint32_t)mcFB_KV_TORQUE_CONTROL << 16) | c.event, b->lastAxis, b->internalError);
  /* An error outranks all other outputs; CommandAborted is shown beside it, while an abort alone
     shows nothing else. */
  if (b->internalError) {
    b->inTorqueLatch = b->busyLatch = b->activeLatch = b->updateDoneLatch = b->readyLatch = b->bit2Latch = 0;
    b->Error = 1;
    b->ErrorID = b->internalError;
    b->CommandAborted = b->abortedLatch;
  } else if (b->abortedLatch) {
    b->CommandAborted = 1;
  } else {
    b->InTorque = b->inTorqueLatch;
    b->Busy = b->busyLatch;
    b->Active = b->activeLatch;
    b->Error = b->errorLatch;
    b->UpdateDone = b->updateDoneLatch;
    b->ReadyToStart = b->readyLatch;
    b->DriveStatusBit2 = b->bit2Latch;
  }
}

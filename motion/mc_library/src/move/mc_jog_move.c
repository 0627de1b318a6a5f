/* The jog engine (mc_jog_move.h). States: 0 disabled, 1 ready (a jog command running or
 * not), 2 jog command, 3 halt, 4 outcome, 5 and 6 read-back of the target, 7 halting,
 * 200 aborted, 255 error. A refused read-back of the target ends the jog with a drive
 * error and frees the list. */
#include "mc_jog_move.h"
#include "mc_list_shadows.h"
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_command.h"
#include "mc_locks.h"
#include "mc_owner.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include <string.h>

#define ERR_NOT_ALLOWED 29207u
/* A limit jog reports the axis's error stop with the first of these two numbers, the velocity and
   target jogs with the second. */
#define ERR_DISCRETE    29215u
#define ERR_CONTINUOUS  29216u
#define ERR_INPUT       29217u
#define ERR_OUTSIDE     29225u
#define ERR_DRIVE       29226u
#define ERR_NO_PERIOD   29278u
#define SH_DYN    MC_SH_BASIS
#define SH_PERDIR MC_SH_PERIOD_DIR

/* Working context of one JogMove call. The state functions leave at most one event in it, the last
   one set, and JogMove writes that to the trace after the state loop. */
typedef struct JCtx {
  JogMoveData* d;
  uint16_t type;
  ORV10AXIS_typ* ax;
  uint16_t event;
} JCtx;

static uint16_t drive_cmd(const ORV10AXIS_typ* ax) { return mc_live_u16(ax, NC_AX_DRIVE_CMD); }
static int finished(const ORV10AXIS_typ* ax) { return mc_live_u8(ax, NC_AX_MOVE_FINISHED) == 1; }
/* Tells a jog that ends at a position from one that runs at a velocity. It uses the sampled mode,
   not the live TargetMode input, so the answer keeps matching the command that was built from the
   samples. */
static int target_kind(const JCtx* c) {
  return c->type == MC_JOG_LIMIT || (c->type == MC_JOG_TARGET && c->d->targetSample);
}
/* Both ends of the range 768 to 1024 count as not allowed. 1280 is not covered here, so the
   callers test it themselves. */
static int not_allowed(uint16_t s) { return s == 0 || s == 256 || (s >= 768 && s <= 1024) || s == 1794; }

/* The jog's dynamics as an input check: finite, and (without the axis's values as their
 * source, which give a small or negative value a meaning) none below 0. */
static uint16_t dyn_check(const JogMoveData* d, const MC_OBJ* o) {
  /* Both check functions return nonzero for a refusal; callers of dyn_check only tell zero from
     nonzero and report ERR_INPUT. */
  if (McRealsFinite(3, (double)d->Velocity, (double)d->Acceleration, (double)d->Deceleration)) return ERR_INPUT;
  if (o->dynamicsSource == 1 || o->dynamicsSource == 2) return 0;
  return McMagnitudesOk(3, (double)d->Velocity, (double)d->Acceleration, (double)d->Deceleration);
}

/* Only records the failure. A list ticket still held is given back by the default branch of
   JogMove in the next call, which also waits there for Enable to drop. */
static void jfail(JCtx* c, uint16_t number) {
  c->d->internalError = number;
  c->d->state = 255;
  c->event = MC_EVENT_ERROR;
}
/* Sets no error number, because JogMove looks at internalError first and would then show Error in
   place of CommandAborted. */
static void jabort(JCtx* c) {
  c->d->abortL = 1;
  c->d->busyL = 0;
  c->d->state = 200;
  c->event = MC_EVENT_ABORTED;
}
static int owner_lost(const JCtx* c, const MC_OBJ* o) {
  return !McOwns(o, c->type, c->d->ticket, c->d->count);
}
/* Neither the owner nor the command last drawn (its list in flight): another block took
 * the axis. Ticket and command count both compared, so a ticket that went round is not
 * taken for the block's own. */
static int taken_by_other(const JCtx* c, const MC_OBJ* o) {
  const JogMoveData* d = c->d;
  return o->activeFbId != c->type || (!McOwns(o, c->type, d->ticket, d->count) && !McDrawnLast(o, d->ticket, d->count));
}

/* Clears the latches on each pass, then checks the inputs once for the whole enable. States 200
   and 255 come back here when Enable drops, which is what resets their outputs. */
static void jstate0(JCtx* c) {
  JogMoveData* d = c->d;
  d->activeL = d->busyL = d->abortL = d->errorL = d->joggingL = d->limitL = d->movingTargetL = d->targetL = 0;
  d->movingL = 0;
  d->internalError = d->deferredError = 0;
  d->enablePeriodBase = d->periodBase = 0;
  if (!d->Enable) return;
  uint16_t e = 0;
  if (!axisValid(c->ax, d->lastAxis, &e)) return jfail(c, e);
  d->lastAxis = c->ax;
  const uint16_t r = initDone(c->ax);
  /* 0 means the axis initialisation is still running: the state stays 0 with Busy set and the next
     call asks again. 1 means done, and another value is the error number. */
  if (r == 0) {
    d->busyL = 1;
    return;
  }
  if (r != 1) return jfail(c, r);
  MC_OBJ* o = mc_obj_of(c->ax);
  if (dyn_check(d, o)) return jfail(c, ERR_INPUT);
  if (c->type == MC_JOG_TARGET) {
    if (o->period == 0) return jfail(c, ERR_NO_PERIOD);
    if (McScaleToDrive(o, d->TargetPosition, &d->targetDrv)) return jfail(c, ERR_INPUT);
    /* Both ends are accepted: with a period of 3600, targets 0 and 3600 pass and 3601 is refused. */
    if (d->targetDrv < 0 || d->targetDrv > o->period) return jfail(c, ERR_OUTSIDE);
  } else if (c->type == MC_JOG_LIMIT) {
    /* Written as a negation so that equal limits and a NaN in either one are refused too. */
    if (!(d->LowerLimit < d->UpperLimit)) return jfail(c, ERR_INPUT);
    if (McScaleToDrive(o, d->LowerLimit, &d->lowerDrv) || McScaleToDrive(o, d->UpperLimit, &d->upperDrv))
      return jfail(c, ERR_INPUT);
    /* The limits count from the period base at enabling, so they stay in place when the axis later
       crosses into another period. Without a period the base remains 0. */
    if (o->period) {
      d->dirCode = 8;
      d->enablePeriodBase = o->periodBase;
    }
  }
  d->busyL = 1;
  d->state = 1;
  c->event = MC_EVENT_DONE;
}

/* Keeps the inputs a command is built from. State 1 compares the live inputs with these samples,
   and a difference starts a new command. */
static void take_samples(JogMoveData* d) {
  d->posSample = d->JogPositive;
  d->negSample = d->JogNegative;
  d->targetSample = d->TargetMode;
  d->lastVel = d->Velocity;
  d->lastAcc = d->Acceleration;
  d->lastDec = d->Deceleration;
}

/* Needs the record lock, which jstate1 takes. The first half waits for a direction while no jog
   runs; the second supervises the running one. */
static void jstate1_held(JCtx* c) {
  JogMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  MC_OBJ* o = mc_obj_of(ax);
  if (!d->movingL) {
    if (!d->Enable) {
      d->state = 0;
      return;
    }
    if (not_allowed(o->plcState)) return jfail(c, mcERR_PLC_STATE);
    d->activeL = o->plcState != 1280;
    /* Both directions pressed count the same as none: no jog starts. */
    if (d->JogPositive == d->JogNegative) return;
    if (dyn_check(d, o)) return jfail(c, ERR_INPUT);
    take_samples(d);
    if (o->plcState == 1280) return jfail(c, ERR_NOT_ALLOWED);
    d->state = 2;
    return;
  }
  if (o->plcState == mcAXIS_ERRORSTOP) return jfail(c, ERR_DRIVE);
  if (owner_lost(c, o)) return jabort(c);
  if (!d->Enable) {
    /* Cleared samples differ from a pressed direction, so enabling again during the halt makes
       state 1 send a fresh command. */
    d->posSample = d->negSample = d->targetSample = 0;
    d->activeL = 0;
    d->state = 3;
    return;
  }
  /* An idle drive command alone is not enough; the finished flag must be set as well before a
     limit or target counts as reached. */
  const int ended = drive_cmd(ax) == 0 && finished(ax);
  if (c->type == MC_JOG_LIMIT && ended) {
    d->joggingL = 0;
    /* movingL stays set, so LimitReached holds until the direction input is released or changed. */
    d->limitL = 1;
    o->plcState = mcAXIS_STANDSTILL;
  } else if (c->type == MC_JOG_TARGET && d->targetSample && ended) {
    d->targetL = 1;
    d->movingTargetL = d->joggingL = 0;
    o->plcState = mcAXIS_STANDSTILL;
  }
  if (c->type == MC_JOG_TARGET && !d->TargetMode) d->targetL = d->movingTargetL = 0;
  if (d->JogPositive == d->JogNegative) {
    /* A position jog whose drive command is already 0 needs no halt list; dropping the latches
       ends it here. */
    if (drive_cmd(ax) == 0 && target_kind(c)) {
      d->movingL = d->targetL = d->limitL = 0;
    } else {
      d->posSample = d->JogPositive;
      d->negSample = d->JogNegative;
      d->lastDec = d->Deceleration;
      d->state = 3;
    }
    return;
  }
  /* Unchanged inputs leave the running command alone. If Velocity goes from 10 to 12, say, the
     test fails, new samples are taken and state 2 sends a command over the moving one. */
  if (d->JogPositive == d->posSample && d->JogNegative == d->negSample && d->Velocity == d->lastVel &&
      d->Acceleration == d->lastAcc && d->Deceleration == d->lastDec &&
      (c->type != MC_JOG_TARGET || d->TargetMode == d->targetSample))
    return;
  if (dyn_check(d, o)) {
    /* a changed input that is refused while a jog runs: halt first, as for a rejected list */
    d->deferredError = ERR_INPUT;
    d->state = 3;
    return;
  }
  take_samples(d);
  d->state = 2;
}

/* The state code and the owner are read, and the record's state code written, under the
 * record lock; a held record is read in the next call. */
static void jstate1(JCtx* c) {
  if (!lockMcObj(c->ax)) return;
  jstate1_held(c);
  unlockMcObj(c->ax);
}

/* Takes the parameter list first, then the record. If the record is held, the list is given back,
   so a return of 0 leaves nothing locked and the caller can try again in the next call. */
static int locks(JCtx* c) {
  if (!McParListFree(mc_obj_of(c->ax))) return 0;
  if (!lockMcObjParArray(c->ax, &c->d->listTicket)) return 0;
  if (!lockMcObj(c->ax)) {
    unlockMcObjParArray(c->ax, c->d->listTicket);
    return 0;
  }
  return 1;
}

/* Builds and hands over the movement list. Until the hand-over succeeds the state stays 2, so the
   checks and the scaling are repeated with fresh values in the next call. */
static void jstate2(JCtx* c) {
  JogMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  CheckFunctSingleData k;
  memset(&k, 0, sizeof k);
  k.Axis = ax;
  k.LastAxis = d->lastAxis;
  k.Flags = CHECK_INIT_DONE | CHECK_CONTROLLER_ON | CHECK_HOMED;
  if (!CheckFunctSingle(&k)) return;
  if (k.ErrorID) return jfail(c, k.ErrorID);
  MC_OBJ* o = mc_obj_of(ax);
  const uint16_t s = o->plcState;
  if (s == mcAXIS_ERRORSTOP) {
    d->busyL = 0;
    return jfail(c, c->type == MC_JOG_LIMIT ? ERR_DISCRETE : ERR_CONTINUOUS);
  }
  if (mc_real_axis(ax) && !o->axisReady) return jfail(c, ERR_NOT_ALLOWED);
  if (s == 1280 || s == 256 || s == 768) return jabort(c);
  if (c->type == MC_JOG_LIMIT) {
    /* Only a jog leading further out is refused; from beyond a limit the opposite direction is
       still allowed. */
    const int32_t pos = ax->position - d->enablePeriodBase;
    if ((pos < d->lowerDrv && d->negSample && !d->posSample) || (pos > d->upperDrv && d->posSample && !d->negSample)) {
      if (d->movingL) {
        d->deferredError = ERR_INPUT;
        d->state = 3;
        return;
      }
      return jfail(c, ERR_INPUT);
    }
    d->dirCode = 8;
    /* Re-bases the limit from the period at enabling to the present one. With base 7200 at
       enabling, upper limit 5000 and base 10800 now, 7200 + 5000 - 10800 sends 1400. */
    d->posToSend = d->enablePeriodBase + (d->posSample ? d->upperDrv : d->lowerDrv) - o->periodBase;
  } else if (c->type == MC_JOG_TARGET && d->targetSample) {
    d->dirCode = d->posSample ? 0u : 1u;
    d->posToSend = d->targetDrv;
  } else {
    d->dirCode = d->posSample ? 0u : 1u;
  }
  const float f = (float)o->factor;
  d->velDrv = d->Velocity * f;
  d->accDrv = d->Acceleration * f;
  d->decDrv = d->Deceleration * f;
  /* Index i matches byte offset 4 * i in the axis's own groups: velocities at 0 and 1,
     accelerations at 2 and 4, decelerations at 3 and 5. */
  float dyn[6] = {d->velDrv, d->velDrv, d->accDrv, d->decDrv, d->accDrv, d->decDrv};
  if (o->dynamicsSource == 1 || o->dynamicsSource == 2) {
    const unsigned g = o->dynamicsSource == 1 ? NC_AX_LIMITS : NC_AX_BASIS_MOVES;
    /* With an axis source, a velocity of 0 or below takes both direction values from the axis. The
       thresholds apply to drive units, after scaling. */
    if (d->velDrv <= 0.5f) dyn[0] = mc_f32(ax, g), dyn[1] = mc_f32(ax, g + 4u);
    if (d->accDrv <= 0.1f) dyn[2] = mc_f32(ax, g + 8u), dyn[4] = mc_f32(ax, g + 16u);
    if (d->decDrv <= 0.1f) dyn[3] = mc_f32(ax, g + 12u), dyn[5] = mc_f32(ax, g + 20u);
  }
  if (!locks(c)) return;
  /* The state code was read without the lock above, so it is tested again now that it can't change
     underneath. */
  if (not_allowed(o->plcState) && o->plcState != mcAXIS_ERRORSTOP) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, d->listTicket);
    return jfail(c, ERR_NOT_ALLOWED);
  }
  /* Slots 17 and 18 are swapped against the index order: index 3, a deceleration, goes to slot 18
     and index 4, an acceleration, to slot 17. */
  static const uint8_t slot_of[6] = {14, 15, 16, 18, 17, 19};
  float* sh = (float*)(void*)(o->listShadows + SH_DYN);
  uint16_t n = 0;
  /* A direction whose speed limit is 0 gets velocity 0, whatever the input says. */
  float sp = o->speedLimitPos == 0.0f ? 0.0f : dyn[0], sn = o->speedLimitNeg == 0.0f ? 0.0f : dyn[1];
  enterNewParamValueToParList(ax, &n, &sp, &sh[0], 4, o->pParIdTab[14]);
  enterNewParamValueToParList(ax, &n, &sn, &sh[1], 4, o->pParIdTab[15]);
  for (unsigned i = 2; i < 6; ++i) enterNewParamValueToParList(ax, &n, &dyn[i], &sh[i], 4, o->pParIdTab[slot_of[i]]);
  /* The closing entry is 5 bytes long: four bytes of value and a last byte left at 0. */
  uint8_t v[5] = {0};
  uint16_t slot;
  if (target_kind(c)) {
    if (o->period) {
      d->periodBase = o->periodBase;
      enterNewParamValueToParList(ax, &n, &d->dirCode, o->listShadows + SH_PERDIR, 1, o->pParIdTab[30]);
      slot = 31;
    } else {
      d->periodBase = 0;
      slot = 22;
    }
    memcpy(v, &d->posToSend, 4);
  } else {
    memcpy(v, d->dirCode ? &sn : &sp, 4);
    slot = d->dirCode ? 21 : 20;
  }
  enterNewParamValueToParListForce(ax, &n, v, NULL, 5, o->pParIdTab[slot], 1);
  const uint16_t r = McParListHandOver(ax, n, o->parList.hdr.tailCount, MC_LIST_MODE_MOVE, MC_ENTRY_SHADOWED,
                                       MC_ACTION_WRITE, c->type);
  /* No ticket has been drawn yet, so releasing both locks is enough for state 2 to retry. */
  if (r != 0) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, d->listTicket);
    return;
  }
  o->plcStateNext = target_kind(c) ? 1536 : 1792;
  mc_set_cmd_fb(o, c->type);
  /* Drawn while the record is still locked, so the ticket and count belong to this list. The list
     itself stays reserved until its outcome is known. */
  d->ticket = McDrawTicket(o, &d->count);
  unlockMcObj(ax);
  d->cmdKind = 1;
  d->state = 4;
}

/* Sends the halt without drawing a ticket: the jog keeps the one it has, and the ownership tests
   in state 7 still match. */
static void jstate3(JCtx* c) {
  JogMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  MC_OBJ* o = mc_obj_of(ax);
  if (o->plcState == mcAXIS_ERRORSTOP) {
    d->busyL = 0;
    return jfail(c, c->type == MC_JOG_LIMIT ? ERR_DISCRETE : ERR_CONTINUOUS);
  }
  /* a deceleration that is refused halts with the axis's limit (0 takes it) */
  d->decDrv = McDecelToDrive(ax, McMagnitudesOk(1, (double)d->Deceleration) ? 0.0f : d->Deceleration);
  if (taken_by_other(c, o)) return jabort(c);
  if (!locks(c)) return;
  uint16_t n = 0;
  enterNewParamValueToParListForce(ax, &n, &d->decDrv, NULL, 4, o->pParIdTab[25], 1);
  const uint16_t r = McParListHandOver(ax, n, o->parList.hdr.tailCount, MC_LIST_MODE_MOVE, MC_ENTRY_SHADOWED,
                                       MC_ACTION_WRITE, c->type);
  unlockMcObj(ax);
  if (r != 0) {
    unlockMcObjParArray(ax, d->listTicket);
    return;
  }
  d->cmdKind = 7;
  d->state = 4;
}

/* Reads the outcome of a movement (cmdKind 1) or a halt (cmdKind 7). With none of the three flags
   set, the state stays 4 and the next call looks again. */
static void jstate4(JCtx* c) {
  JogMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  if (!lockMcObj(ax)) return;
  MC_OBJ* o = mc_obj_of(ax);
  const MC_PAR_LIST_HDR* h = &o->parList.hdr;
  if (orv_atomic_acquire_u8(&h->accepted)) {
    /* On an axis with a period a position jog keeps the list reserved through states 5 and 6,
       which release it after the read-back. */
    int keep = 0;
    if (d->cmdKind == 7) {
      d->state = 7;
    } else {
      d->state = 1;
      if (!target_kind(c)) o->cmdVelocityUnits = d->velDrv * o->invFactor;
      else if (o->period) d->state = 5, keep = 1;
      else o->cmdTargetUnits = (float)d->posToSend * o->invFactor;
      d->movingL = d->joggingL = 1;
      if (c->type == MC_JOG_TARGET && d->targetSample) d->movingTargetL = 1;
      /* Ownership passes to this block only once the drive has accepted the list, and not if the
         axis has meanwhile gone to 1280 or to error stop. */
      if (o->plcState != 1280 && o->plcState != mcAXIS_ERRORSTOP) {
        o->activeTicket = d->ticket;
        o->activeCount = d->count;
        o->activeFbId = c->type;
        o->plcState = target_kind(c) ? 1536 : 1792;
      }
    }
    if (!keep) unlockMcObjParArray(ax, d->listTicket);
  } else if (orv_atomic_acquire_u8(&h->rejected)) {
    unlockMcObjParArray(ax, d->listTicket);
    if (d->cmdKind == 7) {
      d->state = 7;
      /* An error already waiting, the reason for the halt, is not overwritten by the refused halt. */
      if (!d->deferredError) d->deferredError = ERR_DRIVE;
    } else if (d->movingL) {
      /* The earlier jog is still moving, so it is halted first and the error shown once the drive
         stands. */
      d->deferredError = ERR_INPUT;
      d->state = 3;
    } else {
      jfail(c, ERR_INPUT);
    }
  } else if (orv_atomic_acquire_u8(&h->aborted)) {
    unlockMcObjParArray(ax, d->listTicket);
    jabort(c);
  }
  unlockMcObj(ax);
}

static void jstate5(JCtx* c) {
  ORV10AXIS_typ* ax = c->ax;
  if (!lockMcObj(ax)) return;
  MC_OBJ* o = mc_obj_of(ax);
  ax->par_id = o->pParIdTab[32];
  /* The answer word must be zero before the request starts, or state 6 could take an old answer
     for the new one. */
  memset((uint8_t*)ax + NC_AX_SVC_ANSWER, 0, 2);
  memset(o->readBack, 0, sizeof o->readBack);
  ax->par_pointer = o->readBack;
  const uint16_t r = McNcaction(ax, 165, 265, c->type);
  unlockMcObj(ax);
  if (r == 0) c->d->state = 6;
}

/* Waits until the answer equals the requested ParID, then splits the value read into period
   position and period base. */
static void jstate6(JCtx* c) {
  JogMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  const uint16_t answer = mc_u16(ax, NC_AX_SVC_ANSWER);
  if (answer == 0xFFFFu) {
    unlockMcObjParArray(ax, d->listTicket);
    return jfail(c, ERR_DRIVE);
  }
  if (answer == 0 || answer != ax->par_id) return;
  MC_OBJ* o = mc_obj_of(ax);
  int32_t read;
  memcpy(&read, o->readBack, 4);
  /* The C remainder keeps the sign, hence the correction: with period 3600, 5000 gives 1400 and
     -200 gives 3400. The period can't be 0, as state 5 is entered only with one set. For 1400, a
     read value of 12200 yields base 10800. */
  int32_t pos = d->posToSend % o->period;
  if (pos < 0) pos += o->period;
  o->cmdPeriodPos = pos;
  o->cmdPeriodBase = read - pos;
  o->cmdTargetUnits = (float)pos * o->invFactor;
  unlockMcObjParArray(ax, d->listTicket);
  d->state = 1;
}

/* Waits for the drive to stop, then clears the movement and reports a deferred error, if there is
   one. */
static void jstate7(JCtx* c) {
  JogMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  MC_OBJ* o = mc_obj_of(ax);
  if (o->plcState == mcAXIS_ERRORSTOP) return jfail(c, ERR_DRIVE);
  if (taken_by_other(c, o)) return jabort(c);
  /* A direction pressed during the halt returns to state 1 with movingL still set; the samples
     differ from the inputs, so a new command follows without waiting for standstill. A deferred
     error blocks this. */
  if (d->Enable && d->JogPositive != d->JogNegative && !d->deferredError) {
    d->activeL = 1;
    d->state = 1;
    return;
  }
  if (drive_cmd(ax) != 0) return;
  d->movingL = d->joggingL = d->movingTargetL = 0;
  o->plcState = mcAXIS_STANDSTILL;
  o->cmdTargetUnits = o->periodPosUnits;
  d->state = 1;
  if (d->deferredError) jfail(c, d->deferredError);
}

/* Runs one call of the engine: clears the outputs, steps through the states and derives the
   outputs from the latches, so a state function changes latches only. */
void JogMove(JogMoveData* d, uint16_t type) {
  JCtx c = {d, type, d->Axis, 0};
  if (!d->abortL) checkNWStatus(c.ax, c.ax, &d->busyL, &d->errorL, &d->internalError, &d->state, &d->activeL);
  d->Active = d->Busy = d->CommandAborted = d->Error = d->Jogging = d->LimitReached = 0;
  d->MovingToTarget = d->TargetReached = 0;
  d->ErrorID = 0;
  /* Several transitions may happen in one call, such as ready to jog command to outcome; the bound
     of 8 keeps states that lead back to each other from looping on. */
  for (int guard = 0; guard < 8; ++guard) {
    const uint8_t s = d->state;
    /* The states outside this range are left out, so a disabled, aborted or failed instance can
       still be reset after its Axis input has changed. */
    if (s >= 1 && s <= 199) {
      CheckFunctSingleData k;
      memset(&k, 0, sizeof k);
      k.Axis = c.ax;
      k.LastAxis = d->lastAxis;
      k.Flags = CHECK_AXIS_UNCHANGED;
      CheckFunctSingle(&k);
      if (k.ErrorID) {
        jfail(&c, k.ErrorID);
        break;
      }
    }
    switch (s) {
      case 0: jstate0(&c); break;
      case 1: jstate1(&c); break;
      case 2: jstate2(&c); break;
      case 3: jstate3(&c); break;
      case 4: jstate4(&c); break;
      case 5: jstate5(&c); break;
      case 6: jstate6(&c); break;
      case 7: jstate7(&c); break;
      default: {
        uint16_t e = 0;
        /* Gives back a list ticket that a failure or abort left behind. With Enable FALSE the loop
           goes on to state 0 in the same call. */
        if (axisValid(c.ax, d->lastAxis, &e)) unlockMcObjParArray(c.ax, d->listTicket);
        if (!d->Enable) d->state = 0;
        break;
      }
    }
    /* the states that end the call: a command handed over, an error, an abort */
    if (d->state == s || d->state == 4 || d->state == 6 || d->state == 255 || d->state == 200) break;
  }
  if (c.event) {
    uint16_t e = 0;
    const uint16_t owner = axisValid(c.ax, d->lastAxis, &e) ? mc_obj_of(c.ax)->activeFbId : 0;
    writeNetTraceInfo(((uint32_t)type << 16) | c.event, c.ax, d->internalError | (uint32_t)owner << 16);
  }
  /* An error outranks an abort, and both clear the other latches, so Error and CommandAborted are
     not shown together. */
  if (d->internalError) {
    d->errorL = 1;
    d->activeL = d->busyL = d->abortL = d->joggingL = d->limitL = d->movingTargetL = d->targetL = 0;
    d->Error = 1;
  } else if (d->abortL) {
    d->activeL = d->busyL = d->errorL = d->joggingL = d->limitL = d->movingTargetL = d->targetL = 0;
    d->CommandAborted = 1;
  } else {
    d->Active = d->activeL;
    d->Busy = d->busyL;
    d->Error = d->errorL;
    d->Jogging = d->joggingL;
    d->LimitReached = d->limitL;
    d->MovingToTarget = d->movingTargetL;
    d->TargetReached = d->targetL;
  }
  d->ErrorID = d->internalError;
}

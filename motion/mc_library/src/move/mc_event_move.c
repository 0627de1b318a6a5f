/* The event move engine (mc_event_move.h). States: 0 disabled, 6 to 8 the cyclic read of
 * the event-start status, 10 the event list, 20 its outcome, 30 waiting for the event and
 * watching the movement, 50 done or aborted until Enable falls, 255 error. The
 * parameter-list lock is held from the hand-over until the outcome has been read. */
#include "mc_event_move.h"
#include "mc_list_shadows.h"
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_basis_move.h"
#include "mc_command.h"
#include "mc_cycdata.h"
#include "mc_cycinit.h"
#include "mc_locks.h"
#include "mc_owner.h"
#include "mc_validate.h"
#include "mc_vlx.h"
#include "orv10/mc/mc_errors.h"
#include <math.h>
#include <string.h>

#define ERR_NOT_ALLOWED 29207u
#define ERR_DISCRETE    29215u
#define ERR_CONTINUOUS  29216u
#define ERR_INPUT       29217u
#define ERR_OUTSIDE     29225u
#define EVENT_TYPE      4u
#define TARGET_TYPE     17u
/* ParIDs of a function instance are the base plus an offset plus the slot. Event slot 2 gives
   0x9202 for the event ParID, 0x9222 for the mode and 0x922A for the ParID that fill_list links to
   the move; target slot 1 gives 0x8801 for a position and 0x8821 for a velocity. */
#define EVENT_BASE      0x9200u
#define TARGET_BASE     0x8800u
#define PARID_CREATE    777u
/* Shadows of the event function's edge mode and event ParID in the axis's list shadows. */
#define SH_DYN          MC_SH_BASIS
#define SH_EVENT_MODE   112u
#define SH_EVENT_PAR    114u
#define SH_PERDIR       MC_SH_PERIOD_DIR

/* What a step tells the loop in EventMove: CONT runs the next state within the same call, END
   leaves the rest to the next task cycle. */
enum { CONT = 0, END = 1 };

/* Lives for one call. ax starts as lastAxis, and state0 replaces it once the axis has been taken.
   A non-zero event makes EventMove write one trace entry after the loop; a later event in the same
   call replaces an earlier one. */
typedef struct Ctx {
  EventMoveData* d;
  uint16_t fb;
  ORV10AXIS_typ* ax;
  uint16_t event;
} Ctx;

static uint16_t drive_cmd(const ORV10AXIS_typ* ax) { return mc_u16(ax, NC_AX_DRIVE_CMD); }
static uint16_t parid(const MC_OBJ* o, unsigned slot) { return o->pParIdTab ? o->pParIdTab[slot] : 0; }
/* The acquire load keeps the reads that follow from moving ahead of the flag, so the outcome is
   evaluated only after the flag has been seen. */
static uint8_t list_flag(const uint8_t* b) { return __atomic_load_n(b, __ATOMIC_ACQUIRE); }
/* TRUE when Enable is high again after a call that saw it low: EventMove clears enableMem on low
   and state0 sets it. A command in state 10, 20 or 30 thus survives the fall of Enable and is
   replaced on the next rise. */
static int new_edge(const EventMoveData* d) { return d->Enable && !d->enableMem; }
static int positional(uint16_t fb) { return fb == mcFB_EVENT_MOVE_ABSOLUTE || fb == mcFB_EVENT_MOVE_ADDITIVE; }
static uint16_t event_par(uint16_t s) { return (uint16_t)(EVENT_BASE + s); }
static uint16_t event_mode_par(uint16_t s) { return (uint16_t)(EVENT_BASE + 0x20u + s); }
static uint16_t target_par(uint16_t t) { return (uint16_t)(TARGET_BASE + t); }
static void put(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par, const void* v, uint8_t len) {
  enterNewParamValueToParListForce(ax, n, v, NULL, len, par, 1);
}
static void put_u16(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par, uint16_t v) { put(ax, n, par, &v, 2); }

/* Returns CONT so that state255 runs in the same call and gives back the locks at once. Callers
   that hold the object lock must release it themselves. */
static int fail(Ctx* c, uint16_t number) {
  c->d->internalError = number;
  c->d->errorLatch = 1;
  c->d->state = 255;
  c->event = MC_EVENT_ERROR;
  return CONT;
}
static int aborted(Ctx* c) {
  c->d->abortLatch = 1;
  c->d->state = 50;
  c->event = MC_EVENT_ABORTED;
  return END;
}
/* The discrete number applies just to a position move in mode 1; an additive move in mode 3, for
   instance, reports 29216 like the velocity block. */
static uint16_t stop_error(const Ctx* c) {
  return (c->fb == mcFB_EVENT_MOVE_VELOCITY || c->d->mode != 1u) ? ERR_CONTINUOUS : ERR_DISCRETE;
}
/* 1 the present direction is negative (direction 1, or 2 with the last and the
 * monitored speed both negative). */
static int negative(const EventMoveData* d, const MC_OBJ* o, const ORV10AXIS_typ* ax) {
  /* Both speeds must be below 0, so direction 2 on an axis at rest, or with the two signs in
     disagreement, counts as positive. */
  if (d->dirCode == 2u) return o->lastSpeed < 0.0f && mc_f32(ax, NC_AX_MONITOR_SPEED) < 0.0f;
  return d->dirCode == 1u;
}

/* Checks all inputs and converts them to drive units before the ticket is drawn, so a refused
   command leaves the present owner of the axis untouched. The step looks at the level of Enable,
   not its edge, which lets a start be repeated over several calls. */
static int state0(Ctx* c) {
  EventMoveData* d = c->d;
  d->doneLatch = d->inVelLatch = d->waitLatch = d->busyLatch = d->abortLatch = d->errorLatch = 0;
  d->internalError = 0;
  d->posDrv = d->distDrv = 0;
  d->velDrv = d->accDrv = d->decDrv = 0.0f;
  d->dirCode = 0;
  d->mode = d->targetParID = 0;
  d->armed = d->statusNotFresh = 0;
  if (!d->Enable) return END;
  d->enableMem = d->Enable;
  uint16_t err = axisTake(d->Axis, &d->lastAxis);
  if (err) return fail(c, err);
  c->ax = d->lastAxis;
  MC_OBJ* o = mc_obj_of(c->ax);
  const uint16_t s = o->plcState;
  /* 1538 and 1793, the states this engine sets itself, are not refused, so an event move can
     replace one that is still active. */
  if (s == 0 || s == 256 || (s >= 768 && s <= 1024) || s == 1280 || s == 1794 || s == 1795)
    return fail(c, ERR_NOT_ALLOWED);
  /* the dynamics: finite and, unless the axis's values are their source, none below 0 and
   * a position move's velocity one that moves the axis (else the move would never end) */
  const int from_axis = o->dynamicsSource == 1 || o->dynamicsSource == 2;
  if (McRealsFinite(3, (double)d->Velocity, (double)d->Acceleration, (double)d->Deceleration) ||
      (!from_axis && McMagnitudesOk(3, (double)d->Velocity, (double)d->Acceleration, (double)d->Deceleration)) ||
      (!from_axis && positional(c->fb) && McPositionVelocityOk(o, d->Velocity)))
    return fail(c, ERR_INPUT);
  const float f = (float)o->factor;
  d->velDrv = d->Velocity * f;
  d->accDrv = d->Acceleration * f;
  d->decDrv = d->Deceleration * f;
  if (c->fb == mcFB_EVENT_MOVE_ADDITIVE) {
    d->targetParID = d->TargetParID;
    /* With a target ParID the drive takes the target from there, so Distance is neither converted
       nor range-checked. */
    if (!d->targetParID && (err = McScaleToDrive(o, d->Distance, &d->distDrv)) != 0) return fail(c, err);
  } else if (c->fb == mcFB_EVENT_MOVE_VELOCITY) {
    if (d->Direction > 2u) return fail(c, ERR_INPUT);
    d->dirCode = d->Direction;
    d->targetParID = d->TargetParID;
    /* The speed comes from the ParID, so the Velocity input is dropped; state30 then compares
       against the value in the cyclic image instead of velDrv. The test below matters when the
       axis supplies the dynamics, because negative values are otherwise refused above. */
    if (d->targetParID) d->velDrv = 0.0f;
    else if (d->velDrv < 0.0f) return fail(c, ERR_INPUT);
  } else {
    d->targetParID = d->TargetParID;
    d->dirCode = d->Direction;
    if (!d->targetParID) {
      if ((err = McScaleToDrive(o, d->Position, &d->posDrv)) != 0) return fail(c, err);
      if (o->period != 0) {
        /* On a period axis, directions 0 to 3 need a target inside the period: with period 3600,
           3599 passes and 3600 gives 29225. Direction 8 takes targets outside it too. Without a
           period Direction is not checked, as fill_list does not send it then. */
        if (d->Direction != 8u && d->Direction > 3u) return fail(c, ERR_INPUT);
        if (d->Direction != 8u && (d->posDrv < 0 || d->posDrv > o->period - 1)) return fail(c, ERR_OUTSIDE);
      }
    }
  }
  const uint16_t m = d->Mode;
  const int mode_ok = c->fb == mcFB_EVENT_MOVE_VELOCITY ? (m == 1u || m == 3u) : (m >= 1u && m <= 3u);
  if (d->Event.Edge > 1u || !mode_ok) return fail(c, ERR_INPUT);
  d->mode = m;
  /* fill_list works from this copy, so a change of the Event input during the command takes effect
     only at the next start. */
  d->eventCopy = d->Event;
  d->busyLatch = 1;
  /* Without the object lock no ticket is drawn. The state stays 0 and the next call repeats all
     checks with the inputs of that moment, while Busy already shows. */
  if (!lockMcObj(c->ax)) {
    d->state = 0;
    return END;
  }
  mc_set_cmd_fb(o, c->fb);
  /* Kept so that state20 can tell whether the move running on the axis is this instance's own
     previous command. */
  d->prevTicket = d->ticket;
  d->ticket = McDrawTicket(o, &d->count);
  unlockMcObj(c->ax);
  d->state = 6;
  return CONT;
}

/* The request is built anew in each call; its progress survives only through the state and the two
   tickets, which are therefore copied back even when the read is not finished. */
static int state_cyc(Ctx* c) {
  EventMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  const MC_OBJ* o = mc_obj_of(ax);
  MC_CYC_READ_REQ r;
  memset(&r, 0, sizeof r);
  r.axisInput = d->Axis;
  r.axis = ax;
  r.state = d->state;
  r.expectedType = MC_CYC_ANY_TYPE;
  r.entry[0].ParID = parid(o, 42);
  r.entry[0].size = 1;
  r.entry[0].pImgPos = &d->statusImgPos;
  r.entry[0].pArea = &d->statusArea;
  /* A speed given by ParID may change while the move runs, so it is read cyclically as well;
     state30 needs the current value to decide on InVelocity. */
  if (c->fb == mcFB_EVENT_MOVE_VELOCITY && d->targetParID) {
    r.entry[1].ParID = parid(o, negative(d, o, ax) ? 15 : 14);
    r.entry[1].size = 4;
    r.entry[1].pImgPos = &d->velImgPos;
    r.entry[1].pArea = &d->velArea;
  }
  r.Execute = d->Enable;
  r.ExecuteLatch = d->enableMem;
  r.Busy = d->busyLatch;
  r.CommandAborted = d->abortLatch;
  r.Error = d->errorLatch;
  r.cycTicket = d->cycTicket;
  r.listTicket = d->listTicket;
  r.cmdTicket = d->ticket;
  r.cmdCount = d->count;
  r.movementList = 1;
  const uint16_t res = CyclicReadInit(&r, c->fb);
  d->cycTicket = r.cycTicket;
  d->listTicket = r.listTicket;
  if (res == MC_CYC_DONE) {
    d->state = 10;
    return CONT;
  }
  /* Enable falling during this phase drops the command before the event list is built; state0 then
     clears Busy. */
  if (res == MC_CYC_RESTART || res == MC_CYC_ENABLE_LOW) {
    d->state = 0;
    return CONT;
  }
  if (res == MC_CYC_ABORTED) return aborted(c);
  if (res == MC_CYC_ERROR) return fail(c, r.ErrorID ? r.ErrorID : mcERR_CYC_CONFIG);
  /* Limited to 6 to 8 because those are the states EventMove routes back to this step. */
  if (r.state >= 6 && r.state <= 8) d->state = r.state;
  return END;
}

/* Finds the channel's event function (of any event block) or allocates one, the same
 * for the target function; the create entries of instances not yet created. */
static uint16_t find_or_alloc(Ctx* c, uint16_t type, uint16_t* slot) {
  static const uint16_t order[3] = {mcFB_EVENT_MOVE_ADDITIVE, mcFB_EVENT_MOVE_VELOCITY, mcFB_EVENT_MOVE_ABSOLUTE};
  for (unsigned k = 0; k < 3; ++k)
    if (VlxFind(NULL, c->ax, (uint8_t)order[k], type, 1, slot) == 0) return 0;
  return VlxAlloc(NULL, c->ax, (uint8_t)c->fb, type, 1, slot);
}

/* Needs the list, object and module locks that state10 takes. The order of the entries matters:
   create entries come before those that address the new instance, and the mode comes last, after
   sources, dynamics and target. On an error return nothing has been handed over. */
static uint16_t fill_list(Ctx* c, MC_OBJ* o, const float dyn[6], uint16_t* count) {
  EventMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  MC_VLX_STACK* st = NULL;
  uint16_t n = 0, s = 0, t = 0;
  uint16_t err = find_or_alloc(c, EVENT_TYPE, &s);
  if (err) return err;
  d->eventSlot = s;
  SelectVlxResource(ax, EVENT_TYPE, &st);
  const uint16_t E = event_mode_par(s);
  /* state20 sets the created flag after the drive has accepted a list, so after a rejected one the
     create entries are sent again. */
  if (!st->created[s]) {
    const float zero = 0.0f;
    put_u16(ax, &n, PARID_CREATE, E);
    put(ax, &n, (uint16_t)(EVENT_BASE + 8u + s), &zero, 4);
  }
  /* A target ParID of the application needs no target function; t then stays 0 and no branch below
     uses T. */
  if (!d->targetParID) {
    if ((err = find_or_alloc(c, TARGET_TYPE, &t)) != 0) return err;
    d->targetSlot = t;
    SelectVlxResource(ax, TARGET_TYPE, &st);
    if (!st->created[t]) put_u16(ax, &n, PARID_CREATE, target_par(t));
  }
  uint16_t* sh_mode = (uint16_t*)(void*)(o->listShadows + SH_EVENT_MODE);
  const uint16_t code = McEventEdgeCode(d->eventCopy.Edge);
  /* When the edge code changes, the mode is entered as 0 first, then the event ParID, then the new
     code, so the source is set while the mode is 0. The shadow is set to 0 to match the first of
     these entries. */
  if (*sh_mode != code) {
    put_u16(ax, &n, E, 0);
    *sh_mode = 0;
  }
  enterNewParamValueToParList(ax, &n, &d->eventCopy.ParID, o->listShadows + SH_EVENT_PAR, 2, event_par(s));
  enterNewParamValueToParList(ax, &n, &code, sh_mode, 2, E);
  float* sh = (float*)(void*)(o->listShadows + SH_DYN);
  /* The ParID table has both accelerations (16, 17) before both decelerations (18, 19), while dyn
     alternates them; hence 18 before 17. The shadows keep the order of dyn. */
  static const uint8_t slot_of[6] = {14, 15, 16, 18, 17, 19};
  for (unsigned k = 0; k < 6; ++k) {
    float v = dyn[k];
    /* A speed limit of 0 closes that direction: its velocity goes out as 0 whatever the block asks
       for. */
    if ((k == 0 && o->speedLimitPos == 0.0f) || (k == 1 && o->speedLimitNeg == 0.0f)) v = 0.0f;
    enterNewParamValueToParList(ax, &n, &v, &sh[k], 4, parid(o, slot_of[k]));
  }
  put_u16(ax, &n, parid(o, 38), (uint16_t)(E + 8u));
  const uint16_t T = target_par(t);
  if (c->fb == mcFB_EVENT_MOVE_ADDITIVE) {
    if (d->targetParID) {
      put_u16(ax, &n, parid(o, 39), d->targetParID);
    } else {
      int32_t value = d->distDrv;
      /* Mode 1 turns the distance into an absolute target; the other modes send the distance
         itself. In the four states listed the base is the present position, otherwise the last
         commanded one. So a distance of 500 given while a mode 1 move to 1000 runs (state 1538)
         counts from 1000, not from where the axis is. Base and position go to the axis only in
         state20, once the list is accepted. */
      if (d->mode == 1u) {
        const uint16_t st_code = o->plcState;
        const int present = st_code == 512 || st_code == 1792 || st_code == 1793 || st_code == 1537;
        const int32_t B = present ? o->periodBase : o->cmdPeriodBase, Q = present ? o->periodPos : o->cmdPeriodPos;
        /* the remainder has the dividend's sign, as for every additive target */
        value = McAdditiveTarget(B, Q, d->distDrv, o->period, &d->targetInPeriod, &d->targetBase);
      }
      put_u16(ax, &n, parid(o, 39), T);
      put(ax, &n, T, &value, 4);
    }
    put_u16(ax, &n, parid(o, 41), d->mode == 1u ? 115u : 168u);
  } else if (c->fb == mcFB_EVENT_MOVE_VELOCITY) {
    if (d->targetParID) {
      put_u16(ax, &n, parid(o, 40), d->targetParID);
    } else {
      put_u16(ax, &n, parid(o, 40), (uint16_t)(T + 32u));
      put(ax, &n, (uint16_t)(T + 32u), &d->velDrv, 4);
    }
    put_u16(ax, &n, parid(o, 41), negative(d, o, ax) ? 170u : 169u);
  } else {
    if (d->targetParID) {
      put_u16(ax, &n, parid(o, 39), d->targetParID);
      put_u16(ax, &n, parid(o, 41), 115u);
    } else {
      put_u16(ax, &n, parid(o, 39), T);
      put(ax, &n, T, &d->posDrv, 4);
      if (o->period != 0) {
        d->targetBase = o->periodBase;
        put(ax, &n, parid(o, 30), &d->dirCode, 1);
        put_u16(ax, &n, parid(o, 41), 931u);
      } else {
        d->targetBase = 0;
        put_u16(ax, &n, parid(o, 41), 115u);
      }
    }
  }
  put_u16(ax, &n, parid(o, 37), d->mode);
  *count = n;
  return 0;
}

static int state10(Ctx* c) {
  EventMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  /* Nothing has been handed over yet, so a new rise of Enable can simply start again with the new
     inputs. */
  if (new_edge(d)) {
    d->state = 0;
    return CONT;
  }
  MC_OBJ* o = mc_obj_of(ax);
  const uint16_t s = o->plcState;
  /* Calls may have passed since state0 looked at the axis, so its state is tested again right
     before the list is built. */
  if (s == mcAXIS_ERRORSTOP) return fail(c, c->fb == mcFB_EVENT_MOVE_VELOCITY ? ERR_CONTINUOUS : ERR_DISCRETE);
  if (mc_real_axis(ax) && !o->axisReady) return fail(c, ERR_NOT_ALLOWED);
  if (s == 1280 || s == 256 || s == 768) return aborted(c);
  if (drive_cmd(ax) != 0) d->movementSeen = 1;
  /* Order: velocity positive and negative, then acceleration and deceleration twice. fill_list
     relies on it for ParIDs, shadows and speed limits. */
  float dyn[6] = {d->velDrv, d->velDrv, d->accDrv, d->decDrv, d->accDrv, d->decDrv};
  if (o->dynamicsSource == 1 || o->dynamicsSource == 2) {
    const unsigned g = o->dynamicsSource == 1 ? NC_AX_LIMITS : NC_AX_BASIS_MOVES;
    /* The limits are in drive units: with factor 1000 a Velocity of 0.0005 becomes 0.5 and is
       replaced by the axis's value, 0.001 becomes 1 and is kept. The velocity block is left out,
       since 0 is a speed it may command. */
    if (positional(c->fb) && d->velDrv <= 0.5f) {
      dyn[0] = mc_f32(ax, g);
      dyn[1] = mc_f32(ax, g + 4u);
    }
    if (d->accDrv <= 0.1f) {
      dyn[2] = mc_f32(ax, g + 8u);
      dyn[4] = mc_f32(ax, g + 16u);
    }
    if (d->decDrv <= 0.1f) {
      dyn[3] = mc_f32(ax, g + 12u);
      dyn[5] = mc_f32(ax, g + 20u);
    }
  }
  if (!McParListFree(o)) return END;
  /* The locks are taken in the order list, object, module and released in reverse. If one is busy,
     those already held are given back and the state stays 10, so the next call tries again without
     blocking the task. */
  if (!lockMcObjParArray(ax, &d->listTicket)) return END;
  if (!lockMcObj(ax)) {
    unlockMcObjParArray(ax, d->listTicket);
    return END;
  }
  if (!lockMcModVlx(ax)) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, d->listTicket);
    return END;
  }
  uint16_t n = 0;
  const uint16_t err = fill_list(c, o, dyn, &n);
  unlockMcModVlx(ax);
  if (err) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, d->listTicket);
    return fail(c, err);
  }
  const uint16_t r = McParListHandOver(ax, n, 0, MC_LIST_MODE_MOVE, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, c->fb);
  if (r != 0) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, d->listTicket);
    return END;
  }
  o->plcStateNext = (positional(c->fb) && d->mode == 1u) ? 1538u : 1793u;
  unlockMcObj(ax);
  d->state = 20;
  return END;
}

/* Waits for one of three outcome flags; with none set, the state stays 20. The object lock is held
   throughout, so the results of fail and aborted are not returned directly: every branch must
   reach the unlock at the end. */
static int state20(Ctx* c) {
  EventMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  if (!lockMcObj(ax)) return END;
  MC_OBJ* o = mc_obj_of(ax);
  const MC_PAR_LIST_HDR* h = &o->parList.hdr;
  int out = END;
  if (list_flag(&h->accepted)) {
    unlockMcObjParArray(ax, d->listTicket);
    const float inv = o->invFactor;
    if (c->fb == mcFB_EVENT_MOVE_ADDITIVE && d->mode == 1u && !d->targetParID) {
      o->cmdPeriodBase = d->targetBase;
      o->cmdPeriodPos = d->targetInPeriod;
      o->cmdTargetUnits = (float)d->targetInPeriod * inv;
    } else if (c->fb == mcFB_EVENT_MOVE_ABSOLUTE && d->mode == 1u && !d->targetParID) {
      o->cmdPeriodBase = d->targetBase;
      o->cmdPeriodPos = d->posDrv;
      /* the target within the period by the floor remainder, 0 <= position < period, also
       * for a negative target of Direction 8 */
      int32_t in_period = d->posDrv;
      /* The C remainder keeps the sign of the dividend: with period 3600, a target of -500 leaves
         -500, and adding the period gives 3100. */
      if (o->period > 0) {
        in_period %= o->period;
        if (in_period < 0) in_period += o->period;
      }
      o->cmdTargetUnits = (float)in_period * inv;
    }
    if (positional(c->fb)) o->cmdVelocityUnits = d->velDrv * inv;
    else if (!d->targetParID) o->cmdVelocityUnits = (negative(d, o, ax) ? -d->velDrv : d->velDrv) * inv;
    /* In these two states the axis keeps its state and its owner; the ownership test in state30
       then decides about this command. */
    if (o->plcState != 1280 && o->plcState != 1024) {
      o->activeTicket = d->ticket;
      o->activeCount = d->count;
      o->activeFbId = c->fb;
      if (positional(c->fb) && d->mode == 1u) {
        o->plcState = 1538;
        o->updateErrorPending = 0;
      } else {
        o->plcState = 1793;
      }
    }
    if (lockMcModVlx(ax)) {
      MC_VLX_STACK* st = NULL;
      SelectVlxResource(ax, EVENT_TYPE, &st);
      st->created[d->eventSlot] = 1;
      if (!d->targetParID) {
        SelectVlxResource(ax, TARGET_TYPE, &st);
        st->created[d->targetSlot] = 1;
      }
      unlockMcModVlx(ax);
    }
    /* The cyclic image may still hold a status from before this list. The receive counter is noted
       here, and until newer data has arrived state30 shows the block as waiting whatever the
       status byte says. */
    d->armed = d->statusNotFresh = 1;
    d->counterSnapshot = __atomic_load_n(&o->pMcMod->cyc.counterReceived, __ATOMIC_ACQUIRE);
    d->state = 30;
  } else if (list_flag(&h->rejected)) {
    unlockMcObjParArray(ax, d->listTicket);
    /* Marks the running move when the rejected list was meant to update it, that is, when the axis
       still belongs to this instance's previous ticket. */
    if (d->prevTicket == o->activeTicket) o->updateErrorPending = 1;
    fail(c, ERR_INPUT);
    out = CONT;
  } else if (list_flag(&h->aborted)) {
    unlockMcObjParArray(ax, d->listTicket);
    aborted(c);
  }
  unlockMcObj(ax);
  return out;
}

/* First derives the waiting flag from the status byte, then, under the object lock, checks
   ownership, errors and completion in that order. Ownership comes first so that a replaced block
   reports an abort and not the Done or error of another block's move. */
static int state30(Ctx* c) {
  EventMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  if (new_edge(d)) {
    d->doneLatch = d->inVelLatch = 0;
    d->state = 0;
    return CONT;
  }
  MC_OBJ* o = mc_obj_of(ax);
  const MC_CYC_SECTION* cs = &o->pMcMod->cyc;
  if (positional(c->fb) && drive_cmd(ax) == 1u && !d->movementSeen) {
    d->movementSeen = 1;
    if (d->mode == 2u) d->waitLatch = 0;
  }
  if (d->statusNotFresh) {
    const uint8_t rx = __atomic_load_n(&cs->counterReceived, __ATOMIC_ACQUIRE);
    if (mc_cyc_fresh_since(d->counterSnapshot, cs->areasInRotation, rx)) d->statusNotFresh = 0;
  }
  /* One byte was requested for the status, so the upper half of the word does not belong to it and
     is masked off. */
  const uint8_t S = (uint8_t)(mc_cyc_image_u16(o->pMcMod, d->statusImgPos) & 0xFFu);
  if (S != 1u && !d->armed) {
    d->waitLatch = 0;
  } else if (d->mode != 2u) {
    d->waitLatch = 1;
    if (!d->statusNotFresh) {
      d->armed = 0;
      if (S != 1u) d->waitLatch = 0;
    }
  } else {
    /* Unlike the other modes, mode 2 does not set the flag again from a status of 1 once disarmed,
       so the fall at the start of the movement above stays in effect. */
    if (d->armed) d->waitLatch = 1;
    if (!d->statusNotFresh) {
      d->armed = 0;
      if (S != 1u) d->waitLatch = 0;
    }
  }
  /* Once the event has come the movement counts as seen, even if it began and ended between two
     calls; otherwise a very short move would never give Done. */
  if (!d->armed && !d->waitLatch && d->enableMem && !d->doneLatch && !d->inVelLatch) d->movementSeen = 1;
  if (!lockMcObj(ax)) return END;
  int out = END;
  const uint16_t cmd = drive_cmd(ax);
  const int drive_error = mc_u8(ax, NC_AX_ERR_COUNTS) != 0 && cmd == 0;
  if (!McOwns(o, c->fb, d->ticket, d->count)) {
    aborted(c);
  } else if ((o->plcState == mcAXIS_ERRORSTOP || drive_error) && !d->waitLatch) {
    o->plcState = mcAXIS_ERRORSTOP;
    o->activeFbId = 0;
    fail(c, stop_error(c));
    out = CONT;
  } else if (positional(c->fb)) {
    if (cmd == 0 && mc_u8(ax, NC_AX_MOVE_FINISHED) == 1u) {
      if (d->mode == 1u && !d->waitLatch && d->movementSeen) {
        d->doneLatch = 1;
        d->busyLatch = 0;
        o->activeFbId = 0;
        /* Changes the state only if it is still the one set for this move, so a state entered
           meanwhile is not overwritten. */
        if (o->plcState == 1538) o->plcState = mcAXIS_STANDSTILL;
        o->cmdVelocityUnits = 0.0f;
        d->state = 50;
      } else if (d->mode != 1u && d->movementSeen) {
        /* Further events can start further movements, so the block stays in state 30 and keeps the
           axis. Clearing movementSeen below prevents the same finished flag from being counted
           twice. */
        d->doneLatch = 1;
        if (d->mode == 2u) d->waitLatch = 1;
        d->movementSeen = 0;
      }
    }
  } else {
    float v = d->velDrv;
    if (d->targetParID) v = mc_cyc_image_f32(o->pMcMod, d->velImgPos);
    /* The window is at least half a drive unit either side: at 1000 a rounded speed of exactly
       1000 is needed, at 10000000 the width is 4.76 and 9999996 to 10000004 pass. */
    const double w = fmax((double)v * 4.76e-7, 0.5);
    const int neg = negative(d, o, ax);
    const double lo = neg ? -(v + w) : v - w, hi = neg ? -(v - w) : v + w;
    const double m = rint((double)mc_f32(ax, NC_AX_MONITOR_SPEED));
    if (m >= lo && m <= hi) {
      /* movementSeen keeps an axis that already runs at the target speed from reporting InVelocity
         before the event. Mode 3 may report it while waiting for the next event, mode 1 not. */
      if (d->movementSeen && (d->mode == 3u || !d->waitLatch)) d->inVelLatch = 1;
    } else {
      d->inVelLatch = 0;
      d->movementSeen = 1;
    }
  }
  unlockMcObj(ax);
  return out;
}

/* Done or CommandAborted stays while Enable is high. If Enable fell earlier, the result still
   shows for the call that produced it, and the next call clears it here. */
static int state50(Ctx* c) {
  EventMoveData* d = c->d;
  if (d->Enable && !new_edge(d)) return END;
  d->doneLatch = d->inVelLatch = d->waitLatch = d->busyLatch = d->abortLatch = d->errorLatch = 0;
  d->internalError = 0;
  d->state = 0;
  return CONT;
}

static int state255(Ctx* c) {
  EventMoveData* d = c->d;
  uint16_t e = 0;
  /* The axis itself may be the reason for the error, so it is validated before its locks are
     touched. */
  if (d->lastAxis && axisValid(d->lastAxis, NULL, &e)) {
    unlockMcObjParArray(d->lastAxis, d->listTicket);
    unlockCyclData(d->lastAxis, d->cycTicket);
  }
  if (d->Enable) return END;
  d->errorLatch = 0;
  d->internalError = 0;
  d->state = 0;
  /* Ends the call even after the reset, so a new start comes at the earliest in the next one. */
  return END;
}

/* Clears the outputs, runs steps until one returns END or leaves the state unchanged, and then
   builds the outputs from the latches. The guard bounds the work of one call to 16 steps. */
void EventMove(EventMoveData* d, uint16_t fb) {
  Ctx c = {d, fb, d->lastAxis, 0};
  if (!d->Enable) d->enableMem = 0;
  d->Done = d->InVelocity = d->WaitingForEvent = d->Busy = d->CommandAborted = d->Error = 0;
  d->ErrorID = 0;
  for (int guard = 0; guard < 16; ++guard) {
    const uint8_t s = d->state;
    /* States 0, 50 and 255 run without this check because they must work, and reset, without a
       usable axis. A zero result ends the loop with the state kept for the next call. */
    if (s == 6 || s == 7 || s == 8 || s == 10 || s == 20 || s == 30) {
      CheckFunctSingleData k;
      memset(&k, 0, sizeof k);
      k.Axis = d->Axis;
      k.LastAxis = d->lastAxis;
      k.Flags = s == 6 ? 15u : CHECK_AXIS_UNCHANGED;
      if (!CheckFunctSingle(&k)) break;
      if (k.ErrorID) {
        fail(&c, k.ErrorID);
        continue;
      }
    }
    int r;
    switch (s) {
      case 0: r = state0(&c); break;
      case 6:
      case 7:
      case 8: r = state_cyc(&c); break;
      case 10: r = state10(&c); break;
      case 20: r = state20(&c); break;
      case 30: r = state30(&c); break;
      case 50: r = state50(&c); break;
      default: r = state255(&c); break;
    }
    if (r == END || d->state == s) break;
  }
  /* Can change latches, error number and state, so it must come before the outputs are formed. It
     is skipped after an abort, which keeps its own result. */
  if (!d->abortLatch && d->lastAxis)
    checkNWStatus(d->lastAxis, NULL, &d->busyLatch, &d->errorLatch, &d->internalError, &d->state, NULL);
  if (c.event) {
    uint16_t e = 0;
    const uint16_t owner = d->lastAxis && axisValid(d->lastAxis, NULL, &e) ? mc_obj_of(d->lastAxis)->activeFbId : 0;
    writeNetTraceInfo(((uint32_t)fb << 16) | c.event, d->lastAxis, d->internalError | (uint32_t)owner << 16);
  }
  /* An abort outranks an error, and an error outranks the normal outputs, so CommandAborted and
     Error are never shown together. The abort also clears the number, leaving ErrorID at 0. */
  if (d->abortLatch) {
    d->doneLatch = d->inVelLatch = d->waitLatch = d->busyLatch = d->errorLatch = 0;
    d->internalError = 0;
    d->CommandAborted = 1;
  } else if (d->internalError) {
    d->doneLatch = d->inVelLatch = d->waitLatch = d->busyLatch = 0;
    d->Error = 1;
  } else {
    d->Done = d->doneLatch;
    d->InVelocity = d->inVelLatch;
    d->WaitingForEvent = d->waitLatch;
    d->Busy = d->busyLatch;
    d->Error = d->errorLatch;
  }
  d->ErrorID = d->internalError;
}

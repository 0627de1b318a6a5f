/* The move engine (mc_basis_move.h): the start checks, the movement list, its outcome,
 * the read-back of the absolute target and the supervision, one resumable state machine
 * per block instance. States: 0 idle, 1 command, 2 outcome, 3 and 4 read-back, 5
 * supervise, 6 in velocity, 7 hold, 255 error. The parameter-list lock is held from the
 * hand-over until the outcome (or the read-back) has been read and is released on every
 * way into the error state. */
#include "mc_basis_move.h"
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_command.h"
#include "mc_list_shadows.h"
#include "mc_locks.h"
#include "mc_owner.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include <string.h>

#define ERR_NOT_ALLOWED   29207u
#define ERR_DISCRETE      29215u
#define ERR_CONTINUOUS    29216u
#define ERR_INPUT         29217u
#define ERR_OUTSIDE       29225u
#define ERR_DRIVE         29226u
#define ERR_TRIGGER       29237u

/* Shadow copies in the axis record's list shadows (mc_list_shadows.h): the six dynamics
 * (group order), the two torque decelerations, the period direction and the
 * stop-after-trigger entry. */
#define SH_DYN     MC_SH_BASIS
#define SH_TORQUE  MC_SH_TORQUE_DEC_POS
#define SH_PERDIR  MC_SH_PERIOD_DIR
#define SH_TRIGG   MC_SH_TRIGG

/* CONT lets BasisMove run the next state in the same call; END finishes the call and leaves the
   rest to the next one. */
enum { CONT = 0, END = 1 };

/* Lives for one call of BasisMove. Whatever a later call needs, such as tickets, latches and
   sampled inputs, is kept in BasisMoveData instead. */
typedef struct Ctx {
  BasisMoveData* d;
  uint16_t type;
  ORV10AXIS_typ* ax;
  uint16_t event;
  uint8_t entered;   /* the state at the start of the present state's run */
  uint8_t locked;    /* the record lock is held by the running state */
} Ctx;

static uint16_t drive_cmd(const ORV10AXIS_typ* ax) { return mc_live_u16(ax, NC_AX_DRIVE_CMD); }
static uint16_t parid(const MC_OBJ* o, unsigned slot) { return o->pParIdTab ? o->pParIdTab[slot] : 0; }
static uint8_t* shadow(MC_OBJ* o, unsigned ofs) { return o->listShadows + ofs; }
static int is_velocity(uint16_t t) { return t == MC_MOVE_VELOCITY || t == MC_MOVE_VEL_TRIGG; }
static int is_position(uint16_t t) {
  return t == MC_MOVE_ABSOLUTE || t == MC_MOVE_ADDITIVE || t == MC_MOVE_ABS_TRIGG || t == MC_MOVE_ADD_TRIGG;
}
static int is_trigg(uint16_t t) { return t == MC_MOVE_ABS_TRIGG || t == MC_MOVE_ADD_TRIGG || t == MC_MOVE_VEL_TRIGG; }
static int is_uncouple(uint16_t t) { return t == MC_MOVE_CAM_OUT || t == MC_MOVE_GEAR_OUT; }
static int is_absolute(uint16_t t) { return t == MC_MOVE_ABSOLUTE || t == MC_MOVE_ABS_TRIGG; }
static int is_additive(uint16_t t) { return t == MC_MOVE_ADDITIVE || t == MC_MOVE_ADD_TRIGG; }
static uint16_t stop_error(uint16_t t) { return (is_velocity(t) || is_uncouple(t)) ? ERR_CONTINUOUS : ERR_DISCRETE; }
/* The acquire load keeps the reads that follow from being moved ahead of the flag. */
static uint8_t list_flag(const uint8_t* b) { return orv_atomic_acquire_u8(b); }
/* executeMem is set when state 0 takes a start and cleared by BasisMove while Execute is off, so
   this is true only after Execute was seen off and has come on again. */
static int new_edge(const BasisMoveData* d) { return !d->executeMem && d->Execute; }

int32_t McPeriodTargetBase(int32_t t, int32_t p, int32_t c, int32_t b, int32_t w, uint8_t code) {
  /* r becomes the shortest distance round the period. With p = 360, c = 350 and t = 10 the
     difference 340 exceeds 180 and turns into 20; c = 10 and t = 350 give -340 and also 20. */
  const int32_t h = p >> 1;
  int32_t r = c - t;
  if (r <= -h) r += p;
  else if (r < 0) r = -r;
  else if (r > p / 2) r = p - r;
  /* Within the window the shortest way is taken whatever the direction code. An axis at 101 with
     target 100, window 5 and code 100 goes back by 1 instead of forward by 359. Across the
     period's end, c = 350 and t = 10 give b + p. */
  if (r <= w || code == 103) {
    if (t - c > h) return b - p;
    if (t - c <= -h) return b + p;
    return b;
  }
  /* Outside the window code 100 moves to the next period when the target lies behind, and code 101
     to the previous one when it lies ahead. Other codes stay in the present period. */
  if (code == 100) return c > t ? b + p : b;
  if (code == 101) return c < t ? b - p : b;
  return b;
}

int32_t McAdditiveTarget(int32_t B, int32_t Q, int32_t dist, int32_t p, int32_t* pos, int32_t* base) {
  if (p != 0) {
    /* The remainder keeps the sign of the sum, and base plus pos equals the returned target in
       either case. With p = 360, Q = 350 and dist = 30, pos is 20 and base is B + 360; Q = 10 and
       dist = -30 give pos -20 and base B. */
    const int32_t rem = (int32_t)(((int64_t)Q + dist) % p);
    *pos = rem;
    *base = (int32_t)((int64_t)dist + B + Q - rem);
  } else {
    *pos = Q + dist;
    *base = B;
  }
  return (int32_t)((int64_t)B + Q + dist);
}

static void fail(Ctx* c, uint16_t number) {
  BasisMoveData* d = c->d;
  d->internalError = number;
  d->errorFlag = 1;
  d->state = 255;
  c->event = MC_EVENT_ERROR;
  uint16_t e = 0;
  /* In states 0 and 1 the new command has not been handed over yet, so d->ticket still names this
     instance's previous movement. If that one still owns the axis, its owner fields match and the
     error is marked there. */
  if ((c->entered == 0 || c->entered == 1) && axisValid(c->ax, d->lastAxis, &e)) {
    /* the owner's ticket is read under the record lock; a start that fails while another
     * caller holds the record leaves the flag to the owner's own outcome */
    if (c->locked || lockMcObj(c->ax)) {
      MC_OBJ* o = mc_obj_of(c->ax);
      if (d->ticket == o->activeTicket && d->count == o->activeCount) o->updateErrorPending = 1;
      if (!c->locked) unlockMcObj(c->ax);
    }
  }
}

static void aborted(Ctx* c) {
  /* BasisMove clears CommandAborted at the start of each call, so the latch is what lets state 7
     show it again while Execute stays on. */
  c->d->CommandAborted = c->d->abortLatch = 1;
  c->d->Busy = 0;
  c->event = MC_EVENT_ABORTED;
  c->d->state = 7;
}

/* 1 checked without error, 0 waiting (initialisation runs) or failed. */
static int check(Ctx* c, uint32_t flags) {
  CheckFunctSingleData k;
  memset(&k, 0, sizeof k);
  k.Axis = c->ax;
  k.LastAxis = c->d->lastAxis;
  k.Flags = flags;
  /* A return of 0 covers both waiting and failure. Callers that must tell them apart look for
     state 255, which fail has set. */
  if (!CheckFunctSingle(&k)) return 0;
  if (k.ErrorID) {
    fail(c, k.ErrorID);
    return 0;
  }
  return 1;
}

static int admissible(uint16_t type, uint16_t s) {
  if (type == MC_MOVE_GEAR_OUT) return s == 2049;
  if (type == MC_MOVE_CAM_OUT) return s == 2050;
  if (type == MC_MOVE_HALT) {
    static const uint16_t ok[] = {512, 1536, 1537, 1538, 1792, 1793, 1795, 2049, 2050, 2051, 2053, 2304};
    for (unsigned i = 0; i < sizeof ok / sizeof ok[0]; ++i)
      if (ok[i] == s) return 1;
    return 0;
  }
  /* For the remaining types this is a list of refused states: 1536 or 2049 passes, while 1280 or
     1000 does not. */
  return !(s == 0 || s == 256 || (s >= 768 && s <= 1024) || s == 1280 || s == 1794);
}

static int state0(Ctx* c) {
  BasisMoveData* d = c->d;
  d->errorFlag = 0;
  d->internalError = 0;
  if (!d->Execute && !d->startPending) return END;
  uint16_t e = 0;
  if (!axisValid(c->ax, d->lastAxis, &e)) {
    /* The edge is used up before the failure is reported, so the same Execute does not count as a
       new start again. */
    d->executeMem = d->Execute;
    d->startPending = 0;
    fail(c, e);
    return CONT;
  }
  /* the axis's state code is read under the record lock: a start meeting a held record
   * tries again in the next call */
  if (!lockMcObj(c->ax)) return END;
  MC_OBJ* o = mc_obj_of(c->ax);
  /* Only a copy is used for the early check. The state may change after the unlock, which is why
     state1 reads it again under the lock before the hand-over. */
  const uint16_t plc = o->plcState;
  unlockMcObj(c->ax);
  d->executeMem = d->Execute;
  d->startPending = 0;
  d->lastAxis = c->ax;
  const uint16_t t = c->type;
  uint16_t err = 0;
  /* The checks do not stop at the first error; a later one overwrites err, so the last failing
     check decides the number reported. */
  if (!admissible(t, plc)) err = ERR_NOT_ALLOWED;
  if (is_trigg(t)) {
    if (mc_real_axis(c->ax)) {
      const uint8_t src = d->TriggerInput[0], edge = d->TriggerInput[1];
      if (!((src == 20 || src == 22) && edge <= 1)) err = ERR_TRIGGER;
      /* The trigger input is copied at the start, so a change at the block's input does not alter
         a command on its way. */
      memcpy(d->trigger, d->TriggerInput, 4);
      const uint16_t s = McScaleToDrive(o, d->StopDistance, &d->stopDistDrv);
      if (s) err = s;
    } else {
      err = mcERR_AXIS_TYPE;
    }
  }
  if (is_absolute(t)) {
    if (t == MC_MOVE_ABS_TRIGG) d->variantSample = d->TriggerStopVariant;
    const uint16_t s = McScaleToDrive(o, d->Position, &d->posDrv);
    if (s) err = s;
    if (o->period != 0) {
      /* Codes from 100 up are checked as their value less 100, so 103 is tested as 3 and 108 as 8.
         Code 8 is the one that accepts a position outside the period. */
      const uint8_t code = d->Direction > 99 ? (uint8_t)(d->Direction - 100) : d->Direction;
      /* the code first: a bad code answers 29217 wherever the position lies */
      if (!(code <= 3 || code == 8)) err = ERR_INPUT;
      else if (code != 8 && !s && !(d->posDrv >= 0 && d->posDrv < o->period)) err = ERR_OUTSIDE;
    } else if (d->Direction > 108) {
      err = ERR_INPUT;
    }
    d->dirCode = d->Direction;
  } else if (is_additive(t)) {
    if (t == MC_MOVE_ADD_TRIGG) d->variantSample = d->TriggerStopVariant;
    const uint16_t s = McScaleToDrive(o, d->Distance, &d->distDrv);
    if (s) err = s;
  } else if (is_velocity(t)) {
    /* Written as a negated comparison so that NaN, for which each comparison is false, is refused
       too. */
    if (d->Direction > 2 || !(d->Velocity >= 0.0f)) err = ERR_INPUT;
    d->dirCode = d->Direction;
  }
  if (t == MC_MOVE_HALT) {
    /* 0.1 or less takes the axis's limit (CopyDecelLimit); NaN, infinities and negative
     * values are refused */
    if (McMagnitudesOk(1, (double)d->Deceleration)) err = ERR_INPUT;
  } else if (!is_uncouple(t)) {
    /* the dynamics: finite; with the axis's values as their source a small (or negative)
     * value takes the axis's value, otherwise none is below 0 and a position move's
     * velocity moves the axis (a move at velocity 0, or one too slow for the drive to
     * advance, would never end) */
    const int from_axis = o->dynamicsSource == 1 || o->dynamicsSource == 2;
    if (McRealsFinite(3, (double)d->Velocity, (double)d->Acceleration, (double)d->Deceleration)) err = ERR_INPUT;
    else if (!from_axis && (d->Acceleration < 0.0f || d->Deceleration < 0.0f)) err = ERR_INPUT;
    else if (!from_axis && !is_velocity(t) && McPositionVelocityOk(o, d->Velocity)) err = ERR_INPUT;
  }
  if (err) fail(c, err);
  else d->state = 1;
  return CONT;
}

/* The direction of a velocity move: 0 positive, 1 negative; code 2 the present one. */
static uint8_t velocity_direction(const BasisMoveData* d, const MC_OBJ* o, const ORV10AXIS_typ* ax) {
  /* Both the last speed and the live one must be negative; at standstill, or when the two
     disagree, the move runs in the positive direction. */
  if (d->dirCode == 2) return (o->lastSpeed < 0.0f && mc_live_f32(ax, NC_AX_MONITOR_SPEED) < 0.0f) ? 1u : 0u;
  return d->dirCode;
}

static void put_start(uint8_t v[5], const void* value, uint8_t code) {
  /* The entry is four raw value bytes followed by the code byte. Copying bytes lets an int32_t
     position and a float velocity share this helper without a conversion. */
  memcpy(v, value, 4);
  v[4] = code;
}

/* Fills the movement list; returns its entry count. */
static uint16_t fill_list(Ctx* c, MC_OBJ* o, const float dyn[6]) {
  BasisMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  const uint16_t t = c->type;
  const int real = mc_real_axis(ax);
  uint16_t n = 0;
  float* sh = (float*)(void*)shadow(o, SH_DYN);
  /* In torque mode ids 1180 and 1181 are entered twice: first with this move's deceleration, ahead
     of entry 1380, then with the axis's limits behind it. The order of the calls matters, since
     the limits have to be the last values in the list. */
  if (o->plcState == mcAXIS_CONTINUOUS_TORQUE) {
    float dec = McDecelToDrive(ax, d->Deceleration);
    enterNewParamValueToParList(ax, &n, &dec, shadow(o, SH_TORQUE), 4, 1180);
    enterNewParamValueToParList(ax, &n, &dec, shadow(o, SH_TORQUE + 4), 4, 1181);
    const uint16_t mode = 259;
    enterNewParamValueToParListForce(ax, &n, &mode, NULL, 2, 1380, 1);
    const float lp = mc_f32(ax, NC_AX_LIMITS + 12u), ln = mc_f32(ax, NC_AX_LIMITS + 20u);
    enterNewParamValueToParListForce(ax, &n, &lp, shadow(o, SH_TORQUE), 4, 1180, 1);
    enterNewParamValueToParListForce(ax, &n, &ln, shadow(o, SH_TORQUE + 4), 4, 1181, 1);
  }
  /* group order: speed +, speed -, acceleration +, deceleration +, acceleration -,
   * deceleration -; slots 14, 15, 16, 18, 17, 19 */
  static const uint8_t slot_of[6] = {14, 15, 16, 18, 17, 19};
  if (is_uncouple(t)) {
    const unsigned g = o->dynamicsSource == 1 ? NC_AX_LIMITS : NC_AX_BASIS_MOVES;
    if (real) {
      /* A speed limit of 0 stays 0 and is not replaced by the group's speed, so a blocked
         direction remains blocked. */
      float sp = o->speedLimitPos == 0.0f ? 0.0f : mc_f32(ax, g);
      if (o->speedLimitPos < sh[0]) enterNewParamValueToParList(ax, &n, &sp, &sh[0], 4, parid(o, 14));
      float sn = o->speedLimitNeg == 0.0f ? 0.0f : mc_f32(ax, g + 4u);
      if (o->speedLimitNeg < sh[1]) enterNewParamValueToParList(ax, &n, &sn, &sh[1], 4, parid(o, 15));
      for (unsigned k = 2; k < 6; ++k) {
        float v = mc_f32(ax, g + 4u * k);
        /* An acceleration or deceleration is written back only where its shadow lies above the
           axis's limit. */
        if (sh[k] > mc_f32(ax, NC_AX_LIMITS + 4u * k))
          enterNewParamValueToParList(ax, &n, &v, &sh[k], 4, parid(o, slot_of[k]));
      }
    }
    const float zero = 0.0f;
    enterNewParamValueToParListForce(ax, &n, &zero, NULL, 4, parid(o, 24), 1);
  } else if (t == MC_MOVE_HALT) {
    enterNewParamValueToParListForce(ax, &n, &d->decDrv, NULL, 4, parid(o, 25), 1);
  } else {
    uint8_t dir = 0;
    if (is_position(t)) {
      float sp = o->speedLimitPos == 0.0f ? 0.0f : dyn[0];
      float sn = o->speedLimitNeg == 0.0f ? 0.0f : dyn[1];
      enterNewParamValueToParList(ax, &n, &sp, &sh[0], 4, parid(o, 14));
      enterNewParamValueToParList(ax, &n, &sn, &sh[1], 4, parid(o, 15));
    } else {
      dir = velocity_direction(d, o, ax);
      if (t == MC_MOVE_VEL_TRIGG) {
        /* The value goes to the direction the move does not run in: a negative move writes slot 14
           from the positive limit, a positive one slot 15 from the negative limit, each capped at
           the commanded velocity. */
        float v = dir ? (float)mc_min(o->speedLimitPos, d->velDrv) : (float)mc_min(o->speedLimitNeg, d->velDrv);
        enterNewParamValueToParList(ax, &n, &v, &sh[dir ? 0 : 1], 4, parid(o, dir ? 14 : 15));
      } else {
        /* The opposite direction's speed is rewritten only when its limit is 0 or lies below the
           shadow. For code 2 resolved to positive while the live speed is still negative, the
           entry is left out. */
        if (dir == 1) {
          float v = o->speedLimitPos;
          if (o->speedLimitPos == 0.0f || o->speedLimitPos < sh[0])
            enterNewParamValueToParList(ax, &n, &v, &sh[0], 4, parid(o, 14));
        } else if (d->dirCode == 0 || mc_live_f32(ax, NC_AX_MONITOR_SPEED) >= 0.0f) {
          float v = o->speedLimitNeg;
          if (o->speedLimitNeg == 0.0f || o->speedLimitNeg < sh[1])
            enterNewParamValueToParList(ax, &n, &v, &sh[1], 4, parid(o, 15));
        }
      }
    }
    for (unsigned k = 2; k < 6; ++k) enterNewParamValueToParList(ax, &n, &dyn[k], &sh[k], 4, parid(o, slot_of[k]));
    if (is_trigg(t)) {
      uint8_t v[5];
      memcpy(v, &d->stopDistDrv, 4);
      /* One byte carries source and edge. Source 20 gives 20 or 21 and source 22 gives 22 or 23,
         so the four permitted pairs stay distinct. */
      v[4] = (uint8_t)(d->trigger[0] + d->trigger[1]);
      enterNewParamValueToParList(ax, &n, v, shadow(o, SH_TRIGG), 5, 416);
    }
    /* The code byte is 0 without a trigger and 1 for the velocity move with one; the position
       moves with a trigger send 2 or 1 depending on the variant sampled in state 0. */
    const uint8_t code = (t == MC_MOVE_VEL_TRIGG) ? 1u : (is_trigg(t) ? (d->variantSample ? 2u : 1u) : 0u);
    uint8_t v[5];
    if (is_absolute(t)) {
      const int32_t tgt = d->posDrv, p = o->period;
      uint16_t slot;
      int32_t start = tgt;
      if (p == 0) {
        d->targetBase = 0;
        slot = d->Direction < 100 ? 22 : 27;
      } else if (d->Direction < 100) {
        /* Below 100 the target is sent as a position in the period together with the direction
           code, and the base is only provisional: state4 replaces it with the target read back
           from the drive. */
        d->targetBase = o->periodBase;
        enterNewParamValueToParList(ax, &n, &d->dirCode, shadow(o, SH_PERDIR), 1, parid(o, 30));
        slot = 31;
      } else {
        int32_t w = 0;
        McScaleToDrive(o, o->periodTargetWindow, &w);
        /* From 100 up the period is chosen here and an absolute target is sent. With period 360,
           target 10, axis at 350, base 720 and code 103, targetBase is 1080 and start is 1090. */
        d->targetBase = McPeriodTargetBase(tgt, p, o->periodPos, o->periodBase, w, d->Direction);
        start = d->targetBase + tgt;
        slot = 27;
      }
      put_start(v, &start, code);
      enterNewParamValueToParListForce(ax, &n, v, NULL, 5, parid(o, slot), 1);
    } else if (is_additive(t)) {
      /* During a discrete movement the distance is added to the commanded target, otherwise to the
         actual position. An axis on its way to 100 that gets a distance of 50 therefore ends at
         150, wherever it is at that moment. */
      const int discrete = o->plcState == mcAXIS_DISCRETE || o->plcState == mcAXIS_DISCRETE_SUB;
      const int32_t B = discrete ? o->cmdPeriodBase : o->periodBase, Q = discrete ? o->cmdPeriodPos : o->periodPos;
      const int32_t start = McAdditiveTarget(B, Q, d->distDrv, o->period, &d->targetInPeriod, &d->targetBase);
      put_start(v, &start, code);
      enterNewParamValueToParListForce(ax, &n, v, NULL, 5, parid(o, 22), 1);
    } else {
      put_start(v, &d->velDrv, code);
      enterNewParamValueToParListForce(ax, &n, v, NULL, 5, parid(o, dir ? 21 : 20), 1);
      /* The resolved direction replaces code 2, because state2 and state5 use dirCode as a plain 0
         or 1. */
      d->dirCode = dir;
    }
  }
  return n;
}

static int state1(Ctx* c) {
  BasisMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  const uint16_t t = c->type;
  d->Busy = 1;
  /* A new edge before the hand-over goes back to state 0, so the inputs are checked and scaled
     afresh. */
  if (new_edge(d)) {
    d->state = 0;
    return CONT;
  }
  if (!check(c, CHECK_AXIS_UNCHANGED | CHECK_INIT_DONE | CHECK_CONTROLLER_ON | CHECK_HOMED)) return END;
  MC_OBJ* o = mc_obj_of(ax);
  /* the state code and readiness are read, and a refusal decided, under the record lock */
  if (!lockMcObj(ax)) return END;
  /* Tells fail that the record lock is already held, so that it neither takes it again nor
     releases it. */
  c->locked = 1;
  const uint16_t s = o->plcState;
  int refused = 1, out = CONT;
  if (mc_real_axis(ax) && !o->axisReady) {
    fail(c, s == mcAXIS_ERRORSTOP ? stop_error(t) : ERR_NOT_ALLOWED);
  } else if (s == 1280 || s == 256 || s == 768) {
    /* A stop or disabling that came between the check in state 0 and this call ends the block as
       aborted, not as an error. */
    aborted(c);
    out = END;
  } else if (s == mcAXIS_ERRORSTOP) {
    fail(c, stop_error(t));
  } else if ((t == MC_MOVE_GEAR_OUT && s != 2049) || (t == MC_MOVE_CAM_OUT && s != 2050)) {
    aborted(c);
    out = END;
  } else {
    refused = 0;
  }
  c->locked = 0;
  unlockMcObj(ax);
  if (refused) return out;
  const float f = (float)o->factor;
  float dyn[6] = {0};
  if (t == MC_MOVE_HALT) {
    d->decDrv = McDecelToDrive(ax, d->Deceleration);
  } else if (!is_uncouple(t)) {
    d->velDrv = d->Velocity * f;
    d->accDrv = d->Acceleration * f;
    d->decDrv = d->Deceleration * f;
    dyn[0] = dyn[1] = d->velDrv;
    dyn[2] = dyn[4] = d->accDrv;
    dyn[3] = dyn[5] = d->decDrv;
    if (o->dynamicsSource == 1 || o->dynamicsSource == 2) {
      const unsigned g = o->dynamicsSource == 1 ? NC_AX_LIMITS : NC_AX_BASIS_MOVES;
      /* Each value is replaced on its own, and a positive value keeps priority once it is above
         its threshold. Velocity moves are left out because 0 is a permitted velocity for them. */
      if (!is_velocity(t) && d->velDrv <= 0.5f) {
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
  }
  /* The list lock is taken before the record lock, and each failed step gives back what it holds.
     The state stays 1, so the next call tries the whole sequence again. */
  if (!McParListFree(o)) return END;
  if (!lockMcObjParArray(ax, &d->listTicket)) return END;
  if (!lockMcObj(ax)) {
    unlockMcObjParArray(ax, d->listTicket);
    return END;
  }
  const uint16_t n = fill_list(c, o, dyn);
  const uint16_t r = McParListHandOver(ax, n, o->parList.hdr.tailCount, MC_LIST_MODE_MOVE, MC_ENTRY_SHADOWED,
                                       MC_ACTION_WRITE, t);
  if (r != 0) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, d->listTicket);
    return END;
  }
  /* the command's bookkeeping under the same record lock as its hand-over */
  o->plcStateNext = (is_velocity(t) || is_uncouple(t)) ? 1792 : (t == MC_MOVE_HALT ? 1537 : 1536);
  mc_set_cmd_fb(o, t);
  /* The previous ticket is kept because a rejected list leaves the earlier movement active, and
     state2 needs it to recognise that movement as this instance's own. */
  d->prevTicket = d->ticket;
  d->ticket = McDrawTicket(o, &d->count);
  unlockMcObj(ax);
  d->state = 2;
  return END;
}

static int state2(Ctx* c) {
  BasisMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  const uint16_t t = c->type;
  d->Busy = 1;
  /* Unlike the other waiting states this one does not react to a new edge: the outcome of a list
     already handed over is read first. */
  if (!check(c, CHECK_AXIS_UNCHANGED)) return d->state == 255 ? CONT : END;
  if (!lockMcObj(ax)) return END;
  MC_OBJ* o = mc_obj_of(ax);
  MC_PAR_LIST_HDR* h = &o->parList.hdr;
  int r = END;
  if (list_flag(&h->accepted)) {
    /* State 5 is the normal way on. An absolute move with a period changes it to 3 and keeps the
       list lock, since the target still has to be read back. */
    d->state = 5;
    if (is_absolute(t) && o->period != 0) {
      d->state = 3;
    } else {
      unlockMcObjParArray(ax, d->listTicket);
      if (is_absolute(t)) {
        o->cmdPeriodBase = d->targetBase;
        o->cmdPeriodPos = d->posDrv;
        o->cmdTargetUnits = (float)d->posDrv * o->invFactor;
      } else if (is_additive(t)) {
        o->cmdPeriodBase = d->targetBase;
        o->cmdPeriodPos = d->targetInPeriod;
        o->cmdTargetUnits = (float)d->targetInPeriod * o->invFactor;
      } else if (is_velocity(t)) {
        /* the drive's start took the velocity as the speed of the direction it runs in
         * (dirCode resolved: 0 positive, slot 14; 1 negative, slot 15) */
        float* sh = (float*)(void*)shadow(o, SH_DYN);
        sh[d->dirCode ? 1 : 0] = d->velDrv;
        o->cmdVelocityUnits = (d->dirCode ? -1.0f : 1.0f) * d->velDrv * o->invFactor;
      } else if (t == MC_MOVE_HALT) {
        o->cmdVelocityUnits = 0.0f;
      } else {
        o->cmdVelocityUnits = d->velDrv * o->invFactor;
      }
    }
    const uint16_t s = o->plcState;
    if (s == mcAXIS_ERRORSTOP) {
      /* The list was accepted but the axis is in error stop, so the error is shown and the
         ownership fields are left alone. */
      d->internalError = ERR_DRIVE;
      d->errorFlag = 1;
      d->Busy = 0;
    } else if (s != 1280) {
      o->plcState = (is_velocity(t) || is_uncouple(t)) ? 1792 : (t == MC_MOVE_HALT ? 1537 : 1536);
      o->updateErrorPending = 0;
      /* From here on this instance owns the axis. Ticket, count and type are stored together
         because McOwns is asked with all three. */
      o->activeTicket = d->ticket;
      o->activeCount = d->count;
      o->activeFbId = t;
    }
    /* Velocity moves and uncoupling are supervised in this same call. Position moves and the halt
       wait for the next one before the drive's command and finished flags are looked at. */
    if (!(is_position(t) || t == MC_MOVE_HALT) && d->state == 5) r = CONT;
  } else if (list_flag(&h->rejected)) {
    unlockMcObjParArray(ax, d->listTicket);
    /* A rejected halt is not an error: the block takes the axis as if the list had been accepted
       and lets state5 wait until the drive has no command running. */
    if (t == MC_MOVE_HALT) {
      o->cmdVelocityUnits = 0.0f;
      if (o->plcState != 1280 && o->plcState != mcAXIS_ERRORSTOP) {
        o->plcState = 1537;
        o->activeFbId = MC_MOVE_HALT;
        o->activeTicket = d->ticket;
        o->activeCount = d->count;
      }
      d->state = 5;
    } else {
      /* fail does not mark the earlier movement when entered in state 2, so it is done here, with
         the record lock already held. */
      if (d->prevTicket == o->activeTicket) o->updateErrorPending = 1;
      fail(c, ERR_INPUT);
      r = CONT;
    }
  } else if (list_flag(&h->aborted)) {
    unlockMcObjParArray(ax, d->listTicket);
    aborted(c);
  }
  unlockMcObj(ax);
  return r;
}

static int state3(Ctx* c) {
  BasisMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  d->Busy = 1;
  if (new_edge(d)) {
    /* State2 left the list lock held for the read-back, so a restart has to give it back before
       leaving. */
    unlockMcObjParArray(ax, d->listTicket);
    d->state = 0;
    return CONT;
  }
  if (!check(c, CHECK_AXIS_UNCHANGED)) return d->state == 255 ? CONT : END;
  if (!lockMcObj(ax)) return END;
  MC_OBJ* o = mc_obj_of(ax);
  ax->par_id = parid(o, 32);
  /* The answer word and the buffer are cleared before the request, so state4 cannot take a
     leftover answer for the new one. */
  memset((uint8_t*)ax + NC_AX_SVC_ANSWER, 0, 2);
  memset(o->readBack, 0, sizeof o->readBack);
  ax->par_pointer = o->readBack;
  const uint16_t r = McNcaction(ax, 165, 265, c->type);
  unlockMcObj(ax);
  if (r == 0) d->state = 4;
  return END;
}

static int state4(Ctx* c) {
  BasisMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  d->Busy = 1;
  if (new_edge(d)) {  /* a new start leaves the wait as it leaves state 3 */
    unlockMcObjParArray(ax, d->listTicket);
    d->state = 0;
    return CONT;
  }
  const uint16_t answer = mc_u16(ax, NC_AX_SVC_ANSWER);
  if (answer == 0xFFFFu) {  /* the drive refused the read: no target to supervise */
    unlockMcObjParArray(ax, d->listTicket);
    fail(c, ERR_DRIVE);
    return CONT;
  }
  /* 0 means no answer yet, and an answer carrying another parameter id is not this read, so both
     keep waiting. */
  if (answer == 0 || answer != ax->par_id) return END;
  MC_OBJ* o = mc_obj_of(ax);
  int32_t read;
  memcpy(&read, o->readBack, 4);
  /* Brings the position into the range from 0 to below the period, which matters for code 8: with
     period 360, 730 becomes 10 and -10 becomes 350. */
  int32_t pos = o->period ? d->posDrv % o->period : d->posDrv;
  if (pos < 0) pos += o->period;
  o->cmdPeriodPos = pos;
  /* The base is whatever the drive's target has beyond the position in the period: read 1090 and
     pos 10 give 1080. */
  o->cmdPeriodBase = read - pos;
  o->cmdTargetUnits = (float)pos * o->invFactor;
  unlockMcObjParArray(ax, d->listTicket);
  d->state = 5;
  return CONT;
}

static int state5(Ctx* c) {
  BasisMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  const uint16_t t = c->type;
  d->Busy = 1;
  if (!check(c, CHECK_AXIS_UNCHANGED)) return d->state == 255 ? CONT : END;
  if (new_edge(d)) {
    d->state = 0;
    return CONT;
  }
  if (!lockMcObj(ax)) return END;
  MC_OBJ* o = mc_obj_of(ax);
  int r = END;
  /* Ownership is tested first, so the block never reports the end or the error of a movement that
     has since replaced its own. An uncoupling reports this as an error, the other types as
     CommandAborted. */
  if (!McOwns(o, t, d->ticket, d->count)) {
    if (is_uncouple(t)) {
      d->internalError = mcERR_ABORTED_BY_FB;
      d->errorFlag = 1;
    } else {
      d->CommandAborted = d->abortLatch = 1;
      c->event = MC_EVENT_ABORTED;
    }
    d->Busy = 0;
    d->state = 7;
  } else if (o->plcState == mcAXIS_ERRORSTOP) {
    o->activeFbId = 0;
    d->Busy = 0;
    fail(c, stop_error(t));
    r = CONT;
  } else if (t == MC_MOVE_VELOCITY) {
    /* The tolerance grows with the velocity but is at least 0.5: at 10000 it is 0.5, at 2000000 it
       is 0.952. */
    double w = (double)d->velDrv * 4.76e-7;
    if (w < 0.5) w = 0.5;
    const double v = d->velDrv, m = mc_live_f32(ax, NC_AX_MONITOR_SPEED);
    /* For the negative direction the window is mirrored: velocity 1000 with tolerance 0.5 gives
       -1000.5 to -999.5. */
    const double lo = d->dirCode ? -(v + w) : v - w, hi = d->dirCode ? -(v - w) : v + w;
    if (m >= lo && m <= hi) {
      d->InVelocity = d->inVelLatch = 1;
      d->state = 6;
    } else {
      d->errorFlag = 0;
      d->internalError = 0;
    }
  } else if (is_uncouple(t)) {
    /* Uncoupling is done as soon as the accepted command owns the axis; there is no target to wait
       for. */
    d->Done = d->doneLatch = 1;
    d->Busy = 0;
    o->activeFbId = 0;
    d->state = 7;
  } else if (t == MC_MOVE_HALT) {
    if (drive_cmd(ax) == 0) {
      d->Done = d->doneLatch = 1;
      d->Busy = 0;
      /* The state is changed only if it is still the halt's own 1537, so a state set by something
         else in the meantime survives. */
      if (o->plcState == 1537)
        o->plcState = (mc_live_u8(ax, NC_AX_CONTROLLER_ON) || !mc_real_axis(ax)) ? mcAXIS_STANDSTILL : mcAXIS_DISABLED;
      o->cmdTargetUnits = orv_atomic_acquire_f32(&o->periodPosUnits);
      o->activeFbId = 0;
      d->state = 7;
    }
  } else if (drive_cmd(ax) == 0 && mc_live_u8(ax, NC_AX_MOVE_FINISHED) == 1) {
    d->Done = d->doneLatch = 1;
    d->Busy = 0;
    o->activeFbId = 0;
    const uint16_t s = o->plcState;
    if (s == 1536 || s == 1538 || s == 1792 || s == 1793) o->plcState = mcAXIS_STANDSTILL;
    o->cmdVelocityUnits = 0.0f;
    d->state = 7;
  } else {
    d->errorFlag = 0;
    d->internalError = 0;
  }
  unlockMcObj(ax);
  return r;
}

static int state6(Ctx* c) {
  BasisMoveData* d = c->d;
  ORV10AXIS_typ* ax = c->ax;
  d->Busy = 1;
  if (!check(c, CHECK_AXIS_UNCHANGED)) return d->state == 255 ? CONT : END;
  if (new_edge(d)) {
    d->state = 0;
    return CONT;
  }
  if (!lockMcObj(ax)) return END;
  MC_OBJ* o = mc_obj_of(ax);
  int r = END;
  if (!McOwns(o, c->type, d->ticket, d->count)) {
    d->InVelocity = d->inVelLatch = 0;
    d->errorFlag = 0;
    d->internalError = 0;
    d->CommandAborted = d->abortLatch = 1;
    c->event = MC_EVENT_ABORTED;
    d->Busy = 0;
    d->state = 7;
  } else if (o->plcState == mcAXIS_ERRORSTOP) {
    o->activeFbId = 0;
    d->Busy = 0;
    fail(c, ERR_CONTINUOUS);
    r = CONT;
  } else {
    /* InVelocity follows Execute from now on, while the block stays busy and goes on watching for
       a loss of ownership or an error stop. */
    d->InVelocity = d->inVelLatch = d->Execute;
    d->errorFlag = 0;
    d->internalError = 0;
  }
  unlockMcObj(ax);
  return r;
}

static int state7(Ctx* c) {
  BasisMoveData* d = c->d;
  /* While Execute stays on, the outputs are restored from the latches in each call. If Execute was
     off when the movement ended, the result is visible for that one call and the next call clears
     it. */
  if (d->Execute && !new_edge(d) && !d->startPending) {
    if (c->type == MC_MOVE_VELOCITY) d->InVelocity = d->inVelLatch;
    else d->Done = d->doneLatch;
    d->CommandAborted = d->abortLatch;
    return END;
  }
  d->doneLatch = d->inVelLatch = d->abortLatch = 0;
  d->errorFlag = 0;
  d->internalError = 0;
  d->state = 0;
  return CONT;
}

static int state255(Ctx* c) {
  BasisMoveData* d = c->d;
  d->Done = d->InVelocity = d->Busy = d->CommandAborted = 0;
  uint16_t e = 0;
  /* Releases the list lock with this instance's ticket, but only for an axis that passes the
     validity check, since the call works on that axis's data. */
  if (axisValid(c->ax, d->lastAxis, &e)) unlockMcObjParArray(c->ax, d->listTicket);
  if (d->Execute) return END;
  d->internalError = 0;
  d->errorFlag = 0;
  d->state = 0;
  return CONT;
}

void BasisMove(BasisMoveData* d, uint16_t type) {
  Ctx c = {d, type, d->Axis, 0, 0, 0};
  /* The edge is remembered until state0 takes it, so a start that meets a held record lock is not
     lost even if Execute goes off again meanwhile. */
  if (d->Execute && !d->executeMem) d->startPending = 1;
  /* A new start leaves the supervision at once, before state5 can wait for a lock or report on the
     old movement. */
  if (d->startPending && d->state == 5) d->state = 0;
  if (!d->Execute) d->executeMem = 0;
  /* The outputs are cleared in each call, and the state that runs sets again what still holds; an
     output not renewed there drops. */
  d->Busy = d->CommandAborted = d->Error = 0;
  d->ErrorID = 0;
  if (type == MC_MOVE_VELOCITY) d->InVelocity = 0;
  else d->Done = 0;
  /* Several states can run in one call, for example 0 and then 1. The loop ends on END or an
     unchanged state, and the bound of 16 keeps a cycle of states from holding up the caller. */
  for (int guard = 0; guard < 16; ++guard) {
    const uint8_t s = d->state;
    c.entered = s;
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
      default: r = state255(&c); break;
    }
    if (r == END || d->state == s) break;
  }
  /* Skipped after an abort, so the network check cannot turn a reported abort into an error. */
  if (!d->abortLatch) checkNWStatus(c.ax, c.ax, &d->Busy, &d->errorFlag, &d->internalError, &d->state, NULL);
  if (c.event) {
    uint16_t e = 0;
    /* the owner is the other blocks' too: read under the record lock, 0 while it is held */
    uint16_t owner = 0;
    if (axisValid(c.ax, d->lastAxis, &e) && lockMcObj(c.ax)) {
      owner = mc_obj_of(c.ax)->activeFbId;
      unlockMcObj(c.ax);
    }
    /* The first word holds the block type above the event, the last one the active block's type
       above the error number. */
    writeNetTraceInfo(((uint32_t)type << 16) | c.event, c.ax, d->internalError | (uint32_t)owner << 16);
  }
  /* Copied last, because checkNWStatus gets pointers to both fields and may change them. */
  d->ErrorID = d->internalError;
  d->Error = d->errorFlag;
}

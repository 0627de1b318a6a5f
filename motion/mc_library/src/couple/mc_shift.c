/* The phase and offset shifts of a coupled slave: MC_KV_Phasing (FB id 59) and
 * MC_KV_Offset (58), both run by the engine ShiftFunction, and MC_Phasing (36). The
 * shift is the drive's: a profile generator taken as a drive function-block resource
 * (type 14, the block's FB id as resource id) is connected to the axis's additive master
 * (phase) or additive slave (offset) input and sent its profile and target in parameter
 * lists; the extended blocks feed its target from a variables instance (type 17) unless
 * a ShiftParID is given. Its status and current value are read cyclically.
 * Engine states: 0 idle, 1 create, 6 to 8 cyclic reads, 10 operating, 20 send profile
 * and target, 30 continuous shift, 40 switch off, 50 coupling ended, 60 wait for the
 * function to stop, 150 wait for a list, 255 error. A check error while the function may
 * run is deferred: the function is switched off (40) and the error shown after that.
 * A continuous shift (profile mode 4) still moving on the coupled slave is brought to
 * velocity 0 at its acceleration before the switch-off, whose mode 0 would freeze the
 * drive's output speed in one step (41: the velocity 0, or with a ShiftParID the speed
 * input taken off, ParID 0, and the function's own speed parameter 0.0; 42: until the
 * function reports status 1), the shift reached kept.
 * Beyond the blocks' rules taken literally (each judged sound, see docs/ARCHITECTURE.md):
 * that ramp, a check error in state 1 going to 255 at once, and the shift lock released
 * only while the block holds it (its held flag: an 8-bit ticket alone lets a refused
 * block release the holder's lock once the counter has wrapped to its own ticket). */
#include "orv10/mc/mc_couple.h"
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_command.h"
#include "mc_coupling.h"
#include "mc_cycdata.h"
#include "mc_cycinit.h"
#include "mc_locks.h"
#include "mc_shift_steps.h"
#include "mc_validate.h"
#include "mc_vlx.h"
#include "orv10/mc/mc_errors.h"
#include <math.h>
#include <string.h>

#define ERR_NOT_ALLOWED 29207u
#define ERR_INPUT       29217u
#define SLOT_ADD_MASTER 44u
#define SLOT_ADD_SLAVE  45u
#define SLOT_SLAVE_POS  93u

enum { CONT = 0, END = 1 };

static uint16_t parid(const MC_OBJ* o, unsigned slot) { return o->pParIdTab ? o->pParIdTab[slot] : 0; }
static uint8_t list_flag(const uint8_t* b) { return __atomic_load_n(b, __ATOMIC_ACQUIRE); }
static int coupled(uint16_t s) { return s >= 2049u && s <= 2051u; }
/* A direct entry (no shadow copy) of `len` bytes. */
static void put(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par, const void* v, uint8_t len) {
  enterNewParamValueToParListForce(ax, n, v, NULL, len, par, 1);
}
static void put_u16(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par, uint16_t v) { put(ax, n, par, &v, 2); }
static void put_i32(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par, int32_t v) { put(ax, n, par, &v, 4); }
static void put_f32(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par, float v) { put(ax, n, par, &v, 4); }
/* The cyclic image's values (the cyclic-data hook writes the image; a value is read whole). */
static uint8_t img_u8(const MC_MOD* m, int16_t pos) { return mc_cyc_image_u8(m, pos); }
static int32_t img_i32(const MC_MOD* m, int16_t pos) { return mc_cyc_image_i32(m, pos); }
/* User units to drive units, rounded half away from zero, truncated to 32 bits. */
static int32_t scale_round(float x, float f, float r) {
  const float v = (x > 0.0f ? x + r : x - r) * f;
  if (!(v > -2147483648.0f && v < 2147483648.0f)) return v > 0.0f ? INT32_MAX : INT32_MIN;
  return (int32_t)v;
}
static int32_t trunc_i32(float v) {
  if (!(v > -2147483648.0f && v < 2147483648.0f)) return v > 0.0f ? INT32_MAX : 0;
  return (int32_t)v;
}
/* The input check of the shift blocks' REALs (the start and each StartShift): each
 * finite, the shift inside the drive's 32 bits once scaled with `factor`. */
/* The REAL inputs finite and the shift within 32 bits at the unit factor: at the start
 * the slave's, once the coupling is known the one the shift is sent in (the master's for
 * a phase shift, 1 with a master ParID, the slave's for an offset). */
static int reals_ok(const MC_KV_Phasing_typ* b, double unit) {
  int32_t v;
  if (McRealsFinite(5, (double)b->Velocity, (double)b->Acceleration, (double)b->StartPosition,
                    (double)b->ReferenceVelocity, (double)b->PhaseShift))
    return 0;
  return !(unit > 0.0) || !McRealFitsI32(((b->PhaseShift > 0.0f ? (double)b->PhaseShift : -(double)b->PhaseShift) + (double)b->rounding) * unit,
                                        &v);
}
static int master_valid(const ORV10AXIS_typ* m) {
  uint16_t e = 0;
  return m && axisValid(m, NULL, &e);
}

/* ======================= ShiftFunction (MC_KV_Phasing, MC_KV_Offset) ======================= */

typedef struct Ctx {
  MC_KV_Phasing_typ* b;
  uint16_t fb;
  uint16_t event;
} Ctx;

static McShiftKind* kind_of(const Ctx* c) { return mc_shift_kind(mc_obj_of(c->b->lastSlave), c->fb); }
static int is_phase(const Ctx* c) { return c->fb == mcFB_KV_PHASING; }
static uint16_t additive_par(const Ctx* c, const MC_OBJ* o) {
  return parid(o, is_phase(c) ? SLOT_ADD_MASTER : SLOT_ADD_SLAVE);
}
static uint16_t accepted_mode(const MC_KV_Phasing_typ* b, int phase) {
  return phase ? b->profileMode : (uint16_t)(b->profileMode | b->profileHigh);
}

static int fail(Ctx* c, uint16_t number) {
  if (c->b->state != 255) McShiftReleaseIn(c->b->lastSlave, c->b->state, c->b->listTicket, c->b->cycTicket);
  c->b->internalError = number;
  c->b->errorLatch = 1;
  c->b->state = 255;
  c->event = MC_EVENT_ERROR;
  return CONT;
}
/* An error while the function may run: kept, the function switched off first. */
static int defer(Ctx* c, uint16_t number) {
  MC_KV_Phasing_typ* b = c->b;
  if (!b->deferredError) {
    b->deferredError = number;
    b->stateAfterList = 255;
    b->state = 40;
  }
  return CONT;
}

/* An error found while a list travels (state 150): kept, the first one only. A list that
 * is itself the switch-off (0), or the ramp before it (42), runs on and the error is
 * shown after it (255 instead of 0); after any other list the function is switched off
 * first (state150). */
static void keep_after_list(MC_KV_Phasing_typ* b, uint16_t number) {
  if (b->deferredError) return;
  b->deferredError = number;
  if (b->stateAfterList == 0) b->stateAfterList = 255;
}
/* 1 while the list in flight is one after which a kept error still needs the switch-off. */
static int off_after_list(const MC_KV_Phasing_typ* b) {
  return b->deferredError && b->stateAfterList != 255 && b->stateAfterList != 42;
}

/* The admissibility of states 1 to 150: 1 go on, 0 the call ends, -1 the state changed. */
static int admissible(Ctx* c) {
  MC_KV_Phasing_typ* b = c->b;
  CheckFunctSingleData k;
  memset(&k, 0, sizeof k);
  k.Axis = b->lastSlave;
  k.LastAxis = b->Slave;
  k.Input[0][0] = b->shiftParID;
  k.Input[0][1] = b->ShiftParID;
  k.Input[1][0] = accepted_mode(b, is_phase(c));
  k.Input[1][1] = b->ProfileMode;
  k.Input[2][0] = b->shiftMode;
  k.Input[2][1] = b->ShiftMode;
  k.Flags = CHECK_AXIS_UNCHANGED | CHECK_INPUT1_UNCHANGED | CHECK_INPUT2_UNCHANGED | CHECK_INPUT3_UNCHANGED;
  if (b->state == 1) k.Flags |= CHECK_INIT_DONE;
  if (!CheckFunctSingle(&k)) return 0;
  if (!k.ErrorID) return 1;
  if (b->state == 1) {  /* nothing runs on the drive yet */
    fail(c, k.ErrorID);
    return -1;
  }
  if (b->state == 150) {
    /* a list in flight holds the list lock: its outcome is read first (state 150), and
     * the switch-off follows it (keep_after_list) */
    keep_after_list(b, k.ErrorID);
    return 1;
  }
  const uint8_t before = b->state;
  defer(c, k.ErrorID);
  return b->state == before ? 1 : -1;
}

/* The unit factor and rounding of the shift (state 10): 0, or 29217 for an invalid
 * coupling master. The coupling record is read under the slave's record lock. */
static uint16_t shift_units(Ctx* c, MC_OBJ* o) {
  MC_KV_Phasing_typ* b = c->b;
  if (b->shiftParID) {
    b->unitFactor = 1.0f;
    b->rounding = 0.5f;
    return 0;
  }
  if (!is_phase(c)) {
    b->unitFactor = (float)o->factor;
    b->rounding = o->halfInvFactor;
    return 0;
  }
  const McCouplingMaster* cm = mc_coupling_master(o);
  if (cm->parId) {
    b->unitFactor = 1.0f;
    b->rounding = 0.5f;
    return 0;
  }
  if (!master_valid(cm->axis)) return ERR_INPUT;
  const MC_OBJ* mo = mc_obj_of(cm->axis);
  b->unitFactor = (float)mo->factor;
  b->rounding = mo->halfInvFactor;
  return 0;
}

static int state0(Ctx* c) {
  MC_KV_Phasing_typ* b = c->b;
  b->startLatch = b->continuousLatch = b->doneLatch = b->startedLatch = b->startPending = 0;
  b->validLatch = 0;
  b->internalError = b->deferredError = 0;
  b->errorLatch = 0;
  b->shiftParID = 0;
  b->rememberedState = 0;
  b->phase = 0;
  if (!b->Enable) {
    b->busyLatch = 0;
    return END;
  }
  uint16_t e = 0;
  if (!axisValid(b->Slave, b->lastSlave, &e)) return fail(c, e);
  b->lastSlave = b->Slave;
  const ORV10AXIS_typ* ax = b->Slave;
  const uint16_t d = initDone(ax);
  if (d == 0) {
    b->busyLatch = 1;
    return END;
  }
  if (d != 1) return fail(c, d);
  if (b->ShiftMode > 3u || !reals_ok(b, (double)mc_obj_of(ax)->factor)) return fail(c, ERR_INPUT);
  if (!lockMcObj(ax)) return END;
  if (!lockShiftFB(ax, &b->shiftTicket, &b->shiftHeld, c->fb)) {
    unlockMcObj(ax);
    return fail(c, is_phase(c) ? mcERR_PHASE_SHIFT_BUSY : mcERR_OFFSET_SHIFT_BUSY);
  }
  MC_OBJ* o = mc_obj_of(ax);
  McShiftKind* k = kind_of(c);
  const uint16_t mode = (b->ShiftParID && (b->ProfileMode & 0xFFu) != 4u) ? 2u : b->ShiftMode;
  __atomic_store_n(&k->mode, mode, __ATOMIC_RELAXED);
  if (!coupled(o->plcState)) k->uncoupled = 1;
  unlockMcObj(ax);
  const uint16_t pm = b->ProfileMode;
  const uint16_t low = pm & 0xFFu, high = pm & 0xFF00u;
  int ok;
  if (is_phase(c)) {
    ok = pm >= 1u && pm <= 4u;
  } else {
    ok = (high == 0u && low >= 1u && low <= 4u) || (high == 256u && (low == 2u || low == 3u));
  }
  if (!ok) return fail(c, ERR_INPUT);
  b->profileMode = low;
  b->profileHigh = is_phase(c) ? 256u : high;
  b->shiftMode = b->ShiftMode;
  b->shiftParID = b->ShiftParID;
  b->refVelocity = b->ReferenceVelocity;
  b->velocity = b->Velocity;
  b->acceleration = b->Acceleration;
  b->startPosDrv = trunc_i32(b->StartPosition);
  b->busyLatch = 1;
  b->state = 1;
  return CONT;
}

static int state1(Ctx* c) {
  MC_KV_Phasing_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  ORV10AXIS_typ* ax = b->lastSlave;
  if (!b->Enable) {
    unlockShiftFB(ax, b->shiftTicket, &b->shiftHeld, c->fb);
    b->state = 0;
    return CONT;
  }
  MC_OBJ* o = mc_obj_of(ax);
  if (!McParListFree(o)) return END;
  if (!lockMcObjParArray(ax, &b->listTicket)) return END;
  if (!lockMcObj(ax)) {
    unlockMcObjParArray(ax, b->listTicket);
    return END;
  }
  if (!lockMcModVlx(ax)) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, b->listTicket);
    return END;
  }
  uint16_t n = 0, m = 0;
  uint16_t r = VlxFindAlloc(NULL, ax, (uint8_t)c->fb, MC_SHIFT_VLX_TYPE, 1, &n);
  if (r == 0 && !b->shiftParID) r = VlxFindAlloc(NULL, ax, (uint8_t)c->fb, MC_SHIFT_REG_TYPE, 1, &m);
  unlockMcModVlx(ax);
  if (r != 0) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, b->listTicket);
    return fail(c, r);
  }
  b->functionSlot = n;
  b->registerSlot = m;
  uint16_t i = 0;
  put_u16(ax, &i, MC_PARID_CREATE_FB, mc_shift_fn_par(n, 0));
  put_u16(ax, &i, mc_shift_fn_par(n, 0), 0);
  if (b->shiftParID) {
    put_u16(ax, &i, mc_shift_fn_par(n, b->profileMode == 4u ? 13 : 11), b->shiftParID);
  } else {
    put_u16(ax, &i, MC_PARID_CREATE_FB, mc_shift_reg_par(m, 0));
    put_u16(ax, &i, mc_shift_fn_par(n, 11), mc_shift_reg_par(m, 0));
    put_u16(ax, &i, mc_shift_fn_par(n, 13), mc_shift_reg_par(m, 4));
  }
  const uint16_t out = mc_shift_fn_par(n, 2);
  enterNewParamValueToParList(ax, &i, &out, &kind_of(c)->parIdShadow, 2, additive_par(c, o));
  if (McParListHandOver(ax, i, 0, MC_LIST_MODE_PAR, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, c->fb) != 0) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, b->listTicket);
    return END;
  }
  unlockMcObj(ax);
  b->stateAfterList = 6;
  b->state = 150;
  return END;
}

static int state150(Ctx* c) {
  MC_KV_Phasing_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  McShiftOutcome w = MC_SHIFT_OUTCOME_OF(b);
  uint16_t kept_back = 0;
  const int off_next = off_after_list(b);
  /* the ramp runs, or the switch-off is still to come: the error kept on */
  if (b->stateAfterList == 42 || off_next) w.deferredError = &kept_back;
  switch (McShiftListOutcome(b->lastSlave, &w, c->fb)) {
    case MC_SHIFT_LIST_ACCEPTED:
      if (off_next) {
        b->stateAfterList = 255;
        b->state = 40;
        return CONT;
      }
      if (b->deferredError && b->state == 255) c->event = MC_EVENT_ERROR;
      return END;
    case MC_SHIFT_LIST_REFUSED:
      if (b->stateAfterList == 42) {
        /* the ramp did not go through: switched off at once */
        if (!b->deferredError) b->deferredError = ERR_INPUT;
        b->validLatch = 0;
        b->stateAfterList = 255;
        b->state = 40;
      } else if (b->stateAfterList == 0 || b->stateAfterList == 255) {
        /* the switch-off list itself did not go through: the error is shown at once */
        fail(c, b->deferredError ? b->deferredError : ERR_INPUT);
      } else {
        /* the first error kept: one found while the list travelled, else the refusal */
        if (!b->deferredError) b->deferredError = ERR_INPUT;
        b->stateAfterList = 255;
        b->state = 40;
      }
      return CONT;
    default: return END;
  }
}

static int state_cyc(Ctx* c) {
  MC_KV_Phasing_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  const McShiftRead r = MC_SHIFT_READ_OF(b);
  uint16_t err = 0;
  switch (McShiftReadState(&r, b->shiftTicket, &b->shiftHeld, c->fb, c->fb, &err)) {
    case MC_SHIFT_READ_DONE: b->state = 10; return CONT;
    case MC_SHIFT_READ_FAILED: return fail(c, err);
    case MC_SHIFT_READ_OFF: b->state = 0; return CONT;
    default: return END;
  }
}

/* Step 6 of state 10: a new target from StartShift (without ShiftParID). */
static int new_target(Ctx* c, MC_OBJ* o) {
  MC_KV_Phasing_typ* b = c->b;
  if (!b->shiftParID && !reals_ok(b, (double)b->unitFactor)) return defer(c, ERR_INPUT);
  b->doneLatch = 0;
  b->startLatch = b->startPending = 1;
  const int32_t s = scale_round(b->PhaseShift, b->unitFactor, b->rounding);
  b->target = (b->shiftMode & 1u) ? (int32_t)((uint32_t)b->target + (uint32_t)s) : s;
  float f = b->unitFactor, r = b->rounding;
  if (b->profileHigh == 256u) {
    const McCouplingMaster* cm = mc_coupling_master(o);
    if (cm->parId) {
      f = 1.0f;
      r = 0.5f;
    } else if (master_valid(cm->axis)) {
      f = (float)mc_obj_of(cm->axis)->factor;
      r = mc_obj_of(cm->axis)->halfInvFactor;
    } else {
      return defer(c, ERR_INPUT);
    }
  }
  b->refVelocity = b->ReferenceVelocity * f;
  b->startPosDrv = trunc_i32((r + b->StartPosition) * f);
  b->stateAfterList = 10;
  b->state = 20;
  return CONT;
}

static int state10(Ctx* c) {
  MC_KV_Phasing_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  ORV10AXIS_typ* ax = b->lastSlave;
  MC_OBJ* o = mc_obj_of(ax);
  if (!b->Enable) {
    b->stateAfterList = 0;
    if (!b->StartShift) b->startLatch = 0;
    b->state = 40;
    return CONT;
  }
  /* the state code and the coupling record are read under the record lock */
  if (!lockMcObj(ax)) return END;
  const uint16_t s = o->plcState;
  if (coupled(s)) {
    b->rememberedState = s;
    const uint16_t e = shift_units(c, o);
    unlockMcObj(ax);
    if (e) return defer(c, e);
    const MC_MOD* mm = o->pMcMod;
    const uint8_t status = img_u8(mm, b->statusImgPos);
    if (status == 0 && b->phase == 0) {
      b->stateAfterList = 10;
      b->state = 20;
      return CONT;
    }
    b->validLatch = 1;
    if (status == 1 && b->phase == 2) {
      if (b->shiftParID || b->profileMode == 4u || img_i32(mm, b->valueImgPos) == b->target) {
        b->doneLatch = 1;
        b->phase = 1;
        return END;
      }
    } else if (status == 2) {
      b->phase = 2;
      if (b->shiftParID) b->doneLatch = 0;
    }
    b->velocity = b->Velocity;
    b->acceleration = b->Acceleration;
    const int edge = b->StartShift && !b->startLatch;
    if (b->shiftParID) {
      if (edge) {
        b->startLatch = b->startPending = 1;
        b->stateAfterList = 10;
        b->state = 20;
        return CONT;
      }
    } else if (edge && b->profileMode <= 3u) {
      if (!lockMcObj(ax)) return END;
      const int r = new_target(c, o);
      unlockMcObj(ax);
      return r;
    } else if (b->profileMode == 4u && b->StartContinuous && !b->continuousLatch) {
      b->continuousLatch = 1;
      b->doneLatch = 0;
      b->stateAfterList = 30;
      b->state = 20;
      return CONT;
    }
    if (!b->StartShift) b->startLatch = b->startedLatch = 0;
    if (!b->StartContinuous) b->continuousLatch = 0;
    return END;
  }
  unlockMcObj(ax);
  b->validLatch = b->doneLatch = 0;
  b->unitFactor = 1.0f;
  b->rounding = 0.5f;
  b->startLatch = b->StartShift;           /* edges while uncoupled are absorbed */
  b->continuousLatch = b->StartContinuous;
  if (s > 2051u) return END;
  if (b->rememberedState > 2048u) {
    b->rememberedState = 0;
    b->stateAfterList = 60;
    b->state = 50;
    return CONT;
  }
  return END;
}

/* The default reference velocity of profile modes 2 and 3: 0, or 29280. */
static uint16_t default_ref_velocity(Ctx* c, MC_OBJ* o, float* v) {
  MC_KV_Phasing_typ* b = c->b;
  if (b->profileHigh == 256u) {
    const McCouplingMaster* cm = mc_coupling_master(o);
    if (cm->parId) {
      *v = cm->velocity;
      return 0;
    }
    if (!master_valid(cm->axis)) return mcERR_NO_MASTER_AXIS;
    *v = fmaxf(0.5f, fabsf(mc_f32(cm->axis, NC_AX_SPEED)));
    return 0;
  }
  *v = fmaxf(0.5f, fabsf(mc_f32(b->lastSlave, NC_AX_SPEED)));
  return 0;
}

/* The master position ParID of profile modes 2 and 3: 0, or 29217. */
static uint16_t master_pos_par(Ctx* c, MC_OBJ* o, uint16_t* par) {
  MC_KV_Phasing_typ* b = c->b;
  *par = 0;
  if (b->profileMode != 2u && b->profileMode != 3u) return 0;
  if (b->profileHigh != 256u) {
    *par = parid(o, SLOT_SLAVE_POS);
    return 0;
  }
  const McCouplingMaster* cm = mc_coupling_master(o);
  if (cm->parId && cm->axis == b->lastSlave) {
    *par = cm->parId;
    return 0;
  }
  if (!master_valid(cm->axis)) return ERR_INPUT;
  *par = cm->posParId;
  return 0;
}

static int state20(Ctx* c) {
  MC_KV_Phasing_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  ORV10AXIS_typ* ax = b->lastSlave;
  MC_OBJ* o = mc_obj_of(ax);
  if (!McParListFree(o)) return END;
  if (!lockMcObjParArray(ax, &b->listTicket)) return END;
  if (!lockMcObj(ax)) {
    unlockMcObjParArray(ax, b->listTicket);
    return END;
  }
  const uint16_t n = b->functionSlot, m = b->registerSlot;
  const int first = img_u8(o->pMcMod, b->statusImgPos) == 0 && b->phase == 0;
  float ref = b->refVelocity;
  uint16_t pos_par = 0, e = 0;
  /* 0.5 or less selects the default, on the input as on its scaled value */
  if ((b->profileMode == 2u || b->profileMode == 3u) && (!(b->ReferenceVelocity > 0.5f) || !(ref > 0.5f)))
    e = default_ref_velocity(c, o, &ref);
  if (!e && first) e = master_pos_par(c, o, &pos_par);
  if (e) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, b->listTicket);
    return defer(c, e);
  }
  const float f = (float)o->factor;
  uint16_t i = 0;
  if (b->profileMode == 2u || b->profileMode == 3u) put_f32(ax, &i, mc_shift_fn_par(n, 7), ref);
  put_f32(ax, &i, mc_shift_fn_par(n, 9), b->acceleration * f);
  put_f32(ax, &i, mc_shift_fn_par(n, 8), fabsf(b->velocity) * f);
  const uint16_t out = mc_shift_fn_par(n, 2);
  enterNewParamValueToParList(ax, &i, &out, &kind_of(c)->parIdShadow, 2, additive_par(c, o));
  if (b->profileMode == 3u && (b->startLatch || b->shiftParID)) put_i32(ax, &i, mc_shift_fn_par(n, 10), b->startPosDrv);
  if (!b->shiftParID) {
    if (b->startLatch && b->phase > 0) {
      b->phase = 2;
      put_i32(ax, &i, mc_shift_reg_par(m, 0), b->target);
    }
    if (b->continuousLatch && b->phase > 0) {
      b->phase = 2;
      put_f32(ax, &i, mc_shift_reg_par(m, 4), b->velocity * f);
    }
  }
  if (first) {
    b->phase = 1;
    if (!b->shiftParID && b->profileMode != 4u) {
      McShiftKind* k = kind_of(c);
      int32_t initial = img_i32(o->pMcMod, b->valueImgPos);
      if (k->reset == 1) {
        initial = 0;
        k->reset = 0;
      }
      put_i32(ax, &i, mc_shift_reg_par(m, 0), initial);
      b->target = initial;
    }
    put_u16(ax, &i, mc_shift_fn_par(n, 6), pos_par);
    put_u16(ax, &i, mc_shift_fn_par(n, 0), b->profileMode);
  }
  if (McParListHandOver(ax, i, 1, MC_LIST_MODE_PAR, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, c->fb) != 0) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, b->listTicket);
    return END;
  }
  unlockMcObj(ax);
  b->state = 150;
  return END;
}

/* Hands over a plain list built by `fill` under the list and record locks (the shared
 * step of mc_shift_steps.h): END in every case (state 150 on acceptance). */
typedef void (*PlainFill)(Ctx*, uint16_t*);
typedef struct Plain {
  Ctx* c;
  PlainFill fill;
} Plain;
static void plain_fill(void* p, const ORV10AXIS_typ* ax, uint16_t* i) {
  (void)ax;
  Plain* q = (Plain*)p;
  q->fill(q->c, i);
}
static int send_plain(Ctx* c, uint16_t tail, PlainFill fill) {
  Plain p = {c, fill};
  if (McShiftSend(c->b->lastSlave, &c->b->listTicket, tail, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, c->fb, plain_fill, &p))
    c->b->state = 150;
  return END;
}

static void fill_continuous_end(Ctx* c, uint16_t* i) {
  put_f32(c->b->lastSlave, i, mc_shift_reg_par(c->b->registerSlot, 4), 0.0f);
}
static void fill_off(Ctx* c, uint16_t* i) {
  MC_KV_Phasing_typ* b = c->b;
  put_u16(b->lastSlave, i, mc_shift_fn_par(b->functionSlot, 0), 0);
  if (b->profileMode == 4u && !b->shiftParID) put_f32(b->lastSlave, i, mc_shift_reg_par(b->registerSlot, 4), 0.0f);
}
static void fill_uncoupled(Ctx* c, uint16_t* i) {
  MC_KV_Phasing_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastSlave;
  put_u16(ax, i, mc_shift_fn_par(b->functionSlot, 0), 0);
  if (b->shiftParID) return;
  if (b->profileMode != 4u && b->shiftMode <= 1u) {
    b->target = 0;
    put_i32(ax, i, mc_shift_fn_par(b->functionSlot, 1), 0);
    put_i32(ax, i, mc_shift_reg_par(b->registerSlot, 0), 0);
  } else if (b->profileMode == 4u) {
    put_f32(ax, i, mc_shift_reg_par(b->registerSlot, 4), 0.0f);
  }
}

static int state30(Ctx* c) {
  MC_KV_Phasing_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  if (!b->Enable) {
    b->stateAfterList = 0;
    b->state = 40;
    return CONT;
  }
  ORV10AXIS_typ* ax = b->lastSlave;
  if (!lockMcObj(ax)) return END;
  const uint16_t s = mc_obj_of(ax)->plcState;
  unlockMcObj(ax);
  if (!coupled(s)) {
    b->validLatch = b->doneLatch = 0;
    if (s <= 2051u && b->rememberedState > 2048u) {
      b->rememberedState = 0;
      b->stateAfterList = 60;
      b->state = 50;
      return CONT;
    }
    return END;
  }
  if (b->StartContinuous) return END;
  b->continuousLatch = 0;
  b->stateAfterList = 10;
  return send_plain(c, 1, fill_continuous_end);
}

/* The continuous shift's velocity down to 0 at the function's acceleration. */
static void fill_ramp(Ctx* c, uint16_t* i) {
  MC_KV_Phasing_typ* b = c->b;
  if (!b->shiftParID) {
    put_f32(b->lastSlave, i, mc_shift_reg_par(b->registerSlot, 4), 0.0f);
    return;
  }
  put_u16(b->lastSlave, i, mc_shift_fn_par(b->functionSlot, 13), 0);  /* its own speed from now on */
  put_f32(b->lastSlave, i, mc_shift_fn_par(b->functionSlot, 12), 0.0f);
}

static int state41(Ctx* c) {
  MC_KV_Phasing_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  b->stateAfterList = 42;
  return send_plain(c, 1, fill_ramp);
}

static int state42(Ctx* c) {
  MC_KV_Phasing_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  if (img_u8(mc_obj_of(b->lastSlave)->pMcMod, b->statusImgPos) > 1u) return END;
  b->validLatch = 0;  /* at rest: switched off at once */
  b->stateAfterList = b->deferredError ? 255 : 0;
  b->state = 40;
  return CONT;
}

static int state40(Ctx* c) {
  MC_KV_Phasing_typ* b = c->b;
  if (b->profileMode == 4u && b->validLatch &&
      img_u8(mc_obj_of(b->lastSlave)->pMcMod, b->statusImgPos) >= 2u) {
    b->state = 41;  /* the continuous shift still moves on the coupled slave */
    return CONT;
  }
  b->validLatch = b->errorLatch = b->doneLatch = b->startedLatch = 0;
  b->internalError = 0;
  b->ActualShift = 0.0f;
  return send_plain(c, 1, fill_off);
}

static int state50(Ctx* c) {
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  return send_plain(c, 0, fill_uncoupled);
}

static int state60(Ctx* c) {
  MC_KV_Phasing_typ* b = c->b;
  if (img_u8(mc_obj_of(b->lastSlave)->pMcMod, b->statusImgPos) != 0) return END;
  b->phase = 0;
  b->state = 10;
  return CONT;
}

static int state255(Ctx* c) {
  MC_KV_Phasing_typ* b = c->b;
  b->phase = 0;
  McShiftRelease(b->lastSlave, b->shiftTicket, &b->shiftHeld, c->fb);
  if (b->Enable) return END;
  b->internalError = b->deferredError = 0;
  b->errorLatch = 0;
  if (!b->StartShift) b->startLatch = 0;
  b->state = 0;
  return CONT;
}

static int shift_state(Ctx* c) {
  switch (c->b->state) {
    case 0: return state0(c);
    case 1: return state1(c);
    case 6:
    case 7:
    case 8: return state_cyc(c);
    case 10: return state10(c);
    case 20: return state20(c);
    case 30: return state30(c);
    case 40: return state40(c);
    case 41: return state41(c);
    case 42: return state42(c);
    case 50: return state50(c);
    case 60: return state60(c);
    case 150: return state150(c);
    case 255: return state255(c);
    default: c->b->state = 0; return CONT;
  }
}

static void ShiftFunction(MC_KV_Phasing_typ* b, uint16_t fb) {
  if (b->lastSlave) {
    const uint8_t from = b->state;
    checkNWStatus(b->lastSlave, b->lastSlave, &b->busyLatch, &b->errorLatch, &b->internalError, &b->state, NULL);
    if (from != 255 && b->state == 255) McShiftReleaseIn(b->lastSlave, from, b->listTicket, b->cycTicket);
  }
  b->Valid = b->Busy = b->Error = b->ShiftDone = b->ShiftStarted = 0;
  b->ErrorID = 0;
  b->ActualShift = 0.0f;
  Ctx c = {b, fb, 0};
  const uint8_t entered = b->state;
  for (int guard = 0; guard < 16; ++guard) {
    const uint8_t before = b->state;
    if (shift_state(&c) == END || b->state == before) break;
  }
  if (b->state == 255 && entered != 255 && !c.event) c.event = MC_EVENT_ERROR;
  if (c.event) writeNetTraceInfo(((uint32_t)fb << 16) | c.event, b->lastSlave, b->internalError);
  if (b->internalError) {
    b->Error = 1;
    b->ErrorID = b->internalError;
    b->validLatch = b->busyLatch = b->doneLatch = b->startedLatch = 0;
    return;
  }
  b->Valid = b->validLatch;
  b->Busy = b->busyLatch;
  b->Error = b->errorLatch;
  b->ShiftDone = b->doneLatch;
  b->ShiftStarted = b->startedLatch;
  if (b->Valid && b->unitFactor != 0.0f)
    b->ActualShift = (float)img_i32(mc_obj_of(b->lastSlave)->pMcMod, b->valueImgPos) / b->unitFactor;
}

void MC_KV_Phasing(MC_KV_Phasing_typ* b) {
  if (!b->Enable && !b->Busy && !b->Error && !b->busyLatch && !b->errorLatch) return;
  ShiftFunction(b, mcFB_KV_PHASING);
}

void MC_KV_Offset(MC_KV_Offset_typ* b) {
  if (!b->Enable && !b->Busy && !b->Error && !b->busyLatch && !b->errorLatch) return;
  ShiftFunction(b, mcFB_KV_OFFSET);
}

/* ======================= MC_Phasing ======================= */

typedef struct PCtx {
  MC_Phasing_typ* b;
  uint16_t event;
} PCtx;

/* The list lock is held only while the block's list travels (state 2): the step that
 * leaves that state for the error state (a check error, a lost network) gives it back,
 * once; the error state releases nothing by the stored ticket, which is stale there. */
static void prelease_held(MC_Phasing_typ* b, uint8_t from) {
  uint16_t e = 0;
  if (from == 2 && b->lastSlave && axisValid(b->lastSlave, NULL, &e)) unlockMcObjParArray(b->lastSlave, b->listTicket);
}

static int pfail(PCtx* c, uint16_t number) {
  if (c->b->state != 255) prelease_held(c->b, c->b->state);
  c->b->internalError = number;
  c->b->errorLatch = 1;
  c->b->state = 255;
  c->event = MC_EVENT_ERROR;
  return CONT;
}

/* The master and slave unchanged (and, with `init`, initialised): 1 go on, 0 the call
 * ends, -1 the block went into its error state. */
static int pcheck(PCtx* c, int init) {
  MC_Phasing_typ* b = c->b;
  CheckFunctMultiData k;
  memset(&k, 0, sizeof k);
  k.Slave = b->lastSlave;
  k.LastSlave = b->Slave;
  k.Master = b->lastMaster;
  k.LastMaster = b->Master;
  k.Flags = CHECK_MASTER_UNCHANGED | CHECK_SLAVE_UNCHANGED;
  if (init) k.Flags |= CHECK_MASTER_INIT_DONE | CHECK_SLAVE_INIT_DONE;
  if (!CheckFunctMulti(&k)) return 0;
  if (k.ErrorID) {
    pfail(c, k.ErrorID);
    return -1;
  }
  return 1;
}

static int pstate(PCtx* c) {
  MC_Phasing_typ* b = c->b;
  switch (b->state) {
    case 0: {
      if (!b->Execute) return END;
      b->executeMem = 1;
      uint16_t e = 0;
      if (!axisValid(b->Slave, b->lastSlave, &e)) return pfail(c, e);
      b->lastSlave = b->Slave;
      if (!axisValid(b->Master, b->lastMaster, &e)) return pfail(c, e);
      b->lastMaster = b->Master;
      {
        /* the input check: the shift a 32-bit drive distance, the dynamics finite */
        const MC_OBJ* m = mc_obj_of(b->Master);
        int32_t v;
        if (McRealsFinite(2, (double)b->Velocity, (double)b->Acceleration) ||
            McRealFitsI32((double)b->PhaseShift * (double)m->factor, &v))
          return pfail(c, ERR_INPUT);
      }
      if (!lockMcObj(b->Slave)) return END;
      const int got = lockShiftFB(b->Slave, &b->shiftTicket, &b->shiftHeld, mcFB_PHASING);
      unlockMcObj(b->Slave);
      if (!got) return pfail(c, mcERR_PHASE_SHIFT_BUSY);
      const MC_OBJ* mo = mc_obj_of(b->Master);
      b->target = scale_round(b->PhaseShift, (float)mo->factor, mo->halfInvFactor);
      b->velDrv = b->Velocity * (float)mo->factor;
      b->accDrv = b->Acceleration * (float)mo->factor;
      b->internalError = 0;
      b->state = 1;
      return CONT;
    }
    case 1: {
      b->Busy = 1;
      const int a = pcheck(c, 1);
      if (a <= 0) return a == 0 ? END : CONT;
      ORV10AXIS_typ* ax = b->lastSlave;
      MC_OBJ* o = mc_obj_of(ax);
      if (!lockMcObj(ax)) return END;
      const uint16_t s = o->plcState;
      unlockMcObj(ax);
      if (s != 2049u && s != 2050u) return pfail(c, ERR_NOT_ALLOWED);
      if (!McParListFree(o)) return END;
      if (!lockMcObjParArray(ax, &b->listTicket)) return END;
      if (!lockMcObj(ax)) {
        unlockMcObjParArray(ax, b->listTicket);
        return END;
      }
      if (!lockMcModVlx(ax)) {
        unlockMcObj(ax);
        unlockMcObjParArray(ax, b->listTicket);
        return END;
      }
      uint16_t n = 0;
      const uint16_t r = VlxFindAlloc(NULL, ax, mcFB_PHASING, MC_SHIFT_VLX_TYPE, 1, &n);
      unlockMcModVlx(ax);
      if (r != 0) {
        unlockMcObj(ax);
        unlockMcObjParArray(ax, b->listTicket);
        return pfail(c, r);
      }
      b->functionSlot = n;
      uint16_t i = 0;
      put_u16(ax, &i, MC_PARID_CREATE_FB, mc_shift_fn_par(n, 0));
      put_u16(ax, &i, mc_shift_fn_par(n, 0), 1);
      const int16_t key = (int16_t)mc_shift_fn_par(n, 5);
      uint8_t index = 0, existed = 0, cyc_ticket = 0;
      if (!lockCyclData(ax, &cyc_ticket)) {
        unlockMcObj(ax);
        unlockMcObjParArray(ax, b->listTicket);
        return END;
      }
      const uint16_t ca = CyclicReadAlloc(ax, key, 1, NULL, &b->statusImgPos, &b->statusArea, &index, &existed, 0);
      unlockCyclData(ax, cyc_ticket);
      if (ca != 0) {
        unlockMcObj(ax);
        unlockMcObjParArray(ax, b->listTicket);
        return pfail(c, mcERR_CYC_READ_FULL);
      }
      if (!existed) {  /* a new slot: the drive is told where the status travels */
        put_u16(ax, &i, 234, b->statusArea);
        put_u16(ax, &i, 235, index);
        put_u16(ax, &i, 236, (uint16_t)key);
      }
      const uint16_t out = mc_shift_fn_par(n, 2);
      enterNewParamValueToParList(ax, &i, &out, &mc_shift_fields(o)->phase.parIdShadow, 2, parid(o, SLOT_ADD_MASTER));
      put_f32(ax, &i, mc_shift_fn_par(n, 8), b->velDrv);
      put_f32(ax, &i, mc_shift_fn_par(n, 9), b->accDrv);
      put_i32(ax, &i, mc_shift_fn_par(n, 1), b->target);
      if (McParListHandOver(ax, i, 1, MC_LIST_MODE_PAR, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, mcFB_PHASING) != 0) {
        if (!existed && lockCyclData(ax, &cyc_ticket)) {
          CyclicReadDealloc(ax, key, 0);
          unlockCyclData(ax, cyc_ticket);
        }
        unlockMcObj(ax);
        unlockMcObjParArray(ax, b->listTicket);
        return END;
      }
      unlockMcObj(ax);
      b->state = 2;
      return END;
    }
    case 2: {
      b->Busy = 1;
      const int a = pcheck(c, 0);
      if (a <= 0) return a == 0 ? END : CONT;
      ORV10AXIS_typ* ax = b->lastSlave;
      MC_OBJ* o = mc_obj_of(ax);
      if (!lockMcObj(ax)) return END;
      const MC_PAR_LIST_HDR* h = &o->parList.hdr;
      int out = END;
      if (list_flag(&h->accepted)) {
        /* the status slot is confirmed under the cyclic-data lock (another task's block
         * may be placing slots of the same section): held elsewhere, the next call looks again */
        uint8_t cyc_ticket = 0;
        if (!lockCyclData(ax, &cyc_ticket)) {
          unlockMcObj(ax);
          return END;
        }
        unlockMcObjParArray(ax, b->listTicket);
        const uint16_t v = CyclicReadValid(ax, (int16_t)mc_shift_fn_par(b->functionSlot, 5), 0);
        unlockCyclData(ax, cyc_ticket);
        if (v != 0) {
          pfail(c, v);
        } else {
          b->cycCount = mc_cyc_received(&o->pMcMod->cyc);
          b->waitFresh = 1;
          b->state = 3;
        }
        out = CONT;
      } else if (list_flag(&h->rejected) || list_flag(&h->aborted)) {
        unlockMcObjParArray(ax, b->listTicket);
        pfail(c, ERR_INPUT);
        out = CONT;
      }
      unlockMcObj(ax);
      return out;
    }
    case 3: {
      b->Busy = 1;
      const int a = pcheck(c, 0);
      if (a <= 0) return a == 0 ? END : CONT;
      const MC_MOD* mm = mc_obj_of(b->lastSlave)->pMcMod;
      if (b->waitFresh) {
        const uint8_t now = mc_cyc_received(&mm->cyc);
        const uint8_t delay = mc_cyc_rotation(&mm->cyc);
        if ((int8_t)(uint8_t)(now - b->cycCount - delay) < 0) return END;
        b->waitFresh = 0;
      }
      if (img_u8(mm, b->statusImgPos) != 1) return END;
      b->Busy = 0;
      b->doneLatch = 1;
      b->state = 7;
      return END;
    }
    case 7:
      if (b->Execute) {
        b->doneLatch = 1;
        return END;
      }
      unlockShiftFB(b->lastSlave, b->shiftTicket, &b->shiftHeld, mcFB_PHASING);
      b->doneLatch = 0;
      b->state = 0;
      return END;
    default: {
      uint16_t e = 0;
      if (b->lastSlave && axisValid(b->lastSlave, NULL, &e))
        unlockShiftFB(b->lastSlave, b->shiftTicket, &b->shiftHeld, mcFB_PHASING);
      if (b->Execute) return END;
      b->internalError = 0;
      b->errorLatch = 0;
      b->state = 0;
      return END;
    }
  }
}

void MC_Phasing(MC_Phasing_typ* b) {
  if (!b->Execute && !b->Done && !b->Busy && !b->CommandAborted && !b->Error) return;
  b->Done = b->Busy = b->CommandAborted = b->Error = 0;
  b->ErrorID = 0;
  if (!b->Execute) b->executeMem = 0;
  PCtx c = {b, 0};
  for (int guard = 0; guard < 8; ++guard) {
    const uint8_t before = b->state;
    if (pstate(&c) == END || b->state == before) break;
  }
  const uint8_t from = b->state;
  checkNWStatus(b->lastSlave, b->lastMaster, &b->Busy, &b->errorLatch, &b->internalError, &b->state, NULL);
  if (from != 255 && b->state == 255) prelease_held(b, from);
  if (c.event) writeNetTraceInfo(((uint32_t)mcFB_PHASING << 16) | c.event, b->lastSlave, b->internalError);
  b->Done = b->doneLatch;
  b->ErrorID = b->internalError;
  b->Error = b->errorLatch;
  if (b->Error) b->Busy = 0;
}

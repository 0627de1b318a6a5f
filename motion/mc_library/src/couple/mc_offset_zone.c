/* MC_KV_OffsetZone (FB id 128): an offset shift of a coupled slave that the drive
 * performs only while the master position lies inside a zone of the master interval.
 * The shift function is the one of MC_KV_Offset (the drive's profile generator under
 * resource id 58, on the axis's additive slave input), run in its zone mode 5 with the
 * interval and the zone's start and end (mc_offset_calc); its target comes from a
 * variables instance (resource id 128) unless a ShiftParID is given. The offset-shift
 * lock keeps the block apart from the other offset blocks of the axis.
 * States: 0 idle, 1 create, 6 to 8 cyclic reads, 20 running, 30 configure and start,
 * 40 stop, 50 reset after the coupling ended, 60 wait for the function to stop, 150 wait
 * for a list, 255 error. A check error while the function may run is kept until the
 * function has been stopped.
 * Beyond the block's rules taken literally (each judged sound, see docs/ARCHITECTURE.md):
 * a check error in state 1 goes to 255 at once (nothing runs on the drive yet, and the
 * stop of 40 would switch off slot 0, another block's function); the shift lock is
 * released only while the block holds it (its held flag); ActualShift is the output x
 * invFactor also with a ShiftParID; parameters 7, 8, 9 and 16 to 18 are always entered. */
#include "orv10/mc/mc_couple.h"
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_command.h"
#include "mc_coupling.h"
#include "mc_cycdata.h"
#include "mc_cycinit.h"
#include "mc_locks.h"
#include "mc_offset_calc.h"
#include "mc_shift_steps.h"
#include "mc_validate.h"
#include "mc_vlx.h"
#include "orv10/mc/mc_errors.h"
#include <math.h>
#include <string.h>

#define FB mcFB_KV_OFFSET_ZONE
#define ERR_INPUT 29217u
#define SLOT_ADD_SLAVE 45u
#define SLOT_SLAVE_POS 93u
#define ZONE_MODE 5u

enum { CONT = 0, END = 1 };

typedef struct Ctx {
  MC_KV_OffsetZone_typ* b;
  uint16_t event;
} Ctx;

static uint16_t parid(const MC_OBJ* o, unsigned slot) { return o->pParIdTab ? o->pParIdTab[slot] : 0; }
static int coupled(uint16_t s) { return s >= 2049u && s <= 2051u; }
static void put(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par, const void* v, uint8_t len) {
  enterNewParamValueToParListForce(ax, n, v, NULL, len, par, 1);
}
static void put_u16(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par, uint16_t v) { put(ax, n, par, &v, 2); }
static void put_i32(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par, int32_t v) { put(ax, n, par, &v, 4); }
static void put_f32(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par, float v) { put(ax, n, par, &v, 4); }
/* The cyclic image's values, each read whole while the cyclic-data hook writes them. */
static uint8_t img_u8(const MC_MOD* m, int16_t pos) { return mc_cyc_image_u8(m, pos); }
static int32_t img_i32(const MC_MOD* m, int16_t pos) { return mc_cyc_image_i32(m, pos); }
static int master_valid(const ORV10AXIS_typ* m) {
  uint16_t e = 0;
  return m && axisValid(m, NULL, &e);
}
static McShiftKind* kind_of(const Ctx* c) { return mc_shift_kind(mc_obj_of(c->b->lastSlave), mcFB_KV_OFFSET); }

static int fail(Ctx* c, uint16_t number) {
  if (c->b->state != 255) McShiftReleaseIn(c->b->lastSlave, c->b->state, c->b->listTicket, c->b->cycTicket);
  c->b->internalError = number;
  c->b->errorLatch = 1;
  c->b->state = 255;
  c->event = MC_EVENT_ERROR;
  return CONT;
}
static int defer(Ctx* c, uint16_t number) {
  MC_KV_OffsetZone_typ* b = c->b;
  if (!b->deferredError) {
    b->deferredError = number;
    b->stateAfterList = 255;
    b->state = 40;
  }
  return CONT;
}

static int admissible(Ctx* c) {
  MC_KV_OffsetZone_typ* b = c->b;
  CheckFunctSingleData k;
  memset(&k, 0, sizeof k);
  k.Axis = b->lastSlave;
  k.LastAxis = b->Slave;
  k.Input[0][0] = b->shiftParID;
  k.Input[0][1] = b->ShiftParID;
  k.Input[1][0] = b->masterMode;
  k.Input[1][1] = b->MasterMode;
  k.Input[2][0] = b->shiftMode;
  k.Input[2][1] = b->ShiftMode;
  k.Flags = CHECK_AXIS_UNCHANGED | CHECK_INPUT1_UNCHANGED | CHECK_INPUT2_UNCHANGED | CHECK_INPUT3_UNCHANGED;
  if (b->state == 1) k.Flags |= CHECK_INIT_DONE;
  if (!CheckFunctSingle(&k)) return 0;
  if (!k.ErrorID) return 1;
  /* in state 1 nothing runs on the drive yet and the function's slot is not found: the
   * stop of state 40 would switch off slot 0, another block's function (255 releases the
   * shift lock) */
  if (b->state == 1) {
    fail(c, k.ErrorID);
    return -1;
  }
  if (b->state == 150) {
    /* a list in flight holds the list lock: its outcome is read first and the switch-off
     * follows it (state150); a switch-off in flight shows the error after it */
    if (!b->deferredError) {
      b->deferredError = k.ErrorID;
      if (b->stateAfterList == 0) b->stateAfterList = 255;
    }
    return 1;
  }
  const uint8_t before = b->state;
  defer(c, k.ErrorID);
  return b->state == before ? 1 : -1;
}

/* The scaling of the shift and of the master reference (under the record lock): 0, or
 * 29217 for an invalid coupling master. */
static uint16_t scaling(MC_KV_OffsetZone_typ* b, MC_OBJ* o) {
  if (b->shiftParID) {
    b->unitFactor = 1.0f;
    b->rounding = 0.5f;
  } else {
    b->unitFactor = (float)o->factor;
    b->rounding = o->halfInvFactor;
  }
  if (b->masterMode == 0) {
    b->masterFactor = (float)o->factor;
    b->masterRounding = o->halfInvFactor;
    return 0;
  }
  const McCouplingMaster* cm = mc_coupling_master(o);
  if (cm->parId) {
    b->masterFactor = 1.0f;
    b->masterRounding = 0.5f;
    return 0;
  }
  if (!master_valid(cm->axis)) return ERR_INPUT;
  b->masterFactor = (float)mc_obj_of(cm->axis)->factor;
  b->masterRounding = mc_obj_of(cm->axis)->halfInvFactor;
  return 0;
}

/* The input check of the block's REALs (state 0 and each StartShift): every one finite,
 * the zone's ends included, before any lock or list. */
static int reals_ok(const MC_KV_OffsetZone_typ* b) {
  return !McRealsFinite(7, (double)b->OffsetShift, (double)b->Velocity, (double)b->Acceleration,
                        (double)b->ZoneStart, (double)b->ZoneEnd, (double)b->MasterVelocity,
                        (double)b->MasterInterval);
}

static int state0(Ctx* c) {
  MC_KV_OffsetZone_typ* b = c->b;
  b->startLatch = b->doneLatch = b->startedLatch = b->startPending = b->validLatch = 0;
  b->internalError = b->deferredError = 0;
  b->errorLatch = 0;
  b->rememberedState = 0;
  b->phase = 0;
  if (!b->Enable) {
    b->busyLatch = 0;
    return END;
  }
  uint16_t e = 0;
  if (!axisValid(b->Slave, b->lastSlave, &e)) return fail(c, e);
  b->lastSlave = b->Slave;
  ORV10AXIS_typ* ax = b->Slave;
  if (b->ShiftMode > 3u || (b->MasterMode != 0u && b->MasterMode != 256u)) return fail(c, ERR_INPUT);
  if (!reals_ok(b)) return fail(c, ERR_INPUT);
  if (!lockMcObj(ax)) return END;
  if (!lockShiftFB(ax, &b->shiftTicket, &b->shiftHeld, mcFB_KV_OFFSET)) {
    unlockMcObj(ax);
    return fail(c, mcERR_OFFSET_SHIFT_BUSY);
  }
  MC_OBJ* o = mc_obj_of(ax);
  McShiftKind* k = kind_of(c);
  __atomic_store_n(&k->mode, b->ShiftParID ? 2u : b->ShiftMode, __ATOMIC_RELAXED);
  if (!coupled(o->plcState)) k->uncoupled = 1;
  unlockMcObj(ax);
  b->shiftParID = b->ShiftParID;
  b->masterMode = b->MasterMode;
  b->shiftMode = b->ShiftMode;
  b->velocity = b->Velocity;
  b->acceleration = b->Acceleration;
  b->masterVelocity = b->MasterVelocity;
  b->masterInterval = b->MasterInterval;
  b->target = 0;
  b->busyLatch = 1;
  b->state = 1;
  return CONT;
}

static int take(Ctx* c, ORV10AXIS_typ* ax) {
  if (!McParListFree(mc_obj_of(ax))) return 0;
  if (!lockMcObjParArray(ax, &c->b->listTicket)) return 0;
  if (!lockMcObj(ax)) {
    unlockMcObjParArray(ax, c->b->listTicket);
    return 0;
  }
  return 1;
}
static void give(Ctx* c, ORV10AXIS_typ* ax) {
  unlockMcObj(ax);
  unlockMcObjParArray(ax, c->b->listTicket);
}

static int state1(Ctx* c) {
  MC_KV_OffsetZone_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  ORV10AXIS_typ* ax = b->lastSlave;
  if (!b->Enable) {
    unlockShiftFB(ax, b->shiftTicket, &b->shiftHeld, mcFB_KV_OFFSET);
    b->state = 0;
    return CONT;
  }
  if (!take(c, ax)) return END;
  if (!lockMcModVlx(ax)) {
    give(c, ax);
    return END;
  }
  uint16_t n = 0, m = 0, r = 0;
  if (!b->shiftParID) r = VlxFindAlloc(NULL, ax, FB, MC_SHIFT_REG_TYPE, 1, &m);
  if (r == 0) r = VlxFindAlloc(NULL, ax, mcFB_KV_OFFSET, MC_SHIFT_VLX_TYPE, 1, &n);
  unlockMcModVlx(ax);
  if (r != 0) {
    give(c, ax);
    return fail(c, r);
  }
  b->functionSlot = n;
  b->registerSlot = m;
  MC_OBJ* o = mc_obj_of(ax);
  uint16_t i = 0;
  put_u16(ax, &i, MC_PARID_CREATE_FB, mc_shift_fn_par(n, 0));
  put_u16(ax, &i, mc_shift_fn_par(n, 0), 0);
  if (b->shiftParID) {
    put_u16(ax, &i, mc_shift_fn_par(n, 11), b->shiftParID);
  } else {
    put_u16(ax, &i, MC_PARID_CREATE_FB, mc_shift_reg_par(m, 0));
    put_u16(ax, &i, mc_shift_fn_par(n, 11), mc_shift_reg_par(m, 0));
  }
  const uint16_t out = mc_shift_fn_par(n, 2);
  enterNewParamValueToParList(ax, &i, &out, &kind_of(c)->parIdShadow, 2, parid(o, SLOT_ADD_SLAVE));
  if (McParListHandOver(ax, i, 0, MC_LIST_MODE_PAR, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, FB) != 0) {
    give(c, ax);
    return END;
  }
  unlockMcObj(ax);
  b->stateAfterList = 6;
  b->state = 150;
  return END;
}

static int state150(Ctx* c) {
  MC_KV_OffsetZone_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  McShiftOutcome w = MC_SHIFT_OUTCOME_OF(b);
  /* an error found while a list other than the switch-off travelled: kept on, the
   * function switched off after the outcome */
  const int off_next = b->deferredError && b->stateAfterList != 255;
  uint16_t kept_back = 0;
  if (off_next) w.deferredError = &kept_back;
  switch (McShiftListOutcome(b->lastSlave, &w, mcFB_KV_OFFSET)) {
    case MC_SHIFT_LIST_ACCEPTED:
      if (off_next) {
        b->stateAfterList = 255;
        b->state = 40;
        return CONT;
      }
      if (b->deferredError && b->state == 255) c->event = MC_EVENT_ERROR;
      return CONT;
    case MC_SHIFT_LIST_REFUSED:
      if (off_next) {
        b->stateAfterList = 255;
        b->state = 40;
      } else if (b->deferredError || b->stateAfterList == 0 || b->stateAfterList == 255) {
        fail(c, b->deferredError ? b->deferredError : ERR_INPUT);
      } else {
        defer(c, ERR_INPUT);
      }
      return CONT;
    default: return END;
  }
}

static int state_cyc(Ctx* c) {
  MC_KV_OffsetZone_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  const McShiftRead r = MC_SHIFT_READ_OF(b);
  uint16_t err = 0;
  switch (McShiftReadState(&r, b->shiftTicket, &b->shiftHeld, FB, mcFB_KV_OFFSET, &err)) {
    case MC_SHIFT_READ_DONE: b->state = 20; return CONT;
    case MC_SHIFT_READ_FAILED: return fail(c, err);
    case MC_SHIFT_READ_OFF: b->state = 0; return CONT;
    default: return END;
  }
}

static int state20(Ctx* c) {
  MC_KV_OffsetZone_typ* b = c->b;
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
  if (!lockMcObj(ax)) return END;
  const uint16_t s = o->plcState;
  if (!coupled(s)) {
    unlockMcObj(ax);
    b->validLatch = b->doneLatch = 0;
    b->unitFactor = 1.0f;
    b->rounding = 0.5f;
    if (s <= 2048u && b->rememberedState > 2048u) {
      b->rememberedState = 0;
      b->stateAfterList = 60;
      b->state = 50;
      return CONT;
    }
    return END;  /* a StartShift edge stays pending until the slave is coupled */
  }
  b->rememberedState = s;
  const uint16_t e = scaling(b, o);
  unlockMcObj(ax);
  if (e) return defer(c, e);
  const MC_MOD* mm = o->pMcMod;
  const uint8_t status = img_u8(mm, b->statusImgPos);
  if (status == 0 && b->phase == 0) {
    b->stateAfterList = 20;
    b->state = 30;
    return CONT;
  }
  b->validLatch = 1;
  if (status > 1) {
    b->phase = 2;
    b->doneLatch = 0;
    b->velocity = b->Velocity;
    b->acceleration = b->Acceleration;
  } else if (status == 1 && b->phase == 2) {
    if (b->shiftParID || img_i32(mm, b->valueImgPos) == b->target) {
      b->doneLatch = 1;
      b->phase = 1;
    }
  } else {
    b->velocity = b->Velocity;
    b->acceleration = b->Acceleration;
  }
  if (b->StartShift && !b->startLatch && !reals_ok(b)) {
    b->startLatch = 1;
    return defer(c, ERR_INPUT);
  }
  if (b->StartShift && !b->startLatch) {
    b->startLatch = b->startPending = 1;
    b->doneLatch = 0;
    if (!b->shiftParID) b->target = McOffsetZoneTarget(b->OffsetShift, b->shiftMode, b->target, b->unitFactor, b->rounding);
    b->masterVelocity = b->MasterVelocity;
    b->masterInterval = b->MasterInterval;
    b->stateAfterList = 20;
    b->state = 30;
    return CONT;
  }
  if (!b->StartShift) b->startLatch = b->startedLatch = 0;
  return END;
}

/* The maximum master speed (parameter 7): 0, or 29280 without a valid coupling master. */
static uint16_t max_master_speed(const MC_KV_OffsetZone_typ* b, MC_OBJ* o, float* v) {
  const float given = b->masterVelocity * b->masterFactor;
  if (given > 0.5f) {
    *v = given;
    return 0;
  }
  const ORV10AXIS_typ* ref = b->lastSlave;
  if (b->masterMode == 256u) {
    const McCouplingMaster* cm = mc_coupling_master(o);
    if (cm->parId) {
      *v = fmaxf(0.5f, fabsf(cm->velocity));
      return 0;
    }
    if (!master_valid(cm->axis)) return mcERR_NO_MASTER_AXIS;
    ref = cm->axis;
  }
  *v = fmaxf(0.5f, fabsf(mc_f32(ref, mc_real_axis(ref) ? NC_AX_LIMITS : NC_AX_BASIS_MOVES)));
  return 0;
}

/* The period of the master reference, 0 when it has none. */
static int32_t reference_period(const MC_KV_OffsetZone_typ* b, MC_OBJ* o) {
  if (b->masterMode == 256u) {
    const McCouplingMaster* cm = mc_coupling_master(o);
    return (!cm->parId && master_valid(cm->axis)) ? mc_obj_of(cm->axis)->period : 0;
  }
  return b->shiftParID ? 0 : o->period;
}

static uint16_t master_pos_par(const MC_KV_OffsetZone_typ* b, MC_OBJ* o, uint16_t* par) {
  if (b->masterMode == 0) {
    *par = parid(o, SLOT_SLAVE_POS);
    return 0;
  }
  const McCouplingMaster* cm = mc_coupling_master(o);
  if (cm->parId) {
    *par = cm->parId;
    return 0;
  }
  if (!master_valid(cm->axis)) return ERR_INPUT;
  *par = cm->posParId;
  return 0;
}

static int state30(Ctx* c) {
  MC_KV_OffsetZone_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  ORV10AXIS_typ* ax = b->lastSlave;
  MC_OBJ* o = mc_obj_of(ax);
  if (!take(c, ax)) return END;
  float ms = 0.0f;
  uint16_t e = max_master_speed(b, o, &ms);
  McOffsetZone z;
  if (!e) e = McOffsetZoneOf(b->ZoneStart, b->ZoneEnd, b->masterInterval, b->masterFactor, b->masterRounding,
                             reference_period(b, o), &z);
  const int first = img_u8(o->pMcMod, b->statusImgPos) == 0 && b->phase == 0;
  uint16_t pos_par = 0;
  if (!e && first) e = master_pos_par(b, o, &pos_par);
  if (e) {
    give(c, ax);
    return defer(c, e);
  }
  b->zoneInterval = z.interval;
  b->zoneStart = z.start;
  b->zoneEnd = z.end;
  const uint16_t n = b->functionSlot, m = b->registerSlot;
  const float f = b->unitFactor;
  uint16_t i = 0;
  put_f32(ax, &i, mc_shift_fn_par(n, 7), ms);
  put_f32(ax, &i, mc_shift_fn_par(n, 9), b->acceleration * f);
  put_f32(ax, &i, mc_shift_fn_par(n, 8), fabsf(b->velocity) * f);
  put_f32(ax, &i, mc_shift_fn_par(n, 17), z.start);
  put_f32(ax, &i, mc_shift_fn_par(n, 18), z.end);
  put_i32(ax, &i, mc_shift_fn_par(n, 16), z.interval);
  const uint16_t out = mc_shift_fn_par(n, 2);
  enterNewParamValueToParList(ax, &i, &out, &kind_of(c)->parIdShadow, 2, parid(o, SLOT_ADD_SLAVE));
  if (!b->shiftParID && b->startLatch && b->phase > 0) {
    b->phase = 2;
    put_i32(ax, &i, mc_shift_reg_par(m, 0), b->target);
  }
  if (first) {
    b->phase = 1;
    if (!b->shiftParID) {
      McShiftKind* k = kind_of(c);
      int32_t initial = img_i32(o->pMcMod, b->valueImgPos);
      if (k->reset == 1) {
        initial = 0;
        k->reset = 0;
      }
      b->target = initial;
      put_i32(ax, &i, mc_shift_reg_par(m, 0), initial);
    }
    put_u16(ax, &i, mc_shift_fn_par(n, 6), pos_par);
    put_u16(ax, &i, mc_shift_fn_par(n, 0), ZONE_MODE);
  }
  if (McParListHandOver(ax, i, 1, MC_LIST_MODE_PAR, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, FB) != 0) {
    give(c, ax);
    return END;
  }
  unlockMcObj(ax);
  b->state = 150;
  return END;
}

/* A list of one fill function through the shared hand-over (state 150 when handed over). */
static int send_plain(Ctx* c, uint16_t tail, McShiftFill fill) {
  if (McShiftSend(c->b->lastSlave, &c->b->listTicket, tail, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, FB, fill, c->b))
    c->b->state = 150;
  return END;
}
static void fill_off(void* block, const ORV10AXIS_typ* ax, uint16_t* i) {
  put_u16(ax, i, mc_shift_fn_par(((const MC_KV_OffsetZone_typ*)block)->functionSlot, 0), 0);
}
static void fill_uncoupled(void* block, const ORV10AXIS_typ* ax, uint16_t* i) {
  MC_KV_OffsetZone_typ* b = (MC_KV_OffsetZone_typ*)block;
  put_u16(ax, i, mc_shift_fn_par(b->functionSlot, 0), 0);
  if (b->shiftParID || b->shiftMode >= 2u) return;  /* the shift is kept */
  b->target = 0;
  put_i32(ax, i, mc_shift_fn_par(b->functionSlot, 1), 0);
  put_i32(ax, i, mc_shift_reg_par(b->registerSlot, 0), 0);
}

static int state40(Ctx* c) {
  MC_KV_OffsetZone_typ* b = c->b;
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
  MC_KV_OffsetZone_typ* b = c->b;
  if (img_u8(mc_obj_of(b->lastSlave)->pMcMod, b->statusImgPos) != 0) return END;
  b->phase = 0;
  b->state = 20;
  return CONT;
}

static int state255(Ctx* c) {
  MC_KV_OffsetZone_typ* b = c->b;
  b->phase = 0;
  uint16_t e = 0;
  if (b->lastSlave && axisValid(b->lastSlave, NULL, &e)) {
    /* the mode word is cleared by the release, only by the lock's holder: a block that
     * was refused the lock leaves the running one's mode alone */
    unlockShiftFB(b->lastSlave, b->shiftTicket, &b->shiftHeld, mcFB_KV_OFFSET);
  }
  if (b->Enable) return END;
  b->internalError = b->deferredError = 0;
  b->errorLatch = 0;
  if (!b->StartShift) b->startLatch = 0;
  b->state = 0;
  return CONT;
}

static int zone_state(Ctx* c) {
  switch (c->b->state) {
    case 0: return state0(c);
    case 1: return state1(c);
    case 6:
    case 7:
    case 8: return state_cyc(c);
    case 20: return state20(c);
    case 30: return state30(c);
    case 40: return state40(c);
    case 50: return state50(c);
    case 60: return state60(c);
    case 150: return state150(c);
    case 255: return state255(c);
    default: c->b->state = 0; return CONT;
  }
}

void MC_KV_OffsetZone(MC_KV_OffsetZone_typ* b) {
  if (!b->Enable && !b->Busy && !b->Error && !b->busyLatch && !b->errorLatch) return;
  if (b->lastSlave) {
    const uint8_t from = b->state;
    checkNWStatus(b->lastSlave, b->lastSlave, &b->busyLatch, &b->errorLatch, &b->internalError, &b->state, NULL);
    if (from != 255 && b->state == 255) McShiftReleaseIn(b->lastSlave, from, b->listTicket, b->cycTicket);
  }
  b->Valid = b->Busy = b->Error = b->ShiftDone = b->ShiftStarted = 0;
  b->ErrorID = 0;
  b->ActualShift = 0.0f;
  Ctx c = {b, 0};
  const uint8_t entered = b->state;
  for (int guard = 0; guard < 16; ++guard) {
    const uint8_t before = b->state;
    if (zone_state(&c) == END || b->state == before) break;
  }
  if (b->state == 255 && entered != 255 && !c.event) c.event = MC_EVENT_ERROR;
  if (c.event) writeNetTraceInfo(((uint32_t)FB << 16) | c.event, b->lastSlave, b->internalError);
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
  /* the function's output in the slave's units, also with a ShiftParID */
  if (b->Valid) b->ActualShift = (float)img_i32(mc_obj_of(b->lastSlave)->pMcMod, b->valueImgPos) *
                                 mc_obj_of(b->lastSlave)->invFactor;
}

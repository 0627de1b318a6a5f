/* MC_KV_OffsetVelocity (FB id 127): the offset shift of a coupled slave run with a
 * velocity. The shift function is the one of MC_KV_Offset (the drive's profile generator
 * under resource id 58, on the axis's additive slave input), run in its continuous mode 4
 * with its speed input taken from a drive ParID: the block's Velocity written every cycle
 * into a variables instance through a cyclic write slot, or a ParID the application
 * names; with selector signals a comparator pair, a bit-logic block, an arithmetic block
 * and a multiplexer on the drive pass the velocity, its negation or 0 (all under resource
 * id 127). The offset-shift lock keeps the block apart from the other offset blocks of
 * the axis; the status read and the list bracket are the shift blocks' (mc_shift_steps.h),
 * the speed source and the fresh-data rule the pure ones of mc_offset_calc.h.
 * States: 0 idle, 1 create, 6 to 8 cyclic reads, 9 and 10 cyclic write, 20 running,
 * 30 start or new acceleration, 40 stop the function, 41 and 42 its velocity brought to 0
 * first, 50 wait for it after the coupling ended, 150 wait for a list, 255 error. A check
 * error while the function may run is kept until it has been stopped.
 * The stop on a coupled slave (Enable FALSE or a kept error while the function runs)
 * brings the function's velocity to 0 at its acceleration before its mode 0, which
 * would freeze the drive's output speed in one step: 0 into the write slot, or, with a
 * VelocityParID or the selector network, the speed input taken off (ParID 0: the
 * function follows its own speed parameter; the drive's constant 0, ParID 292, is an
 * integer the REAL speed input refuses) and that parameter 0.0; mode 0 follows once the
 * function reports status 1 after a fresh frame, the offset reached kept (41, 42). After
 * the coupling has ended the stop is direct.
 * Beyond the block's rules taken literally (each judged sound, see docs/ARCHITECTURE.md):
 * the ramp to 0 above (a mode 0 together with velocity 0 stops the output in one step), a
 * check error in state 1 goes to 255 at once, and the shift lock is released only while
 * the block holds it (its held flag). */
#include "orv10/mc/mc_gear_ext.h"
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

#define FB              mcFB_KV_OFFSET_VELOCITY
#define RES_BLOCKS      127u  /* the variables and the selector network */
#define SLOT_ADD_SLAVE  45u
#define PAR_ZERO        292u  /* the drive's constant 0 */
#define T_VAR 17u
#define T_CMP 4u
#define T_BIT 19u
#define T_ARITH 2u
#define T_MUX 15u
#define VEL_EPS (1.0f / 8388608.0f)  /* 2^-23 */

enum { CONT = 0, END = 1 };

typedef struct Ctx {
  MC_KV_OffsetVelocity_typ* b;
  uint16_t event;
} Ctx;

static uint16_t parid(const MC_OBJ* o, unsigned slot) { return o->pParIdTab ? o->pParIdTab[slot] : 0; }
static uint8_t list_flag(const uint8_t* b) { return orv_atomic_acquire_u8(b); }
static int coupled(uint16_t s) { return s >= 2049u && s <= 2051u; }
static int has_signal(const MC_KV_OffsetVelocity_typ* b) { return b->signalParID1 || b->signalParID2; }
static int uses_variable(const MC_KV_OffsetVelocity_typ* b) { return !(b->velocityParID && !has_signal(b)); }
static uint16_t fn(const MC_KV_OffsetVelocity_typ* b, unsigned k) { return mc_shift_fn_par(b->functionSlot, k); }
static uint16_t var_real(const MC_KV_OffsetVelocity_typ* b) { return (uint16_t)(0x8820u + b->varSlot); }
static McShiftKind* kind_of(const Ctx* c) { return mc_shift_kind(mc_obj_of(c->b->lastSlave), mcFB_KV_OFFSET); }
/* The shift function's status and output in the cyclic image, each loaded whole. */
static uint8_t status_of(const MC_KV_OffsetVelocity_typ* b) {
  return mc_cyc_image_u8(mc_obj_of(b->lastSlave)->pMcMod, b->statusImgPos);
}
static int32_t shift_of(const MC_KV_OffsetVelocity_typ* b) {
  return mc_cyc_image_i32(mc_obj_of(b->lastSlave)->pMcMod, b->valueImgPos);
}

/* Direct entries (no shadow copy). */
static void put(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par, const void* v, uint8_t len) {
  enterNewParamValueToParListForce(ax, n, v, NULL, len, par, 1);
}
static void put_u16(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par, uint16_t v) { put(ax, n, par, &v, 2); }
static void put_i16(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par, int16_t v) { put(ax, n, par, &v, 2); }
static void put_u32(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par, uint32_t v) { put(ax, n, par, &v, 4); }
static void put_f32(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par, float v) { put(ax, n, par, &v, 4); }

static int fail(Ctx* c, uint16_t number) {
  if (c->b->state != 255) McShiftReleaseIn(c->b->lastSlave, c->b->state, c->b->listTicket, c->b->cycTicket);
  c->b->internalError = number;
  c->b->state = 255;
  c->event = MC_EVENT_ERROR;
  return CONT;
}
/* An error while the function may run: kept, the function stopped first. */
static void defer(Ctx* c, uint16_t number) {
  MC_KV_OffsetVelocity_typ* b = c->b;
  if (!b->internalError && !b->deferredError) {
    b->stateAfterList = 255;
    b->state = 40;
  }
  if (!b->deferredError) b->deferredError = number;
}

/* CheckFunctSingle of states 1 to 150: 1 go on, 0 the call ends, -1 the state changed. */
static int admissible(Ctx* c) {
  MC_KV_OffsetVelocity_typ* b = c->b;
  CheckFunctSingleData k;
  memset(&k, 0, sizeof k);
  k.Axis = b->lastSlave;
  k.LastAxis = b->Slave;
  k.Input[0][0] = b->velocityParID;
  k.Input[0][1] = b->VelocityParID;
  k.Flags = CHECK_AXIS_UNCHANGED | CHECK_INPUT1_UNCHANGED;
  if (b->state == 1) k.Flags |= CHECK_INIT_DONE;
  if (!CheckFunctSingle(&k)) return 0;
  if (!k.ErrorID) return 1;
  const uint8_t before = b->state;
  if (b->state == 1) {  /* nothing runs on the drive yet */
    unlockShiftFB(b->lastSlave, b->shiftTicket, &b->shiftHeld, mcFB_KV_OFFSET);
    fail(c, k.ErrorID);
    return -1;
  }
  if (b->state == 150) {
    /* a list in flight holds the list lock: its outcome is read first and the stop
     * follows it (state150); a stop already in flight shows the error after it */
    if (!b->deferredError) {
      b->deferredError = k.ErrorID;
      if (b->stateAfterList == 0) b->stateAfterList = 255;
    }
    return 1;
  }
  defer(c, k.ErrorID);
  return b->state == before ? 1 : -1;
}

/* 1 while the list in flight is one after which a kept error still needs the stop (not
 * the stop's own lists: the ramp, 42, or the switch-off into 255). */
static int stop_after_list(const MC_KV_OffsetVelocity_typ* b) {
  return b->deferredError && !b->internalError && b->stateAfterList != 255 && b->stateAfterList != 42;
}

/* The velocity of this cycle into the block's write slot (VelocityParID 0); a change
 * waits for the frame that carries it. */
static void write_velocity(MC_KV_OffsetVelocity_typ* b, int stop) {
  if (b->velocityParID) return;
  MC_OBJ* o = mc_obj_of(b->lastSlave);
  MC_CYC_SECTION* cs = &o->pMcMod->cyc;
  float v = stop ? 0.0f : b->Velocity * (float)o->factor;
  if (!McFinite(v)) v = b->lastVelocity;  /* a velocity that is not finite keeps the last one */
  if (b->writeSlot < MC_CYC_WRITE_SLOTS) {
    uint32_t u;
    memcpy(&u, &v, 4);
    mc_cyc_own_store(&cs->write[b->writeSlot], u);
  }
  if (fabsf(v - b->lastVelocity) > VEL_EPS) {
    b->inVelocityLatch = 0;
    b->fresh = 1;
    b->counterTarget = (uint8_t)(mc_cyc_sent(cs) + 1u);
    b->lastVelocity = v;
  }
}
static void fresh_check(MC_KV_OffsetVelocity_typ* b) {
  const MC_CYC_SECTION* cs = &mc_obj_of(b->lastSlave)->pMcMod->cyc;
  const uint8_t rec = mc_cyc_received(cs);
  const uint8_t rot = mc_cyc_rotation(cs);
  if (b->fresh && !McOffsetVelocityPending(rec, rot, b->counterTarget)) b->fresh = 0;
}

static int state0(Ctx* c) {
  MC_KV_OffsetVelocity_typ* b = c->b;
  b->validLatch = b->busyLatch = b->errorLatch = b->inVelocityLatch = 0;
  b->internalError = b->deferredError = 0;
  b->velocityParID = b->signalParID1 = b->signalParID2 = 0;
  b->couplingState = 0;
  b->started = b->fresh = 0;
  if (!b->Enable) return END;
  uint16_t e = 0;
  if (!axisValid(b->Slave, b->lastSlave, &e)) return fail(c, e);
  b->lastSlave = b->Slave;
  ORV10AXIS_typ* ax = b->Slave;
  /* the input check: a finite velocity, a finite acceleration not below 0, in drive units */
  const float fu = (float)mc_obj_of(ax)->factor;
  if (!McFinite(b->Velocity * fu) || McMagnitudesOk(1, (double)(b->Acceleration * fu))) return fail(c, mcERR_SCALED_VALUE);
  if (!lockMcObj(ax)) return END;
  if (!lockShiftFB(ax, &b->shiftTicket, &b->shiftHeld, mcFB_KV_OFFSET)) {
    unlockMcObj(ax);
    return fail(c, mcERR_OFFSET_SHIFT_BUSY);
  }
  MC_OBJ* o = mc_obj_of(ax);
  McShiftKind* k = kind_of(c);
  __atomic_store_n(&k->mode, 0u, __ATOMIC_RELAXED);
  if (!coupled(o->plcState)) k->uncoupled = 1;
  const float f = (float)o->factor;
  unlockMcObj(ax);
  b->velDrv = b->Velocity * f;
  b->accDrv = b->Acceleration * f;
  b->lastVelocity = 0.0f;
  b->writeSlot = 0xFFFFu;
  b->busyLatch = 1;
  b->velocityParID = b->VelocityParID;
  b->signalParID1 = b->SignalParID1;
  b->signalParID2 = b->SignalParID2;
  b->state = 1;
  return CONT;
}

/* The drive function blocks of the slave: 0 or the resource error. */
static uint16_t allocate(MC_KV_OffsetVelocity_typ* b, ORV10AXIS_typ* ax) {
  uint16_t r = 0;
  b->varSlot = b->cmpSlot = b->bitSlot = b->arithSlot = b->muxSlot = 0;
  if (uses_variable(b)) r = VlxFindAlloc(NULL, ax, RES_BLOCKS, T_VAR, 1, &b->varSlot);
  if (r == 0 && has_signal(b)) {
    r = VlxFindAlloc(NULL, ax, RES_BLOCKS, T_CMP, 2, &b->cmpSlot);
    if (r == 0) r = VlxFindAlloc(NULL, ax, RES_BLOCKS, T_BIT, 1, &b->bitSlot);
    if (r == 0) r = VlxFindAlloc(NULL, ax, RES_BLOCKS, T_ARITH, 1, &b->arithSlot);
    if (r == 0) r = VlxFindAlloc(NULL, ax, RES_BLOCKS, T_MUX, 1, &b->muxSlot);
  }
  if (r == 0) r = VlxFindAlloc(NULL, ax, MC_SHIFT_RES_OFFSET, MC_SHIFT_VLX_TYPE, 1, &b->functionSlot);
  return r;
}

/* The selector network: two comparators on the signals, their results combined, the
 * negated velocity, and the multiplexer choosing 0, the velocity, its negation or 0. */
static void fill_selector(const MC_KV_OffsetVelocity_typ* b, const ORV10AXIS_typ* ax, uint16_t* i) {
  const uint16_t C = b->cmpSlot, B = b->bitSlot, A = b->arithSlot, X = b->muxSlot;
  put_u16(ax, i, MC_PARID_CREATE_FB, (uint16_t)(0x9220u + C));
  put_u16(ax, i, (uint16_t)(0x9200u + C), b->signalParID1 ? b->signalParID1 : PAR_ZERO);
  put_u16(ax, i, (uint16_t)(0x9220u + C), 5);
  put_u16(ax, i, MC_PARID_CREATE_FB, (uint16_t)(0x9221u + C));
  put_u16(ax, i, (uint16_t)(0x9201u + C), b->signalParID2 ? b->signalParID2 : PAR_ZERO);
  put_u16(ax, i, (uint16_t)(0x9221u + C), 5);
  put_u16(ax, i, MC_PARID_CREATE_FB, (uint16_t)(0xAA00u + B));
  put_u32(ax, i, (uint16_t)(0xAA08u + B), 1);
  put_u32(ax, i, (uint16_t)(0xAA10u + B), 1);
  put_u32(ax, i, (uint16_t)(0xAA48u + B), 0);
  put_u32(ax, i, (uint16_t)(0xAA50u + B), 1);
  put_u16(ax, i, (uint16_t)(0xAA88u + B), (uint16_t)(0x9228u + C));
  put_u16(ax, i, (uint16_t)(0xAA90u + B), (uint16_t)(0x9229u + C));
  put_u16(ax, i, (uint16_t)(0xAA00u + B), 4);
  put_u16(ax, i, MC_PARID_CREATE_FB, (uint16_t)(0x8600u + A));
  if (b->velocityParID) {
    put_u16(ax, i, (uint16_t)(0x8608u + A), b->velocityParID);
  } else {
    put_f32(ax, i, var_real(b), b->velDrv);
    put_u16(ax, i, (uint16_t)(0x8608u + A), var_real(b));
  }
  put_u16(ax, i, (uint16_t)(0x8610u + A), (uint16_t)(0x8840u + b->varSlot));
  put_i16(ax, i, (uint16_t)(0x8840u + b->varSlot), -1);
  put_u16(ax, i, (uint16_t)(0x8600u + A), 3);
  put_u16(ax, i, MC_PARID_CREATE_FB, (uint16_t)(0xA400u + X));
  put_u16(ax, i, (uint16_t)(0xA408u + X), (uint16_t)(0xAAD8u + B));
  put_u16(ax, i, (uint16_t)(0xA410u + X), 3);
  put_u16(ax, i, (uint16_t)(0xA438u + X), PAR_ZERO);
  put_u16(ax, i, (uint16_t)(0xA440u + X), b->velocityParID ? b->velocityParID : var_real(b));
  put_u16(ax, i, (uint16_t)(0xA448u + X), (uint16_t)(0x8628u + A));
  put_u16(ax, i, (uint16_t)(0xA450u + X), PAR_ZERO);
  put_u16(ax, i, (uint16_t)(0xA400u + X), 1);
}

/* The additive slave input on the function's output (entered only when changed). */
static void connect(Ctx* c, const ORV10AXIS_typ* ax, uint16_t* i) {
  const uint16_t out = fn(c->b, 2);
  enterNewParamValueToParList(ax, i, &out, &kind_of(c)->parIdShadow, 2, parid(mc_obj_of(ax), SLOT_ADD_SLAVE));
}

static void fill_create(void* p, const ORV10AXIS_typ* ax, uint16_t* i) {
  Ctx* c = (Ctx*)p;
  MC_KV_OffsetVelocity_typ* b = c->b;
  const MC_OBJ* o = mc_obj_of(ax);
  if (uses_variable(b)) put_u16(ax, i, MC_PARID_CREATE_FB, var_real(b));
  if (has_signal(b)) fill_selector(b, ax, i);
  put_u16(ax, i, MC_PARID_CREATE_FB, fn(b, 0));
  put_u16(ax, i, fn(b, 0), 0);
  put_u16(ax, i, fn(b, 13),
          McOffsetVelocitySource(b->velocityParID, b->signalParID1, b->signalParID2, b->varSlot, b->muxSlot));
  put_u16(ax, i, fn(b, 6), 0);
  put_f32(ax, i, fn(b, 9), b->accDrv);
  put_f32(ax, i, fn(b, 8), mc_f32(ax, ax->obj_type == NC_OBJ_AXIS ? NC_AX_LIMITS : NC_AX_BASIS_MOVES));
  if (coupled(o->plcState)) {
    b->couplingState = o->plcState;
    b->started = 1;
    connect(c, ax, i);
    put_u16(ax, i, fn(b, 0), 4);
  }
}

static int state1(Ctx* c) {
  MC_KV_OffsetVelocity_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  ORV10AXIS_typ* ax = b->lastSlave;
  if (!b->Enable) {
    unlockShiftFB(ax, b->shiftTicket, &b->shiftHeld, mcFB_KV_OFFSET);
    b->state = 0;
    return CONT;
  }
  if (!lockMcModVlx(ax)) return END;
  const uint16_t r = allocate(b, ax);
  unlockMcModVlx(ax);
  if (r != 0) return fail(c, r);
  if (!McShiftSend(ax, &b->listTicket, 0, MC_LIST_MODE_PAR, MC_ENTRY_SHADOWED, FB, fill_create, c)) return END;
  b->stateAfterList = 6;
  b->state = 150;
  return END;
}

static int state_read(Ctx* c) {
  MC_KV_OffsetVelocity_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  const McShiftRead r = MC_SHIFT_READ_OF(b);
  const uint8_t before = b->state;
  uint16_t err = 0;
  const uint16_t res = McShiftStatusRead(&r, FB, &err);
  switch (res) {
    case MC_CYC_DONE: b->state = b->velocityParID ? 20 : MC_CYC_WRITE_START; return CONT;
    case MC_CYC_ERROR:
      if (!b->deferredError) b->deferredError = err ? err : mcERR_CYC_CONFIG;
      b->stateAfterList = 255;
      b->state = 40;
      return END;
    case MC_CYC_ENABLE_LOW:
      b->stateAfterList = 0;
      b->state = 40;
      return CONT;
    default:
      if (b->state < 6 || b->state > 8) b->state = before;
      return END;
  }
}

static int state_write(Ctx* c) {
  MC_KV_OffsetVelocity_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  MC_CYC_WRITE_REQ r;
  memset(&r, 0, sizeof r);
  r.axis = b->lastSlave;
  r.expectedType = MC_CYC_ANY_TYPE;
  uint8_t slot = 0xFF;
  r.entry[0].ParID = var_real(b);
  r.entry[0].size = 4;
  r.entry[0].pSlot = &slot;
  r.state = b->state;
  r.cycTicket = b->cycTicket;
  r.listTicket = b->listTicket;
  const uint16_t res = CyclicWriteInit(&r, FB);
  b->cycTicket = r.cycTicket;
  b->listTicket = r.listTicket;
  if (slot != 0xFF) b->writeSlot = slot;
  if (res == MC_CYC_DONE) {
    c->event = MC_EVENT_DONE;
    b->state = 20;
    return CONT;
  }
  if (res == MC_CYC_ERROR) {
    if (!b->deferredError) b->deferredError = r.ErrorID ? r.ErrorID : mcERR_CYC_CONFIG;
    b->stateAfterList = 255;
    b->state = 40;
    return CONT;
  }
  b->state = (r.state == 9 || r.state == 10) ? r.state : b->state;
  return END;
}

static int state20(Ctx* c) {
  MC_KV_OffsetVelocity_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  if (!b->Enable) {
    b->stateAfterList = 0;
    b->state = 40;
    return CONT;
  }
  ORV10AXIS_typ* ax = b->lastSlave;
  MC_OBJ* o = mc_obj_of(ax);
  if (!lockMcObj(ax)) return END;
  const uint16_t s = o->plcState;
  const float acc = b->Acceleration * (float)o->factor;
  unlockMcObj(ax);
  const uint8_t status = status_of(b);
  if (coupled(s)) {
    b->couplingState = s;
    if (status == 0 && !b->started) {
      b->stateAfterList = 20;
      b->state = 30;
      return CONT;
    }
    b->validLatch = 1;
    b->started = 1;
    fresh_check(b);
    b->inVelocityLatch = status == 3u && !b->fresh;
  } else {
    b->validLatch = b->inVelocityLatch = 0;
    if (s <= 2048u && b->couplingState >= 2049u) {
      b->couplingState = 0;
      b->stateAfterList = 50;
      b->state = 40;
      return CONT;
    }
  }
  /* an acceleration that is not finite or below 0 keeps the last one */
  if (McFinite(acc) && acc >= 0.0f && fabsf(acc - b->accDrv) > VEL_EPS) {
    b->accDrv = acc;
    b->stateAfterList = 20;
    b->state = 30;
    return CONT;
  }
  write_velocity(b, 0);
  return END;
}

static void fill_start(void* p, const ORV10AXIS_typ* ax, uint16_t* i) {
  Ctx* c = (Ctx*)p;
  MC_KV_OffsetVelocity_typ* b = c->b;
  put_f32(ax, i, fn(b, 9), b->accDrv);
  connect(c, ax, i);
  if (status_of(b) == 0 && !b->started) {
    b->started = 1;
    put_u16(ax, i, fn(b, 0), 4);
  }
}
static void fill_stop(void* p, const ORV10AXIS_typ* ax, uint16_t* i) {
  put_u16(ax, i, fn(((Ctx*)p)->b, 0), 0);
}
/* The speed input taken off (the function's own speed parameter from now on) and that
 * parameter 0.0: a ramp from the speed now down to 0. */
static void fill_ramp(void* p, const ORV10AXIS_typ* ax, uint16_t* i) {
  const MC_KV_OffsetVelocity_typ* b = ((Ctx*)p)->b;
  put_u16(ax, i, fn(b, 13), 0);
  put_f32(ax, i, fn(b, 12), 0.0f);
}
/* A fresh frame is waited for from the next one sent on. */
static void wait_fresh(MC_KV_OffsetVelocity_typ* b) {
  b->fresh = 1;
  b->counterTarget = (uint8_t)(mc_cyc_sent(&mc_obj_of(b->lastSlave)->pMcMod->cyc) + 1u);
}

static int state30(Ctx* c) {
  MC_KV_OffsetVelocity_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  write_velocity(b, 0);
  if (McShiftSend(b->lastSlave, &b->listTicket, 1, MC_LIST_MODE_PAR, MC_ENTRY_SHADOWED, FB, fill_start, c))
    b->state = 150;
  return END;
}

/* Mode 0: the function switched off. */
static int stop_now(Ctx* c) {
  MC_KV_OffsetVelocity_typ* b = c->b;
  write_velocity(b, 1);
  if (McShiftSend(b->lastSlave, &b->listTicket, 0, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, FB, fill_stop, c))
    b->state = 150;
  return END;
}

static int state40(Ctx* c) {
  MC_KV_OffsetVelocity_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  /* the function runs on the coupled slave (Valid): its velocity is brought to 0 first */
  if (b->stateAfterList != 50 && b->validLatch && status_of(b) >= 2u) {
    b->state = 41;
    return CONT;
  }
  return stop_now(c);
}

static int state41(Ctx* c) {
  MC_KV_OffsetVelocity_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  b->inVelocityLatch = 0;
  write_velocity(b, 1);
  if (!b->velocityParID && !has_signal(b)) {  /* the write slot is the speed input */
    wait_fresh(b);
    b->state = 42;
    return END;
  }
  if (McShiftSend(b->lastSlave, &b->listTicket, 0, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, FB, fill_ramp, c)) {
    b->stateAfterList = 42;
    b->state = 150;
  }
  return END;
}

static int state42(Ctx* c) {
  MC_KV_OffsetVelocity_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  b->inVelocityLatch = 0;
  write_velocity(b, 1);
  fresh_check(b);
  if (b->fresh || status_of(b) > 1u) return END;
  b->stateAfterList = b->deferredError ? 255 : 0;
  return stop_now(c);
}

static int state50(Ctx* c) {
  MC_KV_OffsetVelocity_typ* b = c->b;
  if (status_of(b) != 0) return END;
  b->started = 0;
  b->state = 20;
  return CONT;
}

static int state150(Ctx* c) {
  MC_KV_OffsetVelocity_typ* b = c->b;
  const int a = admissible(c);
  if (a <= 0) return a == 0 ? END : CONT;
  /* the user's velocity while the function runs on, 0 while it is being stopped */
  const int stopping = b->stateAfterList == 42 || b->stateAfterList == 255;
  if (b->Enable || stopping) write_velocity(b, stopping);
  ORV10AXIS_typ* ax = b->lastSlave;
  if (!lockMcObj(ax)) return END;
  const MC_PAR_LIST_HDR* h = &mc_obj_of(ax)->parList.hdr;
  int out = END;
  const int stop_next = stop_after_list(b);
  if (list_flag(&h->accepted)) {
    b->state = b->stateAfterList;
    kind_of(c)->reset = 0;
    if (b->state == 0) {
      b->busyLatch = b->Enable;
      unlockShiftFB(ax, b->shiftTicket, &b->shiftHeld, mcFB_KV_OFFSET);
      if (!b->Enable) b->validLatch = b->inVelocityLatch = 0;
    }
    unlockMcObjParArray(ax, b->listTicket);
    if (stop_next) {
      /* an error found while this list travelled: the stop first, then the error */
      b->stateAfterList = 255;
      b->state = 40;
    } else if (b->state == 42) {
      wait_fresh(b);  /* the ramp runs: the kept error waits for the stop */
    } else {
      b->internalError = b->deferredError;
      if (b->state == 255) c->event = MC_EVENT_ERROR;
    }
    out = CONT;
  } else if (list_flag(&h->rejected) || list_flag(&h->aborted)) {
    unlockMcObjParArray(ax, b->listTicket);
    if (b->stateAfterList == 42) {
      /* the ramp did not go through: switched off at once */
      if (!b->deferredError) b->deferredError = MC_OFFSET_CALC_INVALID;
      b->validLatch = 0;
      b->stateAfterList = 255;
      b->state = 40;
    } else if (b->deferredError && !stop_next) {
      b->internalError = b->deferredError;
      b->state = 255;
      c->event = MC_EVENT_ERROR;
    } else {
      /* the first error kept: one found while the list travelled, else the refusal */
      if (!b->deferredError) b->deferredError = MC_OFFSET_CALC_INVALID;
      b->stateAfterList = 255;
      b->state = 40;
    }
    out = CONT;
  }
  unlockMcObj(ax);
  return out;
}

static int state255(Ctx* c) {
  MC_KV_OffsetVelocity_typ* b = c->b;
  b->started = 0;
  /* the release clears the kind's mode word for the lock's holder only: a block that was
   * refused the lock leaves the running block's mode alone */
  McShiftRelease(b->lastSlave, b->shiftTicket, &b->shiftHeld, mcFB_KV_OFFSET);
  if (b->Enable) return END;
  b->errorLatch = 0;
  b->internalError = b->deferredError = 0;
  b->state = 0;
  return CONT;
}

static int velocity_state(Ctx* c) {
  switch (c->b->state) {
    case 0: return state0(c);
    case 1: return state1(c);
    case 6:
    case 7:
    case 8: return state_read(c);
    case 9:
    case 10: return state_write(c);
    case 20: return state20(c);
    case 30: return state30(c);
    case 40: return state40(c);
    case 41: return state41(c);
    case 42: return state42(c);
    case 50: return state50(c);
    case 150: return state150(c);
    case 255: return state255(c);
    default: c->b->state = 0; return CONT;
  }
}

void MC_KV_OffsetVelocity(MC_KV_OffsetVelocity_typ* b) {
  if (!b->Enable && !b->Busy && !b->Error && !b->busyLatch && !b->errorLatch) return;
  if (b->lastSlave) {
    const uint8_t from = b->state;
    checkNWStatus(b->lastSlave, b->lastSlave, &b->busyLatch, &b->errorLatch, &b->internalError, &b->state,
                  &b->busyLatch);
    if (from != 255 && b->state == 255) McShiftReleaseIn(b->lastSlave, from, b->listTicket, b->cycTicket);
  }
  b->Busy = b->Valid = b->Error = b->InVelocity = 0;
  b->ErrorID = 0;
  b->ActualShift = 0.0f;
  Ctx c = {b, 0};
  const uint8_t entered = b->state;
  for (int guard = 0; guard < 16; ++guard) {
    const uint8_t before = b->state;
    if (velocity_state(&c) == END || b->state == before) break;
  }
  if (b->state == 255 && entered != 255 && !c.event) c.event = MC_EVENT_ERROR;
  if (c.event) writeNetTraceInfo(((uint32_t)FB << 16) | c.event, b->lastSlave, b->internalError);
  if (b->internalError) {
    b->errorLatch = 1;
    b->validLatch = b->busyLatch = b->inVelocityLatch = 0;
  }
  b->Valid = b->validLatch;
  b->Busy = b->busyLatch;
  b->Error = b->errorLatch;
  b->InVelocity = b->inVelocityLatch;
  b->ErrorID = b->internalError;
  if (b->Valid) b->ActualShift = (float)shift_of(b) * mc_obj_of(b->lastSlave)->invFactor;
}

/* MC_KV_VelocityControl (FB id 95): a real axis in speed control with set values the
 * application writes in every cycle. While Enable is TRUE the drive takes its speed set
 * value (643), its additive speed set value (288) and the set-current filter 3's value
 * from variables 0, 1 and 2 of a variable function (type 17, resource id 95), which the
 * block writes through three write slots' own values in every frame: three 4-byte
 * stores per call, no list. The position controller takes its own set position as its
 * actual-position source (230 := 113) while an arithmetic function (type 2) scales the
 * drive's actual speed into monitor entry 1. The block saves the controller values it
 * changes (230, 253, 255, 102) by a read list at the start and writes them back at the
 * end, after stopping the axis with its deceleration (3/261 under the stop-configuration
 * lock, which the NC manager frees once the stop was sent). One velocity control runs per
 * drive channel (velocityControlLock). After a loss of the network the cycle hook writes
 * the saved values back (the channel's controller-restore request).
 * States: 0 idle, 50 save, 5 drive functions, 9 and 10 cyclic write, 30 configure, 31
 * start, 100 running, 110 controller values, 290 wait for a list, 300 to 302 and 310 to
 * 312 stop and write back (aborted, ended), 255 error. */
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
#include "mc_vlx.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include <string.h>

#define VAR_TYPE    17u
#define ARITH_TYPE  2u
/* Parameter ID of variable v of the function in slot s: slot 1 with variables 0, 1 and 2 gives
   0x8821, 0x8829 and 0x8831. ARITH_PAR follows the same pattern, so slot 1 with k = 5 gives
   0x8629. */
#define VAR_PAR(s, v)   ((uint16_t)(0x8820u + (s) + 8u * (v)))
#define ARITH_PAR(a, k) ((uint16_t)(0x8600u + (a) + 8u * (k)))
#define SH_DYN 0u  /* the dynamics' shadows, as the move blocks keep them */

/* What a state step returns. CONT lets the dispatch loop run the new state within the same call,
   END gives control back to the caller until the next call. CONT with an unchanged state ends the
   call as well. */
enum { CONT = 0, END = 1 };

/* Lives for one call only. event is the trace entry written at the end of the call. raised keeps
   state 255 from clearing an error in the very call that raised it. */
typedef struct Ctx {
  MC_KV_VelocityControl_typ* b;
  uint16_t event;
  int raised;
} Ctx;

/* The first error number is kept, later ones do not replace it. Returning CONT makes state 255 run
   in the same call, and that is where the locks are released. */
static int fail(Ctx* c, uint16_t number) {
  MC_KV_VelocityControl_typ* b = c->b;
  if (!b->internalError) b->internalError = number;
  b->errorLatch = 1;
  b->state = MC_STATE_ERROR;
  c->event = MC_EVENT_ERROR;
  c->raised = 1;
  return CONT;
}
/* The states that supervise() checks before their step. Idle, waiting for a list (290), stopping
   (300 and up) and error (255) are left out. */
static int real_states(uint16_t s) { return s >= 1u && s <= 110u; }
static MC_MOD* mod_of(const MC_KV_VelocityControl_typ* b) { return mc_obj_of(b->lastAxis)->pMcMod; }
/* May be called repeatedly, because lockHeld ensures that the ticket is given back only once.
   lastAxis must be set while the lock is held. */
static void release_lock(MC_KV_VelocityControl_typ* b) {
  if (b->lockHeld) UnlockSemaphore(&mod_of(b)->velocityControlLock, b->lockTicket);
  b->lockHeld = 0;
}
/* Stores the float's bit pattern with one atomic 32-bit store, so a reader never sees a
   half-written value. A slot number outside the table is skipped. */
static void own_store(MC_KV_VelocityControl_typ* b, unsigned v, float value) {
  const uint8_t slot = b->writeSlot[v];
  if (slot >= MC_CYC_WRITE_SLOTS) return;
  uint32_t w;
  memcpy(&w, &value, 4);
  orv_atomic_relaxed_store_u32((uint32_t*)(void*)mod_of(b)->cyc.write[slot].own, w);
}
/* Variable 1 takes additiveMotor, the converted value, and not additive. */
static void write_set_values(MC_KV_VelocityControl_typ* b) {
  own_store(b, 0, b->speed);
  own_store(b, 1, b->additiveMotor);
  own_store(b, 2, b->filter);
}
/* The values from the inputs: 0, or 29217. */
static uint16_t compute(MC_KV_VelocityControl_typ* b) {
  McTorqueAxis a;
  McTorqueAxisOf(b->lastAxis, &a);
  McVelocityValues v;
  const uint16_t e = McVelocitySetup(&a, b->Velocity, b->AdditiveVelocity, b->FilterValue, b->Acceleration,
                                     b->Deceleration, &v);
  if (e) return e;
  /* the controller's gain and integral time go to the drive only as finite values */
  if (b->WriteCtrlParameters && McRealsFinite(2, (double)b->ProportionalGain, (double)b->IntegralTime))
    return mcERR_SCALED_VALUE;
  /* Nothing is stored before both checks have passed, so refused inputs leave the values of the
     last good call in the block. */
  b->speed = v.speed;
  b->additive = v.additive;
  b->additiveMotor = v.additiveMotor;
  b->filter = v.filter;
  b->accel = v.accel;
  b->decel = v.decel;
  if (b->WriteCtrlParameters) {
    b->gain = b->ProportionalGain;
    b->integralTime = b->IntegralTime;
  }
  return 0;
}
/* The set values are passed as 0 because only the factor is wanted here. If the setup fails, the
   factor is 0. */
static float arith_factor(const MC_KV_VelocityControl_typ* b) {
  McTorqueAxis a;
  McTorqueAxisOf(b->lastAxis, &a);
  McVelocityValues v;
  if (McVelocitySetup(&a, 0, 0, 0, 0, 0, &v) != 0) return 0.0f;
  return v.arithFactor;
}

/* An error of the axis check. Once the drive was configured (states 30, 31 and 110 come
 * after the drive functions' list), the error waits for the stop and the write-back, as
 * every error found while running does; before, nothing is to be given back. */
static void check_error(Ctx* c, uint16_t number) {
  MC_KV_VelocityControl_typ* b = c->b;
  if (b->state == 30u || b->state == 31u || b->state == 110u) {
    /* The first pending error is kept and reaches internalError only after the stop, so the
       outputs do not report it while the axis is still being stopped. */
    if (!b->pendingError) b->pendingError = number;
    b->state = 310;
    return;
  }
  b->busyLatch = 0;
  fail(c, number);
}

/* The axis check of states 5, 30, 31, 50 and 110: CONT to go on, END when the state's
 * step ended (an error or an abort). */
static int axis_check(Ctx* c) {
  /* The callers answer END by returning CONT, so the state chosen here (300, 310 or 255) still
     runs in the same call. ERRORSTOP is tested before axisReady and therefore decides the error
     number when both apply. */
  MC_KV_VelocityControl_typ* b = c->b;
  const MC_OBJ* o = mc_obj_of(b->lastAxis);
  const uint16_t s = o->plcState;
  if (s == mcAXIS_ERRORSTOP) {
    check_error(c, mcERR_CONTINUOUS_NOT_POSSIBLE);
    return END;
  }
  if (!o->axisReady) {
    check_error(c, mcERR_MOVE_NOT_ALLOWED);
    return END;
  }
  if (s == mcAXIS_STOPPING || s == mcAXIS_DISABLED || s == mcAXIS_HOMING) {
    b->abortedLatch = 1;
    b->busyLatch = 0;
    c->event = MC_EVENT_ABORTED;
    b->state = 300;
    return END;
  }
  return CONT;
}

/* The list locks for a list step: 1 taken, 0 retry next call. */
static int list_begin(MC_KV_VelocityControl_typ* b) {
  /* Takes the list lock first and the record lock second. If the second is not free, the first is
     given back, so on 0 the caller holds neither and on 1 it holds both. */
  ORV10AXIS_typ* ax = b->lastAxis;
  if (!McParListFree(mc_obj_of(ax))) return 0;
  if (!lockMcObjParArray(ax, &b->listTicket)) return 0;
  if (!lockMcObj(ax)) {
    unlockMcObjParArray(ax, b->listTicket);
    return 0;
  }
  return 1;
}
/* Hands the list over (the record lock released): 1 accepted (state 290 with the
 * follow-up), 0 refused (list lock released, retried next call). */
static int list_send(MC_KV_VelocityControl_typ* b, uint16_t n, uint16_t mode, uint16_t format, uint16_t follow) {
  /* The record lock is released in either case. The list lock stays held after an accepted
     hand-over until state 290 sees the outcome. After a refusal b->state is unchanged, so the next
     call builds the whole list again. */
  ORV10AXIS_typ* ax = b->lastAxis;
  const uint16_t r = McParListHandOver(ax, n, 0, mode, format, MC_ACTION_WRITE_VLX, mcFB_KV_VELOCITY_CONTROL);
  unlockMcObj(ax);
  if (r != 0) {
    unlockMcObjParArray(ax, b->listTicket);
    return 0;
  }
  /* State 290 needs to know which state sent the list, because what is recorded on acceptance
     depends on the sender. */
  b->savedState = (int16_t)b->state;
  b->nextState = (int16_t)follow;
  b->state = 290;
  return 1;
}
static void put(const MC_KV_VelocityControl_typ* b, uint16_t* n, uint16_t par, const void* v, uint8_t len) {
  enterNewParamValueToParListForce(b->lastAxis, n, v, NULL, len, par, 1);
}
static void put_u16(const MC_KV_VelocityControl_typ* b, uint16_t* n, uint16_t par, uint16_t v) { put(b, n, par, &v, 2); }
static void put_f(const MC_KV_VelocityControl_typ* b, uint16_t* n, uint16_t par, float v) { put(b, n, par, &v, 4); }

static int state0(Ctx* c) {
  MC_KV_VelocityControl_typ* b = c->b;
  /* All latches of the former run are cleared before Enable is looked at, so the outputs drop even
     when no new run starts. */
  b->activeLatch = b->busyLatch = b->stopping = b->writtenLatch = b->abortedLatch = b->errorLatch = 0;
  b->enableCopy = 0;
  b->internalError = b->pendingError = 0;
  if (!b->Enable) return END;
  uint16_t err = axisTake(b->Axis, &b->lastAxis);
  if (err) return fail(c, err);
  b->busyLatch = 1;
  ORV10AXIS_typ* ax = b->lastAxis;
  MC_OBJ* o = mc_obj_of(ax);
  if (!lockMcObj(ax)) return END;
  /* The lock may still be held from an earlier call that ended in state 0, and taking it again
     would make the block fail against itself. */
  if (!b->lockHeld) {
    if (!LockSemaphore(&o->pMcMod->velocityControlLock, &b->lockTicket)) {
      unlockMcObj(ax);
      return fail(c, mcERR_TORQUE_FB_ACTIVE);
    }
    b->lockHeld = 1;
  }
  const uint16_t state = o->plcState;
  unlockMcObj(ax);
  /* From here on the channel lock is held. The failing exits do not release it themselves, since
     fail() leads to state 255, which does. */
  if (state != mcAXIS_STANDSTILL) return fail(c, mcERR_PLC_STATE);
  if (ax->if_kind == 0) return fail(c, mcERR_NOT_ON_CAN);
  if (!McTorqueAxisUsable(ax)) return fail(c, mcERR_AXIS_TYPE);
  /* With dynamics source 255 both inputs must be above 0.1. The negated comparison also refuses
     NaN, which a plain "<= 0.1" would let through. */
  if (o->dynamicsSource == 255u && !(b->Acceleration > 0.1f && b->Deceleration > 0.1f))
    return fail(c, mcERR_SCALED_VALUE);
  if (b->FilterMode != 32u && b->FilterMode != 40u) return fail(c, mcERR_SCALED_VALUE);
  /* compute() copies the two controller values only while WriteCtrlParameters is set, so they are
     given a defined start here. */
  b->gain = b->ProportionalGain;
  b->integralTime = b->IntegralTime;
  if ((err = compute(b)) != 0) return fail(c, err);
  /* The filter mode is fixed for the run, because state 30 links the drive's filter by it. State
     100 ends the run with an error if the input changes later. */
  b->modeLatch = b->FilterMode;
  b->ctrlFlag = b->WriteCtrlParameters;
  b->enableCopy = b->Enable;
  if (!lockMcObj(ax)) {
    release_lock(b);
    return END;
  }
  /* Announces the coming axis state. State 290 clears it once the start list is accepted, or when
     a list is rejected or aborted. */
  o->plcStateNext = mcAXIS_CONTINUOUS_VELOCITY;
  unlockMcObj(ax);
  /* 0 also serves as the mark that no saved values exist: state_stop() then skips the stop and the
     write-back, and the network check requests no restore. */
  b->savedEncoder = 0;
  b->state = 50;
  return CONT;
}

/* Used by states 50 and 5 only, before the drive functions' list is sent. There is nothing to
   write back yet, so releasing the channel lock is enough. */
static int enable_low_early(MC_KV_VelocityControl_typ* b) {
  release_lock(b);
  b->state = 0;
  return CONT;
}

static int state50(Ctx* c) {
  MC_KV_VelocityControl_typ* b = c->b;
  if (!b->Enable) return enable_low_early(b);
  if (axis_check(c) == END) return CONT;
  if (!list_begin(b)) return END;
  ORV10AXIS_typ* ax = b->lastAxis;
  MC_PAR_LIST* l = &mc_obj_of(ax)->parList;
  /* The four read entries are laid over the last two parameter entries of the list, so four
     MC_READ_ENTRY must fit into two MC_PAR_ENTRY. */
  MC_READ_ENTRY* e = (MC_READ_ENTRY*)(void*)&l->entry[MC_PAR_LIST_ENTRIES - 2u];
  memset(e, 0, 4 * sizeof *e);
  e[0].ParID = 230;
  /* The read values are delivered straight into the block while state 290 waits, so the block
     instance must stay where it is until the list is done. */
  e[0].pDest = &b->savedEncoder;
  e[1].ParID = 253;
  e[1].pDest = &b->savedGain;
  e[2].ParID = 255;
  e[2].pDest = &b->savedIntegral;
  e[3].ParID = 102;
  e[3].pDest = &b->savedPrediction;
  l->hdr.length = 4u * sizeof *e;
  l->hdr.pEntries = (MC_PAR_ENTRY*)(void*)e;
  l->hdr.tailCount = 0;
  l->hdr.listMode = MC_LIST_MODE_PAR;
  l->hdr.entryFormat = 0;
  /* The header has to be complete before the action is requested. If the request is refused, both
     locks are given back and the next call fills the list anew. */
  ax->par_pointer = &l->hdr;
  const uint16_t r = McNcaction(ax, MC_SUBJECT_PAR_LIST, 2313, mcFB_KV_VELOCITY_CONTROL);
  unlockMcObj(ax);
  if (r != 0) {
    unlockMcObjParArray(ax, b->listTicket);
    return END;
  }
  b->savedState = 50;
  b->nextState = 5;
  b->state = 290;
  return END;
}

static int state5(Ctx* c) {
  MC_KV_VelocityControl_typ* b = c->b;
  if (!b->Enable) return enable_low_early(b);
  if (axis_check(c) == END) return CONT;
  if (!list_begin(b)) return END;
  ORV10AXIS_typ* ax = b->lastAxis;
  /* The third lock, taken after the list and record locks. When it is not free, the other two are
     released in reverse order and the step is retried. */
  if (!lockMcModVlx(ax)) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, b->listTicket);
    return END;
  }
  uint16_t s = 0, a = 0;
  uint16_t err = VlxFindAlloc(NULL, ax, mcFB_KV_VELOCITY_CONTROL, VAR_TYPE, 1, &s);
  if (!err) err = VlxFindAlloc(NULL, ax, mcFB_KV_VELOCITY_CONTROL, ARITH_TYPE, 1, &a);
  MC_VLX_STACK *vs = NULL, *as = NULL;
  int var_created = 0, arith_created = 0;
  if (!err) {
    SelectVlxResource(ax, VAR_TYPE, &vs);
    SelectVlxResource(ax, ARITH_TYPE, &as);
    /* The created marks are copied while the VLX lock is held, because it is released before the
       list is built. A function already created in the drive gets no 777 entry. */
    var_created = vs->created[s];
    arith_created = as->created[a];
  }
  unlockMcModVlx(ax);
  if (err) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, b->listTicket);
    b->varSlot = 0;
    return fail(c, err);
  }
  b->varSlot = s;
  b->arithSlot = a;
  b->varCreated = (uint8_t)var_created;
  uint16_t n = 0;
  if (!var_created) put_u16(b, &n, 777, VAR_PAR(s, 0));
  if (!arith_created) {
    /* The order of the entries matters: the function must exist before its parameters are written.
       Slot 1 gives 777 := 0x8601, 0x8601 := 0, 0x8609 := 251, 0x8611 := 292 and 0x8601 := 4, with
       the two inputs set between the 0 and the 4. */
    put_u16(b, &n, 777, ARITH_PAR(a, 0));
    put_u16(b, &n, ARITH_PAR(a, 0), 0);
    put_u16(b, &n, ARITH_PAR(a, 1), 251);
    put_u16(b, &n, ARITH_PAR(a, 2), 292);
    put_u16(b, &n, ARITH_PAR(a, 0), 4);
  }
  /* Sent in every run, also to a function that already exists, so that the factor follows the
     axis's present scaling. */
  put_f(b, &n, ARITH_PAR(a, 6), arith_factor(b));
  /* 787 selects the monitor entry that the next 788 sets, so the pairs must stay together. Entry 0
     takes the source that 230 named before the run, since state 30 changes 230 itself. */
  put_u16(b, &n, 787, 0);
  put_u16(b, &n, 788, b->savedEncoder);
  put_u16(b, &n, 787, 1);
  put_u16(b, &n, 788, ARITH_PAR(a, 5));
  if (!list_send(b, n, MC_LIST_MODE_MOVE, MC_ENTRY_PLAIN, 9)) return END;
  /* This replaces the state 290 set by list_send(). State 290 would have released the list lock,
     so it has to be released here. */
  if (var_created) {  /* on at once, without waiting for the list's outcome */
    unlockMcObjParArray(ax, b->listTicket);
    b->state = 9;
  }
  return END;
}

/* The request is built anew in every call. Progress is kept in b->state (9 or 10) and in the two
   tickets, which are copied back before the result is evaluated so that state 255 can release with
   them. */
static int state9(Ctx* c) {
  MC_KV_VelocityControl_typ* b = c->b;
  MC_CYC_WRITE_REQ q;
  memset(&q, 0, sizeof q);
  q.axis = b->lastAxis;
  q.expectedType = MC_CYC_ANY_TYPE;
  for (unsigned v = 0; v < 3; ++v) {
    q.entry[v].ParID = VAR_PAR(b->varSlot, v);
    q.entry[v].size = 4;
    q.entry[v].pSlot = &b->writeSlot[v];
  }
  q.movementList = 1;
  q.state = (uint8_t)b->state;
  q.cycTicket = b->cycTicket;
  q.listTicket = b->listTicket;
  const uint16_t r = CyclicWriteInit(&q, mcFB_KV_VELOCITY_CONTROL);
  b->cycTicket = q.cycTicket;
  b->listTicket = q.listTicket;
  if (r == MC_CYC_DONE) {
    /* The slots receive their set values before state 30 links the drive to the variables. */
    write_set_values(b);
    b->state = 30;
    return CONT;
  }
  if (r == MC_CYC_ERROR) {
    b->varSlot = 0;
    return fail(c, q.ErrorID ? q.ErrorID : mcERR_CYC_CONFIG);
  }
  if (r == MC_CYC_ABORTED) {
    b->abortedLatch = 1;
    c->event = MC_EVENT_ABORTED;
    b->state = MC_STATE_ERROR;
    return CONT;
  }
  if (q.state == 9u || q.state == 10u) b->state = q.state;
  return END;
}

static int state30(Ctx* c) {
  MC_KV_VelocityControl_typ* b = c->b;
  if (axis_check(c) == END) return CONT;
  if (!list_begin(b)) return END;
  const uint16_t s = b->varSlot;
  uint16_t n = 0;
  /* activeLatch is still set when state 301 or 311 restarts a run. The links and the changed
     controller sources are then already in the drive, and only the filter and, if requested, the
     gain and integral time are sent again. */
  if (!b->activeLatch) {
    put_u16(b, &n, 643, VAR_PAR(s, 0));
    put_u16(b, &n, 288, VAR_PAR(s, 1));
    put_f(b, &n, 1035, 0.0f);
    put_f(b, &n, 1038, 0.0f);
  }
  /* The filter is rewired while 1032 is 0. State 31 sets 1032 to 8 in the list that starts the
     axis. */
  put_u16(b, &n, 1032, 0);
  /* Variable 2 feeds either 826 (mode 32, with 829 := 54) or 829 (mode 40, with 826 := 0), never
     both. */
  if (b->modeLatch == 32u) {
    put_u16(b, &n, 829, 54);
    put_u16(b, &n, 826, VAR_PAR(s, 2));
  } else {
    put_u16(b, &n, 826, 0);
    put_u16(b, &n, 829, VAR_PAR(s, 2));
  }
  if (!b->activeLatch) {
    const MC_NODE* node = mc_obj_of(b->lastAxis)->pNode;
    put_f(b, &n, 102, node ? node->cycleTime : 0.0f);
    put_u16(b, &n, 230, 113);
  }
  if (b->ctrlFlag) {
    put_f(b, &n, 253, b->gain);
    put_f(b, &n, 255, b->integralTime);
  }
  /* The result needs no check: after a refusal the state is still 30 and the next call tries
     again. */
  list_send(b, n, MC_LIST_MODE_MOVE, MC_ENTRY_PLAIN, 31);
  return END;
}

static int state31(Ctx* c) {
  MC_KV_VelocityControl_typ* b = c->b;
  /* The drive is configured by now, so a falling Enable must go through the stop and write-back
     and not through enable_low_early(). */
  if (!b->Enable) {
    b->state = 310;
    return CONT;
  }
  if (axis_check(c) == END) return CONT;
  if (!list_begin(b)) return END;
  ORV10AXIS_typ* ax = b->lastAxis;
  MC_OBJ* o = mc_obj_of(ax);
  const unsigned g = o->dynamicsSource == 2u ? NC_AX_BASIS_MOVES : NC_AX_LIMITS;
  float lim[6], grp[6], dyn[6];
  for (unsigned k = 0; k < 6; ++k) {
    lim[k] = mc_f32(ax, NC_AX_LIMITS + 4u * k);
    grp[k] = mc_f32(ax, g + 4u * k);
  }
  McVelocityDynamics(lim, grp, o->dynamicsSource, b->accel, b->decel, dyn);
  /* Index in dyn to entry in the axis's parameter ID table. The order is not straight: dyn[3] uses
     entry 18 and dyn[4] entry 17. The shadows are still indexed by k. */
  static const uint8_t slot_of[6] = {14, 15, 16, 18, 17, 19};
  float* sh = (float*)(void*)(o->listShadows + SH_DYN);
  uint16_t n = 0;
  for (unsigned k = 0; k < 6; ++k)
    enterNewParamValueToParList(ax, &n, &dyn[k], &sh[k], 4, o->pParIdTab ? o->pParIdTab[slot_of[k]] : 0);
  /* The speed is also sent in the list, ahead of the start entry, so the start does not depend on
     a cyclic frame having arrived. In mode 40 the filter value is sent the same way. */
  put_f(b, &n, VAR_PAR(b->varSlot, 0), b->speed);
  if (b->modeLatch == 40u) put_f(b, &n, VAR_PAR(b->varSlot, 2), b->filter);
  put_u16(b, &n, 1032, 8);
  /* Has to stay the last entry, because it starts the movement with everything before it already
     set. */
  put_u16(b, &n, 641, 260);
  list_send(b, n, MC_LIST_MODE_MOVE, MC_ENTRY_SHADOWED, 100);
  return END;
}

/* Common waiting state for the lists. The list lock is still held on entry and is released once
   with the outcome; without an outcome the block stays here. Enable is not looked at, the
   follow-up state reacts to it. */
static int state290(Ctx* c) {
  MC_KV_VelocityControl_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  MC_OBJ* o = mc_obj_of(ax);
  if (!lockMcObj(ax)) return END;
  const MC_PAR_LIST_HDR* h = &o->parList.hdr;
  int out = END;
  if (orv_atomic_acquire_u8(&h->accepted)) {
    unlockMcObjParArray(ax, b->listTicket);
    b->state = (uint16_t)b->nextState;
    switch (b->savedState) {
      case 5:
        /* The functions count as created only once the drive accepted the list. If the VLX lock is
           not free, the marks are not set and the next run sends the 777 entries again. */
        if (lockMcModVlx(ax)) {
          MC_VLX_STACK* st = NULL;
          if (!SelectVlxResource(ax, VAR_TYPE, &st) && st->resId[b->varSlot]) st->created[b->varSlot] = 1;
          if (!SelectVlxResource(ax, ARITH_TYPE, &st) && st->resId[b->arithSlot]) st->created[b->arithSlot] = 1;
          unlockMcModVlx(ax);
        }
        break;
      case 30:
        if (b->ctrlFlag) b->writtenLatch = 1;
        break;
      case 31:
        /* The axis may have gone to STOPPING or ERRORSTOP while the list was under way. It is then
           not taken over, and state 100 sees the foreign state and goes to 310. */
        if (o->plcState != mcAXIS_STOPPING && o->plcState != mcAXIS_ERRORSTOP) {
          o->plcState = mcAXIS_CONTINUOUS_VELOCITY;
          o->activeFbId = mcFB_KV_VELOCITY_CONTROL;
          o->plcStateNext = 0;
          /* a new ticket from the counter, as every block that takes the axis draws one
           * (tickets only advance): the former owner sees it changed, and the next block
           * to draw cannot draw this one again */
          o->activeTicket = McDrawTicket(o, &o->activeCount);
          b->activeLatch = 1;
        }
        break;
      case 110: b->writtenLatch = 1; break;
      default: break;
    }
    out = CONT;
  } else if (orv_atomic_acquire_u8(&h->rejected)) {
    b->pendingError = mcERR_SCALED_VALUE;
    o->plcStateNext = 0;
    unlockMcObjParArray(ax, b->listTicket);
    /* a refused write-back ends the run with the error; it is not stopped and sent again */
    b->state = (b->savedState == 301 || b->savedState == 311) ? (uint16_t)(b->savedState + 1) : 310u;
    out = CONT;
  } else if (orv_atomic_acquire_u8(&h->aborted)) {
    o->plcStateNext = 0;
    unlockMcObjParArray(ax, b->listTicket);
    c->event = MC_EVENT_ABORTED;
    b->state = 310;
    out = CONT;
  }
  unlockMcObj(ax);
  return out;
}

static int state100(Ctx* c) {
  MC_KV_VelocityControl_typ* b = c->b;
  MC_OBJ* o = mc_obj_of(b->lastAxis);
  /* The result of compute() is ignored because the run ends anyway. enableCopy := 0 marks an end
     by the input, which state_end() tells apart from an abort. */
  if (!b->Enable) {
    compute(b);
    b->enableCopy = 0;
    b->state = 310;
    return CONT;
  }
  const uint16_t e = compute(b);
  if (e) {
    b->pendingError = e;
    b->state = 310;
    return CONT;
  }
  write_set_values(b);
  b->ctrlFlag = b->WriteCtrlParameters;
  const uint16_t s = o->plcState;
  if (s == mcAXIS_ERRORSTOP) {
    b->pendingError = mcERR_CONTINUOUS_NOT_POSSIBLE;
    b->state = 310;
    return CONT;
  }
  /* Another axis state means that the axis no longer belongs to this block. No error is set, so
     with Enable still TRUE state_end() reports an abort. */
  if (s != mcAXIS_CONTINUOUS_VELOCITY) {
    b->state = 310;
    return CONT;
  }
  if (b->FilterMode != b->modeLatch && b->activeLatch) {
    b->pendingError = mcERR_INPUT_CHANGED;
    b->state = 310;
    return CONT;
  }
  b->activeLatch = 1;
  /* Taking WriteCtrlParameters back clears writtenLatch, and only that arms the next transfer.
     Changing the gain while the input stays TRUE sends nothing, because the values go out once per
     rising edge. */
  if (!b->WriteCtrlParameters) b->ctrlFlag = b->writtenLatch = 0;
  if (b->ctrlFlag && !b->writtenLatch && !McRealsFinite(2, (double)b->ProportionalGain, (double)b->IntegralTime)) {
    b->gain = b->ProportionalGain;
    b->integralTime = b->IntegralTime;
    b->state = 110;
    return CONT;
  }
  return END;
}

/* Leads back to 100 through 290. Until then the write slots keep the set values of the last call
   in state 100. */
static int state110(Ctx* c) {
  MC_KV_VelocityControl_typ* b = c->b;
  if (!b->Enable) {
    b->state = 310;
    return CONT;
  }
  if (axis_check(c) == END) return CONT;
  if (!list_begin(b)) return END;
  uint16_t n = 0;
  put_f(b, &n, 253, b->gain);
  put_f(b, &n, 255, b->integralTime);
  list_send(b, n, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, 100);
  return END;
}

/* 300 and 310: the stop with the block's deceleration. */
static int state_stop(Ctx* c) {
  MC_KV_VelocityControl_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  MC_OBJ* o = mc_obj_of(ax);
  const uint16_t next = (uint16_t)(b->state + 1u);
  if (b->savedEncoder == 0) {  /* nothing in the drive was changed */
    if (b->pendingError) b->internalError = b->pendingError;
    b->pendingError = 0;
    /* With an error or abort the channel lock is left to state 255, which releases it. Without
       either, the block goes straight to idle and must release it here. */
    if (b->internalError || b->abortedLatch) {
      if (b->internalError) {
        b->errorLatch = 1;
        c->event = MC_EVENT_ERROR;
      }
      b->state = MC_STATE_ERROR;
    } else {
      release_lock(b);
      b->state = 0;
    }
    return CONT;
  }
  b->stopping = 1;
  /* The additive speed is taken away before the stop, while variable 0 keeps the speed until the
     drive command has ended. */
  own_store(b, 1, 0.0f);
  /* When the power block has the axis or the axis is in ERRORSTOP, no stop of its own is sent and
     the block goes on to wait for the drive command to end. */
  if (o->activeFbId == mcFB_POWER || o->plcState == mcAXIS_ERRORSTOP) {
    b->state = next;
    return CONT;
  }
  if (!lockMcObj(ax)) return END;
  if (!LockStopConfig(ax)) {
    unlockMcObj(ax);
    return END;
  }
  float dec = McDecelToDrive(ax, b->Deceleration);
  uint8_t* st = (uint8_t*)ax->element->axis_state;
  /* Deceleration and request must be in the axis state before the action is requested. If it is
     refused, no stop will be sent that could free the stop-configuration lock, so it is released
     here. */
  memcpy(st + NC_AXST_STOP_DECEL, &dec, 4);
  st[NC_AXST_STOP_REQUEST] = 2;
  if (McNcaction(ax, 3, 261, mcFB_KV_VELOCITY_CONTROL) != 0) {
    UnlockStopConfig(ax);
    unlockMcObj(ax);
    return END;
  }
  /* the stop-configuration lock stays reserved: the NC manager frees it once the stop was sent */
  unlockMcObj(ax);
  b->state = next;
  return END;
}

/* 301 and 311: after the stop, a restart or the write-back. */
static int state_after_stop(Ctx* c) {
  MC_KV_VelocityControl_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  /* Waits for the end of the drive command. The following steps must not run while the axis is
     still braking. */
  if (mc_live_u16(ax, NC_AX_DRIVE_CMD) != 0) return END;
  const MC_OBJ* o = mc_obj_of(ax);
  /* Enable came back during the stop and the axis still belongs to this block: the run resumes at
     state 30 with the channel lock kept and the filter mode latched anew. */
  if (b->Enable && !b->pendingError && o->plcState == mcAXIS_CONTINUOUS_VELOCITY) {
    /* compute() may overwrite the gain and integral time, so the values of the ended run are put
       back after it. */
    const float gain = b->gain, integral = b->integralTime;
    if (compute(b) == 0) {
      b->gain = gain;
      b->integralTime = integral;
      b->modeLatch = b->FilterMode;
      b->enableCopy = b->Enable;
      b->ctrlFlag = b->WriteCtrlParameters;
      b->stopping = 0;
      b->state = 30;
      return CONT;
    }
  }
  own_store(b, 0, 0.0f);
  if (!list_begin(b)) return END;
  uint16_t n = 0;
  /* 643 and 288 stay linked to variables 0 and 1 after the run. That is why both slots were set to
     0 beforehand: the speed just above, the additive value in state_stop(). */
  put_u16(b, &n, 1032, 0);
  put_u16(b, &n, 826, 0);
  put_u16(b, &n, 829, 0);
  put_f(b, &n, 253, b->savedGain);
  put_f(b, &n, 255, b->savedIntegral);
  put_f(b, &n, 102, b->savedPrediction);
  put_u16(b, &n, 230, b->savedEncoder);
  put_u16(b, &n, 787, 0);
  put_u16(b, &n, 788, 113);
  put_u16(b, &n, 787, 1);
  put_u16(b, &n, 788, 114);
  list_send(b, n, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, (uint16_t)(b->state + 1u));
  return END;
}

/* 302 and 312: the end of a run. */
static int state_end(Ctx* c) {
  MC_KV_VelocityControl_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  MC_OBJ* o = mc_obj_of(ax);
  b->activeLatch = b->busyLatch = b->stopping = b->writtenLatch = 0;
  /* The filter variable keeps its value until here, because only the write-back list removes its
     links in 826 and 829. */
  own_store(b, 2, 0.0f);
  if (!lockMcObj(ax)) return END;
  /* STANDSTILL is entered only from this block's own axis state, so a state set by somebody else
     is not overwritten. */
  if (mc_live_u8(ax, NC_AX_CONTROLLER_ON) == 1u && o->plcState == mcAXIS_CONTINUOUS_VELOCITY)
    o->plcState = mcAXIS_STANDSTILL;
  unlockMcObj(ax);
  if (b->pendingError) b->internalError = b->pendingError;
  b->pendingError = 0;
  /* Enable 1 with enableCopy 1 means the run ended from outside: error or abort, state 255. Enable
     0 with enableCopy 0 and no error is the normal end, state 0. Enable 1 with enableCopy 0 is a
     new request during the stop: state 0, and CONT starts it in this call. */
  if ((b->Enable || b->internalError) && b->Enable == b->enableCopy) {
    if (b->internalError) {
      b->errorLatch = 1;
      c->event = MC_EVENT_ERROR;
    } else {
      c->event = MC_EVENT_ABORTED;
    }
    b->state = MC_STATE_ERROR;
  } else {
    b->state = 0;
  }
  b->savedEncoder = 0;
  release_lock(b);
  return b->state == 0 && b->Enable ? CONT : END;
}

/* Runs in every call while the block is in error. Without an error number the run counts as
   aborted, so setting state 255 alone is enough to report CommandAborted. */
static int state255(Ctx* c) {
  MC_KV_VelocityControl_typ* b = c->b;
  b->speed = b->additive = b->additiveMotor = b->filter = b->accel = b->decel = 0.0f;
  b->savedGain = b->savedIntegral = b->savedPrediction = 0.0f;
  b->savedEncoder = 0;
  b->ctrlFlag = b->enableCopy = 0;
  b->activeLatch = b->busyLatch = 0;
  uint16_t e = 0;
  if (b->lastAxis && axisValid(b->lastAxis, NULL, &e)) {
    unlockMcObjParArray(b->lastAxis, b->listTicket);
    unlockCyclData(b->lastAxis, b->cycTicket);
    release_lock(b);
    if (!b->internalError) b->abortedLatch = 1;
  }
  /* An error raised in this call stays visible for at least one call, even if Enable is already
     FALSE. The next call with Enable FALSE clears it and returns to idle. */
  if (b->Enable || c->raised) return END;
  b->abortedLatch = b->errorLatch = 0;
  b->internalError = 0;
  b->state = 0;
  return END;
}

static int supervise(Ctx* c) {
  MC_KV_VelocityControl_typ* b = c->b;
  CheckFunctSingleData d;
  memset(&d, 0, sizeof d);
  d.Axis = b->Axis;
  d.LastAxis = b->lastAxis;
  d.Flags = CHECK_AXIS_UNCHANGED | (b->state == 50u ? (CHECK_INIT_DONE | CHECK_HOMED) : 0u);
  if (!CheckFunctSingle(&d)) return END;
  if (!d.ErrorID || b->stopping) return CONT;
  /* An active axis is moving, so the error waits for the stop and the write-back. */
  if (b->activeLatch) {
    b->pendingError = d.ErrorID;
    b->state = 310;
    return CONT;
  }
  return fail(c, d.ErrorID);
}

void MC_KV_VelocityControl(MC_KV_VelocityControl_typ* b) {
  /* Tests the outputs of the last call and not just Enable, so the block keeps running after
     Enable falls until the outputs are cleared. */
  if (!b->Enable && !b->Busy && !b->CommandAborted && !b->Error) return;
  Ctx c = {b, 0, 0};
  if (!b->abortedLatch && b->lastAxis) {
    /* The check takes the state as one byte. A plain cast would turn 310 into 54, a different
       state, so values above 255 are passed as 254. */
    uint8_t st = (uint8_t)(b->state > 255u ? 254u : b->state);
    if (!checkNWStatus(b->lastAxis, NULL, &b->busyLatch, &b->errorLatch, &b->internalError, &st, NULL)) {
      MC_MOD* mm = mod_of(b);
      /* A request that is still pending is not overwritten, and without saved values there is
         nothing to restore. */
      if (!mm->ctrlRestore[0] && b->savedEncoder != 0) {
        memcpy(&mm->ctrlRestore[4], &b->savedGain, 4);
        memcpy(&mm->ctrlRestore[8], &b->savedIntegral, 4);
        memcpy(&mm->ctrlRestore[12], &b->savedPrediction, 4);
        memcpy(&mm->ctrlRestore[16], &b->savedEncoder, 2);
        /* The flag is set last and with release order, so whoever reads 1 also sees the four
           values stored before it. */
        orv_atomic_release_u8(&mm->ctrlRestore[0], 1);
      }
      b->state = MC_STATE_ERROR;
      c.event = MC_EVENT_ERROR;
      c.raised = 1;
    }
  }
  b->Active = b->Busy = b->CommandAborted = b->Error = b->CtrlParametersWritten = 0;
  b->ErrorID = 0;
  /* Runs several states in one call, at most 16, so that a chain of transitions cannot hold up the
     cycle. */
  for (int guard = 0; guard < 16; ++guard) {
    const uint16_t before = b->state;
    if (real_states(b->state)) {
      if (supervise(&c) == END) break;
      /* supervise() changed the state, so the loop starts over: before must match the new state,
         or the comparison at the end would use the old one. */
      if (b->state != before) continue;
    }
    int r = END;
    switch (b->state) {
      case 0: r = state0(&c); break;
      case 50: r = state50(&c); break;
      case 5: r = state5(&c); break;
      case 9:
      case 10: r = state9(&c); break;
      case 30: r = state30(&c); break;
      case 31: r = state31(&c); break;
      case 100: r = state100(&c); break;
      case 110: r = state110(&c); break;
      case 290: r = state290(&c); break;
      case 300:
      case 310: r = state_stop(&c); break;
      case 301:
      case 311: r = state_after_stop(&c); break;
      case 302:
      case 312: r = state_end(&c); break;
      case MC_STATE_ERROR: r = state255(&c); break;
      default: b->state = MC_STATE_ERROR; r = END; break;
    }
    if (r == END || b->state == before) break;
  }
  if (c.event)
    writeNetTraceInfo(((uint32_t)mcFB_KV_VELOCITY_CONTROL << 16) | c.event, b->lastAxis, b->internalError);
  /* An error number takes Busy and Active away at once. A pendingError does not show here, so the
     block stays Busy while it stops the axis. */
  if (b->internalError) {
    b->busyLatch = b->activeLatch = 0;
    b->Error = 1;
    b->ErrorID = b->internalError;
  } else {
    b->Busy = b->busyLatch;
    b->Active = b->activeLatch;
    b->Error = b->errorLatch;
  }
  b->CommandAborted = b->abortedLatch;
  b->CtrlParametersWritten = b->writtenLatch;
}

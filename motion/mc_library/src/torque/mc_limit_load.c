/* MC_LimitLoad (FB id 133): limits the torque of a real axis in one direction (or both)
 * through the drive's torque limiter. The block takes a variable of the axis's shared
 * variable function (type 17, resource id 133, created once per channel; variable 0, or
 * 1 when another MC_LimitLoad holds 0), writes Load into it in every cyclic frame through
 * a write slot's own value, points the limiter input of its direction (1484 positive,
 * 1485 negative, exchanged on an inverted axis) at that variable and sets the limiter's
 * mode 2; Limiting follows the limiter's status 1481 read cyclically. When Enable falls
 * it points the inputs back at their defaults (248, 249) and, unless the other variable
 * is still in use, sets the mode back to 1. The axis's use flags (torqueLimitFlags) tell
 * which directions and variables are taken; they change under the record lock.
 * States: 0 idle, 1 variable function, 2 its creation, 6 to 8 cyclic read, 9 and 10
 * cyclic write, 13 redirect, 14 its outcome, 15 active, 16 remove, 17 its outcome, 255
 * error. */
#include "orv10/mc/mc_torque.h"
#include "mc_axis_fields.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_cycdata.h"
#include "mc_cycinit.h"
#include "mc_limit_engine.h"
#include "mc_locks.h"
#include "mc_torque_axis.h"
#include "mc_torque_calc.h"
#include "mc_validate.h"
#include "mc_vlx.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include <math.h>
#include <string.h>

/* Runs one block instance as a state machine in which several states can pass in a single call: a
   state returns CONT to let the next one run at once and END to wait for the next call. States 1,
   13 and 16 hand over a parameter list, and 2, 14 and 17 wait for its outcome with the list lock
   still held. What the block has taken is kept in flagsTaken and mirrored in the axis's
   torqueLimitFlags: the low four bits for redirected directions, 0x10 and 0x20 for the variable.
   The removal works from these bits, so both copies must change together. */
#define VAR_TYPE        17u
#define PARID_CREATE    777u
/* Slot s and variable offset o (0 or 8) are added to the base: slot 3 with offset 8 gives 0x882B. */
#define VAR_PARID(s, o) ((uint16_t)(0x8820u + (s) + (o)))
#define PARID_LIM_MODE  1480u
#define PARID_LIM_STAT  1481u
#define PARID_LIM_POS   1484u
#define PARID_LIM_NEG   1485u
#define FLAG_VAR0       0x10u
#define FLAG_VAR1       0x20u

enum { CONT = MC_LIMIT_CONT, END = MC_LIMIT_END };

/* Pairs the shared call with the typed instance; both reach the same fields, since the call's
   words point into b. */
typedef struct Ctx {
  McLimitCall call;
  MC_LimitLoad_typ* b;
} Ctx;

static int fail(Ctx* c, uint16_t number) { return McLimitFail(&c->call, number); }
/* Zero is a valid load; NaN, infinities and negative values are not. */
static int load_ok(float load) { return isfinite(load) && load >= 0.0f; }
static uint8_t var_bit(const MC_LimitLoad_typ* b) { return b->varOffset ? FLAG_VAR1 : FLAG_VAR0; }
static uint8_t flags_get(const MC_OBJ* o) { return orv_atomic_acquire_u8(&o->torqueLimitFlags); }
static void flags_set(MC_OBJ* o, uint8_t v) { orv_atomic_release_u8(&((MC_OBJ*)o)->torqueLimitFlags, v); }

/* For paths that leave after McLimitListBegin without a hand-over, which would otherwise have
   released the record lock itself. */
static void release_both(const MC_LimitLoad_typ* b) {
  unlockMcObj(b->lastAxis);
  unlockMcObjParArray(b->lastAxis, b->listTicket);
}
static void put_u16(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par, uint16_t v) {
  enterNewParamValueToParListForce(ax, n, &v, NULL, 2, par, 1);
}
/* The outcome of the list last handed over: 1 accepted, -1 rejected or aborted, 0 none
 * yet (the record lock held by the caller). */
static int outcome(const MC_OBJ* o) {
  const MC_PAR_LIST_HDR* h = &o->parList.hdr;
  if (orv_atomic_acquire_u8(&h->accepted)) return 1;
  if (orv_atomic_acquire_u8(&h->rejected) || orv_atomic_acquire_u8(&h->aborted)) return -1;
  return 0;
}

/* Takes variable 0, or 1 when another holds 0 (the record lock held). */
static void take_variable(MC_LimitLoad_typ* b, MC_OBJ* o) {
  const uint8_t f = flags_get(o);
  b->varOffset = (f & FLAG_VAR0) ? 8u : 0u;
  flags_set(o, (uint8_t)(f | var_bit(b)));
  b->flagsTaken = var_bit(b);
}
/* Gives the variable back when nothing was redirected yet. */
static void drop_variable(MC_LimitLoad_typ* b) {
  /* With a direction bit set, the limiter inputs have been handed over to point at the variable,
     so it must go back through the list of state 16 instead. */
  if (!b->flagsTaken || (b->flagsTaken & 0x0Fu) || !b->lastAxis) return;
  MC_OBJ* o = mc_obj_of(b->lastAxis);
  if (!lockMcObj(b->lastAxis)) return;
  flags_set(o, (uint8_t)(flags_get(o) & ~b->flagsTaken));
  b->flagsTaken = 0;
  unlockMcObj(b->lastAxis);
}
/* CONT lets state 0 run in the same call and clear the latches, so Busy falls without a further
   call. */
static int to_idle(MC_LimitLoad_typ* b) {
  drop_variable(b);
  b->state = 0;
  return CONT;
}

static int state0(Ctx* c) {
  MC_LimitLoad_typ* b = c->b;
  b->busyLatch = b->activeLatch = b->limitingLatch = b->errorLatch = 0;
  b->internalError = b->pendingError = 0;
  b->flagsTaken = 0;
  if (!b->Enable) return END;
  uint16_t err = axisTake(b->Axis, &b->lastAxis);
  if (err) return fail(c, err);
  CheckFunctSingleData d;
  memset(&d, 0, sizeof d);
  d.Axis = b->Axis;
  d.LastAxis = b->lastAxis;
  d.Flags = CHECK_INIT_DONE;
  /* An undecided check leaves state 0 as it is, and the whole start is repeated in the next call. */
  if (!CheckFunctSingle(&d)) return END;
  if (d.ErrorID) return fail(c, d.ErrorID);
  const ORV10AXIS_typ* ax = b->lastAxis;
  if (!McTorqueAxisUsable(ax)) return fail(c, mcERR_AXIS_TYPE);
  if (b->Direction > 2u) return fail(c, mcERR_SCALED_VALUE);
  /* A requested direction that is already in use is refused. This block's own direction bits are
     added when the list of state 13 is accepted. */
  if (flags_get(mc_obj_of(ax)) & McLimitUseBits(b->Direction)) return fail(c, mcERR_TORQUE_FB_ACTIVE);
  if (!load_ok(b->Load)) return fail(c, mcERR_SCALED_VALUE);
  /* The Direction input may change while the block runs; redirect, status mask and removal all use
     this copy, so they address the same inputs. */
  b->directionCopy = b->Direction;
  b->busyLatch = 1;
  b->state = 1;
  return CONT;
}

static int state1(Ctx* c) {
  MC_LimitLoad_typ* b = c->b;
  if (!b->Enable) return to_idle(b);
  ORV10AXIS_typ* ax = b->lastAxis;
  MC_OBJ* o = mc_obj_of(ax);
  if (!McLimitListBegin(c->call.w)) return END;
  /* Third lock, taken after the list and record locks; if it is not free the other two are given
     back and the state is tried again. */
  if (!lockMcModVlx(ax)) {
    release_both(b);
    return END;
  }
  uint16_t s = 0;
  const uint16_t err = VlxFindAlloc(NULL, ax, mcFB_LIMIT_LOAD, VAR_TYPE, 1, &s);
  MC_VLX_STACK* st = NULL;
  if (!err) SelectVlxResource(ax, VAR_TYPE, &st);
  /* The mark is set in state 2 once a creation was accepted, so a later block finding the same
     slot skips the creation list. */
  const int created = st && st->created[s];
  unlockMcModVlx(ax);
  if (err) {
    release_both(b);
    return fail(c, err);
  }
  b->vlxSlot = s;
  if (created) {
    take_variable(b, o);
    release_both(b);
    b->state = MC_CYC_READ_START;
    return CONT;
  }
  uint16_t n = 0;
  put_u16(ax, &n, PARID_CREATE, VAR_PARID(s, 0u));
  /* Both masks are 0 because creating the function takes no direction or variable. */
  const uint16_t r = McLimitHandOver(c->call.w, n, 0, 0);
  if (r != 0) return r == mcERR_PAR_LIST_OVERFLOW ? fail(c, r) : END;
  b->state = 2;
  return END;
}

static int state2(Ctx* c) {
  MC_LimitLoad_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  MC_OBJ* o = mc_obj_of(ax);
  if (!lockMcObj(ax)) return END;
  const int r = outcome(o);
  if (r > 0) {
    if (lockMcModVlx(ax)) {
      MC_VLX_STACK* st = NULL;
      if (!SelectVlxResource(ax, VAR_TYPE, &st)) st->created[b->vlxSlot] = 1;
      unlockMcModVlx(ax);
    } else {
      unlockMcObj(ax);
      /* The outcome is accepted but cannot be recorded yet. State and list lock stay as they are,
         so the next call reads the same outcome again. */
      return END;
    }
    take_variable(b, o);
    b->state = MC_CYC_READ_START;
  } else if (r < 0) {
    b->pendingError = mcERR_PAR_LIST_OVERFLOW;
    /* No flags are held at this point, so state 16 sends no list and goes straight on to report
       the pending error. */
    b->state = 16;
  }
  unlockMcObj(ax);
  /* The list lock is held until there is an outcome, so the result read belongs to this block's
     list. */
  if (r != 0) unlockMcObjParArray(ax, b->listTicket);
  return r != 0 ? CONT : END;
}

static int state6(Ctx* c) {
  MC_LimitLoad_typ* b = c->b;
  /* The request is rebuilt in each call; progress survives through the state and the two tickets,
     which are copied back afterwards. */
  MC_CYC_READ_REQ r;
  memset(&r, 0, sizeof r);
  r.axisInput = b->Axis;
  r.axis = b->lastAxis;
  r.expectedType = MC_CYC_ANY_TYPE;
  r.entry[0].ParID = PARID_LIM_STAT;
  r.entry[0].size = 2;
  r.entry[0].pImgPos = (int16_t*)(void*)&b->readOffset;
  r.entry[0].pArea = &b->readArea;
  r.Enable = b->Enable;
  r.Busy = b->busyLatch;
  r.Error = b->errorLatch;
  r.cycTicket = b->cycTicket;
  r.listTicket = b->listTicket;
  r.state = b->state;
  const uint16_t res = CyclicReadInit(&r, mcFB_LIMIT_LOAD);
  /* Copied back before the result is looked at, so the error state has the current tickets when it
     releases the locks. */
  b->cycTicket = r.cycTicket;
  b->listTicket = r.listTicket;
  switch (res) {
    case MC_CYC_DONE: b->state = MC_CYC_WRITE_START; return CONT;
    case MC_CYC_ENABLE_LOW: return to_idle(b);
    case MC_CYC_PENDING:
      if (r.state >= MC_CYC_READ_START && r.state <= MC_CYC_READ_START + 2u) b->state = r.state;
      return END;
    /* An ErrorID of 0 is replaced, because McLimitEnd takes a zero internalError as no error
       number. */
    default: return fail(c, r.ErrorID ? r.ErrorID : mcERR_CYC_CONFIG);
  }
}

static void store_load(MC_LimitLoad_typ* b) {
  b->loadValue = b->Load;
  MC_CYC_SECTION* cs = &mc_obj_of(b->lastAxis)->pMcMod->cyc;
  /* An index outside the slot table must not be used for the write; loadValue has been updated by
     then. */
  if (b->writeSlot >= MC_CYC_WRITE_SLOTS) return;
  uint32_t w;
  memcpy(&w, &b->loadValue, 4);
  /* The float's bits go out as one 32-bit store, so a reader gets the old or the new load and no
     mixture; 1.5 is stored as 0x3FC00000. */
  orv_atomic_relaxed_store_u32((uint32_t*)(void*)cs->write[b->writeSlot].own, w);
}

static int state9(Ctx* c) {
  MC_LimitLoad_typ* b = c->b;
  /* Load may have changed since state 0 checked it, and it is about to be written. */
  if (!load_ok(b->Load)) return fail(c, mcERR_SCALED_VALUE);
  MC_CYC_WRITE_REQ q;
  memset(&q, 0, sizeof q);
  q.axis = b->lastAxis;
  q.expectedType = MC_CYC_ANY_TYPE;
  q.entry[0].ParID = VAR_PARID(b->vlxSlot, b->varOffset);
  q.entry[0].size = 4;
  q.entry[0].pSlot = &b->writeSlot;
  q.state = b->state;
  q.cycTicket = b->cycTicket;
  q.listTicket = b->listTicket;
  const uint16_t res = CyclicWriteInit(&q, mcFB_LIMIT_LOAD);
  b->state = q.state;
  b->cycTicket = q.cycTicket;
  b->listTicket = q.listTicket;
  if (res == MC_CYC_ERROR) return fail(c, q.ErrorID ? q.ErrorID : mcERR_CYC_CONFIG);
  if (res != MC_CYC_DONE) return END;
  /* The variable's write slot gets its load before state 13 points the limiter at the variable. */
  store_load(b);
  b->state = 13;
  return CONT;
}

static int state13(Ctx* c) {
  MC_LimitLoad_typ* b = c->b;
  /* Nothing is redirected yet, so giving the variable back is enough and no removal list is
     needed. */
  if (!b->Enable) return to_idle(b);
  ORV10AXIS_typ* ax = b->lastAxis;
  if (!McLimitListBegin(c->call.w)) return END;
  const uint8_t in = McLimitInputs(b->directionCopy, mc_u8(ax, NC_AX_COUNT_DIRECTION));
  const uint16_t var = VAR_PARID(b->vlxSlot, b->varOffset);
  uint16_t n = 0;
  if (in & 1u) put_u16(ax, &n, PARID_LIM_POS, var);
  if (in & 2u) put_u16(ax, &n, PARID_LIM_NEG, var);
  put_u16(ax, &n, PARID_LIM_MODE, 2);
  /* Adds the direction bits to the variable bit already held. From here on drop_variable does
     nothing and the removal needs a list. */
  const uint16_t r = McLimitHandOver(c->call.w, n, 0, McLimitUseBits(b->directionCopy));
  if (r != 0) return r == mcERR_PAR_LIST_OVERFLOW ? fail(c, r) : END;
  b->state = 14;
  return END;
}

static int state14(Ctx* c) {
  MC_LimitLoad_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  if (!lockMcObj(ax)) return END;
  const int r = outcome(mc_obj_of(ax));
  unlockMcObj(ax);
  if (r == 0) return END;
  /* Released for either outcome, since state 16 has to take this lock again for its own list. */
  unlockMcObjParArray(ax, b->listTicket);
  if (r > 0) {
    b->state = 15;
  } else {
    b->pendingError = mcERR_PAR_LIST_OVERFLOW;
    /* The direction bits were set at the hand-over, so state 16 still sends the list with the
       default inputs before the error is reported. */
    b->state = 16;
  }
  return CONT;
}

static int state15(Ctx* c) {
  MC_LimitLoad_typ* b = c->b;
  if (!b->Enable) {
    b->activeLatch = 0;
    b->state = 16;
    return CONT;
  }
  /* A bad load is not stored: the slot keeps the last valid one while the limit is removed, and
     the error is reported afterwards. */
  if (!load_ok(b->Load)) {
    b->pendingError = mcERR_SCALED_VALUE;
    b->state = 16;
    return CONT;
  }
  b->activeLatch = 1;
  store_load(b);
  const ORV10AXIS_typ* ax = b->lastAxis;
  const uint16_t status = mc_cyc_image_u16(mc_obj_of(ax)->pMcMod, (int16_t)b->readOffset);
  b->limitingLatch = (status & McLimitStatusMask(b->directionCopy, mc_u8(ax, NC_AX_COUNT_DIRECTION))) != 0;
  return END;
}

static int finish(Ctx* c) {
  MC_LimitLoad_typ* b = c->b;
  if (b->pendingError) return fail(c, b->pendingError);
  b->busyLatch = 0;
  b->state = 0;
  /* If Enable is high again, CONT lets state 0 begin a new start in the same call. */
  return b->Enable ? CONT : END;
}

static int state16(Ctx* c) {
  MC_LimitLoad_typ* b = c->b;
  b->activeLatch = b->limitingLatch = 0;
  ORV10AXIS_typ* ax = b->lastAxis;
  MC_OBJ* o = mc_obj_of(ax);
  if (!(b->flagsTaken & 0x0Fu)) {  /* nothing redirected */
    drop_variable(b);
    return finish(c);
  }
  if (!McLimitListBegin(c->call.w)) return END;
  const uint8_t in = McLimitInputs(b->directionCopy, mc_u8(ax, NC_AX_COUNT_DIRECTION));
  uint16_t n = 0;
  if (in & 1u) put_u16(ax, &n, PARID_LIM_POS, 248);
  if (in & 2u) put_u16(ax, &n, PARID_LIM_NEG, 249);
  const uint8_t other = b->varOffset ? FLAG_VAR0 : FLAG_VAR1;
  /* The mode is shared by both variables. A block on variable 1 that finds axis flags with 0x10
     set leaves the mode entry out, so the other block's limit keeps working. */
  if (!(flags_get(o) & other)) put_u16(ax, &n, PARID_LIM_MODE, 1);
  /* Clears this block's direction and variable bits together as soon as the list is accepted for
     hand-over, ahead of its outcome in state 17. */
  const uint16_t r = McLimitHandOver(c->call.w, n, b->flagsTaken, 0);
  if (r != 0) return r == mcERR_PAR_LIST_OVERFLOW ? fail(c, r) : END;
  b->state = 17;
  return END;
}

static int state17(Ctx* c) {
  MC_LimitLoad_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  if (!lockMcObj(ax)) return END;
  const int r = outcome(mc_obj_of(ax));
  unlockMcObj(ax);
  if (r == 0) return END;
  unlockMcObjParArray(ax, b->listTicket);
  /* A rejected removal reports this number in place of a pending error that led to it. */
  if (r < 0) return fail(c, mcERR_PAR_LIST_OVERFLOW);
  return finish(c);
}

static int state255(Ctx* c) {
  /* After a network loss McLimitBegin has already zeroed flagsTaken, so drop_variable changes
     nothing and the flags are left to the cycle hook. */
  if (McLimitErrorState(&c->call)) drop_variable(c->b);
  return END;
}

/* The supervision of states 1 to 15: CONT to run the state (or the state changed), END
 * to end the call at once, before the outputs are written. */
static int supervise(Ctx* c) {
  MC_LimitLoad_typ* b = c->b;
  uint16_t e = 0;
  if (McLimitAxisUnchanged(c->call.w, b->Axis, &e) == END) return END;
  if (!e) return CONT;
  /* In these states the error waits in pendingError while state 16 gives back what is held; finish
     then reports it. */
  if (b->state == 13u || b->state == 15u) {
    b->pendingError = e;
    b->state = 16;
    return CONT;
  }
  return fail(c, e);
}

void MC_LimitLoad(MC_LimitLoad_typ* b) {
  /* With Enable low the block still runs while Busy or Error is TRUE from the last call, which is
     how a removal or the clearing of an error proceeds. */
  if (!b->Enable && !b->Busy && !b->Error) return;
  /* The values are positional and must follow the field order of McLimitWords. The two NULLs
     belong to UpdateDone, which this block does not have. */
  const McLimitWords w = {mcFB_LIMIT_LOAD, &b->Enable, &b->lastAxis, &b->state, &b->busyLatch, &b->activeLatch,
                          &b->limitingLatch, &b->errorLatch, NULL, &b->internalError, &b->pendingError,
                          &b->listTicket, &b->cycTicket, &b->flagsTaken, &b->Busy, &b->Active, &b->Limiting,
                          &b->Error, NULL, &b->ErrorID};
  Ctx c = {{&w, 0, 0}, b};
  McLimitBegin(&c.call);
  /* Bounds one call to 16 passes, however the states follow each other. */
  for (int guard = 0; guard < 16; ++guard) {
    const uint8_t before = b->state;
    if (b->state >= 1u && b->state <= 15u) {
      if (supervise(&c) == END) return;
      /* Supervision moved the block to 16 or 255, so the old state must not run; the next pass
         dispatches the new one. */
      if (b->state != before) continue;
    }
    int r = END;
    switch (b->state) {
      case 0: r = state0(&c); break;
      case 1: r = state1(&c); break;
      case 2: r = state2(&c); break;
      case 6:
      case 7:
      case 8: r = state6(&c); break;
      case 9:
      case 10: r = state9(&c); break;
      case 13: r = state13(&c); break;
      case 14: r = state14(&c); break;
      case 15: r = state15(&c); break;
      case 16: r = state16(&c); break;
      case 17: r = state17(&c); break;
      case MC_STATE_ERROR: r = state255(&c); break;
      default: b->state = MC_STATE_ERROR; r = END; break;
    }
    /* CONT without a change of state also ends the loop, so a state cannot repeat itself within
       one call. */
    if (r == END || b->state == before) break;
  }
  McLimitEnd(&c.call);
}

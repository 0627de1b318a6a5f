/* MC_KV_LimitLoad (FB id 134): limits the torque of a real axis by four limits (first and
 * second, positive and negative) given as values or as ParIDs. The values go by list into
 * variables 0 to 3 of the axis's shared variable function (type 17, resource id 133, the
 * one MC_LimitLoad uses too); the limiter inputs 1484, 1486, 1485 and 1487 name each
 * limit's ParID, or its variable when it is given by value (the positive and negative
 * inputs exchanged on an inverted axis); mode 2 while active, with Mode 1 also the
 * limiter's additive current output (1483 = 281, 1488 = 0). The block takes all four
 * limits (use flags 15), so it runs only while no MC_LimitLoad does; a rising Update
 * sends what changed. When Enable falls the inputs, the mode and 1483/1488 go back to
 * their defaults.
 * States: 0 idle, 1 write, 2 its outcome, 6 to 8 cyclic read, 15 active, 18 remove, 255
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

#define VAR_TYPE       17u
/* Slot s and variable v give the ParID: slot 2, variable 3 is 0x8820 + 2 + 24 = 0x883A. */
#define VAR_PARID(s, v) ((uint16_t)(0x8820u + (s) + 8u * (v)))
#define ALL_LIMITS     0x0Fu

enum { CONT = MC_LIMIT_CONT, END = MC_LIMIT_END };

/* Pairs the block instance with the call record of the shared limit engine, so that the state
   handlers here and the engine's functions work on the same instance. */
typedef struct Ctx {
  McLimitCall call;
  MC_KV_LimitLoad_typ* b;
} Ctx;

/* Limit i: 0 PosLimit1, 1 PosLimit2, 2 NegLimit1, 3 NegLimit2; its limiter input. */
static const uint16_t input_of[4] = {1484, 1486, 1485, 1487};
/* Runs in the same order as input_of, because state18 hands both tables over as pairs: 1484 gets
   248, 1486 gets 348, 1485 gets 249 and 1487 gets 349. */
static const uint16_t default_of[4] = {248, 348, 249, 349};

static int fail(Ctx* c, uint16_t number) { return McLimitFail(&c->call, number); }
/* For errors found once a write may have reached the drive: 18 names the removal state, and the
   number waits in pendingError until state2 reports it. */
static int error_of(Ctx* c, uint16_t number) { return McLimitPending(&c->call, number, 18); }
/* Limit i in the order of input_of; i must be 0 to 3, as the index is not checked. */
static float value_of(const MC_KV_LimitLoad_typ* b, unsigned i) {
  const float v[4] = {b->PosLimit1, b->PosLimit2, b->NegLimit1, b->NegLimit2};
  return v[i];
}
/* A ParID of 0 means that the limit is given by value, which is what the masks and the value check
   go by. */
static uint16_t parid_of(const MC_KV_LimitLoad_typ* b, unsigned i) {
  const uint16_t p[4] = {b->PosLimit1ParID, b->PosLimit2ParID, b->NegLimit1ParID, b->NegLimit2ParID};
  return p[i];
}
/* Checks just the limits given by value; one with a ParID may hold anything in its value input.
   Negative limits are magnitudes too, so NegLimit1 = -5 is refused as well as NaN or infinity. */
static int values_ok(const MC_KV_LimitLoad_typ* b) {
  for (unsigned i = 0; i < 4; ++i)
    if (!parid_of(b, i) && !(isfinite(value_of(b, i)) && value_of(b, i) >= 0.0f)) return 0;
  return 1;
}
/* The limiter input that limit i feeds on this axis. */
static uint16_t input(const MC_KV_LimitLoad_typ* b, unsigned i) {
  /* Flipping bit 1 swaps 0 with 2 and 1 with 3, so on an inverted axis PosLimit1 feeds 1485 and
     NegLimit2 feeds 1486. */
  const int inverted = mc_u8(b->lastAxis, NC_AX_COUNT_DIRECTION) == 255u;
  return input_of[inverted ? (i ^ 2u) : i];
}
static void put_u16(const MC_KV_LimitLoad_typ* b, uint16_t* n, uint16_t par, uint16_t v) {
  enterNewParamValueToParListForce(b->lastAxis, n, &v, NULL, 2, par, 1);
}
/* Idle and start: clears what the last run left, then checks everything that can be refused before
   anything is sent to the drive. */
static int state0(Ctx* c) {
  MC_KV_LimitLoad_typ* b = c->b;
  b->busyLatch = b->activeLatch = b->limitingLatch = b->errorLatch = b->updateDoneLatch = 0;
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
  /* Without a result yet the state stays 0, and the whole start is tried again at the next call. */
  if (!CheckFunctSingle(&d)) return END;
  if (d.ErrorID) return fail(c, d.ErrorID);
  ORV10AXIS_typ* ax = b->lastAxis;
  if (!McTorqueAxisUsable(ax)) return fail(c, mcERR_AXIS_TYPE);
  /* An early refusal while another block holds any of the use flags; the flags for this block go
     with the hand-over in state1. */
  if (orv_atomic_acquire_u8(&mc_obj_of(ax)->torqueLimitFlags) != 0) return fail(c, mcERR_TORQUE_FB_ACTIVE);
  if (b->Mode > 1u) return fail(c, mcERR_SCALED_VALUE);
  if (!values_ok(b)) return fail(c, mcERR_SCALED_VALUE);
  /* The copy, not the input, decides in state18 whether 1483 and 1488 are reset, so changing Mode
     while enabled cannot leave them behind. */
  b->modeCopy = b->Mode;
  /* Bits 0 to 3 ask for a limit's value, bits 4 to 7 for its limiter input. The first write sets
     all four inputs; with just PosLimit2 given by value the mask is 0xF2. */
  b->writeMask = 0xF0u;
  for (unsigned i = 0; i < 4; ++i)
    if (!parid_of(b, i)) b->writeMask |= (uint8_t)(1u << i);
  b->firstPass = 1;
  /* An Update that is already high at the start is no rising edge, since the first write carries
     the present inputs anyway. */
  b->updateTaken = b->Update;
  b->nextState = MC_CYC_READ_START;
  b->busyLatch = 1;
  b->state = 1;
  return CONT;
}

/* Builds the list for the first write and for each update, steered by firstPass and writeMask. It
   leaves state 1 only after the hand-over or on an error, so a busy list or lock just means
   another try at the next call. */
static int state1(Ctx* c) {
  MC_KV_LimitLoad_typ* b = c->b;
  /* The list is filled from the live inputs, which may have changed since state0 or state15
     checked them. */
  if (!values_ok(b)) return error_of(c, mcERR_SCALED_VALUE);
  ORV10AXIS_typ* ax = b->lastAxis;
  if (!McLimitListBegin(c->call.w)) return END;
  uint16_t n = 0;
  if (b->firstPass) {
    if (!lockMcModVlx(ax)) {
      /* The object lock and the list ticket are held from McLimitListBegin on and must both be
         given back before waiting for the next call. */
      unlockMcObj(ax);
      unlockMcObjParArray(ax, b->listTicket);
      return END;
    }
    uint16_t s = 0;
    /* Asks under MC_LimitLoad's id, not its own, because both blocks use the same variable
       function. */
    const uint16_t err = VlxFindAlloc(NULL, ax, mcFB_LIMIT_LOAD, VAR_TYPE, 1, &s);
    MC_VLX_STACK* st = NULL;
    if (!err) SelectVlxResource(ax, VAR_TYPE, &st);
    /* If the slot's function already exists in the drive, the list must not create it again with
       777. */
    b->created = st && st->created[s];
    unlockMcModVlx(ax);
    if (err) {
      unlockMcObj(ax);
      unlockMcObjParArray(ax, b->listTicket);
      return fail(c, err);
    }
    b->vlxSlot = s;
    /* Creation comes first in the list, as the value entries below address variables of this
       function. */
    if (!b->created) put_u16(b, &n, 777, VAR_PARID(s, 0));
    if (b->modeCopy == 1u) {
      put_u16(b, &n, 1488, 0);
      put_u16(b, &n, 1483, 281);
    }
  }
  for (unsigned i = 0; i < 4; ++i)
    if (b->writeMask & (1u << i)) {
      const float v = value_of(b, i);
      /* Values are entered ahead of the inputs, so that an input changed to a variable finds the
         new limit there. */
      enterNewParamValueToParListForce(ax, &n, &v, NULL, 4, VAR_PARID(b->vlxSlot, i), 1);
    }
  /* With slot 1, PosLimit1 by value gives 1484 = 0x8821 on a normal axis; with PosLimit1ParID =
     500 it gives 1484 = 500. */
  for (unsigned i = 0; i < 4; ++i)
    if (b->writeMask & (0x10u << i)) put_u16(b, &n, input(b, i), parid_of(b, i) ? parid_of(b, i) : VAR_PARID(b->vlxSlot, i));
  /* The mode comes last, once the list has named a source for all four inputs. */
  if (b->firstPass) put_u16(b, &n, 1480, 2);
  const uint16_t r = McLimitHandOver(c->call.w, n, 0xFFu, ALL_LIMITS);
  /* An overflowing list is an error; with other refusals the state stays 1 and the list is built
     again at the next call. */
  if (r != 0) return r == mcERR_PAR_LIST_OVERFLOW ? error_of(c, r) : END;
    /* Remembers what was sent, so that state15 can tell which limits a later Update really
       changes. */
    for (unsigned i = 0; i < 4; ++i) {
      b->lastValue[i] = value_of(b, i);
      b->lastParId[i] = parid_of(b, i);
    }
  b->state = 2;
  return END;
}

/* Judges the outcome of the first write, of an update and of the removal alike; nextState tells
   which one it was. */
static int state2(Ctx* c) {
  MC_KV_LimitLoad_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  const MC_PAR_LIST_HDR* h = &mc_obj_of(ax)->parList.hdr;
  if (!lockMcObj(ax)) return END;
  const int ok = orv_atomic_acquire_u8(&h->accepted);
  const int bad = orv_atomic_acquire_u8(&h->rejected) || orv_atomic_acquire_u8(&h->aborted);
  /* The function counts as created only after the drive accepted the list with 777; marking it
     earlier would let a later user skip the creation after a rejected list. */
  if (ok && b->firstPass && !b->created && lockMcModVlx(ax)) {
    MC_VLX_STACK* st = NULL;
    if (!SelectVlxResource(ax, VAR_TYPE, &st)) st->created[b->vlxSlot] = 1;
    unlockMcModVlx(ax);
  }
  unlockMcObj(ax);
  /* Neither accepted nor refused: the list is still under way and its ticket must stay held. */
  if (!ok && !bad) return END;
  unlockMcObjParArray(ax, b->listTicket);
  /* A refused removal is reported directly, because error_of would send the block to state 18
     again and repeat the same removal. */
  if (bad) return b->nextState == 0 ? fail(c, mcERR_PAR_LIST_OVERFLOW) : error_of(c, mcERR_PAR_LIST_OVERFLOW);
  /* Only an update sets nextState to 15; the first write goes on to the cyclic read and does not
     raise UpdateDone. */
  if (b->nextState == 15) b->updateDoneLatch = 1;
  b->firstPass = 0;
  b->state = b->nextState;
  if (b->state == 0) {  /* removed */
    /* An error that led to the removal is reported now that the limits are out of the drive. */
    if (b->pendingError) return fail(c, b->pendingError);
    b->busyLatch = 0;
    return END;
  }
  return CONT;
}

/* Serves states 6 to 8. The request is built anew at each call, so its progress (both tickets and
   the state) has to be copied back into the block. */
static int state6(Ctx* c) {
  MC_KV_LimitLoad_typ* b = c->b;
  MC_CYC_READ_REQ r;
  memset(&r, 0, sizeof r);
  r.axisInput = b->Axis;
  r.axis = b->lastAxis;
  r.expectedType = MC_CYC_ANY_TYPE;
  r.entry[0].ParID = 1481;
  r.entry[0].size = 2;
  /* Receives the place of 1481 in the cyclic image, from which state15 reads the limiter status. */
  r.entry[0].pImgPos = (int16_t*)(void*)&b->readOffset;
  r.entry[0].pArea = &b->readArea;
  r.Enable = b->Enable;
  r.Busy = b->busyLatch;
  r.Error = b->errorLatch;
  r.cycTicket = b->cycTicket;
  r.listTicket = b->listTicket;
  r.state = b->state;
  const uint16_t res = CyclicReadInit(&r, mcFB_KV_LIMIT_LOAD);
  b->cycTicket = r.cycTicket;
  b->listTicket = r.listTicket;
  if (res == MC_CYC_DONE) {
    b->state = 15;
    return CONT;
  }
  if (res == MC_CYC_PENDING) {
    /* Takes over just the three read states, so that no other number gets into the dispatcher. */
    if (r.state >= MC_CYC_READ_START && r.state <= MC_CYC_READ_START + 2u) b->state = r.state;
    return END;
  }
  /* A failure without a number gets one here, since 0 would read as no error. */
  return error_of(c, r.ErrorID ? r.ErrorID : mcERR_CYC_CONFIG);
}

/* Watches Enable, refreshes Limiting from the cyclic image and turns a rising Update into a write
   mask for state1. */
static int state15(Ctx* c) {
  MC_KV_LimitLoad_typ* b = c->b;
  if (!b->Enable) {
    b->activeLatch = b->limitingLatch = 0;
    b->state = 18;
    return CONT;
  }
  b->activeLatch = 1;
  const uint16_t status = mc_cyc_image_u16(mc_obj_of(b->lastAxis)->pMcMod, (int16_t)b->readOffset);
  b->limitingLatch = status != 0;
  /* A low Update clears UpdateDone and arms the next edge; an Update held high is handled once. */
  if (!b->Update) {
    b->updateTaken = 0;
    b->updateDoneLatch = 0;
    return END;
  }
  if (b->updateTaken) return END;
  b->updateTaken = 1;
  if (!values_ok(b)) return error_of(c, mcERR_SCALED_VALUE);
  uint8_t mask = 0;
  for (unsigned i = 0; i < 4; ++i) {
    const uint16_t p = parid_of(b, i);
    /* A change from ParID 500 to a value sets both bits of the limit (0x11 for PosLimit1), a new
       value alone 0x01 and a change to ParID 501 alone 0x10. */
    if (!p && (value_of(b, i) != b->lastValue[i] || b->lastParId[i] != 0)) mask |= (uint8_t)(1u << i);
    if (p != b->lastParId[i]) mask |= (uint8_t)(0x10u << i);
  }
  /* With nothing to send the update is finished at once, without a list. */
  if (!mask) {
    b->updateDoneLatch = 1;
    return END;
  }
  b->writeMask = mask;
  b->nextState = 15;
  b->state = 1;
  return CONT;
}

static int state18(Ctx* c) {
  MC_KV_LimitLoad_typ* b = c->b;
  /* Leads state2 back to idle after the removal list. The tables need no exchange for an inverted
     axis, because all four inputs are reset, each to its own default. */
  b->nextState = 0;
  return McLimitRemoveAll(&c->call, b->modeCopy == 1u, input_of, default_of, 4, 2);
}

static int state255(Ctx* c) {
  McLimitErrorState(&c->call);
  return END;
}

/* Runs ahead of the handlers of states 1 to 15. The removal and the error state are left out, so
   an axis error cannot interrupt them by starting another removal. */
static int supervise(Ctx* c) {
  uint16_t e = 0;
  if (McLimitAxisUnchanged(c->call.w, c->b->Axis, &e) == END) return END;
  return e ? error_of(c, e) : CONT;
}

void MC_KV_LimitLoad(MC_KV_LimitLoad_typ* b) {
  /* After Enable falls, Busy keeps the block running until the removal is done, and Error until
     the error state was left. */
  if (!b->Enable && !b->Busy && !b->Error) return;
  /* Gives the shared engine pointers to this instance's fields; the initialiser goes by position,
     so its order must match McLimitWords. */
  const McLimitWords w = {mcFB_KV_LIMIT_LOAD, &b->Enable, &b->lastAxis, &b->state, &b->busyLatch, &b->activeLatch,
                          &b->limitingLatch, &b->errorLatch, &b->updateDoneLatch, &b->internalError,
                          &b->pendingError, &b->listTicket, &b->cycTicket, &b->flagsTaken, &b->Busy, &b->Active,
                          &b->Limiting, &b->Error, &b->UpdateDone, &b->ErrorID};
  Ctx c = {{&w, 0, 0}, b};
  McLimitBegin(&c.call);
  /* Several states can pass in one call, such as 15, 18 and on to the removal; the bound keeps a
     cycle of states from holding up the task. */
  for (int guard = 0; guard < 16; ++guard) {
    const uint8_t before = b->state;
    if (b->state >= 1u && b->state <= 15u) {
      if (supervise(&c) == END) break;
      /* The supervision has changed the state, so the new one is dispatched in place of the one
         read before. */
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
      case 15: r = state15(&c); break;
      case 18: r = state18(&c); break;
      case MC_STATE_ERROR: r = state255(&c); break;
      default: b->state = MC_STATE_ERROR; r = END; break;
    }
    if (r == END || b->state == before) break;
  }
  McLimitEnd(&c.call);
}

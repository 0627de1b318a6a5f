/* MC_KV_LimitLoadCam (FB id 135): limits the torque of a real axis by cam profiles over
 * its actual position. Two consecutive curve functions of the drive (type 5, resource id
 * 135; curve 0 for the positive, curve 1 for the negative side) evaluate the cams of the
 * channel's cam store named by PosCamIndex and NegCamIndex over ParID 111 with the given
 * input and output factors; the limiter inputs 1484 and 1485 (exchanged on an inverted
 * axis) name the curves' results. Like MC_KV_LimitLoad the block takes all four use
 * flags, sets the limiter's mode 2 while active and sends on a rising Update only what
 * changed; a side whose cam index goes back to 0 is pointed at its default again.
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
#include <string.h>

#define CURVE_TYPE 5u
/* Slot s, curve c and parameter k give the ParID; the two curves lie in neighbouring slots. Slot
   2, curve 1, parameter 8 is 0x9800 + 3 + 64 = 0x9843. */
#define CURVE_PAR(s, c, k) ((uint16_t)(0x9800u + (s) + (c) + 8u * (k)))
/* Highest cam index accepted; 0 stands for a side without a cam. */
#define CAM_PLACES 20u
#define PARID_ACT_POS 111u
#define ALL_LIMITS 0x0Fu

enum { CONT = MC_LIMIT_CONT, END = MC_LIMIT_END };

/* Carries the instance together with the shared engine's call record through the state handlers. */
typedef struct Ctx {
  McLimitCall call;
  MC_KV_LimitLoadCam_typ* b;
} Ctx;

static int fail(Ctx* c, uint16_t number) { return McLimitFail(&c->call, number); }
/* Goes through the removal in state 18 first; the number is kept and reported when the removal
   list is finished. */
static int error_of(Ctx* c, uint16_t number) { return McLimitPending(&c->call, number, 18); }
/* In this and the next two selectors c = 0 picks the positive and c = 1 the negative side,
   matching the order of the two curves. */
static uint16_t cam_of(const MC_KV_LimitLoadCam_typ* b, unsigned c) { return c ? b->NegCamIndex : b->PosCamIndex; }
static int32_t in_of(const MC_KV_LimitLoadCam_typ* b, unsigned c) { return c ? b->NegInputFactor : b->PosInputFactor; }
static int32_t out_of(const MC_KV_LimitLoadCam_typ* b, unsigned c) { return c ? b->NegOutputFactor : b->PosOutputFactor; }
/* Index 20 passes and 21 is refused. Input factors must not be negative, while output factors may
   have either sign. */
static uint16_t check(const MC_KV_LimitLoadCam_typ* b) {
  if (b->PosCamIndex > CAM_PLACES || b->NegCamIndex > CAM_PLACES) return mcERR_DATOBJ_INDEX;
  if (b->PosInputFactor < 0 || b->NegInputFactor < 0) return mcERR_SCALED_VALUE;
  return 0;
}
/* Curve c is rewritten: its cam index set and changed, or its factors changed. */
static int curve_changed(const MC_KV_LimitLoadCam_typ* b, unsigned c) {
  /* A cam index that goes back to 0 does not count, as the curve need not be rewritten then: 3 to
     4 is a change, 3 to 0 with the same factors is not. Callers that care about a cleared cam
     compare the index themselves. */
  return (cam_of(b, c) != 0 && cam_of(b, c) != b->lastCam[c]) || in_of(b, c) != b->lastIn[c] ||
         out_of(b, c) != b->lastOut[c];
}
/* The last sent index counts too, so a side whose cam was just cleared still gets its limiter
   input rewritten once; after that write lastCam is 0 and the side drops out. */
static int side_used(const MC_KV_LimitLoadCam_typ* b, unsigned c) { return cam_of(b, c) != 0 || b->lastCam[c] != 0; }
static uint16_t input(const MC_KV_LimitLoadCam_typ* b, unsigned c) {
  /* On an inverted axis the exclusive-or exchanges the sides: curve 0 feeds 1485 and curve 1 feeds
     1484. */
  const int inverted = mc_u8(b->lastAxis, NC_AX_COUNT_DIRECTION) == 255u;
  return (c ^ (inverted ? 1u : 0u)) ? 1485u : 1484u;
}
static void put_u16(const MC_KV_LimitLoadCam_typ* b, uint16_t* n, uint16_t par, uint16_t v) {
  enterNewParamValueToParListForce(b->lastAxis, n, &v, NULL, 2, par, 1);
}
static void put_i32(const MC_KV_LimitLoadCam_typ* b, uint16_t* n, uint16_t par, int32_t v) {
  enterNewParamValueToParListForce(b->lastAxis, n, &v, NULL, 4, par, 1);
}
/* Clears the last run and checks the axis, the use flags and Mode; the cam indexes and factors are
   checked in state1, before anything is sent. */
static int state0(Ctx* c) {
  MC_KV_LimitLoadCam_typ* b = c->b;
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
  /* The check has no result yet; the block stays idle and starts over at the next call. */
  if (!CheckFunctSingle(&d)) return END;
  if (d.ErrorID) return fail(c, d.ErrorID);
  ORV10AXIS_typ* ax = b->lastAxis;
  if (!McTorqueAxisUsable(ax)) return fail(c, mcERR_AXIS_TYPE);
  /* The four flags are shared with the other torque limit blocks, so a single one in use is enough
     to refuse the start. */
  if (orv_atomic_acquire_u8(&mc_obj_of(ax)->torqueLimitFlags) != 0) return fail(c, mcERR_TORQUE_FB_ACTIVE);
  if (b->Mode > 1u) return fail(c, mcERR_SCALED_VALUE);
  b->modeCopy = b->Mode;
  /* With the record of sent values at zero, each cam index or factor other than 0 counts as
     changed in the first write. */
  memset(b->lastCam, 0, sizeof b->lastCam);
  b->lastIn[0] = b->lastIn[1] = b->lastOut[0] = b->lastOut[1] = 0;
  b->firstPass = 1;
  /* The first write sends the present inputs, so an Update that is high already is treated as
     taken. */
  b->updateTaken = b->Update;
  b->nextState = MC_CYC_READ_START;
  b->busyLatch = 1;
  b->state = 1;
  return CONT;
}

/* Builds the list in the order creation, additive current, curves, limiter inputs, mode. While the
   list or a lock is not to be had, the state stays 1 and nothing is recorded as sent. */
static int state1(Ctx* c) {
  MC_KV_LimitLoadCam_typ* b = c->b;
  /* Repeated at each try, since the list is built from the live inputs and these can change while
     the block waits. */
  uint16_t err = check(b);
  if (err) return error_of(c, err);
  ORV10AXIS_typ* ax = b->lastAxis;
  MC_OBJ* o = mc_obj_of(ax);
  if (!McLimitListBegin(c->call.w)) return END;
  uint16_t n = 0;
  if (b->firstPass) {
    if (!lockMcModVlx(ax)) {
      /* Undoes McLimitListBegin; a lock or ticket kept across calls would block the other users of
         the list. */
      unlockMcObj(ax);
      unlockMcObjParArray(ax, b->listTicket);
      return END;
    }
    uint16_t s = 0;
    /* Asks for two slots in a row, because CURVE_PAR reaches the second curve as s + 1. */
    err = VlxFindAlloc(NULL, ax, mcFB_KV_LIMIT_LOAD_CAM, CURVE_TYPE, 2, &s);
    MC_VLX_STACK* st = NULL;
    if (!err) SelectVlxResource(ax, CURVE_TYPE, &st);
    /* Both curves must exist to skip the creation; if one is missing, both 777 entries are sent. */
    b->created = st && st->created[s] && st->created[s + 1u];
    unlockMcModVlx(ax);
    if (err) {
      unlockMcObj(ax);
      unlockMcObjParArray(ax, b->listTicket);
      return fail(c, err);
    }
    b->curveSlot = s;
    if (!b->created) {
      put_u16(b, &n, 777, CURVE_PAR(s, 0u, 0u));
      put_u16(b, &n, 777, CURVE_PAR(s, 1u, 0u));
    }
    /* The additive output is set once, with the first write; updates leave it alone. */
    if (b->modeCopy == 1u) {
      put_u16(b, &n, 1488, 0);
      put_u16(b, &n, 1483, 281);
    }
  }
  const uint16_t s = b->curveSlot;
  for (unsigned k = 0; k < 2; ++k) {
    /* An update that touches one side does not interrupt the other side's curve. */
    if (!curve_changed(b, k)) continue;
    /* Parameter 0 is set to 0 first and to its working value last, so the cam and factors in
       between are changed while the curve is off. */
    put_u16(b, &n, CURVE_PAR(s, k, 0u), 0);
    put_u16(b, &n, CURVE_PAR(s, k, 1u), PARID_ACT_POS);
    /* The index and the two factors are entered one by one if they differ from the last ones sent,
       which keeps an update short. */
    if (cam_of(b, k) != b->lastCam[k]) put_u16(b, &n, CURVE_PAR(s, k, 2u), cam_of(b, k));
    if (in_of(b, k) != b->lastIn[k]) put_i32(b, &n, CURVE_PAR(s, k, 10u), in_of(b, k));
    if (out_of(b, k) != b->lastOut[k]) put_i32(b, &n, CURVE_PAR(s, k, 11u), out_of(b, k));
    /* Switches the curve on again after its data; the value depends on whether the axis object has
       a period. */
    put_u16(b, &n, CURVE_PAR(s, k, 0u), o->period != 0 ? 2u : 1u);
  }
  for (unsigned k = 0; k < 2; ++k) {
    /* Sides without a cam now and in the last write keep their limiter input untouched. */
    if (!side_used(b, k)) continue;
    const uint16_t def = k ? 249u : 248u;
    /* The curves were entered above, so an input is pointed at a curve whose data stand ahead of
       it in the list. With slot 0 the positive side's input gets 0x9840. */
    put_u16(b, &n, input(b, k), cam_of(b, k) ? CURVE_PAR(s, k, 8u) : def);
  }
  if (b->firstPass) put_u16(b, &n, 1480, 2);
  const uint16_t r = McLimitHandOver(c->call.w, n, 0xFFu, ALL_LIMITS);
  /* Apart from an overflow, a refused hand-over leaves the state at 1 and the list is built again
     at the next call. */
  if (r != 0) return r == mcERR_PAR_LIST_OVERFLOW ? error_of(c, r) : END;
    /* Recorded only after the hand-over, so that a refused list does not hide changes from the
       next try. */
    for (unsigned k = 0; k < 2; ++k) {
      b->lastCam[k] = cam_of(b, k);
      b->lastIn[k] = in_of(b, k);
      b->lastOut[k] = out_of(b, k);
    }
  b->state = 2;
  return END;
}

/* Waits for the drive's answer to the last list and goes on to nextState: the cyclic read, state
   15 or idle. */
static int state2(Ctx* c) {
  MC_KV_LimitLoadCam_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  const MC_PAR_LIST_HDR* h = &mc_obj_of(ax)->parList.hdr;
  if (!lockMcObj(ax)) return END;
  const int ok = orv_atomic_acquire_u8(&h->accepted);
  const int bad = orv_atomic_acquire_u8(&h->rejected) || orv_atomic_acquire_u8(&h->aborted);
  if (ok && b->firstPass && !b->created && lockMcModVlx(ax)) {
    MC_VLX_STACK* st = NULL;
    /* Both curves were created by the same list, so both are marked together, and only once the
       drive accepted it. */
    if (!SelectVlxResource(ax, CURVE_TYPE, &st)) st->created[b->curveSlot] = st->created[b->curveSlot + 1u] = 1;
    unlockMcModVlx(ax);
  }
  unlockMcObj(ax);
  /* No answer yet: keep the ticket and look again at the next call. */
  if (!ok && !bad) return END;
  unlockMcObjParArray(ax, b->listTicket);
  /* With nextState 0 the refused list was the removal itself, which must not lead to a further
     removal. */
  if (bad) return b->nextState == 0 ? fail(c, mcERR_PAR_LIST_OVERFLOW) : error_of(c, mcERR_PAR_LIST_OVERFLOW);
  if (b->nextState == 15) b->updateDoneLatch = 1;
  b->firstPass = 0;
  b->state = b->nextState;
  if (b->state == 0) {
    /* The removal ran because of an error, which is reported now; without one the block just goes
       idle. */
    if (b->pendingError) return fail(c, b->pendingError);
    b->busyLatch = 0;
    return END;
  }
  return CONT;
}

/* Sets up the cyclic read of the limiter status 1481. CyclicReadInit keeps nothing in the request
   between calls, so tickets and state are copied in before and out after it. */
static int state6(Ctx* c) {
  MC_KV_LimitLoadCam_typ* b = c->b;
  MC_CYC_READ_REQ r;
  memset(&r, 0, sizeof r);
  r.axisInput = b->Axis;
  r.axis = b->lastAxis;
  r.expectedType = MC_CYC_ANY_TYPE;
  r.entry[0].ParID = 1481;
  r.entry[0].size = 2;
  r.entry[0].pImgPos = (int16_t*)(void*)&b->readOffset;
  r.entry[0].pArea = &b->readArea;
  r.Enable = b->Enable;
  r.Busy = b->busyLatch;
  r.Error = b->errorLatch;
  r.cycTicket = b->cycTicket;
  r.listTicket = b->listTicket;
  r.state = b->state;
  const uint16_t res = CyclicReadInit(&r, mcFB_KV_LIMIT_LOAD_CAM);
  b->cycTicket = r.cycTicket;
  b->listTicket = r.listTicket;
  if (res == MC_CYC_DONE) {
    b->state = 15;
    return CONT;
  }
  if (res == MC_CYC_PENDING) {
    /* Follows the read's own progress through states 6 to 8 and ignores other values. */
    if (r.state >= MC_CYC_READ_START && r.state <= MC_CYC_READ_START + 2u) b->state = r.state;
    return END;
  }
  return error_of(c, r.ErrorID ? r.ErrorID : mcERR_CYC_CONFIG);
}

/* Active operation: reports the limiter status, starts the removal when Enable falls and compares
   the inputs with the last sent ones on a rising Update. */
static int state15(Ctx* c) {
  MC_KV_LimitLoadCam_typ* b = c->b;
  if (!b->Enable) {
    b->activeLatch = b->limitingLatch = 0;
    b->state = 18;
    return CONT;
  }
  b->activeLatch = 1;
  b->limitingLatch = mc_cyc_image_u16(mc_obj_of(b->lastAxis)->pMcMod, (int16_t)b->readOffset) != 0;
  if (!b->Update) {
    b->updateTaken = b->updateDoneLatch = 0;
    return END;
  }
  if (b->updateTaken) return END;
  /* Marked before the check, so one rising edge is judged once even if it ends in an error. */
  b->updateTaken = 1;
  const uint16_t err = check(b);
  if (err) return error_of(c, err);
  /* The two index comparisons catch a cam set back to 0, which curve_changed leaves out; without
     them such an update would be reported as done while the limiter still used the cam. */
  if (!curve_changed(b, 0) && !curve_changed(b, 1) && cam_of(b, 0) == b->lastCam[0] && cam_of(b, 1) == b->lastCam[1]) {
    b->updateDoneLatch = 1;
    return END;
  }
  /* Makes state2 raise UpdateDone and come back here after the write. */
  b->nextState = 15;
  b->state = 1;
  return CONT;
}

/* Gathers the limiter inputs of the sides in use for the removal. The last sent index counts as
   well, so a cam cleared without an Update is still taken out; with no side in use count is 0. */
static int state18(Ctx* c) {
  MC_KV_LimitLoadCam_typ* b = c->b;
  uint16_t pars[2], values[2];
  unsigned count = 0;
  for (unsigned k = 0; k < 2; ++k)
    if (side_used(b, k)) {
      pars[count] = input(b, k);
      values[count++] = k ? 249u : 248u;
    }
  b->nextState = 0;
  return McLimitRemoveAll(&c->call, b->modeCopy == 1u, pars, values, count, 2);
}

static int state255(Ctx* c) {
  McLimitErrorState(&c->call);
  return END;
}

/* Covers states 1 to 15. END means that the axis check has no result yet, so no handler runs in
   this call. */
static int supervise(Ctx* c) {
  uint16_t e = 0;
  if (McLimitAxisUnchanged(c->call.w, c->b->Axis, &e) == END) return END;
  return e ? error_of(c, e) : CONT;
}

void MC_KV_LimitLoadCam(MC_KV_LimitLoadCam_typ* b) {
  /* A disabled block still runs while Busy or Error is set, which lets it finish the removal and
     leave the error state. */
  if (!b->Enable && !b->Busy && !b->Error) return;
  /* Positional initialiser: the fields must stand in the order of McLimitWords. */
  const McLimitWords w = {mcFB_KV_LIMIT_LOAD_CAM, &b->Enable, &b->lastAxis, &b->state, &b->busyLatch, &b->activeLatch,
                          &b->limitingLatch, &b->errorLatch, &b->updateDoneLatch, &b->internalError,
                          &b->pendingError, &b->listTicket, &b->cycTicket, &b->flagsTaken, &b->Busy, &b->Active,
                          &b->Limiting, &b->Error, &b->UpdateDone, &b->ErrorID};
  Ctx c = {{&w, 0, 0}, b};
  McLimitBegin(&c.call);
  for (int guard = 0; guard < 16; ++guard) {
    const uint8_t before = b->state;
    if (b->state >= 1u && b->state <= 15u) {
      if (supervise(&c) == END) break;
      /* The handler of the old state must not run after the supervision chose another one. */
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
    /* Goes on in the same call only if the handler asked for it and the state really changed, so a
       waiting state is run once per call. */
    if (r == END || b->state == before) break;
  }
  McLimitEnd(&c.call);
}

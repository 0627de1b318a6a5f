/* MC_TouchProbe (FB id 50) and MC_AbortTrigger (FB id 2). The touch probe records the
 * position of an axis at the edge of a drive trigger input through the drive's latch
 * function (resource type 12, slot s, parameter k at 0x9E00 + s + 8 k): it takes the
 * latch for its probe number from the channel's probe table (allocating it once), sends
 * only the latch parameters whose trigger field changed and re-arms the result value in
 * one list (567/2560), has the result read cyclically and takes the first new value that
 * lies in its window. A probe number belongs to the instance that last started on it;
 * the one before notices the new owner and ends with CommandAborted, and MC_AbortTrigger
 * frees the number the same way.
 * States: 0 idle, 1 configure, 2 wait for the list, 6 cyclic read, 9 wait for fresh
 * cyclic data, 10 wait for a latch, 11 window, 200 finished or aborted, 255 error. */
#include "orv10/mc/mc_probe.h"
#include "mc_axis_fields.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_cycdata.h"
#include "mc_cycinit.h"
#include "mc_locks.h"
#include "mc_probe_math.h"
#include "mc_validate.h"
#include "mc_vlx.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include <string.h>

#define LATCH_TYPE     12u
#define PARID_CREATE   777u
#define PARID_TRIGGER1 463u
#define PARID_TRIGGER2 464u
#define SLOT_ACT_POS   109u
#define SLOT_SET_POS   110u
#define OWNER_NONE     255u

enum { CONT = 0, END = 1 };

/* The channel's probe table: per number the owner byte and the latch slot + 1 (0 none;
 * kept as slot + 1 so that slot 0, the eighth latch of a channel, is not taken for none). */
static uint8_t* owner_of(const ORV10AXIS_typ* ax, uint8_t n) { return &mc_obj_of(ax)->pMcMod->probeTable[n - 1u][0]; }
static uint16_t* slot_of(const ORV10AXIS_typ* ax, uint8_t n) {
  return (uint16_t*)(void*)&mc_obj_of(ax)->pMcMod->probeTable[n - 1u][2];
}
/* The owner byte is also written without a lock (MC_AbortTrigger from any task): an
 * atomic byte, read with acquire and written with release. */
static uint8_t owner_get(const ORV10AXIS_typ* ax, uint8_t n) { return orv_atomic_acquire_u8(owner_of(ax, n)); }
static void owner_set(const ORV10AXIS_typ* ax, uint8_t n, uint8_t v) { orv_atomic_release_u8(owner_of(ax, n), v); }

typedef struct Ctx {
  MC_TouchProbe_typ* b;
  uint16_t event;
  uint16_t aborter;  /* the FB id an abort names */
  int raised;        /* an error entered in this call */
} Ctx;

/* The locks that state `s` holds between calls, given back once, by the block's tickets,
 * by the step that leaves it on an error, an abort or a lost network: the list while the
 * latch's list travels (2) and the cyclic read's (7: the list and the cyclic-data lock;
 * 8: the cyclic-data lock alone). Every other state holds none; the error and finished
 * states release nothing by the stored tickets, which are stale there (given back, or
 * never taken) and would free another block's lock once the 8-bit counter has gone round
 * to them. */
static void release_held(MC_TouchProbe_typ* b, uint8_t s) {
  uint16_t e = 0;
  if (!b->lastAxis || !axisValid(b->lastAxis, NULL, &e)) return;
  if (s == 2u || s == 7u) unlockMcObjParArray(b->lastAxis, b->listTicket);
  if (s == 7u || s == 8u) unlockCyclData(b->lastAxis, b->cycTicket);
}

/* The error of the state the block stands in: what that state holds is given back. */
static int fail(Ctx* c, uint16_t number) {
  MC_TouchProbe_typ* b = c->b;
  if (b->state != MC_STATE_ERROR) release_held(b, b->state);
  if (!b->internalError) b->internalError = number;
  b->errorLatch = 1;
  b->state = MC_STATE_ERROR;
  c->event = MC_EVENT_ERROR;
  c->raised = 1;
  return CONT;
}
static int new_edge(const MC_TouchProbe_typ* b) { return b->Execute && !b->executeCopy; }
static int32_t img_i32(const MC_MOD* m, uint16_t pos) {
  int32_t v = 0;
  if ((unsigned)pos + 4u <= MC_CYC_IMAGE) mc_cyc_image_load(&m->cyc.image[pos], &v, 4);  /* whole, as the frame hook stores it */
  return v;
}
static void put(const ORV10AXIS_typ* ax, uint16_t* i, uint16_t par, const void* v, uint8_t len) {
  enterNewParamValueToParListForce(ax, i, v, NULL, len, par, 1);
}
static void put_u16(const ORV10AXIS_typ* ax, uint16_t* i, uint16_t par, uint16_t v) { put(ax, i, par, &v, 2); }

/* The checks before every state from 1 to 254: CONT to run the state, END to end the
 * call, or the state changed. */
static int supervise(Ctx* c) {
  MC_TouchProbe_typ* b = c->b;
  CheckFunctSingleData d;
  memset(&d, 0, sizeof d);
  d.Axis = b->Axis;
  d.LastAxis = b->lastAxis;
  d.Flags = CHECK_AXIS_UNCHANGED | (b->state == 1u ? CHECK_INIT_DONE : 0u);
  if (!CheckFunctSingle(&d)) return END;
  if (d.ErrorID) {
    if (!b->internalError) fail(c, d.ErrorID);
    return CONT;
  }
  if (b->state == 200u) return CONT;
  b->busyLatch = 1;
  ORV10AXIS_typ* ax = b->lastAxis;
  if (!lockMcObj(ax)) return CONT;
  const uint8_t owner = owner_get(ax, b->triggerCopy.ProbeNumber);
  unlockMcObj(ax);
  if (owner != b->ownerKey) {
    b->busyLatch = b->doneLatch = 0;
    b->abortedLatch = 1;
    c->event = MC_EVENT_ABORTED;
    c->aborter = owner == OWNER_NONE ? mcFB_ABORT_TRIGGER : mcFB_TOUCH_PROBE;
    release_held(b, b->state);
    b->state = 200;
  }
  return CONT;
}

static int state0(Ctx* c) {
  MC_TouchProbe_typ* b = c->b;
  b->doneLatch = b->busyLatch = b->errorLatch = b->abortedLatch = 0;
  b->internalError = 0;
  if (!b->Execute) return END;
  b->executeCopy = 1;
  uint16_t err = axisTake(b->Axis, &b->lastAxis);
  if (err) return fail(c, err);
  err = McProbeTriggerCheck(&b->TriggerInput, b->triggerCopy.ProbeNumber);
  if (err) return fail(c, err);
  const MC_TRIGGER_REF* t = &b->TriggerInput;
  b->sourceChanged |= t->Source != b->triggerCopy.Source;
  b->edgeChanged |= t->Edge != b->triggerCopy.Edge;
  b->positionSourceChanged |= t->PositionSource != b->triggerCopy.PositionSource;
  b->triggerCopy = *t;
  b->windowOnlyCopy = b->WindowOnly;
  const MC_OBJ* o = mc_obj_of(b->lastAxis);
  const float f = (float)o->factor;
  /* the window's positions: drive positions inside 32 bits, or refused */
  int32_t w;
  if (McScaleToDrive(o, b->FirstPosition, &w) || McScaleToDrive(o, b->LastPosition, &w))
    return fail(c, mcERR_SCALED_VALUE);
  b->windowStart = McProbeToDrive(b->FirstPosition, f, o->halfInvFactor);
  b->windowEnd = McProbeToDrive(b->LastPosition, f, o->halfInvFactor);
  if (b->windowOnlyCopy && o->period != 0 &&
      (b->windowStart < 0 || b->windowStart >= o->period || b->windowEnd < 0 || b->windowEnd >= o->period))
    return fail(c, mcERR_PROBE_WINDOW);
  owner_set(b->lastAxis, t->ProbeNumber, b->ownerKey);
  b->busyLatch = 1;
  b->state = 1;
  return CONT;
}

static void release_both(MC_TouchProbe_typ* b) {
  unlockMcObj(b->lastAxis);
  unlockMcObjParArray(b->lastAxis, b->listTicket);
}

static int state1(Ctx* c) {
  MC_TouchProbe_typ* b = c->b;
  if (new_edge(b)) {
    b->state = 0;
    return CONT;
  }
  ORV10AXIS_typ* ax = b->lastAxis;
  MC_OBJ* o = mc_obj_of(ax);
  if (!McParListFree(o)) return END;
  if (!lockMcObjParArray(ax, &b->listTicket)) return END;
  if (!lockMcObj(ax)) {
    unlockMcObjParArray(ax, b->listTicket);
    return END;
  }
  if (!lockMcModVlx(ax)) {
    release_both(b);
    return END;
  }
  const uint8_t n = b->triggerCopy.ProbeNumber;
  uint16_t* entry = slot_of(ax, n);
  MC_VLX_STACK* st = NULL;
  SelectVlxResource(ax, LATCH_TYPE, &st);
  int create = 0;
  uint16_t s = 0;
  if (*entry == 0) {
    const uint16_t err = VlxFindAlloc(&b->ownerKey, ax, mcFB_TOUCH_PROBE, LATCH_TYPE, 1, &s);
    if (err) {
      unlockMcModVlx(ax);
      release_both(b);
      return fail(c, err);
    }
    *entry = (uint16_t)(s + 1u);
    owner_set(ax, n, b->ownerKey);
    create = !st->created[s];
  } else {
    s = (uint16_t)(*entry - 1u);
    if (b->ownerKey == 0) {
      MC_MOD* m = o->pMcMod;
      if (m->ownerKeyCounter + 1u >= OWNER_NONE) {
        owner_set(ax, n, OWNER_NONE);
        unlockMcModVlx(ax);
        release_both(b);
        return fail(c, mcERR_VLX_NOT_AVAILABLE);
      }
      b->ownerKey = ++m->ownerKeyCounter;
      owner_set(ax, n, b->ownerKey);
    }
    if (st->ownerKey[s] != b->ownerKey) {
      st->ownerKey[s] = b->ownerKey;
      b->sourceChanged = b->edgeChanged = b->positionSourceChanged = 1;
    }
    create = !st->created[s];
  }
  unlockMcModVlx(ax);
  if (create) b->sourceChanged = b->edgeChanged = b->positionSourceChanged = 1;
  const int changed = b->sourceChanged || b->edgeChanged || b->positionSourceChanged;
  uint16_t i = 0;
  if (create) put_u16(ax, &i, PARID_CREATE, McProbeLatchPar(s, 0));
  else if (changed) put_u16(ax, &i, McProbeLatchPar(s, 0), 0);
  if (b->positionSourceChanged) {
    const unsigned slot = b->triggerCopy.PositionSource == 11u ? SLOT_ACT_POS : SLOT_SET_POS;
    put_u16(ax, &i, McProbeLatchPar(s, 1), o->pParIdTab ? o->pParIdTab[slot] : 0);
  }
  if (b->sourceChanged)
    put_u16(ax, &i, McProbeLatchPar(s, 2), b->triggerCopy.Source == 20u ? PARID_TRIGGER1 : PARID_TRIGGER2);
  if (b->edgeChanged) put(ax, &i, McProbeLatchPar(s, 3), &b->triggerCopy.Edge, 1);
  const int32_t arm = (int32_t)((uint32_t)ax->position - 2147483647u);
  put(ax, &i, McProbeLatchPar(s, 12), &arm, 4);
  b->lastLatched = arm;
  if (create || changed) put_u16(ax, &i, McProbeLatchPar(s, 0), 4);
  const uint16_t r = McParListHandOver(ax, i, 0, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE_VLX, mcFB_TOUCH_PROBE);
  unlockMcObj(ax);
  if (r != 0) {
    unlockMcObjParArray(ax, b->listTicket);
    if (lockMcModVlx(ax)) {
      *entry = 0;  /* found again by the owner key next time */
      unlockMcModVlx(ax);
    }
    return END;
  }
  b->state = 2;
  return END;
}

static int state2(Ctx* c) {
  MC_TouchProbe_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  if (!lockMcObj(ax)) return END;
  const MC_PAR_LIST_HDR* h = &mc_obj_of(ax)->parList.hdr;
  const uint8_t n = b->triggerCopy.ProbeNumber;
  if (orv_atomic_acquire_u8(&h->rejected) || orv_atomic_acquire_u8(&h->aborted)) {
    if (lockMcModVlx(ax)) {
      *slot_of(ax, n) = 0;
      owner_set(ax, n, OWNER_NONE);
      unlockMcModVlx(ax);
    }
    unlockMcObj(ax);
    return fail(c, mcERR_PAR_LIST_OVERFLOW);  /* the list given back there */
  }
  if (!orv_atomic_acquire_u8(&h->accepted)) {
    unlockMcObj(ax);
    return END;
  }
  const uint16_t e = *slot_of(ax, n);
  if (e) {
    MC_VLX_STACK* st = NULL;
    SelectVlxResource(ax, LATCH_TYPE, &st);
    if (st->resId[e - 1u] && !st->created[e - 1u]) st->created[e - 1u] = 1;
  }
  unlockMcObj(ax);
  unlockMcObjParArray(ax, b->listTicket);
  b->sourceChanged = b->edgeChanged = b->positionSourceChanged = 0;
  b->state = 6;
  return CONT;
}

static int state6(Ctx* c) {
  MC_TouchProbe_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  const uint16_t e = *slot_of(ax, b->triggerCopy.ProbeNumber);
  MC_CYC_READ_REQ r;
  memset(&r, 0, sizeof r);
  r.axisInput = b->Axis;
  r.axis = ax;
  r.expectedType = MC_CYC_ANY_TYPE;
  r.entry[0].ParID = McProbeLatchPar((uint16_t)(e ? e - 1u : 0u), 12);
  r.entry[0].size = 4;
  r.entry[0].pImgPos = (int16_t*)(void*)&b->readOffset;  /* the image offset, never negative */
  r.entry[0].pArea = &b->readArea;
  r.Execute = b->Execute;
  r.ExecuteLatch = b->executeCopy;
  r.Busy = b->busyLatch;
  r.Error = b->errorLatch;
  r.cycTicket = b->cycTicket;
  r.listTicket = b->listTicket;
  r.state = b->state;  /* 6 to 8: the engine's own states */
  const int first = b->state == MC_CYC_READ_START;
  const uint16_t res = CyclicReadInit(&r, mcFB_TOUCH_PROBE);
  b->cycTicket = r.cycTicket;
  b->listTicket = r.listTicket;
  if (res == MC_CYC_ERROR) { /* the engine gave its locks back */
    b->state = MC_CYC_READ_START;
    return fail(c, r.ErrorID ? r.ErrorID : mcERR_CYC_CONFIG);
  }
  if (res == MC_CYC_RESTART) {
    b->state = 0;
    return CONT;
  }
  if (res == MC_CYC_ABORTED) { /* the list aborted: the engine gave its locks back, the read starts again */
    b->state = MC_CYC_READ_START;
    return END;
  }
  if (res != MC_CYC_DONE) {
    if (r.state >= MC_CYC_READ_START && r.state <= MC_CYC_READ_START + 2u) b->state = r.state;
    return END;
  }
  const MC_CYC_SECTION* cs = &mc_obj_of(ax)->pMcMod->cyc;
  if (first) { /* the read was there already: wait for one rotation of the areas */
    b->frameCount = (uint8_t)(mc_cyc_rotation(cs) + mc_cyc_sent(cs));
    b->state = 9;
  } else {
    b->state = 10;
  }
  return CONT;
}

static int state9(Ctx* c) {
  MC_TouchProbe_typ* b = c->b;
  if (new_edge(b)) {
    b->state = 0;
    return CONT;
  }
  const MC_CYC_SECTION* cs = &mc_obj_of(b->lastAxis)->pMcMod->cyc;
  const int8_t d = (int8_t)(uint8_t)(mc_cyc_received(cs) - b->frameCount);
  if (d < 0) return END;
  b->state = 10;
  return CONT;
}

static int state10(Ctx* c) {
  MC_TouchProbe_typ* b = c->b;
  if (new_edge(b)) {
    b->state = 0;
    return CONT;
  }
  const MC_OBJ* o = mc_obj_of(b->lastAxis);
  const int32_t v = img_i32(o->pMcMod, b->readOffset);
  if (v == b->lastLatched) return END;
  b->lastLatched = v;
  b->rawPosition = McProbeInPeriod(v, o->periodBase, o->period);
  b->state = 11;
  return CONT;
}

static int state11(Ctx* c) {
  MC_TouchProbe_typ* b = c->b;
  if (b->windowOnlyCopy && !McProbeInWindow(b->windowStart, b->windowEnd, b->rawPosition)) {
    b->state = 10;
    return END;
  }
  b->RecordedPosition = (float)b->rawPosition * mc_obj_of(b->lastAxis)->invFactor;
  b->doneLatch = 1;
  b->state = 200;
  return END;
}

static int state200(Ctx* c) {
  MC_TouchProbe_typ* b = c->b;
  const uint8_t n = b->triggerCopy.ProbeNumber;
  if (n && owner_get(b->lastAxis, n) == b->ownerKey) owner_set(b->lastAxis, n, OWNER_NONE);
  if (!b->Execute || new_edge(b)) {
    b->doneLatch = b->abortedLatch = 0;
    b->RecordedPosition = 0.0f;
    if (!c->raised) b->state = 0;
    return b->Execute ? CONT : END;
  }
  if (!b->abortedLatch) {
    b->doneLatch = 1;
    b->RecordedPosition = (float)b->rawPosition * mc_obj_of(b->lastAxis)->invFactor;
  }
  return END;
}

static int state255(Ctx* c) {
  MC_TouchProbe_typ* b = c->b;
  b->busyLatch = b->doneLatch = b->abortedLatch = 0;
  if (c->raised) return END;
  /* no lock by a stored ticket: the step that left a lock-holding state gave it back */
  if (!b->Execute) {
    b->internalError = 0;
    b->errorLatch = 0;
    b->triggerCopy.Source = 0;
    b->triggerCopy.Edge = 255;
    b->triggerCopy.PositionSource = 0;
    b->state = 0;
  }
  return END;
}

void MC_TouchProbe(MC_TouchProbe_typ* b) {
  const uint8_t* outs[] = {&b->Done, &b->Busy, &b->CommandAborted, &b->Error};
  if (McBlockGuard(b->Execute, outs, 4, b->errorLatch)) return;
  Ctx c = {b, 0, mcFB_TOUCH_PROBE, 0};
  b->Done = b->Busy = b->CommandAborted = b->Error = 0;
  b->ErrorID = 0;
  b->RecordedPosition = 0.0f;
  if (!b->Execute) b->executeCopy = 0;
  for (int guard = 0; guard < 16; ++guard) {
    const uint8_t before = b->state;
    if (b->state >= 1u && b->state <= 254u) {
      if (supervise(&c) == END) break;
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
      case 9: r = state9(&c); break;
      case 10: r = state10(&c); break;
      case 11: r = state11(&c); break;
      case 200: r = state200(&c); break;
      case MC_STATE_ERROR: r = state255(&c); break;
      default: b->state = MC_STATE_ERROR; r = END; break;
    }
    if (r == END || b->state == before) break;
  }
  if (!b->abortedLatch) {
    const uint8_t from = b->state;
    checkNWStatus(b->lastAxis, NULL, &b->busyLatch, &b->errorLatch, &b->internalError, &b->state, NULL);
    if (from != MC_STATE_ERROR && b->state == MC_STATE_ERROR) release_held(b, from);
  }
  if (c.event == MC_EVENT_ABORTED)
    writeNetTraceInfo(((uint32_t)mcFB_TOUCH_PROBE << 16) | MC_EVENT_ABORTED, b->lastAxis,
                      ((uint32_t)c.aborter << 16) | b->internalError);
  else if (c.event)
    writeNetTraceInfo(((uint32_t)mcFB_TOUCH_PROBE << 16) | c.event, b->lastAxis, b->internalError);
  if (b->doneLatch || b->errorLatch || b->abortedLatch) b->busyLatch = 0;
  b->Busy = b->busyLatch;
  b->Done = b->doneLatch;
  b->CommandAborted = b->abortedLatch;
  b->Error = b->errorLatch;
  b->ErrorID = b->internalError;
  if (b->state == 200u && b->doneLatch && !b->abortedLatch)
    b->RecordedPosition = (float)b->rawPosition * mc_obj_of(b->lastAxis)->invFactor;
}

void MC_AbortTrigger(MC_AbortTrigger_typ* b) {
  const uint8_t* outs[] = {&b->Done, &b->Busy, &b->Error};
  if (McBlockGuard(b->Execute, outs, 3, b->errorLatch)) return;
  uint16_t event = 0;
  b->Done = b->Busy = b->Error = 0;
  b->ErrorID = 0;
  switch (b->state) {
    case 0:
      b->doneLatch = b->errorLatch = 0;
      b->internalError = 0;
      if (!b->Execute) break;
      {
        const uint16_t err = axisTake(b->Axis, &b->lastAxis);
        if (err) {
          b->state = McEnterError(&b->internalError, &event, err);
          break;
        }
      }
      b->state = 1;
      /* fall through */
    case 1: {
      b->Busy = 1;
      CheckFunctSingleData d;
      memset(&d, 0, sizeof d);
      d.Axis = b->Axis;
      d.LastAxis = b->lastAxis;
      d.Flags = CHECK_AXIS_UNCHANGED | CHECK_INIT_DONE;
      if (!CheckFunctSingle(&d)) break;
      if (d.ErrorID) {
        b->state = McEnterError(&b->internalError, &event, d.ErrorID);
        break;
      }
      const uint8_t n = b->TriggerInput.ProbeNumber;
      if (n < 1u || n > MC_PROBE_NUMBERS) {
        b->state = McEnterError(&b->internalError, &event, mcERR_TRIGGER_INPUT);
        break;
      }
      if (owner_get(b->lastAxis, n) == OWNER_NONE) {
        b->state = McEnterError(&b->internalError, &event, mcERR_PROBE_NOT_ENABLED);
        break;
      }
      owner_set(b->lastAxis, n, OWNER_NONE);
      event = MC_EVENT_DONE;
      b->doneLatch = 1;
      b->Busy = 0;
      b->state = 10;
      break;
    }
    case 10:
      if (!b->Execute) {
        b->doneLatch = 0;
        b->state = 0;
      }
      break;
    default:
      if (!b->Execute) b->state = McLeaveError(&b->internalError, &b->errorLatch);
      break;
  }
  uint8_t busy = b->Busy;
  checkNWStatus(b->lastAxis, NULL, &busy, &b->errorLatch, &b->internalError, &b->state, NULL);
  McEndCall(mcFB_ABORT_TRIGGER, event, b->lastAxis, &b->internalError, &b->ErrorID, &b->errorLatch, &busy, &b->Error);
  b->Busy = busy;
  if (b->internalError) b->doneLatch = 0;
  b->Done = b->doneLatch;
}

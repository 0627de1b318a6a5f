/* MC_KV_TouchProbe (FB id 60): records every trigger event while it is enabled. On the
 * axis's drive it configures a latch function (resource type 12, as MC_TouchProbe's) and
 * an event counter (a bit function, type 19, parameter k at 0xAA00 + s + 8 k) over the
 * latch's error and status counters, whose result word is read cyclically: its high byte
 * counts the recorded events, its low byte the counted ones. Each new recorded event has
 * its latched value and window difference read with a read list and is reduced into the
 * period grid (mc_kv_probe_math). The recorded ParID's own units: no unit factor.
 * States: 0 idle, 2 configure, 150 list outcome, 6 to 8 cyclic read, 10 ParID
 * information, 20 read request, 30 read result, 40 start, 50 running, 60 read the
 * latched values, 70 new period, 255 error. */
#include "orv10/mc/mc_probe_kv.h"
#include "mc_axis_fields.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_cycdata.h"
#include "mc_cycinit.h"
#include "mc_kv_probe_math.h"
#include "mc_locks.h"
#include "mc_probe_math.h"
#include "mc_validate.h"
#include "mc_vlx.h"
#include "orv10/mc/mc_errors.h"
#include <string.h>

/* Runs the probe as a state machine, called again and again, that sets up a latch on the drive and
   turns its counter word into recorded positions. The main function checks the axis, runs steps
   until one has to wait, and then publishes the buffered results. Steps that talk to the drive
   take the list lock, hand over a request and wait for its outcome; list outcomes are read in
   state 150, which goes on at returnState. Set-up leads through the cyclic read and the reference
   value to running, which branches off to fetch latched values or send a new period. Errors raised
   by the steps go through fail. */
#define FB              mcFB_KV_TOUCH_PROBE
#define LATCH_TYPE      12u
#define BIT_TYPE        19u
#define BIT_BASE        0xAA00u
#define PARID_CREATE    777u
#define SUBJECT_SERVICE 165u
#define ACTION_INFO     268u
#define ACTION_READ     265u
#define ACTION_READ_LIST 2313u
#define MODE_NO_PERIOD  0x0004u
#define MODE_NO_WINDOW  0x0040u
#define MODE_AXIS_PERIOD 0x4000u
#define MODE_FOLLOW     0x8000u

/* CONT lets the main loop run the new state in the same call; END leaves the rest to the next
   call. */
enum { CONT = 0, END = 1 };

typedef struct Ctx {
  MC_KV_TouchProbe_typ* b;
  /* Set by fail and traced once after the loop; 0 means nothing to trace. */
  uint16_t event;
} Ctx;

static uint16_t lp(const MC_KV_TouchProbe_typ* b, unsigned k) { return McProbeLatchPar(b->latchSlot, k); }
/* Slot 3, parameter 26: 0xAA00 + 3 + 208 = 0xAAD3. */
static uint16_t bp(const MC_KV_TouchProbe_typ* b, unsigned k) { return (uint16_t)(BIT_BASE + b->counterSlot + 8u * k); }
static void put(const ORV10AXIS_typ* ax, uint16_t* i, uint16_t par, const void* v, uint8_t len) {
  enterNewParamValueToParListForce(ax, i, v, NULL, len, par, 1);
}
static void put_u8(const ORV10AXIS_typ* ax, uint16_t* i, uint16_t par, uint8_t v) { put(ax, i, par, &v, 1); }
static void put_u16(const ORV10AXIS_typ* ax, uint16_t* i, uint16_t par, uint16_t v) { put(ax, i, par, &v, 2); }
static void put_i32(const ORV10AXIS_typ* ax, uint16_t* i, uint16_t par, int32_t v) { put(ax, i, par, &v, 4); }

/* The locks that state `s` holds between calls, given back once, by the block's tickets,
 * by the step that leaves it on an error or a lost network: the list while a list or the
 * ParID read travels (150, 30) and the cyclic read's (7: the list and the cyclic-data
 * lock; 8: the cyclic-data lock alone). Every other state holds none; the error state
 * releases nothing by the stored tickets, which are stale there (given back, or never
 * taken) and would free another block's lock once the 8-bit counter has gone round to
 * them. */
static void release_held(MC_KV_TouchProbe_typ* b, uint8_t s) {
  uint16_t e = 0;
  if (!b->lastAxis || !axisValid(b->lastAxis, NULL, &e)) return;
  if (s == 150u || s == 30u || s == 7u) unlockMcObjParArray(b->lastAxis, b->listTicket);
  if (s == 7u || s == 8u) unlockCyclData(b->lastAxis, b->cycTicket);
}

/* The error of the state the block stands in: what that state holds is given back. */
static int fail(Ctx* c, uint16_t number) {
  MC_KV_TouchProbe_typ* b = c->b;
  if (b->state != MC_STATE_ERROR) release_held(b, b->state);
  /* An error number already stored is kept, so the first cause is the one reported. */
  if (!b->internalError) b->internalError = number;
  b->state = MC_STATE_ERROR;
  c->event = MC_EVENT_ERROR;
  return CONT;
}
static void to_idle(MC_KV_TouchProbe_typ* b) { b->state = 0; }

/* The list lock and the record lock, in this order (busy: what is held released). */
static int take_locks(MC_KV_TouchProbe_typ* b, int obj) {
  ORV10AXIS_typ* ax = b->lastAxis;
  if (!McParListFree(mc_obj_of(ax))) return 0;
  /* The list lock can outlast this call, so its ticket stays in the block; the record lock is
     given back by the step that took it. */
  if (!lockMcObjParArray(ax, &b->listTicket)) return 0;
  if (obj && !lockMcObj(ax)) {
    unlockMcObjParArray(ax, b->listTicket);
    return 0;
  }
  return 1;
}
/* A write list handed over: the outcome is read in state 150, then `next`. */
static int hand_over(MC_KV_TouchProbe_typ* b, uint16_t n, uint16_t action, uint16_t format, uint8_t next) {
  ORV10AXIS_typ* ax = b->lastAxis;
  uint16_t r;
  /* For a read list state 60 has already filled the header, so only the action is issued and n and
     format go unused. */
  if (action == ACTION_READ_LIST) {
    r = McNcaction(ax, MC_SUBJECT_PAR_LIST, action, FB);
  } else {
    r = McParListHandOver(ax, n, 0, MC_LIST_MODE_PAR, format, action, FB);
  }
  unlockMcObj(ax);
  /* On a refusal both locks are given back and the state stays as it was, so the next call builds
     the same list again. On success the list lock stays held until state 150 has the outcome. */
  if (r != 0) {
    unlockMcObjParArray(ax, b->listTicket);
    return 0;
  }
  b->returnState = next;
  b->state = 150;
  return 1;
}

/* Clears the last run's results, then checks the inputs and copies them, so later input changes
   have no effect on this run, apart from Period when it is followed. Steps that see Enable low go
   to state 0 and continue here in the same call, so the outputs are zeroed at once. */
static int state0(Ctx* c) {
  MC_KV_TouchProbe_typ* b = c->b;
  b->validLatch = b->busyLatch = b->errorLatch = 0;
  b->internalError = 0;
  b->bufPosition = b->bufDifference = 0.0f;
  b->bufValue = 0;
  b->bufRecords = b->bufEvents = 0;
  b->valuesRead = b->followPeriod = b->axisPeriod = 0;
  if (!b->Enable) return END;
  uint16_t err = axisTake(b->Axis, &b->lastAxis);
  if (err) return fail(c, err);
  err = McKvProbeInputCheck(b->Edge, b->MinWidth, b->MaxWidth);
  if (err) return fail(c, err);
  {
    /* the REALs: finite, the period, elongation and window position inside 32 bits */
    int32_t v;
    /* Only the return values count; v is discarded. Elongation is tried with both +0.5 and -0.5
       because McKvRoundAway picks one by sign, while Period and WindowPosition are rounded with
       +0.5 alone. */
    if (McRealsFinite(4, (double)b->MinWidth, (double)b->MaxWidth, (double)b->Window1, (double)b->Window2) ||
        McRealFitsI32((double)b->Period + 0.5, &v) || McRealFitsI32((double)b->Elongation + 0.5, &v) ||
        McRealFitsI32((double)b->Elongation - 0.5, &v) || McRealFitsI32((double)b->WindowPosition + 0.5, &v))
      return fail(c, mcERR_SCALED_VALUE);
  }
  b->triggerParID = b->TriggerParID;
  b->positionParID = b->PositionParID;
  b->edge = b->Edge;
  b->minWidth = b->MinWidth;
  b->maxWidth = b->MaxWidth;
  b->delayTime = b->DelayTime;
  b->codeFlag = b->CodeFlag;
  b->period = McKvRoundUp((double)b->Period);
  b->elongation = McKvRoundAway((double)b->Elongation);
  b->windowPosition = McKvRoundUp((double)b->WindowPosition);
  b->window1 = b->Window1;
  b->window2 = b->Window2;
  /* The low 14 bits go to the drive in state 40; the top two are evaluated here. Mode 0xC040 gives
     mode 0x0040 with both followPeriod and axisPeriod set. */
  b->mode = (uint16_t)(b->Mode & 0x3FFFu);
  b->followPeriod = (b->Mode & MODE_FOLLOW) != 0;
  if (b->Mode & MODE_AXIS_PERIOD) {
    const ORV10AXIS_typ* ax = b->lastAxis;
    const uint16_t p = b->positionParID;
    const int real_ok = ax->obj_type == NC_OBJ_AXIS && (p == 111u || p == 113u || p == 428u);
    const int virt_ok = ax->obj_type == NC_OBJ_V_AXIS && p == 412u;
    if (!real_ok && !virt_ok) return fail(c, mcERR_SCALED_VALUE);
    b->axisPeriod = 1;
    /* Replaces the period rounded from the input above. The zero test below comes after it and so
       judges the period actually used. */
    b->period = mc_obj_of(ax)->period;
  }
  if (!(b->mode & MODE_NO_PERIOD) && b->period == 0) return fail(c, mcERR_NO_PERIOD);
  b->busyLatch = 1;
  b->state = 2;
  return CONT;
}

/* Finds or allocates the two drive resources and sends their configuration. Locks are taken in the
   order list, record, resource table; if one is busy, those already held are given back and the
   next call tries again. */
static int state2(Ctx* c) {
  MC_KV_TouchProbe_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  if (!b->Enable) {
    to_idle(b);
    return CONT;
  }
  if (!take_locks(b, 1)) return END;
  if (!lockMcModVlx(ax)) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, b->listTicket);
    return END;
  }
  uint16_t err = VlxFindAlloc(&b->ownerKey, ax, FB, LATCH_TYPE, 1, &b->latchSlot);
  /* The slot is set to 0 on failure because it indexes created[] just below, before err is looked
     at. */
  if (err) b->latchSlot = 0;
  else if ((err = VlxFindAlloc(&b->ownerKey, ax, FB, BIT_TYPE, 1, &b->counterSlot)) != 0) b->counterSlot = 0;
  MC_VLX_STACK *latch = NULL, *bits = NULL;
  SelectVlxResource(ax, LATCH_TYPE, &latch);
  SelectVlxResource(ax, BIT_TYPE, &bits);
  const int latch_created = latch->created[b->latchSlot], counter_created = bits->created[b->counterSlot];
  unlockMcModVlx(ax);
  /* The locks are given back by hand: fail releases nothing for state 2. */
  if (err) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, b->listTicket);
    return fail(c, err);
  }
  uint16_t i = 0;
  /* A resource that already exists gets no create entry; the latch parameters are written again in
     either case. */
  if (!latch_created) put_u16(ax, &i, PARID_CREATE, lp(b, 0));
  /* Parameter 0 is 0 during set-up and receives the mode only in state 40, when the cyclic read
     runs and the reference value is known. */
  put_u16(ax, &i, lp(b, 0), 0);
  /* Parameters 15 and 18 are the counters handed to the bit function below. Zeroing them matches
     bufRecords and bufEvents, which state0 cleared; otherwise old counts would look like new
     events. */
  put_u8(ax, &i, lp(b, 15), 0);
  put_u8(ax, &i, lp(b, 18), 0);
  put_u16(ax, &i, lp(b, 1), b->positionParID);
  put_u16(ax, &i, lp(b, 2), b->triggerParID);
  put_i32(ax, &i, lp(b, 10), b->delayTime);
  unsigned widths = 0;
  put_u8(ax, &i, lp(b, 3), McKvProbeEventType(b->edge, b->minWidth, b->maxWidth, b->codeFlag, &widths));
  /* widths was set by the call above. Edge 0 with MinWidth 5 and MaxWidth 0 writes parameter 4 but
     not 5. */
  if (widths >= 1u) put_i32(ax, &i, lp(b, 4), McKvWidth(b->minWidth));
  if (widths >= 2u) put_i32(ax, &i, lp(b, 5), McKvWidth(b->maxWidth));
  if (!(b->mode & MODE_NO_PERIOD)) {
    put_i32(ax, &i, lp(b, 16), McKvTrunc(b->window1));
    put_i32(ax, &i, lp(b, 17), McKvTrunc(b->window2));
    put_i32(ax, &i, lp(b, 8), McKvInterval(b->period, b->elongation));
    /* Period 1000 and elongation 50 give 1050 in parameter 8 and -50 here. The unsigned
       subtraction avoids overflow when the elongation is INT32_MIN. */
    put_i32(ax, &i, lp(b, 9), (int32_t)(0u - (uint32_t)b->elongation));
  }
  put_i32(ax, &i, lp(b, 12), 0);
  if (!counter_created) {
    put_u16(ax, &i, PARID_CREATE, bp(b, 0));
    put_i32(ax, &i, bp(b, 1), 255);
    put_i32(ax, &i, bp(b, 2), 255);
    put_i32(ax, &i, bp(b, 9), 0);
    put_i32(ax, &i, bp(b, 10), 8);
    put_u16(ax, &i, bp(b, 17), lp(b, 15));
    put_u16(ax, &i, bp(b, 18), lp(b, 18));
    put_u16(ax, &i, bp(b, 0), 4);
  }
  /* The result can be ignored: if the list is refused, the state is still 2 and the step repeats. */
  hand_over(b, i, MC_ACTION_WRITE_VLX, MC_ENTRY_PLAIN, 6);
  return END;
}

/* Waits for the drive's verdict on the list handed over last. Enable is not tested here, so the
   list lock is never dropped while a list is under way; the state that follows looks at Enable. */
static int state150(Ctx* c) {
  MC_KV_TouchProbe_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  if (!lockMcObj(ax)) return END;
  const MC_PAR_LIST_HDR* h = &mc_obj_of(ax)->parList.hdr;
  if (orv_atomic_acquire_u8(&h->accepted)) {
    /* Only the configuration list returns to 6. It carried the create entries, so the slots are
       marked as created once the list has been accepted. */
    if (b->returnState == 6 && lockMcModVlx(ax)) {
      MC_VLX_STACK* st = NULL;
      SelectVlxResource(ax, LATCH_TYPE, &st);
      if (st->resId[b->latchSlot]) st->created[b->latchSlot] = 1;
      SelectVlxResource(ax, BIT_TYPE, &st);
      if (st->resId[b->counterSlot]) st->created[b->counterSlot] = 1;
      unlockMcModVlx(ax);
    }
    unlockMcObj(ax);
    unlockMcObjParArray(ax, b->listTicket);
    b->state = b->returnState;
    return CONT;
  }
  if (orv_atomic_acquire_u8(&h->rejected) || orv_atomic_acquire_u8(&h->aborted)) {
    /* fail gives back the list lock but knows nothing of the record lock, so that one goes first. */
    unlockMcObj(ax);
    return fail(c, mcERR_SCALED_VALUE);  /* the list given back there */
  }
  unlockMcObj(ax);
  return END;
}

/* Drives the shared cyclic-read engine through states 6 to 8. The request is rebuilt on every
   call, so the state and tickets are passed in from the block and copied back, which lets the
   engine resume where it stood. */
static int state_cyc(Ctx* c) {
  MC_KV_TouchProbe_typ* b = c->b;
  MC_CYC_READ_REQ r;
  memset(&r, 0, sizeof r);
  r.axisInput = b->Axis;
  r.axis = b->lastAxis;
  r.state = b->state;
  r.expectedType = MC_CYC_ANY_TYPE;
  r.entry[0].ParID = bp(b, 26);
  r.entry[0].size = 2;
  /* The engine's result: the offset at which state 50 finds the counter word in the cyclic image. */
  r.entry[0].pImgPos = &b->readOffset;
  r.Enable = r.Execute = b->Enable;
  r.ExecuteLatch = 1;
  r.Busy = b->busyLatch;
  r.cycTicket = b->cycTicket;
  r.listTicket = b->listTicket;
  const uint16_t res = CyclicReadInit(&r, FB);
  /* Copied back before any result is judged, since release_held needs the current tickets if a
     later step fails in state 7 or 8. */
  b->cycTicket = r.cycTicket;
  b->listTicket = r.listTicket;
  if (res == MC_CYC_ENABLE_LOW) {
    to_idle(b);
    return CONT;
  }
  if (res == MC_CYC_ERROR) { /* the engine gave its locks back */
    /* Going back to the start state first keeps fail from giving back locks a second time. */
    b->state = MC_CYC_READ_START;
    return fail(c, r.ErrorID ? r.ErrorID : mcERR_CYC_CONFIG);
  }
  if (res == MC_CYC_DONE) {
    b->state = 10;
    return CONT;
  }
  if (res == MC_CYC_ABORTED) { /* the list aborted: the engine gave its locks back, the read starts again */
    b->state = MC_CYC_READ_START;
    return END;
  }
  /* Takes over only states that the main loop routes back to this function. */
  if (r.state >= 6 && r.state <= 8) b->state = r.state;
  return END;
}

/* Asks for the data type of the position ParID, which decides how the reference value is decoded.
   Without an answer no error is raised; the request is repeated on the next call. */
static int state10(Ctx* c) {
  MC_KV_TouchProbe_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  if (!b->Enable) {
    to_idle(b);
    return CONT;
  }
  if (!take_locks(b, 0)) return END;
  ax->par_id = b->positionParID;
  /* Cleared beforehand, so a nonzero type after the action is the answer to this request. */
  ax->par_type = 0;
  int r = END;
  if (McNcaction(ax, SUBJECT_SERVICE, ACTION_INFO, 0) == 0 && ax->par_type != 0) {
    b->dataType = McKvDataType(ax->par_type, ax->par_type2);
    b->state = 20;
    r = CONT;
  }
  unlockMcObjParArray(ax, b->listTicket);
  return r;
}

/* Requests the current value of the position ParID, from which state 40 works out the period
   start. */
static int state20(Ctx* c) {
  MC_KV_TouchProbe_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  if (!b->Enable) {
    to_idle(b);
    return CONT;
  }
  if (!take_locks(b, 1)) return END;
  MC_OBJ* o = mc_obj_of(ax);
  /* Size 0 means a type McKvValueOf cannot decode, so nothing is requested. */
  if (!McKvTypeSize(b->dataType)) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, b->listTicket);
    return fail(c, mcERR_SCALED_VALUE);
  }
  memset(o->readBack, 0, sizeof o->readBack);
  ax->par_pointer = o->readBack;
  ax->par_id = b->positionParID;
  /* The answer word has to be cleared before the request goes out, because state 30 takes any
     nonzero value as the reply. */
  memset((uint8_t*)ax + NC_AX_SVC_ANSWER, 0, 2);
  const uint16_t r = McNcaction(ax, SUBJECT_SERVICE, ACTION_READ, FB);
  unlockMcObj(ax);
  /* On success the list lock stays held through state 30, keeping readBack for this read. */
  if (r == 0) b->state = 30;
  else unlockMcObjParArray(ax, b->listTicket);
  return END;
}

/* Polls for the reply. Enable is left to state 40, which follows in the same call, so the lock is
   not dropped while the read is under way. */
static int state30(Ctx* c) {
  MC_KV_TouchProbe_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  /* 0 means still waiting, the requested ParID means the value has arrived, and anything else is
     an error. */
  const uint16_t a = mc_u16(ax, NC_AX_SVC_ANSWER);
  if (a == 0) return END;
  int32_t v = 0;
  if (a != b->positionParID || McKvValueOf(b->dataType, mc_obj_of(ax)->readBack, &v) != 0)
    return fail(c, mcERR_SCALED_VALUE);  /* the list given back there */
  unlockMcObjParArray(ax, b->listTicket);
  b->reference = v;
  b->state = 40;
  return CONT;
}

/* Fixes the period start and switches the latch on by sending the window position and the mode. */
static int state40(Ctx* c) {
  MC_KV_TouchProbe_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  if (!b->Enable) {
    to_idle(b);
    return CONT;
  }
  if (!take_locks(b, 1)) return END;
  const MC_OBJ* o = mc_obj_of(ax);
  /* Reference 1250 with period 500 starts at 1000; a window position of 30 is then sent as 1030.
     Without a period the window position goes out unshifted. */
  b->periodStart = b->axisPeriod ? o->periodBase : McKvPeriodStart(b->reference, b->period);
  uint16_t i = 0;
  if (!(b->mode & MODE_NO_WINDOW))
    put_i32(ax, &i, lp(b, 7),
            (int32_t)((uint32_t)b->windowPosition + (b->period ? (uint32_t)b->periodStart : 0u)));
  put_u16(ax, &i, lp(b, 0), b->mode);
  hand_over(b, i, MC_ACTION_WRITE_VLX, MC_ENTRY_PLAIN, 50);
  return END;
}

/* The running state: compares the drive's counts with the block's, publishes new events and
   watches for a changed period. */
static int state50(Ctx* c) {
  MC_KV_TouchProbe_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  if (!b->Enable) {
    to_idle(b);
    return CONT;
  }
  b->validLatch = 1;
  const MC_OBJ* o = mc_obj_of(ax);
  /* Both counts come from one 16-bit read and so belong to the same image. */
  const uint16_t word = mc_cyc_image_u16(o->pMcMod, b->readOffset);
  const uint8_t recorded = (uint8_t)(word >> 8), counted = (uint8_t)word;
  /* Compared for inequality and modulo 256, so the drive's byte going from 255 to 0 still counts
     as a new event. */
  if (recorded != (uint8_t)b->bufRecords) {
    /* The first pass fetches the values through state 60; when the state is back here, the flag
       shows that they have arrived. */
    if (!b->valuesRead) {
      b->state = 60;
      return CONT;
    }
    int32_t pos = b->latchedValue;
    const uint16_t err = McKvProbeRecord(b->latchedValue, b->period, &b->periodStart, &pos);
    if (err) return fail(c, err);
    b->bufPosition = (float)pos;
    b->bufValue = b->latchedValue;
    b->bufDifference = (float)b->windowDifference;
    /* Advances by one even if the drive's count moved further: a jump of 3 leads to three rounds
       of reading, one for each count. */
    ++b->bufRecords;
    b->valuesRead = 0;
  }
  /* Also one step per pass, so a larger jump is caught up over several passes. */
  if (counted != (uint8_t)b->bufEvents) ++b->bufEvents;
  if (b->followPeriod) {
    if (b->axisPeriod) {
      if (o->period == 0) return fail(c, mcERR_NO_PERIOD);
      /* The axis supplies both period and base, so the start is set anew along with the period. */
      if (o->period != b->period) {
        b->period = o->period;
        b->periodStart = o->periodBase;
        b->state = 70;
        return CONT;
      }
    } else {
      /* Reads the live input, not the copy made in state0. The period start is left as it is; only
         the length changes. */
      const int32_t p = McKvRoundUp((double)b->Period);
      if (p != b->period) {
        b->period = p;
        b->state = 70;
        return CONT;
      }
    }
  }
  return END;
}

/* Requests the latched value and the window difference in one read list, so both belong to the
   same request. */
static int state60(Ctx* c) {
  MC_KV_TouchProbe_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  if (!b->Enable) {
    to_idle(b);
    return CONT;
  }
  if (!take_locks(b, 1)) return END;
  MC_PAR_LIST* l = &mc_obj_of(ax)->parList;
  /* The two read entries are laid over the list's own storage, starting at its last entry, because
     the list is still in use after this function returns. */
  MC_READ_ENTRY* e = (MC_READ_ENTRY*)(void*)&l->entry[MC_PAR_LIST_ENTRIES - 1u];
  memset(e, 0, 2u * sizeof *e);
  e[0].ParID = lp(b, 12);
  /* The destinations lie inside the block, so the block must stay at its address until state 150
     has seen the outcome. */
  e[0].pDest = &b->latchedValue;
  e[1].ParID = lp(b, 13);
  e[1].pDest = &b->windowDifference;
  /* Length in bytes, not in entries. */
  l->hdr.length = 2u * sizeof *e;
  l->hdr.pEntries = (MC_PAR_ENTRY*)(void*)e;
  l->hdr.tailCount = 0;
  l->hdr.listMode = MC_LIST_MODE_PAR;
  l->hdr.entryFormat = 0;
  ax->par_pointer = &l->hdr;
  /* Set only once the list is on its way; after a refusal state 60 runs again with the flag still
     clear. */
  if (hand_over(b, 0, ACTION_READ_LIST, 0, 50)) b->valuesRead = 1;
  return END;
}

/* Sends the new interval alone: parameter 9 depends only on the elongation, which does not change
   during a run. */
static int state70(Ctx* c) {
  MC_KV_TouchProbe_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastAxis;
  if (!b->Enable) {
    to_idle(b);
    return CONT;
  }
  if (!take_locks(b, 1)) return END;
  uint16_t i = 0;
  put_i32(ax, &i, lp(b, 8), McKvInterval(b->period, b->elongation));
  hand_over(b, i, MC_ACTION_WRITE_VLX, MC_ENTRY_PLAIN, 50);
  return END;
}

/* Keeps the results at zero and the error showing until Enable goes low. It then clears the error
   and ends the call, so a new run needs a later call with Enable high. */
static int state255(Ctx* c) {
  MC_KV_TouchProbe_typ* b = c->b;
  b->bufPosition = b->bufDifference = 0.0f;
  b->bufValue = 0;
  b->bufRecords = b->bufEvents = 0;
  b->validLatch = b->busyLatch = 0;
  b->errorLatch = 1;
  /* no lock by a stored ticket: the step that left a lock-holding state gave it back */
  if (!b->Enable) {
    b->errorLatch = 0;
    b->internalError = 0;
    b->state = 0;
  }
  return END;
}

/* Entry point, to be called cyclically. Outputs are zeroed first and filled from the block's
   buffers at the end, so every way out of the loop publishes a consistent set. */
void MC_KV_TouchProbe(MC_KV_TouchProbe_typ* b) {
  /* Busy and Error still hold what the last call published. After Enable drops they let the block
     through once more to wind down; after that an idle block returns here untouched. */
  if (!b->Enable && !b->Busy && !b->Error) return;
  Ctx c = {b, 0};
  /* Remembered because the network check may overwrite the state with the error state, and
     release_held must know which locks the earlier state held. */
  const uint8_t from = b->state;
  checkNWStatus(b->lastAxis, NULL, &b->busyLatch, &b->errorLatch, &b->internalError, &b->state, NULL);
  if (from != MC_STATE_ERROR && b->state == MC_STATE_ERROR) release_held(b, from);
  b->Valid = b->Busy = b->Error = 0;
  b->ErrorID = 0;
  b->RecordedPosition = b->WindowDifference = 0.0f;
  b->RecordedValue = 0;
  b->RecordCount = b->EventCount = 0;
  /* Bounds the number of state changes in one call. */
  for (int guard = 0; guard < 16; ++guard) {
    const uint8_t s = b->state;
    /* State 0 has not taken an axis yet, and state 30 must run on to give its lock back; state 2
       also requires a finished initialisation. */
    if (s != 0u && s != 30u && s != MC_STATE_ERROR) {
      CheckFunctSingleData d;
      memset(&d, 0, sizeof d);
      d.Axis = b->Axis;
      d.LastAxis = b->lastAxis;
      d.Flags = CHECK_AXIS_UNCHANGED | (s == 2u ? CHECK_INIT_DONE : 0u);
      /* Ends the call with the state unchanged; the buffered outputs are still published below. */
      if (!CheckFunctSingle(&d)) break;
      if (d.ErrorID) {
        /* The next round runs the error state, which clears the buffered results before they are
           published. */
        fail(&c, d.ErrorID);
        continue;
      }
    }
    int r;
    switch (s) {
      case 0: r = state0(&c); break;
      case 2: r = state2(&c); break;
      case 6:
      case 7:
      case 8: r = state_cyc(&c); break;
      case 10: r = state10(&c); break;
      case 20: r = state20(&c); break;
      case 30: r = state30(&c); break;
      case 40: r = state40(&c); break;
      case 50: r = state50(&c); break;
      case 60: r = state60(&c); break;
      case 70: r = state70(&c); break;
      case 150: r = state150(&c); break;
      default: r = state255(&c); break;
    }
    /* A step that asked to continue but left the state unchanged also ends the call, so nothing is
       repeated in a tight loop. */
    if (r == END || b->state == s) break;
  }
  if (c.event) writeNetTraceInfo(((uint32_t)FB << 16) | c.event, b->lastAxis, b->internalError);
  /* Covers errors stored by the network check as well as those set by fail. */
  if (b->internalError) {
    b->errorLatch = 1;
    b->busyLatch = b->validLatch = 0;
  }
  b->Valid = b->validLatch;
  b->Busy = b->busyLatch;
  b->Error = b->errorLatch;
  b->ErrorID = b->internalError;
  b->RecordedPosition = b->bufPosition;
  b->RecordedValue = b->bufValue;
  b->WindowDifference = b->bufDifference;
  b->RecordCount = b->bufRecords;
  b->EventCount = b->bufEvents;
}

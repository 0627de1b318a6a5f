/* The load-limit blocks' common steps (see mc_limit_engine.h). */
#include "mc_limit_engine.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_cycdata.h"
#include "mc_locks.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include <string.h>

/* Gives the blocks one set of steps over the words a McLimitWords points at, so latches and state
   stay in the block's instance while McLimitCall carries the trace event and the raised mark
   through one call. McLimitBegin comes first, then the block's state loop acting on CONT or END,
   then McLimitEnd, which turns latches into outputs. A list starts with McLimitListBegin, which
   takes both locks, and goes out through McLimitHandOver, which gives the record lock back
   whatever the result. */
static void put_u16(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par, uint16_t v) {
  enterNewParamValueToParListForce(ax, n, &v, NULL, 2, par, 1);
}

void McLimitBegin(McLimitCall* c) {
  const McLimitWords* w = c->w;
  ORV10AXIS_typ* ax = *w->lastAxis;
  /* A block already in the error state is not checked again, so a lost network raises its error
     and trace event once. */
  if (ax && *w->state != MC_STATE_ERROR) {
    uint8_t st = *w->state;
    if (!checkNWStatus(ax, NULL, w->busyLatch, w->errorLatch, w->internalError, &st, NULL)) {
      MC_MOD* mm = mc_obj_of(ax)->pMcMod;
      if (!orv_atomic_acquire_u8(&mm->torqueResetRequest)) orv_atomic_release_u8(&mm->torqueResetRequest, 1);
      *w->state = MC_STATE_ERROR;
      *w->activeLatch = *w->limitingLatch = 0;
      *w->flagsTaken = 0; /* the cycle hook restores the limiter and clears the use flags */
      c->event = MC_EVENT_ERROR;
      /* Keeps McLimitErrorState from clearing the error in this same call when Enable is already
         low, so McLimitEnd can still show it. */
      c->raised = 1;
    }
  }
  *w->Busy = *w->Active = *w->Limiting = *w->Error = 0;
  if (w->UpdateDone) *w->UpdateDone = 0;
  *w->ErrorID = 0;
}

int McLimitFail(McLimitCall* c, uint16_t number) {
  const McLimitWords* w = c->w;
  if (!*w->internalError) *w->internalError = number;
  *w->errorLatch = 1;
  *w->state = MC_STATE_ERROR;
  c->event = MC_EVENT_ERROR;
  c->raised = 1;
  /* CONT makes the state loop run the error state in the same call, which gives the locks back. */
  return MC_LIMIT_CONT;
}

int McLimitPending(McLimitCall* c, uint16_t number, uint8_t remove) {
  const McLimitWords* w = c->w;
  /* With no use flags held there is nothing to remove, so the error is reported at once. */
  if (!*w->flagsTaken) return McLimitFail(c, number);
  if (!*w->pendingError) *w->pendingError = number;
  *w->state = remove;
  return MC_LIMIT_CONT;
}

int McLimitAxisUnchanged(const McLimitWords* w, ORV10AXIS_typ* axis, uint16_t* error) {
  CheckFunctSingleData d;
  memset(&d, 0, sizeof d);
  d.Axis = axis;
  d.LastAxis = *w->lastAxis;
  d.Flags = CHECK_AXIS_UNCHANGED;
  *error = 0;
  if (!CheckFunctSingle(&d)) return MC_LIMIT_END;
  *error = d.ErrorID;
  return MC_LIMIT_CONT;
}

int McLimitListBegin(const McLimitWords* w) {
  ORV10AXIS_typ* ax = *w->lastAxis;
  if (!McParListFree(mc_obj_of(ax))) return 0;
  if (!lockMcObjParArray(ax, w->listTicket)) return 0;
  /* If the second lock is not free the first is given back, so a 0 result leaves neither held. */
  if (!lockMcObj(ax)) {
    unlockMcObjParArray(ax, *w->listTicket);
    return 0;
  }
  return 1;
}

uint16_t McLimitHandOver(const McLimitWords* w, uint16_t n, uint8_t clear, uint8_t set) {
  ORV10AXIS_typ* ax = *w->lastAxis;
  MC_OBJ* o = mc_obj_of(ax);
  const uint16_t r = McParListHandOver(ax, n, 0, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE_VLX, w->fbId);
  if (r == 0) {
    const uint8_t f = orv_atomic_acquire_u8(&o->torqueLimitFlags);
    /* Axis flags 0x31 with clear 0x11 and set 0 become 0x20: bits outside the two masks survive.
       The record lock covers this read and write. */
    orv_atomic_release_u8(&o->torqueLimitFlags, (uint8_t)((f & ~clear) | set));
    *w->flagsTaken = (uint8_t)((*w->flagsTaken & ~clear) | set);
  }
  unlockMcObj(ax);
  if (r != 0) unlockMcObjParArray(ax, *w->listTicket);
  return r;
}

int McLimitRemoveAll(McLimitCall* c, int additive, const uint16_t* pars, const uint16_t* values, unsigned count,
                     uint8_t next) {
  const McLimitWords* w = c->w;
  *w->activeLatch = *w->limitingLatch = 0;
  if (!*w->flagsTaken) {
    if (*w->pendingError) return McLimitFail(c, *w->pendingError);
    *w->busyLatch = 0;
    *w->state = 0;
    return MC_LIMIT_END;
  }
  if (!McLimitListBegin(w)) return MC_LIMIT_END;
  ORV10AXIS_typ* ax = *w->lastAxis;
  uint16_t n = 0;
  if (additive) {
    put_u16(ax, &n, 1488, 281);
    put_u16(ax, &n, 1483, 0);
  }
  for (unsigned i = 0; i < count; ++i) put_u16(ax, &n, pars[i], values[i]);
  put_u16(ax, &n, 1480, 1);
  const uint16_t r = McLimitHandOver(w, n, 0xFFu, 0);
  /* Overflow is final; after another refusal the state stays and the list is built again next
     call. */
  if (r != 0) return r == mcERR_PAR_LIST_OVERFLOW ? McLimitFail(c, r) : MC_LIMIT_END;
  *w->state = next;
  return MC_LIMIT_END;
}

int McLimitErrorState(McLimitCall* c) {
  const McLimitWords* w = c->w;
  *w->busyLatch = *w->activeLatch = *w->limitingLatch = 0;
  if (w->updateDoneLatch) *w->updateDoneLatch = 0;
  uint16_t e = 0;
  ORV10AXIS_typ* ax = *w->lastAxis;
  const int valid = ax && axisValid(ax, NULL, &e);
  if (valid) {
    unlockMcObjParArray(ax, *w->listTicket);
    unlockCyclData(ax, *w->cycTicket);
  }
  if (!c->raised && !*w->enable) {
    *w->errorLatch = 0;
    *w->internalError = *w->pendingError = 0;
    *w->state = 0;
  }
  return valid;
}

void McLimitEnd(McLimitCall* c) {
  const McLimitWords* w = c->w;
  /* The block's id fills the upper 16 bits and the event the lower; event 0 writes no trace. */
  if (c->event) writeNetTraceInfo(((uint32_t)w->fbId << 16) | c->event, *w->lastAxis, *w->internalError);
  if (*w->internalError) {
    *w->busyLatch = *w->activeLatch = *w->limitingLatch = 0;
    if (w->updateDoneLatch) *w->updateDoneLatch = 0;
    *w->Error = 1;
    *w->ErrorID = *w->internalError;
  } else {
    *w->Busy = *w->busyLatch;
    *w->Active = *w->activeLatch;
    *w->Limiting = *w->limitingLatch;
    *w->Error = *w->errorLatch;
    if (w->UpdateDone) *w->UpdateDone = *w->updateDoneLatch;
  }
}

/* The shared steps of the shift-function blocks (see mc_shift_steps.h). */
#include "mc_shift_steps.h"
#include <string.h>
#include "mc_command.h"
#include "mc_cycdata.h"
#include "mc_cycinit.h"
#include "mc_validate.h"
#include "mc_locks.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"

/* Runs the stages shift-function blocks share: cyclic status reads, parameter list sends, list
   outcome checks and lock release. State and tickets live with the caller and pass through
   pointers, so each call does one step and returns. A list ticket taken by McShiftSend stays held
   after success until McShiftListOutcome sees acceptance or refusal, or McShiftReleaseIn drops it. */
uint16_t McShiftStatusRead(const McShiftRead* s, uint16_t fb_id, uint16_t* errorId) {
  MC_CYC_READ_REQ r;
  memset(&r, 0, sizeof r);
  r.axisInput = s->slaveInput;
  r.axis = s->slave;
  r.state = *s->state;
  r.expectedType = MC_CYC_ANY_TYPE;
  r.entry[0].ParID = mc_shift_fn_par(s->functionSlot, 5);
  r.entry[0].size = 1;
  r.entry[0].pImgPos = s->statusImgPos;
  r.entry[1].ParID = mc_shift_fn_par(s->functionSlot, 2);
  r.entry[1].size = 4;
  r.entry[1].pImgPos = s->valueImgPos;
  r.Enable = s->enable;
  r.Busy = s->busy;
  r.cycTicket = *s->cycTicket;
  r.listTicket = *s->listTicket;
  /* State and tickets are copied back whatever the result, so the next call resumes from them. */
  const uint16_t res = CyclicReadInit(&r, fb_id);
  *s->cycTicket = r.cycTicket;
  *s->listTicket = r.listTicket;
  *s->state = r.state;
  *errorId = r.ErrorID;
  return res;
}

int McShiftReadState(const McShiftRead* r, uint8_t shiftTicket, uint8_t* shiftHeld, uint16_t fb_id, uint16_t kind_fb,
                     uint16_t* errorId) {
  const uint8_t before = *r->state;
  uint16_t err = 0;
  const uint16_t res = McShiftStatusRead(r, fb_id, &err);
  if (res == MC_CYC_DONE) return MC_SHIFT_READ_DONE;
  /* A failure that carries no error number is reported as mcERR_CYC_CONFIG, so the caller never
     gets zero here. */
  if (res == MC_CYC_ERROR) {
    *errorId = err ? err : mcERR_CYC_CONFIG;
    return MC_SHIFT_READ_FAILED;
  }
  if (res == MC_CYC_ENABLE_LOW) {
    unlockShiftFB(r->slave, shiftTicket, shiftHeld, kind_fb);
    return MC_SHIFT_READ_OFF;
  }
  /* While waiting, only states 6 to 8 from the read are kept; with 3 before and 9 after, the state
     returns to 3. */
  if (*r->state < 6 || *r->state > 8) *r->state = before;
  return MC_SHIFT_READ_WAIT;
}

int McShiftSend(ORV10AXIS_typ* ax, uint8_t* listTicket, uint16_t tail, uint16_t list_mode, uint16_t entry_format,
                uint16_t fb_id, McShiftFill fill, void* block) {
  if (!McParListFree(mc_obj_of(ax))) return 0;
  if (!lockMcObjParArray(ax, listTicket)) return 0;
  /* Locks are taken list first, then object; a failure here gives the list back so a later call
     can retry. */
  if (!lockMcObj(ax)) {
    unlockMcObjParArray(ax, *listTicket);
    return 0;
  }
  uint16_t i = 0;
  fill(block, ax, &i);
  if (McParListHandOver(ax, i, tail, list_mode, entry_format, MC_ACTION_WRITE_VLX, fb_id) != 0) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, *listTicket);
    return 0;
  }
  /* Only the object lock ends here; the list ticket must outlive the call, as the handed-over list
     is still in use. */
  unlockMcObj(ax);
  return 1;
}

void McShiftRelease(const ORV10AXIS_typ* ax, uint8_t shiftTicket, uint8_t* shiftHeld, uint16_t fb_id) {
  uint16_t e = 0;
  if (!ax || !axisValid(ax, NULL, &e)) return;
  unlockShiftFB(ax, shiftTicket, shiftHeld, fb_id);
}

void McShiftReleaseIn(const ORV10AXIS_typ* ax, uint8_t state, uint8_t listTicket, uint8_t cycTicket) {
  uint16_t e = 0;
  if (!ax || !axisValid(ax, NULL, &e)) return;
  /* State 7 holds both locks, so it passes both tests; 150 frees only the list and 8 only the
     cyclic data. */
  if (state == 150 || state == 7) unlockMcObjParArray(ax, listTicket);
  if (state == 7 || state == 8) unlockCyclData(ax, cycTicket);
}

int McShiftListOutcome(ORV10AXIS_typ* ax, const McShiftOutcome* w, uint16_t fb_id) {
  if (!lockMcObj(ax)) return MC_SHIFT_LIST_PENDING;
  const MC_PAR_LIST_HDR* h = &mc_obj_of(ax)->parList.hdr;
  int out = MC_SHIFT_LIST_PENDING;
  if (orv_atomic_acquire_u8(&h->accepted)) {
    *w->state = w->stateAfterList;
    /* Clearing startPending makes the start get reported once per request. */
    if (*w->startPending && w->enable && *w->startLatch) {
      *w->startedLatch = 1;
      *w->startPending = 0;
    }
    /* State 0 means no further stage follows, so the shift lock goes too. */
    if (*w->state == 0) {
      *w->busyLatch = w->enable;
      unlockShiftFB(ax, w->shiftTicket, w->shiftHeld, fb_id);
    }
    unlockMcObjParArray(ax, w->listTicket);
    /* An earlier error is held back until the list is accepted. */
    if (*w->deferredError) {
      *w->internalError = *w->deferredError;
      *w->errorLatch = 1;
    }
    /* Refusal frees the list but leaves state and latches untouched; a pending result keeps the
       ticket for the next call. */
    out = MC_SHIFT_LIST_ACCEPTED;
  } else if (orv_atomic_acquire_u8(&h->rejected) || orv_atomic_acquire_u8(&h->aborted)) {
    unlockMcObjParArray(ax, w->listTicket);
    out = MC_SHIFT_LIST_REFUSED;
  }
  unlockMcObj(ax);
  return out;
}

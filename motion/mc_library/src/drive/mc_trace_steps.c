/* The steps the trace blocks share (see mc_trace_steps.h). */
#include "mc_trace_steps.h"
#include "mc_block.h"
#include "mc_command.h"
#include "orv10/mc/mc_errors.h"

/* Moves a trace block between its states through pointers to the block's own words, so each step
   takes effect in the block at once. A save is issued with McTraceSaveIssue until it is taken,
   then followed with McTraceSaveStatus, and McTraceOutputs comes last in the call because it
   derives the outputs from the latches. The status blocks go through McTraceStatusCall alone,
   which does its own error handling and output. */
void McTraceFail(const McTraceWords* w, uint16_t number, uint16_t* ev) {
  if (*w->internalError) return;
  *w->errorLatch = 1;
  *w->busyLatch = 0;
  *w->state = McEnterError(w->internalError, ev, number);
}

void McTraceDone(const McTraceWords* w, uint16_t* ev) {
  *w->doneLatch = 1;
  *ev = MC_EVENT_DONE;
  *w->state = 40;
}

void McTraceOutputs(const McTraceWords* w, uint8_t* done, uint8_t* busy, uint8_t* error, uint16_t* id) {
  /* An error overrides a done latched in the same call. */
  if (*w->internalError) {
    *done = 0;
    *error = 1;
    *w->errorLatch = 1;
  } else {
    *done = *w->doneLatch;
    *error = *w->errorLatch;
  }
  if (*w->doneLatch || *w->errorLatch) *w->busyLatch = 0;
  *busy = *w->busyLatch;
  *id = *w->internalError;
}

int McTraceSaveIssue(const McTraceWords* w, const MC_TRACE_FILE_typ* file, uint16_t fb, uint16_t* ev) {
  uint16_t r = 0;
  if (SaveTrace(file, fb, &r) == 0) return 1;
  /* A refusal of 0 means that SaveTrace found no object or no free lock. 0 and 1 are retried,
     while 2 or more fails the block. */
  if (r <= 1) return 0;  /* busy, or a held lock */
  McTraceFail(w, mcERR_SCALED_VALUE, ev);
  return -1;
}

void McTraceSaveStatus(const McTraceWords* w, MC_ERROR_RECORD_OUT* rec, uint16_t fb, uint16_t* ev) {
  const uint16_t r = GetTraceDatObjStatus(rec, fb);
  /* MC_TRACE_BUSY matches neither branch and changes nothing, so the block polls again. */
  if (r == 0) McTraceDone(w, ev);
  else if (r == MC_TRACE_FAILED) McTraceFail(w, mcERR_SEE_ERROR_RECORD, ev);
}

void McTraceStatusCall(const McTraceStatusWords* w, uint8_t enable, uint32_t reserved, uint16_t service,
                       const uint8_t* object, uint16_t (*read)(const uint8_t*), uint16_t fb) {
  uint16_t ev = 0;
  switch (*w->state) {
    case 0:
      if (!enable) break;
      if (reserved != 0) {
        *w->state = McEnterError(w->internalError, &ev, mcERR_SCALED_VALUE);
        break;
      }
      *w->busy = 1;
      ev = MC_EVENT_ENABLED;
      *w->state = 10;
      /* fall through */
    case 10:
      if (!enable) {
        *w->valid = *w->busy = 0;
        *w->value = 0;
        *w->state = 0;
        break;
      }
      /* Tested on every reporting call, so a pointer that goes away later also ends the report
         with an error. */
      if (!IsGlobalPointerAvailable(service) || !object) {
        *w->valid = *w->busy = 0;
        *w->state = McEnterError(w->internalError, &ev, mcERR_NOT_INITIALISED);
        break;
      }
      *w->valid = 1;
      *w->value = read(object);
      break;
    default:
      /* The error stands while Enable stays set; only a call with Enable low leaves it. */
      if (enable) break;
      *w->state = McLeaveError(w->internalError, w->errorLatch);
      break;
  }
  if (ev) writeNetTraceInfo(((uint32_t)fb << 16) | ev, (void*)object, *w->internalError);
  /* Clears the value too, so that no old trace state stands beside an error. */
  if (*w->internalError) {
    *w->valid = *w->busy = 0;
    *w->value = 0;
    *w->errorLatch = 1;
  }
  *w->error = *w->errorLatch;
  *w->errorId = *w->internalError;
}

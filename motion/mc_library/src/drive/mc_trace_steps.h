/* The steps that the trace blocks (MC_KV_NetTrace, MC_KV_ParTrace, MC_KV_ParTraceConfig)
 * share over their own words: a failure and a done entered, the outputs at the end of a
 * call, and the save of the trace data (its issue and its outcome). The blocks keep their
 * words under the same names; each hands them over as a McTraceWords. */
#ifndef MC_TRACE_STEPS_H
#define MC_TRACE_STEPS_H
#include <stdint.h>
#include "mc_trace_obj.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct McTraceWords {
  uint8_t *state, *doneLatch, *busyLatch, *errorLatch;
  uint16_t* internalError;
} McTraceWords;
#define MC_TRACE_WORDS_OF(b) {&(b)->state, &(b)->doneLatch, &(b)->busyLatch, &(b)->errorLatch, &(b)->internalError}

/* The block failed with `number` (state 255), unless it already holds an error. */
void McTraceFail(const McTraceWords* w, uint16_t number, uint16_t* ev);
/* The command done (state 40). */
void McTraceDone(const McTraceWords* w, uint16_t* ev);
/* The outputs at the end of a call. */
void McTraceOutputs(const McTraceWords* w, uint8_t* done, uint8_t* busy, uint8_t* error, uint16_t* id);
/* The save of the trace data into `file` issued: 1 taken; 0 retried next call; -1
 * refused (the block failed). */
int McTraceSaveIssue(const McTraceWords* w, const MC_TRACE_FILE_typ* file, uint16_t fb, uint16_t* ev);
/* The save's outcome: done, failed with the object's error in `rec`, or still running. */
void McTraceSaveStatus(const McTraceWords* w, MC_ERROR_RECORD_OUT* rec, uint16_t fb, uint16_t* ev);

#ifdef __cplusplus
}
#endif
#endif

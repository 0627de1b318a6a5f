/* The steps that the trace blocks (MC_KV_NetTrace, MC_KV_ParTrace, MC_KV_ParTraceConfig)
 * share over their own words: a failure and a done entered, the outputs at the end of a
 * call, and the save of the trace data (its issue and its outcome). The blocks keep their
 * words under the same names; each hands them over as a McTraceWords. The two status
 * blocks (MC_KV_ReadNetTraceStatus, MC_KV_ReadParTraceStatus) run their one call through
 * McTraceStatusCall over their McTraceStatusWords. */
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

/* A block's enabled event. */
#define MC_EVENT_ENABLED 65495u

/* The words of a trace status block, with `value` the trace's state it reports. */
typedef struct McTraceStatusWords {
  uint8_t *state, *valid, *busy, *error, *errorLatch;
  uint16_t *value, *errorId, *internalError;
} McTraceStatusWords;
#define MC_TRACE_STATUS_OF(b, value) \
  {&(b)->state, &(b)->Valid, &(b)->Busy, &(b)->Error, &(b)->errorLatch, &(b)->value, &(b)->ErrorID, &(b)->internalError}

/* One call of a trace status block (states 0 idle, 10 reporting, others the error):
 * Enable rising with the configuration's reserved word 0 starts the report; while
 * Enable stays, the value is `read` from the trace object `object` when the NC manager's
 * global pointer `service` is there (else the block fails); Enable falling ends it or
 * leaves the error. The block's event goes to the network trace under `fb`. */
void McTraceStatusCall(const McTraceStatusWords* w, uint8_t enable, uint32_t reserved, uint16_t service,
                       const uint8_t* object, uint16_t (*read)(const uint8_t* object), uint16_t fb);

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

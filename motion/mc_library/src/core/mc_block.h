/* The common block cycle: the pieces that every exported block runs in the same order.
 * A block keeps its state in its IEC instance; these functions work on the instance's
 * common words (MC_BLOCK_COMMON points at them). The cycle of one call:
 *   1. McBlockGuard: with Execute (or Enable), every Boolean output and the error latch
 *      FALSE the call ends at once, nothing is checked or written;
 *   2. the block clears the outputs it asserts anew in each call (Busy, mostly Done);
 *   3. its states run; state 0 validates the axis with McBlockStart, which enters the
 *      error state 255 with the validation's number;
 *   4. in state 255 McBlockErrorState leaves the error state once Execute is FALSE;
 *   5. McBlockEnd reports the call's pending trace event and sets ErrorID and Error. */
#ifndef MC_BLOCK_H
#define MC_BLOCK_H
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MC_STATE_IDLE  0u
#define MC_STATE_ERROR 255u

typedef struct MC_BLOCK_COMMON {
  ORV10AXIS_typ* axis;           /* the Axis input */
  ORV10AXIS_typ** lastAxis;      /* the axis validated last */
  uint16_t* internalError;
  uint8_t* state;
  uint8_t* errorLatch;
  uint8_t* busy;
  uint8_t* error;                /* the Error output */
  uint16_t* errorId;             /* the ErrorID output */
  uint16_t fbId;
  uint16_t pendingEvent;         /* 0, or the trace event of this call */
} MC_BLOCK_COMMON;

/* 1 when the call ends at once: the command input, all `outputs` Booleans and the latch
 * are FALSE. */
int McBlockGuard(uint8_t command, const uint8_t* const* outputs, unsigned count, uint8_t latch);
/* State 0 with its command input TRUE: 1 when the axis is valid (last axis, internal
 * error and latch set for the command), else 0 with the block in its error state. */
int McBlockStart(MC_BLOCK_COMMON* b);
/* The error entry of a block whose words are not in an MC_BLOCK_COMMON: `number` becomes
 * the internal error and the call's pending trace event the error event; the result is
 * the error state, for the block's state word. */
uint8_t McEnterError(uint16_t* internalError, uint16_t* event, uint16_t number);
/* The way out of the error state of such a block: internal error and latch cleared; the
 * result is the idle state, for the block's state word. */
uint8_t McLeaveError(uint16_t* internalError, uint8_t* errorLatch);
/* Enters the error state with `number` (reported at the end of the call). */
void McBlockFail(MC_BLOCK_COMMON* b, uint16_t number);
/* In the error state: Busy FALSE; with the command input FALSE back to state 0 with the
 * internal error and the latch cleared. */
void McBlockErrorState(MC_BLOCK_COMMON* b, uint8_t command);
/* The end of a call of a block that keeps its own words: `event` (0: none) reported for
 * block `fbId`, ErrorID the internal error; with an internal error the latch and Error
 * TRUE and Busy FALSE, else Error the latch. */
void McEndCall(uint16_t fbId, uint16_t event, ORV10AXIS_typ* lastAxis, const uint16_t* internalError,
               uint16_t* errorId, uint8_t* errorLatch, uint8_t* busy, uint8_t* error);
/* The end of every call: the pending event reported, ErrorID and Error set. */
void McBlockEnd(MC_BLOCK_COMMON* b);

#ifdef __cplusplus
}
#endif
#endif

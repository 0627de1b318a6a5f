/* The common block cycle (mc_block.h). */
#include "mc_block.h"
#include "mc_command.h"
#include "mc_validate.h"

int McBlockGuard(uint8_t command, const uint8_t* const* outputs, unsigned count, uint8_t latch) {
  if (command || latch) return 0;
  for (unsigned i = 0; i < count; ++i)
    if (*outputs[i]) return 0;
  return 1;
}

uint8_t McEnterError(uint16_t* internalError, uint16_t* event, uint16_t number) {
  *internalError = number;
  *event = MC_EVENT_ERROR;
  return MC_STATE_ERROR;
}

uint8_t McLeaveError(uint16_t* internalError, uint8_t* errorLatch) {
  *internalError = 0;
  *errorLatch = 0;
  return MC_STATE_IDLE;
}

void McBlockFail(MC_BLOCK_COMMON* b, uint16_t number) {
  *b->state = McEnterError(b->internalError, &b->pendingEvent, number);
}

int McBlockStart(MC_BLOCK_COMMON* b) {
  const uint16_t e = axisTake(b->axis, b->lastAxis);
  if (e) {
    McBlockFail(b, e);
    return 0;
  }
  *b->internalError = 0;
  *b->errorLatch = 0;
  return 1;
}

void McBlockErrorState(MC_BLOCK_COMMON* b, uint8_t command) {
  *b->busy = 0;
  if (command) return;
  *b->state = McLeaveError(b->internalError, b->errorLatch);
}

void McEndCall(uint16_t fbId, uint16_t event, ORV10AXIS_typ* lastAxis, const uint16_t* internalError,
               uint16_t* errorId, uint8_t* errorLatch, uint8_t* busy, uint8_t* error) {
  if (event) writeNetTraceInfo(((uint32_t)fbId << 16) | event, lastAxis, *internalError);
  *errorId = *internalError;
  if (*internalError) {
    *errorLatch = 1;
    *busy = 0;
    *error = 1;
  } else {
    *error = *errorLatch;
  }
}

void McBlockEnd(MC_BLOCK_COMMON* b) {
  McEndCall(b->fbId, b->pendingEvent, *b->lastAxis, b->internalError, b->errorId, b->errorLatch, b->busy, b->error);
  b->pendingEvent = 0;
}

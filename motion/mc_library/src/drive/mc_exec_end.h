/* The end states of the drive folder's Execute blocks (done, and the error state 255):
 * each block's state loop leaves them the same way, when Execute falls or rises anew
 * (a new edge): the done and busy latches cleared, the error left as the common block
 * cycle leaves it (McLeaveError), and the loop run on from state 0 while Execute is up.
 * Used by the blocks' own files of this folder; stands on the core's block cycle. */
#ifndef MC_EXEC_END_H
#define MC_EXEC_END_H
#include <stdint.h>
#include "mc_block.h"

/* 1 when the end state was left (the block is in state 0 again), 0 while Execute stays
 * up without a new edge. */
static inline int McExecLeaveEnd(uint8_t execute, uint8_t edge, uint8_t* doneLatch, uint8_t* busyLatch,
                                 uint16_t* internalError, uint8_t* errorLatch, uint8_t* state) {
  if (execute && edge) return 0;
  *doneLatch = *busyLatch = 0;
  *state = McLeaveError(internalError, errorLatch);
  return 1;
}

/* The same through an Execute block's own fields. */
#define MC_EXEC_LEAVE_END(b) \
  McExecLeaveEnd((b)->Execute, (b)->edge, &(b)->doneLatch, &(b)->busyLatch, &(b)->internalError, &(b)->errorLatch, &(b)->state)

#endif

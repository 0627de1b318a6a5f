/* The load-limit blocks' common steps (MC_LimitLoad, MC_KV_LimitLoad, MC_KV_LimitLoadCam),
 * over each block's own words (their instance layouts differ, so a block hands the
 * addresses of its words): the start of a call (a lost network leaves the limiter's reset
 * to the cycle hook), an error of the call, the list locks, the hand-over of a list whose
 * acceptance changes the axis's use flags, the list that puts all four limiter inputs
 * back to their defaults, the error state 255 and the end of the call (trace event and
 * outputs). The blocks keep their own states, lists and supervision and call these. */
#ifndef MC_LIMIT_ENGINE_H
#define MC_LIMIT_ENGINE_H
#include "orv10/mc/mc_torque.h"
#include <stdint.h>

enum { MC_LIMIT_CONT = 0, MC_LIMIT_END = 1 };

typedef struct McLimitWords {
  uint16_t fbId;
  const uint8_t* enable;
  ORV10AXIS_typ** lastAxis;
  uint8_t *state, *busyLatch, *activeLatch, *limitingLatch, *errorLatch;
  uint8_t* updateDoneLatch; /* NULL: the block has no UpdateDone */
  uint16_t *internalError, *pendingError;
  uint8_t *listTicket, *cycTicket, *flagsTaken;
  uint8_t *Busy, *Active, *Limiting, *Error;
  uint8_t* UpdateDone; /* NULL with updateDoneLatch */
  uint16_t* ErrorID;
} McLimitWords;

/* One call of a block: its words, the trace event to write and whether an error was raised
 * in this call. */
typedef struct McLimitCall {
  const McLimitWords* w;
  uint16_t event;
  int raised;
} McLimitCall;

/* The start of a call: the network check (lost: the channel's torque-limiter reset
 * requested, state 255 with the limiter left to the cycle hook), the outputs cleared. */
void McLimitBegin(McLimitCall* c);
/* The error `number` (the first of the call stays): error latch, state 255. CONT. */
int McLimitFail(McLimitCall* c, uint16_t number);
/* An error while the block holds limits: kept as the pending error and state `remove`
 * (its removal), else McLimitFail. CONT. */
int McLimitPending(McLimitCall* c, uint16_t number, uint8_t remove);
/* The supervision of states 1 to 15: MC_LIMIT_END while the check is not decided (the
 * call ends), else MC_LIMIT_CONT with *error the number it found (0 none). */
int McLimitAxisUnchanged(const McLimitWords* w, ORV10AXIS_typ* axis, uint16_t* error);
/* The list lock and the record lock for a list: 1 both taken, 0 retry next call. */
int McLimitListBegin(const McLimitWords* w);
/* Hands over the list of `n` entries (write list, FB id of the block) and releases the
 * record lock. Accepted (0): the axis's use flags and the block's own lose the bits
 * `clear` and take `set` (under the record lock), the list lock stays for the outcome.
 * Else both locks are released and the hand-over's result returned. */
uint16_t McLimitHandOver(const McLimitWords* w, uint16_t n, uint8_t clear, uint8_t set);
/* The removal of a block that holds all four limits: with none held, the pending error or
 * idle; else the list 1488 = 281 and 1483 = 0 (with the limiter's additive output,
 * `additive`), the `count` inputs `pars` := `values`, 1480 = 1, which frees all use flags
 * when accepted; then state `next`. CONT or END as the state loop takes them. */
int McLimitRemoveAll(McLimitCall* c, int additive, const uint16_t* pars, const uint16_t* values, unsigned count,
                     uint8_t next);
/* State 255: the latches cleared, the list and cyclic-data locks released when the axis
 * is still valid (1 returned then), and without Enable (nor an error of this call) the
 * error cleared and state 0. */
int McLimitErrorState(McLimitCall* c);
/* The end of the call: the trace event, and the outputs from the latches (with an error
 * number Error and ErrorID, the others FALSE). */
void McLimitEnd(McLimitCall* c);

#endif

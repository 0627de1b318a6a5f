/* The steps that the blocks running the drive's shift function share (MC_KV_Phasing and
 * MC_KV_Offset of mc_shift.c, MC_KV_OffsetVelocity, MC_KV_OffsetZone): the ParIDs of the
 * function and its register, the cyclic read of the function's status and output, a list
 * handed over under the slave's list lock and record lock and its outcome, and the release
 * of its locks in its error state. A block hands its own words over by
 * pointer; the step runs once and writes them back, the block keeps its states. */
#ifndef MC_SHIFT_STEPS_H
#define MC_SHIFT_STEPS_H
#include <stdint.h>
#include "mc_records.h"
#include "mc_coupling.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Parameter k of the shift function in slot n (0x8C00 + n + 8 k), of the register in
 * slot m (0x8800 + m + 8 k). */
static inline uint16_t mc_shift_fn_par(uint16_t n, unsigned k) { return (uint16_t)(MC_SHIFT_FN_BASE + n + 8u * k); }
static inline uint16_t mc_shift_reg_par(uint16_t m, unsigned k) { return (uint16_t)(MC_SHIFT_REG_BASE + m + 8u * k); }

/* The block's words the status read changes. */
typedef struct McShiftRead {
  ORV10AXIS_typ* slaveInput;  /* the block's Slave input */
  ORV10AXIS_typ* slave;       /* the accepted slave */
  uint16_t functionSlot;
  uint8_t enable, busy;
  uint8_t* state;             /* 6 to 8 while it runs */
  int16_t* statusImgPos;      /* the status (parameter 5, 1 byte) */
  int16_t* valueImgPos;       /* the output (parameter 2, 4 bytes) */
  uint8_t* cycTicket;
  uint8_t* listTicket;
} McShiftRead;
/* The read of a block `b` that keeps these words under the same names. */
#define MC_SHIFT_READ_OF(b)                                                                          \
  {(b)->Slave, (b)->lastSlave, (b)->functionSlot, (b)->Enable, (b)->busyLatch, &(b)->state,        \
   &(b)->statusImgPos, &(b)->valueImgPos, &(b)->cycTicket, &(b)->listTicket}
/* One step of the cyclic read of the function's status and output: CyclicReadInit's
 * result; its error number in *errorId. */
uint16_t McShiftStatusRead(const McShiftRead* r, uint16_t fb_id, uint16_t* errorId);
/* States 6 to 8 of a shift block as a whole: the read done; failed (the number in
 * *errorId); Enable fell (the shift lock of `kind_fb` given back by `shiftTicket`, the
 * block goes idle); else the call ends with the state kept within 6 to 8. */
enum { MC_SHIFT_READ_WAIT = 0, MC_SHIFT_READ_DONE, MC_SHIFT_READ_FAILED, MC_SHIFT_READ_OFF };
int McShiftReadState(const McShiftRead* r, uint8_t shiftTicket, uint8_t* shiftHeld, uint16_t fb_id, uint16_t kind_fb,
                     uint16_t* errorId);

/* Fills a list of the slave at *index (under both locks). */
typedef void (*McShiftFill)(void* block, const ORV10AXIS_typ* slave, uint16_t* index);
/* Takes the slave's list lock (ticket into *listTicket) and record lock, fills the list
 * and hands it over: 1 handed over (the list lock kept for the outcome, the record lock
 * released), 0 not (both released; the block tries again in its next call). */
int McShiftSend(ORV10AXIS_typ* slave, uint8_t* listTicket, uint16_t tail, uint16_t list_mode,
                uint16_t entry_format, uint16_t fb_id, McShiftFill fill, void* block);

/* The block's words that its list's outcome changes. */
typedef struct McShiftOutcome {
  uint8_t* state;          /* becomes stateAfterList on acceptance */
  uint8_t stateAfterList;
  uint8_t enable;
  uint8_t* startLatch;     /* a start waiting for this list (startPending) becomes started */
  uint8_t* startPending;
  uint8_t* startedLatch;
  uint8_t* busyLatch;      /* Enable on acceptance into state 0 */
  uint8_t shiftTicket;     /* the shift lock of `fb_id`'s kind, given back in state 0 */
  uint8_t* shiftHeld;      /* whether the block holds it */
  uint8_t listTicket;
  uint16_t* deferredError; /* a kept error becomes the block's error on acceptance */
  uint16_t* internalError;
  uint8_t* errorLatch;
} McShiftOutcome;
/* The outcome words of a block `b` that keeps them under the same names. */
#define MC_SHIFT_OUTCOME_OF(b)                                                                       \
  {&(b)->state, (b)->stateAfterList, (b)->Enable, &(b)->startLatch, &(b)->startPending,           \
   &(b)->startedLatch, &(b)->busyLatch, (b)->shiftTicket, &(b)->shiftHeld, (b)->listTicket,        \
   &(b)->deferredError, &(b)->internalError, &(b)->errorLatch}
enum { MC_SHIFT_LIST_PENDING = 0, MC_SHIFT_LIST_ACCEPTED, MC_SHIFT_LIST_REFUSED };
/* The outcome of the block's list, read under the slave's record lock (held elsewhere:
 * pending). Accepted: the block goes on in stateAfterList (a pending start is started; in
 * state 0 Busy follows Enable and the shift lock is given back), the list lock is given
 * back and a kept error becomes the block's. Rejected or aborted: the list lock is given
 * back, the rest is the block's. */
int McShiftListOutcome(ORV10AXIS_typ* slave, const McShiftOutcome* w, uint16_t fb_id);

/* The error state's release on a valid slave: the shift lock of `fb_id`'s kind, only
 * while the block holds it (its held flag; its mode word is cleared only for its
 * holder). */
void McShiftRelease(const ORV10AXIS_typ* slave, uint8_t shiftTicket, uint8_t* shiftHeld, uint16_t fb_id);
/* The locks that state `state` of a shift block holds between calls, given back by the
 * block's tickets as it leaves that state for its error state (a failing step, a lost
 * network): the list lock while a list travels (150; 7, the cyclic read's, with its
 * cyclic-data lock, which 8 holds alone). Every other state holds none, and the error
 * state releases nothing by the stored tickets, which are stale there (given back, or
 * never taken) and would free another block's lock once the 8-bit counter has gone
 * round to them. A step that gave a lock back before it failed did so in the same call,
 * so no other taker can hold that ticket. */
void McShiftReleaseIn(const ORV10AXIS_typ* slave, uint8_t state, uint8_t listTicket, uint8_t cycTicket);

#ifdef __cplusplus
}
#endif
#endif

/* The library's try-locks. A lock is a counter byte (0 = free): taking it is one atomic
 * step that succeeds only on a free byte and leaves a held one unchanged; no lock ever
 * waits. The ticket locks keep an 8-bit ticket beside their byte (MC_LOCK_PAIR): taking
 * one hands its holder the next ticket, and a release with any other ticket (a stale
 * one) does nothing; the compare and the release are one atomic step on the pair.
 * Releasing a lock that is free leaves it free. Order of taking: the parameter-list
 * lock, the MC object lock, then the resource, cyclic-data, position, shift or
 * stop-configuration lock; the cam-table lock last of all. */
#ifndef MC_LOCKS_H
#define MC_LOCKS_H
#include "mc_records.h"
#include "orv10/orv_atomic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Any lock byte: 1 taken, 0 busy; the release 1, or 0 when the byte was free. */
int lockTrcObj(uint8_t* lock);
int unlockTrcObj(uint8_t* lock);
/* Any {lock, ticket} pair: 1 taken with *ticket set, 0 busy; the release 1, or 0 for
 * a free lock or another ticket. */
int LockSemaphore(MC_LOCK_PAIR* pair, uint8_t* ticket);
int UnlockSemaphore(MC_LOCK_PAIR* pair, uint8_t ticket);
/* The same with a held flag of the taker beside its ticket: set when taken, cleared by
 * the release, which does nothing without it. The 8-bit ticket alone cannot tell a
 * refused taker from the holder once the counter has wrapped to the taker's old ticket. */
int LockSemaphoreHeld(MC_LOCK_PAIR* pair, uint8_t* ticket, uint8_t* held);
int UnlockSemaphoreHeld(MC_LOCK_PAIR* pair, uint8_t ticket, uint8_t* held);

/* The record lock of an axis's MC_OBJ (axis: its ORV10AXIS_typ, already validated). */
int lockMcObj(const ORV10AXIS_typ* axis);
int unlockMcObj(const ORV10AXIS_typ* axis);
/* The parameter-list lock of an axis, with its ticket. */
int lockMcObjParArray(const ORV10AXIS_typ* axis, uint8_t* ticket);
int unlockMcObjParArray(const ORV10AXIS_typ* axis, uint8_t ticket);
/* The drive-resource lock of the axis's channel. */
int lockMcModVlx(const ORV10AXIS_typ* axis);
int unlockMcModVlx(const ORV10AXIS_typ* axis);
/* The cam-table lock of the axis's channel: the table is shared by the channel's real
 * and virtual axis, so it is the channel's lock, not an axis's. Every change of an entry
 * and every read of one (copied out) runs under it; it is taken last and held only for
 * that copy or change. */
int lockMcModCam(const ORV10AXIS_typ* axis);
int unlockMcModCam(const ORV10AXIS_typ* axis);
/* The message-text request's lock, with its ticket (0 while the library is unbound). */
int lockMcObjMsgRecord(uint8_t* ticket);
int unlockMcObjMsgRecord(uint8_t ticket);
/* The stop-configuration lock of the axis's state record: refused while the NC manager
 * marks the record busy. */
int LockStopConfig(const ORV10AXIS_typ* axis);
void UnlockStopConfig(const ORV10AXIS_typ* axis);

/* The commanding block of an MC object (cmdFbId): written under the record lock, but
 * read also without it for a block's trace entry, so stored and loaded whole by relaxed
 * atomics. */
static inline void mc_set_cmd_fb(MC_OBJ* o, uint16_t fb) { orv_atomic_relaxed_store_u16(&o->cmdFbId, fb); }
static inline uint16_t mc_cmd_fb(const MC_OBJ* o) { return orv_atomic_relaxed_load_u16(&o->cmdFbId); }

/* The MC_OBJ of a validated axis. */
static inline MC_OBJ* mc_obj_of(const ORV10AXIS_typ* axis) { return (MC_OBJ*)axis->element->mc_obj; }
/* The MC_OBJ of an axis a block kept, or NULL when there is none: no axis, or the
 * library unbound (which frees the records). */
static inline MC_OBJ* mc_obj_if_bound(const ORV10AXIS_typ* axis) {
  return axis && axis->element ? (MC_OBJ*)axis->element->mc_obj : NULL;
}

#ifdef __cplusplus
}
#endif
#endif

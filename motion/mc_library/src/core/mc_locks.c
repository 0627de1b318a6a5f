/* The try-locks (mc_locks.h) on C11 atomics. The lock bytes are plain bytes of the
 * library's records, taken and released only through these functions. A release marks
 * for the race checker that what its holder wrote is seen by the next taker (marks of
 * zr/race_marks.h, empty outside valgrind). */
#include "mc_locks.h"
#include "mc_globals.h"
#include "orv10/nc_list.h"
#include <stdatomic.h>
#include "zr/race_marks.h"

typedef _Atomic uint8_t atomic_u8;
typedef _Atomic uint16_t atomic_u16;

static uint16_t pack(uint8_t lock, uint8_t ticket) {
  MC_LOCK_PAIR p = {lock, ticket};
  uint16_t w;
  __builtin_memcpy(&w, &p, 2);
  return w;
}
static MC_LOCK_PAIR unpack(uint16_t w) {
  MC_LOCK_PAIR p;
  __builtin_memcpy(&p, &w, 2);
  return p;
}

int lockTrcObj(uint8_t* lock) {
  uint8_t expected = 0;
  if (!atomic_compare_exchange_strong((atomic_u8*)lock, &expected, 1u)) return 0;
  zr_race_after(lock);
  return 1;
}

int unlockTrcObj(uint8_t* lock) {
  uint8_t v = atomic_load((atomic_u8*)lock);
  if (v != 0) zr_race_before(lock);
  while (v != 0)
    if (atomic_compare_exchange_weak((atomic_u8*)lock, &v, (uint8_t)(v - 1u))) return 1;
  return 0;
}

int LockSemaphore(MC_LOCK_PAIR* pair, uint8_t* ticket) {
  atomic_u16* w = (atomic_u16*)(void*)pair;
  uint16_t old = atomic_load(w);
  for (;;) {
    const MC_LOCK_PAIR p = unpack(old);
    if (p.lock != 0) return 0;
    const uint8_t next = (uint8_t)(p.ticket + 1u);
    if (atomic_compare_exchange_weak(w, &old, pack(1, next))) {
      zr_race_after(pair);
      if (ticket) *ticket = next;
      return 1;
    }
  }
}

int UnlockSemaphore(MC_LOCK_PAIR* pair, uint8_t ticket) {
  atomic_u16* w = (atomic_u16*)(void*)pair;
  uint16_t old = atomic_load(w);
  for (;;) {
    const MC_LOCK_PAIR p = unpack(old);
    if (p.lock == 0 || p.ticket != ticket) return 0;
    zr_race_before(pair);
    if (atomic_compare_exchange_weak(w, &old, pack((uint8_t)(p.lock - 1u), p.ticket))) return 1;
  }
}

int LockSemaphoreHeld(MC_LOCK_PAIR* pair, uint8_t* ticket, uint8_t* held) {
  if (!LockSemaphore(pair, ticket)) return 0;
  *held = 1;
  return 1;
}

int UnlockSemaphoreHeld(MC_LOCK_PAIR* pair, uint8_t ticket, uint8_t* held) {
  if (!*held) return 0;
  *held = 0;
  return UnlockSemaphore(pair, ticket);
}

/* Without the axis's record (the library unbound) its locks are refused, so a block's
 * error path that releases what it may hold never follows a freed record. */
int lockMcObj(const ORV10AXIS_typ* axis) {
  MC_OBJ* o = mc_obj_if_bound(axis);
  return o ? lockTrcObj(&o->objLock) : 0;
}

int unlockMcObj(const ORV10AXIS_typ* axis) {
  MC_OBJ* o = mc_obj_if_bound(axis);
  if (o) unlockTrcObj(&o->objLock);
  return 1;
}

/* The overflow mark belongs to the build of the one who holds the lock: a new holder
 * starts without a mark that an abandoned build left, so 29230 from the hand-over always
 * tells of the caller's own list. */
int lockMcObjParArray(const ORV10AXIS_typ* axis, uint8_t* ticket) {
  MC_OBJ* o = mc_obj_if_bound(axis);
  if (!o || !LockSemaphore(&o->parListLock, ticket)) return 0;
  o->parListOverflow = 0;
  return 1;
}

int unlockMcObjParArray(const ORV10AXIS_typ* axis, uint8_t ticket) {
  MC_OBJ* o = mc_obj_if_bound(axis);
  return o ? UnlockSemaphore(&o->parListLock, ticket) : 0;
}

int lockMcModVlx(const ORV10AXIS_typ* axis) {
  MC_OBJ* o = mc_obj_if_bound(axis);
  return o ? lockTrcObj(&o->pMcMod->vlxLock) : 0;
}

int unlockMcModVlx(const ORV10AXIS_typ* axis) {
  MC_OBJ* o = mc_obj_if_bound(axis);
  if (o) unlockTrcObj(&o->pMcMod->vlxLock);
  return 1;
}

int lockMcModCam(const ORV10AXIS_typ* axis) {
  MC_OBJ* o = mc_obj_if_bound(axis);
  return o ? lockTrcObj(&o->pMcMod->camLock) : 0;
}

int unlockMcModCam(const ORV10AXIS_typ* axis) {
  MC_OBJ* o = mc_obj_if_bound(axis);
  if (o) unlockTrcObj(&o->pMcMod->camLock);
  return 1;
}

int lockMcObjMsgRecord(uint8_t* ticket) {
  if (!p_mc_list || !p_mc_list->pMessageText) return 0;
  return LockSemaphore(&p_mc_list->pMessageText->lock, ticket);
}

int unlockMcObjMsgRecord(uint8_t ticket) {
  if (!p_mc_list || !p_mc_list->pMessageText) return 0;
  return UnlockSemaphore(&p_mc_list->pMessageText->lock, ticket);
}

int LockStopConfig(const ORV10AXIS_typ* axis) {
  uint8_t* st = (uint8_t*)axis->element->axis_state;
  if (!st) return 0;
  if (atomic_load((atomic_u8*)&st[NC_AXST_STOP_BUSY]) != 0) return 0;
  return lockTrcObj(&st[NC_AXST_STOP_LOCK]);
}

void UnlockStopConfig(const ORV10AXIS_typ* axis) {
  uint8_t* st = (uint8_t*)axis->element->axis_state;
  if (st) unlockTrcObj(&st[NC_AXST_STOP_LOCK]);
}

/* The shared coupling services (mc_coupling.h): the shift lock, the end of a running
 * coupling, the reset of the shifts at a coupling start and the gear factors. */
#include "mc_coupling.h"
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_command.h"
#include "mc_locks.h"
#include "mc_master_send.h"
#include "mc_owner.h"
#include "mc_vlx.h"
#include "orv10/mc/mc_errors.h"
#include <string.h>

/* Provides the steps that coupling blocks share when they start or end a coupling on a slave axis.
   StopCoupling is a state machine called repeatedly: it hands over a halt list, watches the list's
   outcome, then waits for the movement to end, keeping its progress and list ticket in
   StopCouplingData. The shift functions work on the lock, mode and flags kept per kind in the
   slave's record. A busy lock is reported as pending, so the caller simply calls again. */
#define ERR_LIST_TRANSFER 29230u  /* "Internal error: Error transferring the parameter list " */
#define SLOT_HALT      25u
#define SLOT_AUT_RESET 62u

/* Without a table the result is 0, the same as for a slot that has no parameter. */
static uint16_t parid(const MC_OBJ* o, unsigned slot) { return o->pParIdTab ? o->pParIdTab[slot] : 0; }
static uint8_t list_flag(const uint8_t* b) { return orv_atomic_acquire_u8(b); }

int lockShiftFB(const ORV10AXIS_typ* axis, uint8_t* ticket, uint8_t* held, uint16_t fb_id) {
  return LockSemaphoreHeld(&mc_shift_kind(mc_obj_of(axis), fb_id)->lock, ticket, held);
}

int unlockShiftFB(const ORV10AXIS_typ* axis, uint8_t ticket, uint8_t* held, uint16_t fb_id) {
  if (!*held) return 1;  /* never taken, or given back already: the holder's lock stays */
  McShiftKind* k = mc_shift_kind(mc_obj_of(axis), fb_id);
  /* the mode word is the holder's: cleared before the release that hands the lock on */
  const MC_LOCK_PAIR p = {__atomic_load_n(&k->lock.lock, __ATOMIC_ACQUIRE),
                          __atomic_load_n(&k->lock.ticket, __ATOMIC_ACQUIRE)};
  /* Both conditions are needed: a stale ticket must not clear the mode of the shift that holds the
     lock now. */
  if (p.lock != 0 && p.ticket == ticket) __atomic_store_n(&k->mode, 0, __ATOMIC_RELAXED);
  UnlockSemaphoreHeld(&k->lock, ticket, held);
  return 1;
}

/* ---- StopCoupling ---- */

static uint16_t stop_send(StopCouplingData* d, uint16_t fb_id) {
  const ORV10AXIS_typ* ax = d->slave;
  MC_OBJ* o = mc_obj_of(ax);
  if (!McParListFree(o)) return MC_COUPLING_PENDING;
  if (!lockMcObjParArray(ax, &d->listTicket)) return MC_COUPLING_PENDING;
  /* The list lock is taken before the record lock and given back if the second is busy. The state
     stays at send, so the next call starts over with nothing held. */
  if (!lockMcObj(ax)) {
    unlockMcObjParArray(ax, d->listTicket);
    return MC_COUPLING_PENDING;
  }
  uint16_t n = 0;
  /* The reset signal is entered first, so it stands ahead of the halt in the list. */
  if (fb_id == mcFB_CAM_IN || fb_id == mcFB_GEAR_IN) {
    const uint8_t reset = 15;
    enterNewParamValueToParListForce(ax, &n, &reset, NULL, 1, parid(o, SLOT_AUT_RESET), 1);
  }
  const int real = ax->obj_type == NC_OBJ_AXIS;
  /* Four bytes carry the REAL and the fifth stays 0 from this initialiser. */
  uint8_t v[5] = {0};
  const float dec = mc_f32(ax, (real ? NC_AX_LIMITS : NC_AX_BASIS_MOVES) + 12u);
  memcpy(v, &dec, 4);
  enterNewParamValueToParListForce(ax, &n, v, NULL, 5, parid(o, SLOT_HALT), 1);
  const uint16_t r = McParListHandOver(ax, n, 0, MC_LIST_MODE_MOVE, MC_ENTRY_PLAIN, MC_ACTION_WRITE, fb_id);
  unlockMcObj(ax);
  /* A refused hand-over frees the list for others and leaves the state unchanged, so the list is
     built again on the next call. After success the list lock is kept until stop_outcome sees the
     result. */
  if (r != 0) {
    unlockMcObjParArray(ax, d->listTicket);
    return MC_COUPLING_PENDING;
  }
  d->state = MC_STOP_COUPLING_OUTCOME;
  return MC_COUPLING_PENDING;
}

static uint16_t stop_outcome(StopCouplingData* d) {
  const ORV10AXIS_typ* ax = d->slave;
  if (!lockMcObj(ax)) return MC_COUPLING_PENDING;
  const MC_PAR_LIST_HDR* h = &mc_obj_of(ax)->parList.hdr;
  uint16_t r = MC_COUPLING_PENDING;
  /* If none of the three flags is set, the list is still on its way: the result stays pending and
     the list lock stays held. */
  if (list_flag(&h->accepted)) {
    unlockMcObjParArray(ax, d->listTicket);
    d->state = MC_STOP_COUPLING_END;
  } else if (list_flag(&h->rejected)) {
    unlockMcObjParArray(ax, d->listTicket);
    d->error = ERR_LIST_TRANSFER;
    r = MC_COUPLING_ERROR;
  } else if (list_flag(&h->aborted)) {
    unlockMcObjParArray(ax, d->listTicket);
    r = MC_COUPLING_DONE;  /* the halt is not waited for */
  }
  unlockMcObj(ax);
  return r;
}

void McCoupleTransferReleaseIn(uint8_t state, const ORV10AXIS_typ* master, uint8_t master_list, uint8_t send,
                               const ORV10AXIS_typ* slave, uint8_t slave_list, uint8_t recv) {
  if (master && (state == 3u || state == 4u)) {
    unlockPositionSend(master, send);
    /* When master and slave are one axis they share one list lock, so in state 4 only the slave's
       branch gives it back, once. */
    if (master != slave) unlockMcObjParArray(master, master_list);
  }
  if (slave && (state == 4u || state == 5u)) {
    unlockPositionReceive(slave, recv);
    unlockMcObjParArray(slave, slave_list);
  }
}

static uint16_t stop_end(StopCouplingData* d) {
  const ORV10AXIS_typ* ax = d->slave;
  MC_OBJ* o = mc_obj_of(ax);
  /* the owner and the state code are read under the record lock */
  if (!lockMcObj(ax)) return MC_COUPLING_PENDING;
  uint16_t r = MC_COUPLING_DONE;
  if (mc_live_u16(ax, NC_AX_DRIVE_CMD) != 0) {
    /* The halt is waited for only while the axis still belongs to the caller's command, by ticket
       and count, and is not in errorstop. If another command has taken over, the coupling counts
       as ended. */
    if (o->activeTicket == d->cmdTicket && o->activeCount == d->cmdCount && o->plcState != mcAXIS_ERRORSTOP)
      r = MC_COUPLING_PENDING;
  } else if ((o->plcState >> 8) == 8u) {
    /* Reached for state codes 0x0800 to 0x08FF once no drive command is active. */
    o->plcState = mcAXIS_STANDSTILL;
  }
  unlockMcObj(ax);
  if (r == MC_COUPLING_DONE) d->busy = 0;
  return r;
}

/* Does one step per call, so an accepted halt takes at least three calls. The caller starts it by
   setting the state to 200; a state outside 200 to 202 returns done at once. */
uint16_t StopCoupling(StopCouplingData* d, uint16_t fb_id) {
  switch (d->state) {
    case MC_STOP_COUPLING_SEND: d->busy = 1; return stop_send(d, fb_id);
    case MC_STOP_COUPLING_OUTCOME: d->busy = 1; return stop_outcome(d);
    case MC_STOP_COUPLING_END: d->busy = 1; return stop_end(d);
    default: return MC_COUPLING_DONE;
  }
}

/* ---- the reset of the shifts ---- */

uint16_t ResetShift(const ORV10AXIS_typ* slave, uint8_t res_id, uint16_t shift_mode, uint8_t* uncoupled,
                    uint8_t* reset, uint16_t* index) {
  uint16_t slot = 0;
  const uint16_t r = VlxFind(NULL, slave, res_id, MC_SHIFT_VLX_TYPE, 1, &slot);
  /* A shift is cleared when its mode is 0 or 1, or when a block was enabled while uncoupled. That
     mark is used up by the reset; if no shift function is found, it stays for a later start. */
  if (r == 0 && (shift_mode <= 1u || *uncoupled == 1u)) {
    *uncoupled = 0;
    *reset = 1;
    const int32_t zero = 0;
    /* The slot selects the parameter: slot 7 gives 0x8C00 + 8 + 7 = 0x8C0F. */
    enterNewParamValueToParListForce(slave, index, &zero, NULL, 4, (uint16_t)(MC_SHIFT_FN_BASE + 8u + slot), 1);
  } else {
    *reset = 0;
  }
  return r;
}

uint16_t ResetPhaseAndOffsetShift(const ORV10AXIS_typ* slave, uint16_t* index) {
  /* Tried before any entry is made, so a pending result leaves *index untouched. */
  if (!lockMcModVlx(slave)) return MC_COUPLING_PENDING;
  McShiftFields* f = mc_shift_fields(mc_obj_of(slave));
  /* The results of both calls are dropped, since an axis without a shift function has nothing to
     reset and still returns 0. */
  ResetShift(slave, MC_SHIFT_RES_PHASE, __atomic_load_n(&f->phase.mode, __ATOMIC_RELAXED), &f->phase.uncoupled,
             &f->phase.reset, index);
  ResetShift(slave, MC_SHIFT_RES_OFFSET, __atomic_load_n(&f->offset.mode, __ATOMIC_RELAXED), &f->offset.uncoupled,
             &f->offset.reset, index);
  unlockMcModVlx(slave);
  return 0;
}

/* ---- gear factors ---- */

uint16_t CalculateGearFactors(const ORV10AXIS_typ* slave, float master_velocity, int32_t a, int32_t b,
                              int32_t* master_factor, int32_t* slave_factor) {
  const MC_OBJ* o = mc_obj_of(slave);
  /* Without a node record a cycle time of 0 is passed on, and McGearFactors decides the result. */
  const float t = o->pNode ? o->pNode->cycleTime : 0.0f;
  return McGearFactors(master_velocity, t, a, b, master_factor, slave_factor);
}

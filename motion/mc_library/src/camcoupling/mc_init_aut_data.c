/* The automat data transfer block MC_KV_InitAutData (FB 76). On a rising Execute it
 * copies the application's CamAutomatData_typ and sends the selected part of it (the
 * common part, one state or all states, their parameters and/or events) into the slave
 * drive's automat: only values that differ from the slave's shadow image, unless
 * forced, split into as many lists as the 130-entry list area needs (a list goes out
 * before a state when fewer than 20 entries are free, before an event when fewer than
 * 7 are), optionally under the drive's online-change lock 527, and after a full reset of
 * the automat's parameters when another kind of block configured it last. The slave's
 * list lock is held from the first list to the last one's outcome.
 *
 * States: 0 start, 2 master transfer, 10 list lock and reset list, 15 common part, 20
 * parameters of state s, 25 events of state s, 30 send, 35 outcome, 50 done, 255 error.
 * Uses the automat data rules (mc_aut_data.h) and the coupling frame of this folder. */
#include <string.h>
#include "mc_aut_data.h"
#include "mc_axis_fields.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_couple_frame.h"
#include "mc_coupling.h"
#include "mc_locks.h"
#include "mc_master_send.h"
#include "mc_tables.h"
#include "mc_validate.h"
#include "orv10/mc/mc_camaut.h"
#include "orv10/mc/mc_errors.h"

#define FB 76u
#define ERR_AXIS    29200u
#define ERR_INPUT   29217u
#define ERR_COUPLED 29255u
#define ERR_ADDRESS 29257u
#define ERR_ABORTED 29268u
#define CODE_GEAR   2049u
#define CODE_AUT    2051u
#define LIST_SIZE   130u
#define NO_AT       0xFFFFu

enum { CONT = 0, END = 1 };

typedef struct Ctx {
  MC_KV_InitAutData_typ* p;
  uint16_t event;
} Ctx;

static MC_OBJ* sobj(const MC_KV_InitAutData_typ* p) { return mc_obj_of(p->StoredAxis); }
static uint16_t parid(const MC_OBJ* o, unsigned slot) { return McAutParId(o, slot); }
static ORV10AXIS_typ* as_axis(uint32_t a) { return (ORV10AXIS_typ*)(uintptr_t)a; }

static int fail(Ctx* c, uint16_t number) {
  MC_KV_InitAutData_typ* p = c->p;
  if (p->ObjLocked && p->StoredAxis) unlockMcObj(p->StoredAxis);
  p->ObjLocked = 0;
  p->ErrorNumber = number;
  p->ErrorInt = 1;
  p->BusyInt = 0;
  p->State = MC_STATE_ERROR;
  c->event = MC_EVENT_ERROR;
  return END;
}

/* The slave's list lock is held from its opening (state 10) through the building
 * states to the outcome (15 to 35); the master transfer's locks by its state (2 to 5).
 * What the state `s` holds is given back by the block's tickets; in any other state the
 * stored tickets are not the block's (given back, or never taken), and a release by a
 * stale 8-bit ticket frees another block's lock once the counter has gone round to it. */
static void release_held(MC_KV_InitAutData_typ* p, uint8_t s) {
  if (!p->StoredAxis) return;
  if (s >= 15 && s <= 35) unlockMcObjParArray(p->StoredAxis, p->SlaveListTicket);
  McCoupleTransferReleaseIn(s, p->AutMaster, p->MasterListTicket, p->PosSendTicket, p->StoredAxis,
                            p->SlaveListTicket, p->PosReceiveTicket);
}

/* Master and slave unchanged (with the initialisations too where asked): 0 passed; 1
 * with the call ended. */
static int pair_check(Ctx* c, uint32_t flags) {
  MC_KV_InitAutData_typ* p = c->p;
  CheckFunctMultiData d;
  memset(&d, 0, sizeof d);
  d.Slave = p->StoredAxis;
  d.LastSlave = p->Axis;
  d.Master = p->AutMaster;
  d.LastMaster = p->AutMaster;
  d.Flags = flags;
  if (!CheckFunctMulti(&d)) return 1;
  if (d.ErrorID == 0) return 0;
  release_held(p, p->State);
  fail(c, d.ErrorID);
  return 1;
}

static int retriggered(const MC_KV_InitAutData_typ* p) { return p->Execute && !p->ExecuteLatch; }

/* The MC object lock for building: 1 held. */
static int obj_lock(MC_KV_InitAutData_typ* p) {
  if (p->ObjLocked) return 1;
  if (!lockMcObj(p->StoredAxis)) return 0;
  p->ObjLocked = 1;
  return 1;
}

static void direct(MC_KV_InitAutData_typ* p, uint16_t par_id, uint32_t v, uint8_t len) {
  enterNewParamValueToParListForce(p->StoredAxis, &p->EntryCount, &v, NULL, len, par_id, 1);
}
static int put(MC_KV_InitAutData_typ* p, const void* v, void* shadow, uint8_t len, uint16_t par_id, int force) {
  return enterNewParamValueToParListForce(p->StoredAxis, &p->EntryCount, v, shadow, len, par_id, force);
}
static unsigned free_entries(const MC_KV_InitAutData_typ* p) {
  return p->EntryCount >= LIST_SIZE ? 0u : LIST_SIZE - p->EntryCount;
}
static int running(const MC_KV_InitAutData_typ* p) { return sobj(p)->plcState == CODE_AUT; }

/* The list goes out now; the block comes back to `ret` after its outcome. */
static int send_first(MC_KV_InitAutData_typ* p, uint8_t ret) {
  p->ReturnState = ret;
  p->State = 30;
  return CONT;
}

/* The input check of the REALs that go to the drive unscaled or by rule V (the slave's
 * compensation speeds, accelerations and jolt time of every state whose limits will be
 * sent): 1 when one of them is not finite. */
static int limits_not_finite(const MC_KV_InitAutData_typ* p, const MC_OBJ* so) {
  const unsigned first = p->StateIndex == 255 ? 1u : p->StateIndex, last = p->StateIndex == 255 ? 14u : p->StateIndex;
  for (unsigned s = first; s <= last && s < 15u; ++s) {
    const CamAutomatState_typ* st = &p->Data.State[s];
    if (st->Skip == 1 || !st->CompMode || !st->CompLimits) continue;
    if (McRealsFinite(5, (double)McAutRuleV(so, st->MinSlaveCompVelocity), (double)McAutRuleV(so, st->MaxSlaveCompVelocity),
                      (double)McAutRuleV(so, st->MaxSlaveCompAccel1), (double)McAutRuleV(so, st->MaxSlaveCompAccel2),
                      (double)st->SlaveCompJoltTime))
      return 1;
  }
  return 0;
}

/* ---- state 0 ---- */
static int start(Ctx* c) {
  MC_KV_InitAutData_typ* p = c->p;
  p->ExecuteLatch = 1;
  p->ErrorInt = p->DoneInt = 0;
  p->ErrorNumber = 0;
  p->EntryCount = 0;
  p->ObjLocked = p->ResetPending = p->FullReset = 0;
  p->StatesBuilt = 0;
  uint16_t e = 0;
  if (!axisValid(p->Axis, p->StoredAxis, &e)) return fail(c, e);
  p->StoredAxis = p->Axis;
  MC_OBJ* so = sobj(p);
  const uint16_t code = so->plcState;
  if (code == CODE_GEAR || code == MC_CODE_SYNC_CAM) return fail(c, ERR_COUPLED);
  if (so->automatFbId != 3u && so->automatFbId != FB) {
    if (code == CODE_AUT) return fail(c, ERR_COUPLED);
    p->FullReset = 1;
  }
  const uint8_t ic = p->InitCommon, si = p->StateIndex, ei = p->EventIndex;
  if ((ic != 0 && ic != 253) || (si >= 15 && si <= 254) || (ei >= 5 && ei <= 252) ||
      (si == 255 && (ei <= 4 || ei == 254)) || p->LockMode > 2 || p->StatesPerCycle > 14)
    return fail(c, ERR_INPUT);
  p->InitCommonCopy = ic;
  p->StateIndexCopy = si;
  p->EventIndexCopy = ei;
  p->StatesPerCycleCopy = p->StatesPerCycle;
  p->LockModeCopy = p->LockMode;
  p->ForceCopy = p->Force;
  if (p->DataAddress == 0) return fail(c, ERR_ADDRESS);
  memcpy(&p->Data, (const void*)(uintptr_t)p->DataAddress, sizeof p->Data);
  if (limits_not_finite(p, so)) return fail(c, ERR_INPUT);
  CamAutomatCommon_typ* cm = &p->Data.Common;
  ORV10AXIS_typ* m = as_axis(cm->Master);
  if (ic == 253) {
    p->AutMaster = (m && axisValid(m, p->AutMaster, &e)) ? m : p->StoredAxis;
  } else {
    /* the maximum master speed is noted for the cycle hook and sent: finite, or refused */
    if (!McFinite(cm->MaxMasterVelocity)) return fail(c, ERR_INPUT);
    McCouplingMaster* link = mc_coupling_master(so);
    if (cm->MasterParID == 0) {
      link->parId = 0;
      link->velocity = 0.0f;
    } else {
      if (m && !axisValid(m, p->AutMaster, &e)) return fail(c, e);
      if (!m) m = p->StoredAxis;
      link->parId = cm->MasterParID;
      link->velocity = cm->MaxMasterVelocity;
    }
    if (!axisValid(m, p->AutMaster, &e)) return fail(c, e);
    p->AutMaster = m;
    if (!axesLinkable(m, p->StoredAxis)) return fail(c, ERR_AXIS);
    if (McAutIntervalStartCheck(cm->IntervalStartPosition[0])) return fail(c, ERR_INPUT);
  }
  /* a value that is not finite takes no floor: the list's check refuses it */
  if (cm->StartInterval < 1.0f) cm->StartInterval = 1.0f;
  p->BusyInt = 1;
  p->State = ic == 0 ? 2 : 10;
  return CONT;
}

/* ---- state 2: the master position transfer ---- */
static int transfer(Ctx* c) {
  MC_KV_InitAutData_typ* p = c->p;
  if (pair_check(c, CHECK_MASTER_UNCHANGED | CHECK_SLAVE_UNCHANGED | CHECK_MASTER_INIT_DONE | CHECK_SLAVE_INIT_DONE))
    return END;
  MC_MASTER_SEND_REQ r;
  memset(&r, 0, sizeof r);
  r.master = p->AutMaster;
  r.slave = p->StoredAxis;
  r.masterParID = p->Data.Common.MasterParID;
  r.sendIndex = p->SendChannel;
  r.recvIndex = p->ReceiveSlot;
  r.state = p->State;
  r.masterListTicket = p->MasterListTicket;
  r.slaveListTicket = p->SlaveListTicket;
  r.sendLockTicket = p->PosSendTicket;
  r.recvLockTicket = p->PosReceiveTicket;
  r.Execute = p->Execute;
  r.Busy = p->BusyInt;
  r.ExecuteLatch = p->ExecuteLatch;
  const uint16_t res = MasterSendInit(&r, FB);
  p->SendChannel = r.sendIndex;
  p->ReceiveSlot = r.recvIndex;
  p->MasterListTicket = r.masterListTicket;
  p->SlaveListTicket = r.slaveListTicket;
  p->PosSendTicket = r.sendLockTicket;
  p->PosReceiveTicket = r.recvLockTicket;
  if (r.state >= 2 && r.state <= 5) p->State = r.state;
  switch (res) {
    case MC_MSI_RESTART: p->State = 0; return CONT;
    case MC_MSI_DONE:
    case MC_MSI_SAME_CHANNEL: p->State = 10; return CONT;
    case MC_MSI_ERROR: return fail(c, r.ErrorID ? r.ErrorID : ERR_INPUT);
    default: return END;
  }
}

/* ---- state 10: the list lock, the reset list ---- */
static int open_list(Ctx* c) {
  MC_KV_InitAutData_typ* p = c->p;
  if (retriggered(p)) {
    p->State = 0;
    return CONT;
  }
  if (pair_check(c, CHECK_MASTER_UNCHANGED | CHECK_SLAVE_UNCHANGED)) return END;
  if (!McCoupleListOpen(p->StoredAxis, &p->SlaveListTicket)) return END;
  p->ObjLocked = 1;
  p->EntryCount = 0;
  p->StateIndexAt = NO_AT;
  if (p->FullReset) {
    const MC_OBJ* o = sobj(p);
    direct(p, parid(o, MC_SLOT_AUT_RESET_PARAMS), 255, 1);
    for (unsigned s = 0; s < MC_AUT_STATES; ++s) direct(p, parid(o, MC_SLOT_AUT_RESET_PARAMS), s, 1);
    p->ResetPending = 1;
    p->FullReset = 0;
    return send_first(p, 15);
  }
  p->State = 15;
  return CONT;
}

/* Rule M with the master's factor only while the automat follows a master axis. */
static const MC_OBJ* master_units(const MC_KV_InitAutData_typ* p, unsigned s) {
  if (p->Data.Common.MasterParID || p->Data.State[s].MasterParID) return NULL;
  return mc_obj_of(p->AutMaster);
}

/* ---- state 15: the common part ---- */
static int common_part(Ctx* c) {
  MC_KV_InitAutData_typ* p = c->p;
  if (!obj_lock(p)) return END;
  ORV10AXIS_typ* ax = p->StoredAxis;
  MC_OBJ* o = sobj(p);
  AutParCommon* sh = &o->automat.c;
  const CamAutomatCommon_typ* cm = &p->Data.Common;
  const int force = p->ForceCopy != 0, force_links = force || ax->if_kind == 0;
  if (p->LockModeCopy && p->EntryCount == 0) direct(p, parid(o, MC_SLOT_AUT_LOCK), p->LockModeCopy, 1);
  if (p->InitCommonCopy == 0) {
    if (free_entries(p) < 26u) return send_first(p, 15);
    const MC_OBJ* mu = master_units(p, 0);
    const uint16_t mp = McAutMasterParId(p->AutMaster, ax, cm->MasterParID, p->ReceiveSlot);
    mc_coupling_master(o)->posParId = mp;
    put(p, &mp, &sh->masterParId, 2, parid(o, MC_SLOT_AUT_MASTER), force_links);
    int32_t v = 0;
    const int raw = (cm->StartMode & 0x80u) != 0;
    if (McAutRuleP(mu, cm->StartPosition, cm->StartPositionRaw, raw, mu ? p->AutMaster->position : 0, &v))
      goto bad;
    put(p, &v, &sh->startPosition, 4, parid(o, MC_SLOT_AUT_START_POS), force);
    const uint8_t mode = cm->StartMode & 0x7Fu;
    if (!running(p)) put(p, &mode, &sh->startMode, 1, parid(o, MC_SLOT_AUT_START_MODE), force);
    uint32_t iv = 0;
    if (McAutRuleI(mu, cm->StartInterval, &iv)) goto bad;
    put(p, &iv, &sh->startInterval, 4, parid(o, MC_SLOT_AUT_START_INTERVAL), force);
    for (unsigned k = 1; k < 5; ++k) {
      uint16_t at = 0;
      McSelectEntry(ax, &p->EntryCount, parid(o, MC_SLOT_AUT_INTERVAL_INDEX), (uint8_t)k, &at);
      if (McAutRuleM(mu, cm->IntervalStartPosition[k], &v)) goto bad;
      put(p, &v, &sh->relStartPosition[k], 4, parid(o, MC_SLOT_AUT_INTERVAL_POS), force);
      McSelectDropIfEmpty(&p->EntryCount, at);
    }
    put(p, &cm->StartState, &sh->startState, 1, parid(o, MC_SLOT_AUT_START_STATE), force);
    if (McAutRuleM(mu, cm->RelStartDistance, &v)) goto bad;
    put(p, &v, &sh->relStartDistance, 4, parid(o, MC_SLOT_AUT_REL_START), force);
    const float vmax = McAutRuleV(cm->MasterParID ? NULL : mc_obj_of(p->AutMaster), cm->MaxMasterVelocity);
    if (!McFinite(vmax)) goto bad;
    put(p, &vmax, &sh->maxMasterSpeed, 4, parid(o, MC_SLOT_AUT_MAX_MASTER_SPEED), force);
    if (McAutAdditiveEntry(cm->AddMasterParID, sh->addMasterParId))
      put(p, &cm->AddMasterParID, &sh->addMasterParId, 2, parid(o, MC_SLOT_AUT_ADD_MASTER), force_links);
    if (McAutAdditiveEntry(cm->AddSlaveParID, sh->addSlaveParId))
      put(p, &cm->AddSlaveParID, &sh->addSlaveParId, 2, parid(o, MC_SLOT_AUT_ADD_SLAVE), force_links);
    put(p, &cm->SlaveFactorParID, &sh->slaveFactorParId, 2, parid(o, MC_SLOT_AUT_SLAVE_FACTOR_PARID), force);
    for (unsigned k = 0; k < 4; ++k)
      put(p, &cm->EventParID[k], &sh->eventParId[k], 2, parid(o, MC_SLOT_AUT_EVENT_PARID1 + k), force);
    put(p, &cm->SlaveLatchParID, &sh->slaveLatchParId, 2, parid(o, MC_SLOT_AUT_SLAVE_LATCH_PARID), force);
  }
  p->CurState = p->StateIndexCopy < 15 ? p->StateIndexCopy : 0;
  p->StateIndexAt = NO_AT;
  p->StateIndexEntered = p->StateEntered = 0;
  if (p->EventIndexCopy == 253 || p->EventIndexCopy == 255) {
    p->State = 20;
  } else if (p->StateIndexCopy < 15 && p->Data.State[p->CurState].Skip == 1) {
    return send_first(p, 50);  /* a skipped state sends no events either */
  } else {
    p->CurEvent = p->EventIndexCopy < 5 ? p->EventIndexCopy : 0;
    p->State = 25;
  }
  return CONT;
bad:
  unlockMcObjParArray(ax, p->SlaveListTicket);
  return fail(c, ERR_INPUT);
}

/* The final list, or the next state of all states. */
static int after_state(MC_KV_InitAutData_typ* p) {
  if (p->StateIndexCopy == 255 && p->CurState < 14) {
    ++p->CurState;
    p->StateIndexAt = NO_AT;
    p->StateIndexEntered = p->StateEntered = 0;
    p->State = 20;
    return CONT;
  }
  return send_first(p, 50);
}

/* The current state's index entry leaves the list again when nothing stands behind it. */
static void drop_empty_state(MC_KV_InitAutData_typ* p, int with_state0) {
  if ((with_state0 || p->CurState != 0) && p->StateIndexAt != NO_AT && McSelectDropIfEmpty(&p->EntryCount, p->StateIndexAt)) {
    p->StateIndexAt = NO_AT;
    p->StateIndexEntered = 0;
  }
}

static void go_events(MC_KV_InitAutData_typ* p) {
  p->CurEvent = p->EventIndexCopy < 5 ? p->EventIndexCopy : 0;
  p->State = 25;
}

/* The compensation limits of state s: the state's own, or the defaults once its own were sent. */
static int limits(Ctx* c, unsigned s, const MC_OBJ* mu) {
  MC_KV_InitAutData_typ* p = c->p;
  ORV10AXIS_typ* ax = p->StoredAxis;
  MC_OBJ* o = sobj(p);
  AutParState* sh = &o->automat.state[s].s;
  const CamAutomatState_typ* st = &p->Data.State[s];
  const int force = p->ForceCopy != 0;
  int32_t v = 0;
  if (st->CompLimits) {
    sh->limitsSent = 1;
    if (McAutRuleM(mu, st->MinMasterCompDistance, &v)) return 1;
    put(p, &v, &sh->minMasterCompDistance, 4, parid(o, MC_SLOT_AUT_MIN_MASTER_COMP), force);
    if (McAutRuleM(o, st->MinSlaveCompDistance, &v)) return 1;
    put(p, &v, &sh->minSlaveCompDistance, 4, parid(o, MC_SLOT_AUT_MIN_SLAVE_COMP), force);
    if (McAutRuleM(o, st->MaxSlaveCompDistance, &v)) return 1;
    put(p, &v, &sh->maxSlaveCompDistance, 4, parid(o, MC_SLOT_AUT_MAX_SLAVE_COMP), force);
    const float f[4] = {McAutRuleV(o, st->MinSlaveCompVelocity), McAutRuleV(o, st->MaxSlaveCompVelocity),
                        McAutRuleV(o, st->MaxSlaveCompAccel1), McAutRuleV(o, st->MaxSlaveCompAccel2)};
    if (McRealsFinite(5, (double)f[0], (double)f[1], (double)f[2], (double)f[3], (double)st->SlaveCompJoltTime))
      return 1;
    put(p, &f[0], &sh->minSlaveCompSpeed, 4, parid(o, MC_SLOT_AUT_MIN_SLAVE_SPEED), force);
    put(p, &f[1], &sh->maxSlaveCompSpeed, 4, parid(o, MC_SLOT_AUT_MAX_SLAVE_SPEED), force);
    put(p, &f[2], &sh->maxSlaveCompAccel1, 4, parid(o, MC_SLOT_AUT_ACCEL1), force);
    put(p, &f[3], &sh->maxSlaveCompAccel2, 4, parid(o, MC_SLOT_AUT_ACCEL2), force);
    put(p, &st->SlaveCompJoltTime, sh->joltTime, 4, parid(o, MC_SLOT_AUT_JOLT), force);
  } else if (sh->limitsSent && o->pAutDefault) {
    sh->limitsSent = 0;
    const AutParState* d = &o->pAutDefault->state[s].s;
    const unsigned g = mc_real_axis(ax) ? NC_AX_LIMITS : NC_AX_BASIS_MOVES;
    const float speed = mc_f32(ax, g), acc = mc_f32(ax, g + 8u);
    put(p, &d->minMasterCompDistance, &sh->minMasterCompDistance, 4, parid(o, MC_SLOT_AUT_MIN_MASTER_COMP), force);
    put(p, &d->minSlaveCompDistance, &sh->minSlaveCompDistance, 4, parid(o, MC_SLOT_AUT_MIN_SLAVE_COMP), force);
    put(p, &d->maxSlaveCompDistance, &sh->maxSlaveCompDistance, 4, parid(o, MC_SLOT_AUT_MAX_SLAVE_COMP), force);
    put(p, &d->minSlaveCompSpeed, &sh->minSlaveCompSpeed, 4, parid(o, MC_SLOT_AUT_MIN_SLAVE_SPEED), force);
    put(p, &speed, &sh->maxSlaveCompSpeed, 4, parid(o, MC_SLOT_AUT_MAX_SLAVE_SPEED), force);
    put(p, &acc, &sh->maxSlaveCompAccel1, 4, parid(o, MC_SLOT_AUT_ACCEL1), force);
    put(p, &acc, &sh->maxSlaveCompAccel2, 4, parid(o, MC_SLOT_AUT_ACCEL2), force);
    put(p, d->joltTime, sh->joltTime, 4, parid(o, MC_SLOT_AUT_JOLT), force);
  }
  return 0;
}

/* ---- state 20: the parameters of state s ---- */
static int state_params(Ctx* c) {
  MC_KV_InitAutData_typ* p = c->p;
  if (!obj_lock(p)) return END;
  ORV10AXIS_typ* ax = p->StoredAxis;
  MC_OBJ* o = sobj(p);
  const unsigned s = p->CurState;
  const CamAutomatState_typ* st = &p->Data.State[s];
  AutParState* sh = &o->automat.state[s].s;
  const int all = p->StateIndexCopy == 255, force = p->ForceCopy != 0;
  if (st->Skip == 1 || (st->CamIndex == 0 && sh->camIndex == 0)) {
    if (s == 0 && st->Skip != 1) {
      if (p->EventIndexCopy == 253) return after_state(p);
      go_events(p);
      return CONT;
    }
    return after_state(p);
  }
  if (all && p->StatesPerCycleCopy && p->StatesBuilt >= p->StatesPerCycleCopy) {
    p->StatesBuilt = 0;
    unlockMcObj(ax);
    p->ObjLocked = 0;
    return END;
  }
  if (free_entries(p) < 20u) return send_first(p, 20);
  ++p->StatesBuilt;
  McSelectEntry(ax, &p->EntryCount, parid(o, MC_SLOT_AUT_STATE_INDEX), (uint8_t)s, &p->StateIndexAt);
  p->StateIndexEntered = 1;
  if (s != 0) {
    const MC_OBJ* mu = master_units(p, s);
    const int run = running(p);
    int32_t v = 0;
    if (!run) put(p, &st->MasterParID, &sh->masterParId, 2, parid(o, MC_SLOT_AUT_STATE_MASTER), force);
    put(p, &st->CamIndex, &sh->camIndex, 2, parid(o, MC_SLOT_AUT_CAM_INDEX), force);
    put(p, &st->MasterFactor, &sh->masterFactor, 4, parid(o, MC_SLOT_AUT_MASTER_FACTOR), force);
    put(p, &st->SlaveFactor, &sh->slaveFactor, 4, parid(o, MC_SLOT_AUT_SLAVE_FACTOR), force);
    put(p, &st->RepeatCountInit, &sh->repeatCountInit, 2, parid(o, MC_SLOT_AUT_REPEAT_INIT), force);
    put(p, &st->RepeatCount, &sh->repeatCount, 2, parid(o, MC_SLOT_AUT_REPEAT), force);
    if (st->CompMode || sh->compMode) {
      if (!run) put(p, &st->CompMode, &sh->compMode, 1, parid(o, MC_SLOT_AUT_COMP_MODE), force);
      if (st->CompMode) {
        if (McAutRuleM(mu, st->MasterCompDistance, &v)) goto bad;
        put(p, &v, &sh->masterCompDistance, 4, parid(o, MC_SLOT_AUT_MASTER_COMP), force);
        if (McAutRuleM(o, st->SlaveCompDistance, &v)) goto bad;
        put(p, &v, &sh->slaveCompDistance, 4, parid(o, MC_SLOT_AUT_SLAVE_COMP), force);
        if (McAutRuleM(mu, st->RelEntryDistance, &v)) goto bad;
        put(p, &v, &sh->relEntryDistance, 4, parid(o, MC_SLOT_AUT_REL_ENTRY), force);
        if (limits(c, s, mu)) goto bad;
      }
    }
  }
  if (p->EventIndexCopy == 253) {
    drop_empty_state(p, 0);
    return after_state(p);
  }
  go_events(p);
  return CONT;
bad:
  unlockMcObjParArray(ax, p->SlaveListTicket);
  return fail(c, ERR_INPUT);
}

/* ---- state 25: the events of state s ---- */
static int events(Ctx* c) {
  MC_KV_InitAutData_typ* p = c->p;
  if (!obj_lock(p)) return END;
  ORV10AXIS_typ* ax = p->StoredAxis;
  MC_OBJ* o = sobj(p);
  const unsigned s = p->CurState, e = p->CurEvent;
  const int single_event = p->EventIndexCopy < 5, force = p->ForceCopy != 0;
  if (free_entries(p) < 7u) return send_first(p, 25);
  if (!p->StateIndexEntered &&
      (p->EventIndexCopy == 254 || s == 0 || (single_event && p->StateIndexCopy < 15))) {
    McSelectEntry(ax, &p->EntryCount, parid(o, MC_SLOT_AUT_STATE_INDEX), (uint8_t)s, &p->StateIndexAt);
    p->StateIndexEntered = 1;
  }
  uint16_t at = 0;
  McSelectEntry(ax, &p->EntryCount, parid(o, MC_SLOT_AUT_EVENT_INDEX), (uint8_t)e, &at);
  const CamAutomatEvent_typ* ev = &p->Data.State[s].Event[e];
  AutParEvent* sh = &o->automat.state[s].s.event[e];
  if (ev->Type || sh->type) {
    const int run = running(p);
    if (!run) put(p, &ev->Type, &sh->type, 1, parid(o, MC_SLOT_AUT_EVENT_TYPE), force);
    if (ev->Type) {
      if (!run) put(p, &ev->Attribute, &sh->attribute, 1, parid(o, MC_SLOT_AUT_EVENT_ATTR), force);
      put(p, &ev->Action, &sh->action, 4, parid(o, MC_SLOT_AUT_EVENT_ACTION), force);
      put(p, &ev->NextState, &sh->nextState, 1, parid(o, MC_SLOT_AUT_NEXT_STATE), force);
    }
  }
  McSelectDropIfEmpty(&p->EntryCount, at);
  if (!single_event && e < 4) {
    ++p->CurEvent;
    return CONT;
  }
  drop_empty_state(p, 1);
  if (single_event) return send_first(p, 50);
  return after_state(p);
}

/* ---- state 30: send the list ---- */
static int send(Ctx* c) {
  MC_KV_InitAutData_typ* p = c->p;
  ORV10AXIS_typ* ax = p->StoredAxis;
  const uint16_t lock = parid(sobj(p), MC_SLOT_AUT_LOCK);
  const MC_PAR_ENTRY* first = &sobj(p)->parList.entry[0];
  const int only_lock = p->EntryCount == 1 && first->ParID == lock && p->LockModeCopy;
  if ((p->EntryCount == 0 && !p->LockModeCopy) || only_lock) {
    p->EntryCount = 0;
    p->State = p->ReturnState;
    if (p->State == 50) {
      if (p->ObjLocked) unlockMcObj(ax);
      p->ObjLocked = 0;
      unlockMcObjParArray(ax, p->SlaveListTicket);
      p->DoneInt = 1;
      p->BusyInt = 0;
      c->event = MC_EVENT_DONE;
    }
    return CONT;
  }
  if (!obj_lock(p)) return END;
  if (p->LockModeCopy && p->ReturnState == 50) direct(p, lock, 0, 1);
  const uint16_t r = McParListHandOver(ax, p->EntryCount, 0, MC_LIST_MODE_PAR, MC_ENTRY_SHADOWED,
                                       MC_ACTION_WRITE, FB);
  if (r == mcERR_PAR_LIST_OVERFLOW) {
    unlockMcObjParArray(ax, p->SlaveListTicket);
    return fail(c, r);
  }
  MC_OBJ* o = sobj(p);
  if (r == 0) {
    mc_coupling_master(o)->axis = p->AutMaster;
    o->automatFbId = FB;
    p->State = 35;
  } else if (p->LockModeCopy && p->ReturnState == 50) {
    --p->EntryCount;  /* the closing entry is appended again on the retry */
  }
  unlockMcObj(ax);
  p->ObjLocked = 0;
  return END;
}

/* ---- state 35: the outcome ---- */
static int outcome(Ctx* c) {
  MC_KV_InitAutData_typ* p = c->p;
  if (pair_check(c, CHECK_MASTER_UNCHANGED | CHECK_SLAVE_UNCHANGED)) return END;
  ORV10AXIS_typ* ax = p->StoredAxis;
  const enum McListOutcome out = McCoupleListOutcome(ax);
  if (out == MC_LIST_PENDING) return END;
  MC_OBJ* o = sobj(p);
  if (out == MC_LIST_ACCEPTED) {
    p->EntryCount = 0;
    p->StateIndexAt = NO_AT;
    p->StateIndexEntered = 0;
    if (p->ResetPending) {
      p->ResetPending = 0;
      const unsigned g = mc_real_axis(ax) ? NC_AX_LIMITS : NC_AX_BASIS_MOVES;
      if (o->pAutDefault) mc_aut_shadow_reset(&o->automat, o->pAutDefault, MC_AUT_STATES, mc_f32(ax, g), mc_f32(ax, g + 8u));
    }
    p->State = p->ReturnState;
    if (p->State == 50) {
      unlockMcObjParArray(ax, p->SlaveListTicket);
      p->DoneInt = 1;
      p->BusyInt = 0;
    }
    return CONT;
  }
  if (p->ResetPending) {
    p->ResetPending = 0;
    memset(&o->automat, 0xFF, sizeof o->automat);
  }
  unlockMcObjParArray(ax, p->SlaveListTicket);
  return fail(c, out == MC_LIST_ABORTED ? ERR_ABORTED : ERR_INPUT);
}

/* ---- states 50 and 255 ---- */
static int hold(Ctx* c) {
  MC_KV_InitAutData_typ* p = c->p;
  if (p->State == MC_STATE_ERROR) {
    /* a lost network may end a call that holds the slave's record lock */
    if (p->ObjLocked && p->StoredAxis) unlockMcObj(p->StoredAxis);
    p->ObjLocked = 0;
  }
  if (!p->Execute || retriggered(p)) {
    p->State = 0;
    p->DoneInt = p->ErrorInt = 0;
    p->ErrorNumber = 0;
    return p->Execute ? CONT : END;
  }
  return END;
}

void MC_KV_InitAutData(MC_KV_InitAutData_typ* p) {
  if (!p) return;
  if (!p->Execute) p->ExecuteLatch = 0;
  if (!p->Execute && !p->Busy && !p->Done && !p->Error && p->State == 0) {
    p->ErrorID = 0;
    return;
  }
  Ctx c = {p, 0};
  p->StatesBuilt = 0;
  for (int guard = 0; guard < 512; ++guard) {
    const uint8_t before = p->State;
    int r;
    switch (p->State) {
      case 0:
        if (!p->Execute) {
          p->DoneInt = p->ErrorInt = 0;
          p->ErrorNumber = 0;
          p->BusyInt = 0;
          r = END;
        } else {
          r = start(&c);
        }
        break;
      case 2:
      case 3:
      case 4:
      case 5: r = transfer(&c); break;
      case 10: r = open_list(&c); break;
      case 15: r = common_part(&c); break;
      case 20: r = state_params(&c); break;
      case 25: r = events(&c); break;
      case 30: r = send(&c); break;
      case 35: r = outcome(&c); break;
      case 50:
      case MC_STATE_ERROR: r = hold(&c); break;
      default: r = fail(&c, ERR_INPUT); break;
    }
    if (r == END) break;
    if (p->State == before && p->State != 25 && p->State != 20) break;
  }
  if (p->StoredAxis) {
    const uint8_t before = p->State;
    checkNWStatus(p->StoredAxis, p->AutMaster, &p->BusyInt, &p->ErrorInt, &p->ErrorNumber, &p->State, &p->BusyInt);
    if (before != p->State) {
      c.event = MC_EVENT_ERROR;  /* the lost network is reported once */
      release_held(p, before);   /* and what the state it ended held given back, once */
    }
  }
  if (c.event) {
    uint16_t e = 0;
    ORV10AXIS_typ* ax = (p->StoredAxis && axisValid(p->StoredAxis, NULL, &e)) ? p->StoredAxis : NULL;
    const uint16_t cmd = ax ? mc_cmd_fb(mc_obj_of(ax)) : 0;
    writeNetTraceInfo((uint32_t)FB << 16 | c.event, ax, (uint32_t)p->ErrorNumber | (uint32_t)cmd << 16);
  }
  p->Error = p->ErrorInt;
  p->ErrorID = p->ErrorInt ? p->ErrorNumber : 0;
  p->Done = p->ErrorInt ? 0 : p->DoneInt;
  p->Busy = p->ErrorInt ? 0 : p->BusyInt;
}

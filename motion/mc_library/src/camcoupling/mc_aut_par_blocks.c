/* The partial automat parameter blocks: each changes one part of the slave's cam
 * automat with a single parameter list, without an automat description.
 * MC_KV_InitAutPar (FB 9) the common part, MC_KV_InitAutState (FB 10) one state,
 * MC_KV_InitAutEvent (FB 8) one event, MC_KV_ResetAutPar (FB 136) resets common and
 * state parameters to the drive's defaults. Each records its FB id as the slave's
 * automat owner when its list is taken; their entries carry no shadows (except the
 * additive ParIDs of the common part), so the shadow stays as it was, except for the
 * reset, which resets it itself. Execute blocks: Done or Error is held until Execute
 * falls. Uses the automat data rules and the coupling frame of this folder. */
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

#define ERR_AXIS    29200u
#define ERR_INPUT   29217u
#define ERR_PLC     29238u
#define ERR_COUPLED 29255u
#define CODE_GEAR   2049u
#define CODE_AUT    2051u

static uint16_t parid(const ORV10AXIS_typ* ax, unsigned slot) { return McAutParId(mc_obj_of(ax), slot); }
static void direct(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par_id, uint32_t v, uint8_t len) {
  enterNewParamValueToParListForce(ax, n, &v, NULL, len, par_id, 1);
}
static void direct_f(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par_id, float v) {
  enterNewParamValueToParListForce(ax, n, &v, NULL, 4, par_id, 1);
}
/* The slave's state code, read under its record lock (which the cycle hook holds when it
 * changes it); 0 when the lock is busy: the step is tried again in the next call. */
static int slave_code(const ORV10AXIS_typ* ax, uint16_t* code) {
  if (!lockMcObj(ax)) return 0;
  *code = mc_obj_of(ax)->plcState;
  unlockMcObj(ax);
  return 1;
}
static int coupled(uint16_t code) { return code == CODE_GEAR || code == MC_CODE_SYNC_CAM; }

/* The end of every call: the network watch, the trace of an error, the outputs. */
static void finish(uint16_t fb, ORV10AXIS_typ* slave, ORV10AXIS_typ* master, int entered_error, uint8_t* busy,
                   uint8_t* err, uint16_t* number, uint8_t* state) {
  const uint8_t before = *state;
  if (slave) checkNWStatus(slave, master, busy, err, number, state, busy);
  if (entered_error || (before != MC_STATE_ERROR && *state == MC_STATE_ERROR)) {
    uint16_t e = 0;
    ORV10AXIS_typ* ax = (slave && axisValid(slave, NULL, &e)) ? slave : NULL;
    writeNetTraceInfo((uint32_t)fb << 16 | MC_EVENT_ERROR, ax, *number);
  }
}

/* Master and slave of the partial blocks with a master: the master is the Master input
 * when the automat follows it, or (with a master ParID) the Master input when it is a
 * valid axis, else the slave. 0, or the error number. */
static uint16_t take_master(ORV10AXIS_typ* in, uint16_t master_parid, ORV10AXIS_typ* slave, ORV10AXIS_typ** stored) {
  uint16_t e = 0;
  if (master_parid == 0 || in) {
    if (!axisValid(in, *stored, &e)) return e ? e : (uint16_t)ERR_AXIS;
    *stored = in;
    return 0;
  }
  *stored = slave;
  return 0;
}

static int multi_check(ORV10AXIS_typ* slave, ORV10AXIS_typ* slave_in, ORV10AXIS_typ* master, uint32_t flags,
                       uint16_t* error) {
  CheckFunctMultiData d;
  memset(&d, 0, sizeof d);
  d.Slave = slave;
  d.LastSlave = slave_in;
  d.Master = master;
  d.LastMaster = master;
  d.Flags = flags;
  if (!CheckFunctMulti(&d)) return 0;
  *error = d.ErrorID;
  return 1;
}

#define FLAGS_UNCHANGED (CHECK_MASTER_UNCHANGED | CHECK_SLAVE_UNCHANGED)
#define FLAGS_ALL (FLAGS_UNCHANGED | CHECK_MASTER_INIT_DONE | CHECK_SLAVE_INIT_DONE)

/* The words every partial block keeps alike, seen through one frame so that the steps
 * they share (failing, handing their list over, its outcome, the end of a call) are
 * written once. */
typedef struct {
  uint8_t* State;
  uint8_t* BusyInt;
  uint8_t* DoneInt;
  uint8_t* ErrorInt;
  uint16_t* ErrorNumber;
  uint8_t* ExecuteLatch;
  const uint8_t* Execute;
  uint8_t* Busy;
  uint8_t* Done;
  uint8_t* Error;
  uint16_t* ErrorID;
} PartFrame;

#define PART_FRAME(p)                                                                              \
  {&(p)->State, &(p)->BusyInt, &(p)->DoneInt, &(p)->ErrorInt, &(p)->ErrorNumber, &(p)->ExecuteLatch, \
   &(p)->Execute, &(p)->Busy, &(p)->Done, &(p)->Error, &(p)->ErrorID}

static void part_fail(const PartFrame* f, uint16_t n, int* ev) {
  *f->ErrorNumber = n;
  *f->ErrorInt = 1;
  *f->BusyInt = 0;
  *f->State = MC_STATE_ERROR;
  *ev = 1;
}

/* The first lines of a call: the edge latch falls with Execute; an idle block with
 * nothing to report returns at once (1). */
static int part_idle(const PartFrame* f) {
  if (!*f->Execute) *f->ExecuteLatch = 0;
  if (*f->Execute || *f->Busy || *f->Done || *f->Error || *f->State != 0) return 0;
  *f->ErrorID = 0;
  return 1;
}

/* Hands the slave's list over under its record lock (taken with the list's by
 * McCoupleListOpen): taken, the block is the automat's owner (and, with a master, the
 * coupling's master is recorded) and waits in `next`; not taken, both locks are given
 * back and the step is tried again in the next call. */
static void part_hand_over(ORV10AXIS_typ* ax, uint16_t n, uint8_t entry, uint16_t action, uint16_t fb,
                           ORV10AXIS_typ* master, uint8_t ticket, const PartFrame* f, uint8_t next) {
  const uint16_t r = McParListHandOver(ax, n, 0, MC_LIST_MODE_PAR, entry, action, fb);
  if (r != 0) return McCoupleListDrop(ax, ticket);
  MC_OBJ* o = mc_obj_of(ax);
  if (master) mc_coupling_master(o)->axis = master;
  o->automatFbId = fb;
  *f->State = next;
  unlockMcObj(ax);
}

/* The list's outcome: pending, nothing; else the list lock is given back and the block
 * is done (in `done`) or fails with 29217. */
static void part_outcome(ORV10AXIS_typ* ax, uint8_t ticket, const PartFrame* f, uint8_t done, int* ev) {
  const enum McListOutcome out = McCoupleListOutcome(ax);
  if (out == MC_LIST_PENDING) return;
  unlockMcObjParArray(ax, ticket);
  if (out != MC_LIST_ACCEPTED) return part_fail(f, ERR_INPUT, ev);
  *f->DoneInt = 1;
  *f->BusyInt = 0;
  *f->State = done;
}

/* The rest state after Done or Error: back to 0 once Execute fell or a new edge came. */
static int part_rest(const PartFrame* f) {
  if (*f->Execute && *f->ExecuteLatch) return 0;
  *f->State = 0;
  *f->DoneInt = *f->ErrorInt = 0;
  *f->ErrorNumber = 0;
  return 1;
}

/* The list locks a partial block holds while its list travels (the state it waits for
 * the outcome in); every other state holds none. The block's error state gives back
 * only these, once, when the network watch ends such a state: its stored tickets are
 * stale otherwise (given back, or never taken), and a release by a stale 8-bit ticket
 * frees another block's list once the counter has gone round to it. */
typedef struct {
  uint8_t listState;       /* the state with the slave's list in flight */
  ORV10AXIS_typ* slave;
  uint8_t* slaveTicket;
  /* MC_KV_InitAutPar's master transfer (states 2 to 5): its list and position locks */
  ORV10AXIS_typ* master;
  uint8_t *masterTicket, *sendTicket, *recvTicket;
} PartHeld;

static void part_outputs(const PartFrame* f);


/* The end of a call: the network watch and trace (a state that held list locks gives
 * them back when the watch ends it), then the outputs from the words. */
static void part_end(const PartFrame* f, uint16_t fb, ORV10AXIS_typ* slave, ORV10AXIS_typ* master, int ev,
                     const PartHeld* held) {
  const uint8_t before = *f->State;
  finish(fb, slave, master, ev, f->BusyInt, f->ErrorInt, f->ErrorNumber, f->State);
  if (!held || !held->slave || before == MC_STATE_ERROR || *f->State != MC_STATE_ERROR) return part_outputs(f);
  if (before == held->listState) unlockMcObjParArray(held->slave, *held->slaveTicket);
  if (held->master)
    McCoupleTransferReleaseIn(before, held->master, *held->masterTicket, *held->sendTicket, held->slave,
                              *held->slaveTicket, *held->recvTicket);
  part_outputs(f);
}

/* The outputs from the words. */
static void part_outputs(const PartFrame* f) {
  *f->Error = *f->ErrorInt;
  *f->ErrorID = *f->ErrorInt ? *f->ErrorNumber : 0;
  *f->Done = *f->ErrorInt ? 0 : *f->DoneInt;
  *f->Busy = *f->ErrorInt ? 0 : *f->BusyInt;
}

/* ================= MC_KV_InitAutPar (FB 9) ================= */
#define FB_PAR 9u

static void par_fail(MC_KV_InitAutPar_typ* p, uint16_t n, int* ev) {
  const PartFrame f = PART_FRAME(p);
  part_fail(&f, n, ev);
}

static void par_start(MC_KV_InitAutPar_typ* p, int* ev) {
  p->ExecuteLatch = 1;
  p->ErrorInt = p->DoneInt = 0;
  p->ErrorNumber = 0;
  uint16_t e = 0;
  if (!axisValid(p->Slave, p->StoredSlave, &e)) return par_fail(p, e, ev);
  p->StoredSlave = p->Slave;
  e = take_master(p->Master, p->MasterParID, p->StoredSlave, &p->StoredMaster);
  if (e) return par_fail(p, e, ev);
  MC_OBJ* so = mc_obj_of(p->StoredSlave);
  McCouplingMaster* link = mc_coupling_master(so);
  const MC_OBJ* mu = p->MasterParID ? NULL : mc_obj_of(p->StoredMaster);
  /* a maximum master speed that is not finite takes no floor: refused before it is noted */
  if (!McFinite(McAutRuleV(mu, p->MaxMasterVelocity))) return par_fail(p, ERR_INPUT, ev);
  link->parId = p->MasterParID;
  link->velocity = p->MasterParID ? p->MaxMasterVelocity : 0.0f;
  if (McAutRuleP(mu, p->StartPosition, 0, 0, mu ? mc_live_position(p->StoredMaster) : 0, &p->StartPositionRaw) ||
      McAutRuleI(mu, p->StartInterval, &p->StartIntervalRaw) ||
      McAutRuleM(mu, p->RelStartDistance, &p->RelStartDistanceRaw))
    return par_fail(p, ERR_INPUT, ev);
  p->MaxMasterVelocityRaw = McAutRuleV(mu, p->MaxMasterVelocity);
  if (p->StartIntervalRaw < 1u) p->StartIntervalRaw = 1u;
  if (!(p->MaxMasterVelocityRaw >= 1.0f)) p->MaxMasterVelocityRaw = 1.0f;
  p->StoredMasterParID = p->MasterParID;
  if (!axesLinkable(p->StoredMaster, p->StoredSlave)) return par_fail(p, ERR_AXIS, ev);
  uint16_t code = 0;
  if (!slave_code(p->StoredSlave, &code)) return;  /* State stays 0: again in the next call */
  if (coupled(code)) return par_fail(p, ERR_COUPLED, ev);
  p->BusyInt = 1;
  p->State = 2;
}

static int par_transfer(MC_KV_InitAutPar_typ* p, int* ev) {
  uint16_t e = 0;
  if (!multi_check(p->StoredSlave, p->Slave, p->StoredMaster, FLAGS_ALL, &e)) return 0;
  if (e) {
    McCoupleTransferReleaseIn(p->State, p->StoredMaster, p->MasterListTicket, p->PosSendTicket, p->StoredSlave,
                              p->SlaveListTicket, p->PosReceiveTicket);
    par_fail(p, e, ev);
    return 0;
  }
  MC_MASTER_SEND_REQ r;
  memset(&r, 0, sizeof r);
  r.master = p->StoredMaster;
  r.slave = p->StoredSlave;
  r.masterParID = p->StoredMasterParID;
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
  const uint16_t res = MasterSendInit(&r, FB_PAR);
  p->SendChannel = r.sendIndex;
  p->ReceiveSlot = r.recvIndex;
  p->MasterListTicket = r.masterListTicket;
  p->SlaveListTicket = r.slaveListTicket;
  p->PosSendTicket = r.sendLockTicket;
  p->PosReceiveTicket = r.recvLockTicket;
  if (r.state >= 2 && r.state <= 5) p->State = r.state;
  switch (res) {
    case MC_MSI_RESTART: p->State = 0; return 1;
    case MC_MSI_DONE:
    case MC_MSI_SAME_CHANNEL: p->State = 10; return 1;
    case MC_MSI_ERROR: par_fail(p, r.ErrorID ? r.ErrorID : ERR_INPUT, ev); return 0;
    default: return 0;
  }
}

static int par_list(MC_KV_InitAutPar_typ* p, int* ev) {
  if (p->Execute && !p->ExecuteLatch) {
    p->State = 0;
    return 1;
  }
  uint16_t e = 0;
  if (!multi_check(p->StoredSlave, p->Slave, p->StoredMaster, FLAGS_UNCHANGED, &e)) return 0;
  if (e) {
    par_fail(p, e, ev);
    return 0;
  }
  ORV10AXIS_typ* ax = p->StoredSlave;
  if (!McCoupleListOpen(ax, &p->SlaveListTicket)) return 0;
  MC_OBJ* o = mc_obj_of(ax);
  AutParCommon* sh = &o->automat.c;
  uint16_t n = 0;
  const uint16_t mp = McAutMasterParId(p->StoredMaster, ax, p->StoredMasterParID, p->ReceiveSlot);
  mc_coupling_master(o)->posParId = mp;
  direct(ax, &n, parid(ax, MC_SLOT_AUT_MASTER), mp, 2);
  direct(ax, &n, parid(ax, MC_SLOT_AUT_START_POS), (uint32_t)p->StartPositionRaw, 4);
  direct(ax, &n, parid(ax, MC_SLOT_AUT_START_INTERVAL), p->StartIntervalRaw, 4);
  direct(ax, &n, parid(ax, MC_SLOT_AUT_START_STATE), p->StartState, 1);
  direct(ax, &n, parid(ax, MC_SLOT_AUT_REL_START), (uint32_t)p->RelStartDistanceRaw, 4);
  direct_f(ax, &n, parid(ax, MC_SLOT_AUT_MAX_MASTER_SPEED), p->MaxMasterVelocityRaw);
  if (McAutAdditiveEntry(p->AddMasterParID, sh->addMasterParId))
    enterNewParamValueToParListForce(ax, &n, &p->AddMasterParID, &sh->addMasterParId, 2,
                                     parid(ax, MC_SLOT_AUT_ADD_MASTER), 1);
  if (McAutAdditiveEntry(p->AddSlaveParID, sh->addSlaveParId))
    enterNewParamValueToParListForce(ax, &n, &p->AddSlaveParID, &sh->addSlaveParId, 2,
                                     parid(ax, MC_SLOT_AUT_ADD_SLAVE), 1);
  direct(ax, &n, parid(ax, MC_SLOT_AUT_SLAVE_FACTOR_PARID), p->SlaveFactorParID, 2);
  direct(ax, &n, parid(ax, MC_SLOT_AUT_EVENT_PARID1), p->EventParID, 2);
  for (unsigned k = 1; k < 4; ++k) direct(ax, &n, parid(ax, MC_SLOT_AUT_EVENT_PARID1 + k), 0, 2);
  for (uint32_t k = 1; k < 5; ++k) {
    direct(ax, &n, parid(ax, MC_SLOT_AUT_INTERVAL_INDEX), k, 1);
    direct(ax, &n, parid(ax, MC_SLOT_AUT_INTERVAL_POS), 0, 4);
  }
  direct(ax, &n, parid(ax, MC_SLOT_AUT_SLAVE_LATCH_PARID), p->SlaveLatchParID, 2);
  const PartFrame f = PART_FRAME(p);
  part_hand_over(ax, n, MC_ENTRY_SHADOWED, MC_ACTION_WRITE, FB_PAR, p->StoredMaster, p->SlaveListTicket, &f, 20);
  return 0;
}

static int par_outcome(MC_KV_InitAutPar_typ* p, int* ev) {
  uint16_t e = 0;
  if (!multi_check(p->StoredSlave, p->Slave, p->StoredMaster, FLAGS_UNCHANGED, &e)) return 0;
  if (e) {
    unlockMcObjParArray(p->StoredSlave, p->SlaveListTicket);
    par_fail(p, e, ev);
    return 0;
  }
  const PartFrame f = PART_FRAME(p);
  part_outcome(p->StoredSlave, p->SlaveListTicket, &f, 30, ev);
  return 0;
}

void MC_KV_InitAutPar(MC_KV_InitAutPar_typ* p) {
  if (!p) return;
  const PartFrame f = PART_FRAME(p);
  if (part_idle(&f)) return;
  int ev = 0;
  for (int guard = 0; guard < 8; ++guard) {
    int more = 0;
    switch (p->State) {
      case 0:
        p->DoneInt = p->ErrorInt = p->BusyInt = 0;
        p->ErrorNumber = 0;
        if (p->Execute) {
          par_start(p, &ev);
          more = p->State != 0 && !ev;
        }
        break;
      case 2:
      case 3:
      case 4:
      case 5: more = par_transfer(p, &ev); break;
      case 10: more = par_list(p, &ev); break;
      case 20: more = par_outcome(p, &ev); break;
      default:
        if (part_rest(&f)) more = p->Execute;
        break;
    }
    if (!more) break;
  }
  const PartHeld held = {20, p->StoredSlave, &p->SlaveListTicket, p->StoredMaster, &p->MasterListTicket,
                        &p->PosSendTicket, &p->PosReceiveTicket};
  part_end(&f, FB_PAR, p->StoredSlave, p->StoredMaster, ev, &held);
}

/* ================= MC_KV_InitAutState (FB 10) ================= */
#define FB_STATE 10u

static void st_fail(MC_KV_InitAutState_typ* p, uint16_t n, int* ev) {
  const PartFrame f = PART_FRAME(p);
  part_fail(&f, n, ev);
}

static void st_start(MC_KV_InitAutState_typ* p, int* ev) {
  p->ExecuteLatch = 1;
  p->ErrorInt = p->DoneInt = 0;
  p->ErrorNumber = 0;
  uint16_t e = 0;
  if (!axisValid(p->Slave, p->StoredSlave, &e)) return st_fail(p, e, ev);
  p->StoredSlave = p->Slave;
  e = take_master(p->Master, p->MasterParID, p->StoredSlave, &p->StoredMaster);
  if (e) return st_fail(p, e, ev);
  const MC_OBJ* mu = p->MasterParID ? NULL : mc_obj_of(p->StoredMaster);
  const MC_OBJ* so = mc_obj_of(p->StoredSlave);
  if (McAutRuleM(mu, p->MasterCompDistance, &p->MasterCompRaw) ||
      McAutRuleM(mu, p->MinMasterCompDistance, &p->MinMasterCompRaw) ||
      McAutRuleM(so, p->SlaveCompDistance, &p->SlaveCompRaw) ||
      McAutRuleM(so, p->MinSlaveCompDistance, &p->MinSlaveCompRaw) ||
      McAutRuleM(so, p->MaxSlaveCompDistance, &p->MaxSlaveCompRaw))
    return st_fail(p, ERR_INPUT, ev);
  p->MinSlaveSpeedRaw = McAutRuleV(so, p->MinSlaveCompVelocity);
  p->MaxSlaveSpeedRaw = McAutRuleV(so, p->MaxSlaveCompVelocity);
  p->Accel1Raw = McAutRuleV(so, p->MaxSlaveCompAccel1);
  p->Accel2Raw = McAutRuleV(so, p->MaxSlaveCompAccel2);
  if (McRealsFinite(5, (double)p->MinSlaveSpeedRaw, (double)p->MaxSlaveSpeedRaw, (double)p->Accel1Raw,
                    (double)p->Accel2Raw, (double)p->SlaveCompJoltTime))
    return st_fail(p, ERR_INPUT, ev);
  p->BusyInt = 1;
  p->State = 1;
}

static void st_list(MC_KV_InitAutState_typ* p, int* ev) {
  uint16_t e = 0;
  if (!multi_check(p->StoredSlave, p->Slave, p->StoredMaster, FLAGS_ALL, &e)) return;
  if (e) return st_fail(p, e, ev);
  ORV10AXIS_typ* ax = p->StoredSlave;
  if (!McCoupleListOpen(ax, &p->SlaveListTicket)) return;  /* the record lock held with the list's */
  MC_OBJ* o = mc_obj_of(ax);
  const uint16_t code = o->plcState;
  if (coupled(code) || p->CompLimits > 1) {
    McCoupleListDrop(ax, p->SlaveListTicket);
    return st_fail(p, coupled(code) ? ERR_COUPLED : ERR_INPUT, ev);
  }
  const int run = code == CODE_AUT;
  uint16_t n = 0;
  direct(ax, &n, parid(ax, MC_SLOT_AUT_STATE_INDEX), p->StateIndex, 1);
  if (p->StateIndex != 0) {
    if (!run) direct(ax, &n, parid(ax, MC_SLOT_AUT_STATE_MASTER), p->MasterParID, 2);
    direct(ax, &n, parid(ax, MC_SLOT_AUT_REPEAT), p->RepeatCount, 2);
    if (p->RepeatCountInit) direct(ax, &n, parid(ax, MC_SLOT_AUT_REPEAT_INIT), p->RepeatCountInit, 2);
    direct(ax, &n, parid(ax, MC_SLOT_AUT_CAM_INDEX), p->CamIndex, 2);
    direct(ax, &n, parid(ax, MC_SLOT_AUT_MASTER_FACTOR), (uint32_t)p->MasterFactor, 4);
    direct(ax, &n, parid(ax, MC_SLOT_AUT_SLAVE_FACTOR), (uint32_t)p->SlaveFactor, 4);
    if (!run) direct(ax, &n, parid(ax, MC_SLOT_AUT_COMP_MODE), p->CompMode, 1);
    direct(ax, &n, parid(ax, MC_SLOT_AUT_MASTER_COMP), (uint32_t)p->MasterCompRaw, 4);
    direct(ax, &n, parid(ax, MC_SLOT_AUT_SLAVE_COMP), (uint32_t)p->SlaveCompRaw, 4);
    direct(ax, &n, parid(ax, MC_SLOT_AUT_REL_ENTRY), 0, 4);
    if (p->CompLimits == 1) {
      direct(ax, &n, parid(ax, MC_SLOT_AUT_MIN_MASTER_COMP), (uint32_t)p->MinMasterCompRaw, 4);
      direct(ax, &n, parid(ax, MC_SLOT_AUT_MIN_SLAVE_COMP), (uint32_t)p->MinSlaveCompRaw, 4);
      direct(ax, &n, parid(ax, MC_SLOT_AUT_MAX_SLAVE_COMP), (uint32_t)p->MaxSlaveCompRaw, 4);
      direct_f(ax, &n, parid(ax, MC_SLOT_AUT_MIN_SLAVE_SPEED), p->MinSlaveSpeedRaw);
      direct_f(ax, &n, parid(ax, MC_SLOT_AUT_MAX_SLAVE_SPEED), p->MaxSlaveSpeedRaw);
      direct_f(ax, &n, parid(ax, MC_SLOT_AUT_ACCEL1), p->Accel1Raw);
      direct_f(ax, &n, parid(ax, MC_SLOT_AUT_ACCEL2), p->Accel2Raw);
      direct_f(ax, &n, parid(ax, MC_SLOT_AUT_JOLT), p->SlaveCompJoltTime);
    }
  }
  const PartFrame f = PART_FRAME(p);
  part_hand_over(ax, n, MC_ENTRY_PLAIN, MC_ACTION_WRITE, FB_STATE, NULL, p->SlaveListTicket, &f, 2);
}

static void st_outcome(MC_KV_InitAutState_typ* p, int* ev) {
  uint16_t e = 0;
  if (!multi_check(p->StoredSlave, p->Slave, p->StoredMaster, FLAGS_UNCHANGED, &e)) return;
  if (e) {
    unlockMcObjParArray(p->StoredSlave, p->SlaveListTicket);
    return st_fail(p, e, ev);
  }
  const PartFrame f = PART_FRAME(p);
  part_outcome(p->StoredSlave, p->SlaveListTicket, &f, 200, ev);
}

void MC_KV_InitAutState(MC_KV_InitAutState_typ* p) {
  if (!p) return;
  const PartFrame f = PART_FRAME(p);
  if (part_idle(&f)) return;
  int ev = 0;
  for (int guard = 0; guard < 4; ++guard) {
    const uint8_t before = p->State;
    switch (p->State) {
      case 0:
        p->DoneInt = p->ErrorInt = p->BusyInt = 0;
        p->ErrorNumber = 0;
        if (p->Execute) st_start(p, &ev);
        break;
      case 1:
        if (p->Execute && !p->ExecuteLatch) p->State = 0;
        else st_list(p, &ev);
        break;
      case 2: st_outcome(p, &ev); break;
      default:
        part_rest(&f);
        break;
    }
    if (p->State == before || ev || p->State == 2 || (p->State == 0 && !p->Execute)) break;
  }
  const PartHeld held = {2, p->StoredSlave, &p->SlaveListTicket, NULL, NULL, NULL, NULL};
  part_end(&f, FB_STATE, p->StoredSlave, p->StoredMaster, ev, &held);
}

/* ================= MC_KV_InitAutEvent (FB 8) ================= */
#define FB_EVENT 8u

static void ev_fail(MC_KV_InitAutEvent_typ* p, uint16_t n, int* ev) {
  const PartFrame f = PART_FRAME(p);
  part_fail(&f, n, ev);
}

static int single_check(MC_KV_InitAutEvent_typ* p, uint32_t flags, uint16_t* e) {
  CheckFunctSingleData d;
  memset(&d, 0, sizeof d);
  d.Axis = p->StoredAxis;
  d.LastAxis = p->Axis;
  d.Flags = flags;
  if (!CheckFunctSingle(&d)) return 0;
  *e = d.ErrorID;
  return 1;
}

static void ev_list(MC_KV_InitAutEvent_typ* p, int* ev) {
  uint16_t e = 0;
  if (!single_check(p, CHECK_AXIS_UNCHANGED | CHECK_INIT_DONE, &e)) return;
  if (e) return ev_fail(p, e, ev);
  ORV10AXIS_typ* ax = p->StoredAxis;
  if (!McCoupleListOpen(ax, &p->SlaveListTicket)) return;  /* the record lock held with the list's */
  MC_OBJ* o = mc_obj_of(ax);
  const uint16_t code = o->plcState;
  if (coupled(code) || code == CODE_AUT) {
    McCoupleListDrop(ax, p->SlaveListTicket);
    return ev_fail(p, ERR_COUPLED, ev);
  }
  uint16_t n = 0;
  direct(ax, &n, parid(ax, MC_SLOT_AUT_STATE_INDEX), p->StateIndexCopy, 1);
  direct(ax, &n, parid(ax, MC_SLOT_AUT_EVENT_INDEX), p->EventIndexCopy, 1);
  direct(ax, &n, parid(ax, MC_SLOT_AUT_EVENT_TYPE), p->TypeCopy, 1);
  direct(ax, &n, parid(ax, MC_SLOT_AUT_EVENT_ATTR), p->AttributeCopy, 1);
  direct(ax, &n, parid(ax, MC_SLOT_AUT_EVENT_ACTION), p->ActionCopy, 4);
  direct(ax, &n, parid(ax, MC_SLOT_AUT_NEXT_STATE), p->NextStateCopy, 1);
  const PartFrame f = PART_FRAME(p);
  part_hand_over(ax, n, MC_ENTRY_PLAIN, MC_ACTION_WRITE, FB_EVENT, NULL, p->SlaveListTicket, &f, 2);
}

static void ev_outcome(MC_KV_InitAutEvent_typ* p, int* ev) {
  uint16_t e = 0;
  if (!single_check(p, CHECK_AXIS_UNCHANGED, &e)) return;
  if (e) {
    unlockMcObjParArray(p->StoredAxis, p->SlaveListTicket);
    return ev_fail(p, e, ev);
  }
  const PartFrame f = PART_FRAME(p);
  part_outcome(p->StoredAxis, p->SlaveListTicket, &f, 30, ev);
}

void MC_KV_InitAutEvent(MC_KV_InitAutEvent_typ* p) {
  if (!p) return;
  const PartFrame f = PART_FRAME(p);
  if (part_idle(&f)) return;
  int ev = 0;
  for (int guard = 0; guard < 4; ++guard) {
    const uint8_t before = p->State;
    switch (p->State) {
      case 0:
        p->DoneInt = p->ErrorInt = p->BusyInt = 0;
        p->ErrorNumber = 0;
        if (p->Execute) {
          uint16_t e = 0;
          p->ExecuteLatch = 1;
          if (!axisValid(p->Axis, p->StoredAxis, &e)) {
            ev_fail(p, e, &ev);
            break;
          }
          p->StoredAxis = p->Axis;
          p->StateIndexCopy = p->StateIndex;
          p->EventIndexCopy = p->EventIndex;
          p->TypeCopy = p->Type;
          p->AttributeCopy = p->Attribute;
          p->ActionCopy = p->Action;
          p->NextStateCopy = p->NextState;
          p->BusyInt = 1;
          p->State = 1;
        }
        break;
      case 1:
        if (p->Execute && !p->ExecuteLatch) p->State = 0;
        else ev_list(p, &ev);
        break;
      case 2: ev_outcome(p, &ev); break;
      default:
        part_rest(&f);
        break;
    }
    if (p->State == before || ev || p->State == 2 || (p->State == 0 && !p->Execute)) break;
  }
  const PartHeld held = {2, p->StoredAxis, &p->SlaveListTicket, NULL, NULL, NULL, NULL};
  part_end(&f, FB_EVENT, p->StoredAxis, NULL, ev, &held);
}

/* ================= MC_KV_ResetAutPar (FB 136) ================= */
#define FB_RESET 136u

static void rs_fail(MC_KV_ResetAutPar_typ* p, uint16_t n, int* ev) {
  const PartFrame f = PART_FRAME(p);
  part_fail(&f, n, ev);
}

/* A ParSelect that names something to reset: 1. */
static int par_select_ok(uint16_t sel) {
  const unsigned lo = sel & 0xFFu, hi = sel >> 8;
  if (sel == 0xFDFDu) return 0;
  if (lo != 0 && lo != 253) return 0;
  return hi == 253 || hi == 255 || hi < MC_AUT_STATES;
}

static void rs_list(MC_KV_ResetAutPar_typ* p) {
  ORV10AXIS_typ* ax = p->StoredAxis;
  if (!McCoupleListOpen(ax, &p->SlaveListTicket)) return;
  MC_OBJ* o = mc_obj_of(ax);
  const unsigned lo = p->ParSelectCopy & 0xFFu, hi = p->ParSelectCopy >> 8;
  const uint16_t reset = parid(ax, MC_SLOT_AUT_RESET_PARAMS);
  uint16_t n = 0;
  if (lo == 0) {
    if (o->pAutDefault) o->automat.c = o->pAutDefault->c;
    direct(ax, &n, reset, 255, 1);
  }
  for (unsigned s = 0; s < MC_AUT_STATES; ++s) {
    if (hi != 255 && hi != s) continue;
    if (o->pAutDefault) o->automat.state[s] = o->pAutDefault->state[s];
    direct(ax, &n, reset, s, 1);
  }
  const PartFrame f = PART_FRAME(p);
  part_hand_over(ax, n, MC_ENTRY_PLAIN, MC_ACTION_WRITE_VLX, FB_RESET, NULL, p->SlaveListTicket, &f, 20);
}

void MC_KV_ResetAutPar(MC_KV_ResetAutPar_typ* p) {
  if (!p) return;
  const PartFrame f = PART_FRAME(p);
  if (part_idle(&f)) return;
  int ev = 0;
  for (int guard = 0; guard < 4; ++guard) {
    const uint8_t before = p->State;
    switch (p->State) {
      case 0:
        p->DoneInt = p->ErrorInt = p->BusyInt = 0;
        p->ErrorNumber = 0;
        if (p->Execute) {
          uint16_t e = 0;
          p->ExecuteLatch = 1;
          if (!axisValid(p->Axis, p->StoredAxis, &e)) {
            rs_fail(p, e, &ev);
            break;
          }
          p->StoredAxis = p->Axis;
          const uint16_t code = mc_obj_of(p->StoredAxis)->plcState;
          if ((code >> 8) == 8u && code != MC_CODE_SYNC_CYCLIC) {
            rs_fail(p, ERR_PLC, &ev);
            break;
          }
          if (!par_select_ok(p->ParSelect)) {
            rs_fail(p, ERR_INPUT, &ev);
            break;
          }
          p->ParSelectCopy = p->ParSelect;
          p->BusyInt = 1;
          p->State = 5;
        }
        break;
      case 5: {
        if (p->Execute && !p->ExecuteLatch) {
          p->State = 0;
          break;
        }
        const uint16_t d = initDone(p->StoredAxis);
        if (d == 1) p->State = 10;
        else if (d) rs_fail(p, d, &ev);
        break;
      }
      case 10: rs_list(p); break;
      case 20: part_outcome(p->StoredAxis, p->SlaveListTicket, &f, 30, &ev); break;
      default:
        part_rest(&f);
        break;
    }
    if (p->State == before || ev || p->State == 20 || (p->State == 0 && !p->Execute)) break;
  }
  const PartHeld held = {20, p->StoredAxis, &p->SlaveListTicket, NULL, NULL, NULL, NULL};
  part_end(&f, FB_RESET, p->StoredAxis, NULL, ev, &held);
}

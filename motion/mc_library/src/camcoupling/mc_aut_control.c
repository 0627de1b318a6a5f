/* The automat control block MC_KV_AutControl (FB 3), an Enable block. While enabled it
 * reads the automat's status (900), actual state (517) and cam type (529) cyclically,
 * downloads a complete CamAutomatData_typ on InitData (one list for the common part and
 * one per defined state, every value forced), starts (260), restarts (273) and halts
 * the automat, sets and resets its four signals from the edges of Signal1..4 and passes
 * the online-change lock ParLock; it keeps the slave at 2051 from a start until the
 * slave stands still again, and halts the slave with Deceleration when it is disabled
 * or fails while the automat runs, before it reports the error.
 *
 * States: 0 idle, 100/101 start-up list, 6-8 cyclic reads, 200 active, 201/202 command
 * list, 211-213 halt and standstill, 1/2-5 download check and master transfer, 124/125
 * common list, 126-128 the state lists, 255 error. Uses the automat data rules and the
 * coupling frame of this folder and the shift reset of the coupling blocks. */
#include <string.h>
#include "mc_aut_data.h"
#include "mc_list_shadows.h"
#include "mc_axis_fields.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_couple_frame.h"
#include "mc_coupling.h"
#include "mc_cycdata.h"
#include "mc_cycinit.h"
#include "mc_locks.h"
#include "mc_owner.h"
#include "mc_master_send.h"
#include "mc_validate.h"
#include "orv10/mc/mc_camaut.h"
#include "orv10/mc/mc_errors.h"

/* Besides naming the caller in each list hand-over and in the trace, this number is written to
   automatFbId by the common list and to activeFbId by a start. owner_ok has to accept it, or a
   Start after the block's own download would end in ERR_NOT_INIT. */
#define FB 3u
#define ERR_AXIS      29200u
#define ERR_MOVE      29207u
#define ERR_INPUT     29217u
#define ERR_DRIVE     29226u
#define ERR_PLC       29238u
#define ERR_MULTI     29256u
#define ERR_ADDRESS   29257u
#define ERR_ABORTED   29268u
#define ERR_NOT_INIT  29272u
#define CODE_GEAR     2049u
#define CODE_AUT      2051u
/* The values of p->Command, where 0 means a list that carries only the lock or signal entries.
   0x104 is 260 and 0x111 is 273, the numbers sent for start and restart. CMD_HALT is not sent as a
   number; it selects the halt entry. */
#define CMD_START     0x104u
#define CMD_HALT      0x105u
#define CMD_RESTART   0x111u

/* What a step tells the loop in MC_KV_AutControl: CONT runs the step of the new State within the
   same call, END leaves the rest to the next call. */
enum { CONT = 0, END = 1 };

/* Lives for one call. fail stores the event here, and the trace entry is written from it once,
   after the steps have ended. */
typedef struct Ctx {
  MC_KV_AutControl_typ* p;
  uint16_t event;
} Ctx;

static MC_OBJ* sobj(const MC_KV_AutControl_typ* p) { return mc_obj_of(p->StoredAxis); }
static uint16_t parid(const MC_OBJ* o, unsigned slot) { return McAutParId(o, slot); }
/* 2051 is deliberately not counted as coupled here: data may be downloaded and signals set while
   the automat itself runs, but not while the axis is in gear or synchronous cam. */
static int coupled(uint16_t c) { return c == CODE_GEAR || c == MC_CODE_SYNC_CAM; }
/* Tested for Start and Restart only. 0 and the block's own 3 pass; an automat last claimed by a
   number outside this list is refused with ERR_NOT_INIT. */
static int owner_ok(uint16_t o) { return o == 0 || o == 3 || o == 8 || o == 9 || o == 10 || o == 76; }

/* The offsets come from CyclicReadInit, so a result means something only once CyclicReady is set.
   States 200 and later are entered only after that, which is why command can read the status
   without asking again. */
static uint8_t cyc_byte(const MC_KV_AutControl_typ* p, uint16_t offset) {
  return mc_cyc_image_u8(sobj(p)->pMcMod, (int16_t)offset);
}

/* The locks that state `s` holds between calls, given back by the block's tickets: the
 * slave's list while a list travels (101, 125, 127, 202, 212), the cyclic read's list and
 * cyclic-data locks (7) or its cyclic-data lock (8), the master transfer's by its state
 * (2 to 5). Every other state holds none, and its stored tickets are not the block's
 * (given back, or never taken): a release by a stale 8-bit ticket frees another block's
 * lock once the counter has gone round to it. A step that gives a lock back before it
 * fails has given it back in the same call, so no other taker can hold that ticket. */
static void release_held(MC_KV_AutControl_typ* p, uint8_t s) {
  ORV10AXIS_typ* ax = p->StoredAxis;
  if (!ax) return;
  if (s == 101 || s == 125 || s == 127 || s == 202 || s == 212 || s == 7) unlockMcObjParArray(ax, p->SlaveListTicket);
  if (s == 7 || s == 8) unlockCyclData(ax, p->CyclicTicket);
  McCoupleTransferReleaseIn(s, p->AutMaster, p->MasterListTicket, p->PosSendTicket, ax, p->SlaveListTicket,
                            p->PosReceiveTicket);
}

static int fail(Ctx* c, uint16_t number) {
  MC_KV_AutControl_typ* p = c->p;
  /* The release must come before State is overwritten, because the state is the only record of
     which locks are held. A block already in the error state holds none and is passed over. */
  if (p->State != MC_STATE_ERROR) release_held(p, p->State);
  p->ErrorNumber = number;
  p->ErrorInt = 1;
  p->BusyInt = 0;
  p->State = MC_STATE_ERROR;
  c->event = MC_EVENT_ERROR;
  return END;
}
/* An error found while the automat may run: reported after the halt of state 211. */
static int pending(MC_KV_AutControl_typ* p, uint16_t number) {
  /* The first error wins: a second one found during the halt does not replace the number that will
     be reported. */
  if (!p->PendingError) p->PendingError = number;
  /* Locks are not released on this path, unlike in fail, so a caller that still holds the list
     lock must give it back first; state 211 needs that lock for its own list. */
  p->State = 211;
  return CONT;
}

/* 0 passed; 1 with the call ended (not ready) or 2 with the error in *e. */
static int single(MC_KV_AutControl_typ* p, uint32_t flags, uint16_t* e) {
  CheckFunctSingleData d;
  memset(&d, 0, sizeof d);
  d.Axis = p->StoredAxis;
  /* LastAxis takes the present input, so the check sees an Axis input that was switched while the
     block is working on StoredAxis. */
  d.LastAxis = p->Axis;
  d.Flags = flags;
  if (!CheckFunctSingle(&d)) return 1;
  *e = d.ErrorID;
  return d.ErrorID ? 2 : 0;
}

static float halt_decel(const MC_KV_AutControl_typ* p) {
  /* limited in user units, then scaled to the drive; a deceleration that is not finite
   * or below 0 halts with the axis's limit (0 takes it) */
  return McDecelToDrive(p->StoredAxis, McMagnitudesOk(1, (double)p->Deceleration) ? 0.0f : p->Deceleration);
}
static void halt_entry(MC_KV_AutControl_typ* p, uint16_t* n) {
  McCoupleHaltEntry(p->StoredAxis, n, parid(sobj(p), MC_SLOT_HALT), halt_decel(p));
}
/* For entries that have no shadow: index selectors, commands, signal masks and the lock. The value
   travels in 32 bits, and len says how many bytes the parameter has. */
static void direct(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par_id, uint32_t v, uint8_t len) {
  enterNewParamValueToParListForce(ax, n, &v, NULL, len, par_id, 1);
}
static void forced(const ORV10AXIS_typ* ax, uint16_t* n, const void* v, void* shadow, uint8_t len, uint16_t par_id) {
  enterNewParamValueToParListForce(ax, n, v, shadow, len, par_id, 1);
}

/* The outcome of the list in flight, the list lock given back with it. */
static enum McListOutcome outcome(MC_KV_AutControl_typ* p) {
  const enum McListOutcome out = McCoupleListOutcome(p->StoredAxis);
  if (out != MC_LIST_PENDING) unlockMcObjParArray(p->StoredAxis, p->SlaveListTicket);
  return out;
}

/* ---- state 0 ---- */
static int idle(Ctx* c) {
  MC_KV_AutControl_typ* p = c->p;
  p->ActiveInt = p->BusyInt = p->DataInitInt = 0;
  p->PendingError = 0;
  if (!p->Enable) return END;
  /* Matches the lock value 0 that the start-up list writes. A ParLock of 1 already present at
     enabling therefore differs from it in state 200 and is sent as a change. */
  p->LastParLock = 0;
  /* With the latches at 0, a Start, Stop, Restart or InitData that is already high when the block
     is enabled counts as an edge once state 200 is reached. */
  p->StartLatch = p->StartPending = p->StopLatch = p->HaltPending = 0;
  p->RestartLatch = p->RestartPending = p->InitDataLatch = p->DownloadPending = 0;
  p->LockChangePending = 0;
  p->SetMask = p->ResetMask = 0;
  p->Command = 0;
  p->CyclicReady = 0;
  /* Without a master the channel check in active stays off until new data have been taken. */
  p->AutMaster = NULL;
  p->TicketKept = 0;
  uint16_t e = 0;
  /* StoredAxis is replaced only after the input has passed, so a bad Axis leaves the old value, or
     NULL on the first enabling; halt copes with NULL. */
  if (!axisValid(p->Axis, p->StoredAxis, &e)) return fail(c, e);
  p->StoredAxis = p->Axis;
  /* Unlike the command latches, the signals start from their present level: one that is high at
     enabling causes no set entry until it has fallen and risen again. The indexing requires
     Signal1 to Signal4 to stay adjacent and in this order in the type. */
  for (unsigned k = 0; k < 4; ++k) p->SignalMemory[k] = (&p->Signal1)[k];
  p->BusyInt = 1;
  p->State = 100;
  return CONT;
}

/* ---- states 100 and 101: the start-up list ---- */
static int startup(Ctx* c) {
  MC_KV_AutControl_typ* p = c->p;
  uint16_t e = 0;
  const int r = single(p, CHECK_AXIS_UNCHANGED | CHECK_INIT_DONE, &e);
  if (r == 1) return END;
  if (r == 2) return fail(c, e);
  ORV10AXIS_typ* ax = p->StoredAxis;
  MC_OBJ* o = sobj(p);
  /* In gear or synchronous cam the start-up list is left out and the block goes straight to the
     cyclic reads. command refuses lock and signal entries in the same two states. */
  if (coupled(o->plcState)) {
    p->State = 6;
    return CONT;
  }
  /* State stays 100 when the list is not free, so the next call repeats the whole step, checks
     included. */
  if (!McCoupleListOpen(ax, &p->SlaveListTicket)) return END;
  uint16_t n = 0;
  direct(ax, &n, parid(o, MC_SLOT_AUT_LOCK), 0, 1);
  /* 15 is binary 1111, one bit for each of the four signals, so all of them start reset. */
  direct(ax, &n, parid(o, MC_SLOT_AUT_RESET_SIGNAL), 15, 1);
  const uint16_t res = McParListHandOver(ax, n, 0, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE, FB);
  if (res == 0) {
    p->State = 101;
    /* Only the object lock is given back here. The list lock stays with the block through state
       101, and outcome returns it when the drive has answered. */
    unlockMcObj(ax);
  } else {
    McCoupleListDrop(ax, p->SlaveListTicket);
  }
  return END;
}

static int startup_outcome(Ctx* c) {
  MC_KV_AutControl_typ* p = c->p;
  uint16_t e = 0;
  const int r = single(p, CHECK_AXIS_UNCHANGED, &e);
  if (r == 1) return END;
  if (r == 2) {
    unlockMcObjParArray(p->StoredAxis, p->SlaveListTicket);
    return fail(c, e);
  }
  switch (outcome(p)) {
    case MC_LIST_PENDING: return END;
    case MC_LIST_ACCEPTED: p->State = 6; return CONT;
    case MC_LIST_ABORTED: return fail(c, ERR_ABORTED);
    default: return fail(c, ERR_DRIVE);
  }
}

/* ---- states 6 to 8: the cyclic reads ---- */
static int cyclic(Ctx* c) {
  MC_KV_AutControl_typ* p = c->p;
  uint16_t e = 0;
  const int chk = single(p, CHECK_AXIS_UNCHANGED, &e);
  if (chk == 1) return END;
  if (chk == 2) return fail(c, e);
  const MC_OBJ* o = sobj(p);
  /* CyclicReadInit works through states 6 to 8 over several calls but keeps nothing of its own
     here: the request is rebuilt from the block's fields each time, and its state and tickets are
     copied back afterwards. */
  MC_CYC_READ_REQ r;
  memset(&r, 0, sizeof r);
  r.axisInput = p->Axis;
  r.axis = p->StoredAxis;
  r.state = p->State;
  r.cycTicket = p->CyclicTicket;
  r.listTicket = p->SlaveListTicket;
  r.Enable = p->Enable;
  r.Busy = p->BusyInt;
  const unsigned slots[3] = {MC_SLOT_AUT_STATUS, MC_SLOT_AUT_ACTUAL_STATE, MC_SLOT_AUT_CAM_TYPE};
  uint16_t* offs[3] = {&p->StatusOffset, &p->StateIndexOffset, &p->CamTypeOffset};
  uint8_t* infos[3] = {&p->StatusInfo, &p->StateIndexInfo, &p->CamTypeInfo};
  for (unsigned k = 0; k < 3; ++k) {
    r.entry[k].ParID = parid(o, slots[k]);
    r.entry[k].size = 1;
    r.entry[k].pImgPos = (int16_t*)(void*)offs[k];
    r.entry[k].pArea = infos[k];
  }
  const uint16_t res = CyclicReadInit(&r, FB);
  /* The tickets are stored before the result is looked at, because fail releases the locks of
     states 7 and 8 by these fields. */
  p->CyclicTicket = r.cycTicket;
  p->SlaveListTicket = r.listTicket;
  /* State follows the request only within 6 to 8; for any other value the switch below decides
     where the block goes. */
  if (r.state >= 6 && r.state <= 8) p->State = r.state;
  switch (res) {
    case MC_CYC_DONE: p->CyclicReady = 1; p->State = 200; return CONT;
    case MC_CYC_ENABLE_LOW: p->State = 0; return CONT;
    case MC_CYC_ABORTED:
    case MC_CYC_ERROR: return fail(c, r.ErrorID ? r.ErrorID : ERR_ABORTED);
    default: return END;
  }
}

/* ---- state 200: active ---- */
static int take_data(Ctx* c) {
  MC_KV_AutControl_typ* p = c->p;
  /* Reported through state 211 like the other data errors, so a running automat is halted before
     the error appears. */
  if (p->DataAddress == 0) return pending(p, ERR_ADDRESS);
  /* The structure is copied whole because the lists are built from it over many calls. Changes the
     application makes at DataAddress after this point have no effect until the next InitData edge. */
  memcpy(&p->Data, (const void*)(uintptr_t)p->DataAddress, sizeof p->Data);
  CamAutomatCommon_typ* cm = &p->Data.Common;
  ORV10AXIS_typ* m = (ORV10AXIS_typ*)(uintptr_t)cm->Master;
  uint16_t e = 0;
  /* With a MasterParID the master position comes from a parameter, so the Master axis is optional:
     a missing or invalid one is replaced by the slave itself. Without a MasterParID the same input
     ends in an error on the next line. */
  if (cm->MasterParID != 0) m = (m && axisValid(m, p->AutMaster, &e)) ? m : p->StoredAxis;
  if (!axisValid(m, p->AutMaster, &e)) return pending(p, e ? e : ERR_AXIS);
  if (!axisValid(p->StoredAxis, p->StoredAxis, &e)) return pending(p, e);
  p->AutMaster = m;
  if (!axesLinkable(m, p->StoredAxis)) return pending(p, ERR_AXIS);
  /* a value that is not finite takes no floor: the list's check refuses it */
  if (cm->StartInterval < 1.0f) cm->StartInterval = 1.0f;
  if (cm->MaxMasterVelocity < 1.0f) cm->MaxMasterVelocity = 1.0f;
  p->DownloadPending = 1;
  p->State = 1;
  return CONT;
}

static int active(Ctx* c) {
  MC_KV_AutControl_typ* p = c->p;
  MC_OBJ* o = sobj(p);
  CheckFunctMultiData d;
  memset(&d, 0, sizeof d);
  d.Slave = p->StoredAxis;
  d.LastSlave = p->Axis;
  d.Master = p->AutMaster;
  d.LastMaster = p->AutMaster;
  d.Flags = CHECK_SLAVE_UNCHANGED;
  /* The channel is checked only when this block's common list has claimed the automat and the
     master is another axis. Before the first download, or with the slave as its own master, there
     is no send channel to check. */
  if (o->automatFbId == FB && p->AutMaster && p->AutMaster != p->StoredAxis) {
    d.Flags |= CHECK_CHANNEL_VALID;
    d.Channel = p->SendChannel;
  }
  p->BusyInt = p->ActiveInt = 1;
  if (!CheckFunctMulti(&d)) return END;
  if (d.ErrorID) return pending(p, d.ErrorID);
  /* Fails at once instead of going through state 211: in errorstop the axis is no longer in 2051,
     so there would be nothing left to halt. */
  if (p->Running && o->plcState == MC_CODE_ERRORSTOP) return fail(c, ERR_DRIVE);
  if (!p->Enable) {
    p->State = 211;
    return CONT;
  }
  /* the steps run in order within the call: a later one sees what an earlier one made
   * pending (a Stop and a Start in one call conflict), a conflict ends the call's steps */
  if (p->Stop && !p->StopLatch) {
    p->StopLatch = 1;
    if (p->StartPending || p->RestartPending || p->DownloadPending) return pending(p, ERR_MULTI);
    /* HaltPending stays set until the halt list has been handed over. It makes an InitData, Start
       or Restart edge in the same call end in ERR_MULTI. */
    p->HaltPending = 1;
    p->Command = CMD_HALT;
    p->State = 201;
  }
  if (p->InitData && !p->InitDataLatch) {
    p->InitDataLatch = 1;
    if (p->StartPending || p->RestartPending || p->HaltPending) return pending(p, ERR_MULTI);
    /* DataInitialized drops for the whole download and returns only when next_state has passed the
       last state. */
    p->DataInitInt = 0;
    take_data(c);
    /* take_data returns CONT in either case, so State tells the result: 1 for data taken, 211 for
       a pending error. */
    if (p->State != 1) return CONT;
  }
  /* Returns before Start and Restart are looked at and before their latches are set. With InitData
     and Start rising together, the download runs first, and a Start that is still high is carried
     out when state 200 comes back. */
  if (p->DownloadPending) {
    p->State = 1;
    return CONT;
  }
  if (p->Start && !p->StartLatch) {
    if (p->HaltPending || p->RestartPending || p->DownloadPending) return pending(p, ERR_MULTI);
    p->StartLatch = p->StartPending = 1;
    p->Command = CMD_START;
    p->State = 201;
  }
  if (p->Restart && !p->RestartLatch) {
    if (p->HaltPending || p->StartPending || p->DownloadPending) return pending(p, ERR_MULTI);
    if (!mc_real_axis(p->StoredAxis)) return fail(c, ERR_MOVE);
    p->RestartLatch = p->RestartPending = 1;
    p->Command = CMD_RESTART;
    p->State = 201;
  }
  /* The latches are cleared only in state 200 and only with the input low. A Start that falls and
     rises again while a list is under way keeps its latch and gives no second start. */
  if (!p->Stop) p->StopLatch = 0;
  if (!p->InitData) p->InitDataLatch = 0;
  if (!p->Start) p->StartLatch = 0;
  if (!p->Restart) p->RestartLatch = 0;
  /* The comparison is with the level last sent, not with the last call, so a change during another
     state is still found here if it persists. Signal1 and Signal3 rising while Signal2 falls gives
     SetMask 1 + 4 = 5 and ResetMask 2. */
  for (unsigned k = 0; k < 4; ++k) {
    const uint8_t in = (&p->Signal1)[k];
    if (in && !p->SignalMemory[k]) p->SetMask |= (uint8_t)(1u << k);
    if (!in && p->SignalMemory[k]) p->ResetMask |= (uint8_t)(1u << k);
  }
  if (p->SetMask || p->ResetMask) {
    for (unsigned k = 0; k < 4; ++k) p->SignalMemory[k] = (&p->Signal1)[k];
    /* State 201 may already be set by Stop, Start or Restart; the masks then travel in the same
       list as that command. */
    p->State = 201;
  }
  if (p->ParLock != p->LastParLock) {
    p->LastParLock = p->ParLock;
    p->LockChangePending = 1;
    p->State = 201;
  }
  return p->State == 200 ? END : CONT;
}

/* The entries 1180, 1181 and 1380 of a start from state 1795. */
static void enable_decelerations(MC_KV_AutControl_typ* p, uint16_t* n) {
  /* The order of the entries matters: the halt deceleration goes to 1180 and 1181 ahead of the 259
     for 1380, and the last two entries put the axis's own limits back, so the block's deceleration
     does not remain in force. */
  ORV10AXIS_typ* ax = p->StoredAxis;
  MC_OBJ* o = sobj(p);
  const float h = halt_decel(p);
  enterNewParamValueToParList(ax, n, &h, o->listShadows + MC_SH_TORQUE_DEC_POS, 4, 1180);
  enterNewParamValueToParList(ax, n, &h, o->listShadows + MC_SH_TORQUE_DEC_NEG, 4, 1181);
  direct(ax, n, 1380, 259, 2);
  const float dp = mc_f32(ax, NC_AX_LIMITS + 12u), dn = mc_f32(ax, NC_AX_LIMITS + 20u);
  enterNewParamValueToParListForce(ax, n, &dp, o->listShadows + MC_SH_TORQUE_DEC_POS, 4, 1180, 1);
  enterNewParamValueToParListForce(ax, n, &dn, o->listShadows + MC_SH_TORQUE_DEC_NEG, 4, 1181, 1);
}

static int admissible_start(uint16_t c) {
  /* 2051 is in the table, so an automat already running can be started again; 2049 is not, so a
     start out of a gear coupling ends in ERR_MOVE. */
  static const uint16_t ok[] = {512, 1536, 1537, 1538, 1792, 1793, 1795, 2051, 2053};
  for (unsigned i = 0; i < sizeof ok / sizeof ok[0]; ++i)
    if (ok[i] == c) return 1;
  return 0;
}

/* ---- states 201 and 202: the command list ---- */
static int command(Ctx* c) {
  MC_KV_AutControl_typ* p = c->p;
  /* Only a halt, start or restart needs the controller on and the axis homed. A list with nothing
     but lock or signal entries passes without either. */
  const int motion = p->Command != 0, start = p->Command == CMD_START || p->Command == CMD_RESTART;
  uint16_t e = 0;
  const int chk = single(p, CHECK_AXIS_UNCHANGED | (motion ? CHECK_CONTROLLER_ON | CHECK_HOMED : 0u), &e);
  if (chk == 1) return END;
  if (chk == 2) return pending(p, e);
  ORV10AXIS_typ* ax = p->StoredAxis;
  MC_OBJ* o = sobj(p);
  uint16_t code = o->plcState;
  /* Signal or lock entries for an automat at rest are not refused because of the axis state here;
     a start or a running automat is. */
  if (p->Running || start) {
    if (code == MC_CODE_ERRORSTOP) return fail(c, ERR_DRIVE);
    if (code == MC_CODE_STOPPING && start) return fail(c, ERR_ABORTED);
  }
  if (!McCoupleListOpen(ax, &p->SlaveListTicket)) return END;
  /* The state is read again because it may have changed before the object lock was obtained. The
     decisions below must rest on the value read under the lock. */
  code = o->plcState;
  uint16_t err = 0;
  if (p->Command == CMD_HALT && code != CODE_AUT) err = ERR_MOVE;
  if (p->Command == CMD_START && !admissible_start(code)) err = ERR_MOVE;
  /* A restart is admitted from standstill, or from another state when the cyclic status byte is
     exactly 1. */
  if (p->Command == CMD_RESTART && code != MC_CODE_STANDSTILL && cyc_byte(p, p->StatusOffset) != 1) err = ERR_MOVE;
  if (!err && (p->LockChangePending || p->SetMask || p->ResetMask) && coupled(code)) err = ERR_PLC;
  if (!err && start && !owner_ok(o->automatFbId)) err = ERR_NOT_INIT;
  if (err) {
    /* The list is dropped before fail is called, since release_held counts state 201 as holding no
       lock. */
    McCoupleListDrop(ax, p->SlaveListTicket);
    return fail(c, err);
  }
  uint16_t n = 0;
  /* The lock and signal entries come ahead of the command, so they precede a start in the same
     list. The two masks share no bit, because an input is either high or low when active fills
     them. */
  if (p->LockChangePending) direct(ax, &n, parid(o, MC_SLOT_AUT_LOCK), p->LastParLock, 1);
  if (p->ResetMask) direct(ax, &n, parid(o, MC_SLOT_AUT_RESET_SIGNAL), p->ResetMask, 1);
  if (p->SetMask) direct(ax, &n, parid(o, MC_SLOT_AUT_SET_SIGNAL), p->SetMask, 1);
  uint16_t mode = MC_LIST_MODE_PAR;
  if (p->Command == CMD_HALT) {
    halt_entry(p, &n);
  } else if (start) {
    mode = MC_LIST_MODE_MOVE;
    if (p->Command == CMD_START) {
      /* A start clears the phase and offset shifts first; a restart leaves them alone. If the
         reset cannot be entered yet, the list is dropped and state 201 tries again with
         StartPending still set. */
      if (ResetPhaseAndOffsetShift(ax, &n) != 0) {
        McCoupleListDrop(ax, p->SlaveListTicket);
        return END;
      }
      if (code == MC_CODE_CONT_TORQUE) enable_decelerations(p, &n);
    }
    direct(ax, &n, parid(o, MC_SLOT_AUT_COMMAND), p->Command == CMD_START ? 260u : 273u, 2);
  }
  const uint16_t r = McParListHandOver(ax, n, 0, mode, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, FB);
  if (r != 0) {
    McCoupleListDrop(ax, p->SlaveListTicket);
    return END;
  }
  /* The pending marks fall only after the hand-over has succeeded, so a refused list is built
     again complete. The signal masks are kept longer, until command_outcome. */
  p->LockChangePending = 0;
  if (p->Command == CMD_HALT) p->HaltPending = 0;
  if (start) {
    p->StartPending = p->RestartPending = 0;
    /* A stop or an error may have arrived while the list was handed over. Writing 2051 over it
       would hide it, so the state is read once more before it is replaced. */
    code = o->plcState;
    if (code == MC_CODE_STOPPING || code == MC_CODE_ERRORSTOP) {
      unlockMcObj(ax);
      unlockMcObjParArray(ax, p->SlaveListTicket);
      return fail(c, code == MC_CODE_STOPPING ? ERR_ABORTED : ERR_DRIVE);
    }
    /* State, owner and ticket change together while the object lock is still held. standstill
       later compares this ticket and count to see whether another command has taken the axis over
       in the meantime. */
    o->plcStateNext = CODE_AUT;
    o->plcState = CODE_AUT;
    o->activeFbId = FB;
    mc_set_cmd_fb(o, FB);
    p->AxisTicket = McDrawTicket(o, &p->AxisCount);
    o->activeTicket = p->AxisTicket;
    o->activeCount = p->AxisCount;
    p->TicketKept = 1;
  }
  unlockMcObj(ax);
  p->State = 202;
  return END;
}

static int command_outcome(Ctx* c) {
  MC_KV_AutControl_typ* p = c->p;
  uint16_t e = 0;
  const int chk = single(p, CHECK_AXIS_UNCHANGED, &e);
  if (chk == 1) return END;
  if (chk == 2) {
    /* pending releases nothing, so the list lock is given back here; otherwise state 211 could not
       open its own list. */
    unlockMcObjParArray(p->StoredAxis, p->SlaveListTicket);
    return pending(p, e);
  }
  const enum McListOutcome out = outcome(p);
  if (out == MC_LIST_PENDING) return END;
  /* The masks are spent whatever the answer was. Keeping them would send old edges again with the
     next list. */
  p->SetMask = p->ResetMask = 0;
  const int halt = p->Command == CMD_HALT;
  p->Command = 0;
  if (out == MC_LIST_ACCEPTED) {
    p->State = halt ? 213 : 200;
    return CONT;
  }
  if (out == MC_LIST_ABORTED) return fail(c, ERR_ABORTED);
  /* After a rejected halt the block waits for standstill in 213 instead of sending the halt again;
     after any other rejected list it halts through 211. Both ways end in reporting the error. */
  if (!p->PendingError) p->PendingError = ERR_DRIVE;
  p->State = halt ? 213 : 211;
  return CONT;
}

/* ---- states 211 to 213: halt and standstill ---- */
static int to_rest(Ctx* c) {
  MC_KV_AutControl_typ* p = c->p;
  /* The postponed error is reported only now, after the slave has come to rest or has turned out
     to need no halt. */
  if (p->PendingError) return fail(c, p->PendingError);
  /* Only a halt that ended in state 213 with Enable high returns to active, as after a Stop. The
     same applies if Enable went low and came back during the halt. */
  if (p->Enable && p->State == 213) {
    p->State = 200;
    return CONT;
  }
  p->Running = 0;
  p->State = 0;
  p->BusyInt = p->ActiveInt = 0;
  return END;
}

static int halt(Ctx* c) {
  MC_KV_AutControl_typ* p = c->p;
  p->BusyInt = 1;
  uint16_t e = 0;
  /* Reached without an axis when the first enabling failed on a bad Axis input. There is nothing
     to halt, so the block goes to its end state directly. */
  if (!p->StoredAxis || !axisValid(p->StoredAxis, p->StoredAxis, &e)) return to_rest(c);
  ORV10AXIS_typ* ax = p->StoredAxis;
  MC_OBJ* o = sobj(p);
  /* Only an axis in 2051 is under the automat; in any other state no halt is sent. A pending error
     is reported at once, otherwise the block returns to idle. */
  if (o->plcState != CODE_AUT) {
    p->State = 0;
    p->Running = 0;
    return p->PendingError ? fail(c, p->PendingError) : (p->BusyInt = p->ActiveInt = 0, END);
  }
  if (!McCoupleListOpen(ax, &p->SlaveListTicket)) return END;
  uint16_t n = 0;
  halt_entry(p, &n);
  const uint16_t r = McParListHandOver(ax, n, 0, MC_LIST_MODE_MOVE, MC_ENTRY_PLAIN, MC_ACTION_WRITE, FB);
  if (r == 0) {
    p->State = 212;
    unlockMcObj(ax);
  } else {
    McCoupleListDrop(ax, p->SlaveListTicket);
  }
  return END;
}

static int halt_outcome(Ctx* c) {
  MC_KV_AutControl_typ* p = c->p;
  switch (outcome(p)) {
    case MC_LIST_PENDING: return END;
    case MC_LIST_ACCEPTED: p->State = 213; return CONT;
    /* A refused halt still waits in 213 for the drive command to reach zero before the error is
       reported. */
    case MC_LIST_REJECTED:
      if (!p->PendingError) p->PendingError = ERR_DRIVE;
      p->State = 213;
      return CONT;
    default:
      if (p->PendingError) return fail(c, p->PendingError);
      p->State = 0;
      p->BusyInt = p->ActiveInt = 0;
      return END;
  }
}

/* The axis's active ticket and command count are still the block's. */
static int owns(const MC_KV_AutControl_typ* p, const MC_OBJ* o) {
  return o->activeTicket == p->AxisTicket && o->activeCount == p->AxisCount;
}

static int standstill(Ctx* c) {
  MC_KV_AutControl_typ* p = c->p;
  ORV10AXIS_typ* ax = p->StoredAxis;
  MC_OBJ* o = sobj(p);
  const int moving = mc_live_u16(ax, NC_AX_DRIVE_CMD) != 0;
  /* Waits while the drive still has a movement command, unless the block drew a ticket and the
     axis no longer carries it. The movement then belongs to another command and waiting for its
     end would be wrong. */
  if (moving && !(p->TicketKept && !owns(p, o))) return END;
  if (!lockMcObj(ax)) return END;
  /* Standstill is written only over the block's own 2051. Without a ticket of its own, as when the
     automat was already running at enabling, the state 2051 alone decides. */
  if (o->plcState == CODE_AUT && (!p->TicketKept || owns(p, o))) {
    o->activeFbId = 0;
    o->plcState = MC_CODE_STANDSTILL;
  }
  unlockMcObj(ax);
  p->TicketKept = 0;
  return to_rest(c);
}

/* ---- states 1 to 5: the download check and the master transfer ---- */
static int download_check(Ctx* c) {
  MC_KV_AutControl_typ* p = c->p;
  if (!lockMcObj(p->StoredAxis)) return END;
  /* 2051 passes, so new data can be loaded into a running automat. The lists then leave out what
     may not change during the run, such as the start mode and the events. */
  const int bad = coupled(sobj(p)->plcState);
  unlockMcObj(p->StoredAxis);
  if (bad) return fail(c, ERR_MOVE);
  p->DownloadPending = 0;
  p->State = 2;
  return CONT;
}

static int transfer(Ctx* c) {
  MC_KV_AutControl_typ* p = c->p;
  uint16_t e = 0;
  const int chk = single(p, CHECK_AXIS_UNCHANGED, &e);
  if (chk == 1) return END;
  if (chk == 2) return fail(c, e);
  /* MasterSendInit is carried through states 2 to 5 in the same way as the cyclic reads. The
     channel numbers are kept too: SendChannel for the check in active, ReceiveSlot for the
     master's parameter number in the common list. */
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
  r.Enable = p->Enable;
  r.Busy = p->BusyInt;
  const uint16_t res = MasterSendInit(&r, FB);
  p->SendChannel = r.sendIndex;
  p->ReceiveSlot = r.recvIndex;
  /* All four tickets are stored before the result is judged, so a failure in states 3 to 5 can
     release what the transfer still holds. */
  p->MasterListTicket = r.masterListTicket;
  p->SlaveListTicket = r.slaveListTicket;
  p->PosSendTicket = r.sendLockTicket;
  p->PosReceiveTicket = r.recvLockTicket;
  if (r.state >= 2 && r.state <= 5) p->State = r.state;
  switch (res) {
    case MC_MSI_DONE:
    case MC_MSI_SAME_CHANNEL: p->State = 124; return CONT;
    case MC_MSI_ERROR: return fail(c, r.ErrorID ? r.ErrorID : ERR_INPUT);
    default: return END;
  }
}

/* ---- states 124 to 128: the common list and one list per state ---- */
static int common_list(Ctx* c) {
  MC_KV_AutControl_typ* p = c->p;
  uint16_t e = 0;
  const int chk = single(p, CHECK_AXIS_UNCHANGED, &e);
  if (chk == 1) return END;
  if (chk == 2) return pending(p, e);
  const CamAutomatCommon_typ* cm = &p->Data.Common;
  /* Interval 0 has no entry in the list, so its start position is only checked. Intervals 1 to 4
     are sent below. */
  if (McAutIntervalStartCheck(cm->IntervalStartPosition[0])) return pending(p, ERR_INPUT);
  ORV10AXIS_typ* ax = p->StoredAxis;
  if (!McCoupleListOpen(ax, &p->SlaveListTicket)) return END;
  MC_OBJ* o = sobj(p);
  AutParCommon* sh = &o->automat.c;
  /* With a MasterParID there is no master axis to convert by, so the conversion rules get NULL in
     place of its object. */
  const MC_OBJ* mu = cm->MasterParID ? NULL : mc_obj_of(p->AutMaster);
  McCouplingMaster* link = mc_coupling_master(o);
  if (cm->MasterParID) {
    link->parId = cm->MasterParID;
    link->velocity = cm->MaxMasterVelocity;
  }
  uint16_t n = 0;
  const uint16_t mp = McAutMasterParId(p->AutMaster, ax, cm->MasterParID, p->ReceiveSlot);
  link->posParId = mp;
  forced(ax, &n, &mp, &sh->masterParId, 2, parid(o, MC_SLOT_AUT_MASTER));
  int32_t v = 0, rel[5] = {0}, dist = 0;
  uint32_t iv = 0;
  /* Bit 7 of StartMode selects StartPositionRaw and is not sent. A StartMode of 0x83 takes the raw
     position and writes 0x83 & 0x7F = 3 as the mode. */
  const int raw = (cm->StartMode & 0x80u) != 0;
  int bad = McAutRuleP(mu, cm->StartPosition, cm->StartPositionRaw, raw, mu ? mc_live_position(p->AutMaster) : 0, &v) ||
            McAutRuleI(mu, cm->StartInterval, &iv) || McAutRuleM(mu, cm->RelStartDistance, &dist);
  for (unsigned k = 1; k < 5 && !bad; ++k) bad = McAutRuleM(mu, cm->IntervalStartPosition[k], &rel[k]) != 0;
  bad = bad || !McFinite(McAutRuleV(mu, cm->MaxMasterVelocity));
  /* All converted values are tested before the first of them is entered, so one refused value
     drops the whole list and nothing of it reaches the drive. */
  if (bad) {
    McCoupleListDrop(ax, p->SlaveListTicket);
    return pending(p, ERR_INPUT);
  }
  forced(ax, &n, &v, &sh->startPosition, 4, parid(o, MC_SLOT_AUT_START_POS));
  forced(ax, &n, &iv, &sh->startInterval, 4, parid(o, MC_SLOT_AUT_START_INTERVAL));
  /* Each position follows the index it belongs to. All four use the same parameter number, so
     separating or reordering the pairs would write a position to the wrong interval. */
  for (unsigned k = 1; k < 5; ++k) {
    direct(ax, &n, parid(o, MC_SLOT_AUT_INTERVAL_INDEX), k, 1);
    forced(ax, &n, &rel[k], &sh->relStartPosition[k], 4, parid(o, MC_SLOT_AUT_INTERVAL_POS));
  }
  forced(ax, &n, &dist, &sh->relStartDistance, 4, parid(o, MC_SLOT_AUT_REL_START));
  const float vmax = McAutRuleV(mu, cm->MaxMasterVelocity);
  forced(ax, &n, &vmax, &sh->maxMasterSpeed, 4, parid(o, MC_SLOT_AUT_MAX_MASTER_SPEED));
  forced(ax, &n, &cm->StartState, &sh->startState, 1, parid(o, MC_SLOT_AUT_START_STATE));
  if (McAutAdditiveEntry(cm->AddMasterParID, sh->addMasterParId))
    forced(ax, &n, &cm->AddMasterParID, &sh->addMasterParId, 2, parid(o, MC_SLOT_AUT_ADD_MASTER));
  if (McAutAdditiveEntry(cm->AddSlaveParID, sh->addSlaveParId))
    forced(ax, &n, &cm->AddSlaveParID, &sh->addSlaveParId, 2, parid(o, MC_SLOT_AUT_ADD_SLAVE));
  forced(ax, &n, &cm->SlaveFactorParID, &sh->slaveFactorParId, 2, parid(o, MC_SLOT_AUT_SLAVE_FACTOR_PARID));
  /* Relies on the four event parameter slots following MC_SLOT_AUT_EVENT_PARID1 without a gap. */
  for (unsigned k = 0; k < 4; ++k)
    forced(ax, &n, &cm->EventParID[k], &sh->eventParId[k], 2, parid(o, MC_SLOT_AUT_EVENT_PARID1 + k));
  forced(ax, &n, &cm->SlaveLatchParID, &sh->slaveLatchParId, 2, parid(o, MC_SLOT_AUT_SLAVE_LATCH_PARID));
  const uint8_t mode = cm->StartMode & 0x7Fu;
  if (!p->Running) forced(ax, &n, &mode, &sh->startMode, 1, parid(o, MC_SLOT_AUT_START_MODE));
  const uint16_t r = McParListHandOver(ax, n, 0, MC_LIST_MODE_PAR, MC_ENTRY_SHADOWED, MC_ACTION_WRITE, FB);
  if (r != 0) {
    McCoupleListDrop(ax, p->SlaveListTicket);
    return END;
  }
  /* The master and the ownership are entered only after the list was handed over, still under the
     object lock. automatFbId then lets a Start pass owner_ok and turns on the channel check in
     active. */
  link->axis = p->AutMaster;
  o->automatFbId = FB;
  unlockMcObj(ax);
  p->State = 125;
  return END;
}

static int state_list(Ctx* c) {
  MC_KV_AutControl_typ* p = c->p;
  ORV10AXIS_typ* ax = p->StoredAxis;
  if (!McCoupleListOpen(ax, &p->SlaveListTicket)) return END;
  MC_OBJ* o = sobj(p);
  const unsigned s = p->DownloadState;
  const CamAutomatState_typ* st = &p->Data.State[s];
  AutParState* sh = &o->automat.state[s].s;
  /* The master's own object is used for conversion only if neither the common part nor this state
     names a master parameter. */
  const MC_OBJ* mu = (p->Data.Common.MasterParID || st->MasterParID) ? NULL : mc_obj_of(p->AutMaster);
  uint16_t n = 0;
  /* Must be the first entry: the ones after it carry no state number and apply to the state
     selected here. */
  direct(ax, &n, parid(o, MC_SLOT_AUT_STATE_INDEX), s, 1);
  /* State 0 has no cam, so its list holds just the index and, with the automat at rest, the
     events. */
  if (s != 0) {
    int32_t mc = 0, sc = 0, re = 0, lim[3] = {0};
    int bad = McAutRuleM(mu, st->MasterCompDistance, &mc) || McAutRuleM(o, st->SlaveCompDistance, &sc) ||
              McAutRuleM(mu, st->RelEntryDistance, &re);
    /* The limits are tested only if CompLimits is set, because only then are they sent. Unused
       fields may hold any value. */
    if (st->CompLimits)
      bad = bad || McAutRuleM(mu, st->MinMasterCompDistance, &lim[0]) ||
            McAutRuleM(o, st->MinSlaveCompDistance, &lim[1]) || McAutRuleM(o, st->MaxSlaveCompDistance, &lim[2]) ||
            McRealsFinite(5, (double)McAutRuleV(o, st->MinSlaveCompVelocity),
                          (double)McAutRuleV(o, st->MaxSlaveCompVelocity), (double)McAutRuleV(o, st->MaxSlaveCompAccel1),
                          (double)McAutRuleV(o, st->MaxSlaveCompAccel2), (double)st->SlaveCompJoltTime);
    if (bad) {
      McCoupleListDrop(ax, p->SlaveListTicket);
      return pending(p, ERR_INPUT);
    }
    if (!p->Running) forced(ax, &n, &st->MasterParID, &sh->masterParId, 2, parid(o, MC_SLOT_AUT_STATE_MASTER));
    forced(ax, &n, &st->CamIndex, &sh->camIndex, 2, parid(o, MC_SLOT_AUT_CAM_INDEX));
    forced(ax, &n, &st->MasterFactor, &sh->masterFactor, 4, parid(o, MC_SLOT_AUT_MASTER_FACTOR));
    forced(ax, &n, &st->SlaveFactor, &sh->slaveFactor, 4, parid(o, MC_SLOT_AUT_SLAVE_FACTOR));
    if (!p->Running) forced(ax, &n, &st->CompMode, &sh->compMode, 1, parid(o, MC_SLOT_AUT_COMP_MODE));
    forced(ax, &n, &mc, &sh->masterCompDistance, 4, parid(o, MC_SLOT_AUT_MASTER_COMP));
    forced(ax, &n, &sc, &sh->slaveCompDistance, 4, parid(o, MC_SLOT_AUT_SLAVE_COMP));
    /* A RepeatCountInit of 0 is left out of the list, while RepeatCount is sent even when it is 0. */
    if (st->RepeatCountInit)
      forced(ax, &n, &st->RepeatCountInit, &sh->repeatCountInit, 2, parid(o, MC_SLOT_AUT_REPEAT_INIT));
    forced(ax, &n, &st->RepeatCount, &sh->repeatCount, 2, parid(o, MC_SLOT_AUT_REPEAT));
    forced(ax, &n, &re, &sh->relEntryDistance, 4, parid(o, MC_SLOT_AUT_REL_ENTRY));
    if (st->CompLimits) {
      const float f[4] = {McAutRuleV(o, st->MinSlaveCompVelocity), McAutRuleV(o, st->MaxSlaveCompVelocity),
                          McAutRuleV(o, st->MaxSlaveCompAccel1), McAutRuleV(o, st->MaxSlaveCompAccel2)};
      forced(ax, &n, &lim[0], &sh->minMasterCompDistance, 4, parid(o, MC_SLOT_AUT_MIN_MASTER_COMP));
      forced(ax, &n, &lim[1], &sh->minSlaveCompDistance, 4, parid(o, MC_SLOT_AUT_MIN_SLAVE_COMP));
      forced(ax, &n, &lim[2], &sh->maxSlaveCompDistance, 4, parid(o, MC_SLOT_AUT_MAX_SLAVE_COMP));
      forced(ax, &n, &f[0], &sh->minSlaveCompSpeed, 4, parid(o, MC_SLOT_AUT_MIN_SLAVE_SPEED));
      forced(ax, &n, &f[1], &sh->maxSlaveCompSpeed, 4, parid(o, MC_SLOT_AUT_MAX_SLAVE_SPEED));
      forced(ax, &n, &f[2], &sh->maxSlaveCompAccel1, 4, parid(o, MC_SLOT_AUT_ACCEL1));
      forced(ax, &n, &f[3], &sh->maxSlaveCompAccel2, 4, parid(o, MC_SLOT_AUT_ACCEL2));
      forced(ax, &n, &st->SlaveCompJoltTime, sh->joltTime, 4, parid(o, MC_SLOT_AUT_JOLT));
    }
  }
  /* next_state passes over skipped states before they get here, but state 0 comes straight from
     the common list. The Skip test therefore decides only for state 0. */
  if (!p->Running && !st->Skip) {
    for (unsigned e = 0; e < 5; ++e) {
      const CamAutomatEvent_typ* ev = &st->Event[e];
      AutParEvent* es = &sh->event[e];
      /* The index selects the event for the entries that follow. An event of Type 0 sends just its
         index and the type, so its other fields are ignored. */
      direct(ax, &n, parid(o, MC_SLOT_AUT_EVENT_INDEX), e, 1);
      forced(ax, &n, &ev->Type, &es->type, 1, parid(o, MC_SLOT_AUT_EVENT_TYPE));
      if (ev->Type) {
        forced(ax, &n, &ev->Attribute, &es->attribute, 1, parid(o, MC_SLOT_AUT_EVENT_ATTR));
        forced(ax, &n, &ev->Action, &es->action, 4, parid(o, MC_SLOT_AUT_EVENT_ACTION));
        forced(ax, &n, &ev->NextState, &es->nextState, 1, parid(o, MC_SLOT_AUT_NEXT_STATE));
      }
    }
  }
  const uint16_t r = McParListHandOver(ax, n, 0, MC_LIST_MODE_PAR, MC_ENTRY_SHADOWED, MC_ACTION_WRITE, FB);
  if (r != 0) {
    McCoupleListDrop(ax, p->SlaveListTicket);
    return END;
  }
  mc_coupling_master(o)->axis = p->AutMaster;
  unlockMcObj(ax);
  p->State = 127;
  return END;
}

static int data_outcome(Ctx* c) {
  MC_KV_AutControl_typ* p = c->p;
  switch (outcome(p)) {
    case MC_LIST_PENDING: return END;
    case MC_LIST_ACCEPTED:
      /* The common list leads to state 0 unconditionally, whatever its CamIndex; the states after
         it are selected by next_state. */
      if (p->State == 125) {
        p->DownloadState = 0;
        p->State = 126;
      } else {
        p->State = 128;
      }
      return CONT;
    case MC_LIST_ABORTED: return fail(c, ERR_ABORTED);
    default: return pending(p, ERR_INPUT);
  }
}

static int next_state(Ctx* c) {
  MC_KV_AutControl_typ* p = c->p;
  /* Counts up first, since state 0 has already been sent. If state 3 has CamIndex 0, DownloadState
     stays at 3 with the block in 128, and the next call goes on with 4. */
  if (++p->DownloadState >= MC_AUT_STATES) {
    p->DataInitInt = 1;
    p->State = 200;
    return CONT;
  }
  const CamAutomatState_typ* st = &p->Data.State[p->DownloadState];
  if (st->CamIndex == 0 || st->Skip) return END;  /* one passed-over state per call */
  p->State = 126;
  return CONT;
}

/* ---- state 255 ---- */
static int error_state(Ctx* c) {
  MC_KV_AutControl_typ* p = c->p;
  p->BusyInt = 0;
  p->ErrorInt = 1;
  if (p->ErrorNumber == 0) p->ErrorNumber = p->PendingError;
  if (!p->Enable) {
    /* Both numbers are cleared before state 211 is entered, because to_rest and halt would
       otherwise report the old error again. The detour through 211 halts an automat that is still
       in 2051 after a direct fail. */
    p->ErrorNumber = p->PendingError = 0;
    p->ErrorInt = 0;
    p->State = 211;
    return CONT;
  }
  return END;
}

/* Each call refreshes the cyclic values, lets the state steps run until one returns END, and sets
   the outputs last from the internal copies. Because the outputs are written in one place, a step
   has only to change the internal fields and State. */
void MC_KV_AutControl(MC_KV_AutControl_typ* p) {
  if (!p) return;
  /* The call is skipped only when State is idle and all outputs have already been withdrawn, so
     the call that ends the work still clears them. */
  if (!p->Enable && !p->Active && !p->Busy && !p->Error && !p->DataInitialized && !p->Running && p->State == 0)
    return;
  Ctx c = {p, 0};
  if (p->StoredAxis && p->State != 0) {
    uint8_t busy = p->BusyInt;
    /* checkNWStatus can itself put State to error. The locks belong to the state before that, so
       it is remembered for the release. */
    const uint8_t from = p->State;
    checkNWStatus(p->StoredAxis, NULL, &busy, &p->ErrorInt, &p->ErrorNumber, &p->State, &busy);
    if (from != MC_STATE_ERROR && p->State == MC_STATE_ERROR) release_held(p, from);
    if (p->State == MC_STATE_ERROR && p->ErrorNumber == 29265u && !busy) c.event = MC_EVENT_ERROR;
  }
  /* Taken once per call, so all steps in it judge by the same value. Status values above 2 count
     as running; before the cyclic reads are set up the result is 0. */
  p->Running = p->CyclicReady && p->StoredAxis ? cyc_byte(p, p->StatusOffset) > 2 : 0;
  /* When the block is neither active nor sees the automat running, the two outputs keep their last
     values. */
  if ((p->Active || p->Running) && p->CyclicReady) {
    p->ActualStateIndex = cyc_byte(p, p->StateIndexOffset);
    p->ActualCamType = cyc_byte(p, p->CamTypeOffset);
  }
  /* Bounds the steps of one call to 64. If the limit were reached, the next call would simply
     continue from the stored State. */
  for (int guard = 0; guard < 64; ++guard) {
    int r;
    switch (p->State) {
      case 0: r = idle(&c); break;
      case 100: r = startup(&c); break;
      case 101: r = startup_outcome(&c); break;
      case 6:
      case 7:
      case 8: r = cyclic(&c); break;
      case 200: r = active(&c); break;
      case 201: r = command(&c); break;
      case 202: r = command_outcome(&c); break;
      case 211: r = halt(&c); break;
      case 212: r = halt_outcome(&c); break;
      case 213: r = standstill(&c); break;
      case 1: r = download_check(&c); break;
      case 2:
      case 3:
      case 4:
      case 5: r = transfer(&c); break;
      case 124: r = common_list(&c); break;
      case 125:
      case 127: r = data_outcome(&c); break;
      case 126: r = state_list(&c); break;
      case 128: r = next_state(&c); break;
      case MC_STATE_ERROR: r = error_state(&c); break;
      default: r = fail(&c, ERR_INPUT); break;
    }
    if (r == END) break;
  }
  /* Also covers an error state that was entered without fail, as through checkNWStatus. */
  if (p->State == MC_STATE_ERROR) {
    p->ErrorInt = 1;
    if (p->ErrorNumber == 0) p->ErrorNumber = p->PendingError;
  }
  if (c.event) {
    uint16_t e = 0;
    /* The axis is checked again because the event may report that very axis as invalid; the trace
       entry is then written without one. */
    ORV10AXIS_typ* ax = (p->StoredAxis && axisValid(p->StoredAxis, NULL, &e)) ? p->StoredAxis : NULL;
    /* The block number fills the upper 16 bits and the event the lower ones: 3 << 16 gives 0x30000
       plus the event. */
    writeNetTraceInfo((uint32_t)FB << 16 | c.event, ax, p->ErrorNumber);
  }
  p->Error = p->ErrorInt;
  p->ErrorID = p->ErrorInt ? p->ErrorNumber : 0;
  p->Busy = p->BusyInt;
  /* Active falls in the same call as Enable, while Busy stays on until the halt has finished. */
  p->Active = p->Enable && p->ActiveInt && !p->ErrorInt;
  p->DataInitialized = p->DataInitInt && p->Enable && !p->ErrorInt;
  /* Clears the internal mark as well, so enabling again during the halt does not bring
     DataInitialized back without a new download. */
  if (!p->DataInitialized) p->DataInitInt = p->DataInitInt && p->Enable && !p->ErrorInt;
}

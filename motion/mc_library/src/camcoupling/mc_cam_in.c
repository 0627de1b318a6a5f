/* The cam-in block MC_CamIn (FB 23). On a rising Execute it claims the slave, sets up
 * the master position transfer and the cyclic reads of the automat's actual state, cam
 * data index and cam offset, moves the slave to the start of the cam (start modes 0 and
 * 1), reads the master value where a master ParID names it, and sends the slave drive's
 * automat configuration as one list (only changed values, by the automat image's
 * shadows); then it follows the automat through the cyclic reads: InSync once the
 * automat runs the commanded cam, EndOfProfile for one call at every end of a cam cycle.
 * The coupling outlives Execute; it ends when another block takes the slave, when a
 * non-periodic cam has run out, or on an error (a coupled slave is stopped first).
 *
 * States: 0 start, 1 claim, 2-5 master transfer, 6-8 cyclic reads, 10/20/30 start move,
 * 40/50/60 master value, 70 automat configuration, 90 cam change while coupled, 100 its
 * outcome, 110 automat started, 120 wait for sync, 130 in sync, 150 periodic coupling,
 * 160 ended or aborted, 200-202 stop after an error, 255 error. */
#include "mc_cam_in.h"
#include "mc_list_shadows.h"
#include <string.h>
#include "mc_aut_data.h"
#include "mc_axis_fields.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_couple_frame.h"
#include "mc_coupling.h"
#include "mc_cycinit.h"
#include "mc_cycdata.h"
#include "mc_locks.h"
#include "mc_owner.h"
#include "mc_master_send.h"
#include "mc_tables.h"
#include "mc_validate.h"
#include "orv10/mc/mc_camcoupling.h"
#include "orv10/mc/mc_errors.h"

#define FB 23u
#define ERR_AXIS       29200u
#define ERR_STATE      29207u
#define ERR_INPUT      29217u
#define ERR_DRIVE      29226u
#define ERR_SYNC       29229u
#define ERR_STOP       29230u
#define ERR_CAM_TABLE  29250u

enum { CONT = 0, END = 1 };

typedef struct Ctx {
  MC_CamIn_typ* p;
  uint16_t event;
  uint8_t locked;  /* the slave's record lock is held by the running handler */
} Ctx;

int lockCamInSync(uint8_t* l) {
  if (*l != 0) return 0;
  *l = 1;
  return 1;
}
int unlockCamInSync(uint8_t* l) {
  if (*l == 0) return 0;
  --*l;
  return 1;
}

uint16_t McCamInStart(const MC_OBJ* m, int32_t master_pos, uint8_t mode, int32_t off, int32_t start_value,
                      int32_t* s, uint32_t* interval) {
  const int periodic = m && m->period > 0;
  int64_t v;
  *interval = periodic ? (uint32_t)m->period : 1u;
  if (mode == 0) {
    if (!periodic) {
      *s = off;
      return 0;
    }
    v = (int64_t)m->periodBase + off;
    if (v < INT32_MIN || v > INT32_MAX) return ERR_INPUT;
    return McPeriodStepUp((int32_t)v, master_pos, m->period, 1, s);
  }
  if (mode == 1) v = m ? (int64_t)m->periodBase + m->periodPos + off : (int64_t)start_value + off;
  else v = off;
  if (v < INT32_MIN || v > INT32_MAX) return ERR_INPUT;
  *s = (int32_t)v;
  return 0;
}

/* ---- small helpers ---- */
static MC_OBJ* sobj(const MC_CamIn_typ* p) { return mc_obj_of(p->StoredSlave); }
static MC_OBJ* mobj(const MC_CamIn_typ* p) { return mc_obj_of(p->StoredMaster); }
static uint16_t parid(const MC_OBJ* o, unsigned slot) { return McAutParId(o, slot); }
static int16_t move_kind(const ORV10AXIS_typ* ax) { return (int16_t)mc_live_u16(ax, NC_AX_DRIVE_CMD); }

/* The cyclic values at their places in the slave channel's read image (each read whole). */
static uint8_t value1(const MC_CamIn_typ* p) { return mc_cyc_image_u8(sobj(p)->pMcMod, (int16_t)p->StateIndexOffset); }
static uint16_t value2(const MC_CamIn_typ* p) { return mc_cyc_image_u16(sobj(p)->pMcMod, (int16_t)p->CamIndexOffset); }
static int32_t value3(const MC_CamIn_typ* p) { return mc_cyc_image_i32(sobj(p)->pMcMod, (int16_t)p->CamOffsetOffset); }

/* A command that fails while the slave still runs under its ticket (a start or a cam
 * change refused while coupled, or the configuration's outcome) leaves the state code to
 * the cycle hook's correction: 2050 goes back to StandStill once the drive stands. The
 * caller holds the slave's record lock. */
static void mark_state_correction(const MC_CamIn_typ* p, MC_OBJ* o) {
  if (o->activeTicket == p->CommandTicket && o->activeCount == p->CommandCount) o->updateErrorPending = 1;
}

/* The locks that state `s` holds between calls, given back by the block's tickets: the
 * slave's list while a list of the block travels (ListHeld; 201, the halt's; 7, the
 * cyclic read's, with its cyclic-data lock, which 8 holds alone), the master's list
 * while its ParID is read (60), the master transfer's by its state (2 to 5). Every
 * other state holds none, and its stored tickets are not the block's (given back, or
 * never taken): a release by a stale 8-bit ticket frees another block's lock once the
 * counter has gone round to it. A step that gives a lock back before it fails has given
 * it back in the same call, so no other taker can hold that ticket. */
static void release_held(MC_CamIn_typ* p, uint8_t s) {
  uint16_t e;
  ORV10AXIS_typ* sl = p->StoredSlave;
  ORV10AXIS_typ* m = p->StoredMaster && axisValid(p->StoredMaster, p->StoredMaster, &e) ? p->StoredMaster : NULL;
  if (sl && (p->ListHeld || s == 201 || s == 7)) unlockMcObjParArray(sl, p->SlaveListTicket);
  p->ListHeld = 0;
  if (sl && (s == 7 || s == 8)) unlockCyclData(sl, p->CyclicTicket);
  if (m && s == 60) unlockMcObjParArray(m, p->MasterListTicket);
  McCoupleTransferReleaseIn(s, m, p->MasterListTicket, p->PosSendTicket, sl, p->SlaveListTicket, p->PosReceiveTicket);
}

static int fail(Ctx* c, uint16_t number) {
  MC_CamIn_typ* p = c->p;
  const uint8_t from = p->State;
  if (from != MC_STATE_ERROR) release_held(p, from);
  /* from 100 the outcome's handler marks it under the lock it holds; elsewhere the lock
   * is taken here (busy: the flag is left to the owner's own outcome) */
  if ((from == 0 || from == 90 || (from == 100 && !c->locked)) && p->StoredSlave && lockMcObj(p->StoredSlave)) {
    mark_state_correction(p, sobj(p));
    unlockMcObj(p->StoredSlave);
  }
  p->ErrorNumber = number;
  p->ErrorLatch = 1;
  p->Busy = 0;
  p->State = MC_STATE_ERROR;
  c->event = MC_EVENT_ERROR;
  return END;
}

static int aborted(Ctx* c) {
  MC_CamIn_typ* p = c->p;
  p->AbortedLatch = p->CommandAborted = 1;
  p->Busy = p->InSync = p->InSyncLatch = 0;
  p->State = 160;
  c->event = MC_EVENT_ABORTED;
  return END;
}

/* Step 5: 0 passed; 1 with the call ended (not finished, or the error handled). */
static int pair_check(Ctx* c, uint32_t flags) {
  MC_CamIn_typ* p = c->p;
  CheckFunctMultiData d;
  memset(&d, 0, sizeof d);
  d.Slave = p->StoredSlave;
  d.LastSlave = p->Slave;
  d.Master = p->StoredMaster;
  d.LastMaster = p->Master;
  d.MasterParID = p->StoredMasterParID;
  d.LastMasterParID = p->MasterParID;
  d.Flags = flags;
  d.Channel = p->SendChannel;
  if (!CheckFunctMulti(&d)) return 1;
  if (d.ErrorID == 0) return 0;
  if (p->State >= 110 && p->State <= 150) {
    p->SavedErrorNumber = d.ErrorID;
    p->State = MC_STOP_COUPLING_SEND;
    return 1;
  }
  fail(c, d.ErrorID);
  return 1;
}

/* Step 3: a new edge goes to state 0 (the list lock held for a list in flight given back). */
static int new_edge(Ctx* c) {
  MC_CamIn_typ* p = c->p;
  if (!McCoupleNewEdge(p->EdgeLatch, p->Execute, p->StoredSlave, &p->SlaveListTicket, &p->ListHeld)) return 0;
  if (p->State == 60 && p->StoredMaster) unlockMcObjParArray(p->StoredMaster, p->MasterListTicket);
  p->State = MC_STATE_IDLE;
  return 1;
}

/* Step 8 before the coupling's list was accepted: still the commanded block; afterwards
 * still the active one. Both under the slave's record lock. */
static int still_commanded(const MC_CamIn_typ* p) {
  const MC_OBJ* o = sobj(p);
  return o->cmdFbId == FB && McDrawnLast(o, p->CommandTicket, p->CommandCount);
}
static int still_active(const MC_CamIn_typ* p) {
  const MC_OBJ* o = sobj(p);
  return McOwns(o, FB, p->CommandTicket, p->CommandCount);
}

/* The end-of-profile test; the caller holds the slave's record lock. */
static void end_of_profile(MC_CamIn_typ* p) {
  const int32_t v3 = value3(p);
  if (v3 != p->LastCamOffset && !p->AbortedLatch && sobj(p)->plcState == MC_CODE_SYNC_CAM && still_active(p)) {
    p->EndOfProfile = p->EndOfProfileLatch = 1;
    p->LastCamOffset = v3;
    unlockCamInSync(&p->InSyncLock);
  } else if (!p->EndOfProfile) {  /* an end seen earlier in this call stays reported */
    p->EndOfProfileLatch = 0;
  }
}

/* ---- state 0 ---- */
static int start(Ctx* c) {
  MC_CamIn_typ* p = c->p;
  if (!p->Execute) return END;
  p->AbortedLatch = p->ErrorLatch = 0;
  p->ErrorNumber = 0;
  p->EndOfProfileLatch = 0;
  p->EdgeLatch = 1;
  uint16_t e = 0;
  if (!axisValid(p->Slave, p->StoredSlave, &e)) return fail(c, e);
  p->StoredSlave = p->Slave;
  MC_OBJ* so = sobj(p);
  if (p->MasterParID) {
    if (p->Master && axisValid(p->Master, p->StoredMaster, &e)) p->StoredMaster = p->Master;
    else if (p->Master) return fail(c, ERR_AXIS);
    else p->StoredMaster = p->Slave;
    if (McAutRuleM(NULL, p->MasterOffset, &p->MasterOffsetRaw)) return fail(c, ERR_INPUT);
    if (!(p->MasterScaling >= 1.0f)) return fail(c, ERR_INPUT);
  } else {
    if (!axisValid(p->Master, p->StoredMaster, &e)) return fail(c, e);
    p->StoredMaster = p->Master;
    if (McAutRuleM(mobj(p), p->MasterOffset, &p->MasterOffsetRaw)) return fail(c, ERR_INPUT);
    if (!(p->MasterScaling >= mobj(p)->invFactor)) return fail(c, ERR_INPUT);
  }
  if (!axesLinkable(p->StoredMaster, p->StoredSlave)) return fail(c, ERR_AXIS);
  const uint8_t id = p->CamTableID;
  if (!((id >= 1 && id <= 14) || id == 254 || id == 255)) return fail(c, ERR_CAM_TABLE);
  if (p->StartMode != 0 && p->StartMode != 1 && p->StartMode != 7) return fail(c, ERR_INPUT);
  /* the cam's Periodic flag from its cam-table entry, copied under the channel's
   * cam-table lock (busy while a download changes the table: next call) */
  MC_CAM_TABLE_ENTRY entry;
  memset(&entry, 0, sizeof entry);
  if (id <= 14 && !McCamEntryCopy(p->StoredSlave, id, &entry)) return END;
  /* the slave's coupling as it stands, read under its record lock (busy: next call) */
  if (!lockMcObj(p->StoredSlave)) return END;
  McCouplingMaster* cm = mc_coupling_master(so);
  uint8_t next = 1;
  const uint16_t code = so->plcState;
  if (so->activeFbId == FB && code == MC_CODE_SYNC_CAM) {
    next = (cm->axis == p->StoredMaster && move_kind(p->StoredSlave) != 0 && p->StoredMasterParID == p->MasterParID)
               ? 90
               : 0;
  } else if (code == MC_CODE_SYNC_CAM) {
    next = 0;
  }
  if (next) {
    cm->parId = p->MasterParID;
    cm->velocity = p->MasterParID ? 0.5f : 0.0f;
  }
  unlockMcObj(p->StoredSlave);
  if (next != 1 && next != 90) return fail(c, ERR_STATE);
  int32_t mf = 0;
  if (McAutRuleM(so, p->SlaveOffset, &p->SlaveOffsetRaw)) return fail(c, ERR_INPUT);
  const float m = p->MasterScaling + 0.5f;
  if (!(m < 2147483648.0f)) return fail(c, ERR_INPUT);
  mf = (int32_t)m;
  if (McAutRuleM(NULL, p->SlaveScaling, &p->SlaveFactor)) return fail(c, ERR_INPUT);
  p->MasterFactor = mf;
  p->StoredStartMode = p->StartMode;
  p->StoredMasterParID = p->MasterParID;
  p->MasterStartValue = 0;
  if (id == 255 || id == 254) {
    p->Periodic = id == 255;
    p->CamIndex = -1;
  } else {
    p->CamIndex = (int16_t)id;
    p->Periodic = entry.periodic != 0;
  }
  p->State = next;
  return CONT;
}

/* ---- state 1: claim ---- */
static int claim(Ctx* c) {
  MC_CamIn_typ* p = c->p;
  if (!lockMcObj(p->StoredSlave)) return END;
  MC_OBJ* o = sobj(p);
  if (!McCamInAdmissible(o->plcState)) {
    unlockMcObj(p->StoredSlave);
    return fail(c, ERR_STATE);
  }
  o->plcStateNext = MC_CODE_SYNC_PENDING;
  mc_set_cmd_fb(o, FB);
  p->CommandTicket = McDrawTicket(o, &p->CommandCount);
  unlockMcObj(p->StoredSlave);
  p->State = 2;
  return CONT;
}

/* ---- states 2-5: master transfer ---- */
static int transfer(Ctx* c) {
  MC_CamIn_typ* p = c->p;
  p->Busy = 1;
  if (pair_check(c, MC_CHECK_INIT)) return END;
  MC_MASTER_SEND_REQ r;
  memset(&r, 0, sizeof r);
  r.master = p->StoredMaster;
  r.slave = p->StoredSlave;
  r.masterParID = p->StoredMasterParID;
  r.sendIndex = p->SendChannel;
  r.recvIndex = p->ReceiveSlot;
  r.state = p->State;
  r.cmdTicket = p->CommandTicket;
  r.cmdCount = p->CommandCount;
  r.masterListTicket = p->MasterListTicket;
  r.slaveListTicket = p->SlaveListTicket;
  r.sendLockTicket = p->PosSendTicket;
  r.recvLockTicket = p->PosReceiveTicket;
  r.Execute = p->Execute;
  r.Busy = p->Busy;
  r.ExecuteLatch = p->EdgeLatch;
  r.commandCheck = 1;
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
    case MC_MSI_SAME_CHANNEL: p->State = 6; return CONT;
    case MC_MSI_ABORTED: return aborted(c);
    case MC_MSI_ERROR: return fail(c, r.ErrorID ? r.ErrorID : ERR_INPUT);
    default: return END;
  }
}

/* ---- states 6-8: cyclic reads ---- */
static int cyclic(Ctx* c) {
  MC_CamIn_typ* p = c->p;
  p->Busy = 1;
  if (pair_check(c, MC_CHECK_UNCHANGED)) return END;
  const MC_OBJ* o = sobj(p);
  if (p->State == 8) {
    /* waiting for the read areas' rotation: a block that took the slave meanwhile ends
     * the command here (the engine checks only before its list) */
    if (!lockMcObj(p->StoredSlave)) return END;
    const int taken = !still_commanded(p);
    unlockMcObj(p->StoredSlave);
    if (taken) {
      unlockCyclData(p->StoredSlave, p->CyclicTicket);
      return aborted(c);
    }
  }
  MC_CYC_READ_REQ r;
  memset(&r, 0, sizeof r);
  r.axisInput = p->Slave;
  r.axis = p->StoredSlave;
  r.state = p->State;
  r.cmdTicket = p->CommandTicket;
  r.cmdCount = p->CommandCount;
  r.cycTicket = p->CyclicTicket;
  r.listTicket = p->SlaveListTicket;
  r.Execute = p->Execute;
  r.ExecuteLatch = p->EdgeLatch;
  r.Busy = p->Busy;
  r.movementList = 1;
  r.entry[0].ParID = parid(o, MC_SLOT_AUT_ACTUAL_STATE);
  r.entry[0].size = 1;
  r.entry[0].pImgPos = (int16_t*)(void*)&p->StateIndexOffset;
  r.entry[0].pArea = &p->StateIndexInfo;
  r.entry[1].ParID = parid(o, MC_SLOT_AUT_ACTUAL_CAM);
  r.entry[1].size = 2;
  r.entry[1].pImgPos = (int16_t*)(void*)&p->CamIndexOffset;
  r.entry[1].pArea = &p->CamIndexInfo;
  r.entry[2].ParID = parid(o, MC_SLOT_AUT_CAM_OFFSET);
  r.entry[2].size = 4;
  r.entry[2].pImgPos = (int16_t*)(void*)&p->CamOffsetOffset;
  r.entry[2].pArea = &p->CamOffsetInfo;
  const uint16_t res = CyclicReadInit(&r, FB);
  p->CyclicTicket = r.cycTicket;
  p->SlaveListTicket = r.listTicket;
  if (r.state >= 6 && r.state <= 8) p->State = r.state;
  switch (res) {
    case MC_CYC_RESTART: p->State = 0; return CONT;
    case MC_CYC_ABORTED: return aborted(c);
    case MC_CYC_ERROR: return fail(c, r.ErrorID ? r.ErrorID : ERR_STOP);
    case MC_CYC_DONE: p->State = p->StoredStartMode == 7 ? 40 : 10; return CONT;
    default: return END;
  }
}

/* The entries 1180, 1181 (decelerations at enabling, from the real-axis limits) and
 * 1380 = 259 of a slave in state 1795. */
static void enable_decelerations(MC_CamIn_typ* p, uint16_t* n) {
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  const float dp = mc_f32(ax, NC_AX_LIMITS + 12u), dn = mc_f32(ax, NC_AX_LIMITS + 20u);
  enterNewParamValueToParList(ax, n, &dp, o->listShadows + MC_SH_TORQUE_DEC_POS, 4, 1180);
  enterNewParamValueToParList(ax, n, &dn, o->listShadows + MC_SH_TORQUE_DEC_NEG, 4, 1181);
  const uint16_t mode = 259;
  enterNewParamValueToParListForce(ax, n, &mode, NULL, 2, 1380, 1);
}

/* States 10 and 70 while the slave's list is not free: a slave in ErrorStop or taken by
 * another block ends the command without waiting for the list. */
static int wait_for_list(Ctx* c) {
  MC_CamIn_typ* p = c->p;
  if (!lockMcObj(p->StoredSlave)) return END;
  const int errorstop = sobj(p)->plcState == MC_CODE_ERRORSTOP, taken = !still_commanded(p);
  unlockMcObj(p->StoredSlave);
  if (errorstop) return fail(c, ERR_SYNC);
  return taken ? aborted(c) : END;
}

/* ---- state 10: the start move ---- */
static int start_move(Ctx* c) {
  MC_CamIn_typ* p = c->p;
  p->Busy = 1;
  if (pair_check(c, MC_CHECK_READY)) return END;
  if (new_edge(c)) return CONT;
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  if (!McCoupleListOpen(ax, &p->SlaveListTicket)) return wait_for_list(c);
  int64_t target = (int64_t)o->periodBase + p->SlaveOffsetRaw;
  if (p->StoredStartMode == 1) target += o->periodPos;
  const int bad = target < INT32_MIN || target > INT32_MAX;
  if (o->plcState == MC_CODE_ERRORSTOP || !still_commanded(p) || bad) {
    const int errorstop = o->plcState == MC_CODE_ERRORSTOP, taken = !still_commanded(p);
    McCoupleListDrop(ax, p->SlaveListTicket);
    if (errorstop) return fail(c, ERR_SYNC);
    return taken ? aborted(c) : fail(c, ERR_INPUT);
  }
  /* the six limits in group order: speed +, speed -, acceleration +, deceleration +,
   * acceleration -, deceleration - (slots 14, 15, 16, 18, 17, 19) */
  static const uint8_t slot_of[6] = {14, 15, 16, 18, 17, 19};
  float* sh = (float*)(void*)o->listShadows;
  uint16_t n = 0;
  for (unsigned k = 0; k < 6; ++k) {
    float v = mc_f32(ax, NC_AX_BASIS_MOVES + 4u * k);
    if ((k == 0 && o->speedLimitPos == 0.0f) || (k == 1 && o->speedLimitNeg == 0.0f)) v = 0.0f;
    enterNewParamValueToParList(ax, &n, &v, &sh[k], 4, parid(o, slot_of[k]));
  }
  if (o->plcState == MC_CODE_CONT_TORQUE) enable_decelerations(p, &n);
  const int32_t t = (int32_t)target;
  enterNewParamValueToParListForce(ax, &n, &t, NULL, 4, parid(o, 22), 1);
  const uint16_t r = McCoupleListSend(ax, n, MC_ENTRY_SHADOWED, MC_ACTION_WRITE, FB, p->SlaveListTicket);
  if (r != 0) return END;
  p->ListHeld = 1;
  p->State = 20;
  return END;
}

static void release_list(MC_CamIn_typ* p) {
  unlockMcObjParArray(p->StoredSlave, p->SlaveListTicket);
  p->ListHeld = 0;
}

/* ---- state 20: the start move's list ---- */
static int start_move_outcome(Ctx* c) {
  MC_CamIn_typ* p = c->p;
  p->Busy = 1;
  if (pair_check(c, MC_CHECK_UNCHANGED)) return END;
  if (new_edge(c)) return CONT;
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  const enum McListOutcome out = McCoupleListOutcome(ax);
  if (out == MC_LIST_PENDING) return END;
  if (!lockMcObj(ax)) return END;
  int r = CONT;
  if (out == MC_LIST_ACCEPTED) {
    release_list(p);
    const uint16_t code = o->plcState;
    if (code == MC_CODE_ERRORSTOP) {
      o->cmdVelocityUnits = 0.0f;
      r = fail(c, ERR_DRIVE);
    } else {
      if (code != MC_CODE_STOPPING) {
        o->activeTicket = p->CommandTicket;
        o->activeCount = p->CommandCount;
        o->plcState = MC_CODE_SYNC_PENDING;
        o->activeFbId = FB;
      }
      p->State = 30;
    }
  } else if (out == MC_LIST_ABORTED) {
    release_list(p);
    r = aborted(c);
  } else {
    const int16_t k = move_kind(ax);
    if (k == 0) {
      release_list(p);
      o->activeFbId = 0;
      if (o->plcState == MC_CODE_SYNC_CAM) o->plcState = MC_CODE_STANDSTILL;
      o->cmdVelocityUnits = 0.0f;
      r = fail(c, ERR_SYNC);
    } else if (k == 1) {
      release_list(p);
      r = fail(c, ERR_INPUT);
    } else {
      r = END;
    }
  }
  unlockMcObj(ax);
  return r;
}

/* ---- state 30: the end of the start move ---- */
static int start_move_end(Ctx* c) {
  MC_CamIn_typ* p = c->p;
  p->Busy = 1;
  if (new_edge(c)) return CONT;
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  if (!lockMcObj(ax)) return END;
  int r = END;
  if (still_active(p)) {
    if (move_kind(ax) != 0 || mc_live_u8(ax, NC_AX_MOVE_FINISHED) != 1) {
      if (o->plcState == MC_CODE_ERRORSTOP) {
        o->activeFbId = 0;
        r = fail(c, ERR_SYNC);
      }
    } else {
      o->cmdVelocityUnits = 0.0f;
      p->State = p->StoredStartMode == 1 ? 40 : 70;
      r = CONT;
    }
  } else {
    r = aborted(c);
  }
  unlockMcObj(ax);
  return r;
}

/* ---- states 40, 50, 60: the master value ---- */
static int master_type(Ctx* c) {
  MC_CamIn_typ* p = c->p;
  p->Busy = 1;
  if (pair_check(c, MC_CHECK_READY)) return END;
  if (new_edge(c)) return CONT;
  ORV10AXIS_typ* m = p->StoredMaster;
  if (!p->StoredMasterParID) {
    p->MasterStartValue = mc_live_position(m);
    p->State = 70;
    return CONT;
  }
  if (!McParListFree(mobj(p)) || !lockMcObjParArray(m, &p->MasterListTicket)) return END;
  m->par_id = p->StoredMasterParID;
  int r = END;
  if (McNcaction(m, 165, 268, 0) == 0 && m->par_type != 0) {
    p->MasterParIDType = m->par_type;
    p->State = 50;
    r = CONT;
  }
  unlockMcObjParArray(m, p->MasterListTicket);
  return r;
}

/* The master's value buffer for a type code (one per width), 0 outside 1 to 8. */
static uint8_t* value_buffer(MC_OBJ* o, uint16_t type) {
  static const uint8_t at[9] = {0, 0, 0, 4, 8, 0, 4, 8, 12};
  return (type >= 1 && type <= 8) ? o->readBack + at[type] : NULL;
}

static int master_read(Ctx* c) {
  MC_CamIn_typ* p = c->p;
  p->Busy = 1;
  if (pair_check(c, MC_CHECK_READY)) return END;
  if (new_edge(c)) return CONT;
  ORV10AXIS_typ* m = p->StoredMaster;
  MC_OBJ* mo = mobj(p);
  if (!McParListFree(mo) || !lockMcObjParArray(m, &p->MasterListTicket)) return END;
  if (!lockMcObj(m)) {
    unlockMcObjParArray(m, p->MasterListTicket);
    return END;
  }
  uint8_t* buf = value_buffer(mo, p->MasterParIDType);
  int r = END;
  if (!buf) {
    r = fail(c, ERR_INPUT);
  } else {
    memset(buf, 0, 4);
    m->par_pointer = buf;
    m->par_id = p->StoredMasterParID;
    memset((uint8_t*)m + NC_AX_SVC_ANSWER, 0, 2);
    if (McNcaction(m, 165, 265, FB) == 0) p->State = 60;
  }
  unlockMcObj(m);
  unlockMcObjParArray(m, p->MasterListTicket);
  return r;
}

static int master_value(Ctx* c) {
  MC_CamIn_typ* p = c->p;
  p->Busy = 1;
  if (new_edge(c)) return CONT;
  ORV10AXIS_typ* m = p->StoredMaster;
  const uint16_t answer = __atomic_load_n((const uint16_t*)(const void*)((const uint8_t*)m + NC_AX_SVC_ANSWER),
                                          __ATOMIC_ACQUIRE);
  if (answer == 0) return END;
  unlockMcObjParArray(m, p->MasterListTicket);
  if (answer != p->StoredMasterParID) return fail(c, ERR_INPUT);
  const uint8_t* b = value_buffer(mobj(p), p->MasterParIDType);
  int32_t v = 0;
  switch (p->MasterParIDType) {
    case 1: case 5: v = b[0]; break;
    case 2: v = (int8_t)b[0]; break;
    case 3: v = (int16_t)mc_u16(b, 0); break;
    case 6: v = mc_u16(b, 0); break;
    case 4: case 7: v = mc_i32(b, 0); break;
    default: {
      const float f = mc_f32(b, 0);
      if (!(f > -2147483904.0f && f < 2147483648.0f)) return fail(c, ERR_INPUT);
      v = (int32_t)f;
    }
  }
  p->MasterStartValue = v;
  p->State = 70;
  return CONT;
}

/* ---- state 70: the automat configuration ---- */
typedef struct EventRow {
  uint8_t type, attr, next;
} EventRow;
static const EventRow events[3][5] = {
    {{91, 12, 2}, {15, 0, 3}, {93, 12, 255}, {13, 0, 1}, {0, 0, 0}},
    {{91, 12, 2}, {15, 0, 1}, {92, 12, 1}, {13, 0, 3}, {12, 12, 255}},
    {{92, 12, 1}, {91, 12, 2}, {12, 12, 2}, {13, 0, 255}, {0, 0, 0}},
};

static void direct(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par_id, uint32_t v, uint8_t len) {
  enterNewParamValueToParListForce(ax, n, &v, NULL, len, par_id, 1);
}

/* Cam data index and the two factors of one state: the number of entries added. */
static unsigned state_values(MC_CamIn_typ* p, uint16_t* n, unsigned s) {
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  AutParState* st = &o->automat.state[s].s;
  const uint16_t cam = (uint16_t)p->CamIndex;
  unsigned k = 0;
  k += (unsigned)enterNewParamValueToParList(ax, n, &cam, &st->camIndex, 2, parid(o, MC_SLOT_AUT_CAM_INDEX));
  k += (unsigned)enterNewParamValueToParList(ax, n, &p->MasterFactor, &st->masterFactor, 4,
                                             parid(o, MC_SLOT_AUT_MASTER_FACTOR));
  k += (unsigned)enterNewParamValueToParList(ax, n, &p->SlaveFactor, &st->slaveFactor, 4,
                                             parid(o, MC_SLOT_AUT_SLAVE_FACTOR));
  return k;
}

/* State s (1 to 3) with its events; a select with nothing behind it is taken out. */
static void automat_state(MC_CamIn_typ* p, uint16_t* n, unsigned s) {
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  AutParState* st = &o->automat.state[s].s;
  uint16_t state_at = 0, ev_at = 0;
  McSelectEntry(ax, n, parid(o, MC_SLOT_AUT_STATE_INDEX), (uint8_t)s, &state_at);
  state_values(p, n, s);
  for (unsigned e = 0; e < 5; ++e) {
    const EventRow* row = &events[s - 1][e];
    if (row->type == 0) continue;
    AutParEvent* ev = &st->event[e];
    McSelectEntry(ax, n, parid(o, MC_SLOT_AUT_EVENT_INDEX), (uint8_t)e, &ev_at);
    enterNewParamValueToParList(ax, n, &row->type, &ev->type, 1, parid(o, MC_SLOT_AUT_EVENT_TYPE));
    if (row->attr) enterNewParamValueToParList(ax, n, &row->attr, &ev->attribute, 1, parid(o, MC_SLOT_AUT_EVENT_ATTR));
    enterNewParamValueToParList(ax, n, &row->next, &ev->nextState, 1, parid(o, MC_SLOT_AUT_NEXT_STATE));
    McSelectDropIfEmpty(n, ev_at);
  }
  McSelectDropIfEmpty(n, state_at);
}

static int configure(Ctx* c) {
  MC_CamIn_typ* p = c->p;
  p->Busy = 1;
  if (pair_check(c, MC_CHECK_READY)) return END;
  if (new_edge(c)) return CONT;
  ORV10AXIS_typ* ax = p->StoredSlave;
  ORV10AXIS_typ* m = p->StoredMaster;
  MC_OBJ* o = sobj(p);
  /* 1. master start position and interval (pure) */
  const MC_OBJ* master_units = p->StoredMasterParID ? NULL : mobj(p);
  int32_t s = 0;
  uint32_t interval = 1;
  if (McCamInStart(master_units, m->position, p->StoredStartMode, p->MasterOffsetRaw, p->MasterStartValue, &s,
                   &interval))
    return fail(c, ERR_INPUT);
  if (!McCoupleListOpen(ax, &p->SlaveListTicket)) return wait_for_list(c);
  if (o->plcState == MC_CODE_ERRORSTOP || !still_commanded(p)) {
    const int errorstop = o->plcState == MC_CODE_ERRORSTOP;
    McCoupleListDrop(ax, p->SlaveListTicket);
    return errorstop ? fail(c, ERR_SYNC) : aborted(c);
  }
  uint16_t n = 0;
  if (ResetPhaseAndOffsetShift(ax, &n) != 0) {
    McCoupleListDrop(ax, p->SlaveListTicket);
    return END;
  }
  AutParImage* img = &o->automat;
  /* 2. reset or restart */
  if (o->automatFbId != FB) {
    const unsigned g = mc_real_axis(ax) ? NC_AX_LIMITS : NC_AX_BASIS_MOVES;
    if (o->pAutDefault) mc_aut_shadow_reset(img, o->pAutDefault, 4, mc_f32(ax, g), mc_f32(ax, g + 8u));
    static const uint8_t resets[5] = {255, 0, 1, 2, 3};
    for (unsigned i = 0; i < 5; ++i) direct(ax, &n, parid(o, MC_SLOT_AUT_RESET_PARAMS), resets[i], 1);
    direct(ax, &n, parid(o, MC_SLOT_AUT_FUNCTION_MODE), 1, 4);
  } else if (mc_real_axis(ax)) {
    direct(ax, &n, parid(o, MC_SLOT_AUT_COMMAND), 261, 2);
  }
  /* 3. the automat's master */
  const uint16_t mp = McAutMasterParId(m, ax, p->StoredMasterParID, p->ReceiveSlot);
  mc_coupling_master(o)->posParId = mp;
  enterNewParamValueToParListForce(ax, &n, &mp, &img->c.masterParId, 2, parid(o, MC_SLOT_AUT_MASTER), ax->if_kind == 0);
  /* 4. start entries */
  const uint8_t start_state = p->StoredStartMode == 7 ? 1 : 0;
  const int32_t rel = p->StoredStartMode == 7 ? s : 0;
  enterNewParamValueToParList(ax, &n, &s, &img->c.startPosition, 4, parid(o, MC_SLOT_AUT_START_POS));
  enterNewParamValueToParList(ax, &n, &interval, &img->c.startInterval, 4, parid(o, MC_SLOT_AUT_START_INTERVAL));
  enterNewParamValueToParList(ax, &n, &start_state, &img->c.startState, 1, parid(o, MC_SLOT_AUT_START_STATE));
  enterNewParamValueToParList(ax, &n, &rel, &img->c.relStartDistance, 4, parid(o, MC_SLOT_AUT_REL_START));
  const uint8_t start_type = 10, start_next = 1;
  enterNewParamValueToParList(ax, &n, &start_type, &img->state[0].s.event[0].type, 1, parid(o, MC_SLOT_AUT_EVENT_TYPE));
  enterNewParamValueToParList(ax, &n, &start_next, &img->state[0].s.event[0].nextState, 1,
                              parid(o, MC_SLOT_AUT_NEXT_STATE));
  /* 5. states 1 to 3 */
  for (unsigned st = 1; st <= 3; ++st) automat_state(p, &n, st);
  /* 6. final entries */
  direct(ax, &n, parid(o, MC_SLOT_AUT_RESET_SIGNAL), 15, 1);
  if (!p->Periodic) direct(ax, &n, parid(o, MC_SLOT_AUT_SET_SIGNAL), 4, 1);
  if (o->plcState == MC_CODE_CONT_TORQUE) enable_decelerations(p, &n);
  direct(ax, &n, parid(o, MC_SLOT_AUT_COMMAND), 260, 2);
  /* 7. hand-over */
  const uint16_t r = McCoupleListHandOver(ax, n, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, FB, p->SlaveListTicket);
  if (r == 0) {
    o->plcStateNext = MC_CODE_SYNC_CAM;
    mc_coupling_master(o)->axis = m;
    o->automatFbId = FB;
    p->ListHeld = 1;
    p->State = 100;
  }
  unlockMcObj(ax);
  if (r == mcERR_PAR_LIST_OVERFLOW) return fail(c, ERR_STOP);
  return END;
}

/* ---- state 90: a change of cam while coupled ---- */
static int cam_change(Ctx* c) {
  MC_CamIn_typ* p = c->p;
  p->Busy = 1;
  if (pair_check(c, MC_CHECK_READY)) return END;
  if (new_edge(c)) return CONT;
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  if (!McCoupleListOpen(ax, &p->SlaveListTicket)) return END;
  if (!still_commanded(p)) {
    McCoupleListDrop(ax, p->SlaveListTicket);
    return aborted(c);
  }
  uint16_t n = 0, at2 = 0, at3 = 0;
  if (!p->Periodic) {
    McSelectEntry(ax, &n, parid(o, MC_SLOT_AUT_STATE_INDEX), 2, &at2);
    const unsigned k2 = state_values(p, &n, 2);
    if (!k2) McSelectDropIfEmpty(&n, at2);
    McSelectEntry(ax, &n, parid(o, MC_SLOT_AUT_STATE_INDEX), 3, &at3);
    const unsigned k3 = state_values(p, &n, 3);
    if (!k2 && !k3) McSelectDropIfEmpty(&n, at3);
    direct(ax, &n, parid(o, MC_SLOT_AUT_SET_SIGNAL), 1, 1);
    direct(ax, &n, parid(o, MC_SLOT_AUT_RESET_SIGNAL), 14, 1);
  } else {
    /* a periodic cam repeats its state without a state change, and only a state change
     * loads a state's cam: the new cam goes into the state the automat is not in, and
     * the signal that leaves the running state at its cam end leads there (state 1:
     * signal 1 to state 2; state 2: signal 2 to state 1) */
    const unsigned to = value1(p) == 1 ? 2u : 1u;
    McSelectEntry(ax, &n, parid(o, MC_SLOT_AUT_STATE_INDEX), (uint8_t)to, &at2);
    if (!state_values(p, &n, to)) McSelectDropIfEmpty(&n, at2);
    direct(ax, &n, parid(o, MC_SLOT_AUT_SET_SIGNAL), to == 2 ? 1 : 2, 1);
    direct(ax, &n, parid(o, MC_SLOT_AUT_RESET_SIGNAL), to == 2 ? 14 : 13, 1);
  }
  const uint16_t r = McCoupleListHandOver(ax, n, MC_ENTRY_SHADOWED, MC_ACTION_WRITE, FB, p->SlaveListTicket);
  if (r == 0) {
    mc_coupling_master(o)->axis = p->StoredMaster;
    p->SwitchTicket = p->CommandTicket;
    p->SwitchCount = p->CommandCount;
    p->ListHeld = 1;
    p->State = 100;
  }
  unlockMcObj(ax);
  if (r == mcERR_PAR_LIST_OVERFLOW) return fail(c, ERR_STOP);  /* never fits on a retry, as at the start */
  return END;
}

/* ---- state 100: the configuration's outcome ---- */
static int configured(Ctx* c) {
  MC_CamIn_typ* p = c->p;
  p->Busy = 1;
  if (pair_check(c, MC_CHECK_UNCHANGED)) return END;
  if (new_edge(c)) return CONT;
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  const enum McListOutcome out = McCoupleListOutcome(ax);
  if (out == MC_LIST_PENDING) return END;
  if (!lockMcObj(ax)) return END;
  int r = CONT;
  c->locked = 1;
  release_list(p);
  if (out == MC_LIST_ACCEPTED) {
    const uint16_t code = o->plcState;
    if (code == MC_CODE_ERRORSTOP) {
      o->cmdVelocityUnits = 0.0f;
      mark_state_correction(p, o);
      r = fail(c, ERR_INPUT);
    } else {
      if (code != MC_CODE_STOPPING) {
        o->activeTicket = p->CommandTicket;
        o->activeCount = p->CommandCount;
        o->plcState = MC_CODE_SYNC_CAM;
        o->activeFbId = FB;
        o->updateErrorPending = 0;
      }
      p->State = 110;
    }
  } else if (out == MC_LIST_ABORTED) {
    r = aborted(c);
  } else {
    if (o->activeTicket == p->SwitchTicket && o->activeCount == p->SwitchCount) o->updateErrorPending = 1;
    mark_state_correction(p, o);
    o->cmdVelocityUnits = 0.0f;
    r = fail(c, ERR_INPUT);
  }
  c->locked = 0;
  unlockMcObj(ax);
  return r;
}

/* ---- states 110 to 150: following the automat ---- */
static int started(Ctx* c) {
  MC_CamIn_typ* p = c->p;
  p->Busy = 1;
  if (pair_check(c, MC_CHECK_CHANNEL)) return CONT;
  if (new_edge(c)) return CONT;
  if (!lockMcObj(p->StoredSlave)) return END;
  const int errorstop = sobj(p)->plcState == MC_CODE_ERRORSTOP, taken = !still_active(p);
  unlockMcObj(p->StoredSlave);
  if (errorstop) return fail(c, ERR_SYNC);
  if (taken) return aborted(c);
  const uint8_t v1 = value1(p);
  if (v1 < 1 || v1 > 3) return END;
  p->LastCamOffset = value3(p);
  p->State = 120;
  return CONT;
}

static int wait_sync(Ctx* c) {
  MC_CamIn_typ* p = c->p;
  p->Busy = 1;
  if (pair_check(c, MC_CHECK_CHANNEL)) return CONT;
  if (new_edge(c)) return CONT;
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  if (!lockMcObj(ax)) return END;
  end_of_profile(p);
  int r = END;
  if (still_active(p)) {
    const uint8_t v1 = value1(p);
    const int running = v1 >= 1 && v1 <= 3 && value2(p) == (uint16_t)p->CamIndex;
    if ((running || (!p->Periodic && v1 == 255)) && lockCamInSync(&p->InSyncLock)) {
      p->InSync = p->InSyncLatch = 1;
      p->State = 130;
      r = CONT;
    } else if (o->plcState == MC_CODE_ERRORSTOP) {
      o->activeFbId = 0;
      r = fail(c, ERR_SYNC);
    } else {
      p->ErrorLatch = 0;
      p->ErrorNumber = 0;
    }
  } else {
    r = aborted(c);
  }
  unlockMcObj(ax);
  return r;
}

static void clear_quiet(MC_CamIn_typ* p) {
  p->InSync = p->InSyncLatch = p->AbortedLatch = p->ErrorLatch = 0;
  p->ErrorNumber = 0;
}

static int in_sync(Ctx* c) {
  MC_CamIn_typ* p = c->p;
  p->Busy = p->InSync = p->InSyncLatch = 1;
  if (pair_check(c, MC_CHECK_CHANNEL)) return CONT;
  if (p->Periodic) {
    p->State = 150;
    return CONT;
  }
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  if (!lockMcObj(ax)) return END;
  end_of_profile(p);
  if (!still_active(p)) {
    unlockMcObj(ax);
    return aborted(c);
  }
  if (value1(p) != 255 || move_kind(ax) != 0) {
    unlockMcObj(ax);
    if (new_edge(c)) return CONT;
    if (!p->Execute) clear_quiet(p);
    return END;
  }
  p->InSync = p->InSyncLatch = p->Busy = 0;
  o->activeFbId = 0;
  if (o->plcState == MC_CODE_SYNC_CAM) o->plcState = MC_CODE_STANDSTILL;
  o->cmdVelocityUnits = 0.0f;
  unlockMcObj(ax);
  p->State = 160;
  return CONT;
}

static int coupled(Ctx* c) {
  MC_CamIn_typ* p = c->p;
  p->Busy = 1;
  if (pair_check(c, MC_CHECK_CHANNEL)) return CONT;
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  if (!lockMcObj(ax)) return END;
  end_of_profile(p);
  if (new_edge(c)) {
    unlockMcObj(ax);
    return CONT;
  }
  int r = END;
  if (!still_active(p)) {
    r = aborted(c);
  } else if (o->plcState == MC_CODE_ERRORSTOP) {
    p->InSync = p->InSyncLatch = 0;
    o->activeFbId = 0;
    r = fail(c, ERR_SYNC);
  } else if (p->Execute) {
    p->InSync = p->InSyncLatch = 1;
    p->ErrorLatch = 0;
    p->ErrorNumber = 0;
  } else {
    clear_quiet(p);
  }
  unlockMcObj(ax);
  return r;
}

/* ---- 160, 200-202, 255 ---- */
static int ended(Ctx* c) {
  MC_CamIn_typ* p = c->p;
  unlockCamInSync(&p->InSyncLock);
  if (p->Execute && p->EdgeLatch) {
    p->InSync = p->InSyncLatch;
    p->CommandAborted = p->AbortedLatch;
    return END;
  }
  p->InSyncLatch = p->AbortedLatch = p->ErrorLatch = 0;
  p->ErrorNumber = 0;
  p->State = 0;
  return CONT;
}

static int stopping(Ctx* c) {
  MC_CamIn_typ* p = c->p;
  p->Busy = 1;
  StopCouplingData d;
  memset(&d, 0, sizeof d);
  d.slave = p->StoredSlave;
  d.state = p->State;
  d.listTicket = p->SlaveListTicket;
  d.cmdTicket = p->CommandTicket;
  d.cmdCount = p->CommandCount;
  d.busy = p->Busy;
  const uint16_t r = StopCoupling(&d, FB);
  p->SlaveListTicket = d.listTicket;
  if (d.state >= 200 && d.state <= 202) p->State = d.state;
  if (r == MC_COUPLING_DONE) {
    const uint16_t e = p->SavedErrorNumber;
    p->SavedErrorNumber = 0;
    return fail(c, e);
  }
  if (r == MC_COUPLING_ERROR) return fail(c, d.error ? d.error : ERR_STOP);
  return END;
}

static int error_state(Ctx* c) {
  MC_CamIn_typ* p = c->p;
  p->Busy = p->CommandAborted = p->InSync = 0;
  unlockCamInSync(&p->InSyncLock);
  if (p->Execute && p->EdgeLatch) return END;
  p->ErrorNumber = 0;
  p->ErrorLatch = 0;
  p->State = 0;
  return CONT;
}

static int run(Ctx* c) {
  switch (c->p->State) {
    case 0: return start(c);
    case 1: return claim(c);
    case 2: case 3: case 4: case 5: return transfer(c);
    case 6: case 7: case 8: return cyclic(c);
    case 10: return start_move(c);
    case 20: return start_move_outcome(c);
    case 30: return start_move_end(c);
    case 40: return master_type(c);
    case 50: return master_read(c);
    case 60: return master_value(c);
    case 70: return configure(c);
    case 90: return cam_change(c);
    case 100: return configured(c);
    case 110: return started(c);
    case 120: return wait_sync(c);
    case 130: return in_sync(c);
    case 150: return coupled(c);
    case 160: return ended(c);
    case 200: case 201: case 202: return stopping(c);
    case 255: return error_state(c);
    default: return fail(c, ERR_INPUT);
  }
}

void MC_CamIn(MC_CamIn_typ* p) {
  if (!p) return;
  if (!p->Execute && !p->Busy && !p->CommandAborted && !p->Error && p->State == 0) return;
  p->Busy = p->CommandAborted = p->Error = 0;
  p->ErrorID = 0;
  p->InSync = p->EndOfProfile = 0;
  if (!p->Execute) p->EdgeLatch = 0;
  Ctx c = {p, 0, 0};
  /* each pass either ends the call or changes the state; a command passes through at
   * most about a dozen states in one call */
  for (unsigned pass = 0; pass < 24u; ++pass) {
    const uint8_t before = p->State;
    if (run(&c) == END || p->State == before) break;
  }
  if (!p->AbortedLatch && p->StoredSlave) {
    const uint8_t before = p->State;
    checkNWStatus(p->StoredSlave, p->StoredMaster, &p->Busy, &p->ErrorLatch, &p->ErrorNumber, &p->State, &p->Busy);
    if (before != p->State) {
      c.event = MC_EVENT_ERROR;  /* the lost network is reported once */
      release_held(p, before);   /* and what the state it ended held given back, once */
    }
  }
  if (c.event) {
    uint16_t e;
    void* axis = (p->StoredSlave && axisValid(p->StoredSlave, NULL, &e)) ? (void*)p->StoredSlave : NULL;
    uint16_t cmd = 0;  /* the slave's commanding block, read under its record lock */
    if (axis && lockMcObj(p->StoredSlave)) {
      cmd = sobj(p)->cmdFbId;
      unlockMcObj(p->StoredSlave);
    }
    writeNetTraceInfo((uint32_t)FB << 16 | c.event, axis, (uint32_t)p->ErrorNumber | (uint32_t)cmd << 16);
  }
  p->Error = p->ErrorLatch;
  p->ErrorID = p->ErrorNumber;
}

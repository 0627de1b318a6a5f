/* The extended cam-in block MC_KV_CamIn (FB 146), an Enable block. Its rising Enable
 * sets up the master position transfer, a network of nine drive function blocks on the
 * slave (BIT, VAR, two ARITH, CMP, MUX, LOGIC, two EVWR: the status word packed for the
 * cyclic read, and an armed exit threshold turned into automat signal 3) and the cyclic
 * reads, then writes the automat configuration of states 0 to 3 (entry, cam, exit);
 * Start, Exit and Restart edges then command the automat, an Update edge takes changed
 * inputs over under the online-change lock. The phase outputs follow the status word.
 * Enable falling halts a configured slave. Above the automat data rules, the coupling
 * frame and the block's pure parts (mc_cam_ext_data.h) of this folder.
 *
 * States: 0 idle, 9 inputs, 2-5 master transfer, 10/11 network, 6-8 cyclic reads,
 * 12/13 configuration, 14 configured, 15-17 master value, 18/19 commands, 20 wait for
 * the automat, 21 update, 22-24 halt, 25 aborted, 255 error. */
#include <string.h>
#include "mc_aut_data.h"
#include "mc_axis_fields.h"
#include "mc_block.h"
#include "mc_cam_ext_data.h"
#include "mc_command.h"
#include "mc_couple_frame.h"
#include "mc_cycdata.h"
#include "mc_coupling.h"
#include "mc_cycinit.h"
#include "mc_locks.h"
#include "mc_owner.h"
#include "mc_master_send.h"
#include "mc_tables.h"
#include "mc_validate.h"
#include "mc_vlx.h"
#include "orv10/mc/mc_cam_ext.h"
#include "orv10/mc/mc_errors.h"

/* The number that marks this block in the slave's record: activeFbId and automatFbId are compared
   with it to tell this block's claim from another's, and it goes with the lists handed to the
   drive. */
#define FB 146u
#define ERR_AXIS      29200u
#define ERR_INPUT     29217u
#define ERR_DRIVE     29226u
/* Reported when the slave is found in error stop, or when a command list is rejected while the
   slave has no movement command. */
#define ERR_SYNC      29229u
#define ERR_PLC       29238u
#define ERR_MULTI     29256u
#define ERR_NOT_INIT  29272u
#define SH_NET_MASTER 120u   /* the network's two change entries' shadows in listShadows */
/* The master entry's shadow is 2 bytes from 120 and the threshold's 4 bytes from 124, so the two
   do not overlap. */
#define SH_NET_THRESH 124u

/* What a state step returns. CONT lets the loop in MC_KV_CamIn run another pass in the same call,
   provided the state has changed; END leaves the rest to the next call. */
enum { CONT = 0, END = 1 };

typedef struct Ctx {
  MC_KV_CamIn_typ* p;
  /* Stays 0 unless this call fails, aborts or loses the network; the end of the call writes one
     trace entry when it is set. */
  uint16_t event;
} Ctx;

/* The record is found through the stored axis and not through the input, so a changed Slave input
   does not redirect a running sequence to another record. */
static MC_OBJ* sobj(const MC_KV_CamIn_typ* p) { return mc_obj_of(p->StoredSlave); }
static MC_OBJ* mobj(const MC_KV_CamIn_typ* p) { return mc_obj_of(p->StoredMaster); }
static uint16_t parid(const MC_OBJ* o, unsigned slot) { return McAutParId(o, slot); }
/* 0 is taken as "no movement": halt_running ends the halt on it, and command_outcome then sets
   standstill instead of halting. */
static int16_t move_kind(const ORV10AXIS_typ* ax) { return (int16_t)mc_live_u16(ax, NC_AX_DRIVE_CMD); }
/* Modes in which the events marked X lead to the exit state 3 instead of ending the automat in
   255. Mode 11 is also an immediate mode, so it appears in both tests. */
static int exit_armed_mode(const MC_KV_CamIn_typ* p) {
  return p->StoredMode == 4 || p->StoredMode == 6 || p->StoredMode == 11;
}
/* These modes start directly in state 2, carry no start position, and take a master value in
   states 15 to 17 before the start. */
static int immediate_mode(uint16_t m) { return m == 7 || m == 11; }
/* A NaN threshold fails the comparison and so counts as no threshold. An exit cam switches the
   arming off as well. */
static int threshold_exit(const MC_KV_CamIn_typ* p) {
  return p->StoredExitThreshold > 0.0f && p->StoredExitCamTableID == 0;
}

/* Passes no shadow and sets the force argument, so the entry does not depend on what was sent
   before. For len 1 or 2 only the first bytes of v count, which are its low part on a
   little-endian target. */
static void direct(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par_id, uint32_t v, uint8_t len) {
  enterNewParamValueToParListForce(ax, n, &v, NULL, len, par_id, 1);
}
static void direct_f(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par_id, float v) {
  enterNewParamValueToParListForce(ax, n, &v, NULL, 4, par_id, 1);
}

/* The locks that state `s` holds between calls, given back by the block's tickets: the
 * slave's list while a list travels (11, 13, 19, 23; 7, the cyclic read's, with its
 * cyclic-data lock, which 8 holds alone), the master's list while its ParID is read
 * (17), the master transfer's by its state (2 to 5). Every other state holds none, and
 * its stored tickets are not the block's (given back, or never taken): a release by a
 * stale 8-bit ticket frees another block's lock once the counter has gone round to it.
 * A step that gives a lock back before it fails has given it back in the same call, so
 * no other taker can hold that ticket. */
static void release_held(MC_KV_CamIn_typ* p, uint8_t s) {
  uint16_t e;
  /* A stored axis that no longer passes axisValid becomes NULL here, and its unlocks below are
     skipped instead of reaching into its record. */
  ORV10AXIS_typ* sl = p->StoredSlave && axisValid(p->StoredSlave, p->StoredSlave, &e) ? p->StoredSlave : NULL;
  ORV10AXIS_typ* m = p->StoredMaster && axisValid(p->StoredMaster, p->StoredMaster, &e) ? p->StoredMaster : NULL;
  if (sl && (s == 11 || s == 13 || s == 19 || s == 23 || s == 7)) unlockMcObjParArray(sl, p->ListTicket);
  if (sl && (s == 7 || s == 8)) unlockCyclData(sl, p->CyclicTicket);
  /* ListTicket serves both axes: in state 17 it belongs to the master's list, in the states above
     to the slave's. The state number is what tells which, so a new state that holds a list needs
     its place here. */
  if (m && s == 17) unlockMcObjParArray(m, p->ListTicket);
  McCoupleTransferReleaseIn(s, m, p->MasterListTicket, p->PosSendTicket, sl, p->ListTicket, p->PosReceiveTicket);
}

static int fail(Ctx* c, uint16_t number) {
  /* Must run before State is overwritten, because the release goes by the state that is being
     left. States 25 and 255 hold nothing, so a second failure releases nothing. */
  if (c->p->State != MC_STATE_ERROR && c->p->State != 25) release_held(c->p, c->p->State);
  c->p->ErrorNumber = number;
  c->p->State = MC_STATE_ERROR;
  c->event = MC_EVENT_ERROR;
  return END;
}
/* Gives no lock back, so the caller must have done so: state 22 opens the slave's list itself. A
   number other than 0 is reported after the halt by halt_running or halt_outcome; 0 lets the block
   return to idle. */
static int to_halt(MC_KV_CamIn_typ* p, uint16_t number) {
  p->SavedErrorNumber = number;
  p->State = 22;
  return CONT;
}
/* Leaves ErrorNumber alone, so the end of the call shows CommandAborted instead of Error.
   AbortedLatch also suspends the network check until idle clears it. */
static int aborted(Ctx* c) {
  if (c->p->State != MC_STATE_ERROR && c->p->State != 25) release_held(c->p, c->p->State);
  c->p->AbortedLatch = 1;
  c->p->State = 25;
  c->event = MC_EVENT_ABORTED;
  return END;
}
/* The slave's state code, command fields and automat owner as other blocks and the
 * cycle hook write them: read under the record lock (0 while it is busy: the step is
 * repeated in the next call). */
typedef struct SlaveView {
  uint16_t code, active_fb, owner;
  uint8_t active_ticket;
} SlaveView;
/* The four values belong together, but may be out of date once the lock is given back. A step that
   writes to the record on their strength takes the lock again, and decode tests activeFbId a
   second time under it. */
static int slave_view(const MC_KV_CamIn_typ* p, SlaveView* v) {
  if (!lockMcObj(p->StoredSlave)) return 0;
  const MC_OBJ* o = sobj(p);
  v->code = o->plcState;
  v->active_fb = o->activeFbId;
  v->owner = o->automatFbId;
  v->active_ticket = o->activeTicket;
  unlockMcObj(p->StoredSlave);
  return 1;
}
/* EndOfProfileLatch is cleared too, which is why the end of MC_KV_CamIn saves it around this call.
   PrevCoupled and LastCamOffset are left alone. */
static void clear_phase(MC_KV_CamIn_typ* p) {
  p->CoupledLatch = p->StandbyLatch = p->EnteringCamLatch = p->InCamLatch = p->ExitingCamLatch = 0;
  p->EndOfProfileLatch = 0;
}

/* ---- scaling ---- */
static float m_factor(const MC_KV_CamIn_typ* p) {
  return p->StoredMasterParID ? 1.0f : (float)mobj(p)->factor;
}
static float m_half(const MC_KV_CamIn_typ* p) { return p->StoredMasterParID ? 0.5f : mobj(p)->halfInvFactor; }
/* M(x): (x + h) f truncated, h added also to a negative x */
static int32_t rule_m(const MC_KV_CamIn_typ* p, float x) {
  const float v = (x + m_half(p)) * m_factor(p);
  /* Written as a negated range test so that NaN is caught too; converting a float outside the
     int32 range is undefined in C. distances_check refuses such distances before they are stored. */
  if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
  return (int32_t)v;
}
static float rule_r(const MC_KV_CamIn_typ* p, float x) { return x * m_factor(p); }
/* The return code can be dropped because distances_check has applied the same rule to the same
   slave distances before inputs() stored them. */
static int32_t rule_s(const MC_KV_CamIn_typ* p, float x) {
  int32_t v = 0;
  (void)McAutRuleM(sobj(p), x, &v);
  return v;
}

/* The distances, the threshold and the velocity as the input check: each M(x) and S(x)
 * inside 32 bits, each R(x) finite (0 or 29217), before any list. */
static uint16_t distances_check(const MC_KV_CamIn_typ* p) {
  const float md[3] = {p->EntryMasterDistance, p->RelEntryDistance, p->ExitMasterDistance};
  const float sd[2] = {p->EntrySlaveDistance, p->ExitSlaveDistance};
  int32_t v;
  for (unsigned i = 0; i < 3u; ++i)
    if (McRealFitsI32((double)((md[i] + m_half(p)) * m_factor(p)), &v)) return ERR_INPUT;
  for (unsigned i = 0; i < 2u; ++i)
    if (McAutRuleM(sobj(p), sd[i], &v)) return ERR_INPUT;
  /* These values go to the drive as floats, so being finite is enough. The entry master distance
     is tested a second time because the network also gets it as a float factor, besides the
     integer form checked above. */
  return McRealsFinite(3, (double)rule_r(p, p->ExitThreshold), (double)rule_r(p, p->MaxMasterVelocity),
                       (double)rule_r(p, p->EntryMasterDistance));
}

/* ---- cyclic values ---- */
static uint16_t status_word(const MC_KV_CamIn_typ* p) {
  return mc_cyc_image_u16(sobj(p)->pMcMod, (int16_t)p->StatusWordOffset);
}
static int32_t cam_offset(const MC_KV_CamIn_typ* p) {
  return mc_cyc_image_i32(sobj(p)->pMcMod, (int16_t)p->CamOffsetOffset);
}
static int16_t cam_index(const MC_KV_CamIn_typ* p) {
  return (int16_t)mc_cyc_image_u16(sobj(p)->pMcMod, (int16_t)p->CamIndexOffset);
}

/* Step 4 of the call entry: the status word and the phase rules. */
static void decode(MC_KV_CamIn_typ* p) {
  MC_OBJ* o = sobj(p);
  SlaveView sv;
  /* With the record busy or the automat owned by another block, the phase latches keep the values
     of the last decode. */
  if (!slave_view(p, &sv) || sv.owner != FB) return;
  /* The layout matches the masks and shifts in network_list: bit 0 cam type, bits 6 and 7 automat
     status, high byte actual state. For example 0x02C0 gives cam type 0, status 3 and state 2,
     which sets InCam. */
  const uint16_t w = status_word(p);
  p->CamType = (uint8_t)(w & 1u);
  p->AutomatStatus = (uint8_t)((w >> 6) & 3u);
  p->ActualState = (uint8_t)(w >> 8);
  const int r = p->AutomatStatus == 3;
  const uint8_t st = p->ActualState;
  p->StandbyLatch = p->AutomatStatus == 1;
  /* Without an entry cam, state 1 already carries the main cam, so cam type 0 there means in cam
     and 1 means entering. With an entry cam, state 1 carries that cam and the main cam is reached
     only in state 2. */
  if (p->StoredEntryCamTableID == 0) {
    p->InCamLatch = r && (st == 1 || st == 2) && p->CamType == 0;
    p->EnteringCamLatch = r && st == 1 && p->CamType == 1;
  } else {
    p->EnteringCamLatch = r && st == 1 && p->CamType == 0;
    p->InCamLatch = r && st == 2 && p->CamType == 0;
  }
  p->ExitingCamLatch = r && st == 3;
  p->CoupledLatch = p->EnteringCamLatch || p->InCamLatch || p->ExitingCamLatch;
  const int32_t v2 = cam_offset(p);
  const int16_t v3 = cam_index(p);
  /* The first offset seen on the main cam after a start or restart becomes the reference, once per
     command, so that it does not count as the end of a profile. command_outcome clears
     CamOffsetTaken to allow the next one. */
  if (r && !p->CamOffsetTaken && (st == 2 || (st == 1 && p->CamType == 0 && p->StoredEntryCamTableID == 0))) {
    p->LastCamOffset = v2;
    p->CamOffsetTaken = 1;
  }
  /* A changed offset marks the end of a profile only if the previous decode already saw the
     configured cam with cam type 0. If the offset goes from 0 to 3600, the latch is set and 3600
     becomes the reference; the next decode that still reads 3600 clears the latch. */
  if (v2 != p->LastCamOffset && r && p->PrevCamIndex == p->CamIndex && p->PrevCamType == 0 &&
      (st == 2 || st == 3) && sv.code == MC_CODE_SYNC_CAM) {
    p->EndOfProfileLatch = 1;
    p->LastCamOffset = v2;
  } else {
    p->EndOfProfileLatch = 0;
  }
  /* Stored after the test above, which needs the index and the type of the previous decode. */
  p->PrevCamType = p->CamType;
  p->PrevCamIndex = v3;
  /* The coupling has ended in the automat: either the phase latches have just dropped, or state
     255 is read while the record still says synchronized. The lock stands last in the condition so
     that it is taken only when the rest holds, and the body gives it back. */
  if (((p->PrevCoupled && !p->CoupledLatch) || (st == 255 && sv.code == MC_CODE_SYNC_CAM)) && sv.active_fb == FB &&
      lockMcObj(p->StoredSlave)) {
    /* Tested again under the lock, since another block may have taken the slave after the view was
       copied. */
    if (o->activeFbId == FB) {
      o->activeTicket = p->CommandTicket;
      o->activeCount = p->CommandCount;
      o->plcState = MC_CODE_STANDSTILL;
    }
    unlockMcObj(p->StoredSlave);
  }
  p->PrevCoupled = p->CoupledLatch;
}

/* Step 5: 0 passed; 1 ends the call (not finished, or the error handled). */
static int pair_check(Ctx* c) {
  MC_KV_CamIn_typ* p = c->p;
  CheckFunctMultiData d;
  memset(&d, 0, sizeof d);
  d.Slave = p->StoredSlave;
  /* The Slave input is set against the stored slave, while the master and its ParID are passed as
     their stored values on both sides. A changed Master input therefore does not show up as a
     difference here. */
  d.LastSlave = p->Slave;
  d.Master = p->StoredMaster;
  d.LastMaster = p->StoredMaster;
  d.MasterParID = d.LastMasterParID = p->StoredMasterParID;
  /* States 10 to 21 add the bit 0x10000, and state 14 adds 0x100 together with the send channel,
     so state 14 passes 0x3F0100. The range goes by number and not by sequence: the cyclic reads (6
     to 8) lie outside it. */
  d.Flags = (p->State >= 10 && p->State <= 21) ? 0x3F0000u : 0x3E0000u;
  if (p->State == 14) {
    d.Flags |= 0x100u;
    d.Channel = p->SendChannel;
  }
  if (!CheckFunctMulti(&d)) return 1;
  if (d.ErrorID == 0) return 0;
  /* In state 14 the slave may be coupled, so the error is saved and the slave halted first. run()
     ends the call on the 1 returned here, so the halt list goes out in the next call. */
  if (p->State == 14) {
    to_halt(p, d.ErrorID);
    return 1;
  }
  fail(c, d.ErrorID);
  return 1;
}

/* ---- state 0 ---- */
static int idle(Ctx* c) {
  MC_KV_CamIn_typ* p = c->p;
  p->ActiveLatch = p->BusyLatch = p->AbortedLatch = p->ErrorLatch = p->UpdateDoneLatch = 0;
  clear_phase(p);
  p->ErrorNumber = p->SavedErrorNumber = 0;
  p->StartMemory = p->ExitMemory = p->RestartMemory = 0;
  p->AutomatStatus = p->CamOffsetTaken = p->PrevCoupled = 0;
  p->StartLatch = p->ExitLatch = p->RestartLatch = p->UpdateLatch = 0;
  p->StartSent = p->ExitSent = p->RestartSent = 0;
  if (!p->Enable) return END;
  uint16_t e = 0;
  if (!axisValid(p->Slave, p->StoredSlave, &e)) return fail(c, e);
  p->StoredSlave = p->Slave;
  /* Without a master axis the value must come from a ParID, and the slave itself is stored as the
     axis it is read from. Scaling then uses the ParID rule, not the slave's factor. */
  if (!p->Master) {
    if (!p->MasterParID) return fail(c, ERR_AXIS);
    p->StoredMaster = p->Slave;
  } else {
    if (!axisValid(p->Master, p->StoredMaster, &e)) return fail(c, e);
    p->StoredMaster = p->Master;
  }
  SlaveView sv;
  /* State is still 0, so the next call runs idle again from the top. */
  if (!slave_view(p, &sv)) return END;
  if (sv.code & 0x800u) return fail(c, ERR_PLC);
  /* An Update already high at Enable is answered by the first configuration, which then sets
     UpdateDone. inputs() copies the level into UpdateMemory so that it does not count as an edge
     later. */
  if (p->Update) p->UpdateLatch = 1;
  p->StoredMasterParID = p->MasterParID;
  p->BusyLatch = 1;
  p->State = 9;
  return CONT;
}

/* ---- state 9: the inputs ---- */
static int inputs(Ctx* c) {
  MC_KV_CamIn_typ* p = c->p;
  uint16_t e = McCamExtCheckIds(p->Mode, p->CamTableID, p->EntryCamTableID, p->ExitCamTableID);
  int32_t start = 0, interval = 0;
  if (!e) {
    const float f = m_factor(p), h = p->StoredMasterParID ? 0.5f : mobj(p)->halfInvFactor;
    const float x = p->CamStartPosition;
    /* Rounds away from zero, unlike rule_m, which adds the half to negative values too. With a
       master ParID, -2.7 becomes -3.2 and then -3. */
    const float v = (x >= 0.0f ? x + h : x - h) * f;
    if (!(v > -2147483648.0f && v < 2147483648.0f)) e = ERR_INPUT;
    else start = (int32_t)v;
    /* For cam 253 no period is looked up, so the interval is formed from 1 and MasterFactor. */
    uint32_t period = 1;
    if (!e && p->CamTableID != 253) e = getCamMasterSlavePeriod(p->StoredSlave, p->CamTableID, &period, NULL);
    if (e == MC_CAM_TABLE_BUSY) return END;  /* a download changes the table: next call */
    if (!e) e = McCamExtProduct(period, p->MasterFactor, &interval);
    if (p->EntryCamTableID != 0 && p->EntryMasterFactor < 1) e = ERR_INPUT;
    /* Not tied to e being 0: a factor below 1 replaces an earlier error number with 29217. */
    if (p->MasterFactor < 1) e = ERR_INPUT;
    if (!e) e = distances_check(p);
  }
  if (e) {
    SlaveView sv;
    if (!slave_view(p, &sv)) return END;
    /* An update refused while this block's automat runs must stop the slave before the error is
       shown; otherwise nothing has to be halted and the error appears at once. */
    if (p->AutomatStatus == 3 && sv.active_fb == FB) return to_halt(p, e);
    return fail(c, e);
  }
  /* until a start in Mode 7 or 11 takes a master value, the relative start distance is
   * 0: a value left from no start would place the slave anywhere within the cam */
  if (!p->ActiveLatch) p->MasterStartValue = start;
  p->CamStartPositionRaw = start;
  /* The same index goes to the drive and is compared with the one read back in decode, so 253 has
     to be turned into -1 in this one place. */
  p->CamIndex = p->CamTableID == 253 ? -1 : (int16_t)p->CamTableID;
  p->MasterIntervalRaw = interval;
  p->StoredMasterFactor = p->MasterFactor;
  p->StoredSlaveFactor = p->SlaveFactor;
  p->StoredMode = p->Mode;
  p->StoredRelEntryDistance = p->RelEntryDistance;
  p->StoredExitThreshold = p->ExitThreshold;
  p->StoredEntryMasterDistance = p->EntryMasterDistance;
  p->StoredEntrySlaveDistance = p->EntrySlaveDistance;
  p->StoredExitMasterDistance = p->ExitMasterDistance;
  p->StoredExitSlaveDistance = p->ExitSlaveDistance;
  p->StoredEntryCamTableID = p->EntryCamTableID;
  p->StoredEntryMasterFactor = p->EntryMasterFactor;
  p->StoredEntrySlaveFactor = p->EntrySlaveFactor;
  p->StoredExitCamTableID = p->ExitCamTableID;
  p->StoredExitMasterFactor = p->ExitMasterFactor;
  p->StoredExitSlaveFactor = p->ExitSlaveFactor;
  p->StoredMaxMasterVelocity = p->MaxMasterVelocity;
  if (p->ActiveLatch) {
    p->State = 21;
  } else {
    /* Takes the present level of Update, so that a level held since Enable is not seen as a new
       edge once the block is active. */
    p->UpdateMemory = p->Update;
    p->State = 2;
  }
  return CONT;
}

/* ---- states 2-5: master transfer ---- */
static int transfer(Ctx* c) {
  MC_KV_CamIn_typ* p = c->p;
  /* The helper gets pointers to State, the tickets and the slots and takes the block through
     states 2 to 5 itself; only the results that end the transfer are handled here. */
  const McCoupleTransfer t = {p->StoredMaster,   p->StoredSlave, p->StoredMasterParID, &p->SendChannel,
                              &p->ReceiveSlot,   &p->State,      &p->MasterListTicket, &p->ListTicket,
                              &p->PosSendTicket, &p->PosReceiveTicket, NULL, NULL};
  if (!p->Enable) {
    /* Called while State still shows the step that was reached, because that decides which locks
       are held. Setting State to 0 first would lose this. */
    McCoupleTransferRelease(&t);
    p->State = 0;
    return CONT;
  }
  uint16_t err = 0;
  const uint16_t res = McCoupleMasterTransfer(&t, FB, &err);
  switch (res) {
    case MC_MSI_DONE:
    case MC_MSI_SAME_CHANNEL:
      p->AutomatMasterParID = McAutMasterParId(p->StoredMaster, p->StoredSlave, p->StoredMasterParID, p->ReceiveSlot);
      p->State = 10;
      return CONT;
    case MC_MSI_ABORTED: return aborted(c);
    /* An error without a number is reported as 29217. The end of the call recognizes an error by a
       nonzero ErrorNumber, so 0 would go unreported. */
    case MC_MSI_ERROR: return fail(c, err ? err : ERR_INPUT);
    default: return END;
  }
}

/* ---- state 10: resources and the network ---- */
typedef struct Res {
  enum McDfbKind kind;
  uint8_t vlx_type, count;
  size_t slot_at;  /* offset of the slot member */
} Res;
/* The counts add up to the nine instances of the network. For ARITH and EVWR the second instance
   is the stored slot plus 1, which is how P_AR1 and P_EV1 address it. */
static const Res resources[7] = {
    {MC_DFB_BIT, 19, 1, offsetof(MC_KV_CamIn_typ, SlotBit)},
    {MC_DFB_ARITH, 2, 2, offsetof(MC_KV_CamIn_typ, SlotArith)},
    {MC_DFB_CMP, 4, 1, offsetof(MC_KV_CamIn_typ, SlotCmp)},
    {MC_DFB_MUX, 15, 1, offsetof(MC_KV_CamIn_typ, SlotMux)},
    {MC_DFB_EVWR, 9, 2, offsetof(MC_KV_CamIn_typ, SlotEvwr)},
    {MC_DFB_VAR, 17, 1, offsetof(MC_KV_CamIn_typ, SlotVar)},
    {MC_DFB_LOGIC, 13, 1, offsetof(MC_KV_CamIn_typ, SlotLogic)},
};
/* The members named in the table must be uint16_t, since they are reached through a byte offset
   and a cast. */
static uint16_t* slot_of(MC_KV_CamIn_typ* p, unsigned i) {
  return (uint16_t*)(void*)((uint8_t*)p + resources[i].slot_at);
}
static unsigned net_groups(MC_KV_CamIn_typ* p, McCoupleNetGroup* g) {
  for (unsigned i = 0; i < 7; ++i) g[i] = (McCoupleNetGroup){resources[i].vlx_type, resources[i].count, slot_of(p, i)};
  return 7;
}
/* A stack that cannot be selected or a slot out of range counts as not created. The marks are set
   in network_outcome, after the drive has accepted the list. */
static int created(const MC_KV_CamIn_typ* p, uint8_t vlx_type, uint16_t slot) {
  MC_VLX_STACK* st = NULL;
  if (SelectVlxResource(p->StoredSlave, vlx_type, &st) || !st || slot >= MC_VLX_SLOTS) return 0;
  return st->created[slot] != 0;
}
/* the instances' parameters */
#define P_BIT(k) McDfbPar(MC_DFB_BIT, k, p->SlotBit)
#define P_VAR(k) McDfbPar(MC_DFB_VAR, k, p->SlotVar)
#define P_AR0(k) McDfbPar(MC_DFB_ARITH, k, p->SlotArith)
#define P_AR1(k) McDfbPar(MC_DFB_ARITH, k, p->SlotArith + 1u)
#define P_CMP(k) McDfbPar(MC_DFB_CMP, k, p->SlotCmp)
#define P_MUX(k) McDfbPar(MC_DFB_MUX, k, p->SlotMux)
#define P_LOG(k) McDfbPar(MC_DFB_LOGIC, k, p->SlotLogic)
#define P_EV0(k) McDfbPar(MC_DFB_EVWR, k, p->SlotEvwr)
#define P_EV1(k) McDfbPar(MC_DFB_EVWR, k, p->SlotEvwr + 1u)

/* Writes the wiring of instances not yet marked as created, so a later Enable that gets the same
   slots sends little more than the values at the end. Groups refer to each other by parameter
   number, so the slots must be reserved before this runs. */
static void network_list(MC_KV_CamIn_typ* p, uint16_t* n) {
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  if (!created(p, 19, p->SlotBit)) {
    direct(ax, n, 777, P_BIT(0), 2);
    direct(ax, n, P_BIT(0), 0, 2);
    direct(ax, n, P_BIT(17), parid(o, MC_SLOT_AUT_CAM_TYPE), 2);
    direct(ax, n, P_BIT(18), parid(o, MC_SLOT_AUT_STATUS), 2);
    direct(ax, n, P_BIT(19), parid(o, MC_SLOT_AUT_ACTUAL_STATE), 2);
    /* Masks 1, 3 and 255 with shifts 0, 6 and 8 build the word that decode takes apart; a change
       on one side needs the same change on the other. */
    direct(ax, n, P_BIT(1), 1, 4);
    direct(ax, n, P_BIT(2), 3, 4);
    direct(ax, n, P_BIT(3), 255, 4);
    direct(ax, n, P_BIT(9), 0, 4);
    direct(ax, n, P_BIT(10), 6, 4);
    direct(ax, n, P_BIT(11), 8, 4);
    /* Parameter 0 is written 0 at the start of the group and 4 here, after the inputs, masks and
       shifts are in place. The other groups likewise write their final value of the parameter
       named in the 777 entry, where there is one, last. */
    direct(ax, n, P_BIT(0), 4, 2);
  }
  if (!created(p, 17, p->SlotVar)) direct(ax, n, 777, P_VAR(0), 2);
  if (!created(p, 2, p->SlotArith)) {
    direct(ax, n, 777, P_AR0(0), 2);
    direct(ax, n, P_AR0(2), parid(o, MC_SLOT_AUT_CAM_OFFSET), 2);
    direct(ax, n, P_AR0(0), 2, 2);
  }
  if (!created(p, 2, p->SlotArith + 1u)) {
    direct(ax, n, 777, P_AR1(0), 2);
    /* The second ARITH takes the output of the first with factor 1, and the cam type with minus
       the scaled entry master distance. With a master ParID and a distance of 100 that second
       factor is -100.0. */
    direct(ax, n, P_AR1(1), P_AR0(3), 2);
    direct_f(ax, n, P_AR1(6), 1.0f);
    direct(ax, n, P_AR1(2), parid(o, MC_SLOT_AUT_CAM_TYPE), 2);
    direct_f(ax, n, P_AR1(7), -rule_r(p, p->StoredEntryMasterDistance));
    direct(ax, n, P_AR1(0), 4, 2);
  }
  if (!created(p, 4, p->SlotCmp)) {
    direct(ax, n, 777, P_CMP(4), 2);
    direct(ax, n, P_CMP(0), P_AR1(5), 2);
    direct(ax, n, P_CMP(4), 6, 2);
  }
  if (!created(p, 15, p->SlotMux)) {
    direct(ax, n, 777, P_MUX(0), 2);
    direct(ax, n, P_MUX(1), parid(o, MC_SLOT_AUT_ACTUAL_STATE), 2);
    direct(ax, n, P_MUX(2), 2, 2);
    direct(ax, n, P_MUX(8), 310, 2);  /* input1, input2: 1 in the automat's states 1 and 2 */
    direct(ax, n, P_MUX(9), 310, 2);
    direct(ax, n, P_MUX(0), 1, 2);
  }
  if (!created(p, 13, p->SlotLogic)) {
    direct(ax, n, 777, P_LOG(0), 2);
    direct(ax, n, P_LOG(1), P_CMP(5), 2);
    direct(ax, n, P_LOG(2), P_MUX(3), 2);
    /* The VAR value is the arming switch of the threshold: commands() writes 0 with a start and 1
       with an exit in the armed modes. */
    direct(ax, n, P_LOG(4), P_VAR(0), 2);
    direct(ax, n, P_LOG(5), 310, 2);
    direct(ax, n, P_LOG(0), 0x8000u, 2);
  }
  if (!created(p, 9, p->SlotEvwr)) {
    direct(ax, n, 777, P_EV0(4), 2);
    direct(ax, n, P_EV0(0), P_LOG(3), 2);
    /* The value sent to the automat's set-signal parameter is VAR parameter 12, written as 4 at
       the end of this list. As a bit mask that is bit 2, signal 3. */
    direct(ax, n, P_EV0(1), P_VAR(12), 2);
    direct(ax, n, P_EV0(3), parid(o, MC_SLOT_AUT_SET_SIGNAL), 2);
    direct(ax, n, P_EV0(4), 1, 2);
  }
  if (!created(p, 9, p->SlotEvwr + 1u)) {
    direct(ax, n, 777, P_EV1(4), 2);
    direct(ax, n, P_EV1(0), P_LOG(3), 2);
    direct(ax, n, P_EV1(1), 292, 2);
    direct(ax, n, P_EV1(3), P_VAR(0), 2);
    direct(ax, n, P_EV1(4), 1, 2);
  }
  /* Outside the created tests, because master and threshold can differ from one Enable to the
     next. They go through shadows, so an unchanged value need not be sent again. */
  enterNewParamValueToParList(ax, n, &p->AutomatMasterParID, o->listShadows + SH_NET_MASTER, 2, P_AR0(1));
  const float th = rule_r(p, p->StoredExitThreshold);
  enterNewParamValueToParList(ax, n, &th, o->listShadows + SH_NET_THRESH, 4, P_CMP(1));
  direct(ax, n, P_VAR(12), 4, 1);
}

static int network(Ctx* c) {
  MC_KV_CamIn_typ* p = c->p;
  if (!p->Enable) {
    p->State = 0;
    return CONT;
  }
  ORV10AXIS_typ* ax = p->StoredSlave;
  McCoupleNetGroup g[MC_COUPLE_NET_GROUPS];
  uint16_t e = 0;
  /* A return of 0 with e still 0 means something was busy. State stays 10 and the reservation is
     tried again in the next call. */
  if (!McCoupleNetReserve(ax, (uint8_t)FB, g, net_groups(p, g), &p->ListTicket, &e)) return e ? fail(c, e) : END;
  uint16_t n = 0;
  network_list(p, &n);
  /* Given back only after the list is built, because network_list reads the created marks and
     relies on the reserved slots. */
  unlockMcModVlx(ax);
  const uint16_t r = McCoupleListHandOver(ax, n, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, FB, p->ListTicket);
  /* If the hand-over is refused, State remains 10 and the next call reserves and builds the list
     again. */
  if (r == 0) {
    mc_coupling_master(sobj(p))->axis = p->StoredMaster;
    p->State = 11;
  }
  unlockMcObj(ax);
  return END;
}

static int network_outcome(Ctx* c) {
  MC_KV_CamIn_typ* p = c->p;
  const enum McListOutcome out = McCoupleListOutcome(p->StoredSlave);
  if (out == MC_LIST_PENDING) return END;
  /* the marks before the list is given back: a block that takes the list next finds
   * the instances created and sends no second creation */
  if (out == MC_LIST_ACCEPTED) {
    McCoupleNetGroup g[MC_COUPLE_NET_GROUPS];
    McCoupleNetCreated(p->StoredSlave, (uint8_t)FB, g, net_groups(p, g));
  }
  unlockMcObjParArray(p->StoredSlave, p->ListTicket);
  if (out == MC_LIST_ABORTED) return aborted(c);
  if (out == MC_LIST_REJECTED) return fail(c, ERR_INPUT);
  p->State = 6;
  return END;
}

/* ---- states 6-8: cyclic reads ---- */
static int cyclic(Ctx* c) {
  MC_KV_CamIn_typ* p = c->p;
  if (!p->Enable) {
    /* a read configuration in flight holds the slave's list */
    unlockMcObjParArray(p->StoredSlave, p->ListTicket);
    p->State = 0;
    return CONT;
  }
  const MC_OBJ* o = sobj(p);
  /* Three reads: the packed status word (2 bytes), the cam offset (4) and the actual cam index
     (2). Their offset members are the ones status_word, cam_offset and cam_index use. */
  const McCoupleReads q = {p->Slave, p->StoredSlave, &p->State, &p->CyclicTicket, &p->ListTicket, 0, 1, 3,
                           {{P_BIT(26), 2, &p->StatusWordOffset, &p->StatusWordInfo},
                            {parid(o, MC_SLOT_AUT_CAM_OFFSET), 4, &p->CamOffsetOffset, &p->CamOffsetInfo},
                            {parid(o, MC_SLOT_AUT_ACTUAL_CAM), 2, &p->CamIndexOffset, &p->CamIndexInfo}},
                           0};
  uint16_t err = 0;
  switch (McCoupleCyclicReads(&q, FB, &err)) {
    case MC_CYC_DONE: p->State = 12; return CONT;
    case MC_CYC_ENABLE_LOW: p->State = 0; return CONT;
    case MC_CYC_ABORTED: return aborted(c);
    case MC_CYC_ERROR: return fail(c, err ? err : ERR_INPUT);
    default: return END;
  }
}

/* ---- the automat's states and events ---- */
typedef struct Ev {
  uint8_t type, attr, next;  /* attr 0: none; next 254: "x" (3 in Modes 4, 6, 11, else 255) */
} Ev;
#define X 254u
/* The position in the table is the event's index in the drive. An update resends only the first
   event of state 1 and the first two of state 2, which are the ones marked X, so entries whose
   next state depends on Mode must stay in front. */
static const Ev ev_state1[5] = {{92, 12, X}, {13, 0, 2}, {12, 12, 2}, {93, 0, 3}, {94, 0, 255}};
static const Ev ev_state2[5] = {{15, 0, X}, {92, 12, X}, {13, 0, 2}, {93, 0, 3}, {94, 0, 255}};
/* No next state here depends on Mode, so an update sends none of these events. */
static const Ev ev_state3[4] = {{91, 12, 1}, {12, 12, 255}, {94, 12, 255}, {13, 0, 255}};

static uint8_t ev_next(const MC_KV_CamIn_typ* p, uint8_t next) {
  if (next != X) return next;
  return exit_armed_mode(p) ? 3u : 255u;
}

/* One event: its selection and entries; the selection is removed when nothing followed. */
static void event(MC_KV_CamIn_typ* p, uint16_t* n, AutParState* st, unsigned e, const Ev* ev, int next_only) {
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  AutParEvent* sh = &st->event[e];
  uint16_t at = 0;
  /* at remembers where the selection was entered, so that it can be taken out again if the entries
     after it turned out to be unnecessary. */
  McSelectEntry(ax, n, parid(o, MC_SLOT_AUT_EVENT_INDEX), (uint8_t)e, &at);
  if (!next_only) {
    enterNewParamValueToParList(ax, n, &ev->type, &sh->type, 1, parid(o, MC_SLOT_AUT_EVENT_TYPE));
    if (ev->attr) enterNewParamValueToParList(ax, n, &ev->attr, &sh->attribute, 1, parid(o, MC_SLOT_AUT_EVENT_ATTR));
  }
  const uint8_t nx = ev_next(p, ev->next);
  enterNewParamValueToParList(ax, n, &nx, &sh->nextState, 1, parid(o, MC_SLOT_AUT_NEXT_STATE));
  McSelectDropIfEmpty(n, at);
}

static void cam_data(MC_KV_CamIn_typ* p, uint16_t* n, AutParState* st, int16_t cam, int32_t mf, int32_t sf) {
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  /* Negative cam indices travel as 16-bit patterns: -1 as 65535 and -2 as 65534. */
  const uint16_t ci = (uint16_t)cam;
  enterNewParamValueToParList(ax, n, &ci, &st->camIndex, 2, parid(o, MC_SLOT_AUT_CAM_INDEX));
  enterNewParamValueToParList(ax, n, &mf, &st->masterFactor, 4, parid(o, MC_SLOT_AUT_MASTER_FACTOR));
  enterNewParamValueToParList(ax, n, &sf, &st->slaveFactor, 4, parid(o, MC_SLOT_AUT_SLAVE_FACTOR));
}

/* States 0 to 3 as the configuration list (update 0) or the update list (update 1)
 * carry them. */
static void automat_states(MC_KV_CamIn_typ* p, uint16_t* n, int update) {
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  AutParImage* img = &o->automat;
  const uint16_t sel = parid(o, MC_SLOT_AUT_STATE_INDEX);
  uint16_t at;
  const int entry_comp = p->StoredMode == 2 || p->StoredMode == 6;
  /* state 0 */
  {
    AutParState* st = &img->state[0].s;
    McSelectEntry(ax, n, sel, 0, &at);
    /* Modes 2 and 6 leave state 0 through the entry state 1, the others go straight to state 2.
       Mode may change with an update, so this event's next state is part of the update list. */
    const Ev e0 = {15, 0, (uint8_t)(entry_comp ? 1 : 2)};
    event(p, n, st, 0, &e0, update);
    if (!update) {
      static const Ev rest[3] = {{91, 12, 0}, {10, 0, 0}, {92, 0, 255}};
      for (unsigned e = 0; e < 3; ++e) event(p, n, st, e + 1, &rest[e], 0);
    }
    /* The events have dropped their own empty selections by now. If nothing remains after the
       state selection, it can go as well, and an unchanged state adds nothing to the list. */
    McSelectDropIfEmpty(n, at);
  }
  /* state 1 */
  {
    AutParState* st = &img->state[1].s;
    McSelectEntry(ax, n, sel, 1, &at);
    /* During an update the compensation mode is written only if the automat status is 0 or Mode is
       2 or 6; otherwise state 1 keeps the mode it has. */
    const int comp_mode = !update || p->AutomatStatus == 0 || entry_comp;
    if (p->StoredEntryCamTableID == 0) {
      /* Without an entry cam, state 1 runs the main cam and the entry movement is given by the
         compensation distances below. In the other branch the entry cam shapes the movement, and
         the compensation mode is 0. */
      cam_data(p, n, st, p->CamIndex, p->StoredMasterFactor, p->StoredSlaveFactor);
      const uint8_t m30 = 30;
      if (comp_mode) enterNewParamValueToParList(ax, n, &m30, &st->compMode, 1, parid(o, MC_SLOT_AUT_COMP_MODE));
      const int32_t md = rule_m(p, p->StoredEntryMasterDistance), sd = rule_s(p, p->StoredEntrySlaveDistance);
      const int32_t rel = rule_m(p, p->StoredRelEntryDistance);
      enterNewParamValueToParList(ax, n, &md, &st->masterCompDistance, 4, parid(o, MC_SLOT_AUT_MASTER_COMP));
      enterNewParamValueToParList(ax, n, &sd, &st->slaveCompDistance, 4, parid(o, MC_SLOT_AUT_SLAVE_COMP));
      enterNewParamValueToParList(ax, n, &rel, &st->relEntryDistance, 4, parid(o, MC_SLOT_AUT_REL_ENTRY));
    } else {
      cam_data(p, n, st, (int16_t)p->StoredEntryCamTableID, p->StoredEntryMasterFactor, p->StoredEntrySlaveFactor);
      const int32_t zero = 0;
      const uint8_t m0 = 0;
      if (!update) enterNewParamValueToParList(ax, n, &zero, &st->relEntryDistance, 4, parid(o, MC_SLOT_AUT_REL_ENTRY));
      if (comp_mode) enterNewParamValueToParList(ax, n, &m0, &st->compMode, 1, parid(o, MC_SLOT_AUT_COMP_MODE));
    }
    for (unsigned e = 0; e < (update ? 1u : 5u); ++e) event(p, n, st, e, &ev_state1[e], update);
    McSelectDropIfEmpty(n, at);
  }
  /* state 2 */
  {
    AutParState* st = &img->state[2].s;
    McSelectEntry(ax, n, sel, 2, &at);
    cam_data(p, n, st, p->CamIndex, p->StoredMasterFactor, p->StoredSlaveFactor);
    for (unsigned e = 0; e < (update ? 2u : 5u); ++e) event(p, n, st, e, &ev_state2[e], update);
    McSelectDropIfEmpty(n, at);
  }
  /* state 3 */
  {
    AutParState* st = &img->state[3].s;
    McSelectEntry(ax, n, sel, 3, &at);
    const int comp_mode = !update || p->AutomatStatus == 0 || exit_armed_mode(p);
    if (p->StoredExitCamTableID == 0) {
      /* Without an exit cam the state gets index -2 and slave factor 0, and the exit movement is
         given by the compensation distances. */
      cam_data(p, n, st, -2, p->StoredMasterFactor, 0);
      const uint8_t m30 = 30;
      if (comp_mode) enterNewParamValueToParList(ax, n, &m30, &st->compMode, 1, parid(o, MC_SLOT_AUT_COMP_MODE));
      const int32_t md = rule_m(p, p->StoredExitMasterDistance), sd = rule_s(p, p->StoredExitSlaveDistance);
      enterNewParamValueToParList(ax, n, &md, &st->masterCompDistance, 4, parid(o, MC_SLOT_AUT_MASTER_COMP));
      enterNewParamValueToParList(ax, n, &sd, &st->slaveCompDistance, 4, parid(o, MC_SLOT_AUT_SLAVE_COMP));
    } else {
      cam_data(p, n, st, (int16_t)p->StoredExitCamTableID, p->StoredExitMasterFactor, p->StoredExitSlaveFactor);
      const uint8_t m0 = 0;
      if (comp_mode) enterNewParamValueToParList(ax, n, &m0, &st->compMode, 1, parid(o, MC_SLOT_AUT_COMP_MODE));
    }
    if (!update)
      for (unsigned e = 0; e < 4u; ++e) event(p, n, st, e, &ev_state3[e], 0);
    McSelectDropIfEmpty(n, at);
  }
}

/* The start distance of the entry cam (Modes 2 and 6 with a start position and an entry
 * cam) needs the cam's master period: 1 when the start entries will ask for it. */
static int needs_entry_period(const MC_KV_CamIn_typ* p) {
  return !immediate_mode(p->StoredMode) && (p->StoredMode == 2 || p->StoredMode == 6) && p->StoredEntryCamTableID != 0;
}

/* 506, 495 and, in the modes with a start position, 504 and 505 (entry_period: the entry
 * cam's master period when needs_entry_period). 0, or 29217. */
static uint16_t start_entries(MC_KV_CamIn_typ* p, uint16_t* n, uint32_t entry_period) {
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  AutParImage* img = &o->automat;
  /* The master speed falls back in steps: MaxMasterVelocity if above 0.5, else the master axis's
     own speed if above 0.5, else 0.5. With an input of 0 and an axis speed of 2000 the entry is
     2000; with a master ParID it is 0.5, since no axis speed is used. */
  float v = 0.5f;
  if (p->StoredMaxMasterVelocity > 0.5f) {
    v = rule_r(p, p->StoredMaxMasterVelocity);
  } else if (!p->StoredMasterParID) {
    const float ms = mc_live_f32(p->StoredMaster, NC_AX_SPEED);
    if (ms > 0.5f) v = ms;
  }
  enterNewParamValueToParList(ax, n, &v, &img->c.maxMasterSpeed, 4, parid(o, MC_SLOT_AUT_MAX_MASTER_SPEED));
  const uint8_t ss = immediate_mode(p->StoredMode) ? 2 : 0;
  enterNewParamValueToParList(ax, n, &ss, &img->c.startState, 1, parid(o, MC_SLOT_AUT_START_STATE));
  /* Modes 7 and 11 begin in state 2 and do not wait for a start position, so start position and
     interval are not written. */
  if (immediate_mode(p->StoredMode)) return 0;
  int64_t entry = 0;
  if (p->StoredMode == 2 || p->StoredMode == 6) {
    if (p->StoredEntryCamTableID == 0) entry = rule_m(p, p->StoredEntryMasterDistance);
    else entry = (int64_t)entry_period * p->StoredEntryMasterFactor;
  }
  /* Only a real master axis can have a modulo period; a ParID master is passed as having none. */
  const MC_OBJ* mo = p->StoredMasterParID ? NULL : mobj(p);
  int32_t s = 0;
  const uint16_t e = McCamExtStartPosition(p->CamStartPositionRaw, entry, mo && mo->period > 0, mo ? mo->periodBase : 0,
                                           mc_live_position(p->StoredMaster), p->MasterIntervalRaw, &s);
  if (e) return e;
  const uint32_t iv = (uint32_t)p->MasterIntervalRaw;
  enterNewParamValueToParList(ax, n, &s, &img->c.startPosition, 4, parid(o, MC_SLOT_AUT_START_POS));
  enterNewParamValueToParList(ax, n, &iv, &img->c.startInterval, 4, parid(o, MC_SLOT_AUT_START_INTERVAL));
  return 0;
}

/* ---- state 12: the automat configuration ---- */
static int configure(Ctx* c) {
  MC_KV_CamIn_typ* p = c->p;
  if (!p->Enable) {
    p->State = p->ActiveLatch ? 22 : 0;
    return CONT;
  }
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  /* the entry cam's period, before the list is opened: the cam-table entry is copied
   * under the channel's cam-table lock, and a lock a download holds costs one call */
  uint32_t entry_period = 0;
  if (needs_entry_period(p)) {
    const uint16_t e = getCamMasterSlavePeriod(ax, p->StoredEntryCamTableID, &entry_period, NULL);
    if (e == MC_CAM_TABLE_BUSY) return END;
    if (e) return fail(c, e);
  }
  if (!McCoupleListOpen(ax, &p->ListTicket)) return END;
  uint16_t n = 0;
  /* On a nonzero result the list is dropped and opened anew in the next call, so no half-built
     list is handed over. */
  if (ResetPhaseAndOffsetShift(ax, &n) != 0) {
    McCoupleListDrop(ax, p->ListTicket);
    return END;
  }
  AutParImage* img = &o->automat;
  /* The automat last belonged to another block or to none, so the shadows need not match the
     drive. Image and drive are both set back to the defaults; without this, a value equal to an
     old shadow could be left out although the drive holds another. */
  if (o->automatFbId != FB) {
    const unsigned g = mc_real_axis(ax) ? NC_AX_LIMITS : NC_AX_BASIS_MOVES;
    if (o->pAutDefault) mc_aut_shadow_reset(img, o->pAutDefault, 4, mc_f32(ax, g), mc_f32(ax, g + 8u));
    static const uint8_t resets[5] = {255, 0, 1, 2, 3};
    for (unsigned i = 0; i < 5; ++i) direct(ax, &n, parid(o, MC_SLOT_AUT_RESET_PARAMS), resets[i], 1);
    direct(ax, &n, parid(o, MC_SLOT_AUT_FUNCTION_MODE), 2, 4);
  }
  const uint16_t mp = p->AutomatMasterParID;
  enterNewParamValueToParListForce(ax, &n, &mp, &img->c.masterParId, 2, parid(o, MC_SLOT_AUT_MASTER), ax->if_kind == 0);
  mc_coupling_master(o)->posParId = mp;
  const uint16_t e = start_entries(p, &n, entry_period);
  /* The list must be dropped before fail(), because release_held gives nothing back for state 12. */
  if (e) {
    McCoupleListDrop(ax, p->ListTicket);
    return fail(c, e);
  }
  automat_states(p, &n, 0);
  /* 15 is 1 + 2 + 4 + 8: all four signals are cleared, so that one left from an earlier run does
     not trigger an event in the new configuration. */
  direct(ax, &n, parid(o, MC_SLOT_AUT_RESET_SIGNAL), 15, 1);
  const uint16_t r = McCoupleListHandOver(ax, n, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, FB, p->ListTicket);
  if (r == 0) {
    mc_coupling_master(o)->axis = p->StoredMaster;
    /* Set only after the hand-over succeeded. From here on decode accepts the status word as this
       block's. */
    o->automatFbId = FB;
    p->State = 13;
  }
  unlockMcObj(ax);
  if (r == mcERR_PAR_LIST_OVERFLOW) return fail(c, r);  /* never fits on a retry */
  return END;
}

/* ---- state 13: its outcome ---- */
static int configured(Ctx* c) {
  MC_KV_CamIn_typ* p = c->p;
  const enum McListOutcome out = McCoupleListOutcome(p->StoredSlave);
  if (out == MC_LIST_PENDING) return END;
  SlaveView sv = {0, 0, 0, 0};
  /* A rejected list needs the state code to choose between halt and error. If the record is busy,
     the step ends before the list is given back, so the outcome can be read again. */
  if (out == MC_LIST_REJECTED && !slave_view(p, &sv)) return END;
  unlockMcObjParArray(p->StoredSlave, p->ListTicket);
  if (out == MC_LIST_ACCEPTED) {
    /* Reached from the first configuration and from an update, so both report UpdateDone in this
       place. */
    if (p->UpdateLatch) {
      p->UpdateDoneLatch = 1;
      p->UpdateLatch = 0;
    }
    p->ActiveLatch = 1;
    p->State = 14;
    return END;
  }
  if (out == MC_LIST_ABORTED) return aborted(c);
  /* The slave is still coupled from an earlier start, so it is halted before the error is shown.
     The list was given back above, as state 22 opens it again. */
  if (sv.code == MC_CODE_SYNC_CAM) return to_halt(p, ERR_INPUT);
  return fail(c, ERR_INPUT);
}

/* ---- state 14 ---- */
static int configured_idle(Ctx* c) {
  MC_KV_CamIn_typ* p = c->p;
  if (!p->Enable) {
    /* Active drops at once while Busy stays set until the halt has brought the block back to idle.
       With ActiveLatch 0, decode and the edge detection stop too. */
    p->ActiveLatch = 0;
    clear_phase(p);
    p->State = 22;
    return CONT;
  }
  /* UpdateDone stays set as long as Update is held high and goes with its falling level. */
  if (!p->Update) p->UpdateMemory = p->UpdateDoneLatch = 0;
  return END;
}

/* ---- states 15-17: the master value for a start in Mode 7 or 11 ---- */
static uint8_t* value_buffer(MC_OBJ* o, uint16_t type) {
  static const uint8_t at[9] = {0, 0, 0, 4, 8, 0, 4, 8, 12};
  return (type >= 1 && type <= 8) ? o->readBack + at[type] : NULL;
}
/* A ParID master takes three steps: 15 asks for the parameter's type, 16 starts the read, 17 waits
   for the answer. A master axis needs none of this, and its live position is taken at once. */
static int master_value(Ctx* c) {
  MC_KV_CamIn_typ* p = c->p;
  ORV10AXIS_typ* m = p->StoredMaster;
  MC_OBJ* mo = mobj(p);
  if (p->State == 15) {
    if (!p->StoredMasterParID) {
      p->MasterStartValue = mc_live_position(m);
      p->State = 18;
      return CONT;
    }
    if (!McParListFree(mo) || !lockMcObjParArray(m, &p->ListTicket)) return END;
    m->par_id = p->StoredMasterParID;
    /* A refused action or a type of 0 leaves State at 15, so the question is put again in the next
       call. */
    if (McNcaction(m, 165, 268, 0) == 0 && m->par_type != 0) {
      p->MasterParIDType = m->par_type;
      p->State = 16;
    }
    unlockMcObjParArray(m, p->ListTicket);
    return END;
  }
  if (p->State == 16) {
    if (!McParListFree(mo) || !lockMcObjParArray(m, &p->ListTicket)) return END;
    if (!lockMcObj(m)) {
      unlockMcObjParArray(m, p->ListTicket);
      return END;
    }
    uint8_t* buf = value_buffer(mo, p->MasterParIDType);
    int r = END;
    if (!buf) {
      /* State 16 is not among those release_held knows, so fail() frees nothing here. Both locks
         are given back at the end of this branch, which is why it does not return directly. */
      r = fail(c, ERR_INPUT);
    } else {
      memset(buf, 0, 4);
      m->par_pointer = buf;
      m->par_id = p->StoredMasterParID;
      /* The answer is cleared before the read is started, so a nonzero value in state 17 can only
         have been written afterwards. */
      memset((uint8_t*)m + NC_AX_SVC_ANSWER, 0, 2);
      if (McNcaction(m, 165, 265, FB) == 0) {
        p->State = 17;
        unlockMcObj(m);
        return END;  /* the master's list stays held until the answer */
      }
    }
    unlockMcObj(m);
    unlockMcObjParArray(m, p->ListTicket);
    return r;
  }
  /* The acquire order keeps the reads of the buffer below from being moved ahead of the answer. */
  const uint16_t answer = __atomic_load_n((const uint16_t*)(const void*)((const uint8_t*)m + NC_AX_SVC_ANSWER),
                                          __ATOMIC_ACQUIRE);
  if (answer == 0) return END;
  unlockMcObjParArray(m, p->ListTicket);
  if (answer != p->StoredMasterParID) return fail(c, ERR_INPUT);
  const uint8_t* b = value_buffer(mo, p->MasterParIDType);
  int32_t v = 0;
  switch (p->MasterParIDType) {
    case 1: case 5: v = b[0]; break;
    case 2: v = (int8_t)b[0]; break;
    case 3: v = (int16_t)mc_u16(b, 0); break;
    case 6: v = mc_u16(b, 0); break;
    case 4: case 7: v = mc_i32(b, 0); break;
    default: {
      const float f = mc_f32(b, 0);
      /* -2147483904 is the next float below -2^31, so -2^31 itself still passes. NaN and values
         out of range become 0 instead of an undefined conversion. */
      v = (f > -2147483904.0f && f < 2147483648.0f) ? (int32_t)f : 0;
    }
  }
  p->MasterStartValue = v;
  p->State = 18;
  return CONT;
}

/* ---- state 18: the command lists ---- */
static void claim(MC_KV_CamIn_typ* p, uint16_t target, int fb) {
  MC_OBJ* o = sobj(p);
  o->plcStateNext = target;
  p->CommandTicket = McDrawTicket(o, &p->CommandCount);
  if (fb) mc_set_cmd_fb(o, FB);
}

/* StartSent for a start list without the start command (the automat was running). */
#define START_NO_COMMAND 2

/* Sends one command per pass through state 18. Exit goes before Start: if both edges are latched,
   the exit is sent, StartLatch stays set, and a later call in state 14 sends the start. */
static int commands(Ctx* c) {
  MC_KV_CamIn_typ* p = c->p;
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  SlaveView sv;
  if (!slave_view(p, &sv)) return END;
  const uint16_t code = sv.code;
  if (p->RestartLatch && (p->StartLatch || p->ExitLatch)) return to_halt(p, ERR_MULTI);
  if (p->ExitLatch) {
    if (code != MC_CODE_SYNC_CAM) {
      p->ExitLatch = 0;
      return fail(c, ERR_PLC);
    }
  } else if (p->RestartLatch) {
    if (code == MC_CODE_STANDSTILL) {
      if (sv.owner != FB) {
        p->RestartLatch = 0;
        p->SavedErrorNumber = ERR_NOT_INIT;
        return fail(c, ERR_NOT_INIT);
      }
    } else {
      p->RestartLatch = 0;
      /* The slave is moving under this block, so a restart that is not allowed halts it first.
         With another owner or another state the error is shown without a halt. */
      if (code == MC_CODE_SYNC_CAM && sv.active_fb == FB) return to_halt(p, ERR_PLC);
      p->SavedErrorNumber = ERR_PLC;
      return fail(c, ERR_PLC);
    }
  } else if (p->StartLatch) {
    if (code == MC_CODE_SYNC_CAM || code == MC_CODE_STANDSTILL) {
      /* A start needs this block's configuration in the automat; another block may have replaced
         it since state 13. */
      if (sv.owner != FB) {
        p->StartLatch = 0;
        return fail(c, ERR_NOT_INIT);
      }
    } else {
      p->StartLatch = 0;
      return fail(c, ERR_PLC);
    }
  } else {
    p->State = 14;
    return END;
  }
  if (!McCoupleListOpen(ax, &p->ListTicket)) return END;
  uint16_t n = 0;
  const uint16_t set = parid(o, MC_SLOT_AUT_SET_SIGNAL), reset = parid(o, MC_SLOT_AUT_RESET_SIGNAL);
  if (p->ExitLatch) {
    if (p->StoredMode == 7) {
      /* Reset and set masks complement each other to 15: 7 with 8, 13 with 2, 14 with 1. After the
         two entries exactly one of the four signals is set, so an older signal cannot act along
         with the new one. */
      direct(ax, &n, reset, 7, 1);
      direct(ax, &n, set, 8, 1);
    } else {
      /* An exit in the armed modes does two things: it switches the threshold comparison on
         through the VAR value and sets signal 2 below. */
      if (threshold_exit(p) && exit_armed_mode(p)) direct(ax, &n, P_VAR(0), 1, 4);
      direct(ax, &n, reset, 13, 1);
      direct(ax, &n, set, 2, 1);
    }
    claim(p, MC_CODE_STANDSTILL, 0);
    p->ExitSent = 1;
  } else if (p->StartLatch) {
    if (!immediate_mode(p->StoredMode)) {
      direct(ax, &n, reset, 14, 1);
      direct(ax, &n, set, 1, 1);
    }
    /* In modes without a captured master value, MasterStartValue equals CamStartPositionRaw from
       the first configuration on. */
    const int32_t rel = McCamExtRelStart(p->MasterStartValue, p->CamStartPositionRaw, p->MasterIntervalRaw);
    enterNewParamValueToParList(ax, &n, &rel, &o->automat.c.relStartDistance, 4, parid(o, MC_SLOT_AUT_REL_START));
    if (threshold_exit(p)) direct(ax, &n, P_VAR(0), 0, 4);
    /* An automat already running gets the signal and the new distance but no start command.
       StartSent keeps the difference, because wait_automat must repeat the start if that automat
       ends in the meantime. */
    if (code != MC_CODE_SYNC_CAM) direct(ax, &n, parid(o, MC_SLOT_AUT_COMMAND), 260, 2);
    claim(p, MC_CODE_SYNC_CAM, 1);
    p->StartSent = code != MC_CODE_SYNC_CAM ? 1 : START_NO_COMMAND;
  } else {
    direct(ax, &n, parid(o, MC_SLOT_AUT_COMMAND), 273, 2);
    claim(p, MC_CODE_SYNC_CAM, 1);
    p->RestartSent = 1;
  }
  const uint16_t r = McCoupleListHandOver(ax, n, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, FB, p->ListTicket);
  if (r == 0) p->State = 19;
  else p->StartSent = p->ExitSent = p->RestartSent = 0;
  unlockMcObj(ax);
  return END;
}

/* ---- state 19: the command's outcome ---- */
static int command_outcome(Ctx* c) {
  MC_KV_CamIn_typ* p = c->p;
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  const enum McListOutcome out = McCoupleListOutcome(ax);
  if (out == MC_LIST_PENDING) return END;
  if (out == MC_LIST_ACCEPTED) {
    if (p->StartSent || p->RestartSent) {
      /* Makes decode take a fresh reference offset for the cam that starts now. */
      p->CamOffsetTaken = 0;
      p->State = 20;
    } else {
      /* An exit counts as done once the drive has accepted the list; the exit movement itself is
         followed by the phase latches in decode. */
      p->ExitLatch = p->ExitSent = 0;
      if (lockMcObj(ax)) {
        /* Error stop and stopping belong to whoever caused them, so the ticket is not taken over
           in these states. */
        if (o->plcState != MC_CODE_ERRORSTOP && o->plcState != MC_CODE_STOPPING) {
          o->activeTicket = p->CommandTicket;
          o->activeCount = p->CommandCount;
        }
        unlockMcObj(ax);
      }
      unlockMcObjParArray(ax, p->ListTicket);
      p->State = 14;
    }
    p->ActiveLatch = 1;
    return END;
  }
  if (out == MC_LIST_ABORTED) {
    unlockMcObjParArray(ax, p->ListTicket);
    return aborted(c);
  }
  const int16_t k = move_kind(ax);
  if (k == 0) {
    /* the record lock first (busy: the outcome stays for the next call), then the
     * list is given back */
    if (!lockMcObj(ax)) return END;
    o->activeFbId = 0;
    if (o->plcState == MC_CODE_SYNC_CAM) o->plcState = MC_CODE_STANDSTILL;
    o->cmdVelocityUnits = 0.0f;
    unlockMcObj(ax);
    unlockMcObjParArray(ax, p->ListTicket);
    return fail(c, ERR_SYNC);
  }
  /* The slave still moves with command 1 although the new command was rejected, so it is halted.
     The list goes back first, since state 22 needs it. */
  if (k == 1) {
    unlockMcObjParArray(ax, p->ListTicket);
    return to_halt(p, ERR_INPUT);
  }
  /* With another movement command present nothing is decided yet, and the list outcome is looked
     at again in the next call. */
  return END;
}

/* ---- state 20: the automat has left state 255 ---- */
static int wait_automat(Ctx* c) {
  MC_KV_CamIn_typ* p = c->p;
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  if (p->ActualState == 255 && p->StartSent == START_NO_COMMAND) {
    /* the start went to a running automat without the start command, and the automat
     * has ended since (an exit sent together with it ended it): the start goes again,
     * now with the command, instead of waiting for an automat nobody starts */
    unlockMcObjParArray(ax, p->ListTicket);
    p->StartSent = 0;
    p->State = 18;
    return END;
  }
  if (p->ActualState == 255) return END;
  if (!lockMcObj(ax)) return END;
  if (p->StartSent) {
    p->StartLatch = p->StartSent = 0;
    /* The offset at the start becomes the reference, so a value left from an earlier run is not
       reported as the end of a profile. */
    p->LastCamOffset = cam_offset(p);
  }
  if (p->RestartSent) p->RestartLatch = p->RestartSent = 0;
  /* Only here does the record name this block as the active one. A slave that went into error stop
     or stopping during the wait keeps that state. */
  if (o->plcState != MC_CODE_ERRORSTOP && o->plcState != MC_CODE_STOPPING) {
    o->activeTicket = p->CommandTicket;
    o->activeCount = p->CommandCount;
    o->plcState = MC_CODE_SYNC_CAM;
    o->activeFbId = FB;
  }
  unlockMcObj(ax);
  p->ActiveLatch = 1;
  unlockMcObjParArray(ax, p->ListTicket);
  p->State = 14;
  return END;
}

/* ---- state 21: the update ---- */
static int update(Ctx* c) {
  MC_KV_CamIn_typ* p = c->p;
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  if (!p->Enable) {
    SlaveView sv;
    if (!slave_view(p, &sv)) return END;
    /* State 255 without an error number is a short way out: stopped() sees Enable low and goes to
       idle in the same call, so no error is shown. */
    p->State = (p->AutomatStatus == 3 && sv.active_fb == FB) ? 22 : 255;
    return CONT;
  }
  uint32_t entry_period = 0;  /* before the list is opened, as in state 12 */
  if (needs_entry_period(p)) {
    const uint16_t e = getCamMasterSlavePeriod(ax, p->StoredEntryCamTableID, &entry_period, NULL);
    if (e == MC_CAM_TABLE_BUSY) return END;
    if (e) return to_halt(p, e);
  }
  if (!McCoupleListOpen(ax, &p->ListTicket)) return END;
  uint16_t n = 0;
  const uint16_t lock = parid(o, MC_SLOT_AUT_LOCK);
  /* The first entry sets the online-change lock and the last one clears it, so the changes between
     them count as one set. New entries belong between the two. */
  direct(ax, &n, lock, 1, 1);
  const uint16_t e = start_entries(p, &n, entry_period);
  if (e) {
    McCoupleListDrop(ax, p->ListTicket);
    return to_halt(p, e);
  }
  automat_states(p, &n, 1);
  /* This factor was set when the ARITH instance was created, so a changed entry distance has to be
     sent here. The entry is forced. */
  if (exit_armed_mode(p) && p->StoredExitCamTableID == 0)
    direct_f(ax, &n, P_AR1(7), -rule_r(p, p->StoredEntryMasterDistance));
  const float th = rule_r(p, p->StoredExitThreshold);
  enterNewParamValueToParList(ax, &n, &th, o->listShadows + SH_NET_THRESH, 4, P_CMP(1));
  /* Only the lock entry is in the list, so nothing has changed and the update is done without the
     drive. In Modes 4, 6 and 11 without an exit cam the forced factor makes n at least 2, and the
     list is sent. */
  if (n == 1) {
    McCoupleListDrop(ax, p->ListTicket);
    p->UpdateDoneLatch = 1;
    p->UpdateLatch = 0;
    p->State = 14;
    return END;
  }
  direct(ax, &n, lock, 0, 1);
  const uint16_t r = McCoupleListHandOver(ax, n, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, FB, p->ListTicket);
  if (r == 0) {
    mc_coupling_master(o)->axis = p->StoredMaster;
    o->automatFbId = FB;
    /* Shares state 13 with the first configuration, which is where UpdateDone is set and
       UpdateLatch cleared. */
    p->State = 13;
  }
  unlockMcObj(ax);
  if (r == mcERR_PAR_LIST_OVERFLOW) return to_halt(p, r);  /* the coupling runs: halted first */
  return END;
}

/* ---- states 22-24: the halt ---- */
static int halt(Ctx* c) {
  MC_KV_CamIn_typ* p = c->p;
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  if (!McCoupleListOpen(ax, &p->ListTicket)) return END;
  uint16_t n = 0;
  McCoupleHaltEntry(ax, &n, parid(o, MC_SLOT_HALT), McCoupleDecelLimit(ax));
  const uint16_t r = McParListHandOver(ax, n, 0, MC_LIST_MODE_MOVE, MC_ENTRY_PLAIN, MC_ACTION_WRITE_VLX, FB);
  /* A halt that cannot be handed over is not an error: State stays 22 and it is tried again in the
     next call, until the slave has its halt. */
  if (r != 0) {
    McCoupleListDrop(ax, p->ListTicket);
    return END;
  }
  unlockMcObj(ax);
  p->State = 23;
  return END;
}

static int halt_outcome(Ctx* c) {
  MC_KV_CamIn_typ* p = c->p;
  ORV10AXIS_typ* ax = p->StoredSlave;
  const enum McListOutcome out = McCoupleListOutcome(ax);
  if (out == MC_LIST_PENDING) return END;
  if (!lockMcObj(ax)) return END;
  unlockMcObjParArray(ax, p->ListTicket);
  unlockMcObj(ax);
  if (out == MC_LIST_ACCEPTED) {
    p->ActiveLatch = 0;
    p->State = 24;
    return END;
  }
  /* Another command ended the halt. An error that led to the halt takes precedence, so it is not
     hidden behind CommandAborted. */
  if (out == MC_LIST_ABORTED) {
    if (!p->SavedErrorNumber) return aborted(c);
    return fail(c, p->SavedErrorNumber);
  }
  return fail(c, ERR_DRIVE);
}

static int halt_running(Ctx* c) {
  MC_KV_CamIn_typ* p = c->p;
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  /* the slave's state code, owner and ticket as other blocks and the cycle hook write
   * them: under the record lock (busy: the next call looks again) */
  if (!lockMcObj(ax)) return END;
  if (move_kind(ax) == 0) {
    /* the coupling ends here only while this block still holds it: a block that took
     * the slave meanwhile keeps its state code */
    const int mine = McOwns(o, FB, p->CommandTicket, p->CommandCount);
    if (mine && o->plcState == MC_CODE_SYNC_CAM) o->plcState = MC_CODE_STANDSTILL;
    unlockMcObj(ax);
    if (p->SavedErrorNumber) return fail(c, p->SavedErrorNumber);
    /* Reached when Enable fell and no error was saved. If Enable is high again by the next call,
       idle starts a new sequence. */
    p->State = 0;
    return END;
  }
  /* Ticket and count are compared together, because the 8-bit ticket alone comes round again. A
     different pair means that a newer command owns the slave, and its state code and owner are
     then left alone. */
  const int lost = o->activeTicket != p->CommandTicket || o->activeCount != p->CommandCount;
  const int estop = !lost && o->plcState == MC_CODE_ERRORSTOP;
  if (estop) o->activeFbId = 0;
  unlockMcObj(ax);
  if (lost) {
    /* The saved error is reported even when the slave was taken over during the halt. */
    if (p->SavedErrorNumber) return fail(c, p->SavedErrorNumber);
    return aborted(c);
  }
  if (estop) return fail(c, ERR_SYNC);
  return END;
}

/* ---- 25 and 255 ---- */
static int stopped(Ctx* c) {
  MC_KV_CamIn_typ* p = c->p;
  /* Enable high keeps the error or abort visible. Once it is low, idle runs in the same call and
     clears everything. */
  if (!p->ErrorNumber) p->ErrorNumber = p->SavedErrorNumber;
  if (p->Enable) return END;
  p->State = 0;
  return CONT;
}

static int run(Ctx* c) {
  MC_KV_CamIn_typ* p = c->p;
  const uint8_t s = p->State;
  /* Axes and network are checked before the step in every working state. Idle, aborted and error
     are left out: the first has not stored its axes yet, and the other two only wait for Enable to
     fall. */
  if (s >= 1 && s <= 254 && s != 25 && pair_check(c)) return END;
  switch (p->State) {
    case 0: return idle(c);
    case 9: return inputs(c);
    case 2: case 3: case 4: case 5: return transfer(c);
    case 10: return network(c);
    case 11: return network_outcome(c);
    case 6: case 7: case 8: return cyclic(c);
    case 12: return configure(c);
    case 13: return configured(c);
    case 14: return configured_idle(c);
    case 15: case 16: case 17: return master_value(c);
    case 18: return commands(c);
    case 19: return command_outcome(c);
    case 20: return wait_automat(c);
    case 21: return update(c);
    case 22: return halt(c);
    case 23: return halt_outcome(c);
    case 24: return halt_running(c);
    case 25: case 255: return stopped(c);
    default: return fail(c, ERR_INPUT);
  }
}

/* The abort check of the call entry (AutomatStatus 3 from the previous call). */
static int abort_check(Ctx* c) {
  MC_KV_CamIn_typ* p = c->p;
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = sobj(p);
  /* A status other than 3 means the automat is not running, so there is no coupling that another
     command could have taken over. */
  if (p->AutomatStatus != 3) return 0;
  if (!lockMcObj(ax)) return 0;  /* busy: the check runs in the next call */
  const int estop = o->plcState == MC_CODE_ERRORSTOP;
  if (estop) o->activeFbId = 0;
  const int held = McOwns(o, FB, p->CommandTicket, p->CommandCount);
  unlockMcObj(ax);
  if (estop) {
    fail(c, ERR_SYNC);
    return 1;
  }
  /* In states 19 and 20 claim() has drawn a new ticket that the record does not carry yet. Without
     this exception the block would take its own pending command for a foreign one and abort. */
  if (held || p->State == 19 || p->State == 20) return 0;
  aborted(c);
  return 1;
}

void MC_KV_CamIn(MC_KV_CamIn_typ* p) {
  if (!p) return;
  /* Enable is low and nothing is in progress or reported, so three outputs are refreshed and the
     other outputs keep their values from the last full call. */
  if (!p->Enable && !p->Busy && !p->CommandAborted && !p->Error) {
    p->Active = p->ActiveLatch;
    p->UpdateDone = p->UpdateDoneLatch;
    p->EndOfProfile = p->EndOfProfileLatch;
    return;
  }
  Ctx c = {p, 0};
  if (!p->AbortedLatch && p->StoredSlave) {
    const uint8_t before = p->State;
    checkNWStatus(p->StoredSlave, p->StoredMaster, &p->Busy, &p->ErrorLatch, &p->ErrorNumber, &p->State, &p->Active);
    if (before != p->State) {
      c.event = MC_EVENT_ERROR;  /* the lost network is reported once */
      if (before != 25) release_held(p, before);  /* and what the state it ended held, once */
    }
  }
  /* Active as the previous call left it, after the network check. It decides below whether the
     edge memories follow the inputs. */
  const uint8_t was_active = p->Active;
  if (p->ActiveLatch) {
    /* Edges are latched in any state while active, so one that arrives during another command
       waits for state 14. A Start held high since before Active also counts as an edge, because
       its memory is still 0. */
    if (p->Start && !p->StartMemory) p->StartLatch = 1;
    if (p->Exit && !p->ExitMemory) p->ExitLatch = 1;
    if (p->Restart && !p->RestartMemory) p->RestartLatch = 1;
    if (p->Update && !p->UpdateMemory) p->UpdateLatch = 1;
    if (p->State == 14 && (p->StartLatch || p->ExitLatch || p->RestartLatch || p->UpdateLatch)) {
      /* An immediate start goes first, to take the master value without waiting for an update. In
         the other modes a latched Update is handled first, and the start follows with the new
         values. */
      if (p->StartLatch && immediate_mode(p->StoredMode)) p->State = 15;
      else if (p->UpdateLatch) p->State = 9;
      else p->State = 18;
    }
    if (abort_check(&c)) goto end;
  }
  /* each pass either ends the call or changes the state; a command passes through at
   * most a dozen states in one call */
  for (unsigned pass = 0; pass < 24u; ++pass) {
    /* Runs before each pass so that state 20 and the halt decisions work with the present automat
       status, not with that of the previous pass. */
    if (p->ActiveLatch && p->StoredSlave) decode(p);
    const uint8_t before = p->State;
    if (run(&c) == END || p->State == before) break;
  }
/* An abort found at the call entry jumps here, so the memories, the trace entry and the outputs
   are still brought up to date. */
end:
  if (was_active) {
    p->StartMemory = p->Start;
    p->ExitMemory = p->Exit;
    p->RestartMemory = p->Restart;
    p->UpdateMemory = p->Update;
  } else if (p->Enable) {
    /* Before Active was visible only low levels are recorded. A high level leaves its memory as it
       was, so it can still become an edge when the block turns active. */
    if (!p->Start) p->StartMemory = 0;
    if (!p->Exit) p->ExitMemory = 0;
    if (!p->Restart) p->RestartMemory = 0;
    if (!p->Update) p->UpdateMemory = p->UpdateDoneLatch = 0;
  }
  if (c.event) {
    uint16_t e;
    /* The axis is validated again, as the stored pointer may no longer be usable after a lost
       network; the trace entry is then written without an axis. */
    void* axis = (p->StoredSlave && axisValid(p->StoredSlave, NULL, &e)) ? (void*)p->StoredSlave : NULL;
    const uint16_t cmd = axis ? mc_cmd_fb(sobj(p)) : 0;
    writeNetTraceInfo((uint32_t)FB << 16 | c.event, axis, (uint32_t)p->ErrorNumber | (uint32_t)cmd << 16);
  }
  /* Error excludes CommandAborted, and both take Active, Busy, UpdateDone and the phase outputs
     down in the same call. */
  if (p->ErrorNumber || p->AbortedLatch) {
    p->ErrorLatch = p->ErrorNumber != 0;
    if (p->ErrorLatch) p->AbortedLatch = 0;
    p->ActiveLatch = p->BusyLatch = p->UpdateDoneLatch = 0;
    /* The end-of-profile latch is kept across the clearing, so a profile end seen in the call that
       fails still reaches the output. */
    const uint8_t eop = p->EndOfProfileLatch;
    clear_phase(p);
    p->EndOfProfileLatch = eop;
  }
  p->Error = p->ErrorLatch;
  p->CommandAborted = !p->ErrorLatch && p->AbortedLatch;
  p->Active = p->ActiveLatch;
  p->Busy = p->BusyLatch;
  p->UpdateDone = p->UpdateDoneLatch;
  p->Coupled = p->CoupledLatch;
  p->Standby = p->StandbyLatch;
  p->EnteringCam = p->EnteringCamLatch;
  p->InCam = p->InCamLatch;
  p->ExitingCam = p->ExitingCamLatch;
  p->EndOfProfile = p->EndOfProfileLatch;
  p->ErrorID = p->ErrorNumber;
}

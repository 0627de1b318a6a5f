/* The cross cutter MC_KV_CrossCutterControl (FB 114), an Enable block. Its rising Enable
 * takes the knife (the slave) from standstill, sends a network of thirteen drive
 * function blocks (BIT, two MUX, LOGIC, LATCH, VAR, DELAY, COUNT, four EVWR, ARITH) that
 * packs the automat's status, copies a changed cut length into automat states 2 and 5 in
 * the drive cycle it arrives and latches the master position of every cut; it sets up
 * the master position transfer, the cyclic reads of the latch and the status word and
 * the cyclic write of the cut length, and sends the automat's states 0 to 6 (a
 * synchronous zone per cut, compensation mode 31 between cuts, park states 3 and 4, a
 * shift state 6). While it cuts, Update takes new inputs over (master shift, knife
 * correction, cut length), CutOn parks and resumes the knife, and the outputs count the
 * cuts and give the next cut's master position. Enable falling halts the knife. Above
 * the coupling frame, the automat data rules and the cutter's arithmetic
 * (mc_cross_cutter_calc.h) of this folder.
 *
 * States: 0 idle, 1 take the slave, 20 network, 2-5 master transfer, 6-8 cyclic reads,
 * 9-10 cyclic write, 30 derive, 40 automat configuration, 200 wait for a list, 100
 * cutting, 90 park or resume, 110/111 halt, 255 error or aborted. */
#include <string.h>
#include "mc_aut_data.h"
#include "mc_axis_fields.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_couple_frame.h"
#include "mc_coupling.h"
#include "mc_cross_cutter_calc.h"
#include "mc_cycdata.h"
#include "mc_cycinit.h"
#include "mc_locks.h"
#include "mc_owner.h"
#include "mc_master_send.h"
#include "mc_tables.h"
#include "mc_validate.h"
#include "mc_vlx.h"
#include "orv10/mc/mc_cam_cutter.h"
#include "orv10/mc/mc_errors.h"

/* Serves both as the owner id compared with cmdFbId and automatFbId and as the upper half of the
   trace word written at the end of a call. */
#define FB 114u
#define ERR_AXIS    29200u
#define ERR_STATE   29207u
#define ERR_INPUT   29217u
#define ERR_SYNC    29229u
#define ERR_LIST    29230u
#define ERR_CAN     29239u
#define ERR_PERIOD  29278u
/* Lies outside the automat states 0 to 6, so park finds no match with ActualState and sets the
   signal instead of taking it back. */
#define NO_SIGNAL4  222u
#define CONST_ZERO  292u
#define CONST_ONE   310u

/* CONT lets the main loop run the next state in the same call; END finishes the call, and the same
   or the new state runs in the next one. */
enum { CONT = 0, END = 1 };

typedef MC_KV_CrossCutterControl_typ Cut;
typedef struct Ctx {
  Cut* p;
  uint16_t event;
} Ctx;

static MC_OBJ* sobj(const Cut* p) { return mc_obj_of(p->SlaveAxis); }
static uint16_t parid(const MC_OBJ* o, unsigned slot) { return McAutParId(o, slot); }
static int16_t move_kind(const ORV10AXIS_typ* ax) { return (int16_t)mc_live_u16(ax, NC_AX_DRIVE_CMD); }

/* No shadow is passed, so there is nothing to compare the value with. The entry takes the first
   len bytes of v, which for lengths 1 and 2 are its low bytes only on a little-endian target. */
static void direct(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par_id, uint32_t v, uint8_t len) {
  enterNewParamValueToParListForce(ax, n, &v, NULL, len, par_id, 1);
}
static void direct_f(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par_id, float v) {
  enterNewParamValueToParListForce(ax, n, &v, NULL, 4, par_id, 1);
}

/* The locks that state `s` holds between calls, given back by the block's tickets: the
 * slave's list while a list travels (200; 7 and 10, the cyclic read's and write's, with
 * their cyclic-data locks; 8 holds the read's alone), the master transfer's by its state
 * (2 to 5). Every other state holds none. The error state releases nothing: so a
 * failing step, an abort and a lost network give back, once, what the state they end
 * holds (a step that gave a lock back before it failed did so in the same call, so no
 * other taker can hold that ticket), and a lost network leaves no lock held for ever. */
static void release_held(Cut* p, uint8_t s) {
  uint16_t e;
  /* An axis that no longer validates becomes NULL here, so no lock is given back through a dead
     pointer. */
  ORV10AXIS_typ* sl = p->SlaveAxis && axisValid(p->SlaveAxis, p->SlaveAxis, &e) ? p->SlaveAxis : NULL;
  ORV10AXIS_typ* m = p->MasterAxis && axisValid(p->MasterAxis, p->MasterAxis, &e) ? p->MasterAxis : NULL;
  if (sl && (s == 200 || s == 7 || s == 10)) unlockMcObjParArray(sl, p->ListTicket);
  if (sl && (s == 7 || s == 8)) unlockCyclData(sl, p->CyclicTicket);
  if (sl && s == 10) unlockCyclData(sl, p->WriteTicket);
  McCoupleTransferReleaseIn(s, m, p->MasterListTicket, p->PosSendTicket, sl, p->ListTicket, p->PosReceiveTicket);
}

/* The release needs the state being left, so it must come before State is overwritten. The test
   for the error state keeps a second failure from releasing again. */
static int fail(Ctx* c, uint16_t number) {
  if (c->p->State != MC_STATE_ERROR) release_held(c->p, c->p->State);
  c->p->ErrorNumber = number;
  c->p->State = MC_STATE_ERROR;
  return END;
}
/* While the configuration is in force an error is reported after the knife's halt. */
static int fail_or_halt(Ctx* c, uint16_t number) {
  Cut* p = c->p;
  if (!p->ActiveLatch) return fail(c, number);
  /* The first error wins. It waits here through states 110 and 111 until halted passes it to fail. */
  if (!p->PendingError) p->PendingError = number;
  p->State = 110;
  return CONT;
}
/* ErrorNumber stays as it is: with it at 0 the end of the call reports CommandAborted and not
   Error. */
static int aborted(Ctx* c) {
  if (c->p->State != MC_STATE_ERROR) release_held(c->p, c->p->State);
  c->p->AbortedLatch = 1;
  c->p->State = MC_STATE_ERROR;
  return END;
}
static void clear_zone(Cut* p) {
  p->InCompensationLatch = p->InSyncZoneLatch = 0;
  p->CutCountInt = 0;
  p->NextCutInt = 0;
}
/* State 0 and the return from 255: the workspace of a run. */
static void clear_run(Cut* p) {
  p->ActiveLatch = p->BusyLatch = p->AbortedLatch = p->ErrorLatch = 0;
  p->UpdateDoneLatch = p->StandbyLatch = p->AutomatRunning = 0;
  clear_zone(p);
  p->InSyncZoneBefore = 0;
  p->ErrorNumber = p->PendingError = 0;
  p->UpdateLatch = 0;
  p->ShiftCycles = 0;
  p->MasterShiftScaled = 0;
  p->SlaveCorrection = 0;
  p->MasterParIDUsed = 0;
  p->FirstCutShadow = 0;
  p->ShiftAsState = 0;
  p->StatusValid = 0;
  p->SegmentKind = p->AutomatStatus = p->ActualState = 0;
  p->ListSender = p->ListNextState = 0;
  p->LastLatch = 0;
  p->Signal4State = NO_SIGNAL4;
}

/* ---- scaling of the two axes ---- */
static McCutScale master_scale(const Cut* p) {
  /* A master given by a parameter ID has no axis factor, so it counts as unscaled: factor 1 and,
     in the halfInvFactor place, 0.5. */
  McCutScale s = {1.0f, 0.5f};
  if (!p->MasterParID && p->MasterAxis) {
    const MC_OBJ* m = mc_obj_of(p->MasterAxis);
    s.f = (float)m->factor;
    s.c = m->halfInvFactor;
  }
  return s;
}
static McCutScale slave_scale(const Cut* p) {
  const MC_OBJ* o = sobj(p);
  McCutScale s = {(float)o->factor, o->halfInvFactor};
  return s;
}
/* Check and derivation work on this one snapshot. MasterMaxVelocity is not part of it, which is
   why ErrorInputsValid114 tests that input separately. */
static McCutInputs inputs_of(const Cut* p) {
  McCutInputs in;
  in.sync_master_length = p->SyncMasterLength;
  in.sync_slave_length = p->SyncSlaveLength;
  in.cut_length = p->CutLength;
  in.master_shift = p->MasterShift;
  in.sync_adjust = p->SyncAdjust;
  in.knife_radius = p->KnifeRadius;
  in.knife_count = p->KnifeCount;
  in.start_mode = p->StartMode;
  in.cut_position = p->CutPosition;
  in.start_position = p->StartPosition;
  in.start_interval = p->StartInterval;
  in.first_cut_offset = p->FirstCutOffset;
  in.cam_table_id = p->CamTableID;
  return in;
}
/* ErrorInputsValid114: 0 valid; else 29217 entered (pending with the halt while the
 * configuration is in force) and 1. */
static int ErrorInputsValid114(Ctx* c, McCutDerived* d) {
  /* d may be NULL when only the verdict is wanted, as in idle. After a return of 1 the caller must
     look at State: 110 means the halt has still to run, 255 that the run is over. */
  const McCutInputs in = inputs_of(c->p);
  /* the maximum master speed goes to the drive: a NaN would take the small value's meaning */
  if (McFinite(c->p->MasterMaxVelocity * master_scale(c->p).f) &&
      McCutCheck(&in, sobj(c->p)->period, master_scale(c->p), slave_scale(c->p), d) == 0)
    return 0;
  fail_or_halt(c, ERR_INPUT);
  return 1;
}

/* ---- cyclic data ---- */
static uint16_t status_word(const Cut* p) {
  return mc_cyc_image_u16(sobj(p)->pMcMod, (int16_t)p->StatusDataOffset);
}
static int32_t latched(const Cut* p) { return mc_cyc_image_i32(sobj(p)->pMcMod, (int16_t)p->LatchDataOffset); }
static void write_cut_length(Cut* p, int32_t v) {
  MC_CYC_SECTION* cs = &sobj(p)->pMcMod->cyc;
  /* idle sets the slot to 0xFFFF, so until the cyclic write has delivered a slot the value is
     dropped and no foreign slot is overwritten. */
  if (p->CyclicWriteSlot < MC_CYC_WRITE_SLOTS) mc_cyc_own_store(&cs->write[p->CyclicWriteSlot], (uint32_t)v);
}

/* Step 4: the status word, the zone outputs, the latch and the cut count. */
static void decode(Cut* p) {
  MC_OBJ* o = sobj(p);
  /* The lock covers only the read of the owner. If it is busy the whole decode is skipped and the
     zone, state and cut values of the previous call stay in force. */
  if (!lockMcObj(p->SlaveAxis)) return;
  const uint16_t owner = o->automatFbId;
  unlockMcObj(p->SlaveAxis);
  const uint16_t w = status_word(p);
  /* The shifts mirror the BIT block of network_list. Example: 0x02C0 gives segment 0, status 3 and
     state 2, so a running automat is in a synchronous zone; 0x02C1 is the same state in
     compensation. */
  p->SegmentKind = (uint8_t)(w & 1u);
  p->AutomatStatus = (uint8_t)((w >> 6) & 3u);
  p->ActualState = (uint8_t)(w >> 8);
  p->AutomatRunning = p->AutomatStatus == 3 && owner == FB;
  const uint8_t s = p->ActualState;
  /* The start state 0 and the park states 3 and 4 belong to neither zone, so both outputs are low
     there whatever the segment bit says. */
  if (p->AutomatRunning && s != 0 && s != 3 && s != 4) {
    p->InCompensationLatch = p->SegmentKind;
    p->InSyncZoneLatch = !p->SegmentKind;
  } else {
    p->InCompensationLatch = p->InSyncZoneLatch = 0;
  }
  /* These are the states for which mux 1 of the network selects CONST_ONE; the two sets must be
     changed together. An unchanged latch means no new cut, and the last next-cut position stays. */
  if (p->AutomatRunning && (s == 1 || s == 2 || s == 5)) {
    const int32_t v = latched(p);
    if (v != p->LastLatch) {
      p->LastLatch = v;
      p->NextCutInt = McCutNextCut(v, p->SyncMasterScaled);
    }
  }
  /* A parked knife has no correction left to make, and the cut position now in use becomes the
     base from which the next correction is measured. */
  if (s == 4) {
    p->SlaveCorrection = 0;
    p->CutPositionAtLastCut = p->CutPositionUsed;
  }
  /* Leaving a zone is one cut, seen by comparing with the zone output of the previous call.
     Example: count 4 with ShiftCycles 1 becomes count 5 with ShiftCycles 0, upon which cutting
     goes back to the plain cut length. */
  if (p->InSyncZoneBefore && !p->InSyncZoneLatch) {
    ++p->CutCountInt;
    p->CutPositionAtLastCut = p->CutPositionUsed;
    if (p->ShiftCycles > 0) --p->ShiftCycles;
  }
}

/* Step 5 in the states 40, 90 and 100: 0 passed; 1 ends the call. */
static int pair_check(Ctx* c) {
  Cut* p = c->p;
  CheckFunctMultiData d;
  memset(&d, 0, sizeof d);
  d.Slave = p->SlaveAxis;
  /* Only the Slave input is held against the axis in use. The master fields get the stored values
     on both sides, so new values at Master or MasterParID play no part in a running block. */
  d.LastSlave = p->Slave;
  d.Master = p->MasterAxis;
  d.LastMaster = p->MasterAxis;
  d.MasterParID = d.LastMasterParID = p->MasterParIDUsed;
  d.Flags = MC_CHECK_CHANNEL;
  d.Channel = p->SendChannel;
  /* Zero means no result yet: the call ends with the state unchanged and the check is made again
     in the next call. */
  if (!CheckFunctMulti(&d)) return 1;
  uint16_t e = d.ErrorID;
  if (!e && sobj(p)->plcState == MC_CODE_ERRORSTOP) e = ERR_SYNC;
  if (!e) return 0;
  fail_or_halt(c, e);
  /* With the halt chosen the result is 0, so the main loop goes on and runs state 110 in this same
     call; only the error state ends it. */
  return p->State == MC_STATE_ERROR;
}

/* The slave's commanded block and ticket are still ours. */
static int commanded(const Cut* p) {
  const MC_OBJ* o = sobj(p);
  return o->cmdFbId == FB && McDrawnLast(o, p->CommandTicket, p->CommandCount);
}

/* ---- state 0 ---- */
static int idle(Ctx* c) {
  Cut* p = c->p;
  /* Comes before the Enable test, so a call with Enable low also wipes what the last run left in
     the latches. */
  clear_run(p);
  if (!p->Enable) return END;
  p->BusyLatch = 1;
  uint16_t e = 0;
  if (!axisValid(p->Slave, p->SlaveAxis, &e)) return fail(c, e);
  /* Must be set before any use of sobj below, because sobj reads the MC object through SlaveAxis. */
  p->SlaveAxis = p->Slave;
  if (p->MasterParID) {
    if (p->Master) {
      if (!axisValid(p->Master, p->MasterAxis, &e)) return fail(c, ERR_AXIS);
      p->MasterAxis = p->Master;
    } else {
      /* A master parameter without a master axis is read on the slave itself. */
      p->MasterAxis = p->Slave;
    }
  } else {
    if (!p->Master) return fail(c, ERR_AXIS);
    if (!axisValid(p->Master, p->MasterAxis, &e)) return fail(c, e);
    p->MasterAxis = p->Master;
    mc_coupling_master(sobj(p))->parId = 0;
  }
  if (p->MasterAxis != p->SlaveAxis && !axesLinkable(p->MasterAxis, p->SlaveAxis)) return fail(c, ERR_AXIS);
  if (p->SlaveAxis->if_kind == 0) return fail(c, ERR_CAN);
  if (sobj(p)->period <= 0) return fail(c, ERR_PERIOD);
  /* The period is tested first because the input check takes it as an argument. ActiveLatch is 0
     here, so invalid inputs go straight to the error state and not to a halt. */
  if (ErrorInputsValid114(c, NULL)) return END;
  CheckFunctMultiData d;
  memset(&d, 0, sizeof d);
  d.Slave = d.LastSlave = p->SlaveAxis;
  d.Master = d.LastMaster = p->MasterAxis;
  d.MasterParID = d.LastMasterParID = p->MasterParID;
  d.Flags = 0x3C0000u;
  if (!CheckFunctMulti(&d)) return END;
  if (d.ErrorID) return fail(c, d.ErrorID);
  /* Bit 15 chooses how a master shift is made, the rest is the start mode. Example: 0x8100 gives
     ShiftAsState 1 and StartModeUsed 256. Both are fixed here until the next rising Enable. */
  p->ShiftAsState = (p->StartMode & 0x8000u) != 0;
  p->StartModeUsed = p->StartMode & 0x7FFFu;
  p->MasterParIDUsed = p->MasterParID;
  p->CutOnLatch = p->CutOn;
  p->CyclicWriteSlot = 0xFFFFu;
  p->State = 1;
  return CONT;
}

/* ---- state 1: the slave from standstill ---- */
static int take(Ctx* c) {
  Cut* p = c->p;
  const int taken = McCoupleTake(p->SlaveAxis, FB, &p->CommandTicket, &p->CommandCount);
  /* A negative result leaves state 1 in place for another try in the next call; zero is a final
     refusal. */
  if (taken < 0) return END;
  if (!taken) return fail(c, ERR_STATE);
  p->State = 20;
  return CONT;
}

/* ---- state 20: resources and the network ---- */
static const struct {
  enum McCutKind kind;
  /* Byte offset of the first slot number in the instance. slot_of casts the address to uint16_t*,
     so each field named in the table must have that type. */
  size_t slot_at;
} slots[MC_CUT_KINDS] = {
    {MC_CUT_BIT, offsetof(Cut, SlotBit)},     {MC_CUT_MUX, offsetof(Cut, SlotMux)},
    {MC_CUT_LOGIC, offsetof(Cut, SlotLogic)}, {MC_CUT_LATCH, offsetof(Cut, SlotLatch)},
    {MC_CUT_VAR, offsetof(Cut, SlotVar)},     {MC_CUT_DELAY, offsetof(Cut, SlotDelay)},
    {MC_CUT_COUNT, offsetof(Cut, SlotCount)}, {MC_CUT_EVWR, offsetof(Cut, SlotEvwr)},
    {MC_CUT_ARITH, offsetof(Cut, SlotArith)},
};
static uint16_t* slot_of(Cut* p, unsigned i) { return (uint16_t*)(void*)((uint8_t*)p + slots[i].slot_at); }
/* g needs room for MC_CUT_KINDS entries. The groups point into the instance, so a reservation puts
   its slot numbers directly into the Slot fields. */
static unsigned net_groups(Cut* p, McCoupleNetGroup* g) {
  for (unsigned i = 0; i < MC_CUT_KINDS; ++i) {
    const McCutResource* r = McCutResourceOf(slots[i].kind);
    g[i] = (McCoupleNetGroup){r->vlx_type, r->count, slot_of(p, i)};
  }
  return MC_CUT_KINDS;
}
static int created(const Cut* p, enum McCutKind k, unsigned slot) {
  MC_VLX_STACK* st = NULL;
  /* A failed lookup or a slot out of range counts as not created, so network_list writes that
     block's parameters again. */
  if (SelectVlxResource(p->SlaveAxis, McCutResourceOf(k)->vlx_type, &st) || !st || slot >= MC_VLX_SLOTS) return 0;
  return st->created[slot] != 0;
}

#define P_BIT(k) McCutPar(MC_CUT_BIT, k, p->SlotBit)
#define P_MUX(i, k) McCutPar(MC_CUT_MUX, k, p->SlotMux + (i))
#define P_LOG(k) McCutPar(MC_CUT_LOGIC, k, p->SlotLogic)
#define P_LAT(k) McCutPar(MC_CUT_LATCH, k, p->SlotLatch)
#define P_VAR(k) McCutPar(MC_CUT_VAR, k, p->SlotVar)
#define P_DEL(k) McCutPar(MC_CUT_DELAY, k, p->SlotDelay)
#define P_CNT(k) McCutPar(MC_CUT_COUNT, k, p->SlotCount)
/* The kinds with several blocks use consecutive slots: SlotEvwr holds the first and i counts up
   from it, as with SlotMux. */
#define P_EV(i, k) McCutPar(MC_CUT_EVWR, k, p->SlotEvwr + (i))
#define P_AR(k) McCutPar(MC_CUT_ARITH, k, p->SlotArith)
/* parameter indexes of the drive blocks */
enum { VAR0_I4 = 0, VAR1_I4 = 1, VAR0_UI1 = 12, VAR1_UI1 = 13 };
enum { MUX_MODE = 0, MUX_SEL = 1, MUX_MAX = 2, MUX_OUT = 3, MUX_IN0 = 7 };
enum { EV_EVENT = 0, EV_INPUT = 1, EV_LEVEL = 2, EV_OUTPUT = 3, EV_MODE = 4 };

/* The four blocks share one event source, parameter 9 of the counter, and differ only in what they
   copy where. The working mode is written last, when the wiring is in the list. */
static void evwr(const Cut* p, uint16_t* n, unsigned i, uint16_t input, uint16_t output) {
  const ORV10AXIS_typ* ax = p->SlaveAxis;
  direct(ax, n, 777, P_EV(i, EV_MODE), 2);
  direct(ax, n, P_EV(i, EV_INPUT), input, 2);
  direct(ax, n, P_EV(i, EV_OUTPUT), output, 2);
  direct(ax, n, P_EV(i, EV_EVENT), P_CNT(9), 2);
  direct(ax, n, P_EV(i, EV_LEVEL), 1, 4);
  direct(ax, n, P_EV(i, EV_MODE), 2, 2);
}
static void mux(const Cut* p, uint16_t* n, unsigned i, const uint16_t in[7]) {
  const ORV10AXIS_typ* ax = p->SlaveAxis;
  direct(ax, n, 777, P_MUX(i, MUX_MODE), 2);
  direct(ax, n, P_MUX(i, MUX_MODE), 0, 2);
  /* The automat's actual state is the selector, so in[k] is the input for state k; seven inputs
     cover states 0 to 6. */
  direct(ax, n, P_MUX(i, MUX_SEL), parid(sobj(p), MC_SLOT_AUT_ACTUAL_STATE), 2);
  direct(ax, n, P_MUX(i, MUX_MAX), 6, 2);
  for (unsigned k = 0; k < 7; ++k) direct(ax, n, P_MUX(i, MUX_IN0 + k), in[k], 2);
  direct(ax, n, P_MUX(i, MUX_MODE), 1, 2);
}

static void network_list(Cut* p, uint16_t* n) {
  ORV10AXIS_typ* ax = p->SlaveAxis;
  const MC_OBJ* o = sobj(p);
  const uint16_t state_index = parid(o, MC_SLOT_AUT_STATE_INDEX), master_comp = parid(o, MC_SLOT_AUT_MASTER_COMP);
  /* A block that already exists adds no entries. With all of them present the list stays empty and
     network goes on without sending. */
  if (!created(p, MC_CUT_BIT, p->SlotBit)) {
    direct(ax, n, 777, P_BIT(0), 2);
    direct(ax, n, P_BIT(0), 0, 2);
    direct(ax, n, P_BIT(17), parid(o, MC_SLOT_AUT_CAM_TYPE), 2);
    direct(ax, n, P_BIT(18), parid(o, MC_SLOT_AUT_STATUS), 2);
    direct(ax, n, P_BIT(19), parid(o, MC_SLOT_AUT_ACTUAL_STATE), 2);
    /* Cam type, status and state are masked with 1, 3 and 255 and moved by 0, 6 and 8 bits.
       Example: 1, 3 and 5 give 1 + 192 + 1280 = 1473, or 0x05C1. Any change here must be made in
       decode too. */
    direct(ax, n, P_BIT(1), 1, 4);
    direct(ax, n, P_BIT(2), 3, 4);
    direct(ax, n, P_BIT(3), 255, 4);
    direct(ax, n, P_BIT(9), 0, 4);
    direct(ax, n, P_BIT(10), 6, 4);
    direct(ax, n, P_BIT(11), 8, 4);
    direct(ax, n, P_BIT(0), 4, 2);
  }
  if (!created(p, MC_CUT_VAR, p->SlotVar)) {
    direct(ax, n, 777, P_VAR(VAR0_UI1), 2);
    /* These two variables hold automat state numbers, the sources from which EVWR 3 and EVWR 1 set
       the state index. */
    direct(ax, n, P_VAR(VAR0_UI1), 2, 1);
    direct(ax, n, P_VAR(VAR1_UI1), 5, 1);
  }
  if (!created(p, MC_CUT_COUNT, p->SlotCount)) {
    direct(ax, n, 777, P_CNT(0), 2);
    /* The counter gets the cut length directly here and the delay's output on its other input
       below; the difference between the two is what starts the four EVWR. */
    direct(ax, n, P_CNT(2), P_VAR(VAR0_I4), 2);
    direct(ax, n, P_CNT(0), 5, 2);
  }
  if (!created(p, MC_CUT_DELAY, p->SlotDelay)) {
    direct(ax, n, 777, P_DEL(0), 2);
    direct(ax, n, P_CNT(1), P_DEL(2), 2);
    direct_f(ax, n, P_DEL(1), 0.0f);
    direct(ax, n, P_DEL(0), P_VAR(VAR0_I4), 2);
  }
  /* in a cycle in which the cut length changed: states 2 and 5 take it */
  static const uint8_t ev_order[4] = {3, 2, 1, 0};
  for (unsigned k = 0; k < 4; ++k) {
    const unsigned i = ev_order[k];
    if (created(p, MC_CUT_EVWR, p->SlotEvwr + i)) continue;
    /* The blocks work in pairs: 3 points the state index to state 2 and 2 writes the cut length
       there, then 1 and 0 do the same for state 5. A length write relies on the index write before
       it, so the order of the list matters. */
    if (i == 3) evwr(p, n, i, P_VAR(VAR0_UI1), state_index);
    else if (i == 1) evwr(p, n, i, P_VAR(VAR1_UI1), state_index);
    else evwr(p, n, i, P_VAR(VAR0_I4), master_comp);
  }
  if (!created(p, MC_CUT_MUX, p->SlotMux + 1u)) {
    const uint16_t in[7] = {CONST_ZERO, CONST_ONE, CONST_ONE, CONST_ZERO, CONST_ZERO, CONST_ONE, CONST_ZERO};
    mux(p, n, 1, in);
  }
  if (!created(p, MC_CUT_LOGIC, p->SlotLogic)) {
    direct(ax, n, 777, P_LOG(0), 2);
    direct(ax, n, P_LOG(1), parid(o, MC_SLOT_AUT_CAM_TYPE), 2);
    direct(ax, n, P_LOG(2), P_MUX(1, MUX_OUT), 2);
    direct(ax, n, P_LOG(0), 8, 2);
  }
  if (!created(p, MC_CUT_MUX, p->SlotMux)) {
    /* The distance combined with the cam offset for the latch: in state 1 the first cut's distance
       from VAR1_I4, in states 2 and 5 the cut length from VAR0_I4. */
    const uint16_t in[7] = {CONST_ZERO, P_VAR(VAR1_I4), P_VAR(VAR0_I4), CONST_ZERO, CONST_ZERO, P_VAR(VAR0_I4),
                            CONST_ZERO};
    mux(p, n, 0, in);
  }
  if (!created(p, MC_CUT_ARITH, p->SlotArith)) {
    direct(ax, n, 777, P_AR(0), 2);
    direct(ax, n, P_AR(0), 0, 2);
    direct(ax, n, P_AR(1), parid(o, MC_SLOT_AUT_CAM_OFFSET), 2);
    direct(ax, n, P_AR(2), P_MUX(0, MUX_OUT), 2);
    direct(ax, n, P_AR(0), 1, 2);
  }
  if (!created(p, MC_CUT_LATCH, p->SlotLatch)) {
    direct(ax, n, 777, P_LAT(0), 2);
    direct(ax, n, P_LAT(0), 0, 2);
    direct(ax, n, P_LAT(1), P_AR(3), 2);
    direct(ax, n, P_LAT(2), P_LOG(3), 2);
    direct(ax, n, P_LAT(3), 0, 1);
    direct(ax, n, P_LAT(0), 4, 2);
  }
}

static int network(Ctx* c) {
  Cut* p = c->p;
  ORV10AXIS_typ* ax = p->SlaveAxis;
  const MC_OBJ* o = sobj(p);
  if (!p->Enable) {
    p->State = 0;
    return CONT;
  }
  if (o->plcState == MC_CODE_ERRORSTOP) return fail(c, ERR_SYNC);
  if (!commanded(p)) return aborted(c);
  McCoupleNetGroup g[MC_COUPLE_NET_GROUPS];
  uint16_t e = 0;
  /* On success the list and the VLX lock are held, so the created marks are read under the lock. A
     failure without an error number is tried again in the next call. */
  if (!McCoupleNetReserve(ax, (uint8_t)FB, g, net_groups(p, g), &p->ListTicket, &e)) return e ? fail(c, e) : END;
  uint16_t n = 0;
  network_list(p, &n);
  unlockMcModVlx(ax);
  if (n == 0) {
    McCoupleListDrop(ax, p->ListTicket);
    p->State = 2;
    return CONT;
  }
  if (McCoupleListSend(ax, n, MC_ENTRY_PLAIN, MC_ACTION_WRITE_VLX, FB, p->ListTicket) == 0) {
    p->ListSender = 20;
    p->ListNextState = 2;
    p->State = 200;
  }
  return END;
}

/* The created marks of the block's reserved slots, once the network is in. */
static void mark_created(Cut* p) {
  /* Runs only for an accepted list. After a refused or aborted one the marks stay off, and the
     next run writes the parameters again. */
  McCoupleNetGroup g[MC_COUPLE_NET_GROUPS];
  McCoupleNetCreated(p->SlaveAxis, (uint8_t)FB, g, net_groups(p, g));
}

/* ---- states 2-5: master transfer ---- */
static int transfer(Ctx* c) {
  Cut* p = c->p;
  /* The helper gets pointers to State and the tickets, so it steps through 2 to 5 by itself and
     release_held finds the current tickets if the run ends midway. */
  const McCoupleTransfer t = {p->MasterAxis,     p->SlaveAxis,   p->MasterParIDUsed, &p->SendChannel,
                              &p->ReceiveSlot,   &p->State,      &p->MasterListTicket, &p->ListTicket,
                              &p->PosSendTicket, &p->PosReceiveTicket, NULL, NULL};
  if (!p->Enable) {
    McCoupleTransferRelease(&t);
    p->State = 0;
    return CONT;
  }
  uint16_t err = 0;
  const uint16_t res = McCoupleMasterTransfer(&t, FB, &err);
  switch (res) {
    case MC_MSI_DONE:
    case MC_MSI_SAME_CHANNEL:
      p->MasterSource = McAutMasterParId(p->MasterAxis, p->SlaveAxis, p->MasterParIDUsed, p->ReceiveSlot);
      p->State = 6;
      return CONT;
    case MC_MSI_ENABLE_LOW: p->State = 0; return CONT;
    case MC_MSI_ABORTED: return aborted(c);
    case MC_MSI_ERROR: return fail(c, err ? err : ERR_INPUT);
    default: return END;
  }
}

/* ---- states 6-8: the latch and the status word ---- */
static int cyclic_read(Ctx* c) {
  Cut* p = c->p;
  if (!p->Enable) {
    /* a read configuration in flight holds the slave's list */
    unlockMcObjParArray(p->SlaveAxis, p->ListTicket);
    p->State = 0;
    return CONT;
  }
  /* Two reads are set up, 4 bytes of latch and 2 bytes of status word. The offsets delivered here
     are what latched and status_word use to find their data in the cyclic image. */
  const McCoupleReads q = {p->Slave, p->SlaveAxis, &p->State, &p->CyclicTicket, &p->ListTicket, p->CommandTicket, 1, 2,
                           {{P_LAT(12), 4, &p->LatchDataOffset, &p->LatchInfo},
                            {P_BIT(26), 2, &p->StatusDataOffset, &p->StatusInfo}},
                           p->CommandCount};
  uint16_t err = 0;
  switch (McCoupleCyclicReads(&q, FB, &err)) {
    case MC_CYC_DONE:
      /* Only now are the offsets usable. The flag lets the main function decode from the next call
         on. */
      p->StatusValid = 1;
      p->State = MC_CYC_WRITE_START;
      return CONT;
    case MC_CYC_ENABLE_LOW: p->State = 0; return CONT;
    case MC_CYC_ABORTED: return aborted(c);
    case MC_CYC_ERROR: return fail(c, err ? err : ERR_LIST);
    default: return END;
  }
}

/* ---- states 9-10: the cyclic write of the cut length ---- */
static int cyclic_write(Ctx* c) {
  Cut* p = c->p;
  MC_CYC_WRITE_REQ r;
  memset(&r, 0, sizeof r);
  r.axis = p->SlaveAxis;
  r.expectedType = MC_CYC_ANY_TYPE;
  /* 0xFF stands for no slot delivered, so CyclicWriteSlot keeps its value until a real slot
     arrives. */
  uint8_t slot = 0xFF;
  r.entry[0].ParID = P_VAR(VAR0_I4);
  r.entry[0].size = 4;
  r.entry[0].pSlot = &slot;
  r.state = p->State;
  r.cycTicket = p->WriteTicket;
  r.listTicket = p->ListTicket;
  const uint16_t res = CyclicWriteInit(&r, FB);
  /* The tickets go back into the instance whatever the result, because release_held needs them if
     the run ends in state 10. */
  p->WriteTicket = r.cycTicket;
  p->ListTicket = r.listTicket;
  if (slot != 0xFF) p->CyclicWriteSlot = slot;
  if (r.state == 9 || r.state == 10) p->State = r.state;
  switch (res) {
    case MC_CYC_DONE: p->State = 30; return CONT;
    case MC_CYC_ABORTED: return aborted(c);
    case MC_CYC_ERROR: return fail(c, r.ErrorID ? r.ErrorID : ERR_LIST);
    default: return END;
  }
}

/* ---- state 30: the derived values ---- */
static int derive(Ctx* c) {
  Cut* p = c->p;
  MC_OBJ* o = sobj(p);
  if (!p->Enable) {
    /* Once the configuration is in force the knife may be moving, so a low Enable has to take the
       way through the halt. */
    p->State = p->ActiveLatch ? 110 : 0;
    return CONT;
  }
  McCutDerived d;
  if (ErrorInputsValid114(c, &d)) return p->State == MC_STATE_ERROR ? END : CONT;
  const int running = p->AutomatRunning;
  p->SyncMasterInput = d.sync_master_input;
  p->SyncSlaveScaled = d.sync_slave;
  p->CutLengthScaled = d.cut_length;
  p->CutPositionScaled = d.cut_position;
  p->SyncMasterScaled = d.sync_master;
  p->SyncAdjustUsed = p->SyncAdjust;
  p->KnifeRadiusUsed = p->KnifeRadius;
  p->KnifeCountUsed = p->KnifeCount;
  /* Start values are frozen while the automat runs: an Update during cutting changes lengths and
     cut position, not the start. */
  if (!running) {
    p->StartPositionScaled2 = d.start_position2;
    p->StartIntervalScaled = d.start_interval;
    p->FirstCutOffsetScaled = d.first_cut_offset;
  }
  p->CamTableIDUsed = p->CamTableID == 0 ? 253u : p->CamTableID;
  McCouplingMaster* cm = mc_coupling_master(o);
  cm->parId = p->MasterParIDUsed;
  cm->posParId = p->MasterSource;
  p->MasterMaxVelocityScaled = p->MasterMaxVelocity * master_scale(p).f;
  const int32_t ps = o->period;
  /* Computed from the slave's position only for a knife at rest, that is before the start or
     parked in state 4. Otherwise the value from the start, or from park, stays. */
  if (p->SlaveCorrection == 0 && p->StartModeUsed != 273 && (!running || p->ActualState == 4))
    p->FirstSlaveDistance = McCutFirstSlaveDistance(ps, p->CutPositionScaled, o->periodPos);
  /* The division drops the odd unit, so park later takes the rest as SlavePeriod minus this half.
     Example: 3601 splits into 1800 and 1801, and no unit is lost over a park and resume. */
  p->HalfSlavePeriod = ps / 2;
  p->SlavePeriod = ps;
  /* A shift either stretches or shortens one cycle or is left to state 6. Example: length 100000
     and shift -2500 give 97500, but 100000 with ShiftAsState. The 64-bit sum lets the range test
     see an overflow. */
  const int64_t cycle = (int64_t)p->CutLengthScaled + (p->ShiftAsState ? 0 : p->MasterShiftScaled);
  if (cycle < 1 || cycle > INT32_MAX) return fail_or_halt(c, ERR_INPUT);
  p->CycleLength = (int32_t)cycle;
  if (!running && p->StartModeUsed == 256) {
    const MC_OBJ* mo = p->MasterParIDUsed ? NULL : mc_obj_of(p->MasterAxis);
    /* A master given by parameter ID or without a period is passed on with period 0 and base 0. */
    const int periodic = mo && mo->period > 0;
    if (McCutStartPosition(p->StartPositionScaled2, p->FirstCutOffsetScaled, periodic, periodic ? mo->periodBase : 0,
                           mc_live_position(p->MasterAxis), periodic ? mo->period : 0, &p->StartPositionScaled))
      return fail_or_halt(c, ERR_INPUT);
  }
  /* In a running automat this value reaches states 2 and 5 through the EVWR blocks, which is why
     automat_list leaves out their master distance then. Before a start the list writes that
     distance itself. */
  write_cut_length(p, running ? p->CycleLength : p->CutLengthScaled);
  p->State = 40;
  return CONT;
}

/* ---- state 40: the automat configuration ---- */
typedef struct Ev {
  uint8_t type, attr, next;
} Ev;

static void event(Cut* p, uint16_t* n, AutParState* st, unsigned e, const Ev* ev, int with_type) {
  ORV10AXIS_typ* ax = p->SlaveAxis;
  const MC_OBJ* o = sobj(p);
  AutParEvent* sh = &st->event[e];
  uint16_t at = 0;
  /* at remembers where the selection stands, so that it can be taken out again if none of the
     entries behind it was needed. */
  McSelectEntry(ax, n, parid(o, MC_SLOT_AUT_EVENT_INDEX), (uint8_t)e, &at);
  if (with_type) {
    enterNewParamValueToParList(ax, n, &ev->type, &sh->type, 1, parid(o, MC_SLOT_AUT_EVENT_TYPE));
    enterNewParamValueToParList(ax, n, &ev->attr, &sh->attribute, 1, parid(o, MC_SLOT_AUT_EVENT_ATTR));
  }
  enterNewParamValueToParList(ax, n, &ev->next, &sh->nextState, 1, parid(o, MC_SLOT_AUT_NEXT_STATE));
  McSelectDropIfEmpty(n, at);
}

/* One of the states 1 to 6: mode 31, cam, factors, 511 (unless `skip_511`), 512, events. */
static void zone_state(Cut* p, uint16_t* n, unsigned s, int16_t cam, int32_t sf, int32_t d511, int skip_511,
                       int32_t d512, const Ev* ev, unsigned n_ev) {
  ORV10AXIS_typ* ax = p->SlaveAxis;
  MC_OBJ* o = sobj(p);
  AutParState* st = &o->automat.state[s].s;
  uint16_t at = 0;
  McSelectEntry(ax, n, parid(o, MC_SLOT_AUT_STATE_INDEX), (uint8_t)s, &at);
  const uint8_t mode = 31;
  /* The negative cam numbers travel as 16-bit patterns: -1 becomes 0xFFFF and -2 becomes 0xFFFE. */
  const uint16_t ci = (uint16_t)cam;
  enterNewParamValueToParList(ax, n, &mode, &st->compMode, 1, parid(o, MC_SLOT_AUT_COMP_MODE));
  enterNewParamValueToParList(ax, n, &ci, &st->camIndex, 2, parid(o, MC_SLOT_AUT_CAM_INDEX));
  enterNewParamValueToParList(ax, n, &p->SyncMasterScaled, &st->masterFactor, 4, parid(o, MC_SLOT_AUT_MASTER_FACTOR));
  enterNewParamValueToParList(ax, n, &sf, &st->slaveFactor, 4, parid(o, MC_SLOT_AUT_SLAVE_FACTOR));
  if (!skip_511)
    enterNewParamValueToParList(ax, n, &d511, &st->masterCompDistance, 4, parid(o, MC_SLOT_AUT_MASTER_COMP));
  enterNewParamValueToParList(ax, n, &d512, &st->slaveCompDistance, 4, parid(o, MC_SLOT_AUT_SLAVE_COMP));
  for (unsigned e = 0; e < n_ev; ++e) event(p, n, st, e, &ev[e], 1);
  /* The events have dropped their own empty selections by now, so a state without any change is
     seen as empty here and costs no entry. */
  McSelectDropIfEmpty(n, at);
}

/* Event 94 leads from the cutting states to park state 3 and from states 3 and 4 back to 1. Event
   12 is the normal flow: 3 goes on to 4, 4 repeats itself, and 1, 2, 5 and 6 lead to 2. Events 92
   and 93 branch off to the shift in 6 and the correction in 5. */
static const Ev ev1[3] = {{94, 12, 3}, {92, 0, 6}, {12, 12, 2}};
static const Ev ev2[4] = {{94, 12, 3}, {92, 0, 6}, {93, 12, 5}, {12, 12, 2}};
static const Ev ev34[2] = {{94, 12, 1}, {12, 12, 4}};
static const Ev ev5[3] = {{94, 12, 3}, {92, 0, 6}, {12, 12, 2}};
static const Ev ev6[3] = {{94, 12, 3}, {93, 12, 5}, {12, 12, 2}};

static void automat_list(Cut* p, uint16_t* n) {
  ORV10AXIS_typ* ax = p->SlaveAxis;
  MC_OBJ* o = sobj(p);
  AutParImage* img = &o->automat;
  const int running = p->AutomatRunning;
  /* The automat was last configured by another block. Shadow and drive are both put back to
     defaults before any shadowed entry; otherwise a comparison with stale shadow values could
     leave out an entry the drive needs. */
  if (o->automatFbId != FB) {
    const unsigned g = mc_real_axis(ax) ? NC_AX_LIMITS : NC_AX_BASIS_MOVES;
    if (o->pAutDefault) mc_aut_shadow_reset(img, o->pAutDefault, 7, mc_f32(ax, g), mc_f32(ax, g + 8u));
    direct(ax, n, parid(o, MC_SLOT_AUT_RESET_PARAMS), 255, 1);
    for (unsigned s = 0; s <= 6; ++s) direct(ax, n, parid(o, MC_SLOT_AUT_RESET_PARAMS), s, 1);
    direct(ax, n, parid(o, MC_SLOT_AUT_FUNCTION_MODE), 2, 4);
  }
  const uint16_t lock = parid(o, MC_SLOT_AUT_LOCK);
  const uint16_t lock_at = *n;
  /* Changes to a running automat are enclosed by lock 1 and lock 0, so it does not work with a
     half-written set. */
  if (running) direct(ax, n, lock, 1, 1);
  enterNewParamValueToParList(ax, n, &p->MasterSource, &img->c.masterParId, 2, parid(o, MC_SLOT_AUT_MASTER));
  if (p->StartModeUsed == 256)
    enterNewParamValueToParList(ax, n, &p->StartPositionScaled, &img->c.startPosition, 4,
                                parid(o, MC_SLOT_AUT_START_POS));
  const uint32_t iv = (uint32_t)p->StartIntervalScaled;
  enterNewParamValueToParList(ax, n, &iv, &img->c.startInterval, 4, parid(o, MC_SLOT_AUT_START_INTERVAL));
  /* The order of choice is the input if above 0.5, then the speed field of a master axis if above
     0.5, else 0.5. A master given by parameter ID with input 0 therefore gets 0.5. */
  float v = 0.5f;
  if (p->MasterMaxVelocityScaled > 0.5f) {
    v = p->MasterMaxVelocityScaled;
  } else if (!p->MasterParIDUsed) {
    const float ms = mc_live_f32(p->MasterAxis, NC_AX_SPEED);
    if (ms > 0.5f) v = ms;
  }
  mc_coupling_master(o)->velocity = v;
  enterNewParamValueToParList(ax, n, &v, &img->c.maxMasterSpeed, 4, parid(o, MC_SLOT_AUT_MAX_MASTER_SPEED));
  /* state 0: the start event */
  {
    AutParState* st = &img->state[0].s;
    uint16_t at = 0;
    McSelectEntry(ax, n, parid(o, MC_SLOT_AUT_STATE_INDEX), 0, &at);
    /* Start mode 256 starts on event type 10 and the others on 12. For mode 273 type and attribute
       are not written, only the next state 1. */
    const Ev e0 = {(uint8_t)(p->StartModeUsed == 256 ? 10 : 12), 0, 1};
    event(p, n, st, 0, &e0, p->StartModeUsed != 273);
    McSelectDropIfEmpty(n, at);
  }
  /* CamTableID 0 was turned into 253 by derive and becomes cam -1 here; other numbers pass
     unchanged. */
  const int16_t cam = p->CamTableIDUsed == 253 ? (int16_t)-1 : (int16_t)p->CamTableIDUsed;
  const int32_t L = p->CutLengthScaled, S = p->SyncSlaveScaled;
  /* State 1 brings the knife from its present place to the first cut, so it has its own master and
     slave distances; state 2 then repeats one cycle length per slave period. */
  zone_state(p, n, 1, cam, S, p->FirstCutOffsetScaled, 0, p->FirstSlaveDistance, ev1, 3);
  zone_state(p, n, 2, cam, S, p->CycleLength, running, p->SlavePeriod, ev2, 4);
  zone_state(p, n, 3, -2, 0, McCutParkDistance(L, p->FirstCutOffsetScaled), 0, p->HalfSlavePeriod, ev34, 2);
  /* Slave distance 0 keeps the knife parked while the master runs on, one cut length for each pass
     through the state. */
  zone_state(p, n, 4, -2, 0, L, 0, 0, ev34, 2);
  /* State 5 makes one cut with the correction added to the slave's way. Example: period 3600 and
     correction 300 give 3900. The sum is limited to 32 bits. */
  const int64_t corrected = (int64_t)p->SlavePeriod + p->SlaveCorrection;
  zone_state(p, n, 5, cam, S, p->CycleLength, running,
             (int32_t)(corrected > INT32_MAX ? INT32_MAX : corrected < INT32_MIN ? INT32_MIN : corrected), ev5, 3);
  zone_state(p, n, 6, cam, S, p->MasterShiftScaled, 0, 0, ev6, 3);
  if (running) {
    /* Nothing was added behind the lock entry, so it is taken back; a list with no changes can
       then stay empty. */
    if (*n == lock_at + 1u) *n = lock_at;
    else direct(ax, n, lock, 0, 1);
  } else if (p->CutOnLatch) {
    /* The start is commanded only if CutOn was high. Otherwise the automat is configured but
       waits, and park sends the same two entries when CutOn rises. */
    direct(ax, n, parid(o, MC_SLOT_AUT_RESET_SIGNAL), 15, 1);
    direct(ax, n, parid(o, MC_SLOT_AUT_COMMAND), p->StartModeUsed == 273 ? 273u : 260u, 2);
  }
  /* The signals follow the states' data, so the distances of states 5 and 6 are in the list before
     the automat is asked to go there. */
  if (p->ShiftAsState && p->MasterShiftScaled != 0) direct(ax, n, parid(o, MC_SLOT_AUT_SET_SIGNAL), 2, 1);
  if (p->SlaveCorrection != 0) direct(ax, n, parid(o, MC_SLOT_AUT_SET_SIGNAL), 4, 1);
  /* The first cut lies in the middle of its synchronous zone. Example: offset 10000 and zone 4001
     give 12000. Mux 0 selects this value in state 1. */
  const int32_t first = (int32_t)(uint32_t)((int64_t)p->FirstCutOffsetScaled + p->SyncMasterScaled / 2);
  enterNewParamValueToParList(ax, n, &first, &p->FirstCutShadow, 4, P_VAR(VAR1_I4));
}

/* The slave taken for the configuration in force (the MC object lock held). */
static void take_slave(Cut* p) {
  MC_OBJ* o = sobj(p);
  /* A stop or an error stop entered meanwhile must not be covered up by the synchronous state. */
  if (o->plcState != MC_CODE_STOPPING && o->plcState != MC_CODE_ERRORSTOP) o->plcState = MC_CODE_SYNC_CAM;
  o->activeFbId = FB;
  o->activeTicket = p->CommandTicket;
  o->activeCount = p->CommandCount;
  o->automatFbId = FB;
  p->ActiveLatch = 1;
  p->CutPositionUsed = p->CutPositionScaled;
}

static int configure(Ctx* c) {
  Cut* p = c->p;
  ORV10AXIS_typ* ax = p->SlaveAxis;
  MC_OBJ* o = sobj(p);
  if (o->plcState == MC_CODE_ERRORSTOP) return fail_or_halt(c, ERR_SYNC);
  if (!commanded(p)) return aborted(c);
  if (!McCoupleListOpen(ax, &p->ListTicket)) return END;
  uint16_t n = 0;
  if (ResetPhaseAndOffsetShift(ax, &n) != 0) {
    /* Taken back before automat_list has touched any shadow, so the next call can start over from
       unchanged values. */
    McCoupleListDrop(ax, p->ListTicket);
    return END;
  }
  automat_list(p, &n);
  if (n == 0) {
    /* No list means no outcome to wait for, so the slave is taken here and not in list_outcome. */
    take_slave(p);
    McCoupleListDrop(ax, p->ListTicket);
    if (p->Update) p->UpdateDoneLatch = 1;
    p->State = 100;
    return END;
  }
  /* The MC object is still locked after the hand-over, with either result. Master axis and next
     state are noted first, then the lock is given back below. */
  const uint16_t r = McCoupleListHandOver(ax, n, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, FB, p->ListTicket);
  if (r == 0) {
    mc_coupling_master(o)->axis = p->MasterAxis;
    p->ListSender = 40;
    p->ListNextState = 100;
    p->State = 200;
  }
  unlockMcObj(ax);
  if (r == mcERR_PAR_LIST_OVERFLOW) return fail_or_halt(c, r);  /* never fits on a retry */
  return END;
}

/* ---- state 200: the outcome of a list ---- */
static int list_outcome(Ctx* c) {
  Cut* p = c->p;
  ORV10AXIS_typ* ax = p->SlaveAxis;
  const enum McListOutcome out = McCoupleListOutcome(ax);
  if (out == MC_LIST_PENDING) return END;
  /* The outputs of the run end with the halt's list, whether it was accepted or not. */
  if (p->ListSender == 110) {
    p->ActiveLatch = p->UpdateDoneLatch = 0;
    clear_zone(p);
  }
  if (out == MC_LIST_ACCEPTED) {
    if (p->ListSender == 40) {
      /* The state stays 200 and the step is repeated in the next call, so the slave is never
         marked as taken without the lock. */
      if (!lockMcObj(ax)) return END;
      take_slave(p);
      unlockMcObj(ax);
      if (p->UpdateLatch) {
        p->UpdateDoneLatch = 1;
        /* The correction is spent with the list that carried it; left standing, it would be
           signalled again by the next configuration. */
        p->SlaveCorrection = 0;
      }
    }
    if (p->ListSender == 20) mark_created(p);
    unlockMcObjParArray(ax, p->ListTicket);
    p->State = p->ListNextState;
    return END;
  }
  unlockMcObjParArray(ax, p->ListTicket);
  if (out == MC_LIST_ABORTED) return aborted(c);
  /* A refused halt list still goes on to state 111, which waits for the axis to stand before the
     error is reported. */
  if (p->ListSender == 110) {
    if (!p->PendingError) p->PendingError = ERR_LIST;
    p->State = p->ListNextState;
    return END;
  }
  return fail_or_halt(c, ERR_LIST);
}

/* ---- state 100: cutting ---- */
static int cutting(Ctx* c) {
  Cut* p = c->p;
  const MC_OBJ* o = sobj(p);
  if (!p->Enable) {
    p->State = 110;
    return CONT;
  }
  if (o->plcState == MC_CODE_ERRORSTOP) return fail(c, ERR_SYNC);
  if (!McOwns(o, FB, p->CommandTicket, p->CommandCount)) return aborted(c);
  /* Ready but not cutting: the automat is ours, reports status 1 and CutOn is low. */
  p->StandbyLatch = o->automatFbId == FB && p->AutomatStatus == 1 && !p->CutOnLatch;
  if (p->ShiftCycles == 0 && !p->ShiftAsState && p->CycleLength != p->CutLengthScaled) {
    /* the shifted cut is made: the plain cut length again */
    p->MasterShiftScaled = 0;
    p->CycleLength = p->CutLengthScaled;
    write_cut_length(p, p->CutLengthScaled);
  }
  /* The change waits for a place between cuts, a parked knife or a stopped automat. In a
     synchronous zone it stays pending and is tested again in each call. */
  if (p->CutOn != p->CutOnLatch && (p->InCompensationLatch || !p->AutomatRunning || p->ActualState == 4)) {
    p->State = 90;
    return CONT;
  }
  /* UpdateLatch makes this a rising edge: one Update leads through states 30, 40 and 200 once,
     however long the input stays high. */
  if (p->Update && !p->UpdateLatch) {
    McCutDerived d;
    if (ErrorInputsValid114(c, &d)) return CONT;
    const uint8_t s = p->ActualState;
    if (p->ActiveLatch && (s == 1 || s == 2 || s == 5 || s == 6))
      p->SlaveCorrection = (int32_t)(uint32_t)((int64_t)d.cut_position_raw - p->CutPositionAtLastCut);
    p->MasterShiftScaled = d.master_shift;
    if (!p->ShiftAsState) p->ShiftCycles = 1;
    p->UpdateLatch = 1;
    p->State = 30;
    return CONT;
  }
  /* UpdateDone stays until the input falls, which also makes the block ready for the next Update. */
  if (!p->Update) p->UpdateLatch = p->UpdateDoneLatch = 0;
  return END;
}

/* ---- state 90: park or resume ---- */
static int park(Ctx* c) {
  Cut* p = c->p;
  ORV10AXIS_typ* ax = p->SlaveAxis;
  MC_OBJ* o = sobj(p);
  if (o->plcState == MC_CODE_ERRORSTOP) return fail(c, ERR_SYNC);
  if (!commanded(p)) return aborted(c);
  if (!McCoupleListOpen(ax, &p->ListTicket)) return END;
  uint16_t n = 0;
  const int running = p->AutomatRunning;
  if (!p->CutOn && p->ActualState != 0 && running) {
    const uint16_t lock = parid(o, MC_SLOT_AUT_LOCK), at = n;
    direct(ax, &n, lock, 1, 1);
    direct(ax, &n, parid(o, MC_SLOT_AUT_STATE_INDEX), 1, 1);
    /* The knife will be parked half a period on, so the state 1 that resumes it needs only the
       rest of the period. */
    const int32_t d = p->SlavePeriod - p->HalfSlavePeriod;
    p->FirstSlaveDistance = d;
    enterNewParamValueToParList(ax, &n, &d, &o->automat.state[1].s.slaveCompDistance, 4,
                                parid(o, MC_SLOT_AUT_SLAVE_COMP));
    /* Two entries, lock and state index, with nothing behind them mean the distance was already
       right; both are taken back. */
    if (n == at + 2u) n = at;
    else direct(ax, &n, lock, 0, 1);
  }
  if (running) {
    /* If the automat is still in the state in which the signal was set, the request has not been
       acted on and is withdrawn. Example: parking asked for in state 2 and cancelled in state 2
       resets the signal; once in state 4 it is set again, and event 94 leads to 1. */
    if (p->ActualState == p->Signal4State) {
      direct(ax, &n, parid(o, MC_SLOT_AUT_RESET_SIGNAL), 8, 1);
      p->Signal4State = NO_SIGNAL4;
    } else {
      direct(ax, &n, parid(o, MC_SLOT_AUT_SET_SIGNAL), 8, 1);
      p->Signal4State = p->ActualState;
    }
  } else {
    direct(ax, &n, parid(o, MC_SLOT_AUT_RESET_SIGNAL), 15, 1);
    direct(ax, &n, parid(o, MC_SLOT_AUT_COMMAND), p->StartModeUsed == 273 ? 273u : 260u, 2);
  }
  if (McCoupleListSend(ax, n, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, FB, p->ListTicket) != 0) return END;
  p->CutOnLatch = p->CutOn;
  p->ListSender = 90;
  p->ListNextState = 100;
  p->State = 200;
  return END;
}

/* ---- states 110, 111: the halt ---- */
static int halt(Ctx* c) {
  Cut* p = c->p;
  ORV10AXIS_typ* ax = p->SlaveAxis;
  /* With no automat running there is nothing to halt, so only the standstill is awaited. */
  if (!p->AutomatRunning) {
    p->State = 111;
    return CONT;
  }
  if (!McCoupleListOpen(ax, &p->ListTicket)) return END;
  uint16_t n = 0;
  McCoupleHaltEntry(ax, &n, parid(sobj(p), MC_SLOT_HALT), McCoupleDecelLimit(ax));
  if (McCoupleListSend(ax, n, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, FB, p->ListTicket) != 0) return END;
  p->ListSender = 110;
  p->ListNextState = 111;
  p->State = 200;
  return END;
}

static int halted(Ctx* c) {
  Cut* p = c->p;
  ORV10AXIS_typ* ax = p->SlaveAxis;
  MC_OBJ* o = sobj(p);
  if (move_kind(ax) != 0) return END;
  if (!lockMcObj(ax)) return END;
  /* Only this block's synchronous state becomes standstill; a stop or an error stop is left as it
     is. */
  if (o->plcState == MC_CODE_SYNC_CAM) {
    o->plcState = MC_CODE_STANDSTILL;
    o->activeFbId = 0;
  }
  unlockMcObj(ax);
  p->ActiveLatch = 0;
  clear_zone(p);
  if (p->PendingError) return fail(c, p->PendingError);
  /* BusyLatch is still set, so the next call passes the entry test even with Enable low, and idle
     then clears the outputs. */
  p->State = 0;
  return END;
}

/* ---- state 255 ---- */
static int stopped(Ctx* c) {
  Cut* p = c->p;
  p->StartPositionScaled = 0;
  p->AutomatRunning = 0;
  p->SegmentKind = p->AutomatStatus = p->ActualState = 0;
  /* An error or abort stays visible until Enable falls; the run is wiped then, and the outputs
     drop at the end of the same call. */
  if (p->Enable) return END;
  clear_run(p);
  p->State = 0;
  return END;
}

static int run(Ctx* c) {
  switch (c->p->State) {
    case 0: return idle(c);
    case 1: return take(c);
    case 20: return network(c);
    case 2: case 3: case 4: case 5: return transfer(c);
    case 6: case 7: case 8: return cyclic_read(c);
    case 9: case 10: return cyclic_write(c);
    case 30: return derive(c);
    case 40: return configure(c);
    case 200: return list_outcome(c);
    case 100: return cutting(c);
    case 90: return park(c);
    case 110: return halt(c);
    case 111: return halted(c);
    case MC_STATE_ERROR: return stopped(c);
    default: return fail(c, ERR_INPUT);
  }
}

void MC_KV_CrossCutterControl(Cut* p) {
  if (!p) return;
  /* With Enable low the block is still worked on as long as one of these outputs shows, since the
     halt and the clearing of an error need further calls. */
  if (!p->Enable && !p->Busy && !p->CommandAborted && !p->Error) return;
  Ctx c = {p, 0};
  /* Kept to recognise the change at the end, so an error or abort is traced once and not in each
     call while it stands. */
  const uint16_t error_before = p->ErrorNumber;
  const uint8_t aborted_before = p->AbortedLatch;
  if (!p->AbortedLatch && p->SlaveAxis && p->State != 0) {
    /* The network check can move State to the error state by itself, and the locks to give back
       follow from the state it ended. */
    const uint8_t from = p->State;
    checkNWStatus(p->SlaveAxis, p->MasterAxis, &p->BusyLatch, &p->ErrorLatch, &p->ErrorNumber, &p->State,
                  &p->ActiveLatch);
    if (from != MC_STATE_ERROR && p->State == MC_STATE_ERROR) release_held(p, from);
  }
  p->Active = p->Busy = p->CommandAborted = p->Error = p->UpdateDone = p->Standby = 0;
  p->InCompensation = p->InSyncZone = 0;
  p->ErrorID = 0;
  p->NextCutPosition = 0;
  /* Comes before the state steps, because derive, cutting, park and halt all decide on the automat
     state of this call. */
  if (p->State >= 1 && p->State <= 200 && p->StatusValid && p->SlaveAxis) decode(p);
  if (p->State > 30 && p->State <= 100 && pair_check(&c)) goto end;
  /* each pass either ends the call or changes the state; a run passes through at most
   * a dozen states in one call */
  for (unsigned pass = 0; pass < 24u; ++pass) {
    const uint8_t before = p->State;
    if (run(&c) == END || p->State == before) break;
  }
end:
  if (p->ErrorNumber && !error_before) c.event = MC_EVENT_ERROR;
  else if (p->AbortedLatch && !aborted_before) c.event = MC_EVENT_ABORTED;
  if (c.event) {
    uint16_t e;
    /* The slave is validated again because the failure being traced may be the axis itself; the
       entry is then written without one. */
    void* axis = (p->SlaveAxis && axisValid(p->SlaveAxis, NULL, &e)) ? (void*)p->SlaveAxis : NULL;
    const uint16_t cmd = axis ? mc_cmd_fb(sobj(p)) : 0;
    writeNetTraceInfo((uint32_t)FB << 16 | c.event, axis, (uint32_t)p->ErrorNumber | (uint32_t)cmd << 16);
  }
  /* Runs after the steps and before the outputs are copied, so the call that fails already shows
     Active, Busy and the zones low. */
  if (p->ErrorNumber || p->AbortedLatch) {
    p->ErrorLatch = p->ErrorNumber != 0;
    p->ActiveLatch = p->BusyLatch = p->UpdateDoneLatch = 0;
    clear_zone(p);
  }
  p->Error = p->ErrorLatch;
  p->CommandAborted = !p->ErrorLatch && p->AbortedLatch;
  p->Active = p->ActiveLatch;
  p->Busy = p->BusyLatch;
  p->UpdateDone = p->UpdateDoneLatch;
  p->Standby = p->StandbyLatch;
  p->InCompensation = p->InCompensationLatch;
  p->InSyncZone = p->InSyncZoneLatch;
  p->CutCount = p->CutCountInt;
  p->NextCutPosition = p->NextCutInt;
  p->ErrorID = p->ErrorNumber;
  /* Saved last, as the comparison value with which decode in the next call detects the end of a
     zone. */
  p->InSyncZoneBefore = p->InSyncZoneLatch;
}

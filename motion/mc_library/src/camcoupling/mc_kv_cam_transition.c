/* The cam transition block MC_KV_CamTransition (FB 94), an Enable block. Its rising
 * Enable takes the slave from StandStill, sets up the master position transfer, a
 * network of up to fifteen drive function blocks on the slave (VAR, ARITH, three CMP,
 * MUX, four LOGIC, four EVWR and, with FactorMode 1 and a master ParID, a PID for the
 * master speed) that turns the trigger variables into automat events, the cyclic reads
 * of the automat's state and segment kind, then writes the automat configuration of
 * states 0 to 6 (entry, cam cycles with their transition, exit to standstill). Start
 * and Exit edges write the trigger variables, an Update edge takes changed inputs over
 * framed by the online-change lock, and with FactorMode 1 the master factor follows the
 * master speed. Enable falling halts the slave and clears the triggers. Above the
 * automat data rules, the coupling frame and the block's pure parts
 * (mc_cam_transition_data.h) of this folder.
 *
 * States: 0 idle, 13 inputs, 1 take the slave, 2-5 master transfer, 9/10 network,
 * 6-8 cyclic reads, 11/15 configuration, 12 coupled, 20 online change, 21 master
 * factor, 22/23 signal, 211-213 halt, 14 aborted, 255 error. */
#include <math.h>
#include <string.h>
#include "mc_aut_data.h"
#include "mc_axis_fields.h"
#include "mc_block.h"
#include "mc_cam_transition_data.h"
#include "mc_command.h"
#include "mc_couple_frame.h"
#include "mc_coupling.h"
#include "mc_cycdata.h"
#include "mc_cycinit.h"
#include "mc_locks.h"
#include "mc_owner.h"
#include "mc_master_send.h"
#include "mc_tables.h"
#include "mc_validate.h"
#include "mc_vlx.h"
#include "orv10/mc/mc_cam_transition.h"
#include "orv10/mc/mc_errors.h"

/* The number goes with the slave's take, the list hand-overs and the trace event, and is compared
   with the owner fields of the axis record. Two blocks with one number could not tell their slaves
   apart there. */
#define FB 94u
#define ERR_AXIS     29200u
#define ERR_MOVE     29207u
#define ERR_INPUT    29217u
#define ERR_DRIVE    29226u
#define ERR_SYNC     29229u
#define ERR_COUPLING 29255u
/* the network's four change entries' shadows in listShadows */
#define SH_MASTER 100u
/* Byte offsets into listShadows. The entries are 2, 2, 2 and 4 bytes long, so they fill 100-101,
   102-103, 104-105 and 108-111; a new entry must stay clear of these ranges. */
#define SH_EXITP  102u
#define SH_STARTP 104u
#define SH_THRESH 108u

/* What a step returns to the loop in MC_KV_CamTransition: CONT asks for another pass in the same
   call, END leaves the rest to the next call. */
enum { CONT = 0, END = 1 };

/* Lives for one call on the stack of MC_KV_CamTransition; what must outlast the call is kept in
   the block's own data. */
typedef struct Ctx {
  MC_KV_CamTransition_typ* p;
  /* Trace event of this call, 0 for none. A later step of the call overwrites an earlier event,
     and it is written out once after the loop. */
  uint16_t event;
  uint8_t handed;  /* a list was handed over in this call */
} Ctx;

typedef MC_KV_CamTransition_typ Blk;

static MC_OBJ* sobj(const Blk* p) { return mc_obj_of(p->SlaveAxis); }
static MC_OBJ* mobj(const Blk* p) { return mc_obj_of(p->MasterAxis); }
static uint16_t parid(const MC_OBJ* o, unsigned slot) { return McAutParId(o, slot); }
/* Kind of the drive command now running on the axis. halt_running() waits as long as it is not 0. */
static int16_t move_kind(const ORV10AXIS_typ* ax) { return (int16_t)mc_live_u16(ax, NC_AX_DRIVE_CMD); }
static int opt(const Blk* p, unsigned bit) { return (p->OptionsUsed & bit) != 0; }
/* Decides alike on the PID's creation in the network and on the third cyclic read, so the speed is
   read only when the instance behind it belongs to the network. */
static int with_pid(const Blk* p) { return p->FactorModeUsed == 1u && p->MasterParIDUsed != 0u; }

/* Enters a value with no shadow and the force flag set, for entries that must go out whatever was
   sent before: creations, commands, triggers and lock entries. Values that may be left out when
   unchanged go through enterNewParamValueToParList with a shadow instead. */
static void direct(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par_id, uint32_t v, uint8_t len) {
  enterNewParamValueToParListForce(ax, n, &v, NULL, len, par_id, 1);
}
static void direct_f(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par_id, float v) {
  enterNewParamValueToParListForce(ax, n, &v, NULL, 4, par_id, 1);
}

/* The locks that state `s` holds between calls, given back by the block's tickets: the
 * slave's list while a list travels (10, 15, 23, 212; 7, the cyclic read's, with its
 * cyclic-data lock, which 8 holds alone), the master transfer's by its state (2 to 5).
 * Every other state holds none, and its stored tickets are not the block's (given back,
 * or never taken): a release by a stale 8-bit ticket frees another block's lock once the
 * counter has gone round to it. A step that gives a lock back before it fails has given
 * it back in the same call, so no other taker can hold that ticket. */
static void release_held(Blk* p, uint8_t s) {
  uint16_t e;
  /* Both axes are validated again here, since this also runs after a lost network; an axis that no
     longer passes is treated as absent and its locks are left alone. */
  ORV10AXIS_typ* sl = p->SlaveAxis && axisValid(p->SlaveAxis, p->SlaveAxis, &e) ? p->SlaveAxis : NULL;
  ORV10AXIS_typ* m = p->MasterAxis && axisValid(p->MasterAxis, p->MasterAxis, &e) ? p->MasterAxis : NULL;
  if (sl && (s == 10 || s == 15 || s == 23 || s == 212 || s == 7)) unlockMcObjParArray(sl, p->ListTicket);
  if (sl && (s == 7 || s == 8)) unlockCyclData(sl, p->CyclicTicket);
  McCoupleTransferReleaseIn(s, m, p->MasterListTicket, p->PosSendTicket, sl, p->ListTicket, p->PosReceiveTicket);
}

/* Ends the run at once with an error. The locks are given back by the state being left, so this
   must happen before State is overwritten; a second failure in the error state releases nothing
   again. */
static int fail(Ctx* c, uint16_t number) {
  if (c->p->State != MC_STATE_ERROR) release_held(c->p, c->p->State);
  c->p->ErrorNumber = number;
  c->p->State = MC_STATE_ERROR;
  c->event = MC_EVENT_ERROR;
  return END;
}
/* Records an error but sends the block through the halt first; the first number is kept. A bad cam
   index at the start goes 13 to 211, where halt() finds the slave not in the synchronous state and
   reports the number in the same call. Met while coupled, the same number appears after the slave
   has been halted. */
static int pending(Blk* p, uint16_t number) {
  if (!p->PendingError) p->PendingError = number;
  p->State = 211;
  return CONT;
}
/* Releases no locks itself: a caller that holds a travelling list must give it back first, as
   network_outcome() and list_outcome() do. State 14 then waits for Enable to fall. */
static int aborted(Ctx* c) {
  c->p->AbortedInt = 1;
  c->p->State = 14;
  c->event = MC_EVENT_ABORTED;
  return END;
}
/* The slave's state code and command fields as other blocks write them: under the
 * record lock (0 while it is busy: the step is repeated in the next call). */
typedef struct SlaveView {
  uint16_t code, active_fb, cmd_fb;
  uint8_t mine, drawn_last;  /* the active ticket, the one last drawn, are the block's (with their counts) */
} SlaveView;
/* Copies the fields under one lock so that they belong together. The copy can be outdated as soon
   as the lock is gone, so a step that writes the record afterwards locks it and looks at the state
   code again. */
static int slave_view(const Blk* p, SlaveView* v) {
  if (!lockMcObj(p->SlaveAxis)) return 0;
  const MC_OBJ* o = sobj(p);
  v->code = o->plcState;
  v->active_fb = o->activeFbId;
  v->cmd_fb = o->cmdFbId;
  /* Ticket and count are compared together, because the 8-bit ticket alone comes round to the same
     value after enough commands. */
  v->mine = o->activeTicket == p->CommandTicket && o->activeCount == p->CommandCount;
  v->drawn_last = McDrawnLast(o, p->CommandTicket, p->CommandCount);
  unlockMcObj(p->SlaveAxis);
  return 1;
}

static void clear_status(Blk* p) {
  p->CoupledInt = p->EnteringCamInt = p->InCamInt = p->InTransitionInt = p->ReservedInt = p->ExitingCamInt = 0;
}

/* ---- the drive blocks' ParIDs ---- */
#define P_VAR(k)    McDfbPar(MC_DFB_VAR, k, p->SlotVar)
#define P_AR(k)     McDfbPar(MC_DFB_ARITH, k, p->SlotArith)
/* These macros read the slots through a variable named p, which the calling function must have,
   and hold only once the slots are reserved. i picks an instance in a run of neighbouring slots:
   with SlotCmp 4, P_CMP(2, k) addresses slot 6. */
#define P_CMP(i, k) McDfbPar(MC_DFB_CMP, k, p->SlotCmp + (i))
#define P_MUX(k)    McDfbPar(MC_DFB_MUX, k, p->SlotMux)
#define P_LOG(i, k) McDfbPar(MC_DFB_LOGIC, k, p->SlotLogic + (i))
#define P_EV(i, k)  McDfbPar(MC_DFB_EVWR, k, p->SlotEvwr + (i))
#define P_PID(k)    McDfbPar(MC_DFB_PID, k, p->SlotPid)
/* parameter indices of the drive's blocks */
enum { VAR0_I4 = 0, VAR1_I4 = 1, VAR2_I4 = 2, VAR0_I2 = 8 };
/* The result sits between the inputs: inputs 1 and 2 have indices 1 and 2, the result 3, inputs 3
   and 4 the indices 4 and 5. Index and input number therefore part after the second input. */
enum { LOG_MODE = 0, LOG_IN1 = 1, LOG_IN2 = 2, LOG_RES = 3, LOG_IN3 = 4, LOG_IN4 = 5 };
enum { AR_MODE = 0, AR_IN1 = 1, AR_IN2 = 2, AR_RES = 3 };
enum { CMP_IN = 0, CMP_TH = 1, CMP_MODE = 4, CMP_RES = 5 };
/* Input n of the multiplexer is MUX_IN0 + n, so input 5 has parameter index 12. */
enum { MUX_MODE = 0, MUX_SEL = 1, MUX_MAX = 2, MUX_OUT = 3, MUX_IN0 = 7 };
enum { EV_EVENT = 0, EV_IN = 1, EV_OUT = 3, EV_MODE = 4 };
enum { PID_IN = 0, PID_KP = 1, PID_TD = 4, PID_T1 = 5, PID_EN = 7, PID_DT1 = 10 };
/* These two are ParIDs to which an input is connected, not values written into it. */
#define K_ZERO 292u
#define K_ONE  310u

/* ---- cyclic values ---- */
static uint8_t actual_state(const Blk* p) { return mc_cyc_image_u8(sobj(p)->pMcMod, (int16_t)p->StateOffset); }
/* Reads the cyclic image at an offset that the cyclic reads of states 6 to 8 fill in, so the
   result means something only once StatusValid is set. */
static uint8_t segment_kind(const Blk* p) { return mc_cyc_image_u8(sobj(p)->pMcMod, (int16_t)p->KindOffset); }

/* Point 4 of the call: the status outputs from the automat's state and segment kind. */
static void derive_status(Blk* p) {
  clear_status(p);
  /* StatusValid says that the offsets are known, ActiveInt that the block's coupling is in force.
     Without both, the outputs stay cleared and the image is not read. */
  if (!p->StatusValid || !p->ActiveInt) return;
  const uint8_t s = actual_state(p), k = segment_kind(p);
  /* State 2 with kind 0 gives InCam, with kind 1 InTransition, and both give Coupled. State 1 with
     kind 1 is still EnteringCam and not Coupled. States 0 and 4 set none of the outputs. */
  p->InCamInt = (s == 1 || s == 2 || s == 5) && k == 0;
  p->InTransitionInt = (s == 2 || s == 5) && k == 1;
  p->EnteringCamInt = (s == 1 && k == 1) || s == 6;
  p->ExitingCamInt = s == 3;
  p->CoupledInt = p->InCamInt || p->InTransitionInt;
}

/* ---- the pair check (step 5): 0 passed; 1 ends the call ---- */
static uint32_t check_flags(uint8_t s, uint8_t* channel) {
  *channel = 0;
  /* Picks the check by how far the start has come: the master transfer, the steps that build on
     it, and the coupled states each ask for a different one. */
  if (s >= 2 && s <= 5) return MC_CHECK_INIT;
  if ((s >= 6 && s <= 8) || s == 10) return MC_CHECK_UNCHANGED;
  if (s == 9 || s == 11 || (s >= 20 && s <= 22)) return MC_CHECK_READY;
  /* These states also have the channel compared, so the caller fills in ChannelIndex only for
     them. */
  if (s == 12 || s == 15 || s == 23) {
    *channel = 1;
    return MC_CHECK_CHANNEL;
  }
  /* No flags means no pair check. The halt states are among these, so a halt goes on even when the
     pair itself was the reason for it. */
  return 0;
}
static int pair_check(Ctx* c) {
  Blk* p = c->p;
  uint8_t ch = 0;
  const uint32_t flags = check_flags(p->State, &ch);
  if (!flags) return 0;
  CheckFunctMultiData d;
  memset(&d, 0, sizeof d);
  d.Slave = p->SlaveAxis;
  /* Slave is the axis taken at the start, LastSlave the input as it stands now, so an exchanged
     Slave input shows up as a difference. Master and master ParID are handed over equal on both
     sides, so a change of those inputs is not noticed here. */
  d.LastSlave = p->Slave;
  d.Master = p->MasterAxis;
  d.LastMaster = p->MasterAxis;
  d.MasterParID = d.LastMasterParID = p->MasterParIDUsed;
  d.Flags = flags;
  if (ch) d.Channel = p->ChannelIndex;
  /* No result yet: the call ends with the state unchanged and the check runs again in the next
     one. */
  if (!CheckFunctMulti(&d)) return 1;
  if (d.ErrorID == 0) return 0;
  const uint8_t s = p->State;
  /* In these states the automat configuration has already been handed over, so the slave may be
     following the cam and is halted before the error is reported. In the other checked states the
     error ends the run at once. */
  if (s == 12 || s == 15 || (s >= 20 && s <= 23)) {
    pending(p, d.ErrorID);
    return 0;  /* the state loop continues in the halt */
  }
  fail(c, d.ErrorID);
  return 1;
}

/* ---- state 0 ---- */
static int idle(Ctx* c) {
  Blk* p = c->p;
  /* Everything a previous run left behind is cleared before Enable is looked at, so a new start
     begins without old latches, errors or status. */
  p->ErrorNumber = p->PendingError = 0;
  p->AbortedInt = p->ErrorInt = p->ActiveInt = p->BusyInt = 0;
  p->UpdateLatch = p->StartLatch = p->ExitLatch = p->StartDone = p->ExitDone = 0;
  p->StatusValid = p->SwitchPending = 0;
  clear_status(p);
  if (!p->Enable) return END;
  uint16_t e = 0;
  if (!axisValid(p->Slave, p->SlaveAxis, &e)) return fail(c, e);
  p->SlaveAxis = p->Slave;
  /* With a master ParID the Master input may stay empty: the slave axis then stands in as master
     axis, and the later code needs no separate case for a missing one. Without a ParID a valid
     Master is required. */
  if (p->MasterParID) {
    if (p->Master) {
      if (!axisValid(p->Master, p->MasterAxis, &e)) return fail(c, ERR_AXIS);
      p->MasterAxis = p->Master;
    } else {
      p->MasterAxis = p->Slave;
    }
  } else {
    if (!axisValid(p->Master, p->MasterAxis, &e)) return fail(c, e);
    p->MasterAxis = p->Master;
    if (lockMcObj(p->SlaveAxis)) {
      /* This start follows an axis and not a parameter, so the coupling data must not go on naming
         a ParID. */
      mc_coupling_master(sobj(p))->parId = 0;
      unlockMcObj(p->SlaveAxis);
    }
  }
  /* An axis is not tested for a link to itself, which is the case when the slave stands in for the
     master. */
  if (p->MasterAxis != p->SlaveAxis && !axesLinkable(p->MasterAxis, p->SlaveAxis)) return fail(c, ERR_AXIS);
  e = McCamTrCheckStart(p->Options, p->FactorMode);
  if (e) return fail(c, e);
  SlaveView sv;
  /* Busy record: State stays 0, so the whole start is repeated in the next call. */
  if (!slave_view(p, &sv)) return END;
  /* An early refusal of a slave that is already coupled. Whether it can really be taken is decided
     by take() in state 1. */
  if (sv.code == MC_CODE_SYNC_CAM) return fail(c, ERR_MOVE);
  /* These five inputs are frozen for the whole run, because the network and the automat states are
     built from them. The others are read again by inputs(), so an Update can change distances and
     factors but not the options, the factor mode or the ParIDs. */
  p->OptionsUsed = p->Options;
  p->FactorModeUsed = p->FactorMode;
  p->MasterParIDUsed = p->MasterParID;
  p->StartParIDUsed = p->StartParID;
  p->ExitParIDUsed = p->ExitParID;
  p->BusyInt = 1;
  /* The edge memories start from the present levels: a Start that is already TRUE when Enable
     rises is no edge and must fall and rise again to count. */
  p->UpdateMemory = p->Update;
  p->StartMemory = p->Start;
  p->ExitMemory = p->Exit;
  p->State = 13;
  return CONT;
}

/* ---- the master speed and the factor that follows it ---- */
static float m_factor(const Blk* p) { return p->MasterParIDUsed ? 1.0f : (float)mobj(p)->factor; }
/* With a master ParID the speed comes from the drive's PID block through the third cyclic read.
   That offset is unknown until the reads are set up, so state 13 of a start calculates with speed
   0 and state 12 adapts the factor later. */
static double master_speed(const Blk* p) {
  if (p->MasterParIDUsed) return p->StatusValid ? mc_cyc_image_f32(sobj(p)->pMcMod, (int16_t)p->SpeedOffset) : 0.0;
  /* the master's speed word already is in drive units per second */
  return (double)mc_live_f32(p->MasterAxis, NC_AX_SPEED);
}
/* 1 when the factor changed (the new factor and transition distance taken), 0 when not,
 * -1 with the refusal's number in *e. */
static int adapt_factor(Blk* p, uint16_t* e) {
  int32_t n = 0;
  *e = McCamTrAdaptFactor(master_speed(p), p->FactorTimeUsed, p->CamMasterPeriod, &n);
  if (*e) return -1;
  /* The same whole-number factor means that nothing has to be sent, so a steady master speed
     causes no lists. */
  if (n == p->MasterFactorInt) return 0;
  /* The lengths are derived again with the new factor, since the transition distance depends on
     it; the slave's values and the intervals stay as state 13 stored them. */
  McCamTrLengths in = {p->CamMasterPeriod, p->CamSlavePeriod, n, p->SlaveFactorInt, p->MasterIntervalScaled,
                       p->SlaveIntervalScaled};
  McCamTrDerived d;
  *e = McCamTrDerive(&in, &d);
  if (*e) return -1;
  /* Taken over only after the derivation has passed, so a refusal leaves the old factor together
     with its old transition distance. */
  p->MasterFactorInt = n;
  p->CycleMasterComp = d.cycle_master_comp;
  /* Without the exit option the threshold is the master length of the cam and must follow the
     factor. With the option it is the user's own distance and stays. */
  if (!opt(p, MC_CAMTR_OPT_EXIT)) p->ExitThresholdScaled = d.cam_master_length;
  return 1;
}

/* A refusal of state 13 that the start ends with at once (the cam's periods, the master
 * interval, the product): met by an Update while coupled it waits until the slave has
 * been halted, as the input checks of this state do, so no slave stays on its cam
 * without its block. */
static int refuse_product(Ctx* c, uint16_t e) {
  if (c->p->UpdateLatch) return pending(c->p, e);
  return fail(c, e);
}

/* ---- state 13: the inputs ---- */
static int inputs(Ctx* c) {
  Blk* p = c->p;
  int16_t cam = 0;
  /* The checks that end in pending() serve the start and the Update alike, since the halt reports
     the number at once when the slave is not coupled. */
  uint16_t e = McCamTrCamIndex(p->CamTableID, &cam);
  if (e) return pending(p, e);
  /* An axis without a node gives a cycle time of 0 to the check. */
  const float cyc = sobj(p)->pNode ? sobj(p)->pNode->cycleTime : 0.0f;
  e = McCamTrCheckFactorTime(p->FactorModeUsed, p->FactorTime, cyc);
  if (e) return pending(p, e);
  /* Table 253 is not looked up and keeps these periods of 1 and 1. */
  uint32_t mper = 1;
  int32_t sper = 1;
  if (p->CamTableID != 253) {
    e = getCamMasterSlavePeriod(p->SlaveAxis, p->CamTableID, &mper, &sper);
    if (e == MC_CAM_TABLE_BUSY) return END;  /* a download changes the table: next call */
    if (e) return refuse_product(c, e);
  }
  /* With a master ParID the master side has no axis factor: fm is 1 and the master distances are
     taken as increments. */
  const float fm = m_factor(p), fs = (float)sobj(p)->factor;
  if (McCamTrCheckInterval(p->MasterInterval, fm)) return refuse_product(c, ERR_INPUT);
  {
    /* every REAL that becomes an increment or goes to the drive: finite and inside the 32
     * bits once scaled, else refused (the conversions would read NaN as 0 and saturate) */
    const int en = (p->OptionsUsed & MC_CAMTR_OPT_ENTRY) != 0, xt = (p->OptionsUsed & MC_CAMTR_OPT_EXIT) != 0;
    if (McCamTrScaleFits(p->MasterInterval, fm) || McCamTrScaleFits(p->SlaveInterval, fs) ||
        McCamTrScaleFits(p->MasterStartPosition, fm) || McCamTrFactorFits(p->MasterFactor) ||
        McCamTrFactorFits(p->SlaveFactor) || McCamTrScaleFits(fabsf(p->FollowUpSelect), fs) ||
        (en && (McCamTrScaleFits(p->EntryMasterDistance, fm) || McCamTrScaleFits(p->EntrySlaveDistance, fs) ||
                McCamTrScaleFits(p->EntryDistanceInCam, fm))) ||
        (xt && (McCamTrScaleFits(p->ExitMasterDistance, fm) || McCamTrScaleFits(p->ExitSlaveDistance, fs) ||
                McCamTrScaleFits(p->ExitThreshold, fm))) ||
        !McFinite(p->MasterMaxVelocity * fm))
      return refuse_product(c, ERR_INPUT);
  }
  McCamTrLengths in;
  /* The period is unsigned, the field signed: 2147483646 is taken as it is, 2147483647 and above
     are passed on as 0. */
  in.cam_master_period = mper > 2147483646u ? 0 : (int32_t)mper;
  in.cam_slave_period = sper;
  in.master_factor = McCamTrMasterFactor(p->MasterFactor);
  in.slave_factor = McCamTrSlaveFactor(p->SlaveFactor);
  in.master_interval = McCamTrScale(p->MasterInterval, fm);
  in.slave_interval = McCamTrScale(p->SlaveInterval, fs);
  McCamTrDerived d;
  e = McCamTrDerive(&in, &d);
  if (e) return refuse_product(c, e);
  const int entry = (p->OptionsUsed & MC_CAMTR_OPT_ENTRY) != 0, ex = (p->OptionsUsed & MC_CAMTR_OPT_EXIT) != 0;
  /* Stored only once the checks above have passed, so a value refused there does not mix with the
     set in use. */
  p->CamIndex = cam;
  p->CamMasterPeriod = in.cam_master_period;
  p->CamSlavePeriod = in.cam_slave_period;
  p->MasterFactorInt = in.master_factor;
  p->SlaveFactorInt = in.slave_factor;
  p->MasterIntervalScaled = in.master_interval;
  p->SlaveIntervalScaled = in.slave_interval;
  p->StartPositionScaled = McCamTrScale(p->MasterStartPosition, fm);
  p->FollowUpScaled = McCamTrScaleUp(p->FollowUpSelect, fs);
  /* Without the entry option the entry distances are 0 whatever the inputs hold, so the start
     position and exit_next() can use them without asking for the option. The exit distances below
     are treated alike. */
  p->EntryMasterComp = entry ? McCamTrScale(p->EntryMasterDistance, fm) : 0;
  p->EntrySlaveComp = entry ? McCamTrScale(p->EntrySlaveDistance, fs) : 0;
  p->EntryInCam = entry ? McCamTrScale(p->EntryDistanceInCam, fm) : 0;
  p->ExitMasterComp = ex ? McCamTrScale(p->ExitMasterDistance, fm) : 0;
  p->ExitSlaveComp = ex ? McCamTrScale(p->ExitSlaveDistance, fs) : 0;
  p->ExitThresholdScaled =
      McCamTrExitThreshold(p->OptionsUsed, ex ? McCamTrScale(p->ExitThreshold, fm) : 0, d.cam_master_length);
  p->CycleMasterComp = d.cycle_master_comp;
  p->CycleSlaveComp = d.cycle_slave_comp;
  p->MasterMaxVelocityUsed = p->MasterParIDUsed ? p->MasterMaxVelocity : p->MasterMaxVelocity * fm;
  p->FactorTimeUsed = p->FactorTime;
  /* Replaces the master factor just stored by one that fits the master speed. It reads the
     periods, the slave factor and the intervals from the block, so it must come after they are
     stored. Results 0 and 1 are both fine; a negative one is a refusal. */
  if (p->FactorModeUsed == 1u && adapt_factor(p, &e) < 0) return refuse_product(c, e);
  if (lockMcObj(p->SlaveAxis)) {
    const float v = p->MasterMaxVelocityUsed;
    /* The lower limit applies only to a master ParID: 0.2 is entered as 0.5 there, but stays 0.2
       for a master axis. */
    mc_coupling_master(sobj(p))->velocity = (p->MasterParIDUsed && v < 0.5f) ? 0.5f : v;
    unlockMcObj(p->SlaveAxis);
  }
  /* An Update while coupled uses the same input step but goes on to the online change; the start
     goes on to take the slave. */
  p->State = p->UpdateLatch ? 20 : 1;
  return CONT;
}

/* ---- state 1: take the slave from StandStill ---- */
static int take(Ctx* c) {
  Blk* p = c->p;
  /* Negative means not decided yet, so state 1 is repeated; 0 means the slave could not be taken,
     which is an error. On success ticket and count are stored, and the later ownership checks
     compare with them. */
  const int taken = McCoupleTake(p->SlaveAxis, FB, &p->CommandTicket, &p->CommandCount);
  if (taken < 0) return END;
  if (!taken) return fail(c, ERR_MOVE);
  p->State = 2;
  return CONT;
}

/* ---- states 2-5: master transfer ---- */
static int transfer(Ctx* c) {
  Blk* p = c->p;
  /* The state and the tickets are handed over by address: the transfer moves State through 2 to 5
     itself, and the tickets it stores are the ones release_held() gives back by state. */
  const McCoupleTransfer t = {p->MasterAxis,     p->SlaveAxis,   p->MasterParIDUsed,   &p->ChannelIndex,
                              &p->SendType,      &p->State,      &p->MasterListTicket, &p->ListTicket,
                              &p->PosSendTicket, &p->PosReceiveTicket, &p->CommandTicket, &p->CommandCount};
  uint16_t err = 0;
  switch (McCoupleMasterTransfer(&t, FB, &err)) {
    case MC_MSI_DONE:
    case MC_MSI_SAME_CHANNEL: p->State = 9; return CONT;
    case MC_MSI_ABORTED: return aborted(c);
    case MC_MSI_ERROR: return fail(c, err ? err : ERR_INPUT);
    /* Still on its way; the next call goes on from the state the transfer has set. */
    default: return END;
  }
}

/* ---- states 9 and 10: resources and the network ---- */
static uint16_t* slot_of(Blk* p, enum McDfbKind k) {
  switch (k) {
    case MC_DFB_ARITH: return &p->SlotArith;
    case MC_DFB_CMP: return &p->SlotCmp;
    case MC_DFB_MUX: return &p->SlotMux;
    case MC_DFB_EVWR: return &p->SlotEvwr;
    case MC_DFB_VAR: return &p->SlotVar;
    case MC_DFB_LOGIC: return &p->SlotLogic;
    default: return &p->SlotPid;
  }
}
/* An unknown resource or a slot outside the table counts as not created, so network_list() then
   enters the creation. */
static int created(const Blk* p, uint8_t vlx_type, unsigned slot) {
  MC_VLX_STACK* st = NULL;
  if (SelectVlxResource(p->SlaveAxis, vlx_type, &st) || !st || slot >= MC_VLX_SLOTS) return 0;
  return st->created[slot] != 0;
}
/* Type numbers for the resource lookup in created(). The P_ macros use the McDfbKind values
   instead, so each call has to pair the two kinds correctly. */
enum { VT_ARITH = 2, VT_CMP = 4, VT_EVWR = 9, VT_LOGIC = 13, VT_MUX = 15, VT_PID = 16, VT_VAR = 17 };

/* The master position source m, as the automat follows it. */
static uint16_t source_m(const Blk* p) {
  return McAutMasterParId(p->MasterAxis, p->SlaveAxis, p->MasterParIDUsed, p->SendType);
}

/* Enters creation and wiring only for instances not yet marked as created, then the four
   connections and values that can differ between starts. With every instance present and those
   four unchanged, n stays 0 and network() needs no list. */
static void network_list(Blk* p, uint16_t* n) {
  ORV10AXIS_typ* ax = p->SlaveAxis;
  MC_OBJ* o = sobj(p);
  const uint16_t st517 = parid(o, MC_SLOT_AUT_ACTUAL_STATE);
  /* The entry to ParID 777 names a parameter of the new instance and stands first in its group,
     because the entries after it write to that instance. Where a mode or enable entry is sent, it
     comes last, after the inputs are connected. */
  if (!created(p, VT_VAR, p->SlotVar)) direct(ax, n, 777, P_VAR(VAR0_I4), 2);
  if (!created(p, VT_ARITH, p->SlotArith)) {
    direct(ax, n, 777, P_AR(AR_MODE), 2);
    /* Input 1, the master source, follows with the change entries at the end. The result feeds
       comparator 0, which holds it against the exit threshold. */
    direct(ax, n, P_AR(AR_IN2), parid(o, MC_SLOT_AUT_CAM_OFFSET), 2);
    direct(ax, n, P_AR(AR_MODE), 2, 2);
  }
  if (!created(p, VT_CMP, p->SlotCmp)) {
    direct(ax, n, 777, P_CMP(0, CMP_MODE), 2);
    direct(ax, n, P_CMP(0, CMP_IN), P_AR(AR_RES), 2);
    direct(ax, n, P_CMP(0, CMP_MODE), 6, 2);
  }
  if (!created(p, VT_MUX, p->SlotMux)) {
    direct(ax, n, 777, P_MUX(MUX_MODE), 2);
    /* The automat's actual state selects the input. Inputs 1, 2 and 5 get K_ONE, the same states
       that derive_status() counts as being in the cam; 0, 3 and 4 are not connected here. */
    direct(ax, n, P_MUX(MUX_SEL), st517, 2);
    direct(ax, n, P_MUX(MUX_MAX), 5, 2);
    direct(ax, n, P_MUX(MUX_IN0 + 1), K_ONE, 2);
    direct(ax, n, P_MUX(MUX_IN0 + 2), K_ONE, 2);
    direct(ax, n, P_MUX(MUX_IN0 + 5), K_ONE, 2);
    direct(ax, n, P_MUX(MUX_MODE), 1, 2);
  }
  if (!created(p, VT_LOGIC, p->SlotLogic)) {
    direct(ax, n, 777, P_LOG(0, LOG_MODE), 2);
    /* Joins the multiplexer's output with the automat's segment kind; the result goes into both
       exit blocks, LOGIC 1 and 2. */
    direct(ax, n, P_LOG(0, LOG_IN1), P_MUX(MUX_OUT), 2);
    direct(ax, n, P_LOG(0, LOG_IN2), parid(o, MC_SLOT_AUT_CAM_TYPE), 2);
    direct(ax, n, P_LOG(0, LOG_MODE), 2, 2);
  }
  if (!created(p, VT_CMP, p->SlotCmp + 1u)) {
    direct(ax, n, 777, P_CMP(1, CMP_MODE), 2);
    direct_f(ax, n, P_CMP(1, CMP_TH), 0.0f);
    direct(ax, n, P_CMP(1, CMP_MODE), 4, 2);
  }
  if (!created(p, VT_EVWR, p->SlotEvwr)) {
    direct(ax, n, 777, P_EV(0, EV_MODE), 2);
    /* Comparator 1 watches the exit parameter against 0, and its result lets this event writer set
       VAR1_I4. An exit request thus arrives in two variables: VAR0_I4 from the block's Exit edge
       and VAR1_I4 from the parameter. */
    direct(ax, n, P_EV(0, EV_EVENT), P_CMP(1, CMP_RES), 2);
    direct(ax, n, P_EV(0, EV_IN), K_ONE, 2);
    direct(ax, n, P_EV(0, EV_OUT), P_VAR(VAR1_I4), 2);
  }
  if (!created(p, VT_LOGIC, p->SlotLogic + 1u)) {
    direct(ax, n, 777, P_LOG(1, LOG_MODE), 2);
    /* LOGIC 1 and 2 take the same four signals, the two exit requests, comparator 0 and LOGIC 0,
       but in a different input order and with different mode words. Input order and mode word
       belong together, so neither can be changed alone. */
    direct(ax, n, P_LOG(1, LOG_IN1), P_VAR(VAR0_I4), 2);
    direct(ax, n, P_LOG(1, LOG_IN2), P_VAR(VAR1_I4), 2);
    direct(ax, n, P_LOG(1, LOG_IN3), P_CMP(0, CMP_RES), 2);
    direct(ax, n, P_LOG(1, LOG_IN4), P_LOG(0, LOG_RES), 2);
    direct(ax, n, P_LOG(1, LOG_MODE), 0x0E00u, 2);
  }
  if (!created(p, VT_LOGIC, p->SlotLogic + 2u)) {
    direct(ax, n, 777, P_LOG(2, LOG_MODE), 2);
    direct(ax, n, P_LOG(2, LOG_IN1), P_CMP(0, CMP_RES), 2);
    direct(ax, n, P_LOG(2, LOG_IN2), P_LOG(0, LOG_RES), 2);
    direct(ax, n, P_LOG(2, LOG_IN3), P_VAR(VAR0_I4), 2);
    direct(ax, n, P_LOG(2, LOG_IN4), P_VAR(VAR1_I4), 2);
    direct(ax, n, P_LOG(2, LOG_MODE), 0x8880u, 2);
  }
  /* Both writers fire on the result of LOGIC 2 and put K_ZERO's value into the two exit variables,
     so the drive takes an exit request back by itself once it has been used. */
  for (unsigned k = 1; k <= 2; ++k)
    if (!created(p, VT_EVWR, p->SlotEvwr + k)) {
      direct(ax, n, 777, P_EV(k, EV_MODE), 2);
      direct(ax, n, P_EV(k, EV_EVENT), P_LOG(2, LOG_RES), 2);
      direct(ax, n, P_EV(k, EV_IN), K_ZERO, 2);
      direct(ax, n, P_EV(k, EV_OUT), P_VAR(k == 1 ? VAR0_I4 : VAR1_I4), 2);
    }
  if (!created(p, VT_LOGIC, p->SlotLogic + 3u)) {
    direct(ax, n, 777, P_LOG(3, LOG_MODE), 2);
    /* The start request: input 2 is the variable written by a Start edge, input 1 the start
       parameter entered at the end. */
    direct(ax, n, P_LOG(3, LOG_IN2), P_VAR(VAR0_I2), 2);
    direct(ax, n, P_LOG(3, LOG_MODE), 14, 2);
  }
  /* Comparator 2 holds the automat's actual state against 0, and event writer 3 uses its result to
     reset VAR0_I2. The start request is therefore also taken back in the drive, without a list
     from the block. */
  if (!created(p, VT_CMP, p->SlotCmp + 2u)) {
    direct(ax, n, 777, P_CMP(2, CMP_MODE), 2);
    direct(ax, n, P_CMP(2, CMP_IN), st517, 2);
    direct_f(ax, n, P_CMP(2, CMP_TH), 0.0f);
    direct(ax, n, P_CMP(2, CMP_MODE), 4, 2);
  }
  if (!created(p, VT_EVWR, p->SlotEvwr + 3u)) {
    direct(ax, n, 777, P_EV(3, EV_MODE), 2);
    direct(ax, n, P_EV(3, EV_EVENT), P_CMP(2, CMP_RES), 2);
    direct(ax, n, P_EV(3, EV_IN), K_ZERO, 2);
    direct(ax, n, P_EV(3, EV_OUT), P_VAR(VAR0_I2), 2);
    direct(ax, n, P_EV(3, EV_MODE), 2, 2);
  }
  /* Connected to the master source; its DT1 output is the value cyclic() reads as master speed. */
  if (with_pid(p) && !created(p, VT_PID, p->SlotPid)) {
    direct(ax, n, 777, P_PID(PID_EN), 2);
    direct(ax, n, P_PID(PID_IN), source_m(p), 2);
    direct_f(ax, n, P_PID(PID_KP), 1.0f);
    direct_f(ax, n, P_PID(PID_T1), 0.0f);
    direct_f(ax, n, P_PID(PID_TD), 1.0f);
    direct(ax, n, P_PID(PID_EN), K_ONE, 2);
  }
  /* These entries are offered on each pass, even for instances that already exist, because source,
     threshold and trigger parameters can differ between starts. The shadows leave out those that
     have not changed. */
  uint8_t* sh = o->listShadows;
  const uint16_t m = source_m(p);
  enterNewParamValueToParList(ax, n, &m, sh + SH_MASTER, 2, P_AR(AR_IN1));
  const float th = (float)p->ExitThresholdScaled;
  enterNewParamValueToParList(ax, n, &th, sh + SH_THRESH, 4, P_CMP(0, CMP_TH));
  /* Without an exit or start parameter the input is connected to VAR2_I4, to which no entry of
     this block writes. */
  const uint16_t ep = p->ExitParIDUsed ? p->ExitParIDUsed : P_VAR(VAR2_I4);
  enterNewParamValueToParList(ax, n, &ep, sh + SH_EXITP, 2, P_CMP(1, CMP_IN));
  const uint16_t sp = p->StartParIDUsed ? p->StartParIDUsed : P_VAR(VAR2_I4);
  enterNewParamValueToParList(ax, n, &sp, sh + SH_STARTP, 2, P_LOG(3, LOG_IN1));
}

/* Takes the slave for the coupling and names the automat's master. */
static void claim_coupling(Blk* p) {
  /* Must run with the record lock held, as both callers' paths in network() do. It sets only the
     next state; the present state code is left alone. */
  MC_OBJ* o = sobj(p);
  o->plcStateNext = MC_CODE_SYNC_CAM;
  mc_coupling_master(o)->axis = p->MasterAxis;
}

/* The block's instance groups, in the order of reservation. */
static unsigned net_groups(Blk* p, McCoupleNetGroup* g) {
  /* Each group gets the address of its slot field, so the reservation can store the slots in the
     block. The choice depends on two inputs frozen at the start, so network_outcome() marks the
     same groups that network() reserved. */
  const McCamTrResource* res = NULL;
  const unsigned k = McCamTrResources(p->FactorModeUsed, p->MasterParIDUsed, &res);
  for (unsigned i = 0; i < k; ++i) g[i] = (McCoupleNetGroup){res[i].type, res[i].count, slot_of(p, res[i].kind)};
  return k;
}

static int network(Ctx* c) {
  Blk* p = c->p;
  ORV10AXIS_typ* ax = p->SlaveAxis;
  McCoupleNetGroup g[MC_COUPLE_NET_GROUPS];
  uint16_t e = 0;
  /* A failure without a number means that something was busy, and state 9 is repeated. On success
     the list, the record and the function block resources are all locked, and the lines below give
     them back one by one. */
  if (!McCoupleNetReserve(ax, (uint8_t)FB, g, net_groups(p, g), &p->ListTicket, &e)) return e ? fail(c, e) : END;
  uint16_t n = 0;
  network_list(p, &n);
  unlockMcModVlx(ax);
  /* Everything already stands in the drive: no list travels, so the list lock is given back here
     and state 10 is skipped. */
  if (n == 0) {
    claim_coupling(p);
    unlockMcObj(ax);
    unlockMcObjParArray(ax, p->ListTicket);
    p->State = 6;
    return CONT;
  }
  const uint16_t r = McCoupleListHandOver(ax, n, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, FB, p->ListTicket);
  if (r == 0) {
    claim_coupling(p);
    c->handed = 1;
    p->State = 10;
  }
  unlockMcObj(ax);
  if (r == mcERR_PAR_LIST_OVERFLOW) return fail(c, r);  /* never fits on a retry */
  return END;
}

static int network_outcome(Ctx* c) {
  Blk* p = c->p;
  ORV10AXIS_typ* ax = p->SlaveAxis;
  const enum McListOutcome out = McCoupleListOutcome(ax);
  /* The list lock stays with the block while the list travels; release_held() knows this for state
     10. */
  if (out == MC_LIST_PENDING) return END;
  /* the marks before the list is given back: a block that takes the list next finds
   * the instances created and sends no second creation */
  if (out == MC_LIST_ACCEPTED) {
    McCoupleNetGroup g[MC_COUPLE_NET_GROUPS];
    McCoupleNetCreated(ax, (uint8_t)FB, g, net_groups(p, g));
  }
  if (out == MC_LIST_REJECTED) {
    /* the record lock before the list is given back: while it is busy the outcome
     * stays for the next call. The slave falls back only while this block still holds
     * its command: a block that took the slave meanwhile keeps its state and owner. */
    MC_OBJ* o = sobj(p);
    if (!lockMcObj(ax)) return END;
    if (o->cmdFbId == FB && McDrawnLast(o, p->CommandTicket, p->CommandCount)) {
      o->activeFbId = 0;
      if (o->plcState == MC_CODE_SYNC_CAM) o->plcState = MC_CODE_STANDSTILL;
      o->cmdVelocityUnits = 0.0f;
    }
    unlockMcObj(ax);
    unlockMcObjParArray(ax, p->ListTicket);
    return fail(c, ERR_INPUT);
  }
  unlockMcObjParArray(ax, p->ListTicket);
  if (out == MC_LIST_ABORTED) return aborted(c);
  p->State = 6;
  return CONT;
}

/* ---- states 6-8: cyclic reads ---- */
static int cyclic(Ctx* c) {
  Blk* p = c->p;
  const MC_OBJ* o = sobj(p);
  /* The third read, the master speed, is described in any case but counts only when the network
     has the PID; otherwise two reads are set up. */
  const McCoupleReads q = {p->Slave, p->SlaveAxis, &p->State, &p->CyclicTicket, &p->ListTicket, p->CommandTicket,
                           p->Enable, with_pid(p) ? 3u : 2u,
                           {{parid(o, MC_SLOT_AUT_ACTUAL_STATE), 1, &p->StateOffset, &p->StateInfo},
                            {parid(o, MC_SLOT_AUT_CAM_TYPE), 1, &p->KindOffset, &p->KindInfo},
                            {P_PID(PID_DT1), 4, &p->SpeedOffset, &p->SpeedInfo}},
                           p->CommandCount};
  uint16_t err = 0;
  switch (McCoupleCyclicReads(&q, FB, &err)) {
    case MC_CYC_DONE:
      /* From here on derive_status() and master_speed() may use the offsets. */
      p->StatusValid = 1;
      p->State = 11;
      return CONT;
    /* Enable fell before the automat was configured, so there is no coupling to halt and the block
       goes straight to idle. */
    case MC_CYC_ENABLE_LOW: p->State = 0; return CONT;
    case MC_CYC_ABORTED: return aborted(c);
    case MC_CYC_ERROR: return fail(c, err ? err : ERR_INPUT);
    default: return END;
  }
}

/* ---- the automat's states and events ---- */
typedef struct Ev {
  uint8_t type, attr, action, next;  /* attr 0xFF, action 0xFF: not entered */
} Ev;
#define NONE 0xFFu

/* Enters one event of the state selected before; the caller must have entered that selection. With
   next_only just the following state is offered, which is what the online change of state 3 needs.
   The event selection is dropped again if nothing followed it. */
static void event(Blk* p, uint16_t* n, AutParState* st, unsigned e, const Ev* ev, int next_only) {
  ORV10AXIS_typ* ax = p->SlaveAxis;
  MC_OBJ* o = sobj(p);
  AutParEvent* sh = &st->event[e];
  uint16_t at = 0;
  McSelectEntry(ax, n, parid(o, MC_SLOT_AUT_EVENT_INDEX), (uint8_t)e, &at);
  if (!next_only) {
    enterNewParamValueToParList(ax, n, &ev->type, &sh->type, 1, parid(o, MC_SLOT_AUT_EVENT_TYPE));
    if (ev->attr != NONE) enterNewParamValueToParList(ax, n, &ev->attr, &sh->attribute, 1, parid(o, MC_SLOT_AUT_EVENT_ATTR));
    if (ev->action != NONE) {
      /* The table keeps the action in one byte while the parameter takes four, so it is widened
         before its address is passed on. */
      const uint32_t a = ev->action;
      enterNewParamValueToParList(ax, n, &a, &sh->action, 4, parid(o, MC_SLOT_AUT_EVENT_ACTION));
    }
  }
  enterNewParamValueToParList(ax, n, &ev->next, &sh->nextState, 1, parid(o, MC_SLOT_AUT_NEXT_STATE));
  McSelectDropIfEmpty(n, at);
}

/* A NULL factor is left out of the list. The special cams are negative and go out as unsigned
   16-bit values: -1 as 65535, -2 as 65534. */
static void cam_data(Blk* p, uint16_t* n, AutParState* st, int16_t cam, const int32_t* mf, const int32_t* sf) {
  ORV10AXIS_typ* ax = p->SlaveAxis;
  MC_OBJ* o = sobj(p);
  const uint16_t ci = (uint16_t)cam;
  enterNewParamValueToParList(ax, n, &ci, &st->camIndex, 2, parid(o, MC_SLOT_AUT_CAM_INDEX));
  if (mf) enterNewParamValueToParList(ax, n, mf, &st->masterFactor, 4, parid(o, MC_SLOT_AUT_MASTER_FACTOR));
  if (sf) enterNewParamValueToParList(ax, n, sf, &st->slaveFactor, 4, parid(o, MC_SLOT_AUT_SLAVE_FACTOR));
}
/* NULL leaves out the mode or the entry distance in the cam; the two transition distances are
   offered each time. */
static void comp(Blk* p, uint16_t* n, AutParState* st, const uint8_t* mode, const int32_t* in_cam, int32_t md,
                 int32_t sd) {
  ORV10AXIS_typ* ax = p->SlaveAxis;
  MC_OBJ* o = sobj(p);
  if (mode) enterNewParamValueToParList(ax, n, mode, &st->compMode, 1, parid(o, MC_SLOT_AUT_COMP_MODE));
  if (in_cam) enterNewParamValueToParList(ax, n, in_cam, &st->relEntryDistance, 4, parid(o, MC_SLOT_AUT_REL_ENTRY));
  enterNewParamValueToParList(ax, n, &md, &st->masterCompDistance, 4, parid(o, MC_SLOT_AUT_MASTER_COMP));
  enterNewParamValueToParList(ax, n, &sd, &st->slaveCompDistance, 4, parid(o, MC_SLOT_AUT_SLAVE_COMP));
}
/* Serves the states whose transition option is off: mode 0 goes out alone, without distances. */
static void comp_mode(Blk* p, uint16_t* n, AutParState* st, uint8_t mode) {
  enterNewParamValueToParList(p->SlaveAxis, n, &mode, &st->compMode, 1, parid(sobj(p), MC_SLOT_AUT_COMP_MODE));
}

/* Where the exit leads depends on the options, the exit and entry distances, the master length of
   one cam cycle and the master interval. With a period of 1000 and a factor of 2 the length passed
   on is 2000. An online change can alter these, so the next state is worked out again there. */
static uint8_t exit_next(const Blk* p) {
  int32_t len = 0;
  (void)McCamExtProduct(p->CamMasterPeriod, p->MasterFactorInt, &len);
  return McCamTrExitNext(p->OptionsUsed, p->ExitMasterComp, p->EntryMasterComp, len, p->MasterIntervalScaled);
}

/* The states as the configuration list carries them: 0, 6, 1, 2, 3, 4, 5. */
static void automat_states(Blk* p, uint16_t* n) {
  ORV10AXIS_typ* ax = p->SlaveAxis;
  MC_OBJ* o = sobj(p);
  AutParImage* img = &o->automat;
  const uint16_t sel = parid(o, MC_SLOT_AUT_STATE_INDEX);
  const int b0 = opt(p, MC_CAMTR_OPT_ALTERNATE), b1 = opt(p, MC_CAMTR_OPT_ENTRY), b2 = opt(p, MC_CAMTR_OPT_EXIT);
  /* An exit goes through state 3 only with the exit option; otherwise the exit events lead
     straight to state 0. */
  const uint8_t out = b2 ? 3 : 0;
  const int32_t zero = 0, one = 1;
  uint16_t at;
  AutParState* st;
  /* state 0 */
  st = &img->state[0].s;
  McSelectEntry(ax, n, sel, 0, &at);
  {
    /* The first event starts the automat: with the entry option through state 6, without it
       straight into state 1. The other two lead back to state 0. */
    const Ev ev[3] = {{15, NONE, 1, (uint8_t)(b1 ? 6 : 1)}, {10, NONE, NONE, 0}, {16, 12, NONE, 0}};
    for (unsigned e = 0; e < 3; ++e) event(p, n, st, e, &ev[e], 0);
  }
  McSelectDropIfEmpty(n, at);
  /* state 6 */
  st = &img->state[6].s;
  McSelectEntry(ax, n, sel, 6, &at);
  cam_data(p, n, st, -1, NULL, &zero);
  {
    const Ev ev = {12, 12, NONE, 1};
    event(p, n, st, 0, &ev, 0);
  }
  McSelectDropIfEmpty(n, at);
  /* state 1 */
  st = &img->state[1].s;
  McSelectEntry(ax, n, sel, 1, &at);
  cam_data(p, n, st, p->CamIndex, &p->MasterFactorInt, &p->SlaveFactorInt);
  if (b1) {
    const uint8_t m30 = 30;
    /* The entry's master distance goes out one increment short, 5000 as 4999. locked_changes()
       subtracts the same one; if the two differed, an Update with unchanged inputs would still
       send an entry. */
    comp(p, n, st, &m30, &p->EntryInCam, p->EntryMasterComp - 1, p->EntrySlaveComp);
  } else {
    enterNewParamValueToParList(ax, n, &zero, &st->relEntryDistance, 4, parid(o, MC_SLOT_AUT_REL_ENTRY));
    comp_mode(p, n, st, 0);
  }
  {
    /* The first two events are the exits. The third decides what follows the first cycle: state 2
       when FollowUpScaled is 0 or below, state 7 when it is positive. */
    const Ev ev[3] = {{18, 12, NONE, out}, {17, NONE, NONE, out}, {12, 12, NONE, (uint8_t)(p->FollowUpScaled <= 0 ? 2 : 7)}};
    for (unsigned e = 0; e < 3; ++e) event(p, n, st, e, &ev[e], 0);
  }
  McSelectDropIfEmpty(n, at);
  /* state 2 */
  st = &img->state[2].s;
  McSelectEntry(ax, n, sel, 2, &at);
  cam_data(p, n, st, p->CamIndex, &p->MasterFactorInt, &p->SlaveFactorInt);
  if (b0) {
    const uint8_t m30 = 30;
    comp(p, n, st, &m30, NULL, p->CycleMasterComp, p->CycleSlaveComp);
  } else {
    comp_mode(p, n, st, 0);
  }
  {
    /* Event 91 leads from state 2 to state 5, whose own event 12 leads back to 2. With the
       alternate option a changed transition is brought in over this detour. */
    const Ev ev[3] = {{18, 12, NONE, out}, {17, NONE, NONE, out}, {91, 12, 1, 5}};
    for (unsigned e = 0; e < 3; ++e) event(p, n, st, e, &ev[e], 0);
  }
  McSelectDropIfEmpty(n, at);
  if (b2) {
    /* state 3 */
    st = &img->state[3].s;
    McSelectEntry(ax, n, sel, 3, &at);
    /* Cam -2 with master factor 1 and slave factor 0: the slave's way out comes from the exit
       distances entered next. */
    cam_data(p, n, st, -2, &one, &zero);
    const uint8_t m30 = 30;
    comp(p, n, st, &m30, NULL, p->ExitMasterComp, p->ExitSlaveComp);
    const Ev ev[2] = {{16, 12, 1, exit_next(p)}, {12, 12, NONE, 0}};
    for (unsigned e = 0; e < 2; ++e) event(p, n, st, e, &ev[e], 0);
    McSelectDropIfEmpty(n, at);
    /* state 4 */
    st = &img->state[4].s;
    McSelectEntry(ax, n, sel, 4, &at);
    /* Carries the master interval as master factor with slave factor 0 and leads to state 6. Only
       state 3 can lead here, when exit_next() names this state. */
    cam_data(p, n, st, -1, &p->MasterIntervalScaled, &zero);
    const Ev e4 = {10, 0, NONE, 6};
    event(p, n, st, 0, &e4, 0);
    McSelectDropIfEmpty(n, at);
  }
  if (b0) {
    /* state 5 */
    st = &img->state[5].s;
    McSelectEntry(ax, n, sel, 5, &at);
    cam_data(p, n, st, p->CamIndex, &p->MasterFactorInt, &p->SlaveFactorInt);
    const uint8_t m30 = 30;
    comp(p, n, st, &m30, NULL, p->CycleMasterComp, p->CycleSlaveComp);
    const Ev ev[3] = {{18, 12, NONE, out}, {17, NONE, NONE, out}, {12, 12, NONE, 2}};
    for (unsigned e = 0; e < 3; ++e) event(p, n, st, e, &ev[e], 0);
    McSelectDropIfEmpty(n, at);
  }
}

/* ---- state 11: the automat configuration ---- */
static int configure(Ctx* c) {
  Blk* p = c->p;
  /* Up to here the automat has not been configured by this run, so a fallen Enable needs no halt. */
  if (!p->Enable) {
    p->State = 0;
    return CONT;
  }
  ORV10AXIS_typ* ax = p->SlaveAxis;
  MC_OBJ* o = sobj(p);
  SlaveView sv;
  if (!slave_view(p, &sv)) return END;
  if (sv.code == MC_CODE_ERRORSTOP) {
    p->BusyInt = 0;
    return fail(c, ERR_SYNC);
  }
  /* Compares the ticket drawn last, not the active one: the block's ticket becomes the active one
     only in retake(), after the configuration has been accepted. */
  if (sv.cmd_fb != FB || !sv.drawn_last) return aborted(c);
  /* The open list also holds the record lock. Each way out below either drops the list, or hands
     it over and unlocks the record. */
  if (!McCoupleListOpen(ax, &p->ListTicket)) return END;
  uint16_t n = 0;
  if (ResetPhaseAndOffsetShift(ax, &n) != 0) {
    McCoupleListDrop(ax, p->ListTicket);
    return END;
  }
  AutParImage* img = &o->automat;
  /* Another block configured the automat last, so its content is unknown. The shadows and the
     drive are both set back to defaults; if only one were, entries would be left out as unchanged
     although the drive holds something else. */
  if (o->automatFbId != FB) {
    const unsigned g = mc_real_axis(ax) ? NC_AX_LIMITS : NC_AX_BASIS_MOVES;
    if (o->pAutDefault) mc_aut_shadow_reset(img, o->pAutDefault, 7, mc_f32(ax, g), mc_f32(ax, g + 8u));
    /* the drive's reset leaves every event leading to its end state: an event that
     * leads to state 0 must be entered, so the shadow says the end state too */
    for (unsigned st = 0; st < 7; ++st)
      for (unsigned e = 0; e < 5; ++e) img->state[st].s.event[e].nextState = 255;
    /* Eight reset entries: 255 first, then the states 0 to 6 one by one. */
    static const uint8_t resets[8] = {255, 0, 1, 2, 3, 4, 5, 6};
    for (unsigned i = 0; i < 8; ++i) direct(ax, &n, parid(o, MC_SLOT_AUT_RESET_PARAMS), resets[i], 1);
    direct(ax, &n, parid(o, MC_SLOT_AUT_FUNCTION_MODE), 2, 4);
  } else if (mc_real_axis(ax)) {
    /* The automat still carries this block's configuration, so no reset is sent and the shadows
       keep the list down to the differences. */
    direct(ax, &n, parid(o, MC_SLOT_AUT_COMMAND), 261, 2);
  }
  const uint16_t m = source_m(p);
  /* Sent even when unchanged if the axis has interface kind 0; otherwise the shadow decides. */
  enterNewParamValueToParListForce(ax, &n, &m, &img->c.masterParId, 2, parid(o, MC_SLOT_AUT_MASTER), ax->if_kind == 0);
  mc_coupling_master(o)->posParId = m;
  /* With a master ParID there is no axis whose period could count, so the start position is worked
     out without a modulo range. */
  const MC_OBJ* mo = p->MasterParIDUsed ? NULL : mobj(p);
  int32_t s = 0;
  const uint16_t e = McCamTrStartPosition(p->StartPositionScaled, p->EntryMasterComp, mo && mo->period > 0,
                                          mo ? mo->periodBase : 0, mc_live_position(p->MasterAxis),
                                          mo ? mo->period : 0, &s);
  /* The list is dropped first, because the halt in state 211 opens a list of its own. */
  if (e) {
    McCoupleListDrop(ax, p->ListTicket);
    return pending(p, e);
  }
  enterNewParamValueToParList(ax, &n, &s, &img->c.startPosition, 4, parid(o, MC_SLOT_AUT_START_POS));
  const uint8_t sm = 1;
  enterNewParamValueToParList(ax, &n, &sm, &img->c.startMode, 1, parid(o, MC_SLOT_AUT_START_MODE));
  const uint32_t iv = (uint32_t)p->MasterIntervalScaled;
  enterNewParamValueToParList(ax, &n, &iv, &img->c.startInterval, 4, parid(o, MC_SLOT_AUT_START_INTERVAL));
  /* The input counts when it is above 0.5. Otherwise a master axis gives its present speed if that
     is above 0.5, and 0.5 is the last resort. Input 0 with a master running at 1200 gives 1200;
     with a master ParID it gives 0.5. */
  float v = 0.5f;
  if (p->MasterMaxVelocityUsed > 0.5f) {
    v = p->MasterMaxVelocityUsed;
  } else if (!p->MasterParIDUsed) {
    const float ms = mc_live_f32(p->MasterAxis, NC_AX_SPEED);
    if (ms > 0.5f) v = ms;
  }
  enterNewParamValueToParList(ax, &n, &v, &img->c.maxMasterSpeed, 4, parid(o, MC_SLOT_AUT_MAX_MASTER_SPEED));
  /* The automat's event parameters 1 to 3 are connected to LOGIC 3, the start request, and to
     LOGIC 2 and 1, the two exit conditions. */
  static const unsigned logic_of_event[3] = {3, 2, 1};
  for (unsigned k = 0; k < 3; ++k) {
    const uint16_t r = P_LOG(logic_of_event[k], LOG_RES);
    enterNewParamValueToParList(ax, &n, &r, &img->c.eventParId[k], 2, parid(o, MC_SLOT_AUT_EVENT_PARID1 + k));
  }
  automat_states(p, &n);
  /* Stands last in the list, after the states and parameters it has to find complete. */
  direct(ax, &n, parid(o, MC_SLOT_AUT_COMMAND), 260, 2);
  const uint16_t r = McCoupleListHandOver(ax, n, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, FB, p->ListTicket);
  if (r == 0) {
    o->plcStateNext = MC_CODE_SYNC_CAM;
    mc_coupling_master(o)->axis = p->MasterAxis;
    /* Set only once the list is on its way. The next start by a block with this number then sends
       differences instead of a full reset. */
    o->automatFbId = FB;
    c->handed = 1;
    p->State = 15;
  }
  unlockMcObj(ax);
  if (r == mcERR_PAR_LIST_OVERFLOW) return pending(p, r);  /* never fits on a retry; as the start's other errors */
  return END;
}

/* Re-takes the slave as an accepted configuration does: 0 done, else the next state set. */
static int retake(Ctx* c) {
  Blk* p = c->p;
  ORV10AXIS_typ* ax = p->SlaveAxis;
  MC_OBJ* o = sobj(p);
  /* -1 means that the record is busy. The callers keep their state, so the step comes round again. */
  if (!lockMcObj(ax)) return -1;
  const uint16_t code = o->plcState;
  /* The slave is being stopped by someone else: its record is not touched, and state 12 decides
     with its ownership check what becomes of the coupling. */
  if (code == MC_CODE_STOPPING) {
    unlockMcObj(ax);
    p->State = 12;
    return 1;
  }
  if (code == MC_CODE_ERRORSTOP) {
    unlockMcObj(ax);
    fail(c, ERR_DRIVE);
    return 1;
  }
  /* Makes the drawn command the active one. From here on the ownership tests of states 12, 20 and
     21 and of the halt recognise the slave as this block's. */
  o->activeTicket = p->CommandTicket;
  o->activeCount = p->CommandCount;
  o->plcState = MC_CODE_SYNC_CAM;
  o->activeFbId = FB;
  unlockMcObj(ax);
  return 0;
}

/* ---- state 15: a configuration list's outcome ---- */
static int list_outcome(Ctx* c) {
  Blk* p = c->p;
  ORV10AXIS_typ* ax = p->SlaveAxis;
  /* During an Update the slave stays coupled while the list travels, so Active is held. */
  if (p->UpdateLatch) p->ActiveInt = 1;
  const enum McListOutcome out = McCoupleListOutcome(ax);
  if (out == MC_LIST_PENDING) return END;
  if (out == MC_LIST_ACCEPTED) {
    /* The slave is taken before the list is given back: if the record is busy, the list lock is
       still held and the next call finds the same outcome. */
    const int r = retake(c);
    if (r < 0) return END;
    unlockMcObjParArray(ax, p->ListTicket);
    if (r > 0) return END;
    /* Remembers the transition the drive now works with. The next change gives it to state 5 while
       state 2 gets the new one. */
    p->AcceptedMasterComp = p->CycleMasterComp;
    p->AcceptedSlaveComp = p->CycleSlaveComp;
    p->ActiveInt = 1;
    /* Without the alternate option acceptance completes the Update; with it the switch through
       state 5 is still to come. */
    if (p->UpdateLatch && !opt(p, MC_CAMTR_OPT_ALTERNATE)) p->UpdateDone = 1;
    p->State = 12;
    return END;
  }
  unlockMcObjParArray(ax, p->ListTicket);
  if (out == MC_LIST_ABORTED) return aborted(c);
  return pending(p, ERR_INPUT);
}

/* ---- state 12: coupled ---- */
static int coupled(Ctx* c) {
  Blk* p = c->p;
  ORV10AXIS_typ* ax = p->SlaveAxis;
  MC_OBJ* o = sobj(p);
  if (!p->Enable) {
    /* Enable has fallen: the normal end, which enters the halt without a pending error, so the
       block returns to idle afterwards. */
    p->UpdateDone = p->UpdateLatch = p->ActiveInt = p->CoupledInt = 0;
    p->State = 211;
    return CONT;
  }
  /* If the record is busy, the ownership check waits for the next call and the rest of the state
     goes on. */
  if (lockMcObj(ax)) {
    const int lost = !McOwns(o, FB, p->CommandTicket, p->CommandCount);
    const int estop = o->plcState == MC_CODE_ERRORSTOP;
    /* The owner is cleared only while the slave is still this block's; after a loss it belongs to
       someone else. */
    if (!lost && estop) o->activeFbId = 0;
    unlockMcObj(ax);
    if (lost) return aborted(c);
    if (estop) return fail(c, ERR_SYNC);
    p->ActiveInt = 1;
  }
  int next = 0;
  /* The edge leads back to state 13, where the inputs are read and checked again; UpdateLatch then
     sends that state on to 20. A further edge is not taken while the latch is set. */
  if (p->Update && !p->UpdateMemory && !p->UpdateLatch) {
    p->UpdateLatch = 1;
    p->UpdateApplied = 0;
    next = 13;
  }
  int request = 0;
  if (p->Start && !p->StartMemory) {
    p->StartLatch = 1;
    p->StartDone = 0;
    request = 1;
  }
  if (p->Exit && !p->ExitMemory) {
    p->ExitLatch = 1;
    p->ExitDone = 0;
    request = 1;
  }
  /* An Update goes first. A Start or Exit edge in the same call stays latched, and state 20 sends
     it in the same list. */
  if (request && !next) next = 20;
  if (!p->Start) p->StartLatch = 0;
  if (!p->Exit) p->ExitLatch = 0;
  /* While a switch is pending the latch stays even though Update has fallen, since the change is
     not through yet. */
  if (!p->Update && p->UpdateLatch && !p->SwitchPending) p->UpdateLatch = p->UpdateDone = 0;
  if (!p->Update && !p->UpdateLatch) p->UpdateDone = 0;
  const uint8_t s = actual_state(p);
  /* The automat has left state 5, so the switch is complete. */
  if (p->PrevActualState == 5 && s != 5) p->SwitchPending = 0;
  p->PrevActualState = s;
  if (next) {
    p->State = (uint8_t)next;
    return CONT;
  }
  /* The factor is left alone while a switch is pending, so the distances in states 2 and 5 do not
     change under it. */
  if (p->FactorModeUsed == 1u && !p->SwitchPending) {
    uint16_t e = 0;
    const int r = adapt_factor(p, &e);
    if (r < 0) return pending(p, e);
    if (r > 0) {
      p->State = 21;
      return CONT;
    }
  }
  if (p->SwitchPending) {
    /* In a cam state the drive needs the signal to change over. Elsewhere there is no running
       cycle to switch, so the request is dropped and a waiting Update counts as done. */
    if (s == 1 || s == 2 || s == 5) {
      p->State = 22;
      return CONT;
    }
    p->SwitchPending = 0;
    if (p->UpdateLatch) p->UpdateDone = 1;
  }
  return END;
}

/* The change entries of one state's record; the selection is removed when nothing followed. */
static void changed_state(Blk* p, uint16_t* n, unsigned state, const int32_t* mf, const int32_t* md, const int32_t* sd,
                          int cam_too, const int32_t* in_cam) {
  ORV10AXIS_typ* ax = p->SlaveAxis;
  MC_OBJ* o = sobj(p);
  AutParState* st = &o->automat.state[state].s;
  uint16_t at = 0;
  McSelectEntry(ax, n, parid(o, MC_SLOT_AUT_STATE_INDEX), (uint8_t)state, &at);
  /* cam_too adds cam index and slave factor, which an Update may change; a mere factor change
     offers the master factor alone. */
  if (cam_too) cam_data(p, n, st, p->CamIndex, mf, &p->SlaveFactorInt);
  else if (mf) enterNewParamValueToParList(ax, n, mf, &st->masterFactor, 4, parid(o, MC_SLOT_AUT_MASTER_FACTOR));
  if (in_cam) enterNewParamValueToParList(ax, n, in_cam, &st->relEntryDistance, 4, parid(o, MC_SLOT_AUT_REL_ENTRY));
  if (md) enterNewParamValueToParList(ax, n, md, &st->masterCompDistance, 4, parid(o, MC_SLOT_AUT_MASTER_COMP));
  if (sd) enterNewParamValueToParList(ax, n, sd, &st->slaveCompDistance, 4, parid(o, MC_SLOT_AUT_SLAVE_COMP));
  /* The way out of the exit depends on the lengths, so its next state is offered again with them. */
  if (state == 3) {
    const Ev ev = {16, 12, 1, exit_next(p)};
    event(p, n, st, 0, &ev, 1);
  }
  McSelectDropIfEmpty(n, at);
}

/* The automat's part of the online change (third list, point 1) or of the master factor
 * change (fourth list) framed by the lock entries; both are taken out again when no
 * parameter changed. */
static void locked_changes(Blk* p, uint16_t* n, int factor_only) {
  ORV10AXIS_typ* ax = p->SlaveAxis;
  MC_OBJ* o = sobj(p);
  const uint16_t lock = parid(o, MC_SLOT_AUT_LOCK);
  const uint16_t first = *n;
  const int b0 = opt(p, MC_CAMTR_OPT_ALTERNATE);
  /* A forced entry, so it is always in the list. That is why a count of first + 1 below means that
     no parameter followed. */
  direct(ax, n, lock, b0 ? 2u : 1u, 1);
  const int32_t em = p->EntryMasterComp - 1;
  if (factor_only) {
    changed_state(p, n, 1, &p->MasterFactorInt, NULL, NULL, 0, NULL);
    /* State 2 gets the new transition distance, state 5 the last accepted one. With 9000 accepted
       and 8000 new, state 2 carries 8000 and state 5 still 9000. */
    changed_state(p, n, 2, &p->MasterFactorInt, b0 ? &p->CycleMasterComp : NULL, NULL, 0, NULL);
    if (b0) changed_state(p, n, 5, &p->MasterFactorInt, &p->AcceptedMasterComp, NULL, 0, NULL);
  } else {
    const int b1 = opt(p, MC_CAMTR_OPT_ENTRY);
    changed_state(p, n, 1, &p->MasterFactorInt, b1 ? &em : NULL, b1 ? &p->EntrySlaveComp : NULL, 1,
                  b1 ? &p->EntryInCam : NULL);
    changed_state(p, n, 2, &p->MasterFactorInt, b0 ? &p->CycleMasterComp : NULL, b0 ? &p->CycleSlaveComp : NULL, 1,
                  NULL);
    changed_state(p, n, 3, NULL, &p->ExitMasterComp, &p->ExitSlaveComp, 0, NULL);
    changed_state(p, n, 4, &p->MasterIntervalScaled, NULL, NULL, 0, NULL);
    if (b0) changed_state(p, n, 5, &p->MasterFactorInt, &p->AcceptedMasterComp, &p->AcceptedSlaveComp, 1, NULL);
  }
  if (*n == first + 1u) {
    *n = first;  /* nothing changed: no lock entries */
    return;
  }
  direct(ax, n, lock, 0, 1);
}

/* The checks of state 11 in the online states: 0 passed, else the state loop's result. */
static int coupled_checks(Ctx* c, int* r) {
  Blk* p = c->p;
  SlaveView sv;
  if (!slave_view(p, &sv)) {
    *r = END;
    return 1;
  }
  if (sv.code == MC_CODE_ERRORSTOP) {
    p->BusyInt = 0;
    *r = fail(c, ERR_SYNC);
    return 1;
  }
  /* Here the active ticket counts, since the coupling is already in force; configure() has to
     compare the last drawn one. */
  if (sv.active_fb != FB || !sv.mine) {
    *r = aborted(c);
    return 1;
  }
  return 0;
}

/* ---- state 20: online change and triggers ---- */
static int online(Ctx* c) {
  Blk* p = c->p;
  ORV10AXIS_typ* ax = p->SlaveAxis;
  MC_OBJ* o = sobj(p);
  int r = END;
  if (coupled_checks(c, &r)) return r;
  /* The done flags keep a trigger from being sent twice while its input stays TRUE. */
  const int start = p->StartLatch && !p->StartDone, exitr = p->ExitLatch && !p->ExitDone;
  SlaveView sv;
  if (!slave_view(p, &sv)) return END;
  /* A trigger needs a slave that is still in the synchronous state. If it has left it, the halt
     finds nothing to stop and reports this error. */
  if ((start || exitr) && sv.code != MC_CODE_SYNC_CAM) return pending(p, ERR_COUPLING);
  if (!McCoupleListOpen(ax, &p->ListTicket)) return END;
  uint16_t n = 0;
  const int upd = p->UpdateLatch && !p->UpdateApplied;
  if (upd) {
    locked_changes(p, &n, 0);
    const float th = (float)p->ExitThresholdScaled;
    enterNewParamValueToParList(ax, &n, &th, o->listShadows + SH_THRESH, 4, P_CMP(0, CMP_TH));
  }
  /* The widths follow the variables: two bytes for the start request, four for the exit request.
     The network in the drive reads both and resets them itself. */
  if (start) direct(ax, &n, P_VAR(VAR0_I2), 1, 2);
  if (exitr) direct(ax, &n, P_VAR(VAR0_I4), 1, 4);
  /* An Update that changes nothing: the list is given back, and the slave is confirmed as after an
     accepted list before the Update counts as done. */
  if (n == 0) {
    McCoupleListDrop(ax, p->ListTicket);
    const int t = retake(c);
    if (t < 0) return END;
    if (t > 0) return END;
    if (p->UpdateLatch) {
      p->UpdateApplied = 1;
      p->UpdateDone = 1;
    }
    p->State = 12;
    return END;
  }
  const uint16_t h = McCoupleListHandOver(ax, n, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, FB, p->ListTicket);
  if (h == 0) {
    mc_coupling_master(o)->axis = p->MasterAxis;
    c->handed = 1;
    p->State = 15;
    if (start) p->StartDone = 1;
    else if (exitr) p->ExitDone = 1;
    if (upd) {
      /* Marks the changed values as sent, so a later pass for a trigger alone does not enter them
         again. */
      p->UpdateApplied = 1;
      /* The new transition stands in the drive but is not in use; state 12 goes on to send the
         signal. */
      if (opt(p, MC_CAMTR_OPT_ALTERNATE)) p->SwitchPending = 1;
    }
  }
  unlockMcObj(ax);
  if (h == mcERR_PAR_LIST_OVERFLOW) return pending(p, h);  /* the coupling runs: halted first */
  return END;
}

/* ---- state 21: the master factor change ---- */
static int factor_change(Ctx* c) {
  Blk* p = c->p;
  ORV10AXIS_typ* ax = p->SlaveAxis;
  int r = END;
  if (coupled_checks(c, &r)) return r;
  if (!McCoupleListOpen(ax, &p->ListTicket)) return END;
  uint16_t n = 0;
  locked_changes(p, &n, 1);
  /* The factor produced no entry that differs from the shadows, so the block goes back to state 12
     without a list. */
  if (n == 0) {
    McCoupleListDrop(ax, p->ListTicket);
    p->State = 12;
    return END;
  }
  const uint16_t h = McCoupleListHandOver(ax, n, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, FB, p->ListTicket);
  if (h == 0) {
    c->handed = 1;
    p->State = 15;
    if (opt(p, MC_CAMTR_OPT_ALTERNATE)) p->SwitchPending = 1;
  }
  unlockMcObj(ax);
  if (h == mcERR_PAR_LIST_OVERFLOW) return pending(p, h);  /* the coupling runs: halted first */
  return END;
}

/* ---- states 22 and 23: signal 1 ---- */
static int signal(Ctx* c) {
  Blk* p = c->p;
  ORV10AXIS_typ* ax = p->SlaveAxis;
  if (!McCoupleListOpen(ax, &p->ListTicket)) return END;
  uint16_t n = 0;
  /* Forced, as each switch needs the signal again although the value is the same. */
  direct(ax, &n, parid(sobj(p), MC_SLOT_AUT_SET_SIGNAL), 1, 1);
  const uint16_t h = McCoupleListHandOver(ax, n, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, FB, p->ListTicket);
  if (h == 0) {
    c->handed = 1;
    p->State = 23;
  }
  unlockMcObj(ax);
  return END;
}
static int signal_outcome(Ctx* c) {
  Blk* p = c->p;
  ORV10AXIS_typ* ax = p->SlaveAxis;
  const enum McListOutcome out = McCoupleListOutcome(ax);
  if (out == MC_LIST_PENDING) return END;
  unlockMcObjParArray(ax, p->ListTicket);
  if (out == MC_LIST_ACCEPTED) {
    p->ActiveInt = 1;
    /* With the alternate option this is where the Update is complete: the drive has taken the
       signal. */
    if (p->UpdateLatch) p->UpdateDone = 1;
    p->SwitchPending = 0;
    p->State = 12;
    return END;
  }
  if (out == MC_LIST_ABORTED) return aborted(c);
  return pending(p, ERR_INPUT);
}

/* ---- states 211-213: the halt ---- */
static int halt(Ctx* c) {
  Blk* p = c->p;
  ORV10AXIS_typ* ax = p->SlaveAxis;
  MC_OBJ* o = sobj(p);
  p->ActiveInt = 0;
  SlaveView sv;
  if (!slave_view(p, &sv)) return END;
  /* The slave is not on a cam, so there is nothing to halt. An error from the start is reported
     here, and a plain fall of Enable ends in idle. */
  if (sv.code != MC_CODE_SYNC_CAM) {
    if (p->PendingError) return fail(c, p->PendingError);
    p->State = 0;
    return CONT;
  }
  if (!McCoupleListOpen(ax, &p->ListTicket)) return END;
  uint16_t n = 0;
  McCoupleHaltEntry(ax, &n, parid(o, MC_SLOT_HALT), McCoupleDecelLimit(ax));
  /* The triggers are cleared in the same list as the halt, so a request left in the drive cannot
     act on the next coupling. */
  direct(ax, &n, P_VAR(VAR0_I2), 0, 2);
  direct(ax, &n, P_VAR(VAR0_I4), 0, 4);
  const uint16_t r = McParListHandOver(ax, n, 0, MC_LIST_MODE_MOVE, MC_ENTRY_PLAIN, MC_ACTION_WRITE_VLX, FB);
  if (r != 0) {
    /* Nothing travels, so the list is given back and state 211 tries again in the next call. */
    McCoupleListDrop(ax, p->ListTicket);
    return END;
  }
  unlockMcObj(ax);
  c->handed = 1;
  p->State = 212;
  return END;
}

static int halt_outcome(Ctx* c) {
  Blk* p = c->p;
  ORV10AXIS_typ* ax = p->SlaveAxis;
  const enum McListOutcome out = McCoupleListOutcome(ax);
  if (out == MC_LIST_PENDING) return END;
  unlockMcObjParArray(ax, p->ListTicket);
  if (out == MC_LIST_ABORTED) {
    if (p->PendingError) return fail(c, p->PendingError);
    /* Another command displaced the halt. State 0 clears the flag in the next call, so
       CommandAborted shows for one call. */
    p->AbortedInt = 1;
    p->State = 0;
    return END;
  }
  /* A refused halt is remembered as an error, unless an earlier one is waiting, and is reported
     only after state 213. */
  if (out == MC_LIST_REJECTED && !p->PendingError) p->PendingError = ERR_DRIVE;
  p->State = 213;
  return END;
}

static int halt_running(Ctx* c) {
  Blk* p = c->p;
  ORV10AXIS_typ* ax = p->SlaveAxis;
  MC_OBJ* o = sobj(p);
  SlaveView sv;
  if (!slave_view(p, &sv)) return END;
  const int mine = sv.mine;
  /* The drive is still moving under this block's command; the slave must not be set to StandStill
     yet. */
  if (move_kind(ax) != 0 && mine) return END;
  if (mine) {
    if (!lockMcObj(ax)) return END;
    /* The code is read again under the lock, so a state that another block has set since the view
       was taken is not overwritten. */
    if (o->plcState == MC_CODE_SYNC_CAM) {
      o->plcState = MC_CODE_STANDSTILL;
      o->activeFbId = 0;
    }
    unlockMcObj(ax);
  } else {
    p->BusyInt = 0;
  }
  if (p->PendingError) return fail(c, p->PendingError);
  p->State = 0;
  return END;
}

/* ---- 14 and 255 ---- */
static int stopped(Ctx* c) {
  Blk* p = c->p;
  if (p->State == MC_STATE_ERROR) {
    /* Fills in the number when the error state was entered without one. */
    if (!p->ErrorNumber) p->ErrorNumber = p->PendingError;
  } else {
    p->BusyInt = p->ActiveInt = p->CoupledInt = 0;
  }
  if (p->Enable) return END;
  /* Must be cleared here: the loop in MC_KV_CamTransition stops on an error number, and idle would
     otherwise wait for the next call. */
  p->ErrorNumber = 0;
  p->AbortedInt = 0;
  p->State = 0;
  return CONT;
}

static int run(Ctx* c) {
  Blk* p = c->p;
  /* Comes before the switch because it can change State: an error while coupled sets 211, and the
     halt then starts in the same pass. */
  if (pair_check(c)) return END;
  switch (p->State) {
    case 0: return idle(c);
    case 13: return inputs(c);
    case 1: return take(c);
    case 2: case 3: case 4: case 5: return transfer(c);
    case 9: return network(c);
    case 10: return network_outcome(c);
    case 6: case 7: case 8: return cyclic(c);
    case 11: return configure(c);
    case 15: return list_outcome(c);
    case 12: return coupled(c);
    case 20: return online(c);
    case 21: return factor_change(c);
    case 22: return signal(c);
    case 23: return signal_outcome(c);
    case 211: return halt(c);
    case 212: return halt_outcome(c);
    case 213: return halt_running(c);
    case 14: case MC_STATE_ERROR: return stopped(c);
    default: return END;  /* states 16 to 19 and others: nothing */
  }
}

void MC_KV_CamTransition(MC_KV_CamTransition_typ* p) {
  if (!p) return;
  /* An idle block costs nothing. Busy, CommandAborted or Error keep it running after Enable has
     fallen, so a halt is carried through and the outputs are cleared. */
  if (!p->Enable && !p->Busy && !p->CommandAborted && !p->Error) return;
  Ctx c = {p, 0, 0};
  if (!p->AbortedInt && p->SlaveAxis) {
    const uint8_t before = p->State;
    checkNWStatus(p->SlaveAxis, p->MasterAxis, &p->BusyInt, &p->ErrorInt, &p->ErrorNumber, &p->State, &p->ActiveInt);
    if (before != p->State) {
      c.event = MC_EVENT_ERROR;  /* the lost network is reported once */
      release_held(p, before);   /* and what the state it ended held given back, once */
    }
  }
  /* each pass either ends the call or changes the state; a start passes through at
   * most a dozen states in one call */
  for (unsigned pass = 0; pass < 24u; ++pass) {
    if (p->SlaveAxis) derive_status(p);
    const uint8_t before = p->State;
    /* A handed-over list needs the drive's answer, so the call ends there. An unchanged state ends
       it too, which keeps a repeated CONT from spinning. */
    if (run(&c) == END || p->State == before || c.handed || p->ErrorNumber) break;
  }
  if (p->SlaveAxis) derive_status(p);
  /* Updated in each call that gets this far, whatever the state. An edge that falls into a state
     other than 12 is therefore not made up for later; the input has to fall and rise again. */
  p->UpdateMemory = p->Update;
  p->StartMemory = p->Start;
  p->ExitMemory = p->Exit;
  if (c.event) {
    uint16_t e;
    void* axis = (p->SlaveAxis && axisValid(p->SlaveAxis, NULL, &e)) ? (void*)p->SlaveAxis : NULL;
    /* The block number fills the upper 16 bits, the event the lower ones; 94 gives 0x005E0000 plus
       the event. An axis that no longer validates is passed as NULL. */
    writeNetTraceInfo((uint32_t)FB << 16 | c.event, axis, p->ErrorNumber);
  }
  /* An abort goes before an error: with both set, the outputs show CommandAborted and no ErrorID. */
  if (p->AbortedInt) {
    p->Active = p->Busy = p->Error = p->Coupled = 0;
    p->ErrorID = 0;
    p->CommandAborted = 1;
  } else if (p->ErrorNumber) {
    p->Error = 1;
    p->ErrorID = p->ErrorNumber;
    p->Active = p->Busy = p->CommandAborted = p->Coupled = 0;
  } else {
    p->Active = p->ActiveInt;
    p->Busy = p->BusyInt;
    p->CommandAborted = 0;
    p->Error = 0;
    p->ErrorID = 0;
    p->Coupled = p->CoupledInt;
  }
  p->EnteringCam = p->EnteringCamInt;
  p->InCam = p->InCamInt;
  p->InTransition = p->InTransitionInt;
  p->Reserved = 0;
  p->ExitingCam = p->ExitingCamInt;
}

/* The automat command block MC_KV_AutCommand (FB 99), an Enable block for an automat
 * configured elsewhere: on the rising edge of each command input it starts (260),
 * restarts (273) or ends (261) the automat, halts the slave, sets or resets the four
 * signals and sets the online-change lock. It reports the automat's status, actual state
 * and cam type through a drive BIT block (instance 8 + k reserved for resource id 99)
 * that packs them into one cyclic 32-bit value, read together with 633. Errors that
 * arise while the automat may run are reported after the halt of state 20.
 *
 * States: 0 idle, 1/2 the BIT instance, 6-8 cyclic reads, 10 active, 11/12 command list,
 * 20-22 halt and standstill, 200 aborted, 255 error. */
#include <string.h>
#include "mc_cycdata.h"
#include "mc_aut_data.h"
#include "mc_axis_fields.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_couple_frame.h"
#include "mc_coupling.h"
#include "mc_cycinit.h"
#include "mc_list_shadows.h"
#include "mc_locks.h"
#include "mc_owner.h"
#include "mc_validate.h"
#include "mc_vlx.h"
#include "orv10/mc/mc_camaut.h"
#include "orv10/mc/mc_errors.h"

/* Each call of MC_KV_AutCommand latches rising command inputs into Pending, runs the step of the
   current state until one returns END, and then copies the internal flags (the Int fields) to the
   outputs. Parameter lists take two states: one step fills and hands over the list and gives back
   the object lock, a later one polls the outcome and gives back the list lock. When a lock or the
   hand-over is refused, the step backs out and repeats on the next call, with Pending untouched.
   Steps work on StoredAxis, not on the Axis input. */
#define FB 99u
#define ERR_INPUT    29217u
#define ERR_DRIVE    29226u
#define ERR_CHANGED  29208u
#define ERR_PLC      29238u
#define ERR_MULTI    29256u
#define ERR_NOT_INIT 29272u
/* The value of plcState while this block's automat owns the axis; halt() and standstill() test for
   it before they stop or release anything. */
#define CODE_AUT     2051u
#define VLX_BIT      19u
#define BIT_BASE     43520u   /* BIT instance 8 + k, parameter p: 43520 + 8p + k */

/* the command inputs in the instance's order */
enum { I_START, I_STOP, I_RESTART, I_END, I_SET1, I_RESET1 = I_SET1 + 4, I_LOCK = I_RESET1 + 4, I_COUNT };

/* CONT runs the step of the new state within the same call, END leaves the loop until the next
   call. */
enum { CONT = 0, END = 1 };

/* Lives for one call; the last event set in it is traced once, after the state loop. */
typedef struct Ctx {
  MC_KV_AutCommand_typ* p;
  uint16_t event;
} Ctx;

static MC_OBJ* sobj(const MC_KV_AutCommand_typ* p) { return mc_obj_of(p->StoredAxis); }
static uint16_t parid(const MC_OBJ* o, unsigned slot) { return McAutParId(o, slot); }
static int owner_ok(uint16_t o) { return o == 0 || o == 3 || o == 8 || o == 9 || o == 10 || o == 76; }
/* Treats the command inputs as consecutive bytes from Start on, indexed by the I_ constants. Their
   order in the instance and in that enum must stay the same. */
static const uint8_t* inputs(const MC_KV_AutCommand_typ* p) { return &p->Start; }
/* For k = 1 and parameter 27 this is 43520 + 216 + 1 = 43737. */
static uint16_t bit_par(uint16_t k, unsigned p) { return (uint16_t)(BIT_BASE + 8u * p + k); }

/* The locks that state `s` holds between calls, given back by the block's tickets: the
 * slave's list while a list travels (2, 12, 21; 7, the cyclic read's, with its
 * cyclic-data lock, which 8 holds alone). Every other state holds none, and its stored
 * tickets are not the block's (given back, or never taken): a release by a stale 8-bit
 * ticket frees another block's lock once the counter has gone round to it. A step that
 * gives a lock back before it fails has given it back in the same call, so no other
 * taker can hold that ticket. */
static void release_held(MC_KV_AutCommand_typ* p, uint8_t s) {
  ORV10AXIS_typ* ax = p->StoredAxis;
  /* idle() can fail before an axis was ever stored; nothing is held then. */
  if (!ax) return;
  if (s == 2 || s == 12 || s == 21 || s == 7) unlockMcObjParArray(ax, p->ListTicket);
  if (s == 7 || s == 8) unlockCyclData(ax, p->CyclicTicket);
}

/* Call it while State still names the state whose locks are held, because release_held chooses by
   it. ActiveInt is left alone here: the outputs are masked by ErrorInt, and the error state clears
   it on the next call. */
static int fail(Ctx* c, uint16_t number) {
  MC_KV_AutCommand_typ* p = c->p;
  if (p->State != MC_STATE_ERROR) release_held(p, p->State);
  p->ErrorNumber = number;
  p->ErrorInt = 1;
  p->BusyInt = 0;
  p->State = MC_STATE_ERROR;
  c->event = MC_EVENT_ERROR;
  return END;
}
/* For errors that may arise while the automat runs: the number waits in PendingError until halt()
   or standstill() reports it through fail(). The first error is kept, later ones are dropped. */
static int to_halt(MC_KV_AutCommand_typ* p, uint16_t number) {
  if (!p->PendingError) p->PendingError = number;
  p->State = 20;
  return CONT;
}
/* Releases no locks, so callers have to give back the list lock first. State 200 then holds
   CommandAborted until Enable falls. */
static int aborted(Ctx* c) {
  MC_KV_AutCommand_typ* p = c->p;
  p->AbortedInt = 1;
  p->BusyInt = p->ActiveInt = 0;
  p->RunningInt = p->StandByInt = p->InCamInt = p->InCompInt = 0;
  p->TicketKept = 0;
  p->State = 200;
  c->event = MC_EVENT_ABORTED;
  return END;
}
static void clear_status(MC_KV_AutCommand_typ* p) {
  p->RunningInt = p->StandByInt = p->InCamInt = p->InCompInt = 0;
  p->ActualStateIndex = 0;
  p->ActualCamIndex = 0;
}
static void direct(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par_id, uint32_t v, uint8_t len) {
  enterNewParamValueToParListForce(ax, n, &v, NULL, len, par_id, 1);
}

/* ---- state 0 ---- */
static int idle(Ctx* c) {
  MC_KV_AutCommand_typ* p = c->p;
  p->ActiveInt = p->BusyInt = p->AbortedInt = 0;
  clear_status(p);
  /* A command input that is still high is not lost by this: its Memory stays 0 until the block is
     active, so the next call latches it again. */
  memset(p->Pending, 0, sizeof p->Pending);
  p->PendingError = 0;
  p->TicketKept = p->StartTaken = 0;
  if (!p->Enable) return END;
  uint16_t e = 0;
  if (!axisValid(p->Axis, p->StoredAxis, &e)) return fail(c, e);
  p->StoredAxis = p->Axis;
  p->BusyInt = 1;
  CheckFunctSingleData d;
  memset(&d, 0, sizeof d);
  d.Axis = d.LastAxis = p->StoredAxis;
  d.Flags = CHECK_INIT_DONE;
  /* Not finished yet: State stays 0, and the next call repeats this step from the start. */
  if (!CheckFunctSingle(&d)) return END;
  if (d.ErrorID) return fail(c, d.ErrorID);
  /* 0.1 or less takes the axis's limit; NaN, infinities and negative values are refused */
  if (McMagnitudesOk(1, (double)p->Deceleration)) return fail(c, ERR_INPUT);
  /* limited in user units, then scaled to the drive */
  p->HaltDeceleration = McDecelToDrive(p->StoredAxis, p->Deceleration);
  p->State = 1;
  return CONT;
}

/* ---- states 1 and 2: the BIT instance that packs status, state and cam type ---- */
static int instance(Ctx* c) {
  MC_KV_AutCommand_typ* p = c->p;
  /* State 1 holds no lock between calls, so it can leave at once. State 2 does not look at Enable,
     since its list has to be finished first. */
  if (!p->Enable) {
    p->State = 0;
    return CONT;
  }
  ORV10AXIS_typ* ax = p->StoredAxis;
  MC_OBJ* o = sobj(p);
  if (!McCoupleListOpen(ax, &p->ListTicket)) return END;
  /* The second lock is only tried. On failure the first is given back as well, so the block does
     not wait with half of its locks. */
  if (!lockMcModVlx(ax)) {
    McCoupleListDrop(ax, p->ListTicket);
    return END;
  }
  uint16_t k = 0;
  const uint16_t e = VlxFindAlloc(NULL, ax, (uint8_t)FB, VLX_BIT, 1, &k);
  unlockMcModVlx(ax);
  if (e) {
    p->Slot = 0;
    McCoupleListDrop(ax, p->ListTicket);
    return fail(c, e);
  }
  p->Slot = k;
  uint16_t n = 0;
  direct(ax, &n, 777, BIT_BASE + k, 2);
  direct(ax, &n, bit_par(k, 17), parid(o, MC_SLOT_AUT_STATUS), 2);
  direct(ax, &n, bit_par(k, 18), parid(o, MC_SLOT_AUT_ACTUAL_STATE), 2);
  direct(ax, &n, bit_par(k, 19), parid(o, MC_SLOT_AUT_CAM_TYPE), 2);
  /* Pairs of parameter numbers, one pair per source: the first takes the mask 255, the second the
     shift. Status lands in bits 0 to 7, the actual state in bits 8 to 15, the cam type in bits 16
     to 23. status_outputs() unpacks the same layout, so both must change together. */
  static const uint8_t ops[3][2] = {{1, 9}, {2, 10}, {3, 11}};
  static const uint8_t shifts[3] = {0, 8, 16};
  for (unsigned i = 0; i < 3; ++i) {
    direct(ax, &n, bit_par(k, ops[i][0]), 255, 4);
    direct(ax, &n, bit_par(k, ops[i][1]), shifts[i], 4);
  }
  direct(ax, &n, bit_par(k, 0), 4, 2);
  const uint16_t r = McParListHandOver(ax, n, 0, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE_VLX, FB);
  if (r != 0) {
    McCoupleListDrop(ax, p->ListTicket);
    return END;
  }
  /* Only the object lock goes back here; the list lock stays until instance_outcome() has seen the
     result. */
  unlockMcObj(ax);
  p->State = 2;
  return END;
}

/* The list lock is given back on every final outcome, before the result is judged. Anything but
   acceptance ends in the error state. */
static int instance_outcome(Ctx* c) {
  MC_KV_AutCommand_typ* p = c->p;
  const enum McListOutcome out = McCoupleListOutcome(p->StoredAxis);
  if (out == MC_LIST_PENDING) return END;
  unlockMcObjParArray(p->StoredAxis, p->ListTicket);
  if (out != MC_LIST_ACCEPTED) return fail(c, ERR_INPUT);
  p->State = 6;
  return CONT;
}

/* ---- states 6 to 8: the cyclic reads of the packed value and 633 ---- */
static int cyclic(Ctx* c) {
  MC_KV_AutCommand_typ* p = c->p;
  const MC_OBJ* o = sobj(p);
  MC_CYC_READ_REQ r;
  /* The request lives only for this call, so state and tickets are copied in here and back out
     after CyclicReadInit; the instance carries them from call to call. */
  memset(&r, 0, sizeof r);
  r.axisInput = p->Axis;
  r.axis = p->StoredAxis;
  r.state = p->State;
  r.cycTicket = p->CyclicTicket;
  r.listTicket = p->ListTicket;
  r.Enable = p->Enable;
  r.Busy = p->BusyInt;
  r.entry[0].ParID = bit_par(p->Slot, 27);
  r.entry[0].size = 4;
  r.entry[0].pImgPos = (int16_t*)(void*)&p->PackedOffset;
  r.entry[0].pArea = &p->PackedInfo;
  r.entry[1].ParID = parid(o, MC_SLOT_AUT_ACTUAL_CAM);
  r.entry[1].size = 2;
  r.entry[1].pImgPos = (int16_t*)(void*)&p->CamIndexOffset;
  r.entry[1].pArea = &p->CamIndexInfo;
  const uint16_t res = CyclicReadInit(&r, FB);
  p->CyclicTicket = r.cycTicket;
  p->ListTicket = r.listTicket;
  /* Stored before a possible fail() below, which needs the state to know whether the list lock,
     the cyclic-data lock or both are held. Values outside 6 to 8 are not taken over. */
  if (r.state >= 6 && r.state <= 8) p->State = r.state;
  switch (res) {
    case MC_CYC_DONE: p->ActiveInt = 1; p->State = 10; return CONT;
    case MC_CYC_ENABLE_LOW: p->State = 0; return CONT;
    case MC_CYC_ERROR:
    /* An abort during the set-up is reported as an error; ERR_INPUT fills in when no number came
       with it. */
    case MC_CYC_ABORTED: return fail(c, r.ErrorID ? r.ErrorID : ERR_INPUT);
    default: return END;
  }
}

/* ---- state 10: active ---- */
static void status_outputs(MC_KV_AutCommand_typ* p) {
  const MC_MOD* mod = sobj(p)->pMcMod;
  const uint32_t v = (uint32_t)mc_cyc_image_i32(mod, (int16_t)p->PackedOffset);
  const uint16_t cam = mc_cyc_image_u16(mod, (int16_t)p->CamIndexOffset);
  /* A packed value of 0x00020503 means status 3, actual state 5 and cam type 2: Running and
     InCompensation are set. */
  p->LastPacked = v;
  p->LastStatus = (uint8_t)v;
  p->LastCamType = (uint8_t)(v >> 16);
  if (p->LastStatus == 0) {
    clear_status(p);
    return;
  }
  p->ActualStateIndex = (uint8_t)(v >> 8);
  p->ActualCamIndex = cam;
  p->InCamInt = p->LastCamType == 0;
  p->InCompInt = p->LastCamType != 0;
  /* A status other than 0, 1 or 3 leaves both flags as they were. */
  if (p->LastStatus == 1) p->StandByInt = 1, p->RunningInt = 0;
  if (p->LastStatus == 3) p->StandByInt = 0, p->RunningInt = 1;
}

static int active(Ctx* c) {
  MC_KV_AutCommand_typ* p = c->p;
  MC_OBJ* o = sobj(p);
  p->BusyInt = 1;
  /* With any other automatFbId the image is not evaluated and the outputs keep their last values. */
  if (owner_ok(o->automatFbId)) status_outputs(p);
  if (!p->Enable) {
    p->ActiveInt = 0;
    clear_status(p);
    p->State = 20;
    return CONT;
  }
  if (p->TicketKept) {
    if (o->plcState == MC_CODE_ERRORSTOP) return fail(c, ERR_DRIVE);
    /* Another command on the axis replaces the active ticket or count, and this block then reports
       an abort. Checked only after a start or restart of its own was accepted. */
    if (o->activeTicket != p->KeptTicket || o->activeCount != p->KeptCount) return aborted(c);
  }
  const uint8_t* q = p->Pending;
  int cmd = q[I_START] || q[I_RESTART] || q[I_LOCK];
  for (unsigned k = 0; k < 4; ++k) cmd = cmd || q[I_SET1 + k] || q[I_RESET1 + k];
  if (cmd) p->State = 11;
  /* Comes after the test above so that Stop and End win: both need the halt first. A conflict such
     as Start with Stop is therefore met in halt(). */
  if (q[I_STOP] || q[I_END]) p->State = 20;
  return p->State == 10 ? END : CONT;
}

/* The conflicts of the pending commands: 1 when some conflict. */
static int conflicting(const MC_KV_AutCommand_typ* p) {
  /* Start with Stop is a conflict, and so is setting and resetting the same signal. Setting signal
     1 while resetting signal 2 is not, and the lock command conflicts with nothing. */
  const uint8_t* q = p->Pending;
  if (q[I_START] && (q[I_RESTART] || q[I_END] || q[I_STOP])) return 1;
  if (q[I_RESTART] && (q[I_END] || q[I_STOP])) return 1;
  if (q[I_STOP] && q[I_END]) return 1;
  for (unsigned k = 0; k < 4; ++k)
    if (q[I_SET1 + k] && q[I_RESET1 + k]) return 1;
  return 0;
}

static int admissible_start(uint16_t c) {
  static const uint16_t ok[] = {512, 1536, 1537, 1538, 1792, 1793, 1795, 2051, 2053};
  for (unsigned i = 0; i < sizeof ok / sizeof ok[0]; ++i)
    if (ok[i] == c) return 1;
  return 0;
}

/* ---- states 11 and 12: the command list ---- */
static int command(Ctx* c) {
  MC_KV_AutCommand_typ* p = c->p;
  if (!p->Enable) {
    p->State = 20;
    return CONT;
  }
  /* Checked before any lock is taken. Errors that go through to_halt() bring the slave to a halt
     first if the automat is running; those through fail() end the block directly. */
  if (conflicting(p)) return to_halt(p, ERR_MULTI);
  uint8_t* q = p->Pending;
  ORV10AXIS_typ* ax = p->StoredAxis;
  MC_OBJ* o = sobj(p);
  const uint16_t code = o->plcState;
  int signals = 0;
  for (unsigned k = 0; k < 4; ++k) signals = signals || q[I_SET1 + k] || q[I_RESET1 + k];
  if (q[I_START] && !admissible_start(code)) return fail(c, ERR_PLC);
  if (q[I_RESTART] && code != MC_CODE_STANDSTILL) return to_halt(p, ERR_PLC);
  if (signals && (code == 2049u || code == MC_CODE_SYNC_CAM || code == MC_CODE_SYNC_PENDING)) return fail(c, ERR_PLC);
  if ((q[I_START] || q[I_RESTART]) && !owner_ok(o->automatFbId)) return to_halt(p, ERR_NOT_INIT);
  /* Tests the value sampled on the rising edge, not the present input. */
  if (q[I_LOCK] && p->ParLockTaken > 2) return to_halt(p, ERR_INPUT);
  if (!McCoupleListOpen(ax, &p->ListTicket)) return END;
  uint16_t n = 0;
  const int start = q[I_START], restart = q[I_RESTART], end = q[I_END];
  if (start) {
    if (ResetPhaseAndOffsetShift(ax, &n) != 0) {
      McCoupleListDrop(ax, p->ListTicket);
      return END;
    }
    if (code == MC_CODE_CONT_TORQUE) {
      /* The halt deceleration applies only to the entries up to the next two for 1180 and 1181,
         which write the axis limits back. The order of these five entries matters. */
      enterNewParamValueToParList(ax, &n, &p->HaltDeceleration, o->listShadows + MC_SH_TORQUE_DEC_POS, 4, 1180);
      enterNewParamValueToParList(ax, &n, &p->HaltDeceleration, o->listShadows + MC_SH_TORQUE_DEC_NEG, 4, 1181);
      direct(ax, &n, 1380, 259, 2);
      const float dp = mc_f32(ax, NC_AX_LIMITS + 12u), dn = mc_f32(ax, NC_AX_LIMITS + 20u);
      enterNewParamValueToParListForce(ax, &n, &dp, o->listShadows + MC_SH_TORQUE_DEC_POS, 4, 1180, 1);
      enterNewParamValueToParListForce(ax, &n, &dn, o->listShadows + MC_SH_TORQUE_DEC_NEG, 4, 1181, 1);
    }
    direct(ax, &n, parid(o, MC_SLOT_AUT_COMMAND), 260, 2);
  }
  if (end) direct(ax, &n, parid(o, MC_SLOT_AUT_COMMAND), 261, 2);
  if (restart) direct(ax, &n, parid(o, MC_SLOT_AUT_COMMAND), 273, 2);
  /* Remembered until the outcome is known, as Pending is cleared at the hand-over. */
  p->LockSent = 0;
  if (q[I_LOCK]) {
    direct(ax, &n, parid(o, MC_SLOT_AUT_LOCK), p->ParLockTaken, 1);
    p->LockSent = 1;
  }
  p->SetMask = p->ResetMask = 0;
  /* Bit k stands for signal k + 1: Set 1 together with Set 3 gives the mask 5, sent as a single
     entry. */
  for (unsigned k = 0; k < 4; ++k) {
    if (q[I_SET1 + k]) p->SetMask |= (uint8_t)(1u << k);
    if (q[I_RESET1 + k]) p->ResetMask |= (uint8_t)(1u << k);
  }
  if (p->SetMask) direct(ax, &n, parid(o, MC_SLOT_AUT_SET_SIGNAL), p->SetMask, 1);
  if (p->ResetMask) direct(ax, &n, parid(o, MC_SLOT_AUT_RESET_SIGNAL), p->ResetMask, 1);
  const uint16_t mode = (start || restart || end) ? MC_LIST_MODE_MOVE : MC_LIST_MODE_PAR;
  const uint16_t r = McParListHandOver(ax, n, 0, mode, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, FB);
  if (r != 0) {
    McCoupleListDrop(ax, p->ListTicket);
    return END;
  }
  p->StartTaken = 0;
  /* Still under the object lock. The ticket is only drawn and kept here; it becomes the axis's
     active ticket in command_outcome() once the list is accepted. */
  if (start || restart) {
    o->plcStateNext = CODE_AUT;
    mc_set_cmd_fb(o, FB);
    p->KeptTicket = McDrawTicket(o, &p->KeptCount);
    p->StartTaken = 1;
  }
  unlockMcObj(ax);
  /* Cleared only after a successful hand-over. Edges that arrive during state 12 are latched anew
     and served from state 10. */
  memset(p->Pending, 0, sizeof p->Pending);
  p->State = 12;
  return END;
}

static int command_outcome(Ctx* c) {
  MC_KV_AutCommand_typ* p = c->p;
  ORV10AXIS_typ* ax = p->StoredAxis;
  const enum McListOutcome out = McCoupleListOutcome(ax);
  if (out == MC_LIST_PENDING) return END;
  /* The object lock comes before the release of the list lock. If it is busy, the list lock is
     still held and the same outcome is read again on the next call. */
  if (!lockMcObj(ax)) return END;
  unlockMcObjParArray(ax, p->ListTicket);
  MC_OBJ* o = sobj(p);
  int r = CONT;
  if (out == MC_LIST_ACCEPTED) {
    /* Set before a possible fail() below: the list lock is already back, and state 10 makes
       release_held give nothing back a second time. */
    p->State = 10;
    if (p->LockSent) p->ParLockDone = 1;
    if (p->StartTaken) {
      if (o->plcState == MC_CODE_ERRORSTOP) {
        r = fail(c, ERR_DRIVE);
      } else if (o->plcState != MC_CODE_STOPPING) {
        o->plcState = CODE_AUT;
        o->activeFbId = FB;
        o->activeTicket = p->KeptTicket;
        o->activeCount = p->KeptCount;
        p->TicketKept = 1;
      }
    }
  } else if (out == MC_LIST_REJECTED) {
    r = to_halt(p, ERR_DRIVE);
  } else {
    r = aborted(c);
  }
  p->StartTaken = 0;
  unlockMcObj(ax);
  return r;
}

/* ---- states 20 to 22: halt, end and standstill ---- */
static int halt(Ctx* c) {
  MC_KV_AutCommand_typ* p = c->p;
  ORV10AXIS_typ* ax = p->StoredAxis;
  MC_OBJ* o = sobj(p);
  const uint16_t code = o->plcState;
  uint8_t* q = p->Pending;
  /* Nothing to halt, so the reason for coming here decides, in this order: Enable low, a waiting
     error, an abort, Stop, End. Enable low comes first and leaves without reporting the waiting
     error. */
  if (code != CODE_AUT) {
    if (!p->Enable) {
      p->State = 0;
      p->BusyInt = p->ActiveInt = 0;
      return END;
    }
    if (p->PendingError) return fail(c, p->PendingError);
    if (p->AbortedInt) {
      p->State = 200;
      return CONT;
    }
    if (q[I_STOP]) return fail(c, ERR_PLC);
    if (q[I_END]) {
      /* Refuses the codes 2048 to 2303; 2049, for example, shifts to 8. */
      if ((code >> 8) == 8u) return fail(c, ERR_PLC);
      /* The end command still has to reach the drive, without a halt, so command() sends it. For
         other axes the request is simply dropped. */
      if (mc_real_axis(ax)) {
        p->State = 11;
        return CONT;
      }
      q[I_END] = 0;
      p->State = 10;
      return CONT;
    }
    p->State = 10;
    return CONT;
  }
  /* The conflict is only noted: the automat is running, so the halt goes out first and the error
     is reported at standstill. */
  if (conflicting(p) && !p->PendingError) p->PendingError = ERR_MULTI;
  if (!McCoupleListOpen(ax, &p->ListTicket)) return END;
  uint16_t n = 0;
  McCoupleHaltEntry(ax, &n, parid(o, MC_SLOT_HALT), p->HaltDeceleration);
  if (q[I_END] && mc_real_axis(ax)) direct(ax, &n, parid(o, MC_SLOT_AUT_COMMAND), 261, 2);
  const uint16_t r = McParListHandOver(ax, n, 0, MC_LIST_MODE_MOVE, MC_ENTRY_PLAIN, MC_ACTION_WRITE_VLX, FB);
  if (r != 0) {
    McCoupleListDrop(ax, p->ListTicket);
    return END;
  }
  unlockMcObj(ax);
  q[I_STOP] = q[I_END] = 0;
  /* Stops the ownership test in active(). KeptTicket and KeptCount themselves stay valid, and
     standstill() compares them. */
  p->TicketKept = 0;
  p->State = 21;
  return END;
}

/* A rejected halt is noted as an error, unless one is waiting already, and the block still goes on
   to wait for standstill. An abort ends it at once. */
static int halt_outcome(Ctx* c) {
  MC_KV_AutCommand_typ* p = c->p;
  const enum McListOutcome out = McCoupleListOutcome(p->StoredAxis);
  if (out == MC_LIST_PENDING) return END;
  unlockMcObjParArray(p->StoredAxis, p->ListTicket);
  if (out == MC_LIST_ABORTED) return aborted(c);
  if (out == MC_LIST_REJECTED && !p->PendingError) p->PendingError = ERR_DRIVE;
  p->State = 22;
  return CONT;
}

/* Waits until the drive command reads zero, unless another block has taken the axis. Taken means a
   different ticket or count and an active block other than this one. */
static int standstill(Ctx* c) {
  MC_KV_AutCommand_typ* p = c->p;
  ORV10AXIS_typ* ax = p->StoredAxis;
  MC_OBJ* o = sobj(p);
  const int moving = mc_live_u16(ax, NC_AX_DRIVE_CMD) != 0;
  const int taken = (o->activeTicket != p->KeptTicket || o->activeCount != p->KeptCount) && o->activeFbId != FB;
  if (moving && !taken) return END;
  if (!lockMcObj(ax)) return END;
  /* Only an axis that is still this block's goes to standstill; otherwise the state set by the new
     owner would be overwritten. */
  if (o->plcState == CODE_AUT && !taken) {
    o->plcState = MC_CODE_STANDSTILL;
    o->activeFbId = 0;
  }
  unlockMcObj(ax);
  if (!p->Enable) {
    p->State = 0;
    p->BusyInt = p->ActiveInt = 0;
    return END;
  }
  if (p->PendingError) return fail(c, p->PendingError);
  if (moving && taken) return aborted(c);
  p->State = p->AbortedInt ? 200 : 10;
  return CONT;
}

void MC_KV_AutCommand(MC_KV_AutCommand_typ* p) {
  if (!p) return;
  /* A disabled block returns early only once its outputs are clear too, so the call after Enable
     falls still gets to reset them. */
  if (!p->Enable && !p->Busy && !p->CommandAborted && !p->Error && p->State == 0) return;
  Ctx c = {p, 0};
  if (!p->AbortedInt && p->StoredAxis && p->State != 0) {
    const uint8_t before = p->State;
    checkNWStatus(p->StoredAxis, NULL, &p->BusyInt, &p->ErrorInt, &p->ErrorNumber, &p->State, &p->BusyInt);
    if (before != p->State) {
      c.event = MC_EVENT_ERROR;
      /* State has already been replaced by the check, so the locks are chosen by the state before
         it. */
      release_held(p, before);  /* what the state it ended held given back, once */
    }
  }
  /* The halt that follows goes to the stored axis, not to the newly connected one. */
  if (p->ActiveInt && p->Axis != p->StoredAxis && p->State != MC_STATE_ERROR && !p->PendingError) {
    p->PendingError = ERR_CHANGED;
    p->State = 20;
  }
  const uint8_t* in = inputs(p);
  for (unsigned k = 0; k < I_COUNT; ++k)
    if (in[k] && !p->Memory[k]) {
      p->Pending[k] = 1;
      /* Sampled with the edge, so a later change of ParLock does not alter the command under way. */
      if (k == I_LOCK) p->ParLockTaken = p->ParLock;
    }
  /* Bounds the chain of CONT steps, so a cycle between states cannot hold up the task; the next
     call goes on from the state reached. */
  for (int guard = 0; guard < 32; ++guard) {
    int r;
    switch (p->State) {
      case 0: r = idle(&c); break;
      case 1: r = instance(&c); break;
      case 2: r = instance_outcome(&c); break;
      case 6:
      case 7:
      case 8: r = cyclic(&c); break;
      case 10: r = active(&c); break;
      case 11: r = command(&c); break;
      case 12: r = command_outcome(&c); break;
      case 20: r = halt(&c); break;
      case 21: r = halt_outcome(&c); break;
      case 22: r = standstill(&c); break;
      case 200:
        p->BusyInt = p->ErrorInt = p->ActiveInt = 0;
        p->ErrorNumber = 0;
        clear_status(p);
        p->TicketKept = 0;
        if (!p->Enable) {
          p->AbortedInt = 0;
          p->State = 0;
        }
        r = END;
        break;
      /* Takes the error state and any unlisted value. The error stays until Enable falls, which
         clears it and leads back to state 0. */
      default:
        p->BusyInt = p->ActiveInt = 0;
        if (!p->Enable) {
          p->ErrorInt = p->AbortedInt = 0;
          p->ErrorNumber = p->PendingError = 0;
          p->State = 0;
        }
        r = END;
        break;
    }
    if (r == END) break;
  }
  if (!p->SetParLock) p->ParLockDone = 0;
  /* While the block is neither active nor aborted, only falling inputs are recorded. A command
     input raised together with Enable therefore still counts as an edge once the block becomes
     active. */
  for (unsigned k = 0; k < I_COUNT; ++k) {
    if (p->ActiveInt || p->AbortedInt) p->Memory[k] = in[k];
    else if (!in[k]) p->Memory[k] = 0;
  }
  if (c.event) {
    uint16_t e = 0;
    ORV10AXIS_typ* ax = (p->StoredAxis && axisValid(p->StoredAxis, NULL, &e)) ? p->StoredAxis : NULL;
    /* An abort is traced with the id of the block now active on the axis, or with the error number
       when the axis is no longer valid. */
    const uint16_t info = c.event == MC_EVENT_ABORTED && ax ? mc_obj_of(ax)->activeFbId : p->ErrorNumber;
    writeNetTraceInfo((uint32_t)FB << 16 | c.event, ax, info);
  }
  if (p->ErrorInt) {
    p->Active = p->Busy = p->CommandAborted = p->Running = p->StandBy = p->ParLockDone = 0;
    p->InCam = p->InCompensation = 0;
    p->ActualStateIndex = 0;
    p->ActualCamIndex = 0;
    p->Error = 1;
    p->ErrorID = p->ErrorNumber;
    return;
  }
  /* ActualStateIndex, ActualCamIndex and ParLockDone are missing here because the steps write
     these outputs directly. */
  p->Error = 0;
  p->ErrorID = 0;
  p->Active = p->ActiveInt;
  p->Busy = p->BusyInt;
  p->CommandAborted = p->AbortedInt;
  p->Running = p->RunningInt;
  p->StandBy = p->StandByInt;
  p->InCam = p->InCamInt;
  p->InCompensation = p->InCompInt;
}

/* The drive setups: MC_KV_SetupController, MC_KV_SetupInductionMotor,
 * MC_KV_SetupSynchronMotor, MC_KV_SetupMotorPhasing, MC_KV_SetupIsqRipple and
 * MC_KV_SetupFromParTabObj have the drive run its identification and tuning procedures.
 * Each block hands its instance to one engine (SetupFun) as a common record; the engine
 * writes the setup's parameters into the setup record of the axis structure and gives the
 * NC manager the command (start, stop, save, continue); the NC manager runs the setup in
 * the drive and reports through the record's flags. The axis's setup semaphore is held
 * from the start until the setup or its save has ended, so that no parameter list is
 * handed over on the axis meanwhile. */
#include "orv10/mc/mc_drive.h"
#include "mc_axis_state.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_drive_fields.h"
#include "mc_locks.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include <string.h>

/* Six short entry functions wrap their instance's fields in a SetupRec and call SetupFun, which
   holds the state machine. Start and save pass state 1, where the parameters are written and the
   command is issued, and then wait in 3 or 4; stop uses 2 and 5, continue 6 and 7. Progress is
   read from the axis's setup record, and the table kinds tells where each setup's flags lie in it.
   The outputs are written in one place, at the end of SetupFun. */
#define CMD_START    260u
#define CMD_STOP     261u
#define CMD_SAVE     341u
#define CMD_CONTINUE 282u
#define SUBJECT_MODULE 16384u
#define NC_REFUSED_SETUP_STATE 10737u
#define HOMING_SUB1 769u
/* The setup record of the axis structure. */
#define AX_SU_ACTIVE  804u
#define AX_SU_SECOND  805u
#define AX_SU_KIND    806u   /* u16 */
#define AX_SU_IDENT   808u   /* u32 */
#define AX_SU_SAVE_DONE  812u
#define AX_SU_SAVE_ERROR 813u
#define AX_SU_NAME    816u
#define AX_SU_NAME_SIZE 12u

enum { ST_IDLE = 0, ST_ISSUE = 1, ST_STOP = 2, ST_RUN = 3, ST_SAVE = 4, ST_STOPPING = 5, ST_CONT = 6,
       ST_CONT_RUN = 7, ST_DONE = 200 };

/* subject is what the command is addressed to, and kind is the value AX_SU_KIND shows while this
   setup runs. done, error and quality are byte offsets into the axis structure. */
typedef struct SetupKind {
  uint16_t fb, subject, kind, done, error, quality;  /* quality 0: none */
} SetupKind;

/* For the first five entries subject is 16384 plus kind: 16489 is 16384 + 105, and 16528 is 16384
   + 144. */
static const SetupKind kinds[] = {
    {mcFB_KV_SETUP_CONTROLLER, 16489, 105, 1018, 1019, 0},
    {mcFB_KV_SETUP_INDUCTION_MOTOR, 16525, 141, 830, 831, 832},
    {mcFB_KV_SETUP_SYNCHRON_MOTOR, 16526, 142, 918, 919, 920},
    {mcFB_KV_SETUP_MOTOR_PHASING, 16527, 143, 994, 995, 0},
    {mcFB_KV_SETUP_ISQ_RIPPLE, 16528, 144, 1074, 1075, 1076},
    {mcFB_KV_SETUP_FROM_PAR_TAB_OBJ, SUBJECT_MODULE, 1, AX_SU_SAVE_DONE, AX_SU_SAVE_ERROR, 0},
};
/* The phasing's results in the record: commutation offset, pole pairs (a byte). */
#define AX_PH_OFFSET 996u
#define AX_PH_POLES  1000u

/* The common record: the instance's fields by address. */
typedef struct SetupRec {
  /* parameterIn is the block's input and may change at any call; parameter is the instance's
     latched copy, which the states after the start use. commandIn and execute are values of this
     call, while the pointers let SetupFun keep its state in the instance. */
  ORV10AXIS_typ* axis;
  uint16_t commandIn;
  const void* parameterIn;
  void* parameter;
  unsigned parSize;
  uint16_t* errorId;
  float* quality;
  uint32_t* moduleIdent;
  uint32_t *polePairs, *commutationOffset;  /* FB 97 only */
  ORV10AXIS_typ** lastAxis;
  uint8_t* executeLatch;
  uint16_t* command;
  uint8_t *done, *busy, *aborted, *error;
  uint16_t* internalError;
  uint32_t* result;
  uint8_t *semaTicket, *state;
  uint8_t execute;
  uint8_t *Done, *Busy, *CommandAborted, *Error;
} SetupRec;

/* An unknown fb gets the controller's entry, so a new block needs its own line in the table. */
static const SetupKind* kind_of(uint16_t fb) {
  for (unsigned i = 0; i < sizeof kinds / sizeof kinds[0]; ++i)
    if (kinds[i].fb == fb) return &kinds[i];
  return &kinds[0];
}

static uint8_t* axb(ORV10AXIS_typ* ax) { return (uint8_t*)ax; }
static uint8_t rec_u8(ORV10AXIS_typ* ax, unsigned ofs) { return orv_atomic_acquire_u8(axb(ax) + ofs); }
static uint16_t running_kind(ORV10AXIS_typ* ax) { return mc_live_u16(ax, AX_SU_KIND); }
/* Looks at the input, because state 0 asks before the parameters are latched. Modes 36 to 38 may
   start on an axis that is not Disabled and run without the Homing state. */
static int fixed_mode(uint16_t fb, const SetupRec* r) {
  if (fb != mcFB_KV_SETUP_CONTROLLER) return 0;
  const uint16_t m = ((const MC_SETUP_CONTROLLER_PAR_typ*)r->parameterIn)->Mode;
  return m >= 36u && m <= 38u;
}
/* The same test on the latched copy, for the states after the start, when the input may already
   hold another mode. */
static int latched_fixed_mode(uint16_t fb, const SetupRec* r) {
  return fb == mcFB_KV_SETUP_CONTROLLER && ((const MC_SETUP_CONTROLLER_PAR_typ*)r->parameter)->Mode >= 36u &&
         ((const MC_SETUP_CONTROLLER_PAR_typ*)r->parameter)->Mode <= 38u;
}

static void put(ORV10AXIS_typ* ax, unsigned ofs, const void* src, unsigned n) { memcpy(axb(ax) + ofs, src, n); }

/* The latched parameters into the axis's setup record (under the record lock). */
static void write_parameters(ORV10AXIS_typ* ax, uint16_t fb, const void* par) {
  /* The name is the first member of each parameter structure, so one pointer serves as both. */
  const char* name = (const char*)par;
  char field[AX_SU_NAME_SIZE] = {0};
  /* The field starts out zeroed, so a shorter name is padded: three characters are followed by
     nine zero bytes. */
  for (unsigned i = 0; i < MC_DRV_NAME_MAX && name[i]; ++i) field[i] = name[i];
  put(ax, AX_SU_NAME, field, AX_SU_NAME_SIZE);
  switch (fb) {
    case mcFB_KV_SETUP_CONTROLLER: {
      const MC_SETUP_CONTROLLER_PAR_typ* p = par;
      put(ax, 1020, &p->Mode, 2);
      put(ax, 1022, &p->OptionBit0, 1);
      put(ax, 1023, &p->OptionBit1, 1);
      put(ax, 1024, &p->MaxCurrentPercent, 4);
      put(ax, 1028, &p->MaxSpeedPercent, 4);
      /* check_reals has already made sure that the value fits, since the cast is undefined beyond
         the 32-bit range. 12.9 becomes 12. */
      const int32_t distance = (int32_t)p->MaxDistance;  /* truncated toward zero */
      put(ax, 1032, &distance, 4);
      /* Copies from one member across its neighbours, so the order of the structure's members is
         part of the record's layout. The five words end at 1036 + 20 = 1056, where SignalType
         follows. */
      put(ax, 1036, &p->MaxLagError, 20);  /* lag error to acceleration, five words */
      put(ax, 1056, &p->SignalType, 2);
      put(ax, 1060, &p->SignalStartFrequency, 12);
      break;
    }
    case mcFB_KV_SETUP_INDUCTION_MOTOR: {
      const MC_SETUP_INDUCTION_PAR_typ* p = par;
      put(ax, 836, &p->Mode, 2);
      /* The block copy ends at 840 + 24 = 864, just where PolePairs goes. */
      put(ax, 840, &p->RatedVoltage, 24);  /* the six rated values */
      put(ax, 864, &p->PolePairs, 1);
      put(ax, 865, &p->Phase, 1);
      /* Ends at 868 + 48 = 916, short of the synchronous motor's done flag at 918. */
      put(ax, 868, &p->VoltageConstant, 48);  /* the twelve optional values */
      break;
    }
    case mcFB_KV_SETUP_SYNCHRON_MOTOR: {
      const MC_SETUP_SYNCHRON_PAR_typ* p = par;
      put(ax, 924, &p->Mode, 2);
      put(ax, 926, &p->PolePairs, 1);
      /* Ends at 928 + 16 = 944. The two peak values after it are copied singly, torque before
         current. */
      put(ax, 928, &p->RatedVoltage, 16);  /* voltage, current, speed, torque */
      put(ax, 944, &p->PeakTorque, 4);
      put(ax, 948, &p->PeakCurrent, 4);
      put(ax, 952, &p->TrippingTime, 4);
      put(ax, 956, &p->Phase, 1);
      /* Ends at 960 + 32 = 992, short of the phasing's done flag at 994. */
      put(ax, 960, &p->VoltageConstant, 32);  /* the eight optional values */
      break;
    }
    case mcFB_KV_SETUP_MOTOR_PHASING: {
      const MC_SETUP_PHASING_PAR_typ* p = par;
      put(ax, 1004, &p->Mode, 2);
      put(ax, 1008, &p->PhasingCurrent, 4);
      put(ax, 1012, &p->PhasingTime, 4);
      break;
    }
    case mcFB_KV_SETUP_ISQ_RIPPLE: {
      const MC_SETUP_ISQ_RIPPLE_PAR_typ* p = par;
      put(ax, 1080, &p->Mode, 2);
      put(ax, 1083, &p->ReferenceSystem, 1);
      put(ax, 1084, &p->PositionOffset, 4);
      put(ax, 1088, &p->Speed, 4);
      break;
    }
    /* A parameter module needs nothing but the name written above. */
    default: break;
  }
}

/* The REAL parameters that a start or a save latches: each finite, the distance one that
 * fits the 32-bit integer it is truncated into (0 or 29217). */
static uint16_t check_reals(const void* par, uint16_t fb) {
  switch (fb) {
    case mcFB_KV_SETUP_CONTROLLER: {
      const MC_SETUP_CONTROLLER_PAR_typ* p = par;
      int32_t distance;
      /* A non-zero return means that the distance does not fit. The converted value is not kept;
         write_parameters truncates again. */
      if (McRealFitsI32(p->MaxDistance, &distance)) return mcERR_SCALED_VALUE;
      /* The first argument is the number of values that follow and must change with the list. */
      return McRealsFinite(10, (double)p->MaxCurrentPercent, (double)p->MaxSpeedPercent, (double)p->MaxLagError,
                           (double)p->ProportionalAmplificationPercent, (double)p->SignalOrder,
                           (double)p->MaxProportionalAmplification, (double)p->Acceleration,
                           (double)p->SignalStartFrequency, (double)p->SignalStopFrequency, (double)p->SignalTime);
    }
    case mcFB_KV_SETUP_INDUCTION_MOTOR: {
      const MC_SETUP_INDUCTION_PAR_typ* p = par;
      /* 18 is the six rated values plus the twelve optional ones that write_parameters copies. */
      return McRealsFinite(18, (double)p->RatedVoltage, (double)p->RatedCurrent, (double)p->RatedSpeed,
                           (double)p->RatedFrequency, (double)p->PowerFactor, (double)p->TrippingTime,
                           (double)p->VoltageConstant, (double)p->MaxSpeed, (double)p->StallTorque,
                           (double)p->RatedTorque, (double)p->PeakTorque, (double)p->TorqueConstant,
                           (double)p->StallCurrent, (double)p->PeakCurrent, (double)p->MagnetizingCurrent,
                           (double)p->LineCrossSection, (double)p->InverterAmplification, (double)p->InverterExponent);
    }
    case mcFB_KV_SETUP_SYNCHRON_MOTOR: {
      const MC_SETUP_SYNCHRON_PAR_typ* p = par;
      /* 15 is the four rated values, two peak values and the tripping time plus the eight optional
         values. */
      return McRealsFinite(15, (double)p->RatedVoltage, (double)p->RatedCurrent, (double)p->RatedSpeed,
                           (double)p->RatedTorque, (double)p->PeakCurrent, (double)p->PeakTorque,
                           (double)p->TrippingTime, (double)p->VoltageConstant, (double)p->MaxSpeed,
                           (double)p->StallTorque, (double)p->TorqueConstant, (double)p->StallCurrent,
                           (double)p->LineCrossSection, (double)p->InverterAmplification, (double)p->InverterExponent);
    }
    case mcFB_KV_SETUP_MOTOR_PHASING: {
      const MC_SETUP_PHASING_PAR_typ* p = par;
      return McRealsFinite(2, (double)p->PhasingCurrent, (double)p->PhasingTime);
    }
    case mcFB_KV_SETUP_ISQ_RIPPLE: {
      const MC_SETUP_ISQ_RIPPLE_PAR_typ* p = par;
      return McRealsFinite(2, (double)p->PositionOffset, (double)p->Speed);
    }
    default: return 0;
  }
}

/* State 0's checks of Command and Parameter: 0 or the refusal. */
static uint16_t check_inputs(const SetupRec* r, uint16_t fb) {
  const uint16_t c = r->commandIn;
  if (c != CMD_START && c != CMD_STOP && c != CMD_SAVE && c != CMD_CONTINUE) return mcERR_SCALED_VALUE;
  /* The controller setup is the only one that can be continued. */
  if (c == CMD_CONTINUE && fb != mcFB_KV_SETUP_CONTROLLER) return mcERR_SCALED_VALUE;
  if (fb == mcFB_KV_SETUP_CONTROLLER) {
    const MC_SETUP_CONTROLLER_PAR_typ* p = r->parameterIn;
    if (p->OptionBit0 > 1u || p->OptionBit1 > 1u) return mcERR_SCALED_VALUE;
  }
  /* Stop and continue send no parameters, so a bad number or name does not keep a running setup
     from being stopped. */
  if (c == CMD_START || c == CMD_SAVE) {
    const uint16_t e = check_reals(r->parameterIn, fb);
    if (e) return e;
  }
  if (c == CMD_START || c == CMD_SAVE) {
    /* the name goes into a 12-byte field: refused when longer than 11 characters; a
     * parameter module and a save need one */
    const char* name = (const char*)r->parameterIn;
    const unsigned field = fb == mcFB_KV_SETUP_FROM_PAR_TAB_OBJ ? 14u : 72u;
    const uint16_t e = mc_drv_name_check(name, field);
    /* A name that is too long is refused for every setup; the other results of the check matter
       only where a name is required. */
    if (e == mcERR_SCALED_VALUE) return e;
    if (e && (c == CMD_SAVE || fb == mcFB_KV_SETUP_FROM_PAR_TAB_OBJ)) return e;
  }
  return 0;
}

static void su_fail(SetupRec* r, uint16_t number, uint16_t* ev) {
  *r->busy = 0;
  *r->state = McEnterError(r->internalError, ev, number);
}
static void su_done(SetupRec* r) {
  *r->done = 1;
  *r->busy = 0;
  *r->state = ST_DONE;
}
static void su_aborted(SetupRec* r, uint16_t* ev) {
  *r->aborted = 1;
  *r->busy = 0;
  *r->state = ST_DONE;
  *ev = MC_EVENT_ABORTED;
}
/* The axis given back by a run that ended: out of the setup's Homing state, no owner. */
static void give_back(MC_OBJ* o) {
  /* An axis that has left the Homing state meanwhile, for example into ErrorStop, keeps its state
     and its active block. */
  if (o->plcState != HOMING_SUB1) return;
  o->plcState = mcAXIS_DISABLED;
  o->activeFbId = 0;
}
/* Uses the axis and the ticket of the start, not the Axis input, which may have changed. */
static void release(SetupRec* r) { UnlockSemaphore(&mc_obj_of(*r->lastAxis)->setupSema, *r->semaTicket); }
/* The quality is fetched as raw 32 bits and copied into the REAL output at the end of SetupFun. */
static void take_results(SetupRec* r, ORV10AXIS_typ* ax, const SetupKind* k) {
  if (k->quality) r->result[0] = mc_u32(ax, k->quality);
  if (k->fb == mcFB_KV_SETUP_MOTOR_PHASING) {
    r->result[1] = mc_u32(ax, AX_PH_OFFSET);
    r->result[2] = mc_u8(ax, AX_PH_POLES);
  }
}


static void SetupFun(SetupRec* r, uint16_t fb) {
  const SetupKind* k = kind_of(fb);
  uint16_t ev = 0;
  ORV10AXIS_typ* ax = r->axis;
  /* a new rising edge of Execute since the last call; consumed by the start in state 0 */
  int edge = r->execute && !*r->executeLatch;
  /* until a step leaves the state unchanged; an int so that the error state 255 runs too */
  for (int before = -1; before != *r->state;) {
    before = *r->state;
    switch (*r->state) {
      case ST_IDLE: {
        /* Execute alone starts here, without an edge: ST_DONE and the error state are left only
           when Execute falls or rises anew, so a held Execute does not repeat the command. */
        if (!r->execute) {
          *r->busy = 0;
          break;
        }
        /* The edge is used up. Left set, it would make ST_ISSUE go back to this state in the same
           call, and the loop would not end. */
        edge = 0;
        *r->done = *r->aborted = *r->error = 0;
        *r->internalError = 0;
        r->result[0] = r->result[1] = r->result[2] = 0;
        if (r->moduleIdent) *r->moduleIdent = 0;
        uint16_t e = axisTake(ax, r->lastAxis);
        if (e == 0) e = check_inputs(r, fb);
        if (e) {
          su_fail(r, e, &ev);
          break;
        }
        *r->command = r->commandIn;
        *r->busy = 1;
        /* Stop and continue skip the latching below, so the parameters of the earlier start stay
           in the instance. */
        if (*r->command == CMD_STOP) {
          *r->state = ST_STOP;
          break;
        }
        if (*r->command == CMD_CONTINUE) {
          *r->state = ST_CONT;
          break;
        }
        /* A save is allowed in other PLC states as well. */
        if (*r->command == CMD_START && mc_obj_of(ax)->plcState != mcAXIS_DISABLED && !fixed_mode(fb, r)) {
          su_fail(r, mcERR_PLC_STATE, &ev);
          break;
        }
        /* From here on the setup works with this copy, taken in the same call as the checks. */
        memcpy(r->parameter, r->parameterIn, r->parSize);
        *r->state = ST_ISSUE;
        break;
      }
      case ST_ISSUE: {
        /* A new edge before the command is out goes back to state 0, which reads and checks the
           inputs afresh. */
        if (edge) {
          *r->state = ST_IDLE;
          break;
        }
        const uint16_t init = initDone(ax);
        if (init == 0) break;
        if (init != 1) {
          su_fail(r, init, &ev);
          break;
        }
        MC_OBJ* o = mc_obj_of(ax);
        /* A busy semaphore leaves the state as it is. Where a later step fails, the semaphore is
           given back, so nothing stays held until the retry on the next call. */
        if (!LockSemaphore(&o->setupSema, r->semaTicket)) break;
        if (!lockMcObj(ax)) {
          release(r);
          break;
        }
        /* The parameters must be in the record before the command is given, because the setup
           works from them. */
        write_parameters(ax, fb, r->parameter);
        if (McNcaction(ax, k->subject, *r->command, fb) != 0) {
          release(r);
        } else if (*r->command == CMD_START) {
          *r->state = ST_RUN;
          /* A start in modes 36 to 38 leaves the PLC state and the command's block alone. */
          if (!latched_fixed_mode(fb, r)) {
            o->plcStateNext = HOMING_SUB1;
            mc_set_cmd_fb(o, fb);
          }
        } else {
          *r->state = ST_SAVE;
        }
        unlockMcObj(ax);
        break;
      }
      case ST_RUN: {
        if (!lockMcObj(ax)) break;
        MC_OBJ* o = mc_obj_of(ax);
        /* Only a stop interrupts a run; an edge with another command is ignored here. State 0 runs
           next in the same call and leads on to ST_STOP. */
        if (edge && r->commandIn == CMD_STOP) {
          release(r);
          *r->state = ST_IDLE;
          unlockMcObj(ax);
          break;
        }
        /* The kind sorts the cases: this setup's own kind means that it still runs, 261 means
           stopped, and 0 means ended, with the flags telling how. Another kind with the record
           still active changes nothing. */
        const uint16_t running = running_kind(ax);
        /* The error flag ends a run with 29299 for every kind (not only for the
         * controller and ripple setups): a run the drive failed is no abort from outside.
         * Each way out gives the axis back (Homing 769 -> Disabled, no active block). */
        const uint8_t done = rec_u8(ax, k->done), failed = rec_u8(ax, k->error);
        if (running == k->kind) {
          if (latched_fixed_mode(fb, r)) {
            /* In modes 36 to 38 the block reports Done while the setup itself is still running. */
            if (rec_u8(ax, AX_SU_SECOND) == 1) {
              release(r);
              su_done(r);
            }
          } else if (o->plcState != mcAXIS_ERRORSTOP && o->plcState != mcAXIS_STOPPING) {
            /* Set again on each call while the setup runs, but never over ErrorStop or Stopping. */
            o->plcState = HOMING_SUB1;
            o->activeFbId = fb;
          }
        } else if (running == CMD_STOP ||
                   (!rec_u8(ax, AX_SU_ACTIVE) && !done && !failed)) {
          release(r);
          give_back(o);
          su_aborted(r, &ev);
        } else if (running == 0) {
          if (done == 1) {
            /* Read while the semaphore is still held, before another setup can use the record. */
            take_results(r, ax, k);
            release(r);
            su_done(r);
          } else if (failed == 1) {
            release(r);
            su_fail(r, mcERR_SETUP_FAILED, &ev);
          }
          if (!latched_fixed_mode(fb, r)) {
            give_back(o);
            o->plcState = mcAXIS_DISABLED;
          }
        }
        unlockMcObj(ax);
        break;
      }
      case ST_SAVE:
        /* The save's flags count only when no setup kind is running any more. With neither flag
           set the state waits on. */
        if (running_kind(ax) != 0) break;
        if (rec_u8(ax, AX_SU_SAVE_DONE) == 1) {
          /* Fetched before the semaphore is given back, for the same reason as the results of a
             run. */
          if (r->moduleIdent) *r->moduleIdent = mc_u32(ax, AX_SU_IDENT);
          release(r);
          su_done(r);
        } else if (rec_u8(ax, AX_SU_SAVE_ERROR) == 1) {
          release(r);
          su_fail(r, mcERR_SETUP_FAILED, &ev);
        }
        break;
      case ST_STOP: {
        MC_OBJ* o = mc_obj_of(ax);
        /* With nothing running no command is sent, and the stop ends through ST_STOPPING all the
           same. */
        if (rec_u8(ax, AX_SU_ACTIVE) || running_kind(ax) != 0) {
          if (!lockMcObj(ax)) break;
          /* Addressed to the module subject, so one command serves for each kind of setup. A
             refusal leaves the state unchanged and is tried again on the next call. */
          const uint16_t refused = McNcaction(ax, SUBJECT_MODULE, CMD_STOP, fb);
          unlockMcObj(ax);
          if (refused) break;
        }
        *r->state = ST_STOPPING;
        /* Requested only from the setup's own Homing state, so that other PLC states are not
           overwritten. */
        if (o->plcState == HOMING_SUB1) o->plcStateNext = mcAXIS_DISABLED;
        break;
      }
      case ST_STOPPING: {
        if (!lockMcObj(ax)) break;
        MC_OBJ* o = mc_obj_of(ax);
        /* Waits until the record is inactive and the kind is 0; only then does the error flag
           decide the result. */
        if (rec_u8(ax, AX_SU_ACTIVE) || running_kind(ax) != 0) {
          unlockMcObj(ax);
          break;
        }
        if (rec_u8(ax, k->error) == 1) {
          su_fail(r, mcERR_SETUP_FAILED, &ev);
        } else {
          su_done(r);
          give_back(o);
        }
        unlockMcObj(ax);
        break;
      }
      case ST_CONT: {
        if (!lockMcObj(ax)) break;
        const uint16_t refused = McNcaction(ax, k->subject, CMD_CONTINUE, fb);
        unlockMcObj(ax);
        /* Only the refusal for a wrong setup state is final. After any other the command is tried
           again on the next call. */
        if (refused == 0) *r->state = ST_CONT_RUN;
        else if (refused == NC_REFUSED_SETUP_STATE) su_fail(r, mcERR_SCALED_VALUE, &ev);
        break;
      }
      case ST_CONT_RUN:
        /* Once the record is inactive, neither flag being set means that the setup was ended from
           outside, which is reported as aborted. */
        if (rec_u8(ax, AX_SU_ACTIVE)) break;
        if (rec_u8(ax, k->done) == 1) su_done(r);
        else if (rec_u8(ax, k->error) == 1) su_fail(r, mcERR_SETUP_FAILED, &ev);
        else su_aborted(r, &ev);
        break;
      case ST_DONE:
      case MC_STATE_ERROR:
        *r->busy = 0;
        /* The outputs stay while Execute is held. When it falls they are cleared in this call; on
           a new edge state 0 runs next and starts the new command. */
        if (!r->execute || edge) {
          if (*r->state == MC_STATE_ERROR) *r->internalError = 0;
          *r->state = ST_IDLE;
          *r->done = *r->aborted = *r->error = 0;
        }
        break;
      default:
        *r->state = ST_IDLE;
        break;
    }
  }
  if (ev) writeNetTraceInfo(((uint32_t)fb << 16) | ev, *r->lastAxis, *r->internalError);
  *r->executeLatch = r->execute;
  /* An error hides the other status outputs, whatever the latches hold. */
  const int failed = *r->internalError != 0;
  *r->Error = failed ? 1u : 0u;
  *r->Done = failed ? 0u : *r->done;
  *r->Busy = failed ? 0u : *r->busy;
  *r->CommandAborted = failed ? 0u : *r->aborted;
  *r->errorId = *r->internalError;
  /* Results appear only together with Done and fall back to zero with it. */
  const int show = !failed && *r->done;
  /* Copies the bits as they are, since result holds them as an integer; zero bits read as 0.0. */
  if (r->quality) memcpy(r->quality, show ? &r->result[0] : &(uint32_t){0}, 4);
  if (r->commutationOffset) *r->commutationOffset = show ? r->result[1] : 0u;
  if (r->polePairs) *r->polePairs = show ? r->result[2] : 0u;
  if (r->moduleIdent && !show) *r->moduleIdent = 0;
}

/* The initialiser goes by position, so its order must match the members of SetupRec, with the pole
   pairs before the offset. The record lives for one call; what must last is in the instance. */
#define SETUP_REC(b, par_in, quality_ptr, poles, offset)                                                        \
  {(b)->Axis, (b)->Command, (par_in), &(b)->parameter, sizeof((b)->parameter), &(b)->ErrorID, (quality_ptr),   \
   &(b)->ModuleIdent, (poles), (offset), &(b)->lastAxis, &(b)->executeLatch, &(b)->command, &(b)->done,          \
   &(b)->busy, &(b)->aborted, &(b)->error, &(b)->internalError, (b)->result, &(b)->semaTicket, &(b)->state,       \
   (b)->Execute, &(b)->Done, &(b)->Busy, &(b)->CommandAborted, &(b)->Error}
/* Busy keeps the block running after Execute has fallen, so a setup that was started is followed
   to its end. */
#define IDLE(b) (!(b)->Execute && !(b)->Done && !(b)->Busy && !(b)->CommandAborted && !(b)->Error)

void MC_KV_SetupController(MC_KV_SetupController_typ* b) {
  if (IDLE(b)) return;
  SetupRec r = SETUP_REC(b, &b->Parameter, NULL, NULL, NULL);
  SetupFun(&r, mcFB_KV_SETUP_CONTROLLER);
  /* The table has no quality offset for this setup, so the output is held at zero here. */
  b->Quality = 0.0f;
}

void MC_KV_SetupInductionMotor(MC_KV_SetupInductionMotor_typ* b) {
  if (IDLE(b)) return;
  SetupRec r = SETUP_REC(b, &b->Parameter, &b->Quality, NULL, NULL);
  SetupFun(&r, mcFB_KV_SETUP_INDUCTION_MOTOR);
}

void MC_KV_SetupSynchronMotor(MC_KV_SetupSynchronMotor_typ* b) {
  if (IDLE(b)) return;
  SetupRec r = SETUP_REC(b, &b->Parameter, &b->Quality, NULL, NULL);
  SetupFun(&r, mcFB_KV_SETUP_SYNCHRON_MOTOR);
}

void MC_KV_SetupMotorPhasing(MC_KV_SetupMotorPhasing_typ* b) {
  if (IDLE(b)) return;
  /* The only block that passes the last two pointers; for the others they are NULL and SetupFun
     skips these outputs. */
  SetupRec r = SETUP_REC(b, &b->Parameter, NULL, &b->PolePairs, &b->CommutationOffset);
  SetupFun(&r, mcFB_KV_SETUP_MOTOR_PHASING);
  b->Quality = 0.0f;
}

void MC_KV_SetupIsqRipple(MC_KV_SetupIsqRipple_typ* b) {
  if (IDLE(b)) return;
  SetupRec r = SETUP_REC(b, &b->Parameter, &b->Quality, NULL, NULL);
  SetupFun(&r, mcFB_KV_SETUP_ISQ_RIPPLE);
}

void MC_KV_SetupFromParTabObj(MC_KV_SetupFromParTabObj_typ* b) {
  if (IDLE(b)) return;
  /* The object name itself stands in for the parameter structure, which works because the name is
     read from offset 0 for every setup. */
  SetupRec r = SETUP_REC(b, b->ObjectName, NULL, NULL, NULL);
  SetupFun(&r, mcFB_KV_SETUP_FROM_PAR_TAB_OBJ);
  b->Quality = 0.0f;
}

/* MC_KV_Simulation: switches the drive simulation of a real axis (on, off, the
 * simulation parameters written, read back, written and switched on, and the
 * hardware-in-the-loop mode) through the NC manager's simulation action, and is done
 * once the drive's status flags show the mode. The mode table (which codes, when each is
 * accepted, when it took effect) is a pair of pure functions. */
#include "orv10/mc/mc_drive.h"
#include "mc_axis_state.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_drive_fields.h"
#include "mc_locks.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include "mc_exec_end.h"

/* Runs one simulation command per rising edge of Execute as a small state machine kept in the
   block. State 0 checks and copies the request, 10 hands it to the NC manager, 20 waits for the
   drive's acknowledgement, 30 waits for the status flags, and 40 and 255 hold the result. Steps
   record their result in latches and in internalError, and the end of the call turns these into
   the outputs. The mode last commanded is also kept in the axis object, where a later command
   finds it. */
#define SIM_SUBJECT 150u
#define SIM_ON 258u
#define SIM_OFF 259u
#define SIM_READ 265u
#define SIM_WRITE 512u
#define SIM_WRITE_ON 770u
#define SIM_HIL 1282u
#define HW_NO_HIL 0x80u

/* 0 when `mode` may be commanded in PLCopen state `plc` with hardware code `hw`, else
 * the refusal. */
static uint16_t sim_admissible(uint16_t mode, uint16_t plc, uint8_t hw) {
  switch (mode) {
    case SIM_ON: case SIM_OFF: case SIM_READ: case SIM_WRITE: case SIM_WRITE_ON: break;
    /* The test is for one bit, so hardware codes 128 and 129 are both refused here while code 12
       passes. */
    case SIM_HIL:
      if (hw & HW_NO_HIL) return mcERR_SCALED_VALUE;
      break;
    default: return mcERR_SCALED_VALUE;
  }
  /* Reading back is the one mode accepted in any PLCopen state. An unknown mode has already been
     refused above, whatever the state. */
  if (mode != SIM_READ && plc != mcAXIS_DISABLED) return mcERR_PLC_STATE;
  return 0;
}

/* 1 when the flags show that `mode` took effect. */
static int sim_took_effect(uint16_t mode, uint8_t sim_on, uint8_t sim_cmd) {
  switch (mode) {
    case SIM_OFF: return sim_on == 0;
    case SIM_READ: case SIM_WRITE: return sim_cmd == 1;
    /* SIM_ON, SIM_WRITE_ON and SIM_HIL end here: 770 also writes parameters, but it is judged by
       the simulation flag alone. */
    default: return sim_on == 1;
  }
}

static void sim_fail(MC_KV_Simulation_typ* b, uint16_t number, uint16_t* ev) {
  if (b->internalError) return;  /* the first error stands */
  b->errorLatch = 1;
  b->busyLatch = 0;
  b->state = McEnterError(&b->internalError, ev, number);
}

void MC_KV_Simulation(MC_KV_Simulation_typ* b) {
  if (!b->Execute && !b->Busy && !b->Done && !b->Error && !b->errorLatch) return;
  /* edge marks the present high level of Execute as used, so a finished or failed command cannot
     start again until a call has seen Execute low. */
  if (!b->Execute) b->edge = 0;
  uint16_t ev = 0;
  ORV10AXIS_typ* ax = b->Axis;
  for (int again = 1; again;) {
    again = 0;
    switch (b->state) {
      case 0: {
        b->doneLatch = b->busyLatch = 0;
        if (!b->Execute || b->edge) break;
        b->edge = 1;
        b->internalError = 0;
        b->errorLatch = 0;
        /* Each check runs only when the one before it passed, so the axis object is not read for
           an axis that axisTake refused. */
        uint16_t e = axisTake(ax, &b->lastAxis);
        if (e == 0 && ax->obj_type != NC_OBJ_AXIS) e = mcERR_AXIS_TYPE;
        if (e == 0) e = sim_admissible(b->Mode, mc_obj_of(ax)->plcState, mc_u8(ax, NC_AX_HARDWARE_CODE));
        if (e) {
          sim_fail(b, e, &ev);
          break;
        }
        /* The later states use this copy, so a change of the Mode input cannot alter a running
           command. */
        b->mode = b->Mode;
        b->busyLatch = 1;
        b->state = 10;
        again = 1;
        break;
      }
      case 10: {
        CheckFunctSingleData d = {0};
        d.Axis = ax;
        d.LastAxis = b->lastAxis;
        d.Flags = CHECK_AXIS_UNCHANGED | CHECK_INIT_DONE;
        if (!CheckFunctSingle(&d)) break;
        if (d.ErrorID) {
          sim_fail(b, d.ErrorID, &ev);
          break;
        }
        /* A restart is possible only here, before the action is issued. From state 20 on, the
           command runs to its end. */
        if (b->Execute && !b->edge) {  /* a new rising edge starts again */
          b->state = 0;
          again = 1;
          break;
        }
        MC_OBJ* o = mc_obj_of(ax);
        const uint8_t on = mc_drv_bit(ax, NC_AX_SIMULATION_ON);
        /* Nothing is sent when the axis is already in the wanted mode. With 258 stored and the
           flag set, a second SIM_ON is done at once, whereas SIM_HIL (1282) differs and is sent. */
        if ((b->mode == o->simulationMode && on) || (b->mode == SIM_OFF && !on)) {
          b->doneLatch = 1;
          ev = MC_EVENT_DONE;
          b->state = 40;
          break;
        }
        /* A refused action leaves the state at 10, so the next call tries again. */
        if (McNcaction(ax, SIM_SUBJECT, b->mode, mcFB_KV_SIMULATION) != 0) break;
        /* Recorded once the action is accepted, not when the drive confirms it. Modes other than
           258 and 1282 store 0, so SIM_ON after SIM_WRITE_ON is sent even with the flag set. */
        o->simulationMode = (b->mode == SIM_ON || b->mode == SIM_HIL) ? b->mode : 0u;
        b->state = 20;
        break;
      }
      case 20: {
        CheckFunctSingleData d = {0};
        d.Axis = ax;
        d.LastAxis = b->lastAxis;
        d.Flags = CHECK_AXIS_UNCHANGED | CHECK_INIT_DONE;
        /* Unlike in state 10, a check that has not finished does not hold up the step; only a
           reported error ends it. */
        if (CheckFunctSingle(&d) && d.ErrorID) {
          sim_fail(b, d.ErrorID, &ev);
          break;
        }
        const uint8_t* as = (const uint8_t*)ax->element->axis_state;
        if (as && mc_live_u8(as, NC_AXST_CMD_DONE) == 1) {
          b->state = 30;
          again = 1;
        } else if (as && mc_live_u8(as, NC_AXST_CMD_ERROR) == 1) {
          sim_fail(b, mcERR_DRIVE_ERROR, &ev);
        }
        break;
      }
      case 30: {
        CheckFunctSingleData d = {0};
        d.Axis = ax;
        d.LastAxis = b->lastAxis;
        d.Flags = CHECK_AXIS_UNCHANGED | CHECK_INIT_DONE;
        if (CheckFunctSingle(&d) && d.ErrorID) {
          sim_fail(b, d.ErrorID, &ev);
          break;
        }
        if (!sim_took_effect(b->mode, mc_drv_bit(ax, NC_AX_SIMULATION_ON), mc_live_u8(ax, MC_DRV_SIM_CMD))) break;
        b->doneLatch = 1;
        ev = MC_EVENT_DONE;
        b->state = 40;
        break;
      }
      case 40:
      case 255:
        again = MC_EXEC_LEAVE_END(b) && b->Execute;
        break;
      default:
        b->state = 0;
        break;
    }
  }
  /* Runs before the outputs are formed because it is given the latches, the error and the state to
     change. */
  checkNWStatus(b->lastAxis, b->lastAxis, &b->busyLatch, &b->errorLatch, &b->internalError, &b->state, &b->Busy);
  if (ev) writeNetTraceInfo(((uint32_t)mcFB_KV_SIMULATION << 16) | ev, b->lastAxis, b->internalError);
  if (b->internalError) {
    b->Done = 0;
    b->Error = 1;
    b->errorLatch = 1;
  } else {
    b->Done = b->doneLatch;
    b->Error = b->errorLatch;
  }
  if (b->doneLatch || b->errorLatch) b->busyLatch = 0;
  b->Busy = b->busyLatch;
  b->ErrorID = b->internalError;
}

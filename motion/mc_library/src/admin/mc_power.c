/* MC_Power switches an axis's controller on while Enable is TRUE and stops and switches
 * it off when Enable falls; MC_Reset acknowledges an axis's errors and brings it out of
 * ErrorStop. Both set the PLCopen state themselves, under the axis's record lock (held
 * by another task: the step waits for the next call); their waits count on the NC
 * manager's 10 ms tick. */
#include "orv10/mc/mc_admin.h"
#include "mc_axis_fields.h"
#include "mc_block.h"
#include "mc_axis_state.h"
#include "mc_command.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "mc_owner.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include <string.h>

#define SWITCH_ON_WAIT_US  7000000u
#define CONTROLLER_WAIT_US 60000000u

static int controller_on(const ORV10AXIS_typ* ax) { return mc_live_u8(ax, NC_AX_CONTROLLER_ON) != 0; }
static int drive_command(const ORV10AXIS_typ* ax) { return mc_live_u16(ax, NC_AX_DRIVE_CMD) != 0; }
static uint32_t now_tick(void) { return p_nc_list ? p_nc_list->sys_tick : 0; }
static int elapsed(uint32_t start, uint32_t us) {
  const uint32_t tick = p_nc_list && p_nc_list->tick_us ? p_nc_list->tick_us : 10000u;
  return now_tick() - start > us / tick;
}

static void power_fail(MC_Power_typ* p, uint16_t number, uint16_t* event) {
  p->state = McEnterError(&p->internalError, event, number);
}

static void power_states(MC_Power_typ* p, uint16_t* ev) {
  ORV10AXIS_typ* ax = p->Axis;
  for (int again = 1; again;) {
    again = 0;
    switch (p->state) {
      case 0: {
        const uint16_t e = axisTake(ax, &p->lastAxis);
        if (e) {
          if (p->Enable) power_fail(p, e, ev);
          return;
        }
        MC_OBJ* o = mc_obj_of(ax);
        if (!p->Enable) {
          /* a controller switched on elsewhere is switched off, unless the test tool holds
           * the axis in exclusive mode or a command procedure of the NC manager runs */
          if (!mc_test_mode(ax) && controller_on(ax) && mc_u8(ax, NC_AX_NET_INIT) == 1 && !mc_procedure_active(ax)) {
            p->offState = mc_real_axis(ax) ? mcAXIS_DISABLED : mcAXIS_STANDSTILL;
            p->state = 5;
            again = 1;
          } else {
            p->internalError = 0;
            p->errorLatch = 0;
          }
          break;
        }
        const uint16_t d = initDone(ax);
        if (d == 0) {
          p->Busy = 1;
          *ev = 0xFFFFu;  /* the call ends at once, outputs untouched */
          return;
        }
        if (d != 1) {
          p->errorLatch = p->Error = 1;
          p->Busy = 0;
          p->state = 255;
          p->ErrorID = p->internalError = d;
          *ev = 0xFFFFu;
          return;
        }
        p->offState = mc_real_axis(ax) ? mcAXIS_DISABLED : mcAXIS_STANDSTILL;
        if (o->plcState > p->offState) {
          power_fail(p, mcERR_PLC_STATE, ev);
          return;
        }
        p->Busy = 1;
        p->errorLatch = 0;
        p->internalError = 0;
        p->startTick = now_tick();
        p->state = 1;
        break;
      }
      case 1:
        if (!p->Enable) {
          p->state = 0;
          again = 1;
          break;
        }
        if (ax != p->lastAxis) return power_fail(p, mcERR_AXIS_CHANGED, ev);
        p->Busy = 1;
        if (controller_on(ax)) {
          p->state = 3;
          break;
        }
        if (mc_u8(ax, NC_AX_DRIVE_READY) == 0) {
          if (!elapsed(p->startTick, SWITCH_ON_WAIT_US)) break;
          if (!lockMcObj(ax)) break;
          mc_obj_of(ax)->plcState = mcAXIS_ERRORSTOP;
          unlockMcObj(ax);
          McNcaction(ax, 105, 258, mcFB_POWER);
          return power_fail(p, mcERR_DRIVE_NOT_READY, ev);
        }
        if (McNcaction(ax, 105, 258, mcFB_POWER) == 0) {
          p->state = 2;
          p->startTick = now_tick();
        }
        break;
      case 2: {
        if (!p->Enable) {
          p->state = 4;
          again = 1;
          break;
        }
        if (ax != p->lastAxis) return power_fail(p, mcERR_AXIS_CHANGED, ev);
        p->Busy = 1;
        MC_OBJ* o = mc_obj_of(ax);
        if (controller_on(ax)) {
          if (!lockMcObj(ax)) break;
          o->cmdVelocityUnits = 0.0f;
          o->cmdTargetUnits = orv_atomic_acquire_f32(&o->periodPosUnits);
          if (o->plcState == mcAXIS_DISABLED) o->plcState = mcAXIS_STANDSTILL;
          o->axisReady = 1;
          unlockMcObj(ax);
          p->state = 3;
        } else if (mc_u8(ax, NC_AX_DRIVE_READY) == 0) {
          o->axisReady = 1;
          power_fail(p, mcERR_DRIVE_NOT_READY, ev);
        } else if (elapsed(p->startTick, CONTROLLER_WAIT_US)) {
          o->axisReady = 1;
          power_fail(p, mcERR_DRIVE_ERROR_STATE, ev);
        }
        break;
      }
      case 3: {
        if (ax != p->lastAxis) return power_fail(p, mcERR_AXIS_CHANGED, ev);
        MC_OBJ* o = mc_obj_of(ax);
        if (p->Enable) {
          p->Busy = 1;
          if (controller_on(ax)) p->Status = 1;
          else power_fail(p, o->plcState == mcAXIS_STOPPING ? mcERR_ABORTED_BY_FB : mcERR_DRIVE_ERROR_STATE, ev);
          break;
        }
        if (!lockMcObj(ax)) {
          p->Busy = 1;
          break;
        }
        if (o->plcState != mcAXIS_ERRORSTOP) o->plcState = o->plcStateNext = mcAXIS_STOPPING;
        unlockMcObj(ax);
        p->state = 4;
        again = 1;
        break;
      }
      case 4: {
        p->Status = p->Busy = 1;
        if (!lockMcObj(ax)) break;
        MC_OBJ* o = mc_obj_of(ax);
        /* the block takes the axis with a new ticket, so that a moving block sees
         * CommandAborted (and no block's old ticket becomes current again) */
        McTakeAxis(o, mcFB_POWER);
        if (o->plcState != mcAXIS_ERRORSTOP && controller_on(ax))
          o->plcState = o->plcStateNext = drive_command(ax) ? mcAXIS_STOPPING : mcAXIS_STANDSTILL;
        unlockMcObj(ax);
        p->state = 5;
        again = 1;
        break;
      }
      case 5: {
        p->Status = p->Busy = 1;
        if (!lockMcObj(ax)) break;
        if (!LockStopConfig(ax)) {
          unlockMcObj(ax);
          break;
        }
        uint8_t* st = (uint8_t*)ax->element->axis_state;
        if (!mc_real_axis(ax)) {
          const float dec = mc_f32(ax, NC_AX_BASIS_MOVES + 12u);
          memcpy(st + NC_AXST_STOP_DECEL, &dec, 4);
        }
        st[NC_AXST_STOP_REQUEST] = 1;
        const uint16_t r = McNcaction(ax, 3, 261, mcFB_POWER);
        unlockMcObj(ax);
        if (r == 0) {
          /* the stop configuration stays locked until the NC manager has taken it */
          mc_obj_of(ax)->axisReady = 0;
          p->state = 7;
        } else {
          UnlockStopConfig(ax);
        }
        break;
      }
      case 7: {
        if (!mc_real_axis(ax) && !drive_command(ax)) mc_live_put8(ax, NC_AX_CONTROLLER_ON, 0);
        if (controller_on(ax) || drive_command(ax)) {
          p->Status = p->Busy = 1;
          break;
        }
        if (!lockMcObj(ax)) break;
        MC_OBJ* o = mc_obj_of(ax);
        if (o->plcState != mcAXIS_ERRORSTOP) o->plcState = o->plcStateNext = p->offState;
        o->activeFbId = 0;  /* given back; the tickets stay */
        unlockMcObj(ax);
        p->state = 0;
        break;
      }
      case 255: {
        if (p->Enable) {
          p->Busy = 0;
          break;
        }
        p->errorLatch = 0;
        p->internalError = 0;
        uint16_t e;
        if (!axisValid(ax, NULL, &e)) {
          p->state = 0;
          break;
        }
        MC_OBJ* o = mc_obj_of(ax);
        if (!lockMcObj(ax)) break;
        if (o->plcState == mcAXIS_ERRORSTOP) {
          o->axisReady = 0;
          p->state = 0;
        } else if (controller_on(ax) && mc_u8(ax, NC_AX_NET_INIT) == 1) {
          o->plcState = mcAXIS_STOPPING;
          p->state = 4;
        } else {
          if ((mc_real_axis(ax) && o->plcState != mcAXIS_STOPPING) || (!mc_real_axis(ax) && o->axisReady))
            o->plcState = p->offState;
          o->axisReady = 0;
          p->state = 0;
        }
        unlockMcObj(ax);
        break;
      }
      default:
        p->state = 0;
        break;
    }
  }
}

void MC_Power(MC_Power_typ* p) {
  checkNWStatus(p->lastAxis, NULL, &p->Busy, &p->errorLatch, &p->internalError, &p->state, &p->Status);
  p->Busy = 0;
  p->Status = 0;
  uint16_t ev = 0;
  power_states(p, &ev);
  if (ev == 0xFFFFu) return;
  McEndCall(mcFB_POWER, ev, p->lastAxis, &p->internalError, &p->ErrorID, &p->errorLatch, &p->Busy, &p->Error);
  if (p->internalError) p->Status = 0;
}

/* ---- MC_Reset ---- */
void MC_Reset(MC_Reset_typ* r) {
  if (!r->Execute && !r->Done && !r->Busy && !r->Error && !r->errorLatch) return;
  r->Done = 0;
  r->Busy = 0;
  uint16_t ev = 0;
  ORV10AXIS_typ* ax = r->Axis;
  switch (r->state) {
    case 0: {
      if (!r->Execute) break;
      const uint16_t e = axisTake(ax, &r->lastAxis);
      if (e) {
        r->state = McEnterError(&r->internalError, &ev, e);
        break;
      }
      r->errorLatch = 0;
      r->internalError = 0;
      r->state = 1;
    }
      /* fall through */
    case 1: {
      CheckFunctSingleData d = {0};
      d.Axis = ax;
      d.LastAxis = r->lastAxis;
      d.Flags = CHECK_AXIS_UNCHANGED;
      CheckFunctSingle(&d);
      if (d.ErrorID) {
        r->state = McEnterError(&r->internalError, &ev, d.ErrorID);
        break;
      }
      const uint16_t init = initDone(ax);
      MC_OBJ* o = mc_obj_of(ax);
      if (init == 0) {
        r->Busy = 1;
        break;
      }
      if (o->plcState == mcAXIS_ERRORSTOP && mc_live_u16(ax, NC_AX_DRIVE_CMD) == 261) {
        r->Busy = 1;
        break;
      }
      const uint8_t* counts = (const uint8_t*)ax + NC_AX_ERR_COUNTS;
      if (counts[0] || counts[1] || counts[2]) {
        McNcaction(ax, 1, 257, mcFB_RESET);
        if (!r->Done && !r->errorLatch) r->Busy = 1;
        break;
      }
      /* the network first (its check reads the state on its own), then the state and
       * the owner change under the record lock, as the other blocks and the cycle hook
       * change them; while another task holds it, the next call retries */
      uint8_t busy = 1, state = 2, latch = r->errorLatch;
      uint16_t net_error = r->internalError;
      const int net_up = checkNWStatus(ax, NULL, &busy, &latch, &net_error, &state, NULL);
      if (!lockMcObj(ax)) {
        r->Busy = 1;
        break;
      }
      if (!net_up) {
        o->plcState = mcAXIS_ERRORSTOP;
        unlockMcObj(ax);
        r->errorLatch = latch;
        r->internalError = net_error;
        r->state = 255;
        ev = MC_EVENT_ERROR;
        break;
      }
      r->Done = 1;
      r->state = 2;
      if (o->plcState == mcAXIS_ERRORSTOP) o->activeFbId = 0;
      if (o->plcState == mcAXIS_ERRORSTOP) {
        if (ax->obj_type == NC_OBJ_AXIS && mc_live_u8(ax, NC_AX_CONTROLLER_ON) == 0) o->plcState = mcAXIS_DISABLED;
        else if (o->plcStateNext == mcAXIS_STOPPING) o->plcState = mcAXIS_STOPPING;
        else o->plcState = mcAXIS_STANDSTILL;
      }
      unlockMcObj(ax);
      ev = MC_EVENT_DONE;
      break;
    }
    case 2:
      if (r->Execute) r->Done = 1;
      else r->state = 0;
      break;
    case 255:
      if (!r->Execute) {
        r->state = McLeaveError(&r->internalError, &r->errorLatch);
      }
      break;
    default:
      r->state = 0;
      break;
  }
  McEndCall(mcFB_RESET, ev, r->lastAxis, &r->internalError, &r->ErrorID, &r->errorLatch, &r->Busy, &r->Error);
  if (r->internalError) r->Done = 0;
}

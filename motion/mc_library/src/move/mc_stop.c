/* MC_Stop: brings an axis to a standstill with the NC manager's stop command (3/261) and
 * holds it in Stopping (1280) while Execute stays TRUE. The block takes the axis (its
 * ownership fields and state code) before the command is sent, so every running move
 * sees another owner in its next call; the stop's deceleration and mode go to the
 * element's PLCopen configuration record under the stop-configuration lock, which stays
 * reserved for the NC manager once the command was accepted.
 * States: 0 idle, 1 take the axis, 2 issue, 3 stopping, 10 stopped and held, 255 error. */
#include "orv10/mc/mc_move.h"
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_command.h"
#include "mc_locks.h"
#include "mc_owner.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include <string.h>

#define ERR_NOT_ALLOWED 29207u

static int controller_on(const ORV10AXIS_typ* ax) { return mc_live_u8(ax, NC_AX_CONTROLLER_ON) != 0; }
static uint16_t drive_cmd(const ORV10AXIS_typ* ax) { return mc_live_u16(ax, NC_AX_DRIVE_CMD); }
static int new_edge(const MC_Stop_typ* b) { return !b->executeMem && b->Execute; }
static int lost_axis(const MC_OBJ* o, const MC_Stop_typ* b) {
  return o->activeFbId == mcFB_POWER || o->activeTicket != b->ticket || o->activeCount != b->count ||
         o->plcState == mcAXIS_DISABLED;
}

static void stop_fail(MC_Stop_typ* b, uint16_t number, uint16_t* ev) {
  b->internalError = number;
  b->state = 255;
  *ev = MC_EVENT_ERROR;
}

/* 0 when the state ended the call or left the state unchanged. */
static int stop_state(MC_Stop_typ* b, uint16_t* ev) {
  ORV10AXIS_typ* ax = b->Axis;
  switch (b->state) {
    case 0: {
      b->abortLatch = 0;
      if (!b->Execute) return 0;
      b->executeMem = b->Execute;
      uint16_t e = 0;
      if (!axisValid(ax, b->lastAxis, &e)) {
        stop_fail(b, e, ev);
        return 1;
      }
      b->lastAxis = ax;
      MC_OBJ* o = mc_obj_of(ax);
      /* 0.1 or less takes the axis's limit; NaN, infinities and negative values are refused */
      if (McMagnitudesOk(1, (double)b->Deceleration)) {
        stop_fail(b, mcERR_SCALED_VALUE, ev);
        return 1;
      }
      b->decDrv = McDecelToDrive(ax, b->Deceleration);
      /* another stop's ownership is read under the record lock; a held record is read in
       * the next call */
      if (!lockMcObj(ax)) return 0;
      const int other_stop = o->activeFbId == mcFB_STOP && (o->activeTicket != b->ticket || o->activeCount != b->count);
      unlockMcObj(ax);
      if (other_stop) {
        stop_fail(b, ERR_NOT_ALLOWED, ev);
        return 1;
      }
      b->internalError = 0;
      b->errorFlag = 0;
      b->state = 1;
      return 1;
    }
    case 1: {
      if (new_edge(b)) {
        b->state = 0;
        return 1;
      }
      b->Busy = 1;
      CheckFunctSingleData k;
      memset(&k, 0, sizeof k);
      k.Axis = ax;
      k.LastAxis = b->lastAxis;
      k.Flags = CHECK_AXIS_UNCHANGED | CHECK_INIT_DONE;
      if (!CheckFunctSingle(&k)) return 0;
      if (k.ErrorID) {
        stop_fail(b, k.ErrorID, ev);
        return 1;
      }
      if (!lockMcObj(ax)) return 0;
      MC_OBJ* o = mc_obj_of(ax);
      if (o->plcState < mcAXIS_STANDSTILL || o->plcState == 1794 || o->plcStateNext == 1794) {
        unlockMcObj(ax);
        stop_fail(b, ERR_NOT_ALLOWED, ev);
        return 1;
      }
      /* a new ticket from the counter: a ticket drawn before never becomes current again */
      b->ticket = McTakeAxis(o, mcFB_STOP);
      b->count = o->activeCount;
      if (o->plcState != mcAXIS_ERRORSTOP) o->plcState = mcAXIS_STOPPING;
      o->plcStateNext = mcAXIS_STOPPING;
      unlockMcObj(ax);
      b->state = 2;
      return 1;
    }
    case 2: {
      if (new_edge(b)) {
        b->state = 0;
        return 1;
      }
      b->Busy = 1;
      if (!lockMcObj(ax)) return 0;
      if (!LockStopConfig(ax)) {
        unlockMcObj(ax);
        return 0;
      }
      MC_OBJ* o = mc_obj_of(ax);
      uint8_t* st = (uint8_t*)ax->element->axis_state;
      if (o->stopSelection == 255) {
        memcpy(st + NC_AXST_STOP_DECEL, &b->decDrv, 4);
        st[NC_AXST_STOP_REQUEST] = 2;
      } else {
        const float zero = 0.0f;
        memcpy(st + NC_AXST_STOP_DECEL, &zero, 4);
        st[NC_AXST_STOP_REQUEST] = 0;
        ((uint8_t*)ax)[NC_AX_STOP_INDEX] = o->stopSelection;
        if (mc_real_axis(ax) && mc_u8(ax, NC_AX_STOP_CONFIGS + 4u * (o->stopSelection & 3u) + 1u) == 0) o->axisReady = 0;
      }
      if (McNcaction(ax, 3, 261, mcFB_STOP) != 0) {
        UnlockStopConfig(ax);
      } else {
        o->cmdVelocityUnits = 0.0f;
        b->state = 3;
      }
      unlockMcObj(ax);
      return b->state != 2;
    }
    case 3: {
      if (new_edge(b)) {
        b->state = 0;
        return 1;
      }
      b->Busy = 1;
      /* the owner is read under the record lock; a held record is read in the next call */
      if (!lockMcObj(ax)) return 0;
      MC_OBJ* o = mc_obj_of(ax);
      if (lost_axis(o, b)) {
        b->abortLatch = 1;
        b->Busy = 0;
        b->state = 10;
        *ev = MC_EVENT_ABORTED;
        if (o->plcStateNext == mcAXIS_STOPPING) o->plcStateNext = 0;
      } else if (drive_cmd(ax) == 0 && (o->axisReady == 1 || !controller_on(ax))) {
        b->Done = 1;
        b->Busy = 0;
        b->state = 10;
      }
      unlockMcObj(ax);
      return 0;
    }
    case 10: {
      MC_OBJ* o = mc_obj_of(ax);
      const int release = !b->Execute || new_edge(b);
      if (release && lockMcObj(ax)) {
        if (o->plcState == mcAXIS_STOPPING && o->activeTicket == b->ticket && o->activeCount == b->count) {
          o->plcState = (controller_on(ax) || !mc_real_axis(ax)) ? mcAXIS_STANDSTILL : mcAXIS_DISABLED;
          /* given back: no owner; the tickets stay, so no block's old ticket is current */
          o->activeFbId = 0;
          mc_set_cmd_fb(o, 0);
          o->cmdVelocityUnits = 0.0f;
          o->cmdTargetUnits = orv_atomic_acquire_f32(&o->periodPosUnits);
        }
        b->Done = 0;
        if (o->plcStateNext == mcAXIS_STOPPING) o->plcStateNext = 0;
        b->abortLatch = 0;
        unlockMcObj(ax);
        b->state = 0;
        return 1;
      }
      /* the owner is read under the record lock; while another caller holds the record
       * the outputs stay as the last call showed them */
      if (!lockMcObj(ax)) {
        if (!b->abortLatch) b->Done = 1;
        return 0;
      }
      if (lost_axis(o, b)) b->abortLatch = 1;
      else b->Done = 1;
      unlockMcObj(ax);
      return 0;
    }
    default:
      if (b->Execute) return 0;
      b->errorFlag = 0;
      b->internalError = 0;
      b->state = 0;
      return 1;
  }
}

void MC_Stop(MC_Stop_typ* b) {
  if (!b->Execute && !b->Done && !b->Busy && !b->CommandAborted && !b->Error) return;
  if (!b->Execute) b->executeMem = 0;
  b->Busy = b->Done = b->CommandAborted = 0;
  uint16_t ev = 0;
  for (int guard = 0; guard < 8 && stop_state(b, &ev);) ++guard;
  checkNWStatus(b->Axis, b->Axis, &b->Busy, &b->errorFlag, &b->internalError, &b->state, NULL);
  if (ev) writeNetTraceInfo(((uint32_t)mcFB_STOP << 16) | ev, b->Axis, b->internalError | (uint32_t)mcFB_POWER << 16);
  b->ErrorID = b->internalError;
  if (b->internalError) {
    b->errorFlag = b->Error = 1;
    b->Busy = 0;
  } else {
    b->Error = b->errorFlag;
  }
  b->CommandAborted = b->abortLatch;
}

/* Reading the drive's state without drive access: MC_KV_ReadDriveStatus mirrors the
 * drive's inputs and status flags, as the NC manager's cyclic task copies them into the
 * axis structure, into the application's drive-status structure in every call while it
 * is enabled; MC_KV_GetHardwareInfo copies the drive's hardware identification out of
 * the NC module record once the axis is initialised. The structure's bytes come from a
 * pure function of the records (McDriveStatusOf). */
#include "orv10/mc/mc_drive.h"
#include "mc_axis_state.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_drive_fields.h"
#include "mc_drive_status.h"
#include "mc_locks.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include "mc_exec_end.h"
#include <string.h>

#define HOMING_IN_PROGRESS 768u


/* The fifteen bytes of the drive-status structure from the axis's records. */
void McDriveStatusOf(const ORV10AXIS_typ* ax, MC_DRIVESTATUS_typ* s) {
  const MC_OBJ* o = mc_obj_of(ax);
  s->Simulation = mc_drv_bit(ax, NC_AX_SIMULATION_ON);
  s->NetworkInitialized = mc_net_up(ax) ? 1u : 0u;
  s->ReferenceSwitch = mc_drv_bit(ax, MC_DRV_INPUTS + 0);
  s->PositiveLimitSwitch = mc_drv_bit(ax, MC_DRV_INPUTS + 1);
  s->NegativeLimitSwitch = mc_drv_bit(ax, MC_DRV_INPUTS + 2);
  s->Trigger1 = mc_drv_bit(ax, MC_DRV_INPUTS + 3);
  s->Trigger2 = mc_drv_bit(ax, MC_DRV_INPUTS + 4);
  s->DriveEnable = mc_drv_bit(ax, MC_DRV_INPUTS + 5);
  s->DriveReady = mc_drv_bit(ax, NC_AX_DRIVE_READY);
  s->ControllerOn = mc_drv_bit(ax, NC_AX_CONTROLLER_ON);
  s->HomingOk = (uint8_t)(mc_drv_bit(ax, NC_AX_HOMING_OK) && o->plcState != HOMING_IN_PROGRESS);
  s->AxisError = (uint8_t)(mc_drv_bit(ax, MC_DRV_ERR_FLAG0) || mc_drv_bit(ax, MC_DRV_ERR_FLAG1));
  s->StatusBit18 = mc_drv_bit(ax, MC_DRV_BIT18);
  s->DriveRestart = o->restartSeen ? 1u : 0u;
  s->ChannelBit26 = (uint8_t)((mc_drv_channel_status(ax) >> 26) & 1u);
}

/* ---- MC_KV_ReadDriveStatus ---- */

void MC_KV_ReadDriveStatus(MC_KV_ReadDriveStatus_typ* b) {
  if (!b->Enable && !b->Valid && !b->Initialized && !b->Error && !b->errorLatch) return;
  b->Valid = b->Initialized = 0;
  uint16_t ev = 0;
  ORV10AXIS_typ* ax = b->Axis;
  for (int again = 1; again;) {
    again = 0;
    switch (b->state) {
      case 0: {
        if (!b->Enable) break;
        const uint16_t e = axisTake(ax, &b->lastAxis);
        if (e == 0 && b->DriveStatus == NULL) {
          b->state = McEnterError(&b->internalError, &ev, mcERR_DATA_ADDRESS);
          break;
        }
        if (e) {
          b->state = McEnterError(&b->internalError, &ev, e);
          break;
        }
        b->internalError = 0;
        b->errorLatch = 0;
        b->inUse = b->DriveStatus;
        ev = MC_EVENT_DONE;
        b->state = 1;
        again = 1;
        break;
      }
      case 1: {
        if (!b->Enable) {
          if (b->inUse) memset(b->inUse, 0, sizeof *b->inUse);
          b->state = 0;
          break;
        }
        if (ax != b->lastAxis) {
          b->state = McEnterError(&b->internalError, &ev, mcERR_AXIS_CHANGED);
          break;
        }
        if (b->DriveStatus && b->DriveStatus != b->inUse) b->inUse = b->DriveStatus;
        McDriveStatusOf(ax, b->inUse);
        b->Valid = 1;
        b->Initialized = (uint8_t)(mc_net_up(ax) == 1 && mc_live_u8(ax, NC_AX_NET_INIT) == 1);
        break;
      }
      case 255:
        if (!b->Enable) {
          if (b->inUse) memset(b->inUse, 0, sizeof *b->inUse);
          b->state = McLeaveError(&b->internalError, &b->errorLatch);
        }
        break;
      default:
        b->state = 0;
        break;
    }
  }
  if (ev) writeNetTraceInfo(((uint32_t)mcFB_KV_READ_DRIVE_STATUS << 16) | ev, b->lastAxis, b->internalError);
  if (b->internalError) b->errorLatch = 1;
  b->Error = b->errorLatch;
  b->ErrorID = b->internalError;
}

/* ---- MC_KV_GetHardwareInfo ---- */

void MC_KV_GetHardwareInfo(MC_KV_GetHardwareInfo_typ* b) {
  if (!b->Execute && !b->Busy && !b->Done && !b->Error && !b->errorLatch) return;
  if (!b->Execute) b->edge = 0;
  b->Done = 0;
  uint16_t ev = 0;
  ORV10AXIS_typ* ax = b->Axis;
  for (int again = 1; again;) {
    again = 0;
    switch (b->state) {
      case 0: {
        b->busyLatch = b->doneLatch = 0;
        if (!b->Execute || b->edge) break;
        b->edge = 1;
        b->internalError = 0;
        b->errorLatch = 0;
        uint16_t e = axisTake(ax, &b->lastAxis);
        if (e == 0 && ax->if_kind == 0) e = mcERR_NOT_ON_CAN;
        if (e) {
          b->state = McEnterError(&b->internalError, &ev, e);
          break;
        }
        b->busyLatch = 1;
        ev = MC_EVENT_DONE;
        b->state = 10;
        again = 1;
        break;
      }
      case 10: {
        const uint16_t r = initDone(b->lastAxis);
        if (r > 1) {
          b->state = McEnterError(&b->internalError, &ev, r);
          break;
        }
        const uint8_t* info = mc_drv_info(b->lastAxis);
        if (r == 0 || !info) break;
        memcpy(&b->HardwareInfo, info, MC_DRV_INFO_LEN);
        b->doneLatch = 1;
        b->busyLatch = 0;
        b->state = 20;
        break;
      }
      case 20:
      case 255:
        if (!MC_EXEC_LEAVE_END(b)) break;
        memset(&b->HardwareInfo, 0, sizeof b->HardwareInfo);
        again = b->Execute;
        break;
      default:
        b->state = 0;
        break;
    }
  }
  if (ev) writeNetTraceInfo(((uint32_t)mcFB_KV_GET_HARDWARE_INFO << 16) | ev, b->lastAxis, b->internalError);
  if (b->internalError) {
    b->errorLatch = 1;
    b->busyLatch = b->doneLatch = 0;
  }
  b->Done = b->doneLatch;
  b->Busy = b->busyLatch;
  b->Error = b->errorLatch;
  b->ErrorID = b->internalError;
}

/* The holding-brake blocks of a real axis: MC_KV_BrakeOperation opens or closes the
 * brake (ParID 86 = 258 or 259) with the controller off; MC_KV_BrakeControl also writes
 * the brake test's parameters and the brake configuration (the mode word of
 * mc_brake_mode), runs the drive's brake test, owning the axis in state Homing while it
 * runs and polling its status every 50 ms, and reads the brake status. Both talk to the
 * drive only through parameter lists of the axis. */
#include "orv10/mc/mc_drive.h"
#include "mc_axis_state.h"
#include "mc_block.h"
#include "mc_brake_mode.h"
#include "mc_command.h"
#include "mc_drive_fields.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include "mc_exec_end.h"
#include <string.h>

#define PAR_STATUS 8u
#define PAR_TEST_TORQUE 14u
#define PAR_POS_ERR_LIMIT 15u
#define PAR_COMMAND 86u
#define PAR_MODE 90u
#define PAR_FILTER 211u
#define PAR_MAX_POS_ERR 323u
#define PAR_TEST_DURATION 1266u
#define BRAKE_CLOSE 258u
#define BRAKE_OPEN 259u
#define BRAKE_TEST 1u
#define ACTION_READ_LIST 2313u
#define HW_TYPE_BYTE 79u            /* byte 3 of the axis's hardware information */
#define AX_LOAD_UNITS 364u          /* units per load revolution (encoder interface group) */
#define AX_LOAD_ENC_REV 368u        /* encoder revolutions per load revolution */
#define HOMING_SUB2 770u
#define STATUS_BRAKE 0x4u
#define STATUS_TEST_RUNNING 0x8u
#define STATUS_TEST_FAILED 0x10u
#define POLL_US 50000u

/* ---- the lists ---- */

static int take_locks(ORV10AXIS_typ* ax, uint8_t* ticket) {
  if (!McParListFree(mc_obj_of(ax)) || !lockMcObjParArray(ax, ticket)) return 0;
  if (!lockMcObj(ax)) {
    unlockMcObjParArray(ax, *ticket);
    return 0;
  }
  return 1;
}

/* The list's outcome: 1 accepted, -1 rejected, 0 pending. */
static int outcome(const ORV10AXIS_typ* ax) {
  const MC_PAR_LIST_HDR* h = &mc_obj_of(ax)->parList.hdr;
  if (orv_atomic_acquire_u8(&h->accepted)) return 1;
  if (orv_atomic_acquire_u8(&h->rejected)) return -1;
  return 0;
}

/* A read list of `n` {ParID, destination} entries: 1 handed over (the list lock held). */
static int send_read(ORV10AXIS_typ* ax, uint8_t* ticket, const uint16_t* ids, void* const* dest, unsigned n) {
  if (!take_locks(ax, ticket)) return 0;
  MC_PAR_LIST* l = &mc_obj_of(ax)->parList;
  MC_READ_ENTRY* e = (MC_READ_ENTRY*)(void*)&l->entry[MC_PAR_LIST_ENTRIES - 2u];
  memset(e, 0, 2u * sizeof *e);
  for (unsigned k = 0; k < n; ++k) {
    e[k].ParID = ids[k];
    e[k].pDest = dest[k];
  }
  l->hdr.transferred = 0;
  l->hdr.accepted = l->hdr.rejected = l->hdr.aborted = 0;
  l->hdr.length = (uint32_t)(n * sizeof *e);
  l->hdr.pEntries = (MC_PAR_ENTRY*)(void*)e;
  l->hdr.tailCount = 0;
  l->hdr.listMode = MC_LIST_MODE_PAR;
  l->hdr.entryFormat = 0;
  ax->par_pointer = &l->hdr;
  const uint16_t r = McNcaction(ax, MC_SUBJECT_PAR_LIST, ACTION_READ_LIST, mcFB_KV_BRAKE_CONTROL);
  unlockMcObj(ax);
  if (r != 0) {
    unlockMcObjParArray(ax, *ticket);
    return 0;
  }
  return 1;
}

/* ---- MC_KV_BrakeOperation ---- */

static void op_fail(MC_KV_BrakeOperation_typ* b, uint16_t number, uint16_t* ev) {
  b->errorLatch = 1;
  b->Busy = 0;
  b->state = McEnterError(&b->internalError, ev, number);
}

void MC_KV_BrakeOperation(MC_KV_BrakeOperation_typ* b) {
  if (!b->Execute && !b->Busy && !b->Done && !b->Error && !b->errorLatch) return;
  if (!b->Execute) b->edge = 0;
  b->Done = 0;
  uint16_t ev = 0;
  ORV10AXIS_typ* ax = b->Axis;
  for (int again = 1; again;) {
    again = 0;
    switch (b->state) {
      case 0: {
        b->Busy = b->doneLatch = 0;
        if (!b->Execute || b->edge) break;
        b->edge = 1;
        b->internalError = 0;
        b->errorLatch = 0;
        uint16_t e = axisTake(ax, &b->lastAxis);
        if (e == 0 && ax->obj_type != NC_OBJ_AXIS) e = mcERR_AXIS_TYPE;
        if (e == 0 && b->Command > 1) e = mcERR_SCALED_VALUE;
        if (e == 0) {
          const uint16_t plc = mc_obj_of(ax)->plcState;
          if (plc != mcAXIS_ERRORSTOP && plc >= 257u) e = mcERR_PLC_STATE;
        }
        if (e == 0 && mc_live_u8(ax, NC_AX_CONTROLLER_ON) != 0) e = mcERR_BRAKE_CONTROLLER_ON;
        if (e) {
          op_fail(b, e, &ev);
          break;
        }
        b->command = b->Command;
        b->Busy = 1;
        b->state = 1;
        again = 1;
        break;
      }
      case 1:
      case 2: {
        b->Busy = 1;
        CheckFunctSingleData d = {0};
        d.Axis = ax;
        d.LastAxis = b->lastAxis;
        d.Flags = CHECK_AXIS_UNCHANGED | CHECK_INIT_DONE;
        if (!CheckFunctSingle(&d)) break;
        if (d.ErrorID) {
          if (b->state == 2) unlockMcObjParArray(b->lastAxis, b->listTicket);
          op_fail(b, d.ErrorID, &ev);
          break;
        }
        if (b->state == 1) {
          if (!take_locks(ax, &b->listTicket)) break;
          uint16_t idx = 0;
          const uint32_t v = b->command ? BRAKE_OPEN : BRAKE_CLOSE;
          enterNewParamValueToParListForce(ax, &idx, &v, NULL, 4, PAR_COMMAND, 1);
          const uint16_t h = McParListHandOver(ax, idx, 1, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE,
                                               mcFB_KV_BRAKE_OPERATION);
          unlockMcObj(ax);
          if (h == 0) b->state = 2;
          else unlockMcObjParArray(ax, b->listTicket);
          break;
        }
        const int r = outcome(ax);
        if (r == 0) break;
        unlockMcObjParArray(ax, b->listTicket);
        if (r < 0) {
          op_fail(b, mcERR_PAR_LIST_OVERFLOW, &ev);
          break;
        }
        b->doneLatch = 1;
        b->Busy = 0;
        ev = MC_EVENT_DONE;
        b->state = 5;
        break;
      }
      case 5:
      case 255:
        if (b->Execute && b->edge) break;
        b->doneLatch = 0;
        b->state = McLeaveError(&b->internalError, &b->errorLatch);
        again = b->Execute;
        break;
      default:
        b->state = 0;
        break;
    }
  }
  checkNWStatus(b->lastAxis, b->lastAxis, &b->Busy, &b->errorLatch, &b->internalError, &b->state, &b->Busy);
  if (ev) writeNetTraceInfo(((uint32_t)mcFB_KV_BRAKE_OPERATION << 16) | ev, b->lastAxis, b->internalError);
  if (b->internalError) {
    b->errorLatch = 1;
    b->doneLatch = b->Busy = 0;
  }
  b->Done = b->doneLatch;
  b->Error = b->errorLatch;
  b->ErrorID = b->internalError;
}

/* ---- MC_KV_BrakeControl ---- */

static int command_known(uint8_t c) {
  return c == 0 || c == 1 || c == 2 || c == 4 || c == 6 || c == 8 || c == 10 || c == 16;
}

/* The end of a brake test: the axis the test owned in Homing (770) stands again. */
static void test_gives_back(ORV10AXIS_typ* ax) {
  MC_OBJ* o = mc_obj_of(ax);
  if (o->plcStateNext == mcAXIS_STANDSTILL && o->plcState == HOMING_SUB2) o->plcState = mcAXIS_STANDSTILL;
}

/* State 0's admission: 0 or the refusal. */
static uint16_t bc_admit(const MC_KV_BrakeControl_typ* b, const ORV10AXIS_typ* ax) {
  const uint8_t hw = mc_u8(ax, HW_TYPE_BYTE);
  if (hw == 0 || hw == 2 || hw == 129 || ax->obj_type == NC_OBJ_V_AXIS) return mcERR_AXIS_TYPE;
  const uint8_t c = b->Command;
  if (!command_known(c)) return mcERR_SCALED_VALUE;
  if (ax->if_kind == 129 && (c & 6u)) return mcERR_SCALED_VALUE;
  if (c & 2u) {
    const MC_BRAKE_TEST_PAR_typ* t = &b->Parameter.Test;
    if (McMagnitudesOk(3, (double)t->PositionErrorLimit, (double)t->TestTorque, (double)t->TestDuration))
      return mcERR_SCALED_VALUE;
    if (t->TestDuration > 0.0f && t->TestDuration < 0.0008f) return mcERR_SCALED_VALUE;
  }
  if ((c & 8u) && !McFinite(b->Parameter.Configuration.FilterTime)) return mcERR_SCALED_VALUE;
  const uint16_t plc = mc_obj_of(ax)->plcState;
  if (c <= 1 && plc > mcAXIS_STANDSTILL) return mcERR_PLC_STATE;
  if ((c & 4u) && plc != mcAXIS_STANDSTILL) return mcERR_PLC_STATE;
  if ((c & 8u) && plc != mcAXIS_DISABLED) return mcERR_PLC_STATE;
  return 0;
}

/* State 1's write list: 1 handed over (the list lock held). */
static int bc_send(MC_KV_BrakeControl_typ* b, ORV10AXIS_typ* ax) {
  if (!take_locks(ax, &b->listTicket)) return 0;
  const MC_OBJ* o = mc_obj_of(ax);
  const uint8_t c = b->command;
  const MC_BRAKE_PAR_typ* p = &b->parameter;
  uint16_t idx = 0;
  if (c & 2u) {
    const float dur = p->Test.TestDuration == 0.0f ? 0.1f : p->Test.TestDuration;
    const float lim = McBrakeToDrive(p->Test.PositionErrorLimit, o->factor, mc_u32(ax, AX_LOAD_ENC_REV),
                                     mc_u32(ax, AX_LOAD_UNITS));
    enterNewParamValueToParListForce(ax, &idx, &p->Test.TestTorque, NULL, 4, PAR_TEST_TORQUE, 1);
    enterNewParamValueToParListForce(ax, &idx, &lim, NULL, 4, PAR_POS_ERR_LIMIT, 1);
    enterNewParamValueToParListForce(ax, &idx, &dur, NULL, 4, PAR_TEST_DURATION, 1);
    if (p->Test.TestFlag) b->mode = (uint16_t)(b->mode | MC_BRAKE_MODE_TEST_BIT);
    else b->mode = (uint16_t)(b->mode & ~MC_BRAKE_MODE_TEST_BIT);
    if (!(c & 8u)) enterNewParamValueToParListForce(ax, &idx, &b->mode, NULL, 2, PAR_MODE, 1);
  }
  if (c & 8u) {
    if (ax->if_kind != 129)
      enterNewParamValueToParListForce(ax, &idx, &p->Configuration.FilterTime, NULL, 4, PAR_FILTER, 1);
    b->mode = McBrakeModeWord(&p->Configuration, b->mode);
    enterNewParamValueToParListForce(ax, &idx, &b->mode, NULL, 2, PAR_MODE, 1);
  }
  if (c <= 1 || (c & 4u)) {
    const uint32_t v = c == 0 ? BRAKE_CLOSE : c == 1 ? BRAKE_OPEN : BRAKE_TEST;
    enterNewParamValueToParListForce(ax, &idx, &v, NULL, 4, PAR_COMMAND, 1);
  }
  const uint16_t h =
      McParListHandOver(ax, idx, 0, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE_VLX, mcFB_KV_BRAKE_CONTROL);
  unlockMcObj(ax);
  if (h != 0) {
    unlockMcObjParArray(ax, b->listTicket);
    return 0;
  }
  return 1;
}

static void bc_fail(MC_KV_BrakeControl_typ* b, uint16_t number, uint16_t* ev) {
  b->errorLatch = 1;
  b->busyLatch = b->doneLatch = 0;
  b->state = McEnterError(&b->internalError, ev, number);
}

static uint32_t nc_cycles(void) { return p_nc_list ? orv_atomic_acquire_u32(&p_nc_list->cycle_counter) : 0u; }

void MC_KV_BrakeControl(MC_KV_BrakeControl_typ* b) {
  if (!b->Execute && !b->Busy && !b->Done && !b->Error && !b->errorLatch) return;
  if (!b->Execute) b->edge = 0;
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
        if (e == 0) e = bc_admit(b, ax);
        if (e) {
          bc_fail(b, e, &ev);
          break;
        }
        b->command = b->Command;
        b->parameter = b->Parameter;
        if (ax->if_kind == 129) {
          MC_BRAKE_CONFIG_PAR_typ* c = &b->parameter.Configuration;
          c->ConfigFlag3 = c->ConfigFlag4 = c->ConfigFlag5 = c->ConfigFlag6 = c->ConfigFlag7 = c->ConfigFlag8 = 0;
        }
        b->busyLatch = 1;
        b->state = 7;
        again = 1;
        break;
      }
      case 7: {
        CheckFunctSingleData d = {0};
        d.Axis = ax;
        d.LastAxis = b->lastAxis;
        d.Flags = CHECK_INIT_DONE;
        if (!CheckFunctSingle(&d)) break;
        if (d.ErrorID) {
          bc_fail(b, d.ErrorID, &ev);
          break;
        }
        b->mode = 0;
        b->state = b->command == 16 ? 3 : (b->command == 2 || b->command == 6 || b->command == 8) ? 8 : 1;
        again = 1;
        break;
      }
      case 8: {
        static const uint16_t ids[1] = {PAR_MODE};
        void* dest[1] = {&b->mode};
        if (send_read(ax, &b->listTicket, ids, dest, 1)) b->state = 9;
        break;
      }
      case 9: {
        const int r = outcome(ax);
        if (r == 0) break;
        unlockMcObjParArray(ax, b->listTicket);
        if (r < 0) {
          bc_fail(b, mcERR_PAR_LIST_OVERFLOW, &ev);
          break;
        }
        b->state = 1;
        again = 1;
        break;
      }
      case 1:
        if (!bc_send(b, ax)) break;
        b->state = 2;
        if (b->command & 4u) {
          MC_OBJ* o = mc_obj_of(ax);
          o->plcStateNext = HOMING_SUB2;
          mc_set_cmd_fb(o, mcFB_KV_BRAKE_CONTROL);
        }
        break;
      case 2: {
        const int r = outcome(ax);
        if (r == 0) break;
        unlockMcObjParArray(ax, b->listTicket);
        if (r < 0) {
          bc_fail(b, mcERR_DRIVE_ERROR, &ev);
          break;
        }
        MC_OBJ* o = mc_obj_of(ax);
        if (o->plcState == mcAXIS_STOPPING) {
          bc_fail(b, mcERR_ABORTED_BY_FB, &ev);
        } else if (o->plcState == mcAXIS_ERRORSTOP) {
          bc_fail(b, mcERR_DRIVE_ERROR, &ev);
        } else if (b->command & 4u) {
          o->plcState = HOMING_SUB2;
          o->activeFbId = mcFB_KV_BRAKE_CONTROL;
          o->plcStateNext = mcAXIS_STANDSTILL;
          b->state = 3;
          again = 1;
        } else {
          b->doneLatch = 1;
          ev = MC_EVENT_DONE;
          b->state = 6;
        }
        break;
      }
      case 3: {
        static const uint16_t ids[2] = {PAR_STATUS, PAR_MAX_POS_ERR};
        void* dest[2] = {&b->status, &b->positionErrorDrive};
        if (send_read(ax, &b->listTicket, ids, dest, b->command == 16 ? 1u : 2u)) b->state = 4;
        break;
      }
      case 4: {
        const int r = outcome(ax);
        if (r == 0) break;
        unlockMcObjParArray(ax, b->listTicket);
        if (r < 0) {
          if (b->command != 16) test_gives_back(ax);
          bc_fail(b, mcERR_PAR_LIST_OVERFLOW, &ev);
          break;
        }
        if (b->command == 16) {
          b->statusBit = (b->status & STATUS_BRAKE) ? 1u : 0u;
          b->doneLatch = 1;
          ev = MC_EVENT_DONE;
          b->state = 6;
        } else if (b->status & STATUS_TEST_RUNNING) {
          b->cycleStamp = nc_cycles();
          b->state = 5;
        } else if (b->status & STATUS_TEST_FAILED) {
          test_gives_back(ax);  /* a failed test leaves the axis standing, not owned */
          bc_fail(b, mcERR_BRAKE_TEST, &ev);
        } else {
          test_gives_back(ax);
          b->doneLatch = 1;
          ev = MC_EVENT_DONE;
          b->state = 6;
        }
        break;
      }
      case 5: {
        const uint32_t us = p_nc_list ? p_nc_list->cycle_us : 0u;
        const uint32_t wait = us ? POLL_US / us : 0u;
        if (nc_cycles() - b->cycleStamp > wait) {
          b->state = 3;
          again = 1;
        }
        break;
      }
      case 6:
      case 255:
        again = MC_EXEC_LEAVE_END(b) && b->Execute;
        break;
      default:
        b->state = 0;
        break;
    }
  }
  checkNWStatus(b->lastAxis, b->lastAxis, &b->busyLatch, &b->errorLatch, &b->internalError, &b->state, &b->Busy);
  if (ev) writeNetTraceInfo(((uint32_t)mcFB_KV_BRAKE_CONTROL << 16) | ev, b->lastAxis, b->internalError);
  if (b->internalError) {
    b->errorLatch = 1;
    b->doneLatch = b->busyLatch = 0;
    b->Done = b->Busy = 0;
    b->Error = 1;
  } else {
    if (b->doneLatch) b->busyLatch = 0;
    b->Done = b->doneLatch;
    b->Busy = b->busyLatch;
    b->Error = b->errorLatch;
  }
  b->PositionError = 0.0f;
  if (b->Done && b->lastAxis) {
    const MC_OBJ* o = mc_obj_of(b->lastAxis);
    b->PositionError = McBrakeToUnits(b->positionErrorDrive, o->factor, mc_u32(b->lastAxis, AX_LOAD_ENC_REV),
                                      mc_u32(b->lastAxis, AX_LOAD_UNITS));
  }
  b->BrakeStatus = b->statusBit;
  b->ErrorID = b->internalError;
}

/* MC_KV_ConfigPowerStageCheck: writes the drive's power-stage test mode (ParID 866, 32
 * bits, Option1 as bit 0 up to Option10 as bit 9) in one parameter list while the axis
 * is disabled. */
#include "orv10/mc/mc_drive.h"
#include "mc_axis_state.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_drive_fields.h"
#include "mc_locks.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include "mc_exec_end.h"

/* Runs as a state machine started by a rising Execute: 0 checks the axis, 1 waits for its
   initialisation, 2 builds and hands over the list, 3 waits for the outcome, and 200 or 255 hold
   the result. The parameter-list lock is taken in state 2 and kept until state 3 sees the list
   accepted or rejected. A busy lock or a refused hand-over leaves the state unchanged, so the next
   call repeats the step. */
#define PAR_TEST_MODE 866u


/* The test-mode word: each option byte shifted unchanged to its bit. */
static uint32_t McPowerStageTestMode(const MC_POWERSTAGE_CONFIG_typ* c) {
  /* Reads the options as one array, so they must stay ten consecutive bytes. Option1 and Option3
     at 1 give 1 + 4 = 5; a byte above 1 reaches into higher bits, as Option1 at 2 sets bit 1. */
  const uint8_t* o = &c->Option1;
  uint32_t v = 0;
  for (unsigned k = 0; k < 10; ++k) v |= (uint32_t)o[k] << k;
  return v;
}

static void psc_fail(MC_KV_ConfigPowerStageCheck_typ* b, uint16_t number, uint16_t* ev) {
  b->errorLatch = 1;
  b->busyLatch = b->doneLatch = 0;
  b->state = McEnterError(&b->internalError, ev, number);
}

void MC_KV_ConfigPowerStageCheck(MC_KV_ConfigPowerStageCheck_typ* b) {
  if (!b->Execute && !b->Busy && !b->Done && !b->Error && !b->errorLatch) return;
  /* edge marks the present Execute as used, so state 0 starts again only after it has been low. */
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
        uint16_t e = axisTake(ax, &b->lastAxis);
        if (e == 0 && (ax->if_kind == 129 || ax->obj_type == NC_OBJ_V_AXIS)) e = mcERR_AXIS_TYPE;
        if (e == 0 && mc_obj_of(ax)->plcState != mcAXIS_DISABLED) e = mcERR_PLC_STATE;
        if (e) {
          psc_fail(b, e, &ev);
          break;
        }
        /* From here on a change of the Configuration input no longer affects this write. */
        b->config = b->Configuration;
        b->busyLatch = 1;
        b->state = 1;
        again = 1;
        break;
      }
      case 1: {
        const uint16_t r = initDone(ax);
        if (r > 1) {
          psc_fail(b, r, &ev);
          break;
        }
        if (r == 0) break;
        b->state = 2;
        again = 1;
        break;
      }
      case 2: {
        MC_OBJ* o = mc_obj_of(ax);
        if (!McParListFree(o) || !lockMcObjParArray(ax, &b->listTicket)) break;
        /* Both locks or none: the list goes back so that other blocks can use it until the retry. */
        if (!lockMcObj(ax)) {
          unlockMcObjParArray(ax, b->listTicket);
          break;
        }
        b->testMode = McPowerStageTestMode(&b->config);
        uint16_t idx = 0;
        enterNewParamValueToParListForce(ax, &idx, &b->testMode, NULL, 4, PAR_TEST_MODE, 1);
        const uint16_t h = McParListHandOver(ax, idx, 1, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE_VLX,
                                             mcFB_KV_CONFIG_POWER_STAGE_CHECK);
        unlockMcObj(ax);
        if (h == 0) b->state = 3;
        else unlockMcObjParArray(ax, b->listTicket);
        break;
      }
      case 3: {
        const MC_PAR_LIST_HDR* h = &mc_obj_of(ax)->parList.hdr;
        if (orv_atomic_acquire_u8(&h->accepted)) {
          unlockMcObjParArray(ax, b->listTicket);
          b->doneLatch = 1;
          b->busyLatch = 0;
          ev = MC_EVENT_DONE;
          b->state = 200;
        } else if (orv_atomic_acquire_u8(&h->rejected)) {
          unlockMcObjParArray(ax, b->listTicket);
          psc_fail(b, mcERR_PAR_LIST_OVERFLOW, &ev);
        }
        break;
      }
      case 200:
      case 255:
        again = MC_EXEC_LEAVE_END(b) && b->Execute;
        break;
      default:
        b->state = 0;
        break;
    }
  }
  /* Comes before the outputs are set, so that an error entered here still clears Done and Busy. */
  checkNWStatus(b->lastAxis, b->lastAxis, &b->busyLatch, &b->errorLatch, &b->internalError, &b->state, &b->Busy);
  if (ev) writeNetTraceInfo(((uint32_t)mcFB_KV_CONFIG_POWER_STAGE_CHECK << 16) | ev, b->lastAxis, b->internalError);
  if (b->internalError) {
    b->errorLatch = 1;
    b->busyLatch = b->doneLatch = 0;
  }
  b->Done = b->doneLatch;
  b->Busy = b->busyLatch;
  b->Error = b->errorLatch;
  b->ErrorID = b->internalError;
}

/* MC_KV_SetHardwareInputs: forces the drive's digital input functions (reference switch,
 * both limit switches, both triggers) through the one-parameter service of the axis
 * structure (ParID 185, one byte); the force byte is written once after Enable and then
 * only when one of the five inputs changes. */
#include "orv10/mc/mc_drive.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_drive_fields.h"
#include "mc_locks.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include <string.h>

#define PAR_FORCE_INPUTS 185u
#define SVC_SUBJECT 165u
#define SVC_WRITE 264u
#define SVC_FAILED 0xFFFFu
#define FORCE_UNSENT 255u

static void shi_fail(MC_KV_SetHardwareInputs_typ* b, uint16_t number, uint16_t* ev) {
  b->errorLatch = 1;
  b->busyLatch = b->validLatch = 0;
  b->state = McEnterError(&b->internalError, ev, number);
}

void MC_KV_SetHardwareInputs(MC_KV_SetHardwareInputs_typ* b) {
  checkNWStatus(b->lastAxis, b->lastAxis, &b->busyLatch, &b->errorLatch, &b->internalError, &b->state, &b->validLatch);
  if (!b->Enable && !b->Valid && !b->Busy && !b->Error && !b->InputsWritten && !b->errorLatch) return;
  b->InputsWritten = 0;
  uint16_t ev = 0;
  ORV10AXIS_typ* ax = b->Axis;
  const uint8_t in[5] = {b->ReferenceSwitch, b->PositiveLimitSwitch, b->NegativeLimitSwitch, b->Trigger1, b->Trigger2};
  for (int again = 1; again;) {
    again = 0;
    switch (b->state) {
      case 0: {
        b->validLatch = b->busyLatch = 0;
        if (!b->Enable) break;
        b->internalError = 0;
        b->errorLatch = 0;
        uint16_t e = axisTake(ax, &b->lastAxis);
        if (e == 0 && ax->obj_type == NC_OBJ_V_AXIS) e = mcERR_AXIS_TYPE;
        if (e) {
          shi_fail(b, e, &ev);
          break;
        }
        CheckFunctSingleData d = {0};
        d.Axis = ax;
        d.LastAxis = b->lastAxis;
        d.Flags = CHECK_INIT_DONE;
        if (!CheckFunctSingle(&d)) break;
        if (d.ErrorID) {
          shi_fail(b, d.ErrorID, &ev);
          break;
        }
        b->validLatch = b->busyLatch = 1;
        b->force = FORCE_UNSENT;
        ev = MC_EVENT_DONE;
        b->state = 1;
        again = 1;
        break;
      }
      case 1: {
        if (!b->Enable) {
          b->state = 0;
          again = 1;
          break;
        }
        if (b->force != FORCE_UNSENT && memcmp(in, b->latched, sizeof in) == 0) break;
        memcpy(b->latched, in, sizeof in);
        uint8_t f = 0;
        for (unsigned k = 0; k < 5; ++k) f = (uint8_t)(f | (in[k] ? 1u << k : 0u));
        b->force = f;
        b->state = 2;
        again = 1;
        break;
      }
      case 2: {
        MC_OBJ* o = mc_obj_of(ax);
        if (!McParListFree(o) || !lockMcObjParArray(ax, &b->listTicket)) break;
        ax->par_pointer = &b->force;
        ax->par_id = PAR_FORCE_INPUTS;
        memset((uint8_t*)ax + NC_AX_SVC_ANSWER, 0, 2);
        if (McNcaction(ax, SVC_SUBJECT, SVC_WRITE, mcFB_KV_SET_HARDWARE_INPUTS) != 0) {
          unlockMcObjParArray(ax, b->listTicket);
          break;
        }
        b->state = 3;
        break;
      }
      case 3: {
        const uint16_t a = orv_atomic_relaxed_load_u16((const uint16_t*)(const void*)((const uint8_t*)ax + NC_AX_SVC_ANSWER));
        if (a == PAR_FORCE_INPUTS) {
          unlockMcObjParArray(ax, b->listTicket);
          b->InputsWritten = 1;
          b->state = 1;
        } else if (a == SVC_FAILED) {
          unlockMcObjParArray(ax, b->listTicket);
          shi_fail(b, mcERR_DRIVE_ERROR, &ev);
        }
        break;
      }
      case 255:
        b->validLatch = b->busyLatch = 0;
        if (!b->Enable) b->state = McLeaveError(&b->internalError, &b->errorLatch);
        break;
      default:
        b->state = 0;
        break;
    }
  }
  if (ev) writeNetTraceInfo(((uint32_t)mcFB_KV_SET_HARDWARE_INPUTS << 16) | ev, b->lastAxis, b->internalError);
  if (b->internalError) b->errorLatch = 1;
  b->Valid = b->validLatch;
  b->Busy = b->busyLatch;
  b->Error = b->errorLatch;
  b->ErrorID = b->internalError;
}

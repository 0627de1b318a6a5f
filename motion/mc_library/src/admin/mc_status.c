/* The status and actual-value blocks: MC_ReadStatus reports the PLCopen axis state as one
 * Boolean per state, MC_ReadActualPosition and MC_ReadActualVelocity the values that the
 * hooks keep in the axis's record, MC_ReadActualTorque sets up a cyclic read of the
 * motor torque and then reports it in every cycle. None commands or takes over the axis. */
#include "orv10/mc/mc_admin.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_cycdata.h"
#include "mc_cycinit.h"
#include "mc_locks.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include <string.h>

#define SLOT_MOTOR_TORQUE 111u

void MC_ReadStatus(MC_ReadStatus_typ* s) {
  if (!s->Valid && !s->Enable && !s->Error) return;
  s->Valid = s->Busy = 0;
  s->ErrorStop = s->Disabled = s->Stopping = s->StandStill = 0;
  s->DiscreteMotion = s->ContinuousMotion = s->SynchronizedMotion = s->Homing = 0;
  uint16_t ev = 0;
  if (s->state == 0 && s->Enable) {
    const uint16_t e = axisTake(s->Axis, &s->lastAxis);
    if (e) {
      s->state = McEnterError(&s->internalError, &ev, e);
    } else {
      s->internalError = 0;
      s->errorLatch = 0;
      s->state = 1;
      ev = MC_EVENT_DONE;
    }
  }
  if (s->state == 1) {
    if (!s->Enable) {
      s->state = 0;
    } else if (s->Axis != s->lastAxis) {
      s->state = McEnterError(&s->internalError, &ev, mcERR_AXIS_CHANGED);
    } else {
      s->Busy = 1;
      const uint16_t code = mc_obj_of(s->Axis)->plcState;
      uint8_t* outs[9] = {NULL, &s->Disabled, &s->StandStill, &s->Homing, &s->ErrorStop,
                          &s->Stopping, &s->DiscreteMotion, &s->ContinuousMotion, &s->SynchronizedMotion};
      const unsigned high = code >> 8;
      if (high <= 8) {
        if (outs[high]) *outs[high] = 1;
        s->Valid = 1;
        s->internalError = 0;
        s->errorLatch = 0;
      } else {
        s->internalError = mcERR_UNKNOWN_PLC_STATE;
        s->errorLatch = 1;
      }
    }
  } else if (s->state == 255 && !s->Enable) {
    s->state = McLeaveError(&s->internalError, &s->errorLatch);
  }
  McEndCall(mcFB_READ_STATUS, ev, s->lastAxis, &s->internalError, &s->ErrorID, &s->errorLatch, &s->Busy, &s->Error);
}

/* The shared record of the position and velocity blocks. */
typedef struct ReadValueRec {
  ORV10AXIS_typ* Axis;
  uint16_t ErrorID;
  float Position, Velocity;
  ORV10AXIS_typ* lastAxis;
  uint16_t internalError;
  uint8_t state, Enable, Valid, Busy, Error, errorLatch;
} ReadValueRec;

static void ReadValueStruct(ReadValueRec* r, uint16_t fb) {
  checkNWStatus(r->lastAxis, r->lastAxis, &r->Busy, &r->errorLatch, &r->internalError, &r->state, &r->Valid);
  r->Valid = r->Busy = 0;
  r->Position = r->Velocity = 0.0f;
  uint16_t ev = 0;
  if (r->state == 0) {
    r->Busy = 0;
    if (!r->Enable) return;
    const uint16_t e = axisTake(r->Axis, &r->lastAxis);
    if (e) {
      r->state = McEnterError(&r->internalError, &ev, e);
    } else {
      r->internalError = 0;
      r->errorLatch = 0;
      r->Busy = 1;
      const uint16_t d = initDone(r->Axis);
      if (d == 0) return;
      if (d != 1) {
        r->errorLatch = r->Error = 1;
        r->Busy = 0;
        r->state = 255;
        r->internalError = r->ErrorID = d;
        return;
      }
      r->state = 1;
      ev = MC_EVENT_DONE;
    }
  }
  if (r->state == 1) {
    if (!r->Enable) {
      r->state = 0;
      r->Busy = 0;
    } else if (r->Axis != r->lastAxis) {
      r->state = McEnterError(&r->internalError, &ev, mcERR_AXIS_CHANGED);
    } else {
      const MC_OBJ* o = mc_obj_of(r->Axis);
      r->Valid = r->Busy = 1;
      if (fb == mcFB_READ_ACTUAL_POSITION) {
        r->Position = orv_atomic_acquire_f32(&o->periodPosUnits);
        if (o->moduloPending == 1) r->Valid = 0;
      } else if (fb == mcFB_READ_ACTUAL_VELOCITY) {
        r->Velocity = orv_atomic_acquire_f32(&o->actVelocityUnits);
      }
    }
  } else if (r->state == 255) {
    r->Busy = 0;
    if (!r->Enable) {
      r->state = McLeaveError(&r->internalError, &r->errorLatch);
    }
  }
  McEndCall(fb, ev, r->lastAxis, &r->internalError, &r->ErrorID, &r->errorLatch, &r->Busy, &r->Error);
}

#define READ_VALUE_BLOCK(NAME, TYPE, FB, FIELD)                                                      \
  void NAME(TYPE* b) {                                                                              \
    if (!b->Valid && !b->Enable && !b->Error && !b->Busy) return;                                   \
    ReadValueRec r = {b->Axis, b->ErrorID, 0.0f, 0.0f, b->lastAxis, b->internalError, b->state,     \
                      b->Enable, b->Valid, b->Busy, b->Error, b->errorLatch};                        \
    ReadValueStruct(&r, FB);                                                                         \
    b->ErrorID = r.ErrorID;                                                                         \
    b->FIELD = r.FIELD;                                                                             \
    b->lastAxis = r.lastAxis;                                                                       \
    b->internalError = r.internalError;                                                             \
    b->state = r.state;                                                                             \
    b->Valid = r.Valid;                                                                             \
    b->Busy = r.Busy;                                                                               \
    b->Error = r.Error;                                                                             \
    b->errorLatch = r.errorLatch;                                                                   \
  }
READ_VALUE_BLOCK(MC_ReadActualPosition, MC_ReadActualPosition_typ, mcFB_READ_ACTUAL_POSITION, Position)
READ_VALUE_BLOCK(MC_ReadActualVelocity, MC_ReadActualVelocity_typ, mcFB_READ_ACTUAL_VELOCITY, Velocity)

void MC_ReadActualTorque(MC_ReadActualTorque_typ* t) {
  if (!t->Busy && !t->Enable && !t->Valid && !t->Error) return;
  t->Torque = 0.0f;
  checkNWStatus(t->lastAxis, t->lastAxis, &t->Busy, &t->errorLatch, &t->internalError, &t->state, &t->Valid);
  t->Valid = t->Busy = 0;
  uint16_t ev = 0;
  for (int again = 1; again;) {
    again = 0;
    switch (t->state) {
      case 0: {
        t->Busy = 0;
        if (!t->Enable) return;
        const uint16_t e = axisTake(t->Axis, &t->lastAxis);
        if (e) {
          t->errorLatch = 1;
          t->state = McEnterError(&t->internalError, &ev, e);
          break;
        }
        if (t->Axis->obj_type != NC_OBJ_AXIS) {
          t->errorLatch = 1;
          t->state = McEnterError(&t->internalError, &ev, mcERR_AXIS_TYPE);
          break;
        }
        t->Busy = 1;
        t->errorLatch = 0;
        t->internalError = 0;
        const uint16_t d = initDone(t->Axis);
        if (d == 0) return;
        if (d != 1) {
          t->errorLatch = t->Error = 1;
          t->Busy = 0;
          t->state = 255;
          t->ErrorID = t->internalError = d;
          return;
        }
        t->state = MC_CYC_READ_START;
        again = 1;
        break;
      }
      case 6:
      case 7:
      case 8: {
        if (t->Axis != t->lastAxis) {
          t->errorLatch = 1;
          t->Busy = 0;
          t->state = McEnterError(&t->internalError, &ev, mcERR_AXIS_CHANGED);
          break;
        }
        const MC_OBJ* o = mc_obj_of(t->Axis);
        MC_CYC_READ_REQ r;
        memset(&r, 0, sizeof r);
        r.axisInput = r.axis = t->Axis;
        r.ErrorID = t->internalError;
        r.state = t->state;
        r.expectedType = MC_CYC_ANY_TYPE;
        r.entry[0].ParID = o->pParIdTab ? o->pParIdTab[SLOT_MOTOR_TORQUE] : 0;
        r.entry[0].size = 4;
        r.entry[0].pImgPos = &t->imgPos;
        r.Enable = t->Enable;
        r.Busy = t->Busy;
        r.Error = t->errorLatch;
        r.cycTicket = t->cycTicket;
        r.listTicket = t->listTicket;
        const uint8_t before = t->state;
        const uint16_t res = CyclicReadInit(&r, mcFB_READ_ACTUAL_TORQUE);
        t->internalError = r.ErrorID;
        t->errorLatch = r.Error;
        t->Busy = r.Busy;
        t->state = r.state;
        t->cycTicket = r.cycTicket;
        t->listTicket = r.listTicket;
        if (res == MC_CYC_ERROR) {
          t->state = 255;
          ev = MC_EVENT_ERROR;
        } else if (res == MC_CYC_ENABLE_LOW) {
          t->state = 0;
          t->Busy = 0;
          return;
        } else if (res == MC_CYC_DONE) {
          t->state = 10;
          ev = MC_EVENT_DONE;
          again = 1;
        } else if (t->state != before) {
          again = t->state != 255;
          if (t->state == 255) ev = MC_EVENT_ERROR;
        }
        break;
      }
      case 10:
        if (!t->Enable) {
          t->state = 0;
          t->Busy = 0;
          break;
        }
        if (t->Axis != t->lastAxis) {
          t->errorLatch = 1;
          t->state = McEnterError(&t->internalError, &ev, mcERR_AXIS_CHANGED);
          break;
        }
        t->Torque = mc_cyc_image_f32(mc_obj_of(t->Axis)->pMcMod, t->imgPos);
        t->Busy = t->Valid = 1;
        break;
      case 255: {
        t->Busy = t->Valid = 0;
        uint16_t e;
        if (t->lastAxis && axisValid(t->lastAxis, NULL, &e)) {
          unlockMcObjParArray(t->lastAxis, t->listTicket);
          unlockCyclData(t->lastAxis, t->cycTicket);
        }
        if (!t->Enable) {
          t->state = McLeaveError(&t->internalError, &t->errorLatch);
        }
        break;
      }
      default:
        t->state = 0;
        break;
    }
  }
  McEndCall(mcFB_READ_ACTUAL_TORQUE, ev, t->lastAxis, &t->internalError, &t->ErrorID, &t->errorLatch, &t->Busy,
         &t->Error);
}

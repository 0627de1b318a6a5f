/* The blocks that evaluate a cam for the application: MC_KV_GetCamSlavePosition (the
 * slave position at a master position) and MC_KV_GetCamMasterPosition (the master
 * position at which the slave reaches a position). Both take the cam by name or from
 * memory, scale by the given axes' factors when axes are given, and compute in the call
 * after the one that accepted Execute. Above the evaluators (mc_cam_data) and the look-up
 * (mc_cam_lookup); they use the core's axis validation and trace only. */
#include "orv10/mc/mc_cam.h"
#include "mc_cam_lookup.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_locks.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"

/* The checks of state 0 shared by both blocks: the axes given, the factor and the cam. */
static uint16_t take_axes(ORV10AXIS_typ* master, ORV10AXIS_typ* slave, ORV10AXIS_typ** lastMaster,
                          ORV10AXIS_typ** lastSlave) {
  uint16_t e = 0;
  /* The slave is checked before the master, so its error is the one returned when both are bad. An
     axis that is not given is skipped and keeps its last entry, and an entry is replaced only
     after its axis has passed. */
  if (slave) {
    if (!axisValid(slave, *lastSlave, &e)) return e;
    *lastSlave = slave;
  }
  if (master) {
    if (!axisValid(master, *lastMaster, &e)) return e;
    *lastMaster = master;
  }
  return mcERR_NONE;
}

/* A name takes precedence: the address is used only when the name is empty, and a failed look-up
   returns its error without falling back to the address. On an error *cam keeps its old value. */
static uint16_t take_cam(const char* name, uint32_t address, uint32_t* cam) {
  if (name[0]) {
    const McCamProfileData* c = 0;
    const uint16_t e = getCamProfileDataAddress(name, &c);
    if (e) return e;
    *cam = (uint32_t)(uintptr_t)c;
    return mcERR_NONE;
  }
  if (!address) return mcERR_DATA_ADDRESS;
  *cam = address;
  return mcERR_NONE;
}

static const McCamProfileData* cam_at(uint32_t a) { return (const McCamProfileData*)(uintptr_t)a; }

/* The end of a call: trace, outputs. */
static void end_call(uint16_t fb, uint16_t event, uint16_t error, uint8_t doneLatch, uint8_t errorLatch,
                     uint16_t* errorId, uint8_t* done, uint8_t* busy, uint8_t* err) {
  /* The block number fills the upper 16 bits and the event the lower 16, so block 0x12 with event
     3 is traced as 0x00120003. Event 0 writes no trace, which keeps calls without a change of
     state out of it. */
  if (event) writeNetTraceInfo(((uint32_t)fb << 16) | event, 0, error);
  *errorId = error;
  /* A stored error overrides both latches. Without one, Busy is left as the state machine set it,
     since it has no latch of its own. */
  if (error) {
    *err = 1;
    *done = *busy = 0;
  } else {
    *done = doneLatch;
    *err = errorLatch;
  }
}

/* State 0 checks and stores the inputs, state 10 evaluates, and states 30 and 255 hold the outcome
   until Execute falls. If Execute falls while Busy is set, state 10 still runs, so Done shows for
   one call before the reset. */
void MC_KV_GetCamSlavePosition(MC_KV_GetCamSlavePosition_typ* p) {
  /* An idle block returns at once. The outputs are tested too, so that the call after Execute
     falls still reaches the reset below. */
  if (!p->Execute && !p->Done && !p->Busy && !p->Error) return;
  p->Done = p->Busy = p->Error = 0;
  p->ErrorID = 0;
  uint16_t ev = 0;
  switch (p->state) {
    case 0: {
      if (!p->Execute) break;
      p->doneLatch = p->errorLatch = 0;
      uint16_t e = take_axes(p->Master, p->Slave, &p->lastMaster, &p->lastSlave);
      float x = p->MasterPosition;
      if (!e && p->Master) x = p->MasterPosition * (float)mc_obj_of(p->Master)->factor;
      /* The negated comparison also refuses NaN, and testing x catches a product that overflowed
         in the scaling. */
      if (!e && (!(p->MasterPosition >= 0.0f) || !McFinite(x) || p->MasterFactor == 0u)) e = mcERR_SCALED_VALUE;
      if (!e) e = take_cam(p->ObjectName, p->DataAddress, &p->camAddress);
      if (e) {
        p->errorLatch = 1;
        p->state = McEnterError(&p->internalError, &ev, e);
        break;
      }
      /* The scaled position and the factors are stored because state 10 runs in a later call, when
         the inputs may have changed. */
      p->scaledPosition = x;
      p->masterFactor = p->MasterFactor;
      p->slaveFactor = p->SlaveFactor;
      p->Busy = 1;
      p->state = 10;
      break;
    }
    case 10: {
      float r = 0.0f;
      const uint16_t e = camSlavePosition(cam_at(p->camAddress), p->scaledPosition, p->masterFactor, p->slaveFactor, &r);
      if (e) {
        p->errorLatch = 1;
        p->state = McEnterError(&p->internalError, &ev, e);
        break;
      }
      p->value = r;
      /* The cam works in scaled units. With a slave invFactor of 0.001, a result of 500 is output
         as 0.5, while value keeps 500. */
      p->SlavePosition = p->Slave ? r * mc_obj_of(p->Slave)->invFactor : r;
      p->doneLatch = 1;
      p->state = 30;
      ev = MC_EVENT_DONE;
      break;
    }
    case 30:
    case 255:
      /* The latches repeat Done or Error in every call while Execute stays set, so a new
         evaluation needs a call with Execute low first. */
      if (p->Execute) break;
      p->SlavePosition = 0.0f;
      p->internalError = 0;
      p->doneLatch = p->errorLatch = 0;
      p->state = 0;
      break;
    default:
      p->state = 0;
      break;
  }
  end_call(mcFB_GET_CAM_SLAVE_POSITION, ev, p->internalError, p->doneLatch, p->errorLatch, &p->ErrorID, &p->Done,
           &p->Busy, &p->Error);
  if (p->Done) p->Busy = 0;
}

/* Runs the same states as the block above, but scales two inputs and converts the result back with
   the master's invFactor. */
void MC_KV_GetCamMasterPosition(MC_KV_GetCamMasterPosition_typ* p) {
  if (!p->Execute && !p->Done && !p->Busy && !p->Error) return;
  p->Done = p->Busy = p->Error = 0;
  p->ErrorID = 0;
  uint16_t ev = 0;
  switch (p->state) {
    case 0: {
      if (!p->Execute) break;
      p->doneLatch = p->errorLatch = 0;
      uint16_t e = take_axes(p->Master, p->Slave, &p->lastMaster, &p->lastSlave);
      float start = p->MasterStartPosition, slave = p->SlavePosition;
      if (!e && p->Master) start = p->MasterStartPosition * (float)mc_obj_of(p->Master)->factor;
      /* Each position uses its own axis' factor: with 1000 for the master and 100 for the slave, a
         start of 2 becomes 2000 and a slave position of 1.5 becomes 150. Only the start is tested
         for its sign, so the slave position may be negative. */
      if (!e && p->Slave) slave = p->SlavePosition * (float)mc_obj_of(p->Slave)->factor;
      if (!e && (!(p->MasterStartPosition >= 0.0f) || McRealsFinite(2, (double)start, (double)slave) ||
                 p->MasterFactor == 0u))
        e = mcERR_SCALED_VALUE;
      if (!e) e = take_cam(p->ObjectName, p->DataAddress, &p->camAddress);
      if (e) {
        p->errorLatch = 1;
        p->state = McEnterError(&p->internalError, &ev, e);
        break;
      }
      p->scaledStart = start;
      p->scaledSlave = slave;
      p->masterFactor = p->MasterFactor;
      p->slaveFactor = p->SlaveFactor;
      p->Busy = 1;
      p->state = 10;
      break;
    }
    case 10: {
      float r = 0.0f;
      const uint16_t e = camMasterPosition(cam_at(p->camAddress), p->scaledStart, p->scaledSlave, p->masterFactor,
                                           p->slaveFactor, &r);
      if (e) {
        p->errorLatch = 1;
        p->state = McEnterError(&p->internalError, &ev, e);
        break;
      }
      p->value = r;
      p->MasterPosition = p->Master ? r * mc_obj_of(p->Master)->invFactor : r;
      p->doneLatch = 1;
      p->state = 30;
      ev = MC_EVENT_DONE;
      break;
    }
    case 30:
    case 255:
      if (p->Execute) break;
      /* The position is valid only while Done is set, as the reset clears it together with the
         latches. */
      p->MasterPosition = 0.0f;
      p->internalError = 0;
      p->doneLatch = p->errorLatch = 0;
      p->state = 0;
      break;
    default:
      p->state = 0;
      break;
  }
  end_call(mcFB_GET_CAM_MASTER_POSITION, ev, p->internalError, p->doneLatch, p->errorLatch, &p->ErrorID, &p->Done,
           &p->Busy, &p->Error);
  if (p->Done) p->Busy = 0;
}

/* The endless-position blocks of an axis: MC_KV_InitEndlessPosition registers the
 * application's record in the axis's MC object under its record lock (the cycle hook
 * rewrites a valid record every NC cycle) after repairing one copy from the other;
 * MC_KV_CheckEndlessPosition only reads a record's two copies; MC_KV_InitEndlessPosOrvEnc
 * registers an external encoder's record in its channel's entry. All follow the simple
 * Execute cycle of the administrative blocks. */
#include "orv10/mc/mc_home.h"
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_block.h"
#include "mc_encoder_index.h"
#include "mc_command.h"
#include "mc_crc.h"
#include "mc_locks.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"

/* Three cyclic function blocks run the same small state machine: state 0 checks the inputs, 10
   does the work, 30 holds the result and 255 holds an error while Execute stays set. A call
   repeats its switch until the state stops changing, so a request can finish in one call. Both
   Init blocks do their work under the record lock and keep the application's pointer, so the
   record must outlive the call. A copy counts as valid when the checksum over its first 16 bytes
   equals its stored crc. Trace events are written once, after the loop. */
static int copy_valid(const MC_ENDLESS_COPY* c) { return CalculateChecksum(c, 16) == c->crc; }

/* ---- MC_KV_InitEndlessPosition ---- */
static void init_fail(MC_KV_InitEndlessPosition_typ* p, uint16_t number, uint16_t* ev) {
  p->internalError = number;
  p->errorLatch = 1;
  /* This block drives Busy directly instead of through a latch, so a failure has to clear what
     state 0 or 10 set earlier in the same call. */
  p->Busy = 0;
  p->state = 255;
  *ev = MC_EVENT_ERROR;
}

void MC_KV_InitEndlessPosition(MC_KV_InitEndlessPosition_typ* p) {
  /* An idle block returns at once. Testing the outputs as well lets a call after Execute has
     dropped still reach state 30 or 255 and reset them. */
  if (!p->Busy && !p->Execute && !p->Done && !p->Error) return;
  p->Busy = 0;
  uint16_t ev = 0;
  /* `first` forces the initial pass, since `before` starts equal to the state; after that the loop
     runs on only while a pass changes the state. */
  for (uint8_t before = p->state, first = 1; first || before != p->state; first = 0) {
    before = p->state;
    switch (p->state) {
      case 0: {
        if (!p->Execute) break;
        p->Busy = 1;
        uint16_t e = 0;
        if (!axisValid(p->Axis, p->lastAxis, &e)) {
          init_fail(p, e, &ev);
          break;
        }
        /* Stored only after the check passed, so the next axisValid call compares against the last
           accepted axis. */
        p->lastAxis = p->Axis;
        if (!p->DataAddress) init_fail(p, mcERR_SCALED_VALUE, &ev);
        else p->state = 10;
        break;
      }
      case 10: {
        p->Busy = 1;
        /* Without the lock the state stays 10 and Busy stays 1, which ends the loop; the next call
           tries again. */
        if (!lockMcObj(p->Axis)) break;
        MC_OBJ* o = mc_obj_of(p->Axis);
        /* Tested under the lock, and both branches fall through to the single unlock below, so no
           `break` may be added inside them. */
        if (o->plcState > mcAXIS_STANDSTILL) {
          init_fail(p, mcERR_PLC_STATE, &ev);
        } else {
          MC_ENDLESS_COPY* rec = (MC_ENDLESS_COPY*)p->DataAddress;
          o->pEndlessPos = rec;
          /* A record that fails validation still ends in Done; the verdict is kept only in
             endlessPosValid. */
          o->endlessPosValid = (uint8_t)ValidateChecksumEndlessPos(rec);
          p->Busy = 0;
          p->Done = 1;
          p->state = 30;
          ev = MC_EVENT_DONE;
        }
        unlockMcObj(p->Axis);
        break;
      }
      case 30:
        p->Done = 1;
        if (!p->Execute) {
          p->Done = 0;
          p->state = 0;
        }
        break;
      case 255:
        if (!p->Execute) p->state = McLeaveError(&p->internalError, &p->errorLatch);
        break;
      default:
        p->state = 0;
        break;
    }
  }
  if (ev)
    writeNetTraceInfo(((uint32_t)mcFB_INIT_ENDLESS_POSITION << 16) | ev, p->lastAxis,
                      p->internalError);
  p->ErrorID = p->internalError;
  if (p->internalError) p->errorLatch = 1;
  p->Error = p->errorLatch;
}

/* ---- MC_KV_CheckEndlessPosition ---- */
static void check_fail(MC_KV_CheckEndlessPosition_typ* p, uint16_t number, uint16_t* ev) {
  p->internalError = number;
  p->errorLatch = 1;
  p->state = 255;
  *ev = MC_EVENT_ERROR;
}

void MC_KV_CheckEndlessPosition(MC_KV_CheckEndlessPosition_typ* p) {
  if (!p->Execute && !p->Done && !p->Busy && !p->Error) return;
  /* The outputs are cleared here and rebuilt from the latches at the end, so the latches carry the
     result between calls. The early exit above must come first, because it reads the previous
     call's outputs. */
  p->Done = p->Busy = p->Error = p->Registered = p->DataValid = 0;
  uint16_t ev = 0;
  for (uint8_t before = p->state, first = 1; first || before != p->state; first = 0) {
    before = p->state;
    switch (p->state) {
      case 0: {
        if (!p->Execute) break;
        p->doneLatch = p->busyLatch = p->errorLatch = p->registeredLatch = p->validLatch = 0;
        p->internalError = 0;
        uint16_t e = 0;
        if (!axisValid(p->Axis, p->lastAxis, &e)) {
          check_fail(p, e, &ev);
          break;
        }
        p->lastAxis = p->Axis;
        /* With neither a given nor a registered record there is nothing to check: the block goes
           straight to Done with DataValid 0 and writes no trace event. */
        if (p->DataAddress || mc_obj_of(p->Axis)->pEndlessPos) {
          p->busyLatch = 1;
          p->state = 10;
        } else {
          p->doneLatch = 1;
          p->state = 30;
        }
        break;
      }
      case 10: {
        const MC_ENDLESS_COPY* registered = mc_obj_of(p->Axis)->pEndlessPos;
        const MC_ENDLESS_COPY* rec = (const MC_ENDLESS_COPY*)p->DataAddress;
        /* No address means the registered record is checked; passing that record's own address
           gives the same result. Any other address leaves Registered at 0. */
        if (!rec || rec == registered) {
          rec = registered;
          p->registeredLatch = 1;
        }
        /* One intact copy is enough: a damaged first copy with a matching second still gives 1. */
        p->validLatch = (uint8_t)(copy_valid(&rec[0]) || copy_valid(&rec[1]));
        p->busyLatch = 0;
        p->doneLatch = 1;
        p->state = 30;
        ev = MC_EVENT_DONE;
        break;
      }
      case 30:
        if (!p->Execute) {
          p->doneLatch = p->registeredLatch = p->validLatch = 0;
          p->state = 0;
        }
        break;
      case 255:
        if (!p->Execute) p->state = McLeaveError(&p->internalError, &p->errorLatch);
        break;
      default:
        p->state = 0;
        break;
    }
  }
  if (ev)
    writeNetTraceInfo(((uint32_t)mcFB_CHECK_ENDLESS_POSITION << 16) | ev, p->lastAxis,
                      p->internalError);
  /* An error overrides the latches, so Done, Busy, Registered and DataValid stay 0 beside it. */
  if (p->internalError) {
    p->Error = 1;
    p->ErrorID = p->internalError;
    p->doneLatch = p->busyLatch = p->registeredLatch = p->validLatch = 0;
  } else {
    p->Done = p->doneLatch;
    p->Busy = p->busyLatch;
    p->Error = p->errorLatch;
    p->Registered = p->registeredLatch;
    p->DataValid = p->validLatch;
    p->ErrorID = 0;
  }
}

/* ---- MC_KV_InitEndlessPosOrvEnc ---- */
static void enc_fail(MC_KV_InitEndlessPosOrvEnc_typ* p, uint16_t number, uint16_t* ev) {
  p->internalError = number;
  p->errorLatch = 1;
  p->state = 255;
  *ev = MC_EVENT_ERROR;
}

void MC_KV_InitEndlessPosOrvEnc(MC_KV_InitEndlessPosOrvEnc_typ* p) {
  if (!p->Execute && !p->Done && !p->Busy && !p->Error) return;
  p->Done = p->Busy = p->Error = p->DataValid = 0;
  p->ErrorID = 0;
  uint16_t ev = 0;
  for (uint8_t before = p->state, first = 1; first || before != p->state; first = 0) {
    before = p->state;
    switch (p->state) {
      case 0: {
        /* Cleared before Execute is tested, so the pass that follows state 255 also wipes the old
           error when no new request is present. */
        p->doneLatch = p->errorLatch = p->validLatch = 0;
        p->internalError = 0;
        if (!p->Execute) break;
        uint16_t e = 0;
        if (!axisValid(p->Axis, p->lastAxis, &e)) {
          enc_fail(p, e, &ev);
          break;
        }
        p->lastAxis = p->Axis;
        const uint8_t code = mc_u8(p->Axis, NC_AX_HARDWARE_CODE);
        /* Tested before the address and encoder, so an unsuitable axis reports the axis type error
           even if those inputs are wrong too. */
        if (p->Axis->obj_type != NC_OBJ_AXIS || code == 128 || code == 4) {
          enc_fail(p, mcERR_AXIS_TYPE, &ev);
          break;
        }
        if (!p->DataAddress) {
          enc_fail(p, mcERR_SCALED_VALUE, &ev);
          break;
        }
        uint8_t index = 0;
        if ((e = McExtEncoderIndex(code, p->Encoder, &index)) != 0) {
          enc_fail(p, e, &ev);
          break;
        }
        /* Kept in the block because state 10 may run in a later call if the lock was not obtained;
           Encoder is not read again. */
        p->encIndex = index;
        p->busyLatch = 1;
        p->state = 10;
        break;
      }
      case 10: {
        if (!lockMcObj(p->Axis)) break;
        MC_EXT_ENC* h = &mc_obj_of(p->Axis)->pMcMod->extEnc[p->encIndex];
        h->pRecord = (MC_EXT_ENDLESS_COPY*)p->DataAddress;
        ValidateChecksumEndlessPosExtEnc(h);
        p->busyLatch = 0;
        p->doneLatch = 1;
        /* Copied while the lock is held, so DataValid reports the outcome of this validation and
           is not refreshed in state 30. */
        p->validLatch = h->valid;
        p->state = 30;
        ev = MC_EVENT_DONE;
        unlockMcObj(p->Axis);
        break;
      }
      case 30:
      case 255:
        /* Going to state 0 changes the state, so the loop runs that case in the same call and
           clears the latches and error number. */
        if (!p->Execute) p->state = 0;
        break;
      default:
        p->state = 0;
        break;
    }
  }
  if (ev)
    writeNetTraceInfo(((uint32_t)mcFB_INIT_ENDLESS_POS_ENC << 16) | ev, p->lastAxis,
                      p->internalError);
  if (p->internalError) {
    p->Error = 1;
    p->ErrorID = p->internalError;
    p->busyLatch = p->doneLatch = p->validLatch = 0;
    p->errorLatch = 1;
  } else {
    p->Done = p->doneLatch;
    p->Busy = p->busyLatch;
    p->Error = p->errorLatch;
    p->DataValid = p->validLatch;
  }
}

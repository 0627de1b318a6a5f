/* The digital I/O and override blocks: MC_ReadDigitalInput and MC_ReadDigitalOutput set
 * up a cyclic read of a drive's input or output word and report one bit of it in every
 * cycle, MC_WriteDigitalOutput sets or clears one output through a parameter list,
 * MC_SetOverride (and SetOverride, shared with the cyclic moves) writes the axis's
 * override words. The allowed modules and channels follow the drive's HardwareCode. */
#include "orv10/mc/mc_admin.h"
#include "mc_axis_fields.h"
#include "mc_block.h"
#include "mc_axis_state.h"
#include "mc_command.h"
#include "mc_cycdata.h"
#include "mc_cycinit.h"
#include "mc_locks.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include <stddef.h>
#include <string.h>

/* Runs each block as a state machine whose position is kept in the instance's state field, so a
   call does a short step and returns, and the caller has to keep calling. The two read blocks
   share read_dio, which registers a cyclic read and then picks one bit out of the received image.
   The write block builds a parameter list, hands it over and polls the header for the answer.
   State 255 is the common error state; for the reads and the write it is also where locks still
   held are given back, so a failing branch just has to go there. */
#define DIO_INPUTS   5632u
#define DIO_OUTPUTS  5640u
#define DIO_SET      5904u
#define DIO_CLEAR    5912u
#define DIO_OUT_CFG  6008u
#define PAR_ENC1_TYPE 97u

/* The use passed to mc_dio_allowed. That function singles out DIO_READ_IN, so reading an output
   and writing it follow the same limits. */
enum { DIO_READ_IN, DIO_READ_OUT, DIO_WRITE };

/* 1 when the HardwareCode offers module and number for that use. */
static int mc_dio_allowed(uint8_t hw_code, unsigned use, uint8_t module, uint8_t number) {
  /* With these codes module 1 offers numbers 7 and 8 as inputs but 1 to 8 as outputs, so number 3
     is refused for a read of inputs and accepted for a write. The last rule of the function, for
     codes not named here, starts at module 2 instead. */
  if (hw_code == 5 || hw_code == 6 || hw_code == 9) {
    if (module != 1) return 0;
    return use == DIO_READ_IN ? (number == 7 || number == 8) : (number >= 1 && number <= 8);
  }
  if (hw_code == 12) return module == 1 && number >= 1 && number <= 10;
  if (module < 2 || module > 4) return 0;
  return number >= 1 && number <= (use == DIO_READ_IN ? 8 : 10);
}

/* Numbers count from 1, so number 1 is bit 0 and number 3 gives 0x0004. A number outside 1 to 16
   gives 0, which keeps the shift within the word. */
static uint16_t bit_mask(uint8_t number) { return number >= 1 && number <= 16 ? (uint16_t)(1u << (number - 1u)) : 0; }

static void read_dio(MC_ReadDigitalInput_typ* b, uint16_t fb, unsigned use, uint16_t base) {
  if (!b->Busy && !b->Enable && !b->Valid && !b->Error) return;
  checkNWStatus(b->lastAxis, b->lastAxis, &b->Busy, &b->errorLatch, &b->internalError, &b->state, &b->Valid);
  /* The outputs are rebuilt from nothing in every call, while errorLatch and internalError keep
     the error between calls and are copied back to Error and ErrorID at the end. */
  b->Busy = b->Error = b->Valid = b->Value = 0;
  b->ErrorID = 0;
  uint16_t ev = 0;
  ORV10AXIS_typ* ax = b->Axis;
  for (int again = 1; again;) {
    again = 0;
    switch (b->state) {
      case 0: {
        b->errorLatch = 0;
        b->internalError = 0;
        if (!b->Enable) break;
        const uint16_t e = axisTake(ax, &b->lastAxis);
        if (e) {
          b->state = McEnterError(&b->internalError, &ev, e);
          break;
        }
        if (!mc_dio_allowed(mc_u8(ax, NC_AX_HARDWARE_CODE), use, b->Input.Module, b->Input.Number)) {
          b->state = McEnterError(&b->internalError, &ev, mcERR_SCALED_VALUE);
          break;
        }
        b->module = b->Input.Module;
        b->number = b->Input.Number;
        b->Busy = 1;
        /* 0 means the initialisation is still running: the block stays Busy in state 0 and goes
           through the checks again in the next call. 1 lets it go on, and another value is itself
           the error number to report. */
        const uint16_t d = initDone(ax);
        if (d == 0) break;
        if (d != 1) {
          b->errorLatch = 1;
          b->Busy = 0;
          b->state = 255;
          b->internalError = d;
          break;
        }
        b->state = MC_CYC_READ_START;
        again = 1;
        break;
      }
      case 6:
      case 7:
      case 8: {
        if (ax != b->lastAxis) {
          b->errorLatch = 1;
          b->Busy = 0;
          b->state = McEnterError(&b->internalError, &ev, mcERR_AXIS_CHANGED);
          break;
        }
        /* The request is rebuilt on the stack in each call, so everything that must outlive the
           call is copied in before CyclicReadInit and copied back after it: state, error, Busy and
           both tickets. A ticket not copied back could not be given up in state 255. The ParID is
           the base plus the module, so inputs of module 2 are read from 5634. */
        MC_CYC_READ_REQ r;
        memset(&r, 0, sizeof r);
        r.axisInput = r.axis = ax;
        r.ErrorID = b->internalError;
        r.state = b->state;
        r.expectedType = MC_CYC_ANY_TYPE;
        r.entry[0].ParID = (uint16_t)(base + b->module);
        r.entry[0].size = 2;
        r.entry[0].pImgPos = &b->imgPos;
        r.Enable = b->Enable;
        r.Busy = b->Busy;
        r.Error = b->errorLatch;
        r.cycTicket = b->cycTicket;
        r.listTicket = b->listTicket;
        const uint8_t before = b->state;
        const uint16_t res = CyclicReadInit(&r, fb);
        b->internalError = r.ErrorID;
        b->errorLatch = r.Error;
        b->Busy = r.Busy;
        b->state = r.state;
        b->cycTicket = r.cycTicket;
        b->listTicket = r.listTicket;
        if (res == MC_CYC_ERROR) {
          b->state = 255;
          ev = MC_EVENT_ERROR;
        } else if (res == MC_CYC_ENABLE_LOW) {
          b->state = 0;
          b->Busy = 0;
          return;
        } else if (res == MC_CYC_DONE) {
          b->state = 200;
          ev = MC_EVENT_DONE;
          again = 1;
        } else if (b->state != before) {
          /* A changed state is worked on in the same call. An unchanged one means waiting, so the
             loop ends and the next call asks again. */
          again = b->state != 255;
          if (b->state == 255) ev = MC_EVENT_ERROR;
        }
        break;
      }
      case 200:
        if (!b->Enable) {
          b->state = 0;
          break;
        }
        if (ax != b->lastAxis) {
          b->errorLatch = 1;
          b->state = McEnterError(&b->internalError, &ev, mcERR_AXIS_CHANGED);
          break;
        }
        b->Busy = 1;
        /* Below this state the block stays Busy with Valid and Value at 0. It remains in state
           200, so the bit is reported again without a new registration once the axis is back. */
        if (mc_obj_of(ax)->plcState < mcAXIS_DISABLED) break;
        b->mask = bit_mask(b->number);
        b->raw = mc_cyc_image_u16(mc_obj_of(ax)->pMcMod, b->imgPos);
        b->Valid = 1;
        b->Value = (b->raw & b->mask) != 0;
        break;
      case 255: {
        b->Busy = 0;
        uint16_t e;
        /* The tickets belong to lastAxis, the axis they were taken on, and not to whatever Axis
           refers to by now. The reference is checked first because it was stored in an earlier
           call. */
        if (b->lastAxis && axisValid(b->lastAxis, NULL, &e)) {
          unlockMcObjParArray(b->lastAxis, b->listTicket);
          unlockCyclData(b->lastAxis, b->cycTicket);
        }
        if (!b->Enable) {
          b->state = McLeaveError(&b->internalError, &b->errorLatch);
        } else if (b->internalError) {
          b->errorLatch = 1;
        }
        break;
      }
      default:
        b->state = 0;
        break;
    }
  }
  if (ev) writeNetTraceInfo(((uint32_t)fb << 16) | ev, b->lastAxis, b->internalError);
  if (b->internalError) b->errorLatch = 1;
  b->Error = b->errorLatch;
  b->ErrorID = b->internalError;
  if (b->Error) b->Busy = 0;
}

void MC_ReadDigitalInput(MC_ReadDigitalInput_typ* b) { read_dio(b, mcFB_READ_DIGITAL_INPUT, DIO_READ_IN, DIO_INPUTS); }
/* The output block's instance has the input block's layout with its selector named
 * Output: the shared steps run on a copy of it. */
ORV10_STATIC_ASSERT(sizeof(MC_ReadDigitalOutput_typ) == sizeof(MC_ReadDigitalInput_typ), "one layout");
ORV10_STATIC_ASSERT(offsetof(MC_ReadDigitalOutput_typ, Output) == offsetof(MC_ReadDigitalInput_typ, Input),
                    "the selector at the same place");
ORV10_STATIC_ASSERT(offsetof(MC_ReadDigitalOutput_typ, errorLatch) == offsetof(MC_ReadDigitalInput_typ, errorLatch),
                    "the same fields after it");
void MC_ReadDigitalOutput(MC_ReadDigitalOutput_typ* b) {
  MC_ReadDigitalInput_typ r;
  memcpy(&r, b, sizeof r);
  read_dio(&r, mcFB_READ_DIGITAL_OUTPUT, DIO_READ_OUT, DIO_OUTPUTS);
  memcpy(b, &r, sizeof r);
}

/* ---- MC_WriteDigitalOutput ---- */
static uint32_t config_mask(uint8_t number) {
  /* Neighbouring outputs share one two-bit group: numbers 3 and 4 both give 0xC, and 9 and 10 both
     give 0x300. */
  static const uint32_t masks[] = {0x3, 0x3, 0xC, 0xC, 0x30, 0x30, 0xC0, 0xC0, 0x300, 0x300};
  return number >= 1 && number <= 10 ? masks[number - 1] : 0;
}

/* Takes no part in unlocking: it only moves to state 255, which gives the list back in the next
   call. It can therefore be used with the list lock held. */
static void wdo_fail(MC_WriteDigitalOutput_typ* b, uint16_t number, uint16_t* ev) {
  b->errorLatch = 1;
  b->Busy = 0;
  b->state = McEnterError(&b->internalError, ev, number);
}

void MC_WriteDigitalOutput(MC_WriteDigitalOutput_typ* b) {
  if (!b->Execute && !b->Busy && !b->Done && !b->Error) return;
  if (!b->Execute) b->edge = 0;
  b->Busy = b->Done = b->Error = 0;
  b->ErrorID = 0;
  uint16_t ev = 0;
  ORV10AXIS_typ* ax = b->Axis;
  for (int again = 1; again;) {
    again = 0;
    switch (b->state) {
      case 0: {
        b->errorLatch = 0;
        b->internalError = 0;
        if (!b->Execute) break;
        b->edge = 1;
        const uint16_t e = axisTake(ax, &b->lastAxis);
        if (e) {
          wdo_fail(b, e, &ev);
          break;
        }
        if (!mc_dio_allowed(mc_u8(ax, NC_AX_HARDWARE_CODE), DIO_WRITE, b->Output.Module, b->Output.Number)) {
          wdo_fail(b, mcERR_SCALED_VALUE, &ev);
          break;
        }
        b->module = b->Output.Module;
        b->number = b->Output.Number;
        b->value = b->Value;
        b->Busy = 1;
        b->state = 1;
        break;
      }
      case 1: {
        b->Busy = 1;
        CheckFunctSingleData d = {0};
        d.Axis = ax;
        d.LastAxis = b->lastAxis;
        d.Flags = CHECK_AXIS_UNCHANGED | CHECK_INIT_DONE;
        if (!CheckFunctSingle(&d)) break;
        if (d.ErrorID) {
          wdo_fail(b, d.ErrorID, &ev);
          break;
        }
        /* edge is cleared by a call with Execute low and set in state 0. Finding it clear with
           Execute high means Execute fell and rose again while the block was waiting, so the
           command starts over with the present inputs instead of the latched ones. */
        if (!b->edge && b->Execute) {
          b->state = 0;
          again = 1;
          break;
        }
        MC_OBJ* o = mc_obj_of(ax);
        /* The list lock is taken before the object lock and given back if the second one fails, so
           a waiting block does not keep the list from others. The object lock covers the building
           of the list, while the list lock is kept until the drive has answered. */
        if (!McParListFree(o) || !lockMcObjParArray(ax, &b->listTicket)) break;
        if (!lockMcObj(ax)) {
          unlockMcObjParArray(ax, b->listTicket);
          break;
        }
        const uint8_t hw = mc_u8(ax, NC_AX_HARDWARE_CODE);
        uint16_t idx = 0;
        if ((hw == 5 || hw == 6) && b->number >= 1 && b->number <= 4) {
          const uint8_t two = 2;
          enterNewParamValueToParListForce(ax, &idx, &two, NULL, 1, PAR_ENC1_TYPE, 1);
        }
        /* The configuration entry goes into the list ahead of the entry that sets or clears the
           output. HardwareCode 12 gets no such entry. */
        if (hw != 12) {
          const uint32_t m = config_mask(b->number);
          enterNewParamValueToParListForce(ax, &idx, &m, NULL, 4, (uint16_t)(DIO_OUT_CFG + b->module), 1);
        }
        b->mask = bit_mask(b->number);
        /* Value picks the parameter, and the mask is the same either way. For module 2, number 3,
           the word 0x0004 goes to 5906 to set the output and to 5914 to clear it. */
        enterNewParamValueToParListForce(ax, &idx, &b->mask, NULL, 2,
                                         (uint16_t)((b->value ? DIO_SET : DIO_CLEAR) + b->module), 1);
        const uint16_t h = McParListHandOver(ax, idx, 0, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE,
                                             mcFB_WRITE_DIGITAL_OUTPUT);
        unlockMcObj(ax);
        /* A refused hand-over is not an error here: the list is released, the state stays 1 and
           the next call builds the list again. */
        if (h == 0) b->state = 2;
        else unlockMcObjParArray(ax, b->listTicket);
        break;
      }
      case 2: {
        b->Busy = 1;
        if (ax != b->lastAxis) {
          wdo_fail(b, mcERR_AXIS_CHANGED, &ev);
          break;
        }
        if (!lockMcObj(ax)) break;
        const MC_PAR_LIST_HDR* h = &mc_obj_of(ax)->parList.hdr;
        if (orv_atomic_acquire_u8(&h->accepted)) {
          unlockMcObjParArray(ax, b->listTicket);
          /* Done is set directly in this call, so it is seen for one call even if Execute fell
             while the drive was answering. */
          b->Done = b->doneLatch = 1;
          b->Busy = 0;
          b->state = 200;
        } else if (orv_atomic_acquire_u8(&h->rejected)) {
          unlockMcObjParArray(ax, b->listTicket);
          wdo_fail(b, mcERR_DRIVE_ERROR, &ev);
        }
        unlockMcObj(ax);
        break;
      }
      case 200:
        if (ax != b->lastAxis) {
          wdo_fail(b, mcERR_AXIS_CHANGED, &ev);
          break;
        }
        /* Done holds until Execute has been low for a call. After that the loop runs once more, so
           a new rising edge seen in this call starts its command without losing a cycle. */
        if (b->Execute && b->edge) {
          b->Done = b->doneLatch;
        } else {
          b->Done = b->doneLatch = 0;
          b->state = McLeaveError(&b->internalError, &b->errorLatch);
          again = 1;
        }
        break;
      case 255: {
        b->Busy = 0;
        uint16_t e;
        if (b->lastAxis && axisValid(b->lastAxis, NULL, &e)) unlockMcObjParArray(b->lastAxis, b->listTicket);
        if (!b->Execute) {
          b->Done = b->doneLatch = 0;
          b->state = McLeaveError(&b->internalError, &b->errorLatch);
        }
        break;
      }
      default:
        b->state = 0;
        break;
    }
  }
  checkNWStatus(b->lastAxis, b->lastAxis, &b->Busy, &b->errorLatch, &b->internalError, &b->state, &b->Busy);
  if (ev) writeNetTraceInfo(((uint32_t)mcFB_WRITE_DIGITAL_OUTPUT << 16) | ev, b->lastAxis, b->internalError);
  b->Error = b->errorLatch;
  b->ErrorID = b->internalError;
}

/* ---- overrides ---- */
void SetOverride(ORV10AXIS_typ* ax, float vel, float acc) {
  /* The words count in 1/10000 and adding 0.5 rounds to the nearest, so 0.5 becomes 5000 and 2.0
     becomes 20000. There is no range check here: the caller must pass factors that fit 16 bits.
     overrideValue keeps the unrounded product. */
  const uint16_t v = (uint16_t)(unsigned)(0.5 + (double)vel * 10000.0);
  const uint16_t a = (uint16_t)(unsigned)(0.5 + (double)acc * 10000.0);
  mc_put_override(ax, v, a);
  mc_obj_of(ax)->overrideValue = vel * 10000.0f;
}

void MC_SetOverride(MC_SetOverride_typ* b) {
  if (!b->Busy && !b->Enable && !b->Enabled && !b->Error) return;
  checkNWStatus(b->lastAxis, b->lastAxis, &b->Busy, &b->errorLatch, &b->internalError, &b->state, &b->Enabled);
  b->Enabled = b->Busy = 0;
  uint16_t ev = 0;
  ORV10AXIS_typ* ax = b->Axis;
  switch (b->state) {
    case 0: {
      if (!b->Enable) break;
      const uint16_t e = axisTake(ax, &b->lastAxis);
      if (e) {
        b->state = McEnterError(&b->internalError, &ev, e);
        break;
      }
      b->errorLatch = 0;
      b->internalError = 0;
      b->Busy = 1;
      const uint16_t d = initDone(ax);
      if (d == 0) break;
      if (d != 1) {
        b->errorLatch = b->Error = 1;
        b->Busy = 0;
        b->state = 255;
        b->ErrorID = b->internalError = d;
        return;
      }
      b->state = 2;
      ev = MC_EVENT_DONE;
    }
      /* fall through */
    case 2: {
      if (!b->Enable) {
        /* Dropping Enable does not reset the override: the words written last stay in force. */
        b->state = 0;
        break;
      }
      if (ax != b->lastAxis) {
        b->errorLatch = 1;
        b->state = McEnterError(&b->internalError, &ev, mcERR_AXIS_CHANGED);
        break;
      }
      const double v = b->VelFactor, a = b->AccFactor;
      /* Written as negated ranges so that a NaN, which fails every comparison, is refused too.
         Velocity may be 0 and stop the axis, but the lower bound for acceleration keeps its
         rounded word at 1 or more. */
      if (!(v >= 0.0 && v <= 2.0) || !(a >= 0.00005 && a <= 2.0)) {
        b->errorLatch = 1;
        b->state = McEnterError(&b->internalError, &ev, mcERR_SCALED_VALUE);
        break;
      }
      MC_OBJ* o = mc_obj_of(ax);
      /* During synchronous cyclic motion the axis runs with 1.0 for both factors, whatever was
         asked for. The requested factors are still stored in the two Whole fields, apart from the
         applied ones. */
      const int forced = o->plcState == mcAXIS_SYNC_CYCLIC;
      b->velApplied = forced ? 1.0f : b->VelFactor;
      b->accApplied = forced ? 1.0f : b->AccFactor;
      SetOverride(ax, b->velApplied, b->accApplied);
      o->overrideVelWhole = b->VelFactor;
      o->overrideAccWhole = b->AccFactor;
      b->Busy = b->Enabled = 1;
      break;
    }
    case 255:
      b->Busy = b->Enabled = 0;
      if (!b->Enable) {
        b->state = McLeaveError(&b->internalError, &b->errorLatch);
      }
      break;
    default:
      b->state = 0;
      break;
  }
  McEndCall(mcFB_SET_OVERRIDE, ev, b->lastAxis, &b->internalError, &b->ErrorID, &b->errorLatch, &b->Busy, &b->Error);
  if (b->internalError) b->Enabled = 0;
}

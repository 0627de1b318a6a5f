/* MC_KV_InitModPos: gives an axis a new period (0 = none) and unit factor at run time.
 * The drive gets the period (and its software end positions switched off while a period
 * is set) in one parameter list; once the drive has accepted it, the library's scaling,
 * its PLCopen limits and the modulo bookkeeping of the axis take the new values in one
 * step under the record lock. A period beyond the library's signed 23-bit period range
 * is refused before anything is sent.
 * States: 0 idle, 1 list, 2 outcome, 3 library update, 4 done, 255 error. */
#include "orv10/mc/mc_move.h"
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_command.h"
#include "mc_locks.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include <string.h>

#define MC_FB_INIT_MOD_POS 14u
#define MC_PERIOD_MAX      8388607u

static void imp_fail(MC_KV_InitModPos_typ* b, uint16_t number, uint16_t* ev) {
  b->internalError = number;
  b->errorLatch = 1;
  b->state = 255;
  *ev = MC_EVENT_ERROR;
}

static int new_edge(const MC_KV_InitModPos_typ* b) { return b->Execute && !b->executeLatch; }

/* The library's side of the new period and factor. */
static void update_library(MC_OBJ* o, const ORV10AXIS_typ* ax, uint32_t period, uint32_t factor) {
  if ((int32_t)period != o->period) {
    o->period = (int32_t)period;
    ModuloInit(o, ax->position);
  }
  o->factor = factor;
  o->invFactorD = 1.0 / (double)factor;
  o->invFactor = (float)o->invFactorD;
  o->halfInvFactor = o->invFactor * 0.5f;
  const float k = o->invFactor;
  o->swEndPos = (float)mc_i32(ax, NC_AX_SW_END_POS) * k;
  o->swEndNeg = (float)mc_i32(ax, NC_AX_SW_END_NEG) * k;
  o->lagError = mc_f32(ax, NC_AX_LAG_ERROR) * k;
  o->maxVelPos = o->maxVelNeg = mc_f32(ax, NC_AX_LIMITS) * k;
  o->maxAccPos = o->maxAccNeg = mc_f32(ax, NC_AX_LIMITS + 8u) * k;
  o->maxDecPos = o->maxDecNeg = mc_f32(ax, NC_AX_LIMITS + 12u) * k;
  for (unsigned i = 0; i < 6; ++i) o->basis[i] = mc_f32(ax, NC_AX_BASIS_MOVES + 4u * i) * k;
  o->parFactor = o->factor;
  o->parPeriod = o->period;
  /* "homed by the library" is the homing block's finished flag (homedOnce), which the
   * cycle hook's upkeep start takes over: a period or a virtual axis sets it, a period 0
   * on a real axis leaves it as it is, so it never clears a homing that has just ended */
  if (o->period != 0 || ax->obj_type != NC_OBJ_AXIS) o->homedOnce = 1;
}

static int imp_state(MC_KV_InitModPos_typ* b, uint16_t* ev) {
  ORV10AXIS_typ* ax = b->Axis;
  switch (b->state) {
    case 0: {
      b->executeLatch = 0;
      if (!b->Execute) return 0;
      b->executeLatch = 1;
      uint16_t e = 0;
      if (!axisValid(ax, b->lastAxis, &e)) {
        imp_fail(b, e, ev);
        return 0;
      }
      b->lastAxis = ax;
      if (mc_obj_of(ax)->plcState > mcAXIS_STANDSTILL) {
        imp_fail(b, mcERR_PLC_STATE, ev);
        return 0;
      }
      if (b->Period > MC_PERIOD_MAX) {
        imp_fail(b, mcERR_SCALED_VALUE, ev);
        return 0;
      }
      b->Busy = 1;
      b->errorLatch = 0;
      b->internalError = 0;
      b->periodCopy = b->Period;
      b->factorCopy = b->Factor ? b->Factor : 1u;
      b->state = 1;
      return 1;
    }
    case 1: {
      if (new_edge(b)) {
        b->state = 0;
        return 1;
      }
      CheckFunctSingleData k;
      memset(&k, 0, sizeof k);
      k.Axis = ax;
      k.LastAxis = b->lastAxis;
      k.Flags = CHECK_INIT_DONE;
      b->Busy = 1;
      if (!CheckFunctSingle(&k)) return 0;
      if (k.ErrorID) {
        imp_fail(b, k.ErrorID, ev);
        return 0;
      }
      if (ax != b->lastAxis) {
        imp_fail(b, mcERR_AXIS_CHANGED, ev);
        return 0;
      }
      MC_OBJ* o = mc_obj_of(ax);
      if (!McParListFree(o)) return 0;
      if (!lockMcObjParArray(ax, &b->listTicket)) return 0;
      if (!lockMcObj(ax)) {
        unlockMcObjParArray(ax, b->listTicket);
        return 0;
      }
      const int real = ax->obj_type == NC_OBJ_AXIS;
      if (!real && b->periodCopy == 0) {
        unlockMcObj(ax);
        unlockMcObjParArray(ax, b->listTicket);
        b->state = 3;
        return 1;
      }
      uint16_t n = 0;
      uint8_t ignore = 0;
      if (b->periodCopy != 0) {
        const int32_t p = (int32_t)b->periodCopy;
        enterNewParamValueToParListForce(ax, &n, &p, NULL, 4, o->pParIdTab[28], 1);
        ignore = 1;
      }
      enterNewParamValueToParListForce(ax, &n, &ignore, NULL, 1, o->pParIdTab[1], 1);
      const uint16_t r = McParListHandOver(ax, n, 0, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE,
                                           MC_FB_INIT_MOD_POS);
      unlockMcObj(ax);
      if (r == 0) {
        b->state = 2;
      } else {
        unlockMcObjParArray(ax, b->listTicket);
      }
      return 0;
    }
    case 2: {
      b->Busy = 1;
      if (ax != b->lastAxis) {
        imp_fail(b, mcERR_AXIS_CHANGED, ev);
        return 0;
      }
      if (!lockMcObj(ax)) return 0;
      MC_OBJ* o = mc_obj_of(ax);
      const MC_PAR_LIST_HDR* h = &o->parList.hdr;
      int r = 0;
      if (orv_atomic_acquire_u8(&h->accepted)) {
        unlockMcObjParArray(ax, b->listTicket);
        b->state = 3;
        r = 1;
      } else if (orv_atomic_acquire_u8(&h->rejected) || orv_atomic_acquire_u8(&h->aborted)) {
        unlockMcObjParArray(ax, b->listTicket);
        b->Busy = 0;
        imp_fail(b, mcERR_PAR_LIST_OVERFLOW, ev);
      }
      unlockMcObj(ax);
      return r;
    }
    case 3: {
      if (!lockMcObj(ax)) {
        b->Busy = 1;
        return 0;
      }
      update_library(mc_obj_of(ax), ax, b->periodCopy, b->factorCopy);
      unlockMcObj(ax);
      b->Busy = 0;
      b->Done = 1;
      b->state = 4;
      return 0;
    }
    case 4:
      if (b->Execute && !new_edge(b)) {
        b->Done = 1;
        return 0;
      }
      b->errorLatch = 0;
      b->internalError = 0;
      b->state = 0;
      return 1;
    default: {
      b->Busy = 0;
      uint16_t e = 0;
      if (b->lastAxis && axisValid(b->lastAxis, b->lastAxis, &e)) unlockMcObjParArray(b->lastAxis, b->listTicket);
      if (!b->Execute || new_edge(b)) {
        b->errorLatch = 0;
        b->internalError = 0;
        b->state = 0;
        return 1;
      }
      return 0;
    }
  }
}

void MC_KV_InitModPos(MC_KV_InitModPos_typ* b) {
  if (!b->Execute && !b->Busy && !b->Done && !b->Error) return;
  if (!b->Execute) b->executeLatch = 0;
  b->Done = b->Busy = 0;
  uint16_t ev = 0;
  for (int guard = 0; guard < 8 && imp_state(b, &ev);) ++guard;
  checkNWStatus(b->Axis, b->Axis, &b->Busy, &b->errorLatch, &b->internalError, &b->state, NULL);
  if (ev) writeNetTraceInfo(((uint32_t)MC_FB_INIT_MOD_POS << 16) | ev, b->Axis, b->internalError);
  b->ErrorID = b->internalError;
  if (b->internalError) b->errorLatch = 1;
  b->Error = b->errorLatch;
}

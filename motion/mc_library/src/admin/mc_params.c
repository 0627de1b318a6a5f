/* The PLCopen parameter blocks: MC_ReadParameter and MC_ReadBoolParameter report an
 * axis's parameters by PLCopen number, MC_WriteParameter changes them (through a parameter
 * list to the drive where the drive holds them, at once where they only steer the
 * library), MC_WriteBoolParameter refuses every number. The number tables are pure
 * functions of the axis's records. */
#include "orv10/mc/mc_admin.h"
#include "mc_axis_fields.h"
#include "mc_block.h"
#include "mc_axis_state.h"
#include "mc_command.h"
#include "mc_globals.h"
#include "mc_list_shadows.h"
#include "mc_locks.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include <string.h>
#include "orv10/orv_convert.h"

/* Serves reads mostly from values the library already holds, and sends writes either straight into
   the library's fields or through a parameter list whose acceptance is awaited. A write passes
   value_check, then set_at_once, then write_list, and write_accepted brings the library's copies
   into line once the drive has agreed, so a later read shows the new value. Number 1015 is the one
   read that asks the drive. The block instances keep their state between calls and must be called
   repeatedly; the parameter list of an axis is shared, so it is locked from building the list
   until the answer. */
#define READ_OK        0u
#define READ_DRIVE     1u   /* 1015: read from the drive */
#define READ_NOT_VALID 2u   /* shown without Valid */
#define SLOT_MAX_TORQUE 12u

/* pParIdTab maps a slot to the ParID used on this axis. A missing table or a ParID of 0 both mean
   the axis does not have the parameter, and its number is then refused. */
static int has_slot(const MC_OBJ* o, unsigned slot) { return o->pParIdTab && o->pParIdTab[slot] != 0; }
static uint16_t slot_parid(const MC_OBJ* o, unsigned slot) { return o->pParIdTab ? o->pParIdTab[slot] : 0; }
/* Indexed by number minus 1001. The order is not ascending: 1004 uses slot 18 and 1005 uses slot
   17. */
static const uint8_t basis_slots[6] = {14, 15, 16, 18, 17, 19};

/* The value of a number: READ_OK, READ_DRIVE, READ_NOT_VALID or 29204. */
static uint16_t read_value(const ORV10AXIS_typ* ax, int16_t n, float* v) {
  const MC_OBJ* o = mc_obj_of(ax);
  const uint8_t* st = (const uint8_t*)ax->element->axis_state;
  const int real = ax->obj_type == NC_OBJ_AXIS;
  switch (n) {
    case 1: *v = o->cmdTargetUnits; return READ_OK;
    /* A break out of the switch, here and in the cases below, ends in mcERR_PARAMETER_NUMBER, so a
       number this axis lacks looks the same as an unknown one. */
    case 2: if (!has_slot(o, 2)) break; *v = o->swEndPos; return READ_OK;
    case 3: if (!has_slot(o, 3)) break; *v = o->swEndNeg; return READ_OK;
    case 7: if (!has_slot(o, 4)) break; *v = o->lagError; return READ_OK;
    case 8: *v = o->maxVelPos; return READ_OK;
    case 9: if (!has_slot(o, 5)) break; *v = o->maxVelNeg; return READ_OK;
    case 10: *v = orv_atomic_acquire_f32(&o->actVelocityUnits); return READ_OK;
    /* overrideValue counts in 1/10000, so a commanded velocity of 100 with an override of 5000 is
       reported as 50. */
    case 11: *v = o->cmdVelocityUnits * (o->overrideValue / 10000.0f); return READ_OK;
    case 12: *v = o->maxAccPos; return READ_OK;
    case 13: if (!has_slot(o, 7)) break; *v = o->maxAccNeg; return READ_OK;
    case 14: *v = o->maxDecPos; return READ_OK;
    case 15: if (!has_slot(o, 9)) break; *v = o->maxDecNeg; return READ_OK;
    case 16: if (!has_slot(o, 11)) break; *v = o->maxJerkUnits; return READ_OK;
    case 1000: if (!has_slot(o, 13)) break; *v = o->overrideValue; return READ_OK;
    case 1001: case 1002: case 1003: case 1004: case 1005: case 1006:
      if (!has_slot(o, basis_slots[n - 1001])) break;
      *v = o->basis[n - 1001];
      return READ_OK;
    case 1007: *v = (float)o->factor; return READ_OK;
    case 1008: *v = (float)o->period; return READ_OK;
    case 1009: if (!has_slot(o, 27)) break; *v = o->periodTargetWindow; return READ_OK;
    case 1010: *v = o->par1010; return READ_OK;
    case 1011: *v = o->par1011; return READ_OK;
    case 1012: *v = o->dynamicsSource; return READ_OK;
    case 1013: *v = o->stopSelection; return READ_OK;
    case 1014: *v = o->swLimitIgnore; return READ_OK;
    case 1015: if (!has_slot(o, SLOT_MAX_TORQUE)) break; return READ_DRIVE;
    case 1016: if (!real) break; *v = (float)o->encHalfRange; return READ_OK;
    case 1017: case 1018:
      if (ax->if_kind != 1 && ax->if_kind != 129) break;
      *v = (float)(n == 1017 ? o->nodeCycleUs : o->nodeCycleTotal);
      /* Until this flag is 1 the number is accepted but its value is withheld: the block stays
         Busy without Valid and raises no error. */
      return mc_u8(ax, NC_AX_NET_INIT) == 1 ? READ_OK : READ_NOT_VALID;
    case 1019: {
      /* Never below 1, even when the axis has no state record, while the period of number 1020
         falls back to 0. */
      const float f = st ? (float)mc_u32(st, NC_AXST_PLC_FACTOR) : 0.0f;
      *v = f < 1.0f ? 1.0f : f;
      return READ_OK;
    }
    case 1020: *v = st ? (float)mc_u32(st, NC_AXST_PLC_PERIOD) : 0.0f; return READ_OK;
    default: break;
  }
  return mcERR_PARAMETER_NUMBER;
}

void MC_ReadParameter(MC_ReadParameter_typ* b) {
  if (!b->Busy && !b->Enable && !b->Valid && !b->Error) return;
  checkNWStatus(b->lastAxis, b->lastAxis, &b->Busy, &b->errorLatch, &b->internalError, &b->state, &b->Valid);
  b->Busy = b->Valid = 0;
  b->Value = 0.0f;
  uint16_t ev = 0;
  ORV10AXIS_typ* ax = b->Axis;
  for (int again = 1; again;) {
    again = 0;
    switch (b->state) {
      case 0: {
        if (!b->Enable) break;
        const uint16_t e = axisTake(ax, &b->lastAxis);
        if (e) {
          b->state = McEnterError(&b->internalError, &ev, e);
          break;
        }
        b->Busy = 1;
        b->internalError = 0;
        b->errorLatch = 0;
        b->state = 3;
        ev = MC_EVENT_DONE;
        /* State 3 runs in the same call, so a value held by the library is valid in the first call
           with Enable. */
        again = 1;
        break;
      }
      case 3: {
        if (!b->Enable) {
          b->state = 0;
          break;
        }
        if (ax != b->lastAxis) {
          b->state = McEnterError(&b->internalError, &ev, mcERR_AXIS_CHANGED);
          break;
        }
        /* ParameterNumber is read afresh in every call of this state, so it may change while
           Enable stays high. The state is left for number 1015, on an error, or when Enable falls. */
        b->Busy = b->Valid = 1;
        float v = 0.0f;
        const uint16_t r = read_value(ax, b->ParameterNumber, &v);
        if (r == READ_OK) {
          b->Value = v;
        } else if (r == READ_NOT_VALID) {
          b->Valid = 0;
        } else if (r == READ_DRIVE) {
          b->Valid = 0;
          b->state = 1;
          again = 1;
        } else {
          b->Valid = 0;
          b->state = McEnterError(&b->internalError, &ev, r);
        }
        break;
      }
      case 1: {
        b->Busy = 1;
        if (!b->Enable) b->state = 0;
        MC_OBJ* o = mc_obj_of(ax);
        /* Waits without an error until the axis is initialised, cyclic communication runs and the
           list is free. The lock comes last in the chain, so it is not taken when an earlier
           condition fails. */
        if (!o->initDoneFlag || !o->pMcMod->cycRunning || !McParListFree(o) || !lockMcObjParArray(ax, &b->listTicket))
          break;
        /* The answer word has to be cleared before the request, since state 2 recognises the reply
           by it and could otherwise take an old reply for the new one. The reply buffer belongs to
           the axis object because it must outlive this call. */
        ax->par_id = slot_parid(o, SLOT_MAX_TORQUE);
        memset((uint8_t*)ax + NC_AX_SVC_ANSWER, 0, 2);
        memset(o->readBack, 0, sizeof o->readBack);
        ax->par_pointer = o->readBack;
        /* A refused request gives the lock back and leaves the state at 1, so the next call tries
           again. */
        if (McNcaction(ax, 165, 265, mcFB_READ_PARAMETER) != 0) {
          unlockMcObjParArray(ax, b->listTicket);
          break;
        }
        b->state = 2;
        break;
      }
      case 2: {
        b->Busy = 1;
        MC_OBJ* o = mc_obj_of(ax);
        const uint16_t a = mc_u16(ax, NC_AX_SVC_ANSWER);
        /* The answer word carries the ParID of the finished read: 0 means still waiting, the
           requested ParID means the buffer is filled, and 0xFFFF below reports a failure. */
        if (a != 0 && a == ax->par_id) {
          b->Valid = 1;
          memcpy(&b->Value, o->readBack, 4);
          unlockMcObjParArray(ax, b->listTicket);
          b->state = 4;
        } else if (a == 0xFFFFu) {
          unlockMcObjParArray(ax, b->listTicket);
          b->internalError = mcERR_DRIVE_ERROR;
          b->errorLatch = 1;
          b->Busy = 0;
          b->state = 255;
          ev = MC_EVENT_ERROR;
        }
        break;
      }
      case 4:
        if (!b->Enable) {
          b->state = McLeaveError(&b->internalError, &b->errorLatch);
        } else if (b->ParameterNumber == 1015) {
          /* Repeats the value fetched once. The drive is asked again only after Enable has been
             low or another number has been selected in between. */
          b->Busy = b->Valid = 1;
          memcpy(&b->Value, mc_obj_of(ax)->readBack, 4);
        } else {
          b->state = 0;
          again = 1;
        }
        break;
      case 255:
        if (!b->Enable) {
          b->state = McLeaveError(&b->internalError, &b->errorLatch);
        }
        break;
      default:
        b->state = 0;
        break;
    }
  }
  McEndCall(mcFB_READ_PARAMETER, ev, b->lastAxis, &b->internalError, &b->ErrorID, &b->errorLatch, &b->Busy, &b->Error);
  /* Several branches set Valid before the outcome is known; this keeps it from being reported
     together with an error. */
  if (b->internalError) b->Valid = 0;
}

void MC_ReadBoolParameter(MC_ReadBoolParameter_typ* b) {
  if (!b->Busy && !b->Enable && !b->Valid && !b->Error) return;
  checkNWStatus(b->lastAxis, b->lastAxis, &b->Busy, &b->errorLatch, &b->internalError, &b->state, &b->Valid);
  b->Value = b->Busy = b->Valid = 0;
  uint16_t ev = 0;
  ORV10AXIS_typ* ax = b->Axis;
  /* Uses no loop: a start that succeeds sets state 1, and the next if handles that state in the
     same call. The early returns leave with the outputs already cleared above. */
  if (b->state == 0) {
    if (!b->Enable) return;
    const uint16_t e = axisTake(ax, &b->lastAxis);
    if (e) {
      b->state = McEnterError(&b->internalError, &ev, e);
    } else {
      b->internalError = b->errorLatch = 0;
      const uint16_t d = initDone(ax);
      if (d == 0) {
        b->Busy = 1;
        return;
      }
      if (d != 1) {
        b->Error = b->errorLatch = 1;
        b->state = 255;
        b->ErrorID = b->internalError = d;
        return;
      }
      b->state = 1;
      ev = MC_EVENT_DONE;
    }
  }
  if (b->state == 1) {
    const MC_OBJ* o = mc_obj_of(ax);
    const int16_t n = b->ParameterNumber;
    if (!b->Enable) {
      b->state = 0;
    } else if (ax != b->lastAxis) {
      b->state = McEnterError(&b->internalError, &ev, mcERR_AXIS_CHANGED);
    } else if (ax->obj_type == NC_OBJ_AXIS && n >= 4 && n <= 6) {
      b->Busy = b->Valid = 1;
      /* The parameters are held as floats, and anything other than 0 counts as TRUE. */
      const float f = n == 4 ? o->par4 : n == 5 ? o->par5 : o->par6;
      b->Value = f != 0.0f;
    } else {
      b->state = McEnterError(&b->internalError, &ev, mcERR_PARAMETER_NUMBER);
    }
  } else if (b->state == 255 && !b->Enable) {
    b->state = McLeaveError(&b->internalError, &b->errorLatch);
  }
  McEndCall(mcFB_READ_BOOL_PARAMETER, ev, b->lastAxis, &b->internalError, &b->ErrorID, &b->errorLatch, &b->Busy,
            &b->Error);
}

/* ---- MC_WriteParameter ---- */
static int rounded(float v, float lo, float hi, unsigned* out) {
  /* The range is half open, so -0.5 to 2.5 yields exactly 0, 1 or 2: 2.4 becomes 2.9 and truncates
     to 2, while 2.5 is refused. A NaN fails the test as well. On refusal *out is left as it was. */
  if (!(v >= lo && v < hi)) return 0;
  *out = (unsigned)orv_trunc_i64((double)(v + 0.5f));
  return 1;
}

/* The input check of a value before any number takes it: finite (29217), and for a
 * magnitude (a lag error, a speed, an acceleration, a deceleration) not below 0 and
 * finite once scaled into drive units. */
static uint16_t value_check(const MC_OBJ* o, int16_t n, float v) {
  if (!McFinite(v)) return mcERR_SCALED_VALUE;
  const int magnitude = n == 7 || n == 9 || n == 13 || n == 15 || (n >= 1001 && n <= 1006);
  /* The product is tested as well as the value because a finite value can overflow: 1e35 with a
     factor of 10000 exceeds the range of a float. */
  if (magnitude && (v < 0.0f || !McFinite(v * (float)o->factor))) return mcERR_SCALED_VALUE;
  return 0;
}

/* The numbers set at once: 0 set, 1 not such a number, else the error. */
static uint16_t set_at_once(MC_OBJ* o, const ORV10AXIS_typ* ax, int16_t n, float v) {
  unsigned r = 0;
  switch (n) {
    case 1009:
      if (!has_slot(o, 27)) return mcERR_PARAMETER_NUMBER;
      if (v < 0.0f) return mcERR_PLCOPEN_VALUE;
      o->periodTargetWindow = v;
      return 0;
    case 1010:
    case 1011:
      /* Two ranges leave a gap on purpose of the check: 0, 1, 2 and 4 pass, 3 does not. */
      if (!rounded(v, -0.5f, 2.5f, &r) && !rounded(v, 3.5f, 4.5f, &r)) return mcERR_PLCOPEN_VALUE;
      if (n == 1010) o->par1010 = (uint8_t)r;
      else o->par1011 = (uint8_t)r;
      return 0;
    case 1012:
      if (!rounded(v, 0.5f, 2.5f, &r) && !rounded(v, 254.5f, 255.5f, &r)) return mcERR_PLCOPEN_VALUE;
      /* Source 1 is accepted on a real axis only; 2 and 255 pass on other axis objects too. */
      if (r == 1 && ax->obj_type != NC_OBJ_AXIS) return mcERR_PLCOPEN_VALUE;
      o->dynamicsSource = (uint8_t)r;
      return 0;
    case 1013:
      if (!rounded(v, -0.5f, 3.5f, &r) && !rounded(v, 254.5f, 255.5f, &r)) return mcERR_PLCOPEN_VALUE;
      o->stopSelection = (uint8_t)r;
      return 0;
    default:
      return 1;
  }
}

/* The list of a number: the entries written, or 0 with *error. */
static uint16_t write_list(const ORV10AXIS_typ* ax, int16_t n, float v, uint16_t* error) {
  const MC_OBJ* o = mc_obj_of(ax);
  const float f = (float)o->factor;
  const float scaled = v * f;
  uint16_t idx = 0;
  *error = 0;
  switch (n) {
    case 2:
    case 3: {
      int32_t d = 0;
      /* For these two numbers the slot equals the PLCopen number. The limit travels as a 32-bit
         integer, so a value McScaleToDrive cannot convert ends here with its error and no entry. */
      if (!slot_parid(o, n)) break;
      if ((*error = McScaleToDrive(o, v, &d)) != 0) return 0;
      enterNewParamValueToParListForce(ax, &idx, &d, NULL, 4, slot_parid(o, n), 1);
      return idx;
    }
    case 7:
      if (!slot_parid(o, 4)) break;
      enterNewParamValueToParListForce(ax, &idx, &scaled, NULL, 4, slot_parid(o, 4), 1);
      return idx;
    case 9: case 13: case 15: {
      /* One value serves both directions: slot s and the slot after it get the same number, so 9
         fills slots 5 and 6, 13 fills 7 and 8, and 15 fills 9 and 10. */
      const unsigned s = n == 9 ? 5 : n == 13 ? 7 : 9;
      if (!slot_parid(o, s)) break;
      enterNewParamValueToParListForce(ax, &idx, &scaled, NULL, 4, slot_parid(o, s), 1);
      enterNewParamValueToParListForce(ax, &idx, &scaled, NULL, 4, slot_parid(o, s + 1), 1);
      return idx;
    }
    case 16: {
      if (!slot_parid(o, 11)) break;
      if (!(v > 0.0f)) {
        *error = mcERR_PLCOPEN_VALUE;
        return 0;
      }
      /* The drive takes a time instead of a jerk: an acceleration limit of 1000 and a jerk of
         20000 give 0.05. Both are in user units, so the factor cancels out. The check above keeps
         the divisor above 0. */
      const float jolt = o->maxAccNeg / v;
      enterNewParamValueToParListForce(ax, &idx, &jolt, NULL, 4, slot_parid(o, 11), 1);
      return idx;
    }
    case 1001: case 1002: case 1003: case 1004: case 1005: case 1006: {
      const unsigned s = basis_slots[n - 1001];
      if (!slot_parid(o, s)) break;
      /* the NC manager copies the sent value into the move engine's basis shadow, so the
       * next move sends its own value again where it differs */
      enterNewParamValueToParListForce(ax, &idx, &scaled, McBasisShadow(mc_obj_of(ax), (unsigned)(n - 1001)), 4,
                                       slot_parid(o, s), 1);
      return idx;
    }
    case 1014: {
      unsigned r = 0;
      /* With a period set, even selections are refused: 2 is an error there and 3 passes, whereas
         without a period 0 to 3 all pass. */
      if (!rounded(v, -0.5f, 3.5f, &r) || (o->period != 0 && r % 2u == 0)) {
        *error = mcERR_PLCOPEN_VALUE;
        return 0;
      }
      const uint8_t b = (uint8_t)r;
      enterNewParamValueToParListForce(ax, &idx, &b, NULL, 1, slot_parid(o, 1), 1);
      return idx;
    }
    default:
      break;
  }
  *error = mcERR_PARAMETER_NUMBER;
  return 0;
}

/* The fields a number changes once the drive accepted its list. */
static void write_accepted(ORV10AXIS_typ* ax, int16_t n, float v) {
  MC_OBJ* o = mc_obj_of(ax);
  uint8_t* a = (uint8_t*)ax;
  const float scaled = v * (float)o->factor;
  int32_t d = 0;
  switch (n) {
    /* The library's field keeps the value in user units and the axis record the scaled one, so
       both have to change together. write_list has already put the same value through this
       conversion. */
    case 2: o->swEndPos = v; McScaleToDrive(o, v, &d); mc_put_i32(a, NC_AX_SW_END_POS, d); break;
    case 3: o->swEndNeg = v; McScaleToDrive(o, v, &d); mc_put_i32(a, NC_AX_SW_END_NEG, d); break;
    case 7: o->lagError = v; memcpy(a + NC_AX_LAG_ERROR, &scaled, 4); break;
    case 9:
      o->maxVelPos = o->maxVelNeg = v;
      memcpy(a + NC_AX_LIMITS, &scaled, 4);
      memcpy(a + NC_AX_LIMITS + 4u, &scaled, 4);
      o->speedLimitPos = o->speedLimitNeg = scaled;
      break;
    case 13:
      o->maxAccPos = o->maxAccNeg = v;
      /* Accelerations and decelerations alternate in the limits record: acceleration is at offsets
         8 and 16, deceleration at 12 and 20. */
      memcpy(a + NC_AX_LIMITS + 8u, &scaled, 4);
      memcpy(a + NC_AX_LIMITS + 16u, &scaled, 4);
      break;
    case 15:
      o->maxDecPos = o->maxDecNeg = v;
      memcpy(a + NC_AX_LIMITS + 12u, &scaled, 4);
      memcpy(a + NC_AX_LIMITS + 20u, &scaled, 4);
      break;
    case 16: {
      o->maxJerkUnits = v;
      /* The acceleration in the axis record is already in drive units, so it is divided by the
         scaled jerk. Dividing by v would make the time too large by the factor. */
      const float jolt = mc_f32(a, NC_AX_LIMITS + 8u) / scaled;
      memcpy(a + NC_AX_JOLT_TIME, &jolt, 4);
      break;
    }
    case 1001: case 1002: case 1003: case 1004: case 1005: case 1006:
      o->basis[n - 1001] = v;
      memcpy(a + NC_AX_BASIS_MOVES + 4u * (unsigned)(n - 1001), &scaled, 4);
      break;
    /* Rounds without a range check, which holds because write_list let only values that round to 0
       to 3 through. */
    case 1014: o->swLimitIgnore = (uint8_t)(v + 0.5f); break;
    default: break;
  }
}

void MC_WriteParameter(MC_WriteParameter_typ* b) {
  if (!b->Execute && !b->Busy && !b->Done && !b->Error) return;
  if (!b->Execute) b->edge = 0;
  b->Busy = b->Done = 0;
  uint16_t ev = 0;
  ORV10AXIS_typ* ax = b->Axis;
  for (int again = 1; again;) {
    again = 0;
    switch (b->state) {
      case 0: {
        b->doneLatch = 0;
        if (!b->Execute) break;
        b->edge = 1;
        const uint16_t e = axisTake(ax, &b->lastAxis);
        if (e) {
          b->state = McEnterError(&b->internalError, &ev, e);
          break;
        }
        /* Number and value are latched here, so inputs changed while the block is Busy do not
           affect the running command or what write_accepted stores. */
        b->number = b->ParameterNumber;
        b->value = b->Value;
        b->internalError = b->doneLatch = b->errorLatch = 0;
        b->state = 1;
        again = 1;
        break;
      }
      case 1: {
        b->Busy = 1;
        /* Execute fell and rose again while the command was waiting, so it is dropped in favour of
           the present inputs. Nothing has been handed over yet in this state. */
        if (!b->edge && b->Execute) {
          b->state = 0;
          again = 1;
          break;
        }
        CheckFunctSingleData d = {0};
        d.Axis = ax;
        d.LastAxis = b->lastAxis;
        d.Flags = CHECK_AXIS_UNCHANGED | CHECK_INIT_DONE;
        if (!CheckFunctSingle(&d)) break;
        if (d.ErrorID) {
          b->state = McEnterError(&b->internalError, &ev, d.ErrorID);
          break;
        }
        MC_OBJ* o = mc_obj_of(ax);
        const uint16_t bad = value_check(o, b->number, b->value);
        if (bad) {
          b->state = McEnterError(&b->internalError, &ev, bad);
          break;
        }
        /* Tried before any lock is taken, so these numbers finish even while another block holds
           the parameter list. */
        const uint16_t now = set_at_once(o, ax, b->number, b->value);
        if (now == 0) {
          b->Busy = 0;
          b->doneLatch = 1;
          b->state = 7;
          ev = MC_EVENT_DONE;
          break;
        }
        if (now != 1) {
          b->state = McEnterError(&b->internalError, &ev, now);
          break;
        }
        if (b->number == 1000 && !(b->value >= 0.0f && b->value <= 20000.0f)) {
          b->state = McEnterError(&b->internalError, &ev, mcERR_PLCOPEN_VALUE);
          break;
        }
        if (!McParListFree(o) || !lockMcObjParArray(ax, &b->listTicket)) break;
        if (!lockMcObj(ax)) {
          unlockMcObjParArray(ax, b->listTicket);
          break;
        }
        if (b->number == 1000) {
          /* In synchronous cyclic motion the words in force are left alone and just the requested
             factor is stored. Otherwise a value of 7500.5 is kept whole in overrideValue, goes out
             as 7500, and keeps the acceleration word as it is. */
          if (o->plcState != mcAXIS_SYNC_CYCLIC) {
            o->overrideValue = b->value;  /* the REAL as written; the axis's word is whole */
            mc_put_override(ax, (uint16_t)b->value, mc_u16(ax, NC_AX_OVERRIDE_A));
          }
          o->overrideVelWhole = b->value / 10000.0f;
          unlockMcObj(ax);
          unlockMcObjParArray(ax, b->listTicket);
          b->doneLatch = 1;
          b->Busy = 0;
          b->state = 7;
          break;
        }
        uint16_t error = 0;
        /* Both locks are still held here, so the empty list gives both back, in the reverse order
           of taking them, before the error state is entered. */
        const uint16_t n = write_list(ax, b->number, b->value, &error);
        if (n == 0) {
          unlockMcObj(ax);
          unlockMcObjParArray(ax, b->listTicket);
          b->state = McEnterError(&b->internalError, &ev, error ? error : mcERR_PARAMETER_NUMBER);
          break;
        }
        const uint16_t h = McParListHandOver(ax, n, 0, MC_LIST_MODE_PAR, MC_ENTRY_SHADOWED, MC_ACTION_WRITE,
                                             mcFB_WRITE_PARAMETER);
        unlockMcObj(ax);
        if (h != 0) unlockMcObjParArray(ax, b->listTicket);
        else b->state = 2;
        /* An overflow would come back with every retry of the same list, so it ends the command.
           Other refusals leave the state at 1 and the list is built again in the next call. */
        if (h == mcERR_PAR_LIST_OVERFLOW) b->state = McEnterError(&b->internalError, &ev, h);  /* final */
        break;
      }
      case 2: {
        if (ax != b->lastAxis) {
          b->state = McEnterError(&b->internalError, &ev, mcERR_AXIS_CHANGED);
          break;
        }
        b->Busy = 1;
        if (!lockMcObj(ax)) break;
        const MC_PAR_LIST_HDR* h = &mc_obj_of(ax)->parList.hdr;
        /* A rejected list is not unlocked here: state 255 does it in the next call, through
           lastAxis. */
        if (orv_atomic_acquire_u8(&h->rejected)) {
          b->state = McEnterError(&b->internalError, &ev, mcERR_PLCOPEN_VALUE);
        } else if (orv_atomic_acquire_u8(&h->accepted)) {
          unlockMcObjParArray(ax, b->listTicket);
          b->doneLatch = 1;
          b->Busy = 0;
          b->state = 7;
          /* Runs while the object lock is still held, and only after acceptance, so a rejected
             value does not reach the fields the read block reports. */
          write_accepted(ax, b->number, b->value);
        }
        unlockMcObj(ax);
        break;
      }
      case 7:
        /* doneLatch is cleared one call after completion at the earliest, so Done shows for one
           call even if Execute fell early. With Execute high again after a low call, the next
           command starts at once. */
        if (!b->Execute) {
          b->doneLatch = 0;
          b->state = 0;
        } else if (!b->edge) {
          b->state = 0;
          again = 1;
        }
        break;
      case 255: {
        uint16_t e;
        if (b->lastAxis && axisValid(b->lastAxis, NULL, &e)) unlockMcObjParArray(b->lastAxis, b->listTicket);
        if (!b->Execute) {
          b->state = McLeaveError(&b->internalError, &b->errorLatch);
        }
        break;
      }
      default:
        b->state = 0;
        break;
    }
  }
  uint8_t busy2 = b->Busy;
  checkNWStatus(b->lastAxis, b->lastAxis, &b->Busy, &b->errorLatch, &b->internalError, &b->state, &busy2);
  McEndCall(mcFB_WRITE_PARAMETER, ev, b->lastAxis, &b->internalError, &b->ErrorID, &b->errorLatch, &b->Busy, &b->Error);
  /* An error found after the switch, such as one from checkNWStatus, also takes Done away. */
  b->Done = b->internalError ? 0 : b->doneLatch;
}

void MC_WriteBoolParameter(MC_WriteBoolParameter_typ* b) {
  if (!b->Execute && !b->Error && !b->Busy) return;
  b->Busy = b->Done = 0;
  ORV10AXIS_typ* ax = b->Axis;
  uint16_t e = 0;
  switch (b->state) {
    case 0:
      if (!b->Execute) break;
      e = axisTake(ax, &b->lastAxis);
      if (e) {
        b->Error = 1;
        b->state = 255;
        b->ErrorID = e;
        break;
      }
      b->Busy = 1;
      b->number = b->ParameterNumber;
      b->state = 1;
      break;
    case 1: {
      /* The refusal waits for the initialisation, so an initialisation error is reported in
         preference to the wrong number. Once that is done, every number ends in
         mcERR_PARAMETER_NUMBER, and Done is never set. */
      const uint16_t d = initDone(ax);
      if (d == 0) {
        b->Busy = 1;
      } else {
        b->Error = 1;
        b->state = 255;
        b->ErrorID = d != 1 ? d : mcERR_PARAMETER_NUMBER;
        if (d == 1 && p_NetTraceInfo_MC_FB)
          p_NetTraceInfo_MC_FB(p_nc_list, ax, ax ? 0 : 2, MC_EVENT_ERROR, mcFB_WRITE_BOOL_PARAMETER,
                               mcERR_PARAMETER_NUMBER, 0);
      }
      break;
    }
    case 255:
      /* Error counts in the entry test of this function, so a call with Execute low still gets
         here and clears it. */
      if (!b->Execute) {
        b->Error = 0;
        b->ErrorID = 0;
        b->state = 0;
      }
      break;
    default:
      b->state = 0;
      break;
  }
  /* checkNWStatus works on copies, and its error and state are taken over only if it changed the
     error number. Busy is passed directly and may change in any case. */
  uint8_t latch = b->Error, state = b->state;
  uint16_t ierr = b->ErrorID;
  checkNWStatus(b->lastAxis, NULL, &b->Busy, &latch, &ierr, &state, NULL);
  if (ierr != b->ErrorID) {
    b->ErrorID = ierr;
    b->Error = 1;
    b->state = state;
  }
}

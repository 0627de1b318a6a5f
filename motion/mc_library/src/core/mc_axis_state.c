/* The PLCopen state code and the position bookkeeping of an axis (mc_axis_state.h). */
#include "mc_axis_state.h"
#include "mc_locks.h"
#include "mc_axis_fields.h"
#include "mc_owner.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"

/* The owner of the axis is dropped: a block that owned it sees a changed ticket (a new
 * one, which no block holds). */
static void drop_owner(MC_OBJ* o) {
  if (o->activeFbId != 0) McTakeAxis(o, 0);
  o->activeFbId = 0;
  mc_set_cmd_fb(o, 0);
}

void setAxisState(MC_OBJ* o, const ORV10AXIS_typ* ax) {
  const uint16_t kind = mc_u16(ax, NC_AX_SETUP_KIND);
  if ((kind == 105 && (mc_u8(ax, NC_AX_SETUP_BITS) & 0x24u) != 0x24u) || (kind >= 141 && kind <= 144)) {
    o->plcState = mcAXIS_HOMING_DRIVE;
    return;
  }
  if (ax->obj_type == NC_OBJ_AXIS && mc_live_u8(ax, NC_AX_CONTROLLER_ON) == 0) {
    if (o->plcState != mcAXIS_HOMING && o->plcState != mcAXIS_ERRORSTOP) o->plcState = mcAXIS_DISABLED;
    return;
  }
  const uint16_t cmd = mc_live_u16(ax, NC_AX_DRIVE_CMD), sub = mc_live_u16(ax, NC_AX_DRIVE_CMD + 2u);
  const uint32_t pair = (uint32_t)cmd | (uint32_t)sub << 16;
  if (pair == MC_DRIVE_STOP_PAIR && o->activeFbId != mcFB_STOP && o->activeFbId != mcFB_GEAR_IN_POS &&
      o->activeFbId != mcFB_POWER) {
    o->plcState = mcAXIS_STOPPING;
    drop_owner(o);
    return;
  }
  switch (cmd) {
    case 130:
      switch (sub) {
        case 131: case 132: case 0x2083: case 0x2084: case 0x3083: case 0x3084:
          o->plcState = mcAXIS_DISCRETE;
          break;
        case 133: case 134: case 0x2085: case 0x2086:
          o->plcState = mcAXIS_CONTINUOUS;
          break;
        case 219:
          o->plcState = mcAXIS_DISCRETE_HALT;
          break;
        default:
          break;
      }
      drop_owner(o);
      return;
    case 0:
      if (o->activeFbId == 0 && o->plcState != mcAXIS_ERRORSTOP) {
        o->plcState = mcAXIS_STANDSTILL;
        o->cmdVelocityUnits = 0.0f;
      }
      return;
    case 106:
      if (o->activeFbId != mcFB_HOME) o->plcState = mcAXIS_HOMING;
      return;
    case 1:
      if (o->activeFbId != mcFB_EVENT_MOVE_ABSOLUTE && o->activeFbId != mcFB_EVENT_MOVE_ADDITIVE &&
          o->activeFbId != mcFB_EVENT_MOVE_VELOCITY)
        o->plcState = mcAXIS_DRIVE_COMMAND_1;
      return;
    default:
      return;
  }
}

void setAxisStateAfterUpdateError(MC_OBJ* o, const ORV10AXIS_typ* ax) {
  const int command = mc_live_u16(ax, NC_AX_DRIVE_CMD) != 0;
  switch (o->plcState) {
    case mcAXIS_DISCRETE:
      if (!command) {
        o->plcState = mcAXIS_STANDSTILL;
        o->updateErrorPending = 0;
      }
      return;
    case mcAXIS_SYNC_CAM:
      if (!command) {
        o->plcState = mcAXIS_STANDSTILL;
        o->updateErrorPending = 0;
      } else if (o->activeFbId != mcFB_CAM_IN) {
        o->updateErrorPending = 0;
      }
      return;
    case mcAXIS_DISCRETE_SUB:
      if (command) o->plcState = mcAXIS_DISCRETE;
      return;
    case mcAXIS_CONTINUOUS:
      if (o->activeFbId != mcFB_MOVE_VELOCITY_TRIGG_STOP) o->updateErrorPending = 0;
      return;
    default:
      o->updateErrorPending = 0;
      return;
  }
}

void ModuloInit(MC_OBJ* m, int32_t raw) {
  m->periodBase = 0;
  m->cmdPeriodBase = 0;
  m->cmdPeriodPos = 0;
  if (m->period <= 0) return;
  int32_t r = raw % m->period;
  if (r < 0) r += m->period;
  m->periodPos = r;
  m->periodBase = (int32_t)((uint32_t)raw - (uint32_t)r);
}

void Modulo(MC_OBJ* m, int32_t raw) {
  if (m->period <= 0) {
    m->periodPos = raw;
  } else {
    const int64_t d = (int64_t)raw - m->periodBase;
    if (d >= m->period) {
      m->periodPos = (int32_t)(d - m->period);
      m->periodBase += m->period;
    } else if (d < 0) {
      m->periodPos = (int32_t)(d + m->period);
      m->periodBase -= m->period;
    } else {
      m->periodPos = (int32_t)d;
    }
  }
  orv_atomic_release_f32(&m->periodPosUnits, (float)m->periodPos / (float)m->factor);
}

/* Whether adding the range's numerator to the remainder rem carries one unit. */
static int32_t step_carry(int32_t rem, uint32_t num, uint32_t den) {
  return (uint32_t)rem + num >= den ? 1 : 0;
}

/* A range whose remainder carries is one unit longer: the position steps up only once it
 * reaches the next range's start, so that the start never passes it and one position
 * gives one record; posInStep stays the position minus the start. */
void HandleEncoderOverflow(MC_OBJ* m) {
  const int32_t up = step_carry(m->stepRem, m->stepNum, m->stepDen);
  if ((int64_t)m->posInStep >= (int64_t)m->stepInt + up) {
    m->posInStep -= m->stepInt + up;
    m->stepRem = (int32_t)((uint32_t)m->stepRem + m->stepNum);
    m->stepBase += m->stepInt;
    if (up) {
      m->stepRem = (int32_t)((uint32_t)m->stepRem - m->stepDen);
      m->stepBase += 1;
    }
  }
  if (m->posInStep < 0) {
    m->posInStep += m->stepInt;
    m->stepRem = (int32_t)((uint32_t)m->stepRem - m->stepNum);
    m->stepBase -= m->stepInt;
    if (m->stepRem < 0) {
      m->stepRem = (int32_t)((uint32_t)m->stepRem + m->stepDen);
      m->stepBase -= 1;
      m->posInStep += 1;
    }
  }
}

/* The same stepping of the multiturn reference (axis with a period). */
void ModuloMT(MC_OBJ* m) {
  const int32_t up = step_carry(m->mtRefRem, m->stepNum, m->stepDen);
  if ((int64_t)m->posInStep >= (int64_t)m->stepInt + up) {
    m->posInStep -= m->stepInt + up;
    m->mtRefRem = (int32_t)((uint32_t)m->mtRefRem + m->stepNum);
    m->mtRefPos += m->stepInt;
    if (up) {
      m->mtRefRem = (int32_t)((uint32_t)m->mtRefRem - m->stepDen);
      m->mtRefPos += 1;
    }
    int32_t carry = 0;
    m->stepRem = (int32_t)((uint32_t)m->stepRem + m->stepNumInPeriod);
    if ((uint32_t)m->stepRem >= m->stepDen) {
      m->stepRem = (int32_t)((uint32_t)m->stepRem - m->stepDen);
      carry = 1;
    }
    m->periodPhase += m->stepIntInPeriod + carry;
    if ((uint32_t)m->periodPhase >= (uint32_t)m->period) m->periodPhase -= m->period;
  }
  if (m->posInStep < 0) {
    m->posInStep += m->stepInt;
    m->mtRefRem = (int32_t)((uint32_t)m->mtRefRem - m->stepNum);
    m->mtRefPos -= m->stepInt;
    if (m->mtRefRem < 0) {
      m->mtRefRem = (int32_t)((uint32_t)m->mtRefRem + m->stepDen);
      m->mtRefPos -= 1;
      m->posInStep += 1;
    }
    m->stepRem = (int32_t)((uint32_t)m->stepRem - m->stepNumInPeriod);
    m->periodPhase -= m->stepIntInPeriod;
    if (m->stepRem < 0) {
      m->stepRem = (int32_t)((uint32_t)m->stepRem + m->stepDen);
      m->periodPhase -= 1;
    }
    if (m->periodPhase < 0) m->periodPhase += m->period;
  }
}

void HandleEncoderOverflowExtEncoder(MC_EXT_ENC* h) {
  const int64_t S = h->stepLen;
  const int32_t N = (int32_t)h->stepNum, D = (int32_t)h->encData[MC_ENC_DEN];
  const uint32_t M = h->encData[MC_ENC_MODE];
  if ((M == 0 && h->pos > S) || (M == 255 && h->pos > 0)) {
    h->pos -= S;
    h->rem += N;
    h->base = (int32_t)((uint32_t)h->base + (uint32_t)S);
    if (h->rem >= D) {
      h->rem -= D;
      h->base += 1;
      h->pos -= 1;
    }
  }
  if ((M == 0 && h->pos < 0) || (M == 255 && h->pos < -S)) {
    h->pos += S;
    h->rem -= N;
    h->base = (int32_t)((uint32_t)h->base - (uint32_t)S);
    if (h->rem < 0) {
      h->rem += D;
      h->base -= 1;
      h->pos += 1;
    }
  }
}

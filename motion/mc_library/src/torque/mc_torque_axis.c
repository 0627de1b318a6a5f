/* The drive's torque function as the torque blocks use it (see mc_torque_axis.h). */
#include "mc_torque_axis.h"
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_command.h"
#include "mc_locks.h"
#include <string.h>

/* Reads the axis values the torque blocks need and fills their movement list. A caller opens the
   list with McTorqueListBegin, which sets the entry count to 0, and then calls the enter
   functions. These pass the count on by address, so a count still at 0 after the last one means
   that nothing has to be sent. The SH_ values are byte offsets into listShadows, used both for
   comparing entries and for invalidating. */
#define SH_DECEL   24u
#define SH_SOURCE  64u
#define SH_TORQUE  68u
#define SH_RAMP    72u
#define SH_LOW     76u
#define SH_HIGH    80u
#define SH_ACCEL   84u
#define SH_INVALID 4294967296.0f

int McTorqueAxisUsable(const ORV10AXIS_typ* ax) {
  if (ax->obj_type != NC_OBJ_AXIS) return 0;
  const uint8_t hw = mc_u8(ax, NC_AX_HW_TYPE);
  return hw == 1u || (hw == 129u && mc_u8(ax, NC_AX_SIMULATION_MODE) == 2u);
}

int McTorqueStateAllowed(uint16_t s) {
  /* 1795 is the state the torque block itself brings the axis into, so new values are admitted
     while torque control already runs. */
  return s == mcAXIS_DISABLED || s == mcAXIS_STANDSTILL || (s >= 1536u && s <= 1538u) || s == 1792u ||
         s == 1793u || s == 1795u || (s >= 2048u && s <= 2053u) || s == 2304u;
}

void McTorqueAxisOf(const ORV10AXIS_typ* ax, McTorqueAxis* a) {
  const MC_OBJ* o = mc_obj_of(ax);
  a->factor = (float)o->factor;
  /* The integers become REAL here, exact up to 16777216. */
  a->unitsPerRev = (float)mc_u32(ax, NC_AX_UNITS_PER_REV);
  a->motorRevs = (float)mc_u32(ax, NC_AX_MOTOR_REVS);
  a->countDirection = mc_u8(ax, NC_AX_COUNT_DIRECTION);
  a->maxVelPos = mc_f32(ax, NC_AX_LIMITS);
  a->maxVelNeg = mc_f32(ax, NC_AX_LIMITS + 4u);
  /* The float at +16 is not read, so maxAcc is the value at +8 whatever the torque's direction. */
  a->maxAcc = mc_f32(ax, NC_AX_LIMITS + 8u);
  a->maxDecPos = mc_f32(ax, NC_AX_LIMITS + 12u);
  a->maxDecNeg = mc_f32(ax, NC_AX_LIMITS + 20u);
}

static void put_f(uint8_t* p, float v) { memcpy(p, &v, 4); }

void McTorqueInvalidateShadows(MC_OBJ* o) {
  uint8_t* s = o->listShadows;
  const uint16_t src = 0xFFFEu;
  memcpy(s + SH_SOURCE, &src, 2);
  put_f(s + SH_TORQUE, SH_INVALID);
  put_f(s + SH_RAMP, SH_INVALID);
  put_f(s + SH_ACCEL, SH_INVALID);
  put_f(s + SH_LOW, 0.0f);
  put_f(s + SH_HIGH, 0.0f);
}

void McTorqueRestartShadows(const ORV10AXIS_typ* ax) {
  MC_OBJ* o = mc_obj_of(ax);
  if (mc_u8(ax, NC_AX_RESTART) == 1u && o->restartSeen == 1u) McTorqueInvalidateShadows(o);
}

void McTorqueListBegin(McTorqueList* l, const ORV10AXIS_typ* ax) {
  l->ax = ax;
  l->obj = mc_obj_of(ax);
  l->n = 0;
}

static int enter(McTorqueList* l, unsigned sh, const void* v, uint8_t len, uint16_t par) {
  return enterNewParamValueToParList(l->ax, &l->n, v, l->obj->listShadows + sh, len, par);
}

void McTorqueEnterDecel(McTorqueList* l, float pos, float neg, int force) {
  enterNewParamValueToParListForce(l->ax, &l->n, &pos, l->obj->listShadows + SH_DECEL, 4, 1180, force);
  enterNewParamValueToParListForce(l->ax, &l->n, &neg, l->obj->listShadows + SH_DECEL + 4u, 4, 1181, force);
}
int McTorqueEnterParId(McTorqueList* l, uint16_t source) { return enter(l, SH_SOURCE, &source, 2, MC_PARID_TORQUE_SOURCE); }
int McTorqueEnterTorque(McTorqueList* l, float v) { return enter(l, SH_TORQUE, &v, 4, MC_PARID_TORQUE_SET); }
int McTorqueEnterRamp(McTorqueList* l, float v) { return enter(l, SH_RAMP, &v, 4, MC_PARID_TORQUE_RAMP); }
int McTorqueEnterLow(McTorqueList* l, float v) { return enter(l, SH_LOW, &v, 4, MC_PARID_TORQUE_LOW); }
int McTorqueEnterHigh(McTorqueList* l, float v) { return enter(l, SH_HIGH, &v, 4, MC_PARID_TORQUE_HIGH); }
int McTorqueEnterAccel(McTorqueList* l, float v) { return enter(l, SH_ACCEL, &v, 4, MC_PARID_TORQUE_ACCEL); }
void McTorqueEnterCommand(McTorqueList* l, uint16_t command) {
  /* No shadow is given and the entry is forced, because the same start command must go out again
     whenever the function is to be started anew; the caller decides when that is. */
  enterNewParamValueToParListForce(l->ax, &l->n, &command, NULL, 2, MC_PARID_TORQUE_CMD, 1);
}

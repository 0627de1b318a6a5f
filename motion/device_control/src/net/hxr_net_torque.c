/* The network drive's torque function and torque limiter (see hxr_net_torque.h): plain
 * arithmetic over the node's values; the other ParIDs it needs, and the drive's speed
 * movement it commands, reached through the caller. */
#include "hxr_net_torque.h"
#include <math.h>
#include <string.h>

#define CMD_START 258u
#define PAR_OWN_SET 1382u
#define NO_RAMP 1e36f
#define MOVE_POS 169u
#define MOVE_NEG 170u
#define HALT 1009u
#define BASIS_FIRST 161u /* 161 .. 166: basis speeds, accelerations and decelerations */

void hxr_net_torque_init(HxrNetTorque* t) {
  t->source = PAR_OWN_SET;
  t->ramp = 1e37f;
  t->lim_mode = 1;
  t->lim_1488 = 281;
  static const uint16_t defaults[4] = {248, 249, 348, 349};
  for (unsigned i = 0; i < 4; ++i) t->lim_par[i] = defaults[i];
}

static float target_of(const HxrNetTorque* t, const HxrNetTorqueDrive* d) {
  if (t->source == PAR_OWN_SET) return t->set;
  float v = 0.0f;
  return d->read(d->ctx, t->source, &v) == 0 && isfinite(v) ? v : 0.0f;
}

/* Drive units per motor revolution: 673 / 674 (1 when either is not readable or 0). */
static float units_per_rev(const HxrNetTorqueDrive* d) {
  float f;
  uint32_t units = 0, revs = 0;
  if (d->read(d->ctx, 673u, &f) == 0) memcpy(&units, &f, 4);
  if (d->read(d->ctx, 674u, &f) == 0) memcpy(&revs, &f, 4);
  return units && revs ? (float)units / (float)revs : 1.0f;
}

static void write_r4(const HxrNetTorqueDrive* d, uint16_t par_id, float v) { d->write(d->ctx, par_id, &v, 4); }

/* `v` bounded by the drive's limit value `limit_par` (119 to 124) where it is readable. */
static float limited(const HxrNetTorqueDrive* d, uint16_t limit_par, float v) {
  float m;
  return d->read(d->ctx, limit_par, &m) == 0 && isfinite(m) && m > 0.0f && v > m ? m : v;
}

/* The speed movement to the window's edge in the torque's direction. */
static void command_speed(HxrNetTorque* t, float torque, const HxrNetTorqueDrive* d) {
  const float c = units_per_rev(d);
  const float edge = torque >= 0.0f ? t->high : t->low;
  const float acc = t->acc * c;
  if (isfinite(acc) && acc > 0.0f) /* 163 .. 166 within 121 .. 124 */
    for (uint16_t k = 2; k < 6; ++k) write_r4(d, (uint16_t)(BASIS_FIRST + k), limited(d, (uint16_t)(119u + k), acc));
  const uint16_t cmd = edge >= 0.0f ? MOVE_POS : MOVE_NEG;
  const float speed = limited(d, cmd == MOVE_POS ? 119u : 120u, fabsf(edge) * c);
  uint8_t group[5] = {0};
  memcpy(group, &speed, 4);
  t->move_low = t->low, t->move_high = t->high, t->move_acc = t->acc;
  t->move_sign = torque >= 0.0f ? 1 : -1;
  if (!isfinite(speed) || d->write(d->ctx, cmd, group, sizeof group) != 0) return;
  t->move_cmd = cmd;
}

void hxr_net_torque_command(HxrNetTorque* t, const HxrNetTorqueDrive* d) {
  if (t->cmd == CMD_START) {
    if (!t->moving) {
      for (uint16_t k = 0; k < 6; ++k)
        if (d->read(d->ctx, (uint16_t)(BASIS_FIRST + k), &t->saved[k]) != 0) t->saved[k] = NAN;
      t->moving = 1;
      t->move_cmd = 0;
    }
    command_speed(t, target_of(t, d), d);
    return;
  }
  if (!t->moving) return;
  t->moving = 0;
  if (t->move_cmd && d->movement(d->ctx) == t->move_cmd) write_r4(d, HALT, t->acc * units_per_rev(d)); /* the drive bounds it */
  for (uint16_t k = 0; k < 6; ++k)
    if (isfinite(t->saved[k])) write_r4(d, (uint16_t)(BASIS_FIRST + k), t->saved[k]);
  t->move_cmd = 0;
}

void hxr_net_torque_cycle(HxrNetTorque* t, float* torque, float cycle_s, const HxrNetTorqueDrive* d) {
  const int active = t->cmd == CMD_START;
  uint16_t s = (uint16_t)(t->status & ~3u);
  if (active) {
    const float target = target_of(t, d);
    float now = isfinite(*torque) ? *torque : 0.0f;
    if (!(t->ramp < NO_RAMP) || !(t->ramp > 0.0f)) {
      now = target;
    } else {
      const float step = t->ramp * cycle_s;
      now = fabsf(target - now) <= step ? target : now + (target > now ? step : -step);
    }
    *torque = now;
    s |= 1u;
    if (now == target) s |= 2u;
    /* a new window, acceleration or torque direction: the movement anew, while it is
     * still the drive's running movement */
    const int8_t sign = target >= 0.0f ? 1 : -1;
    if (t->moving && t->move_cmd && d->movement(d->ctx) == t->move_cmd &&
        (t->low != t->move_low || t->high != t->move_high || t->acc != t->move_acc || sign != t->move_sign))
      command_speed(t, target, d);
  }
  t->status = s;
  uint16_t lim = 0;
  if (t->lim_mode == 2u) {
    const float load = fabsf(*torque);
    for (unsigned i = 0; i < 4; ++i) {
      float v = 0.0f;
      if (d->read(d->ctx, t->lim_par[i], &v) == 0 && isfinite(v) && load >= v) lim |= (uint16_t)(1u << i);
    }
  }
  t->lim_status = lim;
}

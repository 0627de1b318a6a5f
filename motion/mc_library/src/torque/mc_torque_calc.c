/* The torque blocks' arithmetic (see mc_torque_calc.h): REAL arithmetic as the drive
 * takes it, every input and result checked to be finite so that nothing undefined
 * reaches a conversion or the drive. */
#include "mc_torque_calc.h"
#include <math.h>

/* Converts block inputs into drive values with functions that keep no state between calls. The
   three setup functions share one pattern: check the scaling, compute into a local struct, check
   the results and copy to *out only on success, so the caller's old values survive a refusal. The
   torque setups use the two scaling helpers, and the limiter's status mask builds on its input
   selection. */
static int finite_f(float v) { return isfinite(v) != 0; }

float McTorqueUnitsToMotor(const McTorqueAxis* a, float v) { return v * a->factor * a->motorRevs / a->unitsPerRev; }
float McTorqueLimitToMotor(const McTorqueAxis* a, float v) { return v * a->motorRevs / a->unitsPerRev; }

/* The speed window is bounded by the block's velocity in the torque's direction and by the axis
   limit in the other. With factor 1, 1 motor revolution per 10 units, torque -5, velocity 100 and
   maxVelPos 200, speed and low become -10 and high becomes 20. */
uint16_t McTorqueSetup(const McTorqueAxis* a, float torque, float ramp, float velocity, float acceleration,
                       McTorqueDrive* out) {
  if (!finite_f(torque) || !finite_f(ramp) || !finite_f(velocity) || !finite_f(acceleration)) return 29217u;
  if (ramp < 0.0f) return 29217u;
  /* The negated comparison refuses NaN as well as 0 before the divisions. */
  if (!(a->unitsPerRev > 0.0f) || !finite_f(a->motorRevs) || !finite_f(a->factor)) return 29217u;
  McTorqueDrive d;
  d.torque = a->countDirection == 255u ? -torque : torque;
  d.ramp = ramp == 0.0f ? MC_TORQUE_NO_RAMP : ramp;
  d.speed = McTorqueUnitsToMotor(a, velocity);
  if (d.torque < 0.0f) d.speed = -d.speed;
  const float acc = acceleration * a->factor;
  /* maxAcc is in drive units, so the input is compared after the factor; 0, a negative value or
     one above the limit gives the limit. */
  d.accel = McTorqueLimitToMotor(a, (acc > 0.0f && acc <= a->maxAcc) ? acc : a->maxAcc);
  /* A torque of 0 on an inverted axis is -0.0, which still compares as >= 0 and takes this branch. */
  if (d.torque >= 0.0f) {
    d.low = -McTorqueLimitToMotor(a, a->maxVelNeg);
    d.high = d.speed;
  } else {
    d.high = McTorqueLimitToMotor(a, a->maxVelPos);
    d.low = d.speed;
  }
  if (!finite_f(d.speed) || !finite_f(d.accel) || !finite_f(d.low) || !finite_f(d.high)) return 29217u;
  *out = d;
  return 0;
}

uint16_t McVelocitySetup(const McTorqueAxis* a, float velocity, float additive, float filter, float acceleration,
                         float deceleration, McVelocityValues* out) {
  if (!finite_f(velocity) || !finite_f(additive) || !finite_f(filter) || !finite_f(acceleration) ||
      !finite_f(deceleration))
    return 29217u;
  /* motorRevs must be above 0 as well, because arithFactor divides by it. */
  if (!(a->unitsPerRev > 0.0f) || !(a->motorRevs > 0.0f) || !finite_f(a->factor)) return 29217u;
  const int inv = a->countDirection == 255u;
  McVelocityValues v;
  v.speed = velocity * a->factor;
  v.additive = additive * a->factor;
  if (inv) v.additive = -v.additive;
  v.additiveMotor = v.additive * a->motorRevs / a->unitsPerRev;
  v.filter = inv ? -filter : filter;
  v.accel = acceleration * a->factor;
  v.decel = deceleration * a->factor;
  v.arithFactor = a->unitsPerRev / a->motorRevs;
  if (inv) v.arithFactor = -v.arithFactor;
  if (!finite_f(v.speed) || !finite_f(v.additiveMotor) || !finite_f(v.accel) || !finite_f(v.decel) ||
      !finite_f(v.arithFactor))
    return 29217u;
  *out = v;
  return 0;
}

void McVelocityDynamics(const float limits[6], const float group[6], uint8_t source, float accel, float decel,
                        float out[6]) {
  const int replace = source == 1u || source == 2u;
  out[0] = limits[0];
  out[1] = limits[1];
  out[2] = (replace && accel <= 0.1f) ? group[2] : accel;
  out[4] = (replace && accel <= 0.1f) ? group[4] : accel;
  out[3] = (replace && decel <= 0.1f) ? group[3] : decel;
  out[5] = (replace && decel <= 0.1f) ? group[5] : decel;
}

uint16_t McKvTorqueInputCheck(float ramp, float pos_limit, float neg_limit, uint16_t mode, float time_limit,
                              float torque, float acceleration, int update, uint16_t mode_copy) {
  if (!finite_f(ramp) || !finite_f(pos_limit) || !finite_f(neg_limit) || !finite_f(time_limit) || !finite_f(torque) ||
      !finite_f(acceleration))
    return 29217u;
  if (ramp < 0.0f) return 29217u;
  if (!(mode & 2u) && !(pos_limit - neg_limit >= 1.1920929e-07f)) return 29217u;
  if (mode > 15u) return 29217u;
  if (time_limit > 3600.0f || time_limit < 0.0f) return 29217u;
  if ((mode & 6u) == 6u) return 29217u;
  /* Mode bit 2 may stay on or go off in an update, but mode_copy 0 with mode 4 is refused. */
  if (update && !(mode_copy & 4u) && (mode & 4u)) return 29275u;
  return 0;
}

uint16_t McKvTorqueSetup(const McTorqueAxis* a, float torque, float ramp, float pos_limit, float neg_limit,
                         float acceleration, float time_limit, McKvTorqueValues* out) {
  if (!(a->unitsPerRev > 0.0f) || !finite_f(a->motorRevs) || !finite_f(a->factor)) return 29217u;
  McKvTorqueValues v;
  v.upper = McTorqueUnitsToMotor(a, pos_limit);
  v.lower = McTorqueUnitsToMotor(a, neg_limit);
  const float acc = acceleration * a->factor;
  v.accel = McTorqueLimitToMotor(a, (acc > 0.0f && acc <= a->maxAcc) ? acc : a->maxAcc);
  v.torque = torque;
  if (a->countDirection == 255u) {
    v.torque = -torque;
    /* The old upper edge is saved because it is overwritten first: a window of -2 to 10 becomes
       -10 to 2. */
    const float up = v.upper;
    v.upper = -v.lower;
    v.lower = -up;
  }
  v.ramp = ramp == 0.0f ? MC_TORQUE_NO_RAMP : ramp;
  /* The range check of McKvTorqueInputCheck has to come first: 3600 s gives 3.6e9, which fits 32
     bits, while converting a value outside the integer's range is undefined. */
  v.timeLimitUs = (uint32_t)(time_limit * 1000000.0f);
  if (!finite_f(v.upper) || !finite_f(v.lower) || !finite_f(v.accel)) return 29217u;
  *out = v;
  return 0;
}

uint16_t McKvTorqueNarrow(float torque, float torque_constant, float speed_gain, float* upper, float* lower) {
  if (torque_constant == 0.0f) return 29309u;
  const float b = fabsf(torque) / ((torque_constant / 1.4142135f) * speed_gain);
  /* A gain of 0 is caught here as infinity or NaN. Torque 2, constant 1.4142135 and gain 4 give b
     = 0.5, so a window of -3 to 3 becomes -2.5 to 2.5. */
  if (!finite_f(b)) return 29217u;
  const float up = *upper - b, lo = *lower + b;
  if (up < lo) return 29217u;
  *upper = up;
  *lower = lo;
  return 0;
}

int McKvTorqueTimeExceeded(uint32_t limit_us, uint32_t cycle_us, uint32_t counter, uint32_t start) {
  if (cycle_us == 0u) return 0;
  /* The unsigned difference stays right when the counter wraps. A limit of 10000 with a cycle of
     800 divides to 12, so 13 counted cycles exceed it. */
  return limit_us / cycle_us < counter - start;
}

uint8_t McLimitInputs(uint8_t direction, uint8_t count_direction) {
  uint8_t m = direction == 0u ? 1u : direction == 1u ? 2u : 3u;
  if (count_direction == 255u && m != 3u) m ^= 3u;
  return m;
}

uint8_t McLimitStatusMask(uint8_t direction, uint8_t count_direction) {
  const uint8_t m = McLimitInputs(direction, count_direction);
  return m == 3u ? 0x0Fu : m == 1u ? 0x05u : 0x0Au;
}

uint8_t McLimitUseBits(uint8_t direction) { return direction == 0u ? 0x03u : direction == 1u ? 0x0Cu : 0x0Fu; }

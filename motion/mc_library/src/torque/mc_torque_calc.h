/* The torque blocks' arithmetic, without platform calls: the drive values of the torque
 * function (torque, ramp, speed window and acceleration limit in motor revolutions) from
 * a block's REAL inputs and the axis's scaling and limits, the fresh-status rule after a
 * new torque, and the torque limiter's redirections and status masks per direction. The
 * blocks (mc_torque_control.c, mc_limit_load.c) call these and nothing below them calls
 * up. */
#ifndef MC_TORQUE_CALC_H
#define MC_TORQUE_CALC_H
#include <stdint.h>
#ifdef __cplusplus
extern "C" {
#endif

#define MC_TORQUE_NO_RAMP 1e37f

/* What the torque function needs of the axis: the MC object's unit factor, the load
 * scaling (ParIDs 673, 674), CountDirection (672) and the limit group in drive units. */
typedef struct McTorqueAxis {
  float factor;
  float unitsPerRev;
  float motorRevs;
  uint8_t countDirection;
  float maxVelPos, maxVelNeg, maxAcc, maxDecPos, maxDecNeg;
} McTorqueAxis;

/* The values as the drive takes them (1382 to 1386). */
typedef struct McTorqueDrive {
  float torque;  /* 1382 */
  float ramp;    /* 1383, MC_TORQUE_NO_RAMP for none */
  float speed;   /* the speed limit in the torque's direction, signed as the torque */
  float accel;   /* 1386 */
  float low;     /* 1384 */
  float high;    /* 1385 */
} McTorqueDrive;

/* 0 with *out filled, or 29217: an input that is not finite, a negative ramp, an axis
 * scaling that does not give a finite factor, or a result beyond the REAL range. */
uint16_t McTorqueSetup(const McTorqueAxis* a, float torque, float ramp, float velocity, float acceleration,
                       McTorqueDrive* out);
/* A speed or acceleration in axis units as motor revolutions (x factor x motor revs /
 * units); a limit of the axis in drive units (x motor revs / units). */
float McTorqueUnitsToMotor(const McTorqueAxis* a, float v);
float McTorqueLimitToMotor(const McTorqueAxis* a, float v);

/* The velocity control's values: speed (x factor, never negated), additive (x factor,
 * negated on an inverted axis) and its motor form, the filter value (negated on an
 * inverted axis), acceleration and deceleration (x factor) and the arithmetic factor
 * units / motor revs (negated on an inverted axis). */
typedef struct McVelocityValues {
  float speed, additive, additiveMotor, filter, accel, decel, arithFactor;
} McVelocityValues;
/* 0 with *out filled, or 29217 for an input or a result that is not finite or an axis
 * scaling without a factor. */
uint16_t McVelocitySetup(const McTorqueAxis* a, float velocity, float additive, float filter, float acceleration,
                         float deceleration, McVelocityValues* out);
/* The six dynamics of the velocity control's start (group order: speed +, speed -,
 * acceleration +, deceleration +, acceleration -, deceleration -): the limit group's
 * speeds, the acceleration and deceleration given, each at most 0.1 replaced by the
 * group's own with dynamicsSource 1 or 2 (`group` that group's six values). */
void McVelocityDynamics(const float limits[6], const float group[6], uint8_t dynamics_source, float accel, float decel,
                        float out[6]);

/* The extended torque block's input check: 0, 29217 (negative ramp, a closed window
 * without mode bit 1, mode above 15, a time limit outside 0 to 3600, mode bits 1 and 2
 * together, an input that is not finite) or, on an update that switches mode bit 2 on,
 * 29275. */
uint16_t McKvTorqueInputCheck(float ramp, float pos_limit, float neg_limit, uint16_t mode, float time_limit,
                              float torque, float acceleration, int update, uint16_t mode_copy);
/* Its values (torque, ramp, window and acceleration in drive terms; on an inverted axis
 * the torque negated and the window mirrored): 0, or 29217 for a result that is not
 * finite. */
typedef struct McKvTorqueValues {
  float torque, ramp, upper, lower, accel;
  uint32_t timeLimitUs;
} McKvTorqueValues;
uint16_t McKvTorqueSetup(const McTorqueAxis* a, float torque, float ramp, float pos_limit, float neg_limit,
                         float acceleration, float time_limit, McKvTorqueValues* out);
/* The window narrowed by the speed error the speed controller needs for the torque:
 * 0, 29217 when it closes, 29309 for a torque constant of 0. */
uint16_t McKvTorqueNarrow(float torque, float torque_constant, float speed_gain, float* upper, float* lower);
/* The time limit of mode bit 3 exceeded: limit / cycle (integer microseconds) below the
 * NC cycles counted since the start. */
int McKvTorqueTimeExceeded(uint32_t limit_us, uint32_t cycle_us, uint32_t counter, uint32_t start);

/* The torque limiter: for a direction (0 positive, 1 negative, 2 both) on an axis whose
 * direction byte is `count_direction`, the limiter inputs to point (bit 0: 1484, bit 1:
 * 1485) and the status mask of ParID 1481 that tells the limit is met; the use-flag bits
 * the direction takes (3 positive, 0x0C negative). */
uint8_t McLimitInputs(uint8_t direction, uint8_t count_direction);
uint8_t McLimitStatusMask(uint8_t direction, uint8_t count_direction);
uint8_t McLimitUseBits(uint8_t direction);

#ifdef __cplusplus
}
#endif
#endif

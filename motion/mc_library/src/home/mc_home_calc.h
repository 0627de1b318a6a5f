/* The arithmetic of the homing block MC_Home: what each homing mode writes into the axis
 * structure and what follows it, the homing position in drive units, the period check of
 * the target, the controller-off procedures, the commanded split of the homed position
 * into period base and position within the period, and the period offset of a new
 * position set without a movement. Pure functions; the block (mc_home.c) copies their
 * results into the axis. */
#ifndef MC_HOME_CALC_H
#define MC_HOME_CALC_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What follows a mode's selection. */
typedef enum MC_HOME_KIND {
  MC_HOME_DRIVE = 0,     /* drive homing with action 260 */
  MC_HOME_DRIVE_ALL = 1, /* drive homing with action 772: every homing parameter sent first */
  MC_HOME_OFFSET = 2,    /* a new position within the period, no drive movement */
  MC_HOME_RESTORE = 3    /* the endless position restored after power-up */
} MC_HOME_KIND;

/* How a mode sets one of the two axis-structure bytes. */
#define MC_HOME_KEEP       0u  /* left as it is */
#define MC_HOME_SET        1u  /* set to the given value */
#define MC_HOME_CONFIGURED 2u  /* set to the copy taken when the axis was initialised */

typedef struct MC_HOME_MODE {
  uint8_t kind;          /* MC_HOME_KIND */
  uint8_t procWrite;     /* MC_HOME_KEEP / SET / CONFIGURED for HomingProcedure */
  uint8_t procedure;
  uint8_t flagWrite;     /* the same for the fourth HomingFlags byte */
  uint8_t flag4;
  uint8_t periodCheck;   /* the target must lie within the period */
} MC_HOME_MODE;

/* The homing modes 0 to 14: 0 and *m filled, or 29217 for a mode above 14. */
uint16_t McHomeMode(uint8_t mode, MC_HOME_MODE* m);
/* A virtual axis homes in modes 0, 1 and 12 only. */
int McHomeVirtualModeAllowed(uint8_t mode);
/* With the controller off a real axis homes with procedures 0, 5, 7, 133 and 135 only. */
int McHomeControllerOffAllowed(uint8_t procedure);
/* The homing position in drive units: (units + halfInvFactor, minus it for a negative
 * position) x factor, truncated toward zero, in single precision; 0, or 29217 for NaN
 * and a position outside the 32-bit range (*out untouched). */
uint16_t McHomeDrivePosition(float units, float halfInvFactor, uint32_t factor, int32_t* out);
/* The period check: 1 when the target in drive units lies in 0 <= target < period (a
 * period of 0: always). */
int McHomeInPeriod(int32_t target, int32_t period);

/* The commanded split after a homing to `position` (drive units): the period base
 * floor(position / period) x period (0 without a period), the position within the
 * period (position - base) and that position in units. */
typedef struct MC_HOME_SPLIT {
  int32_t base;
  int32_t pos;
  float units;
} MC_HOME_SPLIT;
MC_HOME_SPLIT McHomeSplit(int32_t position, int32_t period, float invFactor);

/* The period base of a new position h within the period while the axis stands at p. */
int32_t McHomeOffsetBase(int32_t p, int32_t h);

#ifdef __cplusplus
}
#endif
#endif

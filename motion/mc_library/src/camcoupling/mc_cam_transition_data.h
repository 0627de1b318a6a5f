/* The pure parts of the cam transition block (MC_KV_CamTransition, block 94): the checks
 * of its options, factor mode and cam number, the scaling of its inputs to increments,
 * the distances it derives (the cam's master length, the compensation between two cam
 * cycles, the default exit threshold) formed in 64 bits and refused when they leave the
 * drive's 32-bit range, the next state of the exit compensation, the master factor that
 * follows the master's speed, the start position 504 stepped in closed form, the drive
 * resources it takes and the ParID of the master position it gives the drive. No
 * platform calls; above the extended cam-in rules (mc_cam_ext_data.h) and below the block. */
#ifndef MC_CAM_TRANSITION_DATA_H
#define MC_CAM_TRANSITION_DATA_H
#include <stdint.h>
#include "mc_cam_ext_data.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Option bits of the block. */
#define MC_CAMTR_OPT_ALTERNATE 0x1u /* transition states 2 and 5 alternate on signal 1 */
#define MC_CAMTR_OPT_ENTRY     0x2u /* entry compensation (state 6 before state 1) */
#define MC_CAMTR_OPT_EXIT      0x4u /* exit compensation (states 3 and 4) */

/* Options 0 to 7 and factor mode 0 or 1, else 29217 (checked at the start, before any
 * command is sent). */
uint16_t McCamTrCheckStart(uint16_t options, uint16_t factor_mode);

/* The master interval below one master increment (interval x f < 1, or not a number), and
 * with the factor mode 1 a factor time below 5 cycles of the NC manager: 29217. */
uint16_t McCamTrCheckInterval(float master_interval, float f);
uint16_t McCamTrCheckFactorTime(uint16_t factor_mode, float factor_time, float cycle_time);

/* Cam 1 to 14 gives its own index, 253 (no cam, a straight line) the index -1; anything
 * else is refused with 29250. */
uint16_t McCamTrCamIndex(uint8_t cam, int16_t* index);

/* x in units to increments with the units factor f: the nearest integer, halves away from
 * zero ((x +- 0.5 / f) x f truncated). The follow-up selection adds 0.5 / f only. */
int32_t McCamTrScale(float x, float f);
int32_t McCamTrScaleUp(float x, float f);
/* The master factor: the integer part of m + 0.5; the slave factor: the nearest integer,
 * halves away from zero. */
int32_t McCamTrMasterFactor(float m);
int32_t McCamTrSlaveFactor(float s);
/* The input check beside those conversions (they saturate and read NaN as 0): 29217 when
 * x, scaled as McCamTrScale scales it (McCamTrScaleFits) or rounded as the factors are
 * (McCamTrFactorFits), is not finite or lies outside the 32 bits; else 0. */
uint16_t McCamTrScaleFits(float x, float f);
uint16_t McCamTrFactorFits(float x);

/* The cam's periods and factors and the block's intervals, in increments. */
typedef struct McCamTrLengths {
  int32_t cam_master_period, cam_slave_period; /* 1 and 1 without a cam */
  int32_t master_factor, slave_factor;
  int32_t master_interval, slave_interval;     /* one cam cycle with its transition */
} McCamTrLengths;

/* What the block derives from them. */
typedef struct McCamTrDerived {
  int32_t cam_master_length;  /* cam master period x master factor, 1 .. 2147483646 */
  int32_t cycle_master_comp;  /* master interval - cam master length */
  int32_t cycle_slave_comp;   /* slave interval - cam slave period x slave factor */
} McCamTrDerived;

/* The cam's master length and the two compensation distances between cycles, formed in
 * 64 bits: 0 with *out, or 29217 when the master length lies outside 1 to 2147483646, the
 * slave length or a distance outside -2147483646 to 2147483646 (no value of the drive's
 * 32 bits); *out is then left unchanged. */
uint16_t McCamTrDerive(const McCamTrLengths* in, McCamTrDerived* out);

/* The exit threshold: the scaled input with the exit option, else the cam's master length. */
int32_t McCamTrExitThreshold(uint16_t options, int32_t threshold_scaled, int32_t cam_master_length);

/* The next state of the exit compensation's event 0: 4 when (exit + entry master distance
 * + cam master length) modulo the master interval is not 0, else 6 with the entry option
 * and 1 without; the sum formed in 64 bits (interval >= 1). */
uint8_t McCamTrExitNext(uint16_t options, int32_t exit_master_comp, int32_t entry_master_comp,
                        int32_t cam_master_length, int32_t master_interval);

/* The master factor that follows the master: n = integer part of speed x time / period +
 * 0.5, at least 1. 0 with *n, or 29217 when the value is not finite or the cam's master
 * length n x period would leave 1 to 2147483646. */
uint16_t McCamTrAdaptFactor(double speed, double time, int32_t cam_master_period, int32_t* n);

/* The start position 504: start - entry master distance, with a periodic master plus the
 * start of its current period and stepped by its period to the first value at or above
 * the master position, in closed form. 0 with *out, or 29217 outside the 32-bit range. */
uint16_t McCamTrStartPosition(int32_t start, int32_t entry_master_comp, int periodic, int32_t period_start,
                              int32_t master_pos, int32_t master_period, int32_t* out);

/* The drive resources the block takes, in the order it takes them: resource type, count
 * and kind. PID (the last) only with the factor mode 1 and a master ParID. */
typedef struct McCamTrResource {
  uint8_t type, count;
  enum McDfbKind kind;
} McCamTrResource;
/* The number of resources (6 or 7) with *list pointing at the table. */
unsigned McCamTrResources(uint16_t factor_mode, uint16_t master_parid, const McCamTrResource** list);

/* The master position source m: on the slave's own drive the master ParID, or without one
 * the master's position ParID (428 real, 412 virtual); across drives the network-coupling
 * channel of the send type (0 to 4: 542, 543, 548, 902, 903); 0 for another send type. */
uint16_t McCamTrMasterSource(int same_drive, uint16_t master_parid, int master_virtual, uint8_t send_type);

#ifdef __cplusplus
}
#endif
#endif

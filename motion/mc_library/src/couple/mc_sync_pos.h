/* The position arithmetic of a gear coupling at sync positions (MC_GearInPos): the sync
 * positions and the master start distance in drive units, the master's start point and
 * interval for the cam automat, the slave's distance to its sync position by sync mode
 * and period, the checks whether the master can still reach its start point (32-bit
 * positions compared within the wrap-around window 2^30), the master ParID's value read
 * back by data type, and the slave's compensation limits by limit mode. Pure functions
 * without platform calls; the block (mc_gear_in_pos.c) calls them with the axes' fields. */
#ifndef MC_SYNC_POS_H
#define MC_SYNC_POS_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MC_SYNC_INVALID_INPUT 29217u  /* "Invalid input parameter" */
#define MC_SYNC_UNREACHABLE 29247u    /* "Master synchronous position cannot be reached" */
#define MC_SYNC_WINDOW 1073741824u    /* 2^30: positions further apart count as wrapped */

/* A position in user units to drive units: the integer part of (x + half) x factor for
 * x >= 0 and of (x - half) x factor for x < 0, in single precision; values beyond the
 * 32-bit range saturate. */
int32_t McSyncToDrive(float x, float half, float factor);

/* The master start distance in drive units: the integer part of (x + half) x factor
 * (a distance is not negative; a slightly negative input rounds to 0), saturated. */
int32_t McSyncDistanceToDrive(float x, float half, float factor);

/* A value given in ParID units: rounded half away from zero in double precision,
 * saturated to 32 bits. */
int32_t McSyncRoundParID(double x);

/* The master's start point for the automat (slot 47), its start interval (slot 49) and
 * the absolute master position of the sync point. period 0: the master has no period
 * (or the coupling follows a ParID): start = sync - start_distance, interval 1. Else
 * d = sync - start_distance - period_pos brought into [0, period) from below, start =
 * snapshot + d, absolute sync = start_distance + start, interval period. */
typedef struct {
  int32_t start;
  int32_t interval;
  int32_t abs_sync;
} McSyncMasterStart;
McSyncMasterStart McSyncMasterStartPoint(int32_t master_sync, int32_t start_distance, int32_t period,
                                         int32_t period_pos, int32_t snapshot);

/* The slave's distance to its sync position (slot 73) and the absolute slave position of
 * the sync point. period 0: sync - position. Else d0 = sync - period_pos and sync_mode
 * 3 the shortest of d0, d0 + p, d0 - p (a later candidate only when strictly shorter),
 * 4 d0 made positive, 5 d0 made negative, 6 d0; another mode: 29217. */
uint16_t McSyncSlaveDistance(int32_t slave_sync, int32_t position, int32_t period, int32_t period_pos,
                             uint8_t sync_mode, int32_t* distance, int32_t* abs_sync);

/* The master passed its start point (1): position - (sync - start_distance), taken as
 * an unsigned 32-bit distance, is above 0 and below 2^30 (a position further on counts
 * as wrapped, i.e. before the start point). Measured from the start
 * point, so a master between its start point and its sync position has passed it. */
int McSyncStartPassed(int32_t position, int32_t master_sync, int32_t start_distance);

/* The value of a master ParID in its read-back slot by data type: 1 and 5 unsigned 8, 2
 * signed 8, 3 signed 16, 4 signed 32, 6 unsigned 16, 7 unsigned 32 bits, 8 REAL
 * truncated toward zero (saturated). 29217 for another type. */
uint16_t McSyncParIDValue(uint16_t data_type, const void* value, int32_t* out);

/* The compensation limits by the slave's limit mode: 255 refuses a velocity of 0.5 or
 * less or an acceleration of 0.1 or less (29217); 1 replaces them by the axis limits, 2
 * by the basis-movement values; other modes keep them. */
uint16_t McSyncLimits(uint8_t limit_mode, float* velocity, float* acceleration, float v_limit, float a_limit,
                      float v_basis, float a_basis);

/* The block's inputs at its start, with the fields of master and slave it reads. */
typedef struct {
  float master_sync, slave_sync, start_distance, velocity, acceleration;  /* user units */
  uint16_t master_parid;  /* non-zero: the master values are in ParID units */
  uint8_t sync_mode, limit_mode;
  float m_factor, m_half;  /* master scaling (unused with a ParID) */
  int32_t m_period;        /* 0: the master has no period */
  int32_t m_position;      /* the master's position word */
  float s_factor, s_half;
  int32_t s_period;        /* 0: the slave has no period */
  float v_limit, a_limit, v_basis, a_basis;  /* the slave's limits in drive units */
} McSyncInput;

/* What the start computes in drive units. */
typedef struct {
  int32_t start_distance, master_sync, slave_sync;
  float velocity, acceleration;
} McSyncPlan;

/* The start of a coupling at sync positions: the positions and dynamics in drive units,
 * the limits by limit mode, then the refusals: a negative start distance, a sync mode
 * other than 3 to 6 or a sync position above the period of a slave with period, a master
 * sync position above the master's period (29217); a master without period that has
 * passed its start point already (29247). 0 when the coupling may go on. */
uint16_t McSyncPrepare(const McSyncInput* in, McSyncPlan* plan);

#ifdef __cplusplus
}
#endif
#endif

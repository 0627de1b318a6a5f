/* The pure parts of the cam dwell coupling (FB 64) and the automatic dwell coupling
 * (FB 65): the cam number check and the cam data index sent for it, the integer
 * factors, the start position and interval stepped in closed form, the maximum master
 * speed entry, the five automat states with their events (the dwell's next state D),
 * and the drive function-block instances of the dwell network with the ParIDs that
 * create and wire them. No platform calls; above the automat data rules
 * (mc_aut_data.h) and the extended cam-in data (mc_cam_ext_data.h), below the blocks. */
#ifndef MC_CAM_DWELL_DATA_H
#define MC_CAM_DWELL_DATA_H
#include <stdint.h>
#include "mc_cam_ext_data.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The automat's straight line and its rest profile as cam data indexes. */
#define MC_DWELL_CAM_LINE 65535u
#define MC_DWELL_CAM_REST 65534u

/* CamTableID 1 to 14 is sent as it is, 253 as the straight line 65535: 0 with *index;
 * every other number gives 29250 (*index untouched). */
uint16_t McDwellCamIndex(uint8_t cam_table_id, uint16_t* index);

/* The master factor trunc(x + 0.5) and the slave factor trunc(x +/- 0.5) (the sign of
 * x), in double precision. 0, or 29217 for NaN and results outside 32 bits. */
uint16_t McDwellMasterFactor(float x, int32_t* out);
uint16_t McDwellSlaveFactor(float x, int32_t* out);

/* The start position and interval of the cam cycle. With a periodic master (period > 0)
 * that is an axis (no master ParID): s = base + cam_start - entry, stepped by whole
 * periods to the first value at or above the master position `pos` in closed form,
 * interval = period. Otherwise s = cam_start - entry and the interval 1. 0, or 29217
 * when s leaves the 32-bit range. */
uint16_t McDwellStartPosition(int32_t cam_start, int32_t entry, int32_t period, int32_t base, int32_t pos,
                              int32_t* start, int32_t* interval);

/* The "maximum master speed" entry: velocity_drv when above 0.5; else, with a master
 * axis, its current speed when above 0.5, else 0.5; with a master ParID 0.5. */
float McDwellMasterSpeedEntry(float velocity_drv, int master_axis, float master_speed);

/* The automatic dwell's move: its master distance (in double precision) must reach one
 * drive increment of the master, the single-precision 1 / F of the master axis's units
 * factor f; the same bound at the start and on an update. 0, or 29217 (also for NaN and
 * a factor that is not positive). */
uint16_t McDwellMoveMasterCheck(double move_master_distance, float f);

/* One event of an automat state: type, attribute, action, next state. */
typedef struct McDwellEvent {
  uint8_t type, attr, action, next;
} McDwellEvent;
/* The events of state 0 to 4 (at most four) into ev; returns their number (0 for other
 * states). The state after a cam's end is 2 with a dwell (dwell_drv not 0), else 3. */
unsigned McDwellEvents(unsigned state, int32_t dwell_drv, McDwellEvent ev[4]);
/* The events of the automatic dwell's states 0 to 4 (moves 1, 3 and 4 by compensation
 * alone, the rest 2): state 0 as above; moves 1 and 3 leave for the exit move 4 on event
 * ParID 2 and for D at their end; the rest leads to the move 3 at its end; the exit move
 * to 0. Returns their number. */
unsigned McAutoDwellEvents(unsigned state, int32_t dwell_drv, McDwellEvent ev[4]);
/* The dwell state's master factor: the dwell distance, at least 1. */
int32_t McDwellStateMasterFactor(int32_t dwell_drv);

/* The instance groups of the dwell network as the block allocates them. */
enum McDwellGroup { MC_DWG_ARITH, MC_DWG_CMP, MC_DWG_MUX, MC_DWG_EVWR, MC_DWG_VAR, MC_DWG_LOGIC, MC_DWG_COUNT };
/* The group's resource type (ARITH 2, CMP 4, MUX 15, EVWR 9, VAR 17, LOGIC 13), its
 * number of instances (1, 3, 1, 4, 1, 3) and its drive block kind. */
uint8_t McDwellGroupResType(enum McDwellGroup g);
uint8_t McDwellGroupSize(enum McDwellGroup g);
enum McDfbKind McDwellGroupKind(enum McDwellGroup g);
/* Instance k of a group whose first slot is s: its drive instance 8 + s + k, the ParID
 * of its parameter p (30720 + 512 type + 8p + s + k) and the ParID that creates it
 * (parameter 0, or 4 for CMP and EVWR). */
uint8_t McDwellInstance(unsigned slot, unsigned k);
uint16_t McDwellPar(enum McDwellGroup g, unsigned slot, unsigned k, unsigned p);
uint16_t McDwellCreatePar(enum McDwellGroup g, unsigned slot, unsigned k);

#ifdef __cplusplus
}
#endif
#endif

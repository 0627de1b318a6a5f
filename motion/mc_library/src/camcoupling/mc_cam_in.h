/* The cam-in block MC_CamIn (orv10/mc/mc_camcoupling.h): its in-sync byte and the pure
 * parts of its command, the master start position and interval and the factors, which
 * its tests and benchmarks drive alone. The top file of the cam-coupling folder; it
 * follows the coupling frame (mc_couple_frame.h) and the automat data rules
 * (mc_aut_data.h). */
#ifndef MC_CAM_IN_H
#define MC_CAM_IN_H
#include <stdint.h>
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The in-sync byte: 1 taken (the byte was 0), else 0; the release 1 when it was taken. */
int lockCamInSync(uint8_t* lock);
int unlockCamInSync(uint8_t* lock);

/* The master start position S and interval I of the automat (drive units of the master,
 * or of the master ParID). mode 0: the start of the master's current period plus the
 * offset, stepped by the period until it exceeds the master's position (no period, or a
 * master ParID: the offset); mode 1: the master value at the start plus the offset with
 * a master ParID, else the master's period start and position in it plus the offset;
 * mode 7: the offset. I is the master's period, or 1. 0, or 29217 when S leaves the
 * 32-bit range. `master` NULL: a master ParID. */
uint16_t McCamInStart(const MC_OBJ* master, int32_t master_pos, uint8_t mode, int32_t offset_raw,
                      int32_t start_value, int32_t* s, uint32_t* interval);

#ifdef __cplusplus
}
#endif
#endif

/* The drive-status structure as a pure function of an axis's records (the axis
 * structure's status bytes, the MC object, the module record's channel status). */
#ifndef MC_DRIVE_STATUS_H
#define MC_DRIVE_STATUS_H
#include "orv10/mc/mc_drive.h"

#ifdef __cplusplus
extern "C" {
#endif

void McDriveStatusOf(const ORV10AXIS_typ* ax, MC_DRIVESTATUS_typ* s);

#ifdef __cplusplus
}
#endif
#endif

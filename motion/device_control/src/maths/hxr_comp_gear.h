/* The compensation gears' arithmetic, pure over a parameter block and a compensation cam
 * (no platform call, no allocation): the seven-section jerk-limited curve that joins two
 * slopes over given master and slave distances, the three-section speed change, and the
 * shortest master distance and largest slave distances for which a curve exists under
 * the limits. The cam automat and the CURVE block stand above it. */
#ifndef HXR_COMP_GEAR_H
#define HXR_COMP_GEAR_H
#include "hxr_cam_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* No curve: a parameter or a result is no finite number; the cam is left all zero. */
#define COMP_GEAR_NONE 7
/* Builds the seven sections into cam: 0, or 1 / 2 start / end speed above vmax, 3 / 4
 * plateau beyond the upper / lower bound, 5 acceleration above a1 (no jerk phases), or
 * COMP_GEAR_NONE. */
int init_compgear(const CompGearPar* p, CamPoly cam[COMP_SECTIONS]);
/* The speed change of type 1 (from the limits), 2 (master distance X) or 3 (slave
 * distance Y) into sections 1 to 3, the slave value at its end as a0 of section 4: 0, or
 * 1 / 2 start / end speed above vmax, 5 too short for a1, 6 no speed for Y, or
 * COMP_GEAR_NONE. */
int init_compgear_v(int type, const CompGearPar* p, CamPoly cam[COMP_SECTIONS]);
/* The shortest master distance for Y, the largest positive or negative slave distance
 * for X: 0 and *out, or 1 (none). */
int sx_min_compgear(const CompGearPar* p, float* out);
int sy_pos_max_compgear(const CompGearPar* p, float* out);
int sy_neg_max_compgear(const CompGearPar* p, float* out);

#ifdef __cplusplus
}
#endif
#endif

/* The maths of the movement stop's ramp, pure over its record (HxrStop, no platform
 * call): one cycle of the jolt-limited deceleration of the profile's output speed and
 * acceleration to zero, and the standstill detection from the actual speed that decides
 * when the stop may end. Speeds per cycle, accelerations per cycle squared, except the
 * actual speed (units/s). Used by hxr_stop.c. */
#ifndef HXR_STOP_RAMP_H
#define HXR_STOP_RAMP_H
#include "hxr_stop_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The actual speed (units/s) within which an axis counts as standing still once its
 * ramp has finished: the profile generator's end-of-movement speed. */
#define HXR_STOP_STANDSTILL_V 0.1f

/* Sets the ramp's deceleration d (> 0, per cycle²) and jolt time h (s) for cycle time t,
 * and returns the acceleration the profile continues with (a at once −d or +d for a
 * ramp without jolt limitation, else a unchanged): codes 10 and 20, or h < t, have none. */
float hxr_stop_ramp_setup(HxrStop* s, int32_t code, float d, float a, float h, float t, int dir_pos);
/* One cycle of the ramp on speed *v and acceleration *a: 1 when it has finished (both 0). */
int hxr_stop_ramp_step(HxrStop* s, float* v, float* a);
/* The standstill watch of each cycle with the actual speed (units/s): the filtered
 * acceleration and the settle counter. */
void hxr_stop_watch(HxrStop* s, float act_v);
/* Once the ramp has finished: whether standstill is seen with the actual speed (kept in
 * `standstill`): the speed has come to zero from the direction of motion, or the axis
 * has settled (counter 0, filtered acceleration no longer against the motion) inside
 * the standstill window. */
void hxr_stop_standstill(HxrStop* s, float act_v);

#ifdef __cplusplus
}
#endif
#endif

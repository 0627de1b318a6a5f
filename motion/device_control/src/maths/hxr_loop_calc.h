/* The arithmetic of the position loop and the outputs, without state of their own: the
 * delay count of a time, the PI law with its limits, the servo output counts, and the
 * booking of whole stepper motor revolutions. The cyclic shells (hxr_pctrl.c,
 * hxr_output.c) apply them to the axis. */
#ifndef HXR_LOOP_CALC_H
#define HXR_LOOP_CALC_H
#include <stdint.h>
#include "hxr_pair.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Cycles of a delay time t (s) at inv_t (1/s), 0..150; *limited set when t was negative
 * or above 150 cycles. */
int32_t hxr_delay_cycles(float t, float inv_t, int* limited);
/* The PI law: the speed set value for a lag error; *integral is updated and limited. */
float hxr_pi_law(float lag, float kv, float p_max, float i_max, float int_factor, float ff_speed, float* integral);
/* The servo output counts of a speed: rounded half away from zero, within +-32767. */
int32_t hxr_servo_counts(float scale, float speed);
/* One motor revolution booked forward or backward when d (units) calls for it. */
typedef struct HxrStepScale {
  float units_per_rev;
  int32_t quot, rem;       /* units per revolution as quotient and remainder of 64233 / 64234 */
  int32_t steps_per_rev;   /* 64232 */
  int32_t motor_revs;      /* 64234 */
} HxrStepScale;
float hxr_step_book(const HxrStepScale* s, float d, HxrPair* sm_pos, int32_t* sm_rem, int32_t* step_count);

#ifdef __cplusplus
}
#endif
#endif

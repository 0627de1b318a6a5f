/* The profile generator of an axis and its jerk filter: per cycle the next set position
 * towards a target position, a target speed or a moving target, within the acceleration
 * and deceleration limits and the speed limits, braking in time before the SW end
 * positions, optionally smoothed by a moving average over the last n profile positions.
 * Pure over its record (no platform call, no allocation): the set-value generator owns
 * the record, gives it the filter ring and reports what spf_cycle leaves in `sw_error`.
 * Positions are position pairs (integer units plus a float fraction in [0, 1)); speeds
 * are units per cycle, accelerations units per cycle squared. */
#ifndef HXR_PROFILE_H
#define HXR_PROFILE_H
#include <stdint.h>
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SPF_EPS 1.1920929e-07f /* 2^-23 */
#define SPF_KIND_POS 115u
#define SPF_KIND_CYC_V 641u
#define SPF_CMD_CYC_POS 778u

/* SpfRuck and SpfState are declared in hxr_sgen_types.h. */

/* Position pair arithmetic. */
HxrPair spf_pair_add(HxrPair p, float x);
HxrPair spf_pair_add_d(HxrPair p, double x);
float spf_pair_diff(HxrPair a, HxrPair b);
/* A pair read from a source: its fraction carried into the integer (a non-finite one
 * counts as 0). */
HxrPair spf_read_pair(const int32_t* i, const float* f);
double spf_pair_diff_d(HxrPair a, HxrPair b);

/* Largest speed whose discrete braking by b per cycle covers exactly d (same signs). */
float spf_vta(float d, float b);
/* Signed braking distance of speed v with deceleration b. */
float invspf_delta_x(float v, float b);
/* Deceleration that stops |v| exactly within |d|. */
float invspf_b_ta(float d, float v);
/* The filter length of a jolt time: whole cycles of it plus one, counted in whole
 * microseconds so that an exact multiple of the cycle counts exactly. */
int16_t spf_filter_taps(float t_jolt, uint32_t cycle_us);
/* Whole cycles in a time (truncated), counted in whole microseconds. */
uint32_t spf_cycles_of(float t, uint32_t cycle_us);

/* Starts the filter (its ring set, n entries) for a profile moving with speed v through
 * output position (i, f); *out takes the matching profile position. */
void init_ruck_filter(HxrPair* out, SpfRuck* r, int32_t i, float f, float v, int16_t n);
/* The jerk filter at the start of a movement: with `filter`, restarted at the output
 * unless it already runs in a movement (`moving`); without, the profile takes the output. */
void spf_start_filter(SpfState* s, int moving, int filter);
void inv_ruck_filter_x(HxrPair* out, int32_t i, float f, float v, int16_t n);
/* One filter step with the new profile position: the filtered position. */
HxrPair spf_ruck_step(SpfRuck* r, HxrPair p);

/* One cycle: 1 when the movement has ended, 0 while it runs. */
int spf_cycle(SpfState* s);
/* Limits a cam automat's output speed at the SW ends: 1 when stopped at one. */
int spf_sw_end(SpfState* s);

#ifdef __cplusplus
}
#endif
#endif

/* The extended touch probe's arithmetic, without platform calls: the check of the edge
 * and signal widths, the latch's trigger event type, the roundings of the period inputs,
 * the period grid's start from the reference value, a value read in the ParID's data
 * type, and one recorded event reduced into its period. mc_kv_touch_probe.c calls these;
 * the tests call them alone. */
#ifndef MC_KV_PROBE_MATH_H
#define MC_KV_PROBE_MATH_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MC_KV_WIDTH_EPS 1.1920929e-7f /* 2^-23: a signal width below it counts as none */

/* 0, or 29237: Edge 0, 1 or 5; Edge 0 lets MinWidth exceed MaxWidth only while MaxWidth
 * is none; Edge 1 and 5 need MinWidth <= MaxWidth; Edge 5 needs a width. */
uint16_t McKvProbeInputCheck(uint8_t edge, float min_width, float max_width);
/* The trigger event type of latch parameter 3, and in *widths the widths that follow it
 * (0 none, 1 MinWidth, 2 both): no width 1 (Edge != 0) or 0; MinWidth only 4 (20 with
 * the code flag); otherwise 2, 3 or 5 for Edge 0, 1, 5 (18, 19, 21 with the code flag). */
uint8_t McKvProbeEventType(uint8_t edge, float min_width, float max_width, uint8_t code_flag, unsigned* widths);
/* x + 0.5 truncated toward zero (double precision), saturated to 32 bits, NaN 0. */
int32_t McKvRoundUp(double x);
/* x rounded half away from zero, saturated to 32 bits, NaN 0. */
int32_t McKvRoundAway(double x);
/* x truncated toward zero, saturated to 32 bits, NaN 0. */
int32_t McKvTrunc(float x);
/* A width in drive units: x + 0.5 truncated. */
static inline int32_t McKvWidth(float x) { return McKvRoundUp((double)x); }
/* Latch parameter 8: period + elongation, 0x7FFFFFFF for no period. */
int32_t McKvInterval(int32_t period, int32_t elongation);
/* The period grid's start from the reference value: reference - (reference rem period)
 * (remainder with the sign of the dividend), one period less when that is negative. */
int32_t McKvPeriodStart(int32_t reference, int32_t period);
#define MC_KV_TYPE_PAIR 12u /* a structure; with 8 bytes the position pair {I4, R4} */
/* The value of a ParID read into buf in its data type (1 and 5 unsigned byte, 2 signed
 * byte, 3 and 6 16 bits signed and unsigned, 4 and 7 32 bits signed and unsigned, 8 REAL
 * truncated toward zero, a position pair its whole part) as a whole number: 0, or -1 for
 * another type. */
int McKvValueOf(uint16_t type, const uint8_t* buf, int32_t* value);
/* The data type of a ParID from the information service's type and length: the type, a
 * structure of 8 bytes as the position pair, any other structure 0 (none of ours). */
uint16_t McKvDataType(uint16_t type, uint16_t length);
/* The buffer size of a data type (1 to 8, the pair), 0 for another. */
unsigned McKvTypeSize(uint16_t type);
/* One recorded event with a period: d = value - *start; |d| above 0x3FFFFFFF gives 29279;
 * r = d rem period (sign of d), *start becomes period + value - r, *position r (plus the
 * period when r < 0); 0 when recorded. */
uint16_t McKvProbeRecord(int32_t value, int32_t period, int32_t* start, int32_t* position);

#ifdef __cplusplus
}
#endif
#endif

/* The extended touch probe's arithmetic (mc_kv_probe_math.h). */
#include "mc_kv_probe_math.h"
#include "orv10/mc/mc_errors.h"
#include <string.h>

/* Holds the probe's number rules as functions without stored state: input checks, roundings,
   period arithmetic and decoding of a read value. The block checks its widths first and derives
   the event type from them later. It then fixes a period start from the reference value, and
   McKvProbeRecord moves that start on with each recorded event. */
#define OUT_OF_RANGE 0x3FFFFFFFll

uint16_t McKvProbeInputCheck(uint8_t edge, float min_width, float max_width) {
  if (edge != 0u && edge != 1u && edge != 5u) return mcERR_TRIGGER_INPUT;
  /* A NaN is unequal to itself. Without this test it would pass, since the comparisons below are
     false for it. */
  if (!(min_width == min_width) || !(max_width == max_width)) return mcERR_TRIGGER_INPUT;
  if (edge == 0u) {
    /* MinWidth 5 with MaxWidth 0 passes as a minimum alone; MinWidth 5 with MaxWidth 3 is refused. */
    if (min_width > max_width && !(max_width < MC_KV_WIDTH_EPS)) return mcERR_TRIGGER_INPUT;
    return 0;
  }
  if (min_width > max_width) return mcERR_TRIGGER_INPUT;
  if (edge == 5u && min_width < MC_KV_WIDTH_EPS && max_width < MC_KV_WIDTH_EPS) return mcERR_TRIGGER_INPUT;
  return 0;
}

uint8_t McKvProbeEventType(uint8_t edge, float min_width, float max_width, uint8_t code_flag, unsigned* widths) {
  const int no_min = min_width < MC_KV_WIDTH_EPS, no_max = max_width < MC_KV_WIDTH_EPS;
  const uint8_t code = code_flag ? 16u : 0u;
  if (no_min && no_max) {
    *widths = 0;
    return edge ? 1u : 0u;
  }
  /* After McKvProbeInputCheck only edge 0 gets here: edges 1 and 5 are refused when MinWidth
     exceeds MaxWidth. */
  if (min_width > MC_KV_WIDTH_EPS && no_max) {
    *widths = 1;
    return (uint8_t)(4u + code);
  }
  *widths = 2;
  return (uint8_t)((edge == 0u ? 2u : edge == 1u ? 3u : 5u) + code);
}

/* Both 32-bit limits are exact in double, so the comparisons keep the cast inside its defined
   range. */
static int32_t sat(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return (int32_t)v;
}

int32_t McKvTrunc(float x) { return sat((double)x); }
/* Negative values differ from McKvRoundAway: -1.2 gives 0 here and -1 there, while 2.5 gives 3 in
   both. */
int32_t McKvRoundUp(double x) { return sat(x + 0.5); }
int32_t McKvRoundAway(double x) { return sat(x >= 0.0 ? x + 0.5 : x - 0.5); }

int32_t McKvInterval(int32_t period, int32_t elongation) {
  if (period == 0) return 0x7FFFFFFF;
  return (int32_t)((uint32_t)period + (uint32_t)elongation);
}

int32_t McKvPeriodStart(int32_t reference, int32_t period) {
  if (period == 0) return 0;
  /* 64 bits hold the extra period subtracted below; the casts at the end wrap a start that leaves
     32 bits. */
  const int64_t r = (int64_t)reference % (int64_t)period;
  int64_t s = (int64_t)reference - r;
  /* one period less whenever that start is negative, as the rule reads: -105 on a period
   * of 100 starts at -200 (not at -100, one period above the floor) */
  if (s < 0) s -= period;
  return (int32_t)(uint32_t)(uint64_t)s;
}

unsigned McKvTypeSize(uint16_t type) {
  static const unsigned size[9] = {0, 1, 1, 2, 4, 1, 2, 4, 4};
  if (type == MC_KV_TYPE_PAIR) return 8u;
  return type <= 8u ? size[type] : 0u;
}

uint16_t McKvDataType(uint16_t type, uint16_t length) {
  /* 0xFFFF matches no known type: McKvTypeSize answers 0 for it, and the block stops with an error
     before reading. */
  if (type == MC_KV_TYPE_PAIR) return length == 8u ? MC_KV_TYPE_PAIR : 0xFFFFu;
  return type;
}

int McKvValueOf(uint16_t type, const uint8_t* buf, int32_t* value) {
  switch (type) {
    case 1:
    case 5: *value = buf[0]; return 0;
    case 2: *value = (int8_t)buf[0]; return 0;
    case 3: {
      int16_t v;
      memcpy(&v, buf, 2);
      *value = v;
      return 0;
    }
    case 6: {
      uint16_t v;
      memcpy(&v, buf, 2);
      *value = v;
      return 0;
    }
    /* An unsigned value above INT32_MAX comes out negative, as its bits are copied unchanged. */
    case 4:
    case 7:
    case MC_KV_TYPE_PAIR: memcpy(value, buf, 4); return 0;
    case 8: {
      float f;
      memcpy(&f, buf, 4);
      *value = sat((double)f); /* toward zero */
      return 0;
    }
    default: return -1;
  }
}

uint16_t McKvProbeRecord(int32_t value, int32_t period, int32_t* start, int32_t* position) {
  const int64_t d = (int64_t)value - (int64_t)*start;
  /* Tested before the period, so it also applies without one; on this error neither *start nor
     *position is written. */
  if (d > OUT_OF_RANGE || d < -OUT_OF_RANGE) return mcERR_OUTPUT_NOT_CALCULATED;
  if (period == 0) {
    *position = value;
    return 0;
  }
  /* Start 200, period 100, value 250: r is 50, the position 50 and the new start 300, from which
     the next event is measured. */
  const int64_t r = d % (int64_t)period;
  *start = (int32_t)(uint32_t)(uint64_t)((int64_t)period + value - r);
  *position = (int32_t)(r < 0 ? r + period : r);
  return 0;
}

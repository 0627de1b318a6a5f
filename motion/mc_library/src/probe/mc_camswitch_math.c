/* The cam switches' arithmetic and record set-up (mc_camswitch_math.h). */
#include "mc_camswitch_math.h"
#include <math.h>
#include <string.h>

uint32_t McCamOutputConfig(uint8_t number) {
  if (number < 1u || number > 10u) return 0;
  return 3u << (2u * ((number - 1u) / 2u));
}

int McCamOutputAllowed(uint8_t drive_type, uint8_t module, uint8_t number) {
  if (drive_type == 5u || drive_type == 6u || drive_type == 9u) return module == 1u && number >= 1u && number <= 8u;
  if (drive_type == 12u) return module == 1u && number >= 1u && number <= 10u;
  return module >= 2u && module <= 4u && number >= 1u && number <= 10u;
}

static int32_t trunc_i32(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483648.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return (int32_t)v;
}

uint8_t McCamTrack(float period_in, float inv_factor, float half_inv, uint32_t factor, int32_t master_period,
                   int32_t master_base, int32_t* start, int32_t* interval) {
  const int32_t periodic_start = (int32_t)((uint32_t)master_base + (uint32_t)master_period);
  if (period_in > inv_factor) {
    *interval = trunc_i32((period_in + half_inv) * (float)factor);
    *start = master_period ? periodic_start : 0;
    return 4;
  }
  if (master_period) {
    *interval = master_period;
    *start = periodic_start;
    return 4;
  }
  *interval = 0x40000000;
  *start = 0;
  return 2;
}

static void entry(McCamEntry* e, uint16_t par, const void* v, uint8_t len) {
  e->par = par;
  e->length = len;
  e->res3 = 0;
  e->value = 0;
  memcpy(&e->value, v, len);
}

unsigned McCamRecordEntries(uint16_t slot, uint8_t record, int select, const float* first, const float* last,
                            unsigned max_cams, float factor, int always_count, McCamEntry* out) {
  unsigned n = 0, k = 0;
  if (select) entry(&out[n++], McCamconPar(slot, 15), &record, 1);
  for (; k < max_cams && last[k] != 0.0f; ++k) {
    const uint16_t idx = (uint16_t)(k + 1u);
    float a = first[k] * factor, b = last[k] * factor;
    if (!isfinite(a)) a = 0.0f;
    if (!isfinite(b)) b = 0.0f;
    entry(&out[n++], McCamconPar(slot, 9), &idx, 2);
    entry(&out[n++], McCamconPar(slot, 10), &a, 4);
    entry(&out[n++], McCamconPar(slot, 11), &b, 4);
  }
  if (k < max_cams || always_count) {
    const uint16_t count = (uint16_t)k;
    entry(&out[n++], McCamconPar(slot, 8), &count, 2);
  }
  return n;
}

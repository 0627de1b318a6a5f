/* The extended cam switch's record lists (mc_kv_camswitch_math.h). */
#include "mc_kv_camswitch_math.h"
#include <math.h>
#include <string.h>

/* Turns cam records and a track start into plain numbers and parameter entries for the drive.
   McKvCamRecordsFill is a small state machine kept in the caller's cursor (head, cams, closing
   count), so the next call with that cursor resumes where a full list stopped. The entry helper
   zeroes the value before copying, so one- and two-byte values leave no stale bytes. */
static void entry(McCamEntry* e, uint16_t par, const void* v, uint8_t len) {
  e->par = par;
  e->length = len;
  e->res3 = 0;
  e->value = 0;
  memcpy(&e->value, v, len);
}

unsigned McKvCamRecordsFill(uint16_t slot, const MC_KV_CAM_RECORD* records, float factor, McKvCamCursor* c,
                            unsigned have, McCamEntry* out) {
  unsigned n = 0;
  if (c->last >= MC_KV_CAM_RECORDS) c->last = MC_KV_CAM_RECORDS - 1u;
  /* The length is tested only between steps, and a step adds at most three entries: with 126 held,
     one more cam still goes in and makes 129. */
  while (c->record <= c->last && have + n <= MC_KV_LIST_FULL) {
    const MC_KV_CAM_RECORD* r = &records[c->record];
    if (c->phase == 0) {
      const uint16_t max = MC_KV_CAMS;
      entry(&out[n++], McCamconPar(slot, 15), &c->record, 1);
      entry(&out[n++], McCamconPar(slot, 8), &max, 2);
      c->phase = 1;
      c->cam = 0;
    } else if (c->cam < MC_KV_CAMS && r->LastOnPosition[c->cam] != 0.0f) {
      const uint16_t idx = (uint16_t)(c->cam + 1u);
      float a = r->FirstOnPosition[c->cam] * factor, b = r->LastOnPosition[c->cam] * factor;
      if (!isfinite(a)) a = 0.0f;
      if (!isfinite(b)) b = 0.0f;
      entry(&out[n++], McCamconPar(slot, 9), &idx, 2);
      entry(&out[n++], McCamconPar(slot, 10), &a, 4);
      entry(&out[n++], McCamconPar(slot, 11), &b, 4);
      ++c->cam;
    } else {
      /* Reached at the first cam without a last position or after all 64; this count replaces the
         64 written at the record's head. */
      const uint16_t count = c->cam;
      entry(&out[n++], McCamconPar(slot, 8), &count, 2);
      c->phase = 0;
      c->cam = 0;
      ++c->record;
    }
  }
  return n;
}

int32_t McKvTrackStart(float track_start, float half_inv, uint32_t factor, int32_t master_period,
                       int32_t master_base) {
  const float v = (track_start >= 0.0f ? track_start + half_inv : track_start - half_inv) * (float)factor;
  int32_t s = 0;
  /* A NaN fails v == v and leaves 0. The limits are tested before the cast, because converting an
     out-of-range float is undefined. */
  if (v == v) s = v >= 2147483648.0f ? INT32_MAX : v <= -2147483648.0f ? INT32_MIN : (int32_t)v;
  if (master_period) s = (int32_t)((uint32_t)s + (uint32_t)master_base + (uint32_t)master_period);
  return s;
}

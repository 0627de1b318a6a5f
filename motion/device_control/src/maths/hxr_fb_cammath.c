/* Pure switching of the cam switch block (see hxr_fb_cammath.h). */
#include "hxr_fb_cammath.h"

/* Switches a cam track by tracking which pair of switch points the position lies between.
   fb_cam_locate finds the index j by bisection, and fb_cam_step then moves it cycle by cycle,
   shifting s0 at interval ends. Both share the FbCam record, in which an odd j means on. */
uint32_t fb_cam_count_le(const float* pts, uint32_t count, float x) {
  uint32_t lo = 0, hi = count;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2u;
    if (pts[mid] <= x) lo = mid + 1u;
    else hi = mid;
  }
  return lo;
}

float fb_cam_x(const FbCam* c, int32_t in_i, float in_f) {
  return (float)(int32_t)((uint32_t)in_i - (uint32_t)c->s0) + in_f - c->offset;
}

void fb_cam_locate(FbCam* c, const FbCamRec* rec, int32_t in_i, float in_f, int32_t interval, int set_out) {
  const uint32_t n = rec->n;
  const float x = fb_cam_x(c, in_i, in_f);
  uint32_t j = fb_cam_count_le(rec->pts, 2u * n + 2u, x);
  if (j <= 2u) {
    /* The last cam may reach into the next interval. With points 0, 0, 300, 380, interval 360 and
       x = 10, 370 is below 380, so j becomes 3 in the previous interval. */
    if (x + (float)interval < rec->pts[2u * n + 1u]) {
      c->s0 = (int32_t)((uint32_t)c->s0 - (uint32_t)interval);
      j = 2u * n + 1u;
    } else {
      j = 2u;
    }
  }
  c->j = j;
  if (set_out) c->out = (uint8_t)(j & 1u);
}

int fb_cam_step(FbCam* c, const FbCamRec recs[FB_CAM_RECORDS], int32_t in_i, float in_f, float speed, int32_t interval,
                float h, float on_delay, float off_delay, int forward_only) {
  const float iv = (float)interval;
  /* The position is led by the delay of the next switching: off_delay while on, on_delay while
     off. */
  float x = fb_cam_x(c, in_i, in_f) + speed * ((c->j & 1u) ? off_delay : on_delay);
  const FbCamRec* r = &recs[c->active];
  if (c->j > 2u * r->n + 2u) c->j = 2u * r->n + 2u; /* the record was shortened */
  if (speed >= 0.0f) {
    if (c->j < 2u * r->n + 2u && x - h >= r->pts[c->j]) ++c->j, c->out = (uint8_t)(c->j & 1u);
    if (c->j == 2u * r->n + 2u && x >= iv) {
      c->s0 = (int32_t)((uint32_t)c->s0 + (uint32_t)interval);
      x -= iv;
      c->j = 2u;
      /* A newly selected record takes effect only at an interval boundary, so no cam is cut short
         by the change. */
      c->active = c->selected;
      r = &recs[c->active];
      if (c->event_start && c->s0 != c->event_s0) return 1;
      if (x - h >= r->pts[2]) c->j = 3u, c->out = 1;
    }
  }
  if (speed > 0.0f || forward_only) return 0;
  if (c->j == 2u && x < 0.0f) {
    c->active = c->selected;
    r = &recs[c->active];
    if (c->event_start && c->s0 != c->event_s0) return 1;
    c->s0 = (int32_t)((uint32_t)c->s0 - (uint32_t)interval);
    x += iv;
    c->j = 2u * r->n + 2u;
    if (x + h < r->pts[2u * r->n + 1u]) c->j = 2u * r->n + 1u, c->out = 1;
  }
  /* Backward, h is added before comparing, so jitter around a point does not toggle the track. */
  if (c->j > 2u && x + h < r->pts[c->j - 1u]) --c->j, c->out = (uint8_t)(c->j & 1u);
  return 0;
}

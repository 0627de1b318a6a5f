/* The switching of the cam switch block as pure functions over plain records: no
 * pointers into the library, no platform calls. A record's switch points are 2(n + 1)
 * floats: two leading zeros, then start and end of cams 1 to n within the interval. The
 * switch-point index j (2 to 2n + 2) says that the position lies between points j - 1
 * and j; the track is on when j is odd. The block's cyclic function (hxr_fb_camcon.c)
 * reads its input and calls these. */
#ifndef HXR_FB_CAMMATH_H
#define HXR_FB_CAMMATH_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FB_CAM_RECORDS 5u
#define FB_CAM_MAX 64u

typedef struct FbCamRec {
  float* pts;          /* 2 (cap + 1) points from the configuration; none without capacity */
  uint16_t cap, n;
} FbCamRec;
/* A record counts as configured when it has points and its last one is non-zero. */
static inline int fb_cam_configured(const FbCamRec* r) { return r->pts && r->cap && r->pts[2u * r->n + 1u] != 0.0f; }

/* The number of the first `count` points that are <= x, by bisection. */
uint32_t fb_cam_count_le(const float* pts, uint32_t count, float x);

typedef struct FbCam {
  int32_t s0;          /* integer start of the current interval */
  float offset;        /* its float part (mode 5) */
  uint32_t j;
  uint8_t out;
  uint8_t active, selected;
  uint8_t event_start; /* mode 5: interval ends wait for the start event */
  int32_t event_s0;    /* the interval start of the last start event */
} FbCam;
/* The position within the current interval, without the delay term. */
float fb_cam_x(const FbCam* c, int32_t in_i, float in_f);
/* Locates j for the position (the wrapped-over last cam of the previous interval
 * included); with set_out the track follows j at once. */
void fb_cam_locate(FbCam* c, const FbCamRec* rec, int32_t in_i, float in_f, int32_t interval, int set_out);
/* One cycle at the filtered speed; delays in s, h the hysteresis. Returns 1 when an
 * interval end now waits for the start event. */
int fb_cam_step(FbCam* c, const FbCamRec recs[FB_CAM_RECORDS], int32_t in_i, float in_f, float speed, int32_t interval,
                float h, float on_delay, float off_delay, int forward_only);

#ifdef __cplusplus
}
#endif
#endif

/* The registration-mark arithmetic of the position latch block as pure functions over a
 * plain record: edge positions corrected by a time offset, the rising- and falling-edge
 * steps of the six trigger event types, the wide-pulse test of type 4, the capture
 * through the window function in use and the missing-mark test. No pointers into the
 * library and no platform calls; the block's cyclic shell (hxr_fb_latch.c) copies its
 * parameters in, reads its sources, calls these and copies the results back. */
#ifndef HXR_FB_LATCHMATH_H
#define HXR_FB_LATCHMATH_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* mode bits */
#define FB_LATCH_FOLLOW 1u  /* next window at capture + interval + elongation */
#define FB_LATCH_GRID 2u    /* next window at w + interval + elongation */
#define FB_LATCH_NOWIN 4u   /* every capture accepted */
#define FB_LATCH_KEEP 16u   /* a missing mark keeps the previous result */
#define FB_LATCH_SILENT 32u /* a missing mark is not reported as a result */
#define FB_LATCH_ORIGIN 64u /* the first capture places the window */
/* trigger event type bit: an active trigger at the start is not evaluated */
#define FB_LATCH_SKIP_ACTIVE 16u

enum { FB_LATCH_FN_WINDOW = 0, FB_LATCH_FN_NONE, FB_LATCH_FN_ORIGIN };

typedef struct FbLatch {
  /* parameters, copied in each cycle */
  uint32_t mode, type;
  int32_t wmin, wmax, win1, win2, interval, elong;
  /* results and writable state, copied in and out each cycle */
  int32_t w, result, diff, width;
  uint32_t status, errors, results; /* the counters wrap at 256 */
  /* working state */
  int32_t rise_pos, fall_pos;
  uint8_t pending;    /* 0 none, 1 rising edge seen, 2 rising and falling seen (type 4) */
  uint8_t fall_eval;  /* falling edges are evaluated */
  uint8_t win_active;
  uint8_t fn;         /* FB_LATCH_FN_* */
} FbLatch;

/* 1 when a mode value is allowed (0 included). */
int fb_latch_mode_valid(uint32_t mode);
/* 1 when a trigger event type is allowed: 0 to 5 or 18 to 21. */
int fb_latch_type_valid(uint32_t type);
/* The position q moved on by dt_us at the speed (q - q_prev) per cycle of t_us,
 * truncated toward zero. */
int32_t fb_latch_edge_pos(int32_t q, int32_t q_prev, int32_t dt_us, uint32_t t_us);
/* Starting a mode (l->mode and l->type set): trigger_active the sampled trigger, q the input. */
void fb_latch_start(FbLatch* l, int32_t q, int trigger_active);
/* A capture at c through the window function in use. */
void fb_latch_capture(FbLatch* l, int32_t c);
/* The rising-edge step at p (already reduced by any reference-pulse correction). */
void fb_latch_rise(FbLatch* l, int32_t p);
/* The falling-edge step at p (only called while falling edges are evaluated). */
void fb_latch_fall(FbLatch* l, int32_t p);
/* Type 4 with a pending pulse: q_edge is the present input corrected by the delay. */
void fb_latch_wide(FbLatch* l, int32_t q_edge);
/* The missing-mark test with input q (only while a window is active and no result came
 * in this cycle). */
void fb_latch_missing(FbLatch* l, int32_t q);

#ifdef __cplusplus
}
#endif
#endif

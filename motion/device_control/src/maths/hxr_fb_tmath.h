/* The arithmetic of the comparator, counter, FIFO and interpolation blocks as pure
 * functions over plain records: no pointers into the library, no platform calls. The
 * blocks' cyclic functions (hxr_fb_timing.c) read their sources, call these and store
 * the results into their slots. */
#ifndef HXR_FB_TMATH_H
#define HXR_FB_TMATH_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* CMP: the levels from threshold, window, hysteresis and mode bits b0 (below), b1
 * (inside), b2 (above), b3 (delayed start); the result table (b0, 1, b1, b2). */
typedef struct FbCmp {
  float lower, upper, low_hys, high_hys;
  uint8_t table[4];
  uint8_t result;
  uint8_t wait;       /* b3: 1 the first cycle is still to come, 2 waiting for another class */
  uint8_t first;      /* the class of the first cycle */
} FbCmp;
void fb_cmp_levels(FbCmp* c, float thr, float win, float hys, uint32_t mode);
/* a mode written: with b3 the delayed start begins */
static inline void fb_cmp_mode_start(FbCmp* c, uint32_t mode) { c->wait = (uint8_t)(mode >> 3 & 1u); }
/* the class index 2 (x >= lo) + (x > up) */
static inline unsigned fb_cmp_class(float x, float lo, float up) { return 2u * (x >= lo) + (x > up); }
/* one cycle on the input x; the new result */
uint8_t fb_cmp_step(FbCmp* c, float x);

/* COUNT: the comparison (bits 0 to 2 of the mode) of e1 and e2, 0 for 0 and 7. */
int fb_count_compare(uint32_t mode, int32_t e1, int32_t e2);
/* 1 for a mode COUNT accepts (0 included). */
int fb_count_mode_valid(uint32_t mode);
typedef struct FbCount {
  uint8_t prev_c;     /* the comparison in the previous enabled cycle */
  uint8_t prev_en;    /* the enable input in the previous cycle was non-zero */
  uint8_t event;      /* "Event status" */
  uint8_t equal;      /* "Comparator status" */
} FbCount;
/* One cycle: counter in and out; set_trigger non-zero loads set_value first. */
void fb_count_step(FbCount* s, uint32_t mode, int32_t enable, int32_t e1, int32_t e2, int32_t set_trigger,
                   uint32_t set_value, uint32_t max_value, uint32_t compare, uint32_t* counter);

/* FIFO over a ring of `len` entries (the maximum length; 0 without a buffer). */
typedef struct FbFifoEntry {
  int32_t i;
  float f;
} FbFifoEntry;
typedef struct FbFifo {
  FbFifoEntry* buf;   /* `cap` entries, from the configuration */
  uint32_t cap, len, count, head, wr, dist_at, distance;
  FbFifoEntry out, out2; /* what the two outputs show */
} FbFifo;
/* empties the ring (count 0, head and write index 0, distance index = distance) */
void fb_fifo_reset(FbFifo* q);
/* an input event; drop_oldest: mode 3, else a full ring drops the new entry */
void fb_fifo_input(FbFifo* q, int drop_oldest, FbFifoEntry e);
/* an output event */
void fb_fifo_output(FbFifo* q);
/* a new distance (below len): the distance index at head + distance */
void fb_fifo_set_distance(FbFifo* q, uint32_t distance);

/* IPL: interpolation of an input that changes every n cycles. */
typedef struct FbIpl {
  uint32_t n, e;      /* input period and extrapolation in drive cycles, n >= 1 */
  float inv_n, k3;    /* 1 / n and (3 - 1/n) / 2 */
  int32_t prev_i;     /* the previous input */
  float prev_f;
  int32_t res_i;      /* the result */
  float res_f;
  float v, a;         /* speed and its step per cycle */
  uint32_t count;     /* cycles since the last new input */
  uint8_t phase;      /* 0 stopped, 1 running, 2 late */
} FbIpl;
void fb_ipl_set_periods(FbIpl* p, uint32_t n, uint32_t e);
/* a mode written: the input becomes the previous input and the result, at rest */
void fb_ipl_start(FbIpl* p, int32_t in_i, float in_f);
/* one cycle in mode 1, 2 or 4; is_new: a new input is there */
void fb_ipl_step(FbIpl* p, uint32_t mode, int is_new, int32_t in_i, float in_f);

/* a position pair plus a float, the fraction carried into the integer part when it
 * reaches a whole unit */
void fb_pair_add(int32_t* i, float* f, float d);

#ifdef __cplusplus
}
#endif
#endif

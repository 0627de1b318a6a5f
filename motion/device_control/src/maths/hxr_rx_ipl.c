/* The interpolation of a receive channel (see hxr_rx_ipl.h). */
#include "hxr_rx_ipl.h"
#include <math.h>

/* Moves a received position into the current one by setting a speed or an acceleration when new
   data arrives. The factors come from the ratio of the two cycle times, and hxr_rx_ipl_fn picks
   the mode function that applies them. The caller must check for 0, which mode 3 also gives. */
#define SPEED_ZERO 1.1920929e-7f
#define MISSED_FACTOR 3u
#define LIMIT_MAX 0xFFFFu

float hxr_rx_ipl_distance(const HxrRxIpl* s) {
  const int32_t di = (int32_t)((uint32_t)s->recv_i - (uint32_t)s->cur_i);
  return (float)di + (s->recv_f - s->cur_f);
}

static void take_received(HxrRxIpl* s) {
  s->cur_i = s->recv_i;
  s->cur_f = s->recv_f;
}

static void mode0(HxrRxIpl* s) {
  take_received(s);
  s->speed = 0.0f;
  s->acc = 0.0f;
}
static void mode1(HxrRxIpl* s) {
  /* With f = 0.25 a distance of 8 gives speed 2, which covers it in the four cycles until the next
     data. */
  s->speed = hxr_rx_ipl_distance(s) * s->f;
  if (fabsf(s->speed) < SPEED_ZERO) {
    take_received(s);
    s->speed = 0.0f;
  }
  s->acc = 0.0f;
}
static void mode2(HxrRxIpl* s) { s->acc = s->f * (hxr_rx_ipl_distance(s) * s->f - s->speed); }
static void mode4(HxrRxIpl* s) { s->acc = s->f * (hxr_rx_ipl_distance(s) * s->f - s->speed * s->g); }

HxrRxIplFn hxr_rx_ipl_fn(uint32_t mode) {
  switch (mode) {
    case 0: return mode0;
    case 1: return mode1;
    case 2: return mode2;
    case 4: return mode4;
    default: return 0;
  }
}

void hxr_rx_ipl_factors(uint32_t cycle_us, uint32_t dp_cycle_us, float* f, float* g, uint16_t* limit) {
  if (!dp_cycle_us || !cycle_us) {
    *f = 1.0f;
    *g = 1.0f;
    *limit = MISSED_FACTOR;
    return;
  }
  *f = (float)cycle_us / (float)dp_cycle_us;
  *g = (3.0f - *f) / 2.0f;
  const uint32_t n = MISSED_FACTOR * (dp_cycle_us / cycle_us);
  *limit = (uint16_t)(n < LIMIT_MAX ? n : LIMIT_MAX);
}

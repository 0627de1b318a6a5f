/* The interpolation of a network-coupling receive channel, without state of its own: on
 * new data the mode's function sets speed or acceleration (per cycle) toward the position
 * received, and every cycle the position advances by the speed, the speed by the
 * acceleration. Modes: 0 jump to the received position; 1 cover the distance at a
 * constant speed; 2 accelerate toward it; 4 accelerate toward it with the speed damped
 * by the second factor. A position is a 32-bit integer and a float fraction; the advance
 * carries the whole part, truncated toward 0, into the integer. */
#ifndef HXR_RX_IPL_H
#define HXR_RX_IPL_H
#include <stdint.h>
#include "hxr_dig_calc.h"
#include "hxr_io_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_RX_IPL_MODE_DEFAULT 1u

/* The function of a mode (0, 1, 2, 4), or 0 for another value. */
HxrRxIplFn hxr_rx_ipl_fn(uint32_t mode);
/* Factors f = T / T_dp and g = (3 - f) / 2 and the limit of cycles without new data,
 * 3 x (T_dp / T); without a data-point cycle time (0): 1, 1 and 3. */
void hxr_rx_ipl_factors(uint32_t cycle_us, uint32_t dp_cycle_us, float* f, float* g, uint16_t* limit);
/* One cycle's advance: speed += acceleration, position += speed. */
static inline void hxr_rx_ipl_advance(HxrRxIpl* s) {
  s->speed += s->acc;
  const float sum = s->speed + s->cur_f;
  const int32_t whole = hxr_trunc_i32(sum);
  s->cur_i = (int32_t)((uint32_t)s->cur_i + (uint32_t)whole);
  s->cur_f = sum - (float)whole;
}
/* The distance from the current to the received position. */
float hxr_rx_ipl_distance(const HxrRxIpl* s);

#ifdef __cplusplus
}
#endif
#endif

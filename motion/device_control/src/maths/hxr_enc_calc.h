/* The arithmetic of the encoder evaluation, pure over an encoder record: the counter
 * difference with its wrap, the revolution counting within the counter range, the load
 * scaling, the revolution sum and the exact actual position, the 64-by-32-bit division,
 * and the position filter with its extrapolation. The cyclic shells (hxr_encoder.c and
 * the encoder interface of hxr_io_if.c) apply them. */
#ifndef HXR_ENC_CALC_H
#define HXR_ENC_CALC_H
#include <stdint.h>
#include "hxr_ctrl_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* counter - *last in 64 bits, brought into the half range (the wrap flag says which way
 * the counter wrapped: -1 down through 0 from above... +1, 0 none); *last := counter. */
int64_t hxr_enc_counter_diff(int64_t counter, int64_t* last, int64_t range, int64_t half, int8_t* wrap);
/* The position within the revolution grows by diff; whole revolutions go into e->revs. */
void hxr_enc_count_revs(HxrEncoder* e, int64_t diff);
/* On a wrap, the revolution count stays within the n revolutions of one counter range. */
void hxr_enc_wrap_revs(HxrEncoder* e, int8_t wrap, int32_t n);
/* Step 1 of the scaling: the factors from U, R, C and I. */
void hxr_enc_scale(HxrEncoder* e);
/* The revolution sum and remainder of e->revs revolutions. */
void hxr_enc_revo_sum(HxrEncoder* e);
/* The actual position from the raw position, counting crossings of the revolution. */
void hxr_enc_position(HxrEncoder* e);
/* high x 2^32 + low divided by div (high < div), in 32 shift-and-subtract steps. */
void loop_division(uint32_t low, uint32_t high, uint32_t div, uint32_t* quot, uint32_t* rem);
/* The position filter: restart at p with cycle time t; one step with measured m. */
void init_fremdachs_pll_32(HxrPosFilter* f, HxrPair p, float t);
void fremdachs_pll_32(HxrPair* out, HxrPair m, HxrPosFilter* f);

/* The distance in units from the encoder's last reference pulse to its last evaluated
 * raw position (a pulse at most half a revolution back). */
float encod_ref_delta_pos(const HxrEncoder* e);

#ifdef __cplusplus
}
#endif
#endif

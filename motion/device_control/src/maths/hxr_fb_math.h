/* The arithmetic of the logic, arithmetic and routing blocks as pure functions over
 * plain values: no pointers into the library, no platform calls. The blocks' cyclic
 * functions (hxr_fb_logic.c) read their sources, call these and store the results.
 * Integer arithmetic wraps at 32 bits; a float turned into an integer saturates. */
#ifndef HXR_FB_MATH_H
#define HXR_FB_MATH_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FB_R4_EPS 1.1920929e-7f

/* float -> int32 toward zero, saturated at the int32 range (NaN gives 0) */
int32_t fb_trunc_i32(float f);

/* LOGIC: bit (in1 != 0) + 2 (in2 != 0) + 4 (in3 != 0) + 8 (in4 != 0) of the mode word. */
uint32_t fb_logic(uint32_t mode, const int32_t in[4]);

/* ARITH over two position pairs; the results a mode does not write keep their values. */
typedef struct FbArithOut {
  int32_t i4;  /* "Result value I4" */
  float frac;  /* "Result value I4 fractional part" */
  float r4;    /* "Result value R4" */
} FbArithOut;
void fb_arith(uint32_t mode, int32_t i1, float f1, int32_t i2, float f2, float k1, float k2, FbArithOut* out);

/* VARITH: mode 1 r[k] = a[k] + b[k] for k < n; mode 3 r[0] = the sum of a[k] * b[k]. */
void fb_varith(uint32_t mode, uint32_t n, const float a[5], const float b[5], float r[5]);

/* BIT over the n listed inputs (masks a, shift counts b; a count of 32 or more gives 0):
 * modes 1 to 4 write r[0] only, modes 8 to 10 write r[0] to r[n - 1]. */
void fb_bit(uint32_t mode, uint32_t n, const uint32_t in[8], const uint32_t a[8], const uint32_t b[8], uint32_t r[8]);

/* MINMAX over n >= 1 values: mode 1 the minimum, 2 the maximum, 4 the largest absolute
 * value (an integer's saturated at 2147483647). */
int32_t fb_minmax_i4(uint32_t mode, uint32_t n, const int32_t v[4]);
float fb_minmax_r4(uint32_t mode, uint32_t n, const float v[4]);

/* MUX's offset after a switch, kept between cycles. */
typedef struct FbMuxState {
  uint32_t active;    /* active input index */
  uint32_t left;      /* cycles of the ramp still to run, 0 none */
  float step_i, step_f;
  int32_t off_i;      /* integer offset */
  float off_f;        /* float offset */
  float acc;          /* accumulator of the integer steps (its remainder) */
  float pub_f;        /* published float offset: off_f + acc */
} FbMuxState;
/* The selected index: the selector as unsigned 32 bits, at most max_sel. */
uint32_t fb_mux_select(int32_t selector, uint32_t max_sel);
/* The number of ramp cycles of mode 3 (inv_gt = 1 / (gradient x cycle time)) and of mode
 * 4 (ramp time in microseconds, cycle time in seconds); at least 1. */
uint32_t fb_mux_ramp_gradient(int32_t off_i, float off_f, float inv_gt);
uint32_t fb_mux_ramp_time(uint32_t ramp_us, float cycle_s);
/* A switch to input s (mode 2 to 4): the offset to keep the previous output, and with
 * n > 0 a ramp of n cycles. */
void fb_mux_switch(FbMuxState* m, uint32_t s, int32_t prev_i, float prev_f, int32_t in_i, float in_f);
void fb_mux_start_ramp(FbMuxState* m, uint32_t n);
/* One cycle of a running ramp (the switch cycle being the first). */
void fb_mux_ramp_step(FbMuxState* m);

#ifdef __cplusplus
}
#endif
#endif

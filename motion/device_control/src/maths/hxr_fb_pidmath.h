/* The arithmetic of the PID controller and filter blocks as pure functions over plain
 * records: no pointers into the library, no platform calls (the coefficients use the
 * fast sine and cosine of hxr_sincos.c, itself pure). The blocks' cyclic functions
 * (hxr_fb_pid.c) read their sources, call these and store the results. T is the
 * drive's cycle time in seconds. */
#ifndef HXR_FB_PIDMATH_H
#define HXR_FB_PIDMATH_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* PID: the factors from kp, ti, td, t1 and T, and the parts kept between cycles. */
typedef struct FbPid {
  float kp, i_max;
  float t_ti;   /* T / ti, 0 when ti is 0 */
  float td_t;   /* td / T */
  float t_t1;   /* T / t1, 1 when t1 is 0 */
  float keep;   /* 1 - T / t1 */
  float p, i, d, out;
} FbPid;
void fb_pid_times(FbPid* c, float ti, float td, float t1, float T);
/* One cycle on x (the input as a float) and dx (its change since the previous cycle). */
void fb_pid_step(FbPid* c, float x, float dx);

/* FILTER: coefficients and memories. */
typedef struct FbFilter {
  float b, a;          /* first order */
  /* notch (b as above). Near 0 Hz its poles lie near z = 1 (a1 about -2, a2 about 1),
   * near the Nyquist frequency near z = -1 (a1 about 2); single precision cannot carry
   * the small 1 + a1 + a2 (or 1 - a1 + a2) that decides their stability when it is formed
   * from a1 and a2. So the notch keeps that small sum and 1 - a2, computed from c without
   * cancellation, and runs on the output and its change (high = 0, below a quarter of
   * the cycle frequency) or the output and its sum with the previous one (high = 1). */
  float sum;           /* 1 + a1 + a2 (high = 0) or 1 - a1 + a2 (high = 1) */
  float keep2;         /* 1 - a2 */
  uint32_t high;
  float y1;            /* the previous output */
  float y2;            /* modes 4, 5: the previous output minus (high = 0) or plus (high = 1) the
                        * one before; mode 6: the output before the previous one */
  float u1, u2;        /* the two previous input terms */
  float integral;      /* mode 5 */
} FbFilter;
/* K = tan(pi f T) and c = cot(pi f T) = 1/K, both positive and within 1 % of the exact
 * values for 0 < f < 1/(2T): sine over cosine of the fast table where the angle x = pi f T
 * and its distance y = pi T (1/(2T) - f) to pi/2 are 0.01 rad or more; below that the
 * table's fixed error (its sine of 0 is -0.000063) would outweigh the value, so there
 * x + x^3/3 stands for tan(x) and y + y^3/3 for cot(x). At or above 1/(2T), c is 0. */
float fb_filter_k(float f, float T);
float fb_filter_cot(float f, float T);
/* modes 1 to 3 (mode 3: gain = 2 pi A0 A1, else 1) and modes 4 and 5 */
void fb_filter_first_order(FbFilter* s, float f, float T, float gain);
void fb_filter_notch(FbFilter* s, float f, float damping, float T);
void fb_filter_clear(FbFilter* s);
/* One cycle: mode 1 to 6 on the input x (integer and fraction), dx its change since the
 * previous cycle; coefficients A0 .. B2 as written (modes 5 and 6), c the value of C
 * times the frequency factor (mode 5). The result: y (modes 2, 3, 6, as a float) or the
 * input minus y (modes 1, 4, 5) as integer and fraction in *oi, *of, and *or4 the sum. */
void fb_filter_step(FbFilter* s, uint32_t mode, int32_t xi, float xf, float dx, const float coef[5], float c,
                    float T, int32_t* oi, float* of, float* or4);

#ifdef __cplusplus
}
#endif
#endif

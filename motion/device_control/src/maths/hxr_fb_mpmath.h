/* The profiles of the master position generator block as pure functions over plain
 * records: no pointers into the library, no platform calls. A move of distance d is a
 * profile y(tau) from 0 to d over a time measure tau (the time of a move in time, or the
 * time a master would need at its maximum speed for the distance it travelled). The
 * block's cyclic functions (hxr_fb_mpgen.c) evaluate them. */
#ifndef HXR_FB_MPMATH_H
#define HXR_FB_MPMATH_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Three sections: constant acceleration A, constant peak speed, constant deceleration
 * (a trapezoid at V, or a triangle when d is too short to reach V). */
typedef struct FbProf3 {
  float d;
  float t1, t2, total; /* end of the acceleration, length of the constant speed, total */
  float half_a;        /* +-A/2 */
  float vp;            /* +-peak speed */
  float y1, y2;        /* y at t1 and at t1 + t2 */
} FbProf3;
void fb_prof3_plan(FbProf3* p, float d, float v_max, float a_max);
float fb_prof3_eval(const FbProf3* p, float tau);

/* Seven sections over a master distance: jerk up, constant acceleration, jerk down,
 * constant speed, jerk down, constant deceleration, jerk up; each a cubic in the time
 * from its start. The plan counts in *errors a move that needs more than V (run in
 * thirds) or more than A (run with the mean acceleration). */
typedef struct FbProf7 {
  float d, total;
  float t_end[7];      /* cumulative end times */
  float p[7], v[7], a[7], j[7]; /* position, speed, acceleration and jerk at each start */
  float ta, tj, tacc, acc; /* the plan's times and acceleration */
} FbProf7;
void fb_prof7_plan(FbProf7* p, float d, float t_l, float v_max, float a_max, uint8_t* errors);
float fb_prof7_eval(const FbProf7* p, float tau);

/* The largest distance a three-section profile covers in the time tau_m (mode 5). */
float fb_mpgen_zone_fit(float tau_m, float v_max, float a_max);

#ifdef __cplusplus
}
#endif
#endif

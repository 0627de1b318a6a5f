/* The polynomial of degree 5 through two samples {master, slave, velocity, acceleration}
 * in real units (CalcPoly), stored into a cam's polynomial as REAL coefficients. The
 * section laws join their breakpoints with it. Pure, no platform calls. */
#ifndef MC_CAM_POLY_H
#define MC_CAM_POLY_H
#include "mc_cam_data.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct McCamSample {
  double x, y, v, a;
} McCamSample;

/* Writes polynomial polyIndex of cam from samples[j] to samples[j + 1]. */
void CalcPoly(const McCamSample* samples, McCamProfileData* cam, uint32_t j, uint32_t polyIndex);
/* A double as REAL: below the smallest normal magnitude 0, beyond the range saturated. */
float camToReal(double v);

#ifdef __cplusplus
}
#endif
#endif

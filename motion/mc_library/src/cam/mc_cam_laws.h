/* The sampled section motion laws: each law gives y, y' and y'' of the normalised section
 * (x and y from 0 to 1) at its breakpoints; the samples, scaled to real units, are joined
 * pairwise by CalcPoly. The section calculation fills the section record and calls
 * camSampledLaw. Pure, no platform calls. */
#ifndef MC_CAM_LAWS_H
#define MC_CAM_LAWS_H
#include "mc_cam_poly.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MC_CAM_EPS 1.1920928955078125e-7 /* 2^-23 */

typedef struct McCamSection {
  uint16_t law;      /* 1..8 */
  uint8_t M;         /* boundary code */
  uint8_t N;         /* polynomials of the section */
  uint32_t firstPoly;
  double m0, m1, s0, s1;      /* absolute master and slave start and end */
  double v0, acc0, v1, acc1;  /* given velocities and accelerations (0: not given) */
  double lambda;              /* normalised turning point */
  int lambdaGiven;            /* a turning point was given */
  double dm, ds;              /* master length, slave rise (1.0 when below 2^-23) */
  double e, f;                /* normalised start and end velocity */
  double alpha0, alpha1;      /* normalised start and end acceleration */
} McCamSection;

/* Writes the section's N polynomials from firstPoly on: 0 or 29289. Laws 3, 5, 6, 7 and 8;
 * a combination the polynomial table admits for no sampled law answers 29308. */
uint16_t camSampledLaw(const McCamSection* sec, McCamProfileData* cam);

#ifdef __cplusplus
}
#endif
#endif

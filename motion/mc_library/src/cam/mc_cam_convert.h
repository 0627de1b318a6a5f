/* A stored cam turned back into the inputs of the two cam calculations: sampled slave
 * positions with the interpolation parameters that rebuild it as a cubic spline with its
 * own end slopes and curvatures, and one section of the point format per polynomial. Pure
 * functions over the cam's memory, no platform calls; the blocks around them find the cam
 * by name. */
#ifndef MC_CAM_CONVERT_H
#define MC_CAM_CONVERT_H
#include "mc_cam_sections.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The interpolation parameters of the cam from points, 24 bytes. */
typedef struct McCamIpParams {
  uint16_t mode;      /* high byte: 0/1 spline, 2 slopes, 3 slopes and curvatures, 4/5 least squares */
  uint8_t cyclic;
  uint8_t maxPoly;    /* 0 = 128 */
  float masterPeriod;
  float startSlope;
  float startCurvature;
  float endSlope;
  float endCurvature;
} McCamIpParams;

ORV10_STATIC_ASSERT(sizeof(McCamIpParams) == 24, "interpolation parameters are 24 bytes");

/* The input checks of the sampling: no slave array 29257, n <= 2 29217, with master
 * positions a first one not 0 or a last one not an integer 29289, a decreasing step
 * 29288 (equal neighbours pass). */
uint16_t camPointsCheck(const float* masters, const float* slaves, uint32_t n);

/* Samples the cam at the given master positions (or n equidistant ones over the period)
 * into slaves and fills params; the last value is rounded half away from zero. On error
 * params is all zero. */
uint16_t camPointsFromCam(const McCamProfileData* cam, const float* masters, float* slaves,
                          uint32_t n, McCamIpParams* params);

/* Points 0..n of the cam's n polynomials: line or degree 5, the last with law 0; a cam
 * that fails the data check writes nothing and gives its number. */
uint16_t camSectionsFromCam(const McCamProfileData* cam, McCamPoint* points);

#ifdef __cplusplus
}
#endif
#endif

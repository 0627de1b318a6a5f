/* The cam from points: a table of slave positions over master positions (given, or
 * equidistant over a period) interpolated into CamProfileData in one call
 * (CalculateCamFromPoints): boundaries placed on the points by equal shares of the
 * polyline's length, each polynomial filled by a cubic spline, by local quintics from
 * estimated slopes and curvatures, or by least-squares polynomials made continuous, and
 * the end conditions imposed (given slopes and curvatures, or a cyclic join). It works in
 * the workspace TAip and the library's one equation system, both of which the caller
 * holds under the equation-system lock. Pure, no platform calls. */
#ifndef MC_CAM_POINTS_H
#define MC_CAM_POINTS_H
#include "mc_cam_convert.h"
#include "mc_cam_solver.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MC_TAIP_BOUNDARIES (MC_CAM_MAX_POLY + 1u)

/* The interpolation kinds and the distance measures that steer the boundaries. */
enum { MC_TA_SPLINE = 1, MC_TA_SLOPES = 2, MC_TA_BESTFIT = 3 };
enum { MC_TA_EQUI_ABSCISSA = 1, MC_TA_EQUI_ARCLENGTH = 2, MC_TA_EQUI_CURVATURE = 3 };

/* The interpolation workspace TAip. */
typedef struct McCamTaip {
  const float* masters;     /* 0: equidistant over the period */
  const float* slaves;
  uint16_t n;
  uint8_t maxPoly;          /* 1 to 128 */
  uint8_t degree;           /* 5, or 6 for least squares of degree 6 */
  float period;
  float boundary[MC_TAIP_BOUNDARIES];
  uint16_t boundaryCount;
  uint8_t continuity;       /* the least-squares kind's order (3) */
  uint8_t curvature;        /* the slope kind estimates curvatures */
  uint8_t kind;             /* MC_TA_* */
  uint8_t distance;         /* MC_TA_EQUI_* */
  uint8_t res[2];
  float coeff[MC_CAM_MAX_POLY][7];
  uint8_t res4124[4];
} McCamTaip;

ORV10_STATIC_ASSERT(sizeof(McCamTaip) <= MC_TAIP_SIZE, "TAip fits its place in the library's block");

/* 0 or the error number; the cam is incomplete on failure. masters may be 0. */
uint16_t CalculateCamFromPoints(CMmaLinearEquations* eq, McCamTaip* ws, const float* masters, const float* slaves,
                                uint32_t n, const McCamIpParams* par, McCamProfileData* cam);

/* The spline's slope system of the placed boundaries as the dense equation system holds
 * it (the reference of the spline's own elimination). */
void camSplineDenseSystem(const McCamTaip* ws, CMmaLinearEquations* eq);
/* The least-squares kind's window of polynomial i of the placed boundaries (its first and
 * last point and the fitted degree), and the fit itself over it by the normal equations
 * (createBestfitPolynom): 0, 29309 (the window cannot hold the degree's points) or 29308. */
uint16_t camBestfitWindow(const McCamTaip* ws, uint32_t i, uint32_t* first, uint32_t* last, uint32_t* degree);
uint16_t camBestfitPolynom(CMmaLinearEquations* eq, McCamTaip* ws, uint32_t i);

#ifdef __cplusplus
}
#endif
#endif

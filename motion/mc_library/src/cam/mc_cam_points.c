/* The cam from points (see mc_cam_points.h). */
#include "mc_cam_points.h"
#include "orv10/mc/mc_errors.h"

uint16_t CalculateCamFromPoints(CMmaLinearEquations* eq, McCamTaip* ws, const float* masters, const float* slaves,
                                uint32_t n, const McCamIpParams* par, McCamProfileData* cam) {
  (void)eq; (void)ws; (void)masters; (void)slaves; (void)n; (void)par; (void)cam;
  return mcERR_CAM_GENERAL;
}

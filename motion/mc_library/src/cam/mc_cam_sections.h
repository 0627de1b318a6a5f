/* The cam from sections: a chain of cam points, each starting a section of one of eight
 * motion laws, turned into CamProfileData in one call (CalculateCamFromSections). The
 * checks, the normalisation of each section, the polynomial count per law and boundary
 * code, the line, the parabola and the polynomial of degree 5; the sampled laws are in
 * mc_cam_laws. Pure, no platform calls. */
#ifndef MC_CAM_SECTIONS_H
#define MC_CAM_SECTIONS_H
#include "mc_cam_data.h"
#include "orv10/mc/mc_cam.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MC_CAM_MAX_POINTS 129u

/* The cam point McCamPoint is public: orv10/mc/mc_cam.h. */

typedef struct McCamCalcResult {
  int16_t error;
  int16_t index;
} McCamCalcResult;

/* Polynomials of a law (1..8) for boundary code M (0..15); 0 = not admissible. */
uint8_t camNumPoly(uint16_t law, uint8_t M);

void CalculateCamFromSections(const McCamPoint* points, McCamProfileData* cam,
                              McCamCalcResult* result);

#ifdef __cplusplus
}
#endif
#endif

/* Cam profiles: the binary layout CamProfileData (a chain of polynomials of degree 6 over
 * one master period), its data check and the two evaluators, slave position for a master
 * position and master position at which the slave reaches a position. Pure functions over
 * the cam's memory, no platform calls; the blocks and the calculations above use them. */
#ifndef MC_CAM_DATA_H
#define MC_CAM_DATA_H
#include <stddef.h>
#include <stdint.h>
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MC_CAM_MAX_POLY 128u

/* One polynomial: a0..a6 in the local coordinate h (master minus the polynomial's start),
 * the absolute master end position, one reserved word. */
typedef struct McCamPoly {
  float a[7];
  float end;
  float reserved;
} McCamPoly;

/* The layout as stored in memory and in the data object: 12 + 36 n bytes. */
typedef struct McCamProfileData {
  uint32_t masterPeriod;
  int32_t slavePeriod;
  uint32_t n;
  McCamPoly poly[MC_CAM_MAX_POLY];
} McCamProfileData;

ORV10_STATIC_ASSERT(sizeof(McCamPoly) == 36, "cam polynomial is 36 bytes");
ORV10_STATIC_ASSERT(sizeof(McCamProfileData) == 12 + 36 * MC_CAM_MAX_POLY, "cam layout");

/* The data check: n within 1..128 (else 29300), the master period as f32 equal to the
 * last end position within 2^-23 and every coefficient finite (else 29217). */
uint16_t camDataCheck(const McCamProfileData* cam);
/* 1 when every coefficient and end position of the first n polynomials is finite: a cam
 * the library computes is handed on only then. */
int camCoefficientsFinite(const McCamProfileData* cam, uint32_t n);

/* Polynomial i's value at h by Horner's scheme in REAL. */
float camPolyValue(const McCamPoly* p, float h);

/* Slave position (slave drive units) at master position x (master drive units). */
uint16_t camSlavePosition(const McCamProfileData* cam, float x, uint32_t masterFactor,
                          int32_t slaveFactor, float* result);

/* The master position at or after masterStart at which the slave reaches slavePos, the
 * last drive unit before the crossing. camMasterPosition skips units that a bound on the
 * polynomial's slope proves to lie on the same side of the target and returns the same
 * position as camMasterPositionUnitStep, the plain search one drive unit at a time. The
 * result is left unwritten where the search succeeds without one. */
uint16_t camMasterPosition(const McCamProfileData* cam, float masterStart, float slavePos,
                           uint32_t masterFactor, int32_t slaveFactor, float* result);
uint16_t camMasterPositionUnitStep(const McCamProfileData* cam, float masterStart,
                                   float slavePos, uint32_t masterFactor, int32_t slaveFactor,
                                   float* result);

#ifdef __cplusplus
}
#endif
#endif

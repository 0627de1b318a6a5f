/* The gear factors of a coupling: a ratio of two integers (slave term b over master term
 * a) turned into the two multiplication factors that the drive's cam automat receives,
 * scaled up so that the master factor covers at least twice the master travel of one
 * network cycle. Pure arithmetic in single precision, without platform calls; the
 * coupling services (mc_coupling.h) call it with the slave's network cycle time. */
#ifndef MC_GEAR_FACTORS_H
#define MC_GEAR_FACTORS_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MC_GEAR_FACTORS_INVALID 29231u  /* "The master velocity is invalid, 0 or negative" */

/* velocity: master velocity in drive units per second; cycle_time in seconds. 0 with
 * both factors stored; 29231 when twice the travel per cycle reaches 2^31 (nothing
 * stored), when a x e leaves the signed 32-bit range (nothing stored) or when b x e does
 * (the master factor stored). The factors keep b/a exactly: master = a x e, slave =
 * b x e with e = ceil(max(1, 2 x velocity x cycle_time) / a). */
uint16_t McGearFactors(float velocity, float cycle_time, int32_t a, int32_t b, int32_t* master_factor,
                       int32_t* slave_factor);

#ifdef __cplusplus
}
#endif
#endif

/* The holding brake's mode word (ParID 90) and the test's position-error scaling as pure
 * functions of the block's latched parameters and the axis's load scaling. */
#ifndef MC_BRAKE_MODE_H
#define MC_BRAKE_MODE_H
#include "orv10/mc/mc_drive.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MC_BRAKE_MODE_TEST_BIT 0x200u

/* The mode word from the configuration flags, bit 9 taken from `mode`. */
uint16_t McBrakeModeWord(const MC_BRAKE_CONFIG_PAR_typ* c, uint16_t mode);
/* Axis units to the drive's position-error units and back: x factor x encoder
 * revolutions per load revolution / units per load revolution. */
float McBrakeToDrive(float units, uint32_t factor, uint32_t enc_rev, uint32_t load_units);
float McBrakeToUnits(int32_t drive, uint32_t factor, uint32_t enc_rev, uint32_t load_units);

#ifdef __cplusplus
}
#endif
#endif

/* The library's constant tables: the ParID tables of real and virtual axes by slot, the
 * cyclic-data limit rows of the interface kinds, and the cam-automat template, which the
 * binding copies into the MC_LIST block. Data only. */
#ifndef MC_TABLES_H
#define MC_TABLES_H
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

extern const uint16_t mc_parid_real[MC_PARID_SLOTS];
extern const uint16_t mc_parid_virtual[MC_PARID_SLOTS];
extern const MC_CYC_LIMITS mc_cyc_limits[3];  /* MC_CYC_ROW_PLK, _HXR, _OTHER */
/* The template MC_AUT_DEFAULT: zero but for its fixed words. */
void mc_aut_default_fill(MC_AUT_DATA* d);
/* An axis's shadow image set back to the default: the common group and the states 0 to
 * states-1 copied, and in each of these states the maximum slave speed in compensation
 * set to `speed` and both maximum compensation accelerations to `acc` (the axis's
 * limits); the other states are left as they are. */
void mc_aut_shadow_reset(MC_AUT_DATA* shadow, const MC_AUT_DATA* def, unsigned states, float speed, float acc);

#ifdef __cplusplus
}
#endif
#endif

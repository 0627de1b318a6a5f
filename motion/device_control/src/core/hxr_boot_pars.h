/* The handlers of the settings a network drive takes while the NC manager boots it
 * (hxr_boot_pars.c), named by the catalogue rows. */
#ifndef HXR_BOOT_PARS_H
#define HXR_BOOT_PARS_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

void pmod_wr_ma_cycle_time_factor(HxrInst* h, const HxrValue* v);
void sgen_wr_stop_ev_min_time(HxrInst* h, const HxrValue* v);

#ifdef __cplusplus
}
#endif
#endif

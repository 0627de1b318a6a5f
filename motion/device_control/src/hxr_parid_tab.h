/* The ParID tables of an instance, built from the catalogue rows (orv10/parid_rows.h):
 * parid_tab (ParIDs 0 to 1799), hxr_parid_tab (64200 to 64250) and the group lists
 * id_grp_tab. */
#ifndef HXR_PARID_TAB_H
#define HXR_PARID_TAB_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

extern const uint16_t id_grp_tab[HXR_GRP_LISTS][HXR_GRP_SLOTS];
/* Fills the instance's two tables; variables of library-wide ParIDs lie in h->gv. */
void hxr_parid_tab_build(HxrInst* h);
/* 1 when the n bytes at address lie inside the instance's own data, which is all that
 * test and system-variable addresses may name: for reading the instance and its axes'
 * records, for writing only the plain parameter values among them (so that a write
 * cannot break a pointer or a state of the library). */
int hxr_own_address(const HxrInst* h, uintptr_t address, uint32_t n, int for_write);

#ifdef __cplusplus
}
#endif
#endif

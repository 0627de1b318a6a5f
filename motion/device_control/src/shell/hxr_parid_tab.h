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

#ifdef __cplusplus
}
#endif
#endif

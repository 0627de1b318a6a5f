/* The time stamp of the network-coupling records (see nc_nwc.h). */
#include "cyc/nc_nwc.h"
#include <string.h>

/* Adds each record half's own offset to the cycle time and stores the sum where the class matches;
   the table lets one loop handle both halves. */
static const struct {
  unsigned cls, ofs, stamp;
} halves[2] = {{NC_NWC_CLASS_1, NC_NWC_OFFSET_1, NC_NWC_STAMP_1}, {NC_NWC_CLASS_2, NC_NWC_OFFSET_2, NC_NWC_STAMP_2}};

void nw_coupling_timestamp_function(MC_NC_LIST* list, uint8_t task_class, const uint32_t* time) {
  if (!list || !time) return;
  const unsigned counts[3] = {list->plk_count, list->hxr_count, list->plk_count};
  /* Groups 0 and 2 share the POWERLINK count; a null group is skipped. */
  for (unsigned g = 0; g < 3; ++g) {
    uint8_t* rec = (uint8_t*)list->nwc_groups[g];
    for (unsigned i = 0; rec && i < counts[g]; ++i, rec += NC_NWC_REC_SIZE) {
      for (unsigned h = 0; h < 2; ++h) {
        if (rec[halves[h].cls] != task_class) continue;
        uint32_t ofs;
        memcpy(&ofs, rec + halves[h].ofs, 4);
        /* The sum wraps modulo 2^32. */
        const uint32_t t = *time + ofs;
        memcpy(rec + halves[h].stamp, &t, 4);
      }
    }
  }
}

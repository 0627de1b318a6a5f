/* Views of the configuration's interface records: the count of each interface type,
 * one interface's name and node list as a type-independent view, and the length of a
 * node list. Shared by the configuration reading and the deployment tables, which
 * both walk the interfaces of a type. */
#include "nc_config.h"

uint32_t nc_cfg_if_count(const NC_CFG_INFO* info, int32_t if_type) {
  switch (if_type) {
    case NC_IFTYP_CAN: return info->can_count;
    case NC_IFTYP_PLK: return info->plk_count;
    case NC_IFTYP_HXR: return info->hxr_count;
    default: return 0;
  }
}

#define IF_VIEW(rec, max, max_nr) \
  (NC_CFG_IF_VIEW){(rec)->name, sizeof (rec)->name, (rec)->nodes, (max), (max_nr), &(rec)->node_count}

int nc_cfg_if_view(const NC_CFG_INFO* info, int32_t if_type, uint32_t index, NC_CFG_IF_VIEW* v) {
  if (index >= nc_cfg_if_count(info, if_type)) return 0;
  if (if_type == NC_IFTYP_CAN) *v = IF_VIEW(&info->can_if[index], NC_CAN_MAX_NODES, NC_CAN_MAX_NODENR);
  else if (if_type == NC_IFTYP_PLK) *v = IF_VIEW(&info->plk_if[index], NC_PLK_MAX_NODES, NC_PLK_MAX_NODENR);
  else *v = IF_VIEW(&info->hxr_if[index], NC_HXR_MAX_NODES, NC_HXR_MAX_NODENR);
  return 1;
}

uint32_t nc_cfg_if_nodes(const NC_CFG_IF_VIEW* v) {
  uint32_t n = 0;
  while (n < v->max_nodes && v->nodes[n] != 0) ++n;
  return n;
}

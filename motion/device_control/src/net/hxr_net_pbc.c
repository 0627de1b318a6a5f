/* The pitch-error and backlash compensation words of the simulated network drive
 * (hxr_net_pbc.h). */
#include "hxr_net_pbc.h"

void hxr_net_pbc_cycle(HxrNetPbc* p) {
  if (p->status == HXR_NET_PBC_FAULT) return;
  p->status = p->mode ? HXR_NET_PBC_RUNNING : 0u;
}

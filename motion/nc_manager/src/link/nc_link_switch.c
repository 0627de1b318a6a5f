/* The cyclic task's half of the command link's exclusive mode (see nc_link.h): an axis
 * element with a pending switch exchanges its data reference with its other structure
 * once no command of it is running, and its references into the structure follow. On the
 * way to the tool's copy the element's commands are enabled for the tool; on the way back
 * they are disabled again when the switch enabled them, with both busy bytes set so that
 * nothing starts until the application allocates the axis again. */
#include "link/nc_link.h"
#include "nc_cycle_state.h"
#include "nc_util.h"

void NcLink_switch(MC_NC_LIST* list, NC_MOD* mod) {
  if (sem_taken(&mod->netinit_running, mod->list ? mod->list->cs_cmd : 0)) return;
  nc_cs_enter(list->cs_glvar);
  for (unsigned k = 0; k < 6 && mod->link_switches > 0; ++k) {
    NC_OBJ_ELE* e = &mod->first_ele[k];
    const uint8_t to = e->link_switch;
    if (to == 0) continue;
    if (e->cmd_enabled && (e->cmd_busy || e->hp_busy)) continue;  /* a command runs: next cycle */
    void* other = e->link_data;
    e->link_data = e->data;
    e->data = other;
    uint8_t* d = (uint8_t*)e->data;
    if (d) {
      e->err_display = (NC_ERR_DISPLAY*)(d + offsetof(ORV10AXIS_typ, err));
      e->initpar_req = d + offsetof(ORV10AXIS_typ, initpar_req);
      e->par_record = d + offsetof(ORV10AXIS_typ, par_pointer);
    }
    if (to == 1) {
      if (!e->cmd_enabled) {
        e->cmd_enabled = 1;
        e->cmd_busy = e->hp_busy = 0;
        e->enable_bits |= NC_ENABLE_LINK;
      }
    } else if (e->enable_bits & NC_ENABLE_LINK) {
      e->enable_bits &= (uint8_t)~NC_ENABLE_LINK;
      e->cmd_enabled = 0;
      e->cmd_busy = e->hp_busy = 1;
    }
    e->link_switch = 0;
    --mod->link_switches;
    nc_cyc_axes_stale(mod);
  }
  nc_cs_leave(list->cs_glvar);
}

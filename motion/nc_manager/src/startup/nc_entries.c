/* The entries named in nc_entries.h (see there). */
#include "startup/nc_entries.h"
#include "cmd/nc_axis_services.h"
#include "diag/nc_diag.h"
#include "net/nc_net_ce.h"
#include "net/nc_net_pdo.h"
#include "nc_trace.h"
#include "startup/nc_startup.h"

/* Adapts the functions handed out by address to the services that do the work. Most entries pass
   their arguments straight on; McNcaction_pParStruct adds trace records around the call, and
   nc_CECreate_alloc chooses mapping point, buffer and handle by direction. Errors come back as
   plain numbers, not as records. */
unsigned short wfr_action_hw(void* axis_ref, unsigned short kind, void* buffer, uint32_t length) {
  return nc_safety_data(axis_ref, kind, buffer, length);
}
unsigned short McNcaction_pParStruct(MC_NC_LIST* list, void* record, uint32_t value, unsigned short subject,
                                     unsigned short action, unsigned short fb_id) {
  /* Decided once, so the call record and the result record stay a pair even if tracing is switched
     during the call. Block number 0 is not traced. */
  const int traced = list && fb_id != 0 && list->global_module.trace_on;
  if (traced) write_global_info_net_trace(list, &list->global_module, NC_TRC_KIND_GLOBAL, NC_EV_ACT_MC, fb_id, subject, action);
  const unsigned short r = McNcaction_pParStruct_execute(list, record, value, subject, action);
  if (traced) write_global_info_net_trace(list, &list->global_module, NC_TRC_KIND_GLOBAL, NC_EV_ACT_RES, r, 0, 0);
  return r;
}
unsigned short OrvantHwInfoVersionIndependent(void* axis, void* buffer, uint32_t length, unsigned short version) {
  return nc_hw_summary(axis, buffer, length, version);
}
unsigned short TqbMotionAction_Frame(uint32_t ident, uint32_t action, void* request) {
  return tqb_motion_frame(ident, action, (TQB_REQUEST*)request);
}
unsigned short nc_CECreate_alloc(NC_MOD* mod, unsigned channel, unsigned type, unsigned selector,
                                 unsigned length) {
  /* The even types, 256 and 258, go to the drive; any other type is handled as data from it. */
  const int to_drive = type == 256 || type == 258;
  NC_PDO_MAP* map = nc_pdo_map(mod, channel);
  NC_CE_HANDLES* h = nc_ce_handles(mod, channel);
  const NC_PDO_POINT* p = to_drive ? &map->to[1] : &map->from[3];
  ErrorRecord err = {0, 0, 0};
  const unsigned r = nc_CECreate(mod, &err, mod->bus, mod->node, selector, to_drive ? 'Q' : 'I', p->offset,
                                 &mod->cyc_par[channel], to_drive ? NC_CE_TO_BUF + 12u : NC_CE_FROM_BUF + 32u,
                                 length, to_drive ? &h->to_plcopen : &h->from_plcopen);
  if (r) return err.Number;
  /* Set only after success, and only for the reserving types: cyclic_data refuses a repeated
     reservation until this flag is set. */
  if (type >= 258) mod->cyc_data[channel].complete = 1;
  return 0u;
}
unsigned short install_mc_taskclass_function(MC_NC_LIST* list, unsigned task_class) {
  ErrorRecord err = {0, 0, 0};
  /* A null list counts as a failure and gives 1. */
  return list && nc_install_mc_taskclass(list, task_class, &err) == 0 ? 0u : 1u;
}

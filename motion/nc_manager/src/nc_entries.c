/* The entries named in nc_entries.h (see there). */
#include "nc_entries.h"
#include "cmd/nc_axis_services.h"
#include "nc_trace.h"
#include "startup/nc_startup.h"

/* Thin entry points that hand their arguments to the function doing the work and return its result
   unchanged, or ignore their arguments and answer with a fixed error number. Two add something of
   their own: the action entry puts a trace entry before and after the execution, and the
   task-class entry reduces the installation's result to 0 or 1. */
unsigned short wfr_action_hw(void* axis_ref, unsigned short kind, void* buffer, uint32_t length) {
  return nc_safety_data(axis_ref, kind, buffer, length);
}
unsigned short McNcaction_pParStruct(MC_NC_LIST* list, void* record, uint32_t value, unsigned short subject,
                                     unsigned short action, unsigned short fb_id) {
  /* Decided once, before the call, so the action entry and the result entry come as a pair even if
     trace_on changes meanwhile. Without a list or with fb_id 0 nothing is traced, but the action
     still runs. */
  const int traced = list && fb_id != 0 && list->global_module.trace_on;
  if (traced) write_global_info_net_trace(list, &list->global_module, NC_TRC_KIND_GLOBAL, NC_EV_ACT_MC, fb_id, subject, action);
  const unsigned short r = McNcaction_pParStruct_execute(list, record, value, subject, action);
  if (traced) write_global_info_net_trace(list, &list->global_module, NC_TRC_KIND_GLOBAL, NC_EV_ACT_RES, r, 0, 0);
  return r;
}
unsigned short OrvantHwInfoVersionIndependent(void* axis, void* buffer, uint32_t length, unsigned short version) {
  return nc_hw_summary(axis, buffer, length, version);
}
unsigned short TqbMotionAction_Frame(void* request) {
  (void)request;
  return NC_ERR_UNKNOWN_ACTION;
}
unsigned short nc_CECreate(NC_MOD* mod, unsigned channel, unsigned type, unsigned selector,
                           unsigned length) {
  (void)mod; (void)channel; (void)type; (void)selector; (void)length;
  return 10703u;
}
unsigned short install_mc_taskclass_function(MC_NC_LIST* list, unsigned task_class) {
  ErrorRecord err = {0, 0, 0};
  /* A null list and a failed installation both give 1; the details in err end here. */
  return list && nc_install_mc_taskclass(list, task_class, &err) == 0 ? 0u : 1u;
}

/* The entries named in nc_entries.h, in their refusing form (see there). */
#include "nc_entries.h"

unsigned short wfr_action_hw(NC_OBJ_ELE* ele, unsigned short subject, unsigned short action, void* data) {
  (void)ele; (void)subject; (void)action; (void)data;
  return NC_ERR_UNKNOWN_ACTION;
}
unsigned short McNcaction_pParStruct(MC_NC_LIST* list, void* record, unsigned short subject,
                                     unsigned short action, unsigned short fb_id) {
  (void)list; (void)record; (void)subject; (void)action; (void)fb_id;
  return NC_ERR_UNKNOWN_ACTION;
}
unsigned short OrvantHwInfoVersionIndependent(void* axis, void* info) {
  (void)axis; (void)info;
  return NC_ERR_UNKNOWN_ACTION;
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
  (void)list; (void)task_class;
  return 1;
}

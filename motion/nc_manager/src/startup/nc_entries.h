/* Entries of the NC manager that the NC list and the allocation service hand out by
 * address (services without axis, safety data, hardware information, diagnostics frame)
 * and the cyclic-data set-up they call. The diagnostics frame queues a request of the
 * diagnostics pages (diag/nc_diag.h). The action entries are cmd/nc_action.h's, the text
 * export the configuration library's (config/nc_msg_text.h). */
#ifndef NC_ENTRIES_H
#define NC_ENTRIES_H
#include "orv10/nc_list.h"
#include "cmd/nc_action.h"

#ifdef __cplusplus
extern "C" {
#endif


/* Safety data of an axis (the address of a word holding its axis structure, kind 1 to
 * 7, buffer, buffer length), services without axis (request, value, subject, action,
 * block number) and an axis's hardware summary (buffer of 8 bytes, version 1): their
 * bodies are cmd/nc_axis_services.h's. */
unsigned short wfr_action_hw(void* axis_ref, unsigned short kind, void* buffer, uint32_t length);
unsigned short McNcaction_pParStruct(MC_NC_LIST* list, void* record, uint32_t value, unsigned short subject,
                                     unsigned short action, unsigned short fb_id);
unsigned short OrvantHwInfoVersionIndependent(void* axis, void* buffer, uint32_t length, unsigned short version);
/* The diagnostics tool's entry (NC object ident, action ID, request record of 44 bytes). */
unsigned short TqbMotionAction_Frame(uint32_t ident, uint32_t action, void* request);
/* The allocation service's cyclic POWERLINK entry of an axis channel's PLCopen data
 * (types 256 and 258 to the drive, 257 and 259 from it) for `length` bytes in the cycles
 * of task class `selector`: 0, or 32215 (net/nc_net_ce.h's nc_CECreate). */
unsigned short nc_CECreate_alloc(NC_MOD* mod, unsigned channel, unsigned type, unsigned selector,
                                 unsigned length);
/* Installs the cyclic-data task of task class k; 0 on success. */
unsigned short install_mc_taskclass_function(MC_NC_LIST* list, unsigned task_class);

#ifdef __cplusplus
}
#endif
#endif

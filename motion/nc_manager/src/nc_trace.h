/* The NC manager's network trace: one ring of NET_TRACE_ENTRY records for the whole
 * manager (in the NC list's trace area, header and buffer referenced by every module),
 * written under "Orv10NetTrCritS", and the entry kinds that the other parts write. */
#ifndef NC_TRACE_H
#define NC_TRACE_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Trace kinds: 0 object (+756), 1 interface (+712), 2 global (+708). */
#define NC_TRC_KIND_OBJECT 0u
#define NC_TRC_KIND_IF     1u
#define NC_TRC_KIND_GLOBAL 2u

#define NC_EV_SIM_START     110u
#define NC_EV_NCMAN_ERROR   183u
#define NC_EV_STARTUP       65429u

/* One-shot: while set, the next entry written clears it and leaves its address in
 * p_netdat_NoNetTrace (the start-up sets it before an entry of its own; the parameter
 * service marks that entry later). */
extern uint8_t get_p_netdat_NoNetTrace;
extern NET_TRACE_ENTRY* p_netdat_NoNetTrace;

/* Appends one entry to the module's ring (time stamp filled here). */
void wr_net_trace(NC_MOD* mod, uint32_t id, const uint8_t data[8], uint8_t service,
                  uint8_t sequence, uint8_t obj_type, uint8_t obj_index);

void write_info_net_trace(NC_MOD* mod, uint16_t type, uint16_t index, uint16_t event,
                          uint16_t v1, uint16_t v2, uint16_t v3);
void write_info_net_trace_pardat1B(NC_MOD* mod, uint16_t kind, uint16_t type, uint16_t index,
                                   uint16_t event, uint8_t byte);
void write_info_net_trace_pardat4B(NC_MOD* mod, uint16_t kind, uint16_t type, uint16_t index,
                                   uint16_t event, const void* data4);
void write_info_net_trace_pardat6B(NC_MOD* mod, uint16_t kind, uint16_t type, uint16_t index,
                                   uint16_t event, const void* data6);
void write_status4B_net_trace(NC_MOD* mod, uint16_t type, uint16_t index, uint16_t event,
                              const void* data4);
void write_global_info_net_trace(MC_NC_LIST* list, NC_MOD* mod, uint16_t kind, uint16_t event,
                                 uint16_t v1, uint16_t v2, uint16_t v3);
void write_ncman_err_net_trace(NC_MOD* mod, const ErrorRecord* rec, uint16_t type, uint16_t index);
void write_global_ncman_err_net_trace(MC_NC_LIST* list, const ErrorRecord* rec);

/* Entries handed out through the allocation service. */
void NetTraceInfo_MC_FB(MC_NC_LIST* list, void* axis, uint16_t kind, uint16_t event,
                        uint16_t v1, uint16_t v2, uint16_t v3);
void NetTraceInfo_pardat6B(void* axis, uint16_t kind, uint16_t type, uint16_t index,
                           uint16_t event, const void* data6);

/* Only the manager's own numbers are traced: 32000..32767 and 64000..64499. */
int nc_is_ncman_error(uint16_t number);

#ifdef __cplusplus
}
#endif
#endif

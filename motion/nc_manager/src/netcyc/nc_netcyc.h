/* Network-cycle streaming of parameter lists: with a module's network-cycle switch on,
 * the write list that the NC manager hands over (the transfer record of nc_par_list.h)
 * is sent at the rate of the drive network, one request every few network cycles
 * without waiting for its answer; answers are matched by their sequence counter. The
 * work runs in the task the module's network cycle is assigned to (the NC manager's
 * cyclic task, a cyclic-data task or the network-cycle task of nc_netcyc_task.c).
 *
 * The records it keeps in the module record are net/nc_net_netcyc.h's. */
#ifndef NC_NETCYC_H
#define NC_NETCYC_H
#include "orv10/nc_list.h"
#include "net/nc_net_netcyc.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_NETCYC_TIMEOUT    32251u
#define NC_ERR_NETCYC_SEQUENCE   32252u

/* The network-cycle work of every module assigned to the task class (0: the
 * network-cycle task); only while the list's network-cycle switch is on. */
void NcNetCyc_Global_Funct(MC_NC_LIST* list, uint8_t task_class);
/* The work of one module: every channel present on the drive. */
void NcNetCyc_NcMod_Funct(MC_NC_LIST* list, NC_MOD* mod);
void NcNetCyc_NcChannel_Funct(NC_MOD* mod, unsigned channel);
/* One request of the element's list: 0 sent or nothing to send, else the error number
 * (entered into the channel's error record). */
unsigned NcNetCyc_ParRequ(NC_MOD* mod, NC_OBJ_ELE* ele);
/* 1 when a new answer is in the channel's response frame. */
unsigned NcNetCyc_TestNewParResp(NC_MOD* mod, NC_OBJ_ELE* ele);
/* Evaluates the answers: 1 busy, 0 the list finished, else the error number that ended it. */
unsigned NcNetCyc_ParResp(NC_MOD* mod, NC_OBJ_ELE* ele);

#ifdef __cplusplus
}
#endif
#endif

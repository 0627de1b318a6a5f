/* The identities and acyclic channels of the drive nodes (basis initialisation): each
 * node's identifier, its acyclic channel "PL<bus>/<node>/253", and once per bus the
 * broadcast channel and the error-output channel, which the later modules of the bus
 * take over. HXR and simulated nodes and modules with an error are left alone. */
#ifndef NC_NET_OPEN_H
#define NC_NET_OPEN_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_GET_IDENT  32209u
#define NC_ERR_ACYC_OPEN  32214u

/* 0, or 1 when a node failed (module error 32209, information the library's status,
 * after the name and "plAction(GET_IDENT) (see info)" are logged). */
unsigned nc_net_GetPlActionIdentAllNcMod(MC_NC_LIST* list);
/* 0, or 1 when a channel failed (module error 32214 after the name and "plAcycOpen
 * Error (see info)"); a broadcast channel that cannot be opened only marks broadcast
 * as not available. */
unsigned nc_net_AcycOpenAllNcMod(MC_NC_LIST* list);

/* The node's name: the interface's name, ".ST" and the node number. */
void nc_net_node_name(const MC_NC_LIST* list, const NC_MOD* mod, char* buf, size_t n);

#ifdef __cplusplus
}
#endif
#endif

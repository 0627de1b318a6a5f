/* The automatic network initialisation of a module (the cyclic task's network supervisor)
 * and its two idle-task messages: 8 runs NetworkInit from a start step, 9 reads the boot
 * state. Record offsets: the element's ordinary command record at +384, the high-priority
 * one at +396. */
#ifndef NC_SUPERVISOR_H
#define NC_SUPERVISOR_H
#include "orv10/nc_list.h"
#include "nc_errrec.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_IDLE_MSG_NET_INIT  8u
#define NC_IDLE_MSG_READ_BOOT 9u

void TK_begin_net_init(MC_NC_LIST* list, NC_MOD* mod);
void TcNetInitFunction(MC_NC_LIST* list, NC_MOD* mod);
void ResetCommand(NC_OBJ_ELE* ele, unsigned record_ofs);
void ResetCommandModObj(NC_OBJ_ELE* ele, unsigned record_ofs);
void ResetCommandNcMod(MC_NC_LIST* list, NC_MOD* mod);
unsigned TestCommand(NC_OBJ_ELE* ele, unsigned record_ofs);
unsigned TestCommandModObj(NC_OBJ_ELE* ele, unsigned record_ofs);
unsigned TestCommandNcMod(MC_NC_LIST* list, NC_MOD* mod);
void DeleteInitStatusAxObj(NC_OBJ_ELE* ele);
void DeleteInitStatusModObj(NC_OBJ_ELE* ele);
void NetworkInit_ResetUserStatusNcMod(NC_MOD* mod);

void nc_idle_net_init(MC_NC_LIST* list, NC_MOD* mod, uint32_t start_step);
void nc_idle_read_boot_state(MC_NC_LIST* list, NC_MOD* mod);

#ifdef __cplusplus
}
#endif
#endif

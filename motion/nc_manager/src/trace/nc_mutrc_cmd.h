/* The multi-axis trace objects' commands in the manager's cycle: the network command
 * that arms and triggers the traced drives through bits 6 (start) and 7 (trigger) of
 * their channels' cyclic service bytes, the trace object's command handed to the idle
 * task as message 11 (its end reported into the requesting object), and the request bits
 * that stop the trace or poll its status. The trace itself runs in the idle task. */
#ifndef NC_MUTRC_CMD_H
#define NC_MUTRC_CMD_H
#include "trace/nc_mutrc.h"

#ifdef __cplusplus
extern "C" {
#endif

/* For the multi-axis trace object and the second trace object, under the
 * global-variables critical section. */
void mutrc_command_execute(MC_NC_LIST* list);

#ifdef __cplusplus
}
#endif
#endif

/* The body of the idle task "Orv10NcIdleTask" and its dispatch of the messages of its
 * queue (nc_idle.h) by code to the services of the other parts. */
#ifndef NC_IDLE_TASK_H
#define NC_IDLE_TASK_H
#include "nc_idle.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The idle task's body (argument: the NC list); never returns. */
void nc_man(void* list);
/* Runs one message (what the idle task does with every message it reads). */
void nc_idle_dispatch(MC_NC_LIST* list, const NC_IDLE_MSG* msg);

#ifdef __cplusplus
}
#endif
#endif

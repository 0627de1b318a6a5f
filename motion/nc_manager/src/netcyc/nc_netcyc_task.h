/* The network-cycle task "Orv10NetCycSIOS": synchronised to the input and output images
 * of the operating system's synchronous I/O service, it copies the drives' cyclic frames
 * itself and runs the network-cycle work of the modules assigned to it (task class 0)
 * once per network cycle. The service's functions are found by name; the forms below
 * are the ones the NC manager calls them in. */
#ifndef NC_NETCYC_TASK_H
#define NC_NETCYC_TASK_H
#include "orv10/nc_list.h"
#include "zr/siosnotify.h"
#include "nc_tasks.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_NETCYC_TASK_NAME   "Orv10NetCycSIOS"
#define NC_NETCYC_IMG_NAME    "Orv10SiosImg"
#define NC_NETCYC_TASK_STACK  4096u
#define NC_NETCYC_PRIO_ABOVE  4u    /* above task class 1 */
#define NC_NETCYC_NOTIFY_KIND 2u

/* The image consumer (the images of the current network cycle, set by its activation)
 * and the callbacks, as the service declares them. */
typedef ZR_IMG_CONSUMER NC_IMG_CONSUMER;
typedef ZR_SIOS_START_FN NC_SIOS_START_FN;
typedef ZR_SIOS_READY_FN NC_SIOS_READY_FN;
typedef ZR_SIOS_RELOUT_FN NC_SIOS_RELOUT_FN;

typedef uint32_t (*NC_SIOS_GET_TICK_FN)(void);
typedef void (*NC_SIOS_MUTEX_FN)(void);
typedef uint32_t (*NC_SIOS_CHECK_CYCLE_FN)(void);
/* Answers the notification handle, 0 on failure. */
typedef uint32_t (*NC_SIOS_SUBSCRIBE_FN)(const char* consumer, uint32_t kind, NC_SIOS_START_FN start, void* start_arg,
                                         NC_SIOS_READY_FN ready, void* ready_arg, NC_SIOS_RELOUT_FN relout,
                                         void* relout_arg, uint32_t mode);
typedef uint32_t (*NC_SIOS_HANDLE_FN)(uint32_t handle);  /* activate, unsubscribe: 0 done */
typedef NC_IMG_CONSUMER* (*NC_IMG_ALLOC_FN)(const char* name);
typedef uint32_t (*NC_IMG_ACT_FN)(NC_IMG_CONSUMER* consumer);
typedef char* (*NC_TC_NO2NAME_FN)(uint32_t task_class, char* name, uint32_t size);
typedef void* (*NC_TC_GET_HANDLE_FN)(const char* name);
typedef uint32_t (*NC_TC_PRIORITY_FN)(void* handle);

/* Looks the service's functions up into the NC list: 0, or 1 when one is missing. */
unsigned NcNetCyc_SIOS_GetZrFunct(MC_NC_LIST* list);
/* Installs the task and subscribes it to the service: 0, or 1 after a logged error. */
unsigned NcNetCyc_SIOS_TaskInstall(MC_NC_LIST* list);
void NcNetCyc_SIOS_StartCB(void* list);
uint32_t NcNetCyc_SIOS_ReadyCB(void* list);
uint32_t NcNetCyc_SIOS_RelOutCB(void* list);
void NcNetCyc_SIOS_Task(void* list);
/* The tasks of the network cycles that the interfaces chose (basis initialisation's first
 * run, after the interfaces): the network-cycle task "Orv10NetCycSIOS" and the
 * cyclic-data tasks of output-cycle classes 1 to 3, which then run the class's network
 * cycle. A task that cannot be installed takes the network-cycle function from the
 * modules it would have served and gives them its error (32496) as module and
 * network-initialisation error. */
void nc_net_install_netcyc_tasks(MC_NC_LIST* list);
void NcNetCyc_SIOS_CopyInput(MC_NC_LIST* list);
void NcNetCyc_SIOS_CopyOutput(MC_NC_LIST* list);

#ifdef __cplusplus
}
#endif
#endif

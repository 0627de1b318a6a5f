/* The NC manager's cyclic task: one cycle per cycle of its task class stamps the time,
 * counts the cycle, runs the cycle state (start-up checks, basis initialisation
 * hand-over, normal operation), supervises every drive's cyclic data, turns the drives'
 * status words into the axis structures, continues the pending commands of each
 * channel (at most two endings per cycle), computes the PLCopen axis state and calls
 * the motion library's and the device-controller library's hooks. Nothing here waits.
 *
 * The steps of the other parts are reached through the slots of nc_cyc_entries
 * (nc_steps.h), which the start-up fills; an empty slot is skipped. */
#ifndef NC_CYCLIC_H
#define NC_CYCLIC_H
#include "orv10/nc_list.h"
#include "nc_cycle_state.h"
#include "nc_steps.h"

#ifdef __cplusplus
extern "C" {
#endif


#define NC_IDLE_MSG_BASIS_INIT    5u
#define NC_IDLE_MSG_SAFETY_LOG    251u
#define NC_EV_TIME_REFRESH        65448u
#define NC_EV_STARTUP_KEPT        65483u
#define NC_EV_PLCOPEN_STATE       65487u
#define NC_ERR_CYCLIC_TIMEOUT     32189u
#define NC_ERR_CHANNEL_TOO_HIGH   32178u
#define NC_ERR_OBJECT_DATA        32240u
#define NC_ERR_BASIS_ABORTED      64013u

/* Safety-logbook state (NC list +13672, bytes of MC_NC_LIST.safety). */
#define NC_SAFETY_AVAILABLE  1u   /* +13673 the logbook can be read */
#define NC_SAFETY_REQUEST    2u   /* +13674 a read request is with the idle task */
#define NC_SAFETY_NEWEST     8u   /* +13680 u32 newest entry index */
#define NC_SAFETY_LAST_READ  12u  /* +13684 u32 last entry index read */
#define NC_SAFETY_LOGBOOK    "$safety"
/* The operating system's logbook information ("_ZrLogGetInfo"): the newest entry index
 * of the named logbook; 0 when answered. */
typedef uint32_t (*NC_ZRLOG_GETINFO_FN)(const char* logbook, uint32_t* newest_index);

/* One cycle of the manager's task class. */
void nc_appl_task_TK_begin_funct(MC_NC_LIST* list);
/* One cycle of the link task (task class 3). */
void nc_link_task_TK_begin_funct(MC_NC_LIST* list);
void TK_begin(MC_NC_LIST* list, NC_MOD* mod);
void TK_begin_channel(MC_NC_LIST* list, NC_MOD* mod, unsigned channel);
/* The PLCopen axis state code into axis +1224. */
void set_PLCopen_AxState(void* axis, void* axis_state);
/* Task bodies: the kernel-task loops and the one-cycle functions of the two forms. */
void nc_appl_task_TK_begin(void* list);
void nc_appl_task_TK_begin_cyp(void* list);
void nc_link_task_TK_begin(void* list);
void nc_link_task_TK_begin_cyp(void* list);

#ifdef __cplusplus
}
#endif
#endif

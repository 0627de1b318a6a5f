/* The NC manager as a module of the loader: its init entry (phase 0 builds the NC list
 * and chains it into the system anchor, creates the message FIFO, the idle task and the
 * four critical sections; phase 1 lays out the drives' process data and installs the
 * cyclic task and the link task), its exit entry (deletes every task it created and
 * takes its references out of the anchor), the filling of the slot tables of nc_steps.h,
 * and the transfer of the safety module's logbook entries into the axes' error records.
 * The look-up of operating-system functions by name is nc_zr_funct.h's, the task
 * installation nc_tasks.h's. */
#ifndef NC_STARTUP_H
#define NC_STARTUP_H
#include "orv10/nc_list.h"
#include "cyc/nc_cyclic.h"
#include "nc_tasks.h"
#include "nc_zr_funct.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_OWN_MODULE       10503u
#define NC_ERR_FIFO_EXISTS      32500u
#define NC_ERR_FIFO_CREATE      32501u
#define NC_ERR_CMDSEMA_EXISTS   32502u
#define NC_ERR_CMDSEMA_CREATE   32503u
#define NC_ERR_IDLE_EXISTS      32504u
#define NC_ERR_IDLE_CREATE      32505u
#define NC_ERR_NETTR_EXISTS     32509u
#define NC_ERR_NETTR_CREATE     32510u
#define NC_ERR_GLVAR_EXISTS     32513u
#define NC_ERR_GLVAR_CREATE     32514u
#define NC_ERR_NWC_EXISTS       32515u
#define NC_ERR_NWC_CREATE       32516u
#define NC_ERR_SAFETY_VERSION   32281u
#define NC_ERR_CFG_CAN          32086u
#define NC_ERR_CFG_NO_IF        32228u
#define NC_ERR_SAFETY_BASE      35000u
#define NC_SAFETY_EVENT_A       0x1C400u
#define NC_SAFETY_EVENT_B       0x1C800u
#define NC_EV_SAFETY_ERROR      183u
#define NC_EV_SIM_TARGET        110u
#define NC_EV_STARTUP_MARK      65429u
#define NC_EV_ORVPAR_DISABLED   65434u
#define NC_IDLE_PRIO_DEFAULT    10u
#define NC_IDLE_PRIO_MAX        220u
#define NC_IDLE_STACK           0x4000u
#define NC_LINK_TASK_CLASS      3u
#define NC_MAN_MIN_OS           "V282"

/* ---- the loader's entries ---- */
/* Fills the slot tables of nc_steps.h with this library's parts (the first step of
 * phase 0). */
void nc_slots_enter(void);
long nc_man_init(long phase);
long nc_man_exit(long phase);
unsigned nc_man_init_sys1(void);
unsigned nc_man_init_sys2(void);


/* ---- the manager's deployment attributes: nc_list_init.h ---- */

/* ---- safety logbook ---- */
/* Opens the logbook when the transfer is configured (phase 1). */
void nc_safety_logger_open(MC_NC_LIST* list);
/* Idle message 251: every entry after the last read one up to the newest. */
void read_safety_logger(MC_NC_LIST* list);
/* Transfers one 1,024-byte entry; 1 when it was taken, 0 when it was skipped. */
unsigned transfer_aegis_mc_logger_error_to_axis(MC_NC_LIST* list, const uint8_t* entry);
/* The module and axis (index 0..2, -1 without axis) the entry's text names; 0 or 1. */
unsigned get_NcObjects_for_ZrLogEntry(MC_NC_LIST* list, const char* text, uint32_t len,
                                      const uint8_t* data, NC_MOD** mod, int* axis);
void write_aegis_mc_logger_error(MC_NC_LIST* list, NC_MOD* mod, int axis, const uint8_t* data);
/* The translated code of (code, information) from the data module's table, 0xFFFF when
 * it has no row. */
uint16_t AegisMC_error_new_from_table(const MC_NC_LIST* list, uint8_t code, uint32_t info);

#ifdef __cplusplus
}
#endif
#endif

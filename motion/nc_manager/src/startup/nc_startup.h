/* The NC manager as a module of the loader: its init entry (phase 0 builds the NC list
 * and chains it into the system anchor, creates the message FIFO, the idle task and the
 * four critical sections; phase 1 lays out the drives' process data and installs the
 * cyclic task and the link task), its exit entry (deletes every task it created and
 * takes its references out of the anchor), the look-up of operating-system functions by
 * name, the task installation in its two forms (dynamic cyclic program or kernel task),
 * and the transfer of the safety module's logbook entries into the axes' error records. */
#ifndef NC_STARTUP_H
#define NC_STARTUP_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_STARTUP          10530u  /* a start-up step failed (after its logger entry) */
#define NC_ERR_OWN_MODULE       10503u
#define NC_ERR_TC_INVALID       32059u
#define NC_ERR_TC_CYCLE         32506u
#define NC_ERR_TC_TOLERANCE     32507u
#define NC_ERR_CYCDATA_TASK     32496u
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
#define NC_TASK_STACK           8192u
#define NC_TASK_PRIO            2u
#define NC_LINK_TASK_CLASS      3u
#define NC_MAN_MIN_OS           "V282"
#define NC_MAN_MODULE           "orv10man"

/* ---- the loader's entries ---- */
long nc_man_init(long phase);
long nc_man_exit(long phase);
unsigned nc_man_init_sys1(void);
unsigned nc_man_init_sys2(void);

/* ---- operating-system functions ---- */
/* 1 when the version (four characters) is at least `min`: the three digits as text
 * first, then the letter without regard to case. */
int ZR_has_min_version(const char* version, const char* min);
/* kind 1: logs 10560 with the name when missing; kind 2: logs 10561; kind 0: silent.
 * 0 when found, else 1. */
unsigned get_p_zr_function(const char* name, void** address, unsigned kind);
unsigned get_p_global_function(const char* name, void** address, unsigned kind);
/* The function table; 0, or 1 when a required function is missing (logged). */
unsigned InitZrFunct(NC_ZR_FUNCT* table);
/* The seven file functions (all optional; +4976 := 1 when all exist). */
void nc_read_tamberlo_fun(MC_NC_LIST* list);
/* "ncda_wr" (required): 0, or 10530. */
unsigned nc_read_ncda_fun(MC_NC_LIST* list);

/* ---- tasks ---- */
unsigned nc_get_taskclass_info(unsigned task_class, uint32_t* cycle_us, uint32_t* tolerance_us);
unsigned nc_taskclass_priority(unsigned task_class);
void init_tk_values(NC_MOD* mod, uint32_t cycle_us, uint32_t tolerance_us);
typedef void (*NC_TASK_BODY)(void* arg);
/* Kernel-task form: 0, or 1 after its logger entry. */
unsigned nc_task_install(unsigned task_class, NC_TASK_REC* rec, NC_TASK_BODY body, void* arg);
/* Dynamic-cyclic-program form: 0, or 1 after its logger entry. */
unsigned nc_task_function_install_cyp(MC_NC_LIST* list, unsigned task_class, NC_TASK_REC* rec,
                                      NC_TASK_BODY fn, void* arg, uint32_t flags);
void nc_task_delete(MC_NC_LIST* list, NC_TASK_REC* rec);
/* Task bodies: the kernel-task loops and the one-cycle functions of the two forms. */
void nc_appl_task_TK_begin(void* list);
void nc_appl_task_TK_begin_cyp(void* list);
void nc_link_task_TK_begin(void* list);
void nc_link_task_TK_begin_cyp(void* list);
/* The function of the extra HXR task that a cyclic-data task calls in its cycle when its
 * record names one (flags 1 before the cycle's other work, 2 after it), with its argument,
 * in the record's reserved bytes behind the network cycle's NC list. */
typedef void (*NC_EXTRA_TASK_FN)(void* arg, uint32_t flags);
static inline NC_EXTRA_TASK_FN* nc_cycdata_extra_fn(NC_CYCDATA_TASK_REC* rec) {
  return (NC_EXTRA_TASK_FN*)(void*)(rec->res32 + 4);
}
static inline void** nc_cycdata_extra_arg(NC_CYCDATA_TASK_REC* rec) { return (void**)(void*)(rec->res32 + 8); }
/* The cyclic-data task of task class k (1 to 8, "Orv10McCycTC<k>"): one cycle calls the
 * extra HXR task's function (flag 1), the record's hook pair (the motion library's
 * cyclic-data hook, with the class), the class's network cycle and the extra HXR task's
 * function again (flag 2). */
void mc_cyc_us_task_TK_begin_funct(void* task_record);
void mc_cyc_us_task_TK_begin(void* task_record);
/* Installs it once, as a dynamic cyclic program or a kernel task: 0, or 1 with 32506 (the
 * class's cycle time) or 32496 (not installed, logged) in the record. */
unsigned nc_install_mc_taskclass(MC_NC_LIST* list, unsigned task_class, ErrorRecord* err);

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

/* The commands of a module object (one per axis channel of a drive): its high-priority
 * jobs (a data-block transfer of an axis, the save of an axis setup), handed to the idle
 * task or run as a parallel CAM transfer; its ordinary jobs (the drive's parameter trace),
 * handed to the idle task as message 3; and its request word, through which transfers
 * and setup saves wait for the busy object, and the trace's status poll and upload are
 * asked for. A job's end marker is 0 (not handed over), 1 (with the idle task) or 2
 * (ended, its outcome in the job's error record). */
#ifndef NC_MODCMD_H
#define NC_MODCMD_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_HPRIO_FIFO_FULL  32076u
#define NC_ERR_IDLE_CMD_SEND    32508u  /* "Error sending an idle time command to the NC Idle Task" */
#define NC_STATE_DATABLOCK      606u
#define NC_IDLE_CODE_HPRIO      6u
#define NC_IDLE_CODE_UPLOAD     15u
#define NC_MO_HP_ERR            352u   /* the module object's ErrorRecord of its high-priority job */
#define NC_HP_END_HANDED        1u
#define NC_HP_END_ENDED         2u
#define NC_STATE_SETUP_SAVE     413u
#define NC_STATE_TRACE_START    600u
#define NC_STATE_TRACE_STOP     601u
#define NC_STATE_TRACE_PREPARE  602u
#define NC_STATE_TRACE_UPLOAD   603u
#define NC_STATE_TRACE_REFUSED  604u
#define NC_STATE_TRACE_STATUS   605u
#define NC_IDLE_CODE_JOB        3u
#define NC_ERR_TRACE_NOT_ACTIVE 32189u
/* Request word bits (module object +336). */
#define NC_MO_REQ_POLL          0x0001u
#define NC_MO_REQ_UPLOAD        0x0002u
#define NC_MO_REQ_CLEAR_TRACE   0x0004u
#define NC_MO_REQ_XFER_REAL     0x0100u
#define NC_MO_REQ_XFER_VIRTUAL  0x0200u
#define NC_MO_REQ_SETUP_SAVE    0x1000u

/* Starts an ordinary command of a module or trace object when its busy flag is free:
 * the state set pending, not handed over yet; 0 when the flag was taken. */
int nc_obj_cmd_start(MC_NC_LIST* list, NC_OBJ_ELE* ele, uint16_t state);
/* One call per manager cycle of the channel, and the dispatcher's at-once start, under
 * the global-variables critical section: the high-priority job, the ordinary job, then
 * the request word. */
void mod_command_execute(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t* data);
/* The same as a step slot of the cyclic task and the dispatcher (answers 0). */
unsigned nc_mod_command_step(NC_MOD* mod, NC_OBJ_ELE* ele);

/* Uploads (state 606, modes 6 and 7) go as idle message 15; every other job into the
 * idle task's high-priority FIFO as {6, module, element, data}, with one message 6 on
 * its way at a time. The element's end marker becomes 1, or 2 with 32076 (the FIFO is
 * full) or 32508 (the message was refused, information its status) in the job's error
 * record. */
void transfer_hprio_mod_cmd_to_nc_idle_task(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t* data);

#ifdef __cplusplus
}
#endif
#endif

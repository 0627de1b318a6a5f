/* The multi-axis trace objects' commands in the manager's cycle: the network command
 * that arms and triggers the traced drives through bits 6 (start) and 7 (trigger) of
 * their channels' cyclic service bytes, the trace object's command handed to the idle
 * task as message 11 (its end reported into the requesting object), and the request bits
 * that stop the trace or poll its status. The trace itself runs in the idle task. */
#ifndef NC_MUTRC_CMD_H
#define NC_MUTRC_CMD_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The manager's part of the multi-axis trace record, behind the part it shares with the
 * motion library. */
#define MUTRC_TRIGGER_LEVEL 108u   /* REAL */
#define MUTRC_NET_CMD       1100u  /* u8 1 clear the bits, 2 arm, 3 trigger once armed */
#define MUTRC_REQUEST       1101u  /* u8 bit 0 poll the status, bit 1 stop */
#define MUTRC_AXES          1103u  /* u8 number of traced axes */
#define MUTRC_TRIGGER       1104u  /* the trigger axis's entry: its element first */
#define MUTRC_AXIS          1116u  /* the traced axes' entries */
#define MUTRC_ENTRY_SIZE    12u
#define MUTRC_MAX_AXES      100u
#define MUTRC_JOB_ERR       2316u  /* ErrorRecord of the running job */
#define MUTRC_JOB_ERR_EMPTY 2324u  /* its empty template */
#define MUTRC_POLL_COUNT    2332u  /* u32 */
#define MUTRC_POLL_RELOAD   2336u  /* u32 */
#define MUTRC_REQUESTER     2340u  /* element to which the job's error goes */
#define MUTRC_REQ_POLL      0x01u
#define MUTRC_REQ_STOP      0x02u
#define MUTRC_STATE_STOP    601u
#define MUTRC_STATE_STATUS  605u
#define MUTRC_IDLE_CODE     11u

/* For the multi-axis trace object and the second trace object, under the
 * global-variables critical section. */
void mutrc_command_execute(MC_NC_LIST* list);

#ifdef __cplusplus
}
#endif
#endif

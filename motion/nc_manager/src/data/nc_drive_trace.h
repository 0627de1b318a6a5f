/* The single-axis drive trace of a drive channel, run by the channel's module object
 * (subject 304) in the idle task (message 3): the trace start sends the configuration of
 * the module object's data record and the start command as one parameter list, the stop,
 * the trace status poll, and the upload of the recording in 252-byte segments into the
 * two buffers that the motion library empties in turn. Every request is a blocking
 * acyclic request of the channel; the module's pending high-priority jobs are served
 * before each. The request word that the cyclic task reads is changed under the
 * global-variables critical section. */
#ifndef NC_DRIVE_TRACE_H
#define NC_DRIVE_TRACE_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_IDLE_CODE_DRIVE_TRACE 3u  /* as the module object's hand-over posts it */

/* ParIDs of the drive's trace. */
#define NC_PAR_TRC_STATUS       129u
#define NC_PAR_TRC_TRIG_PARID   131u
#define NC_PAR_TRC_TRIG_EVENT   132u
#define NC_PAR_TRC_THRESHOLD    133u
#define NC_PAR_TRC_WINDOW       134u
#define NC_PAR_TRC_DATUM_PARID  135u
#define NC_PAR_TRC_DATA_TYPE    136u
#define NC_PAR_TRC_COMMAND      137u
#define NC_PAR_TRC_INDEX        140u
#define NC_PAR_TRC_REC_TIME     141u
#define NC_PAR_TRC_SAMPLING     142u
#define NC_PAR_TRC_DELAY        143u
#define NC_PAR_TRC_DATUM_ADR    451u
#define NC_PAR_TRC_TRIG_ADR     458u
#define NC_PAR_TRC_DATA         1100u
#define NC_PAR_DB_READ_ABORT    1062u
#define NC_TRC_CMD_START        260u
#define NC_TRC_CMD_STOP         261u
#define NC_TRC_CHANNELS         10u

/* Trace fields of the module object's data record (byte offsets). */
#define MO_TRC_REC_TIME    108u   /* 4 bytes each: recording, sampling, delay time */
#define MO_TRC_SAMPLING    112u
#define MO_TRC_DELAY       116u
#define MO_TRC_TRIG_PARID  120u   /* u16 */
#define MO_TRC_TRIG_EVENT  122u   /* u8 */
#define MO_TRC_THRESHOLD   124u   /* 4 bytes */
#define MO_TRC_WINDOW      128u   /* 4 bytes */
#define MO_TRC_PARID       132u   /* u16 per test channel */
#define MO_TRC_TRIG_TYPE   152u   /* u8 */
#define MO_TRC_TRIG_ADR    156u   /* u32 */
#define MO_TRC_TYPE        160u   /* u8 per test channel, 8 bytes apart */
#define MO_TRC_ADR         164u   /* u32 per test channel, 8 bytes apart */
#define MO_TRC_STARTING    20u    /* trace state while a start is requested */

/* The shared upload record (module object +104): active, lock, u32 data length, u16
 * error number, u16 room for data in each buffer. */
#define TU_ACTIVE   0u
#define TU_LENGTH   2u
#define TU_ERROR    6u
#define TU_BUFSIZE  8u
/* A buffer's header: state (1 full, 2 last), error, u16 data length; the data behind. */
#define TB_STATE    0u
#define TB_ERROR    1u
#define TB_LENGTH   2u
#define TB_DATA     4u
#define TB_FULL     1u
#define TB_LAST     2u

/* Idle message 3: the module object's command by its command state (600 start, 601
 * stop, 602 upload preparation, 603 data upload, 604 an action's refusal, 605 status);
 * then its end marker 2. Errors go into the data record's ErrorRecord (+344). */
void rzt_command_execute(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t* data);

void rzt_cmd_trace_start(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t* data, ErrorRecord* err);
void rzt_cmd_trace_upload(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t* data, ErrorRecord* err);
void rzt_cmd_trace_data_upload(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t* data, ErrorRecord* err);
/* 604: the refusal's number (the command parameter) into the record and the upload's. */
void rzt_cmd_trace_action_error(NC_OBJ_ELE* ele, uint8_t* data, ErrorRecord* err);

#ifdef __cplusplus
}
#endif
#endif

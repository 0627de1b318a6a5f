/* The multi-axis trace: its record MUTRC_DATA (one per multi-axis trace object), the
 * trace list that maps the configured channels onto the drive channels' trace objects
 * (module objects), and the idle commands that configure, start, stop, poll and upload
 * those objects and load or save the configuration as ".mtc" text.
 *
 * The record's part up to the error display is shared with the motion library, which
 * writes the configuration, name and storage fields and reads status, outputs and error;
 * its byte positions are fixed. The manager's own part follows up to the 48-byte text
 * request at the end of the object's 2,436-byte area. The cyclic task's part (arm and
 * trigger bits, hand-over to the idle task as message 11, status poll and stop request)
 * is trace/nc_mutrc_cmd.c; everything here runs in the idle task. */
#ifndef NC_MUTRC_H
#define NC_MUTRC_H
#include "orv10/nc_list.h"
#include "data/nc_par_write.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MUTRC_MAX_CHANNELS    100u
#define MUTRC_MAX_AXES        100u   /* channel entries (drive trace objects) */
#define MUTRC_MAX_PER_OBJECT  10u    /* channels one drive trace object records */
#define MUTRC_CFG_SIZE        912u   /* configuration buffer of the .mtc reader (status .. format) */
#define MUTRC_CFG_LOAD_SIZE   836u   /* what a load copies of it: status .. last channel */

/* Trigger event codes (drive ParID 132). */
#define MUTRC_EVENT_OFF       0u
#define MUTRC_EVENT_ENTRY     4u     /* added to a window's code */

/* Storage kinds and formats. */
#define MUTRC_KIND_DATMOD     0u
#define MUTRC_KIND_FILE       1u
#define MUTRC_KIND_FILE_TIME  2u
#define MUTRC_KIND_DATMOD_GEN 0xFFFFu
#define MUTRC_FORMAT_BIN      0u
#define MUTRC_FORMAT_CSV      1u
#define MUTRC_FORMAT_TAB      2u

/* Record status values (byte 92). */
#define MUTRC_STATUS_STARTED  20u
#define MUTRC_STATUS_OTHER    21u   /* the other multi-axis trace object is tracing */

/* Flags byte. */
#define MUTRC_REQ_POLL        0x01u
#define MUTRC_REQ_STOP        0x02u

/* Command states of the trace object's element (idle message 11). */
#define MUTRC_STATE_START     600u
#define MUTRC_STATE_STOP      601u
#define MUTRC_STATE_REFUSED   604u
#define MUTRC_STATE_STATUS    605u
#define MUTRC_STATE_UPLOAD    609u
#define MUTRC_STATE_LOAD      610u
#define MUTRC_STATE_SAVE      611u
#define MUTRC_IDLE_CODE       11u

/* Drive trace commands (ParID 137). */
#define MUTRC_CMD_STOP        261u
#define MUTRC_CMD_START       280u  /* starts at once */
#define MUTRC_CMD_START_NET   289u  /* waits for the network trigger */

/* Binary trace data. */
#define MUTRC_BIN_ID          "MTrcBinDat01"
#define MUTRC_BIN_BLOCK_NAME  48u
#define MUTRC_NC_DATMOD_TYPE  31u
#define MUTRC_MTC_DATMOD_TYPE 32u
#define MUTRC_SEGMENT         252u
#define MUTRC_FILE_BUF_SIZE   20000u
#define MUTRC_LINE_BUF_SIZE   6400u
#define MUTRC_BLOCK_ROWS_OFS  60u   /* rows of a drive trace block */
#define MUTRC_BLOCK_CHANNELS  10u

/* Error numbers of the multi-axis trace. */
#define NC_ERR_MUTRC_NO_DATA          32259u
#define NC_ERR_MUTRC_NO_CHANNEL       32260u
#define NC_ERR_MUTRC_TRIGGER          32261u
#define NC_ERR_MUTRC_CHANNEL          32262u  /* info: channel index */
#define NC_ERR_MUTRC_TRG_NOT_ENABLED  32263u
#define NC_ERR_MUTRC_CH_NOT_ENABLED   32264u  /* 32263 + 1 */
#define NC_ERR_MUTRC_TRG_ACTIVE       32265u
#define NC_ERR_MUTRC_CH_ACTIVE        32266u
#define NC_ERR_MUTRC_TRG_NO_CMD       32267u
#define NC_ERR_MUTRC_CH_NO_CMD        32268u
#define NC_ERR_MUTRC_TOO_MANY         32269u  /* info: 10 */
#define NC_ERR_MTC_CONFIG             32420u
#define NC_ERR_MTC_NO_CONFIG          32421u
#define NC_ERR_MTC_TWO_CONFIGS        32422u
#define NC_ERR_MTC_TRIGGER_OBJECT     32423u
#define NC_ERR_MTC_CONDITION          32424u
#define NC_ERR_MTC_CHANNEL_OBJECT     32425u
#define NC_ERR_MUTRC_EVENT            32426u
#define NC_ERR_MUTRC_EVENT_PARID      32427u
#define NC_ERR_MTC_TOO_MANY           32429u  /* info: 100 */

/* One configured channel. */
typedef struct MUTRC_CHANNEL {
  void* NcObject;   /* +0 data record of an NC object, 0 = no channel */
  uint16_t ParID;   /* +4 0 = no channel */
  uint16_t res6;
} MUTRC_CHANNEL;
ORV10_SIZE(MUTRC_CHANNEL, 8);

/* The configuration, status and storage fields (record bytes 92 to 1003): also the
 * zeroed buffer into which the .mtc reader parses. */
typedef struct MUTRC_CONFIG {
  uint8_t status;                 /* +92 highest drive trace state; 20 start accepted; 21 other object */
  uint8_t res93[3];
  float TracingTime;              /* +96 s (ParID 141) */
  float SamplingTime;             /* +100 s (ParID 142) */
  float Delay;                    /* +104 s (ParID 143) */
  float NetTriggerDelay;          /* +108 s */
  void* TriggerNcObject;          /* +112 data record of the triggering NC object, 0 none */
  uint16_t TriggerParID;          /* +116 (ParID 131) */
  uint8_t TriggerEvent;           /* +118 (ParID 132) */
  uint8_t res119;
  float Threshold;                /* +120 (ParID 133) */
  float Window;                   /* +124 (ParID 134) */
  MUTRC_CHANNEL channel[MUTRC_MAX_CHANNELS]; /* +128 */
  uint32_t DataObjectIdent;       /* +928 data module of the last upload or .mtc load */
  uint8_t done;                   /* +932 */
  uint8_t error;                  /* +933 */
  uint8_t res934[2];
  char name[32];                  /* +936 data module or file name, no extension */
  char device[32];                /* +968 file device */
  uint16_t kind;                  /* +1000 storage kind */
  uint16_t format;                /* +1002 storage format */
} MUTRC_CONFIG;
ORV10_SIZE(MUTRC_CONFIG, MUTRC_CFG_SIZE);

/* A drive trace object in the trace list. */
typedef struct MUTRC_ENTRY {
  NC_OBJ_ELE* ele;     /* +0 element of the drive trace object (module object) */
  uint8_t first;       /* +4 first configuration channel it records */
  uint8_t count;       /* +5 channels it records */
  uint16_t res6;
  uint32_t length;     /* +8 recorded data in bytes (filled by the upload) */
} MUTRC_ENTRY;
ORV10_SIZE(MUTRC_ENTRY, 12);

typedef struct MUTRC_DATA {
  /* shared with the motion library */
  NC_OBJ_ELE* element;            /* +0 */
  uint16_t size;                  /* +4 1100 */
  uint16_t res6;
  uint16_t version;               /* +8 */
  uint8_t res10[14];
  uint16_t index;                 /* +24 0 application's object, 1 diagnostics copy */
  uint8_t res26[66];
  MUTRC_CONFIG cfg;               /* +92 */
  NC_ERR_DISPLAY err;             /* +1004 error summary, ErrorRecord at +1008 */
  uint8_t res1052[48];
  /* the manager's */
  uint8_t net_cmd;                /* +1100 1 clear arm and trigger bits, 2 arm, 3 trigger */
  uint8_t flags;                  /* +1101 MUTRC_REQ_POLL, MUTRC_REQ_STOP */
  uint8_t started;                /* +1102 channel entries started before a failure */
  uint8_t entries;                /* +1103 number of channel entries */
  MUTRC_ENTRY trigger;            /* +1104 */
  MUTRC_ENTRY entry[MUTRC_MAX_AXES]; /* +1116 */
  ErrorRecord job_err;            /* +2316 the running command's */
  ErrorRecord job_err_empty;      /* +2324 restored after reporting */
  uint32_t poll_count;            /* +2332 manager cycles */
  uint32_t poll_reload;           /* +2336 */
  NC_OBJ_ELE* requester;          /* +2340 element that the command's error goes to */
  uint32_t hdr_len;               /* +2344 */
  uint32_t data_len;              /* +2348 */
  uint32_t target;                /* +2352 data module ident, file handle or text image address */
  uint32_t wr_offset;             /* +2356 */
  uint16_t target_kind;           /* +2360 0 data module, 1 file */
  uint16_t target_format;         /* +2362 */
  uint8_t* file_buf;              /* +2364 the buffered writer's 20,000 bytes */
  uint32_t file_buf_size;         /* +2368 */
  uint32_t file_buf_used;         /* +2372 */
  uint32_t file_written;          /* +2376 */
  char* line_buf;                 /* +2380 text line buffer */
  uint32_t line_buf_size;         /* +2384 */
} MUTRC_DATA;
ORV10_SIZE(MUTRC_DATA, 2388);
ORV10_OFS(MUTRC_DATA, index, 24);
ORV10_OFS(MUTRC_DATA, cfg, 92);
ORV10_OFS(MUTRC_DATA, err, 1004);
ORV10_OFS(MUTRC_DATA, net_cmd, 1100);
ORV10_OFS(MUTRC_DATA, trigger, 1104);
ORV10_OFS(MUTRC_DATA, entry, 1116);
ORV10_OFS(MUTRC_DATA, job_err, 2316);
ORV10_OFS(MUTRC_DATA, requester, 2340);
ORV10_OFS(MUTRC_DATA, line_buf_size, 2384);
ORV10_STATIC_ASSERT(offsetof(MUTRC_DATA, cfg) + offsetof(MUTRC_CONFIG, TriggerNcObject) == 112, "trigger at +112");
ORV10_STATIC_ASSERT(offsetof(MUTRC_DATA, cfg) + offsetof(MUTRC_CONFIG, channel) == 128, "channels at +128");
ORV10_STATIC_ASSERT(offsetof(MUTRC_DATA, cfg) + offsetof(MUTRC_CONFIG, DataObjectIdent) == 928, "ident at +928");
ORV10_STATIC_ASSERT(offsetof(MUTRC_DATA, cfg) + offsetof(MUTRC_CONFIG, name) == 936, "name at +936");
ORV10_STATIC_ASSERT(offsetof(MUTRC_DATA, cfg) + offsetof(MUTRC_CONFIG, kind) == 1000, "kind at +1000");
ORV10_STATIC_ASSERT(offsetof(MUTRC_CONFIG, channel) + sizeof(((MUTRC_CONFIG*)0)->channel) == MUTRC_CFG_LOAD_SIZE,
                    "a load copies status to the last channel");
ORV10_STATIC_ASSERT(offsetof(MUTRC_DATA, net_cmd) == NC_MULTI_TRACE_SIZE && offsetof(MUTRC_DATA, err) == offsetof(NC_MULTI_TRACE, err),
                    "the shared part is the motion library's record");
ORV10_STATIC_ASSERT(sizeof(MUTRC_DATA) + 48u == NC_MULTI_TRACE_AREA, "the text request follows at the area's end");

/* Byte offsets of the fields that the cyclic task works on. */
#define MUTRC_TRIGGER_LEVEL (offsetof(MUTRC_DATA, cfg) + offsetof(MUTRC_CONFIG, NetTriggerDelay))
#define MUTRC_NET_CMD       offsetof(MUTRC_DATA, net_cmd)
#define MUTRC_REQUEST       offsetof(MUTRC_DATA, flags)
#define MUTRC_AXES          offsetof(MUTRC_DATA, entries)
#define MUTRC_TRIGGER       offsetof(MUTRC_DATA, trigger)
#define MUTRC_AXIS          offsetof(MUTRC_DATA, entry)
#define MUTRC_ENTRY_SIZE    sizeof(MUTRC_ENTRY)
#define MUTRC_JOB_ERR       offsetof(MUTRC_DATA, job_err)
#define MUTRC_JOB_ERR_EMPTY offsetof(MUTRC_DATA, job_err_empty)
#define MUTRC_POLL_COUNT    offsetof(MUTRC_DATA, poll_count)
#define MUTRC_POLL_RELOAD   offsetof(MUTRC_DATA, poll_reload)
#define MUTRC_REQUESTER     offsetof(MUTRC_DATA, requester)

/* ---- idle command ------------------------------------------------------------------ */
/* Idle message 11: the command of a multi-axis trace object by its element's command
 * state (600, 601, 604, 605, 609, 610, 611; others do nothing); then the element's end
 * marker is 2. */
void rzt_mutrc_command_execute(MC_NC_LIST* list, NC_OBJ_ELE* ele, MUTRC_DATA* d);

void rzt_cmd_mutrc_start(MC_NC_LIST* list, MUTRC_DATA* d);
void rzt_cmd_mutrc_stop(MC_NC_LIST* list, MUTRC_DATA* d);
void rzt_cmd_mutrc_read_status(MC_NC_LIST* list, MUTRC_DATA* d);
/* `rebuild`: build the trace list anew (without allocation) first. */
void rzt_cmd_mutrc_upload(MC_NC_LIST* list, MUTRC_DATA* d, int rebuild);
void rzt_cmd_mutrc_mtc_load(MC_NC_LIST* list, MUTRC_DATA* d);
void rzt_cmd_mutrc_mtc_save(MC_NC_LIST* list, MUTRC_DATA* d);

/* ---- trace list and drive trace objects --------------------------------------------- */
/* Builds the trace list from the configuration, allocating the drive trace objects when
 * `allocate`: 0, or 1 with the error in d->job_err. */
unsigned rzt_cmd_mutrc_init_ncman_config(MC_NC_LIST* list, MUTRC_DATA* d, int allocate);
/* The trace object (module object) of the drive channel that carries the NC object whose
 * data record is `record`; with `check`, 0 unless that is one of the list's objects. */
NC_OBJ_ELE* ptr_trace_obj_list_for_nc_object(MC_NC_LIST* list, const void* record, int check);
/* 0, or 32263 (channel not enabled), 32265 (already tracing), 32267 (busy). */
uint16_t mutrc_allocate_trace_obj(NC_OBJ_ELE* trace_ele, MC_NC_LIST* list);
void mutrc_free_trace_obj(NC_OBJ_ELE* trace_ele, int clear_state);
/* Configures the entry's drive trace object (the trigger entry with the trigger): 0 or 1. */
unsigned mutrc_transfer_config_trace_obj(MC_NC_LIST* list, MUTRC_DATA* d, const MUTRC_ENTRY* entry, int is_trigger);
/* Sends a trace command (ParID 137) to the object if it is held: 0 or 1. */
unsigned mutrc_transfer_trace_cmd_trace_obj(MC_NC_LIST* list, NC_OBJ_ELE* trace_ele, ErrorRecord* err, uint16_t command);
/* A blocking request of the idle task to the trace object's drive channel, the module's
 * pending high-priority idle commands served first: 0, or 1 with err. */
unsigned mutrc_drive_request(MC_NC_LIST* list, NC_OBJ_ELE* trace_ele, ErrorRecord* err, uint16_t par_id, uint8_t service,
                             uint16_t req_len, uint16_t resp_len);
/* The drive trace object's trace state byte (its data record's +96). */
uint8_t* mutrc_trace_state(NC_OBJ_ELE* trace_ele);

/* ---- upload target ------------------------------------------------------------------- */
unsigned mutrc_create_datobj(MC_NC_LIST* list, MUTRC_DATA* d);
unsigned mutrc_write_into_datobj(MC_NC_LIST* list, MUTRC_DATA* d, const void* data, uint32_t length);
void rzt_cmd_mutrc_upload_completion(MC_NC_LIST* list, MUTRC_DATA* d);
/* The binary header (header length = 48 x (n + 1) bytes) into `hdr`. */
void mutrc_build_bin_header(MC_NC_LIST* list, const MUTRC_DATA* d, uint8_t* hdr);
/* Number of trace-data blocks: the channel entries and the trigger's when it records. */
unsigned mutrc_block_count(const MUTRC_DATA* d);

/* ---- text side --------------------------------------------------------------------- */
/* Parses .mtc text into the zeroed MUTRC_CFG_SIZE-byte configuration: 0, or 1 with err. */
unsigned read_xml_mtc_mutrc(MC_NC_LIST* list, const char* text, uint32_t length, MUTRC_CONFIG* cfg, ErrorRecord* err);
/* Writes the configuration as .mtc text into `buf` of `size` bytes (buf 0: only counts):
 * the text's length, or 0 with the error in err. */
uint32_t write_mutrc_cfg_to_mtc(MC_NC_LIST* list, const MUTRC_CONFIG* cfg, char* buf, uint32_t size, ErrorRecord* err);
/* Event code of a condition text, or -1. */
int ParIDTraceTrigger_EventValue_for_ConditionText(const char* text);
/* Data record of the NC object with exactly that name, or 0. */
void* NcObject_for_NcObjectName(MC_NC_LIST* list, const char* name);
/* Text or CSV file from the upload's memory image (header and blocks) with the line
 * buffer: 0, or 1 with the error in d->job_err. */
unsigned mutrc_convert_bin_to_text_file(MC_NC_LIST* list, MUTRC_DATA* d, const uint8_t* image, char* line_buf);

#ifdef __cplusplus
}
#endif
#endif

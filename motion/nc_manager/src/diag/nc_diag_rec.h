/* The diagnostics pages' numbers and records (see nc_diag.h): the entry's results, the
 * pages' errors, the tool's request record, the answer blocks, the axis table and the
 * pages' static record. */
#ifndef NC_DIAG_REC_H
#define NC_DIAG_REC_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Results of the entry. */
#define TQB_NOT_PREPARED   10650u
#define TQB_NO_INSTALLER   10720u

/* Numbers of the pages. */
#define TQB_ERR_FIFO_WRITE    32738u
#define TQB_ERR_FIFO_CREATE   32739u
#define TQB_ERR_FIFO_DELETE   32740u
#define TQB_ERR_TASK_CREATE   32741u
#define TQB_ERR_TASK_DELETE   32742u
#define TQB_ERR_NCACTION      32743u
#define TQB_ERR_NO_TRACE_CFG  32744u
#define TQB_ERR_TRACE_BY_APP  32745u
#define TQB_ERR_TRACE_BY_TQB  32746u
#define TQB_ERR_DATA_ADDRESS  32747u
#define TQB_ERR_DATA_LEN      32748u
#define TQB_ERR_NAME_LONG     32749u
#define TQB_ERR_NAME_MISSING  32750u
#define TQB_ERR_FILE_MISSING  32751u
#define TQB_ERR_ZR_FUNCTION   32752u
#define TQB_ERR_NO_OBJ_LIST   32753u
#define TQB_ERR_OBJ_TYPE      32754u
#define TQB_ERR_FREE          32755u
#define TQB_ERR_ALLOC         32756u
#define TQB_ERR_IDENT         32758u
#define TQB_ERR_IDENT_NOT_0   32759u
#define TQB_ERR_EXIT_ARG      32760u
#define TQB_ERR_EXIT_FN       32761u
#define TQB_ERR_FIRST_ELEMENT 32762u
#define TQB_ERR_NO_ELEMENT    32763u
#define TQB_ERR_XML_OPEN      32764u
#define TQB_ERR_INPUT_LEN     32765u
#define TQB_ERR_INPUT_ADR     32766u
#define TQB_ERR_ACTION        32767u
#define TQB_ERR_NO_LINE_END   32419u

#define TQB_RELEASE       0x80000000u
#define TQB_CTRL_TRACE    0x100000u  /* NC list +4800: trace every request */
#define TQB_MSG_CODE      252u
#define TQB_WORK_SIZE     10240u
#define TQB_NAME_MAX      47u        /* object and interface names in the NcObject element */
#define TQB_KVMOD_MAX     10u
#define TQB_EV_QUEUED     65454u
#define TQB_EV_DONE       65451u
#define TQB_EV_FAILED     65453u
#define TQB_EV_ERROR      183u
#define TQB_MODTYP_TRACE_CFG 32u

/* The tool's request record (44 bytes in the tool's memory). */
typedef struct TQB_REQUEST {
  volatile int32_t status;  /* +0 1 queued or running, 0 done, -1 failed */
  uint8_t res4[16];
  const char* input;        /* +20 input XML (actions 1, 6, 7) */
  uint32_t input_len;       /* +24 */
  char* answer;             /* +28 NUL-terminated answer */
  uint32_t answer_len;      /* +32 without the NUL */
  char* errors;             /* +36 error list */
  uint32_t errors_len;      /* +40 */
} TQB_REQUEST;
ORV10_SIZE(TQB_REQUEST, 44);
ORV10_OFS(TQB_REQUEST, input, 20);
ORV10_OFS(TQB_REQUEST, answer, 28);
ORV10_OFS(TQB_REQUEST, errors, 36);

/* An answer block: a zeroed block of system memory of the smallest multiple of 4 above
 * the text's length; size 0 holds none. */
typedef struct TQB_TXT_REF {
  char* adr;
  uint32_t size;
} TQB_TXT_REF;

/* One axis of the axis table; its address is the axis's ident in the pages. */
typedef struct TQB_AXIS_ENTRY {
  void* depl;              /* +0 the deployment record (NC_DEPL_REC) */
  TQB_TXT_REF info;        /* +4 AxisInfo */
  TQB_TXT_REF errors;      /* +12 ErrorList */
} TQB_AXIS_ENTRY;
ORV10_SIZE(TQB_AXIS_ENTRY, 20);

/* The pages' one static record. */
typedef struct TQB_NC_LIST {
  uint32_t table_size;
  int32_t axes;
  TQB_AXIS_ENTRY* table;
  TQB_TXT_REF obj_list, info_all, errors_all, trace_info, basic_info;
  NC_OBJ_ELE trace_ele;                 /* the diagnostics trace object's element */
  uint8_t trace_data[NC_MULTI_TRACE_AREA];
  char cfg_name[12];                    /* the loaded trace configuration, "" none */
} TQB_NC_LIST;

#ifdef __cplusplus
}
#endif
#endif

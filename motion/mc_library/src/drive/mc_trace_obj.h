/* The two trace objects of the NC manager as the trace blocks see them: the network-global
 * object (network trace) and the multi-axis trace object (parameter trace), each with its
 * data-object save record, error summary and the library's trace lock; and the steps the
 * trace blocks share (acknowledging the object's errors, the save's outcome, issuing a
 * save). Used by mc_net_trace.c and mc_par_trace.c. */
#ifndef MC_TRACE_OBJ_H
#define MC_TRACE_OBJ_H
#include "mc_records.h"
#include "orv10/mc/mc_drive.h"

/* Network-global object: trace-on, reset-pending and mark flags, save record. */
#define MC_NG_TRACE_ON  96u
#define MC_NG_RESET     97u
#define MC_NG_MARK      99u
#define MC_NG_SAVE      100u
#define MC_NG_ERR       40u
/* Multi-axis trace object: state byte, configuration, save record, error summary. */
#define MC_MT_STATE     92u
#define MC_MT_CONFIG    96u
#define MC_MT_SAVE      928u
#define MC_MT_ERR       1004u
/* The save record: status word, done byte, error byte, name, device, type, format. */
#define MC_TS_DONE      4u
#define MC_TS_ERROR     5u
#define MC_TS_NAME      8u
#define MC_TS_DEVICE    40u
#define MC_TS_TYPE      72u
#define MC_TS_FORMAT    74u

#define MC_TRACE_BUSY   0xFFFEu
#define MC_TRACE_FAILED 0xFFFFu

typedef struct MC_TRACE_PTRS {
  uint8_t* save;            /* the save record */
  const uint8_t* status;    /* the error summary: low 24 bits non-zero while errors pend */
  const ErrorRecord* err;   /* its current error */
  uint8_t* lock;            /* the library's trace lock */
} MC_TRACE_PTRS;

/* The trace object of the FB (78 network trace; 80 and 102 the parameter trace) and its
 * fields; NULL for any other FB id or before the object was bound. */
uint8_t* GetTracePointers(MC_TRACE_PTRS* p, uint16_t fb);
/* Acknowledges the object's errors (subject 1, action 257): MC_TRACE_BUSY while errors
 * still pend, else 0. */
uint16_t AckTraceErrors(uint16_t fb);
/* The save's outcome: 0 done (lock released); MC_TRACE_FAILED with the object's error
 * record in *out (lock released); MC_TRACE_BUSY while it runs (lock kept). */
uint16_t GetTraceDatObjStatus(MC_ERROR_RECORD_OUT* out, uint16_t fb);
/* Copies the file parameters into the save record (names at most 31 characters). */
void mc_trace_put_file(uint8_t* save, const MC_TRACE_FILE_typ* f);
/* Takes the lock and issues the save (subject 404 for FB 78, 304 for FB 80, action
 * 341): 0 taken; MC_TRACE_BUSY with the lock free again; *refusal the NC manager's. */
uint16_t SaveTrace(const MC_TRACE_FILE_typ* f, uint16_t fb, uint16_t* refusal);

#endif

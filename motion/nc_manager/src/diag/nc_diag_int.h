/* What the files of the diagnostics pages share: the task's state and work areas, the
 * bounded text writer every answer is composed with (once to learn the length, once into
 * a block of exactly that length), the answer blocks, the error texts and the ErrorRecord
 * element. Used only by src/diag. */
#ifndef NC_DIAG_INT_H
#define NC_DIAG_INT_H
#include "config/nc_config_summary.h"
#include "diag/nc_diag_rec.h"
#include <stdarg.h>
#include <stddef.h>
#include "nc_util.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TQB_TEXT_SIZE 128u

typedef struct TQB_STATE {
  MC_NC_LIST* list;                 /* 0 until the pages are prepared */
  uint16_t init_err;                /* kept for the life of the NC manager */
  uint8_t init_logged;
  char log1[64], log2[64];
  ErrorRecord page_err;
  char texts[3][TQB_TEXT_SIZE];     /* Text_ParID, Text_Number, Text_Info */
  char work[TQB_WORK_SIZE];
  char error_list[3 * TQB_TEXT_SIZE + 512];  /* the error list of a failed request */
  TQB_NC_LIST rec;
} TQB_STATE;
TQB_STATE* tqb_state(void);

/* A text writer: with buf NULL it only counts. len counts every character asked for;
 * a writer with a buffer never writes past cap (the NUL included). */
typedef struct TQB_W {
  char* buf;
  uint32_t cap;
  uint32_t len;
} TQB_W;
void tqb_w_printf(TQB_W* w, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
/* 1 when a writer with a buffer was asked for more than it holds. */
int tqb_w_overflow(const TQB_W* w);

typedef void (*TQB_COMPOSE)(TQB_W* w, const void* ctx);
/* Composes the text twice: its length first (above limit, when limit is not 0: 32756),
 * then, after the reference's old block is freed (32755), into a new block (32756). */
unsigned tqb_make_text(TQB_TXT_REF* ref, TQB_COMPOSE compose, const void* ctx, uint32_t limit, ErrorRecord* err);
/* Frees the reference's block (32755 when the platform refuses); size 0 holds none. */
unsigned tqb_free_text(TQB_TXT_REF* ref, ErrorRecord* err);
unsigned tqb_fail(ErrorRecord* err, uint16_t number, uint32_t info);

/* The three error texts of a record into t (empty where no line was written); the number
 * of lines written. */
unsigned tqb_error_texts(const MC_NC_LIST* list, const ErrorRecord* rec, char t[3][TQB_TEXT_SIZE]);
/* "2026-12-28T02:40:01.000123" of the clock words (empty when the seconds word is 0 or
 * the date function is missing). */
void tqb_time_text(const MC_NC_LIST* list, const uint32_t time[2], char out[40]);
void tqb_error_record(TQB_W* w, const ErrorRecord* rec, char t[3][TQB_TEXT_SIZE], const char* ack,
                      const char* time);
/* Copies at most max characters of a deployment text reference, NUL-terminated. */
void tqb_copy_ref(char* dst, NC_TEXT_REF ref, uint32_t max);

/* The axis-table entry whose address is the ident, or NULL. */
TQB_AXIS_ENTRY* tqb_axis_entry(uint32_t ident);

/* The handlers: 0 done, 1 with the page ErrorRecord filled. */
unsigned tqb_obj_list(uint32_t ident, uint32_t action, TQB_REQUEST* req);
unsigned tqb_axis_info(uint32_t ident, uint32_t action, TQB_REQUEST* req);
unsigned tqb_error_info(uint32_t ident, uint32_t action, TQB_REQUEST* req);
unsigned tqb_basic_info(uint32_t ident, uint32_t action, TQB_REQUEST* req);
unsigned tqb_define_exit(uint32_t ident, uint32_t action, TQB_REQUEST* req);
unsigned tqb_save_net_trace(uint32_t ident, uint32_t action, TQB_REQUEST* req);
unsigned tqb_create_trace_cfg(uint32_t ident, uint32_t action, TQB_REQUEST* req);
unsigned tqb_load_trace_cfg(uint32_t ident, uint32_t action, TQB_REQUEST* req);
unsigned tqb_start_trace(uint32_t ident, uint32_t action, TQB_REQUEST* req);
unsigned tqb_stop_trace(uint32_t ident, uint32_t action, TQB_REQUEST* req);
unsigned tqb_trace_info(uint32_t ident, uint32_t action, TQB_REQUEST* req);
/* 0 none, 3 stop requested, 1 the diagnostics object traces, 2 the application's. */
unsigned tqb_trace_status(void);
/* Frees every answer block and the axis table (the exit). */
void tqb_free_all(void);

#ifdef __cplusplus
}
#endif
#endif

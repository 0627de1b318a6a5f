/* The diagnostics pages' start-up, entry, queue and task: TqbMotionInit prepares them, the
 * entry queues a request (FIFO and task made at the first one), the task carries the
 * requests out one at a time and answers success, or failure with an error list. An
 * initialisation error is kept for the life of the NC manager and answered in the
 * caller's task. */
#include "diag/nc_diag.h"
#include "diag/nc_diag_int.h"
#include "cmd/nc_action.h"
#include "trace/nc_mutrc_cmd.h"
#include "zr/sm.h"
#include "config/nc_msg_text.h"
#include "nc_trace.h"
#include "nc_util.h"
#include "zr/syslog.h"
#include "zr/task.h"
#include <stdio.h>
#include <string.h>

/* The pages' one state record (nc_diag_state.c). */
#define g_tqb (*tqb_state())

TQB_NC_LIST* tqb_nc_list(void) { return &g_tqb.rec; }

static unsigned installer_entry(void) { return TqbMotionIdleTaskInstall(); }

/* ---- start-up ---- */

static void make_trace_object(MC_NC_LIST* l) {
  TQB_NC_LIST* r = &g_tqb.rec;
  if (!l->multi_trace_data || !l->multi_trace_ele) return;
  memcpy(r->trace_data, l->multi_trace_data, NC_MULTI_TRACE_AREA);
  memcpy(&r->trace_ele, l->multi_trace_ele, sizeof r->trace_ele);
  const uint16_t index = (uint16_t)(l->multi_trace_ele->index + 1u);
  r->trace_ele.index = index;
  r->trace_ele.own_index = (uint16_t)(l->multi_trace_ele->own_index + 1u);  /* the active-trace mark */
  nc_put16(r->trace_data, 24, index);
  r->trace_ele.data = r->trace_data;
  r->trace_ele.self = &r->trace_ele;
  r->trace_ele.err_display = &((NC_MULTI_TRACE*)(void*)r->trace_data)->err;
  ((NC_MULTI_TRACE*)(void*)r->trace_data)->element = &r->trace_ele;
  nc_put32(r->trace_data, MUTRC_REQUESTER, (uint32_t)(uintptr_t)&r->trace_ele);
  l->trace2_data = r->trace_data;
}

void TqbMotionInit(MC_NC_LIST* l) {
  if (!l) return;
  /* 1. (once per load: what an earlier load left is gone) */
  g_tqb.init_err = 0;
  g_tqb.init_logged = 0;
  g_tqb.list = l;
  l->diag_installer = (void*)&installer_entry;
  l->diag_sender = (void*)&TqbMotionAction_SendMsg;
  /* 2. */
  nc_etx_register_builtin_list(l);
  l->diag_texts = 1;
  /* 3. */
  g_tqb.log1[0] = g_tqb.log2[0] = 0;
  memset(&g_tqb.rec, 0, sizeof g_tqb.rec);
  /* 4. */
  make_trace_object(l);
  /* 5. */
  const char* missing = !l->zr_funct.pSiosClockGetTime ? "TQB Motion: siosClockGetTime()"
                        : !l->zr_funct.pDT_TO_DTStructure ? "TQB Motion: DT_TO_DTStructure()"
                                                          : NULL;
  if (missing) {
    g_tqb.init_err = TQB_ERR_ZR_FUNCTION;
    snprintf(g_tqb.log1, sizeof g_tqb.log1, "%s", missing);
    snprintf(g_tqb.log2, sizeof g_tqb.log2, "TQB Motion: ZR function missing");
  }
}

/* ---- network trace ---- */

static void net_trace(uint32_t ident, uint32_t action, uint16_t event, const ErrorRecord* err) {
  MC_NC_LIST* l = g_tqb.list;
  NC_MOD* mod = l->first_module;
  uint16_t kind = NC_TRC_KIND_GLOBAL, type = 0, index = 0;
  const TQB_AXIS_ENTRY* entry = tqb_axis_entry(ident);
  if (entry) {
    const NC_DEPL_REC* d = entry->depl;
    const NC_OBJ_ELE* e = d ? (const NC_OBJ_ELE*)d->p_nc_obj_ele : NULL;
    if (e && e >= l->first_element && e < l->multi_trace_ele) {
      mod = e->module;
      kind = NC_TRC_KIND_OBJECT;
      type = e->obj_type;
      index = e->index;
    }
  }
  if (!mod) return;
  uint8_t data[6] = {0, 0, 0, 0, 0, 0};
  nc_put32(data, 0, action);
  if (err) nc_put16(data, 4, err->Number);
  write_info_net_trace_pardat6B(mod, kind, type, index, event, data);
  if (!err) return;
  nc_put16(data, 0, err->Number);
  nc_put32(data, 2, err->Info);
  write_info_net_trace_pardat6B(mod, kind, type, index, TQB_EV_ERROR, data);
}

/* ---- the failure answer ---- */

typedef struct FAIL_CTX {
  const ErrorRecord* rec;
  char (*texts)[TQB_TEXT_SIZE];
  const char* time;
} FAIL_CTX;

static void compose_failure(TQB_W* w, const void* p) {
  const FAIL_CTX* c = p;
  tqb_w_printf(w, "<TQB_Motion_ErrorList Name=\"\"> ");
  tqb_error_record(w, c->rec, c->texts, "", c->time);
  tqb_w_printf(w, " </TQB_Motion_ErrorList>");
}

/* The error list of a failed request, in the pages' static error-list buffer. A request
 * that the diagnostics task carried out (with_time) names its action in an empty
 * Text_Info and carries the error's time; the entry's answer for a failed set-up leaves
 * both empty. */
static void answer_failure(uint32_t action, TQB_REQUEST* req, const ErrorRecord* rec, int with_time) {
  char texts[3][TQB_TEXT_SIZE];
  tqb_error_texts(g_tqb.list, rec, texts);
  if (with_time && !texts[2][0]) snprintf(texts[2], TQB_TEXT_SIZE, "actionID: 0x%08lX", (unsigned long)action);
  char time[40] = "";
  if (with_time && g_tqb.list->zr_funct.pSiosClockGetTime) {
    uint32_t t[2] = {0, 0};
    g_tqb.list->zr_funct.pSiosClockGetTime(&t[0], &t[1]);
    tqb_time_text(g_tqb.list, t, time);
  }
  const FAIL_CTX c = {rec, texts, time};
  TQB_W w = {g_tqb.error_list, sizeof g_tqb.error_list, 0};
  compose_failure(&w, &c);
  req->errors = g_tqb.error_list;
  req->errors_len = (uint32_t)strlen(g_tqb.error_list);
  req->status = -1;
}

/* ---- the entry ---- */

unsigned short tqb_motion_frame(uint32_t ident, uint32_t action, TQB_REQUEST* req) {
  MC_NC_LIST* l = g_tqb.list;
  /* 1. */
  if (!l || !req) return TQB_NOT_PREPARED;
  /* 2. */
  if (!g_tqb.init_err) {
    if (!l->diag_task.ident) {
      if (!l->diag_installer) return TQB_NO_INSTALLER;
      ((unsigned (*)(void))l->diag_installer)();
    }
    if (!g_tqb.init_err) return ((unsigned short (*)(uint32_t, uint32_t, TQB_REQUEST*))l->diag_sender)(ident, action, req);
  }
  /* 3. */
  if (!g_tqb.init_logged) {
    g_tqb.init_logged = 1;
    if (g_tqb.log1[0]) ER_write_string(NC_LOG_ERR, 0, 1, g_tqb.log1);
    if (g_tqb.log2[0]) ER_write_string(NC_LOG_ERR, 0, 1, g_tqb.log2);
  }
  ErrorRecord rec = l->err_template;
  rec.ParID = 0;
  rec.Number = g_tqb.init_err;
  req->answer = NULL;
  req->answer_len = 0;
  req->errors = NULL;
  req->errors_len = 0;
  net_trace(0, action, TQB_EV_FAILED, &rec);
  answer_failure(action, req, &rec, 0);
  return 0;
}

/* ---- the task and its queue ---- */

static unsigned install_failed(uint16_t number, const char* call, RTK_STATUS st, const char* text) {
  g_tqb.init_err = number;
  snprintf(g_tqb.log1, sizeof g_tqb.log1, "Error of %s(): %lu", call, (unsigned long)st);
  snprintf(g_tqb.log2, sizeof g_tqb.log2, "%s", text);
  return 1;
}

unsigned TqbMotionIdleTaskInstall(void) {
  MC_NC_LIST* l = g_tqb.list;
  if (!l) return 1;
  /* 1. */
  snprintf(l->diag_task.name, sizeof l->diag_task.name, "Orv10TqbTask");
  /* 2. */
  RTK_HANDLE h = 0;
  if (RtkGetIdent(l->diag_task.name, &h) == RTK_OK && h) {
    const RTK_STATUS st = RtkDeleteTask(h);
    if (st != RTK_OK) return install_failed(TQB_ERR_TASK_DELETE, "RtkDeleteTask", st, "Error deleting TQB Motion Task");
  }
  l->diag_task.ident = 0;
  /* 3. */
  h = 0;
  if (RtkGetIdent("Orv10TqbFifo", &h) == RTK_OK && h) {
    const RTK_STATUS st = RtkDeleteFifo(h);
    if (st != RTK_OK) return install_failed(TQB_ERR_FIFO_DELETE, "RtkDeleteFifo", st, "Error deleting TQB Motion Fifo");
  }
  l->diag_fifo = 0;
  /* 4. */
  RTK_HANDLE fifo = 0;
  RTK_STATUS st = RtkCreateFifo("Orv10TqbFifo", 20u * 16u, &fifo);
  if (st != RTK_OK) return install_failed(TQB_ERR_FIFO_CREATE, "RtkCreateFifo", st, "Error creating TQB Motion Fifo");
  l->diag_fifo = fifo;
  /* 5. */
  RTK_HANDLE task = 0;
  st = RtkCreateTask(l->diag_task.name, 9, 4096, &TqbMotionIdleTask, l, &task);
  if (st != RTK_OK) return install_failed(TQB_ERR_TASK_CREATE, "RtkCreateTask", st, "Error creating TQB Motion Task");
  l->diag_task.ident = task;
  return 0;
}

unsigned short TqbMotionAction_SendMsg(uint32_t ident, uint32_t action, TQB_REQUEST* req) {
  MC_NC_LIST* l = g_tqb.list;
  req->status = 1;
  req->answer = NULL;
  req->answer_len = 0;
  req->errors = NULL;
  req->errors_len = 0;
  if (l->ctrl_bits & TQB_CTRL_TRACE) net_trace(ident, action, TQB_EV_QUEUED, NULL);
  const uint32_t msg[4] = {TQB_MSG_CODE, ident, action, (uint32_t)(uintptr_t)req};
  const RTK_STATUS st = RtkWriteFifo(l->diag_fifo, msg, sizeof msg);
  if (st == RTK_OK) return 0;
  ErrorRecord rec = l->err_template;
  rec.Number = TQB_ERR_FIFO_WRITE;
  net_trace(ident, action, TQB_EV_FAILED, &rec);
  req->status = 0;
  return (unsigned short)(st & 0xFFFFu);
}

void TqbMotionIdleTask(void* list) {
  MC_NC_LIST* l = list;
  for (;;) {
    uint32_t msg[4];
    UDINT got = 0;
    if (RtkReadFifo(l->diag_fifo, msg, sizeof msg, RTK_WAIT_FOREVER, &got) != RTK_OK) continue;
    if (got != sizeof msg || msg[0] != TQB_MSG_CODE) continue;
    TqbMotionAction_Execute(msg[1], msg[2], (TQB_REQUEST*)(uintptr_t)msg[3]);
  }
}

typedef unsigned (*TQB_HANDLER)(uint32_t ident, uint32_t action, TQB_REQUEST* req);

static TQB_HANDLER handler_of(uint32_t id) {
  switch (id) {
    case 1: return &tqb_define_exit;
    case 2:
    case 11: return &tqb_obj_list;
    case 3: return &tqb_axis_info;
    case 4: return &tqb_error_info;
    case 5: return &tqb_save_net_trace;
    case 6: return &tqb_create_trace_cfg;
    case 7: return &tqb_load_trace_cfg;
    case 8: return &tqb_start_trace;
    case 9: return &tqb_stop_trace;
    case 10: return &tqb_trace_info;
    case 12: return &tqb_basic_info;
    default: return NULL;
  }
}

void TqbMotionAction_Execute(uint32_t ident, uint32_t action, TQB_REQUEST* req) {
  MC_NC_LIST* l = g_tqb.list;
  if (!l || !req) return;
  /* 1. */
  for (unsigned k = 0; k < 3; ++k) g_tqb.texts[k][0] = 0;
  g_tqb.page_err = l->err_template;
  /* 2. */
  const TQB_HANDLER h = handler_of(action & ~TQB_RELEASE);
  if (!h) tqb_fail(&g_tqb.page_err, TQB_ERR_ACTION, 0);
  else if (h(ident, action, req) == 0) g_tqb.page_err.Number = 0;
  /* 3. */
  if (!g_tqb.page_err.Number) {
    if (l->ctrl_bits & TQB_CTRL_TRACE) net_trace(ident, action, TQB_EV_DONE, NULL);
    req->status = 0;
    return;
  }
  /* 4. */
  net_trace(ident, action, TQB_EV_FAILED, &g_tqb.page_err);
  answer_failure(action, req, &g_tqb.page_err, 1);
}

void tqb_free_all(void) {
  TQB_NC_LIST* r = &g_tqb.rec;
  ErrorRecord ignored = {0, 0, 0};
  for (int32_t k = 0; r->table && k < r->axes; ++k) {
    tqb_free_text(&r->table[k].info, &ignored);
    tqb_free_text(&r->table[k].errors, &ignored);
  }
  TQB_TXT_REF* refs[5] = {&r->obj_list, &r->info_all, &r->errors_all, &r->trace_info, &r->basic_info};
  for (unsigned k = 0; k < 5; ++k) tqb_free_text(refs[k], &ignored);
  if (r->table) SM_free(r->table);
  r->table = NULL;
  r->table_size = 0;
  r->axes = 0;
}

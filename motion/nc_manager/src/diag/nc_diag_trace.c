/* The pages' actions without an axis: the exit function (1), the network-trace save (5),
 * the trace configuration made from .mtc text (6) and loaded from its data module (7),
 * the start (8) and stop (9) of the diagnostics trace object and its status and errors
 * (10), with the parsing of the input XML that actions 1, 6 and 7 share.
 *
 * Addresses come in as text from the diagnostics tool. An exit function is stored only
 * when the platform knows it as a registered diagnostics exit function, and a data range
 * is read only when it lies inside a data module's section or a block of system memory,
 * so that the input chooses neither code nor memory. */
#include "diag/nc_diag_int.h"
#include "cmd/nc_action.h"
#include "data/nc_datmod.h"
#include "data/nc_idle_services.h"
#include "nc_util.h"
#include "trace/nc_mtc.h"
#include "trace/nc_mutrc.h"
#include "zr/module.h"
#include "zr/sm.h"
#include "zr/symbols.h"
#include <stdio.h>
#include <string.h>

/* Carries out the requests that concern the whole NC rather than one axis. Each handler returns 0,
   or 1 with the page's ErrorRecord filled. A trace configuration passes through three requests:
   action 6 turns .mtc text into a data module, action 7 parses that module into the trace object's
   data and notes its name, and action 8 starts only when a name is noted. Actions 6 and 10 both
   compose in the shared work area, so neither may rely on what it held before. */
#define ATTR_SIZE 80u

/* ---- the input ---- */

static unsigned open_input(const TQB_REQUEST* req, const char* root, NC_XML_STATE* st, ErrorRecord* err) {
  if (!req->input) return tqb_fail(err, TQB_ERR_INPUT_ADR, 0);
  if (!req->input_len) return tqb_fail(err, TQB_ERR_INPUT_LEN, 0);
  if (!nc_xmlMemOpen(req->input, req->input_len, st, NC_XML_STATE_SIZE)) return tqb_fail(err, TQB_ERR_XML_OPEN, 0);
  char name[ATTR_SIZE];
  if (nc_xmlElOpenNext_GetName(st, name, sizeof name) != 0) return tqb_fail(err, TQB_ERR_NO_ELEMENT, 0);
  return strcmp(name, root) ? tqb_fail(err, TQB_ERR_FIRST_ELEMENT, 0) : 0u;
}

/* The next attribute of the root: 1 with name and value, 0 when there is none. */
static int next_attr(NC_XML_STATE* st, char name[ATTR_SIZE], char value[ATTR_SIZE]) {
  uint32_t len = 0;
  const char* pos = NULL;
  return nc_xmlAttrNext_GetData(st, name, ATTR_SIZE, value, ATTR_SIZE, &len, &pos) == 0;
}

static unsigned refuse_ident(uint32_t ident, ErrorRecord* err) {
  return ident ? tqb_fail(err, TQB_ERR_IDENT_NOT_0, 0) : 0u;
}

/* A trace configuration module's name: given (32750) and at most 10 characters (32749). */
static unsigned refuse_module_name(const char* kvmod, ErrorRecord* err) {
  if (!kvmod[0]) return tqb_fail(err, TQB_ERR_NAME_MISSING, 0);
  return strlen(kvmod) > TQB_KVMOD_MAX ? tqb_fail(err, TQB_ERR_NAME_LONG, 0) : 0u;
}

/* ---- action 1 ---- */

unsigned tqb_define_exit(uint32_t ident, uint32_t action, TQB_REQUEST* req) {
  TQB_STATE* s = tqb_state();
  ErrorRecord* err = &s->page_err;
  /* A release has no block to free here and ends without doing anything. err->Number tells it from
     a refused ident, so it must be 0 on entry. */
  if (refuse_ident(ident, err) || (action & TQB_RELEASE)) return err->Number ? 1u : 0u;
  NC_XML_STATE st;
  if (open_input(req, "TQB_Motion_DefineExitFunction", &st, err)) return 1;
  MC_NC_LIST* l = s->list;
  /* The previous exit function is dropped before the new one is checked, so a request refused
     further down leaves none set. Input that cannot be opened leaves the old one as it was. */
  l->diag_close_fn = NULL;
  l->diag_close_arg = 0;
  unsigned long fn = 0, arg = 0;
  char name[ATTR_SIZE], value[ATTR_SIZE];
  while (next_attr(&st, name, value)) {
    if (!strcmp(name, "PtrFunction")) fn = nc_text_to_ulong(value);
    else if (!strcmp(name, "PtrFunctionPar")) arg = nc_text_to_ulong(value);
  }
  /* unsigned long may be wider than an address, so a larger value is refused before the cast could
     cut it down to some other function's address. A result of 0 means registered. */
  if (!fn || fn > 0xFFFFFFFFul || sysSymIsDiagExit((UDINT)fn) != 0) return tqb_fail(err, TQB_ERR_EXIT_FN, 0);
  if (!arg) return tqb_fail(err, TQB_ERR_EXIT_ARG, 0);
  /* Function and argument are stored together, after both have passed. */
  l->diag_close_fn = (void*)(uintptr_t)fn;
  l->diag_close_arg = (uint32_t)arg;
  return 0;
}

/* ---- action 5 ---- */

unsigned tqb_save_net_trace(uint32_t ident, uint32_t action, TQB_REQUEST* req) {
  (void)req;
  TQB_STATE* s = tqb_state();
  ErrorRecord* err = &s->page_err;
  if (refuse_ident(ident, err) || (action & TQB_RELEASE)) return err->Number ? 1u : 0u;
  MC_NC_LIST* l = s->list;
  const ncNET_GLOBAL* g = l->net_global;
  if (!g) return tqb_fail(err, NC_ERR_TRACE_TARGET, 0);
  uint8_t ng[NC_NET_GLOBAL_SIZE];
  /* The save works on a local copy, so the live network record keeps its own save fields. The
     fields from the save ident through the save's ErrorRecord are cleared, so that nothing from an
     earlier save is carried over. */
  memcpy(ng, g, sizeof ng);
  memset(ng + NG_SAVE_IDENT, 0, NG_SAVE_ERR_REC + sizeof(ErrorRecord) - NG_SAVE_IDENT);
  char name[32];
  /* Day, hour, minute and second, then the page's key: "_h", since a packed module name
   * holds only letters, digits and '_' (a "$" would make every save fail). */
  nc_KvModDefaultNameDateTimeKey(name, "_h");
  memcpy(ng + NG_SAVE_NAME, name, nc_strnlen(name, 31));
  return rzt_cmd_save_network_trace(l, g->element->module, g->element, ng, err) ? 1u : 0u;
}

/* ---- action 6 ---- */

static int range_handed_out(unsigned long adr, unsigned long len) {
  if (adr > 0xFFFFFFFFul || len > 0xFFFFFFFFul) return 0;
  return SM_range_check((UDINT)adr, (UDINT)len) == 0 || MEM_range_in_section((UDINT)adr, (UDINT)len) == 0;
}

unsigned tqb_create_trace_cfg(uint32_t ident, uint32_t action, TQB_REQUEST* req) {
  TQB_STATE* s = tqb_state();
  ErrorRecord* err = &s->page_err;
  if (refuse_ident(ident, err) || (action & TQB_RELEASE)) return err->Number ? 1u : 0u;
  NC_XML_STATE st;
  if (open_input(req, "TQB_Motion_CreateParTraceConfig", &st, err)) return 1;
  char file[ATTR_SIZE] = "", kvmod[ATTR_SIZE] = "", name[ATTR_SIZE], value[ATTR_SIZE];
  unsigned long len = 0, adr = 0;
  /* Attributes may come in any order and unknown ones are passed over; when one is repeated, the
     last counts. */
  while (next_attr(&st, name, value)) {
    if (!strcmp(name, "FileName")) memcpy(file, value, sizeof file);
    else if (!strcmp(name, "KvModName")) memcpy(kvmod, value, sizeof kvmod);
    else if (!strcmp(name, "DataLen")) len = nc_text_to_ulong(value);
    else if (!strcmp(name, "DataAddress")) adr = nc_text_to_ulong(value);
  }
  if (!file[0]) return tqb_fail(err, TQB_ERR_FILE_MISSING, 0);
  if (refuse_module_name(kvmod, err)) return 1;
  if (!len) return tqb_fail(err, TQB_ERR_DATA_LEN, 0);
  /* The range must be accepted before the parser below reads the first byte of the text. */
  if (!adr || !range_handed_out(adr, len)) return tqb_fail(err, TQB_ERR_DATA_ADDRESS, 0);
  const char* text = (const char*)(uintptr_t)adr;
  NC_XML_STATE mtc;
  if (init_xml_mtc(text, (uint32_t)len, &mtc, err)) return 1;
  /* The new element goes in behind the line end at the reader's current element, so without a line
     end there is no place for it. */
  const char* at = nc_xmlElAct_PtrAfterLineEnd(&mtc);
  if (!at) return tqb_fail(err, TQB_ERR_NO_LINE_END, 0);
  /* Large enough for the longest name: 28 fixed characters, 79 of the name and the NUL make 108 of
     112 bytes. */
  char element[ATTR_SIZE + 32];
  const int n = snprintf(element, sizeof element, " <FileDescription Name=\"%s\" />", file);
  const uint32_t head = (uint32_t)(at - text), total = (uint32_t)len + (uint32_t)n;
  if (n < 0 || total > TQB_WORK_SIZE) return tqb_fail(err, TQB_ERR_DATA_LEN, total);
  /* Splices the element into the text. With 1000 bytes of text, a head of 40 and an element of 33,
     the element stands at 40, the other 960 bytes follow at 73, and total is 1033. */
  memcpy(s->work, text, head);
  memcpy(s->work + head, element, (size_t)n);
  memcpy(s->work + head + (uint32_t)n, at, (uint32_t)len - head);
  uint8_t dos[64];
  memset(dos, 0, sizeof dos);
  memcpy(dos + NC_DOSR_NAME, kvmod, strlen(kvmod));
  nc_put16(dos, NC_DOSR_TYPE, TQB_MODTYP_TRACE_CFG);
  nc_put16(dos, NC_DOSR_TYPEWORD, 0);
  nc_put16(dos, NC_DOSR_VERSION, 4096);
  nc_put32(dos, NC_DOSR_LENGTH, total);
  /* The record carries the address of the work area, not the text, so the area must stay unchanged
     until the module has been created. */
  nc_put32(dos, NC_DOSR_DATA, (uint32_t)(uintptr_t)s->work);
  return rzt_cmd_create_datmo(s->list, dos, err) ? 1u : 0u;
}

/* ---- action 7 ---- */

unsigned tqb_load_trace_cfg(uint32_t ident, uint32_t action, TQB_REQUEST* req) {
  TQB_STATE* s = tqb_state();
  ErrorRecord* err = &s->page_err;
  if (refuse_ident(ident, err) || (action & TQB_RELEASE)) return err->Number ? 1u : 0u;
  NC_XML_STATE st;
  if (open_input(req, "TQB_Motion_LoadParTraceConfig", &st, err)) return 1;
  char kvmod[ATTR_SIZE] = "", name[ATTR_SIZE], value[ATTR_SIZE];
  while (next_attr(&st, name, value))
    if (!strcmp(name, "KvModName")) memcpy(kvmod, value, sizeof kvmod);
  if (refuse_module_name(kvmod, err)) return 1;
  MUTRC_DATA* d = (MUTRC_DATA*)(void*)s->rec.trace_data;
  /* The configuration lies in the trace object's own data, so it is not replaced while the status
     there is above 1. */
  if (d->cfg.status > 1u) return tqb_fail(err, TQB_ERR_TRACE_BY_TQB, 0);
  uint32_t mod = 0, adr = 0, len = 0;
  if (nc_get_datobj_data(s->list, err, kvmod, MUTRC_KIND_DATMOD, NULL, NULL, TQB_MODTYP_TRACE_CFG, &mod, NULL, &adr, &len))
    return 1;
  /* Parsed into a local copy first: when the text is faulty, the loaded configuration and its name
     both stay as they were. */
  MUTRC_CONFIG cfg;
  memset(&cfg, 0, sizeof cfg);
  if (read_xml_mtc_mutrc(s->list, (const char*)(uintptr_t)adr, len, &cfg, err)) return 1;
  d->cfg = cfg;
  memset(s->rec.cfg_name, 0, sizeof s->rec.cfg_name);
  /* The name has at most 10 characters, so the cleared 12-byte field keeps its NUL. */
  memcpy(s->rec.cfg_name, kvmod, strlen(kvmod));
  return 0;
}

/* ---- actions 8, 9 and the trace status ---- */

static uint8_t own_number(void) { return (uint8_t)(tqb_state()->rec.trace_ele.own_index + 1u); }

unsigned tqb_trace_status(void) {
  const MC_NC_LIST* l = tqb_state()->list;
  if (!l->active_trace) return 0;
  /* Tested before the owner, so a requested stop shows as 3 whoever started the trace. */
  if (l->trace_stop_request) return 3;
  return l->active_trace == own_number() ? 1u : 2u;
}

unsigned tqb_start_trace(uint32_t ident, uint32_t action, TQB_REQUEST* req) {
  (void)req;
  TQB_STATE* s = tqb_state();
  ErrorRecord* err = &s->page_err;
  if (refuse_ident(ident, err) || (action & TQB_RELEASE)) return err->Number ? 1u : 0u;
  if (!s->rec.cfg_name[0]) return tqb_fail(err, TQB_ERR_NO_TRACE_CFG, 0);
  /* Read once, so that the test and the choice of error number use the same value. */
  const uint8_t active = s->list->active_trace;
  if (active) return tqb_fail(err, active == own_number() ? TQB_ERR_TRACE_BY_TQB : TQB_ERR_TRACE_BY_APP, 0);
  nc_put16(s->rec.trace_data, 1000, 0xFFFFu);
  return TqbMotion_ncaction_hw(&s->rec.trace_ele, 304, 601) ? tqb_fail(err, TQB_ERR_NCACTION, 0) : 0u;
}

unsigned tqb_stop_trace(uint32_t ident, uint32_t action, TQB_REQUEST* req) {
  (void)req;
  TQB_STATE* s = tqb_state();
  ErrorRecord* err = &s->page_err;
  if (refuse_ident(ident, err) || (action & TQB_RELEASE)) return err->Number ? 1u : 0u;
  /* Goes to the diagnostics object's own element. The trace state is not looked at first; the
     action's result alone decides. */
  return TqbMotion_ncaction_hw(&s->rec.trace_ele, 304, 261) ? tqb_fail(err, TQB_ERR_NCACTION, 0) : 0u;
}

/* ---- action 10 ---- */

unsigned tqb_trace_info(uint32_t ident, uint32_t action, TQB_REQUEST* req) {
  TQB_STATE* s = tqb_state();
  ErrorRecord* err = &s->page_err;
  if (refuse_ident(ident, err)) return 1;
  if (action & TQB_RELEASE) return tqb_free_text(&s->rec.trace_info, err);
  NC_OBJ_ELE* e = &s->rec.trace_ele;
  NC_ERR_DISPLAY* d = e->err_display;
  const char* name = s->rec.cfg_name[0] ? s->rec.cfg_name : "-";
  const unsigned status = tqb_trace_status();
  /* Composed once, straight into the work area, instead of through tqb_make_text: acknowledging
     changes the source, so a second pass would find other errors. Errors reported and acknowledged
     here do not come again with the next request. */
  TQB_W w = {s->work, TQB_WORK_SIZE, 0};
  if (!d || !d->current.Number) {
    tqb_w_printf(&w, "<TQB_Motion_ParTraceInfo KvModName=\"%s\" TraceStatus=\"%u\" TraceError=\"%u\">", name, status, 0u);
  } else {
    tqb_w_printf(&w, "<TQB_Motion_ParTraceInfo KvModName=\"%s\" TraceStatus=\"%u\" TraceError=\"%u\">", name, status, 1u);
    /* Every acknowledgement makes the FIFO's next error current; a FIFO holds 20. */
    for (unsigned k = 0; d->current.Number && k <= NC_ERR_FIFO_ENTRIES; ++k) {
      /* Copied because the acknowledgement below puts the next error in its place. */
      const ErrorRecord cur = d->current;
      tqb_error_texts(s->list, &cur, s->texts);
      tqb_error_record(&w, &cur, s->texts, "", "");
      /* A refused acknowledgement leaves the same error current, so going on would only repeat it. */
      if (TqbMotion_ncaction_hw(e, 1, 257) != 0) break;
    }
  }
  tqb_w_printf(&w, "</TQB_Motion_ParTraceInfo>");
  for (unsigned k = 0; k < 3; ++k) s->texts[k][0] = 0;
  /* Checked before the old block is freed, so a text that is too long leaves the previous answer
     in place. */
  if (tqb_w_overflow(&w)) return tqb_fail(err, TQB_ERR_ALLOC, w.len);
  if (tqb_free_text(&s->rec.trace_info, err)) return 1;
  const uint32_t size = (w.len / 4u + 1u) * 4u;
  char* block = SM_malloc(1, size);
  if (!block) return tqb_fail(err, TQB_ERR_ALLOC, size);
  memset(block, 0, size);
  /* Copies the text without its NUL, which the zeroed block supplies: 9 characters go into 12
     bytes. */
  memcpy(block, s->work, w.len);
  s->rec.trace_info.adr = block;
  s->rec.trace_info.size = size;
  req->answer = block;
  req->answer_len = w.len;
  return 0;
}

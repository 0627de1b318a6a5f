/* The pages over the axes: the NC object list with the axis table it builds (actions 2
 * and 11), the AxisInfo (3) and ErrorList (4) of one axis or of all, and the basic
 * information (12). */
#include "diag/nc_diag_int.h"
#include "cmd/nc_action.h"
#include "nc_util.h"
#include "zr/sm.h"
#include <string.h>

/* Answers the tool's requests about axes from a table in the shared state record. Action 2
   rebuilds that table from the deployment records that pass is_axis, and the address of an entry
   goes out as the axis's Ident, which the later pages check and turn back into the entry. Those
   pages are refused until a table with at least one axis exists. A release, a new answer or, for
   the texts of one axis, a new table frees an answer's block. */
static int is_axis(const NC_DEPL_REC* d) { return (d->obj_type == 1 || d->obj_type == 4) && d->depl_subtype == 128; }

static unsigned refuse_ident(uint32_t ident, ErrorRecord* err) {
  return ident ? tqb_fail(err, TQB_ERR_IDENT_NOT_0, 0) : 0u;
}

/* ---- the axis table ---- */

static unsigned rebuild_table(MC_NC_LIST* l, ErrorRecord* err) {
  TQB_NC_LIST* r = &tqb_state()->rec;
  /* The texts hang on the entries, so they are freed before the table itself. When a free is
     refused the old table stays, and the next rebuild skips the texts already given back because
     their size is 0. */
  for (int32_t k = 0; r->table && k < r->axes; ++k) {
    if (tqb_free_text(&r->table[k].info, err) || tqb_free_text(&r->table[k].errors, err)) return 1;
  }
  if (r->table && SM_free(r->table)) return tqb_fail(err, TQB_ERR_FREE, 0);
  r->table = NULL;
  r->table_size = 0;
  r->axes = 0;
  const uint32_t n = l->depl_count > 0 ? (uint32_t)l->depl_count : 0u;
  if (!n) return 0;
  /* Sized for every deployment record, since the axes are counted only while the table is filled:
     5 records with 3 axes take 100 bytes, and axes ends at 3. */
  TQB_AXIS_ENTRY* t = SM_malloc(1, n * sizeof *t);
  if (!t) return tqb_fail(err, TQB_ERR_ALLOC, n * (uint32_t)sizeof *t);
  memset(t, 0, n * sizeof *t);
  r->table = t;
  r->table_size = n * (uint32_t)sizeof *t;
  NC_DEPL_REC* d = l->depl;
  for (uint32_t k = 0; k < n; ++k)
    if (is_axis(&d[k])) t[r->axes++].depl = &d[k];
  return 0;
}

/* Checks an ident before it is used as a pointer: not below the table, on an entry boundary and
   below the axis count. With the table at 0x1000 and 3 axes, 0x1014 gives entry 1, 0x1010 fails
   the remainder test and 0x103C is index 3, one too far. */
TQB_AXIS_ENTRY* tqb_axis_entry(uint32_t ident) {
  TQB_NC_LIST* r = &tqb_state()->rec;
  if (!r->table) return NULL;
  const uintptr_t a = ident, b = (uintptr_t)r->table;
  if (a < b || (a - b) % sizeof(TQB_AXIS_ENTRY) || (a - b) / sizeof(TQB_AXIS_ENTRY) >= (uintptr_t)r->axes) return NULL;
  return &r->table[(a - b) / sizeof(TQB_AXIS_ENTRY)];
}

static const char* drive_name(const NC_DEPL_REC* d, char out[20]) {
  const NC_OBJ_ELE* e = d->p_nc_obj_ele;
  const NC_MOD* m = e ? e->module : NULL;
  if (!m) return "-";
  if (m->node_kind == 2) return "ORVANT Simulation";
  if (m->node_kind == 1) return "ORVANT HXR";
  const char* hw = (const char*)m + 220;
  /* At most 19 characters, so that the NUL still fits into out. The result may point into out and
     then lives no longer than the caller's buffer. */
  const size_t n = nc_strnlen(hw, 19);
  memcpy(out, hw, n);
  out[n] = 0;
  return n ? out : "-";
}

/* A value without a known text still shows as a number: interface type 3 becomes "(UINT)3". */
static void typed(TQB_W* w, unsigned v, const char* text) {
  if (text) tqb_w_printf(w, "%s", text);
  else tqb_w_printf(w, "(UINT)%u", v);
}

static void compose_nc_object(TQB_W* w, const TQB_AXIS_ENTRY* e) {
  const NC_DEPL_REC* d = e->depl;
  char name[TQB_NAME_MAX + 1], ifname[TQB_NAME_MAX + 1], drive[20];
  tqb_copy_ref(name, d->name, TQB_NAME_MAX);
  tqb_copy_ref(ifname, d->if_name, TQB_NAME_MAX);
  const unsigned it = (uint16_t)d->if_type, ot = d->obj_type, st = d->depl_subtype;
  tqb_w_printf(w, "<NcObject Name=\"%s\" InterfaceName=\"%s\" InterfaceType=\"", name, ifname);
  typed(w, it, it == 0 ? "CAN" : it == 1 ? "POWERLINK" : it == 129 ? "HXR" : NULL);
  tqb_w_printf(w, "\" Type=\"");
  typed(w, ot, ot == 1 ? "ncAXIS" : ot == 2 ? "ncCNCSYS" : ot == 3 ? "ncMODULE" : ot == 4 ? "ncV_AXIS" : NULL);
  tqb_w_printf(w, "\" NodeNumber=\"%u\" Channel=\"%u\" NcSwId=\"", (unsigned)d->node_nr, (unsigned)d->channel + 1u);
  typed(w, st, st == 128 ? "ORV10" : st == 144 ? "BOLUD0" : NULL);
  tqb_w_printf(w, "\" Ident=\"0x%08lX\" HwNameDrive=\"%s\" />", (unsigned long)(uintptr_t)e, drive_name(d, drive));
}

/* Runs twice for one answer, first to count and then to write, so it must not change what it
   reads. */
static void compose_obj_list(TQB_W* w, const void* p) {
  const MC_NC_LIST* l = p;
  const TQB_NC_LIST* r = &tqb_state()->rec;
  char version[16];
  nc_version_to_string(l->version, version);
  tqb_w_printf(w, "<TQB_Motion_NcObjList NcSwId=\"ORV10\" NcSwVersionString=\"%s\" NcObjNum=\"%ld\" NcObjErrorListLen=\"%u\">",
               version, (long)r->axes, (unsigned)NC_ERR_FIFO_ENTRIES);
  for (int32_t k = 0; k < r->axes; ++k) compose_nc_object(w, &r->table[k]);
  tqb_w_printf(w, "</TQB_Motion_NcObjList>");
}

static void answer(TQB_REQUEST* req, const TQB_TXT_REF* ref) {
  /* The tool gets the block itself, not a copy, so the text is gone once this reference is freed
     or filled anew. */
  req->answer = ref->adr;
  req->answer_len = ref->adr ? (uint32_t)strlen(ref->adr) : 0u;
}

unsigned tqb_obj_list(uint32_t ident, uint32_t action, TQB_REQUEST* req) {
  TQB_STATE* s = tqb_state();
  ErrorRecord* err = &s->page_err;
  if (refuse_ident(ident, err)) return 1;
  if (action & TQB_RELEASE) return tqb_free_text(&s->rec.obj_list, err);
  /* Only action 2 reads the deployment records again. It frees the old table, so idents from an
     earlier list must be replaced by those of the new one; other actions describe the table as it
     stands. */
  if ((action & ~TQB_RELEASE) == 2) {
    if (rebuild_table(s->list, err)) return 1;
  } else if (!s->rec.table || s->rec.axes < 1) {
    return tqb_fail(err, TQB_ERR_NO_OBJ_LIST, 0);
  }
  if (tqb_make_text(&s->rec.obj_list, &compose_obj_list, s->list, 0, err)) return 1;
  answer(req, &s->rec.obj_list);
  return 0;
}

/* ---- AxisInfo and ErrorList ---- */

static void compose_axis_info(TQB_W* w, const void* p) {
  const TQB_AXIS_ENTRY* e = p;
  const NC_OBJ_ELE* ele = ((const NC_DEPL_REC*)e->depl)->p_nc_obj_ele;
  const uint8_t* a = ele ? ele->data : NULL;
  /* An axis without data gives an empty text: the answer is then a valid pointer with length 0. */
  if (!a) return;
  char name[48], drive[20];
  /* The 47 bytes may come without a NUL, so one is set behind them. */
  memcpy(name, a + 28, 47);
  name[47] = 0;
  int32_t pos;
  float speed;
  memcpy(&pos, a + 1104, 4);
  memcpy(&speed, a + 1108, 4);
  tqb_w_printf(w,
               "<TQB_Motion_AxisInfo Name=\"%s\" Drive=\"%s\"> <Status HomingOK=\"%u\" ControllerON=\"%u\" "
               "SimulationON=\"%u\" MovementActive=\"%u\" Position=\"%ld\" Speed=\"%.8g\" DigInEnable=\"%u\" "
               "DigInTrigger1=\"%u\" DigInTrigger2=\"%u\" DigInPosHwLimit=\"%u\" DigInNegHwLimit=\"%u\" "
               "DigInRefSwitch=\"%u\" Alarm=\"%u\" /> </TQB_Motion_AxisInfo>",
               name, drive_name(e->depl, drive), a[692], a[442], a[94], nc_get16(a, 648) ? 1u : 0u, (long)pos,
               (double)speed, a[333], a[331], a[332], a[329], a[330], a[328], nc_get16(a, 1122) ? 1u : 0u);
}

/* What one error list is composed from. The FIFO is held by value, so both passes see the same
   entries even when new errors arrive in between. */
typedef struct ERRLIST_CTX {
  const MC_NC_LIST* list;
  const NC_DEPL_REC* depl;
  NC_ERR_FIFO fifo;
  /* Sum of the three display counters; that many of the newest entries are shown as not
     acknowledged. */
  unsigned pending;
} ERRLIST_CTX;

static void compose_error_list(TQB_W* w, const void* p) {
  const ERRLIST_CTX* c = p;
  char name[TQB_NAME_MAX + 1];
  tqb_copy_ref(name, c->depl->name, TQB_NAME_MAX);
  const NC_FIFO_HDR* h = &c->fifo.hdr;
  if (!c->fifo.entry[0].rec.Number) {
    tqb_w_printf(w, "<TQB_Motion_ErrorList Name=\"%s\"> </TQB_Motion_ErrorList>", name);
    return;
  }
  tqb_w_printf(w, "<TQB_Motion_ErrorList Name=\"%s\">", name);
  const unsigned first = NC_FIFO_HDR_SIZE, size = NC_ERR_FIFO_ENTRY_SIZE;
  const unsigned last = first + (NC_ERR_FIFO_ENTRIES - 1u) * size;
  /* The write offset counts in bytes from the start of the FIFO, header included. A value outside
     the entries or between two of them is replaced by the first entry's offset, so the index below
     stays in range. */
  unsigned pos = h->wr >= first && h->wr <= last && (h->wr - first) % size == 0 ? h->wr : first;
  const unsigned start = pos;
  for (unsigned j = 0; j < NC_ERR_FIFO_ENTRIES; ++j) {
    /* Steps back before reading, because the write offset stands behind the newest entry. With the
       offset at slot 3 the order is 2, 1, 0, then the last slot; in a FIFO with three errors that
       slot has Number 0 and ends the list. */
    pos = pos == first ? last : pos - size;
    const NC_ERR_FIFO_ENTRY* e = &c->fifo.entry[(pos - first) / size];
    if (!e->rec.Number) break;
    char t[3][TQB_TEXT_SIZE], time[40];
    /* An entry without any text line is left out, but j still counts it, so the acknowledged flags
       of the older entries stay right. */
    if (tqb_error_texts(c->list, &e->rec, t)) {
      tqb_time_text(c->list, e->time, time);
      tqb_error_record(w, &e->rec, t, j < c->pending ? "0" : "1", time);
    }
    if (pos == start) break;
  }
  tqb_w_printf(w, "</TQB_Motion_ErrorList>");
}

static unsigned make_axis_text(const TQB_AXIS_ENTRY* e, int errors, TQB_TXT_REF* ref, ErrorRecord* err) {
  if (!errors) return tqb_make_text(ref, &compose_axis_info, e, TQB_WORK_SIZE, err);
  TQB_STATE* s = tqb_state();
  ERRLIST_CTX c;
  memset(&c, 0, sizeof c);
  c.list = s->list;
  c.depl = e->depl;
  NC_OBJ_ELE* ele = c.depl->p_nc_obj_ele;
  if (ele) {
    /* The FIFO and its counters are copied under one lock so that they belong together; the slow
       text work follows outside it. */
    nc_cs_enter(s->list->cs_glvar);
    c.fifo = ele->err_fifo;
    const NC_ERR_DISPLAY* d = ele->err_display;
    if (d) c.pending = (unsigned)d->counts[0] + d->counts[1] + d->counts[2];
    nc_cs_leave(s->list->cs_glvar);
  }
  return tqb_make_text(ref, &compose_error_list, &c, TQB_WORK_SIZE, err);
}

/* The all-axes text: the sum of the lengths first, then each axis's text appended. */
static unsigned all_axes(int errors, TQB_TXT_REF* all, ErrorRecord* err) {
  TQB_NC_LIST* r = &tqb_state()->rec;
  uint32_t sum = 0;
  /* Each text is made in a temporary reference and freed at once, so the blocks that single-axis
     answers hold are left alone. */
  for (int32_t k = 0; k < r->axes; ++k) {
    TQB_TXT_REF t = {NULL, 0};
    if (make_axis_text(&r->table[k], errors, &t, err)) return 1;
    sum += (uint32_t)strlen(t.adr);
    if (tqb_free_text(&t, err)) return 1;
  }
  if (tqb_free_text(all, err)) return 1;
  /* Rounds up past the sum so that a NUL remains: 10 characters take 12 bytes, 12 take 16. */
  const uint32_t size = (sum / 4u + 1u) * 4u;
  char* block = SM_malloc(1, size);
  if (!block) return tqb_fail(err, TQB_ERR_ALLOC, size);
  memset(block, 0, size);
  uint32_t len = 0;
  for (int32_t k = 0; k < r->axes; ++k) {
    TQB_TXT_REF t = {NULL, 0};
    if (make_axis_text(&r->table[k], errors, &t, err)) {
      SM_free(block);
      return 1;
    }
    const uint32_t n = (uint32_t)strlen(t.adr);
    /* A text that does not fit is left out whole, so the answer consists of complete elements. len
       never passes sum, so the subtraction cannot wrap. */
    if (n <= sum - len) {  /* a text that grew since the first walk is cut, never overrun */
      memcpy(block + len, t.adr, n);
      len += n;
    }
    tqb_free_text(&t, err);
  }
  all->adr = block;
  all->size = size;
  return 0;
}

static unsigned axis_page(uint32_t ident, uint32_t action, TQB_REQUEST* req, int errors) {
  TQB_STATE* s = tqb_state();
  ErrorRecord* err = &s->page_err;
  if (!s->rec.table || s->rec.axes < 1) return tqb_fail(err, TQB_ERR_NO_OBJ_LIST, 0);
  /* Ident 0 asks for all axes, with a reference of its own for each kind of text. */
  if (!ident) {
    TQB_TXT_REF* all = errors ? &s->rec.errors_all : &s->rec.info_all;
    if (action & TQB_RELEASE) return tqb_free_text(all, err);
    if (all_axes(errors, all, err)) return 1;
    answer(req, all);
    return 0;
  }
  TQB_AXIS_ENTRY* e = tqb_axis_entry(ident);
  if (!e) return tqb_fail(err, TQB_ERR_IDENT, ident);
  const NC_DEPL_REC* d = e->depl;
  /* The table takes in only types 1 and 4, so this catches a record whose type has changed since
     the list was made. */
  if (d->obj_type != 1 && d->obj_type != 4) return tqb_fail(err, TQB_ERR_OBJ_TYPE, d->obj_type);
  TQB_TXT_REF* ref = errors ? &e->errors : &e->info;
  if (action & TQB_RELEASE) return tqb_free_text(ref, err);
  if (make_axis_text(e, errors, ref, err)) return 1;
  answer(req, ref);
  return 0;
}

unsigned tqb_axis_info(uint32_t ident, uint32_t action, TQB_REQUEST* req) { return axis_page(ident, action, req, 0); }
unsigned tqb_error_info(uint32_t ident, uint32_t action, TQB_REQUEST* req) { return axis_page(ident, action, req, 1); }

/* ---- basic information ---- */

static void compose_basic(TQB_W* w, const void* p) {
  (void)p;
  const TQB_NC_LIST* r = &tqb_state()->rec;
  unsigned long in_error = 0;
  for (int32_t k = 0; k < r->axes; ++k) {
    const NC_OBJ_ELE* e = ((const NC_DEPL_REC*)r->table[k].depl)->p_nc_obj_ele;
    /* The same word that AxisInfo shows as Alarm; an axis without an element or data is not
       counted. */
    if (e && e->data && nc_get16(e->data, 1122)) ++in_error;
  }
  tqb_w_printf(w,
               "<TQB_Motion_BasicInfo ParTraceStatus=\"%u\" ParTraceKvModName=\"%s\" AxesConfigured=\"%ld\" "
               "AxesInError=\"%lu\" />",
               tqb_trace_status(), r->cfg_name[0] ? r->cfg_name : "-", (long)r->axes, in_error);
}

unsigned tqb_basic_info(uint32_t ident, uint32_t action, TQB_REQUEST* req) {
  TQB_STATE* s = tqb_state();
  ErrorRecord* err = &s->page_err;
  if (refuse_ident(ident, err)) return 1;
  /* Stands before the release test, so a release without a table is refused too. */
  if (!s->rec.table || s->rec.axes < 1) return tqb_fail(err, TQB_ERR_NO_OBJ_LIST, 0);
  if (action & TQB_RELEASE) return tqb_free_text(&s->rec.basic_info, err);
  if (tqb_make_text(&s->rec.basic_info, &compose_basic, NULL, 0, err)) return 1;
  answer(req, &s->rec.basic_info);
  return 0;
}

/* The command link's table, the link task's search for a request and the idle task's
 * serving of it (see nc_link.h); the axis commands are in nc_link_axis.c, the cyclic
 * task's switch of the data references in nc_link_switch.c. */
#include "orv10/orv_atomic.h"
#include "link/nc_link.h"
#include "cmd/nc_action.h"
#include "nc_cycle_state.h"
#include "nc_idle.h"
#include "zr/sm.h"
#include "zr/task.h"
#include <string.h>

#define TRACE_ROW_LINK_MARK 0x80u   /* row kind bit: a global row of an interface that the tool reads */

NC_LINK_TABLE_HDR* nclink_table(const MC_NC_LIST* list) {
  const NC_LINK_REC* r = &list->nclink;
  if (r->mark[0] != NC_LINK_MARK1 || r->mark[1] != NC_LINK_MARK2) return NULL;
  return (NC_LINK_TABLE_HDR*)(uintptr_t)((uint32_t)r->table[0] | (uint32_t)r->table[1] << 16);
}

NC_LINK_WORK* nclink_work(const MC_NC_LIST* list) { return (NC_LINK_WORK*)list->nclink_work; }

static int listed(const NC_OBJ_ELE* e) { return e->obj_type != NC_OBJ_NET_GLOBAL; }

/* The rows of the interfaces' global identifiers (6000 .. 6761 above the interface's
 * base) are marked for the tool. */
static void mark_trace_rows(MC_NC_LIST* list) {
  NET_TRACE_AREA_HDR* area = list->trace_area;
  if (!area) return;
  NET_TRACE_DESC_ROW* row = (NET_TRACE_DESC_ROW*)(area + 1);
  for (uint16_t i = 0; i < area->rows_short; ++i) {
    const uint32_t id = row[i].id - 1000000u - 10000u * row[i].if_index;
    if (id >= 6000u && id <= 6761u) row[i].kind |= TRACE_ROW_LINK_MARK;
  }
}

static void fill_entry(const MC_NC_LIST* list, NC_OBJ_ELE* e, NC_LINK_ENTRY* t) {
  memset(t, 0, sizeof *t);
  const NC_MOD* m = e->module;
  t->obj_type = e->obj_type;
  t->index = (uint8_t)e->index;
  if (m && m != &list->global_module) {
    t->node = m->node;
    t->if_index = m->if_index;
    t->mod_kind = m->kind;
    if (m->err_number) t->mod_err = NC_LINK_STARTUP_ERROR;
  }
  t->data = (uint32_t)(uintptr_t)e->data;
  const int named = e->obj_type == NC_OBJ_AXIS || e->obj_type == NC_OBJ_V_AXIS || e->obj_type == NC_OBJ_MODULE;
  if (named && e->data) memcpy(t->name, (const uint8_t*)e->data + offsetof(ORV10AXIS_typ, name), sizeof t->name);
  nc_put32(e, LE_ENTRY, (uint32_t)(uintptr_t)t);
}

void nclink_init(MC_NC_LIST* list) {
  NC_LINK_REC* r = &list->nclink;
  if (nclink_table(list) || r->error) return;
  unsigned n = 0;
  for (unsigned i = 0; i < list->element_count; ++i) n += listed(&list->first_element[i]) ? 1u : 0u;
  if (n == 0) {
    r->error = NC_LINK_ERR_NO_OBJECTS;
    return;
  }
  mark_trace_rows(list);
  void* block = NULL;
  const UINT status = SM_malloc_status(1, NC_LINK_ENTRY_SIZE * n + NC_LINK_ALLOC_EXTRA, &block);
  if (status != 0 || !block) {
    r->error = NC_LINK_ERR_NO_MEMORY;
    r->status = (uint16_t)(status ? status : ZR_SM_ERR_NO_MEMORY);
    return;
  }
  memset(block, 0, NC_LINK_ENTRY_SIZE * n + NC_LINK_ALLOC_EXTRA);
  NC_LINK_TABLE_HDR* h = (NC_LINK_TABLE_HDR*)block;
  h->version = list->version;
  if (list->startup_err) h->startup_err = NC_LINK_STARTUP_ERROR;
  h->entries = (uint16_t)n;
  NC_LINK_ENTRY* t = (NC_LINK_ENTRY*)((uint8_t*)block + NC_LINK_HDR_SIZE);
  NC_LINK_WORK* w = (NC_LINK_WORK*)((uint8_t*)block + ((NC_LINK_HDR_SIZE + NC_LINK_ENTRY_SIZE * n + 3u) & ~3u));
  for (unsigned i = 0; i < list->element_count; ++i) {
    NC_OBJ_ELE* e = &list->first_element[i];
    if (!listed(e)) continue;
    fill_entry(list, e, t++);
    if (!w->first) w->first = e;
    w->last = e;
  }
  w->next = w->first;
  list->nclink_work = w;
  const uint32_t adr = (uint32_t)(uintptr_t)block;
  r->table[0] = (uint16_t)adr;
  r->table[1] = (uint16_t)(adr >> 16);
  __atomic_thread_fence(__ATOMIC_RELEASE);  /* the tool and the link task read the table after the markers */
  r->mark[0] = NC_LINK_MARK1;
  r->mark[1] = NC_LINK_MARK2;
}

/* The object's request word that the link tests, or NULL for types the link does not serve. */
static const uint8_t* request_of(const NC_OBJ_ELE* e) {
  const uint8_t* d = (const uint8_t*)e->data;
  if (!d) return NULL;
  switch (e->obj_type) {
    case NC_OBJ_AXIS:
    case NC_OBJ_V_AXIS: return d + LX_COMMAND;
    case NC_OBJ_MODULE: return d + LM_MODULE_OBJECT;
    case NC_OBJ_MULTI_TRACE: return d + LM_TRACE_OBJECT;
    default: return NULL;
  }
}

static NC_OBJ_ELE* after(const NC_LINK_WORK* w, NC_OBJ_ELE* e) {
  do e = e >= w->last ? w->first : e + 1;
  while (!listed(e));
  return e;
}

void nclink_cmd_tst(MC_NC_LIST* list) {
  NC_LINK_TABLE_HDR* h = nclink_table(list);
  NC_LINK_WORK* w = nclink_work(list);
  if (!h || !w || h->entries == 0 || __atomic_load_n(&w->passed, __ATOMIC_ACQUIRE)) return;
  NC_OBJ_ELE* e = w->next ? w->next : w->first;
  NC_OBJ_ELE* found = NULL;
  for (unsigned i = 0; i < h->entries && !found; ++i, e = after(w, e)) {
    const uint8_t* req = request_of(e);
    if (req && nc_get32(req, 0) != 0) found = e;
  }
  if (!found) return;
  w->serving = found;
  w->next = after(w, found);
  if (orv_atomic_acquire_u8(&list->cycle_state) < NC_CYC_STATE_RUN) {
    nclink_cmd_exe_during_BasisInit(list);
    return;
  }
  __atomic_store_n(&w->passed, 1, __ATOMIC_RELEASE);
  const unsigned s = nc_idle_post(list, NC_LINK_IDLE_CODE, 0, 0, 0);
  if (s != RTK_OK) {
    h->error = NC_LINK_ERR_IDLE_SEND;
    h->status = (uint16_t)s;
    __atomic_store_n(&w->passed, 0, __ATOMIC_RELEASE);
  }
}

static void exec_obj_cmd(NC_OBJ_ELE* e, unsigned ofs) {
  uint8_t* r = (uint8_t*)e->data + ofs;
  if (nc_get16(r, LM_REQUEST) != 0) nclink_pass_action(e, r, LM_REQUEST, LM_SUBJECT, LM_ACTION, LM_RESULT);
}

void exec_mod_cmd(NC_LINK_WORK* work) {
  if (work->serving && work->serving->data) exec_obj_cmd(work->serving, LM_MODULE_OBJECT);
}
void exec_mutrc_cmd(NC_LINK_WORK* work) {
  if (work->serving && work->serving->data) exec_obj_cmd(work->serving, LM_TRACE_OBJECT);
}

void nclink_cmd_exe(MC_NC_LIST* list) {
  NC_LINK_WORK* w = nclink_work(list);
  if (!w) return;
  NC_OBJ_ELE* e = w->serving;
  if (e && e->link_switch == 0) {
    switch (e->obj_type) {
      case NC_OBJ_AXIS:
      case NC_OBJ_V_AXIS: exec_ax_cmd(list, w); break;
      case NC_OBJ_MODULE: exec_mod_cmd(w); break;
      case NC_OBJ_MULTI_TRACE: exec_mutrc_cmd(w); break;
      default: break;
    }
  }
  __atomic_store_n(&w->passed, 0, __ATOMIC_RELEASE);
}

void nclink_cmd_exe_during_BasisInit(MC_NC_LIST* list) {
  NC_LINK_WORK* w = nclink_work(list);
  if (!w || !w->serving || w->serving->link_switch != 0) return;
  if (w->serving->obj_type == NC_OBJ_AXIS || w->serving->obj_type == NC_OBJ_V_AXIS) exec_ax_cmd_during_BasisInit(list, w);
}

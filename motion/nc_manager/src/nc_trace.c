/* The network-trace ring and its writers. The ring header comes in a short form (16-bit
 * indexes, capacities below 65536) and a long one; a ring whose start-up entries are
 * kept continues at the retained start when it wraps and marks the wrap in the NC list. */
#include "nc_trace.h"
#include "nc_util.h"
#include "nc_anchor.h"
#include "zr/clock.h"
#include <string.h>

/* Records events and errors in a module's trace ring. The writers pack an event number and its
   values into eight data bytes, choose an id from the module's trace_id table and pass both to
   wr_net_trace, which alone stores entries, under cs_nettr. NC manager errors go out on the
   error-output channel as well. Callers that hold only an axis come in through the NetTraceInfo
   functions, which find the element first. An entry that cannot be written is dropped without a
   result to the caller. */
uint8_t get_p_netdat_NoNetTrace;
NET_TRACE_ENTRY* p_netdat_NoNetTrace;

static uint32_t trace_time(const MC_NC_LIST* list) {
  return list->zr_funct.pSiosGetTimeStamp ? list->zr_funct.pSiosGetTimeStamp() : RtkReadUsecCounter();
}

/* Selects which errors reach the trace: 32000 to 32767 and 64000 to 64499. An error such as 10522
   stays in the object's FIFO only. */
int nc_is_ncman_error(uint16_t n) {
  return (n >= 32000u && n <= 32767u) || (n >= 64000u && n <= 64499u);
}

void wr_net_trace(NC_MOD* mod, uint32_t id, const uint8_t data[8], uint8_t service,
                  uint8_t sequence, uint8_t obj_type, uint8_t obj_index) {
  if (!mod || !mod->list || !mod->trace_ring) return;
  MC_NC_LIST* list = mod->list;
  nc_cs_enter(list->cs_nettr);
  uint32_t cap, wr, retained;
  uint8_t on;
  /* The short header wins if both are there. Its values are widened to 32 bits, so the code below
     handles both forms alike. */
  if (mod->trace_short) {
    cap = mod->trace_short->capacity;
    wr = mod->trace_short->wr;
    on = mod->trace_short->on;
    retained = mod->trace_short->retained;
  } else if (mod->trace_long) {
    cap = mod->trace_long->capacity;
    wr = mod->trace_long->wr;
    on = mod->trace_long->on;
    retained = mod->trace_long->retained;
  } else {
    nc_cs_leave(list->cs_nettr);
    return;
  }
  if (on && cap != 0) {
    /* An index outside the ring restarts at 0 before it is used to address a slot. */
    if (wr >= cap) wr = 0;
    NET_TRACE_ENTRY* e = &mod->trace_ring[wr];
    e->time = trace_time(list);
    e->id = id;
    memcpy(e->data, data, 8);
    e->service = service;
    e->sequence = sequence;
    e->obj_type = obj_type;
    e->obj_index = obj_index;
    list->trace_newest_us = e->time;
    /* One-shot request: the next stored entry leaves its address and clears the flag. The address
       points into the ring, so the entry's contents last only until the ring comes round to that
       slot. */
    if (get_p_netdat_NoNetTrace) {
      get_p_netdat_NoNetTrace = 0;
      p_netdat_NoNetTrace = e;
    }
    if (++wr >= cap) {
      /* With capacity 1000 and retained 200, slot 999 is followed by slot 200, and slots 0 to 199
         keep the start-up entries. If retained is not below the capacity, no slot would be left to
         reuse, so the ring starts again at 0. */
      wr = retained < cap ? retained : 0;
      list->trace_wrapped = 1;
    }
    /* Written back to the header it was read from; wr is below that header's capacity here, so the
       16-bit cast loses nothing. */
    if (mod->trace_short) mod->trace_short->wr = (uint16_t)wr;
    else mod->trace_long->wr = wr;
  }
  nc_cs_leave(list->cs_nettr);
}

/* Copies in the processor's own byte order and works at an unaligned address too. */
static void put16(uint8_t* d, uint16_t v) { memcpy(d, &v, 2); }

static uint32_t id_by_kind(const NC_MOD* mod, uint16_t kind) {
  if (kind == NC_TRC_KIND_IF) return mod->trace_id[1];      /* +712 */
  if (kind == NC_TRC_KIND_GLOBAL) return mod->trace_id[0];  /* +708 */
  /* Any other kind shares the id that write_info_net_trace uses for object entries. */
  return mod->trace_id[12];                                  /* +756 */
}

static void four_words(uint8_t d[8], uint16_t a, uint16_t b, uint16_t c, uint16_t e) {
  put16(d, a);
  put16(d + 2, b);
  put16(d + 4, c);
  put16(d + 6, e);
}

void write_info_net_trace(NC_MOD* mod, uint16_t type, uint16_t index, uint16_t event,
                          uint16_t v1, uint16_t v2, uint16_t v3) {
  if (!mod) return;
  uint8_t d[8];
  four_words(d, event, v1, v2, v3);
  wr_net_trace(mod, mod->trace_id[12], d, 0, 0, (uint8_t)type, (uint8_t)index);
}

/* The event takes bytes 0 and 1, so n may be at most 6. Unused bytes stay 0: one parameter byte
   fills byte 2 and leaves 3 to 7 zero. With a null pointer the entry carries the event alone. */
static void pardat(NC_MOD* mod, uint32_t id, uint16_t type, uint16_t index, uint16_t event,
                   const void* bytes, size_t n) {
  uint8_t d[8] = {0};
  put16(d, event);
  if (bytes) memcpy(d + 2, bytes, n);
  wr_net_trace(mod, id, d, 0, 0, (uint8_t)type, (uint8_t)index);
}

void write_info_net_trace_pardat1B(NC_MOD* mod, uint16_t kind, uint16_t type, uint16_t index,
                                   uint16_t event, uint8_t byte) {
  if (mod) pardat(mod, id_by_kind(mod, kind), type, index, event, &byte, 1);
}
void write_info_net_trace_pardat4B(NC_MOD* mod, uint16_t kind, uint16_t type, uint16_t index,
                                   uint16_t event, const void* data4) {
  if (mod) pardat(mod, id_by_kind(mod, kind), type, index, event, data4, 4);
}
void write_info_net_trace_pardat6B(NC_MOD* mod, uint16_t kind, uint16_t type, uint16_t index,
                                   uint16_t event, const void* data6) {
  if (mod) pardat(mod, id_by_kind(mod, kind), type, index, event, data6, 6);
}
void write_status4B_net_trace(NC_MOD* mod, uint16_t type, uint16_t index, uint16_t event,
                              const void* data4) {
  if (mod) pardat(mod, mod->trace_id[3], type, index, event, data4, 4); /* +720 */
}

void write_global_info_net_trace(MC_NC_LIST* list, NC_MOD* mod, uint16_t kind, uint16_t event,
                                 uint16_t v1, uint16_t v2, uint16_t v3) {
  (void)list;
  if (!mod) return;
  uint8_t d[8];
  four_words(d, event, v1, v2, v3);
  /* Only two ids are possible here: a kind other than global gets trace_id[1], where id_by_kind
     would give trace_id[12] for an unknown one. Type and index 0 mark an entry that belongs to no
     object. */
  wr_net_trace(mod, kind == NC_TRC_KIND_GLOBAL ? mod->trace_id[0] : mod->trace_id[1], d, 0, 0, 0, 0);
}

static void err_data(uint8_t d[8], const ErrorRecord* rec) {
  put16(d, NC_EV_NCMAN_ERROR);
  put16(d + 2, rec->Number);
  memcpy(d + 4, &rec->Info, 4);
}

/* The interface's acyclic write function (function record +36). */
typedef uint16_t (*plAcycWrite_fn)(uint32_t handle, void* frame, uint32_t length, uint32_t* sent);

/* The error also goes out on the module's error-output channel, when it has one. */
static void send_error_frame(NC_MOD* mod, const ErrorRecord* rec, uint8_t node, uint8_t index) {
  if (!mod->err_out_handle || !mod->if_functions) return;
  plAcycWrite_fn wr;
  /* if_functions is read as raw bytes, so the pointer is copied out of offset 36 instead of being
     reached through a typed member. */
  memcpy(&wr, (const uint8_t*)mod->if_functions + 36, sizeof wr);
  if (!wr) return;
  uint8_t* f = mod->err_out_frame;
  /* One less than the module's sequence counter, modulo 256: a counter of 0 gives 255. */
  f[0] = (uint8_t)(mod->acyc_sequence - 1u);
  f[1] = 0;
  put16(f + 2, 0xFFFFu);
  put16(f + 4, rec->Number);
  memcpy(f + 6, &rec->Info, 4);
  f[10] = node;
  f[11] = index;
  uint32_t sent = 0;
  wr(mod->err_out_handle, f, sizeof mod->err_out_frame, &sent);
}

void write_ncman_err_net_trace(NC_MOD* mod, const ErrorRecord* rec, uint16_t type, uint16_t index) {
  /* While write_err_rec_all enters one record into several objects, entering_all silences the call
     made for each of them. It clears the flag afterwards and, if asked to trace, writes a single
     entry with type and index 0. */
  if (!mod || !rec || mod->entering_all || !nc_is_ncman_error(rec->Number)) return;
  uint8_t d[8];
  err_data(d, rec);
  wr_net_trace(mod, mod->trace_id[13], d, 0, 0, (uint8_t)type, (uint8_t)index); /* +760 */
  send_error_frame(mod, rec, mod->node, (uint8_t)index);
}

/* For errors that belong to no particular module: the first module's ring and output channel carry
   them, with node and index 0 in the frame. */
void write_global_ncman_err_net_trace(MC_NC_LIST* list, const ErrorRecord* rec) {
  if (!list || !rec || !list->first_module || !nc_is_ncman_error(rec->Number)) return;
  uint8_t d[8];
  err_data(d, rec);
  wr_net_trace(list->first_module, list->first_module->trace_id[0], d, 0, 0, 0, 0);
  send_error_frame(list->first_module, rec, 0, 0);
}

/* The first pointer in the axis memory leads to the element. It is accepted only if it carries the
   mark and its self pointer leads back to it, so another kind of object gives NULL. axis itself
   must be readable memory. */
static NC_OBJ_ELE* element_of(void* axis) {
  if (!axis) return NULL;
  NC_OBJ_ELE* e = *(NC_OBJ_ELE**)axis;
  return (e && e->mark == NC_ELE_MARK && e->self == e) ? e : NULL;
}

void NetTraceInfo_MC_FB(MC_NC_LIST* list, void* axis, uint16_t kind, uint16_t event,
                        uint16_t v1, uint16_t v2, uint16_t v3) {
  /* fb_trace switches all kinds off together, before the axis is looked at. */
  if (!list || !list->fb_trace) return;
  NC_OBJ_ELE* e = element_of(axis);
  switch (kind) {
    case 0:
      if (e) write_info_net_trace(e->module, e->obj_type, e->index, event, v1, v2, v3);
      break;
    case 1:
      if (e) write_global_info_net_trace(list, e->module, NC_TRC_KIND_IF, event, v1, v2, v3);
      break;
    case 2:
      /* Needs no element, so this kind is also traced for a null or unknown axis. */
      write_global_info_net_trace(list, list->first_module, NC_TRC_KIND_GLOBAL, event, v1, v2, v3);
      break;
    default:
      break;
  }
}

void NetTraceInfo_pardat6B(void* axis, uint16_t kind, uint16_t type, uint16_t index,
                           uint16_t event, const void* data6) {
  NC_OBJ_ELE* e = element_of(axis);
  if (!e || kind == NC_TRC_KIND_GLOBAL) {
    /* A global entry into the first module, with the element's type and index when
     * there is one (else the caller's); without an element the list comes from the anchor. */
    MC_NC_LIST* list = NULL;
    /* An element without a module also leads to the anchor; if that returns an error, nothing is
       traced. */
    if (e && e->module) list = e->module->list;
    else if (get_p_nc_list(&list) != 0) return;
    NC_MOD* first = list ? list->first_module : NULL;
    if (first)
      pardat(first, first->trace_id[0], e ? e->obj_type : type, e ? e->index : index, event, data6, 6);
    return;
  }
  /* The element's own type and index replace the caller's, which count only when no element was
     found. */
  write_info_net_trace_pardat6B(e->module, kind, e->obj_type, e->index, event, data6);
}

/* Idle-time services over data modules and the network trace (see nc_idle_services.h). */
#include "data/nc_idle_services.h"
#include "cmd/nc_action.h"
#include "config/nc_config.h"
#include "data/nc_datmod.h"
#include "nc_errrec.h"
#include "nc_trace.h"
#include "zr/clock.h"
#include "orv10/orv_atomic.h"
#include <string.h>

/* Serves three idle-time requests: storing a caller's data as an NC data module, resetting the
   network trace, and saving the trace to a data module or a file. The entry points for the two
   saves run the matching worker and, on failure, fill the request's error record and pass the
   error to the network trace if there is a module to write it through. Both workers check the
   request before they create anything. Requesters learn the outcome from bytes in their own block,
   so those bytes are set after the data they announce. */
#define NAME_SIZE 32u

/* Returns 1 so that a check can report and leave in one statement; the record's remaining field is
   left as it was. */
static unsigned fail(ErrorRecord* err, uint16_t number, uint32_t info) {
  err->Number = number;
  err->Info = info;
  return 1;
}

/* The name field as a NUL-terminated text. */
static void name_of(const uint8_t* field, char out[NAME_SIZE + 1]) {
  /* A name that fills all 32 characters has no terminator in the request, hence the extra byte in
     out. */
  memcpy(out, field, NAME_SIZE);
  out[NAME_SIZE] = '\0';
}

/* Translates the look-up's code into an error number. A module of the same name and type passes,
   so the name may be saved again; one of another kind blocks the save. */
unsigned nc_existing_datmod_ok(MC_NC_LIST* l, const char* name, uint8_t type, ErrorRecord* err) {
  NC_CFG_ERR_REC e = {0, 0, 0};
  const uint8_t* sec = NULL;
  uint32_t len = 0;
  NC_MOD_PROPS p;
  if (search_nc_mod(&l->zr_funct, name, type, &e, 0, &sec, &len, &p) == 0) return 0;
  switch (e.nr) {
    case 1: return fail(err, NC_ERR_DATMOD_NOT_NC, 0);
    case 2: return fail(err, NC_ERR_DATMOD_TYPE, e.info);
    case 3: return fail(err, NC_ERR_DATMOD_TYPE_READ, e.info);
    default: return 0;  /* none of that name, or one of the type */
  }
}

unsigned rzt_cmd_create_datmo(MC_NC_LIST* l, uint8_t* req, ErrorRecord* err) {
  if (!req) return fail(err, NC_ERR_DATOBJ_NO_REQUEST, 0);
  char name[NAME_SIZE + 1];
  name_of(req + NC_DOSR_NAME, name);
  if (!name[0]) return fail(err, NC_ERR_DATOBJ_NO_NAME, 0);
  const uint32_t data = nc_get32(req, NC_DOSR_DATA), length = nc_get32(req, NC_DOSR_LENGTH);
  if (!data) return fail(err, NC_ERR_DATOBJ_NO_DATA, 0);
  if (!length) return fail(err, NC_ERR_DATOBJ_NO_LENGTH, 0);
  const uint8_t type = req[NC_DOSR_TYPE];
  if (nc_existing_datmod_ok(l, name, type, err)) return 1;
  const uint16_t word = nc_get16(req, NC_DOSR_TYPEWORD);
  /* The second byte is the high byte of the type word, or 0x80 if the word is 0: 0x1234 gives
     0x12. */
  const uint8_t type_rec[12] = {type, word ? (uint8_t)(word >> 8) : 0x80u, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0};
  uint32_t adr = 0, ident = 0;
  if (ncdatmod_create(l, type_rec, name, length, (const void*)(uintptr_t)data, 0, NULL, &adr, &ident, err,
                      nc_get16(req, NC_DOSR_VERSION), NC_FILE_MEM_TYPE))
    return 1;
  nc_put32(req, NC_DOSR_IDENT, ident);
  orv_atomic_release_u8(req + NC_DOSR_DONE, 1u);  /* after the ident: polled by the block's task */
  return 0;
}

/* The short ring takes precedence when both pointers are set, the same order as in the reset; NULL
   means that the module has no ring to switch. */
static uint8_t* ring_on(NC_MOD* mod) {
  if (mod->trace_short) return &mod->trace_short->on;
  return mod->trace_long ? &mod->trace_long->on : NULL;
}

void rzt_cmd_reset_network_trace(MC_NC_LIST* l, NC_MOD* mod, uint8_t* ng) {
  if (!l || !mod || !ng) return;
  uint32_t entries = 0;
  if (mod->trace_short) {
    NET_TRACE_RING_SHORT* h = mod->trace_short;
    /* Recording goes off before the write position and the retained count are cleared. */
    h->on = 0;
    h->wr = 0;
    h->retained = 0;
    entries = h->capacity;
  } else if (mod->trace_long) {
    NET_TRACE_RING_LONG* h = mod->trace_long;
    h->on = 0;
    h->wr = 0;
    h->retained = 0;
    entries = h->capacity;
  }
  /* Without a short or long header entries is still 0, and nothing is cleared. */
  if (mod->trace_ring) memset(mod->trace_ring, 0, (size_t)entries * sizeof(NET_TRACE_ENTRY));
  l->trace_retained = 0;
  l->trace_wrapped = 0;
  ng[NG_MARK_98] = 0;
  ng[NG_MARK_SET] = 0;
  l->trace_newest_us = l->zr_funct.pSiosGetTimeStamp ? l->zr_funct.pSiosGetTimeStamp() : RtkReadUsecCounter();
  uint8_t* on = ring_on(mod);
  /* Recording resumes only as the network-global switch demands, not as the ring stood before the
     reset. */
  if (on) *on = ng[NG_TRACE_ON];
  /* Cleared last, once the ring and the list's counters are reset. */
  ng[NG_RESET_BUSY] = 0;
}

void nc_net_trace_save_header(const MC_NC_LIST* l, uint8_t h[NC_TRACE_SAVE_HDR]) {
  /* Bytes 12 to 15 and 26 to 47 are not written below and stay 0. */
  memset(h, 0, NC_TRACE_SAVE_HDR);
  memcpy(h, "MTrcBinDat01", 12);
  nc_put16(h, 16, 0x8000u);
  nc_put16(h, 18, NC_TRACE_SAVE_HDR);
  nc_put16(h, 20, l->version);
  nc_put16(h, 22, 1);
  nc_put16(h, 24, 1);
}

unsigned rzt_cmd_save_network_trace(MC_NC_LIST* l, NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t* ng, ErrorRecord* err) {
  (void)ele;
  const uint16_t target = nc_get16(ng, NG_SAVE_TARGET);
  if (target > 2u) return fail(err, NC_ERR_TRACE_TARGET, target);
  if (nc_get16(ng, NG_SAVE_FORMAT) != 0) return fail(err, NC_ERR_DATOBJ_FORMAT, nc_get16(ng, NG_SAVE_FORMAT));
  char name[NAME_SIZE + 1], device[NAME_SIZE + 1];
  name_of(ng + NG_SAVE_NAME, name);
  name_of(ng + NG_SAVE_DEVICE, device);
  if (!name[0]) return fail(err, NC_ERR_NO_NAME, 0);
  uint8_t hdr[NC_TRACE_SAVE_HDR];
  nc_net_trace_save_header(l, hdr);
  const void* area = l->trace_area;
  /* Without a trace area the length is 0, and the save consists of the header alone. */
  const uint32_t area_len = area ? l->trace_area_len : 0u;
  uint8_t* on = mod ? ring_on(mod) : NULL;
  unsigned r;
  if (target == 0) {
    if (nc_existing_datmod_ok(l, name, NC_MODTYP_NET_TRACE, err)) return 1;
    const uint8_t type_rec[12] = {NC_MODTYP_NET_TRACE, 0x80, 0, 0, 0, 0, 0, 0, (uint8_t)(l->version >> 8),
                                  (uint8_t)l->version, 0, 0};
    if (on) *on = 0;  /* the ring stands still while it is copied */
    uint32_t adr = 0, ident = 0;
    /* The result is kept instead of returned at once, because the recording switch has to be
       restored after a failure too. */
    r = ncdatmod_create(l, type_rec, name, NC_TRACE_SAVE_HDR, hdr, area_len, area, &adr, &ident, err, 0x1000u,
                        NC_FILE_MEM_TYPE);
    if (!r) nc_put32(ng, NG_SAVE_IDENT, ident);
  } else {
    r = nc_file_create(l, name, device, ".bin", target == 2, NC_TRACE_SAVE_HDR, hdr, area_len, area, err);
  }
  if (on) *on = ng[NG_TRACE_ON];
  if (r) return 1;
  ng[NG_SAVE_DONE] = 1;
  return 0;
}

void nc_idle_save_network_trace(MC_NC_LIST* l, NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t* save_req) {
  if (!l || !save_req) return;
  /* The request pointer addresses the trace switch inside the network-global data; stepping back
     by its offset gives the base that the NG_ offsets count from. */
  uint8_t* ng = save_req - NG_TRACE_ON;
  ErrorRecord* err = (ErrorRecord*)(void*)(ng + NG_SAVE_ERR_REC);
  memset(err, 0, sizeof *err);
  if (rzt_cmd_save_network_trace(l, mod, ele, ng, err) == 0) return;
  if (mod) write_err_rec_into_NcObjects_and_NetTrace(mod, err, ele);
  ng[NG_SAVE_ERROR] = 1;
}

void nc_idle_create_datmo(MC_NC_LIST* l, uint8_t* req) {
  if (!l) return;
  /* A local record, since req may be NULL and the error must still reach the trace. */
  ErrorRecord err = {0, 0, 0};
  if (rzt_cmd_create_datmo(l, req, &err) == 0) return;
  if (req) {
    memcpy(req + NC_DOSR_ERR_REC, &err, sizeof err);
    /* Released after the error record is copied, so that a task polling this byte finds the record
       complete. */
    orv_atomic_release_u8(req + NC_DOSR_ERROR, 1u);
  }
  if (l->first_module) write_ncman_err_net_trace(l->first_module, &err, 0, 0);
}

void nc_idle_reset_network_trace(MC_NC_LIST* l, NC_MOD* mod, uint8_t* ng) { rzt_cmd_reset_network_trace(l, mod, ng); }

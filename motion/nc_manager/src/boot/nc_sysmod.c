/* Download of a drive's system modules (see nc_sysmod.h): the data module read into
 * descriptors, the drives that receive each one, the resets, the block write in segments
 * (over each drive's channel or paced over the interfaces' broadcast channels), the burn,
 * the check of what the drive reports afterwards, and the errors entered at the end. Runs
 * in the idle task and blocks it. */
#include "boot/nc_sysmod.h"
#include "boot/nc_boot.h"
#include "boot/nc_boot_acyc.h"
#include "config/nc_config.h"
#include "nc_errrec.h"
#include "nc_trace.h"
#include "nc_util.h"
#include "net/nc_net.h"
#include "zr/plk.h"
#include "zr/task.h"
#include "zr/sm.h"
#include "zr/syslog.h"
#include <stdio.h>
#include <string.h>

#define NC_SYSMOD_HEADER   40u  /* module header up to the offset of section 1 */
#define NC_SYSMOD_S0_NEED  34u  /* NC system header up to the single drive ID */
#define NC_TYPE_WRAPPER    0x41u
#define NC_TYPE_SYSMOD     0x4Fu
#define NC_IDS_CONTAINER   254u
#define NC_IDS_SINGLE      255u
#define NC_BURN_ERROR_BIT  0x80u
#define NC_BURN_DONE       16u

typedef uint32_t (*NC_USEC_FN)(void);

static uint32_t be32(const uint8_t* p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

static NC_SYSMOD_LIST* xfer(MC_NC_LIST* list) { return nc_sysmod_list(list); }
static NC_MOD* target(MC_NC_LIST* list) { return nc_boot_list(list)->single_target; }
static NC_MOD* global_mod(MC_NC_LIST* list) { return target(list) ? target(list) : list->first_module; }

static void global_trace(MC_NC_LIST* list, uint16_t event, uint16_t v1, uint16_t v2, uint16_t v3) {
  write_global_info_net_trace(list, global_mod(list), NC_TRC_KIND_GLOBAL, event, v1, v2, v3);
}

static void set_global_err(MC_NC_LIST* list, uint16_t number) {
  NC_SYSMOD_LIST* x = xfer(list);
  x->err.ParID = 0;
  x->err.Number = number;
  x->err.Info = 0;
}

/* The drives of this transfer: the single-module target, or every POWERLINK drive in a
 * network phase with its basis initialisation on. */
static int takes_part(MC_NC_LIST* list, const NC_MOD* m) {
  if (!nc_boot_is_plk(m)) return 0;
  const NC_MOD* t = target(list);
  if (t) return m == t;
  return m->net_phase_above0 != 0 && !m->basis_init_off;
}

static NC_SYSMOD_DESC* desc_of(MC_NC_LIST* list, NC_MOD* m) {
  const uint8_t k = nc_sysmod_mod(m)->desc;
  return k ? &xfer(list)->desc[k - 1] : NULL;
}
static int assigned_to(MC_NC_LIST* list, NC_MOD* m, const NC_SYSMOD_DESC* d) {
  const NC_SYSMOD_DESC* own = desc_of(list, m);
  return own && (!d || own == d);
}

static void unassign(MC_NC_LIST* list, NC_MOD* m) {
  NC_SYSMOD_DESC* d = desc_of(list, m);
  if (d) {
    --d->receivers;
    --xfer(list)->to_receive;
  }
  nc_sysmod_mod(m)->desc = 0;
  nc_boot(m)->sysmod_assigned = 0;
}

/* A drive's download error (with its cause, or none) ends its part in the transfer. */
static void fail(MC_NC_LIST* list, NC_MOD* m, uint16_t number, uint32_t info, const ErrorRecord* cause) {
  ErrorRecord* e = &nc_boot(m)->dl.err;
  *e = m->empty_err;
  e->Number = number;
  e->Info = info;
  nc_sysmod_mod(m)->cause = cause ? *cause : m->empty_err;
  unassign(list, m);
}

static int same_module(const NC_SYSMOD_REC* r, const NC_SYSMOD_DESC* d) {
  return r->version == d->version && memcmp(r->stamp, d->stamp, sizeof d->stamp) == 0 && r->length == d->length;
}

/* The current-kind record takes a drive record's data; the download error stays. */
static void take_record(NC_SYSMOD_REC* dst, const NC_SYSMOD_REC* src) {
  const ErrorRecord keep = dst->err;
  *dst = *src;
  dst->err = keep;
}

/* ---- reading and memory ---- */

int32_t ncMoRead(const NC_SYSMOD_READER* r, void* buffer, uint32_t offset, uint32_t length) {
  if (!r || (!r->handle && !r->adr)) return -1;
  if (offset >= r->size) return 0;
  if (length > r->size - offset) length = r->size - offset;
  if (r->handle) {
    if (!r->read || r->read(r->handle, 0, offset, buffer, length) != 0) return 0;
  } else {
    memcpy(buffer, r->adr + offset, length);
  }
  return (int32_t)length;
}

int32_t ncMemAlloc(void** block, uint32_t size) {
  *block = SM_malloc(1, size);
  return *block ? 0 : -1;
}

void ncMemFree(void* block) {
  if (block) SM_free(block);
}

void clear_ncsysmod_struct(MC_NC_LIST* list) {
  NC_SYSMOD_LIST* x = xfer(list);
  ncMemFree(x->desc);
  const NC_SYSMOD_READER reader = x->reader;
  const uint8_t reset = x->reset_after_dl, bcast = x->broadcast;
  memset(x, 0, sizeof *x);
  x->reader = reader;
  x->reset_after_dl = reset;
  x->broadcast = bcast;
}

/* ---- the data module ---- */

/* The first bytes hold the module header and the NC system header's fields. */
static int header_ok(const uint8_t* h, int32_t n) {
  if (n < (int32_t)NC_SYSMOD_HEADER) return 0;
  const uint32_t s0 = be32(h + 32);
  return s0 <= (uint32_t)n && (uint32_t)n - s0 >= NC_SYSMOD_S0_NEED;
}

unsigned init_ncsysmod_orv(const uint8_t* h, uint32_t n, NC_SYSMOD_DESC* d) {
  if (!header_ok(h, (int32_t)n)) return 1;
  const uint8_t* s = h + be32(h + 32);
  memset(d, 0, sizeof *d);
  d->length = be32(h + 14);
  d->version = (uint16_t)(s[0] << 8 | s[6]);
  memcpy(d->stamp, s + 7, sizeof d->stamp);
  d->ids_raw = s[29];
  d->par_id = (uint16_t)(s[30] << 8 | s[31]);
  d->hw_raw = s[32];
  d->single_id = s[33];
  if (d->ids_raw == NC_IDS_SINGLE) {
    d->id_lo = d->id_hi = d->single_id;
  } else {
    d->id_lo = d->ids_raw >> 4;
    d->id_hi = d->ids_raw & 0x0Fu;
  }
  d->hw_lo = d->hw_raw >> 4;
  d->hw_hi = d->hw_raw & 0x0Fu;
  return 0;
}

void init_ncsysmod(MC_NC_LIST* list, const char* name, unsigned kind) {
  (void)name;
  NC_SYSMOD_LIST* x = xfer(list);
  uint8_t h[NC_SYSMOD_READ];
  int32_t n = ncMoRead(&x->reader, h, 0, sizeof h);
  if (!header_ok(h, n)) return;
  global_trace(list, NC_EV_DL_MODULE_TYPE, h[2], 0, 0);
  uint32_t base = 0;
  if (h[2] == NC_TYPE_WRAPPER) {
    base = be32(h + 36);
    n = ncMoRead(&x->reader, h, base, sizeof h);
    if (!header_ok(h, n)) return;
  }
  if (h[2] != NC_TYPE_SYSMOD) {
    set_global_err(list, kind == 1 ? NC_ERR_DL_NCBSL_TYPE : NC_ERR_DL_NCSYS_TYPE);
    return;
  }
  const uint8_t* s0 = h + be32(h + 32);
  x->version = (uint16_t)(s0[0] << 8 | s0[6]);
  if (kind == 2 && (x->version & 0xFFF0u) != (list->version & 0xFFF0u)) {
    global_trace(list, NC_PAR_MOD_VERSION, x->version, 0, 0);
    set_global_err(list, NC_ERR_DL_NCSYS_VERSION);
    return;
  }
  nc_boot_list(list)->sysmod_flags |= (uint8_t)kind;
  const int container = s0[29] == NC_IDS_CONTAINER;
  const unsigned count = container ? (h[13] ? h[13] - 1u : 0u) : 1u;
  uint32_t at = container ? base + be32(h + 36) : base;
  if (count == 0) return;
  void* block = NULL;
  if (ncMemAlloc(&block, count * (uint32_t)sizeof(NC_SYSMOD_DESC)) != 0) return;
  x->desc = (NC_SYSMOD_DESC*)block;
  unsigned i = 0;
  for (; i < count; ++i) {
    n = ncMoRead(&x->reader, h, at, sizeof h);
    if (n < 0 || init_ncsysmod_orv(h, (uint32_t)n, &x->desc[i]) != 0) break;
    x->desc[i].reader = &x->reader;
    x->desc[i].offset = at;
    at += x->desc[i].length;
  }
  if (i < count) {
    clear_ncsysmod_struct(list);
    return;
  }
  x->count = (uint16_t)count;
}

/* ---- the steps ---- */

void transfer_ncsysmod_init(MC_NC_LIST* list) {
  NC_SYSMOD_LIST* x = xfer(list);
  x->any_download = 0;
  x->to_receive = 0;
  x->par_id = x->kind == 2 ? NC_PAR_MOD_SYS : NC_PAR_MOD_BSL;
  x->phase_base = x->kind == 2 ? 40u : 30u;
  x->burn_timeout = NC_SYSMOD_BURN_TIMEOUT;
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    NC_BOOT_MOD* b = nc_boot(m);
    nc_sysmod_mod(m)->desc = 0;
    b->sysmod_assigned = 0;
    if (!takes_part(list, m)) continue;
    take_record(&b->dl, x->kind == 2 ? &b->os : &b->bsl);
    nc_sysmod_mod(m)->marked = 0;
    if (x->kind == 2) b->os_for_hw = 0;
  }
}

static int fits(const NC_MOD* m, const NC_SYSMOD_DESC* d) {
  const NC_BOOT_MOD* b = nc_boot((NC_MOD*)m);
  return b->drive_id >= d->id_lo && b->drive_id <= d->id_hi && b->hw_version >= d->hw_lo && b->hw_version <= d->hw_hi;
}

void write_ncsysmod_orv_info_net_trace(MC_NC_LIST* list, const NC_SYSMOD_DESC* d) {
  if (target(list) && !fits(target(list), d)) return;
  uint16_t w[3] = {0, 0, 0};
  memcpy(w, d->stamp, sizeof d->stamp);
  global_trace(list, d->par_id, (uint16_t)d->length, (uint16_t)(d->length >> 16), 0);
  global_trace(list, NC_PAR_MOD_VERSION, d->version, 0, 0);
  global_trace(list, NC_PAR_MOD_STAMP, w[0], w[1], w[2]);
  global_trace(list, NC_EV_SYS_DRIVE_ID, d->ids_raw == NC_IDS_SINGLE ? d->single_id : d->ids_raw, 0, 0);
  global_trace(list, NC_EV_SYS_HW_VERSION, d->hw_raw, 0, 0);
}

static void warn_node(const char* text, unsigned node) { ER_write_string(NC_LOG_WARN, node, 2, text); }

void transfer_ncsysmod_orv_init(MC_NC_LIST* list, NC_SYSMOD_DESC* d) {
  NC_SYSMOD_LIST* x = xfer(list);
  d->receivers = 0;
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    if (!takes_part(list, m) || !fits(m, d)) continue;
    NC_BOOT_MOD* b = nc_boot(m);
    if (x->kind == 2) b->os_for_hw = 1;
    if (same_module(&b->dl, d)) continue;
    if (x->kind == 1 && !(b->dl.version & 1u) && b->dl.version > d->version) {
      warn_node("ORVANT NodeNr (see Bin.Data)", m->node);
      warn_node("NCBSL version is too low", m->node);
      warn_node("Transfer will not be executed", m->node);
      continue;
    }
    unassign(list, m);  /* a drive that fitted an earlier descriptor takes this one */
    nc_sysmod_mod(m)->marked = 1;
    x->any_download = 1;
    nc_sysmod_mod(m)->desc = (uint8_t)(d - x->desc + 1);
    b->sysmod_assigned = 1;
    ++d->receivers;
    ++x->to_receive;
  }
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    if (!assigned_to(list, m, d)) continue;
    NC_BOOT_MOD* b = nc_boot(m);
    NC_ACYC_CHANNEL* a = nc_acyc(m);
    while (a->outstanding) {
      ErrorRecord e = m->empty_err;
      if (acyc_resp(m, &e, a->par_id, a->service, 0, 0) == 0) break;
      nc_wait_ticks(1);
    }
    b->dl.err = m->empty_err;
    if (b->dl.state == 0) {
      fail(list, m, NC_ERR_DL_NOT_READ, 0, x->kind == 2 ? &b->os.err : &b->bsl.err);
      continue;
    }
    ErrorRecord e = m->empty_err;
    if (abort_drv_block_access(m, &e) != 0) {
      fail(list, m, NC_ERR_DL_ABORT, 0, &e);
      continue;
    }
    uint8_t v[2] = {0, 0};
    if (nc_boot_read_boot_state(m, &e, v) != 0) {
      fail(list, m, NC_ERR_DL_BOOT_READ, 0, &e);
      continue;
    }
    m->boot_state = (uint16_t)(v[0] | v[1] << 8);
  }
}

void transfer_ncsysmod_sw_reset(MC_NC_LIST* list, int skip_if_reached, uint16_t number) {
  if (!xfer(list)->to_receive) return;
  NC_MOD* t = target(list);
  if (t) {
    ChangeBootState(t, &t->netinit_err, NC_BOOT_LOADER, 1, skip_if_reached);
  } else {
    ChangeBootStateAllNcMod(list, NC_BOOT_LOADER, 1, skip_if_reached);
    if (nc_boot_list(list)->boot_changed) {
      ReadBootStateAllNcMod(list, NC_BOOT_TIMEOUT, 1);
      ReadBootStateAllNcMod(list, NC_BOOT_TIMEOUT, 2);
    }
  }
  for (NC_MOD* m = list->first_module; m; m = m->next)
    if (assigned_to(list, m, NULL) && m->netinit_err.Number) fail(list, m, number, 0, &m->netinit_err);
}

void transfer_ncsysmod_set_net_phase(MC_NC_LIST* list) {
  NC_SYSMOD_LIST* x = xfer(list);
  if (!x->to_receive) return;
  for (NC_MOD* m = list->first_module; m; m = m->next)
    if (takes_part(list, m)) set_net_phase(m, (uint8_t)(nc_sysmod_mod(m)->marked ? x->phase_base : x->phase_base + 1u));
}

/* A request on the drive's own channel whose response is collected later. */
static unsigned send_segment(NC_MOD* m, ErrorRecord* e, uint16_t par_id, const uint8_t* data, unsigned n) {
  NC_ACYC_CHANNEL* a = nc_acyc(m);
  const RTK_HANDLE cs = m->list ? m->list->cs_cmd : 0;
  while (!sem_alloc(&a->flag, cs)) nc_wait_ticks(1);
  memcpy(a->req + 4, data, n);
  if (acyc_requ(m, e, par_id, 1, (uint16_t)n, a->handle, 0, 0) == 0) return 0;
  a->flag = 0;
  return 1;
}

/* A segment over the broadcast channel of the interface's sending drive, with the
 * broadcast counter as sequence counter; no response. */
static unsigned send_broadcast(MC_NC_LIST* list, NC_SYSMOD_BCAST* bc, const uint8_t* data) {
  NC_MOD* m = bc->first;
  NC_ACYC_CHANNEL* a = nc_acyc(m);
  const RTK_HANDLE cs = list->cs_cmd;
  while (!sem_alloc(&a->flag, cs)) nc_wait_ticks(1);
  const uint8_t own = a->sequence;
  a->sequence = (uint8_t)xfer(list)->bcast_counter;
  memcpy(a->req + 4, data, NC_SYSMOD_SEGMENT);
  ErrorRecord e = m->empty_err;
  const unsigned r = acyc_requ(m, &e, NC_PAR_DL_SEGMENT, 1, NC_SYSMOD_SEGMENT, a->bcast_handle, 0, 0);
  a->sequence = own;
  a->flag = 0;
  return r;
}

static uint32_t now_us(MC_NC_LIST* list) {
  const NC_USEC_FN f = (NC_USEC_FN)list->zr_funct.pSiosGetTimeUsec;
  return f ? f() : 0u;
}

/* The broadcast decision of a descriptor's data phase: 1 when its full segments go over
 * the broadcast channels. */
static int broadcast_decision(MC_NC_LIST* list, NC_SYSMOD_DESC* d) {
  NC_SYSMOD_LIST* x = xfer(list);
  if (x->kind != 2 || target(list) || !x->broadcast || !list->bcast) return 0;
  x->bcast_counter = 0;
  for (unsigned i = 0; i < list->plk_count; ++i) {
    NC_SYSMOD_BCAST* bc = nc_sysmod_bcast(list, i);
    bc->in_use = 0;
    bc->first = NULL;
  }
  int on = 1;
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    if (!assigned_to(list, m, d)) continue;  /* the receivers of this descriptor only */
    const uint8_t ok = (uint8_t)ncsys_dl_broadcast_ok(m);
    nc_boot_trace(m, NC_EV_DL_BROADCAST, &ok, 1);
    if (!ok || m->if_index >= list->plk_count) {
      on = 0;
      continue;
    }
    NC_SYSMOD_BCAST* bc = nc_sysmod_bcast(list, m->if_index);
    bc->in_use = 1;
    if (!bc->first) bc->first = m;
  }
  global_trace(list, NC_EV_DL_BROADCAST, (uint16_t)on, 0, 0);
  if (!on) return 0;
  if (!list->zr_funct.pSiosGetTimeUsec) {
    ER_write_string(NC_LOG_WARN, 0, 2, "siosGetTimeUsec() not available: NCSYS_DL_BROADCAST=0");
    global_trace(list, NC_EV_DL_BROADCAST, 0, 0, 0);
    return 0;
  }
  const uint32_t now = now_us(list);
  for (unsigned i = 0; i < list->plk_count; ++i) {
    NC_SYSMOD_BCAST* bc = nc_sysmod_bcast(list, i);
    if (!bc->in_use) continue;
    NC_MOD* m = bc->first;
    bc->last_us = now;
    bc->flags = 0;
    bc->cycle_us = nc_boot_if_cycle_us(m);
    bc->plk = m->if_functions;
    bc->ident = 0;
    const NC_PLK_FUNCT* f = (const NC_PLK_FUNCT*)m->if_functions;
    char dev[16];
    snprintf(dev, sizeof dev, "PL%u/255", (unsigned)m->bus);
    uint32_t arg[2] = {(uint32_t)(uintptr_t)dev, 0};
    if (f && f->plAction && f->plAction(0, PL_ACT_GET_IDENT, arg, sizeof arg) == PL_OK) bc->ident = arg[1];
  }
  return 1;
}

/* Every receiver of the descriptor gets the segment (length bytes) over its channel; then
 * each response is awaited. */
static void segment_to_each(MC_NC_LIST* list, NC_SYSMOD_DESC* d, uint16_t par_id, const uint8_t* seg, uint32_t length) {
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    if (!assigned_to(list, m, d)) continue;
    ErrorRecord e = m->empty_err;
    if (send_segment(m, &e, par_id, seg, length) != 0) fail(list, m, NC_ERR_DL_SEND, 0, &e);
  }
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    if (!assigned_to(list, m, d)) continue;
    ErrorRecord e = m->empty_err;
    if (acyc_wait_resp(m, &e, par_id, 1, 0, 0, 3) != 0) fail(list, m, NC_ERR_DL_RESPONSE, 0, &e);
  }
}

static void segment_by_broadcast(MC_NC_LIST* list, NC_SYSMOD_DESC* d, const uint8_t* seg) {
  ncsys_dl_broadcast_wait_next_requ_ok_AllPlkIf(list);
  for (unsigned i = 0; i < list->plk_count; ++i) {
    NC_SYSMOD_BCAST* bc = nc_sysmod_bcast(list, i);
    if (!bc->in_use) continue;
    if (send_broadcast(list, bc, seg) != 0)
      for (NC_MOD* m = list->first_module; m; m = m->next)
        if (m->if_index == i && nc_boot_is_plk(m) && assigned_to(list, m, d)) fail(list, m, NC_ERR_DL_SEND, 0, NULL);
    bc->last_us = now_us(list);
    bc->flags = 0;
  }
  ++xfer(list)->bcast_counter;
}

void transfer_ncsysmod_orv(MC_NC_LIST* list, NC_SYSMOD_DESC* d) {
  NC_SYSMOD_LIST* x = xfer(list);
  if (!d->receivers) return;
  for (NC_MOD* m = list->first_module; m; m = m->next)
    if (assigned_to(list, m, d) && m->boot_state != NC_BOOT_LOADER) fail(list, m, NC_ERR_DL_BOOT_STATE, m->boot_state, NULL);
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    if (!assigned_to(list, m, d)) continue;
    ErrorRecord e = m->empty_err;
    if (nc_boot_write(m, &e, d->par_id, &d->length, 4, 3) != 0) fail(list, m, NC_ERR_DL_OPEN, 0, &e);
  }
  if (!d->receivers) return;
  if (!target(list) && list->net_global) ((uint8_t*)list->net_global)[NC_NG_BASIS_PHASE] = x->phase_base;
  const int broadcast = broadcast_decision(list, d);
  /* The data: full segments of 252 bytes, the last with only the bytes left. */
  uint8_t seg[NC_SYSMOD_SEGMENT];
  for (uint32_t done = 0; done < d->length && d->receivers;) {
    const uint32_t left = d->length - done;
    const int last = left <= NC_SYSMOD_SEGMENT;
    const uint32_t n = last ? left : NC_SYSMOD_SEGMENT;
    memset(seg, 0, sizeof seg);
    if (ncMoRead(d->reader, seg, d->offset + done, n) != (int32_t)n) {
      const uint16_t number = x->kind == 1 ? NC_ERR_DL_NCBSL_READ : NC_ERR_DL_NCSYS_READ;
      set_global_err(list, number);
      for (NC_MOD* m = list->first_module; m; m = m->next)
        if (assigned_to(list, m, d)) fail(list, m, number, 0, NULL);
      break;
    }
    if (broadcast && !last) segment_by_broadcast(list, d, seg);
    else segment_to_each(list, d, last ? NC_PAR_DL_SEGMENT_LAST : NC_PAR_DL_SEGMENT, seg, n);
    done += n;
  }
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    if (!assigned_to(list, m, d)) continue;
    ErrorRecord e = m->empty_err;
    if (nc_boot_write(m, &e, NC_PAR_DL_BURN, NULL, 0, 3) != 0) fail(list, m, NC_ERR_DL_BURN_CMD, 0, &e);
  }
}

void transfer_ncsysmod_wait_burn_complete(MC_NC_LIST* list) {
  NC_SYSMOD_LIST* x = xfer(list);
  if (!x->to_receive) return;
  const uint32_t start = nc_boot_now();
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    while (assigned_to(list, m, NULL)) {
      ErrorRecord e = m->empty_err;
      uint8_t v[2] = {0, 0};
      if (nc_boot_read(m, &e, NC_PAR_BURN_STATUS, 2, 3, 0, v, 2) != 0) {
        fail(list, m, NC_ERR_DL_BURN_READ, 0, &e);
        break;
      }
      const uint16_t status = (uint16_t)(v[0] | v[1] << 8);
      if (status & NC_BURN_ERROR_BIT) {
        fail(list, m, NC_ERR_DL_BURN, status, NULL);
        break;
      }
      if (status == NC_BURN_DONE) break;
      if ((uint32_t)(nc_boot_now() - start) > x->burn_timeout) {
        fail(list, m, NC_ERR_DL_BURN_TIMEOUT, status, NULL);
        break;
      }
      nc_wait_ticks(NC_SYSMOD_BURN_POLL);
    }
  }
}

void transfer_ncsysmod_test_sw_reset_config(MC_NC_LIST* list) {
  NC_SYSMOD_LIST* x = xfer(list);
  if (!x->to_receive || x->reset_after_dl) return;
  for (NC_MOD* m = list->first_module; m; m = m->next)
    if (assigned_to(list, m, NULL)) fail(list, m, NC_ERR_RESTART_AFTER_DL, 0, NULL);
}

void transfer_ncsysmod_orv_test(MC_NC_LIST* list, NC_SYSMOD_DESC* d) {
  NC_SYSMOD_LIST* x = xfer(list);
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    if (!assigned_to(list, m, d)) continue;
    NC_BOOT_MOD* b = nc_boot(m);
    NC_SYSMOD_REC* own = x->kind == 1 ? &b->bsl : &b->os;
    NC_SYSMOD_REC now;
    if (read_orvant_ident_data(m, x->par_id) == 0) {
      now = *own;
    } else {
      ErrorRecord e = m->empty_err;
      if (read_drv_sysmod_dat(m, x->par_id, &now, &e) != 0) {
        fail(list, m, NC_ERR_DL_READ_AFTER, 0, &e);
        continue;
      }
    }
    take_record(&b->dl, &now);
    if (!same_module(&now, d)) {
      fail(list, m, NC_ERR_DL_DIFFERENT, 0, NULL);
      continue;
    }
    *own = now;
    unassign(list, m);
  }
}

void transfer_ncsysmod_execute(MC_NC_LIST* list) {
  NC_SYSMOD_LIST* x = xfer(list);
  transfer_ncsysmod_init(list);
  for (unsigned i = 0; i < x->count; ++i) {
    write_ncsysmod_orv_info_net_trace(list, &x->desc[i]);
    transfer_ncsysmod_orv_init(list, &x->desc[i]);
  }
  transfer_ncsysmod_sw_reset(list, 1, NC_ERR_DL_RESET_BEFORE);
  transfer_ncsysmod_set_net_phase(list);
  for (unsigned i = 0; i < x->count; ++i) transfer_ncsysmod_orv(list, &x->desc[i]);
  transfer_ncsysmod_wait_burn_complete(list);
  transfer_ncsysmod_test_sw_reset_config(list);
  transfer_ncsysmod_sw_reset(list, 0, NC_ERR_DL_RESET_AFTER);
  for (unsigned i = 0; i < x->count; ++i) transfer_ncsysmod_orv_test(list, &x->desc[i]);
}

void transfer_ncsysmod_error_handling(MC_NC_LIST* list, const char* name) {
  NC_SYSMOD_LIST* x = xfer(list);
  const int global = x->err.Number != 0;
  if (global) {
    char text[64];
    snprintf(text, sizeof text, "%s '%s': Error occured", x->kind == 2 ? "NCSYS" : "NCBSL", name ? name : "");
    ER_write_string(NC_LOG_ERR, 0, 1, text);
    write_global_ncman_err_net_trace(list, &x->err);
    for (NC_MOD* m = list->first_module; m; m = m->next) {
      if (!nc_boot_is_plk(m)) continue;
      nc_boot(m)->dl.err = x->err;
      nc_sysmod_mod(m)->cause = m->empty_err;
      m->auto_init_off = 1;
    }
  }
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    const NC_BOOT_MOD* b = nc_boot(m);
    NC_SYSMOD_MOD* s = nc_sysmod_mod(m);
    if (!b->dl.err.Number) continue;
    write_err_rec_all(m, &b->dl.err, 0, !global);
    if (s->cause.Number) write_err_rec_all(m, &s->cause, 0, !global);
    if (s->marked) {
      ErrorRecord e = m->empty_err;
      nc_boot_write(m, &e, NC_PAR_WRITE_ABORT, NULL, 0, 0);
    }
  }
}

/* ---- broadcast ---- */

unsigned ncsys_dl_broadcast_ok(NC_MOD* mod) {
  const NC_BOOT_MOD* b = nc_boot(mod);
  if (b->drive_id == 1) return 0;
  if (b->os.state == NC_SYSMOD_VALID) return b->os.version > NC_SYSMOD_BCAST_MIN_VERSION;
  if (b->bsl.state == NC_SYSMOD_VALID) return b->bsl.version > NC_SYSMOD_BCAST_MIN_VERSION;
  return 0;
}

unsigned ncsys_dl_broadcast_next_requ_ok_PlkIf(MC_NC_LIST* list, NC_SYSMOD_BCAST* bc) {
  const uint32_t now = now_us(list);
  if (!(bc->flags & NC_BC_FREE)) {
    const NC_PLK_FUNCT* f = (const NC_PLK_FUNCT*)bc->plk;
    const uint16_t state = f && f->plState ? f->plState(bc->ident) : 0;
    if ((state & 0xF00u) != NC_SYSMOD_BCAST_BUSY) {
      bc->flags |= NC_BC_FREE;
      bc->free_us = now;
    }
  }
  if (bc->cycle_us >= 800u) {
    bc->flags |= NC_BC_LAST_OK | NC_BC_FREE_OK;
  } else {
    const uint32_t t = bc->cycle_us < 400u ? 400u : bc->cycle_us;
    if ((uint32_t)(now - bc->last_us) >= 2u * t) bc->flags |= NC_BC_LAST_OK;
    if ((bc->flags & NC_BC_FREE) && (uint32_t)(now - bc->free_us) >= t) bc->flags |= NC_BC_FREE_OK;
  }
  return (bc->flags & (NC_BC_LAST_OK | NC_BC_FREE | NC_BC_FREE_OK)) == (NC_BC_LAST_OK | NC_BC_FREE | NC_BC_FREE_OK);
}

/* How long an interface that is not ready may still have to wait: until the pacing's
 * times have passed, or one pacing step while its channel is busy. */
static uint32_t pacing_left_us(MC_NC_LIST* list, const NC_SYSMOD_BCAST* bc) {
  const uint32_t t = bc->cycle_us < 400u ? 400u : bc->cycle_us;
  if (!(bc->flags & NC_BC_FREE)) return t < 800u ? t : 400u;
  if (bc->cycle_us >= 800u) return 0;
  const uint32_t now = now_us(list);
  const uint32_t since_last = now - bc->last_us, since_free = now - bc->free_us;
  const uint32_t a = since_last < 2u * t ? 2u * t - since_last : 0u;
  const uint32_t b = since_free < t ? t - since_free : 0u;
  return a > b ? a : b;
}

void ncsys_dl_broadcast_wait_next_requ_ok_AllPlkIf(MC_NC_LIST* list) {
  for (;;) {
    unsigned all = 1;
    uint32_t wait = 0xFFFFFFFFu;
    for (unsigned i = 0; i < list->plk_count; ++i) {
      NC_SYSMOD_BCAST* bc = nc_sysmod_bcast(list, i);
      if (!bc->in_use || ncsys_dl_broadcast_next_requ_ok_PlkIf(list, bc)) continue;
      all = 0;
      const uint32_t left = pacing_left_us(list, bc);
      if (left < wait) wait = left;
    }
    if (all) return;
    /* The processor is given up until the earliest moment an interface can be ready (a
     * zero sleep when that is now). */
    RtkSleepTaskUsec(wait);
  }
}

/* ---- the transfer ---- */

/* The data module's reader: attached by its handle, or read from its address. 0 when
 * the module is there and readable. */
static unsigned open_reader(MC_NC_LIST* list, const char* name, NC_SYSMOD_READER* r) {
  const NC_ZR_FUNCT* f = &list->zr_funct;
  NC_MOD_PROPS p;
  memset(r, 0, sizeof *r);
  if (!f->use_old_mo_funct && !f->pMoFindByName) return 1;  /* no module functions: no module */
  get_ncmod_properties_by_name(f, name, &p);
  if (!p.handle && !p.adr) return 1;
  if (!f->use_old_mo_funct && p.handle) {
    uint32_t ofs = 0, len = 0;
    if (!f->pMoAttach || !f->pMoReadS || f->pMoAttach(p.handle) != 0) return 1;
    r->handle = p.handle;
    r->read = f->pMoReadS;
    if (f->pMoOffset && f->pMoOffset(p.handle, 0, &ofs, &len) == 0) r->size = len;
    return 0;
  }
  const uint8_t* data = NULL;
  uint32_t len = 0;
  if (nc_mod_section(f, &p, 0, &data, &len) != 0 || !data) return 1;
  r->adr = data;
  r->size = len;
  return 0;
}

unsigned transfer_ncsysmod(MC_NC_LIST* list, const char* name, unsigned kind) {
  NC_SYSMOD_LIST* x = xfer(list);
  x->reader = (NC_SYSMOD_READER){0, 0, 0, 0};
  clear_ncsysmod_struct(list);
  x->kind = (uint8_t)kind;
  x->reset_after_dl = nc_boot_list(list)->reset_after_dl;
  x->broadcast = list->trace_opt[0];
  /* A stale error of an earlier transfer never fails this one. */
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    nc_boot(m)->dl.err = m->empty_err;
    nc_sysmod_mod(m)->cause = m->empty_err;
  }
  if (open_reader(list, name, &x->reader) == 0) {
    init_ncsysmod(list, name, kind);
    if (x->count) transfer_ncsysmod_execute(list);
    transfer_ncsysmod_error_handling(list, name);
    if (x->reader.handle && list->zr_funct.pMoDetach) list->zr_funct.pMoDetach(x->reader.handle);
  }
  nc_boot_list(list)->single_target = NULL;
  x->reader = (NC_SYSMOD_READER){0, 0, 0, 0};
  return 0;
}


/* Several requests of one module in flight on its acyclic channel (the parallel CAM
 * transfer, which holds the channel meanwhile): one request record per slot, the slot in
 * the service byte, responses told apart by their sequence counters. */
#include "net/nc_net.h"
#include "nc_trace.h"
#include <string.h>

/* Sends and collects acyclic requests slot by slot, so a module can have one request pending in
   each slot. The caller fills the slot's ParID and data, sends with nc_net_AcycMultiRequ, then
   polls nc_net_AcycMultiResp until it returns 0; each poll reads the library once through
   nc_net_AcycMultiRead. The slots share the channel's sequence counter and the module's count of
   outstanding requests, which goes up on a send and down on an answer or time-out. */
#define MULTI_RESP_MAX 10u

static uint16_t get16(const uint8_t* p) { uint16_t v; memcpy(&v, p, 2); return v; }
static uint32_t get32(const uint8_t* p) { uint32_t v; memcpy(&v, p, 4); return v; }

unsigned nc_net_AcycMultiRequ(NC_MOD* mod, ErrorRecord* err, uint8_t service, uint16_t data_len,
                              uint8_t obj_type, uint8_t slot) {
  if (slot >= NC_NET_SLOTS) return 1;
  NC_ACYC_CHANNEL* a = nc_acyc(mod);
  NC_ACYC_SLOT* s = nc_acyc_slot(mod, slot);
  s->req[0] = ++a->sequence;
  /* The low four bits hold the service, the high ones the slot: service 1 in slot 2 gives 0x21. */
  s->req[1] = (uint8_t)(service + 16u * slot);
  memcpy(s->req + 2, &s->par_id, 2);
  s->frame_len = (uint16_t)(data_len + 4u);
  s->obj_type = obj_type;
  uint32_t status = 0;
  const uint16_t st = nc_net_lib_write(mod, a->handle, s->req, s->frame_len, &status, slot);
  s->status = status;
  if (st != 0) {
    /* Nothing went out, so the counter is taken back and the next request reuses this number. */
    --a->sequence;
    if (err) {
      err->ParID = s->par_id;
      err->Number = (uint16_t)(service == 0 ? NC_NET_ERR_WRITE_READ : NC_NET_ERR_WRITE_WRITE);
      err->Info = st;
    }
    return 1;
  }
  ++*nc_mod_slots_outstanding(mod);
  s->waiting = 1;
  s->req_time = nc_net_now(mod);
  wr_net_trace(mod, service == 0 ? mod->trace_id[10] : mod->trace_id[8], s->req + 2, s->req[1], s->req[0],
               obj_type, slot);
  return 0;
}

unsigned nc_net_AcycMultiRead(NC_MOD* mod, uint8_t slot) {
  if (slot >= NC_NET_SLOTS || *nc_mod_slots_outstanding(mod) == 0) return 0;
  NC_ACYC_SLOT* s = nc_acyc_slot(mod, slot);
  uint8_t resp[MULTI_RESP_MAX];
  uint32_t received = 0;
  if (nc_net_lib_read(mod, nc_acyc(mod)->handle, resp, sizeof resp, &received, slot) != 0 || received < 4) return 0;
  /* An answer counts only while the slot waits and the sequence matches; a late one after a
     time-out is traced but changes no outstanding count. */
  if (s->waiting && resp[0] == s->req[0]) {
    s->waiting = 0;
    --*nc_mod_slots_outstanding(mod);
    s->resp_par_id = get16(resp + 2);
    if (s->resp_par_id == NC_NET_PARID_ERROR && received >= 10) {
      s->err_number = get16(resp + 4);
      s->err_info = get32(resp + 6);
    } else {
      s->err_number = 0;
    }
  } else {
    s->err_number = 0;
  }
  const int read = (s->req[1] & 0x0Fu) == 0;
  wr_net_trace(mod, read ? mod->trace_id[11] : mod->trace_id[9], resp + 2, resp[1], resp[0], s->obj_type, slot);
  return 0;
}

/* Returns 1 while the answer is pending and 0 once finished, failed or timed out; err is written
   only on failure. */
unsigned nc_net_AcycMultiResp(NC_MOD* mod, ErrorRecord* err, uint8_t service, uint8_t slot) {
  if (slot >= NC_NET_SLOTS) return 0;
  nc_net_AcycMultiRead(mod, slot);
  NC_ACYC_SLOT* s = nc_acyc_slot(mod, slot);
  if (s->waiting) {
    /* The 32-bit difference stays right across a tick wrap: 5 - 0xFFFFFFFB gives 10. */
    if ((uint32_t)(nc_net_now(mod) - s->req_time) <= nc_acyc(mod)->timeout) return 1;
    if (err) {
      err->ParID = s->par_id;
      err->Number = (uint16_t)(service == 0 ? NC_NET_ERR_TIMEOUT_READ : NC_NET_ERR_TIMEOUT_WRITE);
      err->Info = nc_net_timeout_us(mod);
    }
    s->waiting = 0;
    --*nc_mod_slots_outstanding(mod);
    s->resp_par_id = 0;
    return 0;
  }
  if (s->resp_par_id == NC_NET_PARID_ERROR && err) {
    err->ParID = s->par_id;
    err->Number = s->err_number;
    err->Info = s->err_info;
  }
  return 0;
}

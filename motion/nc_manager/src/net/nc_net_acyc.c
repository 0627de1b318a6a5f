/* The acyclic channel of an NC module: sending a frame, taking a response, the request,
 * the blocking wait with repeats (idle task), the blocking exchange and the polled form
 * (cyclic task, diagnostics). One exchange at a time holds the channel flag. */
#include "net/nc_net.h"
#include "nc_steps.h"
#include "nc_trace.h"
#include "nc_util.h"
#include "zr/anchor.h"
#include <string.h>

/* Carries one parameter request at a time between the manager and a drive, keeping the whole
   exchange in the module's NC_ACYC_CHANNEL record. acyc_requ sets service, ParID and length and
   sends through nc_net_AcycWrite; nc_net_AcycRead fetches an answer and clears outstanding when
   the sequence counter matches. acyc_wait_resp loops over that read with repeats, while acyc_resp
   makes one try per call. Request data must already stand in req from byte 4 when the request is
   sent, and the channel flag stays held until one of the two response functions ends the exchange. */
static int is_hxr(const NC_MOD* mod) { return mod->node_kind == 1u; }

static const NC_PLK_FUNCT* plk(const NC_MOD* mod) { return (const NC_PLK_FUNCT*)mod->if_functions; }

uint32_t nc_net_now(const NC_MOD* mod) {
  /* HXR counts manager cycles, POWERLINK system ticks. req_time and timeout are in the same unit,
     so a difference has meaning only within one node kind. */
  if (is_hxr(mod)) return mod->list ? mod->list->cycle_counter : 0;
  uint32_t tick;
  memcpy(&tick, (const uint8_t*)GetRpsAnchorAddress(0) + ZR_ANCHOR_OFS_TICK, 4);
  return tick;
}

uint32_t nc_net_timeout_us(NC_MOD* mod) {
  /* On an HXR node with a cycle of 400 us, a timeout of 500 gives 200000 us. */
  const uint32_t unit = is_hxr(mod) ? mod->cycle_us : NC_TICK_US;
  return nc_acyc(mod)->timeout * unit;
}

/* memcpy because frame fields need not be aligned: the error information starts at byte 6 of the
   response. */
static void put16(uint8_t* p, uint16_t v) { memcpy(p, &v, 2); }
static uint16_t get16(const uint8_t* p) { uint16_t v; memcpy(&v, p, 2); return v; }
static uint32_t get32(const uint8_t* p) { uint32_t v; memcpy(&v, p, 4); return v; }

static void fill(ErrorRecord* err, uint16_t par_id, uint16_t number, uint32_t info) {
  if (!err) return;
  err->ParID = par_id;
  err->Number = number;
  err->Info = info;
}

/* Service 0 is a read; any other service is reported as a write. */
static uint16_t pick(uint8_t service, uint16_t read_number, uint16_t write_number) {
  return service == 0 ? read_number : write_number;
}

uint16_t nc_net_lib_write(NC_MOD* mod, uint32_t handle, const void* frame, uint32_t len, uint32_t* status,
                          uint8_t channel) {
  /* The axis channel is handed on only to the HXR transport. On either path a function that is not
     there gives NC_HXR_MISSING as an ordinary status. */
  if (is_hxr(mod))
    return nc_step_entries.HXR_AcycWrite ? nc_step_entries.HXR_AcycWrite(handle, frame, len, status, channel)
                                         : (uint16_t)NC_HXR_MISSING;
  const NC_PLK_FUNCT* f = plk(mod);
  return (f && f->plAcycWrite) ? f->plAcycWrite(handle, frame, len, status) : (uint16_t)NC_HXR_MISSING;
}

uint16_t nc_net_lib_read(NC_MOD* mod, uint32_t handle, void* buf, uint32_t size, uint32_t* received,
                         uint8_t channel) {
  if (is_hxr(mod))
    return nc_step_entries.HXR_AcycRead ? nc_step_entries.HXR_AcycRead(handle, buf, size, received, channel)
                                        : (uint16_t)NC_HXR_MISSING;
  const NC_PLK_FUNCT* f = plk(mod);
  return (f && f->plAcycRead) ? f->plAcycRead(handle, buf, size, received) : (uint16_t)NC_HXR_MISSING;
}

/* Whether a request of this ParID goes into the trace. */
static int request_traced(NC_MOD* mod, uint16_t par_id, uint8_t service) {
  /* Status reads are left out here; trace_response enters their answers only when the status has
     changed. */
  if (par_id == NC_NET_PARID_TRACE_STATUS && service == 0) return 0;
  if (par_id == NC_NET_PARID_SEG_WRITE) return *nc_mod_initialised(mod) != 0;
  /* The two segment ParIDs differ: writes are traced once the initialised byte is non-zero, reads
     unless it is exactly 1. */
  if (par_id == NC_NET_PARID_SEG_READ) return *nc_mod_initialised(mod) != 1;
  return 1;
}

/* Enters a request afterwards, from the frame still in req, when it was held back at sending and
   the answer turned out to be an error. */
static void trace_request(NC_MOD* mod, uint8_t channel) {
  NC_ACYC_CHANNEL* a = nc_acyc(mod);
  const uint32_t id = a->service == 0 ? mod->trace_id[10] : mod->trace_id[8]; /* +748, +740 */
  wr_net_trace(mod, id, a->req + 2, a->req[1], a->req[0], a->obj_type, channel);
}

/* Returns 0 when sent, 1 while a request is still outstanding, 2 for a read over a foreign handle,
   else the library's status. */
unsigned nc_net_AcycWrite(NC_MOD* mod, uint32_t handle, uint8_t obj_type, uint8_t channel) {
  NC_ACYC_CHANNEL* a = nc_acyc(mod);
  if (a->outstanding) {
    a->trace_on_error = 0;
    return 1;
  }
  const int own = handle == a->handle;
  if (!own && a->service == 0) return 2;  /* nothing is read over the broadcast channel */
  a->req[0] = a->sequence;
  /* Service in the low four bits, axis channel above them: service 1 on channel 2 gives 33. */
  a->req[1] = (uint8_t)(a->service + 16u * channel);
  put16(a->req + 2, a->par_id);
  uint32_t status = 0;
  const uint16_t st = nc_net_lib_write(mod, handle, a->req, a->frame_len, &status, channel);
  a->status = status;
  if (st != 0) return st;
  uint32_t id;
  /* Only the module's own channel expects an answer. A broadcast leaves outstanding at 0, so
     nothing waits for it. */
  if (own) {
    a->obj_type = obj_type;
    a->outstanding = 1;
    id = a->service == 0 ? mod->trace_id[10] : mod->trace_id[8];
  } else {
    a->obj_type = 0;
    id = mod->trace_id[2]; /* +716 */
  }
  /* Taken anew at each send, so every repeat gets the full time-out. */
  a->req_time = nc_net_now(mod);
  if (!a->trace_on_error && request_traced(mod, a->par_id, a->service))
    wr_net_trace(mod, id, a->req + 2, a->req[1], a->req[0], a->obj_type, channel);
  return 0;
}

static void trace_response(NC_MOD* mod, uint8_t channel) {
  NC_ACYC_CHANNEL* a = nc_acyc(mod);
  const uint16_t rpar = get16(a->resp + 2);
  const int error = rpar == NC_NET_PARID_ERROR;
  /* The request was not traced when sent; a good answer leaves no trace, an error answer brings
     the request in first. */
  if (a->trace_on_error) {
    if (!error) return;
    trace_request(mod, channel);
  }
  /* Error number 1 on this ParID is entered as a bare ParID with service and sequence 0, not as an
     error frame. */
  if (a->par_id == NC_NET_PARID_IDENT && error && get16(a->resp + 4) == 1) {
    uint8_t d[8] = {0};
    put16(d, a->par_id);
    wr_net_trace(mod, mod->trace_id[11], d, 0, 0, a->obj_type, channel);
    return;
  }
  uint32_t id = a->service == 0 ? mod->trace_id[11] : mod->trace_id[9]; /* +752, +744 */
  if (a->par_id == NC_NET_PARID_SEG_WRITE && !*nc_mod_initialised(mod)) return;
  if (a->par_id == NC_NET_PARID_SEG_READ && *nc_mod_initialised(mod) == 1) {
    if (!error) return;
    /* With trace_on_error set, the request was already entered above; this avoids a second entry. */
    if (!a->trace_on_error) trace_request(mod, channel);
  }
  if (a->par_id == NC_NET_PARID_TRACE_STATUS) {
    uint8_t* seen = nc_trace_status_seen(mod, channel);
    if (a->resp[4] == *seen) return;
    *seen = a->resp[4];
    if (mod->trace_id[3]) id = mod->trace_id[3]; /* +720 */
  }
  wr_net_trace(mod, id, a->resp + 2, a->resp[1], a->resp[0], a->obj_type, channel);
}

/* A return of 0 means only that a frame was read. The caller must test outstanding to learn
   whether it answered the current request. */
unsigned nc_net_AcycRead(NC_MOD* mod, uint8_t channel) {
  NC_ACYC_CHANNEL* a = nc_acyc(mod);
  uint32_t received = 0;
  /* An error answer (10 bytes) always fits, whatever data length the caller expects. */
  uint32_t max = a->max_resp_len ? a->max_resp_len : NC_NET_FRAME_MAX;
  /* With 2 data bytes expected, max_resp_len is 6 and is raised to 10 here. */
  if (max < NC_NET_ERROR_FRAME) max = NC_NET_ERROR_FRAME;
  if (max > NC_NET_FRAME_MAX) max = NC_NET_FRAME_MAX;
  const uint16_t st = nc_net_lib_read(mod, a->handle, a->resp, max, &received, channel);
  if (st != 0) return st;
  a->received = received;
  /* A repeat keeps the sequence counter of the first send, so a late answer to an earlier try also
     completes the exchange. */
  if (received >= 4 && a->resp[0] == a->req[0]) {
    a->outstanding = 0;
    a->resp_par_id = get16(a->resp + 2);
    if (a->resp_par_id == NC_NET_PARID_ERROR && received >= 10) {
      a->err_number = get16(a->resp + 4);
      a->err_info = get32(a->resp + 6);
    } else {
      a->err_number = 0;
    }
  } else {
    a->err_number = 0;  /* an answer to an earlier request: ignored */
  }
  if (received >= 4) trace_response(mod, channel);
  return 0;
}

unsigned acyc_requ(NC_MOD* mod, ErrorRecord* err, uint16_t par_id, uint8_t service, uint16_t data_len,
                   uint32_t handle, uint8_t obj_type, uint8_t channel) {
  NC_ACYC_CHANNEL* a = nc_acyc(mod);
  a->repeats = 0;
  a->service = service;
  a->par_id = par_id;
  /* The 4 header bytes are sequence, service and ParID: 4 data bytes make a frame of 8. */
  a->frame_len = (uint16_t)(data_len + 4u);
  const int own = handle == a->handle;
  /* Counted per request and before the write, which copies it into the frame. */
  if (own) ++a->sequence;
  const unsigned st = nc_net_AcycWrite(mod, handle, obj_type, channel);
  if (st == 0) return 0;
  /* Number tells channel and direction, Info the write status: a failed own read gives 32200, a
     failed broadcast write 32218. */
  fill(err, par_id,
       own ? pick(service, NC_NET_ERR_WRITE_READ, NC_NET_ERR_WRITE_WRITE)
           : pick(service, NC_NET_ERR_BCAST_WRITE_READ, NC_NET_ERR_BCAST_WRITE_WRITE),
       st);
  return 1;
}

static void end_exchange(NC_ACYC_CHANNEL* a) {
  a->flag = 0;
  a->trace_on_error = 0;
}

static int timed_out(NC_MOD* mod) {
  NC_ACYC_CHANNEL* a = nc_acyc(mod);
  /* Unsigned subtraction survives the wrap of the clock: from 0xFFFFFFF0 to 0x10 are 32 units. */
  return (uint32_t)(nc_net_now(mod) - a->req_time) > a->timeout;
}

/* After a matching response: the drive's error answer goes into the record. */
static unsigned matched(NC_MOD* mod, ErrorRecord* err) {
  NC_ACYC_CHANNEL* a = nc_acyc(mod);
  if (a->resp_par_id != NC_NET_PARID_ERROR) return 0;
  fill(err, a->par_id, a->err_number, a->err_info);
  return 1;
}

/* Returns 0 for a good answer and 1 for any failure, with the reason in err; the channel flag is
   released either way. */
unsigned acyc_wait_resp(NC_MOD* mod, ErrorRecord* err, uint16_t par_id, uint8_t service, uint16_t resp_len,
                        uint8_t channel, uint8_t max_repeats) {
  NC_ACYC_CHANNEL* a = nc_acyc(mod);
  a->max_resp_len = (uint16_t)(resp_len + 4u);
  unsigned result;
  for (;;) {
    const unsigned st = nc_net_AcycRead(mod, channel);
    if (st == 0 && !a->outstanding) {
      if (a->repeats > a->max_repeats_seen) a->max_repeats_seen = a->repeats;
      result = matched(mod, err);
      break;
    }
    /* "No data yet" is the normal waiting state. Any other read status ends the exchange at once,
       without a repeat. */
    if (st != 0 && st != NC_NET_NO_DATA) {
      fill(err, par_id, pick(service, NC_NET_ERR_READ_READ, NC_NET_ERR_READ_WRITE), st);
      a->outstanding = 0;
      result = 1;
      break;
    }
    if (!timed_out(mod)) {
      nc_wait_ticks(0);
      continue;
    }
    /* max_repeats counts the sends after the first: 2 allows three sends and three time-outs. */
    if (a->repeats < max_repeats) {
      ++a->repeats;
      ++a->repeat_count;
      /* nc_net_AcycWrite refuses to send while a request is outstanding. */
      a->outstanding = 0;
      const unsigned w = nc_net_AcycWrite(mod, a->handle, a->obj_type, channel);
      if (w != 0) {
        fill(err, par_id, pick(service, NC_NET_ERR_WRITE_READ, NC_NET_ERR_WRITE_WRITE), w);
        result = 1;
        break;
      }
      continue;
    }
    /* Info holds the time-out of a single try, not the total waiting time. */
    fill(err, par_id, pick(service, NC_NET_ERR_TIMEOUT_READ, NC_NET_ERR_TIMEOUT_WRITE), nc_net_timeout_us(mod));
    a->outstanding = 0;
    result = 1;
    break;
  }
  end_exchange(a);
  return result;
}

unsigned acyc_requ_wait_resp(NC_MOD* mod, ErrorRecord* err, uint16_t par_id, uint8_t service,
                             uint16_t req_len, uint16_t resp_len, uint8_t obj_type, uint8_t channel,
                             uint8_t max_repeats) {
  NC_ACYC_CHANNEL* a = nc_acyc(mod);
  const RTK_HANDLE cs = mod->list ? mod->list->cs_cmd : 0;
  /* A holder of lower priority (the diagnostics task) must get the processor to end its
   * exchange: one tick between the tries. */
  while (!sem_alloc(&a->flag, cs)) nc_wait_ticks(1);
  /* After a failed send acyc_wait_resp is not reached, so the flag has to be released here. */
  if (acyc_requ(mod, err, par_id, service, req_len, a->handle, obj_type, channel) != 0) {
    end_exchange(a);
    return 1;
  }
  return acyc_wait_resp(mod, err, par_id, service, resp_len, channel, max_repeats);
}

/* Returns 1 while the answer is pending and 0 when the exchange has ended, well or badly; the
   caller finds a failure in err. This is the reverse of acyc_wait_resp, and nothing is repeated. */
unsigned acyc_resp(NC_MOD* mod, ErrorRecord* err, uint16_t par_id, uint8_t service, uint16_t resp_len,
                   uint8_t channel) {
  NC_ACYC_CHANNEL* a = nc_acyc(mod);
  a->max_resp_len = (uint16_t)(resp_len + 4u);
  const unsigned st = nc_net_AcycRead(mod, channel);
  if (st == 0 && !a->outstanding) {
    matched(mod, err);
  } else if (st != 0 && st != NC_NET_NO_DATA) {
    fill(err, par_id, pick(service, NC_NET_ERR_READ_READ, NC_NET_ERR_READ_WRITE), st);
    a->outstanding = 0;
  } else if (timed_out(mod)) {
    fill(err, par_id, pick(service, NC_NET_ERR_TIMEOUT_READ, NC_NET_ERR_TIMEOUT_WRITE), nc_net_timeout_us(mod));
    /* ParID 0 lets the caller tell a time-out from an answer. */
    a->resp_par_id = 0;
    a->outstanding = 0;
  } else {
    /* The flag stays held here, so the caller must poll again until 0 comes back. */
    return 1;
  }
  end_exchange(a);
  return 0;
}

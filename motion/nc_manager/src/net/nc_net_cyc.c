/* The cyclic parameter channel of an axis channel: one request at a time, carried to the
 * drive in the channel's cyclic data and answered there; a response belongs to the
 * request when its sequence counter is the request's. The cyclic task polls it once per
 * manager cycle until it answers or the channel's time-out passes. */
#include "net/nc_net.h"
#include "nc_trace.h"
#include <string.h>

/* Runs one request and one answer at a time over two 12-byte frames held in the channel's record.
   cyc_par_requ stamps the request with a new sequence number and sets the waiting flag;
   cyc_par_resp is then polled until it returns 0, which clears the flag and lets the next request
   in. Time is counted in the manager's cycle counter, so a channel's time-out is a number of
   manager cycles. */
#define CYC_SERVICE 10u
#define CYC_SEQUENCE 11u

static uint16_t get16(const uint8_t* p) { uint16_t v; memcpy(&v, p, 2); return v; }
static uint32_t get32(const uint8_t* p) { uint32_t v; memcpy(&v, p, 4); return v; }

/* The frame carries the service with service_base added, so the base is taken off again; the mask
   drops the borrow when that byte sum had wrapped. */
static uint8_t service_of(const NC_CYC_PAR_REQ* r) {
  return (uint8_t)((r->req[CYC_SERVICE] - r->service_base) & 0x0Fu);
}

static void trace_frame(NC_MOD* mod, const uint8_t frame[12], uint32_t id, uint8_t obj_type, uint8_t channel) {
  wr_net_trace(mod, id, frame, frame[CYC_SERVICE], frame[CYC_SEQUENCE], obj_type, channel);
}

static void trace_request(NC_MOD* mod, const NC_CYC_PAR_REQ* r, uint8_t channel) {
  const uint32_t id = service_of(r) == 0 ? mod->trace_id[6] : mod->trace_id[4]; /* +732, +724 */
  trace_frame(mod, r->req, id, r->obj_type, channel);
}

unsigned cyc_par_requ(NC_MOD* mod, ErrorRecord* err, uint8_t service, uint8_t obj_type, uint8_t channel) {
  NC_CYC_PAR_REQ* r = nc_cyc_par(mod, channel);
  /* A pending request keeps its frame and sequence number; the refused call only reports busy,
     with separate numbers for read and write. */
  if (r->waiting) {
    if (err) {
      err->ParID = r->par_id;
      err->Number = (uint16_t)(service == 0 ? NC_NET_ERR_CYC_BUSY_READ : NC_NET_ERR_CYC_BUSY_WRITE);
      err->Info = 0;
    }
    r->trace_on_error = 0;
    return 1;
  }
  /* Bytes 2 to 9 of the frame are not touched here, so a value to be sent must already stand
     there. */
  memcpy(r->req, &r->par_id, 2);
  r->req[CYC_SERVICE] = (uint8_t)(service + r->service_base);
  /* The counter wraps from 255 to 0. The new value is what stops the previous answer, still in the
     response frame, from matching. */
  r->req[CYC_SEQUENCE] = (uint8_t)(r->req[CYC_SEQUENCE] + 1u);
  r->obj_type = obj_type;
  r->cycle = mod->list ? mod->list->cycle_counter : 0;
  r->waiting = 1;
  if (!r->trace_on_error) trace_request(mod, r, channel);
  return 0;
}

unsigned cyc_par_resp(NC_MOD* mod, ErrorRecord* err, uint8_t channel) {
  NC_CYC_PAR_REQ* r = nc_cyc_par(mod, channel);
  const uint32_t now = mod->list ? mod->list->cycle_counter : 0;
  /* The unsigned difference stays right when the cycle counter wraps. */
  const uint32_t elapsed = now - r->cycle;
  r->elapsed = (uint16_t)elapsed;
  const uint8_t service = service_of(r);
  /* Tested before the time-out, so an answer that is present at a late poll still counts. */
  if (r->resp[CYC_SEQUENCE] == r->req[CYC_SEQUENCE]) {
    r->resp_par_id = get16(r->resp);
    const int error = r->resp_par_id == NC_NET_PARID_ERROR;
    if (error && err) {
      err->ParID = get16(r->req);
      err->Number = get16(r->resp + 2);
      err->Info = get32(r->resp + 4);
    }
    if (!r->trace_on_error || error) {
      /* With trace_on_error set the request was not traced when it was sent, so an error traces it
         now, ahead of its answer. */
      if (r->trace_on_error) trace_request(mod, r, channel);
      trace_frame(mod, r->resp, service == 0 ? mod->trace_id[7] : mod->trace_id[5], r->obj_type,
                  channel); /* +736, +728 */
    }
    r->waiting = 0;
    r->trace_on_error = 0;
    return 0;
  }
  const uint16_t timeout = *nc_mod_cyc_timeout(mod);
  /* With a time-out of 10 the poll at 10 elapsed cycles still waits and the one at 11 gives up. */
  if (elapsed <= timeout) return 1;
  if (err) {
    err->ParID = get16(r->req);
    err->Number = (uint16_t)(service == 0 ? NC_NET_ERR_CYC_READ_TIMEOUT : NC_NET_ERR_CYC_WRITE_TIMEOUT);
    err->Info = (uint32_t)timeout * mod->cycle_us;
  }
  /* A time-out also returns 0, meaning finished; the cleared identifier keeps an older answer from
     being taken for this one. */
  r->resp_par_id = 0;
  r->waiting = 0;
  r->trace_on_error = 0;
  return 0;
}

void write_last_requ_resp_net_trace(NC_MOD* mod, unsigned set, uint8_t obj_type, uint8_t index) {
  if (!mod || index >= NC_AXIS_CHANNELS) return;
  const NC_CYC_PAR_REQ* r = nc_cyc_par(mod, index);
  const uint32_t rq = set == 1 ? mod->trace_id[4] : mod->trace_id[6]; /* +724 or +732 */
  const uint32_t rs = set == 1 ? mod->trace_id[5] : mod->trace_id[7]; /* +728 or +736 */
  wr_net_trace(mod, rq, r->req, r->req[CYC_SERVICE], r->req[CYC_SEQUENCE], obj_type, index);
  wr_net_trace(mod, rs, r->resp, r->resp[CYC_SERVICE], r->resp[CYC_SEQUENCE], obj_type, index);
}

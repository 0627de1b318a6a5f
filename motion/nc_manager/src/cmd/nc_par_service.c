/* The parameter service's step and its sending and receiving (see nc_par_service.h).
 *
 * The request data area is the channel's cyclic request frame (its 6 data bytes); the
 * acyclic channel takes them from there into the module's request frame. A value is
 * put together in a buffer of its own before its first 6 bytes go there, so a long
 * structure never runs past the frame. A text read stops at the 32-character field
 * (31 characters and a NUL) and enters 32065; the service still ends with the ParID.
 * A text write of a parameter longer than the field is refused with 32064. */
#include "cmd/nc_par_service.h"
#include "cmd/nc_action.h"
#include "cmd/nc_par_data.h"
#include "net/nc_net.h"
#include "nc_errrec.h"
#include "nc_trace.h"
#include <string.h>

#define SEG_LEN 6u
#define VALUE_MAX 1024u

/* A view built anew on each call. What must last between cycles lies elsewhere: the step in the
   element's cmd_end, the rest length and segment address in the block-transfer record, the data in
   the request frame. */
typedef struct SVC {
  NC_MOD* mod;
  NC_OBJ_ELE* ele;
  NC_CHANNEL_CMD* chan;
  NC_CYC_PAR_REQ* cp;
  uint8_t* copy;    /* the command copy */
  uint8_t* caller;  /* the caller's parameter record */
  uint8_t* bt;      /* block-transfer record */
  int write, text;
} SVC;

static void svc_of(SVC* s, NC_MOD* mod, NC_OBJ_ELE* ele) {
  s->mod = mod;
  s->ele = ele;
  s->chan = &mod->channel[ele->index];
  s->cp = nc_cyc_par(mod, ele->index);
  s->copy = (uint8_t*)ele->par_copy;
  s->caller = (uint8_t*)ele->par_record;
  s->bt = (uint8_t*)s->chan + NC_CHAN_BLOCK_XFER;
  /* 2312 is 264 with bit 0x800 added, the bit that first_call accepts as leave to use reserved
     ParIDs. Other command parameters count as reads. */
  s->write = ele->cmd_param == 264u || ele->cmd_param == 2312u;
  s->text = ele->cmd_state == 401u;
}

/* Serves both directions: requests are built here, and resp copies read data back to the same
   place. */
static uint8_t* area(SVC* s) { return s->cp->req + 2; }
static uint32_t remaining(SVC* s) { return nc_get32(s->bt, 0); }
static void set_remaining(SVC* s, uint32_t v) { nc_put32(s->bt, 0, v); }
static uint8_t* seg_adr(SVC* s) { return (uint8_t*)(uintptr_t)nc_get32(s->bt, 4); }
static void set_seg_adr(SVC* s, uint8_t* p) { nc_put32(s->bt, 4, (uint32_t)(uintptr_t)p); }
static void result(SVC* s, int16_t r) { nc_put16(s->caller, NC_PAR_REC_RESULT, (uint16_t)r); }

static void enter_channel_error(SVC* s) { write_and_clear_ncobj_cmd_err_rec(s->mod, s->ele); }
/* Enters the error without ending the service; a caller that must stop follows it with fail. */
static void report(SVC* s, uint16_t number, uint16_t par_id) {
  s->chan->cmd_err.Info = par_id;
  write_err_rec_cmd(s->mod, s->ele, number, par_id);
}
/* The rest length has to be 0 when a service ends: a short value sets none, so first_response
   would take a leftover above 6 for a block transfer. */
static unsigned fail(SVC* s) {
  result(s, -1);
  set_remaining(s, 0);
  return 0;
}

/* The caller's text field, where a text read's segments go. */
static char* caller_text(SVC* s) { return (char*)s->caller + NC_PAR_REC_TEXT; }
static int into_caller_text(SVC* s) { return s->text && !s->write; }

/* ---- sending and receiving ---- */

static void mark_startup_entry(MC_NC_LIST* list) {
  NET_TRACE_ENTRY* e = p_netdat_NoNetTrace;
  if (!e) return;
  /* The entry stays unmarked once the trace has wrapped without being retained; the pointer is
     cleared either way, so an entry is handled once. */
  if (list->trace_wrapped == 0 || list->trace_retained != 0) e->data[2] = 1;
  p_netdat_NoNetTrace = NULL;
}

/* Sends over the cyclic channel once the module is initialised and over the acyclic one before
   that. The ParID and, for a write, the data area must be filled first, as both channels take them
   from there. */
static unsigned requ(NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t service) {
  NC_CYC_PAR_REQ* cp = nc_cyc_par(mod, ele->index);
  ErrorRecord* err = &mod->channel[ele->index].cmd_err;
  if (*nc_mod_initialised(mod)) {
    if (service == 0 && (ele->cmd_param & 0x8000u) && parid_ok_for_NoNetTrace(mod->list, cp->par_id)) {
      cp->trace_on_error = 1;
      mark_startup_entry(mod->list);
    }
    return cyc_par_requ(mod, err, service, (uint8_t)ele->obj_type, (uint8_t)ele->index);
  }
  NC_ACYC_CHANNEL* a = nc_acyc(mod);
  if (service == 1) memcpy(a->req + 4, cp->req + 2, SEG_LEN);
  return acyc_requ(mod, err, cp->par_id, service, service == 1 ? SEG_LEN : 0, a->handle, (uint8_t)ele->obj_type,
                   (uint8_t)ele->index);
}

/* Answers 1 while the response is outstanding. A 0 means only that the exchange is over; the
   caller has to look at cmd_err.Number to tell success from failure. */
static unsigned resp(NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t service, uint16_t* resp_par_id) {
  NC_CYC_PAR_REQ* cp = nc_cyc_par(mod, ele->index);
  ErrorRecord* err = &mod->channel[ele->index].cmd_err;
  if (*nc_mod_initialised(mod)) {
    if (cyc_par_resp(mod, err, (uint8_t)ele->index) == 1) return 1;
    *resp_par_id = cp->resp_par_id;
    if (service == 0) memcpy(cp->req + 2, cp->resp + 2, SEG_LEN);
    return 0;
  }
  NC_ACYC_CHANNEL* a = nc_acyc(mod);
  if (acyc_resp(mod, err, cp->par_id, service, service == 1 ? SEG_LEN : 252u, (uint8_t)ele->index) == 1) return 1;
  *resp_par_id = a->resp_par_id;
  if (service == 0) memcpy(cp->req + 2, a->resp + 4, SEG_LEN);
  return 0;
}

unsigned svc_wr_requ(NC_MOD* mod, NC_OBJ_ELE* ele) { return requ(mod, ele, 1); }
unsigned svc_rd_requ(NC_MOD* mod, NC_OBJ_ELE* ele) { return requ(mod, ele, 0); }
unsigned svc_wr_resp(NC_MOD* mod, NC_OBJ_ELE* ele, uint16_t* resp_par_id) { return resp(mod, ele, 1, resp_par_id); }
unsigned svc_rd_resp(NC_MOD* mod, NC_OBJ_ELE* ele, uint16_t* resp_par_id) { return resp(mod, ele, 0, resp_par_id); }

/* ---- the step ---- */

static unsigned send(SVC* s) { return s->write ? svc_wr_requ(s->mod, s->ele) : svc_rd_requ(s->mod, s->ele); }

/* Checks the request and sends it. Each refusal leaves -1 in the caller's record and ends the
   service; otherwise the response is polled from the next call on. */
static unsigned first_call(SVC* s) {
  MC_NC_LIST* list = s->mod->list;
  const uint16_t pid = nc_get16(s->copy, NC_PAR_REC_PARID);
  if (pid == 0) { report(s, NC_ERR_PAR_ID_ZERO, 0); return fail(s); }
  if (pid >= 0x8400u && pid <= 0xF7FFu && !(s->ele->cmd_param & 0x800u) && !s->mod->reserved_parid_ok) {
    report(s, NC_ERR_PAR_RESERVED, pid);
    return fail(s);
  }
  const uint8_t* adr = (const uint8_t*)(uintptr_t)nc_get32(s->copy, NC_PAR_REC_ADR);
  /* Text services carry their value in the record's text field, so they need no data address. */
  if (!s->text && !adr) { report(s, NC_ERR_PAR_DATA_ADR_ZERO, pid); return fail(s); }
  s->cp->par_id = pid;
  if (s->write) {
    uint8_t value[VALUE_MAX];
    uint32_t len = 0;
    memset(value, 0, sizeof value);
    if (s->text) {
      const uint32_t e = convert_text_to_wr_dat(list, pid, (const char*)s->copy + NC_PAR_REC_TEXT, value, &len);
      if (e == 0 && len > NC_PAR_TEXT_SIZE) { report(s, NC_ERR_PAR_TEXT_TO_BIN, pid); return fail(s); }
      if (e) { report(s, (uint16_t)e, pid); return fail(s); }
    } else {
      copy_service_par_dat(list, pid, adr, value, &len);
    }
    /* Six bytes go out whatever the length; the cleared buffer pads a 2-byte value with four
       zeros. */
    memcpy(area(s), value, SEG_LEN);
    /* A long value is only announced here: for 20 bytes the frame starts with the number 20, and
       the data follows from its first byte in the block transfer. */
    if (len > SEG_LEN) {
      set_remaining(s, len);
      nc_put32(area(s), 0, len);
    }
  }
  if (send(s)) { enter_channel_error(s); return fail(s); }
  s->ele->cmd_end = 1;
  return 1;
}

static unsigned finish(SVC* s, uint16_t pid_or_resp, uint16_t last_resp) {
  if (into_caller_text(s) && remaining(s) == 0 && seg_adr(s)) {
    /* a text read by segments ends with a NUL in its field */
    char* t = caller_text(s);
    char* end = (char*)seg_adr(s);
    /* The address stands behind the last character kept: a 20-byte text gets its NUL at offset 20,
       a 40-byte one at offset 31. */
    if (end >= t && end < t + NC_PAR_TEXT_SIZE) *end = '\0';
  }
  /* A last response ParID of 0 or 0xFFFF marks the service as failed, whichever ParID was to be
     reported. */
  result(s, last_resp == 0 || last_resp == 0xFFFFu ? (int16_t)-1 : (int16_t)pid_or_resp);
  return 0;
}

static unsigned next_segment(SVC* s);

static unsigned start_block_transfer(SVC* s) {
  nc_put32(s->bt, 8, SEG_LEN);
  uint8_t* adr;
  if (!s->text) adr = (uint8_t*)(uintptr_t)nc_get32(s->copy, NC_PAR_REC_ADR);
  else if (s->write) adr = s->copy + NC_PAR_REC_TEXT;
  else adr = (uint8_t*)caller_text(s);
  set_seg_adr(s, adr);
  /* The error does not stop the transfer; all segments are still fetched and take_segment drops
     what does not fit. */
  if (into_caller_text(s) && remaining(s) > NC_PAR_TEXT_SIZE - 1u)
    report(s, NC_ERR_PAR_BIN_TO_TEXT, nc_get16(s->copy, NC_PAR_REC_PARID));
  /* Set before the call, so that a segment held back by a high-priority command is tried again in
     the next cycle. */
  s->ele->cmd_end = 2;
  return next_segment(s);
}

static unsigned first_response(SVC* s) {
  MC_NC_LIST* list = s->mod->list;
  uint16_t rpid = 0;
  if ((s->write ? svc_wr_resp(s->mod, s->ele, &rpid) : svc_rd_resp(s->mod, s->ele, &rpid)) == 1) return 1;
  if (s->chan->cmd_err.Number != 0) {
    enter_channel_error(s);
    /* Without this the length announced by first_call would start a block transfer after a failed
       request. */
    if (s->write) set_remaining(s, 0);
  } else if (!s->write) {
    uint8_t six[VALUE_MAX];
    uint32_t len = 0;
    /* The descriptor may give a length above 6; the bytes behind the received six then read as
       zeros. */
    memset(six, 0, sizeof six);
    memcpy(six, area(s), SEG_LEN);
    if (!s->text) {
      copy_service_par_dat(list, rpid, six, (void*)(uintptr_t)nc_get32(s->copy, NC_PAR_REC_ADR), &len);
    } else {
      const uint32_t e = convert_rd_dat_to_text(list, rpid, six, caller_text(s), &len);
      if (e) report(s, (uint16_t)e, rpid);
    }
    if (len > SEG_LEN) set_remaining(s, len);
  }
  /* For a write the rest length comes from first_call, for a read from the descriptor just above. */
  if (remaining(s) > SEG_LEN) return start_block_transfer(s);
  /* The NULL keeps finish from writing a NUL through the address of an earlier transfer. */
  set_seg_adr(s, NULL);
  return finish(s, rpid, rpid);
}

static unsigned next_segment(SVC* s) {
  /* A waiting high-priority command goes first: the cycle is given up with cmd_end still 2. This
     is tested only before a request, so a segment already sent still gets its response collected. */
  if (s->chan->pending_hp != 0) {
    s->chan->step_taken = 0;
    return 1;
  }
  const uint32_t rest = remaining(s);
  if (s->write) {
    uint8_t* p = seg_adr(s);
    const uint32_t n = rest > SEG_LEN ? SEG_LEN : rest;
    /* The last segment has its own ParID, the next number up. With 20 bytes the rest runs 20, 14,
       8, 2: three ordinary segments, then a last one of two bytes and four zeros. A rest of
       exactly 6 is also a last segment. */
    s->cp->par_id = rest > SEG_LEN ? NC_NET_PARID_SEG_WRITE : (uint16_t)(NC_NET_PARID_SEG_WRITE + 1u);
    memset(area(s), 0, SEG_LEN);
    memcpy(area(s), p, n);
    set_seg_adr(s, p + n);
    /* A write counts its bytes off when sending, a read only when take_segment stores them. */
    set_remaining(s, rest - n);
  } else {
    s->cp->par_id = rest <= SEG_LEN ? (uint16_t)(NC_NET_PARID_SEG_READ + 1u) : NC_NET_PARID_SEG_READ;
  }
  if (send(s)) { enter_channel_error(s); return fail(s); }
  s->ele->cmd_end = 3;
  return 1;
}

/* A text read keeps 31 characters of its field, the rest of the data is dropped. */
static void take_segment(SVC* s, uint32_t n) {
  uint8_t* p = seg_adr(s);
  uint32_t keep = n;
  if (into_caller_text(s)) {
    const char* t = caller_text(s);
    const uint32_t used = (uint32_t)((const char*)p - t);
    /* For a 40-byte text five segments fill 30 characters, the sixth adds one and the seventh
       none. */
    const uint32_t room = used < NC_PAR_TEXT_SIZE - 1u ? NC_PAR_TEXT_SIZE - 1u - used : 0u;
    if (keep > room) keep = room;
  }
  memcpy(p, area(s), keep);
  set_seg_adr(s, p + keep);
  /* Reduced by the received length, not the kept one, or a cut text would never reach 0 and end. */
  set_remaining(s, remaining(s) - n);
}

static unsigned segment_response(SVC* s) {
  uint16_t rpid = 0;
  if ((s->write ? svc_wr_resp(s->mod, s->ele, &rpid) : svc_rd_resp(s->mod, s->ele, &rpid)) == 1) return 1;
  const uint16_t pid = nc_get16(s->copy, NC_PAR_REC_PARID);
  if (s->chan->cmd_err.Number != 0) {
    enter_channel_error(s);
    /* An error in one segment gives up the rest of the transfer. */
    set_remaining(s, 0);
    return finish(s, pid, rpid);
  }
  if (!s->write) {
    const uint32_t rest = remaining(s);
    take_segment(s, rest <= SEG_LEN ? rest : SEG_LEN);
  }
  /* For a write this is 0 once the last segment, counted off when sent, has been answered. */
  if (remaining(s) == 0) return finish(s, pid, rpid);
  s->ele->cmd_end = 2;
  return next_segment(s);
}

/* One step per call, chosen by cmd_end, which must be 0 at the start: 1 awaits the first response,
   2 sends a segment, 3 awaits its response. The request is read from the command copy, while
   results go to the caller's record. */
unsigned cmd_service(NC_MOD* mod, NC_OBJ_ELE* ele) {
  if (!mod || !ele || ele->index >= NC_AXIS_CHANNELS || !ele->par_copy || !ele->par_record) return 0;
  SVC s;
  svc_of(&s, mod, ele);
  switch (ele->cmd_end) {
    case 0: return first_call(&s);
    case 1: return first_response(&s);
    case 2: return next_segment(&s);
    case 3: return segment_response(&s);
    default: return 0;
  }
}

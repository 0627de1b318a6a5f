/* The parameter lists' checks, their two executors and the commands of states 406 and
 * 408 (see nc_par_list.h).
 *
 * A value is sized by its descriptor before it is copied, so an entry of a parameter
 * longer than 6 bytes is refused without reading past its value field; a shadow copy
 * takes at most the 8 bytes of the entry's value field. With the module's network-cycle
 * parameter transfer on, a write list of enough entries is handed to the network-cycle
 * task, which sends all but the final reserved entries; the NC manager then sends
 * those itself. */
#include "cmd/nc_par_list.h"
#include "cmd/nc_action.h"
#include "cmd/nc_par_data.h"
#include "net/nc_net.h"
#include "nc_errrec.h"
#include <string.h>

#define VALUE_FIELD 8u

static uint8_t* at(uint32_t adr) { return (uint8_t*)(uintptr_t)adr; }

static uint16_t entry_size_of(uint16_t format) {
  switch (format) {
    case 0: return 8;
    case 1: case 2: return 12;
    case 3: return 16;
    case 254: case 255: return 20;
    default: return 0;
  }
}

static void fill(ErrorRecord* err, uint16_t par_id, uint16_t number, uint32_t info) {
  err->ParID = par_id;
  err->Number = number;
  err->Info = info;
}

unsigned par_list_input_ok(const uint8_t* rec, uint16_t* entry_size, ErrorRecord* err) {
  if (!rec) { fill(err, 0, NC_ERR_LIST_RECORD_ZERO, 0); return 0; }
  if (nc_get32(rec, NC_LIST_REC_ENTRIES) == 0) { fill(err, 0, NC_ERR_LIST_ENTRIES_ZERO, 0); return 0; }
  const uint32_t length = nc_get32(rec, NC_LIST_REC_LENGTH);
  if (length == 0) { fill(err, 0, NC_ERR_LIST_LENGTH_ZERO, 0); return 0; }
  const uint16_t size = entry_size_of(nc_get16(rec, NC_LIST_REC_FORMAT));
  if (size == 0) { fill(err, 0, NC_ERR_LIST_FORMAT, 0); return 0; }
  if (length < size) { fill(err, 0, NC_ERR_LIST_LENGTH_INVALID, 0); return 0; }
  *entry_size = size;
  return 1;
}

/* ---- the shared parts of both executors ---- */

typedef struct LST {
  NC_MOD* mod;
  NC_OBJ_ELE* ele;
  NC_CHAN_PAR_LIST* cl;
  NC_CHANNEL_CMD* chan;
  NC_CYC_PAR_REQ* cp;
  ErrorRecord* err;
  uint8_t* rec;
  uint16_t format;
} LST;

static void lst_of(LST* s, NC_MOD* mod, NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* cl) {
  s->mod = mod;
  s->ele = ele;
  s->cl = cl;
  s->chan = &mod->channel[ele->index];
  s->cp = nc_cyc_par(mod, ele->index);
  s->err = &s->chan->cmd_err;
  s->rec = at(nc_get32(ele->par_copy, 0));
  s->format = s->rec ? nc_get16(s->rec, NC_LIST_REC_FORMAT) : 0;
}

static uint8_t* entry(LST* s) { return at(s->cl->current); }
static int beyond_last(LST* s) { return s->cl->current > s->cl->last; }
static int text_format(uint16_t f) { return f == 1 || f == 3; }
static uint32_t text_chars(uint16_t f) { return f == 1 ? 10u : 14u; }

/* An outcome byte of the caller's record (accepted, rejected, aborted): its application
 * task polls it with no lock and then reads what the list wrote (the count, the
 * shadows), so it is set last, by a release store. */
static void outcome(uint8_t* rec, unsigned ofs) { orv_atomic_release_u8(rec + ofs, 1u); }

static void end_accepted(LST* s) {
  orv_atomic_relaxed_store_u32((uint32_t*)(void*)(s->rec + NC_LIST_REC_COUNT), s->cl->index);  /* polled */
  if (s->cl->target) orv_atomic_release_u8(at(s->cl->target), s->cl->result);
  s->cl->state = 2;
}

static void advance(LST* s) {
  ++s->cl->index;
  s->cl->current += s->cl->entry_size;
}

/* The entry's ParID is not allowed here, its value address is 0, or it is too long:
 * the record filled, 0; else 1. */
static int entry_checks(LST* s, uint16_t pid) {
  const uint16_t idx = s->cl->index;
  if (!s->cl->reserved_ok && pid >= 0x8400u && pid <= 0xF7FFu) {
    fill(s->err, pid, NC_ERR_PAR_RESERVED_LIST, 1);
    return 0;
  }
  if (s->format == 0 && nc_get32(entry(s), 4) == 0) {
    fill(s->err, pid, NC_ERR_LIST_VALUE_ADR_ZERO, idx);
    return 0;
  }
  return 1;
}

/* The request data of a write entry into the channel's request frame; 0 with the
 * record filled when the entry is refused. */
static int prepare(LST* s) {
  MC_NC_LIST* list = s->mod->list;
  uint8_t* e = entry(s);
  const uint16_t pid = nc_get16(e, 0), idx = s->cl->index;
  if (!entry_checks(s, pid)) return 0;
  uint8_t value[VALUE_FIELD] = {0};
  uint32_t len = 0;
  if (text_format(s->format)) {
    const uint32_t n = text_chars(s->format);
    char t[16];
    memcpy(t, e + 2, n);
    t[n] = '\0';
    if (!memchr(e + 2, '\0', n)) { fill(s->err, pid, NC_ERR_LIST_TEXT_TOO_LONG, idx); return 0; }
    uint8_t big[1024];
    if (nc_pd_from_text(nc_list_par_desc(list), pid, t, big, &len) != 0) {
      fill(s->err, pid, NC_ERR_LIST_TEXT_INVALID, idx);
      return 0;
    }
    if (len <= 6) memcpy(value, big, len);
  } else {
    const uint32_t need = len_par_dat(list, pid);
    if (need != NC_PAR_NO_DESC && need > 6) { fill(s->err, pid, NC_ERR_LIST_DATA_TOO_LONG, idx); return 0; }
    const uint8_t* src = s->format == 0 ? at(nc_get32(e, 4)) : e + 4;
    copy_service_par_dat(list, pid, src, value, &len);
  }
  if (len > 6) { fill(s->err, pid, NC_ERR_LIST_DATA_TOO_LONG, idx); return 0; }
  s->cp->par_id = pid;
  memcpy(s->cp->req + 2, value, 6);
  return 1;
}

/* An entry failed: the record into the object's FIFO, the list rejected. */
static unsigned rejected(LST* s) {
  write_and_clear_ncobj_cmd_err_rec(s->mod, s->ele);
  s->cl->result = 0;
  s->cl->state = 2;
  if (s->rec) outcome(s->rec, NC_LIST_REC_REJECTED);
  return 0;
}

/* ---- writing ---- */

unsigned par_list_init_execute(NC_MOD* mod, NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* cl) {
  LST s;
  lst_of(&s, mod, ele, cl);
  for (;;) {
    if (cl->state == 0) {
      if (beyond_last(&s)) { end_accepted(&s); return 0; }
      if (s.chan->pending_hp != 0) {
        s.chan->step_taken = 0;
        uint8_t* stop = nc_mask(ele, MASK_STOP_REQUEST);
        uint8_t* started = nc_mask(ele, MASK_MOTION_START);
        if ((*stop & ele->channel_bit) && (*started & ele->channel_bit)) {
          outcome(s.rec, NC_LIST_REC_ABORTED);
          *started &= (uint8_t)~ele->channel_bit;
          cl->state = 2;
          return 0;
        }
        return 1;
      }
      if (!prepare(&s)) return rejected(&s);
      if (cyc_par_requ(mod, s.err, 1, (uint8_t)ele->obj_type, (uint8_t)ele->index) != 0) return rejected(&s);
      cl->state = 1;
      return 1;
    }
    if (cl->state != 1) return 0;
    if (cyc_par_resp(mod, s.err, (uint8_t)ele->index) == 1) return 1;
    if (s.err->Number != 0) return rejected(&s);
    uint8_t* e = entry(&s);
    if (s.format == 255) {
      uint8_t* shadow = at(nc_get32(e, 12));
      uint32_t n = e[16];
      if (n > VALUE_FIELD) n = VALUE_FIELD;
      if (shadow) memcpy(shadow, e + 4, n);
    }
    cl->state = 0;
    advance(&s);
  }
}

/* ---- reading ---- */

/* The response into the entry; 0 with the record filled when it does not fit. */
static int store(LST* s) {
  MC_NC_LIST* list = s->mod->list;
  uint8_t* e = entry(s);
  const uint16_t pid = nc_get16(e, 0), idx = s->cl->index;
  uint8_t data[1024] = {0};
  memcpy(data, s->cp->resp + 2, 6);
  uint32_t len = 0;
  if (text_format(s->format)) {
    char t[NC_PAR_TEXT_SIZE];
    const uint32_t n = text_chars(s->format);
    if (convert_rd_dat_to_text(list, pid, data, t, &len) != 0) {
      fill(s->err, pid, NC_ERR_LIST_TEXT_INVALID, idx);
      return 0;
    }
    if (strlen(t) >= n) { fill(s->err, pid, NC_ERR_LIST_TEXT_TOO_LONG, idx); return 0; }
    memcpy(e + 2, t, strlen(t) + 1);
    return 1;
  }
  uint8_t* dst = s->format == 0 ? at(nc_get32(e, 4)) : e + 4;
  uint8_t value[VALUE_FIELD];
  copy_service_par_dat(list, pid, data, value, &len);
  memcpy(dst, value, len > 6 ? 6 : len);
  return 1;
}

unsigned par_list_read_execute(NC_MOD* mod, NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* cl) {
  LST s;
  lst_of(&s, mod, ele, cl);
  for (;;) {
    if (cl->state == 0) {
      if (s.chan->pending_hp != 0) {
        s.chan->step_taken = 0;
        return 1;
      }
      const uint16_t pid = nc_get16(entry(&s), 0);
      if (!entry_checks(&s, pid)) return rejected(&s);
      const uint32_t len = pid == 0 ? 0u : len_par_dat(mod->list, pid);
      if (len > 6) {
        fill(s.err, pid, NC_ERR_LIST_DATA_TOO_LONG, cl->index);
        return rejected(&s);
      }
      s.cp->par_id = pid;
      if (cyc_par_requ(mod, s.err, 0, (uint8_t)ele->obj_type, (uint8_t)ele->index) != 0) return rejected(&s);
      cl->state = 1;
      return 1;
    }
    if (cl->state != 1) return 0;
    if (cyc_par_resp(mod, s.err, (uint8_t)ele->index) == 1) return 1;
    if (s.err->Number != 0) {
      const uint16_t number = s.err->Number;
      if (s.cp->resp_par_id == 0 || number < 32768u) return rejected(&s);
      /* a warning: entered and marked, and the list goes on */
      write_and_clear_ncobj_cmd_err_rec(mod, ele);
      outcome(s.rec, NC_LIST_REC_REJECTED);
    }
    if (!store(&s)) return rejected(&s);
    advance(&s);
    if (beyond_last(&s)) { end_accepted(&s); return 0; }
    cl->state = 0;
  }
}

/* ---- the commands ---- */

/* Sets up the channel's list for the record; the reserved ParIDs by the action. */
static NC_CHAN_PAR_LIST* setup(NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t* rec, uint16_t size) {
  NC_CHAN_PAR_LIST* cl = nc_chan_par_list(mod, ele->index);
  cl->index = 0;
  cl->state = 0;
  cl->result = 1;
  cl->target = (uint32_t)(uintptr_t)(rec + NC_LIST_REC_ACCEPTED);
  cl->current = nc_get32(rec, NC_LIST_REC_ENTRIES);
  cl->last = cl->current + nc_get32(rec, NC_LIST_REC_LENGTH) - size;
  cl->entry_size = size;
  cl->reserved_ok = (uint8_t)((ele->cmd_param & 0x800u) || mod->reserved_parid_ok);
  return cl;
}

/* The end of a list coupled to the channel's masks. */
static void motion_end(NC_OBJ_ELE* ele) {
  uint8_t* started = nc_mask(ele, MASK_MOTION_START);
  uint8_t* stop = nc_mask(ele, MASK_STOP_REQUEST);
  uint8_t* done = nc_mask(ele, MASK_MOTION_DONE);
  const uint8_t bit = ele->channel_bit;
  if (*started & bit) {
    *done |= bit;
    *started &= (uint8_t)~bit;
  } else if (!(*stop & bit)) {
    uint8_t* ax = (uint8_t*)ele->data;
    const uint8_t* as = nc_axis_state(ele);
    if (ax && as) {
      nc_live_put16(ax, AX_MOVE_KIND, nc_get16(as, AS_MOVE_SAVED));
      nc_live_put16(ax, AX_MOVE_SUBJECT, nc_get16(as, AS_MOVE_SAVED + 2));
    }
    *done |= bit;
    *started &= (uint8_t)~bit;
  }
}

/* The final entries that the NC manager keeps for itself after a network-cycle transfer. */
static uint16_t reserved_final(const uint8_t* rec) {
  const uint16_t flags = nc_get16(rec, NC_LIST_REC_FLAGS);
  if (flags & NC_LIST_FLAG_FINAL) return nc_get16(rec, NC_LIST_REC_FINAL);
  return (flags & NC_LIST_FLAG_MOTION) ? 1u : 0u;
}

/* Hands the list to the network-cycle task when at least two entries lie before the
 * reserved ones. */
static void netcyc_handover(NC_MOD* mod, NC_OBJ_ELE* ele, const uint8_t* rec, NC_CHAN_PAR_LIST* cl) {
  NC_NETCYC_TRANSFER* t = nc_netcyc_transfer(mod, ele->index);
  NC_CYC_PAR_REQ* cp = nc_cyc_par(mod, ele->index);
  cp->elapsed = 0;
  t->counter = 0;
  t->status = 0;
  t->object = ele;
  t->seq_start = cp->req[11];
  const uint32_t n = reserved_final(rec);
  const uint32_t back = n * cl->entry_size;
  t->reserved = 0;
  if (cl->last < cl->current + back) return;  /* everything is reserved */
  t->reserved = (uint16_t)n;
  cl->last -= back;
  if (cl->last >= cl->current + cl->entry_size) t->active = 1;
}

/* While the network-cycle task sends: 1 busy, 0 the list ended (aborted); 2 when the
 * transfer is over and the NC manager goes on. */
static unsigned netcyc_wait(NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t* rec, NC_CHAN_PAR_LIST* cl, int motion) {
  NC_NETCYC_TRANSFER* t = nc_netcyc_transfer(mod, ele->index);
  NC_CHANNEL_CMD* c = &mod->channel[ele->index];
  if (t->active) {
    if (!(c->pending_hp && t->status < 0)) return 1;
    if (motion && (*nc_mask(ele, MASK_STOP_REQUEST) & ele->channel_bit)) {
      t->active = 0;
      t->status = 0;
      outcome(rec, NC_LIST_REC_ABORTED);
      *nc_mask(ele, MASK_MOTION_START) &= (uint8_t)~ele->channel_bit;
      return 0;
    }
    c->step_taken = 0;
    return 1;
  }
  if (cl->result == 0) {
    if (c->cmd_err.Number != 0) write_err_rec(ele, &c->cmd_err);
    memset(&c->cmd_err, 0, sizeof c->cmd_err);
    outcome(rec, NC_LIST_REC_REJECTED);
    if (motion) *nc_mask(ele, MASK_MOTION_START) &= (uint8_t)~ele->channel_bit;
  } else {
    cl->last += (uint32_t)t->reserved * cl->entry_size;
  }
  t->reserved = 0;
  return 2;
}

unsigned cmd_par_list_init(NC_MOD* mod, NC_OBJ_ELE* ele) {
  if (!mod || !ele || ele->index >= NC_AXIS_CHANNELS || !ele->par_copy) return 0;
  uint8_t* rec = at(nc_get32(ele->par_copy, 0));
  const int motion = rec && (nc_get16(rec, NC_LIST_REC_FLAGS) & NC_LIST_FLAG_MOTION);
  NC_CHAN_PAR_LIST* cl = nc_chan_par_list(mod, ele->index);
  if (ele->cmd_end == 0) {
    uint16_t size = 0;
    if (!par_list_input_ok(rec, &size, &mod->channel[ele->index].cmd_err)) {
      write_and_clear_ncobj_cmd_err_rec(mod, ele);
      if (!rec) return 0;
      outcome(rec, NC_LIST_REC_REJECTED);
      if (motion) motion_end(ele);
      return 0;
    }
    if (motion && !(*nc_mask(ele, MASK_MOTION_START) & ele->channel_bit)) {
      outcome(rec, NC_LIST_REC_ABORTED);
      return 0;
    }
    setup(mod, ele, rec, size);
    ele->cmd_end = 2;
    if (mod->netcyc_switch & NC_NETCYC_LIST_ON) {
      netcyc_handover(mod, ele, rec, cl);
      ele->cmd_end = 1;
    }
  }
  if (ele->cmd_end == 1) {
    const unsigned w = netcyc_wait(mod, ele, rec, cl, motion);
    if (w != 2) return w;
    ele->cmd_end = 2;
  }
  if (ele->cmd_end != 2) return 0;
  if (!orv_atomic_acquire_u8(rec + NC_LIST_REC_REJECTED) && par_list_init_execute(mod, ele, cl) == 1) return 1;
  if (motion) motion_end(ele);
  return 0;
}

unsigned cmd_par_list_read(NC_MOD* mod, NC_OBJ_ELE* ele) {
  if (!mod || !ele || ele->index >= NC_AXIS_CHANNELS || !ele->par_copy) return 0;
  NC_CHAN_PAR_LIST* cl = nc_chan_par_list(mod, ele->index);
  if (ele->cmd_end == 0) {
    uint8_t* rec = at(nc_get32(ele->par_copy, 0));
    uint16_t size = 0;
    if (!par_list_input_ok(rec, &size, &mod->channel[ele->index].cmd_err)) {
      write_and_clear_ncobj_cmd_err_rec(mod, ele);
      if (rec) outcome(rec, NC_LIST_REC_REJECTED);
      return 0;
    }
    setup(mod, ele, rec, size);
    ele->cmd_end = 1;
  }
  return par_list_read_execute(mod, ele, cl);
}

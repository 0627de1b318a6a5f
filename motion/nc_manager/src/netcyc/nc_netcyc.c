/* Network-cycle streaming of a handed-over write list (see nc_netcyc.h).
 *
 * The list position is the channel's parameter-list buffer: each request takes the
 * entry at `current` and moves it on, up to `last`; when the list ends well the buffer
 * points behind the last entry sent, so the NC manager goes on with the entries it kept
 * for itself. A failure leaves the error in the channel's command error record and the
 * buffer's result 0, which the NC manager enters into the object's error FIFO. */
#include "netcyc/nc_netcyc.h"
#include "cmd/nc_action.h"
#include "cmd/nc_par_data.h"
#include "cmd/nc_par_list.h"
#include "config/nc_par_desc.h"
#include "nc_errrec.h"
#include "nc_trace.h"
#include "nc_util.h"
#include "net/nc_net.h"
#include <string.h>

/* Streams parameter writes over the cyclic channel frames without waiting for each answer.
   NcNetCyc_Global_Funct picks the modules of one task class, and every present channel then makes
   one step in NcNetCyc_NcChannel_Funct: adopt a handed-over list, evaluate a new answer, send the
   next request if one is due. The channel record carries the state from cycle to cycle in its
   flags and sequence counters. Start and end of a list reset this record, so nothing of one list
   reaches the next. */
#define FRAME_SERVICE 10u
#define FRAME_SEQUENCE 11u
#define SEQ_BEHIND_IGNORED 2u

static uint8_t* at(uint32_t adr) { return (uint8_t*)(uintptr_t)adr; }

static void fill(ErrorRecord* err, uint16_t par_id, uint16_t number, uint32_t info) {
  err->ParID = par_id;
  err->Number = number;
  err->Info = info;
}

static const uint8_t* list_record(const NC_OBJ_ELE* ele) {
  return ele && ele->par_copy ? at(nc_get32(ele->par_copy, 0)) : NULL;
}

static uint16_t list_format(const NC_OBJ_ELE* ele) {
  const uint8_t* rec = list_record(ele);
  return rec ? nc_get16(rec, NC_LIST_REC_FORMAT) : 0u;
}

/* Counts the requests not yet answered, modulo 256. With 2 sent last and 255 expected next the
   result is 4 (255, 0, 1 and 2); it is 0 when the expected number is the one after the last sent. */
static uint8_t outstanding(const NC_NETCYC_REC* r) { return (uint8_t)(r->seq_sent + 1u - r->seq_expect); }

/* The list's data of the entry into value[6]; 0 or the error number. */
static unsigned entry_data(MC_NC_LIST* list, uint16_t format, const uint8_t* e, uint16_t pid, uint8_t value[6]) {
  uint8_t big[1024];
  uint32_t len = 0;
  if (format == 1 || format == 3) {
    const uint32_t n = format == 1 ? 10u : 14u;
    /* The text needs its terminator within the 10 or 14 bytes of the entry; otherwise it would run
       into the next one. */
    if (!memchr(e + 2, '\0', n)) return NC_ERR_LIST_TEXT_TOO_LONG;
    char t[16];
    memcpy(t, e + 2, n);
    t[n] = '\0';
    if (nc_pd_from_text(nc_list_par_desc(list), pid, t, big, &len) != 0) return NC_ERR_LIST_TEXT_INVALID;
  } else {
    /* Tested before the copy because v holds only 8 bytes. A parameter without description passes
       here and is judged by the length test below. */
    const uint32_t need = len_par_dat(list, pid);
    if (need != NC_PAR_NO_DESC && need > 6) return NC_ERR_LIST_DATA_TOO_LONG;
    /* Format 0 carries the address of the data at byte 4, the other binary formats the data
       itself. */
    const uint8_t* src = format == 0 ? at(nc_get32(e, 4)) : e + 4;
    uint8_t v[8] = {0};
    copy_service_par_dat(list, pid, src, v, &len);
    memcpy(big, v, sizeof v);
  }
  if (len > 6) return NC_ERR_LIST_DATA_TOO_LONG;
  /* Short values are padded with zeros, so a 2-byte parameter leaves bytes 2 to 5 of the value at
     0. */
  memset(value, 0, 6);
  memcpy(value, big, len);
  return 0;
}

/* Turns one list entry into a request frame. The list position moves only after the frame is
   written, so on an error it still points to the entry concerned. Returning 0 does not prove that
   something was sent. */
unsigned NcNetCyc_ParRequ(NC_MOD* mod, NC_OBJ_ELE* ele) {
  if (!mod || !ele || ele->index >= NC_AXIS_CHANNELS) return 0;
  const unsigned ch = ele->index;
  NC_NETCYC_REC* r = nc_netcyc_rec(mod, ch);
  NC_CHANNEL_CMD* c = &mod->channel[ch];
  NC_CHAN_PAR_LIST* cl = nc_chan_par_list(mod, ch);
  NC_CYC_PAR_REQ* cp = nc_cyc_par(mod, ch);
  /* A pending high-priority command or an error answer stops further requests. */
  if (c->pending_hp || (r->flags & NC_NETCYC_ERR_ANSWER)) return 0;
  if (cl->current > cl->last || (r->flags & NC_NETCYC_ALL_SENT)) return 0;
  const uint16_t format = list_format(ele);
  const uint8_t* e = at(cl->current);
  const uint16_t pid = nc_get16(e, 0);
  unsigned number = 0;
  uint32_t info = cl->index;
  uint8_t value[6];
  if (!cl->reserved_ok && pid >= 0x8400u && pid <= 0xF7FFu) {
    number = NC_ERR_PAR_RESERVED_LIST;
    info = 1;
  } else if (format == 0 && nc_get32(e, 4) == 0) {
    number = NC_ERR_LIST_VALUE_ADR_ZERO;
  } else {
    number = entry_data(mod->list, format, e, pid, value);
  }
  if (number) {
    fill(&c->cmd_err, pid, (uint16_t)number, info);
    return number;
  }
  /* The counter continues from the frame's last request, whoever sent it, and wraps from 255 to 0. */
  const uint8_t seq = (uint8_t)(cp->req[FRAME_SEQUENCE] + 1u);
  uint8_t frame[12];
  /* The copy keeps bytes 8 and 9 of the frame as they were; id, data, service and counter are
     replaced. */
  memcpy(frame, cp->req, sizeof frame);
  memcpy(frame, &pid, 2);
  memcpy(frame + 2, value, 6);
  frame[FRAME_SERVICE] = (uint8_t)(cp->service_base + 1u);
  frame[FRAME_SEQUENCE] = seq;
  cp->par_id = pid;
  memcpy(cp->req, frame, sizeof frame);
  wr_net_trace(mod, mod->trace_id[4], frame, frame[FRAME_SERVICE], seq, (uint8_t)ele->obj_type, (uint8_t)ch);
  /* The low four bits of the counter choose the slot, so request 37 uses slot 5. An error answer
     does not name the parameter, which is why its id is remembered here. */
  r->par_id[seq & 15u] = pid;
  /* Only format 255 has a shadow address in its entry, so only there is the entry needed again at
     the answer. */
  r->entry[seq & 15u] = format == 255 ? cl->current : 0u;
  /* Must run before seq_sent moves on: with nothing outstanding and no answer matched yet,
     matching starts at exactly this request, and the answer now in the frame counts as old. */
  if (!(r->flags & NC_NETCYC_SYNCED) && outstanding(r) == 0) {
    r->seq_expect = seq;
    r->seq_seen = cp->resp[FRAME_SEQUENCE];
  }
  r->seq_sent = seq;
  r->flags |= NC_NETCYC_WAITING;
  ++cl->index;
  cl->current += cl->entry_size;
  if (cl->current > cl->last) {
    r->seq_last = seq;
    r->flags |= NC_NETCYC_ALL_SENT;
  }
  return 0;
}

/* Compares with the last counter seen, not the expected one, so unexpected answers are reported
   too and ParResp can sort them out. */
unsigned NcNetCyc_TestNewParResp(NC_MOD* mod, NC_OBJ_ELE* ele) {
  if (!mod || !ele || ele->index >= NC_AXIS_CHANNELS) return 0;
  const NC_NETCYC_REC* r = nc_netcyc_rec(mod, ele->index);
  return nc_cyc_par(mod, ele->index)->resp[FRAME_SEQUENCE] != r->seq_seen;
}

/* The expected answer taken: 0, or 1 when it ends the list. */
static unsigned take_answer(NC_MOD* mod, NC_OBJ_ELE* ele, NC_NETCYC_REC* r, const uint8_t* resp) {
  const uint8_t seq = resp[FRAME_SEQUENCE];
  NC_CYC_PAR_REQ* cp = nc_cyc_par(mod, ele->index);
  /* The next answer expected is the successor, so answers have to arrive in the order of the
     requests. */
  r->seq_expect = (uint8_t)(seq + 1u);
  const uint16_t pid = nc_get16(resp, 0);
  cp->resp_par_id = pid;
  /* An error answer carries the error number at byte 2 and its info at byte 4; the parameter id
     comes from the slot of the request. */
  if (pid == NC_NET_PARID_ERROR) {
    ErrorRecord e;
    fill(&e, r->par_id[seq & 15u], nc_get16(resp, 2), nc_get32(resp, 4));
    if (e.Number >= 32768u) {
      write_err_rec(ele, &e);  /* a warning: entered, the list goes on */
    } else {
      mod->channel[ele->index].cmd_err = e;
      r->flags |= NC_NETCYC_ERR_ANSWER;
    }
  } else if (r->entry[seq & 15u]) {
    /* The drive accepted the value, so it is now copied to the shadow address at byte 12 of the
       entry. Byte 16 gives the length, limited to the 8 data bytes from byte 4. */
    uint8_t* entry = at(r->entry[seq & 15u]);
    uint8_t* shadow = at(nc_get32(entry, 12));
    uint32_t n = entry[16];
    if (n > 8u) n = 8u;
    if (shadow) memcpy(shadow, entry + 4, n);
  }
  if (seq == r->seq_sent) r->flags &= (uint8_t)~NC_NETCYC_WAITING;
  /* After an error the requests already under way are still awaited. If 5 fails and 7 was sent
     last, the list ends with the answer to 7. */
  if (r->flags & NC_NETCYC_ERR_ANSWER) return seq == r->seq_sent;
  return (r->flags & NC_NETCYC_ALL_SENT) && seq == r->seq_last;
}

unsigned NcNetCyc_ParResp(NC_MOD* mod, NC_OBJ_ELE* ele) {
  if (!mod || !ele || ele->index >= NC_AXIS_CHANNELS) return 0;
  const unsigned ch = ele->index;
  NC_NETCYC_REC* r = nc_netcyc_rec(mod, ch);
  NC_CYC_PAR_REQ* cp = nc_cyc_par(mod, ch);
  NC_CHANNEL_CMD* c = &mod->channel[ch];
  if (!NcNetCyc_TestNewParResp(mod, ele)) {
    const NC_NETCYC_MOD* m = nc_netcyc_mod(mod);
    /* Counts consecutive calls without a new answer: with a limit of 5 the sixth such call fails. */
    if (++r->wait > m->resp_timeout) {
      const uint32_t tick = m->tick_us ? m->tick_us : (mod->list ? mod->list->sios_tick_us : 0u);
      /* Names the oldest unanswered parameter and gives the time in microseconds, for example 5
         cycles of 400 as 2000. */
      fill(&c->cmd_err, r->par_id[r->seq_expect & 15u], NC_ERR_NETCYC_TIMEOUT, (uint32_t)m->resp_timeout * tick);
      return NC_ERR_NETCYC_TIMEOUT;
    }
    return 1;
  }
  uint8_t resp[12];
  memcpy(resp, cp->resp, sizeof resp);
  const uint8_t seq = resp[FRAME_SEQUENCE];
  r->seq_seen = seq;
  r->wait = 0;
  wr_net_trace(mod, (resp[FRAME_SERVICE] & 1u) ? mod->trace_id[5] : mod->trace_id[7], resp, resp[FRAME_SERVICE], seq,
               (uint8_t)ele->obj_type, (uint8_t)ch);
  /* Until the first match, other counters are taken as leftovers of earlier traffic and ignored. */
  if (!(r->flags & NC_NETCYC_SYNCED)) {
    if (seq != r->seq_expect) return 1;
    r->flags |= NC_NETCYC_SYNCED;
  } else if (seq != r->seq_expect) {
    /* With 5 expected, 3 and 4 are late repeats and ignored, while 6 gives a difference of 255 and
       ends the list as a sequence error. */
    if ((uint8_t)(r->seq_expect - seq) <= SEQ_BEHIND_IGNORED) return 1;
    r->flags |= NC_NETCYC_SEQ_ERROR;
    fill(&c->cmd_err, r->par_id[seq & 15u], NC_ERR_NETCYC_SEQUENCE, 0);
    return NC_ERR_NETCYC_SEQUENCE;
  }
  if (!take_answer(mod, ele, r, resp)) return 1;
  return (r->flags & NC_NETCYC_ERR_ANSWER) ? c->cmd_err.Number : 0u;
}

/* The list ended: its result into the parameter-list buffer, the transfer handed back. */
static void end_list(NC_MOD* mod, unsigned ch, unsigned number) {
  /* Reached after success and failure alike. The transfer's active byte is cleared last, when
     result, record and status are already settled. */
  NC_NETCYC_REC* r = nc_netcyc_rec(mod, ch);
  NC_NETCYC_TRANSFER* t = nc_netcyc_transfer(mod, ch);
  if (number) nc_chan_par_list(mod, ch)->result = 0;
  r->active = 0;
  r->flags = 0;
  t->status = 0;
  t->active = 0;
}

/* A list handed over: the record set up for it. */
static void start_list(NC_MOD* mod, unsigned ch) {
  NC_NETCYC_REC* r = nc_netcyc_rec(mod, ch);
  NC_NETCYC_TRANSFER* t = nc_netcyc_transfer(mod, ch);
  /* Starts from the counter standing in the request frame: with 20 there, 21 is expected next and
     nothing is outstanding. */
  const uint8_t seq = nc_cyc_par(mod, ch)->req[FRAME_SEQUENCE];
  memset(r, 0, sizeof *r);
  r->active = 1;
  r->ele = t->object;
  r->seq_sent = seq;
  r->seq_expect = (uint8_t)(seq + 1u);
  r->seq_seen = nc_cyc_par(mod, ch)->resp[FRAME_SEQUENCE];
}

/* One step per network cycle, in fixed order: the answer is evaluated before a new request, so an
   error found now stops the sending at once. */
void NcNetCyc_NcChannel_Funct(NC_MOD* mod, unsigned ch) {
  if (!mod || ch >= NC_AXIS_CHANNELS) return;
  NC_NETCYC_REC* r = nc_netcyc_rec(mod, ch);
  NC_NETCYC_TRANSFER* t = nc_netcyc_transfer(mod, ch);
  NC_CHANNEL_CMD* c = &mod->channel[ch];
  if (!r->active) {
    if (!t->active || !t->object) return;
    start_list(mod, ch);
  }
  if (r->flags & NC_NETCYC_BLOCKED) {
    if (c->pending_hp) return;
    /* the high-priority command used the channel: the answers synchronise anew */
    r->flags &= (uint8_t)~(NC_NETCYC_BLOCKED | NC_NETCYC_SYNCED);
    r->seq_sent = nc_cyc_par(mod, ch)->req[FRAME_SEQUENCE];
    r->seq_expect = (uint8_t)(r->seq_sent + 1u);
    r->seq_seen = nc_cyc_par(mod, ch)->resp[FRAME_SEQUENCE];
    t->status = 0;
  }
  NC_OBJ_ELE* ele = r->ele;
  if (r->flags & NC_NETCYC_WAITING) {
    const unsigned a = NcNetCyc_ParResp(mod, ele);
    /* 1 means still busy; 0 and error numbers both end the list. */
    if (a != 1) {
      end_list(mod, ch, a);
      return;
    }
  }
  if (r->flags & NC_NETCYC_ERR_ANSWER) return;
  /* The high-priority command needs the same frame. Sending pauses first, and only when every
     request is answered does status -1 mark the channel as given over. */
  if (c->pending_hp) {
    if (outstanding(r) == 0) {
      r->flags |= NC_NETCYC_BLOCKED;
      t->status = -1;
    }
    return;
  }
  if (r->flags & NC_NETCYC_ALL_SENT) return;
  if (r->countdown) {
    --r->countdown;
    return;
  }
  const unsigned number = NcNetCyc_ParRequ(mod, ele);
  if (number) {
    end_list(mod, ch, number);
    return;
  }
  /* An interval of 3 sets the countdown to 2: two cycles pass without a request and the third
     sends. 0 and 1 both send in every cycle. */
  const uint16_t interval = nc_netcyc_mod(mod)->interval;
  r->countdown = (uint16_t)(interval > 1u ? interval - 1u : 0u);
}

void NcNetCyc_NcMod_Funct(MC_NC_LIST* list, NC_MOD* mod) {
  (void)list;
  if (!mod || !(mod->netcyc_switch & NC_NETCYC_LIST_ON)) return;
  for (unsigned ch = 0; ch < NC_AXIS_CHANNELS; ++ch)
    if (mod->channel[ch].present) NcNetCyc_NcChannel_Funct(mod, ch);
}

void NcNetCyc_Global_Funct(MC_NC_LIST* list, uint8_t task_class) {
  if (!list || !(list->netcyc_opts[0] & 1u)) return;
  /* Modules whose own task class is 0 are passed over, even when their network cycle is assigned
     to the class called for. */
  for (NC_MOD* m = list->first_module; m; m = m->next)
    if (m->task_class != 0 && m->netcyc_task_class == (int8_t)task_class) NcNetCyc_NcMod_Funct(list, m);
}

/* The drive trace commands of a module object (see nc_drive_trace.h). */
#include "data/nc_drive_trace.h"
#include "cmd/nc_action.h"
#include "data/nc_hprio.h"
#include "link/nc_modcmd.h"
#include "net/nc_net.h"
#include "nc_util.h"
#include "data/nc_par_write.h"
#include <string.h>

static uint8_t channel_of(const NC_OBJ_ELE* ele) { return (uint8_t)(ele->index % NC_AXIS_CHANNELS); }
static uint8_t* upload_rec(uint8_t* data) { return (uint8_t*)((NC_MODOBJ_DATA*)(void*)data)->drvtrc_area; }
static NC_DRVTRC_CTRL* buffers(uint8_t* data) { return ((NC_MODOBJ_DATA*)(void*)data)->drvtrc_ctrl; }

static void set_request_bits(MC_NC_LIST* l, uint8_t* data, uint16_t bits) {
  nc_cs_enter(l->cs_glvar);
  nc_put16(data, MO_REQUEST, (uint16_t)(nc_get16(data, MO_REQUEST) | bits));
  nc_cs_leave(l->cs_glvar);
}

/* One blocking request of the channel, the module's high-priority jobs served first:
 * `len` bytes of `value` written, or a read of `resp_len` bytes (answer at resp + 4). */
static unsigned request(MC_NC_LIST* l, NC_MOD* m, NC_OBJ_ELE* ele, ErrorRecord* err, uint16_t par_id, int write,
                        uint32_t value, uint16_t len, uint16_t resp_len) {
  rzt_hprio_command_execute(l, m);
  NC_ACYC_CHANNEL* a = nc_acyc(m);
  if (write) {
    for (uint16_t i = 0; i < len; ++i) a->req[4 + i] = (uint8_t)(value >> (8u * i));
    return acyc_requ_wait_resp(m, err, par_id, 1, len, 6, ele->obj_type, channel_of(ele), 3);
  }
  return acyc_requ_wait_resp(m, err, par_id, 0, 0, resp_len, ele->obj_type, channel_of(ele), 3);
}

/* The configuration of the data record as the start's parameter list. */
static unsigned build_start_list(const uint8_t* d, NC_PAR_WRITE_LIST* pl) {
  unsigned full = 0;
  uint16_t n = 0;
  for (unsigned i = 0; i < NC_TRC_CHANNELS; ++i) {
    const uint8_t type = d[MO_TRC_TYPE + 8u * i];
    const uint32_t adr = nc_get32(d, MO_TRC_ADR + 8u * i);
    const uint16_t par_id = nc_get16(d, MO_TRC_PARID + 2u * i);
    if (type && adr) {
      full |= nc_par_write_add(pl, NC_PAR_TRC_INDEX, n, 2);
      full |= nc_par_write_add(pl, NC_PAR_TRC_DATA_TYPE, type, 1);
      full |= nc_par_write_add(pl, NC_PAR_TRC_DATUM_ADR, adr, 4);
    } else if (par_id) {
      full |= nc_par_write_add(pl, NC_PAR_TRC_INDEX, n, 2);
      full |= nc_par_write_add(pl, NC_PAR_TRC_DATUM_PARID, par_id, 2);
    } else {
      continue;
    }
    ++n;
  }
  if (n < NC_TRC_CHANNELS) {
    full |= nc_par_write_add(pl, NC_PAR_TRC_INDEX, n, 2);
    full |= nc_par_write_add(pl, NC_PAR_TRC_DATUM_PARID, 0, 2);
  }
  const uint8_t trig_type = d[MO_TRC_TRIG_TYPE];
  const uint32_t trig_adr = nc_get32(d, MO_TRC_TRIG_ADR);
  if (trig_type && trig_adr) {
    full |= nc_par_write_add(pl, NC_PAR_TRC_DATA_TYPE, trig_type, 1);
    full |= nc_par_write_add(pl, NC_PAR_TRC_TRIG_ADR, trig_adr, 4);
  } else {
    full |= nc_par_write_add(pl, NC_PAR_TRC_TRIG_PARID, nc_get16(d, MO_TRC_TRIG_PARID), 2);
  }
  static const struct { uint16_t par_id; uint16_t ofs; } times[] = {
      {NC_PAR_TRC_THRESHOLD, MO_TRC_THRESHOLD}, {NC_PAR_TRC_WINDOW, MO_TRC_WINDOW},
      {NC_PAR_TRC_SAMPLING, MO_TRC_SAMPLING},   {NC_PAR_TRC_DELAY, MO_TRC_DELAY},
      {NC_PAR_TRC_REC_TIME, MO_TRC_REC_TIME}};
  full |= nc_par_write_add(pl, NC_PAR_TRC_TRIG_EVENT, d[MO_TRC_TRIG_EVENT], 1);
  for (size_t i = 0; i < sizeof times / sizeof times[0]; ++i)
    full |= nc_par_write_add(pl, times[i].par_id, nc_get32(d, times[i].ofs), 4);
  full |= nc_par_write_add(pl, NC_PAR_DB_READ_ABORT, 0, 0);
  full |= nc_par_write_add(pl, NC_PAR_TRC_COMMAND, NC_TRC_CMD_START, 2);
  return full;
}

void rzt_cmd_trace_start(MC_NC_LIST* l, NC_MOD* m, NC_OBJ_ELE* ele, uint8_t* data, ErrorRecord* err) {
  NC_PAR_WRITE_LIST pl;
  memset(&pl, 0, sizeof pl);
  build_start_list(data, &pl);  /* at most 30 + 12 entries: the list always has room */
  set_request_bits(l, data, NC_MO_REQ_CLEAR_TRACE);
  if (rzt_init_execute(l, m, ele, err, &pl) != 0) {
    data[MO_TRACE_STATE] = 0;
    return;
  }
  nc_cs_enter(l->cs_glvar);
  nc_put32(data, MO_POLL_COUNT, m->cycles_100ms);
  nc_put16(data, MO_REQUEST, (uint16_t)(nc_get16(data, MO_REQUEST) | NC_MO_REQ_POLL));
  *nc_trace_status_seen(m, channel_of(ele)) = MO_TRC_STARTING;
  nc_cs_leave(l->cs_glvar);
}

void rzt_cmd_trace_upload(MC_NC_LIST* l, NC_MOD* m, NC_OBJ_ELE* ele, uint8_t* data, ErrorRecord* err) {
  uint8_t* up = upload_rec(data);
  NC_DRVTRC_CTRL* c = buffers(data);
  if (request(l, m, ele, err, NC_PAR_DB_READ_ABORT, 1, 0, 0, 0) != 0 ||
      request(l, m, ele, err, NC_PAR_TRC_DATA, 0, 0, 0, 6) != 0) {
    if (up) nc_put16(up, TU_ERROR, err->Number);
    return;
  }
  const uint32_t length = nc_get32(nc_acyc(m)->resp, 4);
  if (up) nc_put32(up, TU_LENGTH, length);
  if (c) {
    c->remaining = length;
    for (unsigned b = 0; b < 2; ++b) {
      uint8_t* buf = (uint8_t*)(b ? c->buf1 : c->buf0);
      if (buf) buf[TB_STATE] = buf[TB_ERROR] = 0;
    }
    c->current = 0;
  }
  set_request_bits(l, data, NC_MO_REQ_UPLOAD);
}

void rzt_cmd_trace_data_upload(MC_NC_LIST* l, NC_MOD* m, NC_OBJ_ELE* ele, uint8_t* data, ErrorRecord* err) {
  uint8_t* up = upload_rec(data);
  NC_DRVTRC_CTRL* c = buffers(data);
  if (!up || !up[TU_ACTIVE] || !c) return;
  uint8_t* buf = (uint8_t*)(c->current ? c->buf1 : c->buf0);
  const uint32_t room = nc_get16(up, TU_BUFSIZE);
  if (!buf || room < NC_DRVTRC_SEGMENT) return;
  uint32_t held = 0;
  do {
    const int last = c->remaining <= NC_DRVTRC_SEGMENT;
    if (request(l, m, ele, err, last ? NC_NET_PARID_SEG_READ_LAST : NC_NET_PARID_SEG_READ, 0, 0, 0,
                NC_DRVTRC_SEGMENT) != 0)
      return;  /* the buffer stays unmarked */
    const uint32_t n = last ? c->remaining : NC_DRVTRC_SEGMENT;
    memcpy(buf + TB_DATA + held, nc_acyc(m)->resp + 4, n);
    held += n;
    c->remaining -= n;
    if (last) {
      buf[TB_ERROR] = 0;
      nc_put16(buf, TB_LENGTH, (uint16_t)held);
      buf[TB_STATE] = TB_LAST;
      return;
    }
  } while (held + NC_DRVTRC_SEGMENT <= room);
  buf[TB_ERROR] = 0;
  nc_put16(buf, TB_LENGTH, (uint16_t)held);
  buf[TB_STATE] = TB_FULL;
  c->current = c->current ? 0u : 1u;
  set_request_bits(l, data, NC_MO_REQ_UPLOAD);
}

void rzt_cmd_trace_action_error(NC_OBJ_ELE* ele, uint8_t* data, ErrorRecord* err) {
  err->Number = ele->cmd_param;
  uint8_t* up = upload_rec(data);
  if (up) nc_put16(up, TU_ERROR, ele->cmd_param);
}

void rzt_command_execute(MC_NC_LIST* l, NC_MOD* m, NC_OBJ_ELE* ele, uint8_t* data) {
  if (!l || !m || !ele) return;
  ErrorRecord* err = data ? (ErrorRecord*)(void*)(data + MO_JOB_ERR) : NULL;
  if (err) {
    switch (ele->cmd_state) {
      case NC_STATE_TRACE_START: rzt_cmd_trace_start(l, m, ele, data, err); break;
      case NC_STATE_TRACE_STOP:
        request(l, m, ele, err, NC_PAR_TRC_COMMAND, 1, NC_TRC_CMD_STOP, 2, 0);
        break;
      case NC_STATE_TRACE_PREPARE: rzt_cmd_trace_upload(l, m, ele, data, err); break;
      case NC_STATE_TRACE_UPLOAD: rzt_cmd_trace_data_upload(l, m, ele, data, err); break;
      case NC_STATE_TRACE_REFUSED: rzt_cmd_trace_action_error(ele, data, err); break;
      case NC_STATE_TRACE_STATUS:
        if (request(l, m, ele, err, NC_PAR_TRC_STATUS, 0, 0, 0, 6) == 0) {
          data[MO_TRACE_STATE] = nc_acyc(m)->resp[4];
          if (data[MO_TRACE_STATE] < 2u) {
            nc_cs_enter(l->cs_glvar);
            nc_put16(data, MO_REQUEST, (uint16_t)(nc_get16(data, MO_REQUEST) & ~NC_MO_REQ_POLL));
            nc_cs_leave(l->cs_glvar);
          }
        }
        break;
      default: break;
    }
  }
  ele->cmd_end = NC_HP_END_ENDED;
}

/* The manager cycle's part of the multi-axis trace (see nc_mutrc_cmd.h): the arm and
 * trigger bits that the traced drives see in their cyclic frames, the hand-over of the
 * trace object's commands to the idle task (message 11) with the report of their end, and
 * the periodic status poll and the stop request. */
#include "trace/nc_mutrc_cmd.h"
#include "cmd/nc_action.h"
#include "link/nc_modcmd.h"
#include "nc_errrec.h"
#include "nc_idle.h"
#include "nc_util.h"
#include "net/nc_net.h"
#include "zr/rtk.h"
#include <string.h>

static NC_OBJ_ELE* ele_at(const uint8_t* d, unsigned ofs) { return (NC_OBJ_ELE*)(uintptr_t)nc_get32(d, ofs); }

/* Applies `set` and `clear` to bits 6 and 7 of the element's channel's service bytes. */
static void channel_bits(NC_OBJ_ELE* e, uint8_t set, uint8_t clear) {
  if (!e || !e->module) return;
  NC_CYC_PAR_REQ* c = nc_cyc_par(e->module, e->index % NC_AXIS_CHANNELS);
  c->service_base = (uint8_t)((c->service_base & ~clear) | set);
  c->req[10] = (uint8_t)((c->req[10] & ~clear) | set);
}

static void traced_bits(uint8_t* d, uint8_t set, uint8_t clear, int with_trigger) {
  const unsigned n = d[MUTRC_AXES] <= MUTRC_MAX_AXES ? d[MUTRC_AXES] : MUTRC_MAX_AXES;
  for (unsigned i = 0; i < n; ++i) channel_bits(ele_at(d, MUTRC_AXIS + MUTRC_ENTRY_SIZE * i), set, clear);
  if (with_trigger) channel_bits(ele_at(d, MUTRC_TRIGGER), set, clear);
}

static void network_command(uint8_t* d) {
  switch (d[MUTRC_NET_CMD]) {
    case 1:
      traced_bits(d, 0, 0xC0u, 1);
      d[MUTRC_NET_CMD] = 0;
      break;
    case 2:
      traced_bits(d, 0x40u, 0, 1);
      d[MUTRC_NET_CMD] = 3;
      break;
    case 3: {
      NC_OBJ_ELE* trig = ele_at(d, MUTRC_TRIGGER);
      if (trig && trig->module && !(trig->module->status_rec[trig->index % NC_AXIS_CHANNELS].status & 0x40u)) break;
      float level;
      memcpy(&level, d + MUTRC_TRIGGER_LEVEL, sizeof level);
      traced_bits(d, 0x80u, 0, d[MUTRC_AXES] > 0 && level > 0.0f);
      d[MUTRC_NET_CMD] = 0;
      break;
    }
    default:
      break;
  }
}

static void release(NC_OBJ_ELE* e, uint8_t* d) {
  nc_put32(d, MUTRC_REQUESTER, (uint32_t)(uintptr_t)e);
  e->cmd_end = 0;
  e->cmd_pending &= (uint8_t)~1u;
  if (!(e->cmd_pending & 4u)) sem_free(&e->cmd_busy, e->module->list->cs_cmd);
}

static void trace_command(MC_NC_LIST* l, NC_OBJ_ELE* e, uint8_t* d) {
  ErrorRecord* err = (ErrorRecord*)(void*)(d + MUTRC_JOB_ERR);
  if (e->cmd_end == 0) {
    e->cmd_end = NC_HP_END_HANDED;
    const unsigned s = nc_idle_post(l, MUTRC_IDLE_CODE, (uint32_t)(uintptr_t)e, (uint32_t)(uintptr_t)d, 0);
    if (s != RTK_OK) {
      err->Number = NC_ERR_IDLE_CMD_SEND;
      err->Info = s;
      e->cmd_end = NC_HP_END_ENDED;
    }
  }
  if (e->cmd_end != NC_HP_END_ENDED) return;
  if (err->Number) {
    NC_OBJ_ELE* req = ele_at(d, MUTRC_REQUESTER);
    if (write_err_rec(req ? req : e, err) != 0) return;  /* the FIFO refused: again next cycle */
  }
  memcpy(err, d + MUTRC_JOB_ERR_EMPTY, sizeof *err);
  if (!(d[MUTRC_REQUEST] & MUTRC_REQ_POLL) && l->active_trace == e->own_index + 1u) {
    l->active_trace = 0;
    l->trace_stop_request = 0;
    /* The diagnostics object's trace ended: the application's object is no longer held
     * at 21 (the other object traces). */
    if (d == l->trace2_data && l->multi_trace_data) ((uint8_t*)l->multi_trace_data)[MT_TRACE_STATE] = 0;
  }
  release(e, d);
}

static void requests(MC_NC_LIST* l, NC_OBJ_ELE* e, uint8_t* d) {
  if ((d[MUTRC_REQUEST] & MUTRC_REQ_STOP) && nc_obj_cmd_start(l, e, MUTRC_STATE_STOP)) d[MUTRC_REQUEST] &= (uint8_t)~MUTRC_REQ_STOP;
  if (d[MUTRC_REQUEST] & MUTRC_REQ_POLL) {
    const uint32_t n = nc_get32(d, MUTRC_POLL_COUNT);
    if (n > 0) nc_put32(d, MUTRC_POLL_COUNT, n - 1u);
    else if (nc_obj_cmd_start(l, e, MUTRC_STATE_STATUS)) nc_put32(d, MUTRC_POLL_COUNT, nc_get32(d, MUTRC_POLL_RELOAD));
  }
}

static void one_object(MC_NC_LIST* l, uint8_t* d) {
  NC_OBJ_ELE* e = ele_at(d, 0);
  if (!e) return;
  network_command(d);
  if (e->cmd_pending & 1u) trace_command(l, e, d);
  requests(l, e, d);
}

void mutrc_command_execute(MC_NC_LIST* l) {
  if (!l) return;
  nc_cs_enter(l->cs_glvar);
  if (l->multi_trace_data) one_object(l, (uint8_t*)l->multi_trace_data);
  if (l->trace2_data && l->trace2_data != l->multi_trace_data) one_object(l, (uint8_t*)l->trace2_data);
  nc_cs_leave(l->cs_glvar);
}

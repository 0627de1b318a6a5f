/* The module object's commands and the high-priority hand-over of its jobs to the idle
 * task (see nc_modcmd.h). */
#include "link/nc_modcmd.h"
#include "cmd/nc_action.h"
#include "link/nc_cam.h"
#include "nc_errrec.h"
#include "nc_idle.h"
#include "net/nc_net.h"
#include "nc_util.h"
#include "zr/task.h"
#include "orv10/orv_atomic.h"
#include <string.h>

static void ended(uint8_t* data, NC_OBJ_ELE* ele, uint16_t number, uint32_t info) {
  ErrorRecord* e = (ErrorRecord*)(void*)(data + NC_MO_HP_ERR);
  e->Number = number;
  e->Info = info;
  ele->hp_end = NC_HP_END_ENDED;
}

void transfer_hprio_mod_cmd_to_nc_idle_task(MC_NC_LIST* l, NC_MOD* m, NC_OBJ_ELE* ele, uint8_t* data) {
  const uint32_t am = (uint32_t)(uintptr_t)m, ae = (uint32_t)(uintptr_t)ele, ad = (uint32_t)(uintptr_t)data;
  const uint8_t* xfer = (const uint8_t*)(uintptr_t)nc_get32(data, MO_XFER);
  const uint8_t mode = xfer ? xfer[0] : 0;
  if (ele->hp_state == NC_STATE_DATABLOCK && (mode == 6 || mode == 7)) {
    const unsigned s = nc_idle_post(l, NC_IDLE_CODE_UPLOAD, am, ae, ad);
    if (s != RTK_OK) ended(data, ele, NC_ERR_IDLE_CMD_SEND, s);
    else ele->hp_end = NC_HP_END_HANDED;
    return;
  }
  void* slot = NULL;
  uint16_t next = 0;
  nc_cs_enter(l->cs_glvar);
  const unsigned full = !l->idle_fifo || nc_fifo_get_p_wr_data(l->idle_fifo, &slot, &next);
  if (!full) {
    const NC_IDLE_MSG msg = {NC_IDLE_CODE_HPRIO, am, ae, ad};
    memcpy(slot, &msg, sizeof msg);
    l->idle_fifo->wr = next;
  }
  nc_cs_leave(l->cs_glvar);
  if (full) {
    ended(data, ele, NC_ERR_HPRIO_FIFO_FULL, 0);
    return;
  }
  ele->hp_end = NC_HP_END_HANDED;
  if (l->hprio_posted) return;
  l->hprio_posted = 1;
  const unsigned s = nc_idle_post(l, NC_IDLE_CODE_HPRIO, 0, 0, 0);
  if (s != RTK_OK) {
    l->hprio_posted = 0;
    ended(data, ele, NC_ERR_IDLE_CMD_SEND, s);
  }
}

/* ---- the module object's commands ---- */

static ErrorRecord* err_at(uint8_t* data, unsigned ofs) { return (ErrorRecord*)(void*)(data + ofs); }
static NC_OBJ_ELE* ele_at(const uint8_t* data, unsigned ofs) { return (NC_OBJ_ELE*)(uintptr_t)nc_get32(data, ofs); }
static void put_ele(uint8_t* data, unsigned ofs, const NC_OBJ_ELE* e) { nc_put32(data, ofs, (uint32_t)(uintptr_t)e); }

/* The current buffer of the shared drive-trace upload: its first word is 0 while free;
 * an upload that cannot run marks it ended (first byte 0, second byte 128). */
static uint8_t* upload_entry(uint8_t* data) {
  const NC_DRVTRC_CTRL* c = ((const NC_MODOBJ_DATA*)(const void*)data)->drvtrc_ctrl;
  return c ? (uint8_t*)(c->current ? c->buf1 : c->buf0) : NULL;
}
static void upload_failed(uint8_t* data, uint16_t number) {
  uint8_t* up = ((NC_MODOBJ_DATA*)(void*)data)->drvtrc_area;
  if (up) nc_put16(up, 6, number);
  uint8_t* entry = upload_entry(data);
  if (entry) {
    entry[0] = 0;
    entry[1] = 128;
  }
}

/* The caller of a failed high-priority job is told in its own record. */
static void tell_caller(NC_OBJ_ELE* ele, NC_OBJ_ELE* req, const uint8_t* xfer) {
  if (ele->hp_state == NC_STATE_SETUP_SAVE) {
    uint8_t* as = req ? (uint8_t*)req->axis_state : NULL;
    uint8_t* setup = as && nc_get32(as, AS_SETUP_REF) ? (uint8_t*)(uintptr_t)nc_get32(as, AS_SETUP_REF)
                                                      : req ? (uint8_t*)req->data : NULL;
    if (setup) orv_atomic_release_u8(setup + 813, 1u);  /* polled by the setup block's task */
  } else if (ele->hp_state == NC_STATE_DATABLOCK && xfer) {
    uint8_t* rec = (uint8_t*)(uintptr_t)nc_get32(xfer, 20);
    uint8_t* ref = (uint8_t*)(uintptr_t)nc_get32(xfer, 32);
    if (rec) {
      if (rec[5]) nc_put32(rec, 28, 0);
      orv_atomic_release_u8(rec + 6, 1u);  /* the error byte last: polled by the block's task */
    } else if (ref) {
      orv_atomic_release_u8(ref + 225, 1u);
    }
  }
}

/* Step 1, the high-priority job: a parallel CAM transfer runs its state machine; any
 * other job is handed to the idle task and, once ended, reported and cleared. */
static void hprio_job(MC_NC_LIST* l, NC_MOD* m, NC_OBJ_ELE* ele, uint8_t* data) {
  uint8_t* xfer = (uint8_t*)(uintptr_t)nc_get32(data, MO_XFER);
  if (ele->hp_state == NC_STATE_DATABLOCK && xfer && xfer[0] == 1 && xfer[10]) {
    transfer_cam_parallel(m, ele, data);
    return;
  }
  if (ele->hp_end == 0) transfer_hprio_mod_cmd_to_nc_idle_task(l, m, ele, data);
  if (ele->hp_end != NC_HP_END_ENDED) return;
  ErrorRecord* err = err_at(data, MO_HP_ERR);
  NC_OBJ_ELE* req = ele_at(data, MO_XFER_ELE);
  if (err->Number) {
    if (req && write_err_rec(req, err) != 0) return;  /* the FIFO refused: again next cycle */
    const uint8_t mode = xfer ? xfer[0] : 0;
    if (err->Number < 32768u || mode == 4 || mode == 5) tell_caller(ele, req, xfer);
  }
  *err = m->empty_err;
  if (ele->hp_state == NC_STATE_SETUP_SAVE && req) {
    uint8_t* ax = (uint8_t*)req->data;
    uint8_t* as = (uint8_t*)req->axis_state;
    if (ax) {
      ax[AX_SETUP_STATE] = 0;
      nc_put16(ax, AX_SETUP_CMD, 0);
    }
    if (as) {
      as[AS_SETUP_SUBJECT] = as[AS_SETUP_ACTIVE] = 0;
      nc_put32(as, AS_SETUP_REF, 0);
      nc_put32(as, AS_GENERAL_BITS, 0);
    }
  } else if (ele->hp_state == NC_STATE_DATABLOCK && xfer) {
    xfer[0] = 0;
  }
  put_ele(data, MO_XFER_ELE, ele);
  ele->hp_end = 0;
  ele->hp_pending &= (uint8_t)~1u;
  if (!(ele->hp_pending & 4u)) sem_free(&ele->hp_busy, ele->module->list->cs_cmd);
}

static void ordinary_job(MC_NC_LIST* l, NC_MOD* m, NC_OBJ_ELE* ele, uint8_t* data) {
  ErrorRecord* err = err_at(data, MO_JOB_ERR);
  if (ele->cmd_end == 0) {
    ele->cmd_end = NC_HP_END_HANDED;
    const unsigned s = nc_idle_post(l, NC_IDLE_CODE_JOB, (uint32_t)(uintptr_t)m, (uint32_t)(uintptr_t)ele,
                                    (uint32_t)(uintptr_t)data);
    if (s != RTK_OK) {
      err->Number = NC_ERR_IDLE_CMD_SEND;
      err->Info = s;
      ele->cmd_end = NC_HP_END_ENDED;
    }
  }
  if (ele->cmd_end != NC_HP_END_ENDED) return;
  NC_OBJ_ELE* req = ele_at(data, MO_JOB_ELE);
  if (err->Number) {
    if (write_err_rec(req ? req : ele, err) != 0) return;
    if (ele->cmd_state == NC_STATE_TRACE_START) data[MO_TRACE_STATE] = 0;
    else if (ele->cmd_state == NC_STATE_TRACE_UPLOAD) upload_failed(data, err->Number);
  }
  *err = m->empty_err;
  put_ele(data, MO_JOB_ELE, ele);
  ele->cmd_end = 0;
  ele->cmd_pending &= (uint8_t)~1u;
  if (!(ele->cmd_pending & 4u)) sem_free(&ele->cmd_busy, ele->module->list->cs_cmd);
}

int nc_obj_cmd_start(MC_NC_LIST* l, NC_OBJ_ELE* ele, uint16_t state) {
  if (!sem_alloc(&ele->cmd_busy, l->cs_cmd)) return 0;
  ele->cmd_state = state;
  ele->cmd_end = 0;
  ele->cmd_pending |= 1u;
  return 1;
}

static void request_word(MC_NC_LIST* l, NC_MOD* m, NC_OBJ_ELE* ele, uint8_t* data) {
  uint16_t req = nc_get16(data, MO_REQUEST);
  const unsigned ch = ele->index % NC_AXIS_CHANNELS;
  if ((req & (NC_MO_REQ_XFER_REAL | NC_MO_REQ_XFER_VIRTUAL | NC_MO_REQ_SETUP_SAVE)) && sem_alloc(&ele->hp_busy, l->cs_cmd)) {
    const uint16_t bit = (req & NC_MO_REQ_XFER_REAL) ? NC_MO_REQ_XFER_REAL
                         : (req & NC_MO_REQ_XFER_VIRTUAL) ? NC_MO_REQ_XFER_VIRTUAL : NC_MO_REQ_SETUP_SAVE;
    NC_OBJ_ELE* axis = &m->first_ele[bit == NC_MO_REQ_XFER_VIRTUAL ? ch + 3u : ch];
    if (bit == NC_MO_REQ_SETUP_SAVE) {
      ele->hp_state = NC_STATE_SETUP_SAVE;
    } else {
      ele->hp_state = NC_STATE_DATABLOCK;
      nc_put32(data, MO_XFER, axis->axis_state ? (uint32_t)(uintptr_t)((uint8_t*)axis->axis_state + AS_XFER_MODE) : 0u);
    }
    req = (uint16_t)(req & ~bit);
    nc_put16(data, MO_REQUEST, req);
    put_ele(data, MO_XFER_ELE, axis);
    ele->hp_end = 0;
    ele->hp_pending |= 1u;
    hprio_job(l, m, ele, data);
  }
  const int active = data[MO_TRACE_ACTIVE] != 0;
  if (req & NC_MO_REQ_POLL) {
    const uint16_t n = nc_get16(data, MO_POLL_COUNT);
    if (n > 0) nc_put16(data, MO_POLL_COUNT, (uint16_t)(n - 1u));
    else if (!active || nc_obj_cmd_start(l, ele, NC_STATE_TRACE_STATUS)) nc_put16(data, MO_POLL_COUNT, m->cycles_100ms);
  }
  if (req & NC_MO_REQ_UPLOAD) {
    const uint8_t* entry = upload_entry(data);
    if (!entry || nc_get32(entry, 0) == 0) {
      if (!active) {
        req = (uint16_t)(req & ~NC_MO_REQ_UPLOAD);
        upload_failed(data, NC_ERR_TRACE_NOT_ACTIVE);
      } else if (nc_obj_cmd_start(l, ele, NC_STATE_TRACE_UPLOAD)) {
        req = (uint16_t)(req & ~NC_MO_REQ_UPLOAD);
      }
    }
  }
  if (req & NC_MO_REQ_CLEAR_TRACE) {
    NC_CYC_PAR_REQ* c = nc_cyc_par(m, ch);
    c->service_base &= (uint8_t)~0xC0u;
    c->req[10] &= (uint8_t)~0xC0u;
    req = (uint16_t)(req & ~NC_MO_REQ_CLEAR_TRACE);
  }
  nc_put16(data, MO_REQUEST, req);
}

void mod_command_execute(MC_NC_LIST* l, NC_MOD* m, NC_OBJ_ELE* ele, uint8_t* data) {
  if (!l || !m || !ele || !data) return;
  if (ele->hp_pending & 1u) hprio_job(l, m, ele, data);
  if ((ele->cmd_pending & 1u) && ele->cmd_state) ordinary_job(l, m, ele, data);
  request_word(l, m, ele, data);
}

unsigned nc_mod_command_step(NC_MOD* mod, NC_OBJ_ELE* ele) {
  if (mod && ele) mod_command_execute(mod->list, mod, ele, (uint8_t*)ele->data);
  return 0;
}

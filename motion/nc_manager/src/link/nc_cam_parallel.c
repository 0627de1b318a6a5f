/* The parallel CAM transfer (see nc_cam.h): a cam-profile download of an axis runs as
 * the high-priority job of its channel's module object, segment by segment over the
 * module's acyclic channel on the module object's own request slot, so that several
 * drives download at once. The transfer holds the channel's flag from a segment's send
 * to its answer. For POWERLINK nodes the segments are sent by the CAM-transfer task or,
 * without it, by the manager's cycle through transfer_cam_parallel_control; for HXR nodes
 * and for the last answer by the module object's own step.
 *
 * The user event logger, when in use, sees 32817 and 32818 around a segment step and
 * 32784 (served), 32785 (CAM-transfer task woken), 32786 (its wake-up refused), 32800 and
 * 32801 around the steps given without that task, 32789 and 32790 around those the task
 * gives (netcyc/nc_cam_task.c). */
#include "link/nc_cam.h"
#include "cmd/nc_action.h"
#include "link/nc_modcmd.h"
#include "nc_errrec.h"
#include "nc_util.h"
#include "net/nc_net.h"
#include "zr/task.h"
#include "orv10/orv_atomic.h"

typedef void (*USERLOG_FN)(uint32_t a, uint32_t event, uint32_t b, uint32_t c);

static void user_event(const MC_NC_LIST* l, uint32_t event) {
  if (l->zr_funct.pUserLogEvent) ((USERLOG_FN)l->zr_funct.pUserLogEvent)(1, event, 0, 0);
}
static int is_hxr(const NC_MOD* m) { return m->kind == NC_MOD_KIND_HXR; }
static uint8_t* dbrec(const uint8_t* xfer) { return (uint8_t*)(uintptr_t)nc_get32(xfer, NC_XFER_DBREC); }
static ErrorRecord* job_err(uint8_t* data) { return (ErrorRecord*)(void*)(data + MO_HP_ERR); }

static void fail(uint8_t* data, uint8_t* xfer, uint16_t number) {
  ErrorRecord* e = job_err(data);
  e->Number = number;
  e->Info = 0;
  xfer[NC_XFER_STATE] = 10;
}

static uint16_t check(const uint8_t* rec) {
  if (!rec) return NC_ERR_DB_NO_RECORD;
  if (nc_get16(rec, NC_DBREC_INDEX) == 0) return NC_ERR_DB_INDEX_ZERO;
  if (rec[NC_DBREC_MODNAME]) return NC_ERR_DB_MODNAME;
  if (nc_get32(rec, NC_DBREC_DATA) == 0) return NC_ERR_DB_NO_DATA;
  if (nc_get32(rec, NC_DBREC_LEN) == 0) return NC_ERR_DB_NO_LENGTH;
  return 0;
}

static void start(MC_NC_LIST* l, NC_MOD* m, uint8_t* data, uint8_t* xfer) {
  ++m->cam_running;
  ++l->cam_running[is_hxr(m) ? 0 : 1];
  const uint8_t* rec = dbrec(xfer);
  const uint16_t bad = check(rec);
  if (bad) {
    fail(data, xfer, bad);
    return;
  }
  nc_put32(xfer, NC_XFER_LEFT, nc_get32(rec, NC_DBREC_LEN));
  nc_put32(xfer, NC_XFER_NEXT, nc_get32(rec, NC_DBREC_DATA));
  xfer[NC_XFER_STATE] = 1;
  if (is_hxr(m)) return;
  xfer[NC_XFER_REGISTERED] = 1;
  m->netcyc_switch |= NC_CAM_REGISTERED;
  ++m->cam_registered;
  ++l->cam_registered;
  l->netcyc_opts[0] |= NC_CAM_REGISTERED;
}

static void end(MC_NC_LIST* l, NC_MOD* m, NC_OBJ_ELE* ele, uint8_t* data, uint8_t* xfer) {
  xfer[NC_XFER_MODE] = 0;
  xfer[NC_XFER_PARALLEL] = 0;
  xfer[NC_XFER_STATE] = 0;
  nc_put32(data, MO_XFER_ELE, (uint32_t)(uintptr_t)ele);
  ele->hp_end = 0;
  ele->hp_pending &= (uint8_t)~1u;
  sem_free(&ele->hp_busy, l->cs_cmd);
  if (m->cam_running) --m->cam_running;
  uint16_t* running = &l->cam_running[is_hxr(m) ? 0 : 1];
  if (*running) --*running;
  if (!xfer[NC_XFER_REGISTERED]) return;
  xfer[NC_XFER_REGISTERED] = 0;
  if (l->cam_registered && --l->cam_registered == 0) l->netcyc_opts[0] &= (uint8_t)~NC_CAM_REGISTERED;
  if (m->cam_registered && --m->cam_registered == 0) m->netcyc_switch &= (uint8_t)~NC_CAM_REGISTERED;
}

void transfer_cam_parallel(NC_MOD* m, NC_OBJ_ELE* ele, uint8_t* data) {
  MC_NC_LIST* l = m->list;
  uint8_t* xfer = (uint8_t*)(uintptr_t)nc_get32(data, MO_XFER);
  if (!xfer) return;
  const uint8_t state = xfer[NC_XFER_STATE];
  uint8_t* rec = dbrec(xfer);
  switch (state) {
    case 0:
      start(l, m, data, xfer);
      break;
    case 10: {
      ErrorRecord* e = job_err(data);
      NC_OBJ_ELE* req = (NC_OBJ_ELE*)(uintptr_t)nc_get32(data, MO_XFER_ELE);
      if (req && write_err_rec(req, e) != 0) return;  /* the FIFO refused: again next cycle */
      xfer[NC_XFER_STATE] = e->Number >= 32768u ? 12 : 11;
      *e = m->empty_err;
      break;
    }
    case 11:
      if (rec) orv_atomic_release_u8(rec + NC_DBREC_ERROR, 1u);  /* polled by the block's task */
      xfer[NC_XFER_STATE] = 13;
      break;
    case 12:
      if (rec) {
        nc_put32(rec, 0, nc_get32(rec, NC_DBREC_LEN));  /* the status word before the done byte */
        orv_atomic_release_u8(rec + NC_DBREC_DONE, 1u);
      }
      xfer[NC_XFER_STATE] = 13;
      break;
    case 13:
      end(l, m, ele, data, xfer);
      break;
    default:
      if (state < 10 && (is_hxr(m) || state >= 8)) transfer_cam_parallel_data_transfer(l, m, ele, data, xfer);
      break;
  }
}

/* Sends the next segment; 0 when it went out. */
static int send(MC_NC_LIST* l, NC_MOD* m, NC_OBJ_ELE* ele, uint8_t* data, uint8_t* xfer) {
  NC_ACYC_CHANNEL* a = nc_acyc(m);
  if (!sem_alloc(&a->flag, l->cs_cmd)) return 1;  /* the channel is busy: next time */
  const uint8_t slot = (uint8_t)(ele->index % NC_NET_SLOTS);
  NC_ACYC_SLOT* s = nc_acyc_slot(m, slot);
  nc_cam_segment(s->req, xfer, dbrec(xfer), xfer[NC_XFER_STATE] == 1);
  s->par_id = nc_get16(s->req, 2);
  ErrorRecord e = {0, 0, 0};
  if (nc_net_AcycMultiRequ(m, &e, 1, NC_CAM_FRAME_DATA, NC_OBJ_MODULE, slot) != 0) {
    a->flag = 0;
    *job_err(data) = e;
    xfer[NC_XFER_STATE] = 10;
    return 1;
  }
  xfer[NC_XFER_STATE] = nc_get32(xfer, NC_XFER_LEFT) == 0 ? 8 : 7;
  return 0;
}

void transfer_cam_parallel_data_transfer(MC_NC_LIST* l, NC_MOD* m, NC_OBJ_ELE* ele, uint8_t* data, uint8_t* xfer) {
  user_event(l, 32817u);
  switch (xfer[NC_XFER_STATE]) {
    case 1:
    case 3:
      send(l, m, ele, data, xfer);
      break;
    case 7:
    case 8: {
      const uint8_t slot = (uint8_t)(ele->index % NC_NET_SLOTS);
      ErrorRecord e = {0, 0, 0};
      if (nc_net_AcycMultiResp(m, &e, 1, slot) != 0) break;  /* the answer is not there yet */
      nc_acyc(m)->flag = 0;
      if (e.Number) {
        *job_err(data) = e;
        xfer[NC_XFER_STATE] = 10;
      } else if (nc_get32(xfer, NC_XFER_LEFT) == 0) {
        xfer[NC_XFER_STATE] = 12;
      } else {
        xfer[NC_XFER_STATE] = 3;
        send(l, m, ele, data, xfer);
      }
      break;
    }
    default:
      break;
  }
  user_event(l, 32818u);
}

void transfer_cam_parallel_control(MC_NC_LIST* l) {
  if (!l || !(l->netcyc_opts[0] & NC_CAM_REGISTERED)) return;
  user_event(l, 32784u);
  if (l->cam_fifo) {
    if (l->cam_wakeup) return;
    l->cam_wakeup = 1;
    const uint32_t msg = 1;
    if (RtkWriteFifo(l->cam_fifo, &msg, sizeof msg) != RTK_OK) {
      l->cam_wakeup = 0;
      user_event(l, 32786u);
    } else {
      user_event(l, 32785u);
    }
    return;
  }
  transfer_cam_parallel_serve(l, 32800u, 32801u);
}

void transfer_cam_parallel_serve(MC_NC_LIST* l, uint32_t ev_begin, uint32_t ev_end) {
  user_event(l, ev_begin);
  for (NC_MOD* m = l->first_module; m; m = m->next) {
    if (!(m->netcyc_switch & NC_CAM_REGISTERED)) continue;
    for (unsigned ch = 0; ch < m->drive_channels && ch < NC_AXIS_CHANNELS; ++ch) {
      if (!m->channel[ch].present) continue;
      NC_OBJ_ELE* mo = &m->first_ele[ch + 6u];
      uint8_t* data = (uint8_t*)mo->data;
      uint8_t* xfer = data ? (uint8_t*)(uintptr_t)nc_get32(data, MO_XFER) : NULL;
      if (xfer && xfer[NC_XFER_REGISTERED] && xfer[NC_XFER_STATE] >= 1 && xfer[NC_XFER_STATE] < 8)
        transfer_cam_parallel_data_transfer(l, m, mo, data, xfer);
    }
  }
  user_event(l, ev_end);
}

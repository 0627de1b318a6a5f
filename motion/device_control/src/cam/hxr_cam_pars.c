/* The ParID handlers of the cam data store: download with its checks (432, 500), read
 * back (500), the up/download index (501) and the check of one polynomial against the
 * axis limits (770). A download is checked when it is announced (length) and when the
 * block has arrived (hxr_cam_poly.c); an accepted block takes a free version slot of its
 * index, becomes the index's current block and is taken over from the transfer. Stands
 * above the block transfer and the store (hxr_cam_store.c), below the handlers' table. */
#include "hxr_cam_pars.h"
#include "hxr_block.h"
#include "hxr_resp.h"

void init_camaut_download(HxrInst* h, AxisData* ax) {
  (void)h;
  ax->pv.p501 = 1;
}

uint16_t download_poly_data(HxrInst* h, AxisData* ax) {
  HxrBlockXfer* x = &ax->xfer;
  CamDataStore* s = &ax->cam;
  if (!x->completing) {
    if (x->dnl_remaining < CAM_BLOCK_MIN || x->dnl_remaining > CAM_BLOCK_MAX) return 8;
    s->pending = x->dnl_remaining;
    return 0;
  }
  const uint32_t index = ax->pv.p501;
  const CamProfileData* b = (const CamProfileData*)(const void*)x->dnl_buf;
  float g;
  const uint16_t detail = cam_check_block(b, s->pending, index, &g);
  if (detail) return detail;
  if (g > 0.1f) pmod_write_error_resp(h, HXR_WRN_CAM_END_VALUE, &g);
  CamSlot* sl = cam_store_free_slot(h, s, index);
  if (!sl) {
    pmod_write_error_resp(h, HXR_ERR_CAM_IN_USE, NULL);
    return 0;
  }
  cam_store_take(s, index, sl, (CamProfileData*)(void*)x->dnl_buf, s->pending);
  s->pending = 0;
  x->keep_buffer = 1;
  return 0;
}

static void answer_detail(HxrInst* h, uint16_t detail) {
  if (!detail) return;
  const uint32_t info = detail;
  pmod_write_error_resp(h, HXR_ERR_CAM_FORMAT, &info);
}

void aut_rdwr_poly_data(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  if (!v) {
    const uint32_t index = ax->pv.p501;
    if (index > CAM_INDEX_MAX || !ax->cam.cur[index]) return pmod_write_error_resp(h, HXR_ERR_NO_UPLOAD_DATA, NULL);
    return init_upload_parid(h, NULL, ax->cam.cur_len[index], ax->cam.cur[index]);
  }
  answer_detail(h, download_poly_data(h, ax));
}

void aut_wr_index_data(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  if (!ax->xfer.completing) {
    if (check_range_ui4(h, v->slot[0], 0, CAM_INDEX_MAX)) return;
    const uint16_t detail = download_poly_data(h, ax);
    if (!detail && v->slot[0]) ax->pv.p501 = (uint16_t)v->slot[0];
    return answer_detail(h, detail);
  }
  answer_detail(h, download_poly_data(h, ax));
}

void aut_wr_data_index(HxrInst* h, const HxrValue* v) {
  if (check_range_ui4(h, v->slot[0], 1, CAM_INDEX_MAX)) return;
  h->glax->pv.p501 = (uint16_t)v->slot[0];
}

void aut_wr_poly_check(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const uint32_t index = ax->pv.p501;
  const CamProfileData* b = index <= CAM_INDEX_MAX ? ax->cam.cur[index] : NULL;
  if (!b) return pmod_write_error_resp(h, HXR_ERR_CAM_NOT_AT_INDEX, NULL);
  if (check_range_ui4(h, v->slot[0], 1, b->n)) return;
  const CamAxLimits lim = {ax->pv.p119, ax->pv.p120, ax->pv.p121, ax->pv.p122, ax->pv.p123, ax->pv.p124};
  const uint32_t d = cam_poly_check(b, v->slot[0], ax->pv.p506, &lim);
  if (d) pmod_write_error_resp(h, HXR_WRN_CAM_POLY_LIMIT, &d);
}


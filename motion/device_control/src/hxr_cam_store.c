/* The axis's cam data store. A download is checked when it is announced (length) and when
 * the block has arrived (hxr_cam_poly.c); an accepted block takes a free version slot of
 * its index and becomes the index's current block, taken over from the transfer, and both
 * automats are asked to refresh their snapshots at their next state transition. A slot is
 * free when it is empty, or when no automat's snapshot holds its block and no CURVE block
 * counts it; its old block is freed then, and only then. */
#include "hxr_cam_store.h"
#include "hxr_block.h"
#include "hxr_heap.h"
#include "hxr_resp.h"

void init_camaut_download(HxrInst* h, AxisData* ax) {
  (void)h;
  ax->pv.p501 = 1;
}

static int snapshot_holds(const CamDataStore* s, uint32_t index, const CamProfileData* b) {
  if (index > CAM_INDEX_AUT) return 0;
  return s->aut[0].blk[index] == b || s->aut[1].blk[index] == b;
}

static CamSlot* free_slot(HxrInst* h, CamDataStore* s, uint32_t index) {
  for (unsigned k = 0; k < CAM_SLOTS; ++k) {
    CamSlot* sl = &s->slot[index][k];
    if (!sl->blk) return sl;
    if (sl->use == 0 && !snapshot_holds(s, index, sl->blk)) {
      orv_free(h, sl->blk);
      sl->blk = NULL;
      return sl;
    }
  }
  return NULL;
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
  CamSlot* sl = free_slot(h, s, index);
  if (!sl) {
    pmod_write_error_resp(h, HXR_ERR_CAM_IN_USE, NULL);
    return 0;
  }
  sl->blk = (CamProfileData*)(void*)x->dnl_buf;
  sl->use = 0;
  s->cur[index] = sl->blk;
  s->cur_len[index] = s->pending;
  s->aut[0].refresh = s->aut[1].refresh = 1;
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

static CamSlot* slot_of(CamDataStore* s, uint32_t index, const CamProfileData* b) {
  for (unsigned k = 0; k < CAM_SLOTS; ++k)
    if (b && s->slot[index][k].blk == b) return &s->slot[index][k];
  return NULL;
}

const CamProfileData* get_curve_fb_data_ptr(HxrInst* h, AxisData* ax, uint16_t old_index, const CamProfileData* old_blk,
                                            uint16_t new_index) {
  CamDataStore* s = &ax->cam;
  const CamProfileData* nb = &one_mod;
  if (new_index != CAM_IDX_ONE && new_index != CAM_IDX_ONE_FB) {
    if (check_range_ui4(h, new_index, 1, CAM_INDEX_MAX)) return NULL;
    nb = s->cur[new_index];
    if (!nb) return pmod_write_error_resp(h, HXR_ERR_CAM_NOT_AT_INDEX, NULL), NULL;
    CamSlot* sl = slot_of(s, new_index, nb);
    if (sl) ++sl->use;
  }
  if (old_index >= 1 && old_index <= CAM_INDEX_MAX) {
    CamSlot* sl = slot_of(s, old_index, old_blk);
    if (sl) --sl->use;
  }
  return nb;
}

/* The axis's cam data store: the version slots of each cam data index, the current block
 * of each index and the CURVE blocks' access to the stored cams. A slot is free when it
 * is empty, or when no automat's snapshot holds its block and no CURVE block counts it;
 * its old block is freed then, and only then. Stands above the error answer and the heap,
 * below the function blocks and the store's ParID handlers (hxr_cam_pars.c). */
#include "hxr_cam_store.h"
#include "hxr_heap.h"
#include "hxr_resp.h"

static int snapshot_holds(const CamDataStore* s, uint32_t index, const CamProfileData* b) {
  if (index > CAM_INDEX_AUT) return 0;
  return s->aut[0].blk[index] == b || s->aut[1].blk[index] == b;
}

CamSlot* cam_store_free_slot(HxrInst* h, CamDataStore* s, uint32_t index) {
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

void cam_store_take(CamDataStore* s, uint32_t index, CamSlot* sl, CamProfileData* b, uint32_t len) {
  sl->blk = b;
  sl->use = 0;
  s->cur[index] = b;
  s->cur_len[index] = len;
  s->aut[0].refresh = s->aut[1].refresh = 1;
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

/* The axis's cam data store: the version slots of each cam data index with their use
 * counts, the current blocks, and the CURVE blocks' access to the stored cams. Stands
 * above the error answer, the heap and the cam evaluation (hxr_cam_poly.c), below the
 * function blocks and the store's ParID handlers (hxr_cam_pars.c). */
#ifndef HXR_CAM_STORE_H
#define HXR_CAM_STORE_H
#include "hxr_types.h"
#include "hxr_cam_poly.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_ERR_CAM_NOT_AT_INDEX 5303u  /* "Cam data not available at index" */

/* The first free slot of an index in slot order (a reusable slot's block is freed), or
 * NULL when every version is held by an automat's snapshot or a CURVE block. */
CamSlot* cam_store_free_slot(HxrInst* h, CamDataStore* s, uint32_t index);
/* The slot takes the block, which becomes the index's current one; both automats are
 * asked to refresh their snapshots. */
void cam_store_take(CamDataStore* s, uint32_t index, CamSlot* sl, CamProfileData* b, uint32_t len);
/* A CURVE block moves from the block of old_index (old_blk) to new_index: the new block
 * (counted as used) or NULL with the error answered; the old block is released. */
const CamProfileData* get_curve_fb_data_ptr(HxrInst* h, AxisData* ax, uint16_t old_index, const CamProfileData* old_blk,
                                            uint16_t new_index);

#ifdef __cplusplus
}
#endif
#endif

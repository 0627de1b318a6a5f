/* The axis's cam data store: download with its checks (ParIDs 432, 500), read back (500),
 * the up/download index (501), the check of one polynomial against the axis limits (770),
 * and the CURVE blocks' access to the stored cams. Stands above the block transfer and the
 * cam evaluation (hxr_cam_poly.c), below the handlers' table. */
#ifndef HXR_CAM_STORE_H
#define HXR_CAM_STORE_H
#include "hxr_types.h"
#include "hxr_cam_poly.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_ERR_CAM_NOT_AT_INDEX 5303u  /* "Cam data not available at index" */
#define HXR_ERR_CAM_FORMAT 5304u        /* "Format error in cam data" (u16 detail) */
#define HXR_ERR_CAM_IN_USE 5315u        /* "Download error: Cam data in use by cam automat or function block" */
#define HXR_WRN_CAM_END_VALUE 37111u    /* "Cam data: Difference between polynomial value y(xn) and slave period" */
#define HXR_WRN_CAM_POLY_LIMIT 37112u   /* "Polynomial within cam data exceeds limit value" */

void init_camaut_download(HxrInst* h, AxisData* ax);
/* The check and store step of a download, at its announcement and when the block has
 * arrived: 0, or the detail of error 5304. */
uint16_t download_poly_data(HxrInst* h, AxisData* ax);
void aut_rdwr_poly_data(HxrInst* h, const HxrValue* v);
void aut_wr_index_data(HxrInst* h, const HxrValue* v);
void aut_wr_data_index(HxrInst* h, const HxrValue* v);
void aut_wr_poly_check(HxrInst* h, const HxrValue* v);
/* A CURVE block moves from the block of old_index (old_blk) to new_index: the new block
 * (counted as used) or NULL with the error answered; the old block is released. */
const CamProfileData* get_curve_fb_data_ptr(HxrInst* h, AxisData* ax, uint16_t old_index, const CamProfileData* old_blk,
                                            uint16_t new_index);

#ifdef __cplusplus
}
#endif
#endif

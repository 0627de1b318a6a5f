/* The ParID handlers of the cam data store: download with its checks (432, 500), read
 * back (500), the up/download index (501), the check of one polynomial (770). Stands above
 * the block transfer and the store, below the handlers' table. */
#ifndef HXR_CAM_PARS_H
#define HXR_CAM_PARS_H
#include "hxr_cam_store.h"

#ifdef __cplusplus
extern "C" {
#endif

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

#ifdef __cplusplus
}
#endif
#endif

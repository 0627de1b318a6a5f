/* Data blocks in segments (the upload of ParIDs 1060 / 1061, the download of 1070 / 1071):
 * a handler prepares an upload or takes a collected download; the dispatcher starts a
 * download for a block ParID. Stands above the error answer and the function-block
 * parameters, below the dispatcher. */
#ifndef HXR_BLOCK_H
#define HXR_BLOCK_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

void init_upload_parid(HxrInst* h, HxrRefill refill, uint32_t length, const void* data);
void init_dat_block_download(HxrInst* h, const HxrParRec* rec, uint32_t length, HxrValue* v);
void hxr_download_drop(HxrInst* h, AxisData* ax);
void msg_rd_segment(HxrInst* h, const HxrValue* v);
void msg_rd_last_segment(HxrInst* h, const HxrValue* v);
void msg_wr_upload_abort(HxrInst* h, const HxrValue* v);
void msg_wr_segment(HxrInst* h, const HxrValue* v);
void msg_wr_last_segment(HxrInst* h, const HxrValue* v);
void msg_wr_download_abort(HxrInst* h, const HxrValue* v);

#ifdef __cplusplus
}
#endif
#endif

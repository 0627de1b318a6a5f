/* Parameter access by ParID: the dispatcher (msg_rd, msg_wr) over the instance's ParID
 * tables, the readers and writers of the data types, the error answer, the range checks
 * shared by all handlers, and the transfer of data blocks in segments. A request's data
 * starts at cob_rd_dat_ptr, its answer's data at cob_wr_dat_ptr, right behind the
 * answer's ParID field. */
#ifndef HXR_MSG_H
#define HXR_MSG_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_SEG_CYCLIC 6u
#define HXR_SEG_ACYCLIC 252u
#define HXR_ERROR_PARID 0xFFFFu

/* The ParID's record, or 0 when no table holds it (function-block ParIDs). */
HxrParRec* hxr_par_rec(HxrInst* h, uint16_t par_id);
/* The address of a record's value for the current axis. */
void* hxr_par_var(HxrInst* h, const HxrParRec* rec);
static inline uint8_t hxr_rec_type(const HxrParRec* r) { return (uint8_t)(r->b8 >> 2); }

void msg_wr(HxrInst* h, uint16_t par_id);
void msg_rd(HxrInst* h, uint16_t par_id);
void orv_bsys_msg_cyc(HxrInst* h, const HxrCycParRecord* req, HxrCycParRecord* resp);
/* Answers one acyclic frame; the answer frame's length. */
uint32_t orv_bsys_msg_acyc(HxrInst* h, const uint8_t* req, uint8_t* resp);

void pmod_write_error_resp(HxrInst* h, uint16_t number, const void* info);
/* Each answers the error and returns 1, or returns 0 for a valid value. */
int check_range_ui4(HxrInst* h, uint32_t v, uint32_t min, uint32_t max);
int check_range_i4(HxrInst* h, int32_t v, int32_t min, int32_t max);
int check_range_fl(HxrInst* h, float v, float min, float max);
int check_range_ui4_par(HxrInst* h, uint16_t par_id, uint32_t v, uint32_t min, uint32_t max);
int check_range_fl_par(HxrInst* h, uint16_t par_id, float v, float min, float max);

/* Block transfer. */
void init_upload_parid(HxrInst* h, HxrRefill refill, uint32_t length, const void* data);
void init_dat_block_download(HxrInst* h, const HxrParRec* rec, uint32_t length, HxrValue* v);
void hxr_download_drop(HxrInst* h, AxisData* ax);
void msg_rd_segment(HxrInst* h, const HxrValue* v);
void msg_rd_last_segment(HxrInst* h, const HxrValue* v);
void msg_wr_upload_abort(HxrInst* h, const HxrValue* v);
void msg_wr_segment(HxrInst* h, const HxrValue* v);
void msg_wr_last_segment(HxrInst* h, const HxrValue* v);
void msg_wr_download_abort(HxrInst* h, const HxrValue* v);

/* The function-block parameters (ParIDs outside both tables). */
void hxr_fb_par_write(HxrInst* h, uint16_t par_id);
void hxr_fb_par_read(HxrInst* h, uint16_t par_id);

#ifdef __cplusplus
}
#endif
#endif

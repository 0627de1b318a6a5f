/* Parameter access by ParID: the dispatcher (msg_rd, msg_wr) over the instance's ParID
 * tables and the readers and writers of the data types. A request's data starts at
 * cob_rd_dat_ptr, its answer's data at cob_wr_dat_ptr, right behind the answer's ParID
 * field. The handlers reach the error answer and the range checks (hxr_resp.h) and the
 * transfer of data blocks in segments (hxr_block.h) through this header too. */
#ifndef HXR_MSG_H
#define HXR_MSG_H
#include "hxr_block.h"
#include "hxr_resp.h"
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The variable of the ParID records without a value. */
extern uint32_t hxr_nil_buf;
/* The ParID's record, or 0 when no table holds it (function-block ParIDs). */
HxrParRec* hxr_par_rec(HxrInst* h, uint16_t par_id);
/* The address of a record's value for the current axis. */
void* hxr_par_var(HxrInst* h, const HxrParRec* rec);

void msg_wr(HxrInst* h, uint16_t par_id);
void msg_rd(HxrInst* h, uint16_t par_id);
void orv_bsys_msg_cyc(HxrInst* h, const HxrCycParRecord* req, HxrCycParRecord* resp);
/* Answers one acyclic frame; the answer frame's length. */
uint32_t orv_bsys_msg_acyc(HxrInst* h, const uint8_t* req, uint8_t* resp);

#ifdef __cplusplus
}
#endif
#endif

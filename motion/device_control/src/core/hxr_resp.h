/* The error answer of a ParID request and the range checks shared by all handlers, with
 * the segment sizes of both channels and a record's data type. Each check answers the
 * error and returns 1, or returns 0 for a valid value. */
#ifndef HXR_RESP_H
#define HXR_RESP_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_SEG_CYCLIC 6u
#define HXR_SEG_ACYCLIC 252u
#define HXR_ERROR_PARID 0xFFFFu

static inline uint8_t hxr_rec_type(const HxrParRec* r) { return (uint8_t)(r->b8 >> 2); }

void pmod_write_error_resp(HxrInst* h, uint16_t number, const void* info);
/* The stand-in handler of the ParIDs that later parts of the library serve: it answers
 * error 1, as for a ParID without a record (the cyclic targets refuse it). */
void hxr_later(HxrInst* h, const HxrValue* v);
int check_range_ui4(HxrInst* h, uint32_t v, uint32_t min, uint32_t max);
int check_range_i4(HxrInst* h, int32_t v, int32_t min, int32_t max);
int check_range_fl(HxrInst* h, float v, float min, float max);
/* The one check of every REAL ParID value before its handler (a write, a group member,
 * a cyclic value): 1 when the 32 bits are no finite number (NaN or an infinity). */
int hxr_r4_not_finite(uint32_t bits);
int check_range_ui4_par(HxrInst* h, uint16_t par_id, uint32_t v, uint32_t min, uint32_t max);
int check_range_fl_par(HxrInst* h, uint16_t par_id, float v, float min, float max);

#ifdef __cplusplus
}
#endif
#endif

/* Parameter sequences: up to ten downloaded lists of parameter writes per axis, one of
 * which a runner writes one entry per cycle through the dispatcher. The decoder is a
 * pure function over the downloaded bytes. */
#ifndef HXR_SEQU_H
#define HXR_SEQU_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HxrSequEntry {
  uint16_t par_id;
  uint8_t data[8];
  uint8_t length;  /* entry length in the sequence: 6, or 12 for a long entry */
} HxrSequEntry;
/* Decodes the entry at byte offset `at` of a sequence of `length` bytes; 0 when fewer
 * than 6 bytes are left. The two bytes that mark a long entry count only when the whole
 * long entry lies within the length. */
int hxr_sequ_decode(const uint8_t* data, uint32_t length, uint32_t at, HxrSequEntry* e);

void hxr_sequ_runner_init(HxrSequRunner* r, uint32_t* status, uint32_t status_bit, HxrErrFifo* fifo);
/* Starts a runner on a slot: 0, or the error answered. */
uint16_t hxr_sequ_start(HxrInst* h, AxisData* ax, HxrSequRunner* r, uint32_t index);
/* The runner's step, a cyclic system function (obj: the runner). */
void wr_para_record_sequ_obj(HxrInst* h, AxisData* ax, void* obj);
/* The other runner of the axis (the virtual axis's), when it is running `index`. */
extern HxrSequRunner* (*hxr_vax_runner)(AxisData* ax);
/* ParID handlers (the error FIFO's read handler is declared beside the FIFO) */
void pmod_wr_sequ_data(HxrInst* h, const HxrValue* v);
void pmod_wr_sequ_index(HxrInst* h, const HxrValue* v);
void pmod_wr_sequ_start(HxrInst* h, const HxrValue* v);

#ifdef __cplusplus
}
#endif
#endif

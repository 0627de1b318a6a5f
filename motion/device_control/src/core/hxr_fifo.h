/* The error FIFO of an axis (or of its virtual axis): sixteen entries of number and
 * information, read one by one as the error record (ParID 183); pending errors and
 * warnings show as status bits. */
#ifndef HXR_FIFO_H
#define HXR_FIFO_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

void hxr_fifo_init(HxrErrFifo* f, uint32_t* status, uint32_t error_bit, uint32_t warning_bit);
void write_error_fifo(HxrErrFifo* f, uint16_t number, const void* info);
void read_error_fifo(HxrErrFifo* f);
/* Enters an error into the current axis's FIFO. */
void pmod_write_error_fifo(HxrInst* h, uint16_t number, const void* info);
/* ParID handler: reads the oldest entry of the current axis's FIFO into the answer. */
void pmod_rd_error_rec(HxrInst* h, const HxrValue* v);

#ifdef __cplusplus
}
#endif
#endif

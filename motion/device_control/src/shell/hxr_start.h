/* Start-up and cycle of one instance: the start function's work on its HXR_NcCfg
 * (interfaces, axes, heap, ParID tables), the cycle over every axis, and the exchange
 * with the NC manager's buffers at the start and end of an axis's cycle. */
#ifndef HXR_START_H
#define HXR_START_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_LOGGER_NUMBER 0u
#define HXR_HEAP_BASE 25600u
#define HXR_HEAP_PER_AXIS 10240u
#define HXR_HWPV_SIZE 256u

/* Prepares an empty instance (kernel memory through RtkAllocateMemory). */
void hxr_inst_init(HxrInst* h);
/* The start function's work; `cyclic` is entered as the record's cyclic function. */
uint32_t hxr_start(HxrInst* h, HXR_NcCfg* cfg, void* cyclic);
uint32_t hxr_init_function(HxrInst* h, HxrInterface* itf);
void hxr_cyclic_inst(HxrInst* h);
void hxr_com_cycle_start(HxrInst* h, HxrAxis* hx);
void hxr_com_cycle_end(HxrInst* h, HxrAxis* hx);
/* Every message of the library: logger number 0 through the record's logger. */
void hxr_log(HxrInst* h, uint32_t info, uint16_t cls, const char* text);
/* Makes an axis the current one. */
void hxr_select(HxrInst* h, HxrAxis* hx);

#ifdef __cplusplus
}
#endif
#endif

/* Counters of the platform heap (zr/heap.h), read by tests and benchmarks. */
#ifndef ZR_SIM_HEAP_H
#define ZR_SIM_HEAP_H
#include "zr/heap.h"
ZR_BEGIN_C
typedef struct zr_heap_stats { uint32_t allocs; uint32_t frees; uint32_t reallocs; } zr_heap_stats;
ZR_API zr_heap_stats zr_heap_get_stats(void);
ZR_END_C
#endif

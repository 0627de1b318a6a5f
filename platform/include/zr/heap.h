/* The platform heap (TLSF calls). Forwards to the host allocator and counts calls,
 * so tests and benchmarks can show that cyclic paths allocate nothing. */
/* Its simulation controls (tests, benchmarks, the runner): zr/sim/heap.h. */
#ifndef ZR_HEAP_H
#define ZR_HEAP_H
#include "zr/types.h"
ZR_BEGIN_C
ZR_API void* tlsf_malloc(size_t size);
ZR_API void* tlsf_calloc(size_t n, size_t size);
ZR_API void* tlsf_realloc(void* p, size_t size);
ZR_API void tlsf_free(void* p);

/* tlsf_malloc/calloc/realloc fail (return NULL) while the fault point "heap.alloc" is armed. */
ZR_END_C
#endif

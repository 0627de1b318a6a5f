/* The segment heap of one instance: kernel segments of one size, each a chain of blocks
 * whose u32 header holds the block's size << 11 and bit 0 while in use, closed by an end
 * marker (size 0, in use) and a link to the next segment. Used by the function blocks,
 * cam data, sequences and traces; nothing is given back to the kernel. */
#ifndef HXR_HEAP_H
#define HXR_HEAP_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_HEAP_MAX 1048576u
#define HXR_HEAP_USED 1u
#define HXR_HEAP_SIZE(hdr) ((hdr) >> 11)
#define HXR_KMEM_ATTR_DATA 0x8003u
#define HXR_KMEM_ATTR_HEAP 3u

/* 0, or 1 when the kernel refused the first segment. */
uint32_t init_orv_malloc(HxrInst* h, uint32_t size);
void* orv_malloc(HxrInst* h, uint32_t n);
void orv_free(HxrInst* h, void* p);
/* A block of n * s bytes from the instance's heap, its first n * s bytes rounded up to
 * whole 32-bit words set to 0; none when the heap has no block (or n * s overflows). */
void* safe_calloc(HxrInst* h, uint32_t n, uint32_t s);

#ifdef __cplusplus
}
#endif
#endif

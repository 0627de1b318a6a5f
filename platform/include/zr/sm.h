/* System memory of the motion family: SM_malloc and SM_free. Blocks come from the host
 * allocator and are tracked, so that zr_platform_reset() can free what a test left
 * behind and tests can count what is outstanding.
 *
 * TMP_alloc and TMP_free are the same memory under the call pair that the motion library
 * uses for its one block: the block comes zero-filled and is freed with its size, which
 * must be the size it was allocated with (another size frees nothing).
 *
 * Fault points: "sm.malloc" makes SM_malloc answer NULL (SM_malloc_status:
 * ZR_SM_ERR_NO_MEMORY); "sm.tmp_alloc" makes TMP_alloc answer ZR_SM_ERR_NO_MEMORY. */
/* Its simulation controls (tests, benchmarks, the runner): zr/sim/sm.h. */
#ifndef ZR_SM_H
#define ZR_SM_H
#include "zr/types.h"
ZR_BEGIN_C
/* Memory class cls is recorded only; the block is not cleared. NULL on failure or size 0. */
ZR_API void* SM_malloc(UDINT cls, UDINT size);
/* The same with the status that the controller's system memory answers: 0 and the block,
 * or ZR_SM_ERR_SIZE (size 0) or ZR_SM_ERR_NO_MEMORY (nothing left, or the fault point)
 * with *block NULL. */
#define ZR_SM_ERR_NO_MEMORY 0x2001u
#define ZR_SM_ERR_SIZE      0x2002u
ZR_API UINT SM_malloc_status(UDINT cls, UDINT size, void** block);
/* 0, or 1 for an address that SM_malloc did not hand out (nothing is freed then). */
ZR_API UINT SM_free(void* block);
/* 0 when the length bytes from address lie inside one block that SM_malloc handed out
 * and that is not freed yet (a length of 0 counts as 1 byte), else 1. */
ZR_API UINT SM_range_check(UDINT address, UDINT length);
/* A zero-filled block of size bytes into *block: 0, or ZR_SM_ERR_SIZE (size 0) or
 * ZR_SM_ERR_NO_MEMORY with *block NULL. */
ZR_API UINT TMP_alloc(UDINT size, void** block);
/* 0, or 1 when block is not a TMP_alloc block of that size (nothing is freed then). */
ZR_API UINT TMP_free(UDINT size, void* block);
ZR_END_C
#endif

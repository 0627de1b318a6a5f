/* System memory of the motion family: SM_malloc and SM_free. Blocks come from the host
 * allocator and are tracked, so that zr_platform_reset() can free what a test left
 * behind and tests can count what is outstanding.
 *
 * Fault point: "sm.malloc" makes SM_malloc answer NULL. */
/* Its simulation controls (tests, benchmarks, the runner): zr/sim/sm.h. */
#ifndef ZR_SM_H
#define ZR_SM_H
#include "zr/types.h"
ZR_BEGIN_C
/* Memory class cls is recorded only; the block is not cleared. NULL on failure or size 0. */
ZR_API void* SM_malloc(UDINT cls, UDINT size);
/* 0, or 1 for an address that SM_malloc did not hand out (nothing is freed then). */
ZR_API UINT SM_free(void* block);
ZR_END_C
#endif

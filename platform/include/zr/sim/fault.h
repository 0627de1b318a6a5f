/* Fault injection: every platform service asks here before it acts, so tests can
 * make a named operation fail (a number of times, or for ever) or make a service
 * absent. Point names are dotted, "<service>.<operation>", e.g. "com.post". */
#ifndef ZR_SIM_FAULT_H
#define ZR_SIM_FAULT_H
#include "zr/types.h"
ZR_BEGIN_C
/* The next `count` checks of `point` fail; count < 0 fails until cleared. */
ZR_API void zr_fault_arm(const char* point, int32_t count);
ZR_API void zr_fault_clear(const char* point);
ZR_API void zr_fault_clear_all(void);
/* True (and consumes one count) when `point` is armed. */
ZR_API BOOL zr_fault_hit(const char* point);
/* How often `point` was checked since the last clear (armed or not). */
ZR_API uint32_t zr_fault_checks(const char* point);
ZR_END_C
#endif

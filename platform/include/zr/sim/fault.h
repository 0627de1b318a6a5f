/* Fault injection: every platform service asks here before it acts, so tests can
 * make a named operation fail (a number of times, or for ever) or make a service
 * absent. Point names are dotted, "<service>.<operation>", e.g. "com.post", and each
 * is declared in zr/sim/fault_points.h: a name that is not declared, armed, cleared,
 * counted or checked, ends the program with a message naming it.
 *
 * Sweeps: zr_fault_checks_all counts the checks of every point, and zr_fault_arm_nth
 * fails the n-th check from now whichever point it is, so a test can run an operation
 * once to count its checks and then once per check with that one failing
 * (tests/support/fault_sweep.hpp). */
#ifndef ZR_SIM_FAULT_H
#define ZR_SIM_FAULT_H
#include "zr/types.h"
#include "zr/sim/fault_points.h"
ZR_BEGIN_C
/* The next `count` checks of `point` fail; count < 0 fails until cleared. */
ZR_API void zr_fault_arm(const char* point, int32_t count);
ZR_API void zr_fault_clear(const char* point);
/* Clears every point, the counts, an armed n-th check and the point last failed. */
ZR_API void zr_fault_clear_all(void);
/* True (and consumes one count) when `point` is armed. */
ZR_API BOOL zr_fault_hit(const char* point);
/* How often `point` was checked since the last clear (armed or not). */
ZR_API uint32_t zr_fault_checks(const char* point);
/* TRUE when `point` is declared (zr/sim/fault_points.h). */
ZR_API BOOL zr_fault_known(const char* point);
/* Checks of every point since the last zr_fault_clear_all. */
ZR_API uint32_t zr_fault_checks_all(void);
/* The n-th check from now (1 the next), of whichever point, fails once; 0 disarms. */
ZR_API void zr_fault_arm_nth(uint32_t n);
/* The point whose check last failed since zr_fault_clear_all ("" when none). */
ZR_API const char* zr_fault_fired(void);
ZR_END_C
#endif

/* Symbol look-up by name: functions that may be missing on a given controller are
 * found here. The platform registers its optional functions at start-up; a test can
 * remove any name (or register its own) to exercise the "not available" paths. */
/* Its simulation controls (tests, benchmarks, the runner): zr/sim/symbols.h. */
#ifndef ZR_SYMBOLS_H
#define ZR_SYMBOLS_H
#include "zr/types.h"
ZR_BEGIN_C
/* 0 and the address when found, else non-zero (address left 0). */
ZR_API UINT SystemGotSearch(const char* name, UDINT* address, UDINT* info, UDINT context);
ZR_API UINT sysSymFindByName(const char* name, UDINT* address, USINT* type);
/* Diagnostics exit functions: a program that offers a function for a library to call at
 * its exit registers it here under a name; a library that is handed such an address from
 * outside calls it only when sysSymIsDiagExit answers 0 for it (else 1). Registering
 * NULL or an empty name answers 1. A boot of the controller empties the set. */
ZR_API UINT sysSymRegisterDiagExit(const char* name, void* function);
ZR_API UINT sysSymIsDiagExit(UDINT address);

ZR_END_C
#endif

/* Editing the symbol table (zr/symbols.h): a test removes a name, or registers its
 * own, to exercise the "not available" paths. */
#ifndef ZR_SIM_SYMBOLS_H
#define ZR_SIM_SYMBOLS_H
#include "zr/symbols.h"
ZR_BEGIN_C
ZR_API void zr_sym_register(const char* name, void* address);
ZR_API void zr_sym_remove(const char* name);
/* Restores the platform's own table (every optional platform function present). */
ZR_API void zr_sym_reset(void);
ZR_END_C
#endif

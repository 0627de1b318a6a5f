/* Managing the module store (zr/module.h): tests and the runner install the modules
 * that the module builder produces. */
#ifndef ZR_SIM_MODULE_H
#define ZR_SIM_MODULE_H
#include "zr/module.h"
ZR_BEGIN_C
typedef struct zr_mo_section { const void* data; UDINT length; } zr_mo_section;
/* Installs a module with `count` sections (section i = sections[i]); copies the data. */
ZR_API UINT zr_mo_install(const char* name, USINT type, USINT mem_type, USINT version,
                          USINT revision, const zr_mo_section* sections, UDINT count);
ZR_API UINT zr_mo_remove(const char* name);
ZR_API void zr_mo_clear(void);
ZR_API UDINT zr_mo_count(void);
/* Number of _moAttach calls not yet matched by _moDetach (all modules). */
ZR_API DINT zr_mo_attach_balance(void);
ZR_END_C
#endif

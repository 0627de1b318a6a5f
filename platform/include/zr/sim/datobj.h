/* Data objects (zr/datobj.h) across a restart: zr_sim_restart boots the simulated
 * controller like zr_platform_reset but keeps every data object with its name, memory
 * type and bytes (a reset empties the module store, data objects included). Idents and
 * addresses change, as they do on a real restart. */
#ifndef ZR_SIM_DATOBJ_H
#define ZR_SIM_DATOBJ_H
#include "zr/datobj.h"
ZR_BEGIN_C
ZR_API void zr_sim_restart(void);
/* Loaded data objects, and Attach calls not yet matched by Detach (all objects). */
ZR_API UDINT zr_datobj_count(void);
ZR_API DINT zr_datobj_attach_balance(void);
ZR_END_C
#endif

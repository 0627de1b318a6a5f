/* Simulation controls of the system anchor (zr/anchor.h): its boot state and the facts
 * a test sets. */
#ifndef ZR_SIM_ANCHOR_H
#define ZR_SIM_ANCHOR_H
#include "zr/anchor.h"
ZR_BEGIN_C
/* Back to the boot state: version "V490", tick 0, target 3, no chain, flags clear. */
ZR_API void zr_anchor_reset(void);
ZR_API void zr_anchor_set_service_mode(BOOL on);
/* Sets the tick word from the simulated clock (10 ms per tick). */
ZR_API void zr_anchor_update_tick(void);
/* The four version characters (e.g. "V281"); a shorter text is padded with NULs. */
ZR_API void zr_anchor_set_os_version(const char* version);
ZR_API void zr_anchor_set_target(UINT kind);
/* Address of the first element of the chain, 0 when there is none. */
ZR_API UDINT zr_anchor_first_element(void);
ZR_END_C
#endif

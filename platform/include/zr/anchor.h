/* The system anchor: a small record of system facts at a fixed address.
 * Bytes used: +0 OS version as four characters (a letter and three digits),
 * +4 UDINT system tick (10 ms), +14 UINT target kind (3 = PC simulation target),
 * +16 UDINT first element of the element chain (elements: revision byte, type byte,
 * +10 next element), +21 USINT service-mode / stop byte (while set, libraries do not start). */
#ifndef ZR_ANCHOR_H
#define ZR_ANCHOR_H
#include "zr/types.h"
ZR_BEGIN_C
#define ZR_ANCHOR_SIZE 64
#define ZR_TARGET_SIM 3
ZR_API void* GetRpsAnchorAddress(UDINT index);
/* Back to the boot state: version "V490", tick 0, target 3, no chain, flags clear. */
ZR_API void zr_anchor_reset(void);
ZR_API void zr_anchor_set_service_mode(BOOL on);
/* Sets the tick word from the simulated clock (10 ms per tick). */
ZR_API void zr_anchor_update_tick(void);
ZR_END_C
#endif

/* The system anchor: a small record of system facts at a fixed address.
 * Bytes used: +0 OS version as four characters (a letter and three digits),
 * +4 UDINT system tick (10 ms; refreshed whenever the anchor's address is asked for and
 * whenever the task simulator moves the clock), +14 UINT target kind (3 = PC simulation
 * target), +16 UDINT first element of the element chain (elements: +0 revision byte,
 * +1 type byte, +10 next element; the owners of the elements link them in),
 * +21 USINT service-mode / stop byte (while set, libraries do not start). */
/* Its simulation controls (tests, benchmarks, the runner): zr/sim/anchor.h. */
#ifndef ZR_ANCHOR_H
#define ZR_ANCHOR_H
#include "zr/types.h"
ZR_BEGIN_C
#define ZR_ANCHOR_SIZE 64
#define ZR_TARGET_SIM 3
#define ZR_ANCHOR_OFS_VERSION 0
#define ZR_ANCHOR_OFS_TICK    4
#define ZR_ANCHOR_OFS_TARGET  14
#define ZR_ANCHOR_OFS_CHAIN   16
#define ZR_ANCHOR_OFS_STOP    21
#define ZR_ANCHOR_ELE_OFS_NEXT 10
ZR_API void* GetRpsAnchorAddress(UDINT index);
ZR_END_C
#endif

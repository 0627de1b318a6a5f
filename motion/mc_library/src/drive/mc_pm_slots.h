/* The power meter's own read slots and its per-channel lock: CycReadPMAlloc places one
 * read slot in a given area of the axis's channel without the limit checks of
 * CyclicReadAlloc (its caller makes them), CycReadPMDeAlloc frees one even when it was
 * confirmed; lockPowerMeter and unlockPowerMeter keep one power meter per drive channel.
 * All slot work runs under lockCyclData. */
#ifndef MC_PM_SLOTS_H
#define MC_PM_SLOTS_H
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 0 with the slot's image position and index in the area; 29240 for a size other than 1,
 * 2 or 4; 29242 when the area has no slot record left. */
uint16_t CycReadPMAlloc(const ORV10AXIS_typ* axis, int16_t key, uint8_t size, uint8_t area, int16_t* img_pos,
                        uint8_t* index);
/* 0 (also when the key is not in the area), 29240 for a slot of another size. */
uint16_t CycReadPMDeAlloc(const ORV10AXIS_typ* axis, uint8_t area, int16_t key);
int lockPowerMeter(const ORV10AXIS_typ* axis, uint8_t* ticket);
int unlockPowerMeter(const ORV10AXIS_typ* axis, uint8_t ticket);

#ifdef __cplusplus
}
#endif
#endif

/* Drive function-block resources: per drive channel and resource type 1 to 20 a stack
 * of 8 slots, handed out from slot 7 downwards to an owner (a key of the channel, 1 to
 * 254), a resource id and an axis, and found again by them. Pure bookkeeping; the caller
 * holds lockMcModVlx around every call. */
#ifndef MC_VLX_H
#define MC_VLX_H
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MC_VLX_NOT_FOUND 0xFFFFu

/* 0, or 29232 for a type outside 1 to 20. */
uint16_t SelectVlxResource(const ORV10AXIS_typ* axis, uint16_t type, MC_VLX_STACK** stack);
/* owner_key: the caller's key byte (0: give it the channel's next key), or NULL for key 0.
 * 0 with *slot the lowest slot taken; 29232, 29233, 29234. */
uint16_t VlxAlloc(uint8_t* owner_key, const ORV10AXIS_typ* axis, uint8_t res_id, uint16_t type,
                  uint8_t count, uint16_t* slot);
/* 0 found (*slot the lowest), 0xFFFF nothing found, 29232, 29234. */
uint16_t VlxFind(uint8_t* owner_key, const ORV10AXIS_typ* axis, uint8_t res_id, uint16_t type,
                 uint8_t count, uint16_t* slot);
uint16_t VlxFindAlloc(uint8_t* owner_key, const ORV10AXIS_typ* axis, uint8_t res_id, uint16_t type,
                      uint8_t count, uint16_t* slot);

#ifdef __cplusplus
}
#endif
#endif

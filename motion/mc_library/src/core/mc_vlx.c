/* Drive function-block resources (mc_vlx.h). */
#include "mc_vlx.h"
#include "mc_locks.h"
#include "orv10/mc/mc_errors.h"

/* Keeps the books on which owner, resource id and axis hold the slots of a drive channel's
   resource stacks. Both VlxAlloc and VlxFind pass through request, which clears the out slot and
   selects the stack by type, and VlxFindAlloc searches before it allocates. Slots are only ever
   added here, and the key counter is shared by all types of the channel. */
uint16_t SelectVlxResource(const ORV10AXIS_typ* axis, uint16_t type, MC_VLX_STACK** stack) {
  if (type < 1 || type > MC_VLX_TYPES) return mcERR_VLX_TYPE;
  *stack = &mc_obj_of(axis)->pMcMod->vlxStacks[type - 1u];
  return 0;
}

/* The common start of a request: the out slot 0, the count and the type checked. */
static uint16_t request(const ORV10AXIS_typ* axis, uint16_t type, uint8_t count, uint16_t* slot, MC_VLX_STACK** s) {
  *slot = 0;
  if (count > MC_VLX_SLOTS) return mcERR_VLX_COUNT;
  return SelectVlxResource(axis, type, s);
}

uint16_t VlxAlloc(uint8_t* owner_key, const ORV10AXIS_typ* axis, uint8_t res_id, uint16_t type,
                  uint8_t count, uint16_t* slot) {
  MC_VLX_STACK* s = NULL;
  const uint16_t r = request(axis, type, count, slot, &s);
  if (r) return r;
  /* Tested before anything changes, so a request is never partly served: with 6 of 8 used, a count
     of 3 is refused. */
  if (MC_VLX_SLOTS - s->used < count) return mcERR_VLX_NOT_AVAILABLE;
  uint8_t key = 0;
  if (owner_key) {
    if (*owner_key == 0) {
      MC_MOD* mod = mc_obj_of(axis)->pMcMod;
      /* Once the counter reaches the last key, only callers that already have a key, or pass NULL,
         can still allocate. */
      if (mod->ownerKeyCounter >= MC_VLX_LAST_KEY) return mcERR_VLX_NOT_AVAILABLE;
      *owner_key = ++mod->ownerKeyCounter;
    }
    key = *owner_key;
  }
  for (uint8_t i = 0; i < count; ++i) {
    /* Counting up first gives the next slot down: on an empty stack a count of 2 takes slots 7 and
       6, and *slot becomes 6. */
    ++s->used;
    const unsigned k = MC_VLX_SLOTS - s->used;
    s->ownerKey[k] = key;
    s->resId[k] = res_id;
    s->axis[k] = (void*)axis;
  }
  *slot = (uint16_t)(MC_VLX_SLOTS - s->used);
  return 0;
}

uint16_t VlxFind(uint8_t* owner_key, const ORV10AXIS_typ* axis, uint8_t res_id, uint16_t type,
                 uint8_t count, uint16_t* slot) {
  MC_VLX_STACK* s = NULL;
  const uint16_t r = request(axis, type, count, slot, &s);
  if (r) return r;
  if (s->used == 0) return MC_VLX_NOT_FOUND;
  unsigned matches = 0, lowest = 0;
  /* The index is signed because with a full stack the loop ends at -1. */
  for (int k = MC_VLX_SLOTS - 1; k >= (int)(MC_VLX_SLOTS - s->used); --k) {
    const int match = s->resId[k] == res_id && s->axis[k] == (const void*)axis &&
                      (!owner_key || s->ownerKey[k] == *owner_key);
    if (!match) {
      /* Only the first unbroken run from the top counts; a matching slot below a foreign one is
         not added. */
      if (matches) break;
      continue;
    }
    ++matches;
    lowest = (unsigned)k;
  }
  if (!matches) return MC_VLX_NOT_FOUND;
  if (matches != count) return mcERR_VLX_COUNT;
  *slot = (uint16_t)lowest;
  return 0;
}

uint16_t VlxFindAlloc(uint8_t* owner_key, const ORV10AXIS_typ* axis, uint8_t res_id, uint16_t type,
                      uint8_t count, uint16_t* slot) {
  const uint16_t r = VlxFind(owner_key, axis, res_id, type, count, slot);
  return r == MC_VLX_NOT_FOUND ? VlxAlloc(owner_key, axis, res_id, type, count, slot) : r;
}

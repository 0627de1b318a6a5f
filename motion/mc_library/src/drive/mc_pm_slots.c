/* The power meter's read slots and lock (mc_pm_slots.h). */
#include "mc_pm_slots.h"
#include "mc_cycdata.h"
#include "mc_locks.h"
#include "orv10/orv_atomic.h"
#include <string.h>

/* Places and frees single read slots in one area of a channel's cyclic data. The slot records of
   an area lie side by side in one array, and the area keeps a count per size and a byte total that
   both directions update. CycReadPMAlloc finds free image bytes, fills a record and then raises
   the count, while CycReadPMDeAlloc lowers the count before it clears the record. */
#define ERR_SIZE 29240u
#define ERR_FULL 29242u

static unsigned areas(const MC_CYC_LIMITS* l) {
  const unsigned n = l->v[MC_LIM_AREAS];
  return n < MC_CYC_AREAS ? n : MC_CYC_AREAS;
}
/* When the configured slots of all areas exceed the array, it is split evenly: with an array of
   32, 10 slots in 4 areas become 8. Zero areas returns early because of the division. */
static unsigned per_area(const MC_CYC_LIMITS* l) {
  const unsigned n = l->v[MC_LIM_SLOTS], a = areas(l);
  if (a == 0) return 0;
  return n * a <= MC_CYC_READ_SLOTS ? n : MC_CYC_READ_SLOTS / a;
}
static unsigned in_use(const MC_CYC_AREA* a) { return (unsigned)a->n1 + a->n2 + a->n4; }
/* One more or one fewer slot of a size, published to the per-frame work by a release
 * store after the slot is whole (and before it is cleared), as the cyclic data's own
 * slots are. */
static void count_slot(MC_CYC_AREA* a, uint8_t size, int by) {
  uint8_t* n = size == 1 ? &a->n1 : size == 2 ? &a->n2 : &a->n4;
  orv_atomic_release_u8(n, (uint8_t)(*n + by));
}

uint16_t CycReadPMAlloc(const ORV10AXIS_typ* ax, int16_t key, uint8_t size, uint8_t area, int16_t* img_pos,
                        uint8_t* index) {
  if (size != 1 && size != 2 && size != 4) return ERR_SIZE;
  MC_OBJ* o = mc_obj_of(ax);
  const MC_CYC_LIMITS* l = o->pNode->pCycLimits;
  MC_CYC_SECTION* c = &o->pMcMod->cyc;
  const unsigned spa = per_area(l);
  if (area >= areas(l)) return ERR_FULL;
  MC_CYC_AREA* ar = &c->area[area];
  const unsigned j = in_use(ar), stride = l->v[MC_LIM_STRIDE];
  if (j >= spa) return ERR_FULL;
  /* Bit map of the area's occupied image bytes. A 2-byte slot at offset 0 gives 0x3; a 4-byte
     request steps by its own size, finds bytes 0 to 3 overlapping and takes offset 4. */
  uint64_t mask = 0;
  for (unsigned i = 0; i < j; ++i) {
    const MC_CYC_READ_SLOT* s = &c->read[area * spa + i];
    const int ofs = s->imgPos - (int)(area * stride);
    if (ofs >= 0 && ofs + s->size <= 64) mask |= ((1ull << s->size) - 1u) << ofs;
  }
  unsigned ofs = 0;
  while (ofs + size <= 64 && (mask >> ofs) & ((1ull << size) - 1u)) ofs += size;
  if (area * stride + ofs + size > MC_CYC_IMAGE) return ERR_FULL;
  MC_CYC_READ_SLOT* s = &c->read[area * spa + j];
  memset(s, 0, sizeof *s);
  s->key = key;
  s->size = size;
  s->frameOfs = ar->used;
  s->imgPos = (int16_t)(area * stride + ofs);
  /* A slot beyond the current rotation widens it: area 2 with areasInRotation 2 makes it 3. The
     flag tells CycReadPMDeAlloc to shrink it again. */
  if (area >= c->areasInRotation) s->opened = 1;
  count_slot(ar, size, 1);
  ar->used = (uint8_t)(ar->used + size);
  ++c->allocations;
  if (s->opened) orv_atomic_relaxed_store_u8(&c->areasInRotation, (uint8_t)(area + 1u));
  *img_pos = s->imgPos;
  *index = (uint8_t)j;
  return 0;
}

uint16_t CycReadPMDeAlloc(const ORV10AXIS_typ* ax, uint8_t area, int16_t key) {
  MC_OBJ* o = mc_obj_of(ax);
  const MC_CYC_LIMITS* l = o->pNode->pCycLimits;
  MC_CYC_SECTION* c = &o->pMcMod->cyc;
  const unsigned spa = per_area(l);
  if (area >= areas(l)) return 0;
  MC_CYC_AREA* ar = &c->area[area];
  for (unsigned i = 0; i < spa; ++i) {
    MC_CYC_READ_SLOT* s = &c->read[area * spa + i];
    if (s->key != key) continue;
    const uint8_t n = s->size == 1 ? ar->n1 : s->size == 2 ? ar->n2 : s->size == 4 ? ar->n4 : 0u;
    /* Refused before count_slot could wrap a count from 0 to 255. */
    if (n == 0) return ERR_SIZE;
    count_slot(ar, s->size, -1);  /* the per-frame work leaves the slot before it is cleared */
    ar->used = (uint8_t)(ar->used >= s->size ? (unsigned)ar->used - s->size : 0u);
    if (s->opened && c->areasInRotation)
      orv_atomic_relaxed_store_u8(&c->areasInRotation, (uint8_t)(c->areasInRotation - 1u));
    orv_atomic_release_u8(&s->valid, 0);
    memset(s, 0, sizeof *s);
    if (c->allocations) --c->allocations;
    return 0;
  }
  return 0;
}

int lockPowerMeter(const ORV10AXIS_typ* ax, uint8_t* ticket) { return LockSemaphore(&mc_obj_of(ax)->pMcMod->pmLock, ticket); }
int unlockPowerMeter(const ORV10AXIS_typ* ax, uint8_t ticket) {
  return UnlockSemaphore(&mc_obj_of(ax)->pMcMod->pmLock, ticket);
}

/* The cyclic drive data of a drive channel (mc_cycdata.h). */
#include "mc_cycdata.h"
#include "mc_axis_state.h"
#include "mc_hooks.h"
#include "mc_locks.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include <string.h>

/* Exchanges small values with a drive through cyclic frames: each to-drive frame carries a counter
   and an area selector, and the counter coming back tells which area's values the reply holds.
   Blocks reserve read or write slots, mark them valid and later give them back, while mc_cyc_frame
   copies between slots and frames. Changes to the slots belong under the section lock. The frame
   work takes no lock; it relies on slot counts and write keys being published after the slot's
   contents. Slots stay packed, so both tables end at the first free key. */
#define ERR_SIZE       29240u
#define ERR_READ_FULL  29242u
#define ERR_CONFIG     29244u
#define ERR_WRITE_FULL 29264u
#define ERR_MODE       29305u

static unsigned lim(const MC_CYC_LIMITS* l, unsigned b) { return l->v[b]; }
static unsigned areas_of(const MC_CYC_LIMITS* l) {
  const unsigned n = lim(l, MC_LIM_AREAS);
  return n < MC_CYC_AREAS ? n : MC_CYC_AREAS;
}
/* Keeps all areas together inside the read array: were it 24 slots with 3 areas, a limit of 10
   would be cut to 8. No areas gives 0 and avoids the division. */
static unsigned slots_per_area(const MC_CYC_LIMITS* l) {
  const unsigned n = lim(l, MC_LIM_SLOTS), a = areas_of(l);
  if (a == 0) return 0;
  return n * a <= MC_CYC_READ_SLOTS ? n : MC_CYC_READ_SLOTS / a;
}
static unsigned writes_of(const MC_CYC_LIMITS* l) {
  const unsigned n = lim(l, MC_LIM_WRITES);
  return n < MC_CYC_WRITE_SLOTS ? n : MC_CYC_WRITE_SLOTS;
}
/* Plain reads for the holder of the section lock; the frame work uses published instead. */
static unsigned in_use(const MC_CYC_AREA* a) { return (unsigned)a->n1 + a->n2 + a->n4; }
/* The slots of an area as the per-frame work reads them: each count is stored last by a
 * release (place, release), so the slots it counts are whole. */
static unsigned published(const MC_CYC_AREA* a) {
  return (unsigned)orv_atomic_acquire_u8(&a->n1) + orv_atomic_acquire_u8(&a->n2) + orv_atomic_acquire_u8(&a->n4);
}
/* One more or one fewer slot of a size in an area, published to the per-frame work. */
static void count_slot(MC_CYC_AREA* a, uint8_t size, int by) {
  uint8_t* n = size == 1 ? &a->n1 : size == 2 ? &a->n2 : &a->n4;
  orv_atomic_release_u8(n, (uint8_t)(*n + by));
}
static int size_ok(uint8_t size) { return size == 1 || size == 2 || size == 4; }
/* The areas lie one behind the other in a single array, so area a begins at a times the slots per
   area. */
static MC_CYC_READ_SLOT* slot_at(MC_CYC_SECTION* c, const MC_CYC_LIMITS* l, unsigned a, unsigned i) {
  return &c->read[a * slots_per_area(l) + i];
}

/* The slot of the key in area a (scanned from its first slot to a free one), or -1. */
static int find_in_area(MC_CYC_SECTION* c, const MC_CYC_LIMITS* l, unsigned a, int16_t key) {
  const unsigned n = slots_per_area(l);
  for (unsigned i = 0; i < n; ++i) {
    const MC_CYC_READ_SLOT* s = slot_at(c, l, a, i);
    if (s->key == 0) return -1;
    if (s->key == key) return (int)i;
  }
  return -1;
}

/* Only 1-byte and 2-byte values have a count limit of their own; 4-byte values are bounded just by
   the area's slots and by readCap, the bytes an area may fill in the frame. */
static int qualifies(const MC_CYC_SECTION* c, const MC_CYC_LIMITS* l, unsigned a, uint8_t size) {
  const MC_CYC_AREA* ar = &c->area[a];
  const int kind_ok = (size == 1 && ar->n1 < lim(l, MC_LIM_MAX1)) || (size == 2 && ar->n2 < lim(l, MC_LIM_MAX2)) ||
                      size == 4;
  return kind_ok && in_use(ar) < slots_per_area(l) && (unsigned)ar->used + size <= c->readCap;
}

/* Places a new slot in area a: its image offset is the lowest multiple of its size that no
 * slot before it covers. 0 when the image has no room (then nothing is changed). */
static int place(MC_CYC_SECTION* c, const MC_CYC_LIMITS* l, unsigned a, int16_t key, uint8_t size, void* dest,
                 unsigned* index) {
  MC_CYC_AREA* ar = &c->area[a];
  const unsigned stride = lim(l, MC_LIM_STRIDE), j = in_use(ar);
  /* Bit k stands for byte k of this area's part of the image. A 1-byte value at 0 and a 2-byte
     value at 2 give binary 1101, so a new 1-byte value goes to 1 and a new 2-byte or 4-byte value
     to 4. */
  uint64_t mask = 0;
  for (unsigned i = 0; i < j; ++i) {
    const MC_CYC_READ_SLOT* s = slot_at(c, l, a, i);
    const int ofs = s->imgPos - (int)(a * stride);
    /* Values outside the 64 bytes the mask covers are left out, since a shift by 64 or more or by
       a negative count is undefined. */
    if (ofs >= 0 && ofs + s->size <= 64) mask |= ((1ull << s->size) - 1u) << ofs;
  }
  unsigned ofs = 0;
  while (ofs + size <= 64 && (mask >> ofs) & ((1ull << size) - 1u)) ofs += size;
  const unsigned img = a * stride + ofs;
  if (ofs + size > 64 || img + size > MC_CYC_IMAGE) return 0;
  MC_CYC_READ_SLOT* s = slot_at(c, l, a, j);
  memset(s, 0, sizeof *s);
  s->key = key;
  s->size = size;
  s->dest = dest;
  /* In the frame the value is simply appended behind the area's others, without alignment; only
     its image position is a multiple of its size. This is why just the last slot of an area can be
     given back without leaving a hole. */
  s->frameOfs = ar->used;
  s->imgPos = (int16_t)img;
  /* Publishes the slot, so every field the frame work reads must be set before this call. */
  count_slot(ar, size, 1);
  ar->used = (uint8_t)(ar->used + size);
  *index = j;
  return 1;
}

/* A key that already has a slot shares it instead of taking another, and the caller gets that
   slot's valid flag. Otherwise the value goes into one area, or into each area with
   MC_CYC_ALL_AREAS. A new slot reports valid 0 until mc_cyc_read_valid is called. */
uint16_t mc_cyc_read_alloc(MC_CYC_SECTION* c, const MC_CYC_LIMITS* l, int16_t key, uint8_t size, void* dest,
                           int16_t* img_pos, uint8_t* area, uint8_t* index, uint8_t* valid, uint16_t mode) {
  if (!size_ok(size)) return ERR_SIZE;
  *img_pos = 0;
  *valid = 0;
  const unsigned na = areas_of(l), spa = slots_per_area(l);
  if (mode == MC_CYC_ALL_AREAS) {
    unsigned held = 0;
    int first = -1;
    for (unsigned a = 0; a < na; ++a) {
      const int i = find_in_area(c, l, a, key);
      if (i >= 0) {
        if (held++ == 0) first = (int)(a * spa) + i;
      }
    }
    /* A key held by only some areas was reserved in the other mode and cannot be widened to all of
       them. */
    if (held && held < na) return ERR_MODE;
    if (held && held == na) {
      const MC_CYC_READ_SLOT* s = &c->read[first];
      *valid = orv_atomic_acquire_u8(&s->valid);
      *img_pos = s->imgPos;
      *index = (uint8_t)first;
      return 0;
    }
  } else if (na == 0) {
    return ERR_READ_FULL;
  }
  if (c->area[0].used != 0) {
    for (unsigned a = 0; a < na && c->area[a].used != 0; ++a) {
      const int i = find_in_area(c, l, a, key);
      if (i < 0) continue;
      MC_CYC_READ_SLOT* s = slot_at(c, l, a, (unsigned)i);
      *img_pos = s->imgPos;
      *area = (uint8_t)a;
      *index = (uint8_t)i;
      *valid = orv_atomic_acquire_u8(&s->valid);
      /* A null dest keeps the destination set earlier, so a caller that reads the image only does
         not cut off the copy. */
      if (dest) s->dest = dest;
      return 0;
    }
  }
  if (mode == MC_CYC_ALL_AREAS) {
    if (na == 0) return ERR_READ_FULL;
    unsigned first = 0;
    for (unsigned a = 0; a < na; ++a) {
      unsigned j;
      if (!qualifies(c, l, a, size) || !place(c, l, a, key, size, dest, &j)) return ERR_READ_FULL;
      if (a == 0) first = j;
    }
    /* Each area carries this value, so a rotation of one area already delivers it. The opened mark
       makes release take the count back. */
    if (c->areasInRotation == 0) {
      c->read[first].opened = 1;
      orv_atomic_relaxed_store_u8(&c->areasInRotation, 1);
    }
    *img_pos = (int16_t)first;  /* the index of the first slot, not an image position */
    ++c->allocations;
    return 0;
  }
  /* Areas are tried from the first, so a later one is used only when those before it have no room
     for this size. */
  for (unsigned a = 0; a < na; ++a) {
    unsigned j;
    if (!qualifies(c, l, a, size) || !place(c, l, a, key, size, dest, &j)) continue;
    MC_CYC_READ_SLOT* s = slot_at(c, l, a, j);
    /* The rotation must reach the new area or its values would not be requested: a slot placed in
       area 1 while one area rotates raises the count to 2. */
    if (a >= c->areasInRotation) {
      s->opened = 1;
      orv_atomic_relaxed_store_u8(&c->areasInRotation, (uint8_t)(a + 1));
    }
    *area = (uint8_t)a;
    *index = (uint8_t)j;
    *img_pos = s->imgPos;
    /* Counts reservations, not slots: a value held in all areas adds one here, and its dealloc
       takes one off. */
    ++c->allocations;
    return 0;
  }
  return ERR_READ_FULL;
}

/* Meant for the last used slot of an area, because the counts cover the first slots and used marks
   the end of the packed frame bytes. The size must be read before the slot is cleared. */
static void release(MC_CYC_SECTION* c, MC_CYC_AREA* ar, MC_CYC_READ_SLOT* s) {
  count_slot(ar, s->size, -1);  /* the per-frame work leaves the slot before it is cleared */
  ar->used = (uint8_t)(ar->used - s->size);
  if (s->opened && c->areasInRotation) orv_atomic_relaxed_store_u8(&c->areasInRotation, (uint8_t)(c->areasInRotation - 1u));
  memset(s, 0, sizeof *s);
}

/* Scans only the slots the area's counts publish (acquire), as the per-frame work does:
 * a block may call it without the lock (to find its value in the area unpacked last)
 * while another places a slot, and the counted slots are whole. */
uint8_t mc_cyc_index_in_area(MC_CYC_SECTION* c, const MC_CYC_LIMITS* l, unsigned a, int16_t key) {
  if (a >= areas_of(l)) return 0xFFu;
  const unsigned n = published(&c->area[a]), spa = slots_per_area(l);
  for (unsigned i = 0; i < n && i < spa; ++i)
    if (slot_at(c, l, a, i)->key == key) return (uint8_t)i;
  return 0xFFu;
}

/* Gives back a slot that has not been marked valid. Returns 0 as well when there is nothing to do,
   so 0 does not prove that a slot was released. */
uint16_t mc_cyc_read_dealloc(MC_CYC_SECTION* c, const MC_CYC_LIMITS* l, int16_t key, uint16_t mode) {
  const unsigned na = areas_of(l), spa = slots_per_area(l);
  if (na == 0) return 0;
  if (c->area[0].used == 0) return ERR_CONFIG;
  unsigned released = 0;
  for (unsigned a = 0; a < na && c->area[a].used != 0; ++a) {
    const int i = find_in_area(c, l, a, key);
    if (i < 0) continue;
    MC_CYC_READ_SLOT* s = slot_at(c, l, a, (unsigned)i);
    /* A valid slot is in service and may be shared by key, so it stays and the call still
       succeeds. */
    if (orv_atomic_acquire_u8(&s->valid)) return 0;
    /* Clearing a slot with a used one behind it would leave a gap: find_in_area stops at the first
       free key, and the lowered count would no longer reach the last slot. */
    if ((unsigned)i + 1u < spa && slot_at(c, l, a, (unsigned)i + 1u)->key != 0) return ERR_CONFIG;
    release(c, &c->area[a], s);
    ++released;
    /* In single-area mode one slot is the whole reservation; in the other mode the loop goes on
       through the areas. */
    if (mode != MC_CYC_ALL_AREAS || released == na) break;
  }
  if (!released) return ERR_CONFIG;
  if (c->allocations) --c->allocations;
  return 0;
}

/* Lets unpack copy the value to the slot's dest from now on; the image is filled even before that.
   With MC_CYC_ALL_AREAS the key must be found in each area, otherwise the result is ERR_CONFIG
   although the slots found are already marked. */
uint16_t mc_cyc_read_valid(MC_CYC_SECTION* c, const MC_CYC_LIMITS* l, int16_t key, uint16_t mode) {
  const unsigned na = areas_of(l);
  if (na == 0 || c->area[0].used == 0) return ERR_CONFIG;
  unsigned found = 0;
  for (unsigned a = 0; a < na && c->area[a].used != 0; ++a) {
    const int i = find_in_area(c, l, a, key);
    if (i < 0) continue;
    orv_atomic_release_u8(&slot_at(c, l, a, (unsigned)i)->valid, 1);
    ++found;
    if (mode != MC_CYC_ALL_AREAS) return 0;
  }
  return found == na ? 0 : ERR_CONFIG;
}

/* A write slot's key, which the cycle hook reads with no lock: stored last by a release
 * when the slot is taken (and first when it is given back), loaded by an acquire. The
 * holder of the section lock, the only writer, reads it plainly. */
static void publish_key(MC_CYC_WRITE_SLOT* w, int16_t key) {
  orv_atomic_release_u16((uint16_t*)(void*)&w->key, (uint16_t)key);
}
static int16_t published_key(const MC_CYC_WRITE_SLOT* w) {
  return (int16_t)orv_atomic_acquire_u16((const uint16_t*)(const void*)&w->key);
}

/* Shares the slot of a key that is already there, else takes the first free slot and the first
   free bytes of the frame. The refusals for lack of room come before any slot or map entry is
   changed. */
uint16_t mc_cyc_write_alloc(MC_CYC_SECTION* c, const MC_CYC_LIMITS* l, uint16_t kind, int16_t key, uint8_t size,
                            const void* source, uint8_t* slot, uint8_t* valid) {
  if (!size_ok(size)) return ERR_SIZE;
  *valid = 0;
  const unsigned nw = writes_of(l);
  if (nw == 0) return ERR_WRITE_FULL;
  unsigned i = 0;
  for (; c->write[i].key != 0; ++i) {
    if (c->write[i].key == key) {
      *slot = (uint8_t)i;
      *valid = orv_atomic_acquire_u8(&c->write[i].valid);
      if (source) c->write[i].source = source;
      return 0;
    }
    /* The next index is checked before the loop moves on, so the search never reads a slot beyond
       the configured number. */
    if (i + 1u >= nw) return ERR_WRITE_FULL;
  }
  /* on CAN the interface's to-drive bytes bound the map, and an item ends within 8 bytes */
  unsigned limit = kind == 0 ? lim(l, MC_LIM_CAN_BYTES) : c->writeCap;
  const unsigned end = kind == 0 ? 8u : c->writeCap;
  if (limit > MC_CYC_WRITE_MAP) limit = MC_CYC_WRITE_MAP;
  /* The map holds each item's size at the item's first byte, so the walk jumps from item to item.
     With a 2-byte and a 4-byte item it goes 0, 2, 6, and 6 is the first free offset. */
  unsigned ofs = 0;
  while (ofs < limit && c->writeMap[ofs] != 0) ofs += c->writeMap[ofs];
  if (ofs >= limit || ofs + size > end || ofs + size > MC_CYC_WRITE_MAP) return ERR_WRITE_FULL;
  MC_CYC_WRITE_SLOT* w = &c->write[i];
  /* the cycle hook walks the slots by key with no lock: fill the slot and its map entry,
   * then publish the key last */
  w->valid = 0;
  w->res3 = 0;
  w->frameOfs = ofs;
  w->source = source;
  memset(w->own, 0, sizeof w->own);
  c->writeMap[ofs] = size;
  publish_key(w, key);
  c->writeInUse = (uint8_t)(i + 1u);
  *slot = (uint8_t)i;
  return 0;
}

static int find_write(const MC_CYC_SECTION* c, const MC_CYC_LIMITS* l, int16_t key) {
  const unsigned nw = writes_of(l);
  for (unsigned i = 0; i < nw && c->write[i].key != 0; ++i)
    if (c->write[i].key == key) return (int)i;
  return -1;
}

/* Follows the rules of the read side: a valid slot stays and gives 0, and only the last used slot
   can be freed, because the walks over slots and map both end at the first zero. */
uint16_t mc_cyc_write_dealloc(MC_CYC_SECTION* c, const MC_CYC_LIMITS* l, int16_t key) {
  const unsigned nw = writes_of(l);
  if (nw == 0) return 0;
  const int i = find_write(c, l, key);
  if (i < 0) return ERR_CONFIG;
  MC_CYC_WRITE_SLOT* w = &c->write[i];
  if (orv_atomic_acquire_u8(&w->valid)) return 0;
  if ((unsigned)i + 1u < nw && c->write[i + 1].key != 0) return ERR_CONFIG;
  /* Cleared first, so that a frame pass starting now ends before this slot and does not use its
     offset and source while they are being reset. */
  publish_key(w, 0);
  if (w->frameOfs < MC_CYC_WRITE_MAP) c->writeMap[w->frameOfs] = 0;
  w->frameOfs = 0;
  w->source = NULL;
  memset(w->own, 0, sizeof w->own);
  if (c->writeInUse) --c->writeInUse;
  return 0;
}

/* Matters for slots without a source: their own bytes are sent only once this flag is set, so they
   must be filled before the call. A slot with a source is sent regardless of it. */
uint16_t mc_cyc_write_valid(MC_CYC_SECTION* c, const MC_CYC_LIMITS* l, int16_t key) {
  const int i = find_write(c, l, key);
  if (i < 0) return ERR_CONFIG;
  orv_atomic_release_u8(&c->write[i].valid, 1);
  return 0;
}

/* Two bytes at the head of the frame are not available for values, so a length of 10 leaves 8, or
   fewer if the area limit is lower. Below 3 bytes nothing is left. */
uint8_t mc_cyc_read_capacity(uint16_t from_length, const MC_CYC_LIMITS* l) {
  if (from_length < 3) return 0;
  const unsigned cap = from_length - 2u, top = lim(l, MC_LIM_AREA_BYTES);
  return (uint8_t)(cap < top ? cap : top);
}

uint8_t mc_cyc_write_capacity(uint16_t to_length) {
  if (to_length < 2) return 0;
  const unsigned cap = to_length - 2u;
  return (uint8_t)(cap < MC_CYC_WRITE_MAP ? cap : MC_CYC_WRITE_MAP);
}

/* Differences modulo 256 carry the test over the counter's wrap: from 250 to target 3 takes 9
   steps, so received 2 (8 steps) is not enough and received 3 is. */
int mc_cyc_rotation_done(uint8_t from, uint8_t target, uint8_t received) {
  const uint8_t need = (uint8_t)(target - from);  /* 0: a counter that never left the target */
  return need != 0 && (uint8_t)(received - from) >= need;
}

/* True once the received counter has moved at least areas steps past the snapshot. With snapshot
   254 and 3 areas the goal is 1: received 0 gives -1, received 1 gives 0 and passes. The signed
   byte limits the comparison to distances below 128. */
int mc_cyc_fresh_since(uint8_t snapshot, uint8_t areas, uint8_t received) {
  return (int8_t)(uint8_t)(received - (uint8_t)(areas + snapshot)) >= 0;
}

/* ---- the read image's values ---- */
/* A value stored whole: as mc_cyc_image_load loads it (mc_cycdata.h). */
static void image_store(uint8_t* p, const uint8_t* src, unsigned size) {
  const uintptr_t a = (uintptr_t)p;
  if (size == 4 && a % 4u == 0) {
    uint32_t w;
    memcpy(&w, src, 4);
    orv_atomic_relaxed_store_u32((uint32_t*)(void*)p, w);
  } else if (size == 2 && a % 2u == 0) {
    uint16_t h;
    memcpy(&h, src, 2);
    orv_atomic_relaxed_store_u16((uint16_t*)(void*)p, h);
  } else {
    for (unsigned i = 0; i < size; ++i) orv_atomic_relaxed_store_u8(p + i, src[i]);
  }
}

/* ---- the per-frame work ---- */
static void unpack(MC_CYC_SECTION* c, const MC_CYC_LIMITS* l, unsigned a, const uint8_t* from, unsigned from_len) {
  const unsigned n = published(&c->area[a]), spa = slots_per_area(l);
  for (unsigned i = 0; i < n && i < spa; ++i) {
    const MC_CYC_READ_SLOT* s = slot_at(c, l, a, i);
    const unsigned src = 2u + s->frameOfs, size = s->size;
    if (!size_ok(s->size) || src + size > from_len || s->imgPos < 0 || (unsigned)s->imgPos + size > MC_CYC_IMAGE)
      continue;
    image_store(&c->image[s->imgPos], from + src, size);
    /* The slot's own destination is served only after mc_cyc_read_valid; the acquire pairs with
       the release there. */
    if (orv_atomic_acquire_u8(&s->valid) && s->dest) memcpy(s->dest, from + src, size);
  }
}

/* One exchange of a channel: first the reply is assigned to its area and unpacked, then the next
   area is chosen, the write values are filled in and the counter is raised. Either frame may be
   absent; its half is then skipped. */
void mc_cyc_frame(MC_CYC_SECTION* c, const MC_CYC_LIMITS* l, const NC_CYC_DATA_REC* f) {
  /* Divides the call rate: after a pass that reloaded 4, the next three calls return here and the
     fourth works. */
  if (--c->divCount != 0) return;
  uint8_t* to = f->to_present ? f->to_frame : NULL;
  const uint8_t* from = f->from_present ? f->from_frame : NULL;
  const unsigned to_len = to ? f->to_length : 0, from_len = from ? f->from_length : 0;
  if (!to_len) to = NULL;
  if (!from_len) from = NULL;
  if (!to && !from) return;
  if (from) {
    /* The ring remembers which area was requested under which counter. If 7 asked for area 1 and 8
       for area 2, a reply with 8 is unpacked as area 2 and the entry of 7 is dropped with it. A
       counter that is not in the ring leaves image and ring untouched. */
    if (c->ringRead != c->ringWrite) {
      unsigned k = c->ringRead;
      do {
        /* ringRead stands on the entry consumed last, so the search steps forward before it
           compares. */
        k = (k + 1u) % MC_CYC_RING;
        const MC_CYC_RING_ENTRY* e = &c->ring[k];
        if ((uint8_t)e->counter == from[0]) {
          if (e->area < areas_of(l)) {
            unpack(c, l, e->area, from, from_len);
            orv_atomic_relaxed_store_u8(&c->lastArea, e->area);  /* read by the cyclic read blocks */
          }
          c->ringRead = (uint16_t)k;
          break;
        }
      } while (k != c->ringWrite % MC_CYC_RING);
    }
    /* The selector moves on only when a reply frame is there; otherwise the same area is requested
       again. */
    if (to) {
      ++c->areaSelector;
      if (c->areaSelector >= mc_cyc_rotation(c)) c->areaSelector = 0;
    }
  }
  if (to) {
    if (2u + c->selSlot < to_len) to[2u + c->selSlot] = c->areaSelector;
    const unsigned nw = writes_of(l);
    /* Stops at the first free key. The acquire makes the slot's offset, source and map entry
       visible along with its key. */
    for (unsigned i = 0; i < nw && published_key(&c->write[i]) != 0; ++i) {
      const MC_CYC_WRITE_SLOT* w = &c->write[i];
      if (w->frameOfs >= MC_CYC_WRITE_MAP) continue;
      const unsigned size = c->writeMap[w->frameOfs], dst = 2u + w->frameOfs;
      if (!size || size > 4 || dst + size > to_len) continue;
      /* A source is read anew for each frame, so its owner changes the sent value just by writing
         the variable. */
      if (w->source) memcpy(to + dst, w->source, size);
      else if (orv_atomic_acquire_u8(&w->valid)) mc_cyc_image_load(w->own, to + dst, size);
    }
    ++to[0];
    /* The new counter is stored together with the area it requests, for the search when its reply
       arrives; the counter wraps from 255 to 0. */
    c->ringWrite = (uint16_t)((c->ringWrite + 1u) % MC_CYC_RING);
    c->ring[c->ringWrite].counter = to[0];
    c->ring[c->ringWrite].area = c->areaSelector;
    /* When the write index catches up with the read index, the oldest entry is given up. Otherwise
       equal indices would look like an empty ring. */
    if (from && c->ringWrite == c->ringRead) c->ringRead = (uint16_t)((c->ringRead + 1u) % MC_CYC_RING);
    orv_atomic_relaxed_store_u8(&c->counterSent, to[0]);
  }
  if (from) orv_atomic_release_u8(&c->counterReceived, from[0]);  /* after the frame's values */
  c->divCount = c->divReload;
}

/* ---- on a validated axis ---- */
static MC_CYC_SECTION* section(const ORV10AXIS_typ* axis) { return &mc_obj_of(axis)->pMcMod->cyc; }
/* A node without limits gets all zeros, meaning no areas and no write slots: reservations are
   refused as full and deallocs return 0. */
static const MC_CYC_LIMITS* limits(const ORV10AXIS_typ* axis) {
  static const MC_CYC_LIMITS none = {{0}};
  const MC_NODE* n = mc_obj_of(axis)->pNode;
  return n && n->pCycLimits ? n->pCycLimits : &none;
}

uint16_t CyclicReadAlloc(const ORV10AXIS_typ* axis, int16_t key, uint8_t size, void* dest, int16_t* img_pos,
                         uint8_t* area, uint8_t* index, uint8_t* valid, uint16_t mode) {
  return mc_cyc_read_alloc(section(axis), limits(axis), key, size, dest, img_pos, area, index, valid, mode);
}
uint16_t CyclicReadDealloc(const ORV10AXIS_typ* axis, int16_t key, uint16_t mode) {
  return mc_cyc_read_dealloc(section(axis), limits(axis), key, mode);
}
uint16_t CyclicReadValid(const ORV10AXIS_typ* axis, int16_t key, uint16_t mode) {
  return mc_cyc_read_valid(section(axis), limits(axis), key, mode);
}
uint16_t CyclicWriteAlloc(const ORV10AXIS_typ* axis, int16_t key, uint8_t size, const void* source, uint8_t* slot,
                          uint8_t* valid) {
  /* Every other interface kind is passed on as 0, which brings in the 8-byte bound of
     mc_cyc_write_alloc. */
  const uint16_t kind = axis->if_kind == 1 || axis->if_kind == 129 ? axis->if_kind : 0;
  return mc_cyc_write_alloc(section(axis), limits(axis), kind, key, size, source, slot, valid);
}
uint16_t CyclicWriteDealloc(const ORV10AXIS_typ* axis, int16_t key) {
  return mc_cyc_write_dealloc(section(axis), limits(axis), key);
}
uint16_t CyclicWriteValid(const ORV10AXIS_typ* axis, int16_t key) {
  return mc_cyc_write_valid(section(axis), limits(axis), key);
}
uint8_t CyclicIndexInArea(const ORV10AXIS_typ* axis, unsigned area, int16_t key) {
  return mc_cyc_index_in_area(section(axis), limits(axis), area, key);
}
unsigned CyclicAreas(const ORV10AXIS_typ* axis) { return areas_of(limits(axis)); }
/* Held around changes to the channel's slots; the ticket it hands out is the one unlockCyclData
   needs. */
int lockCyclData(const ORV10AXIS_typ* axis, uint8_t* ticket) { return LockSemaphore(&section(axis)->lock, ticket); }
int unlockCyclData(const ORV10AXIS_typ* axis, uint8_t ticket) { return UnlockSemaphore(&section(axis)->lock, ticket); }

/* ---- per channel ---- */
void ProcessCyclicPlkData(uint16_t channel, MC_NODE* node) {
  if (channel >= NC_AXIS_CHANNELS) return;
  mc_cyc_frame(&node->pMcMod[channel].cyc, node->pCycLimits, &node->pNcModule->cyc_data[channel]);
}

/* The monitor frame holds two blocks of 8 bytes, each a 32-bit position followed by a float
   velocity, for the channel's first and second real object. Hence the minimum length of 16. */
void ProcessMonitorData(uint16_t channel, MC_NODE* node, const NC_OBJ_ELE* real_ele) {
  (void)real_ele;
  if (channel >= NC_AXIS_CHANNELS) return;
  const NC_CYC_DATA_REC* f = &node->pNcModule->cyc_data[channel];
  if (!f->monitor_present || !f->monitor_frame || f->monitor_length < 16) return;
  MC_OBJ* objs = node->pMcMod[channel].pMcObjReal;
  for (unsigned k = 0; k < 2; ++k) {
    MC_OBJ* o = &objs[k];
    /* While an object is homing or its modulo setup is pending, its raw values stay as they were. */
    if (!o->pObjEle || !o->pObjEle->monitor || o->plcState == mcAXIS_HOMING || o->moduloPending) continue;
    int32_t raw;
    float vel;
    memcpy(&raw, f->monitor_frame + 8u * k, 4);
    memcpy(&vel, f->monitor_frame + 8u * k + 4u, 4);
    o->rawPosition = raw;
    o->rawVelocity = vel;
    /* the modulo record has one owner, the cycle hook (it feeds Modulo every cycle under
     * the record lock from the axis's raw position): this task's hook runs beside it on
     * another task and leaves the record alone */
    orv_atomic_release_f32(&o->actVelocityUnits, vel * o->invFactor);
  }
}

/* Serves the channels whose configured task class equals that of the calling task, so each class
   works on its own channels. The frame data comes before the monitor data. */
void TcFunctCyclicPlkData(uint32_t task_class, void* arg) {
  MC_LIST* l = (MC_LIST*)arg;
  if (!l) return;
  const int8_t key = (int8_t)task_class;
  for (unsigned n = 0; n < l->nodeCount; ++n) {
    MC_NODE* node = &l->pNodes[n];
    const NC_MOD* mod = node->pNcModule;
    if (!mod || !mod->plcopen_cyclic || !node->pMcMod) continue;
    for (uint16_t ch = 0; ch < mod->used_channels && ch < NC_AXIS_CHANNELS; ++ch) {
      if (mod->cyc_data[ch].task_class != key) continue;
      const MC_MOD* mm = &node->pMcMod[ch];
      const NC_OBJ_ELE* ele = mm->pMcObjReal ? mm->pMcObjReal->pObjEle : NULL;
      /* Without a cyclic object the remaining channels of this node are left out as well, whereas
         a blocked channel is passed over alone. */
      if (!ele || !ele->cyclic) break;
      if (mm->channelBlocked) continue;
      ProcessCyclicPlkData(ch, node);
      ProcessMonitorData(ch, node, ele);
    }
  }
}

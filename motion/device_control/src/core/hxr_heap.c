/* The segment heap (see hxr_heap.h). A block's size is kept in bits 11 to 31 of its
 * header, so a block holds at most 2^21 - 1 bytes; segments are at most 1 MiB. */
#include "hxr_heap.h"
#include <string.h>

static uint8_t* new_segment(HxrInst* h) {
  uint32_t st = 0;
  /* The 12 extra bytes hold the first block's header, the end marker and the link, so a single
     block can fill the whole seg_size. */
  uint8_t* s = (uint8_t*)h->kalloc(h, h->heap.seg_size + 12u, HXR_KMEM_ATTR_HEAP, &st);
  if (!s) return NULL;
  uint32_t hdr = h->heap.seg_size << 11, end = HXR_HEAP_USED, link = 0;
  memcpy(s, &hdr, 4);
  memcpy(s + 4 + h->heap.seg_size, &end, 4);
  memcpy(s + 8 + h->heap.seg_size, &link, 4);
  return s;
}

uint32_t init_orv_malloc(HxrInst* h, uint32_t size) {
  h->heap.seg_size = (size < HXR_HEAP_MAX ? size : HXR_HEAP_MAX) & ~3u;
  h->heap.first = new_segment(h);
  return h->heap.first ? 0u : 1u;
}

static uint32_t* hdr_at(uint8_t* p) { return (uint32_t*)(void*)p; }

void* orv_malloc(HxrInst* h, uint32_t n) {
  n = (n + 3u) & ~3u;
  /* Rounding up wraps a request above 0xFFFFFFFC to 0, which is refused here like a real 0. */
  if (n == 0 || n > h->heap.seg_size || !h->heap.first) return NULL;
  uint8_t* seg = h->heap.first;
  uint8_t* p = seg;
  for (;;) {
    uint32_t* hdr = hdr_at(p);
    const uint32_t size = HXR_HEAP_SIZE(*hdr);
    if (size == 0) { /* end marker: the next segment, or a new one */
      uint32_t* link = hdr_at(p + 4);
      if (!*link) {
        uint8_t* s = new_segment(h);
        if (!s) return NULL;
        *link = (uint32_t)(uintptr_t)s;
      }
      seg = (uint8_t*)(uintptr_t)*link;
      p = seg;
      continue;
    }
    if (*hdr & HXR_HEAP_USED) {
      p += 4 + size;
      continue;
    }
    if (size >= n) {
      const uint32_t left = size - n;
      /* A remainder needs 4 bytes for its header and at least 4 for data. From a free block of 64,
         a request for 56 leaves a new block of 4, while one for 60 takes all 64. */
      if (left > 7u) {
        *hdr = n << 11 | HXR_HEAP_USED;
        *hdr_at(p + 4 + n) = (left - 4u) << 11;
      } else {
        *hdr |= HXR_HEAP_USED;
      }
      return p + 4;
    }
    /* Freeing only clears the in-use bit, so free neighbours are joined here during the search: 16
       and 24 become 44, as the second header turns into data. The end marker counts as used and
       stops the merging. */
    uint32_t* next = hdr_at(p + 4 + size);
    if (HXR_HEAP_SIZE(*next) != 0 && !(*next & HXR_HEAP_USED)) {
      *hdr = (size + HXR_HEAP_SIZE(*next) + 4u) << 11;  /* merged; tested again */
      continue;
    }
    p += 4 + size;
  }
}

void orv_free(HxrInst* h, void* p) {
  (void)h;
  if (!p || ((uintptr_t)p & 3u)) return;
  *hdr_at((uint8_t*)p - 4) &= ~HXR_HEAP_USED;
}

void* safe_calloc(HxrInst* h, uint32_t n, uint32_t s) {
  const uint64_t bytes = (uint64_t)n * s;
  /* The product is formed in 64 bits so that it cannot wrap, and the bound leaves room for
     rounding up to whole words. */
  if (bytes > 0xFFFFFFFBu) return NULL;
  uint32_t* p = (uint32_t*)orv_malloc(h, (uint32_t)bytes);
  if (!p) return NULL;
  const uint32_t words = (uint32_t)((bytes + 3u) / 4u);
  for (uint32_t i = 0; i < words; ++i) p[i] = 0;
  return p;
}

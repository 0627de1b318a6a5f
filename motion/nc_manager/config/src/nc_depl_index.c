/* The deployment records' index (nc_depl_index.h): two open-addressing tables of record
 * positions, one keyed by the name's bytes, one by the NC object's fields, each at most
 * half full. The tables are working memory of the start-up's reading only, taken from
 * the C library and given back when the tables have been read. */
#include "nc_depl_index.h"
#include <stdlib.h>
#include <string.h>

struct NC_DEPL_INDEX {
  uint32_t capacity; /* records it takes */
  uint32_t count;    /* records added */
  uint32_t mask;     /* slots - 1 */
  uint32_t* names;   /* record position + 1 per slot, 0 free */
  uint32_t* objects;
};

static uint32_t hash_bytes(const char* p, uint32_t n) {
  uint32_t h = 2166136261u; /* FNV-1a */
  for (uint32_t i = 0; i < n; ++i) h = (h ^ (uint8_t)p[i]) * 16777619u;
  return h;
}

static uint32_t hash_object(const NC_DEPL_REC* r) {
  uint32_t h = (uint32_t)(uint16_t)r->if_type | (uint32_t)r->if_index << 16;
  h = h * 2654435761u ^ ((uint32_t)r->node_nr | (uint32_t)r->obj_type << 16);
  h = h * 2654435761u ^ r->channel;
  return h ^ (h >> 15);
}

static int same_name(const NC_TEXT_REF* a, const NC_TEXT_REF* b) {
  return a->len == b->len && (a->len == 0 || memcmp(a->ptr, b->ptr, a->len) == 0);
}

static int same_object(const NC_DEPL_REC* o, const NC_DEPL_REC* r) {
  return o->node_nr == r->node_nr && o->if_type == r->if_type && o->if_index == r->if_index &&
         o->obj_type == r->obj_type && o->channel == r->channel;
}

NC_DEPL_INDEX* nc_depl_index_new(uint32_t capacity) {
  if (capacity > 0x10000u) return NULL;
  uint32_t slots = 16;
  while (slots < 2u * capacity) slots <<= 1;
  NC_DEPL_INDEX* x = (NC_DEPL_INDEX*)calloc(1, sizeof *x);
  if (!x) return NULL;
  x->names = (uint32_t*)calloc(slots, sizeof *x->names);
  x->objects = (uint32_t*)calloc(slots, sizeof *x->objects);
  if (!x->names || !x->objects) {
    nc_depl_index_free(x);
    return NULL;
  }
  x->capacity = capacity;
  x->mask = slots - 1u;
  return x;
}

void nc_depl_index_free(NC_DEPL_INDEX* x) {
  if (!x) return;
  free(x->names);
  free(x->objects);
  free(x);
}

uint32_t nc_depl_index_count(const NC_DEPL_INDEX* x) { return x ? x->count : 0; }

static void put(uint32_t* table, uint32_t mask, uint32_t h, uint32_t pos) {
  uint32_t s = h & mask;
  while (table[s] != 0) s = (s + 1u) & mask;
  table[s] = pos + 1u;
}

uint32_t nc_depl_index_add(NC_DEPL_INDEX* x, const NC_DEPL_REC* recs) {
  if (!x || x->count >= x->capacity) return 1;
  const uint32_t pos = x->count;
  const NC_DEPL_REC* r = &recs[pos];
  /* Only the first of equal keys is ever found; later ones stay out, so a look-up
   * names the earliest record, as a walk from the front does. */
  if (nc_depl_index_find_name(x, recs, &r->name) < 0) put(x->names, x->mask, hash_bytes(r->name.ptr, r->name.len), pos);
  if (r->obj_type != NC_OBJTYP_MANAGER && nc_depl_index_find_object(x, recs, r) < 0)
    put(x->objects, x->mask, hash_object(r), pos);
  x->count++;
  return 0;
}

int32_t nc_depl_index_find_name(const NC_DEPL_INDEX* x, const NC_DEPL_REC* recs, const NC_TEXT_REF* name) {
  if (!x) return -1;
  for (uint32_t s = hash_bytes(name->ptr, name->len) & x->mask; x->names[s] != 0; s = (s + 1u) & x->mask)
    if (same_name(&recs[x->names[s] - 1u].name, name)) return (int32_t)(x->names[s] - 1u);
  return -1;
}

int32_t nc_depl_index_find_object(const NC_DEPL_INDEX* x, const NC_DEPL_REC* recs, const NC_DEPL_REC* rec) {
  if (!x) return -1;
  for (uint32_t s = hash_object(rec) & x->mask; x->objects[s] != 0; s = (s + 1u) & x->mask)
    if (same_object(&recs[x->objects[s] - 1u], rec)) return (int32_t)(x->objects[s] - 1u);
  return -1;
}

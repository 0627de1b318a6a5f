/* The time stamp and the copies of the network-coupling records (see nc_nwc.h). */
#include "net/nc_nwc.h"
#include "nc_util.h"
#include <string.h>

/* Serves the network-coupling records of one task class: one function stamps the time into them,
   the other works off their copy lists. Both walk the same three groups with the same counts and
   pick halves by the class byte, so a record whose halves name the same class is served twice.
   Only the copying runs inside the list's critical section. */
static const struct {
  unsigned cls, ofs, stamp;
} halves[2] = {{NC_NWC_CLASS_1, NC_NWC_OFFSET_1, NC_NWC_STAMP_1}, {NC_NWC_CLASS_2, NC_NWC_OFFSET_2, NC_NWC_STAMP_2}};

void nw_coupling_timestamp_function(MC_NC_LIST* list, uint8_t task_class, const uint32_t* time) {
  if (!list || !time) return;
  const unsigned counts[3] = {list->plk_count, list->hxr_count, list->plk_count};
  for (unsigned g = 0; g < 3; ++g) {
    uint8_t* rec = (uint8_t*)list->nwc_groups[g];
    for (unsigned i = 0; rec && i < counts[g]; ++i, rec += NC_NWC_REC_SIZE) {
      for (unsigned h = 0; h < 2; ++h) {
        if (rec[halves[h].cls] != task_class) continue;
        uint32_t ofs;
        memcpy(&ofs, rec + halves[h].ofs, 4);
        /* The sum wraps at 32 bits: 0xFFFFFFF0 + 0x20 gives 0x10. */
        const uint32_t t = *time + ofs;
        memcpy(rec + halves[h].stamp, &t, 4);
      }
    }
  }
}

void nw_coupling_copy_records(NC_NWC_COPY* recs, unsigned count) {
  for (NC_NWC_COPY* c = recs; c && c < recs + count; ++c) {
    if (!c->src || !c->dst) continue;
    if (c->counter) {
      uint32_t now;
      /* The counter is read before the data, so a change that arrives during the copy still
         differs from `last` in the next call and is copied then. */
      memcpy(&now, c->counter, 4);
      if (now == c->last) continue;
      c->last = now;
    }
    memcpy(c->dst, c->src, 8);
    if (c->src2) memcpy((uint8_t*)c->dst + 8, c->src2, 4);
  }
}

static uint16_t u16_at(const uint8_t* rec, unsigned ofs) {
  uint16_t v;
  memcpy(&v, rec + ofs, 2);
  return v;
}

/* The lists of one record's halves in the task class. */
static void copy_record_lists(uint8_t* rec, uint8_t task_class) {
  NC_NWC_COPY* recs;
  memcpy(&recs, rec + NC_NWC_COPY_RECS, sizeof recs);
  if (!recs) return;
  const unsigned entries = u16_at(rec, NC_NWC_ENTRIES);
  unsigned first = u16_at(rec, NC_NWC_COPIES_1), second = u16_at(rec, NC_NWC_COPIES_2);
  /* The limits keep both lists inside the array and apart: with 10 entries, 7 and 5 copies become
     7 and 3, and the second list starts at record 7. */
  if (first > entries) first = entries;
  if (second > entries - first) second = entries - first;
  if (rec[NC_NWC_CLASS_1] == task_class) nw_coupling_copy_records(recs, first);
  if (rec[NC_NWC_CLASS_2] == task_class) nw_coupling_copy_records(recs + entries - second, second);
}

void nw_coupling_copy_function(MC_NC_LIST* list, uint8_t task_class, uint8_t selection) {
  if (!list) return;
  static const uint8_t bits[3] = {NC_NWC_SEL_PLK, NC_NWC_SEL_HXR, NC_NWC_SEL_THIRD};
  const unsigned counts[3] = {list->plk_count, list->hxr_count, list->plk_count};
  nc_cs_enter(list->cs_nwc);
  for (unsigned g = 0; g < 3; ++g) {
    if (!(selection & bits[g])) continue;
    uint8_t* rec = (uint8_t*)list->nwc_groups[g];
    for (unsigned i = 0; rec && i < counts[g]; ++i, rec += NC_NWC_REC_SIZE) copy_record_lists(rec, task_class);
  }
  nc_cs_leave(list->cs_nwc);
}

/* An index of the deployment records read so far, by name and by NC object (node,
 * interface type and position, object type, channel), so that each new NcObject is
 * checked against all earlier ones in constant time instead of by a walk over them.
 * The deployment reader keeps one while it reads the tables (NC_CFG_INFO.depl_index);
 * without one (no memory) the checks walk the records, with the same answers.
 * Records are referred to by their position in the caller's record array, which
 * must not move or change their name or object fields while they are indexed. */
#ifndef NC_DEPL_INDEX_H
#define NC_DEPL_INDEX_H
#include "nc_config_summary.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct NC_DEPL_INDEX NC_DEPL_INDEX;

/* An empty index with room for `capacity` records; NULL when there is no memory. */
NC_DEPL_INDEX* nc_depl_index_new(uint32_t capacity);
void nc_depl_index_free(NC_DEPL_INDEX* index);
/* The number of records added so far (records 0 .. count-1 of the array). */
uint32_t nc_depl_index_count(const NC_DEPL_INDEX* index);
/* Adds record `count` of `recs` (the next one); its object only when it is no manager.
 * 0 when added, 1 when the index is full. */
uint32_t nc_depl_index_add(NC_DEPL_INDEX* index, const NC_DEPL_REC* recs);
/* Position of the first indexed record with that name, or -1. */
int32_t nc_depl_index_find_name(const NC_DEPL_INDEX* index, const NC_DEPL_REC* recs, const NC_TEXT_REF* name);
/* Position of the first indexed record, no manager, with the object of `rec`, or -1. */
int32_t nc_depl_index_find_object(const NC_DEPL_INDEX* index, const NC_DEPL_REC* recs, const NC_DEPL_REC* rec);

#ifdef __cplusplus
}
#endif
#endif

/* The source table of the NC manager's parameter descriptors: every ParID that an axis
 * of the device-controller library serves, and the network drives' ParIDs that the
 * manager itself reads and writes, with data type, length and name. The built-in
 * parameter-name table and the descriptor table are both laid out from it, so their
 * keys agree position by position. A position pair's ParID is its I4 integer, as the
 * drive answers it (the fraction has a ParID of its own); groups are the structure of
 * their members, data blocks go by their 4-byte length, and the
 * block-transfer segments carry 6 raw bytes. */
#include "nc_par_desc.h"

#define NC_PAR(id, t, name) {id, t, 0, name, {0, 0, 0, 0}}
#define NC_PAR_BYTES(id, n, name) {id, NC_PT_BYTES, n, name, {0, 0, 0, 0}}
#define NC_PAR_GROUP(id, name, ...) {id, NC_PT_STRUCT, 0, name, {__VA_ARGS__}}

/* The rows are the catalogue shared with the device-controller library; the manager takes
 * number, type and name of each and leaves the library's columns alone. */
#define HXR_PAR(id, type, name, access, flags, handler) NC_PAR(id, NC_PT_##type, name),
#define HXR_PAIR(id, name, access, flags, handler) NC_PAR(id, NC_PT_I4, name),
#define HXR_GROUP(id, name, access, flags, handler, ...) NC_PAR_GROUP(id, name, __VA_ARGS__),
#define HXR_SEG(id, name, access, flags, handler) NC_PAR_BYTES(id, 6, name),
#define HXR_BLOCK(id, name, access, flags, handler) NC_PAR(id, NC_PT_BLOCK, name),
#define NC_ONLY(id, type, name) NC_PAR(id, NC_PT_##type, name),
const NC_PAR_SRC nc_par_src[] = {
#include "orv10/parid_rows.h"
};

const uint32_t nc_par_src_count = sizeof nc_par_src / sizeof nc_par_src[0];
_Static_assert(sizeof nc_par_src / sizeof nc_par_src[0] < NC_PAR_DESC_COUNT, "the descriptor table holds every ParID");

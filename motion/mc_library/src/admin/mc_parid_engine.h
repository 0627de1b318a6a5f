/* The ParID read engine for other blocks of the library: a block that reads one ParID of
 * an axis in binary form runs MC_KV_ReadParID's engine on an embedded MC_KV_ReadParID_typ
 * under its own FB id, which the NC manager's service command and the block's traces
 * then carry. MC_KV_ReadAutPosition (FB 75) reads its automat's set position so: the
 * read service without the type request first, into the record's data address, under
 * the axis's list lock, with the whole list-free test. */
#ifndef MC_PARID_ENGINE_H
#define MC_PARID_ENGINE_H
#include <stdint.h>
#include "orv10/mc/mc_parid.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One call of the read engine for `fb` (mcFB_READ_AUT_POSITION). */
void McReadParIdAs(MC_KV_ReadParID_typ* inst, uint16_t fb);

#ifdef __cplusplus
}
#endif
#endif

/* The layout of the MC object's list shadows (MC_OBJ.listShadows): the copies of the last
 * values a block sent to the drive in a format-255 list, which the NC manager updates
 * after each transferred entry, so that a list carries only the values that changed.
 * The move engine's part is named here once; the cycle hook, the axis-parameter blocks,
 * the parameter blocks and the coupling blocks address it by these names.
 * Shadows are in drive units. */
#ifndef MC_LIST_SHADOWS_H
#define MC_LIST_SHADOWS_H
#include "mc_axis_fields.h"
#include "mc_records.h"
#include <string.h>

/* The six basis-movement shadows (32-bit floats) in the axis structure's group order:
 * speed +, speed -, acceleration +, deceleration +, acceleration -, deceleration -
 * (ParID slots 14, 15, 16, 18, 17, 19; parameters 1001 .. 1006). */
#define MC_SH_BASIS       0u
#define MC_SH_BASIS_COUNT 6u
/* The torque-control decelerations 1180 and 1181 (32-bit floats). */
#define MC_SH_TORQUE_DEC_POS 24u
#define MC_SH_TORQUE_DEC_NEG 28u
/* The movement direction in relation to the position period (slot 30, 8 bits). */
#define MC_SH_PERIOD_DIR 32u
/* ParID 416, the stop after a trigger: the distance (32 bits), then the source byte. */
#define MC_SH_TRIGG      36u

/* The basis-movement shadow i (0 .. 5). */
static inline float* McBasisShadow(MC_OBJ* o, unsigned i) {
  return (float*)(void*)(o->listShadows + MC_SH_BASIS) + i;
}

/* The basis-movement shadows := the axis structure's six basis-movement values (drive
 * units), what the NC manager's global initialisation has sent to the drive. */
static inline void McBasisShadowsTake(MC_OBJ* o, const ORV10AXIS_typ* ax) {
  for (unsigned i = 0; i < MC_SH_BASIS_COUNT; ++i) *McBasisShadow(o, i) = mc_f32(ax, NC_AX_BASIS_MOVES + 4u * i);
}

/* Every movement and coupling list shadow := its start value, for a drive that restarted
 * and so holds none of the values sent before: all 0. (The torque blocks invalidate
 * their own shadows when they start after a restart.) */
static inline void McListShadowsStart(MC_OBJ* o) { memset(o->listShadows, 0, sizeof o->listShadows); }

#endif

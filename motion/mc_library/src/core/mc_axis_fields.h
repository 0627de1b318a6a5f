/* Reading and writing the fields of the application's axis structure and of an axis's
 * state record that nc_list.h names by offset (unaligned-safe, host byte order as the
 * NC manager writes them), and the kind of an axis (real or virtual). */
#ifndef MC_AXIS_FIELDS_H
#define MC_AXIS_FIELDS_H
#include <string.h>
#include "orv10/nc_list.h"
#include "orv10/orv_atomic.h"

static inline uint8_t mc_u8(const void* rec, unsigned ofs) { return ((const uint8_t*)rec)[ofs]; }
static inline uint16_t mc_u16(const void* rec, unsigned ofs) {
  uint16_t v;
  memcpy(&v, (const uint8_t*)rec + ofs, 2);
  return v;
}
static inline uint32_t mc_u32(const void* rec, unsigned ofs) {
  uint32_t v;
  memcpy(&v, (const uint8_t*)rec + ofs, 4);
  return v;
}
static inline int32_t mc_i32(const void* rec, unsigned ofs) { return (int32_t)mc_u32(rec, ofs); }
static inline float mc_f32(const void* rec, unsigned ofs) {
  float v;
  memcpy(&v, (const uint8_t*)rec + ofs, 4);
  return v;
}
static inline void mc_put_i32(void* rec, unsigned ofs, int32_t v) { memcpy((uint8_t*)rec + ofs, &v, 4); }
static inline void mc_put_ptr(void* rec, unsigned ofs, const void* p) { memcpy((uint8_t*)rec + ofs, &p, sizeof p); }

/* The drive bits that the NC manager's cyclic task keeps in the axis structure while
 * blocks run (movement kind NC_AX_DRIVE_CMD and its companion word, controller on,
 * homed, movement finished) and the actual speed (the monitored speed): relaxed atomic
 * accesses, as the NC manager writes them. */
static inline uint8_t mc_live_u8(const void* rec, unsigned ofs) {
  return orv_atomic_relaxed_load_u8((const uint8_t*)rec + ofs);
}
static inline uint16_t mc_live_u16(const void* rec, unsigned ofs) {
  return orv_atomic_relaxed_load_u16((const uint16_t*)(const void*)((const uint8_t*)rec + ofs));
}
static inline float mc_live_f32(const void* rec, unsigned ofs) {
  const uint32_t w = orv_atomic_relaxed_load_u32((const uint32_t*)(const void*)((const uint8_t*)rec + ofs));
  float v;
  memcpy(&v, &w, 4);
  return v;
}
/* The actual position, which the NC manager's task writes in every cycle (aligned). */
static inline int32_t mc_live_position(const ORV10AXIS_typ* ax) {
  return (int32_t)orv_atomic_relaxed_load_u32((const uint32_t*)(const void*)&ax->position);
}
static inline void mc_live_put8(void* rec, unsigned ofs, uint8_t v) { orv_atomic_relaxed_store_u8((uint8_t*)rec + ofs, v); }

/* The override pair (velocity, acceleration) in one release store: the NC manager's task
 * reads it with one acquire load. */
static inline void mc_put_override(ORV10AXIS_typ* ax, uint16_t vel, uint16_t acc) {
  orv_atomic_release_u32((uint32_t*)(void*)&ax->override_v, (uint32_t)vel | (uint32_t)acc << 16);
}
/* The axis is in exclusive test mode: the NC manager's command link, not a block, commands
 * it (the link's status word 1). */
static inline int mc_test_mode(const ORV10AXIS_typ* ax) { return mc_live_u16(ax, NC_AX_TEST_MODE) == 1u; }
/* A command procedure of the NC manager runs on the axis: the element's command-busy byte
 * (taken from an accepted command until its procedure has ended), which stands for the
 * axis structure's procedure-active byte. */
static inline int mc_procedure_active(const ORV10AXIS_typ* ax) {
  return ax->element && orv_atomic_relaxed_load_u8(&ax->element->cmd_busy) != 0;
}
/* 1 for a real axis (a drive's), 0 for a virtual one. */
static inline int mc_real_axis(const ORV10AXIS_typ* ax) { return ax->obj_type == NC_OBJ_AXIS; }
/* The network-up byte, which the NC manager's task writes in every cycle. */
static inline uint8_t mc_net_up(const ORV10AXIS_typ* ax) {
  return orv_atomic_acquire_u8((const uint8_t*)ax + NC_AX_NET_UP);
}

#endif

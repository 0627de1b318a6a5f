/* Reading and writing the fields of the application's axis structure and of an axis's
 * state record that nc_list.h names by offset (unaligned-safe, host byte order as the
 * NC manager writes them). */
#ifndef MC_AXIS_FIELDS_H
#define MC_AXIS_FIELDS_H
#include <string.h>
#include "orv10/nc_list.h"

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

#endif

/* The cyclic drive data of a drive channel: the read and write slots that place drive
 * values in the channel's cyclic frames, the per-frame work that unpacks the from-drive
 * frame into the read image and the slots' destinations and packs the write slots and the
 * area selector into the to-drive frame, the actual positions from the monitor data, and
 * the cyclic-data hook of the task classes. The slot functions work on a channel's
 * section and its interface's limits row (pure over those records, so that tests and
 * the fuzzer drive them alone); the axis forms find both from a validated axis.
 * Allocation and release run only under lockCyclData; the per-frame work takes no lock
 * (the cycle hook must not wait for an application task): a slot's record is published
 * to it by a release store of its area's slot count, and its value is copied to the
 * destination only once its valid byte is published. Blocks read the read image and the
 * frame counters while the hook keeps them: each image value is stored and loaded whole
 * (one relaxed atomic access of its size), the from-drive counter is stored by a release
 * after the frame's values and loaded by an acquire (so the values read after it are at
 * least that frame's), the to-drive counter and the areas in rotation are relaxed bytes
 * with nothing behind them (mc_cyc_received, mc_cyc_sent, mc_cyc_rotation). */
#ifndef MC_CYCDATA_H
#define MC_CYCDATA_H
#include "mc_records.h"
#include "orv10/orv_atomic.h"
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MC_CYC_ALL_AREAS 1u

/* The limits row's bytes. */
#define MC_LIM_AREAS      0u
#define MC_LIM_AREA_BYTES 1u
#define MC_LIM_STRIDE     2u
#define MC_LIM_SLOTS      3u
#define MC_LIM_MAX1       4u
#define MC_LIM_MAX2       5u
#define MC_LIM_CAN_BYTES  8u
#define MC_LIM_WRITES     9u

/* ---- on a section and its limits row ---- */
uint16_t mc_cyc_read_alloc(MC_CYC_SECTION* c, const MC_CYC_LIMITS* lim, int16_t key, uint8_t size, void* dest,
                           int16_t* img_pos, uint8_t* area, uint8_t* index, uint8_t* valid, uint16_t mode);
uint16_t mc_cyc_read_dealloc(MC_CYC_SECTION* c, const MC_CYC_LIMITS* lim, int16_t key, uint16_t mode);
uint16_t mc_cyc_read_valid(MC_CYC_SECTION* c, const MC_CYC_LIMITS* lim, int16_t key, uint16_t mode);
/* kind: the interface kind (0 CAN: the to-drive bytes of the limits row bound the map). */
uint16_t mc_cyc_write_alloc(MC_CYC_SECTION* c, const MC_CYC_LIMITS* lim, uint16_t kind, int16_t key, uint8_t size,
                            const void* source, uint8_t* slot, uint8_t* valid);
uint16_t mc_cyc_write_dealloc(MC_CYC_SECTION* c, const MC_CYC_LIMITS* lim, int16_t key);
uint16_t mc_cyc_write_valid(MC_CYC_SECTION* c, const MC_CYC_LIMITS* lim, int16_t key);
/* The index of the key's slot in area a, or 0xFF. */
uint8_t mc_cyc_index_in_area(MC_CYC_SECTION* c, const MC_CYC_LIMITS* lim, unsigned area, int16_t key);
/* One frame of the channel (ProcessCyclicPlkData's body) over its frame descriptor. */
void mc_cyc_frame(MC_CYC_SECTION* c, const MC_CYC_LIMITS* lim, const NC_CYC_DATA_REC* frames);
/* The capacities of the frame lengths (counter bytes included), bounded by the area's
 * data bytes of the limits row and the write size map. */
uint8_t mc_cyc_read_capacity(uint16_t from_length, const MC_CYC_LIMITS* lim);
uint8_t mc_cyc_write_capacity(uint16_t to_length);
/* Whether the from-drive counter, `from` when the rotation began, has come to `target`
 * (counters of the to-drive frames, modulo 256): measured along the way it moved from
 * `from`, so a counter that stands still (nothing came back) never reaches it, and one
 * that passes the target stays past it until it has gone round once more. */
int mc_cyc_rotation_done(uint8_t from, uint8_t target, uint8_t received);
/* Whether the from-drive counter, `snapshot` when a block's list reached the drive, has
 * since moved on by a full rotation of `areas` read areas (modulo 256, within half the
 * counter's range), so that the values read now were sent after the list. */
int mc_cyc_fresh_since(uint8_t snapshot, uint8_t areas, uint8_t received);

/* ---- on a validated axis ---- */
uint16_t CyclicReadAlloc(const ORV10AXIS_typ* axis, int16_t key, uint8_t size, void* dest, int16_t* img_pos,
                         uint8_t* area, uint8_t* index, uint8_t* valid, uint16_t mode);
uint16_t CyclicReadDealloc(const ORV10AXIS_typ* axis, int16_t key, uint16_t mode);
uint16_t CyclicReadValid(const ORV10AXIS_typ* axis, int16_t key, uint16_t mode);
uint16_t CyclicWriteAlloc(const ORV10AXIS_typ* axis, int16_t key, uint8_t size, const void* source, uint8_t* slot,
                          uint8_t* valid);
uint16_t CyclicWriteDealloc(const ORV10AXIS_typ* axis, int16_t key);
uint16_t CyclicWriteValid(const ORV10AXIS_typ* axis, int16_t key);
uint8_t CyclicIndexInArea(const ORV10AXIS_typ* axis, unsigned area, int16_t key);
unsigned CyclicAreas(const ORV10AXIS_typ* axis);
/* 1 taken (ticket out), 0 busy; 1 released, 0 not. */
int lockCyclData(const ORV10AXIS_typ* axis, uint8_t* ticket);
int unlockCyclData(const ORV10AXIS_typ* axis, uint8_t ticket);
/* A value of 1, 2 or 4 bytes at p, loaded whole: one relaxed atomic access of its size
 * where p is aligned to it (the image's slots are: their offsets are multiples of their
 * sizes), byte by byte otherwise. The per-frame work stores it the same way. */
static inline void mc_cyc_image_load(const uint8_t* p, void* out, unsigned size) {
  const uintptr_t a = (uintptr_t)p;
  if (size == 4 && a % 4u == 0) {
    const uint32_t w = orv_atomic_relaxed_load_u32((const uint32_t*)(const void*)p);
    memcpy(out, &w, 4);
  } else if (size == 2 && a % 2u == 0) {
    const uint16_t h = orv_atomic_relaxed_load_u16((const uint16_t*)(const void*)p);
    memcpy(out, &h, 2);
  } else {
    for (unsigned i = 0; i < size; ++i) ((uint8_t*)out)[i] = orv_atomic_relaxed_load_u8(p + i);
  }
}
/* The channel's value at a read-image position (0 outside the image), loaded whole. */
static inline void mc_cyc_image_value(const MC_MOD* mod, int16_t pos, void* out, unsigned size) {
  if (pos >= 0 && (unsigned)pos + size <= MC_CYC_IMAGE) mc_cyc_image_load(&mod->cyc.image[pos], out, size);
  else memset(out, 0, size);
}
static inline uint8_t mc_cyc_image_u8(const MC_MOD* mod, int16_t pos) {
  uint8_t v;
  mc_cyc_image_value(mod, pos, &v, 1);
  return v;
}
static inline uint16_t mc_cyc_image_u16(const MC_MOD* mod, int16_t pos) {
  uint16_t v;
  mc_cyc_image_value(mod, pos, &v, 2);
  return v;
}
static inline int32_t mc_cyc_image_i32(const MC_MOD* mod, int16_t pos) {
  int32_t v;
  mc_cyc_image_value(mod, pos, &v, 4);
  return v;
}
static inline float mc_cyc_image_f32(const MC_MOD* mod, int16_t pos) {
  float v;
  mc_cyc_image_value(mod, pos, &v, 4);
  return v;
}
/* A write slot's own value (4 bytes), stored whole for the per-frame work, which sends
 * it loaded whole (mc_cyc_image_load). */
static inline void mc_cyc_own_store(MC_CYC_WRITE_SLOT* w, uint32_t v) {
  orv_atomic_relaxed_store_u32((uint32_t*)(void*)w->own, v);
}
/* The counter of the from-drive frame last unpacked (acquire: the image holds at least
 * its values), of the to-drive frame last sent, and the read areas in rotation. */
static inline uint8_t mc_cyc_received(const MC_CYC_SECTION* c) { return orv_atomic_acquire_u8(&c->counterReceived); }
static inline uint8_t mc_cyc_sent(const MC_CYC_SECTION* c) { return orv_atomic_relaxed_load_u8(&c->counterSent); }
static inline uint8_t mc_cyc_rotation(const MC_CYC_SECTION* c) {
  return orv_atomic_relaxed_load_u8(&c->areasInRotation);
}
/* Whether the channel's cyclic data are configured (acquire: the area selector's write
 * slot that the cycle hook set up is seen with it). */
static inline int mc_cyc_configured(const MC_CYC_SECTION* c) { return orv_atomic_acquire_u8(&c->cycConfigured) == 1; }

/* ---- per channel of a node ---- */
void ProcessCyclicPlkData(uint16_t channel, MC_NODE* node);
void ProcessMonitorData(uint16_t channel, MC_NODE* node, const NC_OBJ_ELE* real_ele);

#ifdef __cplusplus
}
#endif
#endif

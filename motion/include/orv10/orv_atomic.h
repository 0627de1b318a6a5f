/* Atomic accesses of the words that the motion libraries and their callers hand each
 * other between threads (a buffer's flag set last by its writer, a response's sequence, a slot's key):
 * the compiler's atomic built-ins, a release store by the side that filled the buffer
 * and an acquire load by the side that reads it. The race checker of the test command
 * (Helgrind) sees an atomic access as a plain one: these functions are named as its
 * false positive (scripts/helgrind.supp), and each carries the mark of the order it
 * makes (zr/race_marks.h, empty outside valgrind), so the data handed over with the
 * word is still checked. */
#ifndef ORV_ATOMIC_H
#define ORV_ATOMIC_H
#include <stdint.h>
#include "zr/race_marks.h"

static inline uint32_t orv_atomic_acquire_u32(const uint32_t* p) {
  const uint32_t v = __atomic_load_n(p, __ATOMIC_ACQUIRE);
  zr_race_after(p);
  return v;
}
static inline void orv_atomic_release_u32(uint32_t* p, uint32_t v) {
  zr_race_before(p);
  __atomic_store_n(p, v, __ATOMIC_RELEASE);
}
static inline uint8_t orv_atomic_acquire_u8(const uint8_t* p) {
  const uint8_t v = __atomic_load_n(p, __ATOMIC_ACQUIRE);
  zr_race_after(p);
  return v;
}
static inline void orv_atomic_release_u8(uint8_t* p, uint8_t v) {
  zr_race_before(p);
  __atomic_store_n(p, v, __ATOMIC_RELEASE);
}

static inline uint16_t orv_atomic_acquire_u16(const uint16_t* p) {
  const uint16_t v = __atomic_load_n(p, __ATOMIC_ACQUIRE);
  zr_race_after(p);
  return v;
}
static inline void orv_atomic_release_u16(uint16_t* p, uint16_t v) {
  zr_race_before(p);
  __atomic_store_n(p, v, __ATOMIC_RELEASE);
}

/* A 32-bit float handed over the same way (its bits as the word). */
static inline float orv_atomic_acquire_f32(const float* p) {
  const uint32_t b = __atomic_load_n((const uint32_t*)(const void*)p, __ATOMIC_ACQUIRE);
  zr_race_after(p);
  float v;
  __builtin_memcpy(&v, &b, 4);
  return v;
}
static inline void orv_atomic_release_f32(float* p, float v) {
  uint32_t b;
  __builtin_memcpy(&b, &v, 4);
  zr_race_before(p);
  __atomic_store_n((uint32_t*)(void*)p, b, __ATOMIC_RELEASE);
}

/* Relaxed accesses of a byte or halfword that one side keeps up to date while the other
 * reads it with no lock and no data behind it (a status bit's copy): the value is whole,
 * nothing else is ordered, so no mark. The halfword must be aligned. A relaxed access is
 * one plain instruction, which the compiler may merge into its caller so far that no
 * inlined frame names it; under the race checker they stay calls, so that its report
 * names them (they carry no mark that would keep the frame). */
#ifdef ZR_RACE_MARKS
#define ORV_ATOMIC_NAMED static __attribute__((noinline, unused))
#else
#define ORV_ATOMIC_NAMED static inline
#endif
ORV_ATOMIC_NAMED uint8_t orv_atomic_relaxed_load_u8(const uint8_t* p) { return __atomic_load_n(p, __ATOMIC_RELAXED); }
ORV_ATOMIC_NAMED void orv_atomic_relaxed_store_u8(uint8_t* p, uint8_t v) { __atomic_store_n(p, v, __ATOMIC_RELAXED); }
ORV_ATOMIC_NAMED uint16_t orv_atomic_relaxed_load_u16(const uint16_t* p) { return __atomic_load_n(p, __ATOMIC_RELAXED); }
ORV_ATOMIC_NAMED void orv_atomic_relaxed_store_u16(uint16_t* p, uint16_t v) { __atomic_store_n(p, v, __ATOMIC_RELAXED); }
ORV_ATOMIC_NAMED uint32_t orv_atomic_relaxed_load_u32(const uint32_t* p) { return __atomic_load_n(p, __ATOMIC_RELAXED); }
ORV_ATOMIC_NAMED void orv_atomic_relaxed_store_u32(uint32_t* p, uint32_t v) { __atomic_store_n(p, v, __ATOMIC_RELAXED); }

#endif

/* Small helpers shared by the NC configuration readers: the little-endian fields of
 * module sections and the case-blind comparison of attribute values. The callers
 * check that a field lies inside its section before reading it. */
#ifndef NC_CFG_UTIL_H
#define NC_CFG_UTIL_H
#include <ctype.h>
#include <stdint.h>

static inline uint16_t nc_rd16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
static inline uint32_t nc_rd24(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16;
}
static inline uint32_t nc_rd32(const uint8_t* p) { return nc_rd24(p) | (uint32_t)p[3] << 24; }

/* 1 when the two texts are equal but for the case of their letters. */
static inline int nc_ieq(const char* a, const char* b) {
  while (*a && *b)
    if (toupper((unsigned char)*a++) != toupper((unsigned char)*b++)) return 0;
  return *a == *b;
}

#endif

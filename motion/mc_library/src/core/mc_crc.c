/* CRC-32 and the checks of the endless-position records (mc_crc.h). */
#include "mc_crc.h"
#include <string.h>

/* Seals a record kept as two adjacent copies and restores one copy from the other by their
   checksums. Sealing writes the CRC into the first copy and then duplicates it; checking looks for
   a copy whose CRC still matches. Both work through a lookup table built on first use, and
   table_ready is published only after the table is filled. */
static uint32_t crc_table[256];
static uint32_t table_ready;

static const uint32_t* table(void) {
  if (__atomic_load_n(&table_ready, __ATOMIC_ACQUIRE)) return crc_table;
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    /* Each step handles one bit: index 128 shifts down to 1 in seven steps, and the eighth yields
       0xEDB88320. */
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    crc_table[i] = c;  /* every thread writes the same values */
  }
  __atomic_store_n(&table_ready, 1u, __ATOMIC_RELEASE);
  return crc_table;
}

uint32_t CalculateChecksum(const void* data, uint32_t length) {
  if (length == 0 || !data) return 0;
  const uint32_t* t = table();
  const uint8_t* p = (const uint8_t*)data;
  uint32_t c = 0xFFFFFFFFu;
  for (uint32_t i = 0; i < length; ++i) c = t[(c ^ p[i]) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

/* A copy of `size` bytes (its CRC word last) whose CRC word matches its other bytes. */
static int sealed(const uint8_t* copy, uint32_t size) {
  uint32_t crc;
  memcpy(&crc, copy + size - 4u, 4);
  return CalculateChecksum(copy, size - 4u) == crc;
}

/* The first copy wins when both are intact, even if their contents differ. */
static int check_pair(uint8_t* rec, uint32_t size) {
  uint8_t* a = rec;
  uint8_t* b = rec + size;
  if (sealed(a, size)) {
    memmove(b, a, size);
    return 1;
  }
  if (sealed(b, size)) {
    memmove(a, b, size);
    return 1;
  }
  return 0;
}

/* The second copy keeps its earlier content until the first one has its CRC. */
static void seal_pair(uint8_t* rec, uint32_t size) {
  const uint32_t crc = CalculateChecksum(rec, size - 4u);
  memcpy(rec + size - 4u, &crc, 4);
  memmove(rec + size, rec, size);
}

int ValidateChecksumEndlessPos(MC_ENDLESS_COPY rec[2]) {
  return check_pair((uint8_t*)rec, sizeof(MC_ENDLESS_COPY));
}

void CalculateChecksumEndlessPos(MC_ENDLESS_COPY rec[2]) {
  seal_pair((uint8_t*)rec, sizeof(MC_ENDLESS_COPY));
}

void ValidateChecksumEndlessPosExtEnc(MC_EXT_ENC* holder) {
  if (!holder->pRecord) {
    holder->valid = 0;
    return;
  }
  holder->valid = (uint8_t)check_pair((uint8_t*)holder->pRecord, sizeof(MC_EXT_ENDLESS_COPY));
}

/* Without a record the valid byte is left as it was, whereas the validation clears it. */
void CalculateChecksumEndlessPosExtEnc(MC_EXT_ENC* holder) {
  if (!holder->pRecord) return;
  seal_pair((uint8_t*)holder->pRecord, sizeof(MC_EXT_ENDLESS_COPY));
  holder->valid = 1;
}

/* CRC-32 and the endless-position records. The checksum is the reflected CRC-32
 * (polynomial 0xEDB88320, initial value and final complement 0xFFFFFFFF), table-driven
 * byte by byte. An axis's record (40 bytes) and an external encoder's (64 bytes) each
 * keep two copies sealed by the CRC of their words; the checks repair one copy from the
 * other. Pure functions over the records' memory. */
#ifndef MC_CRC_H
#define MC_CRC_H
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The CRC-32 of length bytes; a length of 0 gives 0. */
uint32_t CalculateChecksum(const void* data, uint32_t length);

/* An axis's 40-byte record: copy A valid -> A over B; else copy B valid -> B over A; 1
 * when a copy was valid, else 0 and nothing written. */
int ValidateChecksumEndlessPos(MC_ENDLESS_COPY rec[2]);
/* Seals copy A and copies it over B. */
void CalculateChecksumEndlessPos(MC_ENDLESS_COPY rec[2]);

/* The external encoder's record of a holder: the same check on its 64-byte record,
 * setting the holder's valid byte. */
void ValidateChecksumEndlessPosExtEnc(MC_EXT_ENC* holder);
/* Seals copy A of the holder's record, copies it over B, valid byte 1. */
void CalculateChecksumEndlessPosExtEnc(MC_EXT_ENC* holder);

#ifdef __cplusplus
}
#endif
#endif

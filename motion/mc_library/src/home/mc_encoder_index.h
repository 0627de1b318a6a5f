/* The external-encoder entry of a drive channel that an encoder number names, by the
 * axis's hardware code: the channel keeps four entries (0 to 3), which the endless-
 * position and encoder homing blocks (this folder) address through this one table. A pure
 * function. */
#ifndef MC_ENCODER_INDEX_H
#define MC_ENCODER_INDEX_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The number of external-encoder entries of a channel. */
#define MC_EXT_ENC_ENTRIES 4u

/* 0 and the entry index in *index; 29235 for hardware codes 4 and 128 (no external
 * encoder); 29217 for an encoder the code does not accept, or, for a code outside the
 * table (where the encoder number is the index itself), one above the last entry. */
uint16_t McExtEncoderIndex(uint8_t hardwareCode, uint8_t encoder, uint8_t* index);

#ifdef __cplusplus
}
#endif
#endif

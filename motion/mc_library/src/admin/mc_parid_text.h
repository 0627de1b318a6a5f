/* The ParID blocks' text fields and data-type words, as pure functions (no platform
 * call, no record): the write block's DataText (STRING[31], 32 bytes) into the axis's
 * 32-byte text buffer and the buffer back into the read block's DataText (STRING[32]),
 * always terminated and never beyond either field, whatever the bytes are; the data-type
 * word of a ParID's type code and length, and the test of a requested word against the
 * NC manager's answer. The conversion between a value and its text is the NC manager's
 * (its parameter service converts by the ParID's type). */
#ifndef MC_PARID_TEXT_H
#define MC_PARID_TEXT_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MC_PARID_TEXT_BUFFER 32u
#define MC_PARID_CODE_TEXT   10u

/* The 32 bytes of a write block's DataText into the text buffer, as they are. */
void McParIdTextToBuffer(uint8_t buffer[MC_PARID_TEXT_BUFFER], const char text[MC_PARID_TEXT_BUFFER]);
/* The text buffer into a read block's DataText: its 32 bytes, a NUL after them. */
void McParIdTextFromBuffer(char text[MC_PARID_TEXT_BUFFER + 1], const uint8_t buffer[MC_PARID_TEXT_BUFFER]);
/* The data-type word of a type code and length: length x 256 + 10 for code 10, else the
 * code. */
uint16_t McParIdTypeWord(uint16_t code, uint16_t length);
/* 1 when the NC manager's type code and length do not match a requested data-type word:
 * the code differs from its low byte, or the code is 10 and the length differs from its
 * high byte; never for 0xFFFF (any) and 0xFFFE (raw). */
int McParIdTypeMismatch(uint16_t requested, uint16_t code, uint16_t length);

#ifdef __cplusplus
}
#endif
#endif

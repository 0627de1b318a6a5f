/* The ParID blocks' text fields and data-type words (mc_parid_text.h). */
#include "mc_parid_text.h"
#include <string.h>

void McParIdTextToBuffer(uint8_t buffer[MC_PARID_TEXT_BUFFER], const char text[MC_PARID_TEXT_BUFFER]) {
  memcpy(buffer, text, MC_PARID_TEXT_BUFFER);
}

void McParIdTextFromBuffer(char text[MC_PARID_TEXT_BUFFER + 1], const uint8_t buffer[MC_PARID_TEXT_BUFFER]) {
  memcpy(text, buffer, MC_PARID_TEXT_BUFFER);
  text[MC_PARID_TEXT_BUFFER] = '\0';
}

/* Text carries its length in the high byte: length 16 gives 4096 plus the text code. Only lengths
   up to 255 fit. */
uint16_t McParIdTypeWord(uint16_t code, uint16_t length) {
  return code == MC_PARID_CODE_TEXT ? (uint16_t)(length * 256u + MC_PARID_CODE_TEXT) : code;
}

/* 0xFFFF and 0xFFFE skip the check. Otherwise the low byte must equal the code; the high byte
   counts only for text, as its length. */
int McParIdTypeMismatch(uint16_t requested, uint16_t code, uint16_t length) {
  if (requested == 0xFFFFu || requested == 0xFFFEu) return 0;
  return code != (requested & 0xFFu) || (code == MC_PARID_CODE_TEXT && length != (requested >> 8));
}

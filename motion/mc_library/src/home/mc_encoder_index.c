/* The external-encoder entry by hardware code and encoder number (see mc_encoder_index.h). */
#include "mc_encoder_index.h"
#include "orv10/mc/mc_errors.h"

/* Picks the external encoder entry by a switch on the hardware code and writes *index only when it
   returns 0, so the result must be tested before the index is used. Encoder 0 is accepted only by
   the default branch. */
uint16_t McExtEncoderIndex(uint8_t hardwareCode, uint8_t encoder, uint8_t* index) {
  const int second_to_fourth = encoder >= 2 && encoder <= 4;
  switch (hardwareCode) {
    case 4:
    case 128:
      return mcERR_AXIS_TYPE;
    case 0:
    case 1:
      if (!second_to_fourth) return mcERR_SCALED_VALUE;
      *index = (uint8_t)(encoder - 1u);
      return 0;
    case 5:
    case 6:
    case 7:
    case 9:
    case 12:
      if (encoder != 1) return mcERR_SCALED_VALUE;
      *index = hardwareCode == 12 ? 2u : 1u;
      return 0;
    case 129:
      /* Encoders 1 and 2 both give entry 1 under this code, while 3 and 4 give entries 2 and 3. */
      if (encoder == 1) {
        *index = 1;
        return 0;
      }
      if (!second_to_fourth) return mcERR_SCALED_VALUE;
      *index = (uint8_t)(encoder - 1u);
      return 0;
    default:
      if (encoder >= MC_EXT_ENC_ENTRIES) return mcERR_SCALED_VALUE;
      *index = encoder;
      return 0;
  }
}

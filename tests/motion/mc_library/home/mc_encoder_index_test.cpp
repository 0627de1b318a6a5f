// The external-encoder entry that an encoder number names, by the axis's hardware code;
// a code outside the table takes the number itself, refused above the fourth entry.
#include <gtest/gtest.h>
#include <cstdint>
#include "mc_encoder_index.h"
#include "orv10/mc/mc_errors.h"

namespace {

TEST(McEndlessEncoderIndex, ByHardwareCode) {
  struct Case { uint8_t code, encoder; uint16_t status; uint8_t index; };
  const Case cases[] = {
      {0, 2, 0, 1}, {0, 3, 0, 2}, {0, 4, 0, 3}, {1, 2, 0, 1},
      {0, 1, mcERR_SCALED_VALUE, 0}, {0, 0, mcERR_SCALED_VALUE, 0}, {0, 5, mcERR_SCALED_VALUE, 0},
      {5, 1, 0, 1}, {6, 1, 0, 1}, {7, 1, 0, 1}, {9, 1, 0, 1}, {7, 2, mcERR_SCALED_VALUE, 0},
      {12, 1, 0, 2}, {12, 2, mcERR_SCALED_VALUE, 0}, {12, 0, mcERR_SCALED_VALUE, 0},
      {129, 1, 0, 1}, {129, 2, 0, 1}, {129, 4, 0, 3}, {129, 5, mcERR_SCALED_VALUE, 0},
      {4, 1, mcERR_AXIS_TYPE, 0}, {128, 2, mcERR_AXIS_TYPE, 0},
      // Outside the table the number is the entry, of which the channel has four.
      {200, 0, 0, 0}, {200, 3, 0, 3}, {200, 4, mcERR_SCALED_VALUE, 0},
      {3, 5, mcERR_SCALED_VALUE, 0}, {3, 255, mcERR_SCALED_VALUE, 0},
  };
  for (const Case& c : cases) {
    uint8_t index = 0xEE;
    EXPECT_EQ(McExtEncoderIndex(c.code, c.encoder, &index), c.status)
        << "code " << int(c.code) << " encoder " << int(c.encoder);
    EXPECT_EQ(index, c.status ? 0xEE : c.index)
        << "code " << int(c.code) << " encoder " << int(c.encoder);
  }
}

}  // namespace

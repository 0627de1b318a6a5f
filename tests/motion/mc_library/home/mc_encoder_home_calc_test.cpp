// The encoder homing's arithmetic (mc_encoder_home_calc.h): the entry an encoder number
// names by hardware code, the homing command's bytes by mode, and the refresh limits of
// a cyclically read status bit.
#include <gtest/gtest.h>
#include <cstring>
#include "mc_encoder_home_calc.h"
#include "orv10/mc/mc_errors.h"

namespace {

TEST(McEncoderHomeCalc, EntryByHardwareCodeAndEncoder) {
  struct Row {
    uint8_t code, encoder;
    uint16_t error;
    uint8_t index;
  } rows[] = {
      {0, 0, 0, 0},   {0, 1, mcERR_SCALED_VALUE, 0}, {0, 2, 0, 1}, {0, 4, 0, 3}, {1, 5, mcERR_SCALED_VALUE, 0},
      {4, 0, 0, 0},   {9, 1, 0, 1},   {7, 2, mcERR_SCALED_VALUE, 0}, {12, 1, 0, 2}, {12, 2, mcERR_SCALED_VALUE, 0},
      {128, 2, 0, 2}, {128, 1, mcERR_SCALED_VALUE, 0}, {129, 1, 0, 1}, {129, 3, 0, 2}, {129, 0, mcERR_SCALED_VALUE, 0},
      {77, 3, 0, 3},  {77, 4, mcERR_SCALED_VALUE, 0},  {77, 5, mcERR_SCALED_VALUE, 0},  // beyond the four entries
  };
  for (const Row& r : rows) {
    uint8_t index = 0xEE;
    EXPECT_EQ(McEncoderHomeIndex(r.code, r.encoder, &index), r.error) << int(r.code) << "/" << int(r.encoder);
    if (!r.error) {
      EXPECT_EQ(index, r.index) << int(r.code) << "/" << int(r.encoder);
    }
  }
}

TEST(McEncoderHomeCalc, CommandBytesByMode) {
  struct Row {
    uint8_t mode;
    float position;
    int32_t offset;
    int simulated;
    int32_t pos;
    uint8_t procedure, flags;
  } rows[] = {
      {1, 2.5f, 99, 0, 3, 0, 0},   {1, -2.5f, 99, 0, -3, 0, 0}, {5, 2.5f, 99, 0, 3, 0, 8},
      {5, -2.5f, 99, 0, -3, 0, 8}, {4, 2.5f, 99, 0, 99, 5, 0},  {11, 0.0f, -7, 0, -7, 5, 0},
      {11, 0.0f, 1234, 1, 1234, 0, 0},
  };
  for (const Row& r : rows) {
    uint8_t out[6] = {};
    ASSERT_EQ(McEncoderHomeCommand(r.mode, r.position, r.offset, r.simulated, out), 0u) << int(r.mode);
    int32_t pos = 0;
    std::memcpy(&pos, out, 4);
    EXPECT_EQ(pos, r.pos) << int(r.mode) << " " << r.position;
    EXPECT_EQ(out[4], r.procedure) << int(r.mode);
    EXPECT_EQ(out[5], r.flags) << int(r.mode);
  }
  uint8_t out[6] = {};
  EXPECT_EQ(McEncoderHomeCommand(2, 0.0f, 0, 0, out), mcERR_SCALED_VALUE);
  EXPECT_EQ(McEncoderHomeCommand(1, 3.0e9f, 0, 0, out), mcERR_SCALED_VALUE);
}

TEST(McEncoderHomeCalc, RefreshLimitsCoverAFullRotation) {
  // a rotation of 2 areas at a 1000 us frame, counted in 10000 us NC ticks: 0.2 ticks,
  // which is one tick, not none
  EXPECT_EQ(McRefreshLimitModule(1000, 1, 2, 10000), 1u);
  EXPECT_EQ(McRefreshLimitList(1000, 2, 10000), 1u);
  EXPECT_EQ(McRefreshLimitModule(2000, 2, 4, 1000), 16u);
  EXPECT_EQ(McRefreshLimitModule(2000, 3, 3, 4000), 5u);  // 4.5 up to 5
  EXPECT_EQ(McRefreshLimitList(5000, 0, 1000), 0u);
  EXPECT_EQ(McRefreshLimitList(5000, 2, 0), 0u);
}

}  // namespace

// The arithmetic of the continuous and zone offset blocks: the zone of the master interval
// (a wrapping zone, a zone outside the interval, the interval from the period or the
// input), the zone block's targets absolute and relative, the velocity block's source and
// its fresh-data rule across the counter's wrap.
#include <gtest/gtest.h>
#include <limits>

extern "C" {
#include "mc_offset_calc.h"
}

namespace {

TEST(McOffsetZoneCalc, ZoneOfTheMasterInterval) {
  struct C {
    float start, end, interval, factor, half;
    int32_t period;
    uint16_t err;
    int32_t j;
    float z_start, z_end;
  };
  const C cases[] = {
      {100, 200, 0, 10, 0.05f, 3600, 0, 3600, 1000, 2000},      // the period as interval
      {300, 100, 0, 10, 0.05f, 3600, 0, 3600, 3000, 4600},      // start after end wraps: end + J
      {100, 100, 0, 10, 0.05f, 3600, 0, 3600, 1000, 4600},      // start at end: a whole interval
      {10, 20, 36.04f, 100, 0.005f, 0, 0, 3604, 1000, 2000},    // the input interval rounded
      {10, 20, 36.0f, 100, 0.005f, 5000, 0, 3600, 1000, 2000},  // an input interval before the period
      {361, 400, 0, 10, 0.05f, 3600, 29217, 0, 0, 0},           // start beyond the interval
      {0, 361, 0, 10, 0.05f, 3600, 29217, 0, 0, 0},             // longer than the interval
      {0, 360, 0, 10, 0.05f, 3600, 0, 3600, 0, 3600},           // exactly the interval
  };
  for (const C& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
    McOffsetZone z{};
    EXPECT_EQ(c.err, McOffsetZoneOf(c.start, c.end, c.interval, c.factor, c.half, c.period, &z));
    if (c.err == 0) {
      EXPECT_EQ(c.j, z.interval);
      EXPECT_FLOAT_EQ(c.z_start, z.start);
      EXPECT_FLOAT_EQ(c.z_end, z.end);
    }
  }
}

// A zone end or start that is not finite is no zone (the interval test alone lets an end
// of NaN or -inf through).
TEST(McOffsetZoneCalc, ZoneEndsNonFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float ends[][2] = {{100, nan}, {100, -inf}, {100, inf}, {nan, 200}, {-inf, 200}, {inf, 200}};
  for (const auto& e : ends) {
    McOffsetZone z{};
    EXPECT_EQ(McOffsetZoneOf(e[0], e[1], 360, 100, 0.005f, 0, &z), 29217u) << e[0] << ".." << e[1];
  }
}

TEST(McOffsetZoneCalc, TargetsAbsoluteAndRelative) {
  // modes 0 and 2 take the offset, 1 and 3 add it to the last target
  int32_t t = 0;
  for (uint16_t mode : {0, 2}) {
    t = McOffsetZoneTarget(1.5f, mode, 700, 10.0f, 0.05f);
    EXPECT_EQ(15, t);
  }
  t = 0;
  for (int i = 0; i < 3; ++i) t = McOffsetZoneTarget(1.5f, 1, t, 10.0f, 0.05f);
  EXPECT_EQ(45, t);
  t = McOffsetZoneTarget(-0.3f, 3, t, 10.0f, 0.05f);
  EXPECT_EQ(42, t);
  EXPECT_EQ(0, McOffsetZoneTarget(0.0f, 0, 5, 10.0f, 0.05f));
}

TEST(McOffsetVelocityCalc, SourceOfTheSpeedInput) {
  EXPECT_EQ(0x8820 + 3, McOffsetVelocitySource(0, 0, 0, 3, 5));        // the block's own variable
  EXPECT_EQ(1234, McOffsetVelocitySource(1234, 0, 0, 3, 5));           // a given ParID
  EXPECT_EQ(0xA420 + 5, McOffsetVelocitySource(1234, 0, 400, 3, 5));   // only the second signal
  EXPECT_EQ(0xA420 + 5, McOffsetVelocitySource(0, 400, 0, 3, 5));
}

TEST(McOffsetVelocityCalc, FreshUntilAFullRotationAfterTheFrame) {
  // target: the counter of the frame that carries the value; two read areas
  EXPECT_TRUE(McOffsetVelocityPending(10, 2, 10));
  EXPECT_TRUE(McOffsetVelocityPending(11, 2, 10));
  EXPECT_FALSE(McOffsetVelocityPending(12, 2, 10));
  EXPECT_FALSE(McOffsetVelocityPending(13, 2, 10));
  // across the wrap of the 8-bit counter
  EXPECT_TRUE(McOffsetVelocityPending(255, 2, 254));
  EXPECT_FALSE(McOffsetVelocityPending(0, 2, 254));
}

}  // namespace

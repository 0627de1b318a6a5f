// The outputs to the power stage: servo counts with their rounding and limits, the
// stepper's revolution booking, the drive parameters' refusals, the current direction,
// and the simulation of encoder 1 from a stepper output.
#include "hxr_loop_calc.h"
#include "hxr_output.h"
#include "hxr_plant_rig.hpp"
#include <limits>

namespace {

TEST(HxrOutputCounts, RoundHalfAwayFromZeroWithinPlusMinus32767) {
  const struct { float speed; int32_t counts; } cases[] = {
      {-40000.0f / 0.32767f, -32767}, {40000.0f / 0.32767f, 32767}, {0.5f / 0.32767f, 1},
      {-0.5f / 0.32767f, -1},         {0.0f, 0},                     {500.0f, 164}, {-500.0f, -164},
  };
  for (const auto& c : cases) EXPECT_EQ(hxr_servo_counts(0.32767f, c.speed), c.counts) << c.speed;
}

TEST(HxrOutputStepper, AtMostOneRevolutionIsBookedPerCycle) {
  // 10 units per motor revolution, 200 steps per revolution: 20 steps per unit
  const HxrStepScale s = {10.0f, 10, 0, 200, 1};
  HxrPair pos = {0, 0.0f};
  int32_t rem = 0, steps = 0;
  std::vector<int32_t> booked, out;
  for (int i = 0; i < 4; ++i) {
    const float d = hxr_step_book(&s, hxr_pair_diff({25, 0.0f}, pos), &pos, &rem, &steps);
    booked.push_back(pos.i);
    out.push_back(steps + static_cast<int32_t>(d * 20.0f));
  }
  EXPECT_EQ(booked, (std::vector<int32_t>{10, 20, 20, 20}));
  EXPECT_EQ(out, (std::vector<int32_t>{500, 500, 500, 500})) << "the output has the whole distance at once";
}

class HxrOutput : public HxrPlantRig {};

TEST_F(HxrOutput, ParametersAreRefusedOutsideTheirRanges) {
  ASSERT_EQ(start_plant(), 0u);
  EXPECT_EQ(put<float>(64201, 0.0f).number(), 1002u);
  EXPECT_FLOAT_EQ(inst->hxr_if_cfg.ifs[0].axes[0].loop.servo_scale, 0.32767f) << "the old scale kept";
  EXPECT_EQ(put<uint8_t>(64250, 1).number(), 31261u) << "servo axis";
  EXPECT_EQ(put<uint8_t>(872, 1).number(), 1002u);
  EXPECT_EQ(put<uint32_t>(887, 5).number(), 7100u);
  EXPECT_EQ(put<uint32_t>(64232, 0).number(), 53u);
  EXPECT_FALSE(put<float>(64201, 50000.0f).error());
  EXPECT_FLOAT_EQ(inst->hxr_if_cfg.ifs[0].axes[0].loop.servo_scale, 32767.0f / 50000.0f);
}

TEST_F(HxrOutput, CurrentDirection255InvertsTheServoOutput) {
  ASSERT_EQ(start_plant(), 0u);
  ax()->pv.p98 = 1e6f;
  ASSERT_FALSE(put<uint8_t>(872, 255).error());
  switch_on();
  ax()->spf.out_pos.i += 10;
  run(1);
  EXPECT_LT(plant.servo_out(), 0);
}

// A speed set value that is no number (a limit of the PI law that got none, as 104 = NaN
// did before it was refused with 73) moves nothing: the servo output holds its last
// counts instead of taking an undefined conversion (0 on one target, a limit on another).
TEST_F(HxrOutput, ServoOutputHoldsOnASpeedThatIsNoNumberNonFinite) {
  EXPECT_EQ(hxr_servo_counts(0.32767f, std::numeric_limits<float>::quiet_NaN()), 0) << "defined";
  ASSERT_EQ(start_plant(), 0u);
  ax()->pv.p98 = 1e6f;
  switch_on();
  ax()->spf.out_pos.i += 10;
  run(1);
  const int32_t counts = plant.servo_out();
  ASSERT_NE(counts, 0);
  ax()->pv.p104 = std::numeric_limits<float>::quiet_NaN();
  run(3);
  EXPECT_EQ(plant.servo_out(), counts) << "the last counts held";
}

TEST_F(HxrOutput, DriveModeOneOnlyOnceOnAStepper) {
  HxrPlant::Config c;
  c.drv = 110;
  ASSERT_EQ(start_plant(c), 0u);
  EXPECT_FALSE(put<uint8_t>(64250, 1).error());
  EXPECT_EQ(put<uint8_t>(64250, 1).number(), 31261u);
  EXPECT_EQ(put<uint8_t>(64250, 2).number(), 1002u);
}

TEST_F(HxrOutput, ASimulatedStepperRevolutionCountsOneReferencePulse) {
  HxrPlant::Config c;
  c.drv = 110;
  ASSERT_EQ(start_plant(c), 0u);
  run(2);
  ASSERT_FALSE(put<uint16_t>(110, 258).error());
  ASSERT_FALSE(put<uint32_t>(109, 1000).error());
  const int32_t ref = ax()->enc[0].ref_count;
  HxrAxis* hx = &inst->hxr_if_cfg.ifs[0].axes[0];
  // one encoder revolution is 10000 units: move the output target by it in steps
  for (int i = 1; i <= 20; ++i) {
    hx->loop.target.i = i * 500;
    WriteOutputSm(inst.get(), ax());
  }
  EXPECT_EQ(ax()->enc[0].ref_count, ref - 1);
  EXPECT_EQ(ax()->enc[0].raw, 0);
}

}  // namespace

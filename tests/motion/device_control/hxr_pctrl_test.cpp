// The position controller: the delay line's times in whole cycles, the PI law's
// limits, the refusals of its parameters, the servo output of a lag error, the stop on a
// lag error beyond its limit, and the shift of the position system.
#include <algorithm>
#include <cstring>
#include "hxr_loop_calc.h"
#include "hxr_pctrl.h"
#include "hxr_plant_rig.hpp"

namespace {

TEST(HxrPosCtrlLaw, TheIntegralPartUsesOnlyWhatTheProportionalPartLeaves) {
  float integral = 0.0f;
  // kv x lag = 100, p_max 60, i_max 50, feed-forward 7
  EXPECT_FLOAT_EQ(hxr_pi_law(2.0f, 50.0f, 60.0f, 50.0f, 0.1f, 7.0f, &integral), 67.0f);
  EXPECT_EQ(integral, 0.0f) << "held at 0";
  EXPECT_FLOAT_EQ(hxr_pi_law(-2.0f, 50.0f, 60.0f, 50.0f, 0.1f, 0.0f, &integral), -60.0f);
  integral = 0.0f;
  EXPECT_FLOAT_EQ(hxr_pi_law(0.2f, 50.0f, 60.0f, 50.0f, 0.1f, 0.0f, &integral), 10.0f + 1.0f);
}

class HxrPosCtrl : public HxrPlantRig {};

TEST_F(HxrPosCtrl, DelayTimesAreStoredInWholeCycles) {
  ASSERT_EQ(start_plant(), 0u);
  const struct { float t; float stored; uint16_t answer; } cases[] = {
      {0.0026f, 3 * 0.001f, 0}, {0.0024f, 2 * 0.001f, 0}, {0.0004f, 1 * 0.001f, 0}, {0.2f, 150 * 0.001f, 36001},
      {-1.0f, 0.0f, 36001},
  };
  for (const auto& c : cases) {
    const HxrAnswer a = put<float>(103, c.t);
    EXPECT_EQ(a.error() ? a.number() : 0u, c.answer) << c.t;
    EXPECT_FLOAT_EQ(ax()->pv.p103, c.stored) << c.t;
  }
  ASSERT_FALSE(put<float>(102, 0.004f).error());
  const HxrAnswer a = put<float>(103, 0.002f);
  EXPECT_EQ(a.number(), 36002u);
  EXPECT_EQ(ax()->lreg.n_total, 4) << "N_t = N_p";
}

TEST_F(HxrPosCtrl, AStepReachesTheSetPositionTwoCyclesLater) {
  ASSERT_EQ(start_plant(), 0u);
  ax()->pv.p98 = 1e6f;
  ASSERT_FALSE(put<float>(103, 0.002f).error());
  switch_on();
  run(5);
  const int32_t p0 = ax()->pv.p113.i;
  ax()->spf.out_pos.i = p0 + 10;
  std::vector<int32_t> set;
  for (int i = 0; i < 4; ++i) {
    run(1);
    set.push_back(ax()->pv.p113.i - p0);
  }
  EXPECT_EQ(set, (std::vector<int32_t>{0, 0, 10, 10}));
}

TEST_F(HxrPosCtrl, ALagErrorOfTenUnitsGives164Counts) {
  ASSERT_EQ(start_plant(), 0u);
  ax()->pv.p98 = 1e6f;
  switch_on();
  const struct { int32_t lag; int16_t counts; } cases[] = {{10, 164}, {-10, -164}, {5000, 32767}, {-5000, -32767}};
  for (const auto& c : cases) {
    ax()->spf.out_pos = ax()->pv.p111;
    ax()->spf.out_pos.i += c.lag;
    run(1);
    EXPECT_EQ(plant.servo_out(), c.counts) << c.lag;
    // back to the plant's position before the next case
    ax()->spf.out_pos = ax()->pv.p111;
    plant.load = 0;
    run(3);
  }
}

// Moving at 10000 units/s (the plant follows the servo output), the stop limit is lowered
// below the running lag error: 4007, and the servo ramps from its running output to 0 by
// 122 x T x 32767 / 100000 = 32 counts per cycle, then the movement ends and the
// controller switches off.
TEST_F(HxrPosCtrl, ALagErrorBeyondTheStopLimitSwitchesOff) {
  HxrPlant::Config pc;
  pc.increments = 10000;  // one unit per increment
  ASSERT_EQ(start_plant(pc), 0u);
  ASSERT_FALSE(put<uint32_t>(109, 10000).error());
  ASSERT_FALSE(put<float>(98, 1.0e6f).error());
  for (uint16_t id : {119, 120, 161, 162}) ASSERT_FALSE(put<float>(id, 20000.0f).error()) << id;
  for (uint16_t id : {121, 122, 123, 124, 163, 164, 165, 166}) ASSERT_FALSE(put<float>(id, 100000.0f).error()) << id;
  switch_on();
  const uint8_t direct_homing[6] = {0, 0, 0, 0, 0, 0};  // position 0, mode 0: referenced
  ASSERT_FALSE(cyc(167, true, direct_homing, 6).error());
  plant.step(systime + cfg.cycle_us);
  run(2);
  const float v = 10000.0f;
  uint8_t move[5];
  std::memcpy(move, &v, 4);
  move[4] = 0;
  const HxrAnswer started = cyc(169, true, move, 5);
  ASSERT_FALSE(started.error()) << started.number();
  plant.step(systime + cfg.cycle_us);
  run(1000);
  const double l0 = plant.load;
  run(1);
  ASSERT_NEAR((plant.load - l0) / 0.001, 10000.0, 1.0) << "at speed";
  const int16_t running = plant.servo_out();
  ASSERT_GT(running, 3276) << "10000 units/s is 3276.7 counts, plus the lag's part";
  const float lag = ax()->pv.p112;
  ASSERT_GT(lag, 50.0f);
  const HxrAnswer a = put<float>(98, lag / 2.0f);  // the cycle that answers sees the limit
  ASSERT_FALSE(a.error());
  ASSERT_EQ(count(4007), 1u);
  float info;
  const uint32_t raw = fifo().back().second;
  std::memcpy(&info, &raw, 4);
  EXPECT_NEAR(info, lag, 0.05f * lag) << "the lag error as information";
  EXPECT_EQ(ax()->ctrl_state, 2u) << "emergency ramp";
  EXPECT_NEAR(plant.servo_out(), running, 2) << "the cycle of the fault keeps the running output";
  const int step = static_cast<int>(100000.0 * 0.001 * 32767.0 / 100000.0);  // 32
  int expected = plant.servo_out();
  int cycles = 0;
  while (expected > 0 && cycles < 1000) {
    run(1);
    ++cycles;
    expected = std::max(expected - step, 0);
    ASSERT_EQ(plant.servo_out(), expected) << "cycle " << cycles << " of the ramp";
    ASSERT_EQ(ax()->ctrl_state, 2u) << cycles;
  }
  EXPECT_NEAR(cycles, running / step + 1, 1) << "about 103 cycles";
  run(1);  // the ramp sees 0: the movement ends, the brake engages, state 1
  EXPECT_EQ(plant.servo_out(), 0);
  EXPECT_EQ(ax()->ctrl_state, 1u);
  const HxrAnswer moving = get(468);
  ASSERT_FALSE(moving.error());
  EXPECT_EQ(moving.u32(), 0u) << "movement active cleared";
  run(2000);
  EXPECT_EQ(ax()->ctrl_state, 0u) << "off once the brake has engaged";
  EXPECT_EQ(plant.drv[9], 0u) << "the brake output engages";
}

TEST_F(HxrPosCtrl, ParametersAreRefusedOrLimited) {
  ASSERT_EQ(start_plant(), 0u);
  EXPECT_EQ(put<uint16_t>(230, 92).number(), 1002u);
  EXPECT_EQ(put<float>(301, 1.5f).number(), 1002u);
  EXPECT_FALSE(put<float>(301, 0.0f).error());
  const HxrAnswer kv = put<float>(100, -3.0f);
  EXPECT_EQ(kv.number(), 36001u);
  EXPECT_EQ(ax()->pv.p100, 0.0f);
  EXPECT_EQ(put<float>(98, 0.0f).number(), 52u);
  switch_on();
  EXPECT_EQ(put<uint16_t>(230, 113).number(), 1003u);
}

TEST_F(HxrPosCtrl, AShiftLeavesLagErrorAndOutput) {
  // the same run with and without a shift of the position system by 1000.5 units
  const auto run_with = [&](HxrPair d) {
    zr_platform_reset();
    zr_pv_clear();
    std::vector<std::pair<float, int16_t>> seen;
    if (start_plant() != 0u) return seen;
    ax()->pv.p98 = 1e6f;
    switch_on();
    ax()->spf.out_pos.i += 7;
    run(3);
    lreg_delta_position(inst.get(), ax(), d);
    ax()->spf.out_pos.i += 0;
    for (int i = 0; i < 6; ++i) {
      run(1);
      seen.push_back({ax()->pv.p112, plant.servo_out()});
    }
    return seen;
  };
  const auto plain = run_with(HxrPair{0, 0.0f});
  const auto shifted = run_with(HxrPair{1000, 0.5f});
  ASSERT_EQ(plain.size(), 6u);
  ASSERT_EQ(shifted.size(), 6u);
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_NEAR(shifted[i].first, plain[i].first, 1e-3f) << i;
    EXPECT_EQ(shifted[i].second, plain[i].second) << i;
  }
}

}  // namespace

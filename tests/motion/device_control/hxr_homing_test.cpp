// The homing procedure and encoder homing of an axis on a plant whose load the test
// moves itself (the power stage's output has no effect on it): the switches and the
// encoder's reference pulses (one at each revolution start, 10000 units) come from the
// plant, the search movements are the set-value generator's speed movements, seen in
// its profile record.
#include <cmath>
#include <string>
#include "hxr_homing.h"
#include "hxr_plant_rig.hpp"
#include "hxr_sgen.h"

namespace {

constexpr float kT = 0.001f;

class HxrHoming : public HxrPlantRig {
 protected:
  void begin(bool on = true) {
    HxrPlant::Config c;
    c.increments = 10000;  // one unit per increment
    c.vmax = 0;            // the load moves only as the test moves it
    ASSERT_EQ(start_plant(c), 0u);
    ASSERT_FALSE(put<uint32_t>(109, 10000).error());
    ASSERT_FALSE(put<float>(98, 1.0e6f).error());
    for (uint16_t id : {153, 154}) ASSERT_FALSE(put<float>(id, 1000.0f).error());
    ASSERT_FALSE(put<float>(155, 10000.0f).error());
    run(2);
    if (on) switch_on();
  }
  void step(int n = 1) {
    for (int k = 0; k < n; ++k) {
      plant.load += load_v * kT;
      run(1);
    }
  }
  HxrAnswer homing(int32_t pos, uint8_t mode, uint8_t bits, uint16_t id = 167) {
    uint8_t b[6];
    std::memcpy(b, &pos, 4);
    b[4] = mode;
    b[5] = bits;
    HxrAnswer a = cyc(id, true, b, 6);
    plant.step(systime + cfg.cycle_us);
    return a;
  }
  void set_switch(unsigned byte, bool on) {
    plant.dido[byte] = on ? 1 : 0;
    step();
  }
  bool homing_active() { return (ax()->status_gen & HXR_GEN_HOMING) != 0; }
  double act() { return ax()->pv.p111.i + static_cast<double>(ax()->pv.p111.f); }
  float target_v() { return ax()->spf.target_v; }
  float load_v = 0;
};

constexpr unsigned kPos = 5, kNeg = 6, kRef = 9;

TEST_F(HxrHoming, SearchStartingOnTheLimitSwitchReversesOrRefusesWithoutDirectionChange) {
  begin();
  set_switch(kNeg, true);
  ASSERT_NE(ax()->pv.p462, 0u);
  ASSERT_FALSE(homing(0, 1, 0x02 | 0x04).error());
  EXPECT_TRUE(homing_active());
  EXPECT_GT(target_v(), 0.0f) << "the negative search direction is reversed";
  EXPECT_EQ(ax()->refp.reversed, 1u);
  ASSERT_FALSE(put<uint16_t>(1501, 2).error());  // a movement stop ends the homing
  EXPECT_FALSE(homing_active());
  for (int k = 0; k < 100 && ax()->ctrl_state != 5; ++k) step();
  ASSERT_EQ(ax()->ctrl_state, 5u);
  EXPECT_EQ(homing(0, 1, 0x02 | 0x04 | 0x10).number(), 5021u);
}

TEST_F(HxrHoming, SecondLimitSwitchEndsTheSearchWith5022) {
  begin();
  ASSERT_FALSE(homing(0, 1, 0).error());
  EXPECT_GT(target_v(), 0.0f);
  set_switch(kPos, true);
  EXPECT_LT(target_v(), 0.0f) << "reversed once at the positive limit switch";
  EXPECT_EQ(count(5022), 0u);
  set_switch(kPos, false);
  set_switch(kNeg, true);
  EXPECT_EQ(count(5022), 1u);
  EXPECT_EQ(target_v(), 0.0f) << "stopping";
  for (int k = 0; k < 2000 && homing_active(); ++k) step();
  EXPECT_FALSE(homing_active()) << "ends with the stop";
  EXPECT_EQ(ax()->pv.p466, 0u);
}

TEST_F(HxrHoming, PulseInsideTheBlockingDistanceIsIgnoredAndTheNextOneTaken) {
  begin();
  ASSERT_FALSE(put<float>(158, 0.5f).error());
  plant.load = 7000;
  step(3);
  load_v = 2000;  // 2 units per cycle
  ASSERT_FALSE(homing(123, 0, 0x08).error());
  EXPECT_GT(target_v(), 0.0f) << "moves at trigger speed";
  while (plant.load < 10100) step();
  EXPECT_EQ(ax()->refp.step, 4u) << "the pulse at 10000 lies 3000 units (0.3 revolutions) from the start";
  while (plant.load < 20010) step();
  EXPECT_EQ(ax()->refp.step, 5u);
  EXPECT_NEAR(ax()->pv.p151, (20000 - 7000 - 5000) / 10000.0, 0.001) << "revolutions beyond the blocking distance";
  load_v = 0;
  for (int k = 0; k < 5000 && homing_active(); ++k) step();
  ASSERT_FALSE(homing_active());
  EXPECT_NEAR(act() - (plant.load - 20000), 123.0, 1.01) << "the pulse is now at the reference position";
  EXPECT_EQ(ax()->pv.p466, 512u);
}

TEST_F(HxrHoming, ReferencePulseWithTheControllerOffHomesWithoutMovement) {
  begin(false);
  plant.load = 9000;
  step(3);
  ASSERT_FALSE(homing(-50, 0, 0x08).error());
  EXPECT_EQ(ax()->sgen.state, 0u) << "no movement";
  load_v = 1000;
  while (plant.load < 10003) step();
  load_v = 0;
  step(2);
  EXPECT_FALSE(homing_active());
  EXPECT_NEAR(act() - (plant.load - 10000), -50.0, 1.01);
  EXPECT_EQ(ax()->enc[0].home_valid[1], 512u);
}

// The home-valid word (466) is a homing's result: a new homing clears it when it starts,
// so an earlier 512 never stands for it, and sets it in the cycle that ends it (homing
// bit 0x80 of 178 clear in the same cycle). A homing the drive refuses leaves it 0.
TEST_F(HxrHoming, TheHomeValidWordIsClearedAtTheStartAndSetWhenTheHomingEnds) {
  begin(false);
  ASSERT_FALSE(homing(0, 0, 0).error());
  step(2);
  ASSERT_EQ(ax()->pv.p466, 512u);
  plant.load = 9000;
  step(3);
  ASSERT_FALSE(homing(-50, 0, 0x08).error());  // on the next reference pulse
  EXPECT_TRUE(homing_active());
  EXPECT_EQ(ax()->pv.p466, 0u) << "cleared at the start";
  load_v = 1000;
  int cycles = 0;
  for (; cycles < 3000 && homing_active(); ++cycles) {  // the pulse at 10000: 1000 cycles on
    step();
    if (homing_active()) {
      EXPECT_EQ(ax()->pv.p466, 0u) << "cycle " << cycles;
    }
  }
  load_v = 0;
  ASSERT_FALSE(homing_active());
  EXPECT_EQ(ax()->pv.p466, 512u) << "set in the cycle the homing ended";
  EXPECT_EQ(homing(0, 7, 0).number(), 31240u);
  EXPECT_EQ(ax()->pv.p466, 0u) << "the refused homing has no valid home position";
  EXPECT_FALSE(homing_active());
}

TEST_F(HxrHoming, CountingRangeCorrectionNeedsARangeWiderThanTheSwEnds) {
  begin(false);
  ASSERT_FALSE(put<int32_t>(126, 1000).error());
  ASSERT_FALSE(put<int32_t>(127, 0).error());
  ax()->enc[0].counter_range = 500;  // 500 units
  EXPECT_EQ(homing(0, 133, 0).number(), 5025u);
  EXPECT_FALSE(homing_active());
}

TEST_F(HxrHoming, BlockSearchRestoresTheLagErrorLimitAfterAnErrorHalt) {
  begin(false);
  ASSERT_FALSE(put<float>(1182, 50.0f).error());
  ASSERT_FALSE(put<float>(1188, 10.0f).error());
  switch_on();
  ASSERT_FALSE(homing(0, 10, 0x04).error());  // towards +, back in the negative direction
  EXPECT_EQ(ax()->pv.p98, 50.0f);
  EXPECT_EQ(put<float>(153, 10.0f).number(), 5016u) << "153 during homing";
  set_switch(kNeg, true);  // a limit switch in the trigger direction
  EXPECT_EQ(count(5021), 1u);
  for (int k = 0; k < 2000 && homing_active(); ++k) step();
  EXPECT_FALSE(homing_active());
  EXPECT_EQ(ax()->pv.p98, 1.0e6f);
}

TEST_F(HxrHoming, DirectHomingTakesTheReferencePosition) {
  begin();
  ASSERT_FALSE(homing(5000, 0, 0).error());
  step(2);
  EXPECT_FALSE(homing_active());
  EXPECT_NEAR(ax()->pv.p113.i + ax()->pv.p113.f, 5000.0, 1e-3);
  EXPECT_EQ(ax()->pv.p466, 512u);
  struct Case { uint8_t mode, bits; uint16_t error; } cases[] = {{7, 0, 31240}, {3, 0, 5019}, {0, 0x20, 5019}, {1, 0x12, 5044}, {10, 0x10, 5044}, {10, 0x06, 5019}};
  for (const auto& c : cases) EXPECT_EQ(homing(0, c.mode, c.bits).number(), c.error) << int(c.mode) << " " << int(c.bits);
}

TEST_F(HxrHoming, Encoder2RefusesOtherControlBits) {
  begin(false);
  EXPECT_EQ(homing(0, 0, 0x10, 1073).number(), 1002u);
}

TEST_F(HxrHoming, AbsoluteOffsetCorrectsByOneCountingRangeOnly) {
  begin(false);
  plant.load = 4321;
  step(3);
  const double a0 = ax()->enc[0].act.i;
  ::HxrHoming& r = ax()->refp;
  r.win_rng = 1000;
  r.win_hi = a0 - 1200;  // the position lies 1.2 ranges above the window
  r.win_lo = r.win_hi - 5000;
  lreg_init_abs_pos_offs(inst.get(), ax(), 0, 1);
  EXPECT_EQ(ax()->enc[0].act.i, a0 - 1000);
  EXPECT_EQ(ax()->pv.p111.i, a0 - 1000) << "the controller's position follows";
  EXPECT_EQ(ax()->pv.p172, -1000);
}

TEST(HxrHomingEncoder, RefDeltaIsAtMostHalfARevolutionBack) {
  HxrEncoder e{};
  e.inc = 4096;
  e.half_rev = 2048;
  e.units_per_inc = 10000.0f / 4096.0f;
  e.latch_pos = 4000;
  e.raw_prev = 4000 + 1229 - 4096;  // 0.3 revolutions after the pulse, wrapped
  EXPECT_NEAR(encod_ref_delta_pos(&e), 1229 * 10000.0f / 4096.0f, 1e-2f);
  e.raw_prev = 3900;
  EXPECT_NEAR(encod_ref_delta_pos(&e), -100 * 10000.0f / 4096.0f, 1e-2f);
}

}  // namespace

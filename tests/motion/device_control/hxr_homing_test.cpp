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
  // Encoder 2 fed by the plant (1000 increments per 10000 units, a reference pulse at
  // each revolution start), the load at 500, before any homing.
  void beginEncoder2() {
    HxrPlant::Config c;
    c.increments = 10000;
    c.vmax = 0;
    c.enc2 = 101;
    c.increments2 = 1000;
    ASSERT_EQ(start_plant(c), 0u);
    ASSERT_FALSE(put<uint32_t>(289, 1000).error());
    ASSERT_FALSE(put<uint32_t>(420, 10000).error());
    ASSERT_FALSE(put<uint32_t>(421, 1).error());
    plant.load = 500;
    run(3);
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

// An encoder-2 homing refused while mode 10 runs (no encoder 2: 5034) leaves the axis
// homing's mode and bits, so that the error halt still restores the lag error limit.
TEST_F(HxrHoming, ARefusedEncoder2HomingLeavesTheBlockSearchAlone) {
  begin(false);
  ASSERT_FALSE(put<float>(1182, 50.0f).error());
  ASSERT_FALSE(put<float>(1188, 10.0f).error());
  switch_on();
  ASSERT_FALSE(homing(0, 10, 0x04).error());
  EXPECT_EQ(homing(777, 0, 0x08, 1073).number(), 5034u) << "no encoder 2";
  EXPECT_EQ(homing(777, 0, 0x10, 1073).number(), 1002u);
  EXPECT_EQ(ax()->pv.p156, 10u);
  EXPECT_EQ(ax()->pv.p157, 0x04u);
  EXPECT_EQ(ax()->pv.p152, 0);
  set_switch(kNeg, true);
  EXPECT_EQ(count(5021), 1u);
  for (int k = 0; k < 2000 && homing_active(); ++k) step();
  EXPECT_FALSE(homing_active());
  EXPECT_EQ(ax()->pv.p98, 1.0e6f) << "restored";
}

// Mode 10 towards a block that the plant's load meets 300 units ahead (the servo drives
// the load): the search with an accepted encoder-2 homing (waiting for its pulse) in the
// middle detects the block in the same cycle as the search without it, and 98 is back
// at 20 afterwards.
class HxrHomingOnABlock : public HxrPlantRig {
 protected:
  // The cycle of the block's detection (counted from the start), or -1; 98 after the end.
  int search(bool with_encoder2, float* lag_limit_after) {
    HxrPlant::Config c;
    c.increments = 10000;
    c.enc2 = 101;
    c.increments2 = 10000;
    if (start_plant(c) != 0u) return -2;
    plant.block_hi = 300.0;
    const std::pair<uint16_t, float> pars[] = {{98, 20.0f}, {1182, 500.0f}, {1188, 10.0f}, {153, 1000.0f},
                                               {154, 1000.0f}, {155, 10000.0f}};
    if (put<uint32_t>(109, 10000).error()) return -3;
    for (const auto& p : pars)
      if (put<float>(p.first, p.second).error()) return -4;
    if (put<uint16_t>(93, 258).error()) return -5;
    run(2);
    if (ax()->ctrl_state != 5u) return -6;
    if (command(167, 0, 10, 0x04).error()) return -7;
    int found = -1;
    for (int k = 1; k < 5000 && (ax()->status_gen & HXR_GEN_HOMING); ++k) {
      if (with_encoder2 && k == 20) {
        const HxrAnswer a = command(1073, 4321, 0, 0x08);
        EXPECT_FALSE(a.error()) << a.number();
        ++k;
        EXPECT_EQ(ax()->pv.p152, 0) << "the axis homing's position";
        EXPECT_EQ(ax()->pv.p156, 10u) << "its mode";
        EXPECT_EQ(ax()->pv.p157, 0x04u) << "its bits";
      }
      run(1);
      if (found < 0 && ax()->refp.step == 6) found = k;
    }
    EXPECT_FALSE(ax()->status_gen & HXR_GEN_HOMING) << "the homing ended";
    EXPECT_EQ(count(4007), 0u) << "no lag error stop";
    *lag_limit_after = ax()->pv.p98;
    return found;
  }
  HxrAnswer command(uint16_t id, int32_t pos, uint8_t mode, uint8_t bits) {
    uint8_t b[6];
    std::memcpy(b, &pos, 4);
    b[4] = mode;
    b[5] = bits;
    HxrAnswer a = cyc(id, true, b, 6);
    plant.step(systime + cfg.cycle_us);
    return a;
  }
};

TEST_F(HxrHomingOnABlock, AnEncoder2HomingLeavesTheSearchAlone) {
  float plain_98 = 0, with_98 = 0;
  const int plain = search(false, &plain_98);
  TearDown();
  SetUp();
  const int with = search(true, &with_98);
  ASSERT_GT(plain, 20) << "the block detected after the encoder-2 command's cycle";
  EXPECT_EQ(with, plain) << "detected in the same cycle";
  EXPECT_EQ(plain_98, 20.0f);
  EXPECT_EQ(with_98, 20.0f) << "98 back at its value before the homing";
}

// Encoder 2 fed by the plant (1000 increments per 10000 units, a reference pulse at each
// revolution start): homing on its next pulse. The load jumps from 0.99 to 1.3
// revolutions between two evaluations, so the pulse lies 0.3 revolutions before the
// evaluation that sees it: encoder 2 becomes the homing position + 3000 units.
TEST_F(HxrHoming, Encoder2HomesOnItsNextReferencePulse) {
  beginEncoder2();
  if (HasFatalFailure()) return;
  ASSERT_FALSE(homing(50000, 0, 0x08, 1073).error());
  EXPECT_EQ(static_cast<uint32_t>(get(427).u32()), 0u) << "not valid while it waits";
  plant.load = 9900;
  run(3);
  EXPECT_NE(static_cast<int32_t>(get(423).u32()), 50000 - 100) << "no pulse yet";
  plant.load = 13000;
  run(3);
  EXPECT_EQ(static_cast<int32_t>(get(423).u32()), 53000);
  EXPECT_NE(static_cast<uint32_t>(get(427).u32()), 0u) << "valid";
  plant.load = 14000;
  run(2);
  EXPECT_EQ(static_cast<int32_t>(get(423).u32()), 54000) << "encoder 2 goes on from its new position";
  while (plant.load < 21500) {  // the next pulse changes nothing: the homing took the first
    plant.load += 250;
    run(1);
  }
  run(1);
  EXPECT_EQ(static_cast<int32_t>(get(423).u32()), 61500);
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

// A shift of the position system moves the offset of the actual period with it at once:
// 929 is the largest multiple of 928 not above the new position, in the cycle of the shift.
TEST_F(HxrHoming, ADirectHomingRecomputesTheOffsetOfTheActualPeriod) {
  begin();
  ASSERT_FALSE(put<int32_t>(928, 1000).error());
  EXPECT_EQ(static_cast<int32_t>(get(929).u32()), 0);
  const struct { int32_t pos; int32_t offset; } cases[] = {{500000, 500000}, {-2500, -3000}, {123456, 123000}};
  for (const auto& c : cases) {
    ASSERT_FALSE(homing(c.pos, 0, 0).error());
    EXPECT_EQ(ax()->pv.p929, c.offset) << c.pos << ": in the cycle of the shift";
    EXPECT_EQ(static_cast<int32_t>(get(929).u32()), c.offset) << c.pos << ": read in the next cycle";
  }
}

// With the controller off the set position follows the actual one; a restart of the
// position-loop encoder's scaling (109 written) loses the homing, and 929 follows the
// restarted position within the cycle after, not one period per cycle.
TEST_F(HxrHoming, AScalingRestartRecomputesTheOffsetOfTheActualPeriod) {
  begin(false);
  plant.load = 2345;
  step(2);
  ASSERT_FALSE(put<int32_t>(928, 1000).error());
  ASSERT_FALSE(homing(500000, 0, 0).error());
  step(2);
  ASSERT_EQ(ax()->pv.p929, 500000);
  ASSERT_FALSE(put<uint32_t>(109, 10000).error());
  step(1);
  EXPECT_NEAR(act(), 2345.0, 1.0) << "the position restarts from the encoder";
  EXPECT_EQ(ax()->pv.p929, 2000);
}

TEST_F(HxrHoming, Encoder2RefusesOtherControlBits) {
  begin(false);
  EXPECT_EQ(homing(0, 0, 0x10, 1073).number(), 1002u);
}

// A refused encoder-2 homing (other control bits, another mode) changes nothing: encoder
// 2 stays homed at its position, and a homing that waits for its pulse keeps its
// position (encoder 2 fed by the plant, 1000 increments per 10000 units).
TEST_F(HxrHoming, ARefusedEncoder2HomingChangesNothing) {
  beginEncoder2();
  if (HasFatalFailure()) return;
  ASSERT_FALSE(homing(50000, 0, 0, 1073).error()) << "direct";
  run(1);
  ASSERT_EQ(static_cast<int32_t>(get(423).u32()), 50000);
  ASSERT_NE(static_cast<uint32_t>(get(427).u32()), 0u) << "homed";
  const struct { uint8_t mode, bits; } refused[] = {{0, 0x10}, {3, 0}, {5, 0x01}};
  for (const auto& r : refused) {
    EXPECT_EQ(homing(7777, r.mode, r.bits, 1073).number(), 1002u) << int(r.mode) << " " << int(r.bits);
    run(1);
    EXPECT_EQ(static_cast<int32_t>(get(423).u32()), 50000) << int(r.mode) << " " << int(r.bits);
    EXPECT_NE(static_cast<uint32_t>(get(427).u32()), 0u) << "still homed";
  }
  ASSERT_FALSE(homing(60000, 0, 0x08, 1073).error()) << "on the next pulse";
  for (const auto& r : refused) EXPECT_EQ(homing(7777, r.mode, r.bits, 1073).number(), 1002u);
  plant.load = 9900;
  run(3);
  plant.load = 13000;  // the pulse at 10000, 0.3 revolutions back
  run(3);
  EXPECT_EQ(static_cast<int32_t>(get(423).u32()), 63000) << "the waiting homing kept its position";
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

// The enable-type coupling blocks through a booted NC manager with the library bound
// (McFixture), the two POWERLINK drives run by the drive-control library, X1 at a
// constant speed: MC_KV_GearIn gears X2 1:1, an Update to 2:1 changes the ratio in gear,
// and Enable FALSE with option bit 2 lets the automat disengage X2 and end in its state
// 255 (X2 from 2049 to 512), and Enable TRUE again gears it anew; MC_KV_OffsetVelocity on
// the geared X2 makes the drive's shift function follow the velocity written each cycle
// (X2's travel beyond X1's at that velocity), InVelocity once the function reports its
// speed after the frame, and Enable FALSE brings the velocity down at the block's
// acceleration before the function is switched off.
#include "mc_gear_rig.hpp"
#include "orv10/mc/mc_gear_ext.h"
#include "mc_cycdata.h"
#include "mc_gear_list.h"
#include "orv10/mc/mc_parid.h"

namespace {

class McGearExtScenario : public mctest::GearRig {
 protected:
  void runMaster() { GearRig::runMaster(v); }
  template <class F>
  void cycles(int n, F blocks) {
    for (int i = 0; i < n; ++i) {
      MC_MoveVelocity(&v);
      blocks();
      step();
    }
  }
  // X2's and X1's travel over n cycles.
  template <class F>
  std::pair<int32_t, int32_t> travel(int n, F blocks) {
    const Sample a = sample();
    cycles(n, blocks);
    const Sample b = sample();
    return {b.x2 - a.x2, b.x1 - a.x1};
  }
  // X2 geared by `g` (X1 running), until InGear.
  void gearIn(MC_KV_GearIn_typ& g, uint8_t options, float acc, float dec) {
    g.Master = x1;
    g.Slave = x2;
    g.RatioNumerator = 1;
    g.RatioDenominator = 1;
    g.Acceleration = acc;
    g.Deceleration = dec;
    g.Options = options;
    g.Enable = 1;
    for (int i = 0; i < 5000 && !g.InGear && !g.Error; ++i) cycles(1, [&] { MC_KV_GearIn(&g); });
    ASSERT_TRUE(g.InGear) << g.ErrorID << " state " << int(g.state) << ": " << logText() << parIds(2);
  }
  // The REAL values written to an automat slot of X2 since the log was cleared.
  std::vector<float> slotValues(unsigned slot) {
    std::vector<float> out;
    for (const ZR_DRIVE_LOG& r : writes(2, McGearSlotParID(mc_obj_of(x2), slot))) {
      float f;
      std::memcpy(&f, r.data, 4);
      out.push_back(f);
    }
    return out;
  }
  // X2's travel per cycle over n cycles.
  template <class F>
  std::vector<int32_t> speeds(int n, F blocks) {
    std::vector<int32_t> out;
    Sample a = sample();
    for (int i = 0; i < n; ++i) {
      cycles(1, blocks);
      const Sample b = sample();
      out.push_back(b.x2 - a.x2);
      a = b;
    }
    return out;
  }
  // The network cycle in seconds, from X1's travel per cycle at its 2000 units/s.
  double cycleTime() {
    const auto t = travel(100, [] {});
    return t.second / 100.0 / 2000.0;
  }
  MC_MoveVelocity_typ v{};
};

TEST_F(McGearExtScenario, UpdateChangesTheRatioAndTheAutomatDisengagesOnSignal4) {
  runMaster();
  if (HasFatalFailure()) return;
  MC_KV_GearIn_typ g{};
  g.Master = x1;
  g.Slave = x2;
  g.RatioNumerator = 1;
  g.RatioDenominator = 1;
  g.Acceleration = 50.0f;
  g.Deceleration = 50.0f;
  g.Options = 4;  // Enable FALSE: the automat disengages
  g.Enable = 1;
  auto gear = [&] { MC_KV_GearIn(&g); };
  zr_drive_log_clear(1, 2);
  for (int i = 0; i < 5000 && !g.InGear && !g.Error; ++i) cycles(1, gear);
  ASSERT_TRUE(g.InGear) << g.ErrorID << " state " << int(g.state) << ": " << logText() << parIds(2);
  const auto acc = slotValues(MC_AS_MAX_ACC);
  ASSERT_EQ(acc.size(), 2u) << parIds(2);
  EXPECT_EQ(acc[0], 50000.0f) << "the catch-up: 50 x 1000";
  EXPECT_EQ(acc[1], 50000.0f) << "state 3's disengage: 50 x 1000";
  EXPECT_EQ(mc_obj_of(x2)->plcState, mcAXIS_SYNC_GEAR);
  cycles(20, gear);
  auto t = travel(100, gear);
  EXPECT_NEAR(t.first, t.second, 2) << "1:1";
  // the ratio 2:1 by an Update edge
  g.RatioNumerator = 2;
  g.Update = 1;
  bool left = false;
  for (int i = 0; i < 50 && !g.UpdateDone && !g.Error; ++i) {
    cycles(1, gear);
    left |= !g.InGear;
  }
  ASSERT_TRUE(g.UpdateDone) << g.ErrorID << " state " << int(g.state);
  EXPECT_TRUE(left) << "InGear left while the automat catches up";
  for (int i = 0; i < 5000 && !g.InGear && !g.Error; ++i) cycles(1, gear);
  ASSERT_TRUE(g.InGear) << g.ErrorID;
  cycles(200, gear);
  t = travel(100, gear);
  EXPECT_NEAR(t.first, 2 * t.second, 4) << "2:1 after the update";
  // Enable FALSE: signal 4, the automat's disengage with 50 x 1000 units/s^2 down to 0
  g.Update = 0;
  g.Enable = 0;
  zr_drive_log_clear(1, 2);
  int waited = 0;
  const int32_t x2_before = sample().x2;
  for (int i = 0; i < 5000 && g.Busy; ++i) {
    cycles(1, gear);
    ++waited;
  }
  // X2 at 4000 units/s brakes at 50000 units/s^2: v^2 / 2d = 160 units, and at most half
  // the jolt time's filter (0.02 s) and two cycles at v more
  const double dt = t.second / 100.0 / 2000.0;
  EXPECT_LE(sample().x2 - x2_before, 160.0 + 4000.0 * (0.01 + 2 * dt)) << "the disengage's deceleration";
  EXPECT_GE(sample().x2 - x2_before, 160.0 - 4000.0 * dt);
  EXPECT_FALSE(g.Busy || g.Error) << g.ErrorID << " state " << int(g.state);
  const auto signal = writes(2, mc_obj_of(x2)->pParIdTab[61]);
  ASSERT_EQ(signal.size(), 1u) << parIds(2);
  EXPECT_EQ(signal[0].data[0], 4u);
  EXPECT_GT(waited, 10) << "the block waited for the automat's end";
  EXPECT_EQ(read32(2, mc_obj_of(x2)->pParIdTab[79]) & 0xFF, 255) << "the automat in its end state";
  EXPECT_EQ(mc_obj_of(x2)->plcState, mcAXIS_STANDSTILL) << "2049 became 512";
  t = travel(20, gear);
  EXPECT_EQ(t.first, 0) << "X2 stands";
  // Enable again: the automat configured by the block before starts anew
  g.Enable = 1;
  for (int i = 0; i < 5000 && !g.InGear && !g.Error; ++i) cycles(1, gear);
  ASSERT_TRUE(g.InGear) << g.ErrorID << " state " << int(g.state) << ": " << logText() << parIds(2);
  cycles(200, gear);
  t = travel(100, gear);
  EXPECT_NEAR(t.first, 2 * t.second, 4) << "2:1 again";
}

TEST_F(McGearExtScenario, OffsetVelocityShiftsTheGearedSlaveAtTheVelocityWritten) {
  runMaster();
  if (HasFatalFailure()) return;
  MC_GearIn_typ g{};
  g.Master = x1;
  g.Slave = x2;
  g.RatioNumerator = 1;
  g.RatioDenominator = 1;
  g.Acceleration = 50.0f;
  g.Execute = 1;
  for (int i = 0; i < 5000 && !g.InGear && !g.Error; ++i) cycles(1, [&] { MC_GearIn(&g); });
  ASSERT_TRUE(g.InGear) << g.ErrorID << ": " << logText();
  MC_KV_OffsetVelocity_typ o{};
  o.Slave = x2;
  o.Velocity = 0.5f;  // 500 drive units/s beyond X1
  o.Acceleration = 10.0f;
  o.Enable = 1;
  auto blocks = [&] {
    MC_GearIn(&g);
    MC_KV_OffsetVelocity(&o);
  };
  for (int i = 0; i < 5000 && !o.InVelocity && !o.Error; ++i) cycles(1, blocks);
  ASSERT_TRUE(o.InVelocity) << o.ErrorID << " state " << int(o.state) << ": " << logText() << parIds(2);
  EXPECT_TRUE(o.Valid);
  const uint16_t m = o.functionSlot;
  EXPECT_EQ(read32(2, static_cast<uint16_t>(0x8C00 + m)) & 0xFFFF, 4) << "the continuous mode";
  cycles(10, blocks);
  auto t = travel(100, blocks);
  const int32_t per_cycle_x1 = t.second / 100;
  // X2's travel beyond X1's: 500 units/s over the 100 cycles' time, X1's 2000 units/s
  EXPECT_NEAR(t.first - t.second, t.second / 4, 4) << "per cycle X1 " << per_cycle_x1;
  const float shift0 = o.ActualShift;
  // a new velocity, written in the next cycle: InVelocity off until the drive has it
  o.Velocity = 1.0f;
  blocks();
  EXPECT_FALSE(o.InVelocity);
  for (int i = 0; i < 200 && !o.InVelocity; ++i) cycles(1, blocks);
  ASSERT_TRUE(o.InVelocity);
  cycles(10, blocks);
  t = travel(100, blocks);
  EXPECT_NEAR(t.first - t.second, t.second / 2, 4) << "1000 units/s beyond X1";
  EXPECT_GT(o.ActualShift, shift0);
  // Enable FALSE at 1.0 units/s: the velocity is brought to 0 at Acceleration (10 x 1000
  // units/s^2) before the function's mode 0, which would stop it in one step: X2's speed
  // changes per cycle by at most that times the cycle (a unit more for the rounding of
  // the set positions), no ErrorStop, and the block ends in state 0 without an error
  const double dt = t.second / 100.0 / 2000.0;  // X1's 2000 units/s
  const double max_step = 10.0 * 1000.0 * dt * dt + 1.0;
  o.Enable = 0;
  const auto sp = speeds(300, blocks);
  int32_t worst = 0;
  for (size_t i = 1; i < sp.size(); ++i) worst = std::max(worst, std::abs(sp[i] - sp[i - 1]));
  EXPECT_LE(worst, max_step) << "X2's speed change per cycle";
  EXPECT_LT(sp.front(), per_cycle_x1 * 3 / 2 + 2) << "the offset velocity at the start";
  EXPECT_NEAR(sp.back(), per_cycle_x1, 1) << "the offset velocity ended";
  EXPECT_NE(mc_obj_of(x2)->plcState, mcAXIS_ERRORSTOP) << errorOf(x2);
  EXPECT_FALSE(o.Busy || o.Error) << o.ErrorID;
  EXPECT_EQ(o.state, 0u);
  for (int i = 0; i < 100; ++i) cycles(1, blocks);
  t = travel(100, blocks);
  EXPECT_NEAR(t.first, t.second, 2) << "the shift stopped: 1:1 again; gear " << int(g.state) << " " << g.ErrorID
                                     << " X2 " << mc_obj_of(x2)->plcState << " " << errorOf(x2) << ": " << logText();
}

// A check error while X2 is coupled (the Master input changed, 29208): kept until the
// coupling has ended, by the halt with the block's deceleration or by the automat's
// signal 4, X2 at rest and 512, then 29208 in 255; also when it comes while an Update
// list travels (the call after the edge). After Enable FALSE X2 stands while X1 moves.
struct CheckCase {
  const char* name;
  uint8_t options;
  bool update;  // the error comes in the call after an Update edge
};
class McGearExtCheck : public McGearExtScenario, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(McGearExtCheck, ACheckErrorWhileCoupledEndsTheCouplingFirst) {
  const CheckCase& k = GetParam();
  runMaster();
  if (HasFatalFailure()) return;
  MC_KV_GearIn_typ g{};
  gearIn(g, k.options, 50.0f, 50.0f);
  if (HasFatalFailure()) return;
  auto gear = [&] { MC_KV_GearIn(&g); };
  cycles(20, gear);
  zr_drive_log_clear(1, 2);
  if (k.update) {
    g.RatioNumerator = 2;
    g.Update = 1;
    cycles(1, gear);
    ASSERT_EQ(g.state, 12u) << "the update list travels";
  }
  g.Master = x2;  // another axis than the accepted master
  bool shown_early = false, standstill_while_geared = false;
  int n = 0;
  for (; n < 5000 && !g.Error; ++n) {
    cycles(1, gear);
    shown_early |= g.Error && mc_u16(x2, NC_AX_DRIVE_CMD) != 0;
    standstill_while_geared |= mc_obj_of(x2)->plcState == mcAXIS_STANDSTILL && mc_u16(x2, NC_AX_DRIVE_CMD) != 0;
  }
  ASSERT_TRUE(g.Error) << "state " << int(g.state);
  EXPECT_EQ(g.ErrorID, mcERR_AXIS_CHANGED);
  EXPECT_EQ(g.state, 255u);
  EXPECT_GT(n, 1) << "not in the call that found it";
  EXPECT_FALSE(shown_early) << "the error shows once the drive has ended the movement";
  EXPECT_FALSE(standstill_while_geared);
  EXPECT_EQ(mc_obj_of(x2)->plcState, mcAXIS_STANDSTILL) << "2049 became 512";
  EXPECT_EQ(mc_u16(x2, NC_AX_DRIVE_CMD), 0u);
  if (k.options & 4u) {
    const auto signal = writes(2, mc_obj_of(x2)->pParIdTab[61]);
    ASSERT_FALSE(signal.empty());
    EXPECT_EQ(signal.back().data[0], 4u) << "the automat's disengage";
  } else {
    ASSERT_EQ(slotValues(MC_AS_HALT).size(), 1u) << "one halt" << parIds(2);
    EXPECT_EQ(slotValues(MC_AS_HALT)[0], 50000.0f) << "50 x 1000";
  }
  g.Enable = 0;
  cycles(5, gear);
  EXPECT_FALSE(g.Error || g.Busy);
  const auto t = travel(200, gear);
  EXPECT_EQ(t.first, 0) << "X2 stands";
  EXPECT_GT(t.second, 3000) << "while X1 moves";
}

INSTANTIATE_TEST_SUITE_P(Table, McGearExtCheck,
                         ::testing::Values(CheckCase{"halt_in_gear", 0, false}, CheckCase{"signal4_in_gear", 4, false},
                                           CheckCase{"halt_update_list", 0, true},
                                           CheckCase{"signal4_update_list", 4, true}),
                         [](const ::testing::TestParamInfo<CheckCase>& i) { return std::string(i.param.name); });

// The deceleration of the disengage and of the halt, limited in user units and then
// scaled (factor 1000, the axes' limit 500000 drive units/s^2 = 500 units/s^2): 50 gives
// 50000, 700 and 0 the limit 500000, in state 3's slot 84 of the coupling list and in the
// halt of Enable FALSE (slot 25); the catch-up's slot 84 carries Acceleration 100 x 1000.
// X2 brakes from X1's 2000 units/s at that rate: it stands after v / d and the jolt
// time's filter, having travelled v^2 / 2d and at most v times the filter's half more.
struct DecelCase {
  const char* name;
  float input, drive;
};
class McGearExtDecel : public McGearExtScenario, public ::testing::WithParamInterface<DecelCase> {};

TEST_P(McGearExtDecel, TheHaltBrakesWithTheDecelerationGiven) {
  const DecelCase& k = GetParam();
  runMaster();
  if (HasFatalFailure()) return;
  ASSERT_EQ(mc_f32(x2, NC_AX_LIMITS + 12u), 500000.0f) << "the axes' deceleration limit";
  ASSERT_EQ(mc_obj_of(x2)->decelLimitMode, 255u);
  zr_drive_log_clear(1, 2);
  MC_KV_GearIn_typ g{};
  gearIn(g, 0, 100.0f, k.input);
  if (HasFatalFailure()) return;
  const auto acc = slotValues(MC_AS_MAX_ACC);
  ASSERT_EQ(acc.size(), 2u) << "states 1 and 3" << parIds(2);
  EXPECT_EQ(acc[0], 100000.0f) << "the catch-up";
  EXPECT_FLOAT_EQ(acc[1], k.drive) << "the disengage of state 3";
  auto gear = [&] { MC_KV_GearIn(&g); };
  cycles(50, gear);
  const double dt = cycleTime();
  zr_drive_log_clear(1, 2);
  g.Enable = 0;
  const auto sp = speeds(400, gear);
  EXPECT_FALSE(g.Busy || g.Error) << g.ErrorID;
  const auto halt = slotValues(MC_AS_HALT);
  ASSERT_EQ(halt.size(), 1u) << parIds(2);
  EXPECT_FLOAT_EQ(halt[0], k.drive);
  const double v = 2000.0, d = k.drive, filter = 0.02;
  double travelled = 0;
  int moving = 0;
  for (size_t i = 0; i < sp.size(); ++i) {
    travelled += sp[i];
    if (sp[i] != 0) moving = static_cast<int>(i) + 1;
  }
  EXPECT_GE(travelled, v * v / (2 * d) - v * dt) << "not sharper than commanded";
  EXPECT_LE(travelled, v * v / (2 * d) + v * (filter / 2 + 2 * dt)) << "not gentler than commanded";
  EXPECT_LE(moving * dt, v / d + filter + 3 * dt) << "stands after v / d and the filter";
}

INSTANTIATE_TEST_SUITE_P(Table, McGearExtDecel,
                         ::testing::Values(DecelCase{"dec_50", 50.0f, 50000.0f},
                                           DecelCase{"dec_700", 700.0f, 500000.0f},
                                           DecelCase{"dec_0", 0.0f, 500000.0f}),
                         [](const ::testing::TestParamInfo<DecelCase>& i) { return std::string(i.param.name); });

// InGear follows the automat's gear state 2: signal 1, written to X2 by MC_KV_WriteParID
// as another block would, sends the automat back to its catch-up (event 91); in each
// call whose frame shows the automat outside state 2 InGear is FALSE, and TRUE again
// once it reports state 2.
TEST_F(McGearExtScenario, InGearFollowsTheAutomatsGearState) {
  runMaster();
  if (HasFatalFailure()) return;
  MC_KV_GearIn_typ g{};
  gearIn(g, 0, 50.0f, 50.0f);
  if (HasFatalFailure()) return;
  auto gear = [&] { MC_KV_GearIn(&g); };
  cycles(20, gear);
  ASSERT_TRUE(g.InGear);
  MC_KV_WriteParID_typ w{};
  w.Axis = x2;
  w.ParID = mc_obj_of(x2)->pParIdTab[61];
  w.DataType = 0xFFFF;  // any type
  uint8_t one = 1;
  w.DataAddress = &one;
  w.Execute = 1;
  int outside = 0, in_gear_outside = 0, in_gear_after = 0;
  for (int i = 0; i < 200; ++i) {
    MC_MoveVelocity(&v);
    MC_KV_WriteParID(&w);
    // the automat's state in the frame the block reads in this call
    const unsigned st = mc_cyc_image_u16(mc_obj_of(x2)->pMcMod, g.stateImgPos) % 256u;
    MC_KV_GearIn(&g);
    step();
    if (st != 2u) {
      ++outside;
      if (g.InGear) ++in_gear_outside;
    } else if (outside > 0 && g.InGear) {
      ++in_gear_after;
    }
    if (w.Done || w.Error) w.Execute = 0;
  }
  EXPECT_FALSE(w.Error) << w.ErrorID;
  EXPECT_GT(outside, 0) << "the automat left its state 2";
  EXPECT_EQ(in_gear_outside, 0) << "InGear FALSE while it is outside";
  EXPECT_GT(in_gear_after, 0) << "back in gear";
}

}  // namespace

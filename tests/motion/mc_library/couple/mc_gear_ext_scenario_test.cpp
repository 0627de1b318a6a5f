// The enable-type coupling blocks through a booted NC manager with the library bound
// (McFixture), the two POWERLINK drives run by the drive-control library, X1 at a
// constant speed: MC_KV_GearIn gears X2 1:1, an Update to 2:1 changes the ratio in gear,
// and Enable FALSE with option bit 2 lets the automat disengage X2 and end in its state
// 255 (X2 from 2049 to 512), and Enable TRUE again gears it anew; MC_KV_OffsetVelocity on
// the geared X2 makes the drive's shift function follow the velocity written each cycle
// (X2's travel beyond X1's at that velocity), InVelocity once the function reports its
// speed after the frame.
#include "mc_gear_rig.hpp"
#include "orv10/mc/mc_gear_ext.h"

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
  for (int i = 0; i < 5000 && !g.InGear && !g.Error; ++i) cycles(1, gear);
  ASSERT_TRUE(g.InGear) << g.ErrorID << " state " << int(g.state) << ": " << logText() << parIds(2);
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
  for (int i = 0; i < 5000 && g.Busy; ++i) {
    cycles(1, gear);
    ++waited;
  }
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
  o.Acceleration = 50.0f;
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
  // velocity 0 first (the drive's function switched off stops at once), then Enable FALSE
  o.Velocity = 0.0f;
  cycles(200, blocks);
  t = travel(100, blocks);
  EXPECT_NEAR(t.first, t.second, 2) << "no offset velocity: 1:1";
  o.Enable = 0;
  for (int i = 0; i < 200 && o.Busy; ++i) cycles(1, blocks);
  EXPECT_FALSE(o.Busy || o.Error) << o.ErrorID;
  for (int i = 0; i < 100; ++i) cycles(1, blocks);
  t = travel(100, blocks);
  EXPECT_NEAR(t.first, t.second, 2) << "the shift stopped: 1:1 again; gear " << int(g.state) << " " << g.ErrorID
                                     << " X2 " << mc_obj_of(x2)->plcState << " " << errorOf(x2) << ": " << logText();
}

}  // namespace

// The offset zone through a booted NC manager with the library bound (McFixture), the
// two POWERLINK drives run by the drive-control library: X2 geared 1:1 to X1 (MC_GearIn),
// X1 at a constant speed, MC_KV_OffsetZone shifts X2 by one unit within a zone of X1's
// interval: X2's travel differs from X1's only in the cycles in which X1 is inside the
// zone, and the shift is whole once X1 has passed through it.
#include "mc_gear_rig.hpp"

namespace {

class McOffsetZoneScenario : public mctest::GearRig {};

TEST_F(McOffsetZoneScenario, X2ShiftsOnlyWhileX1IsInsideTheZone) {
  MC_GearIn_typ g{};
  gearX2(g);
  if (HasFatalFailure()) return;
  MC_KV_OffsetZone_typ z{};
  z.Slave = x2;
  z.OffsetShift = 1.0f;    // 1000 drive units
  z.Velocity = 4.0f;       // fast enough to end within the zone
  z.Acceleration = 400.0f;
  z.MasterInterval = 10.0f;  // X1's interval: 10000
  z.ZoneStart = 4.0f;        // the zone [4000, 8000) of each interval
  z.ZoneEnd = 8.0f;
  z.MasterMode = 256;        // the coupling master X1
  z.Enable = 1;
  for (int i = 0; i < 3000 && !z.Valid && !z.Error; ++i) {
    MC_KV_OffsetZone(&z);
    MC_GearIn(&g);
    step();
  }
  ASSERT_TRUE(z.Valid) << z.ErrorID << " state " << int(z.state) << ": " << logText() << parIds(2);
  EXPECT_EQ(read32(2, 0x8C00 + z.functionSlot + 8 * 16), 10000) << "the interval";
  MC_MoveVelocity_typ v{};
  v.Axis = x1;
  v.Velocity = 2.0f;
  v.Acceleration = v.Deceleration = 40.0f;
  v.Execute = 1;
  auto cyc = [&] {
    MC_MoveVelocity(&v);
    MC_GearIn(&g);
    MC_KV_OffsetZone(&z);
    step();
  };
  // X1 at its speed and outside the zone: start the shift there
  for (int i = 0; i < 5000; ++i) {
    cyc();
    const int32_t p = ((sample().x1 % 10000) + 10000) % 10000;
    if (i > 100 && p > 8500 && p < 9500) break;
  }
  z.StartShift = 1;
  std::vector<Sample> trace{sample()};
  for (int i = 0; i < 3000 && !z.ShiftDone && !z.Error; ++i) {
    cyc();
    trace.push_back(sample());
  }
  ASSERT_TRUE(z.ShiftDone) << z.ErrorID << " state " << int(z.state) << ": " << logText();
  EXPECT_TRUE(z.ShiftStarted);
  EXPECT_NEAR(z.ActualShift, 1.0f, 1e-3f);
  // per cycle: X2's travel beyond X1's only with X1 (one network cycle earlier) in the zone
  int32_t shifted = 0, outside = 0;
  for (size_t k = 2; k < trace.size(); ++k) {
    const int32_t extra = (trace[k].x2 - trace[k - 1].x2) - (trace[k - 1].x1 - trace[k - 2].x1);
    const int32_t p = ((trace[k - 1].x1 % 10000) + 10000) % 10000;
    const bool near_zone = p >= 3900 && p < 8100;  // a cycle of X1's travel on either side
    if (!near_zone) outside += std::abs(extra);
    shifted += extra;
  }
  EXPECT_LE(outside, 4) << "no shift outside the zone (within rounding)";
  EXPECT_NEAR(shifted, 1000, 4) << "the whole shift inside the zone";
}

}  // namespace

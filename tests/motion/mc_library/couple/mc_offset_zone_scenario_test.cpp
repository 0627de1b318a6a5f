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

// The offset-shift lock's ticket is one byte: after 255 offset runs on X2 the 256th
// holder runs on ticket 0, the byte a new instance starts with. A block refused the lock
// (29277) and kept enabled for many calls releases nothing: the holder runs on and a
// third block is refused too.
TEST_F(McOffsetZoneScenario, ARefusedBlockLeavesTheHoldersLockAfterTheTicketWrapped) {
  MC_GearIn_typ g{};
  gearX2(g);
  if (HasFatalFailure()) return;
  auto zone = [&] {
    MC_KV_OffsetZone_typ z{};
    z.Slave = x2;
    z.OffsetShift = 1.0f;
    z.Velocity = 4.0f;
    z.Acceleration = 400.0f;
    z.MasterInterval = 10.0f;
    z.ZoneStart = 4.0f;
    z.ZoneEnd = 8.0f;
    z.MasterMode = 256;
    z.Enable = 1;
    return z;
  };
  auto cyc = [&](MC_KV_OffsetZone_typ& z) {
    MC_KV_OffsetZone(&z);
    MC_GearIn(&g);
    step();
  };
  const McShiftKind& k = mc_shift_fields(mc_obj_of(x2))->offset;
  for (int run = 0; run < 255; ++run) {
    MC_KV_OffsetZone_typ z = zone();
    for (int i = 0; i < 500 && !z.Valid && !z.Error; ++i) cyc(z);
    ASSERT_TRUE(z.Valid) << "run " << run << ": " << z.ErrorID;
    z.Enable = 0;
    for (int i = 0; i < 500 && (z.Busy || z.Valid); ++i) cyc(z);
    ASSERT_FALSE(z.Busy || z.Error) << "run " << run;
    ASSERT_EQ(k.lock.lock, 0u) << "run " << run;
  }
  MC_KV_OffsetZone_typ holder = zone();
  for (int i = 0; i < 500 && !holder.Valid && !holder.Error; ++i) cyc(holder);
  ASSERT_TRUE(holder.Valid) << holder.ErrorID;
  ASSERT_EQ(holder.shiftTicket, 0u) << "the 256th lock period runs on ticket 0";
  MC_KV_OffsetZone_typ refused = zone();
  auto both = [&] {
    MC_KV_OffsetZone(&holder);
    MC_KV_OffsetZone(&refused);
    MC_GearIn(&g);
    step();
  };
  for (int i = 0; i < 100; ++i) both();
  EXPECT_TRUE(refused.Error);
  EXPECT_EQ(refused.ErrorID, mcERR_OFFSET_SHIFT_BUSY);
  EXPECT_EQ(k.lock.lock, 1u) << "the holder's lock stays";
  EXPECT_TRUE(holder.Valid && !holder.Error) << holder.ErrorID;
  MC_KV_OffsetZone_typ third = zone();
  for (int i = 0; i < 5; ++i) {
    MC_KV_OffsetZone(&third);
    both();
  }
  EXPECT_TRUE(third.Error);
  EXPECT_EQ(third.ErrorID, mcERR_OFFSET_SHIFT_BUSY) << "a third block is refused too";
  EXPECT_TRUE(holder.Valid && !holder.Error) << holder.ErrorID;
}

}  // namespace

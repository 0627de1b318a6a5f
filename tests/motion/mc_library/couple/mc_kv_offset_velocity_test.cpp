// MC_KV_OffsetVelocity on a drive channel wired by hand: the slave is the channel's real
// axis, coupled (2049); the NC manager's outcome of each list, the frame counters and the
// drive's shift function (its status and output in the cyclic image) are given by the
// test. The speed source and the selector network in the creation list, the velocity in
// the write slot and InVelocity after a change, a new acceleration, Enable falling, the
// end and the new start of the coupling, and the offset-shift lock.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "../core/mc_case_name.hpp"
#include "mc_list_server.hpp"
#include "mc_coupling.h"
#include "mc_locks.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_gear_ext.h"
#include "../core/list_lock_round.hpp"

namespace {

class McOffsetVel : public ::testing::Test {
 protected:
  void SetUp() override {
    MC_OBJ* s = rig.obj(0);
    s->plcState = 2049;
    s->factor = 100;
    s->invFactor = 0.01f;
    rig.axes[0].putf(NC_AX_LIMITS, 50000.0f);
    v.Slave = rig.ax(0);
    v.Velocity = 2.0f;
    v.Acceleration = 10.0f;
    v.Enable = 1;
  }
  void serve(int frames = 1) { server.serve(true, frames); }
  template <class F>
  void run(F done, int max = 40) {
    for (int i = 0; i < max && !done(); ++i) {
      MC_KV_OffsetVelocity(&v);
      serve();
    }
  }
  void drive(uint8_t status, int32_t value = 0) {
    uint8_t* img = rig.mcmod(0)->cyc.image;
    img[v.statusImgPos] = status;
    std::memcpy(img + v.valueImgPos, &value, 4);
  }
  void start() {
    run([&] { return v.state == 20 || v.Error; });
    ASSERT_EQ(v.state, 20u) << v.ErrorID;
    drive(3, 150);
    run([&] { return v.InVelocity || v.Error; });
    ASSERT_TRUE(v.Valid && v.InVelocity) << v.ErrorID << " state " << int(v.state);
  }
  float written() {
    float f;
    std::memcpy(&f, rig.mcmod(0)->cyc.write[v.writeSlot].own, 4);
    return f;
  }
  uint16_t fn(unsigned k) const { return static_cast<uint16_t>(0x8C00u + v.functionSlot + 8u * k); }
  static bool has(const mctest::RecordedList& l, uint16_t p, uint32_t v) { return mctest::ListServer::has(l, p, v); }
  static bool hasPar(const mctest::RecordedList& l, uint16_t p) { return mctest::ListServer::hasPar(l, p); }
  static uint32_t bits(float f) { return mctest::ListServer::bits(f); }
  mctest::ChannelRig rig;
  mctest::ListServer server{rig};
  std::vector<mctest::RecordedList>& lists = server.lists;
  MC_KV_OffsetVelocity_typ v{};
};

TEST_F(McOffsetVel, WritesTheVelocityEachCycleAndFollowsItInMode4) {
  start();
  const auto& create = lists.at(0);
  const uint16_t var = static_cast<uint16_t>(0x8820u + v.varSlot);
  EXPECT_TRUE(has(create, 777, var)) << "the variables instance";
  EXPECT_TRUE(has(create, fn(13), var)) << "the speed input";
  EXPECT_TRUE(has(create, fn(9), bits(1000.0f))) << "acceleration 10 x 100";
  EXPECT_TRUE(has(create, fn(8), bits(50000.0f))) << "the axis's speed limit";
  EXPECT_TRUE(has(create, fn(0), 4)) << "coupled: started in the continuous mode";
  EXPECT_TRUE(has(create, mc_parid_real[45], fn(2))) << "on the additive slave input";
  EXPECT_EQ(written(), 200.0f) << "2 x 100 in the write slot";
  EXPECT_NEAR(v.ActualShift, 1.5f, 1e-6f) << "150 drive units";
  EXPECT_TRUE(v.Busy);
}

TEST_F(McOffsetVel, AVelocityParIDWithoutSignalsNeedsNoVariableNorWrite) {
  v.VelocityParID = 1234;
  run([&] { return v.state == 20 || v.Error; });
  ASSERT_EQ(v.state, 20u) << v.ErrorID;
  const auto& create = lists.at(0);
  EXPECT_TRUE(has(create, fn(13), 1234));
  for (const mctest::ListEntry& e : create) EXPECT_FALSE(e.par == 777 && (e.value & 0xFF00u) == 0x8800u) << std::hex << e.value;
  EXPECT_EQ(v.writeSlot, 0xFFFFu) << "no cyclic write";
  EXPECT_EQ(lists.size(), 2u) << "the creation and the status read only";
}

TEST_F(McOffsetVel, OnlyTheSecondSignalLeavesTheFirstComparatorOnZero) {
  v.SignalParID2 = 400;
  run([&] { return v.state == 20 || v.Error; });
  ASSERT_EQ(v.state, 20u) << v.ErrorID;
  const auto& create = lists.at(0);
  EXPECT_TRUE(has(create, static_cast<uint16_t>(0x9200u + v.cmpSlot), 292));
  EXPECT_TRUE(has(create, static_cast<uint16_t>(0x9201u + v.cmpSlot), 400));
  EXPECT_TRUE(has(create, fn(13), 0xA420u + v.muxSlot)) << "the multiplexer's output";
  EXPECT_TRUE(has(create, static_cast<uint16_t>(0xA440u + v.muxSlot), 0x8820u + v.varSlot));
}

TEST_F(McOffsetVel, AChangedVelocityClearsInVelocityUntilAFrameCarriedIt) {
  start();
  v.Velocity = 3.0f;
  MC_KV_OffsetVelocity(&v);
  EXPECT_FALSE(v.InVelocity);
  EXPECT_EQ(written(), 300.0f);
  // no frame back yet: still waiting
  MC_KV_OffsetVelocity(&v);
  EXPECT_FALSE(v.InVelocity);
  serve(4);  // the frame with the new value and a rotation of the read areas
  MC_KV_OffsetVelocity(&v);
  EXPECT_TRUE(v.InVelocity);
  drive(1, 150);  // the function still accelerates
  MC_KV_OffsetVelocity(&v);
  EXPECT_FALSE(v.InVelocity);
}

TEST_F(McOffsetVel, ANewAccelerationSendsOneList) {
  start();
  const size_t before = lists.size();
  v.Acceleration = 20.0f;
  run([&] { return lists.size() > before && v.state == 20; }, 10);
  ASSERT_EQ(lists.size(), before + 1);
  EXPECT_TRUE(has(lists.back(), fn(9), bits(2000.0f)));
  EXPECT_FALSE(hasPar(lists.back(), fn(0))) << "already started";
  run([&] { return false; }, 5);
  EXPECT_EQ(lists.size(), before + 1) << "once";
}

TEST_F(McOffsetVel, EnableFalseStopsTheFunctionAndReleasesTheLock) {
  start();
  v.Enable = 0;
  const size_t before = lists.size();
  run([&] { return v.state == 0; }, 10);
  // the function moves (status 3): its velocity is brought to 0 first, mode 0 waits
  EXPECT_EQ(written(), 0.0f) << "velocity 0 into the write slot";
  for (size_t i = before; i < lists.size(); ++i) EXPECT_FALSE(hasPar(lists[i], fn(0))) << "no mode 0 yet";
  EXPECT_TRUE(v.Busy && v.Valid) << "the offset reached is kept";
  EXPECT_FALSE(v.InVelocity);
  drive(1, 150);  // the drive's ramp has ended
  run([&] { return v.state == 0; }, 10);
  EXPECT_TRUE(has(lists.back(), fn(0), 0)) << "mode 0";
  EXPECT_EQ(written(), 0.0f);
  EXPECT_FALSE(v.Valid || v.Busy || v.InVelocity || v.Error);
  uint8_t t = 0, held = 0;
  EXPECT_TRUE(lockShiftFB(rig.ax(0), &t, &held, mcFB_KV_OFFSET)) << "the offset-shift lock is free";
}

// With a VelocityParID the speed comes from the drive: Enable FALSE takes the speed input
// off (ParID 0, the function's own speed parameter) and sets that parameter to 0.0, a
// ramp at the function's acceleration; mode 0 follows once the function reports status 1.
TEST_F(McOffsetVel, AVelocityParIDIsRampedToZeroBeforeModeZero) {
  v.VelocityParID = 1234;
  start();
  if (HasFatalFailure()) return;
  const size_t before = lists.size();
  v.Enable = 0;
  run([&] { return v.state == 0; }, 10);
  ASSERT_GT(lists.size(), before);
  EXPECT_TRUE(has(lists[before], fn(13), 0)) << "the speed input taken off";
  EXPECT_TRUE(has(lists[before], fn(12), bits(0.0f))) << "speed 0.0";
  for (size_t i = before; i < lists.size(); ++i) EXPECT_FALSE(hasPar(lists[i], fn(0))) << "no mode 0 yet";
  EXPECT_TRUE(v.Busy);
  drive(1, 150);
  run([&] { return v.state == 0; }, 10);
  ASSERT_EQ(v.state, 0u);
  EXPECT_TRUE(has(lists.back(), fn(0), 0)) << "mode 0";
  EXPECT_FALSE(v.Error || v.Busy) << v.ErrorID;
}

TEST_F(McOffsetVel, TheEndOfTheCouplingStopsItAndANewCouplingStartsItAgain) {
  start();
  rig.obj(0)->plcState = mcAXIS_STANDSTILL;
  const size_t before = lists.size();
  run([&] { return v.state == 50; }, 10);
  ASSERT_EQ(v.state, 50u);
  EXPECT_TRUE(has(lists.at(before), fn(0), 0));
  EXPECT_FALSE(v.Valid);
  run([&] { return false; }, 3);
  EXPECT_EQ(v.state, 50u) << "waits for the function to stop";
  drive(0);
  run([&] { return v.state == 20; }, 3);
  rig.obj(0)->plcState = 2049;
  run([&] { return v.Valid; }, 10);
  ASSERT_TRUE(v.Valid);
  EXPECT_TRUE(has(lists.back(), fn(0), 4)) << "mode 4 again";
}

TEST_F(McOffsetVel, AHeldOffsetShiftLockEndsIn29277) {
  uint8_t t = 0, held = 0;
  ASSERT_TRUE(lockShiftFB(rig.ax(0), &t, &held, mcFB_KV_OFFSET));
  McShiftKind& k = mc_shift_fields(rig.obj(0))->offset;
  k.mode = 3;  // the holder's ShiftMode
  MC_KV_OffsetVelocity(&v);
  EXPECT_TRUE(v.Error);
  EXPECT_EQ(v.ErrorID, 29277u);
  MC_KV_OffsetVelocity(&v);
  EXPECT_EQ(k.mode, 3u) << "the refused block leaves the holder's shift mode";
  v.Enable = 0;
  MC_KV_OffsetVelocity(&v);
  EXPECT_EQ(k.mode, 3u);
  EXPECT_EQ(k.lock.lock, 1u) << "and its lock";
  EXPECT_TRUE(rig.calls.empty());
}

TEST_F(McOffsetVel, AChangedVelocityParIDStopsTheFunctionFirst) {
  start();
  v.VelocityParID = 99;
  run([&] { return v.Error; }, 10);
  EXPECT_FALSE(v.Error) << "kept while the velocity is brought to 0";
  EXPECT_TRUE(v.Busy);
  EXPECT_EQ(written(), 0.0f);
  drive(1, 150);
  run([&] { return v.Error; }, 10);
  EXPECT_EQ(v.ErrorID, 29275u);
  EXPECT_TRUE(has(lists.back(), fn(0), 0)) << "switched off before the error";
}

// A check error while a list travels (state 150, here the list of a new acceleration):
// the list's outcome is read first and its lock given back, then the velocity is brought
// to 0 and the function switched off, and only then the error shows; nothing is left
// held and the block does not stall.
TEST_F(McOffsetVel, ACheckErrorWhileAListTravelsStopsAfterItsOutcome) {
  start();
  v.Acceleration = 20.0f;
  MC_KV_OffsetVelocity(&v);
  ASSERT_EQ(v.state, 150u) << "the acceleration list travels";
  const size_t before = lists.size();
  v.VelocityParID = 99;
  MC_KV_OffsetVelocity(&v);
  EXPECT_FALSE(v.Error) << "kept while the list travels";
  EXPECT_EQ(v.state, 150u);
  run([&] { return v.Error; }, 10);
  EXPECT_FALSE(v.Error) << "kept while the velocity is brought to 0";
  EXPECT_EQ(written(), 0.0f);
  drive(1, 150);
  run([&] { return v.Error; }, 20);
  EXPECT_EQ(v.ErrorID, 29275u);
  ASSERT_GT(lists.size(), before + 1);
  EXPECT_TRUE(hasPar(lists[before], fn(9))) << "the acceleration list's outcome read first";
  EXPECT_TRUE(has(lists.back(), fn(0), 0)) << "switched off before the error";
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u) << "the list lock given back";
  v.Enable = 0;
  MC_KV_OffsetVelocity(&v);
  uint8_t t = 0, held = 0;
  EXPECT_TRUE(lockShiftFB(rig.ax(0), &t, &held, mcFB_KV_OFFSET)) << "the offset-shift lock is free";
}

// In the error state after the function was switched off (the list given back) and
// Enable still TRUE: once the slave's 8-bit list ticket has gone round to the block's,
// another holder's list lock carries it, and the waiting block frees nothing of it.
TEST_F(McOffsetVel, AnErrorStateFreesNoListLockThatItNoLongerHolds) {
  start();
  v.VelocityParID = 99;
  run([&] { return v.Error; }, 10);
  drive(1, 150);
  run([&] { return v.Error; }, 10);
  ASSERT_EQ(v.ErrorID, 29275u);
  ASSERT_EQ(rig.obj(0)->parListLock.lock, 0u) << "given back with the outcome";
  uint8_t other = 0;
  holdTheListLockAtTicket(rig.ax(0), v.listTicket, &other);
  if (HasFatalFailure()) return;
  ASSERT_EQ(other, v.listTicket) << "the 8-bit ticket has gone round";
  for (int i = 0; i < 5; ++i) MC_KV_OffsetVelocity(&v);
  EXPECT_TRUE(v.Error);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 1u) << "the holder keeps its list lock";
  EXPECT_EQ(unlockMcObjParArray(rig.ax(0), other), 1);
}

}  // namespace

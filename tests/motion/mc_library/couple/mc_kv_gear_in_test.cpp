// MC_KV_GearIn on a drive channel wired by hand: the slave is the channel's real axis, the
// master its virtual axis (one drive: no position transfer), the NC manager's outcome of
// each list and the automat's actual state (slot 79 in the cyclic image) given by the
// test. The inputs refused, the Update edge with and without changed factors, Enable
// falling before the list and while coupled (halt or the automat's signal 4), and an
// unfinished axis initialisation.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "../core/mc_case_name.hpp"
#include "mc_list_server.hpp"
#include "mc_coupling.h"
#include "mc_gear_list.h"
#include "mc_locks.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_gear_ext.h"
#include "../core/list_lock_round.hpp"

namespace {

// Tests share one pass: the block is called on g, then the list server answers, so a list handed
// over in a call has its outcome before the next call. Inputs are changed on g before couple()
// when they are to shape the coupling list, and after it to act on a running gear.
class McGearExt : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.axes[0].put8(NC_AX_CONTROLLER_ON, 1);
    rig.axes[0].put8(NC_AX_HOMING_OK, 1);
    rig.axes[0].putf(NC_AX_LIMITS, 50000.0f);
    rig.axes[0].putf(NC_AX_LIMITS + 8, 2000.0f);
    rig.axes[0].putf(NC_AX_LIMITS + 12, 3000.0f);
    rig.axes[0].putf(NC_AX_JOLT_TIME, 0.02f);
    // The coupling factors are scaled from this speed when MasterMaxVelocity is left at 0: 2 x
    // 10000 x 1 ms gives the master factor 20 that the scaled Update test expects.
    rig.axes[1].putf(NC_AX_BASIS_MOVES, 10000.0f);
    rig.obj(0)->plcState = mcAXIS_STANDSTILL;
    std::memset(&aut, 0, sizeof aut);
    rig.obj(0)->pAutDefault = &aut;
    // Application units are multiplied by this on their way into a list, so Acceleration 100
    // arrives as 1000 and Deceleration 50 as 500.
    rig.obj(0)->factor = 10;
    g.Master = rig.ax(1);
    g.Slave = rig.ax(0);
    g.RatioNumerator = 2;
    g.RatioDenominator = 1;
    g.Acceleration = 100.0f;
    g.Deceleration = 50.0f;
    g.Enable = 1;
  }
  // Just the value 1 accepts; any other number, such as the 2 of the rejection test, rejects the
  // list that is waiting.
  void serve(int outcome = 1) { server.serve(outcome == 1); }
  // The condition is tested before each call, so one that already holds makes no call at all.
  // Running out of passes is not reported here: callers assert the state they wanted afterwards. A
  // condition that stays false is also used on purpose, to show that the block keeps waiting.
  template <class F>
  void run(F done, int max = 50) {
    for (int i = 0; i < max && !done(); ++i) {
      MC_KV_GearIn(&g);
      // Without a waiting list this still moves the frame counters on by one, so cyclic data keeps
      // ageing while the block waits.
      serve();
    }
  }
  // The byte's place is taken from the block's own stateImgPos, so call this after the block has
  // set it, as it has by state 14 in couple().
  void automat(uint8_t s) { rig.mcmod(0)->cyc.image[g.stateImgPos] = s; }
  // Coupling takes two stages. The block first reaches state 14 and Active through its lists, then
  // the test plays the drive's part and InGear follows. A failed ASSERT leaves just this function,
  // so a test that must not go on has to ask HasFatalFailure().
  void couple() {
    run([&] { return g.state == 14 || g.Error; });
    ASSERT_EQ(g.state, 14u) << g.ErrorID;
    ASSERT_TRUE(g.Active);
    // The halt and error tests later write 0 here to report that the movement has ended.
    rig.axes[0].put16(NC_AX_DRIVE_CMD, 0x4000);
    automat(2);
    run([&] { return g.InGear || g.Error; });
    ASSERT_TRUE(g.InGear) << g.ErrorID << " state " << int(g.state);
  }
  // The slave is the real axis, so the real axis's table turns an automat slot into the ParID that
  // stands in the list.
  static uint16_t par(unsigned slot) { return mc_parid_real[slot]; }
  static bool has(const mctest::RecordedList& l, uint16_t p, uint32_t v) { return mctest::ListServer::has(l, p, v); }
  // Floats are recorded as their raw 32 bits, so the comparison is exact; expected values such as
  // 500.0f must be the very result of the scaling.
  static uint32_t bits(float f) { return mctest::ListServer::bits(f); }
  // The order of these members matters: server is bound to rig and lists to server.lists, and
  // members are initialised in the order of declaration.
  mctest::ChannelRig rig;
  mctest::ListServer server{rig};
  std::vector<mctest::RecordedList>& lists = server.lists;
  MC_AUT_DATA aut{};
  MC_KV_GearIn_typ g{};
};

TEST_F(McGearExt, CouplesWithFourStatesAndOwnsTheSlave) {
  couple();
  ASSERT_EQ(lists.size(), 2u) << "the automat-state read, the coupling";
  const auto& l = lists[1];
  // has() finds an entry at any position, so back() is what pins the command as the last entry,
  // after the states it starts.
  EXPECT_EQ(l.back().par, par(MC_AS_COMMAND));
  EXPECT_EQ(l.back().value, 260u);
  EXPECT_TRUE(has(l, par(MC_AS_STATE_IDX), 3)) << "the disengage state";
  EXPECT_TRUE(has(l, par(MC_AS_EV_NEXT), 255)) << "its end";
  EXPECT_TRUE(has(l, par(MC_AS_EV_TYPE), 93)) << "the signal that disengages";
  // Both accelerations use the same ParID in different automat states; the lookup proves that each
  // value was sent, not which state it belongs to.
  EXPECT_TRUE(has(l, par(MC_AS_MAX_ACC), bits(500.0f))) << "the disengage deceleration 50 x 10";
  EXPECT_TRUE(has(l, par(MC_AS_MAX_ACC), bits(1000.0f))) << "the catch-up acceleration 100 x 10";
  const MC_OBJ* o = rig.obj(0);
  EXPECT_EQ(o->plcState, mcAXIS_SYNC_GEAR);
  EXPECT_EQ(o->activeFbId, mcFB_KV_GEAR_IN);
  EXPECT_EQ(o->automatFbId, mcFB_KV_GEAR_IN);
  EXPECT_TRUE(g.Busy);
  EXPECT_FALSE(g.UpdateDone);
}

// One row of inputs; an error of 0 marks a row that the block must accept and bring to state 14.
struct Refused {
  const char* name;
  uint8_t options;
  float jolt;
  int32_t denominator;
  uint16_t error;
};
class McGearExtInputs : public McGearExt, public ::testing::WithParamInterface<Refused> {};
TEST_P(McGearExtInputs, AreCheckedBeforeTheList) {
  const Refused& p = GetParam();
  g.Options = p.options;
  g.JoltTime = p.jolt;
  g.RatioDenominator = p.denominator;
  run([&] { return g.Error || g.state == 14; });
  EXPECT_EQ(g.ErrorID, p.error);
  // A refused row must not even send the read of the automat's state, which is otherwise the first
  // list.
  if (p.error) {
    EXPECT_TRUE(lists.empty());
  }
}
// The rows sit on both sides of the limits: options 7 passes and 8 fails, a jolt time of 10 passes
// and 10.5 fails.
INSTANTIATE_TEST_SUITE_P(Table, McGearExtInputs,
                         ::testing::Values(Refused{"options 8", 8, 0.0f, 1, 29217},
                                           Refused{"options 7", 7, 0.0f, 1, 0},
                                           Refused{"jolt 10", 0, 10.0f, 1, 0},
                                           Refused{"jolt 10.5", 0, 10.5f, 1, 29217},
                                           Refused{"jolt below 0", 0, -0.1f, 1, 29217},
                                           Refused{"denominator 0", 0, 0.0f, 0, 29217}),
                         mctest::CaseName());

TEST_F(McGearExt, UpdateWithFactorsEqualToTheRatioIsDoneWithoutAList) {
  g.MasterMaxVelocity = 100.0f;  // 2 x 100 x 1 ms below 1: e = 1
  couple();
  ASSERT_EQ(g.masterFactor, 1);
  ASSERT_EQ(g.slaveFactor, 2);
  // Counted after couple(), so its two lists do not hide one sent by Update.
  const size_t before = lists.size();
  g.Update = 1;
  run([&] { return g.UpdateDone || g.Error; }, 10);
  EXPECT_TRUE(g.UpdateDone);
  EXPECT_EQ(lists.size(), before) << "nothing changed";
  EXPECT_TRUE(g.InGear);
  g.Update = 0;
  MC_KV_GearIn(&g);
  EXPECT_FALSE(g.UpdateDone) << "cleared when Update falls";
}

TEST_F(McGearExt, UpdateWithScaledFactorsLeavesTheGearUntilTheAutomatIsBackInIt) {
  couple();
  ASSERT_EQ(g.masterFactor, 20) << "2 x 10000 x 1 ms";
  g.Update = 1;
  // The automat is taken out of state 2 before the call; otherwise the image would still report
  // the gear as engaged.
  automat(1);
  MC_KV_GearIn(&g);
  serve();
  EXPECT_FALSE(g.InGear);
  EXPECT_EQ(g.setSignal, 1u) << "the set signal requested";
  run([&] { return g.UpdateDone; }, 10);
  EXPECT_FALSE(g.InGear);
  automat(2);
  run([&] { return g.InGear; }, 10);
  EXPECT_TRUE(g.InGear);
  // a changed ratio goes out with the signal
  g.Update = 0;
  // This call lets the block see Update at 0; without it the next 1 would be no new edge.
  MC_KV_GearIn(&g);
  // The master factor stays 20, so the slave factor becomes 3 x 20 = 60.
  g.RatioNumerator = 3;
  g.Update = 1;
  const size_t before = lists.size();
  run([&] { return lists.size() > before && g.UpdateDone; }, 10);
  ASSERT_GT(lists.size(), before);
  EXPECT_TRUE(has(lists.back(), par(MC_AS_SLAVE_FACT), 60));
  EXPECT_TRUE(has(lists.back(), par(MC_AS_SET_SIGNAL), 2)) << "the master stands: signal 2";
  EXPECT_TRUE(g.UpdateDone);
}

TEST_F(McGearExt, EnableFalseBeforeTheCouplingListSendsNothing) {
  // the automat-state read's list goes through, then the setup semaphore holds the list
  for (int i = 0; i < 20 && g.state != 10 && !g.Error; ++i) {
    MC_KV_GearIn(&g);
    serve();
    if (rig.calls.size() == 1) rig.obj(0)->setupSema.lock = 1;
  }
  ASSERT_EQ(g.state, 10u) << g.ErrorID;
  g.Enable = 0;
  // One call is enough because no coupling has gone out: there is nothing to disengage and no wait
  // in state 18.
  MC_KV_GearIn(&g);
  EXPECT_EQ(g.state, 0u);
  EXPECT_FALSE(g.Busy);
  EXPECT_FALSE(g.Error);
  rig.obj(0)->setupSema.lock = 0;
  EXPECT_EQ(rig.calls.size(), 1u) << "no coupling list";
}

TEST_F(McGearExt, DisengageThroughTheAutomatEndsInItsState255) {
  // Option 4 selects the automat's signal for disengaging; with options 0 the block sends a halt
  // instead.
  g.Options = 4;
  couple();
  const size_t before = lists.size();
  g.Enable = 0;
  run([&] { return g.state == 18; }, 10);
  ASSERT_EQ(lists.size(), before + 1);
  ASSERT_EQ(lists.back().size(), 1u);
  EXPECT_EQ(lists.back()[0].par, par(MC_AS_SET_SIGNAL));
  EXPECT_EQ(lists.back()[0].value, 4u);
  // All ten passes run with the automat still in state 2, which shows that the block does not
  // leave state 18 by itself.
  run([&] { return g.state != 18; }, 10);
  EXPECT_EQ(g.state, 18u) << "waits for the automat";
  EXPECT_TRUE(g.Busy);
  EXPECT_EQ(rig.obj(0)->plcState, mcAXIS_SYNC_GEAR);
  // The drive command word is still 0x4000 here, so it is the automat's end state that finishes
  // this wait.
  automat(255);
  run([&] { return g.state != 18; }, 10);
  EXPECT_EQ(g.state, 0u);
  EXPECT_EQ(rig.obj(0)->plcState, mcAXIS_STANDSTILL) << "2049 becomes 512";
  EXPECT_FALSE(g.Busy || g.Active || g.Error);
}

TEST_F(McGearExt, DisengageByAHaltWaitsForTheEndOfTheMovement) {
  couple();
  g.Enable = 0;
  run([&] { return g.state == 18; }, 10);
  ASSERT_EQ(lists.back().size(), 1u);
  EXPECT_EQ(lists.back()[0].par, par(MC_AS_HALT));
  EXPECT_EQ(lists.back()[0].value, bits(500.0f));
  EXPECT_FALSE(g.Active);
  // The automat's byte still reads 2, so after a halt the end of the movement alone lets the block
  // finish.
  rig.axes[0].put16(NC_AX_DRIVE_CMD, 0);
  run([&] { return g.state != 18; }, 10);
  EXPECT_EQ(g.state, 0u);
  EXPECT_EQ(rig.obj(0)->plcState, mcAXIS_STANDSTILL);
}

TEST_F(McGearExt, AnUnfinishedInitialisationLeavesAllOutputsFalse) {
  couple();
  rig.obj(0)->initState = 5;
  rig.obj(0)->initDoneFlag = 0;
  MC_KV_GearIn(&g);
  EXPECT_FALSE(g.Active || g.Busy || g.InGear || g.Error || g.CommandAborted || g.UpdateDone);
  EXPECT_EQ(g.state, 14u) << "the coupling is kept";
  rig.obj(0)->initState = 18;
  rig.obj(0)->initDoneFlag = 1;
  // A single call brings the outputs back, as state 14 was never left.
  MC_KV_GearIn(&g);
  EXPECT_TRUE(g.Active && g.InGear);
}

TEST_F(McGearExt, ARejectedDisengageIsShownAfterTheEnd) {
  couple();
  g.Enable = 0;
  MC_KV_GearIn(&g);
  // run() accepts lists, so this first pass is written out to reject the halt. The block still
  // goes on to state 18 and holds the error back until the movement has ended.
  serve(2);
  run([&] { return g.state == 18 || g.Error; }, 10);
  rig.axes[0].put16(NC_AX_DRIVE_CMD, 0);
  run([&] { return g.Error; }, 10);
  EXPECT_EQ(g.ErrorID, 29226u);
}

// A check error while coupled (the Master input changed) ends the coupling first, the
// lists given back, and leaves the block in its error state while Enable stays TRUE.
// Once the slave's 8-bit list ticket has gone round to the block's, another holder's
// list lock carries it: the waiting block frees nothing of it, on any call.
TEST_F(McGearExt, AnErrorStateFreesNoListLockThatItNoLongerHolds) {
  couple();
  if (HasFatalFailure()) return;
  // Master now names the slave's own axis, which fails the input check while the gear is engaged.
  g.Master = rig.ax(0);
  for (int i = 0; i < 60 && !g.Error; ++i) {
    MC_KV_GearIn(&g);
    serve();
    // Both ends are reported, the movement's and the automat's, so the wait finishes whichever way
    // the block disengages.
    if (g.state == 18) {
      rig.axes[0].put16(NC_AX_DRIVE_CMD, 0);
      automat(255);
    }
  }
  ASSERT_TRUE(g.Error) << "state " << int(g.state);
  ASSERT_EQ(g.state, 255u);
  ASSERT_EQ(rig.obj(0)->parListLock.lock, 0u) << "given back";
  uint8_t other = 0;
  holdTheListLockAtTicket(rig.ax(0), g.slaveListTicket, &other);
  if (HasFatalFailure()) return;
  ASSERT_EQ(other, g.slaveListTicket) << "the 8-bit ticket has gone round";
  // The ticket kept in the block now equals the other holder's, so an unlock that relied on the
  // ticket alone would free a lock the block does not own.
  for (int i = 0; i < 5; ++i) MC_KV_GearIn(&g);
  EXPECT_TRUE(g.Error);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 1u) << "the holder keeps its list lock";
  EXPECT_EQ(unlockMcObjParArray(rig.ax(0), other), 1);
}

}  // namespace

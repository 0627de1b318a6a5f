// MC_GearIn on a drive channel wired by hand: the slave is the channel's real axis, the
// master its virtual axis (one drive: no position transfer), the NC manager's outcome of
// each list given by the test. The coupling list, the ratio change, the start of the
// automat, the acceleration, the ownership and the end of a coupling on a check error.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "../core/mc_case_name.hpp"
#include "../core/mc_channel_rig.hpp"
#include "mc_coupling.h"
#include "mc_locks.h"
#include "mc_cycdata.h"
#include "orv10/mc/mc_couple.h"
#include "orv10/mc/mc_errors.h"
#include "../core/list_lock_round.hpp"

namespace {

struct Entry {
  uint16_t par;
  uint32_t value;
};

class McGearIn : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.axes[0].put8(NC_AX_CONTROLLER_ON, 1);
    rig.axes[0].put8(NC_AX_HOMING_OK, 1);
    rig.axes[0].putf(NC_AX_LIMITS, 50000.0f);
    rig.axes[0].putf(NC_AX_LIMITS + 8, 2000.0f);
    rig.axes[0].putf(NC_AX_LIMITS + 12, 3000.0f);
    rig.axes[0].putf(NC_AX_JOLT_TIME, 0.02f);
    rig.axes[1].putf(NC_AX_BASIS_MOVES, 10000.0f);
    rig.obj(0)->plcState = mcAXIS_STANDSTILL;
    rig.obj(0)->pAutDefault = &aut;
    rig.obj(1)->pAutDefault = &aut;
    mc_aut_default_fill_for_test();
    rig.par_type = 1;
    rig.par_length = 1;
    g.Master = rig.ax(1);
    g.Slave = rig.ax(0);
    g.RatioNumerator = 2;
    g.RatioDenominator = 1;
    g.Acceleration = 100.0f;
    g.Execute = 1;
  }
  void mc_aut_default_fill_for_test() {
    std::memset(&aut, 0, sizeof aut);
    for (auto& s : aut.state) s.w[1] = s.w[2] = s.w[3] = 1;
  }
  // The NC manager's side of a call: a list handed over gets its outcome (accepted
  // unless `outcome` says otherwise), the cyclic areas rotate.
  void serve(int outcome = 1) {
    MC_PAR_LIST_HDR& h = rig.obj(0)->parList.hdr;
    if (rig.calls.size() != served && h.transferred == 0 && !h.accepted && !h.rejected && !h.aborted) {
      lists.push_back(entries());
      if (outcome == 1 && h.entryFormat == 255)  // the manager's shadow copies of the values sent
        for (unsigned i = 0; i < rig.entries(); ++i) {
          const MC_PAR_ENTRY& e = rig.list().entry[i];
          if (e.pShadow) std::memcpy(e.pShadow, e.Value, e.ValueLength);
        }
      if (outcome == 1) rig.accept();
      else if (outcome == 2) rig.reject();
      else h.aborted = 1;
    }
    served = rig.calls.size();
    MC_CYC_SECTION& c = rig.mcmod(0)->cyc;
    c.counterReceived = c.counterSent = static_cast<uint8_t>(std::max<int>(c.rotationTarget, c.counterSent) + 1);
  }
  std::vector<Entry> entries() {
    std::vector<Entry> v;
    for (unsigned i = 0; i < rig.entries(); ++i) {
      uint32_t x = 0;
      std::memcpy(&x, rig.list().entry[i].Value, std::min<unsigned>(rig.list().entry[i].ValueLength, 4));
      v.push_back({rig.list().entry[i].ParID, x});
    }
    return v;
  }
  void automatState(uint8_t s) { rig.mcmod(0)->cyc.image[g.stateImgPos] = s; }
  // Calls the block until `done` or `max` calls.
  template <class F>
  void run(F done, int max = 50) {
    for (int i = 0; i < max && !done(); ++i) {
      MC_GearIn(&g);
      serve();
    }
  }
  void couple() {
    run([&] { return g.state == 20 || g.Error; });
    ASSERT_EQ(g.state, 20u) << g.ErrorID;
    rig.axes[0].put16(NC_AX_DRIVE_CMD, 0x4000);
    automatState(2);
    run([&] { return g.InGear || g.Error; });
    ASSERT_TRUE(g.InGear) << g.ErrorID << " state " << int(g.state);
  }
  static bool has(const std::vector<Entry>& l, uint16_t par, uint32_t value) {
    for (const Entry& e : l)
      if (e.par == par && e.value == value) return true;
    return false;
  }
  mctest::ChannelRig rig;
  MC_AUT_DATA aut{};
  MC_GearIn_typ g{};
  size_t served = 0;
  std::vector<std::vector<Entry>> lists;
};

TEST_F(McGearIn, CouplesThroughTheCompensationGearsIntoTheGearLine) {
  couple();
  EXPECT_TRUE(g.Busy);
  ASSERT_FALSE(lists.empty());
  const std::vector<Entry>& l = lists.back();
  // c = 10000 (the virtual master's basis speed) x 0.001 x 2 = 20: factors 20 and 40
  EXPECT_EQ(g.masterFactor, 20);
  EXPECT_EQ(g.slaveFactor, 40);
  ASSERT_GE(l.size(), 6u);
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(l[i].par, 194u) << "the automat's reset first";
  EXPECT_EQ(l[0].value, 255u);
  EXPECT_EQ(l[3].value, 2u);
  EXPECT_EQ(l[4].par, 920u);
  EXPECT_EQ(l[5].par, 503u);
  EXPECT_EQ(l[5].value, 412u) << "one drive: the master's set position";
  EXPECT_TRUE(has(l, 509, 0xFFFE)) << "state 1 the compensation gears";
  EXPECT_TRUE(has(l, 509, 0xFFFF)) << "state 2 the gear line";
  EXPECT_TRUE(has(l, 519, 20));
  EXPECT_TRUE(has(l, 520, 40));
  EXPECT_TRUE(has(l, 510, 39));
  EXPECT_TRUE(has(l, 518, 15));
  EXPECT_TRUE(has(l, 516, 2)) << "both stand: the start signal";
  EXPECT_EQ(l.back().par, 502u);
  EXPECT_EQ(l.back().value, 260u);
  EXPECT_FALSE(has(l, 495, 1)) << "standing: start state 0 (the template's value, not sent)";
  EXPECT_EQ(rig.obj(0)->plcState, mcAXIS_SYNC_GEAR);
  EXPECT_EQ(rig.obj(0)->activeFbId, 27u);
  EXPECT_EQ(rig.obj(0)->automatFbId, 27u);
  EXPECT_EQ(mc_coupling_master(rig.obj(0))->axis, rig.ax(1));
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u);
  EXPECT_EQ(rig.obj(0)->objLock, 0u);
}

TEST_F(McGearIn, NegativeRatioCarriesItsSignInTheSlaveFactor) {
  g.RatioNumerator = -3;
  g.RatioDenominator = 2;
  couple();
  EXPECT_EQ(g.masterFactor, 20);  // e = 10
  EXPECT_EQ(g.slaveFactor, -30);
}

TEST_F(McGearIn, AMovingSlaveStartsInTheCatchUp) {
  rig.axes[0].putf(NC_AX_SPEED, 0.5f);
  couple();
  EXPECT_TRUE(has(lists.back(), 549, 0xFFFFFFFFu)) << "start distance -1";
  EXPECT_TRUE(has(lists.back(), 495, 1)) << "start state 1";
  EXPECT_FALSE(has(lists.back(), 516, 2)) << "no start signal";
}

TEST_F(McGearIn, NoAccelerationTakesTheAxisLimitInLimitMode1) {
  g.Acceleration = 0.0f;
  rig.obj(0)->dynamicsSource = 1;
  couple();
  EXPECT_EQ(g.accDrv, 2000.0f);
  // the drive holds the catch-up's maximum acceleration: sent as 766, or left out as
  // unchanged where the reset's shadow already holds the axis limit
  for (const Entry& e : lists.back())
    if (e.par == 766) {
      float v = 0;
      std::memcpy(&v, &e.value, 4);
      EXPECT_EQ(v, 2000.0f) << "the maximum acceleration of the catch-up";
    }
  float held = 0;
  std::memcpy(&held, mc_aut_word(rig.obj(0), 1, MC_AUT_W_MAX_ACC), 4);
  EXPECT_EQ(held, 2000.0f) << "the maximum acceleration of the catch-up in the automat";
}

TEST_F(McGearIn, MasterParIdWithoutMasterFollowsTheParId) {
  g.Master = nullptr;
  g.MasterParID = 1067;
  g.MasterMaxVelocity = 4096.0f;
  couple();
  const McCouplingMaster* cm = mc_coupling_master(rig.obj(0));
  EXPECT_EQ(cm->axis, rig.ax(0)) << "the slave is its own master";
  EXPECT_EQ(cm->parId, 1067u);
  EXPECT_EQ(cm->posParId, 1067u);
  EXPECT_TRUE(has(lists.back(), 503, 1067));
  EXPECT_EQ(g.masterFactor, 9);  // 4096 x 0.001 x 2 = 8.2
}

TEST_F(McGearIn, ASecondEdgeChangesOnlyTheRatioOrNothing) {
  couple();
  g.Execute = 0;
  MC_GearIn(&g);
  EXPECT_FALSE(g.InGear) << "Execute FALSE: InGear off";
  EXPECT_TRUE(g.Busy) << "the coupling runs on";
  EXPECT_EQ(g.state, 100u);
  g.Execute = 1;
  const size_t before = lists.size();
  run([&] { return g.InGear || g.Error; });
  EXPECT_TRUE(g.InGear);
  EXPECT_EQ(lists.size(), before) << "unchanged ratio and velocity: nothing sent";

  g.Execute = 0;
  MC_GearIn(&g);
  g.Execute = 1;
  g.RatioNumerator = 3;
  run([&] { return g.InGear || g.Error; });
  ASSERT_TRUE(g.InGear) << g.ErrorID;
  ASSERT_EQ(lists.size(), before + 1);
  const std::vector<Entry>& l = lists.back();
  ASSERT_GE(l.size(), 5u);
  EXPECT_EQ(l.front().par, 527u);
  EXPECT_EQ(l.front().value, 2u) << "the consistency lock first";
  EXPECT_EQ(l[l.size() - 2].par, 527u);
  EXPECT_EQ(l[l.size() - 2].value, 0u);
  EXPECT_EQ(l.back().par, 516u);
  EXPECT_TRUE(has(l, 520, 60));
  EXPECT_FALSE(has(l, 519, 20)) << "unchanged: not sent";
  EXPECT_FALSE(has(l, 194, 255)) << "no reset";
  EXPECT_EQ(rig.calls.back().action, 512u);
}

TEST_F(McGearIn, AnotherMasterWhileInGearIsRefused) {
  couple();
  mc_coupling_master(rig.obj(0))->axis = rig.ax(0);  // in gear to another master
  g.Execute = 0;
  MC_GearIn(&g);
  g.Execute = 1;
  run([&] { return g.Error; }, 3);
  EXPECT_EQ(g.ErrorID, 29207u);
}

TEST_F(McGearIn, NoRatioDenominatorIsRefused) {
  g.RatioDenominator = 0;
  MC_GearIn(&g);
  EXPECT_TRUE(g.Error);
  EXPECT_EQ(g.ErrorID, 29217u);
}

// The coupling list rejected: the block fails with the list given back and stays in its
// error state while Execute stays TRUE. Once the slave's 8-bit list ticket has gone round
// to the block's, another holder's list lock carries it: the waiting block frees nothing
// of it, on any call.
TEST_F(McGearIn, AnErrorStateFreesNoListLockThatItNoLongerHolds) {
  for (int i = 0; i < 50 && g.state != 19 && !g.Error; ++i) {
    MC_GearIn(&g);
    if (g.state != 19) serve();
  }
  ASSERT_EQ(g.state, 19u) << g.ErrorID;
  rig.axes[0].put16(NC_AX_DRIVE_CMD, 1);
  serve(2);
  for (int i = 0; i < 5 && !g.Error; ++i) MC_GearIn(&g);
  ASSERT_EQ(g.ErrorID, 29217u);
  ASSERT_EQ(rig.obj(0)->parListLock.lock, 0u) << "given back with the outcome";
  uint8_t other = 0;
  holdTheListLockAtTicket(rig.ax(0), g.slaveListTicket, &other);
  if (HasFatalFailure()) return;
  ASSERT_EQ(other, g.slaveListTicket) << "the 8-bit ticket has gone round";
  for (int i = 0; i < 5; ++i) MC_GearIn(&g);
  EXPECT_TRUE(g.Error);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 1u) << "the holder keeps its list lock";
  EXPECT_EQ(unlockMcObjParArray(rig.ax(0), other), 1);
}

TEST_F(McGearIn, ARejectedListWithARunningCommandWaits) {
  run([&] { return g.state == 19 || g.Error; });
  ASSERT_EQ(g.state, 19u);
  rig.axes[0].put16(NC_AX_DRIVE_CMD, 2);
  rig.obj(0)->parList.hdr.accepted = 0;
  rig.reject();
  for (int i = 0; i < 5; ++i) MC_GearIn(&g);
  EXPECT_EQ(g.state, 19u);
  EXPECT_FALSE(g.Error);
  rig.axes[0].put16(NC_AX_DRIVE_CMD, 1);
  MC_GearIn(&g);
  EXPECT_EQ(g.ErrorID, 29217u);
}

// The slave's ticket after 256 commands: a geared block that was not called meanwhile,
// whose old ticket the 256th command (another MC_GearIn's) holds again, is not the
// owner: it ends with CommandAborted, and the later block keeps the slave.
TEST_F(McGearIn, An8BitTicketThatWentRoundIsNotTheOwnersAgain) {
  MC_GearIn_typ later = g;
  couple();
  if (HasFatalFailure()) return;
  MC_GearIn_typ first = g;
  ASSERT_EQ(rig.obj(0)->activeTicket, first.cmdTicket);
  // the later block takes the slave over from the first (the same master and ratio:
  // nothing sent) and then runs 255 further edges, each one command with its ticket
  g = later;
  for (int k = 0; k < 256; ++k) {
    g.Execute = 0;
    MC_GearIn(&g);
    g.Execute = 1;
    run([&] { return g.InGear || g.Error; });
    ASSERT_TRUE(g.InGear) << k << " " << g.ErrorID;
    ASSERT_EQ(rig.obj(0)->activeTicket, g.cmdTicket) << k;
  }
  later = g;
  ASSERT_EQ(rig.obj(0)->activeTicket, first.cmdTicket) << "the 8-bit ticket has gone round";
  ASSERT_EQ(rig.obj(0)->activeFbId, mcFB_GEAR_IN);
  MC_GearIn(&first);
  EXPECT_TRUE(first.CommandAborted);
  EXPECT_FALSE(first.InGear);
  MC_GearIn(&later);
  EXPECT_TRUE(later.InGear) << "the later block keeps the slave";
  EXPECT_FALSE(later.CommandAborted);
}

TEST_F(McGearIn, ACheckErrorWhileCoupledEndsTheCouplingFirst) {
  couple();
  g.Slave = rig.ax(1);  // the slave input changed
  MC_GearIn(&g);
  EXPECT_FALSE(g.Error) << "the error waits for the halt";
  EXPECT_EQ(g.state, 201u);
  ASSERT_EQ(rig.entries(), 2u);
  EXPECT_EQ(rig.list().entry[0].ParID, 518u);
  EXPECT_EQ(rig.list().entry[1].ParID, 1009u);
  serve();
  MC_GearIn(&g);
  EXPECT_EQ(g.state, 202u);
  rig.axes[0].put16(NC_AX_DRIVE_CMD, 0);
  MC_GearIn(&g);
  EXPECT_TRUE(g.Error);
  EXPECT_EQ(g.ErrorID, 29208u);
  EXPECT_EQ(rig.obj(0)->plcState, mcAXIS_STANDSTILL);
}

}  // namespace

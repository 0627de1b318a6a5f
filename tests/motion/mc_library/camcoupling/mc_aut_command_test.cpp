// MC_KV_AutCommand on the hand-wired channel (the cam-in rig, the test playing the NC
// manager and the BIT block's packed cyclic value): the BIT configuration, commands on
// their rising edges, conflicts and admissibility, and the loss of the slave.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "mc_cam_in_rig.hpp"
#include "mc_locks.h"
#include "orv10/mc/mc_camaut.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_move.h"
#include "../core/list_lock_round.hpp"

namespace {

using mctest::CamInRig;
using mctest::SentEntry;

class CamAutCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    fb.Axis = r.slave();
    fb.Deceleration = 10.0f;
    r.slave_obj()->automatFbId = 76;
  }
  void call() {
    const bool before = r.list_in_flight() && r.rig.list().hdr.length;
    MC_KV_AutCommand(&fb);
    if (r.list_in_flight() && r.rig.list().hdr.length && !before) {
      lists.push_back(r.sent());
      r.accept();
    }
    if (fb.State == 8) r.rotation();
  }
  void enable() {
    fb.Enable = 1;
    for (int i = 0; i < 20 && !fb.Active && !fb.Error; ++i) call();
  }
  void packed(uint8_t status, uint8_t state, uint8_t type, uint16_t cam) {
    uint8_t* img = r.rig.mcmod(0)->cyc.image;
    const uint32_t v = status | state << 8 | static_cast<uint32_t>(type) << 16;
    std::memcpy(img + static_cast<int16_t>(fb.PackedOffset), &v, 4);
    std::memcpy(img + static_cast<int16_t>(fb.CamIndexOffset), &cam, 2);
  }
  CamInRig r;
  MC_KV_AutCommand_typ fb{};
  std::vector<std::vector<SentEntry>> lists;
};

// The BIT block's configuration rejected: the block fails with the list given back and
// stays in its error state while Enable stays TRUE. Once the slave's 8-bit list ticket
// has gone round to the block's, another holder's list lock carries it: the waiting
// block frees nothing of it, on any call.
TEST_F(CamAutCommand, AnErrorStateFreesNoListLockThatItNoLongerHolds) {
  fb.Enable = 1;
  for (int i = 0; i < 10 && !(r.list_in_flight() && r.rig.list().hdr.length); ++i) MC_KV_AutCommand(&fb);
  ASSERT_EQ(r.slave_obj()->parListLock.lock, 1u) << "the configuration travels";
  r.reject();
  MC_KV_AutCommand(&fb);
  ASSERT_TRUE(fb.Error);
  ASSERT_EQ(r.slave_obj()->parListLock.lock, 0u) << "given back with the outcome";
  uint8_t other = 0;
  holdTheListLockAfterItsTicketWentRound(r.slave(), &other);
  if (HasFatalFailure()) return;
  ASSERT_EQ(other, fb.ListTicket) << "the 8-bit ticket has gone round";
  for (int i = 0; i < 5; ++i) MC_KV_AutCommand(&fb);
  EXPECT_TRUE(fb.Error);
  EXPECT_EQ(r.slave_obj()->parListLock.lock, 1u) << "the holder keeps its list lock";
  EXPECT_EQ(unlockMcObjParArray(r.slave(), other), 1);
}

TEST_F(CamAutCommand, EnablingCreatesTheBitBlockAndReportsThePackedStatus) {
  enable();
  ASSERT_TRUE(fb.Active) << fb.ErrorID;
  ASSERT_GE(lists.size(), 1u);
  const uint32_t k = fb.Slot;
  const std::vector<std::pair<uint32_t, uint32_t>> want = {
      {777, 43520 + k},   {43656 + k, 900}, {43664 + k, 517}, {43672 + k, 529},
      {43528 + k, 255},   {43592 + k, 0},   {43536 + k, 255}, {43600 + k, 8},
      {43544 + k, 255},   {43608 + k, 16},  {43520 + k, 4}};
  EXPECT_EQ(lists[0].size(), 11u);
  for (size_t i = 0; i < want.size() && i < lists[0].size(); ++i) {
    EXPECT_EQ(lists[0][i].par, want[i].first) << i;
    EXPECT_EQ(lists[0][i].value, want[i].second) << i;
  }
  packed(3, 7, 1, 12);
  call();
  EXPECT_TRUE(fb.Running);
  EXPECT_FALSE(fb.StandBy);
  EXPECT_EQ(fb.ActualStateIndex, 7u);
  EXPECT_EQ(fb.ActualCamIndex, 12u);
  EXPECT_TRUE(fb.InCompensation);
  packed(1, 7, 0, 12);
  call();
  EXPECT_TRUE(fb.StandBy && fb.InCam && !fb.Running);
}

TEST_F(CamAutCommand, AStartHeldWhileEnablingIsSentOnceActive) {
  fb.Start = 1;
  enable();
  ASSERT_TRUE(fb.Active);
  for (int i = 0; i < 3; ++i) call();
  int starts = 0;
  for (const auto& l : lists)
    for (const SentEntry& e : l) starts += e.par == 502 && e.value == 260;
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(r.slave_obj()->plcState, 2051u);
  EXPECT_EQ(r.rig.list().hdr.listMode, MC_LIST_MODE_MOVE);
}

TEST_F(CamAutCommand, ASetAndAResetOfOneSignalTogetherConflictWithNothingSent) {
  enable();
  const size_t n = lists.size();
  fb.SetSignal1 = fb.ResetSignal1 = 1;
  for (int i = 0; i < 4 && !fb.Error; ++i) call();
  EXPECT_EQ(fb.ErrorID, 29256u);
  EXPECT_EQ(lists.size(), n);
}

TEST_F(CamAutCommand, EndAutomatOnAStandingRealSlaveIsOneListAndNothingOnAVirtualOne) {
  enable();
  size_t n = lists.size();
  fb.EndAutomat = 1;
  for (int i = 0; i < 4; ++i) call();
  ASSERT_EQ(lists.size(), n + 1);
  EXPECT_EQ(lists[n], (std::vector<SentEntry>{{502, 261, 2, false}}));
  fb.EndAutomat = 0;
  call();
  r.slave()->obj_type = 4;  // ncV_AXIS
  n = lists.size();
  fb.EndAutomat = 1;
  for (int i = 0; i < 4; ++i) call();
  EXPECT_EQ(lists.size(), n);
  EXPECT_FALSE(fb.Error);
}

TEST_F(CamAutCommand, StopWhileTheAutomatDoesNotRunIsRefused) {
  enable();
  fb.Stop = 1;
  for (int i = 0; i < 3 && !fb.Error; ++i) call();
  EXPECT_EQ(fb.ErrorID, 29238u);
}

TEST_F(CamAutCommand, TakenByAnotherBlockAfterTheStartCommandAbortedNextCall) {
  fb.Start = 1;
  enable();
  for (int i = 0; i < 3; ++i) call();
  ASSERT_EQ(r.slave_obj()->activeFbId, 99u);
  packed(3, 2, 0, 1);
  call();
  ASSERT_TRUE(fb.Running);
  r.slave_obj()->activeTicket = static_cast<uint8_t>(r.slave_obj()->activeTicket + 1);
  r.slave_obj()->activeFbId = 23;
  call();
  EXPECT_TRUE(fb.CommandAborted);
  EXPECT_FALSE(fb.Busy);
  EXPECT_FALSE(fb.Running || fb.StandBy || fb.InCam);
  fb.Enable = 0;
  call();
  EXPECT_FALSE(fb.CommandAborted);
}

// The slave's ticket after 256 commands: the stops that took the slave meanwhile drew
// 256 tickets, and the last of them is the block's own again. The block that was not
// called meanwhile does not take the stop's ticket for its own: aborted in its next call.
TEST_F(CamAutCommand, AStopWhoseTicketWentRoundToTheBlocksAbortsIt) {
  fb.Start = 1;
  enable();
  for (int i = 0; i < 3; ++i) call();
  ASSERT_EQ(r.slave_obj()->activeFbId, 99u);
  packed(3, 2, 0, 1);
  call();
  ASSERT_TRUE(fb.Running);
  ASSERT_EQ(r.slave_obj()->activeTicket, fb.KeptTicket);
  MC_Stop_typ st{};
  st.Axis = r.slave();
  st.Deceleration = 10.0f;
  for (int k = 0; k < 256; ++k) {
    st.Execute = 0;
    MC_Stop(&st);
    st.Execute = 1;
    MC_Stop(&st);
    ASSERT_EQ(r.slave_obj()->activeTicket, st.ticket) << k;
    ASSERT_EQ(r.slave_obj()->activeFbId, mcFB_STOP) << k;
  }
  ASSERT_EQ(r.slave_obj()->activeTicket, fb.KeptTicket) << "the 8-bit ticket has gone round";
  call();
  EXPECT_TRUE(fb.CommandAborted);
  EXPECT_FALSE(fb.Busy);
  EXPECT_FALSE(fb.Running || fb.StandBy || fb.InCam);
}

TEST_F(CamAutCommand, AStartAfterTheResetBlockIsRefusedAfterTheHalt) {
  r.slave_obj()->automatFbId = 136;
  enable();
  fb.Start = 1;
  for (int i = 0; i < 4 && !fb.Error; ++i) call();
  EXPECT_EQ(fb.ErrorID, 29272u);
}

}  // namespace

// MC_KV_AutControl on the hand-wired channel (the cam-in rig, the test playing the NC
// manager and the drive's cyclic status): enabling, commands and their conflicts, the
// download of a structure per state, and the automat's set position in user units.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "mc_axis_fields.h"
#include "mc_cam_in_rig.hpp"
#include "mc_locks.h"
#include "orv10/mc/mc_camaut.h"
#include "../core/list_lock_round.hpp"

namespace {

using mctest::CamInRig;
using mctest::SentEntry;

class CamAutControl : public ::testing::Test {
 protected:
  void SetUp() override {
    fb.Axis = r.slave();
    fb.Deceleration = 10.0f;
    data.Common.Master = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(r.master()));
    data.Common.StartMode = 2;
    data.State[0].Event[0] = {10, 0, {0, 0}, 0, 3, {0, 0, 0}};
    for (unsigned s : {3u, 7u}) {
      data.State[s].CamIndex = 2;
      data.State[s].MasterParID = 0;
      data.State[s].CompMode = 1;
      data.State[s].Event[0] = {20, 0, {0, 0}, 0, static_cast<uint8_t>(s == 3 ? 7 : 3), {0, 0, 0}};
    }
    fb.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&data));
  }
  // One call: a list handed over in it is noted and accepted; the read areas rotate.
  void call() {
    const bool before = r.list_in_flight() && r.rig.list().hdr.length;
    MC_KV_AutControl(&fb);
    if (r.list_in_flight() && r.rig.list().hdr.length && !before) {
      lists.push_back(r.sent());
      if (reject_next) r.reject();
      else r.accept();
      reject_next = false;
    }
    if (fb.State == 8) r.rotation();
  }
  void enable() {
    fb.Enable = 1;
    for (int i = 0; i < 20 && !fb.Active && !fb.Error; ++i) call();
  }
  void status(uint8_t s, uint8_t state = 0) {
    uint8_t* img = r.rig.mcmod(0)->cyc.image;
    img[static_cast<int16_t>(fb.StatusOffset)] = s;
    img[static_cast<int16_t>(fb.StateIndexOffset)] = state;
  }
  static bool has(const std::vector<SentEntry>& l, uint16_t par) {
    for (const SentEntry& e : l)
      if (e.par == par) return true;
    return false;
  }

  CamInRig r;
  CamAutomatData_typ data{};
  MC_KV_AutControl_typ fb{};
  std::vector<std::vector<SentEntry>> lists;
  bool reject_next = false;
};

TEST_F(CamAutControl, EnablingSendsTheStartUpListThenReadsTheStatusCyclically) {
  enable();
  ASSERT_TRUE(fb.Active) << fb.ErrorID;
  ASSERT_GE(lists.size(), 1u);
  EXPECT_EQ(lists[0], (std::vector<SentEntry>{{527, 0, 1, false}, {518, 15, 1, false}}));
  status(3, 7);
  call();
  EXPECT_TRUE(fb.Running);
  EXPECT_EQ(fb.ActualStateIndex, 7u);
  status(2, 7);
  call();
  EXPECT_FALSE(fb.Running) << "only a status above 2 runs";
}

// The start-up list rejected: the block fails with the list given back and stays in its
// error state while Enable stays TRUE. Once the slave's 8-bit list ticket has gone round
// to the block's, another holder's list lock carries it: the waiting block frees nothing
// of it, on any call.
TEST_F(CamAutControl, AnErrorStateFreesNoListLockThatItNoLongerHolds) {
  reject_next = true;
  enable();
  ASSERT_TRUE(fb.Error);
  ASSERT_EQ(r.slave_obj()->parListLock.lock, 0u) << "given back with the outcome";
  uint8_t other = 0;
  holdTheListLockAfterItsTicketWentRound(r.slave(), &other);
  if (HasFatalFailure()) return;
  ASSERT_EQ(other, fb.SlaveListTicket) << "the 8-bit ticket has gone round";
  for (int i = 0; i < 5; ++i) call();
  EXPECT_TRUE(fb.Error);
  EXPECT_EQ(r.slave_obj()->parListLock.lock, 1u) << "the holder keeps its list lock";
  EXPECT_EQ(unlockMcObjParArray(r.slave(), other), 1);
}

TEST_F(CamAutControl, OnACamCoupledSlaveNoStartUpListAndASignalIsRefused) {
  r.slave_obj()->plcState = 2050;
  enable();
  ASSERT_TRUE(fb.Active) << fb.ErrorID;
  for (const auto& l : lists) EXPECT_FALSE(has(l, 527)) << "no start-up list";
  const size_t n = lists.size();
  fb.Signal1 = 1;
  call();
  EXPECT_TRUE(fb.Error);
  EXPECT_EQ(fb.ErrorID, 29238u);
  EXPECT_EQ(lists.size(), n) << "nothing sent";
}

TEST_F(CamAutControl, StopAndStartTogetherHaltThroughState211AndReport29256) {
  enable();
  ASSERT_TRUE(fb.Active);
  r.slave_obj()->plcState = 2051;
  r.slave_obj()->automatFbId = 76;
  status(3);
  fb.Stop = fb.Start = 1;
  const size_t n = lists.size();
  for (int i = 0; i < 10 && !fb.Error; ++i) {
    call();
    if (fb.State == 213) r.drive_command(0);
  }
  EXPECT_TRUE(fb.Error);
  EXPECT_EQ(fb.ErrorID, 29256u);
  ASSERT_GE(lists.size(), n + 1);
  for (size_t k = n; k < lists.size(); ++k) EXPECT_FALSE(has(lists[k], 502)) << "no command list";
  EXPECT_TRUE(has(lists[n], 1009)) << "the running automat was halted first";
  EXPECT_EQ(r.slave_obj()->plcState, 512u) << "standing still again";
}

TEST_F(CamAutControl, ADownloadSendsTheCommonListAndOneListPerDefinedState) {
  enable();
  ASSERT_TRUE(fb.Active);
  const size_t n = lists.size();
  fb.InitData = 1;
  int calls = 0;
  for (; calls < 60 && !fb.DataInitialized && !fb.Error; ++calls) call();
  ASSERT_TRUE(fb.DataInitialized) << fb.ErrorID;
  ASSERT_EQ(lists.size(), n + 4) << "common part, states 0, 3, 7";
  EXPECT_EQ(lists[n].front().par, 503u);
  EXPECT_TRUE(has(lists[n], 926));
  EXPECT_EQ(lists[n + 1].front(), (SentEntry{507, 0, 1, false}));
  EXPECT_EQ(lists[n + 2].front(), (SentEntry{507, 3, 1, false}));
  EXPECT_EQ(lists[n + 3].front(), (SentEntry{507, 7, 1, false}));
  for (size_t k = n; k < lists.size(); ++k)
    for (const SentEntry& e : lists[k]) EXPECT_TRUE(e.shadowed || e.par == 507 || e.par == 508 || e.par == 1204) << e.par;
  EXPECT_TRUE(has(lists[n + 2], 637) && has(lists[n + 2], 510) && has(lists[n + 2], 513));
  EXPECT_EQ(r.slave_obj()->automatFbId, 3u);
  // while Running: no 926, 637, 510 and no events
  fb.InitData = 0;
  call();
  status(3);
  const size_t m = lists.size();
  fb.InitData = 1;
  for (int i = 0; i < 60 && lists.size() < m + 4 && !fb.Error; ++i) call();
  ASSERT_EQ(lists.size(), m + 4) << fb.ErrorID;
  for (size_t k = m; k < lists.size(); ++k)
    for (uint16_t par : {926, 637, 510, 508, 513}) EXPECT_FALSE(has(lists[k], par)) << par;
}

struct Refusal {
  uint16_t owner;
  bool virtual_slave;
  bool restart;
  uint16_t error;
};

class CamAutControlRefusals : public CamAutControl, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CamAutControlRefusals, StartOrRestartRefused) {
  const Refusal& c = GetParam();
  enable();
  ASSERT_TRUE(fb.Active) << fb.ErrorID;
  if (c.virtual_slave) r.slave()->obj_type = 4;  // ncV_AXIS
  r.slave_obj()->automatFbId = c.owner;
  const size_t n = lists.size();
  (c.restart ? fb.Restart : fb.Start) = 1;
  for (int i = 0; i < 5 && !fb.Error; ++i) call();
  EXPECT_EQ(fb.ErrorID, c.error);
  EXPECT_EQ(lists.size(), n);
}

INSTANTIATE_TEST_SUITE_P(Table, CamAutControlRefusals,
                         ::testing::Values(Refusal{136, false, false, 29272}, Refusal{146, false, true, 29272},
                                           Refusal{76, true, true, 29207}));

TEST_F(CamAutControl, AStartClaimsTheSlaveAt2051) {
  enable();
  r.slave_obj()->automatFbId = 76;
  fb.Start = 1;
  for (int i = 0; i < 5 && r.slave_obj()->plcState != 2051; ++i) call();
  ASSERT_FALSE(lists.empty());
  EXPECT_EQ(lists.back().back(), (SentEntry{502, 260, 2, false}));
  EXPECT_EQ(r.rig.list().hdr.listMode, MC_LIST_MODE_MOVE);
  EXPECT_EQ(r.slave_obj()->plcState, 2051u);
  EXPECT_EQ(r.slave_obj()->activeFbId, 3u);
}

TEST(CamAutReadPosition, UserUnitsWithinThePeriod) {
  // period 3600, modulo offset 100, factor 10, value 50: (50 - 100) mod 3600 = 3550
  EXPECT_FLOAT_EQ(McAutPositionUnits(50, 3600, 100, 0.1f), 355.0f);
  EXPECT_FLOAT_EQ(McAutPositionUnits(3750, 3600, 100, 0.1f), 5.0f);
  EXPECT_FLOAT_EQ(McAutPositionUnits(-25, 0, 100, 0.1f), -2.5f);
}

// The read runs under the block's own FB id: one read service 165/265 with FB 75 on the
// slave's ParID of slot 94 into the block's DINT, no type request before it; the answer
// word equal to the ParID gives Done and the position, 0xFFFF gives 29226, the list
// released either way.
TEST(CamAutReadPosition, ReadsSlot94UnderItsOwnFbId) {
  CamInRig r;
  struct Row { uint16_t answer; bool done; uint16_t error; float position; };
  for (Row w : std::vector<Row>{{771, true, 0, 12.345f}, {0xFFFF, false, 29226, 0.0f}}) {
    r.rig.calls.clear();
    MC_KV_ReadAutPosition_typ p{};
    p.Axis = r.slave();
    p.Execute = 1;
    MC_KV_ReadAutPosition(&p);
    ASSERT_EQ(r.rig.calls.size(), 1u) << w.answer;
    EXPECT_EQ(r.rig.calls[0].subject, 165u);
    EXPECT_EQ(r.rig.calls[0].action, 265u);
    EXPECT_EQ(r.rig.calls[0].fb, 75u) << "the block's own FB id";
    EXPECT_EQ(r.slave()->par_id, 771u);
    EXPECT_EQ(r.slave()->par_pointer, &p.Value);
    EXPECT_TRUE(p.Busy);
    EXPECT_NE(r.slave_obj()->parListLock.lock, 0u) << "one service per axis";
    p.Value = 12345;  // as the NC manager copies the drive's value
    std::memcpy(reinterpret_cast<uint8_t*>(r.slave()) + NC_AX_SVC_ANSWER, &w.answer, 2);
    MC_KV_ReadAutPosition(&p);
    EXPECT_EQ(p.Done, w.done) << w.answer;
    EXPECT_EQ(p.ErrorID, w.error) << w.answer;
    EXPECT_FLOAT_EQ(p.Position, w.position) << w.answer;
    EXPECT_EQ(r.slave_obj()->parListLock.lock, 0u) << w.answer;
    EXPECT_EQ(r.rig.calls.size(), 1u) << "nothing more asked";
    p.Execute = 0;
    MC_KV_ReadAutPosition(&p);
    EXPECT_FALSE(p.Done || p.Error);
  }
}

}  // namespace

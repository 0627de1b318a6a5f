// MC_KV_InitAutData called cycle by cycle on a hand-wired drive channel (the cam-in
// rig: the slave is the real axis, the automat master the channel's virtual axis, both
// 1000 drive units per unit): the lists it hands over (ParID, value, length, shadowed
// or direct), every one within the 130-entry area, the reset list when another kind of
// block configured the automat, the shadow after accepted and rejected lists, and the
// selector checks as a table.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "mc_cam_in_rig.hpp"
#include "mc_globals.h"
#include "mc_locks.h"
#include "orv10/mc/mc_camaut.h"
#include "orv10/mc/mc_errors.h"
#include "../core/list_lock_round.hpp"

namespace {

using mctest::CamInRig;

std::vector<uint32_t>& traced() {
  static std::vector<uint32_t> t;
  return t;
}
void trace(MC_NC_LIST*, void*, unsigned short, unsigned short event, unsigned short fb, unsigned short,
           unsigned short) {
  traced().push_back(static_cast<uint32_t>(fb) << 16 | event);
}
using mctest::SentEntry;

// States 0, 3 and 7 defined: state 0 starts into state 3 (event 0, type 10), state 3
// runs cam 2 and goes on to 7 on signal 1, state 7 runs cam 3 with a compensation and
// its own limits and goes back to 3.
CamAutomatData_typ three_states(ORV10AXIS_typ* master) {
  CamAutomatData_typ d{};
  d.Common.Master = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(master));
  d.Common.StartPosition = 10.0f;
  d.Common.StartInterval = 360.0f;
  d.Common.MaxMasterVelocity = 100.0f;
  d.Common.StartMode = 0;
  d.State[0].Event[0] = {10, 0, {0, 0}, 0, 3, {0, 0, 0}};
  d.State[3].CamIndex = 2;
  d.State[3].MasterFactor = 360000;
  d.State[3].SlaveFactor = 100000;
  d.State[3].Event[0] = {20, 1, {0, 0}, 0, 7, {0, 0, 0}};
  d.State[7].CamIndex = 3;
  d.State[7].MasterFactor = 360000;
  d.State[7].SlaveFactor = 50000;
  d.State[7].CompMode = 1;
  d.State[7].MasterCompDistance = 90.0f;
  d.State[7].SlaveCompDistance = 20.0f;
  d.State[7].CompLimits = 1;
  d.State[7].MinMasterCompDistance = 1.0f;
  d.State[7].MinSlaveCompDistance = -100.0f;
  d.State[7].MaxSlaveCompDistance = 100.0f;
  d.State[7].MaxSlaveCompVelocity = 50.0f;
  d.State[7].MaxSlaveCompAccel1 = d.State[7].MaxSlaveCompAccel2 = 500.0f;
  d.State[7].Event[0] = {20, 0, {0, 0}, 5, 3, {0, 0, 0}};
  return d;
}

class CamAutTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    data = three_states(r.master());
    fb.Axis = r.slave();
    fb.StateIndex = 255;
    fb.EventIndex = 255;
    fb.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&data));
    r.slave_obj()->automatFbId = 9;  // after MC_KV_InitAutPar
  }
  // One call; the list it handed over, if any, goes to `lists`.
  void call() {
    MC_KV_InitAutData(&fb);
    if (fb.State == 35 && !taken) {
      lists.push_back(r.sent());
      taken = true;
    }
  }
  // Runs the transfer to its end, accepting (or rejecting, when asked) every list.
  void run(bool reject_first = false) {
    fb.Execute = 1;
    for (int i = 0; i < 200 && !fb.Done && !fb.Error; ++i) {
      call();
      if (taken) {
        if (reject_first && lists.size() == 1) r.reject();
        else r.accept();
        taken = false;
      }
    }
  }
  void restart() {
    fb.Execute = 0;
    call();
    lists.clear();
  }
  static std::vector<uint16_t> pars(const std::vector<SentEntry>& l) {
    std::vector<uint16_t> v;
    for (const SentEntry& e : l) v.push_back(e.par);
    return v;
  }
  static int count(const std::vector<SentEntry>& l, uint16_t par) {
    int n = 0;
    for (const SentEntry& e : l) n += e.par == par;
    return n;
  }
  static uint32_t value_of(const std::vector<SentEntry>& l, uint16_t par, int nth = 0) {
    for (const SentEntry& e : l)
      if (e.par == par && nth-- == 0) return e.value;
    return 0xDEADBEEF;
  }

  CamInRig r;
  CamAutomatData_typ data{};
  MC_KV_InitAutData_typ fb{};
  std::vector<std::vector<SentEntry>> lists;
  bool taken = false;
};

TEST_F(CamAutTransfer, AfterAnotherBlockTheResetListThenOneListOfTheCommonPartAndStates037) {
  run();
  ASSERT_TRUE(fb.Done) << fb.ErrorID;
  EXPECT_FALSE(fb.Busy);
  ASSERT_EQ(lists.size(), 2u);
  std::vector<SentEntry> reset = {{194, 255, 1, false}};
  for (uint32_t s = 0; s < 15; ++s) reset.push_back({194, s, 1, false});
  EXPECT_EQ(lists[0], reset);
  const std::vector<SentEntry>& l = lists[1];
  // the common part: the master on the same drive (the virtual axis's 412), the start
  // position 10 units on the master's period (first value at or above its position 0),
  // the interval, the maximum master speed; unchanged values are left out
  const std::vector<SentEntry> head = {{503, 412, 2, true}, {504, 10000, 4, true}, {505, 360000, 4, true}};
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(std::vector<SentEntry>(l.begin(), l.begin() + 3), head);
  float vmax = 0;
  std::memcpy(&vmax, &l[3].value, 4);
  EXPECT_EQ(l[3].par, 506u);
  EXPECT_FLOAT_EQ(vmax, 100000.0f);
  // state 0: its index and its start event; states 3 and 7 with their parameters and
  // events; nothing for the states that are not defined
  const std::vector<uint16_t> want = {503, 504, 505, 506,
                                      507, 508, 513, 515,
                                      507, 509, 519, 520, 508, 513, 514, 515,
                                      507, 509, 519, 520, 510, 511, 512, 523, 607, 609, 764, 766, 768,
                                      508, 513, 528, 515};
  EXPECT_EQ(pars(l), want);
  EXPECT_EQ(value_of(l, 507, 1), 3u);
  EXPECT_EQ(value_of(l, 507, 2), 7u);
  EXPECT_EQ(value_of(l, 511), 90000u);
  EXPECT_EQ(value_of(l, 512), 20000u);
  EXPECT_EQ(value_of(l, 607), static_cast<uint32_t>(-100000));
  EXPECT_EQ(r.slave_obj()->automatFbId, 76u);
  EXPECT_EQ(r.rig.list().hdr.listMode, MC_LIST_MODE_PAR);
  EXPECT_EQ(r.rig.list().hdr.entryFormat, MC_ENTRY_SHADOWED);
  // the shadow follows the accepted lists
  EXPECT_EQ(r.slave_obj()->automat.state[3].s.camIndex, 2u);
  EXPECT_EQ(r.slave_obj()->automat.state[7].s.limitsSent, 1u);
  EXPECT_EQ(r.slave_obj()->automat.c.startInterval, 360000u);
  EXPECT_EQ(r.slave_obj()->parListLock.lock, 0u) << "the list lock is given back with the last outcome";
  // Done until Execute falls
  call();
  EXPECT_TRUE(fb.Done);
  restart();
  EXPECT_FALSE(fb.Done);
}

TEST_F(CamAutTransfer, TheSameStructureAgainWithoutTheCommonPartSendsNoListAndIsDoneAtOnce) {
  run();
  ASSERT_TRUE(fb.Done);
  restart();
  const NC_NET_TRACE_INFO_MC_FB_FN saved = p_NetTraceInfo_MC_FB;
  p_NetTraceInfo_MC_FB = &trace;
  traced().clear();
  for (uint8_t lock : {0, 1}) {
    fb.InitCommon = 253;
    fb.LockMode = lock;
    fb.Execute = 1;
    call();
    EXPECT_TRUE(fb.Done) << int(lock) << ": done in the first call, no outcome waited for";
    EXPECT_TRUE(lists.empty()) << int(lock);
    EXPECT_EQ(r.slave_obj()->parListLock.lock, 0u);
    restart();
  }
  p_NetTraceInfo_MC_FB = saved;
  EXPECT_EQ(traced(), (std::vector<uint32_t>{76u << 16 | 0xFFD7u, 76u << 16 | 0xFFD7u})) << "done without a list";
}

TEST_F(CamAutTransfer, AfterTheControlBlockNoResetList) {
  r.slave_obj()->automatFbId = 3;
  r.slave_obj()->automat = r.def;
  run();
  ASSERT_TRUE(fb.Done) << fb.ErrorID;
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(count(lists[0], 194), 0);
}

TEST_F(CamAutTransfer, LockModeOpensTheFirstListAndClosesTheLast) {
  fb.LockMode = 2;
  run();
  ASSERT_TRUE(fb.Done) << fb.ErrorID;
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(count(lists[0], 527), 0) << "the reset list carries no lock";
  EXPECT_EQ(lists[1].front(), (SentEntry{527, 2, 1, false}));
  EXPECT_EQ(lists[1].back(), (SentEntry{527, 0, 1, false}));
}

TEST_F(CamAutTransfer, StatesPerCycleBuildsThatManyDefinedStatesPerCall) {
  for (unsigned s : {1u, 2u, 4u, 5u}) {
    data.State[s].CamIndex = static_cast<uint16_t>(s);
    data.State[s].MasterFactor = 1;
  }
  r.slave_obj()->automatFbId = 76;
  fb.StatesPerCycle = 2;
  fb.Execute = 1;
  std::vector<int> per_call;
  int before = 0;
  for (int i = 0; i < 20 && !taken; ++i) {
    call();
    int n = 0;
    for (unsigned e = 0; e < r.rig.list().hdr.length / 20u || (!taken && e < fb.EntryCount); ++e)
      n += r.slave_obj()->parList.entry[e].ParID == 507;
    per_call.push_back(n - before);
    before = n;
  }
  ASSERT_TRUE(taken);
  // state 0 (no parameters of its own, not counted), 1 and 2; then 3 and 4; then 5 and 7
  EXPECT_EQ(per_call, (std::vector<int>{3, 2, 2}));
}

TEST_F(CamAutTransfer, AStateWhoseCamIndexWentBackToZeroIsSentOnceWith509Zero) {
  r.slave_obj()->automatFbId = 76;
  run();
  ASSERT_TRUE(fb.Done);
  restart();
  data.State[7].CamIndex = 0;
  fb.InitCommon = 253;
  run();
  ASSERT_TRUE(fb.Done);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0], (std::vector<SentEntry>{{507, 7, 1, false}, {509, 0, 2, true}}));
  restart();
  run();
  EXPECT_TRUE(lists.empty()) << "a third transfer: state 7 is no longer defined";
}

TEST_F(CamAutTransfer, WhileTheAutomatRunsItsModesTypesAndMasterParIdsAreNotSent) {
  r.slave_obj()->automatFbId = 76;
  r.slave_obj()->plcState = 2051;
  data.Common.StartMode = 3;
  data.State[3].MasterParID = 0;
  data.State[7].CompMode = 1;
  run();
  ASSERT_TRUE(fb.Done) << fb.ErrorID;
  for (const auto& l : lists)
    for (uint16_t par : {926, 637, 510, 513, 514}) EXPECT_EQ(count(l, par), 0) << par;
  EXPECT_EQ(r.slave_obj()->automat.state[3].s.event[0].type, 0u) << "the shadow keeps the old type";
  // outside 2051 a later transfer sends them
  restart();
  r.slave_obj()->plcState = 512;
  run();
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(count(lists[0], 926), 1);
  EXPECT_EQ(count(lists[0], 513), 3);
  EXPECT_EQ(count(lists[0], 510), 1);
}

TEST_F(CamAutTransfer, ARejectedResetListFillsTheShadowSoEverythingCountsAsChanged) {
  run(true);
  ASSERT_TRUE(fb.Error);
  EXPECT_EQ(fb.ErrorID, 29217u);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&r.slave_obj()->automat);
  for (size_t i = 0; i < sizeof(AutParImage); ++i) ASSERT_EQ(b[i], 0xFFu) << i;
  EXPECT_EQ(r.slave_obj()->parListLock.lock, 0u);
  // owner 76 now: the next transfer sends without a reset, every defined value
  restart();
  run();
  ASSERT_TRUE(fb.Done) << fb.ErrorID;
  ASSERT_GE(lists.size(), 1u);
  EXPECT_EQ(count(lists[0], 194), 0);
  EXPECT_EQ(count(lists[0], 795), 1) << "a value equal to the default goes out too";
}

// A transfer that failed after giving its list back (the reset list rejected) stays in
// its error state while Execute stays TRUE. Once the slave's 8-bit list ticket has gone
// round to the block's, another holder's list lock carries it: the waiting block frees
// nothing of it, on any call.
TEST_F(CamAutTransfer, AnErrorStateFreesNoListLockThatItNoLongerHolds) {
  run(true);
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

TEST_F(CamAutTransfer, EveryListStaysWithinTheAreaAndNoEntryFollowsASkippedState) {
  for (unsigned s = 1; s < 15; ++s) {
    CamAutomatState_typ& st = data.State[s];
    st = data.State[7];
    st.CamIndex = static_cast<uint16_t>(s);
    st.RepeatCount = 2;
    st.RepeatCountInit = 1;
    st.RelEntryDistance = 1.0f;
    st.SlaveCompJoltTime = 0.01f;
    st.MinSlaveCompVelocity = 1.0f;
    st.MasterParID = 0;
    for (unsigned e = 0; e < 5; ++e) st.Event[e] = {static_cast<uint8_t>(20 + e), 1, {0, 0}, e + 1, 3, {0, 0, 0}};
  }
  data.State[9].Skip = 1;
  run();
  ASSERT_TRUE(fb.Done) << fb.ErrorID;
  ASSERT_GE(lists.size(), 3u);
  std::vector<uint32_t> states;
  for (const auto& l : lists) {
    EXPECT_LE(l.size(), 130u);
    for (const SentEntry& e : l)
      if (e.par == 507) states.push_back(e.value);
  }
  for (uint32_t s : states) EXPECT_NE(s, 9u);
  // each defined state once (the events of a state split over two lists select it again
  // only where a new list begins inside its events)
  for (uint32_t s = 0; s < 15; ++s)
    if (s != 9) {
      EXPECT_GE(std::count(states.begin(), states.end(), s), 1) << s;
    }
}

// A state whose Skip is 1 is never sent, also when only its events are selected.
TEST_F(CamAutTransfer, TheEventsOfASkippedStateAreNotSentEither) {
  r.slave_obj()->automatFbId = 76;
  data.State[3].Skip = 1;
  for (uint8_t ev : {254, 0}) {
    fb.StateIndex = 3;
    fb.EventIndex = ev;
    fb.InitCommon = 253;
    run();
    EXPECT_TRUE(fb.Done) << int(ev);
    EXPECT_TRUE(lists.empty()) << int(ev);
    restart();
  }
}

struct BadInput {
  uint8_t init_common, state, event, per_cycle, lock;
  bool no_address;
  float interval0;
  uint16_t error;
};

class CamAutTransferInputs : public CamAutTransfer, public ::testing::WithParamInterface<BadInput> {};

TEST_P(CamAutTransferInputs, FailAtTheStartWithNothingSent) {
  const BadInput& b = GetParam();
  fb.InitCommon = b.init_common;
  fb.StateIndex = b.state;
  fb.EventIndex = b.event;
  fb.StatesPerCycle = b.per_cycle;
  fb.LockMode = b.lock;
  if (b.no_address) fb.DataAddress = 0;
  data.Common.IntervalStartPosition[0] = b.interval0;
  fb.Execute = 1;
  call();
  EXPECT_TRUE(fb.Error);
  EXPECT_EQ(fb.ErrorID, b.error);
  EXPECT_TRUE(lists.empty());
  EXPECT_EQ(r.slave_obj()->parListLock.lock, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CamAutTransferInputs,
    ::testing::Values(BadInput{0, 255, 254, 0, 0, false, 0.0f, 29217}, BadInput{0, 255, 2, 0, 0, false, 0.0f, 29217},
                      BadInput{1, 255, 255, 0, 0, false, 0.0f, 29217}, BadInput{0, 15, 255, 0, 0, false, 0.0f, 29217},
                      BadInput{0, 3, 5, 0, 0, false, 0.0f, 29217}, BadInput{0, 255, 255, 15, 0, false, 0.0f, 29217},
                      BadInput{0, 255, 255, 0, 3, false, 0.0f, 29217}, BadInput{0, 255, 255, 0, 0, true, 0.0f, 29257},
                      BadInput{0, 255, 255, 0, 0, false, 1.0e-6f, 29217}));

TEST_F(CamAutTransfer, ACoupledSlaveOrARunningAutomatOfAnotherBlockRefuses) {
  for (uint16_t code : {2049, 2050}) {
    r.slave_obj()->plcState = code;
    fb.Execute = 1;
    call();
    EXPECT_EQ(fb.ErrorID, 29255u) << code;
    restart();
  }
  r.slave_obj()->plcState = 2051;
  r.slave_obj()->automatFbId = 146;
  fb.Execute = 1;
  call();
  EXPECT_EQ(fb.ErrorID, 29255u);
}

}  // namespace

// The cam transition block through a booted NC manager with the library bound
// (McFixture), the two POWERLINK drives run by the drive-control library (the gear
// scenario's rig): a line cam {0, 0}, {360, 100} at place 2 of X2's drive (factors 1000:
// the cam spans 360000 of X1, rises 100000 of X2), cam cycles of 400 master and 120
// slave units, so every transition joins the cycles over 40000 and 20000 increments.
// With all options the first Enable sends the network list (777 and the wiring of the
// fourteen drive blocks, then the four change entries), then the automat list (the
// resets, states 0, 6, 1, 2, 3, 4, 5); Start writes the entry trigger, the drive enters
// the cam through the entry compensation at the start interval, runs the cycles with
// their transitions, an Update framed by 527 = 2 and 527 = 0 takes effect at the next
// change; Exit writes the exit trigger and the drive runs the exit compensation to
// standstill. The lists per call and 517, 529, 619 and 771 per cycle are golden traces
// in golden/ (written anew only with MC_GOLDEN_REGEN=1).
#include <cstdio>
#include <limits>
#include <string>
#include <vector>
#include <cstdlib>
#include <set>
#include "cam_scenario_rig.hpp"
#include "golden_trace.hpp"
#include "trace_capture.hpp"
#include "mc_aut_data.h"
#include "mc_cam_ext_data.h"
#include "orv10/mc/mc_cam_transition.h"
#include "../core/list_lock_round.hpp"

namespace {

using mctest::List;

class CamTransitionScenario : public mctest::CamScenarioRig {
 protected:
  void call(MC_KV_CamTransition_typ& fb) {
    recordCall("state", [&] {
      MC_KV_CamTransition(&fb);
      return static_cast<int>(fb.State);
    });
  }
  void cycle(MC_KV_CamTransition_typ& fb, MC_MoveVelocity_typ* v = nullptr, bool trace = true) {
    if (v) MC_MoveVelocity(v);
    call(fb);
    step();
    if (!trace) return;
    char b[96];
    state = readPar(2, 517);
    const uint32_t k = readPar(2, 529);
    const int32_t pos = static_cast<int32_t>(readPar(2, 771));
    std::snprintf(b, sizeof b, "%d %u %u %d %d\n", n_call, state, k, static_cast<int32_t>(readPar(2, 619)), pos);
    // the slave's travel over each transition (a compensation segment in state 2 or 5)
    if (k == 1 && (state == 2 || state == 5) && !(kind == 1 && state == comp_state)) comp_start = pos;
    if (kind == 1 && (comp_state == 2 || comp_state == 5) && !(k == 1 && state == comp_state))
      comps.push_back({comp_state, pos - comp_start});
    kind = k;
    comp_state = state;
    cycles += b;
  }
  void activate(MC_KV_CamTransition_typ& fb) {
    fb.Enable = 1;
    for (int i = 0; i < 3000 && !fb.Active && !fb.Error; ++i) cycle(fb, nullptr, false);
    ASSERT_TRUE(fb.Active) << fb.ErrorID << " state " << int(fb.State) << ": " << logText();
  }
  void release(MC_KV_CamTransition_typ& fb) {
    fb.Enable = fb.Start = fb.Exit = fb.Update = 0;
    for (int i = 0; i < 400 && (fb.Busy || fb.Active || fb.Error); ++i) cycle(fb, nullptr, false);
    ASSERT_FALSE(fb.Busy);
  }
  static bool hasPar(const List& l, uint16_t par) {
    return std::find_if(l.begin(), l.end(), [&](const auto& e) { return e.first == par; }) != l.end();
  }
  static std::set<uint32_t> selected(const List& l) {
    std::set<uint32_t> s;
    for (const auto& e : l)
      if (e.first == 507) s.insert(e.second);
    return s;
  }

  uint32_t state = 0, kind = 0, comp_state = 0;
  int32_t comp_start = 0;
  std::vector<std::pair<uint32_t, int32_t>> comps;  // state, slave travel of each transition
};

MC_KV_CamTransition_typ block(ORV10AXIS_typ* m, ORV10AXIS_typ* s, uint16_t options = 7) {
  MC_KV_CamTransition_typ fb{};
  fb.Master = m;
  fb.Slave = s;
  fb.CamTableID = 2;
  fb.MasterFactor = fb.SlaveFactor = 1000.0f;
  fb.MasterInterval = 400.0f;
  fb.SlaveInterval = 120.0f;
  fb.EntryMasterDistance = 90.0f;
  fb.EntrySlaveDistance = 20.0f;
  fb.ExitMasterDistance = 90.0f;
  fb.ExitSlaveDistance = 10.0f;
  fb.ExitThreshold = 180.0f;
  fb.MasterMaxVelocity = 200.0f;
  fb.Options = options;
  return fb;
}

uint16_t var(const MC_KV_CamTransition_typ& fb, unsigned k) { return McDfbPar(MC_DFB_VAR, k, fb.SlotVar); }

TEST_F(CamTransitionScenario, EntersRunsTheCyclesWithTransitionsAndExitsToStandstill) {
  downloadCam();
  if (HasFatalFailure()) return;
  MC_KV_CamTransition_typ fb = block(x1, x2);
  // factors 100: cycles of 40 master and 12 slave units, a cam of 36 and 10
  fb.MasterFactor = fb.SlaveFactor = 100.0f;
  fb.MasterInterval = 40.0f;
  fb.SlaveInterval = 12.0f;
  fb.EntryMasterDistance = fb.ExitMasterDistance = 9.0f;
  fb.EntrySlaveDistance = 2.0f;
  fb.ExitSlaveDistance = 1.0f;
  fb.ExitThreshold = 18.0f;
  activate(fb);
  if (HasFatalFailure()) return;
  ASSERT_EQ(lists.size(), 3u) << "network, cyclic reads, automat\n" << calls;
  EXPECT_EQ(fb.CycleMasterComp, 4000);
  EXPECT_EQ(fb.CycleSlaveComp, 2000);
  EXPECT_EQ(fb.ExitThresholdScaled, 18000);
  const List& net = lists[0];
  unsigned made = 0;
  for (const auto& e : net) made += e.first == 777;
  EXPECT_EQ(made, 14u) << "fourteen instances, no PID without a master ParID";
  ASSERT_GE(net.size(), 4u);
  const List tail(net.end() - 4, net.end());
  const List want_tail = {{McDfbPar(MC_DFB_ARITH, 1, fb.SlotArith), 542},  // X1 over the network
                          {McDfbPar(MC_DFB_CMP, 1, fb.SlotCmp), 0x468CA000u},  // 18000.0f
                          {McDfbPar(MC_DFB_CMP, 0, fb.SlotCmp + 1), var(fb, 2)},
                          {McDfbPar(MC_DFB_LOGIC, 1, fb.SlotLogic + 3), var(fb, 2)}};
  EXPECT_EQ(tail, want_tail);
  const List& aut = lists[2];
  const List head = {{194, 255}, {194, 0}, {194, 1}, {194, 2}, {194, 3}, {194, 4}, {194, 5}, {194, 6}, {920, 2}};
  const auto h = std::find(aut.begin(), aut.end(), head.front());
  ASSERT_NE(h, aut.end());
  EXPECT_EQ(List(h, h + 9), head);
  EXPECT_TRUE(has(aut, 505, 40000u));
  EXPECT_TRUE(has(aut, 504, 360000u - 9000u)) << "the next period start minus the entry distance";
  EXPECT_TRUE(has(aut, 511, 4000u));
  EXPECT_TRUE(has(aut, 512, 2000u));
  EXPECT_EQ(selected(aut), (std::set<uint32_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(aut.back(), (std::pair<uint16_t, uint32_t>(502, 260)));
  EXPECT_EQ(mc_obj_of(x2)->automatFbId, 94u);

  // Start: the entry trigger alone
  fb.Start = 1;
  for (int i = 0; i < 20 && lists.size() == 3; ++i) cycle(fb);
  ASSERT_EQ(lists.size(), 4u);
  EXPECT_EQ(lists.back(), (List{{var(fb, 8), 1}}));
  MC_MoveVelocity_typ v{};
  masterRuns(v, 20.0f, 200.0f);
  std::vector<uint32_t> seen;
  auto note = [&] {
    if (seen.empty() || seen.back() != state) seen.push_back(state);
  };
  bool transition = false, in_cam = false, entering = false;
  for (int i = 0; i < 6000 && !(transition && in_cam && state == 2 && seen.size() >= 4); ++i) {
    cycle(fb, &v);
    note();
    transition |= fb.InTransition != 0;
    in_cam |= fb.InCam != 0;
    entering |= fb.EnteringCam != 0;
  }
  EXPECT_TRUE(entering);
  EXPECT_TRUE(in_cam);
  EXPECT_TRUE(transition) << "the compensation between two cycles";
  // Update: a new slave interval; framed by the lock, it takes effect at the next change
  fb.SlaveInterval = 13.0f;
  fb.Update = 1;
  const size_t b = lists.size();
  for (int i = 0; i < 20 && lists.size() == b; ++i) cycle(fb, &v);
  ASSERT_EQ(lists.size(), b + 1);
  const List& up = lists.back();
  ASSERT_GE(up.size(), 3u);
  EXPECT_EQ(up.front(), (std::pair<uint16_t, uint32_t>(527, 2)));
  EXPECT_TRUE(has(up, 512, 3000u));
  EXPECT_EQ(up.back(), (std::pair<uint16_t, uint32_t>(527, 0)));
  // a second rising Update while the first is latched (the switch to state 5 pending)
  // takes nothing over: no list carries the new interval
  fb.SlaveInterval = 14.0f;
  fb.Update = 0;
  cycle(fb, &v);
  fb.Update = 1;
  cycle(fb, &v);
  for (int i = 0; i < 4000 && !fb.UpdateDone; ++i) {
    cycle(fb, &v);
    note();
  }
  EXPECT_TRUE(fb.UpdateDone) << calls;
  for (size_t i = b + 1; i < lists.size(); ++i) EXPECT_FALSE(hasPar(lists[i], 527)) << calls;
  // the new transition after the next change: state 5, then state 2 again
  const size_t at5 = seen.size();
  for (int i = 0; i < 4000; ++i) {
    cycle(fb, &v);
    note();
    if (seen.size() >= at5 + 2 && std::find(seen.begin() + at5 - 1, seen.end(), 5u) != seen.end() && state == 2 &&
        kind == 0)
      break;
  }
  ASSERT_GE(comps.size(), 3u);
  EXPECT_EQ(comps.front(), (std::pair<uint32_t, int32_t>(2, 2000))) << "the first transition: 12 - 10 slave units";
  EXPECT_EQ(comps.back(), (std::pair<uint32_t, int32_t>(2, 3000))) << "after the update: 13 - 10";
  // Exit: the exit trigger, the exit compensation, standstill in state 0
  fb.Exit = 1;
  const size_t b2 = lists.size();
  for (int i = 0; i < 20 && lists.size() == b2; ++i) cycle(fb, &v);
  ASSERT_GE(lists.size(), b2 + 1);
  EXPECT_EQ(lists[b2], (List{{var(fb, 0), 1}}));
  bool exiting = false;
  for (int i = 0; i < 6000 && !(exiting && state == 0); ++i) {
    cycle(fb, &v);
    note();
    exiting |= fb.ExitingCam != 0;
  }
  EXPECT_TRUE(exiting);
  EXPECT_EQ(state, 0u);
  int32_t last = static_cast<int32_t>(readPar(2, 771));
  for (int i = 0; i < 20; ++i) cycle(fb, &v);
  EXPECT_EQ(static_cast<int32_t>(readPar(2, 771)), last) << "the slave stands";
  EXPECT_FALSE(fb.Error) << fb.ErrorID;
  ASSERT_GE(seen.size(), 5u);
  std::string path;
  for (uint32_t s : seen) path += std::to_string(s) + " ";
  EXPECT_EQ(seen[0], 0u) << path;
  EXPECT_NE(path.find("6 1 2"), std::string::npos) << path;
  EXPECT_NE(path.find("3"), std::string::npos) << path;
  mctest::golden(CAM_GOLDEN_DIR, "kv_cam_transition_lists", calls);
  mctest::golden(CAM_GOLDEN_DIR, "kv_cam_transition_cycles", cycles);
}

TEST_F(CamTransitionScenario, RefusalsBeforeAnyCommand) {
  downloadCam(65536.0f);
  if (HasFatalFailure()) return;
  struct Case { const char* what; uint16_t options, mode; uint8_t cam; float mf, ft; uint16_t want; } cases[] = {
      {"Options 8", 8, 0, 2, 1.0f, 0.0f, 29217},
      {"FactorMode 2", 7, 2, 2, 1.0f, 0.0f, 29217},
      {"CamTableID 15", 7, 0, 15, 1.0f, 0.0f, 29250},
      {"CamTableID 254", 7, 0, 254, 1.0f, 0.0f, 29250},
      {"65536 x 65536", 7, 0, 2, 65536.0f, 0.0f, 29217},
      {"FactorTime below 5 cycles", 7, 1, 2, 1.0f, 0.0f, 29217},
  };
  for (const Case& c : cases) {
    MC_KV_CamTransition_typ fb = block(x1, x2);
    fb.Options = c.options;
    fb.FactorMode = c.mode;
    fb.CamTableID = c.cam;
    fb.MasterFactor = c.mf;
    fb.FactorTime = c.ft;
    fb.MasterInterval = 70000.0f;
    fb.Enable = 1;
    lists.clear();
    for (int i = 0; i < 20 && !fb.Error; ++i) cycle(fb, nullptr, false);
    EXPECT_TRUE(fb.Error) << c.what;
    EXPECT_EQ(fb.ErrorID, c.want) << c.what;
    EXPECT_TRUE(lists.empty()) << c.what << "\n" << calls;
    EXPECT_EQ(mc_obj_of(x2)->plcState, 512u) << c.what;
    fb.Enable = 0;
    cycle(fb, nullptr, false);
    EXPECT_FALSE(fb.Error) << c.what;
  }
}

// Every REAL input that becomes an increment or goes to the drive, as a table: a value
// that is no number, an infinity, or one beyond the drive's 32 bits once scaled is refused
// with 29217 before any list (the conversions would read NaN as 0 and saturate the rest,
// an entry over no master distance or a threshold of 2^31); the slave stays at StandStill.
// The sound row activates.
TEST_F(CamTransitionScenario, RealInputsNonFinite) {
  downloadCam();
  if (HasFatalFailure()) return;
  const float big = 3e9f / static_cast<float>(mc_obj_of(x1)->factor);  // beyond 2^31 increments
  const struct In {
    const char* name;
    float MC_KV_CamTransition_typ::*field;
  } inputs[] = {
      {"MasterInterval", &MC_KV_CamTransition_typ::MasterInterval},
      {"SlaveInterval", &MC_KV_CamTransition_typ::SlaveInterval},
      {"MasterStartPosition", &MC_KV_CamTransition_typ::MasterStartPosition},
      {"MasterFactor", &MC_KV_CamTransition_typ::MasterFactor},
      {"SlaveFactor", &MC_KV_CamTransition_typ::SlaveFactor},
      {"FollowUpSelect", &MC_KV_CamTransition_typ::FollowUpSelect},
      {"EntryMasterDistance", &MC_KV_CamTransition_typ::EntryMasterDistance},
      {"EntrySlaveDistance", &MC_KV_CamTransition_typ::EntrySlaveDistance},
      {"EntryDistanceInCam", &MC_KV_CamTransition_typ::EntryDistanceInCam},
      {"ExitMasterDistance", &MC_KV_CamTransition_typ::ExitMasterDistance},
      {"ExitSlaveDistance", &MC_KV_CamTransition_typ::ExitSlaveDistance},
      {"ExitThreshold", &MC_KV_CamTransition_typ::ExitThreshold},
      {"MasterMaxVelocity", &MC_KV_CamTransition_typ::MasterMaxVelocity},
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (const In& in : inputs) {
    const bool velocity = std::string(in.name) == "MasterMaxVelocity";
    std::vector<float> values = {nan, inf, -inf};
    if (!velocity) values.push_back(std::string(in.name).find("Factor") != std::string::npos ? 3e9f : big);
    for (float v : values) {
      MC_KV_CamTransition_typ fb = block(x1, x2);
      fb.*in.field = v;
      fb.Enable = 1;
      lists.clear();
      for (int i = 0; i < 20 && !fb.Error; ++i) cycle(fb, nullptr, false);
      EXPECT_EQ(fb.ErrorID, 29217u) << in.name << " = " << v;
      EXPECT_TRUE(lists.empty()) << in.name << " = " << v << "\n" << calls;
      EXPECT_EQ(mc_obj_of(x2)->plcState, 512u) << in.name << " = " << v;
      fb.Enable = 0;
      cycle(fb, nullptr, false);
    }
  }
  MC_KV_CamTransition_typ fb = block(x1, x2);
  activate(fb);
  release(fb);
}

// The slave's state code as other blocks leave it: a slave already coupled at Enable or
// not at standstill when the block takes it is refused before any list (29207); an
// ErrorStop while coupled gives 29229 and clears the slave's active block; a Start
// while the slave is no longer coupled is refused (29255) without the entry trigger.
// One case per rig: each leaves the slave's automat as the refusal found it.
struct StateCase {
  const char* what;
  bool coupled;
  uint16_t code;
  bool start;
  uint16_t want;
};

class CamTransitionSlaveState : public CamTransitionScenario, public ::testing::WithParamInterface<StateCase> {};

TEST_P(CamTransitionSlaveState, RefusedWithItsNumber) {
  const StateCase& c = GetParam();
  downloadCam();
  if (HasFatalFailure()) return;
  MC_OBJ* o = mc_obj_of(x2);
  MC_KV_CamTransition_typ fb = block(x1, x2);
  if (c.coupled) {
    activate(fb);
    if (HasFatalFailure()) return;
    ASSERT_EQ(o->plcState, 2050u);
  }
  o->plcState = c.code;  // as another block or the drive left it
  lists.clear();
  fb.Enable = 1;
  fb.Start = c.start;
  for (int i = 0; i < 50 && !fb.Error; ++i) cycle(fb, nullptr, false);
  EXPECT_TRUE(fb.Error);
  EXPECT_EQ(fb.ErrorID, c.want) << calls;
  for (const List& l : lists) EXPECT_FALSE(has(l, var(fb, 8), 1)) << "no entry trigger";
  if (!c.coupled) {
    EXPECT_TRUE(lists.empty()) << calls;
  }
  if (c.code == 1024) {
    EXPECT_EQ(o->activeFbId, 0u);
  }
  o->plcState = 512;
  fb.Start = 0;
  release(fb);
  if (HasFatalFailure()) return;
  EXPECT_FALSE(fb.Error);
}

INSTANTIATE_TEST_SUITE_P(States, CamTransitionSlaveState,
                         ::testing::Values(StateCase{"coupled_at_Enable", false, 2050, false, 29207},
                                           StateCase{"stopping_when_taken", false, 1280, false, 29207},
                                           StateCase{"ErrorStop_while_coupled", true, 1024, false, 29229},
                                           StateCase{"Start_not_coupled", true, 1280, true, 29255}),
                         [](const auto& i) { return std::string(i.param.what); });

TEST_F(CamTransitionScenario, DerivedValuesAndConfigurations) {
  downloadCam();
  if (HasFatalFailure()) return;
  struct Case {
    const char* what;
    uint8_t cam;
    uint16_t options, factor_mode;
    int32_t index, cmp, threshold;
    std::set<uint32_t> states;
  } cases[] = {
      {"253: index -1, periods 1", 253, 7, 0, -1, 400000 - 1000, 180000, {0, 1, 2, 3, 4, 5, 6}},
      {"bit 2 clear: threshold = period x factor", 2, 3, 0, 2, 40000, 360000, {0, 1, 2, 5, 6}},
      {"all bits clear: no states 3-5", 2, 0, 0, 2, 40000, 360000, {0, 1, 2, 6}},
      {"FactorMode 1, master at rest: factor 1", 2, 0, 1, 2, 400000 - 360, 360, {0, 1, 2, 6}},
  };
  for (const Case& c : cases) {
    MC_KV_CamTransition_typ fb = block(x1, x2, c.options);
    fb.CamTableID = c.cam;
    fb.FactorMode = c.factor_mode;
    fb.FactorTime = 1.0f;
    lists.clear();
    activate(fb);
    if (HasFatalFailure()) return;
    EXPECT_EQ(fb.CamIndex, c.index) << c.what;
    EXPECT_EQ(fb.CycleMasterComp, c.cmp) << c.what;
    EXPECT_EQ(fb.ExitThresholdScaled, c.threshold) << c.what;
    if (c.factor_mode) {
      EXPECT_EQ(fb.MasterFactorInt, 1) << c.what;
    }
    if (c.cam == 253) {
      EXPECT_EQ(fb.CamMasterPeriod, 1) << c.what;
    }
    const List& aut = lists.back();
    EXPECT_EQ(selected(aut), c.states) << c.what;
    // events 18 and 17 (the exit requests) of the cam states lead to the exit (3) with
    // option bit 2, else back to state 0, as the drive's shadow took them
    const uint8_t out = (c.options & 4) ? 3 : 0;
    for (unsigned st : {1u, 2u})
      for (unsigned e : {0u, 1u})
        EXPECT_EQ(mc_obj_of(x2)->automat.state[st].s.event[e].nextState, out) << c.what << " state " << st << " event " << e;
    mc_obj_of(x2)->automatFbId = 0;  // each case configures the automat anew
    release(fb);
  }
}

TEST_F(CamTransitionScenario, FactorModeWithAMasterParIdWiresThePidAndReadsItsSpeed) {
  downloadCam();
  if (HasFatalFailure()) return;
  MC_KV_CamTransition_typ fb = block(x1, x2);
  fb.MasterParID = 428;  // X1's position, not scaled
  fb.FactorMode = 1;
  fb.FactorTime = 1.0f;
  fb.MasterInterval = 400000.0f;
  fb.EntryMasterDistance = fb.ExitMasterDistance = 90000.0f;
  fb.ExitThreshold = 180000.0f;
  activate(fb);
  if (HasFatalFailure()) return;
  const List& net = lists.front();
  unsigned made = 0;
  for (const auto& e : net) made += e.first == 777;
  EXPECT_EQ(made, 15u);
  const uint16_t pid = McDfbPar(MC_DFB_PID, 0, fb.SlotPid);
  EXPECT_TRUE(has(net, 777, McDfbPar(MC_DFB_PID, 7, fb.SlotPid)));
  EXPECT_TRUE(has(net, pid, 542)) << "the PID differentiates the master position the slave receives";
  EXPECT_TRUE(has(net, McDfbPar(MC_DFB_PID, 7, fb.SlotPid), 310));
  EXPECT_EQ(fb.MasterFactorInt, 1) << "the master at rest";
  ASSERT_EQ(lists.size(), 3u) << calls;
  EXPECT_TRUE(has(lists[1], 236, McDfbPar(MC_DFB_PID, 10, fb.SlotPid))) << "the PID's speed read cyclically\n" << calls;
}

TEST_F(CamTransitionScenario, SecondBlockFindsTheNetworkAndUnchangedUpdatesSendNoLock) {
  downloadCam();
  if (HasFatalFailure()) return;
  MC_KV_CamTransition_typ fb = block(x1, x2);
  activate(fb);
  if (HasFatalFailure()) return;
  release(fb);
  if (HasFatalFailure()) return;
  lists.clear();
  MC_KV_CamTransition_typ second = block(x1, x2);
  second.ExitParID = 0;
  activate(second);
  if (HasFatalFailure()) return;
  ASSERT_GE(lists.size(), 1u);
  for (const auto& e : lists.front()) EXPECT_NE(e.first, 777u) << "no creation entries";
  EXPECT_TRUE(lists.front().size() < 5u) << calls;
  EXPECT_EQ(readPar(2, McDfbPar(MC_DFB_CMP, 0, second.SlotCmp + 1)), var(second, 2))
      << "ExitParID 0 binds CMP#1 to an unwritten variable";
  // an Update that changes nothing: no list, no lock entry, UpdateDone
  lists.clear();
  second.Update = 1;
  for (int i = 0; i < 20 && !second.UpdateDone; ++i) cycle(second, nullptr, false);
  EXPECT_TRUE(second.UpdateDone);
  for (const List& l : lists) EXPECT_FALSE(hasPar(l, 527)) << calls;
  second.Update = 0;  // falls: UpdateDone cleared
  cycle(second, nullptr, false);
  EXPECT_FALSE(second.UpdateDone);
}

TEST_F(CamTransitionScenario, EnableFallingHaltsWithTheDecelerationLimitAndClearsTheTriggers) {
  downloadCam();
  if (HasFatalFailure()) return;
  MC_KV_CamTransition_typ fb = block(x1, x2);
  activate(fb);
  if (HasFatalFailure()) return;
  fb.Start = 1;
  for (int i = 0; i < 10; ++i) cycle(fb, nullptr, false);
  lists.clear();
  calls.clear();
  fb.Enable = 0;
  for (int i = 0; i < 400 && (fb.Busy || fb.Active); ++i) cycle(fb, nullptr, false);
  ASSERT_FALSE(fb.Busy);
  ASSERT_EQ(lists.size(), 1u) << calls;
  EXPECT_NE(calls.find("fmt 254"), std::string::npos) << calls;
  const List& hl = lists[0];
  ASSERT_EQ(hl.size(), 3u);
  EXPECT_EQ(hl[0].first, 1009u);
  float dec = 0;
  std::memcpy(&dec, reinterpret_cast<uint8_t*>(x2) + NC_AX_LIMITS + 12, 4);
  uint32_t bits = 0;
  std::memcpy(&bits, &dec, 4);
  EXPECT_EQ(hl[0].second, bits) << "the slave's deceleration limit";
  EXPECT_EQ(hl[1], (std::pair<uint16_t, uint32_t>(var(fb, 8), 0)));
  EXPECT_EQ(hl[2], (std::pair<uint16_t, uint32_t>(var(fb, 0), 0)));
  EXPECT_EQ(readPar(2, var(fb, 8)), 0u);
  EXPECT_EQ(mc_obj_of(x2)->plcState, 512u);
  EXPECT_FALSE(fb.Error) << fb.ErrorID;
}

}  // namespace

namespace {

// The drive refuses the network list (its first creation entry) while another block has
// taken the slave meanwhile: the refusal ends this block with 29217 but leaves the other
// block's state code and owner; without another block the slave's active block is cleared.
TEST_F(CamTransitionScenario, RefusedNetworkListLeavesASlaveAnotherBlockTook) {
  downloadCam();
  if (HasFatalFailure()) return;
  MC_OBJ* o = mc_obj_of(x2);
  for (const bool taken : {true, false}) {
    SCOPED_TRACE(taken ? "taken by another block" : "still held");
    zr_drive_error(1, 2, 777, 1002, 0, FALSE);
    MC_KV_CamTransition_typ fb = block(x1, x2);
    fb.Enable = 1;
    for (int i = 0; i < 200 && fb.State != 10; ++i) cycle(fb, nullptr, false);
    ASSERT_EQ(fb.State, 10) << fb.ErrorID;
    if (taken) {  // as another coupling block takes a slave
      ASSERT_TRUE(lockMcObj(x2));
      o->plcState = 2050;
      o->cmdFbId = o->activeFbId = 146;
      o->activeTicket = ++o->ticketCounter;
      unlockMcObj(x2);
    } else {
      o->activeFbId = 94;
    }
    for (int i = 0; i < 200 && !fb.Error; ++i) cycle(fb, nullptr, false);
    EXPECT_TRUE(fb.Error);
    EXPECT_EQ(fb.ErrorID, 29217u);
    EXPECT_EQ(o->plcState, taken ? 2050u : 512u);
    EXPECT_EQ(o->activeFbId, taken ? 146u : 0u);
    // the slave's list ticket taken round to the block's own, as other blocks take the
    // list over time: the block waiting in its error state frees nothing of the holder's
    EXPECT_EQ(o->parListLock.lock, 0u) << "given back with the outcome";
    uint8_t other = 0;
    holdTheListLockAtTicket(x2, fb.ListTicket, &other);
    if (HasFatalFailure()) return;
    ASSERT_EQ(other, fb.ListTicket);
    cycle(fb, nullptr, false);
    cycle(fb, nullptr, false);
    EXPECT_EQ(o->parListLock.lock, 1u) << "the holder keeps its list lock";
    EXPECT_EQ(unlockMcObjParArray(x2, other), 1);
    o->plcState = 512;
    o->activeFbId = 0;
    release(fb);
    if (HasFatalFailure()) return;
  }
}

// An Update whose master factor times the cam's master period leaves the 32-bit range is
// refused while coupled only after the slave has been halted: the halt list goes out,
// the slave comes back to StandStill and the block then shows 29217.
TEST_F(CamTransitionScenario, UpdateWithAnOverflowingProductHaltsTheSlaveFirst) {
  downloadCam(65536.0f);
  if (HasFatalFailure()) return;
  MC_OBJ* o = mc_obj_of(x2);
  MC_KV_CamTransition_typ fb = block(x1, x2);
  fb.MasterFactor = 1.0f;
  fb.MasterInterval = 70000.0f;
  activate(fb);
  if (HasFatalFailure()) return;
  ASSERT_EQ(o->plcState, 2050u);
  lists.clear();
  calls.clear();
  fb.MasterFactor = 65536.0f;
  fb.Update = 1;
  for (int i = 0; i < 400 && !fb.Error; ++i) cycle(fb, nullptr, false);
  EXPECT_TRUE(fb.Error);
  EXPECT_EQ(fb.ErrorID, 29217u);
  bool halted = false;
  for (const List& l : lists) halted = halted || hasPar(l, 1009);
  EXPECT_TRUE(halted) << calls;
  EXPECT_EQ(o->plcState, 512u);
  EXPECT_EQ(o->activeFbId, 0u);
  release(fb);
}

// FactorMode 1 with a master axis: the master factor follows X1's speed word, which is in
// drive units per second already. A cam of 360000 master increments, X1 at 7.2 units/s
// (7200 drive units/s) and FactorTime 100 s: int(7200 x 100 / 360000 + 0.5) = 2, so the
// cam spans 720000 increments of X1 within the cycle of 800000 (CycleMasterComp 80000),
// the automat's master factor becomes 2, and in the cam the slave travels its 100000
// increments over 720000 of X1 (0.1389 per increment).
TEST_F(CamTransitionScenario, FactorModeWithAMovingMasterAxisTakesItsSpeedInDriveUnits) {
  downloadCam(360000.0f);
  if (HasFatalFailure()) return;
  MC_KV_CamTransition_typ fb = block(x1, x2);
  fb.FactorMode = 1;
  fb.FactorTime = 100.0f;
  fb.MasterFactor = 1.0f;
  fb.MasterInterval = 800.0f;
  activate(fb);
  if (HasFatalFailure()) return;
  EXPECT_EQ(fb.MasterFactorInt, 1) << "the master at rest";
  const uint16_t factor_par = McAutParId(mc_obj_of(x2), MC_SLOT_AUT_MASTER_FACTOR);
  fb.Start = 1;
  MC_MoveVelocity_typ v{};
  masterRuns(v, 7.2f, 20.0f);
  for (int i = 0; i < 400 && !v.InVelocity && !fb.Error; ++i) cycle(fb, &v, false);
  ASSERT_TRUE(v.InVelocity) << v.ErrorID;
  for (int i = 0; i < 20; ++i) cycle(fb, &v, false);
  ASSERT_FALSE(fb.Error) << fb.ErrorID << "\n" << calls;
  EXPECT_EQ(fb.MasterFactorInt, 2);
  EXPECT_EQ(fb.CycleMasterComp, 80000);
  bool sent = false;
  for (const List& l : lists) sent = sent || has(l, factor_par, 2u);
  EXPECT_TRUE(sent) << "the automat's master factor 2\n" << calls;
  // in the cam of a cycle (state 1 or 2, no compensation segment): the slave's travel
  // over X1's, from the drives' set positions
  for (int i = 0; i < 20000 && !((state == 1 || state == 2) && kind == 0) && !fb.Error; ++i) cycle(fb, &v);
  ASSERT_TRUE((state == 1 || state == 2) && kind == 0) << state << " " << kind << " " << fb.ErrorID;
  for (int i = 0; i < 50; ++i) cycle(fb, &v);
  const Sample a = sample();
  for (int i = 0; i < 400 && kind == 0; ++i) cycle(fb, &v);
  const Sample b = sample();
  ASSERT_GT(b.x1 - a.x1, 20000) << "a stretch of the cam";
  EXPECT_NEAR(double(b.x2 - a.x2) / double(b.x1 - a.x1), 100000.0 / 720000.0, 0.002)
      << "one cam cycle over two cam master periods";
  EXPECT_FALSE(fb.Error) << fb.ErrorID;
}

// The other refusals of an Update while coupled take the same way: a cam-table entry that
// holds no cam (as after it was deleted, 29250) and a MasterInterval below one increment
// (29217). The halt list goes out first, the slave comes to rest and leaves the automat
// (2050 to StandStill), and only then the block shows the number.
TEST_F(CamTransitionScenario, UpdateRefusalsWhileCoupledHaltTheSlaveFirst) {
  downloadCam();
  if (HasFatalFailure()) return;
  MC_OBJ* o = mc_obj_of(x2);
  struct Case {
    const char* what;
    uint8_t cam;
    float master_interval;
    uint16_t want;
  } cases[] = {{"an empty cam-table entry", 5, 400.0f, 29250}, {"MasterInterval below one increment", 2, 0.0004f, 29217}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MC_KV_CamTransition_typ fb = block(x1, x2);
    activate(fb);
    if (HasFatalFailure()) return;
    ASSERT_EQ(o->plcState, 2050u);
    lists.clear();
    calls.clear();
    fb.CamTableID = k.cam;
    fb.MasterInterval = k.master_interval;
    fb.Update = 1;
    bool halted = false, error_before_rest = false;
    for (int i = 0; i < 400 && !fb.Error; ++i) {
      cycle(fb, nullptr, false);
      for (const List& l : lists) halted = halted || hasPar(l, 1009);
      error_before_rest = error_before_rest || (fb.Error && o->plcState != 512u);
    }
    EXPECT_TRUE(halted) << calls;
    EXPECT_FALSE(error_before_rest) << "the number shows once the slave is at rest";
    EXPECT_TRUE(fb.Error);
    EXPECT_EQ(fb.ErrorID, k.want);
    EXPECT_EQ(o->plcState, 512u);
    EXPECT_EQ(o->activeFbId, 0u);
    release(fb);
    if (HasFatalFailure()) return;
  }
}

// X2's drive network lost while the block is active: 29265, reported exactly once (event
// 0xFFBE, block 94) although the error stays while Enable is TRUE.
TEST_F(CamTransitionScenario, LostNetworkIsTracedOnce) {
  downloadCam();
  if (HasFatalFailure()) return;
  MC_KV_CamTransition_typ fb = block(x1, x2);
  activate(fb);
  if (HasFatalFailure()) return;
  uint8_t* net = reinterpret_cast<uint8_t*>(x2) + NC_AX_NET_UP;
  {
    mctest::TraceCapture trace;
    *net = 0;
    for (int i = 0; i < 5; ++i) cycle(fb, nullptr, false);
    *net = 1;
    EXPECT_TRUE(fb.Error);
    EXPECT_EQ(fb.ErrorID, 29265u);
    EXPECT_EQ(mctest::TraceCapture::count(94, 0xFFBE, 29265), 1u);
    EXPECT_EQ(mctest::TraceCapture::countOf(94), 1u);
  }
  release(fb);
}

}  // namespace

// MC_KV_CamDwell through a booted NC manager with the library bound, the two POWERLINK
// drives run by the drive-control library (mc_cam_dwell_rig.hpp). The line cam rises
// 100 x 100 = 10000 slave units over 360 x 100 = 36000 master units (36 user units of X1);
// the dwell is 36 user units of X1, the stop position 30 within the cam. Start: the first
// cam by the entry compensation, then dwell (the straight line with slave factor 0), cam,
// dwell, ...; Stop before the stop position: the cam runs to its end, then the exit
// compensation and the automat's state 0. Per cycle the slave's set position follows the
// cam's slope (10000 / 36000 per master unit) in the cams and stands in the dwells. The
// lists per call and 517, 529, 619, 771 (and X1's 428) per cycle are golden traces.
#include <cmath>
#include <memory>
#include "mc_cam_dwell_rig.hpp"
#include "mc_locks.h"
#include "trace_capture.hpp"
#include "../core/list_lock_round.hpp"

namespace {

using mctest::List;

class CamDwellScenario : public mctest::DwellRig {
 protected:
  // After the exit the automat waits in state 0 again (the events that lead to state 0 are
  // entered after the automat's reset, whose events lead to its end state), so a second
  // Start within the same Enable runs the cycle again; for both dwell couplings.
  template <class Fb>
  void secondStartRunsAgain(Fb& fb) {
    ASSERT_TRUE(enable(fb)) << fb.ErrorID << ": " << logText();
    const AutParImage& img = mc_obj_of(x2)->automat;
    EXPECT_EQ(img.state[4].s.event[0].nextState, 0u) << "the exit's end: state 0";
    EXPECT_EQ(img.state[0].s.event[1].nextState, 0u);
    MC_MoveVelocity_typ v{};
    masterRuns(v, 20.0f);
    Cycle c{};
    for (int round = 0; round < 2; ++round) {
      fb.Start = 1;
      // the next start position of the master's period (360 units: 1800 cycles at 20 u/s)
      for (int i = 0; i < 4000 && c.state != 1; ++i) c = cycle(fb, &v);
      ASSERT_EQ(c.state, 1u) << "round " << round << ": " << fb.ErrorID;
      fb.Start = 0;
      fb.Stop = 1;
      for (int i = 0; i < 1500 && c.state != 4; ++i) c = cycle(fb, &v);
      ASSERT_EQ(c.state, 4u) << "round " << round;
      fb.Stop = 0;
      for (int i = 0; i < 1500 && c.state == 4; ++i) c = cycle(fb, &v);
      for (int i = 0; i < 50; ++i) {
        c = cycle(fb, &v);
        ASSERT_EQ(c.state, 0u) << "round " << round << ": the automat waits in state 0, cycle " << i;
      }
      EXPECT_TRUE(fb.Active) << fb.ErrorID;
    }
    EXPECT_FALSE(fb.Error) << fb.ErrorID;
    disable(fb);
  }
};

MC_KV_CamDwell_typ dwell(ORV10AXIS_typ* m, ORV10AXIS_typ* s) {
  MC_KV_CamDwell_typ fb{};
  fb.Master = m;
  fb.Slave = s;
  fb.CamTableID = 2;
  fb.MasterFactor = fb.SlaveFactor = 100.0f;
  fb.CamStartPosition = 20.0f;
  fb.EntryMasterDistance = 10.0f;
  fb.StopPosition = 30.0f;
  fb.DwellDistance = 36.0f;
  fb.ExitMasterDistance = 20.0f;
  fb.ExitSlaveDistance = 5.0f;
  fb.MaxMasterVelocity = 100.0f;
  return fb;
}


TEST_F(CamDwellScenario, StartRunsCamDwellCamAndStopEndsAtTheCamsEnd) {
  downloadCam();
  if (HasFatalFailure()) return;
  MC_KV_CamDwell_typ fb = dwell(x1, x2);
  ASSERT_TRUE(enable(fb)) << fb.ErrorID << " step " << int(fb.Step) << ": " << logText();
  ASSERT_EQ(lists.size(), 3u) << calls;  // the cyclic read, the network, the automat
  const List& net = lists[1];
  size_t made = 0;
  for (const auto& e : net) made += e.first == 777;
  EXPECT_EQ(made, 14u) << "VAR, ARITH, 3 CMP, MUX, 4 LOGIC, 4 EVWR";
  const List& aut = lists[2];
  EXPECT_TRUE(has(aut, 504, 10000u)) << "CamStartPosition - EntryMasterDistance";
  EXPECT_TRUE(has(aut, 505, 360000u)) << "the master's period";
  EXPECT_EQ(aut.back(), (std::pair<uint16_t, uint32_t>(502, 260)));
  EXPECT_EQ(mc_obj_of(x2)->automatFbId, 64u);
  EXPECT_FALSE(fb.InSync);

  fb.Start = 1;
  MC_MoveVelocity_typ v{};
  masterRuns(v, 20.0f);
  std::vector<uint32_t> seen;
  Cycle prev = cycle(fb, &v), prev2 = prev, prev3 = prev;
  double worst = 0.0;
  EXPECT_EQ(lists.size(), 4u);
  EXPECT_EQ(lists.back(), (List{{McDwellPar(MC_DWG_VAR, fb.VarSlot, 0, 8), 1}}));
  int cam_cycles = 0, dwell_cycles = 0;
  int32_t cam_begin_slave = 0;
  std::vector<int32_t> rises;
  for (int i = 0; i < 3000 && seen.size() < 5; ++i) {
    const Cycle c = cycle(fb, &v);
    if (seen.empty() || seen.back() != c.state) {
      if (c.state == 2 && prev.state != 0) rises.push_back(prev.slave - cam_begin_slave);
      if (c.state == 3) cam_begin_slave = prev.slave;  // the dwell's rest
      seen.push_back(c.state);
    } else if (c.state == 2) {
      EXPECT_EQ(c.slave, prev.slave) << "the slave stands in the dwell, cycle " << n_call;
      // the outputs follow the state the cyclic read brought before this call
      if (prev2.state == 2 && prev3.state == 2) {
        EXPECT_TRUE(fb.InDwell && fb.InSync && !fb.InCam) << "cycle " << n_call;
      }
      ++dwell_cycles;
    } else if (c.state == 3 && c.offset == prev.offset) {
      // the slave on the cam at the master's place within it
      const int32_t within = c.master - c.offset;
      if (within > 0 && within < 36000) {
        worst = std::max(worst, std::fabs(c.slave - cam_begin_slave - onCam(within, 100, 100)));
      }
      if (prev2.state == 3 && prev3.state == 3) {
        EXPECT_TRUE(fb.InCam && fb.InSync && !fb.InDwell) << "cycle " << n_call;
      }
      ++cam_cycles;
    }
    prev3 = prev2;
    prev2 = prev;
    prev = c;
  }
  // the master's position reaches the slave's automat a network cycle after X1 set it:
  // one cycle's travel (200) at the cam's steepest slope (1.875 x 10000 / 36000) is 104
  EXPECT_LE(worst, 130.0) << "the slave on the cam";
  ASSERT_EQ(seen, (std::vector<uint32_t>{0, 1, 2, 3, 2})) << fb.ErrorID << ": " << logText() << " x2 err " << readPar(2, 230);
  EXPECT_GE(dwell_cycles, 150) << "36 units at 20 units/s";
  EXPECT_GE(cam_cycles, 150);
  ASSERT_EQ(rises.size(), 2u);
  EXPECT_NEAR(rises[1], 10000, 150) << "one cam: the full rise";
  // into the next cam, then Stop while the master is still before the stop position
  for (int i = 0; i < 300 && prev.state != 3; ++i) prev = cycle(fb, &v);
  ASSERT_EQ(prev.state, 3u);
  const int32_t begin = prev.slave;
  ASSERT_LT(prev.master - prev.offset, 30000);
  fb.Stop = 1;
  const size_t before = lists.size();
  Cycle c = cycle(fb, &v);
  ASSERT_EQ(lists.size(), before + 1);
  EXPECT_EQ(lists.back(), (List{{McDwellPar(MC_DWG_VAR, fb.VarSlot, 0, 0), 1}}));
  int32_t within = 0, at_end = 0;
  for (int i = 0; i < 300 && c.state == 3; ++i) {
    within = c.master - c.offset;
    at_end = c.slave;
    c = cycle(fb, &v);
  }
  EXPECT_EQ(c.state, 4u) << "the exit compensation at the cam's end";
  EXPECT_GE(within, 36000 - 2 * 200) << "the cam ran to its end, past the stop position";
  EXPECT_NEAR(at_end - begin, 10000, 150);
  for (int i = 0; i < 300 && c.state == 4; ++i) c = cycle(fb, &v);
  EXPECT_NE(c.state, 4u) << "the exit compensation ends";
  EXPECT_NEAR(c.slave - at_end, 5000, 150) << "ExitSlaveDistance";
  EXPECT_FALSE(fb.Error) << fb.ErrorID;
  EXPECT_FALSE(fb.InSync);
  mctest::golden(CAM_GOLDEN_DIR, "cam_dwell_lists", calls);
  mctest::golden(CAM_GOLDEN_DIR, "cam_dwell_cycles", cycles);
}

TEST_F(CamDwellScenario, ASecondStartWithinOneEnableRunsTheCycleAgain) {
  downloadCam();
  if (HasFatalFailure()) return;
  MC_KV_CamDwell_typ fb = dwell(x1, x2);
  secondStartRunsAgain(fb);
}

TEST_F(CamDwellScenario, ASecondStartOfTheAutomaticDwellRunsTheCycleAgain) {
  MC_KV_AutoCamDwell_typ fb{};
  fb.Master = x1;
  fb.Slave = x2;
  fb.CamStartPosition = 20.0f;
  fb.EntryMasterDistance = 10.0f;
  fb.MoveMasterDistance = 36.0f;
  fb.MoveSlaveDistance = 10.0f;
  fb.DwellDistance = 36.0f;
  fb.ExitMasterDistance = 20.0f;
  fb.ExitSlaveDistance = 5.0f;
  fb.MaxMasterVelocity = 100.0f;
  secondStartRunsAgain(fb);
}

// The automat list of an Enable, and the list-level rules of the table: cam numbers, no
// dwell, a master ParID without Master, a master without period.
TEST_F(CamDwellScenario, CamNumbersAndTheAutomatListsOfTheInputs) {
  downloadCam();
  if (HasFatalFailure()) return;
  for (uint8_t id : {uint8_t{0}, uint8_t{15}, uint8_t{252}, uint8_t{254}, uint8_t{255}}) {
    MC_KV_CamDwell_typ fb = dwell(x1, x2);
    fb.CamTableID = id;
    lists.clear();
    fb.Enable = 1;
    for (int i = 0; i < 20 && !fb.Error; ++i) cycle(fb);
    EXPECT_EQ(fb.ErrorID, 29250u) << int(id);
    EXPECT_TRUE(lists.empty()) << int(id);
    disable(fb);
    EXPECT_FALSE(fb.Error);
  }
  // distances that have no drive value (NaN, beyond 32 bits): refused before any list
  for (float x : {__builtin_nanf(""), 3.0e38f, -3.0e38f}) {
    MC_KV_CamDwell_typ fb = dwell(x1, x2);
    fb.StopPosition = x;
    lists.clear();
    fb.Enable = 1;
    for (int i = 0; i < 20 && !fb.Error; ++i) cycle(fb);
    EXPECT_EQ(fb.ErrorID, 29217u) << x;
    EXPECT_TRUE(lists.empty()) << x;
    disable(fb);
  }
  // a maximum master speed that is no finite number: refused before any list (a NaN would
  // take the small value's meaning, the master's own speed), with and without a master
  // ParID, in both dwell blocks
  for (float x : {__builtin_nanf(""), __builtin_inff(), -__builtin_inff()}) {
    for (bool par_master : {false, true}) {
      MC_KV_CamDwell_typ fb = dwell(par_master ? nullptr : x1, x2);
      if (par_master) fb.MasterParID = 428;
      fb.MaxMasterVelocity = x;
      lists.clear();
      fb.Enable = 1;
      for (int i = 0; i < 20 && !fb.Error; ++i) cycle(fb);
      EXPECT_EQ(fb.ErrorID, 29217u) << x << " " << par_master;
      EXPECT_TRUE(lists.empty()) << x;
      EXPECT_FALSE(std::isnan(mc_coupling_master(mc_obj_of(x2))->velocity)) << "no NaN noted for the cycle hook";
      disable(fb);
    }
    MC_KV_AutoCamDwell_typ a = mctest::autoDwell(x1, x2);
    a.MaxMasterVelocity = x;
    lists.clear();
    a.Enable = 1;
    for (int i = 0; i < 20 && !a.Error; ++i) cycle(a);
    EXPECT_EQ(a.ErrorID, 29217u) << x << " (automatic dwell)";
    EXPECT_TRUE(lists.empty()) << x;
    disable(a);
  }
  struct Case {
    const char* what;
    uint8_t cam;
    float dwell;
    bool par_master, period;
    List want;
  } cases[] = {
      {"the straight line as the cam", 253, 36.0f, false, true, {{509, 65535}, {505, 360000}, {504, 10000}}},
      {"no dwell: the cams follow each other", 2, 0.0f, false, true, {{519, 100}}},
      {"a master ParID without Master: unscaled, speed at least 0.5", 2, 36.0f, true, false,
       {{504, 10}, {505, 1}, {506, 0x3F000000u}, {503, 428}}},
      {"a master without period", 2, 36.0f, false, false, {{504, 10000}, {505, 1}}},
  };
  for (const Case& k : cases) {
    mc_obj_of(x1)->period = k.period ? 360000 : 0;
    MC_KV_CamDwell_typ fb = dwell(k.par_master ? nullptr : x1, x2);
    fb.CamTableID = k.cam;
    fb.DwellDistance = k.dwell;
    if (k.par_master) {
      fb.MasterParID = 428;
      fb.MaxMasterVelocity = 0.2f;
    }
    mc_obj_of(x2)->automatFbId = 0;  // each case from the automat's reset
    lists.clear();
    ASSERT_TRUE(enable(fb)) << k.what << " " << fb.ErrorID << ": " << logText();
    const List& aut = lists.back();
    for (const auto& e : k.want) EXPECT_TRUE(has(aut, e.first, e.second)) << k.what << ": " << e.first << "=" << e.second;
    const AutParImage& img = mc_obj_of(x2)->automat;
    if (k.dwell == 0.0f) {
      EXPECT_EQ(img.state[2].s.masterFactor, 1) << "state 2 still configured with master factor 1";
      EXPECT_EQ(img.state[1].s.event[2].nextState, 3u) << "the cam's end leads to the cam";
      EXPECT_EQ(img.state[3].s.event[2].nextState, 3u);
    } else {
      EXPECT_EQ(img.state[1].s.event[2].nextState, 2u);
    }
    if (k.par_master) {
      EXPECT_FLOAT_EQ(mc_coupling_master(mc_obj_of(x2))->velocity, 0.5f);
      EXPECT_EQ(mc_coupling_master(mc_obj_of(x2))->parId, 428u);
    }
    disable(fb);
    EXPECT_FALSE(fb.Error) << k.what << " " << fb.ErrorID;
  }
}

// No dwell: the cam follows the cam (state 3 again), the slave on the cam throughout.
TEST_F(CamDwellScenario, NoDwellRepeatsTheCam) {
  downloadCam();
  if (HasFatalFailure()) return;
  MC_KV_CamDwell_typ fb = dwell(x1, x2);
  fb.DwellDistance = 0.0f;
  ASSERT_TRUE(enable(fb)) << fb.ErrorID;
  fb.Start = 1;
  MC_MoveVelocity_typ v{};
  masterRuns(v, 20.0f);
  std::vector<int32_t> offsets;
  bool dwelt = false;
  for (int i = 0; i < 1200; ++i) {
    const Cycle c = cycle(fb, &v);
    dwelt |= c.state == 2;
    if (c.state == 3 && (offsets.empty() || offsets.back() != c.offset)) offsets.push_back(c.offset);
  }
  EXPECT_FALSE(dwelt);
  ASSERT_GE(offsets.size(), 3u) << fb.ErrorID;
  EXPECT_EQ(offsets[2] - offsets[1], 36000) << "one cam after the other";
  EXPECT_FALSE(fb.Error) << fb.ErrorID;
}

// Requests, updates and the end of the coupling while the cam cycle runs.
TEST_F(CamDwellScenario, RequestsUpdatesAndDisabling) {
  downloadCam();
  if (HasFatalFailure()) return;
  MC_KV_CamDwell_typ fb = dwell(x1, x2);
  ASSERT_TRUE(enable(fb)) << fb.ErrorID;
  // Start and Stop in one call: one request list carrying both
  lists.clear();
  fb.Start = fb.Stop = 1;
  cycle(fb);
  ASSERT_EQ(lists.size(), 1u) << calls;
  const List both = {{McDwellPar(MC_DWG_VAR, fb.VarSlot, 0, 8), 1}, {McDwellPar(MC_DWG_VAR, fb.VarSlot, 0, 0), 1}};
  EXPECT_EQ(lists.back(), both);
  EXPECT_TRUE(fb.StartSent && fb.StopSent);
  for (int i = 0; i < 5; ++i) cycle(fb);
  EXPECT_EQ(lists.size(), 1u) << "each request once";
  fb.Start = fb.Stop = 0;
  cycle(fb);
  // an unchanged Update: no list, UpdateDone in the same call
  fb.Update = 1;
  cycle(fb);
  EXPECT_TRUE(fb.UpdateDone);
  EXPECT_EQ(lists.size(), 1u) << calls;
  fb.Update = 0;
  cycle(fb);
  EXPECT_FALSE(fb.UpdateDone);
  // a changed dwell: the online update under lock 2 (a dwell at the start)
  fb.DwellDistance = 18.0f;
  fb.Update = 1;
  for (int i = 0; i < 20 && !fb.UpdateDone; ++i) cycle(fb);
  EXPECT_TRUE(fb.UpdateDone) << fb.ErrorID;
  ASSERT_EQ(lists.size(), 2u);
  const List upd = {{527, 2}, {507, 2}, {519, 18000}, {527, 0}};
  EXPECT_EQ(lists.back(), upd);
  fb.Update = 0;
  // Disabling while coupled: the halt, both requests cleared, then standstill
  fb.Start = 1;
  MC_MoveVelocity_typ v{};
  masterRuns(v, 20.0f);
  Cycle c{};
  for (int i = 0; i < 400 && c.state != 1; ++i) c = cycle(fb, &v);
  ASSERT_EQ(c.state, 1u);
  for (int i = 0; i < 60; ++i) cycle(fb, &v);
  v.Execute = 0;
  const size_t before = lists.size();
  fb.Enable = 0;
  cycle(fb, &v);
  ASSERT_EQ(lists.size(), before + 1);
  const List& halt = lists.back();
  ASSERT_EQ(halt.size(), 3u);
  EXPECT_EQ(halt[0].first, 1009u);
  EXPECT_EQ(halt[1], (std::pair<uint16_t, uint32_t>(McDwellPar(MC_DWG_VAR, fb.VarSlot, 0, 8), 0)));
  EXPECT_EQ(halt[2], (std::pair<uint16_t, uint32_t>(McDwellPar(MC_DWG_VAR, fb.VarSlot, 0, 0), 0)));
  EXPECT_NE(calls.rfind("fmt 254"), std::string::npos);
  int busy = 0;
  for (int i = 0; i < 500 && fb.Busy; ++i) {
    cycle(fb);
    ++busy;
  }
  EXPECT_GT(busy, 1) << "Busy until the slave stands";
  EXPECT_FALSE(fb.Busy);
  EXPECT_FALSE(fb.Error) << fb.ErrorID;
  EXPECT_EQ(mc_obj_of(x2)->plcState, 512u);
  // re-enabling with owner 64: no reset, 261 before the unchanged-only entries, then 260
  lists.clear();
  fb.Start = 0;
  ASSERT_TRUE(enable(fb)) << fb.ErrorID;
  const List& aut = lists.back();
  EXPECT_EQ(at(aut, 194), static_cast<std::ptrdiff_t>(aut.size())) << "owner 64: no reset";
  EXPECT_EQ(aut.front(), (std::pair<uint16_t, uint32_t>(502, 261)));
  EXPECT_EQ(aut.back(), (std::pair<uint16_t, uint32_t>(502, 260)));
  disable(fb);
}

// A stop during the dwell acts in the next cam (which runs to its end); a stop at or
// beyond the stop position ends the cam at once.
TEST_F(CamDwellScenario, StopInTheDwellAndBeyondTheStopPosition) {
  downloadCam();
  if (HasFatalFailure()) return;
  MC_KV_CamDwell_typ fb = dwell(x1, x2);
  ASSERT_TRUE(enable(fb)) << fb.ErrorID;
  fb.Start = 1;
  MC_MoveVelocity_typ v{};
  masterRuns(v, 20.0f);
  Cycle c{};
  for (int i = 0; i < 1000 && c.state != 2; ++i) c = cycle(fb, &v);
  ASSERT_EQ(c.state, 2u);
  fb.Stop = 1;
  for (int i = 0; i < 20; ++i) c = cycle(fb, &v);
  ASSERT_EQ(c.state, 2u) << "the dwell goes on";
  int32_t within = 0;
  for (int i = 0; i < 400 && c.state != 4; ++i) {
    if (c.state == 3) within = c.master - c.offset;
    c = cycle(fb, &v);
  }
  EXPECT_EQ(c.state, 4u);
  EXPECT_GE(within, 36000 - 2 * 200) << "the next cam to its end";
  for (int i = 0; i < 300 && c.state == 4; ++i) c = cycle(fb, &v);
  // again from a new Enable; Stop once the master is beyond the stop position (30 of 36)
  disable(fb);
  ASSERT_TRUE(enable(fb)) << fb.ErrorID;
  fb.Start = 1;
  for (int i = 0; i < 2000 && !(c.state == 3 && c.master - c.offset > 31000); ++i) c = cycle(fb, &v);
  ASSERT_EQ(c.state, 3u);
  fb.Stop = 1;
  int32_t left = 0;
  for (int i = 0; i < 50 && c.state == 3; ++i) {
    left = c.master - c.offset;
    c = cycle(fb, &v);
  }
  EXPECT_EQ(c.state, 4u);
  EXPECT_LT(left, 36000 - 2 * 200) << "left at once, before the cam's end";
  EXPECT_FALSE(fb.Error) << fb.ErrorID;
}

}  // namespace

namespace {

// The numbers of the block's own checks, each on the path where it arises, with the
// outputs and the step it leaves: before any list (29207 with Busy FALSE, 29200), while
// coupled (29229 at once, the slave's active block cleared; 29255 for a request on a
// slave no longer cam-coupled; 29226 for a slave in ErrorStop when the automat list is
// accepted; 29265 when the drive network of the slave or of the master is down). Enable
// FALSE clears each. The automatic dwell shares the frame: the same table through its own
// instance.
struct DwellFailure {
  const char* what;
  bool coupled;  // the failure arises after the coupling was set up
  uint16_t error;
  int down = 0;  // the network lost: 1 the slave's, 2 the master's
};

class CamDwellFailures : public mctest::DwellRig, public ::testing::WithParamInterface<DwellFailure> {
 protected:
  template <class Fb>
  void check(Fb fb) {
    const DwellFailure& k = GetParam();
    MC_OBJ* so = mc_obj_of(x2);
    static ORV10AXIS_typ bogus{};
    uint8_t* net = k.down ? reinterpret_cast<uint8_t*>(k.down == 1 ? x2 : x1) + NC_AX_NET_UP : nullptr;
    std::unique_ptr<mctest::TraceCapture> trace;
    if (k.error == 29207) so->plcState = 2050;
    if (k.error == 29200) {
      fb.Master = &bogus;
      fb.MasterParID = 428;
    }
    if (k.error == 29226) {  // ErrorStop when the automat list is accepted
      fb.Enable = 1;
      for (int i = 0; i < 3000 && fb.Step != 16 && !fb.Error; ++i) cycle(fb);
      ASSERT_EQ(fb.Step, 16u) << fb.ErrorID;
      for (int i = 0; i < 200 && !fb.Error; ++i) {
        so->plcState = 1024;
        cycle(fb);
      }
      EXPECT_FALSE(fb.Active);
    } else if (!k.coupled) {
      fb.Enable = 1;
      for (int i = 0; i < 20 && !fb.Error; ++i) cycle(fb);
      EXPECT_TRUE(lists.empty()) << calls;
    } else {
      ASSERT_TRUE(enable(fb)) << fb.ErrorID << ": " << logText();
      so->plcState = k.error == 29229 ? 1024 : 512;
      if (k.error == 29255) fb.Start = 1;
      if (net) {
        trace = std::make_unique<mctest::TraceCapture>();
        *net = 0;
      }
      const size_t before = lists.size();
      invoke(fb);
      EXPECT_EQ(lists.size(), before) << "no stop sequence, no request list";
      EXPECT_FALSE(fb.Active);
      if (k.error == 29229) {
        EXPECT_EQ(so->activeFbId, 0u);
      }
    }
    EXPECT_TRUE(fb.Error) << k.what;
    EXPECT_EQ(fb.ErrorID, k.error) << k.what;
    EXPECT_FALSE(fb.Busy) << k.what;
    EXPECT_EQ(fb.Step, 255u) << k.what;
    EXPECT_EQ(so->parListLock.lock, 0u) << k.what << ": the slave's list given back";
    // the slave's list ticket taken round to the block's own, as other blocks take the
    // list over time: the block waiting in its error state frees nothing of the holder's
    uint8_t other = 0;
    holdTheListLockAtTicket(x2, fb.SlaveListTicket, &other);
    if (HasFatalFailure()) return;
    ASSERT_EQ(other, fb.SlaveListTicket) << k.what;
    invoke(fb);
    invoke(fb);
    EXPECT_EQ(so->parListLock.lock, 1u) << k.what << ": the holder keeps its list lock";
    EXPECT_EQ(unlockMcObjParArray(x2, other), 1) << k.what;
    if (net) {
      invoke(fb);
      EXPECT_EQ(fb.ErrorID, k.error) << "held while Enable stays";
      *net = 1;
      size_t traced = 0;
      for (const mctest::TraceEvent& e : mctest::TraceCapture::events())
        traced += e.event == 0xFFBE && e.number == 29265;
      EXPECT_EQ(traced, 1u) << k.what << ": the lost network reported once";
      trace.reset();
    }
    so->plcState = 512;
    fb.Start = 0;
    disable(fb);
    EXPECT_FALSE(fb.Error) << k.what;
    EXPECT_EQ(fb.Step, 0u);
  }
};

TEST_P(CamDwellFailures, ReportedOnItsPathAndClearedByEnableFalse) {
  downloadCam();
  if (HasFatalFailure()) return;
  check(dwell(x1, x2));
}

TEST_P(CamDwellFailures, AutomaticDwellReportsThemThroughItsOwnInstance) {
  check(mctest::autoDwell(x1, x2));
}

INSTANTIATE_TEST_SUITE_P(Numbers, CamDwellFailures,
                         ::testing::Values(DwellFailure{"slave already cam-coupled", false, 29207},
                                           DwellFailure{"a given Master that is invalid", false, 29200},
                                           DwellFailure{"slave in ErrorStop while coupled", true, 29229},
                                           DwellFailure{"a request on a slave no longer coupled", true, 29255},
                                           DwellFailure{"ErrorStop when the automat list is taken", true, 29226},
                                           DwellFailure{"the slave's network lost while coupled", true, 29265, 1},
                                           DwellFailure{"the master's network lost while coupled", true, 29265, 2}));

}  // namespace

// MC_KV_AutoCamDwell through a booted NC manager with the library bound, the two
// POWERLINK drives run by the drive-control library (mc_cam_dwell_rig.hpp). Each move is
// the automat's compensation alone over its rest profile: the slave travels 10 units
// (10000) while X1 travels 36 (36000), rests for 36 of X1, moves again; the first move
// carries the entry distances. Per cycle the slave stands in the rests and each move
// ends 10000 further; InCam in the moves (states 1, 3, 4), InDwell in the rests, InSync
// in both. A Stop during a move leaves it at once for the exit move. The lists per call
// and 517, 529, 619, 771 (and X1's 428) per cycle are golden traces.
#include "mc_cam_dwell_rig.hpp"

namespace {

using mctest::List;

class AutoCamDwellScenario : public mctest::DwellRig {};


TEST_F(AutoCamDwellScenario, MovesAndRestsAndAStopLeavesTheMoveAtOnce) {
  MC_KV_AutoCamDwell_typ fb = mctest::autoDwell(x1, x2);
  ASSERT_TRUE(enable(fb)) << fb.ErrorID << " step " << int(fb.Step) << ": " << logText();
  ASSERT_EQ(lists.size(), 3u) << calls;  // the cyclic read, the network, the automat
  size_t made = 0;
  for (const auto& e : lists[1]) made += e.first == 777;
  EXPECT_EQ(made, 10u) << "VAR, 2 CMP, MUX, 2 LOGIC, 4 EVWR";
  const List& aut = lists[2];
  EXPECT_TRUE(has(aut, 504, 10000u));
  EXPECT_TRUE(has(aut, 511, 46000u)) << "the first move: entry + move";
  EXPECT_TRUE(has(aut, 512, 12000u));
  EXPECT_FALSE(has(aut, 938, McDwellPar(MC_DWG_LOGIC, fb.LogicSlot, 0, 3))) << "no third event ParID";
  EXPECT_EQ(mc_obj_of(x2)->automatFbId, 65u);

  fb.Start = 1;
  MC_MoveVelocity_typ v{};
  masterRuns(v, 20.0f);
  Cycle prev = cycle(fb, &v), prev2 = prev, prev3 = prev;
  std::vector<uint32_t> seen;
  std::vector<int32_t> rest_at;  // the slave's position in each rest
  int mismatched = 0;
  for (int i = 0; i < 3000 && seen.size() < 5; ++i) {
    const Cycle c = cycle(fb, &v);
    if (seen.empty() || seen.back() != c.state) {
      seen.push_back(c.state);
      if (c.state == 2) rest_at.push_back(c.slave);
    } else if (c.state == 2) {
      EXPECT_EQ(c.slave, prev.slave) << "the slave rests, cycle " << n_call;
    }
    // the outputs follow the state the cyclic read brought before this call
    if (prev2.state == prev3.state) {
      const uint32_t st = prev2.state;
      const bool in_cam = st == 1 || st == 3 || st == 4, in_dwell = st == 2;
      mismatched += bool(fb.InCam) != in_cam || bool(fb.InDwell) != in_dwell || bool(fb.InSync) != (in_cam || in_dwell);
    }
    prev3 = prev2;
    prev2 = prev;
    prev = c;
  }
  ASSERT_EQ(seen, (std::vector<uint32_t>{0, 1, 2, 3, 2})) << fb.ErrorID << ": " << logText();
  EXPECT_LE(mismatched, 2) << "InCam, InDwell, InSync per state";
  ASSERT_EQ(rest_at.size(), 2u);
  EXPECT_NEAR(rest_at[0], 12000, 50) << "entry + move";
  EXPECT_NEAR(rest_at[1] - rest_at[0], 10000, 50) << "one move";
  // Stop during the next move: the exit move at once
  for (int i = 0; i < 400 && prev.state != 3; ++i) prev = cycle(fb, &v);
  ASSERT_EQ(prev.state, 3u);
  for (int i = 0; i < 20; ++i) prev = cycle(fb, &v);
  fb.Stop = 1;
  int cycles_to_exit = 0;
  for (int i = 0; i < 200 && prev.state == 3; ++i, ++cycles_to_exit) prev = cycle(fb, &v);
  EXPECT_EQ(prev.state, 4u);
  EXPECT_LE(cycles_to_exit, 5) << "the move is left at once";
  for (int i = 0; i < 400 && prev.state == 4; ++i) prev = cycle(fb, &v);
  EXPECT_NE(prev.state, 4u) << "the exit move ends";
  // the drive's only-compensation change within a segment ends where the interrupted
  // move would have ended, plus the exit distance: the exit move takes over the rest
  EXPECT_NEAR(prev.slave, rest_at[1] + 10000 + 5000, 50) << "the move's end + ExitSlaveDistance";
  EXPECT_EQ(prev.state, 0u) << "the automat waits in state 0";
  EXPECT_FALSE(fb.Error) << fb.ErrorID;
  mctest::golden(CAM_GOLDEN_DIR, "auto_cam_dwell_lists", calls);
  mctest::golden(CAM_GOLDEN_DIR, "auto_cam_dwell_cycles", cycles);
}

// Negative distances: EntryMasterDistance and CamStartPosition rounded half away from
// zero, ExitMasterDistance and DwellDistance as trunc((x + h) F) like a positive one.
TEST_F(AutoCamDwellScenario, NegativeDistancesAsConverted) {
  MC_KV_AutoCamDwell_typ fb = mctest::autoDwell(x1, x2);
  fb.EntryMasterDistance = -2.3456f;  // -2346.1 -> -2346
  fb.CamStartPosition = -1.0004f;     // -1000.9 -> -1000
  fb.ExitMasterDistance = -2.3456f;   // (-2.3456 + 0.0005) x 1000 = -2345.1 -> -2345
  fb.DwellDistance = -1.2344f;        // -1233.9 -> -1233: a dwell, master factor 1
  mc_obj_of(x1)->period = 0;
  ASSERT_TRUE(enable(fb)) << fb.ErrorID;
  EXPECT_EQ(fb.EntryMasterDrv, -2346);
  EXPECT_EQ(fb.CamStartDrv, -1000);
  EXPECT_EQ(fb.ExitMasterDrv, -2345);
  EXPECT_EQ(fb.DwellDrv, -1233);
  const AutParImage& img = mc_obj_of(x2)->automat;
  EXPECT_EQ(img.c.startPosition, -1000 + 2346);
  EXPECT_EQ(img.state[1].s.masterCompDistance, -2346 + 36000) << "the 32-bit sum";
  EXPECT_EQ(img.state[4].s.masterCompDistance, -2345);
  EXPECT_EQ(img.state[2].s.masterFactor, 1);
  EXPECT_EQ(img.state[1].s.event[1].nextState, 2u) << "a dwell: D = 2";
  disable(fb);
  EXPECT_FALSE(fb.Error) << fb.ErrorID;
}

// The move bound of one drive increment, at the start and on Update alike: with the
// master's units factor 100, 0.01 units are accepted both times, 0.005 refused.
TEST_F(AutoCamDwellScenario, MoveBoundIsOneDriveIncrementAtStartAndUpdate) {
  MC_OBJ* m = mc_obj_of(x1);
  m->factor = 100;
  m->halfInvFactor = 0.005f;
  struct Case {
    float start, update;
    uint16_t at_start, at_update;
  } cases[] = {{0.01f, 0.01f, 0, 0}, {0.005f, 0.01f, 29217, 0}, {0.01f, 0.005f, 0, 29217}};
  for (const Case& k : cases) {
    MC_KV_AutoCamDwell_typ fb = mctest::autoDwell(x1, x2);
    fb.MoveMasterDistance = k.start;
    fb.Enable = 1;
    for (int i = 0; i < 3000 && !fb.Active && !fb.Error; ++i) cycle(fb);
    EXPECT_EQ(fb.ErrorID, k.at_start) << k.start;
    if (k.at_start) {
      EXPECT_EQ(fb.Step, 255u);
      disable(fb);
      continue;
    }
    ASSERT_TRUE(fb.Active);
    EXPECT_EQ(fb.MoveMasterDrv, 1) << "one increment";
    fb.MoveMasterDistance = k.update;
    fb.DwellDistance = 20.0f;  // something to send
    fb.Update = 1;
    for (int i = 0; i < 200 && !fb.UpdateDone && !fb.Error; ++i) cycle(fb);
    EXPECT_EQ(fb.ErrorID, k.at_update) << k.update;
    EXPECT_EQ(bool(fb.UpdateDone), k.at_update == 0);
    disable(fb);
    EXPECT_FALSE(fb.Error);
  }
}

}  // namespace

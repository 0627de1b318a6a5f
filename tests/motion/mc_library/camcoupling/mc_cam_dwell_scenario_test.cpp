// MC_KV_CamDwell through a booted NC manager with the library bound, the two POWERLINK
// drives run by the drive-control library (mc_cam_dwell_rig.hpp). The line cam rises
// 100 x 100 = 10000 slave units over 360 x 100 = 36000 master units (36 user units of X1);
// the dwell is 36 user units of X1, the stop position 30 within the cam. Start: the first
// cam by the entry compensation, then dwell (the straight line with slave factor 0), cam,
// dwell, ...; Stop before the stop position: the cam runs to its end, then the exit
// compensation and the automat's state 0. Per cycle the slave's set position follows the
// cam's slope (10000 / 36000 per master unit) in the cams and stands in the dwells. The
// lists per call and 517, 529, 619, 771 (and X1's 428) per cycle are golden traces.
#include "mc_cam_dwell_rig.hpp"

namespace {

using mctest::List;

class CamDwellScenario : public mctest::DwellRig {};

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
}  // namespace

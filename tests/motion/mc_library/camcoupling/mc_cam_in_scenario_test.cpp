// The cam coupling through a booted NC manager with the library bound (McFixture), the
// two POWERLINK drives run by the drive-control library (the gear scenario's rig): a
// line cam {0, 0, law 1}, {360, 100, law 0} computed from sections is downloaded to
// place 2 of X2's drive, MC_CamIn couples X2 to X1 (StartMode 0, MasterOffset 10.0,
// scalings 1000: the cam spans X1's period 360000 and 100000 of X2) while X1 stands on
// the start position, the lists X2's drive received are checked in order, the drive's
// automat reports its state and cam through the cyclic reads (InSync), X1 then moves on
// at constant velocity beyond one period and X2's set position follows the cam, with
// EndOfProfile for one call at the cam's end. The lists handed over per call and the
// automat's 517, 633 and 771 per cycle are golden traces in golden/ (exact; written
// anew only with MC_GOLDEN_REGEN=1), as they are for a cam change while coupled and for
// a second coupling with the configuration unchanged. A cam coupling after a gear
// coupling of the same slave, and a gear coupling after a cam coupling, start the
// drive's automat afresh.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include "../couple/mc_gear_rig.hpp"
#include "line_cam.hpp"
#include "trace_capture.hpp"
#include "golden_trace.hpp"
#include "mc_aut_data.h"
#include "mc_cam_data.h"
#include "mc_cam_sections.h"
#include "orv10/mc/mc_cam.h"
#include "orv10/mc/mc_camcoupling.h"

namespace {

void golden(const std::string& name, const std::string& trace) { mctest::golden(CAM_GOLDEN_DIR, name, trace); }

class CamInScenario : public mctest::GearRig {
 protected:
  void SetUp() override {
    GearRig::SetUp();
    if (HasFatalFailure()) return;
    mc_obj_of(x1)->period = 360000;  // X1's period: 360.0 units of factor 1000
  }
  // A line cam from (0, 0) to (360, rise), computed and downloaded to a place of X2's
  // drive as periodic.
  void downloadCam(uint16_t place = 2, float rise = 100.0f) {
    mctest::downloadLineCam(x2, place, 360.0f, rise, points, cam, [this] { step(); }, [this] { return logText(); });
    if (HasFatalFailure()) return;
    const MC_CAM_TABLE_ENTRY& t = mc_obj_of(x2)->pMcMod->camTable[place - 1];
    ASSERT_EQ(t.periodic, 1u);
    ASSERT_EQ(t.masterPeriod, 360);
    ASSERT_EQ(t.slavePeriod, static_cast<int32_t>(rise));
  }
  void moveX1To(float pos) {
    MC_MoveAbsolute_typ a{};
    a.Axis = x1;
    a.Position = pos;
    a.Velocity = 10.0f;
    a.Acceleration = a.Deceleration = 100.0f;
    a.Execute = 1;
    for (int k = 0; k < 5000 && !a.Done && !a.Error; ++k) {
      MC_MoveAbsolute(&a);
      step();
    }
    ASSERT_TRUE(a.Done) << a.ErrorID << ": " << logText();
  }
  // One call of the block; the list it handed over in this call, if any, goes to `calls`.
  void call(MC_CamIn_typ& fb) {
    MC_CamIn(&fb);
    const MC_PAR_LIST& l = mc_obj_of(x2)->parList;
    const bool in_flight = l.hdr.length > 0 && l.hdr.transferred == 0 && !l.hdr.accepted && !l.hdr.rejected;
    if (in_flight && !seen) {
      char b[64];
      std::snprintf(b, sizeof b, "call %d state %d:", n_call, fb.State);
      calls += b;
      for (unsigned i = 0; i < l.hdr.length / 20u; ++i) {
        uint32_t x = 0;
        std::memcpy(&x, l.entry[i].Value, l.entry[i].ValueLength <= 4 ? l.entry[i].ValueLength : 4);
        std::snprintf(b, sizeof b, " %u=%u/%u%c", l.entry[i].ParID, x, l.entry[i].ValueLength,
                      l.entry[i].pShadow ? 's' : 'd');
        calls += b;
        list.push_back(l.entry[i].ParID);
      }
      calls += "\n";
    }
    seen = in_flight;
    ++n_call;
  }

  // The scenario's block: X2 coupled to X1 by the cam at place 2, X1 standing on S.
  void couple(MC_CamIn_typ& fb) {
    fb.Master = x1;
    fb.Slave = x2;
    fb.MasterOffset = 10.0f;
    fb.MasterScaling = fb.SlaveScaling = 1000.0f;
    fb.StartMode = 0;
    fb.CamTableID = 2;
    fb.Execute = 1;
    call(fb);
    for (int i = 0; i < 3000 && !fb.InSync && !fb.Error; ++i) {
      step();
      call(fb);
    }
  }

  McCamPoint points[2];
  McCamProfileData cam{};
  std::string calls;
  std::vector<uint16_t> list;  // the ParIDs of the lists handed over, in order
  bool seen = false;
  int n_call = 0;
};

TEST_F(CamInScenario, CouplesX2ToX1ByTheLineCamAndFollowsIt) {
  downloadCam();
  if (HasFatalFailure()) return;
  moveX1To(10.0f);  // X1 stands on the start position: period start 0 + MasterOffset
  if (HasFatalFailure()) return;
  ASSERT_EQ(read32(1, 428), 10000);
  // The start move's accelerations and decelerations (163 to 166) are the axis
  // structure's, which the initialisation gave X2's drive: its list leaves them out.
  for (uint16_t par : {163, 164, 165, 166}) EXPECT_EQ(readPar(2, par), 0x48F42400u) << par << ": 500000";
  zr_drive_log_clear(1, 2);

  MC_CamIn_typ fb{};
  couple(fb);
  EXPECT_EQ(mc_obj_of(x2)->cmdFbId, 23u);
  ASSERT_TRUE(fb.InSync) << fb.ErrorID << " state " << int(fb.State) << ": " << logText() << parIds(2);
  EXPECT_EQ(read32(1, 428), 10000) << "in sync while X1 stands";
  EXPECT_EQ(mc_obj_of(x2)->plcState, 2050u);
  EXPECT_EQ(mc_obj_of(x2)->activeFbId, 23u);
  EXPECT_EQ(readPar(2, 517), 1u);
  EXPECT_EQ(readPar(2, 633), 2u);

  // what X2's drive received, in order: the start move (the changed limits, then 115
  // with the slave's period start + SlaveOffsetRaw), then the automat configuration
  std::vector<uint16_t> got;
  for (const ZR_DRIVE_LOG& r : requests(2))
    if (r.service == 1) got.push_back(r.par_id);
  const auto at = [&](uint16_t par) { return std::find(got.begin(), got.end(), par) - got.begin(); };
  ASSERT_LT(at(115), at(194));
  EXPECT_EQ(writes(2, 115).front().data[0], 0u);
  const std::vector<uint16_t> automat(got.begin() + at(194), got.end());
  const std::vector<uint16_t> handed(list.begin() + (std::find(list.begin(), list.end(), 194) - list.begin()), list.end());
  EXPECT_EQ(automat, handed) << "the automat list reached the drive entry by entry";
  const std::vector<uint16_t> head = {194, 194, 194, 194, 194, 920, 503, 504, 505, 513, 515, 507};
  ASSERT_GE(automat.size(), head.size());
  EXPECT_EQ(std::vector<uint16_t>(automat.begin(), automat.begin() + 12), head);
  EXPECT_EQ(automat[automat.size() - 2], 518u);
  EXPECT_EQ(automat.back(), 502u);
  const auto val = [&](uint16_t par) {
    const ZR_DRIVE_LOG w = writes(2, par).back();
    return static_cast<uint32_t>(w.data[0] | w.data[1] << 8 | w.data[2] << 16 | w.data[3] << 24);
  };
  EXPECT_EQ(val(503) & 0xFFFF, McReceiveSlotParId(fb.ReceiveSlot)) << "the receive slot's position";
  EXPECT_EQ(val(504), 10000u) << "S: X1 stands on it, not above it";
  EXPECT_EQ(val(505), 360000u);
  EXPECT_EQ(val(920), 1u);
  EXPECT_EQ(val(518) & 0xFF, 15u);
  EXPECT_EQ(val(502) & 0xFFFF, 260u);

  // X1 moves on at constant velocity beyond one period: X2 follows the line cam,
  // slave = (master - S) * 100000 / 360000 on X2's period start 0, continued
  // periodically; EndOfProfile for one call when the cam's end passes (619 changes)
  MC_MoveVelocity_typ v{};
  v.Axis = x1;
  v.Velocity = 20.0f;  // 20000 drive units/s: 200 per cycle of 10 ms
  v.Acceleration = v.Deceleration = 200.0f;
  v.Execute = 1;
  std::string cycles;
  std::vector<Sample> trace{sample()};
  uint32_t last619 = readPar(2, 619);
  int changes = 0, ends = 0;
  for (int k = 0; k < 2400; ++k) {
    MC_MoveVelocity(&v);
    call(fb);
    ends += fb.EndOfProfile;
    ASSERT_FALSE(fb.Error) << fb.ErrorID << " at " << k << ": " << logText();
    ASSERT_TRUE(fb.InSync) << k;
    step();
    trace.push_back(sample());
    const uint32_t s517 = readPar(2, 517), s633 = readPar(2, 633), s771 = readPar(2, 771), s619 = readPar(2, 619);
    char b[64];
    std::snprintf(b, sizeof b, "%d %u %u %d\n", k, s517, s633, static_cast<int32_t>(s771));
    cycles += b;
    if (s619 != last619) ++changes, last619 = s619;
  }
  MC_CamIn(&fb);
  ends += fb.EndOfProfile;
  ASSERT_GE(trace.back().x1 - 10000, 400000) << "X1 travelled beyond one period";
  EXPECT_EQ(changes, 1) << "one end of the cam in 400 units of X1";
  EXPECT_EQ(ends, changes) << "EndOfProfile for one call at each end of the cam";
  // X2's set position against the cam, allowing for the transfer's lag of whole cycles
  int best = -1;
  double best_err = 1e9;
  for (int d = 0; d <= 3; ++d) {
    double worst = 0;
    for (size_t k = static_cast<size_t>(d); k < trace.size(); ++k) {
      const double want = (trace[k - static_cast<size_t>(d)].x1 - 10000) * (100000.0 / 360000.0);
      worst = std::max(worst, std::fabs(trace[k].x2 - want));
    }
    if (worst < best_err) best_err = worst, best = d;
  }
  EXPECT_LE(best_err, 1.0) << "X2 = cam(X1) within one drive unit (its rounding), lag " << best << " cycles";
  // at constant velocity: X2 travels 100/360 of X1's travel per cycle
  const Sample a = trace[trace.size() - 101], e = trace.back();
  EXPECT_EQ(e.x1 - a.x1, 20000) << "X1 at constant velocity";
  EXPECT_NEAR(e.x2 - a.x2, 20000 * 100.0 / 360.0, 1.0);
  golden("camin_scenario_lists", calls);
  golden("camin_scenario_cycles", cycles);
}

// A second edge with another cam while coupled: the cam change (state 90) sends no start
// move, only the new cam index of the state the automat goes to; InSync falls and comes
// back once the automat runs the new cam, after the running cam's end; X2 then follows
// the new cam from there. The new cam rises 110 per 360: the change of slope at the cam
// end is a step of X2's speed (556 units/s at X1's 20000), within the drive's stop
// acceleration over its cycle.
TEST_F(CamInScenario, SecondEdgeChangesTheCamAtTheEndOfTheRunningOne) {
  downloadCam();
  if (HasFatalFailure()) return;
  downloadCam(3, 110.0f);
  if (HasFatalFailure()) return;
  moveX1To(10.0f);
  if (HasFatalFailure()) return;
  MC_CamIn_typ fb{};
  couple(fb);
  ASSERT_TRUE(fb.InSync) << fb.ErrorID << " state " << int(fb.State) << ": " << logText();
  calls.clear();
  zr_drive_log_clear(1, 2);
  fb.Execute = 0;
  call(fb);
  fb.CamTableID = 3;
  fb.Execute = 1;
  for (int i = 0; i < 50 && fb.State != 110 && fb.State != 120 && !fb.Error; ++i) {
    call(fb);
    step();
  }
  ASSERT_FALSE(fb.Error) << fb.ErrorID;
  EXPECT_TRUE(writes(2, 115).empty()) << "no start move";
  EXPECT_FALSE(fb.InSync) << "the new cam is not running yet";
  MC_MoveVelocity_typ v{};
  v.Axis = x1;
  v.Velocity = 20.0f;
  v.Acceleration = v.Deceleration = 200.0f;
  v.Execute = 1;
  std::string cycles;
  std::vector<Sample> trace;
  int first_sync = -1;
  for (int k = 0; k < 2400; ++k) {
    MC_MoveVelocity(&v);
    call(fb);
    ASSERT_FALSE(fb.Error) << fb.ErrorID << " at " << k << ": " << logText();
    if (fb.InSync && first_sync < 0) first_sync = k;
    step();
    trace.push_back(sample());
    char b[64];
    std::snprintf(b, sizeof b, "%d %u %u %d\n", k, readPar(2, 517), readPar(2, 633),
                  static_cast<int32_t>(readPar(2, 771)));
    cycles += b;
  }
  ASSERT_GE(first_sync, 1) << "InSync again; state " << int(fb.State) << " busy " << int(fb.Busy) << " cam " << fb.CamIndex;
  EXPECT_EQ(readPar(2, 633), 3u);
  EXPECT_GE(trace[static_cast<size_t>(first_sync) - 1].x1, 370000) << "after the end of the running cam";
  // before the end the old cam (100 per 360), after it the new one (110 per 360)
  for (const Sample& s : trace) {
    const double want = s.x1 <= 370000 ? (s.x1 - 10000) * (100000.0 / 360000.0)
                                       : 100000.0 + (s.x1 - 370000) * (110000.0 / 360000.0);
    EXPECT_NEAR(s.x2, want, 1.0) << "X1 " << s.x1;
  }
  golden("camin_change_lists", calls);
  golden("camin_change_cycles", cycles);
}

// A second coupling with the configuration unchanged, after MC_CamOut ended the first:
// the slave's automat still holds the cam-in block's configuration (its owner is the
// cam-in block), so the second list carries only the start entries that differ, the
// reset signal and the command, no reset of the automat and no state or event record;
// X1 has moved on to 350.0, so only the start position S (370.0) differs. X2 follows the
// cam from S as before; X1 passes S at 2 units/s, so that X2's speed step there (5.6
// units/s) stays within the drive's acceleration.
TEST_F(CamInScenario, UnchangedSecondConfigurationSendsOnlyWhatDiffers) {
  downloadCam();
  if (HasFatalFailure()) return;
  moveX1To(10.0f);
  if (HasFatalFailure()) return;
  MC_CamIn_typ first{};
  couple(first);
  ASSERT_TRUE(first.InSync) << first.ErrorID << " state " << int(first.State) << ": " << logText();
  MC_CamOut_typ out{};
  out.Axis = x2;
  out.Execute = 1;
  for (int i = 0; i < 3000 && !out.Done && !out.Error; ++i) {
    MC_CamOut(&out);
    call(first);
    step();
  }
  ASSERT_TRUE(out.Done) << out.ErrorID << ": " << logText();
  first.Execute = 0;
  call(first);
  moveX1To(350.0f);  // the next start position S = 10.0 + one period = 370.0 lies ahead
  if (HasFatalFailure()) return;
  for (int k = 0; k < 5; ++k) step();
  const int32_t x2_at = read32(2, 428);
  calls.clear();
  list.clear();
  zr_drive_log_clear(1, 2);

  MC_CamIn_typ fb{};
  couple(fb);  // X1 stands before S: the automat waits for it (state 110), not InSync yet
  ASSERT_FALSE(fb.Error) << fb.ErrorID << ": " << logText();
  ASSERT_EQ(fb.State, 110u) << logText() << parIds(2);
  EXPECT_FALSE(fb.InSync);
  EXPECT_EQ(std::count(list.begin(), list.end(), 194), 0) << "no reset of the automat: " << calls;
  EXPECT_EQ(std::count(list.begin(), list.end(), 507), 0) << "no state record: " << calls;
  EXPECT_EQ(std::count(list.begin(), list.end(), 505), 0) << "the interval is unchanged: " << calls;
  EXPECT_EQ(std::count(list.begin(), list.end(), 504), 1) << "S differs: " << calls;
  EXPECT_EQ(std::count(list.begin(), list.end(), 518), 1) << calls;
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.back(), 502u) << "the command last";
  const auto val = [&](uint16_t par) {
    const ZR_DRIVE_LOG w = writes(2, par).back();
    return static_cast<uint32_t>(w.data[0] | w.data[1] << 8 | w.data[2] << 16 | w.data[3] << 24);
  };
  EXPECT_EQ(val(504), 10000u + 360000u) << "the next period start above X1's 350.0";

  // X1 moves on through S: X2 stands until then and follows the cam from there
  MC_MoveVelocity_typ v{};
  v.Axis = x1;
  v.Velocity = 2.0f;  // 2000 drive units/s: 20 per cycle
  v.Acceleration = v.Deceleration = 200.0f;
  v.Execute = 1;
  std::string cycles;
  std::vector<Sample> trace{sample()};
  for (int k = 0; k < 2400; ++k) {
    MC_MoveVelocity(&v);
    call(fb);
    ASSERT_FALSE(fb.Error) << fb.ErrorID << " at " << k << ": " << logText();
    step();
    trace.push_back(sample());
    char b[64];
    std::snprintf(b, sizeof b, "%d %u %u %d\n", k, readPar(2, 517), readPar(2, 633),
                  static_cast<int32_t>(readPar(2, 771)));
    cycles += b;
  }
  EXPECT_TRUE(fb.InSync);
  ASSERT_GE(trace.back().x1, 370000 + 20000) << "X1 passed S";
  for (const Sample& s : trace) {
    const double want = s.x1 <= 370000 ? x2_at : x2_at + (s.x1 - 370000) * (100000.0 / 360000.0);
    EXPECT_NEAR(s.x2, want, 1.0) << "X1 " << s.x1;
  }
  golden("camin_second_lists", calls);
  golden("camin_second_cycles", cycles);
}

// A cam coupling after a gear coupling of the same slave has ended: X2 geared to X1 2:1
// while X1 moves from 90.0 to 180.0, MC_GearOut and MC_Halt on X2, then MC_CamIn by the line cam
// with X1 standing on S = 180.0: the drive's automat takes the cam configuration from
// its start state, InSync while X1 stands, and X2 follows the cam per cycle as X1 moves
// on (100/360 of X1's travel on the slave offset).
TEST_F(CamInScenario, CamAfterAGearCouplingStartsItsAutomat) {
  downloadCam();
  if (HasFatalFailure()) return;
  moveX1To(90.0f);  // as the demo: X2 geared at X1's 90.0, so it stands at 180.0 at the end
  if (HasFatalFailure()) return;
  MC_GearIn_typ g{};
  g.Master = x1;
  g.Slave = x2;
  g.RatioNumerator = 2;
  g.RatioDenominator = 1;
  g.Acceleration = 100.0f;
  g.Execute = 1;
  for (int i = 0; i < 5000 && !g.InGear && !g.Error; ++i) {
    MC_GearIn(&g);
    step();
  }
  ASSERT_TRUE(g.InGear) << g.ErrorID << ": " << logText();
  MC_MoveAbsolute_typ m{};
  m.Axis = x1;
  m.Position = 180.0f;
  m.Velocity = 5.0f;  // the gear scenario's dynamics: X2 at twice them
  m.Acceleration = m.Deceleration = 50.0f;
  m.Execute = 1;
  for (int k = 0; k < 20000 && !m.Done && !m.Error; ++k) {
    MC_MoveAbsolute(&m);
    MC_GearIn(&g);
    step();
  }
  ASSERT_TRUE(m.Done) << m.ErrorID << ": " << logText();
  ASSERT_TRUE(g.InGear) << g.ErrorID << " x2 " << errorOf(x2) << ": " << logText();
  ASSERT_EQ(read32(1, 428), 180000);
  MC_GearOut_typ out{};
  out.Axis = x2;
  out.Execute = 1;
  for (int i = 0; i < 3000 && !out.Done && !out.Error; ++i) {
    MC_GearOut(&out);
    step();
  }
  ASSERT_TRUE(out.Done) << out.ErrorID << " x2 " << mc_obj_of(x2)->plcState << " ready " << int(mc_obj_of(x2)->axisReady)
                        << " gear " << int(g.InGear) << "/" << g.ErrorID << " x2 " << errorOf(x2) << ": " << logText();
  MC_Halt_typ h{};
  h.Axis = x2;
  h.Deceleration = 100.0f;
  h.Execute = 1;
  for (int i = 0; i < 3000 && !h.Done && !h.Error; ++i) {
    MC_Halt(&h);
    step();
  }
  ASSERT_TRUE(h.Done) << h.ErrorID << ": " << logText();
  zr_drive_log_clear(1, 2);

  MC_CamIn_typ fb{};
  fb.Master = x1;
  fb.Slave = x2;
  fb.MasterOffset = 180.0f;
  fb.SlaveOffset = 180.0f;
  fb.MasterScaling = fb.SlaveScaling = 1000.0f;
  fb.StartMode = 0;
  fb.CamTableID = 2;
  fb.Execute = 1;
  call(fb);
  for (int i = 0; i < 3000 && !fb.InSync && !fb.Error; ++i) {
    step();
    call(fb);
  }
  ASSERT_TRUE(fb.InSync) << fb.ErrorID << " state " << int(fb.State) << " 517 " << readPar(2, 517) << " 920 "
                         << readPar(2, 920) << ": " << logText() << parIds(2);
  EXPECT_EQ(readPar(2, 517), 1u);
  EXPECT_EQ(readPar(2, 920), 1u) << "the cam's function mode";
  EXPECT_NEAR(read32(2, 428), 180000, 1) << "X2 stands on its slave offset";

  MC_MoveVelocity_typ v{};
  v.Axis = x1;
  v.Velocity = 20.0f;
  v.Acceleration = v.Deceleration = 200.0f;
  v.Execute = 1;
  std::vector<Sample> trace{sample()};
  for (int k = 0; k < 1500; ++k) {
    MC_MoveVelocity(&v);
    call(fb);
    ASSERT_FALSE(fb.Error) << fb.ErrorID << " at " << k << ": " << logText();
    ASSERT_TRUE(fb.InSync) << k;
    step();
    trace.push_back(sample());
  }
  ASSERT_GE(trace.back().x1 - 180000, 250000) << "X1 moved on";
  int best = -1;
  double best_err = 1e9;
  for (int d = 0; d <= 3; ++d) {
    double worst = 0;
    for (size_t k = static_cast<size_t>(d); k < trace.size(); ++k) {
      const double want = 180000 + (trace[k - static_cast<size_t>(d)].x1 - 180000) * (100000.0 / 360000.0);
      worst = std::max(worst, std::fabs(trace[k].x2 - want));
    }
    if (worst < best_err) best_err = worst, best = d;
  }
  EXPECT_LE(best_err, 1.0) << "X2 = 180 + cam(X1 - 180) within one drive unit, lag " << best << " cycles";
}

// The reverse order: MC_CamIn, MC_CamOut, then MC_GearIn 2:1 on the same slave: the
// gear's configuration, written after the cam's, starts its automat from state 0, the
// block reaches InGear and X2 travels twice X1's travel.
TEST_F(CamInScenario, GearAfterACamCouplingReachesInGear) {
  downloadCam();
  if (HasFatalFailure()) return;
  moveX1To(10.0f);
  if (HasFatalFailure()) return;
  MC_CamIn_typ fb{};
  couple(fb);
  ASSERT_TRUE(fb.InSync) << fb.ErrorID << " state " << int(fb.State) << ": " << logText();
  MC_CamOut_typ out{};
  out.Axis = x2;
  out.Execute = 1;
  for (int i = 0; i < 3000 && !out.Done && !out.Error; ++i) {
    MC_CamOut(&out);
    step();
  }
  ASSERT_TRUE(out.Done) << out.ErrorID << ": " << logText();
  MC_GearIn_typ g{};
  g.Master = x1;
  g.Slave = x2;
  g.RatioNumerator = 2;
  g.RatioDenominator = 1;
  g.Acceleration = 100.0f;
  g.Execute = 1;
  for (int i = 0; i < 5000 && !g.InGear && !g.Error; ++i) {
    MC_GearIn(&g);
    step();
  }
  ASSERT_TRUE(g.InGear) << g.ErrorID << " 517 " << readPar(2, 517) << ": " << logText() << parIds(2);
  EXPECT_EQ(readPar(2, 517), 2u) << "the gear state";
  MC_MoveAbsolute_typ m{};
  m.Axis = x1;
  m.Position = 30.0f;
  m.Velocity = 5.0f;
  m.Acceleration = m.Deceleration = 50.0f;
  m.Execute = 1;
  const Sample s0 = sample();
  for (int k = 0; k < 20000 && !m.Done && !m.Error; ++k) {
    MC_MoveAbsolute(&m);
    MC_GearIn(&g);
    step();
  }
  ASSERT_TRUE(m.Done) << m.ErrorID << ": " << logText();
  for (int k = 0; k < 5; ++k) MC_GearIn(&g), step();  // the transfer's lag
  EXPECT_TRUE(g.InGear) << g.ErrorID;
  const Sample e = sample();
  EXPECT_EQ(e.x1 - s0.x1, 20000);
  EXPECT_NEAR(e.x2 - s0.x2, 40000, 2) << "twice the master's travel";
}

// X2's drive network lost while the block is busy in sync: the block ends with 29265 and
// reports it exactly once (event 0xFFBE, block 23), in the call that finds the loss and
// not again in the calls after it.
TEST_F(CamInScenario, LostNetworkIsTracedOnce) {
  downloadCam();
  if (HasFatalFailure()) return;
  moveX1To(10.0f);
  if (HasFatalFailure()) return;
  MC_CamIn_typ fb{};
  couple(fb);
  ASSERT_TRUE(fb.InSync) << fb.ErrorID;
  ASSERT_TRUE(fb.Busy);
  uint8_t* net = reinterpret_cast<uint8_t*>(x2) + NC_AX_NET_UP;
  {
    mctest::TraceCapture trace;
    *net = 0;
    for (int i = 0; i < 5; ++i) {
      call(fb);
      step();
    }
    *net = 1;
    EXPECT_TRUE(fb.Error);
    EXPECT_EQ(fb.ErrorID, 29265u);
    EXPECT_EQ(mctest::TraceCapture::count(23, 0xFFBE, 29265), 1u);
    EXPECT_EQ(mctest::TraceCapture::countOf(23), 1u) << "no other event of the block";
  }
  fb.Execute = 0;
  for (int i = 0; i < 5; ++i) {
    call(fb);
    step();
  }
  EXPECT_FALSE(fb.Error);
}

}  // namespace

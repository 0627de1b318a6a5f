// The extended cam-in block through a booted NC manager with the library bound
// (McFixture), the two POWERLINK drives run by the drive-control library (the gear
// scenario's rig): a line cam {0, 0}, {360, 100} at place 2 of X2's drive, MC_KV_CamIn
// in Mode 4 with an exit threshold and no exit cam (factors 1000: the cam spans X1's
// period 360000). The first Enable sends the network list (777 and the wiring of the
// nine drive blocks), then the automat list; Start sends the signals, 549, the disarm
// and the start command; the drive's automat runs the cam while X1 moves; Exit arms the
// threshold: the network sets signal 3 when X1 reaches it within the cam, the automat
// runs the exit compensation and ends. The phase outputs follow the packed status word.
// The lists handed over per call and 517, 529, 619 and 771 per cycle are a golden trace
// in golden/ (written anew only with MC_GOLDEN_REGEN=1).
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include "cam_scenario_rig.hpp"
#include "trace_capture.hpp"
#include "golden_trace.hpp"
#include "mc_aut_data.h"
#include "mc_cam_data.h"
#include "mc_cam_ext_data.h"
#include "mc_cam_sections.h"
#include "orv10/mc/mc_cam.h"
#include "orv10/mc/mc_cam_ext.h"
#include "../core/list_lock_round.hpp"

namespace {

using mctest::List;

class CamInExtScenario : public mctest::CamScenarioRig {
 protected:
  void call(MC_KV_CamIn_typ& fb) {
    recordCall("state", [&] {
      MC_KV_CamIn(&fb);
      return static_cast<int>(fb.State);
    });
  }
  void cycle(MC_KV_CamIn_typ& fb, MC_MoveVelocity_typ* v = nullptr) {
    if (v) MC_MoveVelocity(v);
    call(fb);
    step();
    char b[96];
    std::snprintf(b, sizeof b, "%d %u %u %d %d\n", n_call, readPar(2, 517), readPar(2, 529),
                  static_cast<int32_t>(readPar(2, 619)), static_cast<int32_t>(readPar(2, 771)));
    cycles += b;
    samples.push_back({readPar(2, 517), readPar(2, 529), static_cast<int32_t>(readPar(2, 619)),
                       static_cast<int32_t>(readPar(2, 771)), static_cast<int32_t>(readPar(2, 542))});
  }
  // Enable until the block is configured (Active).
  void activate(MC_KV_CamIn_typ& fb) {
    fb.Enable = 1;
    for (int i = 0; i < 3000 && !fb.Active && !fb.Error; ++i) cycle(fb);
    ASSERT_TRUE(fb.Active) << fb.ErrorID;
  }
  // Start until the slave is coupled by the cam and the block back in its state 14.
  void startCoupled(MC_KV_CamIn_typ& fb) {
    fb.Start = 1;
    for (int i = 0; i < 200 && !(mc_obj_of(x2)->plcState == 2050 && fb.State == 14); ++i) cycle(fb);
    ASSERT_EQ(mc_obj_of(x2)->plcState, 2050u);
  }
  // A seven-section compensation over the samples (first, last): X master and Y slave
  // from the cycle before `first`, from the slope k1 to the slope k2 (slave per master).
  // With s1 = X k1, s2 = X k2 (the speeds as distances over the compensation's time) and
  // acceleration equal to deceleration, a profile without plateau peaks at p = Y + w
  // (s1 + s2 <= 2Y; w = sqrt|(s1 - Y)(s2 - s1) + (s1 - Y)^2 + (s2 - s1)^2 / 2|), the slope
  // p / X, at the master distance X (p - s1) / ((p - s1) + (p - s2)). Checked: the slopes
  // at both ends within 2 %, the peak within 2 % and its place within 3 % of X, the slave
  // never running back (by more than a unit of rounding).
  void checkComp(size_t first, size_t last, double X, double Y, double k1, double k2) {
    const double s1 = X * k1, s2 = X * k2;
    ASSERT_LE(s1 + s2, 2 * Y);
    const double w = std::sqrt(std::fabs((s1 - Y) * (s2 - s1) + (s1 - Y) * (s1 - Y) + (s2 - s1) * (s2 - s1) / 2));
    const double p = Y + w, peak_at = X * (p - s1) / ((p - s1) + (p - s2));
    const int32_t origin = samples[first].cam_offset;
    double peak = 0.0, peak_x = 0.0;
    for (size_t i = first + 1; i < last; ++i) {
      const Sample &a = samples[i - 1], &b = samples[i];
      if (b.master == a.master) continue;
      const double slope = double(b.set_pos - a.set_pos) / double(b.master - a.master);
      EXPECT_GE(b.set_pos, a.set_pos - 1) << "cycle " << i;
      if (i >= first + 5) {  // the peak from slopes over five cycles: whole units per cycle
        const Sample& f = samples[i - 5];
        const double s5 = double(b.set_pos - f.set_pos) / double(b.master - f.master);
        if (s5 > peak) peak = s5, peak_x = (b.master + f.master) / 2.0 - origin;
      }
      if (i < first + 5) {
        EXPECT_NEAR(slope, k1, 0.02 * std::max(k1, k2)) << "the slope at the start, cycle " << i;
      }
      if (i + 2 >= last) {
        EXPECT_NEAR(slope, k2, 0.02 * std::max(k1, k2)) << "the slope at the end, cycle " << i;
      }
    }
    EXPECT_NEAR(peak, p / X, 0.02 * p / X);
    EXPECT_NEAR(peak_x, peak_at, 0.03 * X);
  }
  // The slave per cycle as the automat's states give it, X2 standing at 0 and the cam
  // starting at X1's 10000 (slope 100000 / 360000): the cam's line in state 2; from the
  // point of change x within the cam the exit compensation (mode 30, entered within the
  // cam) over X = 90000 + 360000 - x and Y = 100000 + 10000 - y(x), which starts with the
  // cam's slope and ends at rest where the cam would have ended plus the exit distances.
  // Afterwards the slave stands.
  void checkTrajectory() {
    const double k = 100000.0 / 360000.0;
    std::vector<uint32_t> seq;
    size_t change = 0, end = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
      const Sample& q = samples[i];
      if ((q.state != 255 || !seq.empty()) && (seq.empty() || seq.back() != q.state)) seq.push_back(q.state);
      if (q.state == 2) {
        EXPECT_NEAR(q.set_pos, (q.master - 10000) * k, 1.0) << "cam, cycle " << i;
      }
      if (q.state == 3 && !change) change = i;
      if (q.state == 255 && change && !end) end = i;
    }
    EXPECT_EQ(seq, (std::vector<uint32_t>{0, 2, 3, 255}));
    ASSERT_TRUE(change && end);
    const double x = samples[change].cam_offset - 10000;  // the point of change within the cam
    checkComp(change, end, 90000.0 + 360000.0 - x, 110000.0 - x * k, k, 0.0);
    EXPECT_NEAR(samples[end].cam_offset, 10000 + 360000 + 90000, 1) << "the compensation's end";
    EXPECT_NEAR(samples[end].set_pos, 110000, 1);
    for (size_t i = end; i < samples.size(); ++i) EXPECT_EQ(samples[i].set_pos, samples[end].set_pos) << "standstill";
    EXPECT_NEAR(read32(2, 428), samples[end].set_pos, 1) << "X2's set position";
  }

  struct Sample {  // the slave drive after each cycle
    uint32_t state, kind;
    int32_t cam_offset, set_pos, master;  // 619, 771, the master value received (542)
  };
  std::vector<Sample> samples;
};

MC_KV_CamIn_typ mode4(ORV10AXIS_typ* m, ORV10AXIS_typ* s) {
  MC_KV_CamIn_typ fb{};
  fb.Master = m;
  fb.Slave = s;
  fb.CamTableID = 2;
  fb.CamStartPosition = 10.0f;
  fb.MasterFactor = fb.SlaveFactor = 1000;
  fb.Mode = 4;
  fb.ExitThreshold = 180.0f;
  fb.ExitMasterDistance = 90.0f;
  fb.ExitSlaveDistance = 10.0f;
  fb.MaxMasterVelocity = 100.0f;
  return fb;
}

TEST_F(CamInExtScenario, Mode4WithExitThresholdEntersRunsAndLeavesTheCam) {
  downloadCam();
  if (HasFatalFailure()) return;
  masterTo(10.0f, 10.0f, 100.0f);  // X1 stands on the start position: no jump at the cam's entry
  if (HasFatalFailure()) return;
  MC_KV_CamIn_typ fb = mode4(x1, x2);
  fb.Enable = 1;
  for (int i = 0; i < 3000 && !fb.Active && !fb.Error; ++i) cycle(fb);
  ASSERT_TRUE(fb.Active) << fb.ErrorID << " state " << int(fb.State) << ": " << logText();
  ASSERT_GE(lists.size(), 2u);
  const List& net = lists[0];
  // the nine instances at their bases plus slot, created once each
  const uint16_t created[9] = {McDfbPar(MC_DFB_BIT, 0, fb.SlotBit),      McDfbPar(MC_DFB_VAR, 0, fb.SlotVar),
                               McDfbPar(MC_DFB_ARITH, 0, fb.SlotArith),  McDfbPar(MC_DFB_ARITH, 0, fb.SlotArith + 1),
                               McDfbPar(MC_DFB_CMP, 4, fb.SlotCmp),      McDfbPar(MC_DFB_MUX, 0, fb.SlotMux),
                               McDfbPar(MC_DFB_LOGIC, 0, fb.SlotLogic),  McDfbPar(MC_DFB_EVWR, 4, fb.SlotEvwr),
                               McDfbPar(MC_DFB_EVWR, 4, fb.SlotEvwr + 1)};
  std::vector<uint32_t> made;
  for (const auto& e : net)
    if (e.first == 777) made.push_back(e.second);
  EXPECT_EQ(made, std::vector<uint32_t>(created, created + 9));
  EXPECT_EQ(net.back().first, McDfbPar(MC_DFB_VAR, 12, fb.SlotVar));
  const List& aut = lists.back();
  const List head = {{194, 255}, {194, 0}, {194, 1}, {194, 2}, {194, 3}, {920, 2}};
  ASSERT_GE(aut.size(), 8u);
  EXPECT_EQ(List(aut.begin() + at(aut, 194), aut.begin() + at(aut, 194) + 6), head);
  EXPECT_TRUE(has(aut, 504, 10000u)) << "X1 stands on the start position";
  EXPECT_TRUE(has(aut, 505, 360000u));
  EXPECT_EQ(aut.back(), (std::pair<uint16_t, uint32_t>(518, 15)));
  EXPECT_EQ(mc_obj_of(x2)->automatFbId, 146u);

  // Start: the signals, 549, the disarm and the start command
  const size_t before = lists.size();
  fb.Start = 1;
  for (int i = 0; i < 50 && lists.size() == before; ++i) cycle(fb);
  ASSERT_EQ(lists.size(), before + 1);
  const List& st = lists.back();
  EXPECT_EQ(st.front(), (std::pair<uint16_t, uint32_t>(518, 14)));
  EXPECT_TRUE(has(st, 516, 1));
  EXPECT_TRUE(has(st, McDfbPar(MC_DFB_VAR, 0, fb.SlotVar), 0));
  EXPECT_EQ(st.back(), (std::pair<uint16_t, uint32_t>(502, 260)));
  for (int i = 0; i < 200 && mc_obj_of(x2)->plcState != 2050; ++i) {
    cycle(fb);
  }
  EXPECT_EQ(mc_obj_of(x2)->plcState, 2050u);
  EXPECT_EQ(mc_obj_of(x2)->automat.c.relStartDistance, 0) << "no master value taken: the cam starts at its beginning";

  // X1 runs: the automat enters the cam at the start position
  MC_MoveVelocity_typ v{};
  masterRuns(v, 20.0f, 200.0f);
  for (int i = 0; i < 400 && !fb.InCam && !fb.Error; ++i) {
    cycle(fb, &v);
  }
  ASSERT_TRUE(fb.InCam) << fb.ErrorID << " " << readPar(2, 517) << ": " << logText();
  EXPECT_TRUE(fb.Coupled);
  EXPECT_EQ(readPar(2, 517), 2u);

  // Exit: the arm, then signal 2; the armed threshold leaves the cam into the exit
  fb.Exit = 1;
  const size_t b2 = lists.size();
  for (int i = 0; i < 50 && lists.size() == b2; ++i) cycle(fb, &v);
  ASSERT_EQ(lists.size(), b2 + 1);
  const List ex = {{McDfbPar(MC_DFB_VAR, 0, fb.SlotVar), 1}, {518, 13}, {516, 2}};
  EXPECT_EQ(lists.back(), ex);
  // the armed threshold: state 3 once X1 is 180.0 within the cam, within one cycle's
  // travel (200 units) of it, the arm cleared by the network
  int32_t within = -1;  // X1 within the cam at the last cycle in state 2
  for (int i = 0; i < 2000 && !fb.ExitingCam; ++i) {
    cycle(fb, &v);
    if (readPar(2, 517) == 2) within = read32(1, 428) - static_cast<int32_t>(readPar(2, 619));
  }
  ASSERT_TRUE(fb.ExitingCam) << fb.ErrorID;
  EXPECT_GE(within, 180000 - 2 * 200);
  EXPECT_LE(within, 180000 + 200);
  EXPECT_EQ(readPar(2, McDfbPar(MC_DFB_VAR, 0, fb.SlotVar)), 0u) << "disarmed by EVWR#1";
  EXPECT_TRUE(fb.Coupled);
  EXPECT_FALSE(fb.InCam);
  for (int i = 0; i < 100; ++i) cycle(fb, &v);
  EXPECT_EQ(readPar(2, 529), 1u) << "the exit runs a compensation gear";
  EXPECT_FALSE(fb.Error) << fb.ErrorID;
  // the exit compensation runs to the cam's end plus the exit master distance (1350
  // cycles of X1's 200), then the automat ends with the slave at rest
  for (int i = 0; i < 5000 && readPar(2, 517) == 3; ++i) cycle(fb, &v);
  ASSERT_EQ(readPar(2, 517), 255u) << "the automat ends after the exit compensation";
  for (int i = 0; i < 50; ++i) cycle(fb, &v);
  EXPECT_EQ(mc_obj_of(x2)->plcState, 512u) << "the coupling has ended";
  EXPECT_FALSE(fb.Coupled);
  EXPECT_FALSE(fb.ExitingCam);
  EXPECT_FALSE(fb.Error) << fb.ErrorID;
  checkTrajectory();
  mctest::golden(CAM_GOLDEN_DIR, "kv_cam_in_mode4_lists", calls);
  mctest::golden(CAM_GOLDEN_DIR, "kv_cam_in_mode4_cycles", cycles);
}

TEST_F(CamInExtScenario, SecondEnableFindsTheNetworkAndTheUnchangedAutomat) {
  downloadCam();
  if (HasFatalFailure()) return;
  MC_KV_CamIn_typ fb = mode4(x1, x2);
  activate(fb);
  if (HasFatalFailure()) return;
  fb.Enable = 0;  // configured, not started: the halt, then idle
  for (int i = 0; i < 200 && (fb.Busy || fb.Active); ++i) cycle(fb);
  ASSERT_FALSE(fb.Error) << fb.ErrorID;
  ASSERT_FALSE(fb.Busy);
  lists.clear();
  activate(fb);
  if (HasFatalFailure()) return;
  ASSERT_GE(lists.size(), 2u);
  const List net = {{McDfbPar(MC_DFB_VAR, 12, fb.SlotVar), 4}};
  EXPECT_EQ(lists.front(), net) << "no 777, the two change entries unchanged";
  const List& aut = lists.back();
  EXPECT_EQ(at(aut, 194), static_cast<std::ptrdiff_t>(aut.size())) << "owner 146: no reset";
  EXPECT_EQ(aut.back(), (std::pair<uint16_t, uint32_t>(518, 15)));
  for (const auto& e : aut) EXPECT_TRUE(e.first == 503 || e.first == 518) << e.first << "=" << e.second;
  // 503 only when forced by the network-type word 0: the same run with the word flipped
  const bool forced = x2->if_kind == 0;
  EXPECT_EQ(at(aut, 503) < static_cast<std::ptrdiff_t>(aut.size()), forced);
  fb.Enable = 0;
  for (int i = 0; i < 200 && (fb.Busy || fb.Active); ++i) cycle(fb);
  const auto kind = x2->if_kind;
  x2->if_kind = forced ? 1 : 0;
  lists.clear();
  fb.Enable = 1;
  for (int i = 0; i < 3000 && !fb.Active && !fb.Error; ++i) cycle(fb);
  x2->if_kind = kind;
  ASSERT_TRUE(fb.Active) << fb.ErrorID;
  const List& again = lists.back();
  EXPECT_EQ(at(again, 503) < static_cast<std::ptrdiff_t>(again.size()), !forced);
  EXPECT_EQ(again.size(), forced ? 1u : 2u) << "503 and 518 = 15 only";
}

TEST_F(CamInExtScenario, RefusalsBeforeAnyList) {
  downloadCam(65536.0f);  // a cam whose master period times 65536 leaves 32 bits
  if (HasFatalFailure()) return;
  struct Case { const char* what; uint8_t cam, entry, exit; int32_t mf; uint16_t mode; uint16_t want; } cases[] = {
      {"entry cam 253", 2, 253, 0, 1, 4, 29250},   {"exit cam 253", 2, 0, 253, 1, 4, 29250},
      {"65536 x 65536", 2, 0, 0, 65536, 4, 29217}, {"65536 x 32768", 2, 0, 0, 32768, 4, 29217},
      {"mode 5", 2, 0, 0, 1, 5, 29217},            {"cam 15", 15, 0, 0, 1, 4, 29250},
  };
  for (const Case& c : cases) {
    MC_KV_CamIn_typ fb = mode4(x1, x2);
    fb.CamTableID = c.cam;
    fb.EntryCamTableID = c.entry;
    fb.ExitCamTableID = c.exit;
    fb.MasterFactor = c.mf;
    fb.Mode = c.mode;
    fb.Enable = 1;
    lists.clear();
    for (int i = 0; i < 20 && !fb.Error; ++i) cycle(fb);
    EXPECT_TRUE(fb.Error) << c.what;
    EXPECT_EQ(fb.ErrorID, c.want) << c.what;
    EXPECT_TRUE(lists.empty()) << c.what;
    fb.Enable = 0;
    cycle(fb);
    EXPECT_FALSE(fb.Error) << c.what;
  }
  MC_KV_CamIn_typ ok = mode4(x1, x2);
  ok.MasterFactor = 32767;  // 65536 x 32767 = 2147418112 still a distance
  ok.Enable = 1;
  for (int i = 0; i < 3000 && !ok.Active && !ok.Error; ++i) cycle(ok);
  EXPECT_TRUE(ok.Active) << ok.ErrorID;
  EXPECT_TRUE(has(lists.back(), 505, 2147418112u));
}

// The block's REAL inputs at the rising Enable: a distance whose M(x) or S(x) is not a
// 32-bit drive distance (NaN, an infinity, 1e12), a threshold or a velocity whose R(x) is
// not finite, ends in 29217 before any list (nothing sent as 0 or NaN); the sound block
// configures.
TEST_F(CamInExtScenario, RealInputsRefusedBeforeAnyListNonFinite) {
  downloadCam();
  if (HasFatalFailure()) return;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const char* inputs[] = {"CamStartPosition",   "RelEntryDistance",  "ExitThreshold",     "EntryMasterDistance",
                          "EntrySlaveDistance", "ExitMasterDistance", "ExitSlaveDistance", "MaxMasterVelocity"};
  for (const char* in : inputs) {
    const std::string name = in;
    const bool distance = name.find("Distance") != std::string::npos || name == "CamStartPosition";
    std::vector<float> values = {nan, inf, -inf};
    if (distance) values.push_back(1e12f);
    for (float v : values) {
      for (uint16_t mode : {uint16_t{2}, uint16_t{4}}) {
        MC_KV_CamIn_typ fb = mode4(x1, x2);
        fb.Mode = mode;
        fb.EntryMasterDistance = 90.0f;
        fb.EntrySlaveDistance = 10.0f;
        if (name == "CamStartPosition") fb.CamStartPosition = v;
        if (name == "RelEntryDistance") fb.RelEntryDistance = v;
        if (name == "ExitThreshold") fb.ExitThreshold = v;
        if (name == "EntryMasterDistance") fb.EntryMasterDistance = v;
        if (name == "EntrySlaveDistance") fb.EntrySlaveDistance = v;
        if (name == "ExitMasterDistance") fb.ExitMasterDistance = v;
        if (name == "ExitSlaveDistance") fb.ExitSlaveDistance = v;
        if (name == "MaxMasterVelocity") fb.MaxMasterVelocity = v;
        fb.Enable = 1;
        lists.clear();
        for (int i = 0; i < 20 && !fb.Error; ++i) cycle(fb);
        EXPECT_TRUE(fb.Error) << in << "=" << v << " mode " << mode;
        EXPECT_EQ(fb.ErrorID, 29217u) << in << "=" << v << " mode " << mode;
        EXPECT_TRUE(lists.empty()) << in << "=" << v << " mode " << mode;
        fb.Enable = 0;
        cycle(fb);
      }
    }
  }
  MC_KV_CamIn_typ ok = mode4(x1, x2);
  ok.Mode = 2;
  ok.EntryMasterDistance = 90.0f;
  ok.EntrySlaveDistance = 10.0f;
  ok.Enable = 1;
  lists.clear();
  for (int i = 0; i < 3000 && !ok.Active && !ok.Error; ++i) cycle(ok);
  EXPECT_TRUE(ok.Active) << ok.ErrorID;
  EXPECT_FALSE(lists.empty());
}

// The rising Enable's checks of the axes and the slave's state: no master without a
// master ParID (29200), a slave in a synchronized motion (29238); nothing is sent.
TEST_F(CamInExtScenario, EnableRefusesTheAxesBeforeAnyList) {
  downloadCam();
  if (HasFatalFailure()) return;
  struct Case { const char* what; bool master; uint16_t code; uint16_t want; } cases[] = {
      {"Master 0 without MasterParID", false, 512, 29200},
      {"slave in cam coupling", true, 2050, 29238},
      {"slave in gear coupling", true, 2049, 29238},
  };
  MC_OBJ* o = mc_obj_of(x2);
  for (const Case& c : cases) {
    MC_KV_CamIn_typ fb = mode4(c.master ? x1 : nullptr, x2);
    const uint16_t was = o->plcState;
    o->plcState = c.code;
    lists.clear();
    fb.Enable = 1;
    for (int i = 0; i < 20 && !fb.Error; ++i) cycle(fb);
    o->plcState = was;
    EXPECT_TRUE(fb.Error) << c.what;
    EXPECT_EQ(fb.ErrorID, c.want) << c.what;
    EXPECT_TRUE(lists.empty()) << c.what;
    fb.Enable = 0;
    cycle(fb);
    EXPECT_FALSE(fb.Error) << c.what;
  }
}

TEST_F(CamInExtScenario, CommandsInTheWrongStateAndUnchangedUpdates) {
  downloadCam();
  if (HasFatalFailure()) return;
  struct Case { const char* what; uint16_t mode; float threshold; uint8_t exit_cam; int cmd; uint16_t want; size_t lists; } cases[] = {
      {"Exit at standstill", 4, 180.0f, 0, 0, 29238, 0},
      {"Start after another owner, no halt", 4, 180.0f, 0, 1, 29272, 0},
      {"unchanged Update, Mode 0", 0, 0.0f, 0, 2, 0, 0},
      {"unchanged Update, Mode 2", 2, 0.0f, 0, 2, 0, 0},
      {"unchanged Update, Mode 7", 7, 180.0f, 0, 2, 0, 0},
      {"unchanged Update, Mode 4 with threshold", 4, 180.0f, 0, 2, 0, 1},
      {"unchanged Update, Mode 4 without threshold", 4, 0.0f, 0, 2, 0, 1},
      {"unchanged Update, Mode 6", 6, 180.0f, 0, 2, 0, 1},
      {"unchanged Update, Mode 11", 11, 180.0f, 0, 2, 0, 1},
      {"unchanged Update, Mode 4 with exit cam", 4, 180.0f, 2, 2, 0, 0},
  };
  for (const Case& c : cases) {
    MC_KV_CamIn_typ fb = mode4(x1, x2);
    fb.Mode = c.mode;
    fb.ExitThreshold = c.threshold;
    fb.ExitCamTableID = c.exit_cam;
    fb.ExitMasterFactor = fb.ExitSlaveFactor = 1000;
    fb.Enable = 1;
    for (int i = 0; i < 3000 && !fb.Active && !fb.Error; ++i) cycle(fb);
    ASSERT_TRUE(fb.Active) << c.what << " " << fb.ErrorID;
    lists.clear();
    if (c.cmd == 0) fb.Exit = 1;
    if (c.cmd == 1) {
      mc_obj_of(x2)->automatFbId = 76;
      fb.Start = 1;
    }
    if (c.cmd == 2) fb.Update = 1;
    for (int i = 0; i < 50 && !fb.Error && !fb.UpdateDone; ++i) cycle(fb);
    EXPECT_EQ(fb.ErrorID, c.want) << c.what;
    EXPECT_EQ(lists.size(), c.lists) << c.what << "\n" << calls;
    if (c.cmd == 2) {
      EXPECT_TRUE(fb.UpdateDone) << c.what;
      if (c.lists) {
        const List want = {{527, 1}, {McDfbPar(MC_DFB_ARITH, 7, fb.SlotArith + 1), 0x80000000u}, {527, 0}};
        EXPECT_EQ(lists.back(), want) << c.what;
      }
    }
    fb = MC_KV_CamIn_typ{fb};
    fb.Enable = fb.Start = fb.Exit = fb.Update = 0;
    for (int i = 0; i < 200 && (fb.Busy || fb.Active || fb.Error); ++i) cycle(fb);
    mc_obj_of(x2)->automatFbId = 146;
  }
}

TEST_F(CamInExtScenario, UpdateAlreadyTrueAndSimultaneousCommands) {
  downloadCam();
  if (HasFatalFailure()) return;
  MC_KV_CamIn_typ fb = mode4(x1, x2);
  fb.Update = 1;  // already TRUE at Enable: done with the first configuration
  activate(fb);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(fb.UpdateDone);
  fb.Update = 0;
  cycle(fb);
  EXPECT_FALSE(fb.UpdateDone);
  // Restart together with Start: 29256, reported after the halt
  lists.clear();
  calls.clear();
  fb.Start = fb.Restart = 1;
  for (int i = 0; i < 200 && !fb.Error; ++i) cycle(fb);
  EXPECT_EQ(fb.ErrorID, 29256u);
  EXPECT_NE(calls.find("fmt 254"), std::string::npos) << "the halt list first\n" << calls;
  EXPECT_EQ(lists.size(), 1u) << calls;
}

TEST_F(CamInExtScenario, SecondStartWhileCoupledAndAnotherBlockTakingTheSlave) {
  downloadCam();
  if (HasFatalFailure()) return;
  MC_KV_CamIn_typ fb = mode4(x1, x2);
  activate(fb);
  if (HasFatalFailure()) return;
  startCoupled(fb);
  if (HasFatalFailure()) return;
  fb.Start = 0;
  cycle(fb);
  lists.clear();
  fb.Start = 1;  // a second Start while coupled: the signals and the disarm, no start command
  for (int i = 0; i < 50 && lists.empty(); ++i) cycle(fb);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists.back().front(), (std::pair<uint16_t, uint32_t>(518, 14)));
  EXPECT_TRUE(has(lists.back(), 516, 1));
  EXPECT_EQ(at(lists.back(), 502), static_cast<std::ptrdiff_t>(lists.back().size()));
  for (int i = 0; i < 50 && fb.State != 14; ++i) cycle(fb);
  EXPECT_TRUE(fb.Active);
  // another block takes the slave while the automat runs
  MC_Stop_typ st{};
  st.Axis = x2;
  st.Deceleration = 100.0f;
  st.Execute = 1;
  for (int i = 0; i < 500 && !fb.CommandAborted && !fb.Error; ++i) {
    MC_Stop(&st);
    cycle(fb);
  }
  EXPECT_TRUE(fb.CommandAborted) << fb.ErrorID;
  EXPECT_FALSE(fb.Error);
  EXPECT_FALSE(fb.Active);
  fb.Enable = 0;
  cycle(fb);
  EXPECT_FALSE(fb.CommandAborted);
  EXPECT_FALSE(fb.Busy);
}

TEST_F(CamInExtScenario, ExitTogetherWithStartRunsTheExitFirstAndStartsTheEndedAutomat) {
  downloadCam();
  if (HasFatalFailure()) return;
  MC_KV_CamIn_typ fb = mode4(x1, x2);
  activate(fb);
  if (HasFatalFailure()) return;
  startCoupled(fb);
  if (HasFatalFailure()) return;
  // Exit together with Start: the exit list first, then the start's signals (the slave
  // still coupled: no start command)
  fb.Start = 0;
  cycle(fb);
  lists.clear();
  fb.Start = fb.Exit = 1;
  for (int i = 0; i < 100 && lists.size() < 2; ++i) cycle(fb);
  ASSERT_EQ(lists.size(), 2u) << calls;
  const List ex = {{McDfbPar(MC_DFB_VAR, 0, fb.SlotVar), 1}, {518, 13}, {516, 2}};
  EXPECT_EQ(lists[0], ex);
  EXPECT_EQ(lists[1].front(), (std::pair<uint16_t, uint32_t>(518, 14)));
  EXPECT_TRUE(has(lists[1], 516, 1));
  EXPECT_EQ(at(lists[1], 502), static_cast<std::ptrdiff_t>(lists[1].size()));
  // X1 stands before the start position: the automat waits in state 0, where the exit's
  // signal 2 ends it; the start then goes again, with the start command
  for (int i = 0; i < 100 && fb.State != 14; ++i) cycle(fb);
  ASSERT_EQ(fb.State, 14) << "the block got back to its configured state\n" << calls;
  ASSERT_EQ(lists.size(), 3u) << calls;
  EXPECT_EQ(lists[2].back(), (std::pair<uint16_t, uint32_t>(502, 260)));
  EXPECT_EQ(readPar(2, 517), 0u) << "the automat started again";
  EXPECT_EQ(mc_obj_of(x2)->plcState, 2050u);
  EXPECT_TRUE(fb.Active);
  EXPECT_FALSE(fb.Error) << fb.ErrorID;
}

// Enable falling halts a configured slave; once the slave stands the coupling it held
// ends (2050 becomes 512). A slave that another block took meanwhile (its claim: 2050,
// its FB id and ticket) keeps its state code: the halt's end is no longer this block's
// to report.
TEST_F(CamInExtScenario, HaltEndsOnlyTheCouplingTheBlockStillHolds) {
  downloadCam();
  if (HasFatalFailure()) return;
  struct Case { const char* what; bool start, taken; uint16_t want; } cases[] = {
      {"its own coupling", true, false, 512},
      {"another block's coupling", false, true, 2050},
  };
  MC_OBJ* o = mc_obj_of(x2);
  for (const Case& c : cases) {
    MC_KV_CamIn_typ fb = mode4(x1, x2);
    fb.Enable = 1;
    for (int i = 0; i < 3000 && !fb.Active && !fb.Error; ++i) cycle(fb);
    ASSERT_TRUE(fb.Active) << c.what << " " << fb.ErrorID;
    if (c.start) {
      fb.Start = 1;
      for (int i = 0; i < 200 && !(o->plcState == 2050 && fb.State == 14); ++i) cycle(fb);
      ASSERT_EQ(o->plcState, 2050u) << c.what;
    }
    fb.Enable = fb.Start = 0;
    for (int i = 0; i < 200 && fb.State != 24 && fb.State != 0; ++i) cycle(fb);
    ASSERT_EQ(fb.State, 24) << c.what << ": the halt running";
    // the slave comes to rest before the block looks again
    const uint16_t* moving = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(x2) + NC_AX_DRIVE_CMD);
    for (int i = 0; i < 500 && *moving != 0; ++i) step();
    ASSERT_EQ(*moving, 0u) << c.what;
    uint8_t other = 0;
    if (c.taken) {  // another block claims the slave as its command step does
      o->plcState = 2050;
      o->activeFbId = 94;
      other = o->activeTicket = ++o->ticketCounter;
    }
    for (int i = 0; i < 200 && fb.State != 0; ++i) cycle(fb);
    EXPECT_EQ(fb.State, 0) << c.what;
    cycle(fb);  // idle: the latches cleared
    EXPECT_FALSE(fb.Busy || fb.Error || fb.CommandAborted) << c.what << " " << fb.ErrorID;
    EXPECT_EQ(o->plcState, c.want) << c.what;
    if (c.taken) {
      EXPECT_EQ(o->activeFbId, 94u) << c.what;
      EXPECT_EQ(o->activeTicket, other) << c.what;
      o->plcState = 512;  // the other block lets go
      o->activeFbId = 0;
    }
  }
}

// Mode 0: the automat ends at the cycle's end; Mode 4 with ExitThreshold 0: the exit
// state follows at the cycle's end, the threshold never armed.
class CamInExtExit : public CamInExtScenario {
 protected:
  void run(uint16_t mode, uint32_t after) {
    downloadCam();
    if (HasFatalFailure()) return;
    masterTo(10.0f, 10.0f, 100.0f);
    if (HasFatalFailure()) return;
    MC_KV_CamIn_typ fb = mode4(x1, x2);
    fb.Mode = mode;
    fb.ExitThreshold = 0.0f;
    activate(fb);
    if (HasFatalFailure()) return;
    fb.Start = 1;
    MC_MoveVelocity_typ v{};
    masterRuns(v, 20.0f, 200.0f);
    for (int i = 0; i < 400 && !fb.InCam && !fb.Error; ++i) cycle(fb, &v);
    ASSERT_TRUE(fb.InCam) << fb.ErrorID;
    const int32_t cam_start = static_cast<int32_t>(readPar(2, 619));
    lists.clear();
    fb.Exit = 1;
    for (int i = 0; i < 50 && lists.empty(); ++i) cycle(fb, &v);
    const List want = {{518, 13}, {516, 2}};
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists.back(), want) << "no arm";
    int32_t left_at = 0;
    int ends = 0;
    for (int i = 0; i < 3000 && readPar(2, 517) == 2; ++i) {
      left_at = read32(1, 428);
      cycle(fb, &v);
      ends += fb.EndOfProfile;
    }
    EXPECT_EQ(readPar(2, 517), after);
    EXPECT_NEAR(left_at - cam_start, 360000, 2 * 200) << "at the cycle's end";
    for (int i = 0; i < 5; ++i) {  // the status word follows through the cyclic read
      cycle(fb, &v);
      ends += fb.EndOfProfile;
    }
    EXPECT_EQ(ends, after == 3 ? 1 : 0) << "one end of profile into the exit, none when the automat ends";
    EXPECT_EQ(bool(fb.Coupled), after == 3);
    EXPECT_EQ(bool(fb.ExitingCam), after == 3);
  }
};

TEST_F(CamInExtExit, Mode0EndsTheAutomatAtTheCycleEnd) { run(0, 255); }
TEST_F(CamInExtExit, Mode4WithoutThresholdExitsAtTheCycleEnd) { run(4, 3); }

// An online Update while the cam runs in Mode 4: new exit distances (60, 20) and
// threshold (120). The list is framed by the lock 527 = 1 / 0, carries state 3's two
// distances, the ARITH factor and the threshold; the drive takes the distances at the
// next change (into the exit) and the threshold at once: the exit leaves the cam at
// 120000 within it and the compensation ends at rest at the cam's end plus 60000, the
// slave 100000 + 20000 beyond the cam's slave start.
TEST_F(CamInExtScenario, OnlineUpdateTakesEffectAtTheExit) {
  downloadCam();
  if (HasFatalFailure()) return;
  masterTo(10.0f, 10.0f, 100.0f);
  if (HasFatalFailure()) return;
  MC_KV_CamIn_typ fb = mode4(x1, x2);
  activate(fb);
  if (HasFatalFailure()) return;
  fb.Start = 1;
  MC_MoveVelocity_typ v{};
  masterRuns(v, 20.0f, 200.0f);
  for (int i = 0; i < 400 && !(fb.InCam && fb.State == 14) && !fb.Error; ++i) cycle(fb, &v);
  ASSERT_TRUE(fb.InCam) << fb.ErrorID;
  fb.ExitMasterDistance = 60.0f;
  fb.ExitSlaveDistance = 20.0f;
  fb.ExitThreshold = 120.0f;
  fb.Update = 1;
  const size_t before = lists.size();
  for (int i = 0; i < 50 && !fb.UpdateDone && !fb.Error; ++i) cycle(fb, &v);
  ASSERT_TRUE(fb.UpdateDone) << fb.ErrorID;
  ASSERT_EQ(lists.size(), before + 1);
  const float thr = 120000.0f;
  uint32_t thr_bits;
  std::memcpy(&thr_bits, &thr, 4);
  // 504 anew: X1 has passed the start position, the next one a cam cycle on
  const List want = {{527, 1},     {504, 370000}, {507, 3}, {511, 60000},
                     {512, 20000}, {McDfbPar(MC_DFB_ARITH, 7, fb.SlotArith + 1), 0x80000000u},
                     {McDfbPar(MC_DFB_CMP, 1, fb.SlotCmp), thr_bits}, {527, 0}};
  EXPECT_EQ(lists.back(), want);
  EXPECT_EQ(readPar(2, 517), 2u) << "the cam runs on";
  fb.Update = 0;
  fb.Exit = 1;
  for (int i = 0; i < 5000 && readPar(2, 517) != 255; ++i) cycle(fb, &v);
  ASSERT_EQ(readPar(2, 517), 255u);
  EXPECT_FALSE(fb.Error) << fb.ErrorID;
  const double k = 100000.0 / 360000.0;
  size_t change = 0, end = 0;
  int32_t cam = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (samples[i].state == 2) cam = samples[i].cam_offset;
    if (samples[i].state == 3 && !change) change = i;
    if (samples[i].state == 255 && change && !end) end = i;
  }
  ASSERT_TRUE(change && end);
  EXPECT_NEAR(samples[change].cam_offset - cam, 120000, 2 * 200) << "the new threshold";
  EXPECT_NEAR(samples[end].cam_offset, cam + 360000 + 60000, 1) << "the new exit master distance";
  EXPECT_NEAR(samples[end].set_pos, (cam - 10000) * k + 100000 + 20000, 1) << "the new exit slave distance";
  mctest::golden(CAM_GOLDEN_DIR, "kv_cam_in_update_lists", calls);
  mctest::golden(CAM_GOLDEN_DIR, "kv_cam_in_update_cycles", cycles);
}

// Modes 2, 6, 7 and 11 end to end, X1 at 200 units per cycle. Modes 2 and 6 enter by a
// compensation (30000 master, 5000 slave) from the start position 10000 - 30000 in X1's
// period (340000, where X1 stands) into the cam, whose first cycle runs in state 1; Modes 7 and 11 start at
// once in the cam at X1's place within the cam cycle (X1 at 100000: 549 = 90000, the cam
// grid kept at 10000). Exit after the first cycle in state 2: Mode 2 ends at the
// cycle's end, Mode 7 at once, Modes 6 and 11 leave at the armed threshold through the
// exit compensation, which ends at rest where the cam would have ended plus the exit
// distances. The slave per cycle: the cam's line from the cam's slave start (5000 after
// the entry, 0 at X1 for 7 and 11); the entry compensation from rest to the cam's slope.
struct ModeCase {
  uint16_t mode;
  float x1_at;
  std::vector<uint32_t> states;
  const char* golden;
};

class CamInExtModes : public CamInExtScenario, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(CamInExtModes, EntersRunsAndLeavesTheCam) {
  const ModeCase& c = GetParam();
  const bool entry = c.mode == 2 || c.mode == 6, at_once = c.mode == 7 || c.mode == 11;
  const bool exit_comp = c.mode == 6 || c.mode == 11;
  downloadCam();
  if (HasFatalFailure()) return;
  masterTo(c.x1_at, 10.0f, 100.0f);
  if (HasFatalFailure()) return;
  MC_KV_CamIn_typ fb = mode4(x1, x2);
  fb.Mode = c.mode;
  fb.EntryMasterDistance = 30.0f;
  fb.EntrySlaveDistance = 5.0f;
  activate(fb);
  if (HasFatalFailure()) return;
  const List& aut = lists.back();
  EXPECT_EQ(has(aut, 495, 2), at_once);
  if (at_once) {
    EXPECT_EQ(at(aut, 504), static_cast<std::ptrdiff_t>(aut.size())) << "no start grid";
  } else {
    EXPECT_TRUE(has(aut, 504, 340000u)) << "the start position less the entry, in X1's period";
  }
  const size_t before = lists.size();
  fb.Start = 1;
  MC_MoveVelocity_typ v{};
  masterRuns(v, 20.0f, 200.0f);
  for (int i = 0; i < 50 && lists.size() == before; ++i) cycle(fb);
  ASSERT_EQ(lists.size(), before + 1);
  const List& st = lists.back();
  EXPECT_EQ(has(st, 516, 1), !at_once) << "no signals in Modes 7 and 11";
  if (at_once) {
    EXPECT_TRUE(has(st, 549, 90000u)) << "X1's place within the cam cycle";
  }
  EXPECT_EQ(st.back(), (std::pair<uint16_t, uint32_t>(502, 260)));
  int eop_in_1 = 0;
  for (int i = 0; i < 3000 && readPar(2, 517) != 2; ++i) {
    cycle(fb, &v);
    eop_in_1 += fb.EndOfProfile && fb.ActualState == 1;
    if (fb.ActualState == 1 && readPar(2, 529) == 1) {
      EXPECT_TRUE(fb.EnteringCam || samples.back().kind == 1);
    }
  }
  ASSERT_EQ(readPar(2, 517), 2u) << fb.ErrorID;
  for (int i = 0; i < 20; ++i) cycle(fb, &v);
  EXPECT_EQ(eop_in_1, 0) << "no end of profile in state 1";
  EXPECT_TRUE(fb.InCam && fb.Coupled);
  fb.Exit = 1;
  for (int i = 0; i < 6000 && readPar(2, 517) != 255; ++i) cycle(fb, &v);
  ASSERT_EQ(readPar(2, 517), 255u);
  for (int i = 0; i < 20; ++i) cycle(fb, &v);
  EXPECT_FALSE(fb.Coupled || fb.InCam || fb.ExitingCam);
  if (c.mode != 2) {
    EXPECT_EQ(mc_obj_of(x2)->plcState, 512u) << errorOf(x2);
    EXPECT_FALSE(fb.Error) << fb.ErrorID;
  } else {  // the automat ends with the slave at the cam's speed: the drive's generator
            // takes the jump to rest as an acceleration error (5036) and stops the slave
            // (ErrorStop), which the block reports as 29229
    EXPECT_EQ(mc_obj_of(x2)->plcState, 1024u);
    EXPECT_EQ(fb.ErrorID, 29229u);
    EXPECT_EQ(readPar(2, 180), 5036u) << "the drive's acceleration error";
  }

  const double k = 100000.0 / 360000.0;
  // the slave on the cam's line at the master m_ref: the cam's start after the entry, X1's
  // place for a start at once
  const double m_ref = entry ? 370000.0 : c.x1_at * 1000.0, s_ref = entry ? 5000.0 : 0.0;
  std::vector<uint32_t> seq;
  int32_t last_cam = 0;
  size_t change = 0, end = 0, entry_first = 0, entry_last = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const Sample& q = samples[i];
    if ((q.state != 255 || !seq.empty()) && (seq.empty() || seq.back() != q.state)) seq.push_back(q.state);
    if ((q.state == 1 || q.state == 2) && q.kind == 0) {
      EXPECT_NEAR(q.set_pos, s_ref + (q.master - m_ref) * k, 1.0) << "the cam, cycle " << i;
      EXPECT_EQ((q.cam_offset - 10000) % 360000, 0) << "the cam grid, cycle " << i;
      last_cam = q.cam_offset;
    }
    if (q.state == 1 && q.kind == 1 && i > 0 && q.master != samples[i - 1].master) {
      const double slope = double(q.set_pos - samples[i - 1].set_pos) / double(q.master - samples[i - 1].master);
      EXPECT_GE(slope, -1e-3) << "entry, cycle " << i;
      EXPECT_LE(q.set_pos, s_ref + 1) << "entry, cycle " << i;
    }
    if (q.state == 1 && q.kind == 1 && !entry_first) entry_first = i;
    if (q.state == 1 && q.kind == 0 && entry_first && !entry_last) entry_last = i;
    if (q.state == 3 && !change) change = i;
    if (q.state == 255 && !seq.empty() && !end) end = i;
  }
  EXPECT_EQ(seq, c.states);
  if (entry) {  // from rest at the start position into the cam's slope at its start
    ASSERT_TRUE(entry_first && entry_last);
    EXPECT_EQ(samples[entry_first].cam_offset, 340000);
    checkComp(entry_first, entry_last, 30000.0, 5000.0, 0.0, k);
  }
  ASSERT_TRUE(end);
  for (size_t i = end; i < samples.size(); ++i) EXPECT_EQ(samples[i].set_pos, samples[end].set_pos);
  if (exit_comp) {
    ASSERT_TRUE(change);
    EXPECT_NEAR(samples[change].cam_offset - last_cam, 180000, 2 * 200) << "at the threshold";
    const double x = samples[change].cam_offset - last_cam;
    checkComp(change, end, 90000.0 + 360000.0 - x, 110000.0 - x * k, k, 0.0);
    EXPECT_NEAR(samples[end].cam_offset, last_cam + 360000 + 90000, 1) << "the compensation's end";
    EXPECT_NEAR(samples[end].set_pos, s_ref + (last_cam - m_ref) * k + 100000 + 10000, 1) << "at rest";
  } else if (c.mode == 2) {
    EXPECT_NEAR(samples[end].set_pos, s_ref + (last_cam - m_ref) * k + 100000, 1) << "the cycle's end";
  } else {
    EXPECT_LT(samples[end].master - last_cam, 360000) << "at once";
  }
  mctest::golden(CAM_GOLDEN_DIR, std::string(c.golden) + "_lists", calls);
  mctest::golden(CAM_GOLDEN_DIR, std::string(c.golden) + "_cycles", cycles);
}

INSTANTIATE_TEST_SUITE_P(Modes, CamInExtModes,
                         ::testing::Values(ModeCase{2, 340.0f, {0, 1, 2, 255}, "kv_cam_in_mode2"},
                                           ModeCase{6, 340.0f, {0, 1, 2, 3, 255}, "kv_cam_in_mode6"},
                                           ModeCase{7, 100.0f, {2, 255}, "kv_cam_in_mode7"},
                                           ModeCase{11, 100.0f, {2, 3, 255}, "kv_cam_in_mode11"}),
                         [](const auto& i) { return "Mode" + std::to_string(i.param.mode); });

}  // namespace

namespace {

// The drive refuses the Start command's list while the slave stands: the block gives the
// slave back (no active block, 2050 back to 512) and shows 29229; while another task
// holds the slave's record lock the refusal waits in state 19 and the writes follow once
// the lock is free, none of them skipped.
TEST_F(CamInExtScenario, RefusedCommandGivesTheSlaveBackUnderItsRecordLock) {
  downloadCam();
  if (HasFatalFailure()) return;
  MC_OBJ* o = mc_obj_of(x2);
  MC_KV_CamIn_typ fb = mode4(x1, x2);
  activate(fb);
  if (HasFatalFailure()) return;
  zr_drive_error(1, 2, 518, 1002, 0, FALSE);
  fb.Start = 1;
  for (int i = 0; i < 200 && fb.State != 19; ++i) cycle(fb);
  ASSERT_EQ(fb.State, 19);
  ASSERT_TRUE(lockMcObj(x2));  // another task in the middle of the slave's record
  o->plcState = 2050;
  o->activeFbId = 146;
  for (int i = 0; i < 200 && !o->parList.hdr.rejected; ++i) step();
  ASSERT_TRUE(o->parList.hdr.rejected);
  // the refusal seen while the slave's movement settles, the lock still held
  for (int i = 0; i < 50 && !fb.Error; ++i) cycle(fb);
  EXPECT_FALSE(fb.Error) << "waits for the record lock, " << fb.ErrorID;
  EXPECT_EQ(fb.State, 19);
  unlockMcObj(x2);
  for (int i = 0; i < 20 && !fb.Error; ++i) cycle(fb);
  EXPECT_TRUE(fb.Error);
  EXPECT_EQ(fb.ErrorID, 29229u);
  EXPECT_EQ(o->plcState, 512u);
  EXPECT_EQ(o->activeFbId, 0u);
  // the slave's list ticket taken round to the block's own, as other blocks take the
  // list over time: the block waiting in its error state frees nothing of the holder's
  EXPECT_EQ(o->parListLock.lock, 0u) << "given back with the outcome";
  uint8_t other = 0;
  holdTheListLockAtTicket(x2, fb.ListTicket, &other);
  if (HasFatalFailure()) return;
  ASSERT_EQ(other, fb.ListTicket);
  cycle(fb);
  cycle(fb);
  EXPECT_EQ(o->parListLock.lock, 1u) << "the holder keeps its list lock";
  EXPECT_EQ(unlockMcObjParArray(x2, other), 1);
  fb.Enable = fb.Start = 0;
  for (int i = 0; i < 50 && (fb.Busy || fb.Error); ++i) cycle(fb);
  EXPECT_FALSE(fb.Error);
}

// X2's drive network lost while the block is active: 29265, reported exactly once (event
// 0xFFBE, block 146) although the error stays while Enable is TRUE.
TEST_F(CamInExtScenario, LostNetworkIsTracedOnce) {
  downloadCam();
  if (HasFatalFailure()) return;
  MC_KV_CamIn_typ fb = mode4(x1, x2);
  activate(fb);
  if (HasFatalFailure()) return;
  uint8_t* net = reinterpret_cast<uint8_t*>(x2) + NC_AX_NET_UP;
  {
    mctest::TraceCapture trace;
    *net = 0;
    for (int i = 0; i < 5; ++i) cycle(fb);
    *net = 1;
    EXPECT_TRUE(fb.Error);
    EXPECT_EQ(fb.ErrorID, 29265u);
    EXPECT_EQ(mctest::TraceCapture::count(146, 0xFFBE, 29265), 1u);
    EXPECT_EQ(mctest::TraceCapture::countOf(146), 1u);
  }
  fb.Enable = 0;
  for (int i = 0; i < 20 && (fb.Busy || fb.Error); ++i) cycle(fb);
  EXPECT_FALSE(fb.Error);
}

}  // namespace

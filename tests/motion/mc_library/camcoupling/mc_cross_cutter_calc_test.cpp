// The cross cutter's arithmetic alone (mc_cross_cutter_calc.h): the zone length from
// the knife geometry and its adjustment, the input check with its refusals (among them
// the cut length of no whole increment and the geometric zone not shorter than the cut),
// the distances of the automat's states, the start position in closed form, and the
// drive blocks' ParIDs against the extended cam-in's type rule.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "mc_cam_ext_data.h"
#include "mc_cross_cutter_calc.h"

namespace {

constexpr int32_t kPs = 360000;  // one knife pitch, slave increments (factor 1000)
const McCutScale kM = {1000.0f, 0.0005f};
const McCutScale kS = {1000.0f, 0.0005f};
const McCutScale kUnit = {1.0f, 0.5f};

McCutInputs knife() {
  McCutInputs in{};
  in.sync_slave_length = 90.0f;  // a quarter of the pitch
  in.cut_length = 0.5f;          // 500 increments
  in.knife_radius = 100.0f;
  in.knife_count = 2;
  in.cam_table_id = 0;
  return in;
}

TEST(CamCutterCalc, GeometryGivesTheArcOfTheKnifeTip) {
  int32_t l = 0;
  ASSERT_EQ(McCutGeometryLength(100.0f, 2, kPs / 4, kPs, &l), 0);
  EXPECT_EQ(l, static_cast<int32_t>(0.5 + 200.0 * M_PI * 0.125));
  EXPECT_EQ(l, 79);
  int32_t adj = 0;
  ASSERT_EQ(McCutAdjustLength(79, -50, &adj), 0);
  EXPECT_EQ(adj, 158) << "-50 % doubles the zone";
  ASSERT_EQ(McCutAdjustLength(79, 100, &adj), 0);
  EXPECT_EQ(adj, 39);
  EXPECT_EQ(McCutAdjustLength(79, -51, &adj), 29217);
}

TEST(CamCutterCalc, CheckDerivesTheZoneAndTheDefaults) {
  McCutInputs in = knife();
  in.sync_adjust = -50;
  McCutDerived d{};
  ASSERT_EQ(McCutCheck(&in, kPs, kM, kS, &d), 0);
  EXPECT_EQ(d.sync_master, 158);
  EXPECT_EQ(d.sync_slave, 90000);
  EXPECT_EQ(d.cut_length, 500);
  EXPECT_EQ(d.first_cut_offset, 250) << "FirstCutOffset below c: half the cut length";
  EXPECT_EQ(d.start_interval, 1) << "StartInterval below c with StartMode 0";
  in.start_mode = 256;
  ASSERT_EQ(McCutCheck(&in, kPs, kM, kS, &d), 0);
  EXPECT_EQ(d.start_interval, 500) << "with a start mode: the cut length";
  in.start_mode = 33024;
  EXPECT_EQ(McCutCheck(&in, kPs, kM, kS, &d), 0);
  in = knife();
  in.sync_master_length = 0.2f;
  ASSERT_EQ(McCutCheck(&in, kPs, kM, kS, &d), 0);
  EXPECT_EQ(d.sync_master, 200) << "a given length, not the geometry";
}

TEST(CamCutterCalc, Refusals) {
  struct Case {
    const char* what;
    void (*set)(McCutInputs&);
  } cases[] = {
      {"SyncAdjust -51", [](McCutInputs& i) { i.sync_adjust = -51; }},
      {"StartMode 1", [](McCutInputs& i) { i.start_mode = 1; }},
      {"StartMode 32769", [](McCutInputs& i) { i.start_mode = 32769; }},
      {"SyncSlaveLength 0", [](McCutInputs& i) { i.sync_slave_length = 0.0f; }},
      {"SyncSlaveLength a pitch", [](McCutInputs& i) { i.sync_slave_length = 360.0f; }},
      {"SyncMasterLength < 0", [](McCutInputs& i) { i.sync_master_length = -1.0f; }},
      {"CutLength <= SyncMasterLength", [](McCutInputs& i) { i.sync_master_length = i.cut_length; }},
      {"no knife", [](McCutInputs& i) { i.knife_count = 0; }},
      {"no radius", [](McCutInputs& i) { i.knife_radius = 0.0f; }},
      {"CutPosition beyond a pitch", [](McCutInputs& i) { i.cut_position = -360.5f; }},
      {"StartInterval < 0", [](McCutInputs& i) { i.start_interval = -1.0f; }},
      {"FirstCutOffset < 0", [](McCutInputs& i) { i.first_cut_offset = -1.0f; }},
      {"CamTableID 15", [](McCutInputs& i) { i.cam_table_id = 15; }},
      {"CamTableID 254", [](McCutInputs& i) { i.cam_table_id = 254; }},
      {"NaN cut length", [](McCutInputs& i) { i.cut_length = std::numeric_limits<float>::quiet_NaN(); }},
      {"huge cut length", [](McCutInputs& i) { i.cut_length = 1e30f; }},
      {"NaN radius", [](McCutInputs& i) { i.knife_radius = std::numeric_limits<float>::quiet_NaN(); }},
      {"huge radius", [](McCutInputs& i) { i.knife_radius = 1e30f; }},
      {"negative radius", [](McCutInputs& i) { i.knife_radius = -100.0f; }},
  };
  for (const Case& k : cases) {
    McCutInputs in = knife();
    k.set(in);
    EXPECT_EQ(McCutCheck(&in, kPs, kM, kS, nullptr), 29217) << k.what;
  }
  for (uint8_t cam : {0, 1, 14, 253}) {
    McCutInputs in = knife();
    in.cam_table_id = cam;
    EXPECT_EQ(McCutCheck(&in, kPs, kM, kS, nullptr), 0) << int(cam);
  }
}

// A cut length above 0 whose scaled value is 0 (f = 1: 0.5 + 0.3 truncates to 0) would
// make state 3's remainder divide by zero: refused by the check, and the remainder itself
// gives 0 for it instead of dividing.
TEST(CamCutterCalc, CutLengthOfNoWholeIncrementIsRefused) {
  McCutInputs in = knife();
  in.sync_master_length = 0.1f;
  in.cut_length = 0.3f;
  EXPECT_EQ(McCutCheck(&in, 360, kUnit, kUnit, nullptr), 29217);
  in.sync_master_length = 0.5f;  // 1 increment given
  in.cut_length = 1.6f;          // 2 increments
  McCutDerived d{};
  ASSERT_EQ(McCutCheck(&in, 360, kUnit, kUnit, &d), 0);
  EXPECT_EQ(d.cut_length, 2);
  EXPECT_EQ(McCutParkDistance(0, 250), 0);
}

// The zone from the knife geometry must be shorter than the cut length, as a given zone
// length must: L_sync' = 158 against cut lengths of 158 and 159 increments.
TEST(CamCutterCalc, GeometricZoneNotShorterThanTheCutIsRefused) {
  McCutInputs in = knife();
  in.sync_adjust = -50;
  in.cut_length = 0.158f;
  EXPECT_EQ(McCutCheck(&in, kPs, kM, kS, nullptr), 29217);
  in.cut_length = 0.159f;
  EXPECT_EQ(McCutCheck(&in, kPs, kM, kS, nullptr), 0);
}

TEST(CamCutterCalc, DistancesOfTheStates) {
  EXPECT_EQ(McCutFirstSlaveDistance(360000, 0, 100000), 260000);
  EXPECT_EQ(McCutFirstSlaveDistance(360000, 10000, 0), 10000) << "above P_s: less P_s";
  EXPECT_EQ(McCutParkDistance(500, 250), 250);
  EXPECT_EQ(McCutParkDistance(500, 1200), 300);
  EXPECT_EQ(McCutNextCut(1000, 158), 921);
  EXPECT_EQ(McCutNextCut(-1000, 157), -1078);
}

// The start position stepped by whole master periods in closed form: a master far above
// the start takes one step of many periods, and a step that would leave the 32 bits is
// refused (stepping one period at a time would run past the range).
TEST(CamCutterCalc, StartPositionInClosedForm) {
  int32_t s = 0;
  ASSERT_EQ(McCutStartPosition(1000, 250, 0, 0, 5000, 0, &s), 0);
  EXPECT_EQ(s, 750);
  ASSERT_EQ(McCutStartPosition(1000, 250, 1, 360000, 2000000, 360000, &s), 0);
  EXPECT_EQ(s, 360750 + 5 * 360000);
  EXPECT_GE(s, 2000000);
  ASSERT_EQ(McCutStartPosition(0, 0, 1, 0, 2147483000, 1, &s), 0);
  EXPECT_EQ(s, 2147483000) << "period 1: 2^31 steps, one computation";
  EXPECT_EQ(McCutStartPosition(0, 0, 1, 0, 2147483000, 2000000000, &s), 29217);
}

TEST(CamCutterCalc, DriveBlockParIdsFollowTheTypeRule) {
  struct Row { McCutKind k; McDfbKind d; } same[] = {{MC_CUT_BIT, MC_DFB_BIT}, {MC_CUT_MUX, MC_DFB_MUX},
                                                      {MC_CUT_LOGIC, MC_DFB_LOGIC}, {MC_CUT_VAR, MC_DFB_VAR},
                                                      {MC_CUT_EVWR, MC_DFB_EVWR}, {MC_CUT_ARITH, MC_DFB_ARITH}};
  for (const Row& r : same) EXPECT_EQ(McCutPar(r.k, 3, 5), McDfbPar(r.d, 3, 5)) << int(r.k);
  EXPECT_EQ(McCutPar(MC_CUT_LATCH, 0, 0), 40448);
  EXPECT_EQ(McCutPar(MC_CUT_DELAY, 0, 0), 37888);
  EXPECT_EQ(McCutPar(MC_CUT_COUNT, 9, 2), 44544 + 72 + 2);
  const uint8_t types[MC_CUT_KINDS] = {19, 15, 13, 12, 17, 6, 20, 9, 2}, counts[MC_CUT_KINDS] = {1, 2, 1, 1, 1, 1, 1, 4, 1};
  for (unsigned k = 0; k < MC_CUT_KINDS; ++k) {
    EXPECT_EQ(McCutResourceOf(static_cast<McCutKind>(k))->vlx_type, types[k]);
    EXPECT_EQ(McCutResourceOf(static_cast<McCutKind>(k))->count, counts[k]);
  }
}

}  // namespace

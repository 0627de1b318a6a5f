// The dwell couplings' pure parts: the cam number and the index sent for it, the
// integer factors, the start position stepped by whole master periods in closed form
// (a master far ahead of the start costs no loop), the maximum master speed entry, the
// automat's five states with the dwell's next state, and the dwell network's instance
// ParIDs against the drive library's type table.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "mc_aut_data.h"
#include "mc_cam_dwell_data.h"

namespace {

TEST(CamDwellData, CamTableIdSendsItsIndexOrTheLine) {
  for (unsigned id = 0; id <= 255; ++id) {
    uint16_t index = 7;
    const uint16_t e = McDwellCamIndex(static_cast<uint8_t>(id), &index);
    if (id >= 1 && id <= 14) {
      EXPECT_EQ(e, 0u) << id;
      EXPECT_EQ(index, id);
    } else if (id == 253) {
      EXPECT_EQ(e, 0u);
      EXPECT_EQ(index, 65535u) << "253 runs the automat's straight line";
    } else {
      EXPECT_EQ(e, 29250u) << id;
      EXPECT_EQ(index, 7u) << "untouched on refusal";
    }
  }
}

TEST(CamDwellData, FactorsRoundHalfAwayFromZero) {
  struct Case { float x; int32_t master, slave; } cases[] = {
      {1.0f, 1, 1}, {2.5f, 3, 3}, {2.49f, 2, 2}, {-2.5f, -2, -3}, {-0.4f, 0, 0}, {1000.0f, 1000, 1000}};
  for (const Case& c : cases) {
    int32_t m = 0, s = 0;
    ASSERT_EQ(McDwellMasterFactor(c.x, &m), 0u) << c.x;
    ASSERT_EQ(McDwellSlaveFactor(c.x, &s), 0u) << c.x;
    EXPECT_EQ(m, c.master) << c.x;
    EXPECT_EQ(s, c.slave) << c.x;
  }
  int32_t v = 0;
  EXPECT_EQ(McDwellMasterFactor(std::numeric_limits<float>::quiet_NaN(), &v), 29217u);
  EXPECT_EQ(McDwellSlaveFactor(3.0e9f, &v), 29217u);
  EXPECT_EQ(McDwellSlaveFactor(-3.0e9f, &v), 29217u);
}

TEST(CamDwellData, MasterWithoutPeriodStartsAtCamStartLessEntry) {
  int32_t s = 0, i = 0;
  ASSERT_EQ(McDwellStartPosition(5000, 1200, 0, 999, 100000, &s, &i), 0u);
  EXPECT_EQ(s, 3800) << "no period: neither the period start nor the master position count";
  EXPECT_EQ(i, 1);
}

TEST(CamDwellData, PeriodicStartStepsToTheFirstValueNotBehindTheMaster) {
  struct Case { int32_t cam_start, entry, period, base, pos, want; } cases[] = {
      {500, 100, 3600, 7200, 7000, 7600},     // already ahead of the master: kept
      {500, 100, 3600, 7200, 7600, 7600},     // the master on the start: kept
      {500, 100, 3600, 7200, 7601, 11200},    // one period on
      {500, 100, 3600, 7200, 18000, 18400},   // three periods on
      {0, 0, 1, 0, 2000000000, 2000000000},   // a period of one increment, the master far ahead
  };
  for (const Case& c : cases) {
    int32_t s = 0, i = 0;
    ASSERT_EQ(McDwellStartPosition(c.cam_start, c.entry, c.period, c.base, c.pos, &s, &i), 0u) << c.pos;
    EXPECT_EQ(s, c.want) << c.pos;
    EXPECT_GE(s, c.pos);
    EXPECT_LT(static_cast<int64_t>(s) - c.period, c.pos) << "the first such value";
    EXPECT_EQ(i, c.period);
  }
}

TEST(CamDwellData, StartPositionBeyondThirtyTwoBitsIsRefused) {
  int32_t s = 1, i = 1;
  EXPECT_EQ(McDwellStartPosition(0, 0, 2000000000, 2000000000, 2147483647, &s, &i), 29217u);
  EXPECT_EQ(McDwellStartPosition(INT32_MIN, 1, 0, 0, 0, &s, &i), 29217u);
  EXPECT_EQ(s, 1);
}

TEST(CamDwellData, MasterSpeedEntryIsAtLeastHalfAnIncrement) {
  struct Case { float drv; int axis; float actual, want; } cases[] = {
      {2000.0f, 1, 10.0f, 2000.0f}, {0.0f, 1, 750.0f, 750.0f}, {0.0f, 1, 0.3f, 0.5f},
      {0.2f, 0, 900.0f, 0.5f},      {0.6f, 0, 0.0f, 0.6f},     {0.5f, 1, 0.5f, 0.5f}};
  for (const Case& c : cases) EXPECT_EQ(McDwellMasterSpeedEntry(c.drv, c.axis, c.actual), c.want) << c.drv;
}

TEST(CamDwellData, MasterParIdValuesAreNotScaled) {
  // a master ParID: factor 1, half-unit 0.5
  struct Case { float x; int32_t want; } cases[] = {{100.4f, 100}, {100.5f, 101}, {-100.5f, -101}};
  for (const Case& c : cases) {
    int32_t v = 0;
    ASSERT_EQ(McAutRuleM(nullptr, c.x, &v), 0u);
    EXPECT_EQ(v, c.want) << c.x;
  }
}

// One bound for the start and the update: one drive increment of the master. A move of
// 0.01 units at factor 100 or of 1.5 with a master ParID (factor 1) is a valid move and
// is accepted at the start as on an update.
TEST(CamDwellData, AutoDwellMoveReachesOneIncrementAtStartAndUpdate) {
  struct Case { float x; float f; uint16_t want; } cases[] = {  // x as the REAL input
      {0.01f, 100.0f, 0},   {0.0099f, 100.0f, 29217}, {200.0f, 100.0f, 0}, {1.5f, 1.0f, 0},
      {1.0f, 1.0f, 0},      {0.99f, 1.0f, 29217},     {0.001f, 1000.0f, 0}, {-5.0f, 100.0f, 29217},
      {std::nanf(""), 1.0f, 29217}, {10.0f, 0.0f, 29217}};
  for (const Case& c : cases)
    EXPECT_EQ(McDwellMoveMasterCheck(static_cast<double>(c.x), c.f), c.want) << c.x << " at factor " << c.f;
}

TEST(CamDwellData, CamEndLeadsToTheDwellOrRepeatsTheCam) {
  McDwellEvent ev[4];
  for (int32_t dwell : {0, 3600}) {
    const uint8_t d = dwell ? 2 : 3;
    ASSERT_EQ(McDwellEvents(1, dwell, ev), 3u);
    EXPECT_EQ(ev[2].type, 12);
    EXPECT_EQ(ev[2].next, d);
    ASSERT_EQ(McDwellEvents(3, dwell, ev), 4u);
    EXPECT_EQ(ev[2].next, d) << "the end of every cam";
    EXPECT_EQ(ev[3].type, 13);
    EXPECT_EQ(ev[3].next, d);
    EXPECT_EQ(ev[0].type, 18) << "stop at the cam's end";
    EXPECT_EQ(ev[0].attr, 12);
    EXPECT_EQ(ev[1].type, 17) << "stop at once";
    EXPECT_EQ(ev[1].attr, 0);
    EXPECT_EQ(ev[0].next, 4);
    EXPECT_EQ(ev[1].next, 4);
  }
  EXPECT_EQ(McDwellStateMasterFactor(0), 1) << "state 2 is still configured";
  EXPECT_EQ(McDwellStateMasterFactor(3600), 3600);
  ASSERT_EQ(McDwellEvents(2, 3600, ev), 2u);
  EXPECT_EQ(ev[0].type, 12);
  EXPECT_EQ(ev[0].action, 1) << "online change taken over at the dwell's end";
  EXPECT_EQ(ev[0].next, 3);
  ASSERT_EQ(McDwellEvents(0, 0, ev), 3u);
  EXPECT_EQ(ev[0].type, 15);
  EXPECT_EQ(ev[0].next, 1);
  EXPECT_EQ(ev[2].type, 16);
  ASSERT_EQ(McDwellEvents(4, 0, ev), 1u);
  EXPECT_EQ(ev[0].next, 0);
  EXPECT_EQ(McDwellEvents(5, 0, ev), 0u);
}

TEST(CamDwellData, NetworkInstancesAndTheirParIds) {
  struct Row { McDwellGroup g; uint8_t res, size; uint16_t type; unsigned create_p; } rows[] = {
      {MC_DWG_ARITH, 2, 1, 7, 0}, {MC_DWG_CMP, 4, 3, 13, 4}, {MC_DWG_MUX, 15, 1, 22, 0},
      {MC_DWG_EVWR, 9, 4, 9, 4},  {MC_DWG_VAR, 17, 1, 8, 0}, {MC_DWG_LOGIC, 13, 3, 6, 0}};
  for (const Row& r : rows) {
    EXPECT_EQ(McDwellGroupResType(r.g), r.res);
    EXPECT_EQ(McDwellGroupSize(r.g), r.size);
    for (unsigned s = 0; s + r.size <= 8u; ++s)
      for (unsigned k = 0; k < r.size; ++k) {
        EXPECT_EQ(McDwellPar(r.g, s, k, 3), 30720u + 512u * r.type + 8u * 3 + s + k);
        EXPECT_EQ(McDwellCreatePar(r.g, s, k), 30720u + 512u * r.type + 8u * r.create_p + s + k);
        EXPECT_EQ(McDwellInstance(s, k), 8u + s + k);
      }
  }
}

}  // namespace

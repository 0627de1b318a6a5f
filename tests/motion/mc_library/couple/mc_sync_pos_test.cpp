// The sync-position arithmetic of the gear coupling at sync positions, against distances
// computed by hand: every sync mode with and without a slave period, the master's start
// point with and without a period, the missed-start checks at the edges of the wrap-around
// window 2^30, the ParID read-back by data type and the limits by limit mode.
#include <gtest/gtest.h>

#include <cstring>

extern "C" {
#include "mc_sync_pos.h"
}

namespace {

struct SlaveCase {
  int32_t sync, position, period, period_pos;
  uint8_t mode;
  uint16_t err;
  int32_t distance, abs_sync;
};

TEST(McGearInPosSync, SlaveDistanceBySyncModeAndPeriod) {
  const SlaveCase cases[] = {
      // period 3600, sync 100, periodPos 3500: candidates -3400, 200, -7000 -> 200
      {100, 43500, 3600, 3500, 3, 0, 200, 43700},
      // shortest way: the plain difference when it is shortest; a tie keeps the earlier
      {600, 1100, 1000, 100, 3, 0, 500, 1600},   // 500, 1500, -500: -500 is not strictly shorter
      {100, 900, 1000, 900, 3, 0, 200, 1100},    // -800, 200, -1800
      {900, 100, 1000, 100, 3, 0, -200, -100},   // 800, 1800, -200
      // positive and negative direction
      {950, 1000, 1000, 0, 4, 0, 950, 1950},     // d0 = 950 stays
      {0, 50, 1000, 50, 4, 0, 950, 1000},        // d0 = -50 -> 950
      {50, 0, 1000, 0, 5, 0, -950, -950},        // d0 = 50 -> -950
      {0, 70, 1000, 70, 5, 0, -70, 0},           // d0 = -70 stays
      {0, 0, 1000, 0, 4, 0, 0, 0},               // already there: no turn in either direction
      {0, 0, 1000, 0, 5, 0, 0, 0},
      // the plain difference
      {100, 7700, 3600, 3500, 6, 0, -3400, 4300},
      // other modes are refused for a slave with a period
      {100, 0, 3600, 0, 2, 29217, 0, 0},
      {100, 0, 3600, 0, 7, 29217, 0, 0},
      // without a period: sync minus position, whatever the mode
      {100, -250, 0, 0, 0, 0, 350, 100},
      {-3, 2147483600, 0, 0, 9, 0, (int32_t)(uint32_t)(0u - 3u - 2147483600u), -3},  // wraps as the counter does
  };
  for (const SlaveCase& c : cases) {
    int32_t d = 0, a = 0;
    SCOPED_TRACE(testing::Message() << "sync " << c.sync << " period " << c.period << " mode " << int(c.mode));
    EXPECT_EQ(c.err, McSyncSlaveDistance(c.sync, c.position, c.period, c.period_pos, c.mode, &d, &a));
    if (c.err == 0) {
      EXPECT_EQ(c.distance, d);
      EXPECT_EQ(c.abs_sync, a);
    }
  }
}

struct MasterCase {
  int32_t sync, start_distance, period, period_pos, snapshot;
  int32_t start, interval, abs_sync;
};

TEST(McGearInPosSync, MasterStartPointWithAndWithoutPeriod) {
  const MasterCase cases[] = {
      {5000, 1000, 0, 0, 1234, 4000, 1, 5000},            // no period: sync - distance
      {-100, 400, 0, 0, 0, -500, 1, -100},
      {3000, 1000, 3600, 500, 10500, 12000, 3600, 13000}, // d = 1500
      {1000, 1000, 3600, 500, 10500, 13600, 3600, 14600}, // d = -500 -> 3100
      {100, 9000, 3600, 3500, 0, 2000, 3600, 11000},      // d = -12400 -> 2000 (four periods)
      {500, 0, 3600, 500, 77, 77, 3600, 77},              // d = 0: the master starts where it stands
  };
  for (const MasterCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "sync " << c.sync << " period " << c.period);
    const McSyncMasterStart r = McSyncMasterStartPoint(c.sync, c.start_distance, c.period, c.period_pos, c.snapshot);
    EXPECT_EQ(c.start, r.start);
    EXPECT_EQ(c.interval, r.interval);
    EXPECT_EQ(c.abs_sync, r.abs_sync);
  }
}

TEST(McGearInPosSync, MissedStartWithinTheWrapAroundWindow) {
  struct C {
    int32_t position, sync, distance;
    int passed;
  };
  const C cases[] = {
      {3999, 5000, 1000, 0},               // before the start point
      {4000, 5000, 1000, 0},               // on it
      {4001, 5000, 1000, 1},               // between start and sync: cannot be reached
      {5000, 5000, 1000, 1},
      {6000, 5000, 1000, 1},               // past sync
      {4000 + 1073741823, 5000, 1000, 1},  // start + 2^30 - 1: the last position counted as passed
      {4000 + 1073741824, 5000, 1000, 0},  // start + 2^30: counts as wrapped, before the start
      {-1000, 100, 1000, 0},               // start point -900: a master at -1000 is before it
      {-800, 100, 1000, 1},
      {INT32_MIN + 5, INT32_MAX - 10, 0, 1},  // the counter wrapped past a start near its end
  };
  for (const C& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << c.position);
    EXPECT_EQ(c.passed, McSyncStartPassed(c.position, c.sync, c.distance));
  }
}

TEST(McGearInPosSync, PositionsInDriveUnits) {
  // factor 10 (invFactor 0.1, half 0.05): a negative sync position rounds away from zero
  EXPECT_EQ(-3, McSyncToDrive(-0.3f, 0.05f, 10.0f));
  EXPECT_EQ(3, McSyncToDrive(0.3f, 0.05f, 10.0f));
  EXPECT_EQ(-1000, McSyncToDrive(-100.0f, 0.05f, 10.0f));
  EXPECT_EQ(1000, McSyncToDrive(100.0f, 0.05f, 10.0f));
  EXPECT_EQ(INT32_MAX, McSyncToDrive(1e12f, 0.5f, 1.0f));
  EXPECT_EQ(INT32_MIN, McSyncToDrive(-1e12f, 0.5f, 1.0f));
  // start distance 0.4 with factor 1: the integer part of 0.9
  EXPECT_EQ(0, McSyncDistanceToDrive(0.4f, 0.5f, 1.0f));
  EXPECT_EQ(1, McSyncDistanceToDrive(0.5f, 0.5f, 1.0f));
  EXPECT_EQ(0, McSyncDistanceToDrive(-0.4f, 0.5f, 1.0f));
  EXPECT_EQ(-1, McSyncDistanceToDrive(-1.6f, 0.5f, 1.0f));  // refused by the block as negative
  // ParID units: half away from zero in double precision
  EXPECT_EQ(124, McSyncRoundParID(123.5));
  EXPECT_EQ(-124, McSyncRoundParID(-123.5));
  EXPECT_EQ(-123, McSyncRoundParID(-123.4));
}

TEST(McGearInPosSync, ParIDValueByDataType) {
  unsigned char b[4];
  int32_t v = 0;
  const float r = 123.7f;
  std::memcpy(b, &r, 4);
  EXPECT_EQ(0, McSyncParIDValue(8, b, &v));
  EXPECT_EQ(123, v);
  const float n = -5.9f;
  std::memcpy(b, &n, 4);
  EXPECT_EQ(0, McSyncParIDValue(8, b, &v));
  EXPECT_EQ(-5, v);
  const unsigned char ff[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  const struct {
    uint16_t type;
    int32_t value;
  } t[] = {{1, 255}, {2, -1}, {3, -1}, {4, -1}, {5, 255}, {6, 65535}, {7, -1}};
  for (auto c : t) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(0, McSyncParIDValue(c.type, ff, &v));
    EXPECT_EQ(c.value, v);
  }
  EXPECT_EQ(29217, McSyncParIDValue(0, ff, &v));
  EXPECT_EQ(29217, McSyncParIDValue(9, ff, &v));
}

TEST(McGearInPosSync, LimitsByLimitMode) {
  struct C {
    uint8_t mode;
    float v, a;
    uint16_t err;
    float v_out, a_out;
  };
  const C cases[] = {
      {255, 0.0f, 100.0f, 29217, 0, 0},  // velocity 0 refused
      {255, 10.0f, 0.1f, 29217, 0, 0},
      {255, 10.0f, 100.0f, 0, 10.0f, 100.0f},
      {1, 0.5f, 0.05f, 0, 1000.0f, 5000.0f},  // the axis limits
      {1, 10.0f, 0.05f, 0, 10.0f, 5000.0f},
      {2, 0.0f, 0.0f, 0, 200.0f, 700.0f},     // the basis-movement values
      {0, 0.0f, 0.0f, 0, 0.0f, 0.0f},         // kept
  };
  for (const C& c : cases) {
    SCOPED_TRACE(int(c.mode));
    float v = c.v, a = c.a;
    EXPECT_EQ(c.err, McSyncLimits(c.mode, &v, &a, 1000.0f, 5000.0f, 200.0f, 700.0f));
    if (c.err == 0) {
      EXPECT_EQ(c.v_out, v);
      EXPECT_EQ(c.a_out, a);
    }
  }
}

// The block's start: one case per refusal and per conversion rule. Base: a master with
// factor 10 and no period at position 0, a slave with factor 10 and period 3600, sync
// mode 3, limit mode 0.
McSyncInput base() {
  McSyncInput in{};
  in.master_sync = 500.0f;
  in.slave_sync = 100.0f;
  in.start_distance = 20.0f;
  in.velocity = 100.0f;
  in.acceleration = 1000.0f;
  in.sync_mode = 3;
  in.m_factor = 10.0f;
  in.m_half = 0.05f;
  in.s_factor = 10.0f;
  in.s_half = 0.05f;
  in.s_period = 3600;
  in.v_limit = 5000.0f;
  in.a_limit = 50000.0f;
  in.v_basis = 400.0f;
  in.a_basis = 4000.0f;
  return in;
}

TEST(McGearInPosSync, StartRefusalsAndConversions) {
  struct C {
    const char* what;
    void (*set)(McSyncInput&);
    uint16_t err;
    int32_t start_distance, master_sync, slave_sync;
  };
  const C cases[] = {
      {"plain", [](McSyncInput&) {}, 0, 200, 5000, 1000},
      {"start distance 0.4 with factor 1", [](McSyncInput& i) { i.start_distance = 0.4f; i.m_factor = 1.0f; i.m_half = 0.5f; },
       0, 0, 500, 1000},
      {"negative start distance", [](McSyncInput& i) { i.start_distance = -1.0f; }, 29217, 0, 0, 0},
      {"negative master sync", [](McSyncInput& i) { i.master_sync = -0.3f; i.m_position = -300; }, 0, 200, -3, 1000},
      {"negative slave sync rounds away from zero", [](McSyncInput& i) { i.slave_sync = -0.3f; }, 0, 200, 5000, -3},
      {"master between start point and sync", [](McSyncInput& i) { i.m_position = 4900; }, 29247, 0, 0, 0},
      {"master on its start point", [](McSyncInput& i) { i.m_position = 4800; }, 0, 200, 5000, 1000},
      {"master far past sync counts as wrapped", [](McSyncInput& i) { i.m_position = 4800 + 1073741824; }, 0, 200, 5000, 1000},
      {"limit mode 255 with velocity 0", [](McSyncInput& i) { i.limit_mode = 255; i.velocity = 0.0f; }, 29217, 0, 0, 0},
      {"sync mode 2 on a slave with period", [](McSyncInput& i) { i.sync_mode = 2; }, 29217, 0, 0, 0},
      {"sync mode 2 on a slave without period", [](McSyncInput& i) { i.sync_mode = 2; i.s_period = 0; }, 0, 200, 5000, 1000},
      {"slave sync above the period", [](McSyncInput& i) { i.slave_sync = 360.1f; }, 29217, 0, 0, 0},
      {"master sync above the master period", [](McSyncInput& i) { i.m_period = 3600; i.m_position = 4900; }, 29217, 0, 0, 0},
      {"master with period: no missed-start check", [](McSyncInput& i) { i.m_period = 36000; i.m_position = 4900; }, 0, 200, 5000, 1000},
      {"ParID units", [](McSyncInput& i) { i.master_parid = 1200; i.master_sync = -123.5f; i.start_distance = 0.4f; i.m_position = 4900; },
       0, 0, -124, 1000},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.what);
    McSyncInput in = base();
    c.set(in);
    McSyncPlan p{};
    EXPECT_EQ(c.err, McSyncPrepare(&in, &p));
    if (c.err == 0) {
      EXPECT_EQ(c.start_distance, p.start_distance);
      EXPECT_EQ(c.master_sync, p.master_sync);
      EXPECT_EQ(c.slave_sync, p.slave_sync);
      EXPECT_FLOAT_EQ(1000.0f, p.velocity);
      EXPECT_FLOAT_EQ(10000.0f, p.acceleration);
    }
  }
}

}  // namespace

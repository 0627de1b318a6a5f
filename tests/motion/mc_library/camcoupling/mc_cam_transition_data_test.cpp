// The cam transition block's pure parts: the start checks (options, factor mode, cam
// number, master interval, factor time), the scaling to increments, the cam's master
// length and the compensations between cycles formed in 64 bits (a period of 65536 with a
// factor of 65536 refused instead of wrapping to 0), the default exit threshold, the exit
// compensation's next state, the master factor that follows the master's speed and the
// start position stepped in closed form.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "mc_cam_transition_data.h"

namespace {

TEST(CamTransitionData, StartChecksRefuseBeforeAnyCommand) {
  struct Case { uint16_t options, mode, want; } cases[] = {
      {0, 0, 0}, {7, 1, 0}, {8, 0, 29217}, {0, 2, 29217}, {65535, 0, 29217},
  };
  for (const Case& c : cases) EXPECT_EQ(McCamTrCheckStart(c.options, c.mode), c.want) << c.options << " " << c.mode;
  EXPECT_EQ(McCamTrCheckInterval(0.001f, 1000.0f), 0u) << "one increment";
  EXPECT_EQ(McCamTrCheckInterval(0.0009f, 1000.0f), 29217u);
  EXPECT_EQ(McCamTrCheckInterval(std::nanf(""), 1000.0f), 29217u);
  EXPECT_EQ(McCamTrCheckFactorTime(1, 0.0051f, 0.001f), 0u);
  EXPECT_EQ(McCamTrCheckFactorTime(1, 0.0049f, 0.001f), 29217u);
  EXPECT_EQ(McCamTrCheckFactorTime(0, 0.0f, 0.001f), 0u) << "only the following factor needs the time";
}

TEST(CamTransitionData, CamNumbersAndTheStraightLine) {
  struct Case { uint8_t cam; uint16_t want; int16_t index; } cases[] = {
      {1, 0, 1}, {14, 0, 14}, {253, 0, -1}, {0, 29250, 0}, {15, 29250, 0}, {252, 29250, 0}, {254, 29250, 0},
      {255, 29250, 0},
  };
  for (const Case& c : cases) {
    int16_t index = 99;
    EXPECT_EQ(McCamTrCamIndex(c.cam, &index), c.want) << int(c.cam);
    if (!c.want) {
      EXPECT_EQ(index, c.index) << int(c.cam);
    }
  }
  // without a cam both periods are 1: the transition is the interval less the master factor
  McCamTrLengths in{1, 1, 3, 2, 360000, 5000};
  McCamTrDerived d{};
  ASSERT_EQ(McCamTrDerive(&in, &d), 0u);
  EXPECT_EQ(d.cam_master_length, 3);
  EXPECT_EQ(d.cycle_master_comp, 360000 - 3);
  EXPECT_EQ(d.cycle_slave_comp, 5000 - 2);
}

TEST(CamTransitionData, ScalingRoundsHalvesAwayFromZero) {
  EXPECT_EQ(McCamTrScale(1.2345f, 1000.0f), 1235);
  EXPECT_EQ(McCamTrScale(-1.2345f, 1000.0f), -1235);
  EXPECT_EQ(McCamTrScale(0.0004f, 1000.0f), 0);
  EXPECT_EQ(McCamTrScale(360.0f, 1.0f), 360) << "a master ParID is not scaled";
  EXPECT_EQ(McCamTrScaleUp(-0.0004f, 1000.0f), 0) << "the follow-up selection adds only";
  EXPECT_EQ(McCamTrScaleUp(-0.0006f, 1000.0f), 0);
  EXPECT_EQ(McCamTrScaleUp(-0.0016f, 1000.0f), -1);
  EXPECT_EQ(McCamTrMasterFactor(2.5f), 3);
  EXPECT_EQ(McCamTrMasterFactor(-2.5f), -2) << "the integer part of m + 0.5";
  EXPECT_EQ(McCamTrSlaveFactor(-2.5f), -3);
  EXPECT_EQ(McCamTrSlaveFactor(2.4f), 2);
}

TEST(CamTransitionData, CycleDistancesAreFormedIn64Bits) {
  struct Case { McCamTrLengths in; uint16_t want; int32_t mlen, mcomp, scomp; } cases[] = {
      {{36000, 20000, 10, 1, 400000, 25000}, 0, 360000, 40000, 5000},
      {{36000, 0, 10, -3, 400000, 0}, 0, 360000, 40000, 0},                // a closed cam, slave backwards
      {{36000, 20000, 10, -3, 400000, -65000}, 0, 360000, 40000, -5000},
      {{65536, 1, 65536, 1, 1000, 1}, 29217, 0, 0, 0},                     // 2^32 wraps to 0 in 32 bits
      {{65536, 1, 32767, 1, 2147418112, 1}, 0, 2147418112, 0, 0},
      {{1, 65536, 1, 65536, 1000, 1}, 29217, 0, 0, 0},                     // the slave's product likewise
      {{1000, 1, 0, 1, 1000, 1}, 29217, 0, 0, 0},                          // no master length
      {{1, 1, 2147483646, 1, -2, 1}, 29217, 0, 0, 0},                      // the difference leaves 32 bits
      {{1, 1, 1, -2147483646, 1, 1}, 29217, 0, 0, 0},
  };
  for (const Case& c : cases) {
    McCamTrDerived d{7, 7, 7};
    EXPECT_EQ(McCamTrDerive(&c.in, &d), c.want) << c.in.cam_master_period << " x " << c.in.master_factor;
    if (c.want) {
      EXPECT_EQ(d.cam_master_length, 7) << "left unchanged";
      continue;
    }
    EXPECT_EQ(d.cam_master_length, c.mlen);
    EXPECT_EQ(d.cycle_master_comp, c.mcomp);
    EXPECT_EQ(d.cycle_slave_comp, c.scomp);
  }
}

TEST(CamTransitionData, ExitThresholdAndNextStateOfTheExit) {
  EXPECT_EQ(McCamTrExitThreshold(0, 1234, 360000), 360000) << "without the exit option: the cam's master length";
  EXPECT_EQ(McCamTrExitThreshold(MC_CAMTR_OPT_ALTERNATE | MC_CAMTR_OPT_ENTRY, 1234, 360000), 360000);
  EXPECT_EQ(McCamTrExitThreshold(MC_CAMTR_OPT_EXIT, 1234, 360000), 1234);
  struct Case { uint16_t options; int32_t exit, entry, len, interval; uint8_t want; } cases[] = {
      {4, 40000, 0, 360000, 400000, 1},  {6, 40000, 0, 360000, 400000, 6},  {4, 30000, 0, 360000, 400000, 4},
      {6, 30000, 10000, 360000, 400000, 6}, {4, -760000, 0, 360000, 400000, 1},
      // the sum leaves 32 bits: 2 x 2147483646 + 2 = 2 x 2147483647, a multiple of the interval
      {4, 2147483646, 2147483646, 2, 2147483647, 1}, {4, 2147483646, 2147483646, 3, 2147483647, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(McCamTrExitNext(c.options, c.exit, c.entry, c.len, c.interval), c.want)
        << c.exit << " + " << c.entry << " + " << c.len << " mod " << c.interval;
}

TEST(CamTransitionData, MasterFactorFollowsTheMastersSpeed) {
  struct Case { double speed, time; int32_t period; uint16_t want; int32_t n; } cases[] = {
      {0.0, 0.5, 36000, 0, 1},          // a master at rest: 1, never 0
      {-50000.0, 0.5, 36000, 0, 1},
      {144000.0, 0.5, 36000, 0, 2},     // 72000 / 36000
      {180000.0, 0.5, 36000, 0, 3},     // 2.5 + 0.5
      {1e30, 1.0, 36000, 29217, 0},     // the cam's length would leave 32 bits
      {std::numeric_limits<double>::quiet_NaN(), 1.0, 36000, 29217, 0},
      {std::numeric_limits<double>::infinity(), 1.0, 36000, 29217, 0},
      {2147483646.0, 1.0, 1, 0, 2147483646},
      {2147483647.0, 1.0, 1, 29217, 0},
  };
  for (const Case& c : cases) {
    int32_t n = -7;
    EXPECT_EQ(McCamTrAdaptFactor(c.speed, c.time, c.period, &n), c.want) << c.speed;
    EXPECT_EQ(n, c.want ? -7 : c.n) << c.speed;
  }
}

TEST(CamTransitionData, StartPositionStepsInClosedForm) {
  int32_t s = 0;
  // no periodic master: start less the entry distance, not stepped
  ASSERT_EQ(McCamTrStartPosition(1000, 300, 0, 50000, 900000, 360000, &s), 0u);
  EXPECT_EQ(s, 700);
  // periodic: from the start of the master's period, the first value at or above it
  ASSERT_EQ(McCamTrStartPosition(1000, 300, 1, 360000, 360700, 360000, &s), 0u);
  EXPECT_EQ(s, 360700) << "a master standing on it keeps it";
  ASSERT_EQ(McCamTrStartPosition(1000, 300, 1, 360000, 360701, 360000, &s), 0u);
  EXPECT_EQ(s, 720700);
  // far ahead with a short period: one step in closed form, not a loop of two billion
  ASSERT_EQ(McCamTrStartPosition(0, 0, 1, -2000000000, 2000000000, 1, &s), 0u);
  EXPECT_EQ(s, 2000000000);
  EXPECT_EQ(McCamTrStartPosition(0, 0, 1, 0, 2147483647, 1000, &s), 29217u) << "the step leaves 32 bits";
}

TEST(CamTransitionData, ResourcesAndMasterSource) {
  const McCamTrResource* r = nullptr;
  EXPECT_EQ(McCamTrResources(0, 0, &r), 6u);
  EXPECT_EQ(McCamTrResources(1, 0, &r), 6u) << "the master axis's own speed needs no PID";
  EXPECT_EQ(McCamTrResources(0, 900, &r), 6u);
  ASSERT_EQ(McCamTrResources(1, 900, &r), 7u);
  const uint8_t types[] = {2, 4, 15, 9, 17, 13, 16}, counts[] = {1, 3, 1, 4, 1, 4, 1};
  const McDfbKind kinds[] = {MC_DFB_ARITH, MC_DFB_CMP, MC_DFB_MUX, MC_DFB_EVWR, MC_DFB_VAR, MC_DFB_LOGIC, MC_DFB_PID};
  unsigned total = 0;
  for (unsigned i = 0; i < 7; ++i) {
    EXPECT_EQ(r[i].type, types[i]) << i;
    EXPECT_EQ(r[i].count, counts[i]) << i;
    EXPECT_EQ(r[i].kind, kinds[i]) << i;
    total += r[i].count;
  }
  EXPECT_EQ(total, 15u) << "fifteen instances with the PID";
  struct Case { int same; uint16_t parid; int virt; uint8_t send; uint16_t want; } cases[] = {
      {1, 0, 0, 0, 428}, {1, 0, 1, 3, 412}, {1, 900, 0, 0, 900}, {0, 900, 0, 0, 542}, {0, 0, 0, 1, 543},
      {0, 0, 0, 2, 548}, {0, 0, 1, 3, 902}, {0, 0, 0, 4, 903}, {0, 0, 0, 5, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(McCamTrMasterSource(c.same, c.parid, c.virt, c.send), c.want) << c.same << " " << c.parid << " "
                                                                           << int(c.send);
}

}  // namespace

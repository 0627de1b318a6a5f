// The cam data check and both evaluators on small cams built in the test: the period
// rule, the polynomial a master position falls into, and the fast master search against
// the plain search one drive unit at a time.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <random>
#include "mc_cam_data.h"
#include "orv10/mc/mc_errors.h"

namespace {

McCamProfileData lineCam(uint32_t period, int32_t slave) {
  McCamProfileData c;
  std::memset(&c, 0, sizeof c);
  c.masterPeriod = period;
  c.slavePeriod = slave;
  c.n = 1;
  c.poly[0].a[1] = (float)slave / (float)period;
  c.poly[0].end = (float)period;
  return c;
}

TEST(McCamData, CheckTable) {
  struct Case { uint32_t n; uint32_t period; float lastEnd; uint16_t rc; } cases[] = {
      {1, 360, 360.0f, mcERR_NONE},
      {0, 360, 360.0f, mcERR_CAM_POLY_COUNT},
      {129, 360, 360.0f, mcERR_CAM_POLY_COUNT},
      {128, 360, 360.0f, mcERR_NONE},
      {1, 3600, 3600.0000001f, mcERR_NONE},
      {1, 3600, 3600.01f, mcERR_SCALED_VALUE},
      {1, 360, NAN, mcERR_SCALED_VALUE},
  };
  for (const Case& k : cases) {
    McCamProfileData c = lineCam(k.period, 100);
    c.n = k.n;
    if (k.n >= 1 && k.n <= 128) c.poly[k.n - 1].end = k.lastEnd;
    EXPECT_EQ(camDataCheck(&c), k.rc) << "n " << k.n << " end " << k.lastEnd;
  }
}

TEST(McCamData, SlavePositionOnALine) {
  McCamProfileData c = lineCam(360, 100);
  float r = -1.0f;
  ASSERT_EQ(camSlavePosition(&c, 180.0f, 1, 1, &r), mcERR_NONE);
  EXPECT_NEAR(r, 50.0f, std::nextafter(50.0f, 100.0f) - 50.0f);
  ASSERT_EQ(camSlavePosition(&c, 360.0f, 1, 1, &r), mcERR_NONE);
  EXPECT_EQ(r, 100.0f);
  // Scaled by both factors: master 10 drive units per cam unit, slave 3.
  ASSERT_EQ(camSlavePosition(&c, 900.0f, 10, 3, &r), mcERR_NONE);
  EXPECT_NEAR(r, 75.0f, 1e-4f);
  // At the period the slave period is taken without evaluating (a0 would say otherwise).
  c.poly[0].a[0] = 7.0f;
  ASSERT_EQ(camSlavePosition(&c, 360.5f, 1, 2, &r), mcERR_SCALED_VALUE);
  ASSERT_EQ(camSlavePosition(&c, 360.0f, 1, 2, &r), mcERR_NONE);
  EXPECT_EQ(r, 200.0f);
}

TEST(McCamData, InnerEndPositionUsesThePolynomialThatEndsThere) {
  McCamProfileData c = lineCam(360, 100);
  c.n = 2;
  c.poly[0].a[1] = 1.0f;
  c.poly[0].end = 100.0f;
  c.poly[1].a[0] = 500.0f;
  c.poly[1].a[2] = 0.5f;
  c.poly[1].end = 360.0f;
  float r = 0;
  ASSERT_EQ(camSlavePosition(&c, 100.0f, 1, 1, &r), mcERR_NONE);
  EXPECT_FLOAT_EQ(r, 100.0f);
  ASSERT_EQ(camSlavePosition(&c, 110.0f, 1, 1, &r), mcERR_NONE);
  EXPECT_FLOAT_EQ(r, 550.0f);  // h local: 500 + 0.5 * 10^2
}

TEST(McCamData, RefusalsTable) {
  McCamProfileData c = lineCam(360, 100);
  struct Case { const McCamProfileData* cam; float x; uint32_t mf; uint16_t rc; } cases[] = {
      {nullptr, 10.0f, 1, mcERR_DATA_ADDRESS}, {&c, 10.0f, 0, mcERR_SCALED_VALUE},
      {&c, -1.0f, 1, mcERR_SCALED_VALUE},      {&c, 361.0f, 1, mcERR_SCALED_VALUE},
      {&c, NAN, 1, mcERR_SCALED_VALUE},
  };
  for (const Case& k : cases) {
    float r = 0;
    EXPECT_EQ(camSlavePosition(k.cam, k.x, k.mf, 1, &r), k.rc) << k.x;
    EXPECT_EQ(camMasterPosition(k.cam, k.x, 50.0f, k.mf, 1, &r), k.rc) << k.x;
    EXPECT_EQ(camMasterPositionUnitStep(k.cam, k.x, 50.0f, k.mf, 1, &r), k.rc) << k.x;
  }
}

TEST(McCamData, MasterPositionOnALine) {
  McCamProfileData c = lineCam(360, 100);
  float fast = -1, plain = -2;
  ASSERT_EQ(camMasterPosition(&c, 0.0f, 50.0f, 1, 1, &fast), mcERR_NONE);
  ASSERT_EQ(camMasterPositionUnitStep(&c, 0.0f, 50.0f, 1, 1, &plain), mcERR_NONE);
  EXPECT_EQ(fast, plain);
  EXPECT_NEAR(fast, 180.0f, 1.0f);
  // Reached only before the start: the search runs forward only.
  EXPECT_EQ(camMasterPosition(&c, 200.0f, 50.0f, 1, 1, &fast), mcERR_CAM_VALUE);
  EXPECT_EQ(camMasterPositionUnitStep(&c, 200.0f, 50.0f, 1, 1, &plain), mcERR_CAM_VALUE);
  // Slave factor 0: success without a result only for slave position 0.
  fast = -7;
  EXPECT_EQ(camMasterPosition(&c, 0.0f, 0.0f, 1, 0, &fast), mcERR_NONE);
  EXPECT_EQ(fast, -7.0f);
  EXPECT_EQ(camMasterPosition(&c, 0.0f, 1.0f, 1, 0, &fast), mcERR_SCALED_VALUE);
}

// The end of the period is master period x master factor: 100000 x 100000 is beyond 32
// bits and must not wrap into a false "unable to calculate".
TEST(McCamData, MasterPeriodTimesFactorBeyond32Bits) {
  McCamProfileData c = lineCam(100000, 100000);
  float r = 0;
  ASSERT_EQ(camMasterPosition(&c, 9.9e9f, 99500.0f, 100000, 1, &r), mcERR_NONE);
  EXPECT_NEAR(r, 9.95e9, 9.95e9 * 1e-6);
}

// Coefficients whose REAL evaluation overflows: an infinite value says nothing about its
// neighbours, so the fast search may not skip from it.
TEST(McCamData, FastMasterSearchOverOverflowingValues) {
  McCamProfileData c = lineCam(360, 100);
  c.poly[0].a[2] = 4.253529586511731e+37f;
  c.poly[0].a[5] = -6.490371073168535e+32f;
  float fast = -1, plain = -2;
  uint16_t a = camMasterPosition(&c, 176.0f, 50.0f, 14, 1, &fast);
  uint16_t b = camMasterPositionUnitStep(&c, 176.0f, 50.0f, 14, 1, &plain);
  EXPECT_EQ(a, b);
  EXPECT_EQ(fast, plain);
}

// Non-monotonic polynomials of degree 6, several polynomials per cam, starts and targets
// all over the period, factors 1 to 20: the fast search stops where the plain one does.
TEST(McCamData, FastMasterSearchEqualsTheUnitStepSearch) {
  std::mt19937 rng(4711);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  int compared = 0, found = 0;
  for (int cam = 0; cam < 40; ++cam) {
    McCamProfileData c;
    std::memset(&c, 0, sizeof c);
    c.masterPeriod = 360;
    c.n = 1 + (uint32_t)(cam % 6);
    float start = 0;
    for (uint32_t i = 0; i < c.n; ++i) {
      float len = 360.0f / (float)c.n;
      float end = i + 1 == c.n ? 360.0f : start + len;
      c.poly[i].a[0] = 50.0f * u(rng);
      for (int k = 1; k <= 6; ++k) c.poly[i].a[k] = 60.0f * u(rng) / std::pow(len, (float)k);
      c.poly[i].end = end;
      start = end;
    }
    c.slavePeriod = 10;
    uint32_t mf = 1 + (uint32_t)(cam % 20);
    for (int q = 0; q < 25; ++q) {
      float ms = (float)mf * 360.0f * (0.5f + 0.5f * u(rng));
      float sp = 60.0f * u(rng);
      float fast = -1, plain = -1;
      uint16_t a = camMasterPosition(&c, ms, sp, mf, 1, &fast);
      uint16_t b = camMasterPositionUnitStep(&c, ms, sp, mf, 1, &plain);
      ASSERT_EQ(a, b) << "cam " << cam << " start " << ms << " target " << sp;
      ASSERT_EQ(fast, plain) << "cam " << cam << " start " << ms << " target " << sp;
      ++compared;
      if (a == mcERR_NONE) ++found;
    }
  }
  EXPECT_GT(found, compared / 4);
}

}  // namespace

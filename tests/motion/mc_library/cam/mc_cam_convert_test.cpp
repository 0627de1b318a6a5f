// A cam turned back into points with interpolation parameters and into sections: the
// sample positions, the rounding of the last value, the end slopes and curvatures, the
// laws chosen per polynomial, and the input checks.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "mc_cam_convert.h"
#include "orv10/mc/mc_errors.h"

namespace {

// The tests build small cams by hand, convert them to sample points with interpolation parameters
// or to section points, and compare the results with values worked out from the polynomials.
// polyCam supplies most of these cams: it zeroes the whole structure, so coefficients left out
// count as 0, and takes the polynomial count from the list of ends, so coeffs needs at least as
// many entries as ends. The ends are absolute master positions, while each polynomial counts its h
// from its own start. The last test goes further and feeds the sections back into the section
// calculation.
McCamProfileData polyCam(std::vector<std::vector<float>> coeffs, std::vector<float> ends,
                         uint32_t period, int32_t slave) {
  McCamProfileData c;
  std::memset(&c, 0, sizeof c);
  c.masterPeriod = period;
  c.slavePeriod = slave;
  c.n = (uint32_t)ends.size();
  for (size_t i = 0; i < ends.size(); ++i) {
    for (size_t k = 0; k < coeffs[i].size(); ++k) c.poly[i].a[k] = coeffs[i][k];
    c.poly[i].end = ends[i];
  }
  return c;
}

TEST(McCamPoints, FiveEquidistantPointsAndTheEndDerivatives) {
  // One cubic y = 3e-4 h^2 + 1e-6 h^3 + 0.3 over 360: end value 0.3 + 38.88 + 46.656.
  McCamProfileData c = polyCam({{0.3f, 0.0f, 3e-4f, 1e-6f}}, {360.0f}, 360, 86);
  float s[5];
  // Without master positions the five samples lie 360 / 4 = 90 apart.
  McCamIpParams p;
  ASSERT_EQ(camPointsFromCam(&c, nullptr, s, 5, &p), mcERR_NONE);
  const double xs[5] = {0, 90, 180, 270, 360};
  // The last sample is left out because it is rounded to an integer and would miss this tolerance.
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(s[i], 0.3 + 3e-4 * xs[i] * xs[i] + 1e-6 * xs[i] * xs[i] * xs[i], 1e-4) << i;
  EXPECT_EQ(s[4], 86.0f);  // 85.836 rounded
  EXPECT_EQ(p.mode, 0x0100u);
  EXPECT_EQ(p.cyclic, 0u);
  EXPECT_EQ(p.maxPoly, 0u);
  EXPECT_EQ(p.masterPeriod, 360.0f);
  EXPECT_EQ(p.startSlope, 0.0f);
  // The curvature is the second derivative, so a[2] counts twice: 2 * 3e-4.
  EXPECT_FLOAT_EQ(p.startCurvature, 6e-4f);
  EXPECT_NEAR(p.endSlope, 2 * 3e-4 * 360 + 3e-6 * 360 * 360, 1e-5);
  EXPECT_NEAR(p.endCurvature, 6e-4 + 6e-6 * 360, 1e-7);
}

TEST(McCamPoints, NegativeLastValueRoundsAwayFromZero) {
  // The line ends at -2.7, where adding 0.5 and cutting off the fraction would give -2 instead of
  // -3.
  McCamProfileData c = polyCam({{0.0f, -2.7f / 360.0f}}, {360.0f}, 360, -3);
  float m[3] = {0, 90, 360}, s[3];
  McCamIpParams p;
  ASSERT_EQ(camPointsFromCam(&c, m, s, 3, &p), mcERR_NONE);
  EXPECT_EQ(s[2], -3.0f);
}

TEST(McCamPoints, ChecksTable) {
  float s[4];
  struct Case { const char* name; std::vector<float> m; uint32_t n; bool slaves; uint16_t rc; } cases[] = {
      {"0 90 90 360 accepted", {0, 90, 90, 360}, 4, true, mcERR_NONE},
      {"decreasing", {0, 90, 80, 360}, 4, true, mcERR_CAM_NOT_MONOTONIC},
      {"first not 0", {1, 90, 180, 360}, 4, true, mcERR_CAM_BOUNDARY},
      {"last not an integer", {0, 90, 180, 359.5f}, 4, true, mcERR_CAM_BOUNDARY},
      {"two points", {0, 360}, 2, true, mcERR_SCALED_VALUE},
      {"no slave array", {0, 90, 180, 360}, 4, false, mcERR_DATA_ADDRESS},
  };
  for (const Case& k : cases)
    EXPECT_EQ(camPointsCheck(k.m.data(), k.slaves ? s : nullptr, k.n), k.rc) << k.name;
  // A failing sample leaves the parameters all zero.
  McCamProfileData c = polyCam({{0.0f, 1.0f}}, {360.0f}, 360, 360);
  // The third position lies beyond the period of 360, so the failure comes only after two good
  // samples.
  float m[3] = {0, 90, 400};
  McCamIpParams p;
  // The fill pattern makes sure that zeros found afterwards were written by the call.
  std::memset(&p, 0xAB, sizeof p);
  EXPECT_EQ(camPointsFromCam(&c, m, s, 3, &p), mcERR_SCALED_VALUE);
  const McCamIpParams zero{};
  EXPECT_EQ(std::memcmp(&p, &zero, sizeof p), 0);
}

TEST(McCamSectionsBack, ThreePolynomialsGiveFourPoints) {
  McCamProfileData c = polyCam({{0.0f, 0.5f}, {50.0f, 0.5f, 0.01f}, {100.0f, 1.0f, 0.0f, 1e-5f}},
                               {100.0f, 200.0f, 360.0f}, 360, 300);
  McCamPoint pts[4];
  ASSERT_EQ(camSectionsFromCam(&c, pts), mcERR_NONE);
  // Each inner point takes its values from the polynomial that starts there: at 100 the slave is
  // a0 = 50, the velocity a1 = 0.5 and the acceleration 2 * a2 = 0.02. The last slave value is the
  // slave period: the third polynomial itself would reach 100 + 160 + 40.96 = 300.96.
  struct Want { float master, slave, velocity, acceleration; uint16_t law; } want[4] = {
      {0, 0, 0.5f, 0, 1}, {100, 50, 0.5f, 0.02f, 4}, {200, 100, 1.0f, 0, 4},
      {360, 300, (float)(1.0 + 3e-5 * 160 * 160), (float)(6e-5 * 160), 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pts[i].master, want[i].master) << i;
    EXPECT_EQ(pts[i].slave, want[i].slave) << i;
    EXPECT_FLOAT_EQ(pts[i].velocity, want[i].velocity) << i;
    EXPECT_NEAR(pts[i].acceleration, want[i].acceleration, 1e-7) << i;
    EXPECT_EQ(pts[i].law, want[i].law) << i;
    EXPECT_EQ(pts[i].mode, 0u) << i;
    EXPECT_EQ(pts[i].turningPoint, 0.0f) << i;
  }
  c.n = 0;
  EXPECT_EQ(camSectionsFromCam(&c, pts), mcERR_CAM_POLY_COUNT);
}

// Sections from a cam of polynomials of degree 5 give the same cam again (a line section
// comes back with its slope as a given start velocity, which the line law refuses unless
// the end velocity is given too).
TEST(McCamSectionsBack, RoundTripThroughTheSectionCalculation) {
  // CalculateCamFromSections gets no point count, so the buffer has the full size and is zeroed;
  // the last point used keeps law 0.
  std::vector<McCamPoint> in(MC_CAM_MAX_POINTS);
  std::memset(in.data(), 0, in.size() * sizeof(McCamPoint));
  in[0].law = 4;
  in[1].master = 100; in[1].slave = 20; in[1].velocity = 0.3f; in[1].law = 4;
  in[2].master = 360; in[2].slave = 100;
  McCamProfileData a, b;
  std::memset(&a, 0, sizeof a);
  std::memset(&b, 0, sizeof b);
  McCamCalcResult r;
  CalculateCamFromSections(in.data(), &a, &r);
  ASSERT_EQ(r.error, 0);
  std::vector<McCamPoint> back(MC_CAM_MAX_POINTS);
  std::memset(back.data(), 0, back.size() * sizeof(McCamPoint));
  ASSERT_EQ(camSectionsFromCam(&a, back.data()), mcERR_NONE);
  CalculateCamFromSections(back.data(), &b, &r);
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(b.n, a.n);
  EXPECT_EQ(b.masterPeriod, a.masterPeriod);
  EXPECT_EQ(b.slavePeriod, a.slavePeriod);
  // The cams are compared by their slave positions, with a tolerance, since REAL rounding may
  // change coefficients slightly on the way through the sections.
  for (int x = 0; x <= 360; x += 10) {
    float va, vb;
    camSlavePosition(&a, (float)x, 1, 1, &va);
    camSlavePosition(&b, (float)x, 1, 1, &vb);
    EXPECT_NEAR(va, vb, 1e-3) << x;
  }
}

}  // namespace

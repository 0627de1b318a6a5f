// The cam from points: boundaries, the three interpolation kinds with their end
// conditions, the refusals, and the spline's own elimination against the dense equation
// system over random point sets. Values are checked as a drive engineer would: the cam
// through its points, value, slope and curvature continuous where the kind promises it.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>
#include "mc_cam_convert.h"
#include "mc_cam_points.h"
#include "mc_cam_poly.h"
#include "orv10/mc/mc_errors.h"

namespace {

double deriv(const McCamPoly& p, unsigned k, double h) {
  double v = 0;
  for (int c = 6; c >= static_cast<int>(k); --c) {
    double f = 1;
    for (int i = c; i > c - static_cast<int>(k); --i) f *= i;
    v = v * h + p.a[c] * f;
  }
  return v;
}

struct Points {
  CMmaLinearEquations eq{};
  McCamTaip ws{};
  McCamProfileData cam{};
  McCamIpParams par{};
  std::vector<float> m, s;
  uint16_t rc = 0;
  Points() { par.mode = 0x0100; }
  uint16_t run(bool masters = true) {
    rc = CalculateCamFromPoints(&eq, &ws, masters && !m.empty() ? m.data() : nullptr, s.empty() ? nullptr : s.data(),
                                static_cast<uint32_t>(s.size()), &par, &cam);
    return rc;
  }
  double start(uint32_t i) const { return i == 0 ? 0.0 : cam.poly[i - 1].end; }
  double len(uint32_t i) const { return cam.poly[i].end - start(i); }
  double endDeriv(unsigned k) const { return deriv(cam.poly[cam.n - 1], k, len(cam.n - 1)); }
  float at(float x) const {
    float r = NAN;
    EXPECT_EQ(camSlavePosition(&cam, x, 1, 1, &r), 0u) << x;
    return r;
  }
  // Value, slope and curvature equal at every inner boundary (relative tolerance).
  void expectContinuous(unsigned orders, double tol) const {
    for (uint32_t i = 0; i + 1 < cam.n; ++i)
      for (unsigned k = 0; k < orders; ++k) {
        const double a = deriv(cam.poly[i], k, len(i)), b = deriv(cam.poly[i + 1], k, 0.0);
        EXPECT_NEAR(a, b, tol * (1.0 + std::fabs(b))) << "boundary " << i + 1 << " order " << k;
      }
  }
};

// Five points without master positions over a period of 360: boundaries at 0, 90, 180,
// 270, 360, four polynomials through the points, slope and curvature 0 imposed at both
// ends; sampled back at five points the cam gives the slave positions.
TEST(McCamPoints, EquidistantSplineWithZeroEndConditions) {
  Points p;
  p.s = {0, 20, 50, 80, 100};
  p.par.masterPeriod = 360;
  ASSERT_EQ(p.run(), 0u);
  ASSERT_EQ(p.cam.n, 4u);
  const float ends[4] = {90, 180, 270, 360};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p.cam.poly[i].end, ends[i]);
  EXPECT_EQ(p.cam.masterPeriod, 360u);
  EXPECT_EQ(p.cam.slavePeriod, 100);
  EXPECT_EQ(camDataCheck(&p.cam), 0u);
  EXPECT_NEAR(p.cam.poly[0].a[1], 0.0, 1e-6);
  EXPECT_NEAR(2.0 * p.cam.poly[0].a[2], 0.0, 1e-6);
  EXPECT_NEAR(p.endDeriv(1), 0.0, 1e-5);
  EXPECT_NEAR(p.endDeriv(2), 0.0, 1e-5);
  p.expectContinuous(1, 1e-5);
  float back[5];
  McCamIpParams par;
  ASSERT_EQ(camPointsFromCam(&p.cam, nullptr, back, 5, &par), 0u);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(back[i], p.s[i], 1e-3) << i;
}

// Eleven points and at most four polynomials: five boundaries placed on points by equal
// shares of the polyline's length, the last on the last point. Flat over 0..144 (4 x 36),
// then 6 steps of 36 by 40 (53.81 each): 466.9 in all, shares of 116.7; the first points
// past 116.7, 233.5 and 350.2 lie at 144, 216 and 288.
TEST(McCamPoints, BoundariesByEqualSharesOfTheLength) {
  Points p;
  for (int i = 0; i <= 10; ++i) {
    p.m.push_back(36.0f * i);
    p.s.push_back(i < 5 ? 0.0f : 40.0f * (i - 4));  // flat, then a steep rise
  }
  p.par.maxPoly = 4;
  ASSERT_EQ(p.run(), 0u);
  ASSERT_EQ(p.ws.boundaryCount, 5u);
  const float hand[5] = {0, 144, 216, 288, 360};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(p.ws.boundary[k], hand[k]) << "boundary " << k;
}

// Curvature continuity where the kind promises it, both sides of each inner boundary
// evaluated, with the imposed end slopes and curvatures. The hand line: five equidistant
// points on the line 0 -> 100 over 0 -> 360, a spline with slope and curvature 0 imposed
// at both ends; the end corrections must keep the curvature at the far ends of the first
// and last polynomial (90 and 270) equal on both sides.
TEST(McCamPoints, TheEndConditionsKeepTheCurvatureAtTheInnerBoundaries) {
  Points p;
  p.s = {0, 25, 50, 75, 100};
  p.par.masterPeriod = 360;
  ASSERT_EQ(p.run(), 0u);
  ASSERT_EQ(p.cam.n, 4u);
  for (uint32_t i : {0u, 2u}) {
    const double left = deriv(p.cam.poly[i], 2, p.len(i)), right = deriv(p.cam.poly[i + 1], 2, 0.0);
    EXPECT_NEAR(left, right, 1e-7) << "curvature at " << p.cam.poly[i].end;
    EXPECT_NEAR(deriv(p.cam.poly[i], 1, p.len(i)), deriv(p.cam.poly[i + 1], 1, 0.0), 1e-6);
  }
  EXPECT_NEAR(p.cam.poly[0].a[1], 0.0, 1e-6) << "the start slope imposed";
  EXPECT_NEAR(p.endDeriv(2), 0.0, 1e-6) << "the end curvature imposed";
}

// Random point tables through every kind that promises continuous curvature (spline,
// slopes with estimated curvatures, both least-squares kinds, the cyclic spline), with
// random end conditions: value, slope and curvature agree on both sides of every inner
// boundary (relative to the cam's largest value, slope and curvature), the cam starts at
// the first slave position, and the ends increase strictly.
TEST(McCamPoints, RandomTablesAreC2AtEveryInnerBoundary) {
  std::mt19937 rng(15);
  std::uniform_real_distribution<float> step(1.0f, 40.0f), val(-100.0f, 100.0f);
  std::uniform_int_distribution<int> count(6, 60);
  struct Kind { uint16_t mode; bool cyclic; } kinds[] = {
      {0x0100, false}, {0x0300, false}, {0x0400, false}, {0x0500, false}, {0x0100, true}};
  for (const Kind& k : kinds)
    for (int trial = 0; trial < 40; ++trial) {
      Points p;
      const int n = count(rng);
      float x = 0, y = 0;
      for (int i = 0; i < n; ++i) {  // a random walk with slopes up to 1
        p.m.push_back(x);
        p.s.push_back(y);
        const float dx = step(rng);
        x += dx;
        y += dx * val(rng) / 100.0f;
      }
      p.m.back() = std::ceil(p.m[n - 2] + 1.0f);
      p.par.mode = k.mode;
      p.par.cyclic = k.cyclic;
      p.par.maxPoly = k.mode >= 0x0400 ? 8 : 0;
      p.par.startSlope = val(rng) / 100;
      p.par.endSlope = val(rng) / 100;
      p.par.startCurvature = val(rng) / 100000;
      p.par.endCurvature = val(rng) / 100000;
      ASSERT_EQ(p.run(), 0u) << std::hex << k.mode << std::dec << " trial " << trial;
      double scale[3] = {0, 0, 0};
      for (uint32_t i = 0; i < p.cam.n; ++i)
        for (unsigned o = 0; o < 3; ++o) scale[o] = std::max(scale[o], std::fabs(deriv(p.cam.poly[i], o, 0.0)));
      EXPECT_EQ(p.cam.poly[0].a[0], p.s[0]);
      float last = 0;
      for (uint32_t i = 0; i < p.cam.n; ++i) {
        ASSERT_GT(p.cam.poly[i].end, last) << "end " << i;
        last = p.cam.poly[i].end;
      }
      for (uint32_t i = 0; i + 1 < p.cam.n; ++i)
        for (unsigned o = 0; o < 3; ++o)
          ASSERT_NEAR(deriv(p.cam.poly[i], o, p.len(i)), deriv(p.cam.poly[i + 1], o, 0.0), 2e-4 * (1.0 + scale[o]))
              << std::hex << k.mode << std::dec << (k.cyclic ? " cyclic" : "") << " trial " << trial << " boundary "
              << i + 1 << " of " << p.cam.n << " order " << o;
    }
}

TEST(McCamPoints, RefusalsTable) {
  struct Case { const char* name; std::vector<float> m, s; float period; uint16_t mode; uint16_t rc; } cases[] = {
      {"one point", {0}, {0}, 0, 0x0100, mcERR_CAM_TOO_FEW_POINTS},
      {"spline with 2 points", {0, 360}, {0, 100}, 0, 0x0100, mcERR_CAM_TOO_FEW_POINTS},
      {"slopes with 2 points", {0, 360}, {0, 100}, 0, 0x0200, 0},
      {"mode 0x0600", {0, 180, 360}, {0, 50, 100}, 0, 0x0600, mcERR_CAM_IP_MODE},
      {"mode 0x01FF", {0, 180, 360}, {0, 50, 100}, 0, 0x01FF, 0},
      {"first not 0", {1, 180, 360}, {0, 50, 100}, 0, 0x0100, mcERR_CAM_FIRST_POINT},
      {"last 359.5", {0, 180, 359.5f}, {0, 50, 100}, 0, 0x0100, mcERR_CAM_LAST_POSITION},
      {"equal steps", {0, 180, 180, 360}, {0, 50, 50, 100}, 0, 0x0100, mcERR_CAM_NOT_MONOTONIC},
      {"period 0", {}, {0, 50, 100}, 0, 0x0100, mcERR_CAM_MASTER_PERIOD_ZERO},
      {"period 360.5", {}, {0, 50, 100}, 360.5f, 0x0100, mcERR_CAM_LAST_POSITION},
      {"period -360", {}, {0, 50, 100}, -360, 0x0100, mcERR_CAM_LAST_POSITION},
      {"period NaN", {}, {0, 50, 100}, NAN, 0x0100, mcERR_CAM_LAST_POSITION},
      {"period 360", {}, {0, 50, 100}, 360, 0x0100, 0},
      {"period within 2^-23 of 0", {}, {0, 50, 100}, 1e-30f, 0x0300, mcERR_CAM_MASTER_PERIOD_ZERO},
      {"last within 2^-23 of 0", {0, 5e-8f, 1e-7f}, {0, 50, 100}, 0, 0x0100, mcERR_CAM_LAST_POSITION},
      {"period beyond 32 bits", {}, {0, 50, 100}, 1e34f, 0x0100, mcERR_CAM_LAST_POSITION},
      {"slave rise beyond 32 bits", {0, 180, 360}, {0, 1, 3e9f}, 0, 0x0100, mcERR_CAM_LAST_POSITION},
  };
  for (const Case& k : cases) {
    Points p;
    p.m = k.m;
    p.s = k.s;
    p.par.masterPeriod = k.period;
    p.par.mode = k.mode;
    EXPECT_EQ(p.run(), k.rc) << k.name;
    if (k.rc == 0) {
      EXPECT_EQ(camDataCheck(&p.cam), 0u) << k.name;
    }
  }
  Points none;
  none.m = {0, 360};
  EXPECT_EQ(CalculateCamFromPoints(&none.eq, &none.ws, none.m.data(), nullptr, 2, &none.par, &none.cam),
            mcERR_DATA_ADDRESS);
  Points many;
  many.s = {0, 50, 100};
  many.par.masterPeriod = 360;
  many.par.maxPoly = 129;
  EXPECT_EQ(many.run(), mcERR_CAM_TOO_MANY_POLY);
}

// The mend of the period: without master positions a period that is not a positive
// integer would give a cam whose truncated master period differs from its last end.
// With master positions, a first position a little above 0 still gives the period of the
// last position (the nearest integer, not the truncated difference).
TEST(McCamPoints, PeriodIsTheLastPositionsInteger) {
  Points p;
  p.m = {1e-7f, 180, 360};
  p.s = {0, 50, 100};
  ASSERT_EQ(p.run(), 0u);
  EXPECT_EQ(p.cam.masterPeriod, 360u);
  EXPECT_EQ(camDataCheck(&p.cam), 0u);
}

// A cyclic cam: slope and curvature at the end equal those at the start.
TEST(McCamPoints, CyclicJoin) {
  Points p;
  for (int i = 0; i <= 12; ++i) {
    p.m.push_back(30.0f * i);
    p.s.push_back(static_cast<float>(50.0 * std::sin(i * 3.14159265358979 / 6.0) + 2.0 * i));
  }
  p.par.cyclic = 1;
  ASSERT_EQ(p.run(), 0u);
  EXPECT_NEAR(p.endDeriv(1), p.cam.poly[0].a[1], 1e-5);
  EXPECT_NEAR(p.endDeriv(2), 2.0 * p.cam.poly[0].a[2], 1e-6);
  EXPECT_EQ(p.cam.slavePeriod, 24);
}

// The other kinds over samples of a smooth motion: the slope kinds run through the points
// at their boundaries with value and slope (and, estimating curvatures, curvature)
// continuous; the least-squares kinds stay close to the points with value, slope and
// curvature continuous.
TEST(McCamPoints, SlopeAndLeastSquaresKinds) {
  struct Kind { uint16_t mode; unsigned orders; double through; } kinds[] = {
      {0x0200, 2, 1e-3}, {0x0300, 3, 1e-3}, {0x0400, 3, 0.5}, {0x0500, 3, 0.5}};
  for (const Kind& k : kinds) {
    Points p;
    for (int i = 0; i <= 40; ++i) {
      p.m.push_back(9.0f * i);
      const double x = i / 40.0;
      p.s.push_back(static_cast<float>(100.0 * (x - std::sin(2 * 3.14159265358979 * x) / (2 * 3.14159265358979))));
    }
    p.par.mode = k.mode;
    p.par.maxPoly = 8;
    ASSERT_EQ(p.run(), 0u) << std::hex << k.mode;
    ASSERT_EQ(p.cam.n, 8u);
    EXPECT_EQ(camDataCheck(&p.cam), 0u);
    p.expectContinuous(k.orders, 1e-3);
    for (int i = 1; i < 40; ++i) EXPECT_NEAR(p.at(p.m[i]), p.s[i], 0.5) << std::hex << k.mode << std::dec << " at " << p.m[i];
    for (uint32_t b = 1; b + 1 < p.ws.boundaryCount; ++b) {
      const float x = p.ws.boundary[b];
      EXPECT_NEAR(p.at(x), p.s[static_cast<size_t>(x / 9.0f)], k.through) << std::hex << k.mode << " at boundary " << x;
    }
  }
}

// The spline's own elimination on its three diagonals gives the slopes of the dense
// system solved by the dense decomposition, over random point sets.
TEST(McCamPoints, SplineEliminationEqualsTheDenseSystem) {
  std::mt19937 rng(62);
  std::uniform_real_distribution<float> step(0.01f, 40.0f), val(-500.0f, 500.0f);
  std::uniform_int_distribution<int> count(3, 129);
  for (int trial = 0; trial < 200; ++trial) {
    Points p;
    const int n = count(rng);
    float x = 0;
    for (int i = 0; i < n; ++i) {
      p.m.push_back(x);
      p.s.push_back(val(rng));
      x += step(rng);
    }
    p.m.back() = std::ceil(p.m[n - 2] + 1.0f);
    p.par.startSlope = val(rng) / 100;  // end conditions change only the end polynomials
    ASSERT_EQ(p.run(), 0u) << trial;
    CMmaLinearEquations dense{};
    camSplineDenseSystem(&p.ws, &dense);
    ASSERT_EQ(CMmaCalculate(&dense), 1);
    for (uint32_t i = 1; i + 1 < p.cam.n; ++i)
      ASSERT_EQ(p.cam.poly[i].a[1], camToReal(CMmaGetSolution(&dense, static_cast<int32_t>(i) + 1)))
          << "trial " << trial << " polynomial " << i;
  }
}

}  // namespace

// The cam from sections: the header and polynomials of small chains of points, the
// trajectory of the sampled laws against their formulas per master unit, continuity at
// the breakpoints, and the refusals with the point or section at fault.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "mc_cam_poly.h"
#include "mc_cam_sections.h"
#include "orv10/mc/mc_errors.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

McCamPoint pt(float m, float s, uint16_t law, float v = 0, float a = 0, float tp = 0, uint8_t mode = 0) {
  McCamPoint p;
  std::memset(&p, 0, sizeof p);
  p.master = m;
  p.slave = s;
  p.velocity = v;
  p.acceleration = a;
  p.mode = mode;
  p.law = law;
  p.turningPoint = tp;
  return p;
}

struct Calc {
  McCamProfileData cam;
  McCamCalcResult rc;
  explicit Calc(std::vector<McCamPoint> pts) {
    std::memset(&cam, 0, sizeof cam);
    pts.resize(MC_CAM_MAX_POINTS, pt(0, 0, 0));
    CalculateCamFromSections(pts.data(), &cam, &rc);
  }
  float at(float x) const {
    float r = NAN;
    EXPECT_EQ(camSlavePosition(&cam, x, 1, 1, &r), mcERR_NONE) << x;
    return r;
  }
};

TEST(McCamSections, SingleLine) {
  Calc c({pt(0, 0, 1), pt(360, 100, 0)});
  ASSERT_EQ(c.rc.error, 0);
  EXPECT_EQ(c.cam.masterPeriod, 360u);
  EXPECT_EQ(c.cam.slavePeriod, 100);
  ASSERT_EQ(c.cam.n, 1u);
  EXPECT_EQ(c.cam.poly[0].a[0], 0.0f);
  EXPECT_FLOAT_EQ(c.cam.poly[0].a[1], 100.0f / 360.0f);
  EXPECT_EQ(c.cam.poly[0].end, 360.0f);
  EXPECT_EQ(camDataCheck(&c.cam), mcERR_NONE);
}

TEST(McCamSections, RefusalsTable) {
  const float lv = 100.0f / 360.0f;
  struct Case { const char* name; std::vector<McCamPoint> pts; int16_t error, index; } cases[] = {
      {"line velocities 100/360", {pt(0, 0, 1, lv), pt(360, 100, 0, lv)}, 0, 0},
      {"line velocities other", {pt(0, 0, 1, 0.5f), pt(360, 100, 0, 0.5f)}, mcERR_CAM_BOUNDARY, 0},
      {"first master not 0", {pt(1, 0, 1), pt(360, 100, 0)}, mcERR_CAM_FIRST_POINT, 0},
      {"no section", {pt(0, 0, 0)}, mcERR_CAM_TOO_FEW_POINTS, 0},
      {"law 9", {pt(0, 0, 1), pt(100, 10, 9), pt(360, 100, 0)}, mcERR_CAM_SECTION_TYPE, 1},
      {"last 359.5", {pt(0, 0, 1), pt(359.5f, 100, 0)}, mcERR_CAM_LAST_POSITION, 1},
      {"last relative", {pt(0, 0, 1), pt(360, 100, 0, 0, 0, 0, 1)}, mcERR_CAM_LAST_MODE, 1},
      {"not increasing", {pt(0, 0, 1), pt(100, 10, 1), pt(100, 20, 0)}, mcERR_CAM_NOT_MONOTONIC, 1},
      {"harmonic without boundary values", {pt(0, 0, 8), pt(360, 100, 0)}, mcERR_CAM_BOUNDARY, 0},
      {"turning point at the start", {pt(0, 0, 1), pt(100, 50, 3, 0, 0, 100), pt(200, 100, 0)},
       mcERR_CAM_TURNING_POINT, 1},
      {"flat simple sine", {pt(0, 0, 1), pt(100, 50, 3), pt(200, 50, 0)}, mcERR_CAM_SLAVE_IDENTICAL, 1},
      {"relative turning point beyond", {pt(0, 0, 5, 0, 0, 360, 1), pt(360, 100, 0)},
       mcERR_CAM_TURNING_POINT, 0},
  };
  for (const Case& k : cases) {
    Calc c(k.pts);
    EXPECT_EQ(c.rc.error, k.error) << k.name;
    EXPECT_EQ(c.rc.index, k.index) << k.name;
  }
}

// 33 simple sines of 4 polynomials each exceed 128 polynomials at section 32.
TEST(McCamSections, TooManyPolynomials) {
  std::vector<McCamPoint> pts;
  for (int i = 0; i < 33; ++i) pts.push_back(pt((float)(10 * i), (float)(5 * i), 3));
  pts.push_back(pt(330, 165, 0));
  Calc c(pts);
  EXPECT_EQ(c.rc.error, mcERR_CAM_TOO_MANY_POLY);
  EXPECT_EQ(c.rc.index, 32);
}

TEST(McCamSections, SlaveStartAndFlatLine) {
  // Slave start 50, a flat line then a rise to 150: slave period 100, the flat polynomial
  // has slope 0 (not the 1.0 that stands in for the flat rise in the normalisation).
  Calc c({pt(0, 50, 1), pt(100, 50, 1), pt(360, 150, 0)});
  ASSERT_EQ(c.rc.error, 0);
  EXPECT_EQ(c.cam.slavePeriod, 100);
  EXPECT_EQ(c.cam.poly[0].a[1], 0.0f);
  EXPECT_FLOAT_EQ(c.at(50), 50.0f);
  EXPECT_NEAR(c.at(230), 100.0f, 1e-4);
}

double polyDerivative(const McCamPoly& p, double h) {
  double d = 0;
  for (int k = 6; k >= 1; --k) d = d * h + k * (double)p.a[k];
  return d;
}

double polyCurvature(const McCamPoly& p, double h) {
  double d = 0;
  for (int k = 6; k >= 2; --k) d = d * h + k * (k - 1) * (double)p.a[k];
  return d;
}

// The sampled laws from rest to rest (simple sine law 3, inclined sine law 5, turning
// point at the middle or given): the cam runs from 0 to 100 with slope 0 at both ends,
// passes the turning point at lambda with the slave share lambda (both laws are
// symmetric about it), its ends increase strictly, and value, slope and curvature agree
// on both sides of every breakpoint.
TEST(McCamSections, SampledLawsAreSmoothFromRestToRest) {
  struct Case { uint16_t law; float tp; double lambda; } cases[] = {
      {3, 0, 0.5}, {3, 120, 1.0 / 3.0}, {5, 0, 0.5}, {5, 240, 2.0 / 3.0}};
  for (const Case& k : cases) {
    Calc c({pt(0, 0, k.law, 0, 0, k.tp), pt(360, 100, 0)});
    ASSERT_EQ(c.rc.error, 0) << k.law;
    ASSERT_EQ(c.cam.n, 4u);
    EXPECT_NEAR(c.at(0), 0.0, 1e-4);
    EXPECT_NEAR(c.at(360), 100.0, 1e-3);
    EXPECT_NEAR(c.at((float)(360 * k.lambda)), 100.0 * k.lambda, 1e-3) << "law " << k.law << " turning point";
    EXPECT_NEAR(polyDerivative(c.cam.poly[0], 0), 0.0, 1e-6) << "from rest";
    double start = 0;
    for (uint32_t i = 0; i < c.cam.n; ++i) {
      const double len = c.cam.poly[i].end - start;
      ASSERT_GT(len, 0.0) << "law " << k.law << " polynomial " << i;
      if (i + 1 < c.cam.n) {
        const McCamPoly& n = c.cam.poly[i + 1];
        EXPECT_NEAR(camPolyValue(&c.cam.poly[i], (float)len), n.a[0], 1e-3) << i;
        EXPECT_NEAR(polyDerivative(c.cam.poly[i], len), n.a[1], 1e-5) << i;
        EXPECT_NEAR(polyCurvature(c.cam.poly[i], len), 2.0 * n.a[2], 1e-6)
            << "law " << k.law << " at " << c.cam.poly[i].end;
      } else {
        EXPECT_NEAR(polyDerivative(c.cam.poly[i], len), 0.0, 1e-5) << "to rest";
      }
      start = c.cam.poly[i].end;
    }
  }
}

// Modified sine rest to rest at lambda 0.5: 6 polynomials, y(0.5) = 0.5, the end reached,
// peak normalised acceleration 5.528; with a start velocity (M = 4, e = 0.5): 8
// polynomials, start slope e, end slope 0, value and slope continuous throughout.
TEST(McCamSections, ModifiedSine) {
  Calc c({pt(0, 0, 7), pt(360, 100, 0)});
  ASSERT_EQ(c.rc.error, 0);
  ASSERT_EQ(c.cam.n, 6u);
  EXPECT_NEAR(c.at(180), 50.0, 1e-3);
  double peak = 0, start = 0;
  for (uint32_t i = 0; i < c.cam.n; ++i) {
    double len = c.cam.poly[i].end - start;
    for (int k = 0; k <= 20; ++k) peak = std::max(peak, std::fabs(polyCurvature(c.cam.poly[i], len * k / 20)));
    start = c.cam.poly[i].end;
  }
  EXPECT_NEAR(peak * 360.0 * 360.0 / 100.0, 5.528, 0.01);
  const McCamPoly& last = c.cam.poly[5];
  EXPECT_NEAR(camPolyValue(&last, 360.0f - c.cam.poly[4].end), 100.0, 1e-3);

  const float e = 0.5f * 100.0f / 360.0f;
  Calc v({pt(0, 0, 7, e), pt(360, 100, 0)});
  ASSERT_EQ(v.rc.error, 0);
  ASSERT_EQ(v.cam.n, 8u);
  EXPECT_NEAR(v.cam.poly[0].a[1], e, 1e-6);
  start = 0;
  for (uint32_t i = 0; i < v.cam.n; ++i) {
    double len = v.cam.poly[i].end - start;
    if (i + 1 < v.cam.n) {
      EXPECT_NEAR(camPolyValue(&v.cam.poly[i], (float)len), v.cam.poly[i + 1].a[0], 1e-3) << i;
      EXPECT_NEAR(polyDerivative(v.cam.poly[i], len), v.cam.poly[i + 1].a[1], 1e-5) << i;
    } else {
      EXPECT_NEAR(camPolyValue(&v.cam.poly[i], (float)len), 100.0, 1e-3);
      EXPECT_NEAR(polyDerivative(v.cam.poly[i], len), 0.0, 1e-5);
    }
    start = v.cam.poly[i].end;
  }
}

// The modified acceleration trapezoid rest to rest at lambda 0.5: 10 polynomials,
// y(0.5) = 0.5, the constant normalised acceleration 4.888123762813258 over x = 1/8 .. 3/8;
// 13 of them exceed 128 polynomials at the 13th section.
TEST(McCamSections, ModifiedAccelerationTrapezoid) {
  Calc c({pt(0, 0, 6), pt(360, 100, 0)});
  ASSERT_EQ(c.rc.error, 0);
  ASSERT_EQ(c.cam.n, 10u);
  EXPECT_NEAR(c.at(180), 50.0, 1e-3);
  // x = 1/8 .. 3/8 of 360 is 45 .. 135: polynomial 2 (from 45 to 135).
  ASSERT_FLOAT_EQ(c.cam.poly[1].end, 45.0f);
  ASSERT_FLOAT_EQ(c.cam.poly[2].end, 135.0f);
  for (int k = 0; k <= 10; ++k)
    EXPECT_NEAR(polyCurvature(c.cam.poly[2], 9.0 * k) * 360.0 * 360.0 / 100.0, 4.888123762813258, 1e-3) << k;
  std::vector<McCamPoint> pts;
  for (int i = 0; i < 13; ++i) pts.push_back(pt((float)(10 * i), (float)(5 * i), 6));
  pts.push_back(pt(130, 65, 0));
  Calc many(pts);
  EXPECT_EQ(many.rc.error, mcERR_CAM_TOO_MANY_POLY);
  EXPECT_EQ(many.rc.index, 12);
}

// Harmonic combination from rest to reversal (M = 2, end acceleration -5 normalised): 6
// polynomials, the end reached at rest with the given acceleration; mirrored (M = 8) it
// starts with that acceleration; a start velocity beyond the law's limit is refused.
TEST(McCamSections, HarmonicCombination) {
  const float acc = -5.0f * 100.0f / (360.0f * 360.0f);
  Calc c({pt(0, 0, 8), pt(360, 100, 0, 0, acc)});
  ASSERT_EQ(c.rc.error, 0);
  ASSERT_EQ(c.cam.n, 6u);
  const McCamPoly& last = c.cam.poly[5];
  double len = 360.0 - c.cam.poly[4].end;
  EXPECT_NEAR(camPolyValue(&last, (float)len), 100.0, 1e-3);
  EXPECT_NEAR(polyDerivative(last, len), 0.0, 1e-6);
  EXPECT_NEAR(polyCurvature(last, len) * 360.0 * 360.0 / 100.0, -5.0, 0.05);
  EXPECT_NEAR(c.cam.poly[0].a[1], 0.0, 1e-6);
  Calc m({pt(0, 0, 8, 0, -acc), pt(360, 100, 0)});
  ASSERT_EQ(m.rc.error, 0);
  ASSERT_EQ(m.cam.n, 6u);
  EXPECT_NEAR(2.0 * m.cam.poly[0].a[2] * 360.0 * 360.0 / 100.0, 5.0, 0.05);
  EXPECT_NEAR(camPolyValue(&m.cam.poly[5], (float)(360.0 - m.cam.poly[4].end)), 100.0, 1e-3);
  Calc fast({pt(0, 0, 8, 2.0f * 100.0f / 360.0f), pt(360, 100, 0, 0, acc)});
  EXPECT_EQ(fast.rc.error, mcERR_CAM_BOUNDARY);
}

TEST(McCamSections, ParabolaAndDegreeFive) {
  Calc p({pt(0, 0, 2), pt(360, 100, 0)});
  ASSERT_EQ(p.rc.error, 0);
  ASSERT_EQ(p.cam.n, 2u);
  EXPECT_NEAR(p.at(90), 100.0 * 0.0625 / 0.5, 1e-3);   // y = x^2 / lambda
  EXPECT_NEAR(p.at(180), 50.0, 1e-3);
  EXPECT_NEAR(p.at(270), 100.0 * (1 - 0.0625 / 0.5), 1e-3);
  // Degree 5 rest to rest: y = 10x^3 - 15x^4 + 6x^5.
  Calc q({pt(0, 0, 4), pt(360, 100, 0)});
  ASSERT_EQ(q.rc.error, 0);
  for (int x = 0; x <= 360; x += 45) {
    double t = x / 360.0;
    EXPECT_NEAR(q.at((float)x), 100.0 * (10 * t * t * t - 15 * t * t * t * t + 6 * std::pow(t, 5)), 1e-3) << x;
  }
}

// The modified acceleration trapezoid from rest to a reversal (M = 2, normalised end
// acceleration -4.216484 gives lambda close to 0.5): 8 polynomials joined with equal value
// and slope, the end at rest with the law's acceleration A; the mirror (M = 8, the same
// magnitude at the start) runs the same way backwards: y(x) = 100 - y2(360 - x).
TEST(McCamSections, TrapezoidWithReversal) {
  const double X = 4.216484, scale = 100.0 / (360.0 * 360.0);
  Calc c({pt(0, 0, 6), pt(360, 100, 0, 0, (float)(-X * scale))});
  ASSERT_EQ(c.rc.error, 0);
  ASSERT_EQ(c.cam.n, 8u);
  const double w = 45.61292 - (8.0 + (15.0 - 32.0 / X) * 9.869604401089358) / 12.476072;
  const double lambda = 6.7537336349487305 - std::sqrt(w);
  EXPECT_NEAR(lambda, 0.5, 1e-4);
  EXPECT_NEAR(c.cam.poly[4].end, 360.0 * lambda, 1e-3) << "the fifth breakpoint is the turning point";
  double start = 0;
  for (uint32_t i = 0; i + 1 < c.cam.n; ++i) {
    const McCamPoly& p = c.cam.poly[i];
    const double len = p.end - start;
    EXPECT_NEAR(camPolyValue(&p, (float)len), c.cam.poly[i + 1].a[0], 1e-3) << i;
    EXPECT_NEAR(polyDerivative(p, len), c.cam.poly[i + 1].a[1], 1e-5) << i;
    start = p.end;
  }
  const McCamPoly& last = c.cam.poly[7];
  const double len = 360.0 - c.cam.poly[6].end;
  const double A = -315.82734083485946 / (156.04406601634037 - 2.0 * lambda * 84.26006899544505 +
                                         lambda * lambda * 12.476071974549729);
  EXPECT_NEAR(camPolyValue(&last, (float)len), 100.0, 1e-3);
  EXPECT_NEAR(polyDerivative(last, len), 0.0, 1e-6);
  EXPECT_NEAR(polyCurvature(last, len) / scale, A, 1e-3);
  EXPECT_NEAR(c.cam.poly[0].a[1], 0.0, 1e-7) << "from rest";
  Calc m({pt(0, 0, 6, 0, (float)(X * scale)), pt(360, 100, 0)});
  ASSERT_EQ(m.rc.error, 0);
  ASSERT_EQ(m.cam.n, 8u);
  for (float x = 0; x <= 360; x += 7.5f) EXPECT_NEAR(m.at(x), 100.0 - c.at(360.0f - x), 2e-3) << x;
  // A turning point with the reversal at the start is measured from the start as usual,
  // then mirrored: at 108 (0.3) the law's own lambda is 0.7, whose mirrored breakpoint
  // 1 - lambda lies at 108 again, the third; the harmonic combination likewise (its second).
  Calc tp({pt(0, 0, 6, 0, (float)(X * scale), 108), pt(360, 100, 0)});
  ASSERT_EQ(tp.rc.error, 0);
  EXPECT_NEAR(tp.cam.poly[0].end, 360.0 * 0.225, 1e-3);
  EXPECT_NEAR(tp.cam.poly[2].end, 108.0, 1e-3);
  Calc hp({pt(0, 0, 8, 0, (float)(X * scale), 108), pt(360, 100, 0)});
  ASSERT_EQ(hp.rc.error, 0);
  EXPECT_NEAR(hp.cam.poly[0].end, 54.0, 1e-3);
  EXPECT_NEAR(hp.cam.poly[1].end, 108.0, 1e-3);
  Calc none({pt(0, 0, 6), pt(360, 100, 0, 0, (float)(X * scale))});
  EXPECT_EQ(none.rc.error, mcERR_CAM_BOUNDARY) << "M = 2 needs a negative end acceleration";
}

// Law 6 with a reversal at the end (M = 2), only the end acceleration given: the share
// lambda of the reversal follows from it and must lie inside the section (2^-23 to
// 0.9999999, as for the other laws with a computed share). -4.216 gives lambda 0.5 and
// a sound cam; -2.0 and -1.5 put the reversal before the start, -1e7 leaves no room after
// it: 29289. Every accepted cam's ends increase strictly.
TEST(McCamSections, TrapezoidWithReversalComputesItsShareInsideTheSection) {
  const double scale = 100.0 / (360.0 * 360.0);
  struct Case { double alpha1; uint16_t error; } cases[] = {
      {-4.216, 0}, {-2.0, mcERR_CAM_BOUNDARY}, {-1.5, mcERR_CAM_BOUNDARY}, {-1e7, mcERR_CAM_BOUNDARY}};
  for (const Case& k : cases) {
    Calc c({pt(0, 0, 6), pt(360, 100, 0, 0, (float)(k.alpha1 * scale))});
    EXPECT_EQ(c.rc.error, k.error) << k.alpha1;
    if (c.rc.error != 0) continue;
    ASSERT_EQ(c.cam.n, 8u);
    EXPECT_NEAR(c.cam.poly[4].end, 180.0, 0.1) << "the reversal at lambda 0.5";
    float last = 0;
    for (uint32_t i = 0; i < c.cam.n; ++i) {
      EXPECT_GT(c.cam.poly[i].end, last) << "end " << i;
      last = c.cam.poly[i].end;
    }
    EXPECT_EQ(last, 360.0f);
  }
}

}  // namespace

// The master position generator: its profiles alone (per-cycle traces of modes 1 and 3
// checked against the closed forms of the three- and seven-section profiles, then kept
// exact by a digest of every cycle's bits), and the block run by ParID on a started
// instance (1 ms cycle) in each mode, with the master a VAR position moved by the test.
#include "hxr_blocks_fixture.hpp"
#include "hxr_fb_mpmath.h"
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kT = 0.001;

// FNV-1a over the bits of each cycle's value: the kept-exact form of a checked trace.
uint64_t digest(const std::vector<float>& v) {
  uint64_t x = 1469598103934665603ull;
  for (float f : v) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    for (int k = 0; k < 4; ++k) x = (x ^ (b >> (8 * k) & 0xFFu)) * 1099511628211ull;
  }
  return x;
}

// The three-section profile of a distance d > 0 in closed form.
double three(double t, double d, double v, double a) {
  const double vp = std::sqrt(d * a);
  const double t1 = v < vp ? v / a : vp / a, peak = v < vp ? v : vp, t2 = v < vp ? d / v - v / a : 0.0;
  if (t <= t1) return 0.5 * a * t * t;
  if (t <= t1 + t2) return 0.5 * a * t1 * t1 + peak * (t - t1);
  if (t >= 2 * t1 + t2) return d;
  const double r = t - t1 - t2;
  return 0.5 * a * t1 * t1 + peak * t2 + peak * r - 0.5 * a * r * r;
}

// The seven-section profile from its section times (tj, tacc, tc) and acceleration a.
double seven(double t, double tj, double tacc, double tc, double a) {
  const double dt[7] = {tj, tacc, tj, tc, tj, tacc, tj};
  const double acc[7] = {0, a, a, 0, 0, -a, -a};
  const double j = tj > 0 ? a / tj : 0, jk[7] = {j, 0, -j, 0, -j, 0, j};
  double p = 0, v = 0;
  for (int k = 0; k < 7; ++k) {
    const double h = std::min(t, dt[k]);
    const double ph = p + v * h + 0.5 * acc[k] * h * h + jk[k] * h * h * h / 6;
    if (t <= dt[k]) return ph;
    p = ph, v += acc[k] * h + 0.5 * jk[k] * h * h, t -= dt[k];
  }
  return p;
}

TEST(HxrBlocksMpgenProfile, ModeOneTrianglesAndTrapezoidsAgainstTheirClosedForm) {
  struct Case { float d; double total; };
  const Case cases[] = {{100.0f, 0.2}, {1000.0f, 1.1}, {-100.0f, 0.2}};
  for (const auto& c : cases) {
    FbProf3 p{};
    fb_prof3_plan(&p, c.d, 1000.0f, 10000.0f);
    EXPECT_NEAR(p.total, c.total, 1e-6) << c.d;
    std::vector<float> trace;
    const int n = static_cast<int>(std::lround(c.total / kT)) + 5;
    for (int k = 1; k <= n; ++k) {
      const float y = fb_prof3_eval(&p, static_cast<float>(k) * static_cast<float>(kT));
      trace.push_back(y);
      const double ref = std::copysign(three(k * kT, std::fabs(c.d), 1000.0, 10000.0), c.d);
      ASSERT_NEAR(y, ref, 2e-3 * std::max(1.0, std::fabs(ref) / 100.0)) << c.d << " at cycle " << k;
    }
    EXPECT_EQ(trace.back(), c.d);
  }
}

TEST(HxrBlocksMpgenProfile, ModeThreeJerkLimitedOverTheMasterDistance) {
  struct Case { float d, a; double tj, tacc, tc, peak; uint8_t errors; };
  const Case cases[] = {
      {50.0f, 1000.0f, 0.25, 0.0, 0.0, 400.0, 0},                       // triangle, peak 400
      {50.0f, 300.0f, 0.5 / 3, 0.5 / 3, 0.0, 300.0, 0},                 // at A
      {80.0f, 1000.0f, 0.0, 0.0, 0.0, 0.0, 0},                          // trapezoid at V: ta = 0.2
      {150.0f, 1000.0f, 0.0, 0.0, 0.0, 0.0, 1},                         // exceeds V: thirds
  };
  for (const auto& c : cases) {
    FbProf7 p{};
    uint8_t errors = 0;
    fb_prof7_plan(&p, c.d, 1.0f, 100.0f, c.a, &errors);  // Lm 1000 / Vm 1000: T_L = 1 s, vT = 100
    EXPECT_EQ(errors, c.errors) << c.d;
    if (c.peak > 0) {
      EXPECT_NEAR(p.tj, c.tj, 1e-5) << c.d;
      EXPECT_NEAR(p.tacc, c.tacc, 1e-5) << c.d;
      EXPECT_NEAR(p.acc, c.peak, 1e-3) << c.d;
    }
    std::vector<float> trace;
    for (int k = 1; k <= 1000; ++k) {
      const float y = fb_prof7_eval(&p, static_cast<float>(k) * 0.001f);
      trace.push_back(y);
      const double ref = seven(k * kT, p.tj, p.tacc, 1.0 - 2.0 * p.ta, p.acc);
      ASSERT_NEAR(y, ref, 2e-3) << c.d << " at cycle " << k;
    }
    EXPECT_EQ(trace.back(), c.d) << "ends at d after T_L";
    EXPECT_NEAR(seven(1.0, p.tj, p.tacc, 1.0 - 2.0 * p.ta, p.acc), c.d, 1e-3) << "the plan's sections add up to d";
  }
  FbProf7 third{};
  uint8_t errors = 0;
  fb_prof7_plan(&third, 150.0f, 1.0f, 100.0f, 1000.0f, &errors);
  EXPECT_NEAR(third.ta, 1.0 / 3, 1e-6);
  FbProf7 at_v{};
  fb_prof7_plan(&at_v, 80.0f, 1.0f, 100.0f, 1000.0f, &errors);
  EXPECT_NEAR(at_v.ta, 0.2, 1e-6) << "ta = T_L - d / V";
}

TEST(HxrBlocksMpgenProfile, ZoneFit) {
  EXPECT_NEAR(fb_mpgen_zone_fit(0.1f, 100.0f, 1000.0f), 2.5f, 1e-5) << "a triangle of 0.1 s";
  EXPECT_NEAR(fb_mpgen_zone_fit(1.0f, 100.0f, 1000.0f), 90.0f, 1e-4) << "V (tau - V / A)";
}

// The kept-exact traces: the digests of the checked traces above.
TEST(HxrBlocksMpgenProfile, GoldenTracesStayExact) {
  FbProf3 p{};
  fb_prof3_plan(&p, 100.0f, 1000.0f, 10000.0f);
  std::vector<float> one;
  for (int k = 1; k <= 205; ++k) one.push_back(fb_prof3_eval(&p, static_cast<float>(k) * 0.001f));
  FbProf7 q{};
  uint8_t errors = 0;
  fb_prof7_plan(&q, 50.0f, 1.0f, 100.0f, 1000.0f, &errors);
  std::vector<float> three_;
  for (int k = 1; k <= 1000; ++k) three_.push_back(fb_prof7_eval(&q, static_cast<float>(k) * 0.001f));
  EXPECT_EQ(digest(one), 0x9489403327982415ull) << std::hex << digest(one);
  EXPECT_EQ(digest(three_), 0x4b12e325bfd2fb3full) << std::hex << digest(three_);
}

class HxrBlocksMpgen : public HxrBlocksFixture {
 protected:
  void SetUp() override {
    HxrBlocksFixture::SetUp();
    create(5120);
  }
  double out() { return si(5136) + static_cast<double>(sf(5144)); }
};

TEST_F(HxrBlocksMpgen, ModeOneReachesTheTargetAfterTheProfile) {
  EXPECT_EQ(i4(5160), 0);
  set<float>(5184, 1000.0f);
  set<float>(5192, 10000.0f);
  set<uint16_t>(5120, 1);
  EXPECT_EQ(slot(5160), 1u) << "idle";
  set<int32_t>(5128, 100);  // the first cycle of the move runs here
  int k = 1;
  for (; k < 400 && slot(5160) == 2u; ++k) {
    ASSERT_NEAR(out(), three(k * kT, 100, 1000, 10000), 2e-3) << k;
    cycle();
  }
  EXPECT_EQ(k, 200) << "0.2 s";
  EXPECT_EQ(si(5136), 100);
  EXPECT_EQ(sf(5144), 0.0f);
  refused(cyc_write<uint16_t>(5120, 6), 1002, 6, "mode 6");
  refused(cyc_write<float>(5216, 5.0f), 1002, bits(5.0f), "a target speed in mode 1");
  set<int32_t>(5128, 90);
  refused(cyc_write<uint16_t>(5120, 2), 1021, 0, "the mode while moving");
  refused(bind(5168, kI4), 1021, 0, "the master while moving");
  refused(cyc_write<int32_t>(5240, 5), 1021, 0, "the master start while the mode is not 0");
}

TEST_F(HxrBlocksMpgen, ModeTwoFollowsTheMastersTravel) {
  ASSERT_FALSE(bind(5168, kI4).error());
  set<float>(5176, 2000.0f);
  set<float>(5184, 1000.0f);
  set<float>(5192, 10000.0f);
  set<uint16_t>(5120, 2);
  set<int32_t>(5128, 100);
  cycle(50);
  EXPECT_EQ(out(), 0.0) << "the master stands still";
  EXPECT_EQ(slot(5160), 2u);
  for (int k = 1; k <= 200; ++k) {  // half the master's maximum speed: 1 unit per cycle
    slot(kI4) += 1u;
    cycle();
    ASSERT_NEAR(out(), three(k / 2000.0, 100, 1000, 10000), 2e-3) << k;
  }
  for (int k = 1; k <= 200; ++k) {  // back to the start: the travel from the start shrinks
    slot(kI4) -= 1u;
    cycle();
    ASSERT_NEAR(out(), three((200 - k) / 2000.0, 100, 1000, 10000), 2e-3) << k;
  }
  int k = 0;
  for (; slot(5160) == 2u && k < 1000; ++k) {
    slot(kI4) -= 1u;  // backward past the start drives it as well
    cycle();
  }
  EXPECT_EQ(k, 400) << "twice the mode 1 time at half the master's maximum speed";
  EXPECT_EQ(si(5136), 100);
  EXPECT_EQ(slot(5160), 1u);
}

TEST_F(HxrBlocksMpgen, ModeThreeCountsAMoveThatExceedsV) {
  ASSERT_FALSE(bind(5168, kI4).error());
  set<float>(5176, 1000.0f);
  set<float>(5184, 100.0f);
  set<float>(5192, 1000.0f);
  set<int32_t>(5200, 1000);
  set<uint8_t>(5232, 7);
  set<uint16_t>(5120, 3);
  EXPECT_EQ(slot(5232), 0u) << "mode 3 clears the error counter";
  set<int32_t>(5128, 150);
  for (int k = 0; k < 1000; ++k) {
    slot(kI4) += 1u;
    cycle();
  }
  EXPECT_EQ(slot(5232), 1u);
  EXPECT_EQ(si(5136), 150);
  EXPECT_EQ(slot(5160), 1u);
}

TEST_F(HxrBlocksMpgen, ModeFourRampsToASpeedAndStops) {
  set<float>(5184, 1000.0f);
  set<float>(5192, 1000.0f);
  set<uint16_t>(5120, 4);
  EXPECT_EQ(slot(5160), 1u);
  refused(cyc_write<int32_t>(5128, 1), 1002, 1, "a target position in mode 4");
  set<float>(5216, 500.0f);  // the first cycle of the ramp runs here
  int k = 1;
  for (; slot(5160) == 2u && k < 2000; ++k) cycle();
  EXPECT_EQ(k, 500) << "500 units/s after 0.5 s";
  EXPECT_EQ(slot(5160), 3u);
  EXPECT_NEAR(out(), 0.5 * 500 * 0.5, 0.6);
  refused(cyc_write<uint16_t>(5120, 1), 1021, 0, "only 0 in mode 4");
  const double at_speed = out();
  set<float>(5216, 0.0f);
  for (k = 1; slot(5160) == 2u && k < 2000; ++k) cycle();
  EXPECT_EQ(k, 500);
  EXPECT_EQ(slot(5160), 1u) << "stopped";
  double by_hand = 0;  // 0.5 units per cycle, less 0.001 in each cycle of the ramp
  for (int n = 1; n <= 500; ++n) by_hand += 0.5 - 0.001 * n;
  EXPECT_NEAR(out() - at_speed, by_hand, 1e-2);
  const double stopped = out();
  cycle(10);
  EXPECT_EQ(out(), stopped);
  set<uint16_t>(5120, 0);
  EXPECT_EQ(slot(5160), 0u);
  EXPECT_EQ(out(), stopped) << "the output stays";
}

TEST_F(HxrBlocksMpgen, ModeFiveCompensatesInPartsOverZonePassages) {
  ASSERT_FALSE(bind(5168, kI4).error());
  set<float>(5176, 1000.0f);
  set<float>(5184, 100.0f);
  set<float>(5192, 1000.0f);
  set<int32_t>(5248, 1000);
  set<float>(5264, 200.0f);
  set<float>(5256, 100.0f);  // zone 100 .. 200: 0.1 s at Vm, room for 2.5 units
  set<uint16_t>(5120, 5);
  EXPECT_EQ(slot(5160), 1u);
  set<int32_t>(5128, 6);  // only stored
  cycle();
  EXPECT_EQ(slot(5160), 4u) << "compensation pending";
  EXPECT_EQ(out(), 0.0);
  std::vector<double> after_pass;
  for (int pass = 0; pass < 4; ++pass) {
    for (int k = 0; k < 1000; ++k) {
      slot(kI4) += 1u;
      cycle();
      const int32_t e = static_cast<int32_t>(slot(kI4)) % 1000;
      if (e < 100 || e > 201) {
        ASSERT_NE(slot(5160), 2u) << "moves only inside the zone, pass " << pass << " e " << e;
      }
    }
    after_pass.push_back(out());
    EXPECT_EQ(slot(5160), pass < 2 ? 4u : 1u) << "between the passes the rest is pending, pass " << pass;
  }
  EXPECT_NEAR(after_pass[0], 2.5, 1e-4);
  EXPECT_NEAR(after_pass[1], 5.0, 1e-4);
  EXPECT_EQ(after_pass[2], 6.0) << "the rest fits: the whole distance, exactly";
  EXPECT_EQ(after_pass[3], 6.0);
  EXPECT_EQ(slot(5160), 1u);
}

}  // namespace

namespace {

// Mode 4 with its speed from a VAR R4 that turns NaN or infinite: the output goes on at
// the last speed (no ramp restarted every cycle, no run-away), and a speed that is a
// number again ramps from there.
class HxrBlocksMpgenNonFinite : public HxrBlocksMpgen, public ::testing::WithParamInterface<float> {};

TEST_P(HxrBlocksMpgenNonFinite, ModeFourHoldsTheLastSpeedNonFinite) {
  ASSERT_FALSE(bind(5224, kR4).error());
  put_f(kR4, 500.0f);
  set<float>(5184, 1000.0f);
  set<float>(5192, 1000.0f);
  set<uint16_t>(5120, 4);
  int k = 0;
  for (; slot(5160) != 3u && k < 2000; ++k) cycle();
  ASSERT_EQ(slot(5160), 3u) << "at 500 units/s";
  put_f(kR4, GetParam());
  double last = out();
  for (k = 0; k < 1000; ++k) {
    cycle();
    ASSERT_NEAR(out() - last, 0.5, 1e-3) << "the last speed, cycle " << k;
    last = out();
  }
  EXPECT_EQ(slot(5160), 3u);
  put_f(kR4, 0.0f);
  for (k = 0; slot(5160) != 1u && k < 2000; ++k) cycle();
  EXPECT_EQ(k, 500) << "stops from the last speed at A: 0.5 s";
}

// Mode 2 with a VAR R4 master that turns NaN or infinite: the output holds (no step to
// the target), and the master that is a number again drives the profile from there.
TEST_P(HxrBlocksMpgenNonFinite, ModeTwoHoldsWhileTheMasterIsNoNumberNonFinite) {
  ASSERT_FALSE(bind(5168, kR4).error());
  put_f(kR4, 0.0f);
  set<float>(5176, 2000.0f);
  set<float>(5184, 1000.0f);
  set<float>(5192, 10000.0f);
  set<uint16_t>(5120, 2);
  set<int32_t>(5128, 100000);
  cycle(10);
  EXPECT_EQ(out(), 0.0);
  put_f(kR4, GetParam());
  for (int k = 0; k < 20; ++k) {
    cycle();
    ASSERT_EQ(out(), 0.0) << "held, cycle " << k;
  }
  EXPECT_EQ(slot(5160), 2u) << "still moving";
  put_f(kR4, 0.0f);
  for (int k = 1; k <= 200; ++k) {
    put_f(kR4, static_cast<float>(k));
    cycle();
    ASSERT_NEAR(out(), three(k / 2000.0, 100000, 1000, 10000), 2e-3) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, HxrBlocksMpgenNonFinite,
                         ::testing::Values(std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity(),
                                           -std::numeric_limits<float>::infinity()));

}  // namespace

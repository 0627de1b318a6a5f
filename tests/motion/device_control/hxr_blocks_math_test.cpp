// The arithmetic of the comparator, counter, FIFO, interpolation, PID and filter blocks
// alone, over plain records: tables of cases from the blocks' behaviour, cycle by cycle.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "hxr_fb_pidmath.h"
#include "hxr_fb_tmath.h"

namespace {

constexpr float kT = 0.001f;  // drive cycle, s

TEST(HxrBlocksMath, CmpWindowWithHysteresis) {
  struct Case { uint32_t mode; std::vector<float> x; std::vector<int> r; const char* why; };
  const Case cases[] = {
      {4, {12.0f, 12.5f, 11.5f, 11.01f, 11.0f, 12.0f, 12.01f}, {0, 1, 1, 1, 0, 0, 1}, "1 above 12, back to 0 at 11"},
      {1, {7.0f, 7.99f, 8.0f, 9.5f, 9.0f}, {1, 1, 1, 0, 0}, "below, held up to the lower edge plus 1"},
      {2, {8.0f, 12.0f, 12.5f, 13.5f, 7.5f}, {1, 1, 1, 0, 0}, "inside, both bounds included, held 1 beyond"},
      {5, {7.0f, 8.5f, 9.0f, 12.5f}, {1, 1, 0, 1}, "outside"},
      {6, {7.9f, 8.0f, 7.5f, 6.9f}, {0, 1, 1, 0}, "at or above the lower edge, hysteresis below"},
      {0, {-1e30f, 10.0f, 1e30f}, {0, 0, 0}, "mode 0 is 0"},
  };
  for (const auto& c : cases) {
    FbCmp s{};
    fb_cmp_levels(&s, 10.0f, 2.0f, 1.0f, c.mode);
    fb_cmp_mode_start(&s, c.mode);
    for (size_t k = 0; k < c.x.size(); ++k) EXPECT_EQ(fb_cmp_step(&s, c.x[k]), c.r[k]) << c.why << " x " << c.x[k];
  }
}

TEST(HxrBlocksMath, CmpDelayedStartWaitsUntilTheInputLeavesItsFirstZone) {
  FbCmp s{};
  fb_cmp_levels(&s, 10.0f, 2.0f, 0.0f, 12);
  fb_cmp_mode_start(&s, 12);
  const float x[] = {20.0f, 30.0f, 13.0f, 11.0f, 20.0f, 9.0f};
  const int r[] = {0, 0, 0, 0, 1, 0};  // above from the start: unchanged until it first goes inside
  for (size_t k = 0; k < 6; ++k) EXPECT_EQ(fb_cmp_step(&s, x[k]), r[k]) << k;
}

TEST(HxrBlocksMath, CountModes) {
  EXPECT_FALSE(fb_count_mode_valid(7)) << "comparison 7";
  EXPECT_FALSE(fb_count_mode_valid(0x10)) << "comparison 0";
  EXPECT_FALSE(fb_count_mode_valid(0x42)) << "bit 6";
  EXPECT_TRUE(fb_count_mode_valid(0x132));
  EXPECT_TRUE(fb_count_mode_valid(0));
  {  // 0x12: e1 = e2, counting when it becomes true; e1 a square wave, e2 = 1, wraps after 9
    FbCount s{0, 1, 0, 0};
    uint32_t n = 0;
    std::vector<uint32_t> seen;
    for (int k = 0; k < 24; ++k) {
      fb_count_step(&s, 0x12, 1, k & 1, 1, 0, 0, 9, 3, &n);
      if (s.event) seen.push_back(n);
      EXPECT_EQ(s.equal, n == 3u) << k;
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2}));
  }
  {  // 0x102: down in every cycle e1 = e2; from 0 to the maximum
    FbCount s{1, 1, 0, 0};
    uint32_t n = 0;
    fb_count_step(&s, 0x102, 1, 5, 5, 0, 0, 1000, 0, &n);
    EXPECT_EQ(n, 1000u);
    fb_count_step(&s, 0x102, 1, 5, 5, 0, 0, 1000, 0, &n);
    EXPECT_EQ(n, 999u);
    fb_count_step(&s, 0x102, 1, 5, 5, 1, 40, 1000, 39, &n);
    EXPECT_EQ(n, 39u) << "the set trigger loads, then it counts";
    EXPECT_EQ(s.equal, 1u);
  }
  {  // disabled: nothing; enabled again: the comparison is sampled anew, so no edge
    FbCount s{0, 1, 0, 0};
    uint32_t n = 0;
    fb_count_step(&s, 0x12, 0, 1, 1, 0, 0, 9, 0, &n);
    EXPECT_EQ(n, 0u);
    fb_count_step(&s, 0x12, 1, 1, 1, 0, 0, 9, 0, &n);
    EXPECT_EQ(n, 0u) << "no edge on enabling";
    fb_count_step(&s, 0x32, 1, 0, 1, 0, 0, 9, 0, &n);
    EXPECT_EQ(n, 1u) << "mode 0x32 counts both changes";
  }
}

struct Ring {
  FbFifoEntry buf[4];
  FbFifo q{};
  Ring(uint32_t len, uint32_t distance) {
    q.buf = buf, q.cap = 4, q.len = len, q.distance = distance;
    fb_fifo_reset(&q);
  }
  void in(int32_t v, bool drop_oldest) { fb_fifo_input(&q, drop_oldest, {v, 0.5f}); }
};

TEST(HxrBlocksMath, FifoFullRingDropsTheNewOrTheOldest) {
  Ring a(2, 1);  // mode 2
  a.in(10, false), a.in(20, false), a.in(30, false);
  EXPECT_EQ(a.q.count, 2u);
  EXPECT_EQ(a.q.out.i, 10);
  EXPECT_EQ(a.q.out2.i, 20);
  fb_fifo_output(&a.q);
  EXPECT_EQ(a.q.out.i, 20) << "the third was lost";
  Ring b(2, 1);  // mode 3
  b.in(10, true), b.in(20, true), b.in(30, true);
  EXPECT_EQ(b.q.count, 2u);
  EXPECT_EQ(b.q.out.i, 20) << "the two newest";
  EXPECT_EQ(b.q.out2.i, 30);
  EXPECT_FLOAT_EQ(b.q.out.f, 0.5f);
  Ring c(2, 0);  // one cycle: first append, then remove
  c.in(7, false);
  fb_fifo_output(&c.q);
  EXPECT_EQ(c.q.count, 0u);
  EXPECT_EQ(c.q.out.i, 7) << "the last entry stays shown";
  Ring d(4, 0);
  for (int v : {1, 2, 3}) d.in(v, false);
  fb_fifo_set_distance(&d.q, 2);
  EXPECT_EQ(d.q.out2.i, 3) << "a distance with that many entries shows the entry at once";
  Ring none(0, 0);  // no buffer: every sample is dropped
  none.q.buf = nullptr;
  fb_fifo_input(&none.q, 0, {5, 0});
  fb_fifo_input(&none.q, 1, {5, 0});
  fb_fifo_output(&none.q);
  EXPECT_EQ(none.q.count, 0u);
}

TEST(HxrBlocksMath, IplLinearFollowsAStepInNCycles) {
  FbIpl p{};
  fb_ipl_set_periods(&p, 4, 0);
  fb_ipl_start(&p, 1000, 0.0f);
  std::vector<double> got;
  for (int k = 0; k < 8; ++k) {
    const int32_t in = 1400;
    fb_ipl_step(&p, 1, k == 0, in, 0.0f);
    got.push_back(p.res_i + p.res_f);
  }
  EXPECT_EQ(got, (std::vector<double>{1100, 1200, 1300, 1400, 1400, 1400, 1400, 1400}));
  EXPECT_EQ(p.phase, 0u) << "stopped";
  // a new input two cycles into a period: the lag (previous input - result) is corrected by 0.2
  fb_ipl_step(&p, 1, 1, 1800, 0.0f);  // g = 100
  fb_ipl_step(&p, 1, 0, 1800, 0.0f);  // result 1600, lag 200
  fb_ipl_step(&p, 1, 1, 2200, 0.0f);
  EXPECT_FLOAT_EQ(p.v, (400.0f + 0.2f * 200.0f) / 4.0f);
  EXPECT_EQ(p.res_i, 1710);
}

TEST(HxrBlocksMath, IplModesTwoAndFourRampTheSpeed) {
  FbIpl p{};
  fb_ipl_set_periods(&p, 4, 4);
  fb_ipl_start(&p, 0, 0.0f);
  fb_ipl_step(&p, 2, 1, 400, 0.0f);
  EXPECT_FLOAT_EQ(p.a, 25.0f) << "mode 2: (g - v) / N";
  EXPECT_FLOAT_EQ(p.v, 25.0f);
  FbIpl q{};
  fb_ipl_set_periods(&q, 4, 0);
  fb_ipl_start(&q, 0, 0.0f);
  fb_ipl_step(&q, 4, 1, 400, 0.0f);
  EXPECT_FLOAT_EQ(q.a, 25.0f) << "mode 4 from rest: r / N / N";
  FbIpl late{};
  fb_ipl_set_periods(&late, 4, 10);
  fb_ipl_start(&late, 0, 0.0f);
  fb_ipl_step(&late, 1, 1, 400, 0.0f);
  for (int k = 0; k < 6; ++k) fb_ipl_step(&late, 1, 0, 400, 0.0f);
  EXPECT_EQ(late.phase, 2u) << "late after N + N/2 cycles";
  EXPECT_EQ(late.res_i, 700) << "extrapolated";
  fb_ipl_step(&late, 1, 1, 800, 0.0f);
  EXPECT_FLOAT_EQ(late.v, 100.0f / 4.0f) << "late: g = (input - result) / N";
}

TEST(HxrBlocksMath, PidIntegralCountsTheProportionalPart) {
  FbPid c{};
  c.kp = 2.0f, c.i_max = 10.0f;
  fb_pid_times(&c, 0.1f, 0.0f, 0.0f, kT);
  for (int k = 1; k <= 40; ++k) {
    fb_pid_step(&c, 4.0f, 0.0f);
    EXPECT_FLOAT_EQ(c.p, 8.0f);
    EXPECT_NEAR(c.i, std::min(0.08 * k, 2.0), 1e-5) << k;
  }
  EXPECT_FLOAT_EQ(c.out, 10.0f);
  FbPid keep{};
  keep.kp = 2.0f, keep.i_max = 10.0f, keep.i = 1.5f;
  fb_pid_times(&keep, 0.0f, 0.0f, 0.0f, kT);
  fb_pid_step(&keep, 4.0f, 0.0f);
  EXPECT_FLOAT_EQ(keep.i, 1.5f) << "ti = 0 keeps I";
  keep.i = 5.0f;
  fb_pid_step(&keep, 4.0f, 0.0f);
  EXPECT_FLOAT_EQ(keep.i, 2.0f) << "limited to i_max - |P|";
  FbPid d{};
  d.kp = 3.0f;
  fb_pid_times(&d, 0.0f, kT, 0.0f, kT);
  fb_pid_step(&d, 0.0f, 0.5f);
  EXPECT_FLOAT_EQ(d.d, 1.5f) << "t1 = 0, td = T: D = kp dx";
  FbPid lag{};
  lag.kp = 1.0f;
  fb_pid_times(&lag, 0.0f, 0.01f, 0.004f, kT);
  fb_pid_step(&lag, 0.0f, 1.0f);
  EXPECT_NEAR(lag.d, 2.5f, 1e-5) << "kp td / t1 dx";
  fb_pid_step(&lag, 0.0f, 0.0f);
  EXPECT_NEAR(lag.d, 2.5f * 0.75f, 1e-5) << "decays by 1 - T / t1";
}

// The notch coefficients by the formulas of the filter's description, in double, from
// c = cot(pi f T).
// The sums 1 + a1 + a2 = 4/D and 1 - a1 + a2 = 4c^2/D are formed from the formulas
// directly, since near 0 Hz a1 + a2 cancels to -1 even in double.
struct Notch { double a1, a2, b, sum_low, sum_high; };
Notch notch_by_formula(double f, double zeta, double t) {
  const double c = 1.0 / std::tan(M_PI * f * t), d = 1.0 + 2.0 * zeta * c + c * c;
  return {2.0 * (1.0 - c * c) / d, (1.0 - 2.0 * zeta * c + c * c) / d, 2.0 * zeta * c / d, 4.0 / d, 4.0 * c * c / d};
}

// The notch keeps 1 + a1 + a2 (below a quarter of the cycle frequency) or 1 - a1 + a2
// (above), and 1 - a2: each within 1 % of the formula's value.
void expect_notch(const FbFilter& n, const Notch& e, float f) {
  const double sum = n.high ? e.sum_high : e.sum_low;
  EXPECT_NEAR(n.sum, sum, 0.01 * sum) << f;
  EXPECT_NEAR(n.keep2, 2.0 * e.b, 0.02 * e.b) << f << ": 1 - a2 = 4 zeta c / D";
  EXPECT_NEAR(n.b, e.b, 0.01 * e.b) << f;
  EXPECT_EQ(n.high, f > 250.0f) << f;
}

TEST(HxrBlocksMath, FilterCoefficientsAndModes) {
  // K = tan(pi f T) and c = 1/K over the whole accepted A0 range, at 1 ms and at the same
  // fractions of the Nyquist frequency at 100 us: positive, within 1 %.
  const float at_1ms[] = {1.1920929e-7f, 0.01f, 0.02f, 0.05f, 1.0f, 100.0f, 490.0f, 499.99f, 499.999f};
  for (float t : {kT, 0.0001f}) {
    const double scale = 0.001 / t;
    for (float f1 : at_1ms) {
      const float f = f1 == 1.1920929e-7f ? f1 : static_cast<float>(f1 * scale);
      const double exact = std::tan(M_PI * static_cast<double>(f) * static_cast<double>(t));
      const float k = fb_filter_k(f, t), c = fb_filter_cot(f, t);
      EXPECT_GT(k, 0.0f) << f << " Hz at " << t;
      EXPECT_GT(c, 0.0f) << f << " Hz at " << t;
      EXPECT_NEAR(k / exact, 1.0, 0.01) << f << " Hz at " << t;
      EXPECT_NEAR(c * exact, 1.0, 0.01) << f << " Hz at " << t;
    }
  }
  for (float f : {0.1f, 10.0f, 100.0f, 400.0f}) {
    const double t = std::tan(M_PI * f * kT);
    EXPECT_NEAR(fb_filter_k(f, kT), t, 1e-3 * std::max(1.0, t)) << f;
  }
  FbFilter s{};
  fb_filter_first_order(&s, 50.0f, kT, 1.0f);
  const float k = std::tan(static_cast<float>(M_PI) * 50.0f * kT);
  EXPECT_NEAR(s.b, 1.0f / (1.0f + k), 1e-4);
  EXPECT_NEAR(s.a, (k - 1.0f) / (k + 1.0f), 1e-4);
  for (float f : {1.1920929e-7f, 0.01f}) {  // a slow first order: b > 0, |a| not above 1
    FbFilter slow{};
    fb_filter_first_order(&slow, f, kT, 1.0f);
    EXPECT_GT(slow.b, 0.0f) << f;
    EXPECT_LE(std::fabs(slow.a), 1.0f) << f << ": at the smallest A0 the pole rounds to 1, the output holds";
  }
  FbFilter slow{};
  fb_filter_first_order(&slow, 0.01f, kT, 1.0f);
  const double k001 = std::tan(M_PI * 0.01f * kT);
  EXPECT_NEAR(1.0 - slow.b, k001, 0.01 * k001) << "1 - b = K / (1 + K)";
  EXPECT_NEAR(1.0 + slow.a, 2.0 * k001, 0.01 * k001) << "1 + a = 2K / (1 + K)";
  // the notch (mode 4) at, below and far below mode 5's floor of 0.1 Hz, and near Nyquist
  for (float f : {0.1f, 0.05f, 0.01f, 1.1920929e-7f, 10.0f, 499.99f}) {
    FbFilter n{};
    fb_filter_notch(&n, f, 0.7f, kT);
    const Notch e = notch_by_formula(f, 0.7, kT);
    expect_notch(n, e, f);
    EXPECT_GT(n.b, 0.0f) << f;
  }
  const float none[5] = {};
  int32_t oi = 0;
  float of = 0, o4 = 0;
  fb_filter_clear(&s);
  for (int n = 0; n < 100; ++n) fb_filter_step(&s, 1, 1000000, 0.25f, 0.0f, none, 0.0f, kT, &oi, &of, &o4);
  EXPECT_EQ(oi, 1000000) << "mode 1 on a still input keeps the integer part";
  EXPECT_FLOAT_EQ(of, 0.25f);
  // mode 1 on a unit step: the low-pass rises toward the step, y (mode 2) decays
  FbFilter lp = s, hp = s;
  float y_lp = 0, y_hp = 0;
  fb_filter_step(&lp, 1, 1, 0.0f, 1.0f, none, 0.0f, kT, &oi, &of, &y_lp);
  fb_filter_step(&hp, 2, 1, 0.0f, 1.0f, none, 0.0f, kT, &oi, &of, &y_hp);
  EXPECT_NEAR(y_lp + y_hp, 1.0f, 1e-6) << "low-pass = input - high-pass";
  EXPECT_NEAR(y_hp, s.b, 1e-6);
  // mode 5 with C = 0: a notch at 0.1 Hz
  FbFilter v{};
  const float coef5[5] = {1.0f, 0.7f, 0.0f, 0, 0};
  const Notch ref = notch_by_formula(0.1, 0.7, kT);
  fb_filter_step(&v, 5, 0, 0.0f, 1.0f, coef5, 0.0f, kT, &oi, &of, &o4);
  expect_notch(v, ref, 0.1f);
  EXPECT_NEAR(o4, -ref.b, 0.01 * ref.b) << "the first output: the input less b times its change";
  // mode 6: (B2 z^2 + B1 z + B0) / (z^2 + A1 z + A0) against the recursion by hand
  const float c6[5] = {0.25f, -0.5f, 0.125f, 0.25f, 0.5f};  // A0 A1 B0 B1 B2
  FbFilter t{};
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (int n = 0; n < 20; ++n) {
    const double x = n % 7;
    const double y = 0.5 * x + 0.25 * x1 + 0.125 * x2 + 0.5 * y1 - 0.25 * y2;
    fb_filter_step(&t, 6, static_cast<int32_t>(x), 0.0f, 0.0f, c6, 0.0f, kT, &oi, &of, &o4);
    EXPECT_NEAR(o4, y, 1e-5) << n;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
  }
}

}  // namespace

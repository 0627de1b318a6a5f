// The profile generator and its jerk filter on their record alone: a position move per
// cycle against the discrete trapezoid in long double, the filtered output against the
// moving average of the last n profile positions, the end rules, SW end braking, and the
// cycle counts taken from times.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "hxr_profile.h"

namespace {

constexpr float kT = 0.001f;

long double pos(const HxrPair& p) { return static_cast<long double>(p.i) + static_cast<long double>(p.f); }

struct Profile {
  SpfState s{};
  int32_t sw_pos = 2000000000, sw_neg = -2000000000;
  std::vector<HxrPair> ring;
  explicit Profile(int16_t n = 1) {
    s.t_cycle = kT;
    s.sw_end_pos = &sw_pos;
    s.sw_end_neg = &sw_neg;
    s.n = n;
    ring.resize(static_cast<size_t>(n));
    s.ruck.ring = ring.data();
  }
  // limits in units/s and units/s² as the starter loads them
  void limits(float v, float a, float b) {
    s.v_lim_pos = v * kT;
    s.v_lim_neg = -v * kT;
    s.a_pos = s.a_neg = a * kT * kT;
    s.b_pos = s.b_neg = s.b_sw_pos = s.b_sw_neg = b * kT * kT;
  }
  // a position move from rest at the output position, as the starter sets it up
  void move_to(int32_t target, uint8_t sw_mode = 1) {
    s.kind = SPF_KIND_POS;
    s.command = 115;
    s.target = {target, 0.0f};
    s.target_i = &s.target.i;
    s.target_f = &s.target.f;
    s.sw_mode = sw_mode;
    start_filter();
  }
  void speed(float v_per_s, uint8_t sw_mode = 0, float override_f = 1.0f) {
    s.kind = 169;
    s.command = 169;
    s.target_v = v_per_s * kT;
    s.set_v = s.target_v * override_f;
    s.sw_mode = sw_mode;
    start_filter();
  }
  void start_filter() {
    s.prof_v = s.out_v;
    if (s.n > 1) {
      init_ruck_filter(&s.prof_pos, &s.ruck, s.out_pos.i, s.out_pos.f, s.out_v, s.n);
      s.filter_on = 1;
    } else {
      s.prof_pos = s.out_pos;
      s.filter_on = 0;
    }
    s.standstill = s.n > 1 ? s.n : 0;
    s.sw_brake_pos = s.sw_brake_neg = 0;
  }
};

// The discrete trapezoid of a move from 0 with acceleration a and deceleration a per
// cycle to the top speed V = N·a, cruising C cycles: the position after cycle k.
long double trapezoid(long double a, int N, int C, int k) {
  const long double V = N * a;
  if (k <= N) return a * k * (k + 1) / 2;
  const long double xa = a * N * (N + 1) / 2;
  if (k <= N + C) return xa + V * (k - N);
  const int j = k - N - C;  // braking cycles done, speeds V - a, V - 2a, ...
  const long double xc = xa + V * C;
  return xc + V * j - a * j * (j + 1) / 2;
}

TEST(HxrProfile, PositionMoveFollowsTheDiscreteTrapezoid) {
  // 100000 units at 10000 units/s with 100000 units/s² at 1 ms: 10 units per cycle
  // reached in 100 cycles of 0.1, 505 units each way, 9900 cycles of cruise
  Profile p;
  p.limits(10000.0f, 100000.0f, 100000.0f);
  p.move_to(100000);
  const long double a = 0.1L;
  const int N = 100, C = 9900, total = N + C + N;
  int k = 0, ended = 0;
  float v_prev = 0.0f;
  while (!ended && k < 20000) {
    ended = spf_cycle(&p.s);
    ++k;
    const long double want = trapezoid(a, N, C, k < total ? k : total);
    ASSERT_NEAR(static_cast<double>(pos(p.s.prof_pos)), static_cast<double>(want), 0.02) << "cycle " << k;
    EXPECT_LE(p.s.prof_v, 10000.0f * kT) << "never above the speed limit, cycle " << k;
    const float dv = p.s.prof_v - v_prev;
    EXPECT_LE(dv, 100000.0f * kT * kT * 1.0001f) << "acceleration, cycle " << k;
    EXPECT_GE(dv, -100000.0f * kT * kT * 1.01f * 1.0001f) << "deceleration (x 1.01), cycle " << k;
    v_prev = p.s.prof_v;
  }
  EXPECT_EQ(ended, 1);
  EXPECT_NEAR(k, total, 1) << "the move takes its trapezoid's cycles";
  EXPECT_EQ(p.s.out_pos.i, 100000);
  EXPECT_EQ(p.s.out_pos.f, 0.0f);
  EXPECT_EQ(p.s.out_v, 0.0f);
}

TEST(HxrProfile, FilteredOutputIsTheMovingAverageAndEndsAfterTheFilterSettled) {
  const int16_t n = spf_filter_taps(0.010f, 1000);
  ASSERT_EQ(n, 11);
  Profile p(n);
  p.limits(10000.0f, 100000.0f, 100000.0f);
  p.s.out_pos = {-20, 0.25f};
  p.move_to(100000);
  std::vector<long double> prof(static_cast<size_t>(n - 1), pos(p.s.out_pos));  // the rest before the start
  int k = 0, ended = 0, last_change = 0;
  long double last_prof = pos(p.s.prof_pos);
  while (!ended && k < 20000) {
    ended = spf_cycle(&p.s);
    ++k;
    if (ended) break;
    prof.push_back(pos(p.s.prof_pos));
    if (prof.back() != last_prof) last_change = k;
    last_prof = prof.back();
    long double sum = 0;
    for (size_t i = prof.size() - static_cast<size_t>(n); i < prof.size(); ++i) sum += prof[i];
    ASSERT_NEAR(static_cast<double>(pos(p.s.out_pos)), static_cast<double>(sum / n), 1e-6) << "cycle " << k;
  }
  ASSERT_EQ(ended, 1);
  EXPECT_EQ(k - last_change, 11) << "ends n cycles after the profile came to rest";
  EXPECT_EQ(p.s.out_pos.i, 100000);
  EXPECT_EQ(p.s.out_pos.f, 0.0f);
}

TEST(HxrProfile, FilterStartedOnAMovingProfileContinuesWithoutAJump) {
  Profile p(21);
  p.limits(10000.0f, 100000.0f, 100000.0f);
  p.s.out_pos = {500, 0.0f};
  p.s.out_v = 5.0f;
  p.speed(5000.0f, 1);
  for (int k = 1; k <= 40; ++k) {
    spf_cycle(&p.s);
    EXPECT_NEAR(static_cast<double>(pos(p.s.out_pos)), 500.0 + 5.0 * k, 1e-4) << "cycle " << k;
  }
}

TEST(HxrProfile, EndRules) {
  struct Case {
    const char* what;
    float v0;          // units per cycle at the start
    int32_t target;    // position move, or 0 for a speed move
    float override_f;  // speed move's override
    int max_cycles;
    bool ends;
  } cases[] = {
      {"shorter than the braking distance: overshoots, returns, snaps", 10.0f, 100, 1.0f, 5000, true},
      {"speed move with override 0: rests, does not end", 5.0f, 0, 0.0f, 5000, false},
  };
  for (const Case& c : cases) {
    Profile p;
    p.limits(10000.0f, 100000.0f, 100000.0f);
    p.s.out_v = c.v0;
    if (c.target) p.move_to(c.target);
    else p.speed(5000.0f, 1, c.override_f);
    int k = 0, ended = 0;
    long double peak = 0;
    while (!ended && k < c.max_cycles) {
      ended = spf_cycle(&p.s);
      ++k;
      if (pos(p.s.prof_pos) > peak) peak = pos(p.s.prof_pos);
    }
    EXPECT_EQ(ended != 0, c.ends) << c.what;
    if (c.target) {
      EXPECT_GT(peak, c.target) << c.what << ": overshoot";
      EXPECT_EQ(p.s.out_pos.i, c.target) << c.what;
      EXPECT_EQ(p.s.out_pos.f, 0.0f) << c.what;
    } else {
      EXPECT_EQ(p.s.prof_v, 0.0f) << c.what << ": at rest";
    }
  }
}

TEST(HxrProfile, SpeedMoveBrakesAtTheSwEndUnlessModeBitZero) {
  for (uint8_t mode : {0, 1}) {
    Profile p;
    p.limits(10000.0f, 100000.0f, 50000.0f);
    p.s.b_sw_pos = 100000.0f * kT * kT;  // the larger of both is used
    p.sw_pos = 20000;
    p.speed(10000.0f, mode);
    int k = 0, ended = 0;
    float worst_dv = 0.0f, v_prev = 0.0f;
    while (!ended && k < 4000) {
      ended = spf_cycle(&p.s);
      ++k;
      worst_dv = std::fmin(worst_dv, p.s.prof_v - v_prev);
      v_prev = p.s.prof_v;
    }
    if (mode == 0) {
      ASSERT_EQ(ended, 1);
      EXPECT_EQ(p.s.sw_error, 5003);
      EXPECT_NEAR(static_cast<double>(pos(p.s.prof_pos)), 20000.0, 1e-3) << "stops at the SW end";
      EXPECT_LT(worst_dv, -50000.0f * kT * kT * 1.5f) << "braked with the SW-end deceleration";
    } else {
      EXPECT_EQ(ended, 0);
      EXPECT_GT(pos(p.s.prof_pos), 30000.0L) << "passes the SW end";
    }
  }
}

TEST(HxrProfile, ClosedFormFunctions) {
  // braking from v by b covers invspf_delta_x; spf_vta is the inverse; invspf_b_ta stops exactly
  struct Case {
    float v, b;
  } cases[] = {{10.0f, 0.1f}, {3.0f, 1.0f}, {7.25f, 0.5f}, {-4.0f, 0.25f}};
  for (const Case& c : cases) {
    long double sum = 0, v = std::fabs(c.v);
    while (v > 0) {
      v = v - c.b > 0 ? v - c.b : 0;
      sum += v;
    }
    const float d = invspf_delta_x(c.v, c.b);
    EXPECT_NEAR(d, static_cast<double>(c.v < 0 ? -sum : sum), 1e-3) << c.v;
    EXPECT_NEAR(spf_vta(std::fabs(d) + std::fabs(c.v), c.b), std::fabs(c.v), 1e-3) << c.v;
    const float b = invspf_b_ta(std::fabs(d) + std::fabs(c.v), c.v);
    EXPECT_NEAR(b, c.b, 1e-3) << c.v;
  }
}

TEST(HxrProfile, CycleCountsFromExactMultiplesAreExact) {
  struct Case {
    float t;
    uint32_t cycle_us;
    uint32_t cycles;
  } cases[] = {{0.010f, 1000, 10}, {0.005f, 1000, 5}, {0.5f, 1000, 500}, {0.0105f, 1000, 10},
               {0.0f, 1000, 0},    {1.0f, 1000, 1000}, {0.03f, 10000, 3}, {0.0299f, 10000, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(spf_cycles_of(c.t, c.cycle_us), c.cycles) << c.t;
    EXPECT_EQ(spf_filter_taps(c.t, c.cycle_us), static_cast<int16_t>(c.cycles + 1)) << c.t;
  }
}

}  // namespace

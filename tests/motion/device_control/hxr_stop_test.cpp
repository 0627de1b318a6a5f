// The movement stop of an axis: its ramp maths alone (deceleration, jolt limitation,
// standstill detection), and the stop on an axis bound to a plant whose load the test
// moves itself (the power stage's output has no effect on it), so that the actual speed
// is what the test makes it: stop commands, quickstop, error responses, the minimum time
// after a stop and the switch-off after standstill.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include "hxr_plant_rig.hpp"
#include "hxr_profile.h"
#include "hxr_sgen.h"
#include "hxr_stop.h"
#include "hxr_stop_ramp.h"

namespace {

constexpr float kEps = 1.1920929e-07f;

// ---- the ramp alone ----
TEST(HxrStopRamp, WithoutJoltLimitationTheSpeedFallsByTheDecelerationEachCycle) {
  HxrStop s{};
  const float d = 0.5f;  // 500000 units/s² at 1 ms
  float v = 2.0f, a = hxr_stop_ramp_setup(&s, 20, d, 0.0f, 0.005f, 0.001f, 1);
  EXPECT_EQ(a, -d) << "the acceleration is set at once";
  int k = 0;
  while (!s.ramp_finished && k < 100) {
    hxr_stop_ramp_step(&s, &v, &a);
    ++k;
    if (!s.ramp_finished) {
      EXPECT_NEAR(v, 2.0f - 0.5f * static_cast<float>(k), 1e-6f) << k;
    }
  }
  EXPECT_EQ(k, 4) << "2 units per cycle in steps of 0.5";
  EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(a, 0.0f);
}

TEST(HxrStopRamp, JoltLimitedRampKeepsItsStepsAndDecelerationAndEndsAtZero) {
  struct Case { int32_t code; float v, d, h; } cases[] = {{21, 5.0f, 0.05f, 0.005f}, {11, -3.0f, 0.02f, 0.010f}, {0, 1.0f, 0.1f, 0.002f}};
  for (const auto& c : cases) {
    HxrStop s{};
    float v = c.v, a = hxr_stop_ramp_setup(&s, c.code, c.d, 0.0f, c.h, 0.001f, c.v >= 0.0f);
    EXPECT_FLOAT_EQ(s.j, c.d * 0.001f / (c.h + 0.001f)) << c.code;
    int k = 0;
    for (; !s.ramp_finished && k < 100000; ++k) {
      const float a0 = a, v0 = v;
      hxr_stop_ramp_step(&s, &v, &a);
      if (s.ramp_finished) break;
      EXPECT_LE(std::fabs(a - a0), 1.01f * s.j * 1.0001f) << c.code << " cycle " << k;
      EXPECT_LE(std::fabs(a), c.d * 1.0001f) << c.code << " cycle " << k;
      EXPECT_LE(std::fabs(v), std::fabs(v0) + 1e-6f) << "never speeds up, code " << c.code << " cycle " << k;
    }
    EXPECT_TRUE(s.ramp_finished) << c.code;
    EXPECT_EQ(v, 0.0f);
  }
}

// The settled rule alone would take an axis whose speed has not fallen at all (its
// filtered acceleration 0) for standing: only inside the standstill window it counts.
TEST(HxrStopRamp, StandstillNeedsTheActualSpeedInsideTheWindow) {
  HxrStop s{};
  s.ramp_finished = 1;
  s.v_start = s.v_prev = 2000.0f;
  s.settle = 10;
  for (int k = 0; k < 50; ++k) {
    hxr_stop_watch(&s, 2000.0f);
    hxr_stop_standstill(&s, 2000.0f);
  }
  EXPECT_EQ(s.settle, 0);
  EXPECT_FALSE(s.standstill) << "still 2000 units/s";
  hxr_stop_watch(&s, 0.05f);
  hxr_stop_standstill(&s, 0.05f);
  EXPECT_FALSE(s.standstill) << "falling: the filtered acceleration acts against the motion";
  for (int k = 0; k < 1000 && !s.standstill; ++k) {
    hxr_stop_watch(&s, 0.05f);
    hxr_stop_standstill(&s, 0.05f);
  }
  EXPECT_TRUE(s.standstill) << "settled inside the window";
  HxrStop n{};
  n.ramp_finished = 1;
  n.v_start = n.v_prev = -500.0f;
  hxr_stop_watch(&n, 0.0f);
  hxr_stop_standstill(&n, 0.0f);
  EXPECT_TRUE(n.standstill) << "come to zero from the direction of motion";
}

// ---- the stop on an axis ----
class HxrStopAxis : public HxrPlantRig {
 protected:
  static constexpr float kT = 0.001f;
  void begin(bool on = true) {
    HxrPlant::Config c;
    c.increments = 10000;  // one unit per increment: the actual speed is exact
    c.vmax = 0;            // the load moves only as the test moves it
    ASSERT_EQ(start_plant(c), 0u);
    ASSERT_FALSE(put<uint32_t>(109, 10000).error());
    ASSERT_FALSE(put<float>(98, 1.0e6f).error());
    run(2);
    if (on) switch_on();
  }
  // The axis moving at v units/s: the profile's output and the load.
  void moving(float v, int cycles = 20) {
    load_v = v;
    for (int k = 0; k < cycles; ++k) step();
    ax()->spf.out_v = v * kT;
    ax()->spf.out_a = 0.0f;
  }
  void step(int n = 1) {
    for (int k = 0; k < n; ++k) {
      plant.load += load_v * kT;
      run(1);
    }
  }
  // Cycles until the controller leaves state 2, at most max.
  int run_stop(int max = 5000) {
    int k = 0;
    while (ax()->ctrl_state == 2 && k < max) step(), ++k;
    return k;
  }
  HxrAnswer cmd_r4(uint16_t id, float x) { return put<float>(id, x); }
  HxrAnswer quickstop() {
    HxrAnswer a = cyc(524, true, nullptr, 0);
    plant.step(systime + cfg.cycle_us);
    return a;
  }
  float load_v = 0;
};

TEST_F(HxrStopAxis, RefusedValues) {
  begin(false);  // 174, 175, 1193 and 197 are written with the controller off
  struct Case { uint16_t id; uint32_t value; uint16_t error; } cases[] = {
      {173, 4, 1002}, {174, 22, 1002}, {174, 12, 1002}, {175, 2, 1002}, {1193, 21, 1002}, {197, 21, 1002},
      {1501, 6, 1002}, {176, 4, 1002}, {173, 3, 0}, {174, 11, 0}, {175, 0, 0}, {1193, 22, 0}, {197, 50, 0}};
  for (const auto& c : cases) {
    const HxrAnswer a = c.id == 1501 ? put<uint16_t>(c.id, static_cast<uint16_t>(c.value)) : put<uint8_t>(c.id, static_cast<uint8_t>(c.value));
    EXPECT_EQ(a.error() ? a.number() : 0u, c.error) << c.id << " = " << c.value;
  }
  EXPECT_EQ(ax()->stop.conf[3].code, 11u);
  EXPECT_EQ(ax()->stop.conf[3].stay_on, 0u);
  ASSERT_FALSE(put<uint8_t>(173, 0).error());
  EXPECT_EQ(get(174).u32() & 0xFF, 20u) << "174 shows the selected record";
  EXPECT_EQ(cmd_r4(800, 30.5f).number(), 40u) << "800 above 30 s";
  EXPECT_EQ(ax()->ctrl_state, 0u);
}

TEST_F(HxrStopAxis, ErrorReactionWithABrakeAnswers1025) {
  HxrPlant::Config c;
  ASSERT_EQ(start_plant(c), 0u);
  ASSERT_FALSE(put<uint16_t>(90, 77).error());
  EXPECT_EQ(put<uint8_t>(197, 50).number(), 1025u);
  EXPECT_EQ(put<uint16_t>(1501, 5).number(), 1025u);
  EXPECT_EQ(count(4015), 0u);
}

TEST_F(HxrStopAxis, ErrorReactionZeroOnlyWarns) {
  begin();
  moving(2000.0f);
  ASSERT_FALSE(put<uint16_t>(1501, 0).error());
  EXPECT_EQ(count(36005), 1u);
  EXPECT_EQ(count(4015), 0u);
  EXPECT_EQ(ax()->ctrl_state, 5u) << "the axis keeps moving";
}

// The stop-end countdown from 800 = 0.5 s at 1 ms is 500 cycles (in f32 the product
// comes out just below 500 and a truncated count would give 499).
TEST_F(HxrStopAxis, StayingOnTheStopEndsHalfASecondAfterTheRampWithCode20) {
  begin();
  ASSERT_FALSE(cmd_r4(800, 0.5f).error());
  moving(2000.0f);
  ASSERT_FALSE(put<uint16_t>(1501, 2).error());  // code 20, stays on
  EXPECT_EQ(ax()->ctrl_state, 2u);
  EXPECT_EQ(ax()->pv.p468, 0x800u);
  EXPECT_EQ(ax()->stop.end_count, 500);
  load_v = 0;
  int ramp = 1;  // the request's cycle ran the first step
  while (!ax()->stop.ramp_finished && ramp < 100) step(), ++ramp;
  EXPECT_EQ(ramp, 4) << "2000 units/s at 500000 units/s²";
  int after = 0;  // the countdown starts in the cycle after the one the ramp finished in
  while (ax()->ctrl_state == 2 && after < 1000) step(), ++after;
  EXPECT_EQ(after, 500) << "the stop ends 500 cycles after the ramp's speed reached 0";
  EXPECT_EQ(ax()->ctrl_state, 5u);
  EXPECT_EQ(ax()->pv.p468, 0u);
  EXPECT_EQ(ax()->status_cyc & 0x800u, 0u);
  EXPECT_EQ(count(4015), 1u);
}

// The mend: with switch-off the stop ends only at standstill, never with the actual
// speed unchanged.
TEST_F(HxrStopAxis, SwitchOffWaitsForStandstillOfTheLoad) {
  begin();
  ASSERT_FALSE(cmd_r4(800, 0.5f).error());
  moving(2000.0f);
  ASSERT_FALSE(put<uint16_t>(1501, 3).error());  // code 20, switch off
  ASSERT_EQ(ax()->ctrl_state, 2u);
  step(1000);  // the load keeps going
  EXPECT_EQ(ax()->ctrl_state, 2u) << "still moving at 2000 units/s";
  EXPECT_NEAR(ax()->pv.p92, 2000.0f, 1.0f);
  load_v = 0;
  const int k = run_stop();
  EXPECT_LE(k, 3) << "ends once the load stands";
  EXPECT_NE(ax()->ctrl_state, 2u);
  step(2);
  EXPECT_EQ(ax()->ctrl_state, 0u) << "switched off";
}

TEST_F(HxrStopAxis, Code20StopDuringOneChangesOnlyTheSwitchOff) {
  begin();
  moving(2000.0f);
  ASSERT_FALSE(put<uint16_t>(1501, 2).error());
  step();
  const float v = ax()->spf.out_v, a = ax()->spf.out_a;
  ASSERT_FALSE(quickstop().error());  // quickstop: code 20 with switch-off, in its cycle the ramp goes on
  EXPECT_EQ(ax()->spf.out_v, v + a) << "the running ramp is not restarted";
  EXPECT_EQ(ax()->spf.out_a, a);
  EXPECT_EQ(ax()->stop.code, 20);
  EXPECT_EQ(ax()->stop.off, 1u);
  load_v = 0;
  run_stop();
  step(2);
  EXPECT_EQ(ax()->ctrl_state, 0u);
}

TEST_F(HxrStopAxis, StopWithZeroDecelerationUsesTheLimitAndReadsItBack) {
  begin();
  ASSERT_FALSE(cmd_r4(122, 100000.0f).error());
  moving(2000.0f);
  ASSERT_FALSE(cmd_r4(1065, 0.0f).error());
  EXPECT_EQ(ax()->pv.p1065, 100000.0f);
  EXPECT_EQ(ax()->stop.code, 0);
  EXPECT_FLOAT_EQ(ax()->stop.decel, 100000.0f * kT * kT);
  EXPECT_EQ(ax()->sgen.status_bits & SGEN_ST_STOP_EV, 0u) << "a stop command sets no stop-event bit";
  load_v = 0;
  EXPECT_LT(run_stop(), 100);
  EXPECT_EQ(ax()->ctrl_state, 5u) << "code 0 stays on";
}

TEST_F(HxrStopAxis, StopCommandUsesItsRecord) {
  begin(false);
  ASSERT_FALSE(put<uint8_t>(173, 2).error());
  ASSERT_FALSE(put<uint8_t>(174, 10).error());
  ASSERT_FALSE(put<uint8_t>(175, 0).error());
  ASSERT_FALSE(cmd_r4(164, 200000.0f).error());
  switch_on();
  moving(2000.0f);
  ASSERT_FALSE(put<uint8_t>(176, 2).error());
  EXPECT_EQ(ax()->pv.p171, 2u);
  EXPECT_EQ(ax()->stop.code, 10);
  EXPECT_EQ(ax()->stop.off, 1u);
  EXPECT_FLOAT_EQ(ax()->stop.decel, 200000.0f * kT * kT);
  load_v = 0;
  run_stop();
  step(2);
  EXPECT_EQ(ax()->ctrl_state, 0u);
}

TEST_F(HxrStopAxis, QuickstopDuringAnEmergencyRampChangesNothing) {
  begin();
  moving(2000.0f);
  ASSERT_FALSE(put<uint16_t>(1501, 4).error());
  ASSERT_EQ(ax()->ctrl_state, 2u);
  ASSERT_EQ(ax()->ctrl.emergency_ramp, 1u);
  const int32_t code = ax()->stop.code;
  ASSERT_FALSE(quickstop().error());
  EXPECT_EQ(ax()->ctrl.emergency_ramp, 1u);
  EXPECT_EQ(ax()->stop.code, code);
  EXPECT_EQ(ax()->ctrl_state, 2u);
}

// The golden trace of a stop with code 20 from 2000 units/s that stays on with 800 =
// 0.5 s: per cycle the output position, speed and acceleration, the controller state
// and 468. Checked against the closed form (the speed falls by the deceleration each
// cycle, the position advances by the speed), then kept as an exact reference (no libm
// call on this path). Regenerate deliberately: HXR_GOLDEN_REGEN=1 hxr_stop_test.
TEST_F(HxrStopAxis, GoldenTraceOfACode20StopWithMinimumTime) {
  begin();
  ASSERT_FALSE(cmd_r4(800, 0.5f).error());
  moving(2000.0f);
  load_v = 0;
  const HxrPair p0 = ax()->spf.out_pos;
  ASSERT_FALSE(put<uint16_t>(1501, 2).error());
  std::string trace = "# cycle out.i out.f out_v out_a state 468\n";
  const auto line = [&](int k) {
    char b[160];
    std::snprintf(b, sizeof b, "%d %d %a %a %a %u %u\n", k, ax()->spf.out_pos.i, static_cast<double>(ax()->spf.out_pos.f),
                  static_cast<double>(ax()->spf.out_v), static_cast<double>(ax()->spf.out_a), ax()->ctrl_state, ax()->pv.p468);
    trace += b;
  };
  long double x = p0.i + static_cast<long double>(p0.f);
  int k = 1;
  line(k);
  for (; ax()->ctrl_state == 2 && k < 1000; ++k) {
    const long double v = std::max(0.0L, 2.0L - 0.5L * k);
    x += v;
    EXPECT_NEAR(static_cast<double>(ax()->spf.out_v), static_cast<double>(v), 1e-6) << k;
    EXPECT_NEAR(ax()->spf.out_pos.i + static_cast<double>(ax()->spf.out_pos.f), static_cast<double>(x), 1e-3) << k;
    step();
    line(k + 1);
  }
  EXPECT_EQ(k, 504) << "4 cycles of ramp, then 500 after the cycle it finished in";
  const std::string path = std::string(HXR_GOLDEN_DIR) + "/stop_code20.txt";
  if (std::getenv("HXR_GOLDEN_REGEN")) {
    std::ofstream(path) << trace;
    return;
  }
  std::ifstream f(path);
  ASSERT_TRUE(f.good()) << path << " (regenerate with HXR_GOLDEN_REGEN=1)";
  std::stringstream want;
  want << f.rdbuf();
  EXPECT_EQ(want.str(), trace);
}

}  // namespace

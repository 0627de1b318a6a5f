// The encoder evaluation: exact positions over whole revolutions with a remainder of the
// load scaling, the crossing detection, the count direction, the filter's time constant,
// the position data block and the validity after simulation.
#include "hxr_enc_calc.h"
#include "hxr_encoder.h"
#include "hxr_plant_rig.hpp"
#include "hxr_ctrl.h"
#include "hxr_net_enc.h"
#include "hxr_sgen.h"
#include <limits>
#include <memory>

namespace {

HxrEncoder scaled(int32_t u, int32_t r, int32_t i, int32_t c) {
  HxrEncoder e{};
  e.units = u;
  e.rev = r;
  e.inc = i;
  e.half_rev = i / 2;
  e.dir_sign = c;
  hxr_enc_scale(&e);
  hxr_enc_revo_sum(&e);
  return e;
}
// Moves the raw position forward by `inc` increments in steps of `step`.
void turn(HxrEncoder& e, int64_t inc, int32_t step) {
  for (int64_t done = 0; done < inc; done += step) {
    e.raw = static_cast<int32_t>((e.raw + step) % e.inc);
    hxr_enc_position(&e);
  }
}

TEST(HxrEncoderScaling, RevolutionsAddExactUnits) {
  HxrEncoder e = scaled(10000, 3, 4096, 1);
  hxr_enc_position(&e);
  turn(e, 4096, 256);
  EXPECT_EQ(e.act.i, 3333);
  EXPECT_NEAR(e.act.f, 1.0f / 3.0f, 1e-4f);
  turn(e, 2 * 4096, 256);
  EXPECT_EQ(e.act.i, 10000) << "three revolutions: exactly the load revolution";
  EXPECT_NEAR(e.act.f, 0.0f, 1e-4f);
  turn(e, 300 * 4096, 512);
  EXPECT_EQ(e.act.i, 1010000) << "303 revolutions";
}

TEST(HxrEncoderScaling, AJumpOfHalfARevolutionIsNoCrossing) {
  HxrEncoder e = scaled(10000, 1, 4096, 1);
  e.raw = 3000;
  hxr_enc_revo_sum(&e);
  hxr_enc_position(&e);
  e.raw = 3000 - 2048;  // back by exactly half
  hxr_enc_position(&e);
  EXPECT_EQ(e.rev_sum, 0);
  e.raw = 952 + 2049 - 4096 + 4096;  // forward by more than half: taken as backward
  hxr_enc_position(&e);
  EXPECT_EQ(e.rev_sum, -10000);
}

TEST(HxrEncoderScaling, CountDirection255NegatesPositionAndRevolutions) {
  HxrEncoder up = scaled(10000, 1, 4096, 1), down = scaled(10000, 1, 4096, -1);
  hxr_enc_position(&up);
  hxr_enc_position(&down);
  turn(up, 4096 + 1024, 512);
  turn(down, 4096 + 1024, 512);
  EXPECT_EQ(up.act.i, 12500);
  EXPECT_EQ(down.act.i, -12500);
  EXPECT_EQ(down.rev_sum, up.rev_sum);
}

TEST(HxrEncoderScaling, LoopDivisionDividesSixtyFourBits) {
  uint32_t q = 0, r = 0;
  loop_division(0x00000005u, 0x00000001u, 3u, &q, &r);  // 4294967301 / 3
  EXPECT_EQ(q, 1431655767u);
  EXPECT_EQ(r, 0u);
  loop_division(65536u, 0u, 10000u, &q, &r);
  EXPECT_EQ(q, 6u);
  EXPECT_EQ(r, 5536u);
}

TEST(HxrEncoderFilter, ATimeConstantBelowSevenCyclesLeavesTheExtrapolation) {
  HxrPosFilter f{};
  f.t10 = 0.005f;
  f.te = 0.01f;
  init_fremdachs_pll_32(&f, HxrPair{0, 0.0f}, 0.001f);
  EXPECT_EQ(f.t10, 0.0f);
  EXPECT_EQ(f.active, 1u) << "extrapolation only";
  f = HxrPosFilter{};
  f.t10 = 0.005f;
  init_fremdachs_pll_32(&f, HxrPair{0, 0.0f}, 0.001f);
  EXPECT_EQ(f.active, 0u);
  // the extrapolation settles at te / T times the change per cycle
  f = HxrPosFilter{};
  f.te = 0.01f;
  init_fremdachs_pll_32(&f, HxrPair{0, 0.0f}, 0.001f);
  HxrPair out{};
  for (int i = 1; i <= 400; ++i) fremdachs_pll_32(&out, HxrPair{i, 0.0f}, &f);
  EXPECT_NEAR(hxr_pair_diff(out, HxrPair{400, 0.0f}), 10.0f, 0.2f);
}

class HxrEncoder : public HxrPlantRig {};

TEST_F(HxrEncoder, ThePositionFollowsThePlant) {
  ASSERT_EQ(start_plant(), 0u);
  ASSERT_FALSE(put<uint32_t>(109, 4096).error());
  run(2);
  const int32_t p0 = ax()->pv.p111.i;
  for (int i = 0; i < 25; ++i) {  // two and a half load revolutions, below half a revolution per cycle
    plant.load += 1000;
    run(1);
  }
  run(1);
  EXPECT_NEAR(ax()->pv.p111.i - p0, 25000, 3);
}

// A 16-bit counter above 32767 at start is a negative signed value: its position within
// the revolution is still taken in [0, increments), and the position moves on from it.
TEST_F(HxrEncoder, ASixteenBitCounterAboveHalfItsRangeStartsInTheRevolution) {
  HxrPlant::Config c;
  c.enc = 100;
  c.increments = 10000;
  ASSERT_EQ(start_plant(c), 0u);
  plant.counter_offset = 65530;
  plant.step(systime + cfg.cycle_us);
  ASSERT_FALSE(put<uint32_t>(109, 10000).error());  // the counter is read again
  EXPECT_GE(ax()->enc[0].raw, 0);
  EXPECT_LT(ax()->enc[0].raw, 10000);
  const int32_t p0 = ax()->pv.p111.i;
  plant.counter_offset += 20;  // through the counter's wrap
  run(2);
  EXPECT_EQ(ax()->pv.p111.i - p0, 20);
}

TEST_F(HxrEncoder, ThePositionDataBlockNeedsAnEncoder) {
  ASSERT_EQ(start_plant(), 0u);
  ASSERT_FALSE(put<uint16_t>(230, 113).error());
  ASSERT_FALSE(put<uint16_t>(1219, 0).error());
  const HxrAnswer a = get(999);
  EXPECT_EQ(a.number(), 67u);
  EXPECT_EQ(a.info(), 230u);
  ASSERT_FALSE(put<uint16_t>(1219, 1).error());
  EXPECT_FALSE(get(999).error()) << "encoder 1 is valid";
  EXPECT_EQ(put<uint16_t>(1219, 3).number(), 41u);
}

TEST_F(HxrEncoder, LeavingSimulationInvalidatesUntilTheNextCleanCheck) {
  ASSERT_EQ(start_plant(), 0u);
  run(2);
  ASSERT_FALSE(put<uint16_t>(110, 258).error());
  EXPECT_EQ(ax()->enc[0].simulation, 1u);
  ASSERT_FALSE(put<uint16_t>(110, 259).error());
  // the command ran after the encoder's check of this cycle
  EXPECT_EQ(ax()->enc[0].invalid, 1u);
  run(1);
  EXPECT_EQ(ax()->enc[0].invalid, 0u);
}

TEST_F(HxrEncoder, ScalingWhileOnIsRefused) {
  ASSERT_EQ(start_plant(), 0u);
  ax()->pv.p98 = 1e6f;
  switch_on();
  EXPECT_EQ(put<float>(755, 0.1f).number(), 1003u) << "encoder 1 is the loop's encoder";
  EXPECT_EQ(put<uint32_t>(673, 5000).number(), 1003u);
}

// The cam automat coupled 1:2 to encoder 2 (fed by the plant, the load moved by the
// test, 4 units per cycle).
class HxrEncoderMaster : public HxrEncoder {
 protected:
  // The axis switched on, the automat's master 423 and its one state configured.
  void configure() {
    HxrPlant::Config c;
    c.increments = 10000;
    c.vmax = 0;
    c.enc2 = 101;
    c.increments2 = 10000;
    ASSERT_EQ(start_plant(c), 0u);
    ASSERT_FALSE(put<uint32_t>(109, 10000).error());
    ASSERT_FALSE(put<uint32_t>(289, 10000).error());
    ASSERT_FALSE(put<float>(98, 1.0e6f).error());
    ASSERT_FALSE(put<uint8_t>(128, 1).error());
    switch_on();
    const struct { uint16_t id; int32_t v; uint8_t n; } automat[] = {
        {503, 423, 2}, {495, 0, 1}, {507, 0, 1}, {508, 0, 1}, {513, 91, 1}, {515, 1, 1}, {507, 1, 1},
        {509, 0xFFFF, 2}, {519, 2000, 4}, {520, 1000, 4}, {508, 0, 1}, {513, 12, 1}, {515, 1, 1}};
    for (const auto& a : automat) {
      const HxrAnswer r = cyc(a.id, true, &a.v, a.n);
      plant.step(systime + cfg.cycle_us);
      ASSERT_FALSE(r.error()) << a.id << ": " << r.number();
    }
  }
  // The automat started; n cycles of the moving load: the slave follows at half the
  // master's distance.
  void start_and_follow(int n) {
    ASSERT_FALSE(put<uint16_t>(502, 260).error());
    ASSERT_FALSE(put<uint8_t>(516, 1).error());
    const int32_t m0 = static_cast<int32_t>(get(423).u32());
    const double s0 = slave();
    move(n);
    const int32_t m1 = static_cast<int32_t>(get(423).u32());
    EXPECT_GT(m1 - m0, 3 * n) << "encoder 2 follows the load";
    EXPECT_NEAR(slave() - s0, 0.5 * (m1 - m0), 10.0) << "the slave is coupled 1:2";
  }
  void move(int n) {
    for (int k = 0; k < n; ++k) {
      plant.load += 4.0;
      run(1);
    }
  }
  double slave() { return ax()->spf.out_pos.i + static_cast<double>(ax()->spf.out_pos.f); }
};

// Encoder 2's module fails while the automat couples: 5111 once, and the coupling stops
// with the ramp of 197.
TEST_F(HxrEncoderMaster, AnEncoderMasterThatFailsEndsTheCouplingWith5111) {
  configure();
  start_and_follow(100);
  ASSERT_EQ(count(5111), 0u);
  const uint32_t stops = ax()->stop_starts;
  plant.enc2[1] = 0;  // encoder 2's module reports not OK
  move(5);
  EXPECT_EQ(count(5111), 1u) << "once";
  EXPECT_EQ(ax()->stop_starts, stops + 1) << "the coupling stops";
  EXPECT_EQ(ax()->stop_code, ax()->pv.p197) << "with the ramp of 197";
}

// An error of the master's encoder from before the start (the module failed and came
// back while the automat was idle) is cleared by the start: the coupling runs.
TEST_F(HxrEncoderMaster, TheStartClearsAnOldErrorOfTheMastersEncoder) {
  configure();
  plant.enc2[1] = 0;  // encoder 2's module fails while nothing couples
  move(3);
  EXPECT_EQ(ax()->enc[1].invalid, 1u);
  plant.enc2[1] = 1;  // and is back
  move(3);
  ASSERT_EQ(ax()->enc[1].invalid, 0u);
  start_and_follow(100);
  EXPECT_EQ(count(5111), 0u) << "no encoder error at the start";
  EXPECT_EQ(ax()->ctrl_state, 5u) << "no stop";
}

// Each encoder position bound to a send channel carries its encoder's error flag: the
// encoder's module fails, the channel reports 1008 and is off; a position of the other
// encoder keeps being sent.
TEST_F(HxrEncoder, ASendChannelOnAnEncoderPositionSeesThatEncodersError) {
  const struct { uint16_t source; int encoder; } cases[] = {{91, 1}, {756, 1}, {111, 1}, {423, 2}, {578, 2}};
  for (const auto& k : cases) {
    TearDown();
    SetUp();
    HxrPlant::Config c;
    c.enc2 = 101;
    ASSERT_EQ(start_plant(c), 0u);
    ASSERT_FALSE(put<uint32_t>(289, 4096).error());
    run(3);
    ASSERT_FALSE(put<uint16_t>(484, k.source).error()) << k.source;
    ASSERT_FALSE(put<uint16_t>(485, k.encoder == 1 ? 423 : 91).error()) << "the other encoder";
    run(3);
    EXPECT_EQ(count(1008), 0u) << k.source;
    (k.encoder == 1 ? plant.enc : plant.enc2)[1] = 0;  // that encoder's module reports not OK
    run(3);
    EXPECT_EQ(count(1008), 1u) << k.source;
    EXPECT_EQ(get(484).u32() & 0xFFFF, 0u) << k.source << ": off";
    EXPECT_EQ(get(485).u32() & 0xFFFF, k.encoder == 1 ? 423u : 91u) << k.source << ": the other goes on";
  }
}

}  // namespace

// REAL values that reach an integer conversion in a cyclic path, not finite: the network
// encoder's count keeps its raw position and rest while the actual position's change is
// no number (and counts on once it is one again), and a modulo target from a position
// that is no number stays where the axis is instead of a converted NaN.
namespace {
TEST(HxrNonFiniteConversion, NetworkEncoderCountAndModuloTargetNonFinite) {
  auto ad = std::make_unique<AxisData>();
  HxrAxis hx{};
  hx.ax = ad.get();
  hx.loop_cycle = hxr_lreg_simulation_cycle;
  ::HxrEncoder* e = &ad->enc[0];
  e->inc = 1000;
  e->inc_per_unit = 1.0f;
  e->raw = 100;
  HxrNetEnc w{};
  w.last_act[0] = {0, 0.0f};
  e->act = {10, 0.0f};
  hxr_net_enc_cycle(&hx, &w, 0);
  EXPECT_EQ(e->raw, 110) << "a finite change counts";
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    e->act = {20, bad};
    hxr_net_enc_cycle(&hx, &w, 0);
    EXPECT_EQ(e->raw, 110) << bad << ": the raw position kept";
    EXPECT_FLOAT_EQ(w.frac[0], 0.0f) << "the rest kept";
    e->act = {30, 0.0f};
    hxr_net_enc_cycle(&hx, &w, 0);  // the change from the damaged pair is no number either
    hxr_net_enc_cycle(&hx, &w, 0);  // no change
    EXPECT_EQ(e->raw, 110);
    e->act = {35, 0.0f};
    hxr_net_enc_cycle(&hx, &w, 0);
    EXPECT_EQ(e->raw, 115) << "counts on from the next good pair";
    e->raw = 110;
    e->act = {30, 0.0f};
    hxr_net_enc_cycle(&hx, &w, 0);
    e->raw = 110;
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const HxrPair t = sgen_modulo_target({500, nan}, 1.0f, 0.5f, 1000, 0, 0, 250);
  EXPECT_EQ(t.i, 500);
  EXPECT_EQ(t.f, 0.0f);
  const HxrPair u = sgen_modulo_target({500, 0.0f}, nan, 0.5f, 1000, 0, 0, 250);
  EXPECT_EQ(u.i, 1250) << "a speed that is no number has no stopping distance";
  EXPECT_EQ(u.f, 0.0f);
  const HxrPair ok = sgen_modulo_target({500, 0.0f}, 0.0f, 0.5f, 1000, 0, 0, 250);
  EXPECT_EQ(ok.i, 1250) << "the next 250 of the period in the positive direction";
}
}  // namespace

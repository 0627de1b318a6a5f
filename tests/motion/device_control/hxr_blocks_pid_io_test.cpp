// The PID controller, the filter and the stand-in DIO, AIO and EPROM blocks created,
// wired and run by ParID on a started instance (1 ms cycle), with their refusals; the
// EPROM instance 0 that every axis has from its start.
#include "hxr_blocks_fixture.hpp"
#include <cmath>

namespace {

constexpr float kT = 0.001f;

class HxrBlocksPid : public HxrBlocksFixture {};

TEST_F(HxrBlocksPid, IntegralStopsAtTheLimitLessThePropotionalPart) {
  create(7680);
  ASSERT_FALSE(bind(7680, kI4).error());
  slot(kI4) = 4;
  set<float>(7688, 2.0f);
  set<float>(7696, 0.1f);
  set<float>(7704, 10.0f);
  cycle(5);
  EXPECT_EQ(sf(7728), 0.0f) << "disabled by the default enable (constant 0)";
  refused(bind(7736, kR4), 1017, kR4, "an R4 enable");
  ASSERT_FALSE(bind(7736, 310).error());  // this cycle runs enabled: I = 0.08
  for (int k = 2; k <= 40; ++k) {
    cycle();
    EXPECT_FLOAT_EQ(sf(7744), 8.0f);
    EXPECT_NEAR(sf(7752), std::min(0.08 * k, 2.0), 1e-5) << k;
  }
  EXPECT_FLOAT_EQ(sf(7728), 10.0f);
  refused(cyc_write<float>(7720, -1.0f), 52, 0, "t1 below 0");
  const HxrAnswer a = cyc_write<float>(7704, -3.0f);
  refused(a, 36001, 0, "a negative maximum integral is limited");
  EXPECT_EQ(sf(7704), 0.0f) << "stored as 0";
  cycle();
  EXPECT_EQ(sf(7752), 0.0f);
  set<float>(7704, 10.0f);
  set<float>(7696, 0.0f);
  set<float>(7752, 1.5f);  // a preset with ti = 0 stays
  cycle(3);
  EXPECT_FLOAT_EQ(sf(7752), 1.5f);
}

TEST_F(HxrBlocksPid, DerivativeWithoutLagIsKpTimesTheChange) {
  create(7680);
  ASSERT_FALSE(bind(7680, kI4).error());
  ASSERT_FALSE(bind(7736, 310).error());
  set<float>(7688, 3.0f);
  set<float>(7712, kT);
  for (int k = 1; k <= 4; ++k) {
    slot(kI4) = static_cast<uint32_t>(k * k);
    cycle();
    EXPECT_NEAR(sf(7760), 3.0f * (2 * k - 1), 1e-3) << k;
  }
}

// FILTER on a position pair: ARITH 3584 adds VAR I4 4096 and VAR R4 4128.
class HxrBlocksFilter : public HxrBlocksFixture {
 protected:
  void SetUp() override {
    HxrBlocksFixture::SetUp();
    create(3584);
    ASSERT_FALSE(bind(3592, kI4).error());
    ASSERT_FALSE(bind(3600, kR4).error());
    set<uint16_t>(3584, 1);
    create(14848);
    ASSERT_FALSE(bind(14896, 3608).error());
  }
};

TEST_F(HxrBlocksFilter, LowPassKeepsTheIntegerPartOfALargePosition) {
  slot(kI4) = 1000000;
  put_f(kR4, 0.25f);
  set<float>(14856, 50.0f);
  set<uint16_t>(14848, 1);
  for (int k = 0; k < 200; ++k) {
    cycle();
    ASSERT_EQ(si(14912), 1000000) << k;
    ASSERT_FLOAT_EQ(sf(14920), 0.25f) << k;
  }
  refused(cyc_read(14856), 4, 0, "the coefficients are write-only");
  refused(cyc_write<float>(14856, 10.0f), 1021, 0, "a coefficient while running");
  refused(bind(14896, kI4), 1021, 0, "the input while running");
  refused(cyc_write<uint16_t>(14848, 2), 1021, 0, "only back to 0");
  set<uint16_t>(14848, 0);
  refused(cyc_write<uint16_t>(14848, 7), 1002, 7, "mode 7");
  refused(bind(14904, kI4), 1017, kI4, "C must be R4");
}

TEST_F(HxrBlocksFilter, ModeChecksCarryTheCoefficientsParId) {
  const float nyquist_margin = 0.5f * (1.0f / kT) - 0.001f;
  set<float>(14856, nyquist_margin);
  set<float>(14864, 0.5f);
  refused(cyc_write<uint16_t>(14848, 4), 70, 14856, "A0 at 1/(2T) - 0.001");
  EXPECT_EQ(i4(14848), 0) << "the mode stays 0";
  set<float>(14856, 0.0f);
  refused(cyc_write<uint16_t>(14848, 1), 71, 14856, "A0 of 0");
  set<float>(14856, 0.5f);
  set<float>(14864, 1.6f);
  refused(cyc_write<uint16_t>(14848, 6), 70, 14864, "A1 above A0 + 1 - 0.001");
  set<float>(14864, 1.4f);
  set<uint16_t>(14848, 6);
  set<uint16_t>(14848, 0);
  set<float>(14864, 11.0f);
  refused(cyc_write<uint16_t>(14848, 5), 70, 14864, "damping above 10");
  set<float>(14864, 0.5f);
  set<float>(14872, 101.0f);
  refused(cyc_write<uint16_t>(14848, 5), 70, 14872, "B0 above 100");
  set<float>(14872, 0.0f);
  slot(kI4) = 500;
  cycle();  // ARITH's sum, which the mode takes as the previous input
  set<uint16_t>(14848, 5);  // C unbound (0): a notch at 0.1 Hz
  cycle(50);
  EXPECT_EQ(si(14912), 500) << "a still input passes";
  EXPECT_NEAR(sf(14920), 0.0f, 1e-4);
}

// FILTER on a step of 1000 at slow corners, on an instance of 1 ms or 100 us: the first
// order and the notch settle (the expected curves from the time constant 1/(2 pi A0)).
class HxrBlocksFilterSettles : public HxrBlocksFixture {
 protected:
  void SetUp() override {}  // each test starts its instance with its own cycle
  void begin(unsigned cycle_us) {
    HxrRig::SetUp();
    layout(2);
    cfg.cycle_us = cycle_us;
    ASSERT_EQ(start(2), 0u);
    create(4096);
    create(3584);
    ASSERT_FALSE(bind(3592, kI4).error());
    ASSERT_FALSE(bind(3600, kR4).error());
    set<uint16_t>(3584, 1);
    create(14848);
    ASSERT_FALSE(bind(14896, 3608).error());
  }
  // Mode `mode` on A0 (and A1), the input 0 when the mode starts, then a step to 1000.
  void step_into(uint16_t mode, float a0, float a1 = 0.0f) {
    set<float>(14856, a0);
    set<float>(14864, a1);
    set<uint16_t>(14848, mode);
    slot(kI4) = 1000;
  }
};

TEST_F(HxrBlocksFilterSettles, LowPassRisesToOneLessEToTheMinusOneInOneTimeConstant) {
  struct Case { unsigned cycle_us; float a0; };
  for (const Case c : {Case{1000, 0.01f}, Case{100, 0.1f}}) {
    begin(c.cycle_us);
    step_into(1, c.a0);
    const long tau = std::lround(1.0 / (2.0 * M_PI * c.a0) / (c.cycle_us * 1e-6));
    float out = 0.0f;
    for (long n = 0; n < tau; ++n) {
      cycle();
      out = sf(14928);
      ASSERT_GE(out, 0.0f) << "cycle " << n << " at " << c.cycle_us << " us";
      ASSERT_LE(out, 1000.0f) << "cycle " << n << " at " << c.cycle_us << " us";
    }
    EXPECT_NEAR(out, 1000.0 * (1.0 - std::exp(-1.0)), 0.02 * 632.12) << c.a0 << " Hz at " << c.cycle_us << " us";
    TearDown();
  }
}

TEST_F(HxrBlocksFilterSettles, SlowHighPassDecaysAndSlowNotchSettlesAtTheInput) {
  begin(1000);
  step_into(2, 0.01f);
  const long tau = std::lround(1.0 / (2.0 * M_PI * 0.01) / 1e-3);  // 15915 cycles
  float prev = 1000.0f;
  for (long n = 1; n <= 6 * tau; ++n) {
    cycle();
    const float y = sf(14928);
    ASSERT_LE(y, prev) << "the high-pass only falls, cycle " << n;
    ASSERT_GE(y, 0.0f) << n;
    prev = y;
    if (n == tau) {
      EXPECT_NEAR(y, 1000.0 * std::exp(-1.0), 0.02 * 367.88);
    }
  }
  EXPECT_LT(prev, 1000.0 * std::exp(-6.0) + 1.0) << "decayed to 0";
  set<uint16_t>(14848, 0);
  slot(kI4) = 0;
  cycle();
  // A critically damped notch (A1 = 1): its band-pass part answers the step with
  // 1000 * 2 (t/tau) e^(-t/tau), the output is the input less that.
  step_into(4, 0.01f, 1.0f);
  for (long n = 1; n <= 8 * tau; ++n) {
    cycle();
    const float out = sf(14928);
    ASSERT_TRUE(out > 0.0f && out < 1000.5f) << "cycle " << n << ": " << out;
    if (n == tau) {
      EXPECT_NEAR(out, 1000.0 * (1.0 - 2.0 * std::exp(-1.0)), 0.02 * 264.24) << "the notch's dip";
    }
  }
  EXPECT_NEAR(sf(14928), 1000.0 * (1.0 - 16.0 * std::exp(-8.0)), 1.0) << "back at the input";
}

class HxrBlocksIo : public HxrBlocksFixture {};

TEST_F(HxrBlocksIo, DioKeepsTheBindingsOfItsOutputs) {
  create(5632);
  for (unsigned k = 0; k < 16; ++k) EXPECT_EQ(i4(static_cast<uint16_t>(5776 + 8 * k)), 292) << k;
  set<uint32_t>(5640, 5);
  for (unsigned k = 0; k < 16; ++k)
    EXPECT_EQ(i4(static_cast<uint16_t>(5776 + 8 * k)), k == 0 || k == 2 ? 310 : 292) << "output " << k + 1;
  EXPECT_EQ(i4(5640), 0) << "the slot is not changed";
  set<uint32_t>(5904, 2);  // set output 2
  set<uint32_t>(5912, 1);  // clear output 1
  EXPECT_EQ(i4(5776), 292);
  EXPECT_EQ(i4(5784), 310);
  EXPECT_EQ(i4(5792), 310);
  refused(cyc_read(5904), 4, 0, "a command is write-only");
  refused(cyc_write<uint32_t>(5632 + 54 * 8, 1), 1, 0, "the index of the current digital I/O");
  refused(cyc_write<uint32_t>(5632, 1), 3, 0, "the inputs are read-only");
  refused(bind(5808, kR4), 1017, kR4, "an R4 output source");
  ASSERT_FALSE(bind(5808, kI4).error());
  EXPECT_EQ(i4(5808), kI4);
  set<uint32_t>(5632 + 36 * 8, 7);  // accepted and ignored
  EXPECT_EQ(i4(5632 + 36 * 8), 0);
}

// AIO's layout: index 0 and 1 the channel filters, 2 the output binding (ParIDs 6144,
// 6152, 6160 for instance 0).
TEST_F(HxrBlocksIo, AioIgnoresItsFiltersAndRefusesTheRest) {
  create(6144);
  EXPECT_EQ(i4(6160), 292) << "the output binding reads the constant zero";
  for (uint16_t filter : {6144, 6152}) {
    set<uint32_t>(filter, 5);  // accepted and ignored
    EXPECT_EQ(i4(filter), 0) << filter << ": the slot stays 0";
  }
  for (uint16_t other : {6160, 6168, 6144 + 33 * 8}) {
    refused(cyc_write<uint32_t>(other, 1), 1, 0, "AIO " + std::to_string(other));
  }
  EXPECT_EQ(i4(6160), 292) << "unchanged";
  create(6145);  // instance 1 shows the same
  EXPECT_EQ(i4(6161), 292);
}

TEST_F(HxrBlocksIo, EpromInstanceZeroReportsTheIdentityAfterItsId) {
  EXPECT_EQ(i4(10280), 0) << "product type before the ID is written";
  refused(cyc_write<uint16_t>(10240, 1), 41, 0, "only memory 0");
  set<uint16_t>(10240, 0);
  EXPECT_EQ(i4(10280), 128);
  EXPECT_EQ(i4(10264), 0);
  EXPECT_EQ(i4(10304), 0) << "status";
  refused(cyc_write<uint16_t>(10248, 2), 41, 1, "data-block index 0 or 1");
  set<uint16_t>(10248, 1);
  EXPECT_EQ(i4(10248), 1);
  const HxrAnswer block = cyc_read(10256);
  EXPECT_FALSE(block.error()) << "the data block answers, with no data";
  EXPECT_EQ(block.par_id, 10256u);
  set<uint32_t>(10256, 0);  // accepted without effect, and recorded as the axis's data-block ParID
  EXPECT_EQ(ax()->xfer.fb_parid, 10256u);
  EXPECT_EQ(i4(10280), 128);
  refused(cyc_read(10264 + 8 * 0 + 1), 1, 0, "instance 1 was not created");
  create(10241);
  set<uint16_t>(10241, 5);  // no set ID operation: no effect
  EXPECT_EQ(i4(10241), 0);
  EXPECT_EQ(i4(10281), 0);
  EXPECT_EQ(i4(10280, 1), 0) << "the other axis has its own instance 0";
  EXPECT_EQ(inst->gv.p1162, 1u) << "one power stage";
}

}  // namespace

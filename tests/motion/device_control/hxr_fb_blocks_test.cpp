// The logic, arithmetic and routing blocks: their arithmetic alone (tables of cases) and
// each block created, wired and run by ParID on a started instance, cycle by cycle, with
// its refusals; then a small network of blocks bound to each other by ParIDs.
#include "hxr_fb_rig.hpp"
#include "hxr_fb_logic.h"
#include "hxr_fb_math.h"
#include <cmath>

namespace {

// VAR instance 0: I4 variables 4096..4120, R4 4128..4152, I2 4160.., UI1 4192..
constexpr uint16_t kVarI4[4] = {4096, 4104, 4112, 4120};
// Parameters of a block lie 8 ParIDs apart and the low digits pick the instance: 4128 is index 4
// of VAR 0, and 4129 the same parameter of VAR 1.
constexpr uint16_t kVarR4[2] = {4128, 4136};
constexpr uint16_t kVarUi1 = 4192;

// The four inputs, each reduced to zero or non-zero, form a bit number into the mode, input 1
// counting 1. {7, 0, 0, 0} gives number 1, which mode 2 has set; 0x8000 is an AND of all four and
// 0xFFFE an OR. A negative input such as -3 counts as non-zero.
TEST(HxrFbMath, LogicIsABitOfTheTruthTable) {
  const struct { uint32_t mode; int32_t in[4]; uint32_t r; } cases[] = {
      {0x8000, {1, 2, -3, 4}, 1}, {0x8000, {1, 2, 0, 4}, 0}, {1, {0, 0, 0, 0}, 1},   {2, {7, 0, 0, 0}, 1},
      {2, {0, 0, 0, 0}, 0},       {0xFFFE, {0, 0, 5, 0}, 1}, {0xFFFE, {0, 0, 0, 0}, 0}, {0, {1, 1, 1, 1}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(fb_logic(c.mode, c.in), c.r) << c.mode;
}

// A value is an integer part plus a float fraction whose sign may differ from the integer's: 5
// plus -0.3 stays (5, -0.3) and is not rewritten as (4, 0.7). Fractions that add up to a whole
// unit carry over: 5.75 + 2.5 gives (8, 0.25).
TEST(HxrFbMath, ArithKeepsTheFractionsSign) {
  struct Case { uint32_t mode; int32_t i1; float f1; int32_t i2; float f2; int32_t i4; float frac, r4; };
  const Case cases[] = {
      {1, 5, -0.3f, 0, 0.0f, 5, -0.3f, 4.7f},
      {1, 5, 0.75f, 2, 0.5f, 8, 0.25f, 8.25f},
      {2, 5, 0.25f, 7, 0.5f, -2, -0.25f, -2.25f},
      {3, 3, 0.5f, 4, 0.25f, 14, 0.875f, 14.875f},  // 12 + (4*0.5 + 3*0.25 + 0.125)
      {1, 2147483647, 0.0f, 1, 0.0f, INT32_MIN, 0.0f, -2147483648.0f},  // wraps at 32 bits
  };
  for (const auto& c : cases) {
    FbArithOut o{};
    fb_arith(c.mode, c.i1, c.f1, c.i2, c.f2, 0, 0, &o);
    EXPECT_EQ(o.i4, c.i4) << c.mode << " " << c.i1;
    EXPECT_NEAR(o.frac, c.frac, 1e-6) << c.mode << " " << c.i1;
    // The tolerance grows with the result, because neighbouring floats near 2^31 are at least 128
    // apart.
    EXPECT_NEAR(o.r4, c.r4, 1e-5 * std::max(1.0f, std::fabs(c.r4))) << c.mode << " " << c.i1;
  }
  FbArithOut o{9, 0.5f, 0};
  // Mode 4 weights the two inputs with the two extra factors: 2.5 * 2.0 + 1.0 * -3.0 = 2.0. The 9
  // placed in the output beforehand shows whether the integer part is touched.
  fb_arith(4, 2, 0.5f, 1, 0.0f, 2.0f, -3.0f, &o);
  EXPECT_FLOAT_EQ(o.r4, 2.0f);
  EXPECT_EQ(o.i4, 9) << "mode 4 writes only the R4 result";
  // Mode 5 limits the divisor's magnitude to at least 2^-23 and keeps its sign, with exactly 0
  // taken as positive, so 1 / 0 yields 8388608 instead of infinity.
  fb_arith(5, 1, 0.0f, 0, 0.0f, 0, 0, &o);
  EXPECT_FLOAT_EQ(o.r4, 1.0f / 1.1920929e-7f) << "a divisor of exactly 0";
  fb_arith(5, 1, 0.0f, 0, -1e-9f, 0, 0, &o);
  EXPECT_FLOAT_EQ(o.r4, -1.0f / 1.1920929e-7f) << "a tiny negative divisor";
  fb_arith(5, 3, 0.0f, -2, 0.0f, 0, 0, &o);
  EXPECT_FLOAT_EQ(o.r4, -1.5f);
  // The low 32 bits of 65536 * 65536 are 0, so the expected integer comes from the float part,
  // 65536 * 1e30, which no int32_t can hold.
  fb_arith(3, 65536, 0.0f, 65536, 1e30f, 0, 0, &o);
  EXPECT_EQ(o.i4, INT32_MAX) << "a float part beyond the integer range saturates";
}

TEST(HxrFbMath, BitModes) {
  const uint32_t in[8] = {0xF0F0u, 0x0FF0u, 0x1234u};
  // Masks, which together with the shifts matter to modes 4, 9 and 10. Modes 4 and 9 mask first
  // and then shift left; mode 10 shifts right first and then masks: 0x0FF0 >> 8 = 0x0F, whereas
  // masking first would leave 0.
  const uint32_t a[8] = {0xFFu, 0xFFu, 0xFu};
  // Shift counts. A C++ shift of a 32-bit value by 32 is undefined, so 32 needs its own handling
  // in the block; the expected contribution is 0.
  const uint32_t b[8] = {0, 8, 32};
  // Modes 1 to 4 combine the n inputs into result 1, while 8, 9 and 10 give each input its own
  // result. With n = 0 the AND of mode 1 is all ones, its neutral value, and the sum of mode 4 is
  // 0.
  const struct { uint32_t mode, n; uint32_t r0, r1, r2; } cases[] = {
      {1, 2, 0x00F0u, 0, 0}, {2, 2, 0xFFF0u, 0, 0}, {3, 3, 0xFF00u ^ 0x1234u, 0, 0}, {4, 2, 0xF0F0u, 0, 0},
      {4, 3, 0xF0F0u, 0, 0} /* shift 32 gives 0 */, {8, 2, ~0xF0F0u, ~0x0FF0u, 0}, {9, 3, 0xF0u, 0xF000u, 0},
      {10, 3, 0xF0u, 0x0Fu, 0}, {1, 0, 0xFFFFFFFFu, 0, 0}, {4, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    uint32_t r[8] = {};
    fb_bit(c.mode, c.n, in, a, b, r);
    EXPECT_EQ(r[0], c.r0) << c.mode << "/" << c.n;
    EXPECT_EQ(r[1], c.r1) << c.mode << "/" << c.n;
    EXPECT_EQ(r[2], c.r2) << c.mode << "/" << c.n;
  }
}

// The second argument limits how many elements count, so the first calls do not see INT32_MIN.
// Mode 4 returns a magnitude, and that of INT32_MIN is one more than an int32_t holds.
TEST(HxrFbMath, MinMaxAndLargestMagnitude) {
  const int32_t v[4] = {-7, 3, INT32_MIN, 2};
  EXPECT_EQ(fb_minmax_i4(1, 2, v), -7);
  EXPECT_EQ(fb_minmax_i4(2, 2, v), 3);
  EXPECT_EQ(fb_minmax_i4(4, 2, v), 7);
  EXPECT_EQ(fb_minmax_i4(4, 3, v), INT32_MAX) << "saturated";
  EXPECT_EQ(fb_minmax_i4(1, 4, v), INT32_MIN);
  const float f[4] = {1.5f, -4.0f, 2.0f};
  EXPECT_FLOAT_EQ(fb_minmax_r4(1, 3, f), -4.0f);
  EXPECT_FLOAT_EQ(fb_minmax_r4(2, 3, f), 2.0f);
  EXPECT_FLOAT_EQ(fb_minmax_r4(4, 3, f), 4.0f);
}

// Mode 1 adds element by element up to the dimension and leaves later results alone, which the
// negative presets reveal. Mode 3 gives 1 * 10 + 2 * 20 = 50.
TEST(HxrFbMath, VarithDotProductWritesOnlyResultOne) {
  const float a[5] = {1, 2, 3, 4, 5}, b[5] = {10, 20, 30, 40, 50};
  float r[5] = {-1, -2, -3, -4, -5};
  fb_varith(1, 2, a, b, r);
  EXPECT_EQ(r[0], 11.0f);
  EXPECT_EQ(r[1], 22.0f);
  EXPECT_EQ(r[2], -3.0f);
  fb_varith(3, 2, a, b, r);
  EXPECT_EQ(r[0], 50.0f);
  EXPECT_EQ(r[1], 22.0f) << "result 2 keeps its value";
}

// Ramp lengths are counted in cycles and come out one above the plain quotient: 600 at 100 units
// per cycle is 6, giving 7, and 3000 us at 1 ms is 3, giving 4. A ramp time of 0 therefore still
// has length 1, which keeps it usable as a divisor.
TEST(HxrFbMath, MuxSelectorAndRampLength) {
  EXPECT_EQ(fb_mux_select(3, 5), 3u);
  EXPECT_EQ(fb_mux_select(9, 5), 5u);
  EXPECT_EQ(fb_mux_select(-1, 5), 5u) << "a negative selector selects the maximum";
  EXPECT_EQ(fb_mux_ramp_gradient(600, 0.0f, 1.0f / (100000.0f * 0.001f)), 7u);
  EXPECT_EQ(fb_mux_ramp_gradient(-600, 0.0f, 1.0f / (3.4028235e38f * 0.001f)), 1u);
  EXPECT_EQ(fb_mux_ramp_time(0, 0.001f), 1u);
  EXPECT_EQ(fb_mux_ramp_time(3000, 0.001f), 4u);
  EXPECT_EQ(fb_mux_ramp_gradient(2000000000, 0.0f, 1.0f / (1.1920929e-7f * 0.001f)), 0xFFFFFFFFu) << "no overflow";
}

class HxrFbBlocks : public HxrFbRig {
 protected:
  // VAR 0 has to exist before a test binds to it: a source in a block that was not created is
  // refused with 1017.
  void SetUp() override {
    HxrFbRig::SetUp();
    create(4096);  // VAR 0, the inputs of the tests
  }
  // The fraction of a position pair is the parameter after its integer part, hence the 8. The two
  // reads are separate requests, so a cycle passes between them; the sum is exact for a moving
  // output only if its fraction stays the same.
  double pair(uint16_t i4_par) { return static_cast<double>(i4(i4_par)) + r4(static_cast<uint16_t>(i4_par + 8)); }
};

TEST_F(HxrFbBlocks, LogicRunsFromCreation) {
  create(3072);
  set<uint16_t>(3072, 1);
  cycle();
  EXPECT_EQ(i4(3096), 1) << "mode 1 with every input unbound";
  set<uint16_t>(3072, 0x8000);
  // The inputs are not evenly spaced, since the result 3096 sits between the second and the third.
  const uint16_t inputs[4] = {3080, 3088, 3104, 3112};
  for (unsigned k = 0; k < 4; ++k) {
    ASSERT_FALSE(bind(inputs[k], kVarI4[k]).error());
    set<int32_t>(kVarI4[k], static_cast<int32_t>(k + 1));
  }
  cycle();
  EXPECT_EQ(i4(3096), 1) << "all four non-zero";
  set<int32_t>(kVarI4[2], 0);
  cycle();
  EXPECT_EQ(i4(3096), 0);
  // Besides the error number a refusal carries a detail: the limit for a value out of range (41,
  // 52, 53), the rejected value or ParID for 1002, 1017 and 1018, and for 67 the ParID that has to
  // be bound first.
  refused(cyc_write<uint8_t>(3096, 2), 41, 1, "the result is 0 or 1");
  set<uint8_t>(3096, 1);  // accepted, and overwritten in the cycle
  cycle();
  EXPECT_EQ(i4(3096), 0);
}

TEST_F(HxrFbBlocks, ArithModesAndRefusals) {
  create(3584);
  ASSERT_FALSE(bind(3592, kVarI4[0]).error());
  ASSERT_FALSE(bind(3600, kVarR4[0]).error());
  set<int32_t>(kVarI4[0], 5);
  set<float>(kVarR4[0], -0.3f);
  cycle();
  EXPECT_EQ(i4(3608), 0) << "mode 0 computes nothing";
  set<uint16_t>(3584, 1);
  cycle();
  EXPECT_EQ(i4(3608), 5);
  EXPECT_NEAR(r4(3616), -0.3f, 1e-6);
  EXPECT_NEAR(r4(3624), 4.7f, 1e-6);
  // Unbinding turns the second operand into a constant 0, so mode 5 meets the divisor limit of
  // 2^-23.
  ASSERT_FALSE(bind(3600, 0).error());
  set<uint16_t>(3584, 5);
  cycle();
  EXPECT_FLOAT_EQ(r4(3624), 5.0f / 1.1920929e-7f) << "divided by exactly 0";
  EXPECT_EQ(i4(3608), 5) << "mode 5 leaves the integer results";
  // Factors for mode 4, which then computes 5 * 2.0 + -0.3 * 10.0.
  set<float>(3632, 2.0f);
  set<float>(3640, 10.0f);
  ASSERT_FALSE(bind(3600, kVarR4[0]).error());
  set<uint16_t>(3584, 4);
  cycle();
  EXPECT_NEAR(r4(3624), 10.0f - 3.0f, 1e-5);
  refused(cyc_write<uint16_t>(3584, 6), 1002, 6, "mode 6");
  EXPECT_EQ(i4(3584), 4);
  refused(cyc_write<float>(3624, 1.0f), 3, 0, "a result");
}

TEST_F(HxrFbBlocks, VarithDimensionTwoDotProduct) {
  create(9216);
  const float a[2] = {1.5f, -2.0f}, b[2] = {4.0f, 3.0f};
  create(4097);  // VAR 1 for the b elements
  set<float>(kVarR4[0], a[0]);
  set<float>(kVarR4[1], a[1]);
  set<float>(4129, b[0]);
  set<float>(4137, b[1]);
  ASSERT_FALSE(bind(9232, kVarR4[0]).error());
  ASSERT_FALSE(bind(9240, kVarR4[1]).error());
  ASSERT_FALSE(bind(9272, 4129).error());
  ASSERT_FALSE(bind(9280, 4137).error());
  set<uint16_t>(9224, 2);
  set<uint16_t>(9216, 1);
  cycle();
  EXPECT_FLOAT_EQ(r4(9312), 5.5f);
  EXPECT_FLOAT_EQ(r4(9320), 1.0f);
  set<uint16_t>(9216, 3);
  cycle();
  EXPECT_FLOAT_EQ(r4(9312), 0.0f) << "6 - 6";
  EXPECT_FLOAT_EQ(r4(9320), 1.0f) << "result 2 keeps its value";
  refused(cyc_write<uint16_t>(9216, 2), 1002, 2, "mode 2");
  refused(cyc_write<uint16_t>(9224, 6), 41, 5, "dimension above 5");
  refused(cyc_write<uint16_t>(9224, 0), 53, 1, "dimension 0");
  // 9248 is the third a element. Its type is checked at binding although the dimension is 2 and
  // the element is not in use.
  refused(bind(9248, kVarI4[0]), 1017, kVarI4[0], "an integer element");
}

TEST_F(HxrFbBlocks, BitPacksTwoBytesUntilInputOneIsUnbound) {
  create(12800);
  refused(cyc_write<uint16_t>(12800, 4), 67, 12936, "mode before input 1");
  refused(bind(12936, kVarR4[0]), 1017, kVarR4[0], "an R4 input");
  ASSERT_FALSE(bind(12936, kVarI4[0]).error());
  ASSERT_FALSE(bind(12944, kVarI4[1]).error());
  set<uint32_t>(12808, 0xFF);
  set<uint32_t>(12816, 0xFF);
  // Shift of input 2; that of input 1 stays 0. The result is (0x1234 & 0xFF) | (0x56AB & 0xFF) <<
  // 8 = 0xAB34.
  set<uint32_t>(12880, 8);
  set<int32_t>(kVarI4[0], 0x1234);
  set<int32_t>(kVarI4[1], 0x56AB);
  refused(cyc_write<uint16_t>(12800, 5), 1002, 5, "mode 5");
  set<uint16_t>(12800, 4);
  cycle();
  EXPECT_EQ(static_cast<uint32_t>(i4(13016)), 0xAB34u);
  EXPECT_EQ(static_cast<uint32_t>(i4(13000)), 0x34u) << "UI1 view";
  EXPECT_EQ(static_cast<uint32_t>(i4(13008)), 0xAB34u) << "UI2 view";
  ASSERT_FALSE(bind(12936, 0).error());
  set<int32_t>(kVarI4[1], 0x7700);
  cycle();
  EXPECT_EQ(static_cast<uint32_t>(i4(13016)), 0u) << "the list ends at input 1: input 2 is not read";
}

TEST_F(HxrFbBlocks, MinmaxInputsOfOneKind) {
  create(12288);
  refused(cyc_write<uint16_t>(12288, 2), 67, 12312, "mode before input 1");
  ASSERT_FALSE(bind(12312, kVarI4[0]).error());
  refused(bind(12320, kVarR4[0]), 1017, kVarR4[0], "an R4 input 2 after an integer input 1");
  refused(bind(12320, kVarUi1), 1017, kVarUi1, "UI1 is not a MINMAX type");
  ASSERT_FALSE(bind(12320, kVarI4[1]).error());
  // Input 1 fixes integer or float, not the width, so an I2 may follow an I4.
  ASSERT_FALSE(bind(12328, 4160 /* VAR I2 */).error());
  set<int32_t>(kVarI4[0], -20);
  set<int32_t>(kVarI4[1], 15);
  set<int16_t>(4160, -3);
  refused(cyc_write<uint16_t>(12288, 3), 1002, 3, "mode 3");
  set<uint16_t>(12288, 2);
  cycle();
  EXPECT_EQ(i4(12296), 15);
  // The lock covers the bindings, not the mode, which the next line changes while the block runs.
  refused(bind(12336, kVarI4[2]), 1021, 0, "inputs are locked while the block runs");
  set<uint16_t>(12288, 4);
  cycle();
  EXPECT_EQ(i4(12296), 20);
  set<uint16_t>(12288, 1);
  cycle();
  EXPECT_EQ(i4(12296), -20);
  // float inputs
  create(12289);
  ASSERT_FALSE(bind(12313, kVarR4[0]).error());
  ASSERT_FALSE(bind(12321, kVarR4[1]).error());
  set<float>(kVarR4[0], 2.5f);
  set<float>(kVarR4[1], -7.25f);
  set<uint16_t>(12289, 4);
  cycle();
  EXPECT_FLOAT_EQ(r4(12305), 7.25f);
}

// In mode 2 a switch stores old output minus new input as an offset and keeps adding it: 1000 -
// 400 = 600, so input 500 then yields 1100, and switching back leaves 1100 - 1000 = 100.
TEST_F(HxrFbBlocks, MuxHeldOffsetKeepsTheOutputContinuous) {
  create(11264);
  ASSERT_FALSE(bind(11320, kVarI4[0]).error());  // input 0
  ASSERT_FALSE(bind(11328, kVarI4[1]).error());  // input 1
  ASSERT_FALSE(bind(11272, kVarI4[2]).error());  // selector
  refused(bind(11272, kVarR4[0]), 1017, kVarR4[0], "an R4 selector");
  refused(cyc_write<uint16_t>(11280, 16), 41, 15, "maximum selector value");
  set<uint16_t>(11280, 1);
  set<int32_t>(kVarI4[0], 1000);
  set<int32_t>(kVarI4[1], 400);
  refused(cyc_write<uint16_t>(11264, 5), 1002, 5, "mode 5");
  set<uint16_t>(11264, 2);
  cycle();
  EXPECT_EQ(i4(11288), 1000);
  set<int32_t>(kVarI4[2], 1);  // the switch runs in this request's cycle
  EXPECT_EQ(i4(11288), 1000) << "no jump";
  EXPECT_EQ(i4(11304), 600) << "the held offset";
  set<int32_t>(kVarI4[1], 500);
  EXPECT_EQ(i4(11288), 1100);
  set<int32_t>(kVarI4[2], 0);
  EXPECT_EQ(i4(11288), 1100) << "the switch back recomputes the offset";
  EXPECT_EQ(i4(11304), 100);
  set<int32_t>(kVarI4[2], -1);
  EXPECT_EQ(i4(11288), 1100) << "a negative selector selects the maximum, still continuous";
  set<uint16_t>(11264, 2);  // the mode write zeroes the offset
  cycle();
  EXPECT_EQ(i4(11288), 500);
}

TEST_F(HxrFbBlocks, MuxOffsetRamps) {
  create(11264);
  ASSERT_FALSE(bind(11320, kVarI4[0]).error());
  ASSERT_FALSE(bind(11328, kVarI4[1]).error());
  ASSERT_FALSE(bind(11272, kVarI4[2]).error());
  set<uint16_t>(11280, 1);
  set<int32_t>(kVarI4[0], 1000);
  set<int32_t>(kVarI4[1], 400);
  // mode 3 with the default gradient and mode 4 with a ramp time of 0: one cycle
  for (uint16_t mode : {3, 4}) {
    set<int32_t>(kVarI4[2], 0);
    set<uint16_t>(11264, mode);
    cycle();
    ASSERT_EQ(i4(11288), 1000);
    set<int32_t>(kVarI4[2], 1);
    EXPECT_DOUBLE_EQ(pair(11288), 400.0) << "mode " << mode;
    // Mode 0 stops the block, so the selector can return to 0 in the next pass without starting a
    // ramp.
    set<uint16_t>(11264, 0);
  }
  // mode 3 at 100000 units/s and 1 ms: 600 in 7 cycles, linearly, exactly 0 at the end
  refused(cyc_write<float>(11448, 0.0f), 52, 0x34000000u, "gradient below 2^-23");
  set<float>(11448, 100000.0f);
  set<int32_t>(kVarI4[2], 0);
  set<uint16_t>(11264, 3);
  cycle();
  // The slots are read straight from the block's memory because a read by ParID is itself a
  // request and would advance the ramp by a cycle. Slot numbers are parameter indexes: 3 and 4
  // hold the output pair, 5 and 6 the offset pair.
  auto* m = static_cast<FbMux*>(ax(0)->fb_inst[22 * HXR_FB_INSTANCES]);
  ax(0)->pv.p584 = 0;
  set<int32_t>(kVarI4[2], 1);  // the switch cycle is ramp cycle 1
  for (int k = 1; k <= 7; ++k) {
    float frac;
    // A slot is a 32-bit word holding the float's bit pattern, so it is copied, not converted.
    // Comparing slot 6 with 0u below likewise demands exactly +0.0.
    std::memcpy(&frac, &m->slot[4], 4);
    const double out = static_cast<int32_t>(m->slot[3]) + static_cast<double>(frac);
    EXPECT_NEAR(out, 400.0 + 600.0 * (7 - k) / 7.0, 1e-3) << "cycle " << k;
    cycle();
  }
  EXPECT_EQ(static_cast<int32_t>(m->slot[5]), 0);
  EXPECT_EQ(m->slot[6], 0u);
  EXPECT_DOUBLE_EQ(pair(11288), 400.0);
  // mode 4, 3000 us at 1 ms: four cycles
  set<uint32_t>(11456, 3000);
  set<int32_t>(kVarI4[2], 0);
  set<uint16_t>(11264, 4);
  cycle();
  set<int32_t>(kVarI4[2], 1);
  // Each cycle removes 150, so the output is 850 after the first. All values on this ramp are
  // whole, so the later read of the fraction does not disturb the sum.
  EXPECT_NEAR(pair(11288), 400.0 + 600.0 * 3 / 4, 1e-3) << "ramp cycle 1 (a read is answered before the list runs)";
  cycle(2);
  EXPECT_DOUBLE_EQ(pair(11288), 400.0);
}

TEST_F(HxrFbBlocks, EvwrWritesOncePerRisingEdge) {
  create(4608);
  refused(bind(4632, 113), 1018, 113, "a read-only target");
  refused(bind(4632, 44), 1018, 44, "a target not writable cyclically");
  refused(bind(4608, kVarR4[0]), 1017, kVarR4[0], "an R4 event");
  refused(cyc_write<uint16_t>(4640, 4), 41, 3, "mode 4");
  ASSERT_FALSE(bind(4608, kVarUi1).error());
  ASSERT_FALSE(bind(4616, kVarI4[0]).error());
  ASSERT_FALSE(bind(4632, 584).error());
  EXPECT_EQ(i4(4640), 1) << "mode 1 by default";
  EXPECT_EQ(i4(4624), 1) << "level 1 by default";
  set<int32_t>(kVarI4[0], 77);
  set<int32_t>(584, -1);
  const struct { uint8_t event; int32_t input; int32_t expect; } steps[] = {
      {1, 77, 77}, {1, 78, 77} /* held: no write */, {0, 79, 77}, {1, 80, 80}, {1, 81, 80},
  };
  for (const auto& s : steps) {
    // The input is set before the event, so that an edge writes the new value and not that of the
    // previous step.
    set<int32_t>(kVarI4[0], s.input);
    set<uint8_t>(kVarUi1, s.event);
    EXPECT_EQ(i4(584), s.expect) << int(s.event) << " " << s.input;
  }
  // mode 3 writes on every change; an R4 input into an integer target is truncated
  ASSERT_FALSE(bind(4616, kVarR4[0]).error());
  // Truncation goes towards zero: -2.7 arrives as -2. The falling event triggers it, since mode 3
  // reacts to both directions.
  set<float>(kVarR4[0], -2.7f);
  set<uint16_t>(4640, 3);
  cycle();
  EXPECT_EQ(i4(584), 80) << "the mode write took the event as the previous value";
  set<uint8_t>(kVarUi1, 0);
  EXPECT_EQ(i4(584), -2);
  // an integer input into an R4 target
  ASSERT_FALSE(bind(4616, kVarI4[0]).error());
  ASSERT_FALSE(bind(4632, 586).error());
  set<uint16_t>(4640, 2);  // every cycle at the level
  set<uint8_t>(kVarUi1, 1);
  // 81 is the input left by the last step of the table above.
  EXPECT_FLOAT_EQ(r4(586), 81.0f);
  set<int32_t>(kVarI4[0], 5);
  EXPECT_FLOAT_EQ(r4(586), 5.0f);
  // a block target: its handler with instance and index
  ASSERT_FALSE(bind(4632, kVarI4[3]).error());
  set<int32_t>(kVarI4[0], 9);
  EXPECT_EQ(i4(kVarI4[3]), 9);
}

TEST_F(HxrFbBlocks, NetworkWiredByParIds) {
  // Blocks run in the order of creation. Each one here is created after the blocks it reads, so a
  // change passes through the whole network in one cycle; in another order a reader would lag by a
  // cycle.
  create(3072);   // LOGIC 0
  create(3584);   // ARITH 0
  create(11264);  // MUX 0
  create(12800);  // BIT 0
  create(4608);   // EVWR 0
  for (unsigned k = 0; k < 4; ++k) set<int32_t>(kVarI4[k], static_cast<int32_t>(k + 1));
  set<float>(kVarR4[0], 0.5f);
  // LOGIC: all four VAR inputs non-zero
  const uint16_t logic_in[4] = {3080, 3088, 3104, 3112};
  for (unsigned k = 0; k < 4; ++k) ASSERT_FALSE(bind(logic_in[k], kVarI4[k]).error());
  set<uint16_t>(3072, 0x8000);
  // ARITH: 2 + 0.5
  ASSERT_FALSE(bind(3592, kVarI4[1]).error());
  ASSERT_FALSE(bind(3600, kVarR4[0]).error());
  set<uint16_t>(3584, 1);
  // MUX: input 0 the ARITH result as a pair, input 1 VAR 4, selected by the LOGIC result
  ASSERT_FALSE(bind(11320, 3608).error());
  ASSERT_FALSE(bind(11328, kVarI4[3]).error());
  ASSERT_FALSE(bind(11272, 3096).error());
  set<uint16_t>(11280, 1);
  // BIT: pack VAR 1 and VAR 3 into two bytes
  ASSERT_FALSE(bind(12936, kVarI4[0]).error());
  ASSERT_FALSE(bind(12944, kVarI4[2]).error());
  set<uint32_t>(12808, 0xFF);
  set<uint32_t>(12816, 0xFF);
  set<uint32_t>(12880, 8);
  // The mode comes after the binding of input 1, without which it is refused with 67.
  set<uint16_t>(12800, 4);
  // EVWR: the BIT result into 584 once per rising edge of the LOGIC result
  ASSERT_FALSE(bind(4608, 3096).error());
  ASSERT_FALSE(bind(4616, 13016).error());
  ASSERT_FALSE(bind(4632, 584).error());
  set<int32_t>(584, 0);
  cycle();
  EXPECT_EQ(i4(3096), 1);
  EXPECT_FLOAT_EQ(r4(3624), 2.5f);
  EXPECT_EQ(i4(3608), 2);
  EXPECT_FLOAT_EQ(r4(3616), 0.5f);
  set<uint16_t>(11264, 2);  // selects input 1 (LOGIC result 1) without offset
  cycle();
  EXPECT_EQ(i4(11288), 4);
  EXPECT_EQ(static_cast<uint32_t>(i4(13016)), 0x0301u);
  EXPECT_EQ(i4(584), 0) << "LOGIC has been 1 since EVWR was created: no edge yet";
  set<int32_t>(kVarI4[3], 0);  // LOGIC falls; MUX switches to the ARITH result without a jump
  EXPECT_EQ(i4(3096), 0);
  EXPECT_NEAR(pair(11288), 4.0, 1e-6) << "held offset: the previous output 4 minus 2.5";
  // The offset 1.5 is kept as (2, -0.5): integer parts 4 - 2 and fractions 0 - 0.5 are subtracted
  // separately.
  EXPECT_EQ(i4(11304), 2);
  EXPECT_FLOAT_EQ(r4(11312), -0.5f);
  set<int32_t>(kVarI4[3], 4);  // rising edge
  EXPECT_EQ(i4(584), 0x0301);
  set<int32_t>(584, 0);
  cycle(3);
  EXPECT_EQ(i4(584), 0) << "once per edge";
  set<int32_t>(kVarI4[2], 5);
  // EVWR still has its default mode 1, so the new BIT result reaches 584 after LOGIC has fallen
  // and risen again; 5 in the second byte gives 0x0501.
  set<int32_t>(kVarI4[3], 0);
  set<int32_t>(kVarI4[3], 4);
  EXPECT_EQ(i4(584), 0x0501);
}

}  // namespace

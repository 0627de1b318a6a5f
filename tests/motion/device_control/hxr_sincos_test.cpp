// The fast sine and cosine (the fitted values at 0, wrapping by full turns, negative
// angles, the largest error over the callers' domain) and the zeroed allocation from the
// instance's heap.
#include "hxr_rig.hpp"
#include "hxr_heap.h"
#include "hxr_sincos.h"
#include <cmath>

namespace {

TEST(HxrSinCos, ZeroGivesTheFitNotTheExactValues) {
  float s = 1, c = 0;
  sincos_fast(0.0f, &s, &c);
  EXPECT_NEAR(s, -0.000063f, 1e-9);
  EXPECT_NEAR(c, 1.000005f, 1e-9);
}

TEST(HxrSinCos, AnglesWrapByFullTurnsBothWays) {
  const float twopi = 6.2831853f;
  const float angles[] = {0.1f, 1.0f, 2.5f, -0.7f, 3.0f};
  for (float x : angles) {
    float s0, c0, s1, c1;
    sincos_fast(x, &s0, &c0);
    sincos_fast(x + twopi, &s1, &c1);
    // up to the truncation of x * 2^22 / 2pi: one step of 1.5e-6 rad
    EXPECT_NEAR(s1, s0, 4e-6) << x;
    EXPECT_NEAR(c1, c0, 4e-6) << x;
    EXPECT_NEAR(s0, std::sin(x), 6.3e-5) << x;
    EXPECT_NEAR(c0, std::cos(x), 6.3e-5) << x;
  }
  float s, c;
  sincos_fast(2.0f * 3.14159265f + 0.1f, &s, &c);
  float s01, c01;
  sincos_fast(0.1f, &s01, &c01);
  EXPECT_NEAR(s, s01, 4e-6);
  EXPECT_NEAR(c, c01, 4e-6);
}

TEST(HxrSinCos, LargestErrorOverTheDomainIsTheFits) {
  double worst = 0;
  for (double x = -3217.0; x <= 3217.0; x += 0.003) {
    const float xf = static_cast<float>(x);
    float s, c;
    sincos_fast(xf, &s, &c);
    worst = std::max(worst, std::fabs(s - std::sin(static_cast<double>(xf))));
    worst = std::max(worst, std::fabs(c - std::cos(static_cast<double>(xf))));
  }
  EXPECT_LE(worst, 6.3e-5 + 1e-7) << "the fit's 6.3E-5, plus float rounding of the evaluation";
  // outside the domain the result stays a defined value of the table
  float s, c;
  sincos_fast(1e30f, &s, &c);
  EXPECT_LE(std::fabs(s), 1.001f);
  sincos_fast(NAN, &s, &c);
  EXPECT_NEAR(s, -0.000063f, 1e-9);
}

TEST(HxrSinCos, TableRowsAreSymmetric) {
  for (int k = 0; k < 16; ++k)
    for (int j = 0; j < 6; ++j) EXPECT_EQ(SICO_A[k + 16][j], -SICO_A[k][j]) << k << "," << j;
  for (int k = 0; k < 32; ++k)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(SICO_A[k][3 + j], SICO_A[(k + 8) % 32][j]) << k << "," << j;
}

class HxrSinCosHeap : public HxrRig {};

TEST_F(HxrSinCosHeap, SafeCallocZeroesWholeWords) {
  ASSERT_EQ(start(1), 0u);
  HxrInst* h = inst.get();
  // dirty a block, give it back, and take it again zeroed
  auto* p = static_cast<uint8_t*>(orv_malloc(h, 40));
  ASSERT_NE(p, nullptr);
  std::memset(p, 0xA5, 40);
  orv_free(h, p);
  auto* q = static_cast<uint8_t*>(safe_calloc(h, 3, 13));  // 39 bytes: 10 words
  ASSERT_EQ(q, p) << "the same block again";
  for (int i = 0; i < 40; ++i) EXPECT_EQ(q[i], 0) << i;
  EXPECT_EQ(safe_calloc(h, 0x10000u, 0x10000u), nullptr) << "n * s overflows";
  EXPECT_EQ(safe_calloc(h, 1, HXR_HEAP_MAX + 1), nullptr) << "larger than a segment";
}

}  // namespace

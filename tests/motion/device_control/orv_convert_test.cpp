// The motion libraries' double to 64-bit integer conversion without the x87 unit
// (orv10/orv_convert.h) against the language's own conversion, which truncates toward
// zero: at the edges of its two paths (2^31, 2^32, 2^52, 2^62) and over every binary
// exponent up to 2^62 with whole and fractional values of both signs.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <random>
#include "orv10/orv_convert.h"

namespace {

TEST(OrvConvert, TruncatesAsTheLanguageAtTheEdgesOfItsPaths) {
  const double edges[] = {0.0, 2147483648.0, 4294967296.0, 6442450944.0, 4503599627370496.0, 4611686018427387904.0};
  for (double e : edges) {
    for (double d : {-1.5, -1.0, -0.5, -0.0, 0.0, 0.25, 0.5, 1.0, 1.5}) {
      for (double sign : {1.0, -1.0}) {
        const double x = sign * e + d;
        if (!(std::fabs(x) < 9.2e18)) continue;
        EXPECT_EQ(orv_trunc_i64(x), static_cast<int64_t>(x)) << x;
        const double next = std::nextafter(x, 0.0), prev = std::nextafter(x, sign * 1e19);
        EXPECT_EQ(orv_trunc_i64(next), static_cast<int64_t>(next)) << next;
        EXPECT_EQ(orv_trunc_i64(prev), static_cast<int64_t>(prev)) << prev;
      }
    }
  }
  // The largest magnitudes in range, and the low 32 bits that the profile's pair keeps.
  const double top = std::ldexp(1.0, 63);
  EXPECT_EQ(orv_trunc_i64(std::nextafter(top, 0.0)), static_cast<int64_t>(std::nextafter(top, 0.0)));
  EXPECT_EQ(orv_trunc_i64(-top), INT64_MIN);
  EXPECT_EQ(static_cast<uint32_t>(static_cast<uint64_t>(orv_trunc_i64(-4294967297.0))), 0xFFFFFFFFu);
  EXPECT_EQ(static_cast<uint32_t>(static_cast<uint64_t>(orv_trunc_i64(4294967296.0 * 3.0 + 7.75))), 7u);
}

TEST(OrvConvert, TruncatesAsTheLanguageOverEveryExponent) {
  std::mt19937_64 rng(89);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  for (int e = 0; e <= 62; ++e) {
    for (int i = 0; i < 2000; ++i) {
      double x = std::ldexp(mantissa(rng), e);
      if (i % 2) x = -x;
      if (i % 3 == 0) x = std::floor(x);  // whole values as the callers pass them
      ASSERT_EQ(orv_trunc_i64(x), static_cast<int64_t>(x)) << x;
    }
  }
}

}  // namespace

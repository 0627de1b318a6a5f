// Query values: reading from memory, conversions by kind, text form, comparisons
// across kinds, nearly equal reals and the pattern match.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "kest/query/QueryVariant.hpp"
#include "llvm/ADT/SmallString.h"

namespace {

using kest::QueryVariant;
using V = QueryVariant;

// The buffer starts empty for each call, so the result is this value's form alone. That matters
// because getAsString appends numbers to what the buffer already holds.
std::string text(const V& v) {
  llvm::SmallString<50> s;
  v.getAsString(s);
  return s.str().str();
}

// One value object takes all the reads in turn, so each step also checks that the kind follows the
// new type code and not the previous content.
TEST(QueryVariantAssign, ReadsByTypeCode) {
  int8_t sint = -5;
  uint16_t word = 65535;
  float real = 1.5f;
  uint64_t lword = 7;
  char str[] = "abc";
  V v;
  v.assign(ZR_IEC_SINT, &sint);
  EXPECT_EQ(v.kind(), V::KIND_SIGNED);
  EXPECT_EQ(v.asSigned(), -5);
  v.assign(ZR_IEC_WORD, &word);
  EXPECT_EQ(v.kind(), V::KIND_UNSIGNED);
  EXPECT_EQ(v.asUnsigned(), 65535u);
  v.assign(ZR_IEC_REAL, &real);
  EXPECT_EQ(v.kind(), V::KIND_REAL);
  EXPECT_EQ(v.asReal(), 1.5);
  v.assign(ZR_IEC_LWORD, &lword);  // not read: unchanged
  EXPECT_EQ(v.kind(), V::KIND_REAL);
  v.assign(ZR_IEC_STRING, str);
  // The addresses are compared, not the characters: no copy is made, so the variable must outlive
  // any use of the value.
  EXPECT_EQ(v.getStringPtr(), str);  // points into the variable
  // 4000000000 is above 2147483647, so a TIME read as a signed number would come out negative
  // here.
  uint32_t t = 4000000000u;
  v.assign(ZR_IEC_TIME, &t);
  EXPECT_EQ(v.kind(), V::KIND_UNSIGNED);
  EXPECT_EQ(v.asUnsigned(), 4000000000u);
}

TEST(QueryVariantConvert, TextToIntegers) {
  // s and u are the expected contents of the output variables after the call, for failures too.
  // Both are preloaded with 77, so 77 beside a false means the output was left alone, while 0
  // means the call failed and still wrote 0. For "abc" the signed conversion keeps 77 and the
  // unsigned one stores 0.
  struct Case { const char* text; bool okSigned; long s; bool okUnsigned; unsigned long u; };
  const Case cases[] = {
      {"0x1F", true, 31, true, 31},   {"010", true, 8, true, 8},
      {"0b101", true, 5, true, 5},    {"0o17", true, 15, true, 15},
      {"08", true, 8, true, 8},       // no octal number: iec_str2double
      {" 5", true, 5, true, 5},       // no integer: iec_str2double accepts the blank
      {"TRUE", true, 1, true, 1},     {"false", true, 0, true, 0},
      {"True", false, 77, false, 0},  // no truth value, no number
      {"-3", true, -3, false, 77},    // no unsigned integer; iec_str2double gives a real < 0
      {"4294967295", false, 77, true, 4294967295u},
      {"4294967296", false, 77, false, 77},  // too large; the real is out of range: unchanged
      {"0x100000000", false, 77, false, 0},  // too large; no real either
      {"2.5", true, 3, true, 3},      {"-2.5", true, -3, false, 77},
      {"abc", false, 77, false, 0},   {"", false, 77, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    V v = V::fromText(c.text);
    long s = 77;
    unsigned long u = 77;
    EXPECT_EQ(v.tryGetAsInt32(s), c.okSigned);
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(v.tryGetAsUint32(u), c.okUnsigned);
    EXPECT_EQ(u, c.u);
  }
}

// Halves round away from zero: -2.5 gives -3 and 2.5 gives 3. The real 2147483646.6 is refused by
// both conversions, although rounding it would give 2147483647.
TEST(QueryVariantConvert, ByKind) {
  long s = 0;
  unsigned long u = 0;
  double d = 0;
  EXPECT_TRUE(V::fromReal(-2.5).tryGetAsInt32(s));
  EXPECT_EQ(s, -3);
  EXPECT_FALSE(V::fromReal(-2.5).tryGetAsUint32(u));
  EXPECT_TRUE(V::fromReal(2.5).tryGetAsUint32(u));
  EXPECT_EQ(u, 3u);
  EXPECT_FALSE(V::fromReal(2147483646.6).tryGetAsInt32(s));
  EXPECT_FALSE(V::fromReal(2147483646.6).tryGetAsUint32(u));
  EXPECT_FALSE(V::fromReal(std::nan("")).tryGetAsInt32(s));

  // Above the signed range the value keeps its unsigned text form, and the signed conversion fails
  // instead of wrapping to -294967296.
  V big = V::fromUnsigned(4000000000u);
  EXPECT_EQ(text(big), "4000000000");
  EXPECT_TRUE(big.tryGetAsUint32(u));
  EXPECT_FALSE(big.tryGetAsInt32(s));
  EXPECT_FALSE(V::fromSigned(-1).tryGetAsUint32(u));

  // As a double, a time stamp is its seconds plus milliseconds / 1000, so 100 and 250 give 100.25.
  // The offset of 60 does not enter, and the integer conversion takes the seconds alone.
  V ts = V::fromTimeStamp(100, 250, 60, false);
  EXPECT_TRUE(ts.tryGetAsDouble(d));
  EXPECT_DOUBLE_EQ(d, 100.25);
  EXPECT_TRUE(ts.tryGetAsInt32(s));
  EXPECT_EQ(s, 100);
  EXPECT_FALSE(V::fromTimeStamp(3000000000u, 0, 0, false).tryGetAsInt32(s));
  EXPECT_FALSE(V().tryGetAsDouble(d));
  EXPECT_FALSE(V().tryGetAsUint32(u));
}

TEST(QueryVariantText, Forms) {
  EXPECT_EQ(text(V()), "");
  EXPECT_EQ(text(V::fromSigned(-42)), "-42");
  EXPECT_EQ(text(V::fromReal(1.5)), "1.500000");
  // With six decimals, 1e300 would need 301 digits before the point, so this value reaches the
  // length limit.
  EXPECT_EQ(text(V::fromReal(1e300)).size(), 19u);  // cut to 19 characters
  // Milliseconds are padded to three digits, so 5 becomes .005. The offset is printed only when
  // the last argument is true: -90 minutes then reads -01:30.
  EXPECT_EQ(text(V::fromTimeStamp(1700000000u, 5, 120, false)), "1700000000.005");
  EXPECT_EQ(text(V::fromTimeStamp(1700000000u, 5, -90, true)), "1700000000.005 -01:30");
  // Both calls share this buffer, so their order matters: the text first removes the x, then the
  // number is added behind it.
  llvm::SmallString<50> s("x");
  V::fromText("abc").getAsString(s);  // text replaces
  EXPECT_EQ(s.str(), "abc");
  V::fromUnsigned(7).getAsString(s);  // numbers append
  EXPECT_EQ(s.str(), "abc7");
}

// Reals are equal when nearly so: 0.1 + 0.2 and 0.3 are neighbouring doubles, while 1.0000001 is
// hundreds of millions of steps away from 1.0.
TEST(QueryVariantCompare, EqualityAcrossKinds) {
  EXPECT_TRUE(V::fromReal(0.1 + 0.2) == V::fromReal(0.3));
  EXPECT_FALSE(V::fromReal(1.0) == V::fromReal(1.0000001));
  EXPECT_TRUE(V::fromText("10") == V::fromUnsigned(10));
  EXPECT_TRUE(V::fromUnsigned(10) == V::fromText("10"));
  EXPECT_TRUE(V::fromText("10") == V::fromSigned(10));
  EXPECT_TRUE(V::fromSigned(10) == V::fromText("10"));
  // A failed unsigned conversion of "abc" leaves 0 in its output, so a comparison that ignored the
  // failure would report equality here.
  EXPECT_FALSE(V::fromText("abc") == V::fromUnsigned(0));
  EXPECT_FALSE(V::fromText("abc") == V::fromText("ABC"));
  EXPECT_TRUE(V::fromText("abc") == V::fromText("abc"));
  // These two share the same 32 bits, since 4294967296 - 294967296 = 4000000000. Equality must
  // therefore respect the sign and not compare raw words.
  EXPECT_FALSE(V::fromUnsigned(4000000000u) == V::fromSigned(-294967296));
  EXPECT_TRUE(V::fromUnsigned(4000000000u) == V::fromUnsigned(4000000000u));
  EXPECT_FALSE(V() == V());
  // Two time stamps are equal only if their milliseconds agree as well, yet against a plain number
  // the seconds alone count.
  V a = V::fromTimeStamp(100, 900, 0, false), b = V::fromTimeStamp(100, 100, 0, false);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a == V::fromUnsigned(100));
}

// A comparison that cannot be made is false in both directions, as with "abc" against 3. A false >
// therefore does not imply <=, and neither operator may be replaced by negating the other.
TEST(QueryVariantCompare, OrderingAcrossKinds) {
  EXPECT_TRUE(V::fromText("B") > V::fromText("A"));
  EXPECT_TRUE(V::fromText("A") < V::fromText("B"));
  EXPECT_TRUE(V::fromText("5") > V::fromSigned(3));
  EXPECT_TRUE(V::fromSigned(3) < V::fromText("5"));
  EXPECT_FALSE(V::fromText("abc") > V::fromSigned(3));
  EXPECT_FALSE(V::fromText("abc") < V::fromSigned(3));
  EXPECT_FALSE(V::fromUnsigned(4000000000u) > V::fromUnsigned(1));  // as signed: fails
  EXPECT_TRUE(V::fromUnsigned(5) > V::fromSigned(-1));
  EXPECT_FALSE(V::fromReal(std::nan("")) > V::fromReal(1));
  EXPECT_FALSE(V::fromReal(1) < V::fromReal(std::nan("")));
  V a = V::fromTimeStamp(100, 900, 0, false), b = V::fromTimeStamp(100, 100, 0, false);
  EXPECT_FALSE(a > b);  // seconds alone
  EXPECT_FALSE(a < b);
  EXPECT_TRUE(V::fromTimeStamp(101, 0, 0, false) > a);
  // Both numbers exceed the signed 32-bit range and still order correctly, unlike the two unsigned
  // values above.
  EXPECT_TRUE(V::fromTimeStamp(3000000000u, 0, 0, false) > V::fromUnsigned(2999999999u));
  EXPECT_FALSE(V() < V::fromSigned(1));
}

// nextafter moves to the adjacent double, so the distance is counted in representable values: two
// steps pass, five do not.
TEST(QueryVariantCompare, FloatsWithinFourUnits) {
  double one = 1.0;
  EXPECT_TRUE(kest::areFloatsEqual(one, std::nextafter(std::nextafter(one, 2.0), 2.0)));
  double far = one;
  for (int i = 0; i < 5; ++i) far = std::nextafter(far, 2.0);
  EXPECT_FALSE(kest::areFloatsEqual(one, far));
  EXPECT_TRUE(kest::areFloatsEqual(0.0, -0.0));
  // The bit patterns of these two differ in the sign bit, yet they are one step apart in value, so
  // the distance has to be measured across zero.
  EXPECT_TRUE(kest::areFloatsEqual(std::numeric_limits<double>::denorm_min(), -0.0));
  double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(kest::areFloatsEqual(inf, inf));
  EXPECT_FALSE(kest::areFloatsEqual(inf, -inf));
  EXPECT_FALSE(kest::areFloatsEqual(std::nan(""), std::nan("")));
}

// The pattern is the argument, and it must cover the whole text: "OVERHEAT" without the star fails
// against "Motor overheat". Case is ignored, and a number on either side takes part in its text
// form.
TEST(QueryVariantLike, PatternsOnTextForms) {
  EXPECT_TRUE(V::fromText("Motor overheat").like(V::fromText("*OVERHEAT")));
  EXPECT_FALSE(V::fromText("Motor overheat").like(V::fromText("OVERHEAT")));
  EXPECT_TRUE(V::fromUnsigned(42).like(V::fromText("4?")));
  EXPECT_TRUE(V::fromUnsigned(42).like(V::fromSigned(42)));
  EXPECT_FALSE(V::fromUnsigned(42).like(V::fromSigned(43)));
  EXPECT_TRUE(V::fromText("x42").like(V::fromUnsigned(42)) == false);
  EXPECT_TRUE(V::fromText("42").like(V::fromUnsigned(42)));
}

}  // namespace

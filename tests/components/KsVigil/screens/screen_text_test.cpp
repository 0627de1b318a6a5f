// The text copies of the operator screens' fixed fields: UTF-8 into WSTRING(255) checked
// (one U+FFFD per invalid sequence, cut at 255 units without splitting a surrogate pair,
// always terminated), into STRING fields as bytes, and WSTRING back to UTF-8.
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "ScreenText.hpp"

namespace ST = ksvigil::ScreenText;

namespace {

// Each direction of the conversion runs through a table of cases, and small hand-made buffers
// cover the edges of the capacity. Target fields are filled with a marker first, so a check can
// tell a written zero from a unit that was never touched. The returned count leaves out the
// terminator, which makes it the index where the terminator must stand. The way back to UTF-8
// appends to a string instead of replacing it.
std::u16string unitsOf(const uint16_t* f, std::size_t n) { return std::u16string(f, f + n); }

struct WideCase {
  const char* what;
  std::string utf8;
  std::u16string expected;
};

}  // namespace

TEST(ScreenText, Utf8IntoWideFieldsIsCheckedCutAndTerminated) {
  // The lengths sit around the limit of 255 units: 253 plus a pair is exactly 255 and fits, while
  // 254 plus a pair would need 256.
  const std::string a253(253, 'a'), a254(254, 'a'), a300(300, 'a');
  const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600, a surrogate pair in UTF-16
  // Literals such as "a\xFF" "b" are split because a hex escape takes in every hex digit that
  // follows, and b is one.
  const std::vector<WideCase> cases = {
      {"ascii", "abc", u"abc"},
      {"empty", "", u""},
      {"two- and three-byte forms", "\xC3\xA4\xE2\x82\xAC", u"\u00E4\u20AC"},
      {"a pair", smile, u"\U0001F600"},
      {"an invalid byte", "a\xFF" "b", u"a\uFFFDb"},
      {"a stray trail byte", "a\x80" "b", u"a\uFFFDb"},
      {"cut inside a sequence at the end", "ab\xE2\x82", u"ab\uFFFD"},
      {"an overlong form, one mark for the sequence", "\xC0\xAF" "x", u"\uFFFDx"},
      {"an encoded surrogate", "\xED\xA0\x80" "x", u"\uFFFDx"},
      {"a lead without its trail", "\xE2" "x", u"\uFFFDx"},
      {"256 units cut at 255", a300, std::u16string(255, u'a')},
      {"a pair that fits at the end", a253 + smile, std::u16string(253, u'a') + u"\U0001F600"},
      {"a pair that would be split is left out", a254 + smile + "b", std::u16string(254, u'a')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uint16_t field[ST::kWideUnits];
    std::fill(std::begin(field), std::end(field), uint16_t{0x4141});
    const std::size_t n = ST::toWide(field, c.utf8);
    EXPECT_EQ(n, c.expected.size());
    EXPECT_EQ(unitsOf(field, n), c.expected);
    EXPECT_EQ(field[n], 0u) << "terminated behind the text";
    EXPECT_EQ(field[ST::kWideUnits - 1], 0u) << "and in the last unit";
    // The last unit was just found to be zero, so the marker is looked for only before it. With n
    // = 255 this also keeps the index from reaching 256, past the end.
    if (n + 1 < ST::kWideUnits - 1) {
      EXPECT_EQ(field[n + 1], 0x4141u) << "nothing written beyond";
    }
  }
}

TEST(ScreenText, SmallAndMissingFields) {
  uint16_t one[1] = {7};
  EXPECT_EQ(ST::toWide(one, "abc"), 0u);
  EXPECT_EQ(one[0], 0u);
  uint16_t three[3] = {7, 7, 7};
  // Two units of text and the terminator fill the three units exactly.
  EXPECT_EQ(ST::toWide(three, "\xF0\x9F\x98\x80"), 2u);
  EXPECT_EQ(unitsOf(three, 3), std::u16string(u"\U0001F600") + u'\0');
  EXPECT_EQ(ST::toWide(three, "x\xF0\x9F\x98\x80"), 1u) << "room for one unit: the pair is left out";
  EXPECT_EQ(ST::toWide(nullptr, 10, "abc"), 0u);
  uint16_t untouched = 9;
  EXPECT_EQ(ST::toWide(&untouched, 0, "abc"), 0u);
  EXPECT_EQ(untouched, 9u);

  char s[256];
  const std::string long300(300, 'z');
  EXPECT_EQ(ST::toString(s, long300), 255u);
  EXPECT_EQ(std::string(s), std::string(255, 'z'));
  char small[4] = {'q', 'q', 'q', 'q'};
  EXPECT_EQ(ST::toString(small, "ab"), 2u);
  EXPECT_STREQ(small, "ab");
  // Unlike the wide copy, the byte copy leaves the last element alone when the text is shorter.
  EXPECT_EQ(small[3], 'q');
  EXPECT_EQ(ST::toString(nullptr, 4, "ab"), 0u);
}

TEST(ScreenText, WideFieldsBackToUtf8) {
  // The limit counts UTF-16 units, not characters: in the case with limit 2 the lead is read and
  // its trail is not, so one U+FFFD comes out.
  const struct {
    const char* what;
    std::u16string units;
    std::size_t limit;
    std::string utf8;
  } cases[] = {
      {"plain", u"a\u00E4\u20AC", 256, "a\xC3\xA4\xE2\x82\xAC"},
      {"a pair", u"\U0001F600", 256, "\xF0\x9F\x98\x80"},
      {"a lone lead", std::u16string(1, char16_t(0xD800)) + u"x", 256, "\xEF\xBF\xBDx"},
      {"a lone trail", std::u16string(1, char16_t(0xDC00)), 256, "\xEF\xBF\xBD"},
      {"a lead cut off by the limit", u"a\U0001F600", 2, "a\xEF\xBF\xBD"},
      {"read up to the zero unit", std::u16string(u"ab") + u'\0' + u"cd", 256, "ab"},
      {"read within the field's units", u"abcdef", 3, "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint16_t> field(c.units.begin(), c.units.end());
    std::string out = "=";
    // The vector holds no terminator of its own, so the limit is capped at its size to keep the
    // read inside it.
    ST::appendUtf8(out, field.data(), std::min(c.limit, field.size()));
    EXPECT_EQ(out, "=" + c.utf8);
  }
  std::string none;
  ST::appendUtf8(none, nullptr, 5);
  EXPECT_EQ(none, "");
}

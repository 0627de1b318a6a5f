// Strings: bounded copies, formatted appends, number digits and wildcard patterns.
#include <gtest/gtest.h>
#include <cctype>
#include <random>
#include <string>
#include <vector>
#include "kest/String.hpp"
#include "zr/sim/heap.h"
#include "zr/sim/reset.h"

// The string helpers are run on small tables of inputs with known results, at the edges of their
// buffers and number ranges. The wildcard matcher is also compared with a simple table-based
// matcher on random texts. Heap counters show what a long formatted append costs.
class Strings : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
};

struct PatternCase { const char* text; const char* pattern; bool caseSensitive; bool match; };

TEST_F(Strings, WildcardMatches) {
  // The pattern needs at least 70 characters: 60 for the question marks and 10 for the x's.
  // longText has 72, so the star takes "zz"; shortText has 69 and cannot match.
  const std::string longPattern = std::string(60, '?') + "*" + std::string(10, 'x');
  const std::string longText = std::string(60, 'a') + "zz" + std::string(10, 'x');
  const std::string shortText = std::string(60, 'a') + std::string(9, 'x');  // one x too few
  // "abcbc" against "*bc" needs a second try: the star first stops before the earlier "bc", finds
  // text left over, and has to take "abc" instead.
  const PatternCase cases[] = {
      {"abc", "a*", true, true},     {"abc", "*c", true, true},     {"abc", "a?c", true, true},
      {"abc", "*", true, true},      {"abc", "***", true, true},    {"abc", "ab", true, false},
      {"abc", "a?", true, false},    {"", "", true, true},          {"", "*", true, true},
      {"", "**", true, true},        {"", "?", true, false},        {"ABC", "abc", true, false},
      {"ABC", "abc", false, true},   {"ABC", "a*C", false, true},   {"a", "?", true, true},
      {"abcbc", "*bc", true, true},  {"abxc", "a*b*c", true, true}, {"abx", "a*b*c", true, false},
      {"x", "", true, false},        {"", "a*", true, false},       {"a*c", "a*c", true, true},
      {longText.c_str(), longPattern.c_str(), true, true},
      {shortText.c_str(), longPattern.c_str(), true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kest::comparePattern(c.text, c.pattern, c.caseSensitive), c.match)
        << '"' << c.text << "\" vs \"" << c.pattern << '"';
    // With NUL as the terminator, compareString must agree with comparePattern on each case.
    EXPECT_EQ(kest::compareString(c.text, c.pattern, c.caseSensitive, '\0'), c.match) << c.pattern;
  }
}

// The matcher as it was: a table of text prefixes by pattern prefixes, one row per
// character of the text, and std::tolower for the case.
bool referencePattern(const std::string& text, const std::string& pattern, bool caseSensitive) {
  // The casts matter for bytes above 127: std::tolower is undefined for negative values other than
  // EOF.
  auto same = [caseSensitive](char a, char b) {
    return caseSensitive ? a == b
                         : std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  const size_t m = pattern.size();
  std::vector<char> cur(m + 1, 0), prev;
  // cur[j] says whether the text read so far matches the first j pattern characters. Before any
  // text, only the empty pattern and leading stars match.
  cur[0] = 1;
  for (size_t j = 1; j <= m; ++j)
    if (pattern[j - 1] == '*') cur[j] = cur[j - 1];
  for (char c : text) {
    prev = cur;
    // Once a character has been read, the empty pattern no longer matches.
    cur[0] = 0;
    for (size_t j = 1; j <= m; ++j) {
      const char p = pattern[j - 1];
      // A star either takes this character too (prev[j]) or stands for nothing (cur[j - 1]).
      if (p == '*') cur[j] = prev[j] || cur[j - 1];
      else if (p == '?') cur[j] = prev[j - 1];
      else cur[j] = same(p, c) ? prev[j - 1] : 0;
    }
  }
  return cur[m] != 0;
}

TEST_F(Strings, WildcardMatchesAsTheTableOnRandomTexts) {
  // Few letters in both cases, bytes above 127, and '*' and '?' in the text as well, so
  // that many patterns match, several in more than one way.
  const char textChars[] = {'a', 'b', 'A', 'B', 'x', '?', '*', '\xC4', '\xE4'};
  const char patternChars[] = {'a', 'b', 'A', 'x', '?', '*', '*', '\xC4'};
  // The fixed seed gives the same sequence in each run, so a failing pair can be reproduced.
  std::mt19937 rng(7);
  int matches = 0;
  for (int i = 0; i < 40000; ++i) {
    std::string text, pattern;
    // Texts have 0 to 12 characters and patterns 0 to 8, so empty ones occur on both sides.
    for (size_t k = rng() % 13; k > 0; --k) text += textChars[rng() % sizeof textChars];
    for (size_t k = rng() % 9; k > 0; --k) pattern += patternChars[rng() % sizeof patternChars];
    const bool caseSensitive = (rng() & 1) != 0;
    const bool expected = referencePattern(text, pattern, caseSensitive);
    matches += expected;
    ASSERT_EQ(kest::comparePattern(text, pattern, caseSensitive), expected)
        << '"' << text << "\" vs \"" << pattern << "\" case " << caseSensitive;
  }
  EXPECT_GT(matches, 2000);  // the sample is not all misses
}

TEST_F(Strings, CompareStringStopsAtTerminator) {
  // Both sides end at the semicolon: "abc" is compared with "a*", and "rest" and "other" play no
  // part.
  EXPECT_TRUE(kest::compareString("abc;rest", "a*;other", true, ';'));
  // A null text matches nothing, not even a lone star.
  EXPECT_FALSE(kest::compareString(nullptr, "*", true, '\0'));
}

TEST_F(Strings, CopyCStringBoundsAndTerminates) {
  char field[5] = {'x', 'x', 'x', 'x', 'x'};
  // At most size - 1 characters are copied, here 4, and the result points at the terminating NUL.
  char* end = kest::copyCString(field, "abcdefgh", sizeof field);
  EXPECT_STREQ(field, "abcd");
  EXPECT_EQ(end, field + 4);
  char one[1] = {'x'};
  EXPECT_EQ(kest::copyCString(one, "abc", 1), one);
  EXPECT_EQ(one[0], '\0');
  char none[1] = {'x'};
  EXPECT_EQ(kest::copyCString(none, "abc", 0), none);
  EXPECT_EQ(none[0], 'x');  // no room: untouched
  char fixed[35];
  // Without a size argument the bound comes from the array itself: 35 gives 34 characters and the
  // NUL.
  kest::copyCString(fixed, std::string(50, 'q').c_str());
  EXPECT_EQ(std::string(fixed), std::string(34, 'q'));
}

TEST_F(Strings, FormattedAppendGrowsOnceAndDropsOverlongText) {
  std::string s = "head:";
  kest::stringAppendF(s, "%d-%s", 42, "x");
  EXPECT_EQ(s, "head:42-x");
  const std::string t300(300, 'a'), t2000(2000, 'b');
  kest::stringAppendF(s, "%s", t300.c_str());
  EXPECT_EQ(s.size(), 9u + 300u);
  // The limit lies between 300 and 2000 characters; a longer result is left out as a whole, not
  // cut.
  kest::stringAppendF(s, "%s", t2000.c_str());
  EXPECT_EQ(s.size(), 9u + 300u);  // dropped, string unchanged
  llvm::SmallString<16> v;
  kest::stringAppendF(v, "%s", t300.c_str());
  EXPECT_EQ(v.size(), 300u);
  EXPECT_EQ(kest::stringCreateF("%u/%u", 1u, 2u), "1/2");
  // The second pass uses the platform heap: one allocation, freed again.
  zr_heap_stats before = zr_heap_get_stats();
  std::string u;
  kest::stringAppendF(u, "%s", t300.c_str());
  zr_heap_stats after = zr_heap_get_stats();
  EXPECT_EQ(after.allocs - before.allocs, 1u);
  EXPECT_EQ(after.frees - before.frees, 1u);
}

TEST_F(Strings, NumberDigits) {
  struct Case { long v; unsigned base; const char* text; };
  // The lowest 32-bit value has no positive counterpart, so its digits cannot come from plain
  // negation in that width. Bases 1 and 17 give no text at all.
  const Case cases[] = {{0, 10, "0"}, {12, 10, "12"}, {-12, 10, "-12"}, {255, 16, "ff"}, {5, 2, "101"},
                        {-2147483647L - 1, 10, "-2147483648"}, {7, 1, ""}, {7, 17, ""}};
  for (const auto& c : cases) {
    kest::AssertString s;
    kest::appendNumber(s, c.v, c.base);
    EXPECT_EQ(std::string(s.str()), c.text) << c.v;
  }
  kest::AssertString u;
  // As a signed 32-bit number this value would be -1, so it shows that the unsigned path is taken.
  kest::appendUnsignedNumber(u, 4294967295ul, 10);
  EXPECT_EQ(std::string(u.str()), "4294967295");
}

// Wildcard names: only "*" is special, matching is case-sensitive, and a "*" inside the
// name is first taken literally by a "*" of the pattern.
#include <gtest/gtest.h>
#include "session/Wildcard.hpp"

using kest::KsAlarm::isWildcardMatch;
using kest::KsAlarm::isWildcardPattern;

namespace {

// A match must cover the whole name. For "*a" against "*", the pattern's star is used up on the
// name's own star, which leaves "a" facing an empty pattern, so the result is false. "aab" against
// "*ab" needs a retry: "ab" tried at the first "a" fails on the second "a", and the star has to
// take one more character.
TEST(Wildcard, PatternsAgainstNames) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"", "", true},           {"a", "", false},          {"", "*", true},          {"Overheat", "*", true},
      {"Overheat", "**", true}, {"Over", "Over*", true},   {"Overheat", "Over*", true}, {"overheat", "Over*", false},
      {"Ove", "Over*", false},  {"TankHigh", "*High", true}, {"HighTank", "*High", false}, {"High", "*High", true},
      {"*a", "*", false},       {"a*b", "a*", false},      {"abc", "a*", true},      {"abc", "abc", true},
      {"abd", "abc", false},    {"ab", "abc", false},      {"aab", "*ab", true},     {"aaab", "*aab", true},
      {"Line1.Temp", "Line*.T*p", true}, {"abcbd", "a*b?d", false}, {"axbyc", "a*b*c", true}, {"axbyd", "a*b*c", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isWildcardMatch(c.name, c.pattern), c.match) << c.name << " against " << c.pattern;
  }
}

TEST(Wildcard, NamesAndPatternsNeedNoTerminator) {
  const char name[] = {'T', 'e', 'm', 'p', 'X'};
  const char pattern[] = {'T', '*', 'p', '*'};
  EXPECT_TRUE(isWildcardMatch(name, 4, pattern, 3));
  // With length 5 the "X" belongs to the name, and the three pattern characters end at "p", so one
  // character is left over. The fourth pattern character, a star, takes it on the next line.
  EXPECT_FALSE(isWildcardMatch(name, 5, pattern, 3));
  EXPECT_TRUE(isWildcardMatch(name, 5, pattern, 4));
}

TEST(Wildcard, APatternIsATextWithAStar) {
  EXPECT_TRUE(isWildcardPattern("Tank*"));
  EXPECT_FALSE(isWildcardPattern("Tank"));
  EXPECT_FALSE(isWildcardPattern(""));
}

}  // namespace

// The time printer: every format letter, UTC offsets and %u, truncation, wildcard masks.
#include <gtest/gtest.h>
#include <string>
#include "kest/time/TimePrinter.hpp"
#include "zr/sim/reset.h"

using kest::TimePrinter;

namespace {
class TimePrinterTest : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
};

std::string show(TimePrinter& p, const char* format, unsigned int size = 64) {
  char buffer[64];
  const unsigned int n = p.print(format, buffer, size);
  EXPECT_EQ(n, std::string(buffer).size()) << format;
  return buffer;
}

constexpr unsigned long kSunday = 1798380309ul;       // 2026-12-27 14:05:09 UTC
constexpr unsigned long kJanuary = 1767323045ul;      // 2026-01-02 03:04:05 UTC
struct LetterCase { unsigned long seconds; short ms; short offset; const char* format; const char* text; };
}  // namespace

TEST_F(TimePrinterTest, Letters) {
  const LetterCase cases[] = {
      {kSunday, 7, 0, "%Y", "2026"},           {kSunday, 7, 0, "%C", "20"},
      {kSunday, 7, 0, "%y", "26"},             {kSunday, 7, 0, "%m", "12"},
      {kSunday, 7, 0, "%d", "27"},             {kSunday, 7, 0, "%e", "27"},
      {kSunday, 7, 0, "%H", "14"},             {kSunday, 7, 0, "%k", "14"},
      {kSunday, 7, 0, "%I", "02"},             {kSunday, 7, 0, "%M", "05"},
      {kSunday, 7, 0, "%S", "09"},             {kSunday, 7, 0, "%L", "007"},
      {kSunday, 7, 0, "%R", "14:05"},          {kSunday, 7, 0, "%T", "14:05:09"},
      {kSunday, 7, 0, "%D", "12/27/26"},       {kSunday, 7, 0, "%F", "2026-12-27"},
      {kSunday, 7, 0, "%c", "2026-12-27 14:05:09.007"},
      {kSunday, 7, 0, "%s", "1798380309"},     {kSunday, 7, 0, "%z", "+00:00"},
      {kSunday, 7, 0, "[%u]", "[]"},           {kSunday, 7, 0, "100%%", "100%"},
      {kSunday, 7, 0, "%q", "q"},              {kSunday, 7, 0, "end%", "end"},
      {kSunday, 7, 0, "%Y-%m-%d %H:%M:%S:%L", "2026-12-27 14:05:09:007"},
      {kJanuary, 89, 0, "%e|%k|%I|%d|%m", "2|3|03|02|01"},
      {0, 0, 0, "%s", "0"},                    {0, 0, 0, "%F %T", "1970-01-01 00:00:00"},
      {1800, 0, 0, "%I", "12"},                {47100, 0, 0, "%I", "01"},   // 00:30, 13:05
      {43200, 0, 0, "%I", "12"},               {0, 0, 0, "%C%y", "1970"},
  };
  for (const auto& c : cases) {
    TimePrinter p(c.seconds, c.ms, c.offset);
    EXPECT_EQ(show(p, c.format), c.text) << c.format << " at " << c.seconds;
  }
}

TEST_F(TimePrinterTest, OffsetsAndUtcLetter) {
  const LetterCase cases[] = {
      {0, 0, 60, "%F %T", "1970-01-01 01:00:00"},
      {0, 0, 60, "%u%F %T", "1970-01-01 00:00:00"},
      {0, 0, 60, "%H %u%H", "01 00"},             // %u acts from where it stands
      {0, 0, 60, "%s", "3600"},                   {0, 0, 60, "%u%s", "0"},
      {0, 0, -90, "%z", "-01:30"},                {0, 0, 0, "%z", "+00:00"},
      {0, 0, 330, "%z", "+05:30"},                {0, 0, 60, "%u%z", "+01:00"},  // %z keeps the offset
      {kSunday, 250, -90, "%T.%L", "12:35:09.250"},
      {kSunday, 250, 600, "%c %z", "2026-12-28 00:05:09.250 +10:00"},  // next local day
      {kSunday, 250, 600, "%u%s.%L %z", "1798380309.250 +10:00"},
  };
  for (const auto& c : cases) {
    TimePrinter p(c.seconds, c.ms, c.offset);
    EXPECT_EQ(show(p, c.format), c.text) << c.format << " offset " << c.offset;
  }
}

TEST_F(TimePrinterTest, UtcLetterActsWithinOneCallOnly) {
  TimePrinter p(0, 0, 60);
  EXPECT_EQ(show(p, "%H"), "01");
  EXPECT_EQ(show(p, "%u%H"), "00");
  EXPECT_EQ(show(p, "%H"), "01");
  char mask[16];
  p.print("%u", mask, sizeof mask);
  p.printWildcards("%H", mask, sizeof mask);
  EXPECT_STREQ(mask, "??");
  EXPECT_EQ(show(p, "%H"), "01");
}

TEST_F(TimePrinterTest, MillisecondsAreReducedIntoTheSecond) {
  TimePrinter carry(10, 1500, 0);
  EXPECT_EQ(show(carry, "%s.%L"), "10.500");
  TimePrinter borrow(10, -1, 0);
  EXPECT_EQ(show(borrow, "%s.%L"), "9.999");
  EXPECT_EQ(borrow.seconds(), 9u);
}

TEST_F(TimePrinterTest, TruncationKeepsTheNul) {
  struct Cut { const char* format; unsigned int size; const char* text; };
  const Cut cases[] = {
      {"%Y-%m", 5, "1970"},        // four digits and the NUL
      {"%H", 2, "0"},              // a field cut after its first digit
      {"%S%L", 5, "00"},           // %L only whole
      {"%S%L", 6, "00000"},
      {"%c", 14, "1970-01-01 00"},
      {"abc", 1, ""},
      {"%s", 4, "360"},            // plain numbers are cut too
  };
  for (const auto& c : cases) {
    TimePrinter p(c.format[1] == 's' ? 3600 : 0);
    EXPECT_EQ(show(p, c.format, c.size), c.text) << c.format << " size " << c.size;
  }
}

TEST_F(TimePrinterTest, WildcardsMaskLetterOutputOnly) {
  TimePrinter p(kSunday, 7, 60);
  char buffer[64];
  struct Mask { const char* format; const char* text; };
  const Mask cases[] = {
      {"%F %T.%L", "####-##-## ##:##:##.###"},
      {"at %H:%M h", "at ##:## h"},
      {"%c", "####-##-## ##:##:##.###"},
      {"%z", "###:##"},
      {"%D", "##/##/##"},
      {"100%%", "100%"},
  };
  for (const auto& c : cases) {
    std::string expected = c.text;  // '#' stands for '?' (no trigraphs in the source)
    for (auto& ch : expected) if (ch == '#') ch = '?';
    const unsigned int n = p.printWildcards(c.format, buffer, sizeof buffer);
    EXPECT_EQ(buffer, expected) << c.format;
    EXPECT_EQ(n, expected.size());
  }
}

TEST_F(TimePrinterTest, FromCalendarRecords) {
  KV::Core::CRealtime rt{2026, 12, 27, 0, 14, 5, 9, 7, 123};
  TimePrinter fromRealtime(rt);
  EXPECT_EQ(fromRealtime.seconds(), kSunday);
  EXPECT_EQ(show(fromRealtime, "%c %z"), "2026-12-27 14:05:09.007 +00:00");
  DTStructure dt{2024, 2, 29, 4, 23, 59, 59, 999, 0};
  TimePrinter fromDt(dt);
  EXPECT_EQ(fromDt.seconds(), 1709251199u);
  EXPECT_EQ(show(fromDt, "%u%F %T.%L"), "2024-02-29 23:59:59.999");
}

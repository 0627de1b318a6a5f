// System time from calendar time (Gregorian rule), the corrected form, and the
// platform's calendar calls that the time printer stands on.
#include <gtest/gtest.h>
#include "kest/time/SysTime.hpp"
#include "zr/sim/clock.h"
#include "zr/dt.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"
#include "zr/sim/symbols.h"

using kest::SysTime;
using KV::Core::CRealtime;

namespace {
class SysTimeTest : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
};
UDINT addr(DTStructure& d) { return static_cast<UDINT>(reinterpret_cast<uintptr_t>(&d)); }
}  // namespace

TEST_F(SysTimeTest, CalendarToSecondsAndNanoseconds) {
  struct Case { CRealtime t; unsigned long seconds; long ns; };
  const Case cases[] = {
      {{1970, 1, 1, 4, 0, 0, 0, 0, 0}, 0ul, 0},
      {{2000, 3, 1, 3, 0, 0, 0, 0, 0}, 951868800ul, 0},           // 2000 is a leap year
      {{2024, 2, 29, 4, 23, 59, 59, 5, 6}, 1709251199ul, 5006000},
      {{2100, 2, 28, 0, 0, 0, 0, 0, 0}, 4107456000ul, 0},
      {{2100, 3, 1, 1, 0, 0, 0, 0, 0}, 4107542400ul, 0},          // 2100 is not: the next day
      {{2106, 2, 7, 0, 6, 28, 15, 999, 999}, 4294967295ul, 999999000},
  };
  for (const auto& c : cases) {
    CRealtime t = c.t;
    unsigned long s = 1;
    long ns = 1;
    SysTime::realToSysTime(t, s, ns);
    EXPECT_EQ(s, c.seconds) << c.t.year << "-" << int(c.t.month) << "-" << int(c.t.day);
    EXPECT_EQ(ns, c.ns);
  }
  EXPECT_TRUE(SysTime::isLeapYear(2000));
  EXPECT_FALSE(SysTime::isLeapYear(2100));
  EXPECT_TRUE(SysTime::isLeapYear(2024));
}

TEST_F(SysTimeTest, AgreesWithThePlatformCalendarOverTheWholeRange) {
  for (uint64_t s = 0; s <= 0xFFFFFFFFull; s += 86400ull * 29 + 3601) {
    DTStructure d{};
    ASSERT_EQ(DT_TO_DTStructure(static_cast<DATE_AND_TIME>(s), addr(d)), 0u);
    ASSERT_EQ(DTStructure_TO_DT(addr(d)), s);
    CRealtime t{d.year, d.month, d.day, d.wday, d.hour, d.minute, d.second, 0, 0};
    unsigned long secs = 0;
    long ns = 0;
    SysTime::realToSysTime(t, secs, ns);
    ASSERT_EQ(secs, s) << d.year << "-" << int(d.month) << "-" << int(d.day);
  }
}

TEST_F(SysTimeTest, CorrectedTimeSubtractsElapsedMillisecondsWithBorrow) {
  zr_clock_set_us(10'000'000);
  const long then = static_cast<long>(SysTime::msCount());
  EXPECT_EQ(then, 10000);
  zr_clock_advance_us(2'300'000);  // 2.3 s later
  CRealtime now{2026, 1, 1, 4, 0, 0, 10, 200, 0};
  unsigned long s = 0;
  long ns = 0;
  SysTime::realToCorrectedSysTime(now, then, s, ns);
  EXPECT_EQ(s, 1767225600ul + 10 - 3);
  EXPECT_EQ(ns, 900'000'000);
  CRealtime later{2026, 1, 1, 4, 0, 0, 10, 500, 0};
  SysTime::realToCorrectedSysTime(later, then, s, ns);
  EXPECT_EQ(s, 1767225600ul + 10 - 2);
  EXPECT_EQ(ns, 200'000'000);
}

TEST_F(SysTimeTest, PlatformCalendarBreakdownAndInvalidRecords) {
  DTStructure d{};
  ASSERT_EQ(DT_TO_DTStructure(1798380309u, addr(d)), 0u);
  EXPECT_EQ(d.year, 2026); EXPECT_EQ(d.month, 12); EXPECT_EQ(d.day, 27);
  EXPECT_EQ(d.wday, 0);  // a Sunday
  EXPECT_EQ(d.hour, 14); EXPECT_EQ(d.minute, 5); EXPECT_EQ(d.second, 9);
  EXPECT_EQ(DT_TO_DTStructure(0, 0), 1u);
  const DTStructure invalid[] = {
      {2026, 13, 1, 0, 0, 0, 0, 0, 0}, {2026, 0, 1, 0, 0, 0, 0, 0, 0}, {2100, 2, 29, 0, 0, 0, 0, 0, 0},
      {2026, 4, 31, 0, 0, 0, 0, 0, 0}, {2026, 1, 1, 0, 24, 0, 0, 0, 0}, {1969, 12, 31, 0, 0, 0, 0, 0, 0},
      {2106, 2, 7, 0, 6, 28, 16, 0, 0},
  };
  for (auto t : invalid) EXPECT_EQ(DTStructure_TO_DT(addr(t)), 0u) << t.year << "-" << int(t.month);
  DTStructure leap{2024, 2, 29, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(DTStructure_TO_DT(addr(leap)), 1709164800u);
  UDINT fn = 0;
  EXPECT_EQ(SystemGotSearch("DT_TO_DTStructure", &fn, nullptr, 0), 0);
  EXPECT_EQ(fn, static_cast<UDINT>(reinterpret_cast<uintptr_t>(&DT_TO_DTStructure)));
  EXPECT_EQ(SystemGotSearch("DTStructure_TO_DT", &fn, nullptr, 0), 0);
}

TEST_F(SysTimeTest, GetTimeReadsTheSimulatedClock) {
  zr_clock_set_epoch(1767225600u);
  zr_clock_advance_us(5'500'000);
  DTGetTime_typ fb{};
  fb.enable = 1;
  DTGetTime(&fb);
  EXPECT_EQ(fb.status, 0);
  EXPECT_EQ(fb.DT1, 1767225605u);
  zr_fault_arm("dt.gettime", 1);
  DTGetTime(&fb);
  EXPECT_EQ(fb.status, DT_ERR_CLOCK);
  fb.enable = 0;
  DTGetTime(&fb);
  EXPECT_EQ(fb.status, DT_DISABLED);
}

// The clock functions and the user log of the synchronous-I/O interface: found by name,
// on the simulated clock, recorded in order, removable, and empty again after a reset.
#include <gtest/gtest.h>
#include "zr/sim/clock.h"
#include "zr/sim/reset.h"
#include "zr/sim/sios.h"
#include "zr/sim/symbols.h"
#include "zr/symbols.h"

namespace {

// The search must give both status 0 and an address other than 0 for each name.
TEST(Sios, ClockFunctionsFollowTheSimulatedClockAndAreFoundByName) {
  zr_platform_reset();
  for (const char* name : {"_siosGetTimeUsec", "_siosGetTimeStamp", "_siosClockGetTime", "_UserLogEvent"}) {
    UDINT a = 0;
    EXPECT_EQ(SystemGotSearch(name, &a, nullptr, 0), 0u) << name;
    EXPECT_NE(a, 0u) << name;
  }
  // The high word is 5 and the low word 1234, so a 32-bit clock function shows 1234 and only
  // _siosClockGetTime shows the 5.
  zr_clock_set_us((5ull << 32) + 1234);
  EXPECT_EQ(_siosGetTimeUsec(), 1234u);
  EXPECT_EQ(_siosGetTimeStamp(), 1234u);
  UDINT lo = 0, hi = 0;
  _siosClockGetTime(&lo, &hi);
  EXPECT_EQ(lo, 1234u);
  EXPECT_EQ(hi, 5u);
  zr_sym_remove("_UserLogEvent");
  UDINT a = 0;
  EXPECT_NE(SystemGotSearch("_UserLogEvent", &a, nullptr, 0), 0u);
  zr_platform_reset();
  EXPECT_EQ(SystemGotSearch("_UserLogEvent", &a, nullptr, 0), 0u) << "back after a reset";
}

// Events are numbered from 0 since the reset, and a number keeps its meaning after older events
// are dropped.
TEST(Sios, UserLogRecordsEventsInOrder) {
  zr_platform_reset();
  zr_clock_advance_us(70);
  _UserLogEvent(1, 0x8001, 0, 0);
  _UserLogEvent(1, 0x8002, 3, 4);
  ASSERT_EQ(zr_userlog_count(), 2u);
  ZR_USERLOG_EVENT e{};
  ASSERT_TRUE(zr_userlog_get(1, &e));
  EXPECT_EQ(e.event, 0x8002u);
  EXPECT_EQ(e.a, 3u);
  EXPECT_EQ(e.time_us, zr_clock_now_us());
  EXPECT_FALSE(zr_userlog_get(2, &e));
  // These make 302 events in all, so 0 to 45 are dropped and 46 to 301 remain. Event 301 is the
  // last one written, with i = 299.
  for (int i = 0; i < 300; ++i) _UserLogEvent(1, static_cast<UDINT>(i), 0, 0);
  EXPECT_FALSE(zr_userlog_get(0, &e)) << "only the last 256 are kept";
  ASSERT_TRUE(zr_userlog_get(301, &e));
  EXPECT_EQ(e.event, 299u);
  zr_platform_reset();
  EXPECT_EQ(zr_userlog_count(), 0u);
}

}  // namespace

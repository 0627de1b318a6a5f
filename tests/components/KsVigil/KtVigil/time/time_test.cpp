// The alarm core's clocks and time text: tick stamps turned into wall-clock time with
// their true age also where the millisecond counter passes 2^31 and 2^32, durations
// between units, the printed time text, and the asynchronous process flag.
#include <gtest/gtest.h>
#include <cstring>
#include "time/AsyncProcess.hpp"
#include "time/Clocks.hpp"
#include "time/Duration.hpp"
#include "time/TimeText.hpp"
#include "zr/clock.h"
#include "zr/sim/clock.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"

using namespace kest::KsAlarm;

namespace {

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
  // A tick stamp as its owners record it: the 32-bit counter, sign-extended.
  static Milliseconds stamp() { return Milliseconds(static_cast<int32_t>(clock_ms())); }
};

TEST_F(ClockTest, DurationsConvertTowardZeroAndSubtractInTheFinerUnit) {
  EXPECT_EQ(durationCast<Seconds>(Milliseconds(-1500)).count(), -1);
  EXPECT_EQ(durationCast<Seconds>(Milliseconds(1999)).count(), 1);
  EXPECT_EQ(durationCast<Milliseconds>(Seconds(3)).count(), 3000);
  EXPECT_EQ((Milliseconds(1234) - Seconds(1)).count(), 234);
  EXPECT_EQ((Seconds(2) + Milliseconds(5)).count(), 2005);
  static_assert(std::is_same<decltype(Seconds(1) + Milliseconds(1)), Milliseconds>::value, "the finer unit");
}

TEST_F(ClockTest, TickStampsBecomeWallClockTimeByTheirAge) {
  zr_clock_advance_us(5000000);
  const Milliseconds then = stamp();
  zr_clock_advance_us(1500000);
  const int64_t now = HighResolutionClock::now().timeSinceEpoch().count();
  EXPECT_EQ(now, (int64_t{ZR_CLOCK_BOOT_EPOCH} * 1000) + 6500);
  EXPECT_EQ(HighResolutionClock::fromSystemCount(stamp()).timeSinceEpoch().count(), now);
  EXPECT_EQ(HighResolutionClock::fromSystemCount(then).timeSinceEpoch().count(), now - 1500);
  EXPECT_EQ(SystemClock::fromSystemCount(then).timeSinceEpoch().count(),
            SystemClock::now().timeSinceEpoch().count() - 1);
}

// The age is the wrapped unsigned difference: a stamp taken just before the counter
// passed 2^31 (or wrapped at 2^32) is 1500 ms old, not about 49.7 days.
TEST_F(ClockTest, AgesStayTrueWhereTheCounterPassesTwoToThe31And32) {
  for (uint64_t edge : {uint64_t{1} << 31, uint64_t{1} << 32}) {
    SCOPED_TRACE(edge);
    zr_clock_set_us((edge - 500) * 1000);
    const Milliseconds then = stamp();
    zr_clock_advance_us(1500000);
    const int64_t now = HighResolutionClock::now().timeSinceEpoch().count();
    EXPECT_EQ(HighResolutionClock::fromSystemCount(then).timeSinceEpoch().count(), now - 1500);
    EXPECT_EQ(tickAge(static_cast<uint32_t>(clock_ms()), static_cast<uint32_t>(then.count())), 1500u);
  }
}

TEST_F(ClockTest, SystemClockGivesTheEpochWhenTheCalendarCannotBeRead) {
  EXPECT_EQ(SystemClock::now().timeSinceEpoch().count(), int64_t{ZR_CLOCK_BOOT_EPOCH});
  zr_fault_arm("dt.gettime", 1);
  EXPECT_EQ(SystemClock::now().timeSinceEpoch().count(), 0);
  EXPECT_EQ(SystemClock::toDT(SystemClock::time_point(Seconds(0x100000005ll))), 5u);
}

TEST_F(ClockTest, TimeTextPrintsUtcWithMillisecondsAndStaysInsideItsBuffer) {
  const AlarmTimePoint t(Milliseconds(1700000000123ll));
  char buf[64];
  printTime(buf, t, nullptr);
  EXPECT_STREQ(buf, "2023-11-14 22:13:20:123");
  char other[64];
  printTime(other, t, "");
  EXPECT_STREQ(other, buf);
  printTime(other, t, "%Y-%m-%d %H:%M:%S:%L");
  EXPECT_STREQ(other, buf);
  printTime(other, t, "%H:%M");
  EXPECT_STREQ(other, "22:13");

  char small[8];
  std::memset(small, 'x', sizeof(small));
  printTime(llvm::MutableArrayRef<char>(small, 5), t, nullptr);
  EXPECT_STREQ(small, "2023");
  EXPECT_EQ(small[5], 'x');
  EXPECT_EQ(printTime(llvm::MutableArrayRef<char>(small, size_t{0}), t, nullptr), 0u);
  EXPECT_EQ(small[0], '2');
}

TEST(AsyncProcessTest, DoneOnlyAfterTheTokenWasTakenAndTheJobEnded) {
  AsyncProcess process;
  auto* token = static_cast<kest::AsyncResultToken<kest::DummyStruct>*>(nullptr);
  EXPECT_FALSE(process.done());
  token = static_cast<kest::AsyncResultToken<kest::DummyStruct>*>(process.token());
  EXPECT_FALSE(process.done());
  EXPECT_TRUE(token->started());
  EXPECT_FALSE(process.done());
  EXPECT_TRUE(token->completed());
  EXPECT_TRUE(process.done());
  process.reset();
  EXPECT_FALSE(process.done());
  EXPECT_EQ(process.source().state(), 0);
  // A source that is not idle counts only once the token was taken.
  AsyncProcess untaken;
  static_cast<kest::AsyncResultToken<kest::DummyStruct>*>(untaken.token())->started();
  untaken.reset();
  EXPECT_FALSE(untaken.done());
}

}  // namespace

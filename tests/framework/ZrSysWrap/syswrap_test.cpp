// The operating-system wrappers: locks over the kernel, refused creation as an
// exception, calendar arithmetic, loader phases and the system-anchor flags.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "kv/Exception.hpp"
#include "kv/Mutex.hpp"
#include "kv/Realtime.hpp"
#include "kv/System.hpp"
#include "zr/sim/anchor.h"
#include "zr/sim/clock.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"

using namespace KV::Core;

// The tests arm faults, move the clock and alter the system anchor, so each one begins with a
// platform reset.
class SysWrap : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
};

TEST_F(SysWrap, RefusedCriticalSectionThrowsWithKernelCode) {
  zr_fault_arm("rtk.create", 1);
  try {
    Mutex m("kest.Pool");
    FAIL() << "no exception";
  } catch (const KV::RuntimeException& e) {
    // The exception code is the kernel error combined with 0xD0000000: 4097 is 0x1001, which gives
    // 0xD0001001. The message shows the bare kernel number. The cast compares the bits regardless
    // of sign.
    EXPECT_EQ(static_cast<uint32_t>(e.code()), 0xD0000000u | RTK_ERR_NO_MEMORY);
    EXPECT_STREQ(e.what(), "RtkCreateCriticalSection() <kest.Pool> failed (Error 4097)");
  }
  Mutex ok(nullptr);  // the fault was used up
  ok.lock();
  ok.unlock();
}

TEST_F(SysWrap, RefusedSemaphoreThrows) {
  zr_fault_arm("rtk.create", 1);
  EXPECT_THROW(Semaphore(1, "s"), KV::RuntimeException);
}

TEST_F(SysWrap, SemaphoreCountsAndTryAcquireDoesNotWait) {
  Semaphore s(2, "pair");
  EXPECT_TRUE(s.tryAcquire(0));
  // This takes the second and last unit. It has to come while one is still left, because acquire,
  // unlike tryAcquire(0), would wait.
  s.acquire();
  EXPECT_FALSE(s.tryAcquire(0));
  s.release();
  EXPECT_TRUE(s.tryAcquire(0));
  Semaphore empty("empty", 0, 1);
  EXPECT_FALSE(empty.tryAcquire(0));
  empty.release();
  EXPECT_TRUE(empty.tryAcquire(0));
}

// An empty or null text is replaced by a placeholder naming the kind of exception, so what() has
// something to show in both cases.
TEST_F(SysWrap, ExceptionTexts) {
  EXPECT_STREQ(KV::RuntimeException(1, "").what(), "<KV::RuntimeError>");
  EXPECT_STREQ(KV::RuntimeException(1, nullptr).what(), "<KV::RuntimeError>");
  EXPECT_STREQ(KV::ArgumentException(2, "").what(), "<KV::ArgumentError>");
  EXPECT_THROW(KV::ArgumentException::Throw(3, "x"), KV::ArgumentException);
  // The text is longer than an exception keeps: only the first 79 characters survive.
  const std::string hundred(100, 'a');
  try {
    KV::ThrowRuntimeException(7, "%s", hundred.c_str());
  } catch (const KV::Exception& e) {
    EXPECT_EQ(e.code(), 7);
    EXPECT_EQ(std::string(e.what()), hundred.substr(0, 79));
  }
}

// Ticks are microseconds since 1 January 1601. One day is 86400000000, and 1 s, 2 ms and 3 us add
// 1002003. The fourth field is the weekday, which does not enter the sum: both 1601 dates pass 0.
TEST_F(SysWrap, RealtimeToTicks) {
  struct Case { CRealtime t; uint64_t ticks; };
  const Case cases[] = {
      {{1601, 1, 1, 0, 0, 0, 0, 0, 0}, 0},
      {{1970, 1, 1, 4, 0, 0, 0, 0, 0}, 11644473600000000ull},
      {{1601, 1, 2, 0, 0, 0, 1, 2, 3}, 86400000000ull + 1002003ull},
      {{2000, 3, 1, 3, 0, 0, 0, 0, 0}, 11644473600000000ull + 951868800ull * 1000000ull},  // leap year
  };
  for (const auto& c : cases) EXPECT_EQ(RealtimeToTicks(c.t), c.ticks) << c.t.year;
}

TEST_F(SysWrap, TimeDiffInResolutions) {
  EXPECT_EQ(TimeDiff::UsecPrecision(1500000, TimeDiff::Seconds), 1u);
  EXPECT_EQ(TimeDiff::UsecPrecision(1500000, TimeDiff::Milliseconds), 1500u);
  EXPECT_EQ(TimeDiff::UsecPrecision(1500000, TimeDiff::Microseconds), 1500000u);
  // An unknown resolution yields the highest 32-bit number, not an exception.
  EXPECT_EQ(TimeDiff::UsecPrecision(1500000, static_cast<TimeDiff::Resolution>(4)), 0xFFFFFFFFu);
  CRealtime a{2026, 5, 4, 1, 10, 0, 0, 0, 0};
  CRealtime b{2026, 5, 4, 1, 10, 0, 2, 500, 0};
  // The static form subtracts its first time from its second, while the member form subtracts its
  // argument from the object. The two calls therefore name a and b in opposite order for the same
  // 2500.
  EXPECT_EQ(CRealtime::timeDiff(a, b, TimeDiff::Milliseconds), 2500u);
  EXPECT_EQ(b.timeDiff(a, TimeDiff::Milliseconds), 2500u);
  // A negative difference wraps as an unsigned 32-bit number of microseconds.
  EXPECT_EQ(CRealtime::timeDiff(b, a, TimeDiff::Microseconds), 0xFFFFFFFFu - 2500000u + 1u);
}

TEST_F(SysWrap, ClocksReadTheSimulatedClock) {
  zr_clock_set_epoch(1767225600u);  // 2026-01-01, a Thursday
  // One hour and 123 us: the hour shows up in t.hour, the rest in t.microseconds, and the total
  // still fits in 32 bits.
  zr_clock_advance_us(3'600'000'123ull);
  EXPECT_EQ(GetUsecCounter(), 3'600'000'123u);
  CRealtime t{};
  GetRealtime(t);
  EXPECT_EQ(t.year, 2026);
  EXPECT_EQ(t.hour, 1);
  EXPECT_EQ(t.weekday, 4);
  EXPECT_EQ(t.microseconds, 123);
}

TEST_F(SysWrap, LoaderPhases) {
  // Each pair is an input and its expected phase. Inputs without a phase, such as 3, give -1,
  // while 32768 is passed through.
  const long init[][2] = {{2, 10}, {-2, 0}, {0, 11}, {1, 12}, {5, 40}, {32768, 32768}, {3, -1}, {-1, -1}};
  for (auto& p : init) EXPECT_EQ(GetSysInitPhase(p[0]), p[1]) << p[0];
  const long exitp[][2] = {{1, 1}, {2, 2}, {0, -1}, {3, -1}};
  for (auto& p : exitp) EXPECT_EQ(GetSysExitPhase(p[0]), p[1]) << p[0];
}

TEST_F(SysWrap, AnchorFlags) {
  EXPECT_TRUE(IsZrSim());
  EXPECT_FALSE(IsServiceMode());
  zr_anchor_set_service_mode(TRUE);
  EXPECT_TRUE(IsServiceMode());
  // The pointer leads to the live anchor: overwriting the two bytes at offset 14 changes what
  // IsZrSim reports.
  unsigned char* a = static_cast<unsigned char*>(GetRpsAnchorAddress(0));
  uint16_t other = 1;
  std::memcpy(a + 14, &other, 2);
  EXPECT_FALSE(IsZrSim());
}

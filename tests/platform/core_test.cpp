// The platform core: clock, heap counters, fault points, symbols, anchor, kernel sync.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "zr/sim/anchor.h"
#include "zr/sm.h"
#include "zr/sim/clock.h"
#include "zr/sim/fault.h"
#include "zr/sim/heap.h"
#include "zr/sim/rtk.h"
#include "zr/sim/reset.h"
#include "zr/sim/symbols.h"
#include "zr/sim/syslog.h"

namespace {
// Every test starts on a freshly booted platform.
class Platform : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
};
class PlatformClock : public Platform {};
class PlatformFault : public Platform {};
class PlatformHeap : public Platform {};
class PlatformSymbols : public Platform {};
class PlatformAnchor : public Platform {};
class PlatformKernel : public Platform {};
class PlatformSyslog : public Platform {};
class PlatformSyslogDeathTest : public Platform {};
}  // namespace

TEST_F(PlatformClock, AllTimeSourcesReadTheSimulatedClock) {
  ASSERT_EQ(zr_clock_epoch(), 1767225600u);  // boots at 2026-01-01 00:00:00 UTC, a Thursday
  zr_clock_advance_us(3'723'004'005ull);  // 1 h 2 min 3.004005 s
  EXPECT_EQ(RtkReadUsecCounter(), 3'723'004'005u);
  EXPECT_EQ(clock_ms(), 3'723'004u);
  RTCtime_typ rtc{};
  ASSERT_EQ(RtkGetRealTimeClock(&rtc), 0);
  EXPECT_EQ(rtc.year, 2026); EXPECT_EQ(rtc.month, 1); EXPECT_EQ(rtc.day, 1);
  EXPECT_EQ(rtc.wday, 4);
  EXPECT_EQ(rtc.hour, 1); EXPECT_EQ(rtc.minute, 2); EXPECT_EQ(rtc.second, 3);
  EXPECT_EQ(rtc.millisec, 4); EXPECT_EQ(rtc.microsec, 5);
}

TEST_F(PlatformClock, RealTimeClockHoldsPast2038) {
  zr_clock_set_epoch(2214172799u);  // 2040-02-29 23:59:59 UTC, a Wednesday
  RTCtime_typ rtc{};
  ASSERT_EQ(RtkGetRealTimeClock(&rtc), 0);
  EXPECT_EQ(rtc.year, 2040); EXPECT_EQ(rtc.month, 2); EXPECT_EQ(rtc.day, 29);
  EXPECT_EQ(rtc.wday, 3); EXPECT_EQ(rtc.hour, 23); EXPECT_EQ(rtc.second, 59);
  zr_clock_advance_us(1'000'000);
  ASSERT_EQ(RtkGetRealTimeClock(&rtc), 0);
  EXPECT_EQ(rtc.month, 3); EXPECT_EQ(rtc.day, 1); EXPECT_EQ(rtc.hour, 0);
  zr_platform_reset();
  EXPECT_EQ(zr_clock_epoch(), ZR_CLOCK_BOOT_EPOCH) << "a reset boots the clock's calendar too";
  EXPECT_EQ(zr_clock_now_us(), 0u);
}

TEST_F(PlatformFault, ArmedPointFailsCountTimesThenPasses) {
  zr_fault_arm("dt.gettime", 2);
  EXPECT_TRUE(zr_fault_hit("dt.gettime"));
  EXPECT_TRUE(zr_fault_hit("dt.gettime"));
  EXPECT_FALSE(zr_fault_hit("dt.gettime"));
  EXPECT_EQ(zr_fault_checks("dt.gettime"), 3u);
  zr_fault_arm("dt.gettime", -1);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(zr_fault_hit("dt.gettime"));
  zr_fault_clear("dt.gettime");
  EXPECT_FALSE(zr_fault_hit("dt.gettime"));
}

TEST_F(PlatformFault, EveryDeclaredPointIsKnownAndAnUndeclaredNameEndsTheProgram) {
#define ZR_FAULT_EXPECT_KNOWN(name) EXPECT_TRUE(zr_fault_known(name)) << name;
  ZR_FAULT_POINTS(ZR_FAULT_EXPECT_KNOWN)
#undef ZR_FAULT_EXPECT_KNOWN
  for (const char* wrong : {"com.pots", "x.op", "", "com", "COM.post"}) EXPECT_FALSE(zr_fault_known(wrong)) << wrong;
  EXPECT_DEATH(zr_fault_arm("com.pots", 1), "zr_fault_arm: \"com.pots\" is no fault point");
  EXPECT_DEATH(zr_fault_hit("x.op"), "zr_fault_hit: \"x.op\" is no fault point");
  EXPECT_DEATH(zr_fault_clear("config.open"), "zr_fault_clear: \"config.open\" is no fault point");
  EXPECT_DEATH(zr_fault_checks(nullptr), "zr_fault_checks: \"\\(null\\)\" is no fault point");
}

TEST_F(PlatformFault, TheNthCheckOfAnyPointFailsOnce) {
  const uint32_t start = zr_fault_checks_all();
  zr_fault_arm_nth(3);
  EXPECT_FALSE(zr_fault_hit("com.post"));
  EXPECT_FALSE(zr_fault_hit("xml.load"));
  EXPECT_STREQ(zr_fault_fired(), "");
  EXPECT_TRUE(zr_fault_hit("file.open")) << "the third check, whichever point";
  EXPECT_STREQ(zr_fault_fired(), "file.open");
  EXPECT_FALSE(zr_fault_hit("file.open")) << "once";
  EXPECT_EQ(zr_fault_checks_all() - start, 4u);
  EXPECT_EQ(zr_fault_checks("file.open"), 2u);
  zr_fault_arm_nth(1);
  zr_fault_arm_nth(0);
  EXPECT_FALSE(zr_fault_hit("com.post")) << "disarmed";
  zr_fault_arm("xml.save", 1);
  EXPECT_TRUE(zr_fault_hit("xml.save"));
  EXPECT_STREQ(zr_fault_fired(), "xml.save") << "an armed point is a failure too";
  zr_fault_clear_all();
  EXPECT_EQ(zr_fault_checks_all(), 0u);
  EXPECT_STREQ(zr_fault_fired(), "");
}

TEST_F(PlatformHeap, CountsCallsAndFailsWhenArmed) {
  zr_heap_stats before = zr_heap_get_stats();
  void* p = tlsf_malloc(16);
  ASSERT_NE(p, nullptr);
  tlsf_free(p);
  zr_heap_stats after = zr_heap_get_stats();
  EXPECT_EQ(after.allocs - before.allocs, 1u);
  EXPECT_EQ(after.frees - before.frees, 1u);
  zr_fault_arm("heap.alloc", 1);
  EXPECT_EQ(tlsf_malloc(8), nullptr);
}

static int sample_fn() { return 42; }

TEST_F(PlatformSymbols, RegisteredNamesResolveRemovedOnesDoNot) {
  zr_sym_register("sampleFn", reinterpret_cast<void*>(&sample_fn));
  UDINT addr = 0, info = 7;
  ASSERT_EQ(SystemGotSearch("sampleFn", &addr, &info, 0), 0);
  EXPECT_EQ(reinterpret_cast<int (*)()>(static_cast<uintptr_t>(addr))(), 42);
  zr_sym_remove("sampleFn");
  EXPECT_NE(sysSymFindByName("sampleFn", &addr, nullptr), 0);
  EXPECT_EQ(addr, 0u);
}

TEST_F(PlatformSymbols, DiagnosticsExitFunctionsAreKnownByAddressUntilBoot) {
  const UDINT fn = static_cast<UDINT>(reinterpret_cast<uintptr_t>(&sample_fn));
  EXPECT_EQ(sysSymIsDiagExit(fn), 1u);
  EXPECT_EQ(sysSymRegisterDiagExit("", reinterpret_cast<void*>(&sample_fn)), 1u);
  EXPECT_EQ(sysSymRegisterDiagExit("tool.exit", nullptr), 1u);
  ASSERT_EQ(sysSymRegisterDiagExit("tool.exit", reinterpret_cast<void*>(&sample_fn)), 0u);
  EXPECT_EQ(sysSymIsDiagExit(fn), 0u);
  EXPECT_EQ(sysSymIsDiagExit(fn + 1), 1u);
  EXPECT_EQ(sysSymIsDiagExit(0), 1u);
  zr_platform_reset();
  EXPECT_EQ(sysSymIsDiagExit(fn), 1u);
}

TEST(PlatformSm, RangeCheckCoversOnlyLiveBlocks) {
  zr_platform_reset();
  char* b = static_cast<char*>(SM_malloc(1, 16));
  ASSERT_NE(b, nullptr);
  const UDINT a = static_cast<UDINT>(reinterpret_cast<uintptr_t>(b));
  char local[16];
  struct Row { UDINT adr, len; UINT expected; };
  for (const Row& r : {Row{a, 16, 0}, Row{a + 4, 12, 0}, Row{a + 15, 0, 0}, Row{a, 17, 1}, Row{a + 16, 1, 1},
                       Row{a - 1, 2, 1}, Row{a + 8, 0xFFFFFFFFu, 1},
                       Row{static_cast<UDINT>(reinterpret_cast<uintptr_t>(local)), 4, 1}})
    EXPECT_EQ(SM_range_check(r.adr, r.len), r.expected) << r.adr - a << " + " << r.len;
  SM_free(b);
  EXPECT_EQ(SM_range_check(a, 1), 1u);
}

TEST_F(PlatformAnchor, BootStateAndTick) {
  auto* a = static_cast<unsigned char*>(GetRpsAnchorAddress(0));
  EXPECT_EQ(std::memcmp(a, "V490", 4), 0);
  UINT target; std::memcpy(&target, a + 14, 2);
  EXPECT_EQ(target, ZR_TARGET_SIM);
  EXPECT_EQ(a[21], 0);
  zr_anchor_set_service_mode(TRUE);
  EXPECT_EQ(a[21], 1);
  zr_clock_set_us(250'000);
  zr_anchor_update_tick();
  UDINT tick; std::memcpy(&tick, a + 4, 4);
  EXPECT_EQ(tick, 25u);
}

TEST_F(PlatformKernel, SemaphoreCountsAndTryDoesNotWait) {
  RTK_HANDLE s = 0;
  ASSERT_EQ(RtkCreateSemaphoreEx("s", 1, 1, &s), RTK_OK);
  EXPECT_EQ(RtkAcquireSemaphore(s, 0), RTK_OK);
  EXPECT_EQ(RtkAcquireSemaphore(s, 0), RTK_ERR_TIMEOUT);
  EXPECT_EQ(RtkReleaseSemaphore(s), RTK_OK);
  EXPECT_EQ(RtkReleaseSemaphore(s), RTK_ERR_HANDLE);  // above its maximum
  EXPECT_EQ(RtkDeleteSemaphore(s), RTK_OK);
  EXPECT_EQ(RtkAcquireSemaphore(s, 0), RTK_ERR_HANDLE);  // stale handle refused
  // Enough new objects to take every free slot up to the deleted one.
  std::vector<RTK_HANDLE> later(s);
  for (auto& h : later) {
    ASSERT_EQ(RtkCreateSemaphoreEx("t", 1, 1, &h), RTK_OK);
    EXPECT_NE(h, s) << "a deleted object's handle is not given out again";
  }
  EXPECT_EQ(RtkAcquireSemaphore(s, 0), RTK_ERR_HANDLE);
  for (RTK_HANDLE h : later) EXPECT_EQ(RtkDeleteSemaphore(h), RTK_OK);
}

TEST_F(PlatformKernel, DeletedSectionsAreFreedAndTheirHandlesStayRefused) {
  // Thousands of sections made, used and deleted one after the other, some while their
  // creator still holds them: none stays in memory, no handle comes out twice, and every
  // old handle is refused by each call, never taken for a newer section.
  const UDINT before = zr_rtk_section_count();
  constexpr int kRounds = 5000;
  std::vector<RTK_HANDLE> old;
  for (int i = 0; i < kRounds; ++i) {
    RTK_HANDLE h = 0;
    ASSERT_EQ(RtkCreateCriticalSection("cycled", &h), RTK_OK);
    ASSERT_TRUE(old.empty() || h > old.back()) << "a handle is never given out again";
    EXPECT_EQ(zr_rtk_section_count(), before + 1);
    ASSERT_EQ(RtkEnterCriticalSection(h), RTK_OK);
    const bool held = i % 3 == 0;  // deleted while its creator is inside
    if (!held) {
      ASSERT_EQ(RtkLeaveCriticalSection(h), RTK_OK);
    }
    ASSERT_EQ(RtkDeleteCriticalSection(h), RTK_OK);
    if (held) {
      EXPECT_EQ(RtkLeaveCriticalSection(h), RTK_ERR_HANDLE);
    }
    old.push_back(h);
  }
  EXPECT_EQ(zr_rtk_section_count(), before) << "deleted sections stay in memory";
  RTK_HANDLE live = 0;
  ASSERT_EQ(RtkCreateCriticalSection("live", &live), RTK_OK);
  for (RTK_HANDLE h : old) {
    ASSERT_EQ(RtkEnterCriticalSection(h), RTK_ERR_HANDLE) << h;
    ASSERT_EQ(RtkTryEnterCriticalSection(h), RTK_ERR_HANDLE) << h;
    ASSERT_EQ(RtkLeaveCriticalSection(h), RTK_ERR_HANDLE) << h;
    ASSERT_EQ(RtkDeleteCriticalSection(h), RTK_ERR_HANDLE) << h;
  }
  EXPECT_EQ(RtkTryEnterCriticalSection(live), RTK_OK) << "the stale handles left the live section alone";
  EXPECT_EQ(RtkLeaveCriticalSection(live), RTK_OK);
  EXPECT_EQ(RtkDeleteCriticalSection(live), RTK_OK);
  EXPECT_EQ(zr_rtk_section_count(), before);
}

TEST_F(PlatformKernel, ManySectionsHeldAtOnceAreLeftInAnyOrderAndFreedWhenDeletedHeld) {
  // A thread holds many sections at once (more than it keeps note of), nested, and leaves
  // them out of order: each leave is its own, a leave of one not held is refused; those
  // deleted while held are refused on leaving and none stays in memory.
  const UDINT before = zr_rtk_section_count();
  constexpr int kHeld = 20;
  std::vector<RTK_HANDLE> hs(kHeld);
  for (auto& h : hs) {
    ASSERT_EQ(RtkCreateCriticalSection("many", &h), RTK_OK);
    ASSERT_EQ(RtkEnterCriticalSection(h), RTK_OK);
  }
  ASSERT_EQ(RtkEnterCriticalSection(hs[3]), RTK_OK);  // twice: left twice
  for (int i = 0; i < kHeld; i += 2) ASSERT_EQ(RtkLeaveCriticalSection(hs[i]), RTK_OK) << i;
  EXPECT_EQ(RtkLeaveCriticalSection(hs[0]), RTK_ERR_HANDLE) << "left already";
  EXPECT_EQ(RtkLeaveCriticalSection(hs[3]), RTK_OK);
  for (int i = 1; i < kHeld; i += 4) ASSERT_EQ(RtkDeleteCriticalSection(hs[i]), RTK_OK) << i;  // held
  for (int i = kHeld - 1; i > 0; i -= 2) {
    EXPECT_EQ(RtkLeaveCriticalSection(hs[i]), (i - 1) % 4 == 0 ? RTK_ERR_HANDLE : RTK_OK) << i;
  }
  for (int i = 0; i < kHeld; ++i) {
    if ((i - 1) % 4 != 0) {
      ASSERT_EQ(RtkDeleteCriticalSection(hs[i]), RTK_OK) << i;
    }
  }
  EXPECT_EQ(zr_rtk_section_count(), before) << "deleted sections stay in memory";
}

TEST_F(PlatformKernel, CreationCanBeRefused) {
  RTK_HANDLE h = 99;
  zr_fault_arm("rtk.create", 1);
  EXPECT_EQ(RtkCreateCriticalSection("cs", &h), RTK_ERR_NO_MEMORY);
  EXPECT_EQ(h, 0u);
  ASSERT_EQ(RtkCreateCriticalSection("cs", &h), RTK_OK);
  EXPECT_EQ(RtkEnterCriticalSection(h), RTK_OK);
  EXPECT_EQ(RtkLeaveCriticalSection(h), RTK_OK);
  EXPECT_EQ(RtkDeleteCriticalSection(h), RTK_OK);
}

TEST_F(PlatformKernel, CyclicContextIsPerThread) {
  EXPECT_FALSE(TcIsCyclicContext(0));
  zr_set_cyclic_context(TRUE);
  EXPECT_TRUE(TcIsCyclicContext(0));
  zr_set_cyclic_context(FALSE);
}

TEST_F(PlatformSyslog, RecordsInOrder) {
  ERRxwarning(9109, 12, "a.cpp:12:broken");
  ER_write_string(32000, 5, 1, "nc");
  ASSERT_EQ(zr_syslog_count(), 2u);
  zr_syslog_entry e{};
  ASSERT_TRUE(zr_syslog_get(0, &e));
  EXPECT_EQ(e.number, 9109); EXPECT_EQ(e.info, 12u); EXPECT_STREQ(e.text, "a.cpp:12:broken");
  ASSERT_TRUE(zr_syslog_get(1, &e));
  EXPECT_EQ(e.kind, ZR_LOG_STRING); EXPECT_EQ(e.cls, 1);
}

TEST_F(PlatformSyslogDeathTest, FatalStopsTheProgram) {
  EXPECT_DEATH(ERRxfatal(9130, 0, "KsVigil: std::bad_alloc"), "9130");
}

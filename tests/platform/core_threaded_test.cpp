// The platform's kernel sections and semaphores shared by plain host threads: one owner
// at a time, counted re-entry, and every leave and release reaching its waiter; and a
// task class's cycle that waits for a section a plain thread holds ends only when the
// task's work of that cycle is done; a section deleted while another thread enters and
// leaves it is refused from then on and freed; a thread waiting for a section is let in
// between another thread's short holds of it.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>
#include "zr/sim/clock.h"
#include "zr/sim/reset.h"
#include "zr/sim/rtk.h"
#include "zr/sim/task.h"

namespace {
// Every test starts on a freshly booted platform.
class PlatformKernel : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
};
}  // namespace

TEST_F(PlatformKernel, PlainThreadsShareSectionsAndHandSemaphoresOn) {
  // Plain threads wait on the host: each leave and release that a waiter needs must
  // reach it (a lost one hangs the test), and the section keeps its owner's count.
  RTK_HANDLE cs = 0, ping = 0, pong = 0;
  ASSERT_EQ(RtkCreateCriticalSection("shared", &cs), RTK_OK);
  ASSERT_EQ(RtkCreateSemaphoreEx("ping", 0, 1, &ping), RTK_OK);
  ASSERT_EQ(RtkCreateSemaphoreEx("pong", 0, 1, &pong), RTK_OK);
  constexpr int kRounds = 2000;
  long counter = 0;  // written only inside the section
  auto worker = [&](RTK_HANDLE wait, RTK_HANDLE give, bool first) {
    for (int i = 0; i < kRounds; ++i) {
      if (!first || i > 0) {
        ASSERT_EQ(RtkAcquireSemaphore(wait, RTK_WAIT_FOREVER), RTK_OK);
      }
      ASSERT_EQ(RtkReleaseSemaphore(give), RTK_OK);
      for (int k = 0; k < 20; ++k) {
        ASSERT_EQ(RtkEnterCriticalSection(cs), RTK_OK);
        ASSERT_EQ(RtkEnterCriticalSection(cs), RTK_OK);  // again by its owner
        const long seen = counter;
        ASSERT_EQ(RtkLeaveCriticalSection(cs), RTK_OK);
        counter = seen + 1;
        ASSERT_EQ(RtkLeaveCriticalSection(cs), RTK_OK);
      }
    }
  };
  std::thread a(worker, ping, pong, true), b(worker, pong, ping, false);
  a.join();
  b.join();
  EXPECT_EQ(counter, 2L * kRounds * 20);
  EXPECT_EQ(RtkLeaveCriticalSection(cs), RTK_ERR_HANDLE) << "nobody holds it any more";
  RtkDeleteSemaphore(ping);
  RtkDeleteSemaphore(pong);
  RtkDeleteCriticalSection(cs);
}

TEST_F(PlatformKernel, SectionKeepsOneOwnerAmongManyPlainThreads) {
  // Four threads that enter, enter again and leave in a tight loop: the count written
  // inside stays exact and no thread is left waiting when the last leaves.
  RTK_HANDLE cs = 0;
  ASSERT_EQ(RtkCreateCriticalSection("busy", &cs), RTK_OK);
  constexpr int kThreads = 4, kLoops = 20000;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kLoops; ++i) {
        RtkEnterCriticalSection(cs);
        const long seen = counter;
        if (i % 7 == 0) RtkEnterCriticalSection(cs);
        counter = seen + 1;
        if (i % 7 == 0) RtkLeaveCriticalSection(cs);
        RtkLeaveCriticalSection(cs);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, long{kThreads} * kLoops);
  EXPECT_EQ(RtkEnterCriticalSection(cs), RTK_OK) << "free again";
  EXPECT_EQ(RtkLeaveCriticalSection(cs), RTK_OK);
  EXPECT_EQ(RtkLeaveCriticalSection(cs), RTK_ERR_HANDLE);
  EXPECT_EQ(RtkDeleteCriticalSection(cs), RTK_OK);
  EXPECT_EQ(RtkEnterCriticalSection(cs), RTK_ERR_HANDLE) << "a deleted section is refused";
}

TEST_F(PlatformKernel, AThreadWaitingForASectionGetsItBetweenAnotherThreadsShortHolds) {
  // One thread holds the section again and again, working a little inside each time, as
  // a copy taken piece by piece does; another waits to enter once. The waiter is let in
  // at one of the holder's leaves soon after it began to wait, not once the holder has
  // finished all its holds.
  RTK_HANDLE cs = 0;
  ASSERT_EQ(RtkCreateCriticalSection("pieces", &cs), RTK_OK);
  constexpr int kHolds = 2000;
  std::atomic<int> holds{0}, holdsBefore{-1}, holdsWhenIn{-1};
  std::thread holder([&] {
    volatile uint32_t work = 0;
    for (int i = 0; i < kHolds; ++i) {
      RtkEnterCriticalSection(cs);
      for (int k = 0; k < 20000; ++k) work = work * 3u + 1u;  // a piece's copy
      holds.fetch_add(1, std::memory_order_relaxed);
      RtkLeaveCriticalSection(cs);
    }
  });
  std::thread waiter([&] {
    while (holds.load(std::memory_order_relaxed) == 0) std::this_thread::yield();
    holdsBefore.store(holds.load(std::memory_order_relaxed));
    RtkEnterCriticalSection(cs);
    holdsWhenIn.store(holds.load(std::memory_order_relaxed));
    RtkLeaveCriticalSection(cs);
  });
  holder.join();
  waiter.join();
  ASSERT_GE(holdsWhenIn.load(), 0);
  EXPECT_LT(holdsWhenIn.load() - holdsBefore.load(), kHolds / 2)
      << "the waiter was kept out across most of the holder's holds";
  EXPECT_EQ(RtkDeleteCriticalSection(cs), RTK_OK);
}

TEST_F(PlatformKernel, TryEnterTakesAFreeOrOwnSectionAndNeverWaits) {
  RTK_HANDLE cs = 0;
  ASSERT_EQ(RtkCreateCriticalSection("try", &cs), RTK_OK);
  EXPECT_EQ(RtkTryEnterCriticalSection(cs), RTK_OK) << "free";
  EXPECT_EQ(RtkTryEnterCriticalSection(cs), RTK_OK) << "the caller's own, counted";
  EXPECT_EQ(RtkEnterCriticalSection(cs), RTK_OK);
  RTK_STATUS other = 0;
  std::thread([&] { other = RtkTryEnterCriticalSection(cs); }).join();
  EXPECT_EQ(other, RTK_ERR_TIMEOUT) << "held by another thread";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(RtkLeaveCriticalSection(cs), RTK_OK);
  EXPECT_EQ(RtkLeaveCriticalSection(cs), RTK_ERR_HANDLE) << "three entries, three leaves";
  std::thread([&] {
    other = RtkTryEnterCriticalSection(cs);
    RtkLeaveCriticalSection(cs);
  }).join();
  EXPECT_EQ(other, RTK_OK) << "free again for another thread";
  EXPECT_EQ(RtkDeleteCriticalSection(cs), RTK_OK);
  EXPECT_EQ(RtkTryEnterCriticalSection(cs), RTK_ERR_HANDLE) << "deleted";
  EXPECT_EQ(RtkTryEnterCriticalSection(0), RTK_ERR_HANDLE);
}

namespace {
struct SectionCycle {
  RTK_HANDLE cs = 0;
  std::atomic<bool> trying{false};
  std::atomic<int> done{0};
  uint64_t done_at = 0;
};
void section_cycle_body(void* a) {
  auto* c = static_cast<SectionCycle*>(a);
  for (;;) {
    UDINT ev = 0;
    if (RtkWaitTaskEvents(1, RTK_WAIT_FOREVER, &ev) != RTK_OK) continue;
    c->trying = true;
    RtkEnterCriticalSection(c->cs);
    RtkLeaveCriticalSection(c->cs);
    c->done_at = zr_clock_now_us();
    ++c->done;
  }
}
}  // namespace

TEST_F(PlatformKernel, CycleWaitsForASectionHeldByAPlainThread) {
  // An application thread holds the section the cyclic task needs (as an action call
  // does): the task's cycle still ends inside its cycle, before the outputs and before
  // the clock moves on, once the thread has left. Ten rounds, as the hand-over's timing
  // differs from round to round.
  SectionCycle c;
  ASSERT_EQ(RtkCreateCriticalSection("held", &c.cs), RTK_OK);
  RTK_HANDLE t = 0;
  ASSERT_EQ(RtkCreateTask("cyclic", 200, 0, section_cycle_body, &c, &t), RTK_OK);
  ASSERT_NE(SubscribeTaskclassZrEvent(1, 1, t, 1, nullptr), 0u);
  zr_task_run_for(0);
  for (int round = 1; round <= 10; ++round) {
    std::atomic<bool> held{false};
    c.trying = false;
    std::thread app([&] {
      RtkEnterCriticalSection(c.cs);
      held = true;
      while (!c.trying) std::this_thread::yield();
      RtkLeaveCriticalSection(c.cs);
    });
    while (!held) std::this_thread::yield();
    const uint64_t start = zr_clock_now_us();
    ASSERT_EQ(zr_taskclass_cycle(1), RTK_OK);
    EXPECT_EQ(c.done.load(), round) << "the cycle ended with the task still waiting";
    EXPECT_EQ(c.done_at, start);
    app.join();
    zr_task_run_for(10'000);
  }
  EXPECT_EQ(RtkDeleteTask(t), RTK_OK);
}

TEST_F(PlatformKernel, SectionDeletedWhileAnotherThreadUsesItIsRefusedAndFreed) {
  // A plain thread enters and leaves whichever section is current while this thread
  // deletes each one as soon as the other has been inside it, some while it is inside:
  // its calls on a deleted section are refused (never a crash, never a newer section
  // entered), and no deleted section stays in memory once the other thread is done.
  const UDINT before = zr_rtk_section_count();
  constexpr int kRounds = 300;
  std::atomic<RTK_HANDLE> current{0};
  std::atomic<int> entered_round{-1}, wrong{0};
  std::atomic<bool> stop{false};
  std::atomic<int> round_no{0};
  std::thread user([&] {
    while (!stop) {
      const int round = round_no.load();
      const RTK_HANDLE h = current.load();
      if (h == 0) continue;
      const RTK_STATUS in = RtkEnterCriticalSection(h);
      if (in == RTK_OK) {
        entered_round = round;
        const RTK_STATUS out = RtkLeaveCriticalSection(h);
        if (out != RTK_OK && out != RTK_ERR_HANDLE) ++wrong;
      } else if (in != RTK_ERR_HANDLE) {
        ++wrong;
      }
    }
  });
  std::vector<RTK_HANDLE> old;
  for (int round = 0; round < kRounds; ++round) {
    RTK_HANDLE h = 0;
    ASSERT_EQ(RtkCreateCriticalSection("shared", &h), RTK_OK);
    round_no = round;
    current = h;
    while (entered_round.load() < round) std::this_thread::yield();
    ASSERT_EQ(RtkDeleteCriticalSection(h), RTK_OK);
    old.push_back(h);
  }
  stop = true;
  user.join();
  EXPECT_EQ(wrong.load(), 0);
  for (RTK_HANDLE h : old) ASSERT_EQ(RtkEnterCriticalSection(h), RTK_ERR_HANDLE) << h;
  RTK_HANDLE last = 0;
  ASSERT_EQ(RtkCreateCriticalSection("last", &last), RTK_OK);
  ASSERT_EQ(RtkDeleteCriticalSection(last), RTK_OK);  // frees what the other thread may have kept
  EXPECT_EQ(zr_rtk_section_count(), before);
}

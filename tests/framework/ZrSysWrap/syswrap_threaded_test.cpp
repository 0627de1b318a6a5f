// The operating-system wrappers' locks taken by several host threads: a mutex that
// serialises them and a try-lock that counts for its holder only.
#include <gtest/gtest.h>
#include <thread>
#include <vector>
#include "kv/Mutex.hpp"
#include "zr/sim/reset.h"

using namespace KV::Core;

// Each test resets the platform before creating its own mutex, and joins its threads before
// reading what they wrote, so the final checks need no lock.
class SysWrap : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
};

TEST_F(SysWrap, MutexSerialisesThreads) {
  Mutex m("counter");
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        MutexLock guard(m);
        // Read and write are separate steps: without the guard two threads could read the same
        // value and lose an increment, leaving less than 4 * 20000.
        counter = counter + 1;
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(counter, 80000);
}

TEST_F(SysWrap, TryLockCountsForItsHolderAndRefusesOthers) {
  Mutex m("try");
  ASSERT_TRUE(m.tryLock());
  // Second of three entries by the holder; lock() and tryLock() add to the same count, so three
  // unlocks must follow.
  m.lock();
  ASSERT_TRUE(m.tryLock());
  bool other = true;
  // Asked from a new thread because this one, as holder, would be let in again.
  std::thread([&] { other = m.tryLock(); }).join();
  EXPECT_FALSE(other) << "held by this thread";
  m.unlock();
  m.unlock();
  std::thread([&] { other = m.tryLock(); }).join();
  EXPECT_FALSE(other) << "two leaves of three entries still hold it";
  m.unlock();
  std::thread([&] {
    other = m.tryLock();
    // The thread that got the mutex gives it back itself, before it ends and m is destroyed.
    if (other) m.unlock();
  }).join();
  EXPECT_TRUE(other) << "free after the third leave";
}

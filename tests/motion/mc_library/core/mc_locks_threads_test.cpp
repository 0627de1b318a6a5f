// Two host threads take and release the record lock and the parameter-list lock of one
// axis over and over while the NC manager's cyclic task runs: never two holders at once,
// a release with a ticket that is not the holder's does nothing, both bytes end free.
#include <gtest/gtest.h>
#include "mc_fixture.hpp"
#include "mc_binding.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include <atomic>
#include <thread>

namespace {

using mctest::McFixture;

class McLocksThreads : public McFixture {};

TEST_F(McLocksThreads, TwoContendersNeverHoldTogether) {
  boot(1, Library::Linked, {}, &Init, &exitMCLibrary);
  if (HasFatalFailure()) return;
  ORV10AXIS_typ* x1 = axis(1);
  MC_OBJ* o = mc_obj_of(x1);
  // blocks take the locks of an initialised axis: the cycle hook frees them when it
  // starts the axis's initialisation
  for (int i = 0; i < 5000 && o->initState != 18; ++i) cycle();
  ASSERT_EQ(o->initState, 18u) << logText();
  constexpr int kRounds = 2000;
  std::atomic<int> list_holders{0}, obj_holders{0}, overlaps{0}, stale_released{0}, finished{0};
  std::atomic<int> taken[2] = {{0}, {0}};
  auto contender = [&](int me) {
    while (taken[me].load() < kRounds) {
      uint8_t ticket = 0;
      if (!lockMcObjParArray(x1, &ticket)) {
        std::this_thread::yield();
        continue;
      }
      if (list_holders.fetch_add(1) != 0) ++overlaps;
      if (unlockMcObjParArray(x1, static_cast<uint8_t>(ticket + 128u))) ++stale_released;
      if (lockMcObj(x1)) {
        if (obj_holders.fetch_add(1) != 0) ++overlaps;
        obj_holders.fetch_sub(1);
        unlockMcObj(x1);
      }
      list_holders.fetch_sub(1);
      if (!unlockMcObjParArray(x1, ticket)) ++overlaps;  // the holder's own ticket always releases
      ++taken[me];
    }
    ++finished;
  };
  std::thread a(contender, 0), b(contender, 1);
  do cycle(); while (finished.load() < 2);  // the manager's task runs meanwhile
  a.join();
  b.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(stale_released.load(), 0);
  EXPECT_EQ(o->parListLock.lock, 0u);
  EXPECT_EQ(o->objLock, 0u);
  EXPECT_EQ(static_cast<uint8_t>(o->parListLock.ticket), static_cast<uint8_t>(2 * kRounds)) << "one ticket per taking";
}

}  // namespace

// Two host threads command one axis while the idle task and a stand-in of the cyclic
// task run: exactly one caller wins each busy period, and the counts stay consistent.
#include <gtest/gtest.h>
#include "cmd/nc_action.h"
#include "nc_drive_fixture.hpp"
#include <algorithm>
#include <atomic>
#include <thread>

namespace {
class NcActionThreads : public ::testing::Test, protected NcDriveFixture {
 protected:
  void SetUp() override {
    build(true);
    allocate_axis();
  }
  void TearDown() override { zr_platform_reset(); }
};

TEST_F(NcActionThreads, OneAcceptPerBusyPeriod) {
  std::atomic<int> accepted{0}, busy{0}, other{0}, ended{0}, overlap{0};
  std::atomic<bool> stop{false};
  // The stand-in of the cyclic task ends the pending command, as its step would.
  on_cycle = [&] {
    nc_cs_enter(l->cs_glvar);
    if (ax_ele->cmd_pending & 1u) {
      if (m->channel[0].pending != 1u) ++overlap;
      ax_ele->cmd_pending &= static_cast<uint8_t>(~1u);
      --m->channel[0].pending;
      sem_free(&ax_ele->cmd_busy, l->cs_cmd);  // given back under the section that takes it
      ++ended;
    }
    nc_cs_leave(l->cs_glvar);
  };
  auto caller = [&] {
    while (!stop) {
      const unsigned short r = ncaction_hw(ax_ele, 2, 512);
      if (r == 0) ++accepted;
      else if (r == 1) ++busy;
      else ++other;
    }
  };
  std::thread a(caller), b(caller);
  // Cycles until the callers have won 50 busy periods and been refused 50 times, letting
  // them run between the cycles; gives up only after 2,000,000 cycles in which neither
  // count grew (a hang, not threads that a loaded machine runs seldom).
  for (int i = 0, seen = 0; i < 2000000 && (accepted < 50 || busy < 50); ++i) {
    const int now = std::min(accepted.load(), 50) + std::min(busy.load(), 50);
    if (now != seen) seen = now, i = 0;
    cycle();
    std::this_thread::yield();
  }
  stop = true;
  a.join();
  b.join();
  cycle();  // ends a command accepted after the last cycle
  EXPECT_GT(accepted.load(), 10);
  EXPECT_GT(busy.load(), 0);
  EXPECT_EQ(other.load(), 0);
  EXPECT_EQ(overlap.load(), 0);
  EXPECT_EQ(accepted.load(), ended.load());
  EXPECT_EQ(m->channel[0].pending, 0u);
  EXPECT_EQ(ax_ele->cmd_busy, 0u);
}
}  // namespace

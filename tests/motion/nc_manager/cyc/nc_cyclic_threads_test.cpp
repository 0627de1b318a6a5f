// An application thread commands the axis and the virtual axis of one channel while the
// cyclic task steps the channel: every accepted command gets exactly its steps (none
// lost, none run twice) and the pending counts return to 0.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include "cmd/nc_action.h"
#include "cyc/nc_cyclic.h"
#include "nc_cyclic_fixture.hpp"

namespace {
std::atomic<int> g_steps{0}, g_twice{0};
std::atomic<uint8_t> g_left[9];
unsigned two_steps(NC_MOD* mod, NC_OBJ_ELE* e) {
  const unsigned k = static_cast<unsigned>(e - mod->first_ele);
  ++g_steps;
  const uint8_t left = g_left[k].load();
  if (left == 0) {
    ++g_twice;  // a step of a command that already ended
    return 0;
  }
  g_left[k] = static_cast<uint8_t>(left - 1);
  return left - 1 != 0;
}

class NcCyclicThreads : public ::testing::Test, protected NcCyclicFixture {
 protected:
  void SetUp() override {
    build_cyclic(255);
    ASSERT_EQ(ncaction_hw(vax_ele, 2, 512), 0u);  // take the virtual axis into use
    vax_ele->cmd_busy = 0;
    vax_ele->cmd_pending = 0;
    m->channel[0].pending = 0;
    m->netctrl_request = 0;  // the first action's network-control request: not this test's
    nc_step_entries.command_execute = &two_steps;
  }
  void TearDown() override { zr_platform_reset(); }
};

TEST_F(NcCyclicThreads, NoStepLostOrRunTwice) {
  g_steps = 0;
  g_twice = 0;
  for (auto& x : g_left) x = 0;
  std::atomic<int> accepted{0};
  std::atomic<bool> stop{false};
  std::thread app([&] {
    NC_OBJ_ELE* both[2] = {ax_ele, vax_ele};
    unsigned i = 0;
    while (!stop) {
      NC_OBJ_ELE* e = both[i++ % 2];
      const unsigned k = static_cast<unsigned>(e - m->first_ele);
      if (g_left[k] != 0) continue;
      g_left[k] = 2;  // before the command can be stepped
      const unsigned short r = ncaction_hw(e, 2, 512);
      if (r == 0) ++accepted;
      else g_left[k] = 0;
    }
  });
  // Cycles until 200 commands were accepted, letting the thread run between the cycles;
  // gives up only after 2,000,000 cycles in which none more was (a hang, not a thread
  // that a loaded machine runs seldom).
  for (int i = 0, seen = 0; i < 2000000 && accepted < 200; ++i) {
    if (accepted != seen) seen = accepted, i = 0;
    cycle();
    std::this_thread::yield();
  }
  stop = true;
  app.join();
  for (int i = 0; i < 10; ++i) cycle();
  EXPECT_GE(accepted.load(), 200);
  EXPECT_EQ(g_twice.load(), 0);
  EXPECT_EQ(g_steps.load(), 2 * accepted.load());
  EXPECT_EQ(m->channel[0].pending, 0u);
  EXPECT_EQ(m->channel[0].running, 0u);
  EXPECT_EQ(ax_ele->cmd_busy, 0u);
  EXPECT_EQ(vax_ele->cmd_busy, 0u);
}
}  // namespace

// A stop from an application thread while the cyclic task runs a movement: wherever the
// stop lands in the movement's steps, both commands end, the stop goes out once, a start
// that was already out precedes it, and the channel's masks and counts agree.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include "nc_step_fixture.hpp"

namespace {

class NcCmdThreads : public ::testing::Test, protected NcStepFixture {
 protected:
  void SetUp() override { build_steps(); }
  void TearDown() override {
    nc_cyc_entries = NC_CYC_ENTRIES{};
    zr_platform_reset();
  }
};

TEST_F(NcCmdThreads, StopFromAnotherThreadEndsTheMovementThroughItsStopPath) {
  zr_drive_set_latency(kBus, kNode, 0, 1);
  for (int round = 0; round < 8; ++round) {
    zr_drive_log_clear(kBus, kNode);
    ASSERT_EQ(ncaction_hw(ax_ele, 132, 772), 0u);
    std::atomic<int> go{-1};
    std::atomic<unsigned short> answer{0xFFFF};
    std::thread app([&] {
      while (go.load() < 0) std::this_thread::yield();
      unsigned short r;
      while ((r = ncaction_hw(ax_ele, 3, 261)) == 1) std::this_thread::yield();
      answer = r;
    });
    // the stop comes at a different step each round; the manager cycles on until the
    // thread has placed it, however long the host takes to run that thread
    for (int i = 0; i < round; ++i) cycle();
    go = 1;
    while (answer == 0xFFFF) cycle();
    app.join();
    for (int i = 0; i < 400 && pending(ax_ele); ++i) cycle();
    ASSERT_EQ(answer.load(), 0u);
    ASSERT_FALSE(pending(ax_ele)) << "round " << round;
    std::vector<uint16_t> s = sent();
    const auto stop = std::find(s.begin(), s.end(), 176);
    ASSERT_NE(stop, s.end()) << "round " << round;
    EXPECT_EQ(std::count(s.begin(), s.end(), 176), 1);
    const auto start = std::find(s.begin(), s.end(), 115);
    if (start != s.end()) {
      EXPECT_LT(start - s.begin(), stop - s.begin()) << "round " << round;
    }
    const uint8_t b = ax_ele->channel_bit;
    EXPECT_EQ(mask(MASK_MOTION_START) & b, 0u) << "round " << round;
    EXPECT_EQ(mask(MASK_STOP_REQUEST) & b, 0u) << "round " << round;
    EXPECT_EQ(mask(MASK_MOTION_ACTIVE) & b, 0u) << "round " << round;
    EXPECT_EQ(m->channel[0].pending, 0u);
    EXPECT_EQ(m->channel[0].pending_hp, 0u);
    EXPECT_EQ(ax_ele->cmd_busy, 0u);
    EXPECT_EQ(ax_ele->hp_busy, 0u);
    for (int i = 0; i < 8; ++i) cycle();  // the drive comes to rest
  }
}

}  // namespace

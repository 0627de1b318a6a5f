// A stop from an application thread through the loaded NC manager while an absolute move
// runs in the drive (the library as a POWERLINK node's behaviour) and the cyclic task
// runs on the test's thread: the drive takes the stop at the manager's next request,
// the movement ends through its stop ramp short of the target, and the manager's masks
// agree. The test waits for states, never for time.
#include <atomic>
#include <thread>
#include "hxr_motion_rig.hpp"
#include "cmd/nc_action.h"

namespace {

class HxrMotionThreaded : public HxrMotionRig {};

TEST_F(HxrMotionThreaded, StopFromAnApplicationThreadEndsTheMoveThroughItsRamp) {
  prepare();
  if (HasFatalFailure()) return;
  NC_OBJ_ELE* e = &m->first_ele[0];
  move_pars(100000, 10000.0f, 100000.0f);
  ASSERT_EQ(action()(e, 132, 772), 0u);
  for (int i = 0; i < 2000 && read<float>(1187) < 5.0f; ++i) step();
  ASSERT_GE(read<float>(1187), 5.0f) << "moving at 5000 units/s (5 units per cycle)";
  // The thread and the cycles go in turns: each answer the thread gets lets one cycle run,
  // so a host that runs the thread late cannot let the move end before the stop is placed.
  std::atomic<int> tries{0}, cycles{0};
  std::atomic<unsigned short> answer{0xFFFF};
  std::thread app([&] {
    for (;;) {
      const unsigned short r = action()(e, 3, 261);
      if (r != 1) {
        answer = r;
        return;
      }
      const int t = ++tries;
      while (cycles.load() < t) std::this_thread::yield();
    }
  });
  // the stop ramp may already run (or have ended) before its answer is seen
  bool ramp = false;
  while (answer.load() == 0xFFFF) {
    if (cycles.load() >= tries.load()) {
      std::this_thread::yield();
      continue;
    }
    step();
    ramp = ramp || (read<uint32_t>(1413) & 0xFFFF) == 2;
    ++cycles;
  }
  app.join();
  ASSERT_EQ(answer.load(), 0u);
  for (int i = 0; i < 3000; ++i) {
    step();
    const uint32_t state = read<uint32_t>(1413) & 0xFFFF;
    ramp = ramp || state == 2;
    if (ramp && state == 5 && read<uint32_t>(468) == 0) break;
  }
  EXPECT_TRUE(ramp) << "the stop ran as a stop ramp";
  EXPECT_EQ(read<uint32_t>(1413) & 0xFFFF, 5u) << "stays on (stop record 0)";
  EXPECT_EQ(read<uint32_t>(468), 0u);
  EXPECT_EQ(read<float>(1187), 0.0f);
  EXPECT_LT(read<int32_t>(428), 100000) << "stopped short of the target";
  for (int i = 0; i < 200 && (*nc_mask(e, MASK_MOTION_ACTIVE) & e->channel_bit); ++i) step();
  EXPECT_EQ(*nc_mask(e, MASK_MOTION_ACTIVE) & e->channel_bit, 0u);
  EXPECT_EQ(*nc_mask(e, MASK_STOP_REQUEST) & e->channel_bit, 0u);
  EXPECT_EQ(*nc_mask(e, MASK_MOTION_START) & e->channel_bit, 0u);
}

}  // namespace

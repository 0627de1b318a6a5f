// Frames to the drive handed over from a host thread while the cycle runs on another, as
// the NC manager's side does: the values first, the sequence last (release); the library
// takes a frame at a new sequence (acquire) and answers with the values from the drive
// and the echoed sequence last, which the host waits for before its next frame (both
// sides through the library's marked atomics, so the race checker sees the order). Each
// frame carries a number, the same number as R4 and a checksum of it: every frame is
// taken whole, in both directions, and none is taken twice.
#include "hxr_rig.hpp"
#include "orv10/orv_atomic.h"
#include <atomic>
#include <thread>

namespace {

class HxrCycDataRace : public HxrRig {};

int32_t checksum(int32_t k) { return static_cast<int32_t>(static_cast<uint32_t>(k) * 2654435761u ^ 0x5A5A5A5Au); }

TEST_F(HxrCycDataRace, EveryFrameIsTakenWholeOnce) {
  ASSERT_EQ(start(1), 0u);
  const uint16_t list[3] = {584, 586, 585};  // number, number as R4, checksum
  for (uint8_t k = 0; k < 3; ++k) {
    ASSERT_FALSE(cyc_write<uint8_t>(232, k).error());
    ASSERT_FALSE(cyc_write<uint16_t>(207, list[k]).error());
    ASSERT_FALSE(cyc_write<uint8_t>(235, k).error());
    ASSERT_FALSE(cyc_write<uint16_t>(236, list[k]).error());
  }
  AxisBuffers& b = buffers[0];
  constexpr int kFrames = 2000;
  std::atomic<bool> done{false};
  int torn_echo = 0, late_echo = 0;
  std::thread host([&] {
    uint8_t seq = orv_atomic_acquire_u8(&b.frame_to[0]);
    for (int32_t k = 1; k <= kFrames; ++k) {
      const float f = static_cast<float>(k);
      const int32_t c = checksum(k);
      std::memcpy(b.frame_to + 2, &k, 4);
      std::memcpy(b.frame_to + 6, &f, 4);
      std::memcpy(b.frame_to + 10, &c, 4);
      orv_atomic_release_u8(&b.frame_to[0], ++seq);
      while (orv_atomic_acquire_u8(&b.frame_from[0]) != seq) std::this_thread::yield();
      int32_t i, s;
      float g;
      std::memcpy(&i, b.frame_from + 2, 4);
      std::memcpy(&g, b.frame_from + 6, 4);
      std::memcpy(&s, b.frame_from + 10, 4);
      if (i != k) ++late_echo;
      if (s != checksum(i) || g != static_cast<float>(i)) ++torn_echo;
    }
    done = true;
  });
  int taken = 0, torn = 0;
  int32_t last = 0;
  while (!done) {
    cycle();
    const AxisData* a = ax();
    if (a->pv.p584 == last) continue;
    ++taken;
    if (a->pv.p584 != last + 1) ++torn;  // skipped or taken twice
    if (a->pv.p585 != checksum(a->pv.p584) || a->pv.p586 != static_cast<float>(a->pv.p584)) ++torn;
    last = a->pv.p584;
  }
  host.join();
  EXPECT_EQ(taken, kFrames);
  EXPECT_EQ(torn, 0) << "a frame taken in part, twice or not at all";
  EXPECT_EQ(torn_echo, 0) << "an answer read in part";
  EXPECT_EQ(late_echo, 0) << "an answer of another frame";
}

}  // namespace

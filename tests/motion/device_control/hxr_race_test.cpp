// Acyclic requests handed over from a host thread while the cycle runs on another: the
// writer fills frame and length first and sets the flag last, the library answers in
// its cycle and sets the response flag last; every request is answered once, in order.
#include "hxr_rig.hpp"
#include "orv10/orv_atomic.h"
#include <atomic>
#include <thread>

namespace {

class HxrRace : public HxrRig {};

TEST_F(HxrRace, AcyclicRequestsFromAHostThreadAreEachAnsweredOnceInOrder) {
  ASSERT_EQ(start(1), 0u);
  AxisBuffers& b = buffers[0];
  constexpr int kRequests = 400;
  std::atomic<bool> done{false};
  std::vector<int32_t> read_back;
  std::vector<uint8_t> sequences;
  std::thread host([&] {
    for (int i = 0; i < kRequests; ++i) {
      const bool write = i % 2 == 0;
      const int32_t value = i / 2;
      uint8_t* f = b.acyc[0].frame;
      f[0] = static_cast<uint8_t>(i);
      f[1] = write ? 1 : 0;
      f[2] = 584 & 0xFF;
      f[3] = 584 >> 8;
      std::memcpy(f + 4, &value, 4);
      b.acyc[0].length = 8;
      orv_atomic_release_u32(&b.acyc[0].flag, 1u);
      while (!orv_atomic_acquire_u32(&b.acyc[1].flag)) std::this_thread::yield();
      sequences.push_back(b.acyc[1].frame[0]);
      if (!write) {
        int32_t v;
        std::memcpy(&v, b.acyc[1].frame + 4, 4);
        read_back.push_back(v);
      }
      orv_atomic_release_u32(&b.acyc[1].flag, 0u);
    }
    done = true;
  });
  while (!done) cycle();
  host.join();
  ASSERT_EQ(sequences.size(), static_cast<size_t>(kRequests));
  for (int i = 0; i < kRequests; ++i) ASSERT_EQ(sequences[i], static_cast<uint8_t>(i)) << "answer " << i;
  for (int i = 0; i < kRequests / 2; ++i) ASSERT_EQ(read_back[i], i) << "the read after write " << i;
  EXPECT_EQ(orv_atomic_acquire_u32(&b.acyc[0].flag), 0u);
}

}  // namespace

// Two application host threads start MC_KV_OffsetVelocity and MC_KV_OffsetZone on one
// geared slave in the same cycles while the NC manager's cyclic task runs: the
// offset-shift lock lets one of them run, the other ends in 29277; both switched off,
// every lock byte ends free. The threads wait for the blocks' states, never for time.
#include <atomic>
#include <thread>
#include "mc_gear_rig.hpp"
#include "orv10/mc/mc_gear_ext.h"

namespace {

constexpr int kCalls = 2000000;  // a block that reaches no end in this many calls fails

class McOffsetVelThreads : public mctest::GearRig {
 protected:
  std::atomic<bool> go{false}, stop{false};
  std::atomic<int> finished{0}, valid{0}, refused{0};
  std::atomic<uint16_t> other_error{0};
  // One block on its own thread: started with the others, counted once as running or
  // refused, switched off when the test stops it.
  template <class B>
  void drive(B& b, void (*call)(B*)) {
    while (!go.load()) std::this_thread::yield();
    bool ended = false;
    for (int i = 0; i < kCalls && !stop.load(); ++i) {
      call(&b);
      if (!ended && b.Valid) ++valid, ended = true;
      if (!ended && b.Error) {
        if (b.ErrorID == mcERR_OFFSET_SHIFT_BUSY) ++refused;
        else other_error = b.ErrorID;
        ended = true;
      }
      std::this_thread::yield();
    }
    b.Enable = 0;
    for (int i = 0; i < kCalls && (b.Busy || b.Error); ++i) {
      call(&b);
      std::this_thread::yield();
    }
    ++finished;
  }
};

TEST_F(McOffsetVelThreads, OneOffsetBlockRunsTheOtherIsRefused) {
  MC_GearIn_typ g{};
  g.Master = x1;
  g.Slave = x2;
  g.RatioNumerator = 1;
  g.RatioDenominator = 1;
  g.Acceleration = 100.0f;
  g.Execute = 1;
  for (int i = 0; i < 5000 && !g.InGear && !g.Error; ++i) {
    MC_GearIn(&g);
    step();
  }
  ASSERT_TRUE(g.InGear) << g.ErrorID << ": " << logText();
  MC_KV_OffsetVelocity_typ v{};
  v.Slave = x2;
  v.Velocity = 0.5f;
  v.Acceleration = 10.0f;
  v.Enable = 1;
  MC_KV_OffsetZone_typ z{};
  z.Slave = x2;
  z.OffsetShift = 0.5f;
  z.Velocity = 1.0f;
  z.Acceleration = 10.0f;
  z.MasterInterval = 10.0f;
  z.ZoneStart = 2.0f;
  z.ZoneEnd = 4.0f;
  z.MasterMode = 256;
  z.Enable = 1;
  std::thread tv([&] { drive(v, MC_KV_OffsetVelocity); });
  std::thread tz([&] { drive(z, MC_KV_OffsetZone); });
  go = true;
  bool reached = false;
  for (int i = 0; i < 200000 && !reached; ++i) {
    step();
    reached = valid.load() + refused.load() == 2 || other_error.load();
    std::this_thread::yield();
  }
  stop = true;
  for (int i = 0; i < 200000 && finished.load() < 2; ++i) {
    step();
    std::this_thread::yield();
  }
  tv.join();
  tz.join();
  ASSERT_TRUE(reached) << "valid " << valid.load() << " refused " << refused.load() << ": " << logText();
  EXPECT_EQ(other_error.load(), 0u);
  EXPECT_EQ(valid.load(), 1) << "one offset block runs";
  EXPECT_EQ(refused.load(), 1) << "the other ends in 29277";
  MC_OBJ* o = mc_obj_of(x2);
  EXPECT_EQ(o->objLock, 0u);
  EXPECT_EQ(o->parListLock.lock, 0u);
  EXPECT_EQ(o->pMcMod->vlxLock, 0u);
  EXPECT_EQ(o->pMcMod->cyc.lock.lock, 0u);
  EXPECT_EQ(mc_shift_fields(o)->offset.lock.lock, 0u);
}

}  // namespace

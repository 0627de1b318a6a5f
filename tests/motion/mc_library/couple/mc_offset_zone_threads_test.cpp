// Two application host threads start MC_KV_Offset and MC_KV_OffsetZone on one geared
// slave in the same cycles while the NC manager's cyclic task runs: the offset-shift lock
// lets one of them run, the other ends in 29277; both switched off, every lock byte ends
// free. The threads wait for the blocks' states, never for time.
#include <atomic>
#include <thread>
#include "mc_gear_rig.hpp"

namespace {

constexpr int kCalls = 2000000;  // a block that reaches no end in this many calls fails

class McOffsetZoneThreads : public mctest::GearRig {};

TEST_F(McOffsetZoneThreads, OneOffsetBlockRunsTheOtherIsRefused) {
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
  std::atomic<bool> go{false}, stop{false};
  std::atomic<int> finished{0}, valid{0}, refused{0};
  std::atomic<uint16_t> other_error{0};
  auto offset = [&] {
    MC_KV_Offset_typ b{};
    b.Slave = x2;
    b.OffsetShift = 0.5f;
    b.Velocity = 1.0f;
    b.Acceleration = 10.0f;
    b.ProfileMode = 1;
    b.Enable = 1;
    while (!go.load()) std::this_thread::yield();
    bool ended = false;
    for (int i = 0; i < kCalls && !stop.load(); ++i) {
      MC_KV_Offset(&b);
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
      MC_KV_Offset(&b);
      std::this_thread::yield();
    }
    ++finished;
  };
  auto zone = [&] {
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
    while (!go.load()) std::this_thread::yield();
    bool ended = false;
    for (int i = 0; i < kCalls && !stop.load(); ++i) {
      MC_KV_OffsetZone(&z);
      if (!ended && z.Valid) ++valid, ended = true;
      if (!ended && z.Error) {
        if (z.ErrorID == mcERR_OFFSET_SHIFT_BUSY) ++refused;
        else other_error = z.ErrorID;
        ended = true;
      }
      std::this_thread::yield();
    }
    z.Enable = 0;
    for (int i = 0; i < kCalls && (z.Busy || z.Error); ++i) {
      MC_KV_OffsetZone(&z);
      std::this_thread::yield();
    }
    ++finished;
  };
  std::thread to(offset), tz(zone);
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
  to.join();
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

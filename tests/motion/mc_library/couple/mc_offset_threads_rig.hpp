// The threaded offset tests' rig (the gear scenario's fixture): X2 geared 1:1 to X1, two
// offset blocks of one slave started from two host threads in the same cycles while the
// test's thread runs the NC manager's cycles. Each block is counted once as running
// (Valid) or refused (29277), then switched off when the test stops it; at the end every
// lock byte of X2 must be free. The threads wait for the blocks' states, never for time.
#pragma once
#include <atomic>
#include <thread>
#include "mc_gear_rig.hpp"

namespace mctest {

class OffsetThreadsRig : public GearRig {
 protected:
  static constexpr int kCalls = 2000000;  // a block that reaches no end in this many calls fails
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
  // Both blocks on their threads with X2 geared: one runs, the other is refused.
  template <class A, class B>
  void race(A& a, void (*call_a)(A*), B& b, void (*call_b)(B*)) {
    MC_GearIn_typ g{};
    gearX2(g);
    if (HasFatalFailure()) return;
    std::thread ta([&] { drive(a, call_a); });
    std::thread tb([&] { drive(b, call_b); });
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
    ta.join();
    tb.join();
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
  std::atomic<bool> go{false}, stop{false};
  std::atomic<int> finished{0}, valid{0}, refused{0};
  std::atomic<uint16_t> other_error{0};
};

}  // namespace mctest

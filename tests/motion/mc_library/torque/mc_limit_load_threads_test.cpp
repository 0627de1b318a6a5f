// Two application host threads enable MC_LimitLoad for the positive and the negative
// direction of one axis in the same cycle while the NC manager's cyclic task runs on the
// test's thread, on the drive-control library's network drive: one block takes variable
// 0 of the shared variable function and the other variable 1, the use flags end
// consistent, a third block for a taken direction is refused with 29302, and after both
// are disabled the flags and the lock bytes are free again. The threads wait for the
// blocks' states, never for time.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include "mc_binding.h"
#include "../cyc/mc_cycle_rig.hpp"
#include "mc_fixture.hpp"
#include "mc_globals.h"
#include "mc_locks.h"
#include "orv10/orv_atomic.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_torque.h"

namespace {

using mctest::McFixture;

constexpr int kCalls = 2000000;  // a thread that sees no end in this many calls fails

class McLoadLimitThreads : public McFixture {};

TEST_F(McLoadLimitThreads, TwoDirectionsInTheSameCycleTakeOneVariableEach) {
  drive_kind = Drive::Library;
  boot(1, Library::Linked, {}, &Init, &exitMCLibrary, "0,1");
  if (HasFatalFailure()) return;
  ORV10AXIS_typ* x1 = axis(1);
  MC_OBJ* o = mc_obj_of(x1);
  for (int i = 0; i < 30000 && o->initState != 18; ++i) cycle();
  ASSERT_EQ(o->initState, 18u) << logText();
  reinterpret_cast<uint8_t*>(x1)[NC_AX_HW_TYPE] = 1;

  std::atomic<int> ready{0}, active{0}, ended{0};
  std::atomic<bool> go{false}, release{false};
  MC_LimitLoad_typ blocks[2] = {};
  auto worker = [&](int k) {
    MC_LimitLoad_typ& b = blocks[k];
    b.Axis = x1;
    b.Load = 3.0f + static_cast<float>(k);
    b.Direction = static_cast<uint8_t>(k);
    b.Enable = 1;
    ++ready;
    while (!go.load()) std::this_thread::yield();
    int i = 0;
    for (; i < kCalls && !b.Active && !b.Error; ++i) {
      MC_LimitLoad(&b);
      std::this_thread::yield();
    }
    ++active;
    while (!release.load()) {
      MC_LimitLoad(&b);  // active: the load into the write slot in every call
      std::this_thread::yield();
    }
    b.Enable = 0;
    for (i = 0; i < kCalls && (b.Busy || b.Active); ++i) {
      MC_LimitLoad(&b);
      std::this_thread::yield();
    }
    ++ended;
  };
  std::thread a(worker, 0), b(worker, 1);
  while (ready.load() < 2) std::this_thread::yield();
  go = true;  // both start before the next cycle
  for (int i = 0; i < kCalls && active.load() < 2; ++i) cycle();
  const bool both_active = active.load() == 2;
  uint16_t third_error = 0;
  if (both_active) {
    MC_LimitLoad_typ third{};
    third.Axis = x1;
    third.Load = 1.0f;
    third.Direction = 0;
    third.Enable = 1;
    MC_LimitLoad(&third);
    third_error = third.ErrorID;
  }
  const uint8_t flags_active = orv_atomic_acquire_u8(&o->torqueLimitFlags);
  release = true;
  for (int i = 0; i < kCalls && ended.load() < 2; ++i) cycle();
  const bool both_ended = ended.load() == 2;
  release = go = true;
  a.join();
  b.join();
  ASSERT_TRUE(both_active) << blocks[0].ErrorID << " " << blocks[1].ErrorID << ": " << logText();
  ASSERT_TRUE(both_ended);
  EXPECT_FALSE(blocks[0].Error) << blocks[0].ErrorID;
  EXPECT_FALSE(blocks[1].Error) << blocks[1].ErrorID;
  EXPECT_NE(blocks[0].varOffset, blocks[1].varOffset) << "one variable each";
  EXPECT_EQ(blocks[0].vlxSlot, blocks[1].vlxSlot) << "of the one shared variable function";
  EXPECT_EQ(flags_active, 0x3F) << "both directions and both variables taken";
  EXPECT_EQ(third_error, 29302);
  for (int i = 0; i < 10; ++i) cycle();
  EXPECT_EQ(o->torqueLimitFlags, 0);
  EXPECT_EQ(o->objLock, 0u);
  EXPECT_EQ(o->parListLock.lock, 0u);
  EXPECT_EQ(o->pMcMod->cyc.lock.lock, 0u);
  EXPECT_EQ(o->pMcMod->vlxLock, 0u);
}

}  // namespace

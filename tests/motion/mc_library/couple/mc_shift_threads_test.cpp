// Three application host threads on one slave while the NC manager's cyclic task runs:
// one gears X2 to X1 (MC_GearIn), one runs MC_KV_Phasing and then a second phasing of
// the same slave, one runs MC_KV_Offset. Each kind of shift gets its own shift function,
// the second phasing is refused with 29276, the slave's drive-resource stacks hold each
// function once, and every lock byte ends free. The threads wait for the blocks' states,
// never for time.
#include <atomic>
#include <thread>
#include "mc_gear_rig.hpp"
#include "mc_vlx.h"

namespace {

constexpr int kCalls = 2000000;  // a block that reaches no goal in this many calls fails

class McShiftThreads : public mctest::GearRig {};

TEST_F(McShiftThreads, PhasingAndOffsetOnTwoThreadsWhileGearInRuns) {
  std::atomic<bool> stop{false};
  std::atomic<int> finished{0};
  std::atomic<int> in_gear{0}, phase_valid{0}, offset_valid{0}, second_error{0};
  std::atomic<uint16_t> phase_slot{0xFFFF}, offset_slot{0xFFFF}, gear_error{0}, phase_error{0}, offset_error{0};
  auto gear = [&] {
    MC_GearIn_typ g{};
    g.Master = x1;
    g.Slave = x2;
    g.RatioNumerator = 2;
    g.RatioDenominator = 1;
    g.Acceleration = 100.0f;
    g.Execute = 1;
    for (int i = 0; i < kCalls && !stop.load(); ++i) {
      MC_GearIn(&g);
      if (g.Error) gear_error = g.ErrorID;
      if (g.InGear) in_gear = 1;
      std::this_thread::yield();
    }
    ++finished;
  };
  auto shift = [&](bool offset) {
    MC_KV_Phasing_typ b{};
    b.Slave = x2;
    b.PhaseShift = 0.5f;
    b.Velocity = 1.0f;
    b.Acceleration = 10.0f;
    b.ProfileMode = 1;
    b.Enable = 1;
    auto call = [&](MC_KV_Phasing_typ* p) { offset ? MC_KV_Offset(p) : MC_KV_Phasing(p); };
    bool second_done = offset;
    for (int i = 0; i < kCalls && !stop.load(); ++i) {
      call(&b);
      if (b.Error) (offset ? offset_error : phase_error) = b.ErrorID;
      if (b.Valid) {
        (offset ? offset_valid : phase_valid) = 1;
        (offset ? offset_slot : phase_slot) = b.functionSlot;
        if (!second_done) {  // a second phasing of the same slave while the first holds its kind
          MC_KV_Phasing_typ s{};
          s.Slave = x2;
          s.ProfileMode = 1;
          s.Enable = 1;
          // its call may find a lock busy with the other threads and try again in its next
          // call; it must end in the refusal while the first phasing holds the kind
          for (int k = 0; k < kCalls && !s.Error && !s.Valid && !stop.load(); ++k) {
            MC_KV_Phasing(&s);
            if (!s.Error && !s.Valid) std::this_thread::yield();
          }
          if (s.Error && s.ErrorID == mcERR_PHASE_SHIFT_BUSY) second_error = 1;
          s.Enable = 0;
          MC_KV_Phasing(&s);
          second_done = true;
        }
      }
      std::this_thread::yield();
    }
    b.Enable = 0;  // switched off; the NC task still runs until the main thread ends it
    for (int i = 0; i < kCalls && (b.Busy || b.Error); ++i) {
      call(&b);
      std::this_thread::yield();
    }
    ++finished;
  };
  std::thread tg(gear), tp(shift, false), to(shift, true);
  bool reached = false;
  for (int i = 0; i < 200000 && !reached; ++i) {
    step();
    reached = in_gear.load() && phase_valid.load() && offset_valid.load() && second_error.load();
    if (gear_error.load() || phase_error.load() || offset_error.load()) break;
    std::this_thread::yield();
  }
  stop = true;
  // the NC task runs on while the shift blocks send their switch-off lists
  for (int i = 0; i < 200000 && finished.load() < 3; ++i) {
    step();
    std::this_thread::yield();
  }
  tg.join();
  tp.join();
  to.join();
  ASSERT_TRUE(reached) << "in gear " << in_gear.load() << ", phase " << phase_valid.load() << " (" << phase_error.load()
                       << "), offset " << offset_valid.load() << " (" << offset_error.load() << "), gear error "
                       << gear_error.load() << ", second " << second_error.load() << ": " << logText();
  EXPECT_NE(phase_slot.load(), offset_slot.load()) << "each kind its own shift function";
  // the resource stack of the shift functions: each kind's function once, under its id
  MC_OBJ* o = mc_obj_of(x2);
  const MC_VLX_STACK& st = o->pMcMod->vlxStacks[MC_SHIFT_VLX_TYPE - 1];
  int phase = 0, off = 0;
  for (unsigned k = 0; k < MC_VLX_SLOTS; ++k) {
    if (!st.axis[k]) continue;
    phase += st.resId[k] == MC_SHIFT_RES_PHASE;
    off += st.resId[k] == MC_SHIFT_RES_OFFSET;
  }
  EXPECT_EQ(phase, 1);
  EXPECT_EQ(off, 1);
  EXPECT_EQ(o->objLock, 0u);
  EXPECT_EQ(o->parListLock.lock, 0u);
  EXPECT_EQ(o->pMcMod->vlxLock, 0u);
  EXPECT_EQ(o->pMcMod->cyc.lock.lock, 0u);
  EXPECT_EQ(mc_shift_fields(o)->phase.lock.lock, 0u);
  EXPECT_EQ(mc_shift_fields(o)->offset.lock.lock, 0u);
}

}  // namespace

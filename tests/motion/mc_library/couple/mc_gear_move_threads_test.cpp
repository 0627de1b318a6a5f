// A move and a coupling on one slave from two application host threads while the NC
// manager's cyclic task runs: one thread starts MC_MoveVelocity on X2, the other MC_GearIn
// of X2 to X1, round after round; each round's start waits until the other thread's
// block of that round has started, so both commands meet on the slave's record, its
// parameter list and its cyclic data in every round. Each start ends (the move in
// velocity, the coupling in gear, CommandAborted when the other took the slave, or a
// refusal of a busy slave), an aborted start reports it once and never with its goal,
// one start of each round holds the slave at its goal, and the lock bytes end free. A
// thread's next round begins once the other thread's round has ended. The threads wait
// for the blocks' states, never for time.
#include <atomic>
#include <thread>
#include "mc_gear_rig.hpp"

namespace {

constexpr int kRounds = 12;
constexpr int kCalls = 2000000;  // a start that sees no end in this many calls fails

class McGearMoveThreads : public mctest::GearRig {};

// What one start showed: its goal reached, CommandAborted (rising edges), both in one
// call, an error (the last one kept), no end at all.
struct Start {
  bool goal = false, ended = false;
  int aborts = 0, both = 0;
  uint16_t error = 0;
};

// One start of block `b`: Execute until its goal (`goal`), CommandAborted or Error; then
// Execute FALSE for one call. `started` is set once the block is Busy (the other
// thread's round waits for it); `peer` is the other thread's start of the same round.
template <class B, class Call, class Goal>
Start runStart(B& b, Call call, Goal goal, std::atomic<int>& started, int round, const std::atomic<int>& peer,
               const std::atomic<bool>& abandon) {
  Start s;
  b.Execute = 1;
  bool was = false;
  for (int i = 0; i < kCalls && !abandon.load(); ++i) {
    call(&b);
    if (b.Busy || b.Error || b.CommandAborted || goal(b)) started.store(round + 1);
    if (b.CommandAborted && !was) ++s.aborts;
    was = b.CommandAborted;
    if (goal(b) && b.CommandAborted) ++s.both;
    if (b.Error) s.error = b.ErrorID;
    // at its goal the start stays until the other thread's start of the round has begun
    if (b.CommandAborted || b.Error || (goal(b) && peer.load() > round)) {
      s.goal = goal(b) && !b.CommandAborted && !b.Error;
      s.ended = true;
      break;
    }
    std::this_thread::yield();
  }
  b.Execute = 0;
  call(&b);
  return s;
}

TEST_F(McGearMoveThreads, MoveAndGearInOnOneSlaveEveryRound) {
  if (HasFatalFailure()) return;
  std::atomic<bool> abandon{false};
  std::atomic<int> move_started{0}, gear_started{0}, move_ended{0}, gear_ended{0}, ended{0};
  Start moves[kRounds], gears[kRounds];
  std::thread mover([&] {
    MC_MoveVelocity_typ v{};
    v.Axis = x2;
    v.Velocity = 5.0f;
    v.Acceleration = v.Deceleration = 100.0f;
    for (int r = 0; r < kRounds && !abandon.load(); ++r) {
      while (!abandon.load() && gear_ended.load() < r) std::this_thread::yield();  // the other's last round ended
      moves[r] = runStart(v, MC_MoveVelocity, [](const MC_MoveVelocity_typ& b) { return b.InVelocity != 0; },
                          move_started, r, gear_started, abandon);
      move_ended.store(r + 1);
    }
    ++ended;
  });
  std::thread gear([&] {
    MC_GearIn_typ g{};
    g.Master = x1;
    g.Slave = x2;
    g.RatioNumerator = 2;
    g.RatioDenominator = 1;
    g.Acceleration = 100.0f;
    for (int r = 0; r < kRounds && !abandon.load(); ++r) {
      while (!abandon.load() && move_ended.load() < r) std::this_thread::yield();
      gears[r] = runStart(g, MC_GearIn, [](const MC_GearIn_typ& b) { return b.InGear != 0; }, gear_started, r,
                          move_started, abandon);
      gear_ended.store(r + 1);
    }
    ++ended;
  });
  for (int i = 0; i < 4000000 && ended.load() < 2; ++i) cycle();
  const bool finished = ended.load() == 2;
  abandon = true;
  mover.join();
  gear.join();
  ASSERT_TRUE(finished) << "rounds: move " << move_started.load() << ", gear " << gear_started.load() << ": "
                        << logText();
  for (int i = 0; i < 10; ++i) cycle();
  for (int r = 0; r < kRounds; ++r) {
    for (const Start* s : {&moves[r], &gears[r]}) {
      EXPECT_TRUE(s->ended) << "round " << r << (s == &moves[r] ? ": the move" : ": the coupling");
      EXPECT_LE(s->aborts, 1) << "round " << r << ": CommandAborted is reported once";
      EXPECT_EQ(s->both, 0) << "round " << r << ": never together with its goal";
      EXPECT_TRUE(s->error == 0 || s->error == 29207 || s->error == 29238)
          << "round " << r << ": error " << s->error;
    }
    EXPECT_TRUE(moves[r].goal || gears[r].goal) << "round " << r << ": one of the two holds the slave";
  }
  for (ORV10AXIS_typ* x : {x1, x2}) {
    MC_OBJ* o = mc_obj_of(x);
    EXPECT_EQ(o->objLock, 0u);
    EXPECT_EQ(o->parListLock.lock, 0u);
    EXPECT_EQ(o->pMcMod->cyc.lock.lock, 0u);
    EXPECT_EQ(o->pMcMod->vlxLock, 0u);
  }
}

}  // namespace

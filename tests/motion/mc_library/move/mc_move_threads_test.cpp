// Two application host threads (tasks of two classes) command one axis while the NC
// manager's cyclic task runs: one starts MC_MoveAbsolute and MC_MoveVelocity in turn, the
// other MC_Stop and MC_Halt. Each block learns in its next call when another took the
// axis (one owner at a time), each aborted start reports CommandAborted once and never
// together with Done, and the lock bytes end free. The threads wait for the blocks'
// states, never for time.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include "mc_binding.h"
#include "mc_fixture.hpp"
#include "mc_globals.h"
#include "mc_locks.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_move.h"

namespace {

using mctest::McFixture;

constexpr int kRounds = 40;         // starts of each block pair per thread
constexpr int kCallsPerStart = 1000000;// a start that sees no end in this many calls fails

class McMoveThreads : public McFixture {};

// What one start of a block showed over its calls.
struct Outcome {
  int aborts = 0;       // rising edges of CommandAborted
  int done = 0;         // calls with Done
  int both = 0;         // calls with Done and CommandAborted together
  bool ended = false;   // Done, CommandAborted or Error seen
  bool owned = false;   // the start reached supervision
  int last_state = -1;  // the block's state when a start did not end
};

// Done, or InVelocity for a velocity move (its end while it is the owner).
template <class Block>
bool done_of(const Block& b) { return b.Done; }
bool done_of(const MC_MoveVelocity_typ& b) { return b.InVelocity; }

template <class Block, class Call>
Outcome run_start(Block& b, Call call, const std::atomic<bool>& peer_done, bool until_aborted,
                  std::atomic<int>* running = nullptr) {
  Outcome r;
  b.Execute = 1;
  bool was_aborted = false;
  for (int i = 0; i < kCallsPerStart; ++i) {
    call(&b);
    if (running && b.Busy && b.state >= 5 && !r.owned) {  // the move supervises: it owns the axis
      r.owned = true;
      ++*running;
    }
    if (b.CommandAborted && !was_aborted) ++r.aborts;
    was_aborted = b.CommandAborted;
    if (done_of(b)) ++r.done;
    if (done_of(b) && b.CommandAborted) ++r.both;
    if (b.CommandAborted || b.Error || (done_of(b) && !until_aborted)) {
      r.ended = true;
      break;
    }
    if (peer_done.load() && (until_aborted || !b.Busy)) {  // nobody is left to take the axis
      r.ended = true;
      break;
    }
    std::this_thread::yield();
  }
  // a few more calls with Execute held: the abort stays latched, it is not reported again
  for (int i = 0; i < 3 && b.CommandAborted; ++i) {
    call(&b);
    if (!b.CommandAborted || done_of(b)) ++r.both;
  }
  if (!r.ended) r.last_state = b.state;
  b.Execute = 0;
  call(&b);
  return r;
}

TEST_F(McMoveThreads, MovesAndStopsOnTwoThreadsOneOwnerAtATime) {
  boot(1, Library::Linked, {}, &Init, &exitMCLibrary);
  if (HasFatalFailure()) return;
  ORV10AXIS_typ* x1 = axis(1);
  MC_OBJ* o = mc_obj_of(x1);
  readyAxis1(x1, o, &MC_Power);
  if (HasFatalFailure()) return;

  std::atomic<bool> movers_done{false}, stoppers_done{false};
  // the mover's velocity moves that reached supervision: they run until another takes the axis
  std::atomic<int> running{0}, last_unended{-1};
  std::atomic<int> bad_aborts{0}, both{0}, unended{0}, mover_aborts{0}, stops_done{0}, moves_started{0};
  auto tally = [&](const Outcome& r) {
    if (r.aborts > 1) ++bad_aborts;
    both += r.both;
    if (!r.ended) {
      ++unended;
      last_unended = r.last_state;
    }
  };
  auto mover = [&] {
    MC_MoveAbsolute_typ a{};
    a.Axis = x1;
    a.Position = 50.0f;
    a.Velocity = 10.0f;
    a.Acceleration = a.Deceleration = 100.0f;
    MC_MoveVelocity_typ v{};
    v.Axis = x1;
    v.Velocity = 5.0f;
    v.Acceleration = v.Deceleration = 50.0f;
    for (int round = 0; round < kRounds; ++round) {
      Outcome r = run_start(a, MC_MoveAbsolute, stoppers_done, false);
      tally(r);
      mover_aborts += r.aborts;
      Outcome s = run_start(v, MC_MoveVelocity, stoppers_done, true, &running);
      tally(s);
      mover_aborts += s.aborts;
      moves_started += 2;
    }
    movers_done = true;
  };
  auto stopper = [&] {
    MC_Stop_typ s{};
    s.Axis = x1;
    s.Deceleration = 50.0f;
    MC_Halt_typ h{};
    h.Axis = x1;
    h.Deceleration = 50.0f;
    int seen = 0;
    for (int round = 0; round < kRounds; ++round) {
      // the stop waits until a move owns the axis (or the mover has ended its rounds)
      while (running.load() <= seen && !movers_done.load()) std::this_thread::yield();
      seen = running.load();
      Outcome r = run_start(s, MC_Stop, movers_done, false);
      tally(r);
      if (r.done) ++stops_done;
      tally(run_start(h, MC_Halt, movers_done, false));
    }
    stoppers_done = true;
  };
  std::thread a(mover), b(stopper);
  // the NC manager's task; the drive ends each stop it is sent (its stopping bit falls)
  for (int i = 0; i < 2000000 && !(movers_done.load() && stoppers_done.load()); ++i) {
    cycle();
    for (const ZR_DRIVE_LOG& r : requests(1))
      if (r.par_id == 1065) zr_drive_set_status_bit(1, 1, 0, 12, FALSE);
    zr_drive_log_clear(1, 1);
  }
  const bool finished = movers_done.load() && stoppers_done.load();
  movers_done = stoppers_done = true;
  a.join();
  b.join();
  ASSERT_TRUE(finished) << "the threads did not finish their rounds: " << logText();
  for (int i = 0; i < 10; ++i) cycle();

  EXPECT_EQ(bad_aborts.load(), 0) << "an aborted start reports CommandAborted once";
  EXPECT_EQ(both.load(), 0) << "CommandAborted stays latched, never with Done";
  EXPECT_EQ(unended.load(), 0) << "every start ends; one stayed in state " << last_unended.load();
  EXPECT_GT(mover_aborts.load(), 0) << "the stops took the axis from the moves";
  EXPECT_GT(stops_done.load(), 0);
  EXPECT_EQ(o->objLock, 0u);
  EXPECT_EQ(o->parListLock.lock, 0u);
  EXPECT_EQ(o->pMcMod->cyc.lock.lock, 0u);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(x1->element->axis_state)[NC_AXST_STOP_LOCK], 0u);
}

}  // namespace

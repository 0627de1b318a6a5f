// Two MC_CamIn instances couple one slave from two application host threads while the NC
// manager's cyclic task runs (the slave follows its own position: Master = Slave, start
// without positioning, the automat's built-in periodic cam). Every claim draws its own
// ticket, a block that loses the slave reports CommandAborted (or 29207 when the other
// already couples it, as the start check says), and the lock bytes end free. Between
// rounds, once both threads' rounds have ended, the second thread stops the slave with
// MC_Stop, which takes it from whichever block couples it: a block still coupled reports
// CommandAborted when next called, with Execute FALSE, and goes idle. Both blocks are
// brought idle before either starts its next round, so every round starts from idle on a
// slave that no block owns. Tickets only advance, the stop's too: over the whole run no
// ticket is drawn twice, and a block couples only with the ticket it drew in the same
// round (a block that starts on the slave coupled by the other goes the cam change's way
// with its old ticket, which is no longer the slave's). The threads wait for the blocks'
// states, never for time.
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>
#include "cam_threads_rig.hpp"
#include "mc_globals.h"
#include "mc_locks.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_camcoupling.h"
#include "orv10/mc/mc_move.h"
#include "orv10/orv_atomic.h"

namespace {

constexpr int kRounds = 12;

class CamInThreads : public mctest::CamThreadsRig {};

TEST_F(CamInThreads, TwoBlocksOnOneSlaveOneClaimPerTicket) {
  readyX1();
  if (HasFatalFailure()) return;

  std::mutex m;
  std::vector<int> tickets;  // every ticket drawn, by the blocks' claims and the stops
  auto drawn = [&](uint8_t t) {
    std::lock_guard<std::mutex> g(m);
    tickets.push_back(t);
  };
  std::atomic<int> epoch{0};  // odd while a stop runs
  std::atomic<bool> abandon{false};
  std::atomic<int> first_rounds{0};
  std::atomic<int> done_threads{0}, unended{0}, bad_errors{0}, last_error{0}, aborts{0}, couplings{0};
  std::atomic<int> stops{0}, claims{0}, drained{0}, left_coupled{0}, stop_aborts{0}, stale_couplings{0};
  std::atomic<int> last_state[2] = {{0}, {0}};  // each thread's block, for a report
  auto note = [&](const MC_CamIn_typ& b, int who) { last_state[who] = b.State; };
  // with Execute FALSE until the block is idle; a coupling that the stop (or the other
  // block) took reports CommandAborted on the way
  auto drain = [&](MC_CamIn_typ& b, bool& coupled) {
    b.Execute = 0;
    bool seen = false;
    while (!abandon.load()) {
      MC_CamIn(&b);
      if (b.CommandAborted) seen = true;
      if (b.State == 0 && !b.Busy && !b.CommandAborted && !b.Error) break;
      std::this_thread::yield();
    }
    if (coupled && seen) ++stop_aborts;
    coupled = false;
  };
  // every round starts with both blocks idle
  auto both_idle = [&](MC_CamIn_typ& b, bool& coupled, int r) {
    drain(b, coupled);
    ++drained;
    while (drained.load() < 2 * (r + 1) && !abandon.load()) std::this_thread::yield();
  };
  auto round = [&](MC_CamIn_typ& b, bool& coupled, int who) {
    b.Execute = 1;
    bool claimed = false, ended = false;
    while (!abandon.load()) {  // until the block's state settles (or the test gives up)
      const uint8_t before = b.CommandTicket;
      MC_CamIn(&b);
      note(b, who);
      if (b.CommandTicket != before) {  // the call claimed the slave (a new ticket)
        claimed = true;
        ++claims;
        drawn(b.CommandTicket);
      }
      if (b.CommandAborted) ++aborts;
      if (b.State >= 110 && b.State <= 150) ++couplings;
      if (b.Error && b.ErrorID != 29207) {
        ++bad_errors;
        last_error = b.ErrorID;
      }
      if (b.CommandAborted || b.Error || (b.State >= 110 && b.State <= 150)) {
        ended = true;
        coupled = b.State >= 110 && b.State <= 150;
        if (coupled) ++left_coupled;
        if (coupled && !claimed) ++stale_couplings;
        break;
      }
      std::this_thread::yield();
    }
    if (!ended) ++unended;
    b.Execute = 0;
    MC_CamIn(&b);
  };
  auto setup = [&](MC_CamIn_typ& b) {
    b.Master = b.Slave = x1;
    b.MasterScaling = b.SlaveScaling = 1.0f;
    b.StartMode = 7;
    b.CamTableID = 255;
  };
  auto first = [&] {
    MC_CamIn_typ b{};
    setup(b);
    bool coupled = false;
    for (int r = 0; r < kRounds; ++r) {
      // each round starts once the stop after the other thread's previous round is done
      while (epoch.load() < 2 * r && !abandon.load()) std::this_thread::yield();
      both_idle(b, coupled, r);
      round(b, coupled, 0);
      ++first_rounds;
    }
    while (epoch.load() < 2 * kRounds && !abandon.load()) std::this_thread::yield();
    drain(b, coupled);
    ++done_threads;
  };
  auto second = [&] {
    MC_CamIn_typ b{};
    setup(b);
    MC_Stop_typ s{};
    s.Axis = x1;
    s.Deceleration = 50.0f;
    bool coupled = false;
    for (int r = 0; r < kRounds; ++r) {
      both_idle(b, coupled, r);
      round(b, coupled, 1);
      // the stop comes once the first thread's round has ended too
      while (first_rounds.load() <= r && !abandon.load()) std::this_thread::yield();
      ++epoch;
      s.Execute = 1;
      while (!s.Done && !s.Error && !s.CommandAborted && !abandon.load()) {
        MC_Stop(&s);
        std::this_thread::yield();
      }
      if (s.Done) ++stops;
      drawn(s.ticket);
      s.Execute = 0;
      // the stop gives the slave back once it gets the slave's record (Done until then)
      do {
        MC_Stop(&s);
      } while (s.Done && !abandon.load() && (std::this_thread::yield(), true));
      ++epoch;
    }
    drain(b, coupled);
    ++done_threads;
  };
  std::thread a(first), b(second);
  // The NC manager's task. The ParID store's drive does not echo the frame counter of the
  // cyclic data; the test echoes it after each cycle (in the task's own thread), as a
  // drive does, so that the cyclic reads' rotation completes.
  MC_CYC_SECTION& cyc = o->pMcMod->cyc;
  for (int i = 0; i < 4000000 && done_threads.load() < 2; ++i) {
    cycle();
    orv_atomic_release_u8(&cyc.counterReceived, cyc.counterSent);  // as the frame's unpacking stores it
    for (const ZR_DRIVE_LOG& r : requests(1))
      if (r.par_id == 1065) zr_drive_set_status_bit(1, 1, 0, 12, FALSE);
    zr_drive_log_clear(1, 1);
  }
  const bool finished = done_threads.load() == 2;
  abandon = true;
  a.join();
  b.join();
  ASSERT_TRUE(finished) << "threads done " << done_threads.load() << ", stops " << stops.load() << ", claims "
                        << claims.load() << ", unended " << unended.load() << ", slave state " << o->plcState
                        << ", block states " << last_state[0].load() << "/" << last_state[1].load()
                        << ": " << logText();
  for (int i = 0; i < 10; ++i) cycle();

  EXPECT_EQ(unended.load(), 0) << "every round ends: coupled, aborted or refused";
  EXPECT_EQ(bad_errors.load(), 0) << "only 29207 (the slave coupled by the other), not " << last_error.load();
  std::set<int> unique(tickets.begin(), tickets.end());
  EXPECT_EQ(unique.size(), tickets.size()) << "one claim per ticket, a stop's included, over the whole run";
  EXPECT_EQ(static_cast<int>(tickets.size()), claims.load() + stops.load());
  EXPECT_EQ(stale_couplings.load(), 0) << "a block couples only with the ticket it drew in that round";
  EXPECT_GT(couplings.load(), 0);
  EXPECT_GE(claims.load(), kRounds) << "the blocks claim the slave again after every stop";
  EXPECT_EQ(stops.load(), kRounds);
  EXPECT_EQ(stop_aborts.load(), left_coupled.load()) << "a coupling taken by the stop or the other block ends CommandAborted";
  EXPECT_EQ(o->objLock, 0u);
  EXPECT_EQ(o->parListLock.lock, 0u);
  EXPECT_EQ(o->pMcMod->cyc.lock.lock, 0u);
  EXPECT_EQ(o->pMcMod->vlxLock, 0u);
}

}  // namespace

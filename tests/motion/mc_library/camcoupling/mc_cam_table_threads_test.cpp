// A cam download and the couplings' start on one entry of a channel's cam table from two
// application host threads while the NC manager's cyclic task runs. One thread downloads
// two cams from memory into place 5 of X1's cam table again and again, by turns; the
// other starts a coupling on X1 with cam 5 after each download, which copies the entry
// at its start. The threads go by turns on the blocks' states, never on time: a coupling
// starts once the download before it is Done, the next download once the coupling has
// passed its start (the entry read), so both touch the entry in every round and nothing
// but the cam table's own lock orders the download's change before the coupling's read.
// What the coupling sends to the drive comes from the cam downloaded last, whole: the
// extended cam-in block's start interval (505) is that cam's master period times the
// master factor, and the cam-in block's set signal 4 (516, a non-periodic cam) is sent
// exactly when that cam was downloaded as non-periodic, and the cam transition block's
// cycle compensation distances (master and slave, the intervals less the cam's master
// and slave length) are both those of that cam, never one cam's master period beside
// the other's slave period. Beside them, on the test's own thread, the two blocks that
// take the periods meet the cam table's lock held: they wait in their input state and
// then start with the entry.
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <vector>
#include "cam_threads_rig.hpp"
#include "mc_aut_data.h"
#include "mc_cam_data.h"
#include "mc_tables.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "orv10/mc/mc_cam.h"
#include "orv10/mc/mc_cam_ext.h"
#include "orv10/mc/mc_cam_transition.h"
#include "orv10/mc/mc_camcoupling.h"
#include "orv10/mc/mc_move.h"
#include "orv10/orv_atomic.h"

namespace {

constexpr int kRounds = 16;
constexpr uint16_t kPlace = 5;

// The two cams, each one straight polynomial over its master period.
struct Cams {
  McCamProfileData cam[2];
  uint8_t periodic[2] = {1, 0};
  Cams() {
    std::memset(cam, 0, sizeof cam);
    const uint32_t mp[2] = {360000, 720000};
    const int32_t sp[2] = {100000, 50000};
    for (int i = 0; i < 2; ++i) {
      cam[i].masterPeriod = mp[i];
      cam[i].slavePeriod = sp[i];
      cam[i].n = 1;
      cam[i].poly[0].a[1] = static_cast<float>(sp[i]) / static_cast<float>(mp[i]);
      cam[i].poly[0].end = static_cast<float>(mp[i]);
    }
  }
};

class CamTableThreads : public mctest::CamThreadsRig {
 protected:
  // The downloading thread: round k downloads cam k % 2 into the place once the coupling
  // of round k - 1 has read the entry; `downloaded` counts the downloads Done.
  void downloads(const Cams& cams, const std::atomic<int>& read, std::atomic<int>& downloaded,
                 std::atomic<int>& failed, const std::atomic<bool>& abandon) {
    MC_KV_DownloadCamProfileData_typ d{};
    d.Axis = x1;
    d.Index = kPlace;
    for (int k = 0; k < kRounds && !abandon.load(); ++k) {
      while (read.load() < k && !abandon.load()) std::this_thread::yield();
      d.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&cams.cam[k % 2]));
      d.Periodic = cams.periodic[k % 2];
      d.Execute = 1;
      do {
        MC_KV_DownloadCamProfileData(&d);
        note(d.state + 1000);
      } while (!d.Done && !d.Error && !abandon.load() && (std::this_thread::yield(), true));
      if (d.Error) ++failed;
      d.Execute = 0;
      MC_KV_DownloadCamProfileData(&d);
      ++downloaded;
    }
  }
  struct Written {
    uint16_t par;
    uint32_t value;
  };
  // The task cycles until `done` reaches `until`, letting the threads run between its
  // cycles and echoing the frame counter as the frame's unpacking stores it; the values
  // written to the drive's ParIDs `pars` are kept in order, and the cam-in's block 1065
  // answered. Gives up only after 4,000,000 cycles in which no thread got on (`progress`:
  // a block of theirs changed its state).
  bool cycleKeeping(const std::atomic<int>& done, int until, std::initializer_list<uint16_t> pars,
                    std::vector<Written>& written) {
    MC_CYC_SECTION& cyc = o->pMcMod->cyc;
    for (int i = 0, seen = 0; i < 4000000 && done.load() < until; ++i) {
      const int now = progress.load();
      if (now != seen) seen = now, i = 0;
      cycle();
      std::this_thread::yield();
      orv_atomic_release_u8(&cyc.counterReceived, cyc.counterSent);
      for (const ZR_DRIVE_LOG& r : requests(1)) {
        for (uint16_t par : pars)
          if (r.service == 1 && r.par_id == par) {
            uint32_t v = 0;
            std::memcpy(&v, r.data, r.length < 4 ? r.length : 4);
            written.push_back({par, v});
          }
        if (r.par_id == 1065) zr_drive_set_status_bit(1, 1, 0, 12, FALSE);
      }
      zr_drive_log_clear(1, 1);
    }
    return done.load() == until;
  }
  // One cycle of the task on the test's own thread (the frame counter echoed, the
  // cam-in's block 1065 answered), the values written to `par` kept.
  void stepKeeping(uint16_t par, std::vector<uint32_t>& written) {
    cycle();
    orv_atomic_release_u8(&o->pMcMod->cyc.counterReceived, o->pMcMod->cyc.counterSent);
    for (const ZR_DRIVE_LOG& r : requests(1)) {
      if (r.service == 1 && r.par_id == par) {
        uint32_t v = 0;
        std::memcpy(&v, r.data, r.length < 4 ? r.length : 4);
        written.push_back(v);
      }
      if (r.par_id == 1065) zr_drive_set_status_bit(1, 1, 0, 12, FALSE);
    }
    zr_drive_log_clear(1, 1);
  }
  // Cam i downloaded into the place on the test's own thread: true when Done.
  bool downloadOnce(int i) {
    MC_KV_DownloadCamProfileData_typ d{};
    d.Axis = x1;
    d.Index = kPlace;
    d.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&cams.cam[i]));
    d.Periodic = cams.periodic[i];
    d.Execute = 1;
    std::vector<uint32_t> none;
    for (int k = 0; k < 200 && !d.Done && !d.Error; ++k) {
      MC_KV_DownloadCamProfileData(&d);
      if (!d.Done) stepKeeping(0, none);
    }
    const bool ok = d.Done;
    d.Execute = 0;
    MC_KV_DownloadCamProfileData(&d);
    return ok;
  }
  // A block started while the channel's cam-table lock is held elsewhere (the test
  // holds it, as a task copying an entry would): it stays in the state that reads the
  // entry, call after call, and once the lock is free it goes on to Active with the
  // entry's period in `par`'s value.
  template <class B, class F>
  void startsAfterTheLock(B& b, F call, uint8_t reading_state, uint16_t par, uint32_t expected) {
    ASSERT_TRUE(downloadOnce(1));
    ASSERT_TRUE(lockMcModCam(x1));
    std::vector<uint32_t> written;
    b.Enable = 1;
    for (int k = 0; k < 5; ++k) {
      call(&b);
      EXPECT_EQ(b.State, reading_state) << "call " << k;
      EXPECT_FALSE(b.Error || b.Active);
      stepKeeping(par, written);
    }
    EXPECT_TRUE(written.empty()) << "nothing sent while it waits";
    unlockMcModCam(x1);
    for (int k = 0; k < 2000 && !b.Active && !b.Error; ++k) {
      call(&b);
      stepKeeping(par, written);
    }
    ASSERT_TRUE(b.Active) << b.ErrorID << " in state " << int(b.State);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), expected);
    EXPECT_EQ(o->pMcMod->camLock, 0u);
  }
  // What the two threads of a run count.
  struct Run {
    std::atomic<bool> abandon{false};
    std::atomic<int> downloaded{0}, failed{0}, read{0}, done{0}, active{0}, errors{0}, last_error{0};
  };
  // Round after round an enabling coupling block b (called by `call`; `reading_state` is
  // the state in which it reads its inputs, the entry among them) is enabled once the
  // round's cam is downloaded, called until it is Active (or fails), let go and brought
  // idle again.
  template <class B, class F>
  void enableRounds(B& b, F call, uint8_t reading_state, Run& r) {
    for (int k = 0; k < kRounds && !r.abandon.load(); ++k) {
      while (r.downloaded.load() <= k && !r.abandon.load()) std::this_thread::yield();
      b.Enable = 1;
      bool passed = false;
      while (!r.abandon.load() && !b.Active && !b.Error && !b.CommandAborted) {
        call(&b);
        note(b.State);
        if (!passed && b.State != 0 && b.State != reading_state) passed = true, ++r.read;  // past its inputs
        std::this_thread::yield();
      }
      if (!passed) ++r.read;
      if (b.Active) ++r.active;
      if (b.Error) ++r.errors, r.last_error = b.ErrorID;
      b.Enable = 0;
      for (int i = 0; i < 100000 && !r.abandon.load() && (b.Busy || b.Active || b.Error); ++i) {
        call(&b);
        note(b.State);
        std::this_thread::yield();
      }
      call(&b);
      note(b.State);
    }
  }
  // The downloads and `couplings` on two host threads beside the task's cycles (which
  // keep what reaches the drive's ParIDs `pars` in `sent`); true when both threads ended.
  template <class F>
  bool runBeside(Run& r, F couplings, std::initializer_list<uint16_t> pars, std::vector<Written>& sent) {
    std::thread t1([&] {
      downloads(cams, r.read, r.downloaded, r.failed, r.abandon);
      ++r.done;
    });
    std::thread t2([&] {
      couplings();
      ++r.done;
    });
    const bool finished = cycleKeeping(r.done, 2, pars, sent);
    r.abandon = true;
    t1.join();
    t2.join();
    return finished;
  }
  // After a run: the record lock, the list lock, the download semaphore and the cam-table
  // lock all free.
  void expectEveryLockFree() {
    EXPECT_EQ(o->objLock, 0u);
    EXPECT_EQ(o->parListLock.lock, 0u);
    EXPECT_EQ(o->downloadSema.lock, 0u);
    EXPECT_EQ(o->pMcMod->camLock, 0u);
  }
  // A thread's block in a new state: the run gets on.
  void note(int state) {
    if (last_state.exchange(state) != state) ++progress;
  }
  Cams cams;
  std::atomic<int> progress{0}, last_state{0};
};

// The extended cam-in block (Mode 0: a start position and interval from the cam's master
// period) starts after each download; each round it becomes Active and is let go again.
TEST_F(CamTableThreads, ExtendedCamInStartsWithThePeriodOfTheCamDownloadedLast) {
  readyX1();
  if (HasFatalFailure()) return;
  zr_drive_log_clear(1, 1);
  Run r;
  MC_KV_CamIn_typ b{};
  b.Master = b.Slave = x1;
  b.CamTableID = kPlace;
  b.MasterFactor = b.SlaveFactor = 1000;
  b.Mode = 0;
  std::vector<Written> intervals;
  const bool finished = runBeside(r, [&] { enableRounds(b, &MC_KV_CamIn, 9, r); }, {505}, intervals);
  ASSERT_TRUE(finished) << "downloads " << r.downloaded.load() << ", reads " << r.read.load() << ", block state " << last_state.load()
                        << ": " << logText();
  EXPECT_EQ(r.failed.load(), 0);
  EXPECT_EQ(r.errors.load(), 0) << "a coupling never finds the entry halfway (29250), last " << r.last_error.load();
  EXPECT_EQ(r.active.load(), kRounds);
  ASSERT_EQ(intervals.size(), static_cast<size_t>(kRounds)) << "one start interval per round (the cams alternate)";
  for (int k = 0; k < kRounds; ++k)
    EXPECT_EQ(intervals[static_cast<size_t>(k)].value, cams.cam[k % 2].masterPeriod * 1000u) << "round " << k;
  expectEveryLockFree();
}

// The cam-in block (StartMode 7, the slave following itself) starts after each download
// and takes the entry's Periodic flag; once it couples, MC_Stop takes the slave from it
// and it is brought idle again.
TEST_F(CamTableThreads, CamInStartsWithThePeriodicFlagOfTheCamDownloadedLast) {
  readyX1();
  if (HasFatalFailure()) return;
  zr_drive_log_clear(1, 1);
  Run r;
  std::atomic<int> coupled{0};
  auto couplings = [&] {
    MC_CamIn_typ b{};
    b.Master = b.Slave = x1;
    b.MasterScaling = b.SlaveScaling = 1.0f;
    b.StartMode = 7;
    b.CamTableID = kPlace;
    MC_Stop_typ s{};
    s.Axis = x1;
    s.Deceleration = 50.0f;
    for (int k = 0; k < kRounds && !r.abandon.load(); ++k) {
      while (r.downloaded.load() <= k && !r.abandon.load()) std::this_thread::yield();
      b.Execute = 1;
      bool passed = false;
      while (!r.abandon.load() && !b.Error && !b.CommandAborted && !(b.State >= 110 && b.State <= 150)) {
        MC_CamIn(&b);
        note(b.State);
        if (!passed && b.State != 0) passed = true, ++r.read;  // past its start
        std::this_thread::yield();
      }
      if (!passed) ++r.read;
      if (b.State >= 110 && b.State <= 150) ++coupled;
      if (b.Error) ++r.errors, r.last_error = b.ErrorID;
      b.Execute = 0;
      // the stop takes the slave; the block reports CommandAborted and goes idle
      s.Execute = 1;
      while (!s.Done && !s.Error && !s.CommandAborted && !r.abandon.load()) {
        MC_Stop(&s);
        std::this_thread::yield();
      }
      s.Execute = 0;
      do {
        MC_Stop(&s);
      } while (s.Done && !r.abandon.load() && (std::this_thread::yield(), true));
      while (!r.abandon.load()) {
        MC_CamIn(&b);
        note(b.State);
        if (b.State == 0 && !b.Busy && !b.CommandAborted && !b.Error) break;
        std::this_thread::yield();
      }
    }
  };
  // the automat's set signal (516) and command (502) as they reach the drive: each
  // coupling's list ends with the start command 260, the set signal 4 before it for a
  // non-periodic cam
  std::vector<Written> sent;
  const bool finished = runBeside(r, couplings, {516, 502}, sent);
  ASSERT_TRUE(finished) << "downloads " << r.downloaded.load() << ", reads " << r.read.load() << ", block state " << last_state.load()
                        << ": " << logText();
  std::vector<bool> non_periodic;  // per start command: a set signal 4 since the last one
  bool signal = false;
  for (const Written& w : sent) {
    if (w.par == 516 && w.value == 4) signal = true;
    if (w.par == 502 && w.value == 260) non_periodic.push_back(signal), signal = false;
  }
  ASSERT_EQ(non_periodic.size(), static_cast<size_t>(kRounds)) << "one start command per round";
  for (int k = 0; k < kRounds; ++k)
    EXPECT_EQ(non_periodic[static_cast<size_t>(k)], cams.periodic[k % 2] == 0) << "round " << k;
  EXPECT_EQ(r.failed.load(), 0);
  EXPECT_EQ(r.errors.load(), 0) << r.last_error.load();
  EXPECT_EQ(coupled.load(), kRounds);
  expectEveryLockFree();
}

// The cam transition block (alternating transitions) starts after each download; its
// cycle compensation takes the master and the slave period of the entry, which must
// come from one cam. Each round it becomes Active and is let go again.
TEST_F(CamTableThreads, CamTransitionCompensatesWithBothPeriodsOfTheCamDownloadedLast) {
  readyX1();
  if (HasFatalFailure()) return;
  zr_drive_log_clear(1, 1);
  Run r;
  MC_KV_CamTransition_typ b{};
  b.Master = b.Slave = x1;
  b.CamTableID = kPlace;
  b.MasterFactor = b.SlaveFactor = 1000.0f;
  b.MasterInterval = b.SlaveInterval = 2.0f;
  b.Options = 1;
  const uint16_t master_comp = McAutParId(o, MC_SLOT_AUT_MASTER_COMP);
  const uint16_t slave_comp = McAutParId(o, MC_SLOT_AUT_SLAVE_COMP);
  std::vector<Written> sent;
  const bool finished =
      runBeside(r, [&] { enableRounds(b, &MC_KV_CamTransition, 13, r); }, {master_comp, slave_comp}, sent);
  ASSERT_TRUE(finished) << "downloads " << r.downloaded.load() << ", reads " << r.read.load() << ", block state " << last_state.load()
                        << ": " << logText();
  EXPECT_EQ(r.failed.load(), 0);
  EXPECT_EQ(r.errors.load(), 0) << r.last_error.load();
  EXPECT_EQ(r.active.load(), kRounds);
  // each cam's pair: the intervals (2 units of X1) less the cam's lengths (its periods
  // times the factors 1000)
  struct Pair {
    int64_t master, slave;
    bool operator==(const Pair& q) const { return master == q.master && slave == q.slave; }
  };
  auto expected = [&](int i) {
    return Pair{2 * static_cast<int64_t>(o->factor) - 1000 * static_cast<int64_t>(cams.cam[i].masterPeriod),
                2 * static_cast<int64_t>(o->factor) - 1000 * static_cast<int64_t>(cams.cam[i].slavePeriod)};
  };
  // the pairs as they reach the drive (a master distance, then its slave distance), a
  // state's pair repeated for the next state of the same list counted once
  std::vector<Pair> pairs;
  for (size_t i = 0; i + 1 < sent.size(); ++i) {
    if (sent[i].par != master_comp || sent[i + 1].par != slave_comp) continue;
    const Pair q{static_cast<int32_t>(sent[i].value), static_cast<int32_t>(sent[i + 1].value)};
    if (pairs.empty() || !(pairs.back() == q)) pairs.push_back(q);
  }
  ASSERT_EQ(pairs.size(), static_cast<size_t>(kRounds)) << "one pair per round (the cams alternate)";
  for (int k = 0; k < kRounds; ++k) {
    const Pair& q = pairs[static_cast<size_t>(k)];
    EXPECT_TRUE(q == expected(k % 2)) << "round " << k << ": " << q.master << "/" << q.slave;
  }
  expectEveryLockFree();
}

// The extended cam-in block waits in its input state (9) for the lock, then starts with
// the start interval of cam B (its master period times the factor 1000).
TEST_F(CamTableThreads, ExtendedCamInMeetingAHeldLockWaitsAndStartsWithTheEntry) {
  readyX1();
  if (HasFatalFailure()) return;
  MC_KV_CamIn_typ b{};
  b.Master = b.Slave = x1;
  b.CamTableID = kPlace;
  b.MasterFactor = b.SlaveFactor = 1000;
  b.Mode = 0;
  startsAfterTheLock(b, MC_KV_CamIn, 9, 505, cams.cam[1].masterPeriod * 1000u);
}

// The cam transition block waits in its input state (13), then compensates with cam B's
// master length: the interval (2 units of X1) less 1000 master periods.
TEST_F(CamTableThreads, CamTransitionMeetingAHeldLockWaitsAndStartsWithTheEntry) {
  readyX1();
  if (HasFatalFailure()) return;
  MC_KV_CamTransition_typ b{};
  b.Master = b.Slave = x1;
  b.CamTableID = kPlace;
  b.MasterFactor = b.SlaveFactor = 1000.0f;
  b.MasterInterval = b.SlaveInterval = 2.0f;
  b.Options = 1;
  const int64_t comp = 2 * static_cast<int64_t>(o->factor) - 1000 * static_cast<int64_t>(cams.cam[1].masterPeriod);
  startsAfterTheLock(b, MC_KV_CamTransition, 13, McAutParId(o, MC_SLOT_AUT_MASTER_COMP),
                     static_cast<uint32_t>(static_cast<int32_t>(comp)));
}

}  // namespace

// MC_KV_CamIn and MC_KV_CamTransition configure one slave from two application host
// threads while the NC manager's cyclic task runs (Master = Slave, the automat's
// straight line 253). Each block takes its own drive resources (one network per
// resource id: 146 and 94): every drive block is created once (one 777 per instance
// reaches the drive), its created mark set only once its network list was accepted.
// The block that loses the slave ends with CommandAborted or with its refusal of a
// slave already coupled (29207 / 29238), the other Active; the lock bytes end free. The
// threads wait for the blocks' states, never for time.
#include <gtest/gtest.h>
#include <atomic>
#include <map>
#include <thread>
#include "cam_threads_rig.hpp"
#include "mc_globals.h"
#include "mc_locks.h"
#include "orv10/mc/mc_cam_ext.h"
#include "orv10/mc/mc_cam_transition.h"

namespace {

class CamTransitionThreads : public mctest::CamThreadsRig {};

TEST_F(CamTransitionThreads, CamInAndTransitionOnOneSlaveKeepTheirOwnNetworks) {
  readyX1();
  if (HasFatalFailure()) return;
  zr_drive_log_clear(1, 1);

  std::atomic<bool> abandon{false};
  std::atomic<int> done{0};
  std::atomic<bool> go{true}, tr_released{false}, in_released{false};
  mctest::CamThreadsOutcome out;
  // both let go once both have ended, the transition first: its halt ends the coupling it
  // holds before the cam-in block halts the slave it configured
  std::thread t1([&] {
    MC_KV_CamIn_typ b{};
    b.Master = b.Slave = x1;
    b.CamTableID = 253;
    b.MasterFactor = b.SlaveFactor = 1000;
    b.Mode = 7;
    mctest::driveBlock(b, MC_KV_CamIn, abandon, done, out, tr_released, in_released);
  });
  std::thread t2([&] {
    MC_KV_CamTransition_typ b{};
    b.Master = b.Slave = x1;
    b.CamTableID = 253;
    b.MasterFactor = b.SlaveFactor = 1000.0f;
    b.MasterInterval = 2.0f;
    b.SlaveInterval = 2.0f;
    b.Options = 7;
    mctest::driveBlock(b, MC_KV_CamTransition, abandon, done, out, go, tr_released);
  });
  std::map<uint32_t, int> created;  // 777 values that reached the drive
  const bool finished = cycleCountingCreations(done, 4, created);
  abandon = true;
  t1.join();
  t2.join();
  ASSERT_TRUE(finished) << "done " << done.load() << ": " << logText();
  for (int i = 0; i < 10; ++i) cycle();
  EXPECT_EQ(out.other.load(), 0) << out.last_error.load();
  EXPECT_EQ(out.active.load() + out.aborted.load() + out.refused.load(), 2);
  EXPECT_GE(out.active.load(), 1);
  for (const auto& c : created) EXPECT_EQ(c.second, 1) << "instance " << c.first << " created once";
  std::map<uint16_t, unsigned> reserved, marked;
  for (const MC_VLX_STACK& st : o->pMcMod->vlxStacks)
    for (unsigned s = 0; s < MC_VLX_SLOTS; ++s)
      if (st.axis[s] == x1 && (st.resId[s] == 146 || st.resId[s] == 94)) {
        ++reserved[st.resId[s]];
        marked[st.resId[s]] += st.created[s] != 0;
      }
  // each block that sent its network has its one set of resources, all marked
  for (const auto& r : reserved) {
    EXPECT_EQ(r.second, r.first == 146 ? 9u : 14u) << "resource id " << r.first;
    EXPECT_TRUE(marked[r.first] == 0 || marked[r.first] == r.second) << "resource id " << r.first;
  }
  EXPECT_EQ(created.size(), static_cast<size_t>(marked[146] + marked[94]));
  EXPECT_EQ(o->objLock, 0u);
  EXPECT_EQ(o->parListLock.lock, 0u);
  EXPECT_EQ(o->pMcMod->vlxLock, 0u);
}

}  // namespace

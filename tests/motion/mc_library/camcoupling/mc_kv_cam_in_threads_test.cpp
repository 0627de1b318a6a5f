// Two MC_KV_CamIn instances configure one slave from two application host threads while
// the NC manager's cyclic task runs (Master = Slave, the automat's straight line 253,
// Mode 7). Both find the same drive resources (one network per resource id): each
// drive block is created once (one 777 per instance reaches the drive), its created
// mark set only once the network list was accepted, and the second block sends only
// the entries behind the instances. Both end Active or, when another block took the
// slave meanwhile, with CommandAborted; the lock bytes end free. The threads wait for
// the blocks' states, never for time.
#include <gtest/gtest.h>
#include <atomic>
#include <map>
#include <thread>
#include "cam_threads_rig.hpp"
#include "mc_globals.h"
#include "mc_locks.h"
#include "orv10/mc/mc_cam_ext.h"

namespace {

class CamInExtThreads : public mctest::CamThreadsRig {};

TEST_F(CamInExtThreads, TwoBlocksOnOneSlaveShareOneNetwork) {
  readyX1();
  if (HasFatalFailure()) return;
  zr_drive_log_clear(1, 1);

  std::atomic<bool> abandon{false};
  std::atomic<int> done{0};
  std::atomic<bool> go{true}, released{false};
  mctest::CamThreadsOutcome out;
  // configured until both have ended, then let go (the halt of a configured block)
  auto run = [&] {
    MC_KV_CamIn_typ b{};
    b.Master = b.Slave = x1;
    b.CamTableID = 253;
    b.MasterFactor = b.SlaveFactor = 1000;
    b.Mode = 7;
    mctest::driveBlock(b, MC_KV_CamIn, abandon, done, out, go, released);
  };
  std::thread t1(run), t2(run);
  std::map<uint32_t, int> created;  // 777 values that reached the drive
  const bool finished = cycleCountingCreations(done, 4, created);
  abandon = true;
  t1.join();
  t2.join();
  ASSERT_TRUE(finished) << "done " << done.load() << ": " << logText();
  for (int i = 0; i < 10; ++i) cycle();
  EXPECT_EQ(out.refused.load() + out.other.load(), 0) << out.last_error.load();
  EXPECT_EQ(out.active.load() + out.aborted.load(), 2);
  EXPECT_GE(out.active.load(), 1);
  EXPECT_EQ(created.size(), 9u) << "nine instances";
  for (const auto& c : created) EXPECT_EQ(c.second, 1) << "instance " << c.first << " created once";
  unsigned reserved = 0, marked = 0;
  for (const MC_VLX_STACK& st : o->pMcMod->vlxStacks)
    for (unsigned s = 0; s < MC_VLX_SLOTS; ++s)
      if (st.resId[s] == 146 && st.axis[s] == x1) {
        ++reserved;
        marked += st.created[s] != 0;
      }
  EXPECT_EQ(reserved, 9u) << "one set of resources for resource id 146";
  EXPECT_EQ(marked, reserved);
  EXPECT_EQ(o->objLock, 0u);
  EXPECT_EQ(o->parListLock.lock, 0u);
  EXPECT_EQ(o->pMcMod->vlxLock, 0u);
}

}  // namespace

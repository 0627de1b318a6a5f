// Two application host threads start MC_KV_InitMasterParIDTransfer for two slaves (X2,
// X3) of one master (X1) in the same cycles while the NC manager's cyclic task runs on
// the test's thread: the master's send lock lets one configure the send channel and the
// other re-use it, so the master's drive is asked once (one 568/352) and both slaves
// receive on their first receive channel. The threads wait for the blocks' outputs and
// for each other, never for time.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include "mc_binding.h"
#include "mc_fixture.hpp"
#include "mc_globals.h"
#include "mc_locks.h"
#include "mc_master_send.h"
#include "orv10/mc/mc_net.h"

namespace {

using mctest::McFixture;

constexpr int kCallsPerStart = 1000000;  // a transfer that does not end in this many calls fails

class McNetTransferThreads : public McFixture {};

TEST_F(McNetTransferThreads, TwoSlavesOfOneMasterShareOneSendChannel) {
  drive_kind = Drive::Library;
  boot(3, Library::Linked, {}, &Init, &exitMCLibrary);
  if (HasFatalFailure()) return;
  ORV10AXIS_typ *x1 = axis(1), *x2 = axis(2), *x3 = axis(3);
  auto ready = [&] {
    for (ORV10AXIS_typ* a : {x1, x2, x3})
      if (mc_obj_of(a)->initState != 18 || !mc_obj_of(a)->initDoneFlag) return false;
    return true;
  };
  for (int i = 0; i < 30000 && !ready(); ++i) cycle();
  ASSERT_TRUE(ready()) << logText();
  for (int i = 0; i < 5; ++i) cycle();  // the hook's first upkeep of the ready axes is behind
  zr_drive_log_clear(1, 1);

  std::atomic<int> arrived{0};
  std::atomic<bool> stop{false};
  std::atomic<int> ended{0};
  MC_KV_InitMasterParIDTransfer_typ t[2]{};
  auto slave = [&](int k, ORV10AXIS_typ* s) {
    MC_KV_InitMasterParIDTransfer_typ& b = t[k];
    b.Master = x1;
    b.Slave = s;
    b.Execute = 1;
    ++arrived;
    while (arrived.load() < 2) std::this_thread::yield();  // both start together
    for (int i = 0; i < kCallsPerStart && !b.Done && !b.Error && !stop.load(); ++i) {
      MC_KV_InitMasterParIDTransfer(&b);
      std::this_thread::yield();
    }
    ++ended;
  };
  std::thread a(slave, 0, x2), b(slave, 1, x3);
  for (int i = 0; i < 2000000 && ended.load() < 2; ++i) cycle();
  stop = true;
  a.join();
  b.join();
  for (int i = 0; i < 3; ++i) cycle();

  for (int k = 0; k < 2; ++k) {
    EXPECT_TRUE(t[k].Done) << "slave " << k + 2 << ": " << t[k].ErrorID << " " << logText();
    EXPECT_EQ(t[k].ReceiveParID, 542u);
  }
  unsigned sends = 0;
  for (const ZR_DRIVE_LOG& r : requests(1)) sends += r.par_id == 484 || r.par_id == 485 || r.par_id == 494;
  EXPECT_EQ(sends, 1u) << "the master's drive is asked once";
  const MC_MOD* mm = mc_obj_of(x1)->pMcMod;
  EXPECT_EQ(mm->sendChannels[0].active, 1u);
  EXPECT_EQ(mm->sendChannels[1].active, 0u);
  EXPECT_EQ(mm->posSendLock.lock, 0u);
  for (ORV10AXIS_typ* s : {x2, x3}) {
    const MC_OBJ* o = mc_obj_of(s);
    EXPECT_EQ(o->pMcMod->recvChannels[0].master, x1);
    EXPECT_EQ(o->pMcMod->posRecvLock.lock, 0u);
    EXPECT_EQ(o->parListLock.lock, 0u);
  }
  EXPECT_EQ(mc_obj_of(x1)->parListLock.lock, 0u);
  EXPECT_EQ(mc_obj_of(x1)->objLock, 0u);
}

}  // namespace

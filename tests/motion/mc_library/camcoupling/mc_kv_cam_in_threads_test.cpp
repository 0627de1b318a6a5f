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
#include "mc_binding.h"
#include "mc_fixture.hpp"
#include "mc_globals.h"
#include "mc_locks.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_cam_ext.h"
#include "orv10/orv_atomic.h"

namespace {

using mctest::McFixture;

class CamInExtThreads : public McFixture {};

TEST_F(CamInExtThreads, TwoBlocksOnOneSlaveShareOneNetwork) {
  boot(1, Library::Linked, {}, &Init, &exitMCLibrary);
  if (HasFatalFailure()) return;
  ORV10AXIS_typ* x1 = axis(1);
  MC_OBJ* o = mc_obj_of(x1);
  zr_drive_set_status_bit(1, 1, 0, 19, TRUE);
  for (int i = 0; i < 30000 && o->initState != 18; ++i) cycle();
  ASSERT_EQ(o->initState, 18u) << logText();
  MC_Power_typ pw{};
  pw.Axis = x1;
  pw.Enable = 1;
  for (int i = 0; i < 3000 && !pw.Status && !pw.Error; ++i) {
    MC_Power(&pw);
    cycle();
  }
  ASSERT_TRUE(pw.Status) << pw.ErrorID << ": " << logText();
  zr_drive_set_status_bit(1, 1, 0, 9, TRUE);
  for (int i = 0; i < 100 && reinterpret_cast<uint8_t*>(x1)[NC_AX_HOMING_OK] != 1; ++i) cycle();
  zr_drive_log_clear(1, 1);

  std::atomic<bool> abandon{false};
  std::atomic<int> done{0}, active{0}, aborted{0}, errors{0}, last_error{0};
  auto run = [&] {
    MC_KV_CamIn_typ b{};
    b.Master = b.Slave = x1;
    b.CamTableID = 253;
    b.MasterFactor = b.SlaveFactor = 1000;
    b.Mode = 7;
    b.Enable = 1;
    while (!abandon.load() && !b.Active && !b.Error && !b.CommandAborted) {
      MC_KV_CamIn(&b);
      std::this_thread::yield();
    }
    if (b.Active) ++active;
    if (b.CommandAborted) ++aborted;
    if (b.Error) {
      ++errors;
      last_error = b.ErrorID;
    }
    ++done;
    // stay configured until both have ended, then let go (the halt of a configured block)
    while (!abandon.load() && done.load() < 2) {
      MC_KV_CamIn(&b);
      std::this_thread::yield();
    }
    b.Enable = 0;
    for (int i = 0; i < 100000 && !abandon.load() && (b.Busy || b.Active); ++i) {
      MC_KV_CamIn(&b);
      std::this_thread::yield();
    }
    MC_KV_CamIn(&b);
    ++done;
  };
  std::thread t1(run), t2(run);
  MC_CYC_SECTION& cyc = o->pMcMod->cyc;
  std::map<uint32_t, int> created;  // 777 values that reached the drive
  // The task cycles while the threads work; it lets them run between its cycles (under
  // an emulator a cycle is far faster than a thread's turn), and gives up only after
  // 4,000,000 cycles in which no thread got on.
  for (int i = 0, seen = 0; i < 4000000 && done.load() < 4; ++i) {
    if (done.load() != seen) seen = done.load(), i = 0;
    cycle();
    std::this_thread::yield();
    orv_atomic_release_u8(&cyc.counterReceived, cyc.counterSent);  // as the frame's unpacking stores it
    for (const ZR_DRIVE_LOG& r : requests(1))
      if (r.service == 1 && r.par_id == 777) ++created[static_cast<uint32_t>(r.data[0] | r.data[1] << 8)];
    zr_drive_log_clear(1, 1);
  }
  const bool finished = done.load() == 4;
  abandon = true;
  t1.join();
  t2.join();
  ASSERT_TRUE(finished) << "done " << done.load() << ": " << logText();
  for (int i = 0; i < 10; ++i) cycle();
  EXPECT_EQ(errors.load(), 0) << last_error.load();
  EXPECT_EQ(active.load() + aborted.load(), 2);
  EXPECT_GE(active.load(), 1);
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

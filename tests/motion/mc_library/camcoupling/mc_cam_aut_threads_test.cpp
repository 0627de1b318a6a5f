// MC_KV_AutControl and MC_KV_InitAutPar on one slave from two application host threads
// while the NC manager's cyclic task runs: the control block, enabled once, downloads a
// description again and again (its common list makes it the automat's owner, 3), the
// partial block sends the common part again and again (owner 9). The slave's list lock
// admits one list at a time (a block waiting for its list's outcome holds the lock with
// its own ticket), every round ends, and the owner ends as the last accepted list says.
// The threads wait for the blocks' states, never for time.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include "mc_binding.h"
#include "mc_fixture.hpp"
#include "mc_globals.h"
#include "mc_locks.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_camaut.h"
#include "orv10/orv_atomic.h"

namespace {

using mctest::McFixture;

constexpr int kRounds = 10;

class CamAutControlThreads : public McFixture {};

TEST_F(CamAutControlThreads, TheListLockAdmitsOneListAtATimeAndTheLastListNamesTheOwner) {
  boot(1, Library::Linked, {}, &Init, &exitMCLibrary);
  if (HasFatalFailure()) return;
  ORV10AXIS_typ* x1 = axis(1);
  MC_OBJ* o = mc_obj_of(x1);
  for (int i = 0; i < 30000 && o->initState != 18; ++i) cycle();
  ASSERT_EQ(o->initState, 18u) << logText();

  CamAutomatData_typ data{};
  data.Common.Master = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(x1));
  data.State[0].Event[0] = {10, 0, {0, 0}, 0, 1, {0, 0, 0}};
  data.State[1].CamIndex = 1;
  data.State[1].MasterFactor = data.State[1].SlaveFactor = 1;

  std::atomic<bool> abandon{false};
  std::atomic<int> done_threads{0}, unended{0}, overlaps{0}, errors{0}, last_error{0};
  std::atomic<int> last_owner{0}, par_done{0}, downloads{0};
  // the lock is held with this ticket while the block waits for its list's outcome
  auto holds = [&](uint8_t ticket) {
    return orv_atomic_acquire_u8(&o->parListLock.lock) != 0 && orv_atomic_acquire_u8(&o->parListLock.ticket) == ticket;
  };
  auto control = [&] {
    MC_KV_AutControl_typ c{};
    c.Axis = x1;
    c.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&data));
    c.Enable = 1;
    while (!c.Active && !c.Error && !abandon.load()) {
      MC_KV_AutControl(&c);
      std::this_thread::yield();
    }
    for (int r = 0; r < kRounds && c.Active; ++r) {
      c.InitData = 1;
      bool ended = false;
      while (!abandon.load()) {
        MC_KV_AutControl(&c);
        if (c.State == 125) {  // the common list handed over: owner 3 until a later list
          last_owner = 3;
        }
        if ((c.State == 125 || c.State == 127) && !holds(c.SlaveListTicket)) ++overlaps;
        if (c.Error) {
          ++errors;
          last_error = c.ErrorID;
        }
        if (c.DataInitialized || c.Error) {
          ended = true;
          break;
        }
        std::this_thread::yield();
      }
      if (!ended) ++unended;
      if (c.DataInitialized) ++downloads;
      c.InitData = 0;
      MC_KV_AutControl(&c);
    }
    c.Enable = 0;
    for (int i = 0; i < 1000 && (c.Busy || c.Active) && !abandon.load(); ++i) {
      MC_KV_AutControl(&c);
      std::this_thread::yield();
    }
    ++done_threads;
  };
  auto partial = [&] {
    MC_KV_InitAutPar_typ p{};
    p.Master = p.Slave = x1;
    p.StartInterval = 10.0f;
    for (int r = 0; r < kRounds; ++r) {
      p.Execute = 1;
      bool ended = false;
      while (!abandon.load()) {
        const uint8_t before = p.State;
        MC_KV_InitAutPar(&p);
        if (before != 20 && p.State == 20) last_owner = 9;
        if (p.State == 20 && !holds(p.SlaveListTicket)) ++overlaps;
        if (p.Error) {
          ++errors;
          last_error = p.ErrorID;
        }
        if (p.Done || p.Error) {
          ended = true;
          break;
        }
        std::this_thread::yield();
      }
      if (!ended) ++unended;
      if (p.Done) ++par_done;
      p.Execute = 0;
      MC_KV_InitAutPar(&p);
    }
    ++done_threads;
  };
  std::thread a(control), b(partial);
  MC_CYC_SECTION& cyc = o->pMcMod->cyc;
  for (int i = 0; i < 4000000 && done_threads.load() < 2; ++i) {
    cycle();
    orv_atomic_release_u8(&cyc.counterReceived, cyc.counterSent);  // as the frame's unpacking stores it
    zr_drive_log_clear(1, 1);
  }
  const bool finished = done_threads.load() == 2;
  abandon = true;
  a.join();
  b.join();
  ASSERT_TRUE(finished) << "downloads " << downloads.load() << ", partial " << par_done.load() << ": " << logText();
  for (int i = 0; i < 10; ++i) cycle();
  EXPECT_EQ(unended.load(), 0);
  EXPECT_EQ(errors.load(), 0) << last_error.load();
  EXPECT_EQ(overlaps.load(), 0) << "a waiting block always holds the list lock with its own ticket";
  EXPECT_EQ(downloads.load(), kRounds);
  EXPECT_EQ(par_done.load(), kRounds);
  EXPECT_EQ(o->automatFbId, static_cast<uint16_t>(last_owner.load())) << "the last list taken names the owner";
  EXPECT_EQ(o->objLock, 0u);
  EXPECT_EQ(o->parListLock.lock, 0u);
}

}  // namespace

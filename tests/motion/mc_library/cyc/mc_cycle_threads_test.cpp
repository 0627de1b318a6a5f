// An application host thread calls MC_ReadActualPosition, MC_ReadStatus and
// MC_SetOverride on 16 axes while the NC manager's cyclic task runs the cycle hook and the
// class-2 cyclic-data task runs the cyclic-data hook for the 16 channels (both tasks
// stepped by the task simulator's thread): every call ends with a status, the lock bytes
// end free, and once the threads stop the outputs are the drive's values.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include "mc_axis_state.h"
#include "mc_binding.h"
#include "mc_fixture.hpp"
#include "mc_globals.h"
#include "mc_hooks.h"
#include "mc_locks.h"
#include "orv10/mc/mc_admin.h"

namespace {

using mctest::McFixture;

constexpr unsigned kAxes = 16;

class McCycleThreads : public McFixture {};

TEST_F(McCycleThreads, BlocksOnSixteenAxesWhileBothHooksRun) {
  boot(kAxes, Library::Linked, {}, &Init, &exitMCLibrary);
  if (HasFatalFailure()) return;
  auto initialised = [&] {
    for (unsigned i = 1; i <= kAxes; ++i)
      if (mc_obj_of(axis(i))->initState != 18) return false;
    return true;
  };
  for (int i = 0; i < 20000 && !initialised(); ++i) cycle();
  ASSERT_TRUE(initialised()) << logText();
  for (int i = 0; i < 3; ++i) cycle();
  unsigned n = 1;
  for (NC_MOD* m = nc->first_module; m; m = m->next, ++n) {
    m->cyc_data[0].task_class = 2;  // the channel's PLCopen cyclic data belong to class 2
    zr_drive_set_positions(1, static_cast<USINT>(n), 0, static_cast<DINT>(1000 * n), 0.0f, 0, 0.0f);
  }
  void* list = mcListWord();

  std::atomic<bool> stop{false};
  std::atomic<int> calls{0}, without_status{0};
  MC_ReadActualPosition_typ pos[kAxes] = {};
  MC_ReadStatus_typ status[kAxes] = {};
  MC_SetOverride_typ ov[kAxes] = {};
  for (unsigned i = 0; i < kAxes; ++i) {
    pos[i].Axis = status[i].Axis = ov[i].Axis = axis(i + 1);
    pos[i].Enable = status[i].Enable = ov[i].Enable = 1;
    ov[i].VelFactor = 0.5f;
    ov[i].AccFactor = 1.0f;
  }
  auto application = [&] {
    while (!stop.load()) {
      for (unsigned i = 0; i < kAxes; ++i) {
        MC_ReadActualPosition(&pos[i]);
        MC_ReadStatus(&status[i]);
        MC_SetOverride(&ov[i]);
        calls += 3;
        if (!(pos[i].Valid || pos[i].Busy || pos[i].Error)) ++without_status;
        if (!(status[i].Valid || status[i].Busy || status[i].Error)) ++without_status;
        if (!(ov[i].Enabled || ov[i].Busy || ov[i].Error)) ++without_status;
      }
    }
  };
  std::thread app(application);
  for (int i = 0; i < 400 || calls.load() < 3000; ++i) {
    cycle();                              // the NC manager's task: the cycle hook
    TcFunctCyclicPlkData(2, list);        // the class-2 cyclic-data task
  }
  stop = true;
  app.join();

  EXPECT_EQ(without_status.load(), 0);
  cycle();
  TcFunctCyclicPlkData(2, list);
  for (unsigned i = 0; i < kAxes; ++i) {
    SCOPED_TRACE(i + 1);
    const MC_OBJ* o = mc_obj_of(axis(i + 1));
    MC_ReadActualPosition(&pos[i]);
    MC_ReadStatus(&status[i]);
    EXPECT_TRUE(pos[i].Valid);
    EXPECT_FLOAT_EQ(pos[i].Position, 1000.0f * static_cast<float>(i + 1) * o->invFactor) << "the drive's position";
    EXPECT_TRUE(status[i].Disabled) << "the controller is off";
    EXPECT_EQ(axis(i + 1)->override_v, 5000u);
    EXPECT_EQ(axis(i + 1)->override_a, 10000u);
    EXPECT_EQ(o->objLock, 0u);
    EXPECT_EQ(o->parListLock.lock, 0u);
    EXPECT_EQ(o->pMcMod->cyc.lock.lock, 0u);
  }
}

}  // namespace

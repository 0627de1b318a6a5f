// The motion library's hooks on a booted manager (its stand-in orv10_mc): the cycle hook
// in every cycle of the manager's task class, inside the in-hook byte and from the first
// cycle on (the basis initialisation too); the cyclic-data hook once it is handed over
// with idle message 16; the library's words cleared by its exit.
#include "nc_boot_fixture.hpp"
#include "nc_idle.h"
#include "zr/sim/task.h"

class NcMcHooks : public NcBootFixture {};

TEST_F(NcMcHooks, HooksRunEveryCycleUntilTheLibraryExits) {
  bootScenario();
  if (HasFatalFailure()) return;
  MC_NC_LIST* l = list();
  EXPECT_EQ(l->mc_loaded, 1u) << "the library's module is seen in phase 0";
  ASSERT_NE(l->cycle_hook, nullptr);
  uint32_t* cycles = mcCounter("fake_mc_cycles");
  uint32_t* outside = mcCounter("fake_mc_outside_hook");
  uint32_t* cycdata = mcCounter("fake_mc_cycdata");
  ASSERT_TRUE(cycles && outside && cycdata);
  ASSERT_NE(l->cycle_state, 100u) << "still in the basis initialisation";
  for (uint32_t i = 1; i <= 20; ++i) {
    zr_taskclass_step(1);
    ASSERT_EQ(*cycles, i) << "once per cycle, whatever the cycle state";
  }
  EXPECT_EQ(*outside, 0u) << "inside the in-hook byte, with the library's argument";
  EXPECT_EQ(l->hook_running, 0u);

  NC_CYCDATA_HOOK_REQ req{};
  req.result = 0xFFFF;
  req.task_class = l->cyc_task_class;
  req.fn = l->cyc_data_hook;
  req.arg = l->cyc_data_hook_arg;
  ASSERT_EQ(nc_idle_post(l, 16, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&req)), 0, 0), 0u);
  zr_task_run_for(0);
  ASSERT_EQ(req.result, 0u);
  for (int i = 0; i < 200 && l->cycle_state != 100; ++i) zr_taskclass_step(1);
  ASSERT_EQ(l->cycle_state, 100u);
  const uint32_t before = cycdata[l->cyc_task_class];
  for (int i = 0; i < 5; ++i) zr_taskclass_step(1);
  EXPECT_EQ(cycdata[l->cyc_task_class], before + 5) << "the cyclic-data hook of the manager's own class";

  ASSERT_EQ(zr_module_unload("orv10_mc"), ZR_LD_OK);
  EXPECT_EQ(l->cycle_hook, nullptr);
  EXPECT_EQ(l->cyc_data_hook, nullptr);
  EXPECT_EQ(l->cycle_hook_arg, nullptr);
}

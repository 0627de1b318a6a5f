// The cyclic data's decisions on a booted NC manager: the PLCopen cyclic data's task
// class from the deployment, the network cycle's ratio to the POWERLINK cycle, and the
// payload of a safety frame.
#include "nc_boot_fixture.hpp"
#include "net/nc_net_cycdata.h"
#include "startup/nc_startup.h"
#include "zr/sim/symbols.h"
#include "zr/sim/task.h"

// Each test sets up a platform, calls the manager's decision functions directly and compares their
// return value, out parameters and error record with expected values. Tests that vary the
// deployment or the operating system's functions reset and boot again inside their loop. The
// safety-frame test is a plain TEST because its functions need no booted manager. For the
// cyclic-data task, the hook leaves its arguments in file-level variables, which the test reads
// after stepping the task class.
class NcCycData : public NcBootFixture {};

TEST_F(NcCycData, PLCopenTaskClassOfAChannel) {
  // V1 sits on the same node and channel as X1, so the two objects can ask for different classes
  // for one channel.
  const auto vaxis = [](const char* extra) {
    return std::string("<NcObject Name=\"V1\" Type=\"ncV_AXIS\" InterfaceName=\"IF1\" InterfaceType=\"Powerlink\" "
                       "NodeNumber=\"1\" Channel=\"1\" ") + extra + "/>";
  };
  // In the 32499 row info is only a placeholder: the expected value there depends on the channel
  // found at run time.
  const struct { const char* what; std::string objects; unsigned result; uint16_t number; uint32_t info; uint8_t tc; }
      cases[] = {
          {"class 4", axis("X1", 1, "PLCopen_CyclicData_TaskClass=\"4\""), 1, 32498, 3, 0},
          {"1 and 2", axis("X1", 1, "PLCopen_CyclicData_TaskClass=\"1\"") + vaxis("PLCopen_CyclicData_TaskClass=\"2\""), 1,
           32499, 0, 0},
          {"class 2 on both", axis("X1", 1, "PLCopen_CyclicData_TaskClass=\"2\"") + vaxis("PLCopen_CyclicData_TaskClass=\"2\""),
           0, 0, 0, 2},
          {"the manager's class", axis("X1", 1, "PLCopen_CyclicData_TaskClass=\"1\""), 0, 0, 0, 0},
          {"none: the interface's", axis("X1", 1), 0, 0, 0, 0},
      };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp resets only once per test, while every case boots its own deployment.
    reset();
    installModules(c.objects);
    if (HasFatalFailure()) return;
    load();
    zr_loader_boot();
    MC_NC_LIST* l = list();
    ASSERT_NE(l, nullptr) << logText();
    NC_MOD* m = l->first_module;
    const unsigned ch = namedChannel(m);
    ErrorRecord err{};
    // 0xFF is no expected result, so the check on tc also proves that a failing call writes 0.
    uint8_t tc = 0xFF;
    EXPECT_EQ(get_NcObj_tc_CycDat_PLCopen(l, m, ch, &tc, &err), c.result);
    EXPECT_EQ(err.Number, c.number);
    // A conflict reports the channel counted from 1: channel index 0 gives Info 1.
    EXPECT_EQ(err.Info, c.number == 32499 ? ch + 1u : c.info);
    EXPECT_EQ(tc, c.result == 0 ? c.tc : 0u);
  }
}

TEST_F(NcCycData, NetworkCycleWithoutIntegralRatioWarnsTheModules) {
  // 1000 / 400 = 2.5 is refused and 800 / 400 = 2 accepted; 2000 against 1000 shows that the first
  // cycle may also be the longer one.
  EXPECT_FALSE(nc_net_cycles_integral(400, 1000));
  EXPECT_TRUE(nc_net_cycles_integral(400, 800));
  EXPECT_TRUE(nc_net_cycles_integral(2000, 1000));
  installModules();
  load();
  zr_loader_boot();
  MC_NC_LIST* l = list();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(nc_net_netcyc_ratio(l, 0, "IF1", 400, 1000), 0);
  EXPECT_NE(logged("IF1: No integral ratio between PlkCycle=400 and NetCycCycle=1000"), nullptr);
  EXPECT_NE(logged("IF1: NetCyc is disabled for this network interface"), nullptr);
  for (NC_MOD* m = l->first_module; m; m = m->next) {
    const auto* ax = static_cast<ORV10AXIS_typ*>(m->first_ele[0].data);
    EXPECT_EQ(ax->err.current.Number, 64014u);
    EXPECT_EQ(ax->err.current.Info, 1000u);
  }
}

TEST(NcSafetyFrame, PayloadAndChannels) {
  // In these rows the channels are payload / 4: 8 gives 2 and 12 gives 3. A payload of 6 does not
  // divide and a payload of 0 holds no channel, so both give 0 channels, each with its own status.
  const struct { uint32_t len, payload, channels; uint16_t status; } cases[] = {
      {19, 4, 1, 0}, {23, 6, 0, 10735}, {27, 8, 2, 0}, {29, 8, 2, 0}, {11, 0, 0, 20923}, {37, 12, 3, 0}};
  for (const auto& c : cases) {
    // The start value differs from every expected status, so success must write 0.
    uint16_t st = 0xFFFF;
    EXPECT_EQ(nc_safety_payload(c.len), c.payload) << c.len;
    EXPECT_EQ(nc_safety_out_channels(c.len, &st), c.channels) << c.len;
    EXPECT_EQ(st, c.status) << c.len;
  }
}

namespace {
uint32_t g_hook_class, g_hook_calls;
void* g_hook_arg;
void cycdata_hook(uint32_t task_class, void* arg) {
  g_hook_class = task_class;
  g_hook_arg = arg;
  ++g_hook_calls;
}
}  // namespace

// The cyclic-data task of another task class in both forms: each cycle of the class
// calls the motion library's cyclic-data hook with the class and the hook's argument.
TEST_F(NcCycData, CyclicDataTaskOfAnotherClassCallsTheHook) {
  for (bool dynamic : {true, false}) {
    SCOPED_TRACE(dynamic ? "dynamic cyclic program" : "kernel task");
    reset();
    // The functions must be gone before the manager boots.
    if (!dynamic) withoutCyclicPrograms();
    installModules();
    load();
    zr_loader_boot();
    MC_NC_LIST* l = list();
    ASSERT_NE(l, nullptr);
    ErrorRecord err{};
    ASSERT_EQ(nc_install_mc_taskclass(l, 2, &err), 0u) << err.Number;
    // The repeated call succeeds without a second task, as the count of 1 below shows.
    EXPECT_EQ(nc_install_mc_taskclass(l, 2, &err), 0u) << "installed once";
    EXPECT_EQ(zr_cyp_count(2), dynamic ? 1u : 0u);
    RTK_HANDLE h = 0;
    EXPECT_EQ(RtkGetIdent("Orv10McCycTC2", &h) == RTK_OK, !dynamic);
    static int arg;
    // The hook is set after the task was installed, so the task has to read it in its cycle.
    l->own_cycdata_hook.fn = reinterpret_cast<void*>(&cycdata_hook);
    l->own_cycdata_hook.arg = &arg;
    g_hook_calls = 0;
    zr_taskclass_step(2);
    EXPECT_EQ(g_hook_calls, 1u);
    EXPECT_EQ(g_hook_class, 2u);
    EXPECT_EQ(g_hook_arg, &arg);
    EXPECT_EQ(nc_install_mc_taskclass(l, 9, &err), 1u);
    EXPECT_EQ(err.Number, 32496u);
    ASSERT_EQ(zr_module_unload("orv10man"), ZR_LD_OK);
    zr_task_run_for(0);
    EXPECT_EQ(zr_cyp_count(0), 0u) << "the exit deletes the cyclic-data tasks";
    // With the counter at 0 again, a task that survived the unload would show up in the next step.
    g_hook_calls = 0;
    zr_taskclass_step(2);
    EXPECT_EQ(g_hook_calls, 0u);
  }
}

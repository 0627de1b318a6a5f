// The POWERLINK interface in the basis initialisation over the simulated network: its
// bus, identifier and parameters reaching the drive modules, the wait for the interface,
// who handles its network cycle, the drive nodes' time-outs from their cycle, and the
// broadcast channel with its copy records and the errors it keeps.
#include <gtest/gtest.h>
#include "nc_drive_fixture.hpp"
#include "net/nc_net_if.h"
#include "net/nc_net_pdo.h"
#include "netcyc/nc_netcyc.h"
#include "netcyc/nc_netcyc_task.h"
#include "zr/sim/fault.h"
#include "syslog_logged.hpp"
#include "zr/sim/syslog.h"
#include <string>

namespace {
using zrtest::logged;

class NcNetIf : public ::testing::Test, protected NcDriveFixture {
 protected:
  void SetUp() override {
    build(false);
    m->bus = 0;  // what the interface initialisation gives
    l->cycle_us = 1000;
    m->cycle_us = 1000;
    zr_syslog_clear();
  }
  void TearDown() override { zr_platform_reset(); }

  unsigned if_init() {
    unsigned r = 9;
    in_task([&] { r = nc_net_if_init(l, 0); });
    return r;
  }
  const ErrorRecord& bi() { return nc_net_list(l)->bi_err; }
  NC_NWC_REC* rec() { return nc_nwc_rec(l, 0, 0); }
  UDINT if_ident() { return zr_plk_ident(kBus, 0); }
  bool traced(uint16_t event) {
    for (uint32_t i = 0; i < trace_count(); ++i)
      if (trace(i).service == 0 && (trace(i).data[0] | trace(i).data[1] << 8) == event) return true;
    return false;
  }
  // The broadcast data point's answer of plAction 21: direction, offset and length in bits.
  void broadcast_point(uint32_t direction, uint32_t offset_bytes, uint32_t length_bytes) {
    uint8_t q[36] = {};
    const uint32_t v[3] = {direction, offset_bytes * 8, length_bytes * 8};
    std::memcpy(q + 8, v, sizeof v);
    zr_plk_set_action(0, PL_ACT_DATAPOINT_INFO, 0, q, sizeof q);
  }
  // GET_TC_INFO of the interface: tolerance and the output times.
  void tc_info(uint32_t tolerance, uint32_t min_out, uint32_t max_out, UINT status = 0) {
    uint8_t q[40] = {};
    q[0] = 1;
    const uint32_t v[9] = {1000, 1000, 1000, 0, tolerance, 0, 0, min_out, max_out};
    std::memcpy(q + 4, v, sizeof v);
    zr_plk_set_action(if_ident(), PL_ACT_GET_TC_INFO, status, q, sizeof q);
  }
};

TEST_F(NcNetIf, InterfaceGivesItsModulesBusInformationAndTimeOuts) {
  broadcast_point(2, 100, 64);
  ASSERT_EQ(if_init(), 0u) << bi().Number;
  const NC_NET_MOD* nm = nc_net_mod(m);
  EXPECT_EQ(m->bus, kBus);
  EXPECT_EQ(nm->info.valid, 1u);
  EXPECT_EQ(nm->info.bus, kBus);
  EXPECT_EQ(nm->info.cycle_us, 1000u);
  EXPECT_EQ(nm->info.mux_prescale, 1u);
  EXPECT_EQ(nm->info.protocol, 2u);
  EXPECT_EQ(m->plk_protocol, 2u);
  EXPECT_EQ(nm->nwc, rec());
  // 2 T min(T / 20, 256) / 10000 + 20 with T = 1000 us
  EXPECT_EQ(nc_acyc(m)->timeout, 30u);
  EXPECT_EQ(rec()->sequence, 1u);
  EXPECT_EQ(rec()->cycle_us, 1000u);
  for (unsigned ev : {NC_EV_IF_PROTOCOL, NC_EV_IF_CYCLE, NC_EV_IF_MUXPRESCALE, 65459u, NC_EV_IF_EXT_COUPLING})
    EXPECT_TRUE(traced(static_cast<uint16_t>(ev))) << ev;
  // The broadcast channel: its place, a buffer and eight 8-byte entries of kind 64.
  EXPECT_EQ(rec()->configured, 1u);
  EXPECT_EQ(rec()->bc_offset, 100u);
  EXPECT_EQ(rec()->bc_length, 64u);
  EXPECT_NE(rec()->bc_buffer, nullptr);
  EXPECT_EQ(rec()->entries, 8u);
  EXPECT_NE(rec()->copy_recs, nullptr);
  EXPECT_EQ(rec()->half0.task_class, l->cyc_task_class);
  EXPECT_EQ(rec()->half0.kind, 64u);
  EXPECT_EQ(rec()->half0.entry_size, 8u);
  EXPECT_EQ(rec()->half0.brc_err.Number, 0u);
  // A second initialisation gives the next sequence number.
  ASSERT_EQ(if_init(), 0u);
  EXPECT_EQ(rec()->sequence, 2u);
}

struct IfRefusal {
  UDINT code;
  UINT status;
  uint16_t number;
  const char* text;
};
class NcNetIfRefusal : public NcNetIf, public ::testing::WithParamInterface<IfRefusal> {};

TEST_P(NcNetIfRefusal, FailsWithTheLibrarysStatusAfterItsLoggerEntry) {
  const IfRefusal& k = GetParam();
  zr_plk_set_action(0, k.code, k.status, nullptr, 0);
  EXPECT_EQ(if_init(), 1u);
  EXPECT_EQ(bi().Number, k.number);
  EXPECT_EQ(bi().Info, k.status);
  EXPECT_TRUE(logged(k.text)) << k.text;
  EXPECT_EQ(nc_net_mod(m)->info.valid, 0u);  // the modules are not given a half-read interface
}
INSTANTIATE_TEST_SUITE_P(Actions, NcNetIfRefusal,
                         ::testing::Values(IfRefusal{PL_ACT_DEV_TO_BUS_NR, PL_ERR_NAME, 32208, "plAction(DEV_TO_BUS_NR) (see info)"},
                                           IfRefusal{PL_ACT_GET_IDENT, PL_ERR_NAME, 32209, "plAction(GET_IDENT) (see info)"},
                                           IfRefusal{PL_ACT_GET_IF_PARAMETERS, PL_ERR_PARAM, 32216,
                                                     "plAction(GET_IF_PARAMETERS) (see info)"},
                                           IfRefusal{PL_ACT_GET_IF_MUXPRESCALE, PL_ERR_PARAM, 32219,
                                                     "plAction(GET_IF_MUXPRESCALE) (see info)"},
                                           IfRefusal{PL_ACT_GET_PROTOCOL_VERSION, PL_ERR_PARAM, 32224,
                                                     "plAction(GET_PROTOCOL_VERSION) (see info)"}));

TEST_F(NcNetIf, LibraryWithoutMultiplexingOrProtocolVersionTakesTheOldestForms) {
  zr_plk_set_action(if_ident(), PL_ACT_GET_IF_MUXPRESCALE, PL_ERR_NOT_AVAILABLE, nullptr, 0);
  zr_plk_set_action(if_ident(), PL_ACT_GET_PROTOCOL_VERSION, PL_ERR_NOT_AVAILABLE, nullptr, 0);
  ASSERT_EQ(if_init(), 0u) << bi().Number;
  EXPECT_EQ(nc_net_mod(m)->mux_unavailable, 1u);
  EXPECT_EQ(nc_net_mod(m)->info.mux_prescale, 1u);
  EXPECT_EQ(nc_net_mod(m)->info.protocol, 1u);
  EXPECT_TRUE(logged("'Multiplexed' not implemented"));
  // Without multiplexing the node's station flags are not asked for.
  zr_plk_set_action(0, PL_ACT_GET_STATIONFLAG, PL_ERR_PARAM, nullptr, 0);
  ErrorRecord err{};
  EXPECT_EQ(nc_net_properties_NcMod(m, &err), 0u);
}

struct IfState {
  UINT state;        // until 30 s have passed
  UINT then;
  unsigned result;
  uint16_t number;
};
class NcNetIfState : public NcNetIf, public ::testing::WithParamInterface<IfState> {};

TEST_P(NcNetIfState, WaitForTheInterface) {
  const IfState& k = GetParam();
  zr_plk_set_state(kBus, 0, k.state, zr_clock_now_us() + 30'000'000, k.then);
  EXPECT_EQ(if_init(), k.result);
  EXPECT_EQ(bi().Number, k.number);
}
INSTANTIATE_TEST_SUITE_P(States, NcNetIfState,
                         ::testing::Values(IfState{2, 5, 0, 0},          // starting: waits without time-out
                                           IfState{3, 5, 1, 32213},      // transitional beyond 10 s
                                           IfState{0, 5, 1, 32211},      // not existing
                                           IfState{15, 5, 1, 32212},     // fatal
                                           IfState{0xFFFF, 5, 1, 32210}));

TEST_F(NcNetIf, InterfaceWithoutNodesWarnsWith64009) {
  auto* cif = static_cast<uint8_t*>(l->plk_if_records);
  cif[36] = 0;                    // node count
  std::memset(cif + 38, 0, 4);    // node list
  EXPECT_EQ(if_init(), 1u);
  EXPECT_EQ(bi().Number, 64009u);
  EXPECT_TRUE(logged("No drive node defined"));
}

// ---- the network cycle ----

struct NetCyc {
  uint32_t plk_us, manager_us, sios_us;
  uint8_t out_class;
  unsigned result;
  uint16_t number;
  int8_t task_class;  // of the modules' network cycle, -1: switch off
  uint32_t netcyc_us;
  uint8_t install;
};
class NcNetIfNetCyc : public NcNetIf, public ::testing::WithParamInterface<NetCyc> {};

TEST_P(NcNetIfNetCyc, ChoosesTheTaskOfTheNetworkCycle) {
  const NetCyc& k = GetParam();
  l->netcyc_opts[0] = 1;
  l->cycle_us = k.manager_us;
  l->sios_tick_us = k.sios_us;
  PLK_IF_INFO info{};
  info.cycle_us = k.plk_us;
  info.out_class = k.out_class;
  EXPECT_EQ(nc_net_if_init_nc_net_cyc(l, &info, "IF1"), k.result);
  EXPECT_EQ(bi().Number, k.number);
  EXPECT_EQ(info.netcyc_us, k.netcyc_us);
  EXPECT_EQ(m->netcyc_switch & 1u, k.task_class >= 0 ? 1u : 0u);
  if (k.task_class >= 0) {
    EXPECT_EQ(m->netcyc_task_class, k.task_class);
    EXPECT_EQ(nc_netcyc_mod(m)->tick_us, k.netcyc_us);
  }
  EXPECT_EQ(nc_net_list(l)->task_install, k.install);
  // 64014 with the network cycle when the cycles have no integral ratio
  const ErrorRecord& cur = reinterpret_cast<ORV10AXIS_typ*>(ax_ele->data)->err.current;
  EXPECT_EQ(cur.Number, k.number == 0 && k.task_class < 0 && k.result == 0 ? 64014u : 0u);
}
INSTANTIATE_TEST_SUITE_P(Choices, NcNetIfNetCyc,
                         ::testing::Values(
                             // the manager's cycle is the POWERLINK cycle: its own task
                             NetCyc{1000, 1000, 0, 0, 0, 0, 1, 1000, 0},
                             // otherwise the network-cycle task at the I/O tick
                             NetCyc{500, 1000, 500, 0, 0, 0, 0, 500, 1},
                             // 400 us against 1000 us: no integral ratio, off with 64014
                             NetCyc{400, 2000, 1000, 0, 0, 0, -1, 0, 0},
                             // an output-cycle class above the manager's: 32253
                             NetCyc{1000, 1000, 0, 2, 1, 32253, -1, 0, 0}));

TEST_F(NcNetIf, NetworkCycleTasksAreInstalledOrTheirModulesLoseTheNetworkCycle) {
  nc_net_list(l)->task_install = 1u | 1u << 2;
  m->netcyc_switch = 1;
  m->netcyc_task_class = 0;  // the network-cycle task's
  nc_net_install_netcyc_tasks(l);
  // Without the synchronous I/O's functions the network-cycle task is not installed.
  EXPECT_TRUE(logged("Orv10NetCycSIOS: Install error"));
  EXPECT_EQ(m->netcyc_switch & 1u, 0u);
  EXPECT_EQ(m->err_number, 32496u);
  EXPECT_EQ(m->netinit_err.Number, 32496u);
  EXPECT_EQ(nc_net_list(l)->bi_err.Number, 0u) << "the record is reset";
  // Output-cycle class 2: its cyclic-data task runs the class's network cycle.
  const NC_CYCDATA_TASK_REC& t = l->cycdata_task[1];
  EXPECT_TRUE(t.task.ident || t.task.handle);
  EXPECT_EQ(*nc_cycdata_netcyc_list(&l->cycdata_task[1]), l);
}

// ---- node properties ----

struct Props {
  bool multiplexed;
  uint32_t prescale, plk_us, manager_us;
  uint16_t allowed, cyc_timeout;
};
class NcNetIfProps : public NcNetIf, public ::testing::WithParamInterface<Props> {};

TEST_P(NcNetIfProps, TimeOutsFollowTheNodesCycle) {
  const Props& k = GetParam();
  uint32_t flags = k.multiplexed ? 0x20u : 0u;
  zr_plk_set_action(0, PL_ACT_GET_STATIONFLAG, 0, &flags, 4);
  NC_NET_MOD* nm = nc_net_mod(m);
  nm->info.cycle_us = k.plk_us;
  nm->info.mux_prescale = k.prescale;
  nm->acyc_timeout = 30;
  m->cycle_us = k.manager_us;
  m->net_phase = 60;
  ErrorRecord err{};
  ASSERT_EQ(nc_net_properties_NcMod(m, &err), 0u) << err.Number;
  EXPECT_EQ(nm->multiplexed, k.multiplexed ? 1u : 0u);
  EXPECT_EQ(m->allowed_missed, k.allowed);
  EXPECT_EQ(*nc_mod_cyc_timeout(m), k.cyc_timeout);
  const uint32_t c = k.multiplexed ? k.plk_us * k.prescale : k.plk_us;
  EXPECT_EQ(nc_acyc(m)->timeout, 30u + c / 10000u);
  EXPECT_EQ(*nc_mod_initialised(m), 1u);  // above phase 50: the data-block trace is on
  EXPECT_EQ(m->node_cycle_us, k.plk_us) << "the motion library's view of the node's cycle";
  EXPECT_EQ(m->node_cycle_mult, k.multiplexed ? k.prescale : 1u);
  // A repeated network initialisation does not add the growth twice.
  ASSERT_EQ(nc_net_properties_NcMod(m, &err), 0u);
  EXPECT_EQ(nc_acyc(m)->timeout, 30u + c / 10000u);
}
INSTANTIATE_TEST_SUITE_P(Nodes, NcNetIfProps,
                         ::testing::Values(Props{false, 1, 1000, 2000, 2, 11},     // 2C/M+1, 10C/M+6
                                           Props{true, 4, 1000, 2000, 5, 16},      // C = 4000: 5C/M+6
                                           Props{false, 1, 20000, 1000, 41, 206}));

TEST_F(NcNetIf, MultiplexedStationOutOfStepWithTheNetworkCycleLosesIt) {
  uint32_t flags = 0x20;
  zr_plk_set_action(0, PL_ACT_GET_STATIONFLAG, 0, &flags, 4);
  l->netcyc_opts[2] = 2;
  NC_NET_MOD* nm = nc_net_mod(m);
  nm->info.cycle_us = 1000;
  nm->info.mux_prescale = 3;
  nm->info.netcyc_us = 2000;   // 3000 against 2000
  m->netcyc_switch = 1;
  ErrorRecord err{};
  ASSERT_EQ(nc_net_properties_NcMod(m, &err), 0u);
  EXPECT_EQ(m->netcyc_switch & 1u, 0u);
  EXPECT_EQ(ax->err.current.Number, 64015u);
  EXPECT_EQ(ax->err.current.Info, 2000u);
  EXPECT_TRUE(logged("IF1.ST1: NetCyc is disabled for this module"));
  // In step: the request interval and the time-out in network cycles (k = 2).
  nm->info.mux_prescale = 2;   // 2000 against 2000
  m->netcyc_switch = 1;
  m->cycle_us = 4000;
  ASSERT_EQ(nc_net_properties_NcMod(m, &err), 0u);
  EXPECT_EQ(m->netcyc_switch & 1u, 1u);
  EXPECT_EQ(nc_netcyc_mod(m)->interval, 2u);               // N < kC: k x (C / N)
  EXPECT_EQ(nc_netcyc_mod(m)->resp_timeout, (5u * 2000 / 4000 + 6) * 2);  // x (M / N)
}

TEST_F(NcNetIf, StationFlagRefusalIs32222) {
  zr_plk_set_action(0, PL_ACT_GET_STATIONFLAG, PL_ERR_PARAM, nullptr, 0);
  ErrorRecord err{};
  EXPECT_EQ(nc_net_properties_NcMod(m, &err), 1u);
  EXPECT_EQ(err.Number, 32222u);
  EXPECT_EQ(err.Info, PL_ERR_PARAM);
  zr_plk_set_action(0, PL_ACT_GET_STATIONFLAG, PL_ERR_NOT_AVAILABLE, nullptr, 0);
  err = {};
  EXPECT_EQ(nc_net_properties_NcMod(m, &err), 0u);
  EXPECT_EQ(nc_net_mod(m)->multiplexed, 0u);
}

// ---- the broadcast channel ----

struct Bcast {
  uint8_t ext;
  uint32_t direction, length;
  int tc;               // GET_TC_INFO: -1 not set, else the status
  uint32_t tolerance, min_out, max_out;
  uint32_t manager_us;
  uint16_t brc, nwc;    // errors kept in the manager's half
  uint8_t kind;
  uint16_t entries;
};
class NcNetIfBcast : public NcNetIf, public ::testing::WithParamInterface<Bcast> {};

TEST_P(NcNetIfBcast, KeepsItsErrorsInTheCouplingRecord) {
  const Bcast& k = GetParam();
  if (k.direction) broadcast_point(k.direction, 0, k.length);
  if (k.tc >= 0) tc_info(k.tolerance, k.min_out, k.max_out, static_cast<UINT>(k.tc));
  static_cast<uint8_t*>(l->plk_if_records)[33] = k.ext;
  l->cycle_us = k.manager_us;
  ASSERT_EQ(if_init(), 0u) << bi().Number;  // no broadcast error fails the interface
  EXPECT_EQ(rec()->half0.brc_err.Number, k.brc);
  EXPECT_EQ(rec()->half0.nwc_err.Number, k.nwc);
  EXPECT_EQ(rec()->half0.kind, k.kind);
  EXPECT_EQ(rec()->entries, k.entries);
}
INSTANTIATE_TEST_SUITE_P(
    Channels, NcNetIfBcast,
    ::testing::Values(Bcast{0, 0, 0, -1, 0, 0, 0, 1000, 32274, 32274, 0, 0},          // no data point
                      Bcast{0, 1, 64, -1, 0, 0, 0, 1000, 32246, 32246, 0, 0},         // not an output
                      Bcast{0, 2, 64, -1, 0, 0, 0, 2000, 32285, 32286, 0, 8},         // plain: cycles differ
                      Bcast{1, 2, 120, 0, 0, 50, 50, 2000, 0, 0, 65, 10},             // extended, 2:1, fixed out time
                      Bcast{1, 2, 120, 0, 0, 40, 60, 1000, 0, 0, 66, 10},             // extended, out time varies
                      Bcast{1, 2, 120, PL_ERR_PARAM, 0, 0, 0, 1000, 32247, 32247, 0, 10},
                      Bcast{1, 2, 120, 0, 5, 0, 0, 1000, 32288, 32288, 0, 10},        // tolerance
                      Bcast{1, 2, 120, 0, 0, 0, 1000, 1000, 32287, 32287, 0, 10},     // out-time spread
                      Bcast{1, 2, 120, 0, 0, 0, 0, 3000, 0, 0, 65, 10},               // 3:1 divides
                      Bcast{1, 2, 120, 0, 0, 0, 0, 1500, 32285, 32286, 0, 10}));      // 3:2 does not

TEST_F(NcNetIf, BroadcastWithoutMemoryIs32245) {
  broadcast_point(2, 0, 64);
  zr_fault_arm("sm.malloc", 1);
  ASSERT_EQ(if_init(), 0u);
  EXPECT_EQ(rec()->half0.brc_err.Number, 32245u);
  EXPECT_EQ(rec()->configured, 0u);
  EXPECT_EQ(rec()->bc_buffer, nullptr);
  EXPECT_EQ(rec()->entries, 0u);
}

TEST_F(NcNetIf, TimedOutputsMarkTheirClassForTheCopy) {
  broadcast_point(2, 0, 120);
  tc_info(0, 40, 60);
  static_cast<uint8_t*>(l->plk_if_records)[33] = 1;
  ASSERT_EQ(if_init(), 0u);
  EXPECT_EQ(l->nwc_ctrl[NC_NWC_CTRL_CLASSES], 1u << (l->cyc_task_class - 1));
  EXPECT_TRUE(logged("TC_INFO: maxOutTime"));
}
}  // namespace

// The simulated axes: which channels the deployment simulates, SIM_NcCfg with its
// interface entries, node records, PLCopen areas, acyclic buffers and interface memories
// in one block, the errors that block a module, the connection of a simulated interface
// before the simulation object starts, and the basis initialisation's step without it.
#include <gtest/gtest.h>
#include "startup/nc_list_init.h"
#include "nc_test_config.hpp"
#include "net/nc_hxr.h"
#include "net/nc_net.h"
#include "net/nc_net_if.h"
#include "net/nc_sim.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"
#include "syslog_logged.hpp"
#include "zr/sim/syslog.h"
#include <string>

namespace {
using zrtest::logged;

// A test adds its objects with obj() and then calls build(), which finishes the configuration and
// makes the list from it, so the objects have to come first.
class NcSim : public ::testing::Test {
 protected:
  TestConfig c;
  MC_NC_LIST* l = nullptr;
  void SetUp() override {
    zr_platform_reset();
    zr_syslog_clear();
    c.plk_if("IF1", {1, 2});
  }
  void TearDown() override { zr_platform_reset(); }
  NC_DEPL_REC& obj(const char* name, uint16_t type, uint16_t node, uint16_t ch, uint8_t source, uint8_t mode) {
    NC_DEPL_REC& r = c.object(name, type, NC_IFTYP_PLK, 0, node, ch);
    r.sim_source = source;
    r.sim_mode = mode;
    return r;
  }
  void build() {
    l = nc_list_alloc(c.finish(), 0x5092, nullptr);
    ASSERT_NE(l, nullptr);
  }
  NC_MOD* mod(unsigned node) {
    for (NC_MOD* m = l->first_module; m; m = m->next)
      if (m->node == node) return m;
    return nullptr;
  }
  // Takes the first object in element list k of the module; in these tests list 3 holds the
  // virtual axis.
  static ORV10AXIS_typ* axis(NC_MOD* m, unsigned k) { return static_cast<ORV10AXIS_typ*>(m->first_ele[k].data); }
};

TEST_F(NcSim, SimulatedChannelsGetTheirNodeRecordsInOneBlock) {
  obj("X1", NC_OBJ_AXIS, 1, 0, NC_SIM_SRC_ATTR, NC_SIM_MODE_COMPLETE);
  obj("V1", NC_OBJ_V_AXIS, 1, 0, NC_SIM_SRC_NONE, 0);
  obj("X2", NC_OBJ_AXIS, 2, 0, NC_SIM_SRC_ATTR, 0);  // "OFF": a drive
  build();
  ASSERT_EQ(Init_SIM_NcCfg(l), 0u);
  NC_MOD* m1 = mod(1);
  NC_MOD* m2 = mod(2);
  EXPECT_EQ(m1->node_kind, 2u);
  EXPECT_EQ(m1->hxr_task_class, l->cyc_task_class);
  EXPECT_EQ(m2->node_kind, 0u);
  EXPECT_EQ(m1->err_number, 0u);
  EXPECT_EQ(axis(m1, 3)->sim_mode, NC_SIM_MODE_COMPLETE) << "the virtual axis takes its channel's mode";
  EXPECT_EQ(axis(m1, 3)->sim_on, 1u);
  ASSERT_EQ(l->sim.if_count, 1u);
  ASSERT_EQ(l->sim.node_count, 1u) << "one channel: the axis and the virtual axis share it";
  const HxrIfCfg* e = l->sim.ifs;
  EXPECT_EQ(e->if_index, 0u);
  EXPECT_EQ(e->axis_count, 1u);
  EXPECT_EQ(e->bcast_size, NC_SIM_IF_MEMORY);
  const HxrAxisCfg* n = e->axes;
  uint32_t adr = 0;
  // The first four bytes of hw_pv carry the low 32 bits of the module's address, which ties the
  // node record to its module.
  std::memcpy(&adr, n->hw_pv, 4);
  EXPECT_EQ(adr, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m1)));
  EXPECT_EQ(n->hw_pv[4], 0);
  EXPECT_EQ(n->node, 0u * 256 + 1);
  // In order: the entry, the node record, the PLCopen area, the acyclic buffers, the memory.
  const auto* base = reinterpret_cast<const uint8_t*>(e);
  // The offsets hold for one interface with one node: 32 bytes of entry, 72 of node record, 72 of
  // PLCopen area and 528 of acyclic buffers put the later parts at 104, 176 and 704. A changed
  // structure size or a second node moves them.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(n), base + 32);
  const NC_HXR_LINK* link = nc_hxr_link(m1, 0);
  EXPECT_EQ(link->node, n);
  EXPECT_EQ(link->cycdata, base + 32 + 72);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(link->acyc), base + 32 + 72 + 72);
  EXPECT_EQ(static_cast<const uint8_t*>(e->bcast), base + 32 + 72 + 72 + 528);
}

struct SimCase {
  const char* what;
  uint8_t x_source, x_mode, v_source, v_mode;  // X1 and V1 on channel 0 of node 1
  bool x2_on_channel_1;                        // a third axis with STANDARD on channel 1
  uint16_t number;
  uint32_t info;
  // Node records expected in l->sim; a module with an error contributes none, even for a channel
  // that is simulated.
  uint16_t channels;
};
class NcSimCase : public NcSim, public ::testing::WithParamInterface<SimCase> {};

TEST_P(NcSimCase, ModesOfAModuleAndItsChannels) {
  const SimCase& k = GetParam();
  // Source 9 is this table's own mark for an object that is left out; it is not passed on.
  if (k.x_source != 9) obj("X1", NC_OBJ_AXIS, 1, 0, k.x_source, k.x_mode);
  if (k.v_source != 9) obj("V1", NC_OBJ_V_AXIS, 1, 0, k.v_source, k.v_mode);
  if (k.x2_on_channel_1) obj("X3", NC_OBJ_AXIS, 1, 1, NC_SIM_SRC_ATTR, NC_SIM_MODE_STANDARD);
  build();
  // Conflicting modes block the module through err_number while the call still returns 0, unlike a
  // failed allocation, which makes it return 10530.
  ASSERT_EQ(Init_SIM_NcCfg(l), 0u);
  EXPECT_EQ(mod(1)->err_number, k.number);
  EXPECT_EQ(mod(1)->err_info, k.info);
  EXPECT_EQ(l->sim.node_count, k.channels);
}
// The third row mixes an unsimulated X1 on channel 0 with a simulated X3 on channel 1, which is an
// error. In the last row channel 0 has no object, so it follows its module and both channels get a
// record.
INSTANTIATE_TEST_SUITE_P(
    Deployments, NcSimCase,
    ::testing::Values(SimCase{"the attribute's mode wins over the target's", 1, 1, 2, 1, false, 0, 0, 1},
                      SimCase{"different modes on one channel", 1, 1, 1, 2, false, 32495, 1, 0},
                      SimCase{"a named channel without simulation", 0, 0, 9, 0, true, 32494, 1, 0},
                      SimCase{"the target's simulation without orv10sim", 2, 1, 2, 1, false, 0, 0, 0},
                      SimCase{"an unnamed channel 0 is simulated with its module", 9, 0, 9, 0, true, 0, 0, 2}));

TEST_F(NcSim, BlockWithoutMemoryEndsTheStartUp) {
  obj("X1", NC_OBJ_AXIS, 1, 0, NC_SIM_SRC_ATTR, NC_SIM_MODE_STANDARD);
  build();
  // Armed only after build(), so that the failure meets the block of Init_SIM_NcCfg and not an
  // allocation made for the list.
  zr_fault_arm("sm.malloc", 1);
  EXPECT_EQ(Init_SIM_NcCfg(l), 10530u);
  EXPECT_TRUE(logged("SM_malloc SIM_NcCfg memory"));
  EXPECT_EQ(l->sim.if_count, 0u);
}

TEST_F(NcSim, InterfaceIsConnectedBeforeTheObjectStarts) {
  obj("X1", NC_OBJ_AXIS, 1, 0, NC_SIM_SRC_ATTR, NC_SIM_MODE_STANDARD);
  build();
  ASSERT_EQ(Init_SIM_NcCfg(l), 0u);
  NC_MOD* m = mod(1);
  struct Row { uint32_t cycle, acyc_us, cyc_us; uint32_t acyc_cycles; uint16_t cyc_cycles; };
  // Times in microseconds become counts of cycle_us: 50000 / 1000 = 50 and 10000 / 1000 = 10. A
  // time of 0 selects a default, 30000 us for the acyclic channel (15 cycles of 2000 or 30 of
  // 1000) but 20 cycles at either cycle time for the cyclic one.
  for (const Row& r : {Row{2000, 0, 0, 15, 20}, Row{1000, 50000, 10000, 50, 10}, Row{1000, 0, 0, 30, 20}}) {
    l->sim.cycle_us = r.cycle;
    l->sim.acyc_timeout_us = r.acyc_us;
    l->sim.cyc_timeout_us = r.cyc_us;
    l->sim.task_class = l->cyc_task_class;
    SIM_IF_Init(l, 0, &l->sim, l->sim.ifs);
    EXPECT_EQ(nc_acyc(m)->timeout, r.acyc_cycles) << r.cycle << " " << r.acyc_us;
    EXPECT_EQ(*nc_mod_cyc_timeout(m), r.cyc_cycles);
  }
  EXPECT_EQ(m->allowed_missed, 2u);
  EXPECT_EQ(nc_acyc(m)->handle, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m))) << "the shared buffers";
  const HxrAxisCfg* n = l->sim.ifs->axes;
  // The places inside cyc_par[0] are checked as byte offsets, so a field added ahead of the
  // request or the response shows up here.
  EXPECT_EQ(n->cyc_par_request, reinterpret_cast<uint8_t*>(&m->cyc_par[0]) + 44);
  EXPECT_EQ(n->cyc_par_response, reinterpret_cast<uint8_t*>(&m->cyc_par[0]) + 76);
  EXPECT_EQ(n->acyc_request, &nc_hxr_link(m, 0)->acyc[0]);
  EXPECT_EQ(n->acyc_response, &nc_hxr_link(m, 0)->acyc[1]);
  // The coupling record of group 3: the interface's memory as its broadcast data.
  NC_NWC_REC* rec = nc_nwc_rec(l, 2, 0);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(nc_net_mod(m)->nwc, rec);
  EXPECT_EQ(rec->if_kind, 2u);
  // The loop above connected the interface three times.
  EXPECT_EQ(rec->sequence, 3u) << "numbered with every connection";
  EXPECT_EQ(rec->bc_buffer, l->sim.ifs->bcast);
  EXPECT_EQ(rec->entries, NC_SIM_IF_MEMORY / 8);
  EXPECT_EQ(rec->half0.kind, 64u);
  EXPECT_EQ(rec->half0.task_class, l->cyc_task_class);
  EXPECT_EQ(rec->configured, 1u);
  // An acyclic request goes into the node's request buffer.
  const uint8_t frame[4] = {7, 1, 0x9E, 0x05};
  uint32_t written = 0;
  // The frame's last two bytes are the ParID, low byte first: 0x059E is 1438.
  EXPECT_EQ(HXR_AcycWrite(m, 0, frame, 4, &written), 0u);
  EXPECT_EQ(static_cast<const NC_HXR_ACYC_BUF*>(n->acyc_request)->flag, 1u);
}

TEST_F(NcSim, BasisInitialisationWithoutTheSimulationObject) {
  obj("X1", NC_OBJ_AXIS, 1, 0, NC_SIM_SRC_ATTR, NC_SIM_MODE_STANDARD);
  build();
  ASSERT_EQ(Init_SIM_NcCfg(l), 0u);
  l->sim.acyc_timeout_us = 40000;
  HXR_NcCfg_SpecialPar_Info(l);
  EXPECT_TRUE(logged("SIM CFG timeout_acyc_resp_usec"));
  EXPECT_EQ(nc_sim_basis_setup(l), 1u);
  // The missing object is recorded in the list and in the simulated module 1; module 2 is not
  // simulated and stays free of errors.
  EXPECT_EQ(nc_net_list(l)->bi_err.Number, 32232u);
  EXPECT_TRUE(logged("SIM object 'orv10sim' does not exist"));
  EXPECT_EQ(mod(1)->netinit_err.Number, 32232u);
  EXPECT_EQ(mod(2)->netinit_err.Number, 0u);
  // The time source points to the list's own cycle stamp even though the object is missing.
  EXPECT_EQ(l->sim.systime_us, &l->cycle_stamp_us);
}
}  // namespace

// Device-controller axes: the HXR records the start-up builds, the library's version
// and start function entered at its load, the connection of an interface's nodes (time
// outs, hardware variable names), the start call, and the acyclic exchange through the
// shared buffers with the stand-in library answering in its cycle.
#include "nc_boot_fixture.hpp"
#include "net/nc_hxr.h"
#include "net/nc_net.h"
#include "net/nc_net_if.h"
#include "cmd/nc_action.h"
#include "zr/sim/task.h"

class NcHxr : public NcBootFixture {
 protected:
  void boot(const std::string& name = "A1", const std::string& pv = "") {
    mb::CfgModule c;
    c.trace_per_node = 10;
    c.set(6, 1);
    // The last value is the interface's memory share in bytes. Later checks build on it: H2's
    // share starts 64 bytes after H1's.
    c.hxr.push_back({"H1", {}, 0, 0, 0, 64});
    c.hxr.push_back({"H2", {}, 0, 0, 0, 32});
    ASSERT_EQ(mb::config_module(c, 0x50, 0x92).install(), 0u);
    // Without a name the attribute is left out altogether, so the variable's name has to be
    // derived from the axis name.
    const std::string extra = pv.empty() ? "" : " HXR_AX_HwPv=\"" + pv + "\"";
    ASSERT_EQ(mb::xml_module("ORV10MAP", 28, 128,
                             "<NcDeployment><NcObject Name=\"" + name +
                                 "\" Type=\"ncAXIS\" InterfaceName=\"H1\" InterfaceType=\"HXR\" NodeNumber=\"1\"" +
                                 extra + "/><NcObject Name=\"B1\" Type=\"ncAXIS\" InterfaceName=\"H2\" "
                                 "InterfaceType=\"HXR\" NodeNumber=\"7\"/></NcDeployment>")
                  .install(),
              0u);
    load();
    ASSERT_EQ(zr_module_load(FAKE_HXR_MODULE, "orv10hxr", nullptr), ZR_LD_OK) << zr_loader_error();
    zr_loader_boot();
    l = list();
    ASSERT_NE(l, nullptr) << logText();
    ASSERT_EQ(l->startup_err, 0u) << logText();
    m = l->first_module;
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->kind, 0x8081u);
  }
  // The times go into the record before the call because the initialisation reads them there. Only
  // interface 0 is connected, and the call may be repeated on the same boot.
  void connect(uint32_t cycle_us, uint32_t acyc_timeout_us) {
    HXR_NcCfg& r = l->hxr[0];
    r.cycle_us = cycle_us;
    r.acyc_timeout_us = acyc_timeout_us;
    HXR_IF_Init(l, 0, &r, &r.ifs[0]);
  }
  MC_NC_LIST* l = nullptr;
  NC_MOD* m = nullptr;
};

TEST_F(NcHxr, RecordsEntriesAndNodesAfterTheBoot) {
  boot();
  if (HasFatalFailure()) return;
  const HXR_NcCfg& r = l->hxr[0];
  EXPECT_EQ(r.version, 0x5092u) << "the library's version word at +40";
  EXPECT_NE(r.start_fn, nullptr);
  EXPECT_EQ(r.task_class, 1u);
  EXPECT_EQ(r.systime_us, &l->cycle_stamp_us);
  ASSERT_EQ(r.if_count, 2u);
  EXPECT_EQ(r.node_count, 2u);
  // The entries are viewed as bytes so that their spacing and the index at offset 0 are checked as
  // laid out in memory.
  const auto* e0 = reinterpret_cast<const uint8_t*>(&r.ifs[0]);
  const auto* e1 = reinterpret_cast<const uint8_t*>(&r.ifs[1]);
  EXPECT_EQ(e1 - e0, 32) << "interface entries 32 bytes apart";
  EXPECT_EQ(e1[0], 1u) << "interface index";
  EXPECT_EQ(r.ifs[0].axis_count, 1u);
  EXPECT_EQ(r.ifs[0].axes[0].node, 1u);
  EXPECT_EQ(r.ifs[1].axes[0].node, 7u);
  EXPECT_EQ(r.ifs[0].bcast_size, 64u);
  EXPECT_EQ(static_cast<uint8_t*>(r.ifs[1].bcast) - static_cast<uint8_t*>(r.ifs[0].bcast), 64)
      << "consecutive memory shares";
  // Equal addresses: the link refers to the interface's own axis entry and not to a copy.
  EXPECT_EQ(nc_hxr_link(m, 0)->node, &r.ifs[0].axes[0]);
  connect(1000, 0);
  const auto* info = reinterpret_cast<const uint8_t*>(m) + NC_MOD_DRIVE_INFO;
  for (uint32_t i = 0; i < NC_MOD_DRIVE_INFO_SIZE; ++i) ASSERT_EQ(info[i], 0u) << "the drive information is left alone";
}

TEST_F(NcHxr, ConnectingTheNodesSetsTimeOutsAndTheHardwareVariable) {
  boot();
  if (HasFatalFailure()) return;
  // The time out is counted in cycles. An acyclic time of 0 gives 30 ms: 30000 / 1000 = 30 and
  // 30000 / 400 = 75. A given time is divided the same way: 50000 / 1000 = 50.
  const struct { uint32_t cycle, acyc, expected; } cases[] = {{1000, 0, 30}, {1000, 50000, 50}, {400, 0, 75}};
  for (const auto& c : cases) {
    connect(c.cycle, c.acyc);
    EXPECT_EQ(nc_acyc(m)->timeout, c.expected) << c.cycle << " " << c.acyc;
  }
  EXPECT_EQ(m->allowed_missed, 2u);
  EXPECT_EQ(*nc_mod_cyc_timeout(m), 20u);
  // The handle is the low 32 bits of the module's address.
  EXPECT_EQ(nc_acyc(m)->handle, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m)));
  EXPECT_STREQ(l->hxr[0].ifs[0].axes[0].hw_pv, "A1_HW");
}

// The PLCopen cyclic data of a node: in the channel's 72-byte area while the channel is
// reserved for the motion library, else at the data points of the channel's frames
// (to drive 2, from drive 4), where the library's cyclic data travel.
TEST_F(NcHxr, PlcopenCyclicDataOfANodeLieWhereTheChannelKeepsThem) {
  boot();
  if (HasFatalFailure()) return;
  HxrAxisCfg& node = l->hxr[0].ifs[0].axes[0];
  uint8_t* rec = reinterpret_cast<uint8_t*>(&m->cyc_par[0]);
  // The flag must be set before connect, which picks the frames' location by it.
  m->cyc_data[0].plcopen_reserved = 0;
  connect(1000, 0);
  // The frames lie inside the channel's parameter record, at bytes 56 and 108.
  EXPECT_EQ(static_cast<uint8_t*>(node.frame_to), rec + 44 + 12);
  EXPECT_EQ(static_cast<uint8_t*>(node.frame_from), rec + 76 + 32);
  EXPECT_EQ(node.frame_to_len, 20u);
  EXPECT_EQ(node.frame_from_len, 20u);
  // cd is a reference, so the checks after the second connect see the updated record.
  const NC_CYC_DATA_REC& cd = m->cyc_data[0];
  EXPECT_EQ(cd.to_present + cd.from_present + cd.monitor_present + cd.send_present, 0)
      << "a channel not reserved is not described to the motion library";
  EXPECT_EQ(m->first_ele[0].cyclic, 0u);
  EXPECT_EQ(m->node_cycle_us, 1000u) << "the node's cycle";
  EXPECT_EQ(m->node_cycle_mult, 1u);
  // The same module is switched over by a reconnect. The area then holds 32 bytes to the drive,
  // followed by 40 bytes from it: 32 + 40 = 72.
  m->cyc_data[0].plcopen_reserved = 1;
  connect(1000, 0);
  EXPECT_EQ(static_cast<uint8_t*>(node.frame_to), nc_hxr_link(m, 0)->cycdata);
  EXPECT_EQ(static_cast<uint8_t*>(node.frame_from), nc_hxr_link(m, 0)->cycdata + 32);
  EXPECT_EQ(node.frame_to_len, 32u);
  EXPECT_EQ(node.frame_from_len, 40u);
  // the motion library's view: the same frames, the monitor and send values where the
  // device-controller library answers them (response record +16 and +52)
  EXPECT_EQ(cd.to_present, 1u);
  EXPECT_EQ(cd.to_frame, nc_hxr_link(m, 0)->cycdata);
  EXPECT_EQ(cd.to_length, 32u);
  EXPECT_EQ(cd.from_present, 1u);
  EXPECT_EQ(cd.from_frame, nc_hxr_link(m, 0)->cycdata + 32);
  EXPECT_EQ(cd.from_length, 40u);
  EXPECT_EQ(cd.monitor_present, 1u);
  EXPECT_EQ(cd.monitor_frame, static_cast<uint8_t*>(node.cyc_par_response) + 16);
  EXPECT_EQ(cd.monitor_length, NC_CYC_MONITOR_SIZE);
  EXPECT_EQ(cd.send_present, 1u);
  EXPECT_EQ(cd.send_data, static_cast<uint8_t*>(node.cyc_par_response) + 52);
  // The manager's own class is given as 0 here, although the interface's record holds task class
  // 1.
  EXPECT_EQ(cd.task_class, 0) << "the interface runs in the manager's class";
  EXPECT_EQ(m->plcopen_cyclic, 1u);
  EXPECT_EQ(m->first_ele[0].cyclic, 1u) << "the axis";
  EXPECT_EQ(m->first_ele[3].cyclic, 1u) << "the virtual axis";
  EXPECT_EQ(m->first_ele[0].monitor, 1u);
  EXPECT_EQ(m->first_ele[1].cyclic, 0u) << "another channel";
}

TEST_F(NcHxr, HardwareVariableNames) {
  // A derived name is the axis name plus "_HW" and may have 35 characters: 32 + 3 = 35 fits, while
  // 33 + 3 = 36 leaves the name empty and puts error 64016 on the axis with the limit as Info. A
  // configured name is used as it stands.
  const struct { std::string name, pv, expected; bool warned; } cases[] = {
      {std::string(32, 'a'), "", std::string(32, 'a') + "_HW", false},
      {std::string(33, 'a'), "", "", true},
      {"A1", "HwPvOfA1", "HwPvOfA1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    boot(c.name, c.pv);
    if (HasFatalFailure()) return;
    connect(1000, 0);
    EXPECT_EQ(std::string(l->hxr[0].ifs[0].axes[0].hw_pv), c.expected);
    const auto* ax = static_cast<ORV10AXIS_typ*>(m->first_ele[0].data);
    EXPECT_EQ(ax->err.current.Number, c.warned ? 64016u : 0u);
    EXPECT_EQ(ax->err.current.Info, c.warned ? 35u : 0u);
  }
}

TEST_F(NcHxr, StartAndAcyclicExchangeWithTheLibrary) {
  boot();
  if (HasFatalFailure()) return;
  connect(10000, 0);
  HXR_NcCfg& r = l->hxr[0];
  r.tolerance_us = 500;
  EXPECT_EQ(HXR_CallStartFunction(l, &r, "ORV10HXR"), 1u) << "the library refuses a tolerance";
  EXPECT_NE(logged("ORV10HXR StartFunction error"), nullptr);
  EXPECT_EQ(l->startup_err, 32230u);
  // The refused start left its number here; it is cleared so that the second attempt begins
  // without an error.
  l->startup_err = 0;
  r.tolerance_us = 0;
  ASSERT_EQ(HXR_CallStartFunction(l, &r, "ORV10HXR"), 0u);
  ASSERT_NE(r.cyclic_fn, nullptr);
  auto* cycles = static_cast<uint32_t*>(zr_module_symbol(zr_module_find("orv10hxr"), "fake_hxr_cycles"));
  ASSERT_NE(cycles, nullptr);
  // Only the difference counts, as the library may have run cycles before.
  const uint32_t before = *cycles;
  zr_taskclass_step(1);
  EXPECT_EQ(*cycles, before + 1) << "the cyclic task calls the library's cycle";

  // Byte 0 is the request counter, which the last part of the test follows.
  uint8_t frame[8] = {5, 0, 0x34, 0x12, 1, 2, 3, 4};
  uint32_t n = 0;
  ASSERT_EQ(HXR_AcycWrite(m, 0, frame, sizeof frame, &n), 0u);
  EXPECT_EQ(n, 8u);
  // The buffer holds one request until the library's cycle takes it, so a second write in the same
  // cycle is refused.
  EXPECT_EQ(HXR_AcycWrite(m, 0, frame, sizeof frame, &n), 20919u) << "the first request is not taken yet";
  uint8_t answer[8] = {};
  EXPECT_EQ(HXR_AcycRead(m, 0, answer, sizeof answer, &n), 20917u);
  zr_taskclass_step(1);
  ASSERT_EQ(HXR_AcycRead(m, 0, answer, sizeof answer, &n), 0u);
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(std::memcmp(answer, frame, 8), 0);
  EXPECT_EQ(HXR_AcycRead(m, 0, answer, sizeof answer, &n), 20917u) << "the ready flag is cleared";

  // The counter 5 equals that of the previous request, so the write raises it to 6. The change
  // appears in the caller's frame, in the shared buffer and in the module's sequence, so callers
  // must expect their frame to be modified.
  ASSERT_EQ(HXR_AcycWrite(m, 0, frame, sizeof frame, &n), 0u) << "the same counter again";
  EXPECT_EQ(frame[0], 6u);
  EXPECT_EQ(nc_hxr_link(m, 0)->acyc[0].data[0], 6u);
  EXPECT_EQ(m->acyc_sequence, 6u);
}

// The interface's network coupling: its memory share is the broadcast area of its
// coupling record (group 2), in the record's task class.
TEST_F(NcHxr, ConnectingAnInterfaceSetsUpItsCouplingRecord) {
  boot();
  if (HasFatalFailure()) return;
  connect(1000, 0);
  NC_NWC_REC* c = nc_nwc_rec(l, 1, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(nc_net_mod(m)->nwc, c);
  EXPECT_EQ(c->if_kind, 1u);
  EXPECT_EQ(c->cycle_us, 1000u);
  // The record points at the interface's own share. At 8 bytes an entry, 64 bytes give 8 entries.
  EXPECT_EQ(c->bc_buffer, l->hxr[0].ifs[0].bcast);
  EXPECT_EQ(c->bc_length, 64u);
  EXPECT_EQ(c->entries, 64u / 8u);
  EXPECT_EQ(c->configured, 1u);
  EXPECT_EQ(c->half0.kind, 64u);
  EXPECT_EQ(c->half0.task_class, l->hxr[0].task_class);
  EXPECT_EQ(c->half0.time_source, l->hxr[0].systime_us);
  // A reconnect reuses the record at the same address and advances its sequence by one.
  const uint8_t first = c->sequence;
  connect(1000, 0);
  EXPECT_EQ(c->sequence, first + 1u);
}

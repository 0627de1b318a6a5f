// The cyclic entries of a drive module over the simulated drive network: the module's
// entries by network phase and network-cycle switch, the data they move into the
// channel's record, repeated creation, the library's refusal, and the allocation
// service's PLCopen entries.
#include <gtest/gtest.h>
#include "nc_drive_fixture.hpp"
#include "cmd/nc_axis_services.h"
#include "startup/nc_entries.h"
#include "net/nc_net_ce.h"
#include "net/nc_net_pdo.h"
#include "zr/sim/syslog.h"
#include "zr/sim/task.h"
#include "config/nc_config_summary.h"
#include <string>

namespace {
class NcNetCe : public ::testing::Test, protected NcDriveFixture {
 protected:
  void SetUp() override {
    build(false);
    for (auto& c : m->channel) c.present = 1;  // channels 1 and 2: entries only this module makes
    nc_net_Init_Basic_PDO_Mapping(m);
  }
  void TearDown() override { zr_platform_reset(); }
  bool logged(const std::string& text, UDINT info) {
    for (uint32_t i = 0; i < zr_syslog_count(); ++i) {
      zr_syslog_entry e{};
      zr_syslog_get(i, &e);
      if (text == e.text && e.info == info) return true;
    }
    return false;
  }
};

TEST(NcNetCeName, EntryNamesCarryBusNodeOffsetAndLength) {
  char b[NC_CE_NAME_MAX];
  nc_ce_name(b, sizeof b, 2, 17, 'Q', 44, 20);
  EXPECT_STREQ(b, "%QBPL2.17.44:SINT[20]");
  nc_ce_name(b, sizeof b, 1, 239, 'I', 152, 24);
  EXPECT_STREQ(b, "%IBPL1.239.152:SINT[24]");
}

TEST_F(NcNetCe, EntriesByPhaseAndNetworkCycleSwitch) {
  struct Case {
    uint8_t phase, netcyc_switch;
    int8_t out_class;
    UDINT entries;  // 3 standard per channel, from phase 50 drive-to-drive and positions, NETTIME
  } cases[] = {
      {0, 0, 0, 3 * 3 + 1},
      {50, 0, 0, 3 * 5 + 1},
      {0, 1, 0, 1},          // the network-cycle task copies the frames: no standard entries
      {0, 1, 2, 3 * 3 + 1},  // the output-cycle class carries them
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.phase * 100 + k.netcyc_switch * 10 + k.out_class);
    for (unsigned ch = 0; ch < NC_AXIS_CHANNELS; ++ch) std::memset(nc_ce_handles(m, ch), 0, sizeof(NC_CE_HANDLES));
    m->nettime_handle = 0;
    m->net_phase = k.phase;
    m->netcyc_switch = k.netcyc_switch;
    m->netcyc_task_class = k.out_class;
    const UDINT before = zr_plk_entry_count();
    ErrorRecord err{};
    EXPECT_EQ(nc_net_CECreate_NcMod(l, m, &err), 0u);
    EXPECT_EQ(err.Number, 0u);
    EXPECT_EQ(zr_plk_entry_count() - before, k.entries);
    EXPECT_EQ(nc_net_CECreate_NcMod(l, m, &err), 0u);  // handles set: nothing made twice
    EXPECT_EQ(zr_plk_entry_count() - before, k.entries);
  }
}

TEST_F(NcNetCe, EntriesMoveTheDrivesFramesIntoTheChannelsRecord) {
  m->net_phase = 50;
  ErrorRecord err{};
  ASSERT_EQ(nc_net_CECreate_NcMod(l, m, &err), 0u);
  const NC_PDO_MAP before = *nc_pdo_map(m, 1);
  zr_drive_set_status(kBus, kNode, 1, 0x00ABCD01u);
  zr_drive_set_positions(kBus, kNode, 1, 123456, 2.5f, -42, 0.25f);
  for (int i = 0; i < 3; ++i) cycle();
  EXPECT_EQ(m->cyc_par[1].drive_status, 0x00ABCD01u);
  EXPECT_EQ(m->cyc_par[1].pos_real, 123456);
  EXPECT_EQ(m->cyc_par[1].speed_real, 2.5f);
  EXPECT_EQ(m->cyc_par[1].pos_virtual, -42);
  // The frames' buffers run up to +152, the safety data up to +294: the map lies clear.
  EXPECT_EQ(std::memcmp(&before, nc_pdo_map(m, 1), sizeof before), 0);
  EXPECT_GE(NC_PDO_OFS, NC_SAFETY_B_OFS + sizeof(NC_SAFETY_BLOCK_B));
}

// A channel reserved for the motion library: its cyclic-data record describes the
// frames of the library's data, the monitor data and the send data where the entries
// move them; the module and the channel's two axes are marked; the frames carry the
// drive's values. Channels not reserved stay undescribed.
TEST_F(NcNetCe, ReservedChannelIsDescribedToTheMotionLibrary) {
  m->net_phase = 50;
  m->cyc_data[1].plcopen_reserved = 1;
  ErrorRecord err{};
  ASSERT_EQ(nc_net_CECreate_NcMod(l, m, &err), 0u) << err.Number;
  const NC_CYC_DATA_REC& cd = m->cyc_data[1];
  uint8_t* rec = reinterpret_cast<uint8_t*>(&m->cyc_par[1]);
  struct Part { const char* what; uint8_t present; const uint8_t* at; unsigned length; const uint8_t* expect_at; unsigned expect_length; };
  const Part parts[] = {
      {"to drive 2", cd.to_present, cd.to_frame, cd.to_length, rec + 56, 20},
      {"from drive 4", cd.from_present, cd.from_frame, cd.from_length, rec + 108, 20},
      {"from drive 3: monitor data", cd.monitor_present, cd.monitor_frame, cd.monitor_length, rec + 92, 16},
      {"from drive 5 to 7: send data", cd.send_present, cd.send_data, 24, rec + 128, 24},
  };
  for (const Part& p : parts) {
    EXPECT_EQ(p.present, 1u) << p.what;
    EXPECT_EQ(p.at, p.expect_at) << p.what;
    EXPECT_EQ(p.length, p.expect_length) << p.what;
  }
  EXPECT_EQ(cd.task_class, 0) << "the manager's own class";
  EXPECT_EQ(m->plcopen_cyclic, 1u);
  for (unsigned k : {1u, 4u}) {
    EXPECT_EQ(m->first_ele[k].cyclic, 1u) << k;
    EXPECT_EQ(m->first_ele[k].monitor, 1u) << k;
  }
  for (unsigned ch : {0u, 2u}) {
    const NC_CYC_DATA_REC& other = m->cyc_data[ch];
    EXPECT_EQ(other.to_present + other.from_present + other.monitor_present + other.send_present, 0) << ch;
    EXPECT_EQ(other.to_frame, nullptr) << ch;
    EXPECT_EQ(m->first_ele[ch].cyclic, 0u) << ch;
  }
  zr_drive_set_positions(kBus, kNode, 1, 123456, 2.5f, -42, 0.25f);
  for (int i = 0; i < 3; ++i) cycle();
  int32_t pos = 0;
  float speed = 0;
  std::memcpy(&pos, cd.monitor_frame, 4);
  std::memcpy(&speed, cd.monitor_frame + 12, 4);
  EXPECT_EQ(pos, 123456) << "the real axis's position first";
  EXPECT_EQ(speed, 0.25f) << "the virtual axis's speed last";
}

// Task class 2 for the channel's PLCopen data: the class is in the description, and the
// positions of the monitor data are copied in that class too (not in the manager's).
TEST_F(NcNetCe, ReservedChannelOfAnotherTaskClassCarriesItsPositionsThere) {
  NC_DEPL_REC depl{};
  depl.cyc_task_class = NC_TEXT_REF{"2", 1};
  m->first_ele[1].depl = &depl;
  m->first_ele[4].depl = &depl;
  m->net_phase = 50;
  m->cyc_data[1].plcopen_reserved = 1;
  ErrorRecord err{};
  ASSERT_EQ(nc_net_CECreate_NcMod(l, m, &err), 0u) << err.Number;
  EXPECT_EQ(m->cyc_data[1].task_class, 2);
  zr_drive_set_positions(kBus, kNode, 1, 777, 1.0f, 0, 0.0f);
  for (int i = 0; i < 3; ++i) cycle();
  int32_t pos = 0;
  std::memcpy(&pos, m->cyc_data[1].monitor_frame, 4);
  EXPECT_EQ(pos, 0) << "not copied in the manager's class";
  zr_taskclass_step(2);
  std::memcpy(&pos, m->cyc_data[1].monitor_frame, 4);
  EXPECT_EQ(pos, 777) << "copied in the channel's class";
  m->first_ele[1].depl = m->first_ele[4].depl = nullptr;
}

TEST_F(NcNetCe, RefusedEntryIsLoggedWithItsNameAnd32215) {
  m->bus = 7;  // no such bus
  ErrorRecord err{};
  EXPECT_EQ(nc_net_CECreate_NcMod(l, m, &err), 1u);
  EXPECT_EQ(err.Number, NC_ERR_CE_CREATE);
  EXPECT_EQ(err.Info, PL_ERR_NAME);
  EXPECT_TRUE(logged("%QBPL7.1.0:SINT[12]", PL_ERR_NAME));
  EXPECT_TRUE(logged("plCECreate Error (see info)", PL_ERR_NAME));
  EXPECT_EQ(nc_ce_handles(m, 0)->to_par, 0u);
}

TEST_F(NcNetCe, NodeInfoFailureWithoutOutputClassGives32223) {
  m->node = 9;  // the interface has no node 9
  m->netcyc_switch = 1;
  ErrorRecord err{};
  EXPECT_EQ(nc_net_CECreate_NcMod(l, m, &err), 1u);
  EXPECT_EQ(err.Number, NC_ERR_NODE_INFO);
  EXPECT_TRUE(logged("IF1.ST9", err.Info));
  EXPECT_TRUE(logged("plGetNodeInfo Error (see info)", err.Info));
}

TEST_F(NcNetCe, AllocationServiceMakesThePlcopenEntriesOnce) {
  const UDINT before = zr_plk_entry_count();
  EXPECT_EQ(nc_CECreate_alloc(m, 1, 256, 2, 8), 0u);
  EXPECT_EQ(nc_CECreate_alloc(m, 1, 257, 2, 20), 0u);
  EXPECT_EQ(zr_plk_entry_count() - before, 2u);
  EXPECT_NE(nc_ce_handles(m, 1)->to_plcopen, 0u);
  EXPECT_NE(nc_ce_handles(m, 1)->from_plcopen, 0u);
  EXPECT_EQ(nc_CECreate_alloc(m, 1, 256, 2, 8), 0u);  // kept handle
  EXPECT_EQ(zr_plk_entry_count() - before, 2u);
  EXPECT_EQ(m->cyc_data[1].complete, 0u);
  EXPECT_EQ(nc_CECreate_alloc(m, 2, 259, 1, 20), 0u);  // a recorded set-up completes
  EXPECT_EQ(m->cyc_data[2].complete, 1u);
  m->bus = 5;
  std::memset(nc_ce_handles(m, 0), 0, sizeof(NC_CE_HANDLES));
  EXPECT_EQ(nc_CECreate_alloc(m, 0, 256, 1, 8), NC_ERR_CE_CREATE);
  EXPECT_TRUE(logged("%QBPL5.1.12:SINT[8]", PL_ERR_NAME));
}

TEST_F(NcNetCe, RecordedAllocationRequestsBecomeEntriesAtNetworkInit) {
  m->net_phase = 50;
  m->cyc_data[1].to_selector = 2;
  m->cyc_data[1].to_len = 8;   // shorter than the mapped 20
  m->cyc_data[1].from_len = 0; // the mapped length
  ErrorRecord err{};
  const UDINT before = zr_plk_entry_count();
  ASSERT_EQ(nc_net_CECreate_NcMod(l, m, &err), 0u);
  EXPECT_EQ(zr_plk_entry_count() - before, 3u * 5 + 2 + 1);
  EXPECT_EQ(m->cyc_data[1].complete, 1u);
  EXPECT_EQ(m->cyc_data[0].complete, 0u);  // nothing asked there
}
}  // namespace

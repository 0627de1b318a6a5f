// Network coupling (568, 352/353) and the broadcast data point (568, 354) of an axis,
// cycle by cycle against the simulated drive: the send channel's configuration, the
// receive configuration on the sender's own interface and through the broadcast area of
// another interface (its entry, output data point and copy record), and the refusals.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "nc_step_fixture.hpp"
#include "net/nc_net.h"
#include "net/nc_net_if.h"
#include "net/nc_net_pdo.h"

namespace {

using Ids = std::vector<uint16_t>;

class NcCmdNwc : public ::testing::Test, protected NcStepFixture {
 protected:
  uint8_t rec[32] = {};
  NC_MOD* m2 = nullptr;
  void SetUp() override {
    build_steps({3, 3, 2}, true);
    m2 = m->next;
    nc_net_Init_Basic_PDO_Mapping(m);
    put<uint32_t>(axb(), 180, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(rec)));
    put<uint32_t>(vxb(), 180, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(rec)));
  }
  void TearDown() override {
    nc_cyc_entries = NC_CYC_ENTRIES{};
    zr_platform_reset();
  }
  // The broadcast area of interface 0: a data point of `bytes`, the interface's cycle and
  // the manager's 1000 us, and the axis's module on it.
  NC_NWC_REC* broadcast_area(uint32_t bytes) {
    uint8_t q[36] = {};
    const uint32_t v[3] = {2, 64 * 8, bytes * 8};
    std::memcpy(q + 8, v, sizeof v);
    zr_plk_set_action(0, PL_ACT_DATAPOINT_INFO, 0, q, sizeof q);
    l->cycle_us = 1000;
    NC_NWC_REC* r = nc_nwc_rec(l, 0, 0);
    r->cycle_us = 1000;
    r->bus = kBus;
    nc_plk_if_init_MN_PRes(l, 0, zr_plk_ident(kBus, 0));
    nc_net_mod(m)->nwc = r;
    return r;
  }
  // The error entered last into the object's FIFO.
  static uint16_t last_error(const NC_OBJ_ELE* e) {
    const unsigned i = (e->err_fifo.hdr.wr - NC_FIFO_HDR_SIZE) / NC_ERR_FIFO_ENTRY_SIZE;
    return e->err_fifo.entry[(i + NC_ERR_FIFO_ENTRIES - 1) % NC_ERR_FIFO_ENTRIES].rec.Number;
  }
  static int32_t i32(const std::vector<uint8_t>& d) {
    int32_t v = 0;
    std::memcpy(&v, d.data(), 4);
    return v;
  }
};

TEST_F(NcCmdNwc, SendConfiguresTheDrivesSendChannel) {
  rec[3] = 2;                       // master number: send channel 2
  put<uint16_t>(rec, 4, 1104);      // the ParID the drive sends
  ASSERT_GE(act(ax_ele, 568, 352), 0);
  EXPECT_EQ(sent(), Ids{485});
  EXPECT_EQ(i32(data_of(485)) & 0xFFFF, 1104);
  EXPECT_EQ(rec[0], 1u) << "done";
  EXPECT_EQ(rec[1], 0u);
  EXPECT_EQ(rec[2], 1u) << "result";
  EXPECT_EQ(errors(ax_ele), 0u);
}

TEST_F(NcCmdNwc, ReceiveOnTheSendersInterfaceNamesItsStationAndSendChannel) {
  rec[3] = 1;                                   // master 1
  put<uint32_t>(rec, 8, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(vax_ele->data)));  // sender V1
  rec[12] = 3;                                  // its send channel
  ASSERT_GE(act(ax_ele, 568, 353), 0);
  EXPECT_EQ(sent(), (Ids{602, 593})) << "the mode first, then the source";
  EXPECT_EQ(data_of(602)[0], 0u);
  const int32_t src = i32(data_of(593));
  EXPECT_EQ(src & 0xFFFF, kNode) << "the sender's station";
  EXPECT_EQ(src >> 16, 494) << "the ParID of its send channel 3";
  EXPECT_EQ(rec[0], 1u);
  EXPECT_EQ(l->nwc_ctrl[NC_NWC_CTRL_SELECT], 0u) << "no copy through the broadcast area";
}

TEST_F(NcCmdNwc, ReceiveWithModeKeptWritesOnlyTheSource) {
  rec[3] = 2;
  put<uint32_t>(rec, 8, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(vax_ele->data)));
  rec[12] = 1;
  rec[13] = 255;                                // leave the drive's interpolation mode
  ASSERT_GE(act(ax_ele, 568, 353), 0);
  EXPECT_EQ(sent(), (Ids{594}));
  EXPECT_EQ(i32(data_of(594)) >> 16, 484);
}

TEST_F(NcCmdNwc, ReceiveFromAnotherInterfaceGoesThroughTheBroadcastArea) {
  NC_NWC_REC* area = broadcast_area(64);
  ASSERT_EQ(area->entries, 8u);
  m2->if_index = 1;                             // the sender sits on another interface
  NC_OBJ_ELE* sender = &m2->first_ele[0];
  rec[3] = 2;
  rec[13] = 1;                                  // interpolation mode
  put<uint32_t>(rec, 8, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(sender->data)));
  const UDINT entries = zr_plk_entry_count();
  ASSERT_GE(act(ax_ele, 568, 353), 0);
  EXPECT_EQ(errors(ax_ele), 0u) << current_error(ax_ele);
  EXPECT_EQ(sent(), (Ids{923, 922, 603, 594})) << "the source last, after the data point's settings";
  EXPECT_EQ(i32(data_of(594)), 922 << 16) << "station 0: the data point in the broadcast area";
  EXPECT_EQ(i32(data_of(923)) & 0xFFFF, 64);
  EXPECT_EQ(i32(data_of(922)) & 0xFFFF, 64 * 8) << "the entry's bit offset in the frame";
  EXPECT_EQ(data_of(603)[0], 1u);
  EXPECT_EQ(area->used, 1u);
  ASSERT_EQ(area->copies, 1u);
  EXPECT_EQ(area->copy_recs[0].src, &m2->cyc_par[0].pos_real);
  EXPECT_EQ(area->copy_recs[0].dst, area->bc_buffer);
  EXPECT_EQ(area->copy_recs[0].src2, nullptr) << "8 bytes, no second source";
  EXPECT_EQ(area->copy_recs[0].counter, nullptr) << "copied in every cycle";
  EXPECT_EQ(zr_plk_entry_count(), entries + 1) << "the entry's output data point";
  EXPECT_EQ(l->nwc_ctrl[NC_NWC_CTRL_SELECT], 1u);
  // The cycle copies the sender's position and speed into the entry, whose bytes go out
  // in the managing node's frame at the data point's offset.
  const uint8_t v[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::memcpy(&m2->cyc_par[0].pos_real, v, 8);
  cycle();
  EXPECT_EQ(std::memcmp(area->bc_buffer, v, 8), 0) << "the copy record of the cycle";
  uint8_t f[8] = {};
  EXPECT_EQ(zr_plk_mn_frame(kBus, 64, f, 8), 8u);
  EXPECT_EQ(std::memcmp(f, v, 8), 0);
  EXPECT_EQ(rec[0], 1u);
}

TEST_F(NcCmdNwc, BroadcastDataPointTakesOneEntryOnce) {
  NC_NWC_REC* area = broadcast_area(16);
  uint8_t data[8] = {9, 8, 7, 6, 5, 4, 3, 2};
  rec[12] = l->cyc_task_class;
  put<uint32_t>(rec, 4, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data)));
  ASSERT_GE(act(ax_ele, 568, 354), 0);
  EXPECT_EQ(errors(ax_ele), 0u) << current_error(ax_ele);
  EXPECT_EQ(rec[0], 1u);
  EXPECT_EQ(rec[3], 1u) << "it has its entry";
  EXPECT_EQ(nc_get16(rec, 8), 64u) << "the entry's byte offset";
  EXPECT_EQ(nc_get16(rec, 14), 64u) << "data type";
  EXPECT_EQ(nc_get32(rec, 16), 1000u) << "the area's cycle";
  EXPECT_EQ(area->used, 1u);
  ASSERT_EQ(area->copies, 1u);
  EXPECT_EQ(area->copy_recs[0].src, data);
  EXPECT_EQ(sent(), Ids{}) << "no drive exchange";
  // Again: the record keeps its entry.
  ASSERT_GE(act(ax_ele, 568, 354), 0);
  EXPECT_EQ(area->used, 1u);
  EXPECT_EQ(rec[0], 1u);
  // A second record takes the second entry, a third finds none left.
  uint8_t rec2[32] = {};
  rec2[12] = l->cyc_task_class;
  put<uint32_t>(axb(), 180, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(rec2)));
  ASSERT_GE(act(ax_ele, 568, 354), 0);
  EXPECT_EQ(nc_get16(rec2, 8), 72u);
  uint8_t rec3[32] = {};
  rec3[12] = l->cyc_task_class;
  put<uint32_t>(axb(), 180, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(rec3)));
  ASSERT_GE(act(ax_ele, 568, 354), 0);
  EXPECT_EQ(rec3[1], 1u);
  EXPECT_EQ(current_error(ax_ele), 32277u);
}

struct Refusal {
  uint16_t action;
  uint8_t master;
  uint16_t send_par;
  int sender;        // 0 none, 1 V1, 2 not an axis
  uint8_t send_ch;
  int unmap;         // from-drive point to switch off, -1 none
  uint16_t number;
  uint32_t info;
};
class NcCmdNwcRefusal : public NcCmdNwc, public ::testing::WithParamInterface<Refusal> {};

TEST_P(NcCmdNwcRefusal, EntersItsErrorAndSetsTheErrorByte) {
  const Refusal& k = GetParam();
  uint32_t bogus[4] = {0x1234, 0, 0, 0};
  rec[3] = k.master;
  put<uint16_t>(rec, 4, k.send_par);
  const void* s = k.sender == 1 ? vax_ele->data : k.sender == 2 ? static_cast<void*>(bogus) : nullptr;
  put<uint32_t>(rec, 8, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(s)));
  rec[12] = k.send_ch;
  if (k.unmap >= 0) nc_pdo_map(m, 0)->from[k.unmap].length = 0;
  ASSERT_GE(act(ax_ele, 568, k.action), 0);
  EXPECT_EQ(current_error(ax_ele), k.number);
  EXPECT_EQ(ax_ele->err_display->current.Info, k.info);
  EXPECT_EQ(rec[1], 1u);
  EXPECT_EQ(rec[0], 0u);
  EXPECT_EQ(sent(), Ids{}) << "nothing reaches the drive";
}
INSTANTIATE_TEST_SUITE_P(Checks, NcCmdNwcRefusal,
                         ::testing::Values(Refusal{352, 1, 0, 0, 0, -1, 32278, 0},     // no ParID to send
                                           Refusal{352, 4, 1104, 0, 0, -1, 32270, 4},  // no send channel 4
                                           Refusal{352, 2, 1104, 0, 0, 5, 32272, 2},   // channel 2 not mapped
                                           Refusal{353, 0, 0, 1, 0, -1, 32271, 0},     // master 0
                                           Refusal{353, 6, 0, 1, 0, -1, 32271, 6},
                                           Refusal{353, 1, 0, 0, 0, -1, 32273, 0},     // no sender
                                           Refusal{353, 1, 0, 2, 0, -1, 32273, 0},     // not an axis
                                           Refusal{353, 1, 0, 1, 4, -1, 32270, 4}));   // sender's channel 4

TEST_F(NcCmdNwc, WithoutRecordOrAreaOrInTheWrongClass) {
  put<uint32_t>(axb(), 180, 0);
  ASSERT_GE(act(ax_ele, 568, 352), 0);
  EXPECT_EQ(current_error(ax_ele), 32279u);
  ASSERT_GE(act(ax_ele, 568, 354), 0);
  EXPECT_EQ(errors(ax_ele), 2u);
  // The interface has no broadcast channel: the area answers 32274.
  put<uint32_t>(axb(), 180, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(rec)));
  rec[12] = l->cyc_task_class;
  ASSERT_GE(act(ax_ele, 568, 354), 0);
  EXPECT_EQ(last_error(ax_ele), 32274u);
  EXPECT_EQ(rec[1], 1u);
  // A caller of another task class: 32283 with the class.
  broadcast_area(16);
  std::memset(rec, 0, sizeof rec);
  rec[12] = static_cast<uint8_t>(l->cyc_task_class + 1);
  ASSERT_GE(act(ax_ele, 568, 354), 0);
  EXPECT_EQ(rec[1], 1u);
  EXPECT_EQ(last_error(ax_ele), 32283u);
  EXPECT_EQ(errors(ax_ele), 4u);
}

TEST_F(NcCmdNwc, AreaErrorsReachTheCaller) {
  // Plain coupling data with cycles that differ: the area keeps 32285 and 32286.
  broadcast_area(16);
  NC_NWC_REC* r = nc_nwc_rec(l, 0, 0);
  r->half0.brc_err = ErrorRecord{0, 32285, 0};
  r->half0.nwc_err = ErrorRecord{0, 32286, 0};
  rec[12] = l->cyc_task_class;
  ASSERT_GE(act(ax_ele, 568, 354), 0);
  EXPECT_EQ(current_error(ax_ele), 32285u);
  m2->if_index = 1;
  rec[3] = 1;
  put<uint32_t>(rec, 8, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m2->first_ele[0].data)));
  std::memset(rec, 0, 3);
  ASSERT_GE(act(ax_ele, 568, 353), 0);
  EXPECT_EQ(last_error(ax_ele), 32286u);
  EXPECT_EQ(r->used, 0u) << "no entry taken";
}
}  // namespace

// Initialisation of an axis's parameter groups against the simulated drive, cycle by
// cycle: the lists each group sends for the two object types, the controller's two lists
// and its status check, the drive's error answers in both modes, the global init in its
// order and with the init-parameter load, the setup and read-back lists, and the request
// data of an entry of another length.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "nc_step_fixture.hpp"
#include "net/nc_net.h"

namespace {

using Ids = std::vector<uint16_t>;

class NcAxisInit : public ::testing::Test, protected NcStepFixture {
 protected:
  void SetUp() override { build_steps(); }
  void TearDown() override {
    nc_cyc_entries = NC_CYC_ENTRIES{};
    zr_platform_reset();
  }
  // The ParIDs of a builder's list for the element.
  Ids built(void (*builder)(NC_OBJ_ELE*, NC_CHAN_PAR_LIST*), NC_OBJ_ELE* e) {
    NC_CHAN_PAR_LIST* l = nc_chan_par_list(m, 0);
    nc_init_list_clear(l);
    builder(e, l);
    return ids(l);
  }
  static Ids ids(const NC_CHAN_PAR_LIST* l) {
    Ids v;
    for (unsigned i = 0; i < l->count; ++i) v.push_back(nc_get16(l->room + 12u * i, NC_INIT_ENTRY_PARID));
    return v;
  }
  static Ids range(uint16_t first, uint16_t last) {
    Ids v;
    for (uint16_t i = first; i <= last; ++i) v.push_back(i);
    return v;
  }
};

TEST_F(NcAxisInit, VirtualAxisGlobalInitSendsGroupsOneSixAndFiveOnly) {
  put<float>(vxb(), 400, 0.25f);
  for (unsigned i = 0; i < 4; ++i) vxb()[660 + 4 * i] = static_cast<uint8_t>(10 + i);
  ASSERT_GE(act(vax_ele, 4, 512), 0);
  Ids expected = {415};
  for (uint16_t i = 0; i < 4; ++i) expected.insert(expected.end(), {624, 625});
  const Ids tail = range(404, 409);
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(sent(), expected);
  EXPECT_TRUE(sent(0).empty());
  const auto entries = log();
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_EQ(entries[1 + 2 * i].data[0], i) << "624 carries the index";
    EXPECT_EQ(entries[2 + 2 * i].data[0], 10 + i) << "625 carries byte 660 + 4i";
  }
  float jolt = 0;
  std::memcpy(&jolt, entries[0].data, 4);
  EXPECT_EQ(jolt, 0.25f);
  EXPECT_EQ(vax_ele->init_groups & 0x51u, 0x51u);
  EXPECT_EQ(vxb()[372], 1u);
  EXPECT_EQ(vxb()[652], 1u);
  EXPECT_EQ(vxb()[744], 1u);
  EXPECT_EQ(vxb()[148], 1u) << "all groups of a virtual axis";
}

TEST_F(NcAxisInit, RealAxisGlobalInitRunsTheSevenGroupsInOrder) {
  ASSERT_GE(act(ax_ele, 4, 512), 0);
  const Ids s = sent();
  auto pos = [&](uint16_t id) { return std::find(s.begin(), s.end(), id) - s.begin(); };
  // groups 1, 2, 3, 4, 6, 7, 5 by a ParID of each
  const Ids order = {119, 100, 1030, 672, 186, 173, 153, 161};
  for (size_t i = 1; i < order.size(); ++i) EXPECT_LT(pos(order[i - 1]), pos(order[i])) << order[i];
  EXPECT_EQ(std::count(s.begin(), s.end(), 416), 0) << "offset 416 is not sent";
  EXPECT_EQ(sent(0), Ids{178}) << "the controller's status check";
  EXPECT_EQ(ax_ele->init_groups & 0x7Fu, 0x7Fu);
  for (unsigned ofs : {372u, 440u, 356u, 324u, 744u, 652u, 688u}) EXPECT_EQ(axb()[ofs], 1u) << ofs;
  EXPECT_EQ(axb()[148], 1u);
}

TEST_F(NcAxisInit, ControllerModeIsSentOnlyWhenItChanged) {
  struct Row { uint8_t mode; bool sent; };
  for (const Row& r : {Row{3, true}, Row{3, false}, Row{4, true}}) {
    axb()[443] = r.mode;
    zr_drive_log_clear(kBus, kNode);
    ASSERT_GE(act(ax_ele, 105, 512), 0);
    const Ids s = sent();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.front() == 328, r.sent) << "mode " << int(r.mode);
    EXPECT_EQ(as(ax_ele)[AS_CTRL_MODE], r.mode);
    EXPECT_EQ(axb()[440], 1u);
  }
}

TEST_F(NcAxisInit, ControllerListsByModeFilterAndDriveType) {
  auto has = [](const Ids& v, uint16_t id) { return std::find(v.begin(), v.end(), id) != v.end(); };
  // mode 7 with automatic configuration: the U/f type, automatic and slip, no voltages
  axb()[443] = 7;
  axb()[565] = 1;
  Ids first = built(controller_par_init, ax_ele);
  for (uint16_t id : {653, 654, 957}) EXPECT_TRUE(has(first, id)) << id;
  for (uint16_t id : {655, 656, 657}) EXPECT_FALSE(has(first, id)) << id;
  axb()[565] = 0;
  first = built(controller_par_init, ax_ele);
  for (uint16_t id : {655, 656, 657}) EXPECT_TRUE(has(first, id)) << id;
  // filter 0 of type 0 sends only its type, filter 1 of type 2 its coefficients first
  put<uint16_t>(axb(), 480, 0);
  put<uint16_t>(axb(), 508, 2);
  put<uint16_t>(axb(), 536, 0);
  put<uint16_t>(axb(), 612, 3);
  Ids second = built(controller2_par_init, ax_ele);
  const Ids filters = {1030, 1034, 1037, 1040, 1043, 1046, 825, 828, 1031, 1032};
  EXPECT_EQ(Ids(second.begin(), second.begin() + 10), filters);
  for (uint16_t id : {1600, 1626, 1601, 1627, 1602, 1603, 1628, 1585, 1393, 1630}) EXPECT_TRUE(has(second, id)) << id;
  // drive type 128: no model values, homing without its torque limit
  axb()[78] = 128;
  second = built(controller2_par_init, ax_ele);
  EXPECT_EQ(second, Ids(filters.begin(), filters.end()));
  EXPECT_EQ(built(homing_par_init, ax_ele), (Ids{153, 154, 155, 158, 1188, 1182}));
  axb()[78] = 0;
  EXPECT_EQ(built(homing_par_init, ax_ele).size(), 7u);
}

TEST_F(NcAxisInit, GeneralStatusBitsDecideTheControllerGroup) {
  struct Row { uint32_t bits; bool accepted; };
  for (const Row& r : {Row{0x0u, true}, Row{0x200u, false}}) {
    zr_drive_motion_put(kBus, kNode, 0, 178, &r.bits, 4);
    ASSERT_GE(act(ax_ele, 105, 512), 0);
    EXPECT_EQ(axb()[440] == 1, r.accepted) << r.bits;
    EXPECT_EQ((ax_ele->init_groups & 0x02u) != 0, r.accepted) << r.bits;
    EXPECT_EQ(nc_get32(as(ax_ele), AS_GENERAL_BITS), r.bits);
  }
  // bit 8: the status is read again until it clears
  uint32_t again = 0x100u;
  zr_drive_motion_put(kBus, kNode, 0, 178, &again, 4);
  ASSERT_EQ(ncaction_hw(ax_ele, 105, 512), 0u);
  for (int i = 0; i < 60 && sent(0).size() < 2; ++i) cycle();
  EXPECT_GE(sent(0).size(), 2u);
  EXPECT_TRUE(pending(ax_ele));
  again = 0;
  zr_drive_motion_put(kBus, kNode, 0, 178, &again, 4);
  EXPECT_GE(run(ax_ele), 0);
  EXPECT_EQ(axb()[440], 1u);
}

TEST_F(NcAxisInit, DriveErrorOnALimitValueByNumberAndMode) {
  struct Row { uint16_t number; bool plcopen; bool accepted; size_t sent; };
  for (const Row& r : {Row{33002, false, true, 15}, Row{1002, false, false, 15}, Row{1002, true, false, 3}}) {
    m->plcopen_state_mode = r.plcopen;
    zr_drive_log_clear(kBus, kNode);
    zr_drive_error(kBus, kNode, 121, r.number, 7, FALSE);
    const unsigned before = errors(ax_ele);
    ASSERT_GE(act(ax_ele, 2, 512), 0);
    EXPECT_EQ(sent().size(), r.sent) << r.number;
    EXPECT_EQ(axb()[372] == 1, r.accepted) << r.number;
    EXPECT_EQ((ax_ele->init_groups & 0x01u) != 0, r.accepted) << r.number;
    EXPECT_EQ(errors(ax_ele), before + 1) << "the answer is entered";
    EXPECT_EQ(as(ax_ele)[AS_CMD_ERROR], r.plcopen && !r.accepted ? 1u : 0u);
  }
  m->plcopen_state_mode = 0;
}

TEST_F(NcAxisInit, GlobalInitStopsAfterAFailedGroupInPlcopenMode) {
  m->plcopen_state_mode = 1;
  zr_drive_error(kBus, kNode, 100, 1002, 0, FALSE);  // the controller group
  ASSERT_GE(act(ax_ele, 4, 512), 0);
  const Ids s = sent();
  EXPECT_EQ(std::count(s.begin(), s.end(), 672), 0) << "the encoder group is not sent";
  EXPECT_EQ(ax_ele->init_groups & 0x7Fu, 0x01u);
  EXPECT_EQ(axb()[148], 0u);
  m->plcopen_state_mode = 0;
}

TEST_F(NcAxisInit, GlobalInitWithInitParametersWaitsForTheIdleTask) {
  struct Row { uint16_t action; uint16_t number; bool groups; };
  for (const Row& r : {Row{276, 0, false}, Row{788, 0, true}, Row{788, 32131, false}}) {
    zr_drive_log_clear(kBus, kNode);
    ASSERT_EQ(ncaction_hw(ax_ele, 4, r.action), 0u);
    for (int i = 0; i < 5; ++i) cycle();
    EXPECT_TRUE(pending(ax_ele)) << "waits for the idle task";
    EXPECT_TRUE(sent().empty());
    NC_IDLE_MSG msg{};
    UDINT got = 0;
    ASSERT_EQ(RtkReadFifo(l->msg_fifo, &msg, sizeof msg, 0, &got), 0u);
    EXPECT_EQ(msg.code, 7u);
    EXPECT_EQ(msg.arg2, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ax_ele)));
    // the idle task's part: the error record, then the end marker
    m->channel[0].cmd_err.Number = r.number;
    ax_ele->cmd_end = 2;
    EXPECT_GE(run(ax_ele), 0);
    EXPECT_EQ(axb()[152], r.number ? 0u : 1u) << r.action;
    EXPECT_EQ(axb()[153], r.number ? 1u : 0u) << r.action;
    EXPECT_EQ(!sent().empty(), r.groups) << r.action;
    EXPECT_EQ(m->channel[0].cmd_err.Number, 0u);
    axb()[152] = axb()[153] = 0;
  }
}

TEST_F(NcAxisInit, GlobalSaveEndsWhenTheIdleTaskIsDone) {
  ASSERT_EQ(ncaction_hw(ax_ele, 4, 341), 0u);
  cycle();
  NC_IDLE_MSG msg{};
  UDINT got = 0;
  ASSERT_EQ(RtkReadFifo(l->msg_fifo, &msg, sizeof msg, 0, &got), 0u);
  EXPECT_EQ(msg.code, 10u);
  cycle();
  EXPECT_TRUE(pending(ax_ele));
  ax_ele->cmd_end = 2;
  EXPECT_GE(run(ax_ele), 0);
  EXPECT_EQ(axb()[152], 1u);
}

TEST_F(NcAxisInit, OptionalMotorValuesOfZeroAreNotSent) {
  NC_CHAN_PAR_LIST* lst = nc_chan_par_list(m, 0);
  nc_init_list_clear(lst);
  axb()[864] = 4;
  put<float>(axb(), 868, 1.5f);   // 978
  put<float>(axb(), 872, 0.0f);   // 980: left out
  put<float>(axb(), 908, 0.0f);   // 992: left out
  put<float>(axb(), 912, 2.0f);   // 993
  init_setup_motor_asynchron_parameter(axb(), lst);
  const Ids v = ids(lst);
  auto has = [&](uint16_t id) { return std::find(v.begin(), v.end(), id) != v.end(); };
  EXPECT_EQ(v.front(), 995);
  EXPECT_EQ(v.back(), 997);
  EXPECT_TRUE(has(978));
  EXPECT_TRUE(has(976));
  EXPECT_TRUE(has(993));
  EXPECT_FALSE(has(980));
  EXPECT_FALSE(has(992));
  EXPECT_FALSE(has(991)) << "phase byte 0";
}

TEST_F(NcAxisInit, ControllerReadBackBySubMode) {
  struct Row { uint16_t sub; size_t count; uint16_t first; };
  NC_CHAN_PAR_LIST* lst = nc_chan_par_list(m, 0);
  for (const Row& r : {Row{31, 0, 0}, Row{0x4001, 0, 0}, Row{0x0001, 7, 328}, Row{0x0020, 9, 328},
                       Row{0x0002, 31, 328}, Row{0x8000, 6, 1600}, Row{0x0180, 23, 328}}) {
    nc_init_list_clear(lst);
    init_setup_regler_read_parameter(axb(), lst, r.sub);
    EXPECT_EQ(lst->count, r.count) << r.sub;
    if (r.count) {
      EXPECT_EQ(ids(lst).front(), r.first) << r.sub;
    }
  }
}

TEST_F(NcAxisInit, EntryOfAnotherLengthSendsNoStaleBytes) {
  NC_CYC_PAR_REQ* cp = nc_cyc_par(m, 0);
  std::memset(cp->req + 2, 0xAB, 6);  // what an earlier request left
  NC_CHAN_PAR_LIST* lst = nc_chan_par_list(m, 0);
  nc_init_list_clear(lst);
  nc_init_add(lst, 119, 3, 0x00123456u);
  ax_ele->cmd_state = 1;
  int cycles = 0;
  while (par_init_execute(m, ax_ele, lst, 0) == 1 && cycles++ < 20) cycle();
  ASSERT_EQ(sent(), Ids{119});
  for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(log()[0].data[i], 0u) << i;
}

}  // namespace

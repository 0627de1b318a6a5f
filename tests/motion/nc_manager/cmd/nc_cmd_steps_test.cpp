// Command steps of axes and virtual axes against the simulated drive, cycle by cycle:
// movements with their group initialisation and 'stop after trigger' mode, homing and
// its result, stops and halts, the controller switch-on, single writes, the drive's error
// queue and the end of a parameter sequence, a setup refused before it runs, and the
// simulation initialisation (the setups that run are nc_cmd_setup_test's, against the
// drive-control library's network drive, which has the identification).
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "nc_step_fixture.hpp"
#include "net/nc_net.h"

namespace {

using Ids = std::vector<uint16_t>;

class NcCmdSteps : public ::testing::Test, protected NcStepFixture {
 protected:
  void SetUp() override { build_steps(); }
  void TearDown() override {
    nc_cyc_entries = NC_CYC_ENTRIES{};
    zr_platform_reset();
  }
  static bool has(const Ids& v, uint16_t id) { return std::find(v.begin(), v.end(), id) != v.end(); }
  uint8_t bit(NC_OBJ_ELE* e) { return e->channel_bit; }
  // The movement ended as the channel's masks tell it: no longer active, started or stopping.
  bool masks_idle(NC_OBJ_ELE* e) {
    return !(mask(MASK_MOTION_ACTIVE) & bit(e)) && !(mask(MASK_MOTION_START) & bit(e)) &&
           !(mask(MASK_STOP_REQUEST) & bit(e));
  }
};

TEST_F(NcCmdSteps, AbsoluteMoveInitialisesItsGroupThenStarts) {
  put<int32_t>(axb(), 756, 123456);
  ASSERT_EQ(ncaction_hw(ax_ele, 132, 772), 0u);
  cycle();
  EXPECT_EQ(ax_ele->cmd_state, 301u) << "the state is restored between steps";
  ASSERT_GE(run(ax_ele), 0);
  EXPECT_EQ(sent(), (Ids{161, 162, 163, 164, 165, 166, 115}));
  const std::vector<uint8_t> d = data_of(115);
  int32_t target = 0;
  std::memcpy(&target, d.data(), 4);
  EXPECT_EQ(target, 123456);
  EXPECT_EQ(d[4], 0u);
  EXPECT_EQ(d[5], 0u);
  EXPECT_EQ(axb()[744], 1u) << "the movement group";
  EXPECT_TRUE(masks_idle(ax_ele));
  EXPECT_FALSE(mask(MASK_MOTION_START) & bit(ax_ele));
  EXPECT_EQ(nc_get16(axb(), 648), 130u) << "the command's move status while it is active";
  EXPECT_EQ(mask(MASK_MOTION_ACTIVE) & bit(ax_ele), 0u) << "done and no longer started: inactive";
  cycle();
  cycle();
  EXPECT_EQ(nc_get16(axb(), 648), 130u) << "bit 11 while the drive moves";
  for (int i = 0; i < 6; ++i) cycle();
  EXPECT_EQ(nc_get16(axb(), 648), 0u) << "the drive ended the movement";
  EXPECT_EQ(axb()[748], 1u) << "in position";
}

TEST_F(NcCmdSteps, MovementStartsBySubjectAndAxis) {
  struct Row { NC_OBJ_ELE* NcCmdSteps::*e; uint16_t subject; uint16_t pid; unsigned ofs; uint8_t byte4; };
  const Row rows[] = {{nullptr, 131, 168, 756, 0}, {nullptr, 133, 170, 764, 0},   {nullptr, 134, 169, 760, 0},
                      {nullptr, 8324, 115, 756, 1}, {nullptr, 12420, 115, 756, 2}};
  for (const Row& r : rows) {
    put<int32_t>(axb(), r.ofs, 77);
    axb()[788] = 9;
    zr_drive_log_clear(kBus, kNode);
    ASSERT_EQ(ncaction_hw(ax_ele, r.subject, 260), 0u);
    ASSERT_GE(run(ax_ele), 0);
    const Ids s = sent();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.back(), r.pid) << r.subject;
    EXPECT_EQ(data_of(r.pid)[0], 77u) << r.subject;
    EXPECT_EQ(data_of(r.pid)[4], r.byte4) << r.subject;
    for (int i = 0; i < 6; ++i) cycle();  // the drive ends the movement
  }
  // a virtual axis: 400 to 403 with four bytes
  put<int32_t>(vxb(), 756, 5);
  zr_drive_log_clear(kBus, kNode);
  ASSERT_EQ(ncaction_hw(vax_ele, 132, 260), 0u);
  ASSERT_GE(run(vax_ele), 0);
  EXPECT_EQ(sent(), Ids{400});
  // a start the drive refuses: entered, the move status restored, the masks at rest
  for (int i = 0; i < 6; ++i) cycle();
  put<uint16_t>(axb(), 648, 0);
  zr_drive_error(kBus, kNode, 115, 1002, 0, FALSE);
  const unsigned before = errors(ax_ele);
  ASSERT_EQ(ncaction_hw(ax_ele, 132, 260), 0u);
  ASSERT_GE(run(ax_ele), 0);
  EXPECT_EQ(errors(ax_ele), before + 1);
  EXPECT_EQ(nc_get16(axb(), 648), 0u);
  EXPECT_TRUE(masks_idle(ax_ele));
}

TEST_F(NcCmdSteps, CncMoveWritesStopAfterTriggerFirst) {
  ASSERT_EQ(ncaction_hw(ax_ele, 8324, 772), 0u);
  ASSERT_GE(run(ax_ele), 0);
  const Ids s = sent();
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(s.front(), 416);
  EXPECT_EQ(s.back(), 115);
  EXPECT_EQ(data_of(115)[4], 1u);
  EXPECT_EQ(axb()[784], 1u);
  // the drive refuses the mode: no start, the move status restored, done set
  for (int i = 0; i < 6; ++i) cycle();
  zr_drive_log_clear(kBus, kNode);
  zr_drive_error(kBus, kNode, 416, 1002, 0, FALSE);
  ASSERT_EQ(ncaction_hw(ax_ele, 8324, 772), 0u);
  ASSERT_GE(run(ax_ele), 0);
  EXPECT_EQ(sent(), Ids{416});
  EXPECT_TRUE(masks_idle(ax_ele));
}

TEST_F(NcCmdSteps, MoveStoppedBeforeItsStartWritesNothing) {
  ASSERT_EQ(ncaction_hw(ax_ele, 132, 260), 0u);
  // the stop's high-priority step takes the first turn and clears the start mark
  *nc_mask(ax_ele, MASK_MOTION_START) &= static_cast<uint8_t>(~bit(ax_ele));
  ASSERT_GE(run(ax_ele), 0);
  EXPECT_TRUE(sent().empty());
}

TEST_F(NcCmdSteps, StopWritesByAxisAndStopMode) {
  struct Row { bool virt; uint8_t mode; uint16_t pid; uint8_t first; };
  for (const Row& r : {Row{true, 0, 576, 3}, Row{true, 2, 1066, 0x11}, Row{false, 0, 176, 3},
                       Row{false, 1, 524, 0}, Row{false, 2, 1065, 0x11}}) {
    NC_OBJ_ELE* e = r.virt ? vax_ele : ax_ele;
    uint8_t* a = static_cast<uint8_t*>(e->data);
    a[656] = 3;
    as(e)[AS_STOP_MODE] = r.mode;
    put<uint32_t>(as(e), AS_STOP_PARAMS, 0x44332211u);
    zr_drive_log_clear(kBus, kNode);
    ASSERT_EQ(ncaction_hw(e, 3, 261), 0u);
    ASSERT_GE(run(e), 0);
    EXPECT_EQ(sent(), Ids{r.pid}) << r.pid;
    EXPECT_EQ(data_of(r.pid)[0], r.first) << r.pid;
    EXPECT_TRUE(masks_idle(e));
    EXPECT_FALSE(mask(MASK_STOP_REQUEST) & bit(e));
    EXPECT_EQ(as(e)[AS_STOP_MODE], 0u);
    EXPECT_EQ(as(e)[AS_STOP_REQUEST], 0u);
    for (int i = 0; i < 4; ++i) cycle();
  }
  // halt: 191
  zr_drive_log_clear(kBus, kNode);
  ASSERT_EQ(ncaction_hw(ax_ele, 130, 219), 0u);
  ASSERT_GE(run(ax_ele), 0);
  EXPECT_EQ(sent(), Ids{191});
}

TEST_F(NcCmdSteps, StopDuringTheGroupInitialisationEndsTheMoveThroughItsStopPath) {
  zr_drive_set_latency(kBus, kNode, 0, 2);
  ASSERT_EQ(ncaction_hw(ax_ele, 132, 772), 0u);
  for (int i = 0; i < 4; ++i) cycle();
  ASSERT_EQ(ncaction_hw(ax_ele, 3, 261), 0u);
  ASSERT_GE(run(ax_ele), 0);
  const Ids s = sent();
  EXPECT_FALSE(has(s, 115)) << "the movement never starts";
  EXPECT_TRUE(has(s, 176));
  EXPECT_EQ(mask(MASK_MOTION_START) & bit(ax_ele), 0u);
  EXPECT_EQ(mask(MASK_STOP_REQUEST) & bit(ax_ele), 0u);
  EXPECT_TRUE(masks_idle(ax_ele));
  EXPECT_EQ(m->channel[0].pending, 0u);
  EXPECT_EQ(m->channel[0].pending_hp, 0u);
}

TEST_F(NcCmdSteps, StopOfTheVirtualAxisOvertakesTheRealAxisInitialisation) {
  zr_drive_set_latency(kBus, kNode, 0, 1);
  ASSERT_EQ(ncaction_hw(ax_ele, 4, 512), 0u);
  for (int i = 0; i < 6; ++i) cycle();
  ASSERT_EQ(ncaction_hw(vax_ele, 3, 261), 0u);
  for (int i = 0; i < 20 && pending(vax_ele); ++i) cycle();
  EXPECT_FALSE(pending(vax_ele)) << "the stop takes the channel while the list holds back";
  EXPECT_TRUE(pending(ax_ele));
  ASSERT_GE(run(ax_ele), 0);
  const Ids s = sent();
  EXPECT_TRUE(has(s, 576));
  EXPECT_EQ(s.back(), 166) << "the initialisation goes on to its end";
  EXPECT_EQ(axb()[148], 1u);
}

TEST_F(NcCmdSteps, HomingHandsOverToTheCyclicTaskUntilItsResultIsRead) {
  put<int32_t>(axb(), 704, 1000);
  int32_t pulse = 4321, offset = -12;
  zr_drive_motion_put(kBus, kNode, 0, 151, &pulse, 4);
  zr_drive_motion_put(kBus, kNode, 0, 172, &offset, 4);
  ASSERT_EQ(ncaction_hw(ax_ele, 106, 260), 0u);
  ASSERT_GE(run(ax_ele), 0);
  EXPECT_EQ(sent(), Ids{167});
  EXPECT_EQ(as(ax_ele)[AS_HOMING_PHASE], 20u);
  EXPECT_EQ(axb()[692], 0u);
  for (int i = 0; i < 20 && as(ax_ele)[AS_HOMING_PHASE] != 0; ++i) cycle();  // bit 9, then state 403
  ASSERT_GE(run(ax_ele), 0);
  EXPECT_EQ(sent(0), (Ids{151, 172}));
  EXPECT_EQ(static_cast<int32_t>(nc_get32(axb(), 696)), 4321);
  EXPECT_EQ(static_cast<int32_t>(nc_get32(axb(), 700)), -12);
  EXPECT_EQ(axb()[692], 1u);
  EXPECT_EQ(as(ax_ele)[AS_HOMING_PHASE], 0u);
  // a virtual axis is homed with its start
  ASSERT_EQ(ncaction_hw(vax_ele, 106, 260), 0u);
  ASSERT_GE(run(vax_ele), 0);
  EXPECT_EQ(vxb()[692], 1u);
  EXPECT_EQ(nc_get16(vxb(), 648), 0u);
}

TEST_F(NcCmdSteps, ControllerOn) {
  // a virtual axis: byte 442 and no exchange
  ASSERT_EQ(ncaction_hw(vax_ele, 105, 258), 0u);
  EXPECT_EQ(vxb()[442], 1u);
  EXPECT_FALSE(pending(vax_ele));
  // a real axis: its controller group, then 93 = 258; the drive sets status bit 8
  ASSERT_EQ(ncaction_hw(ax_ele, 105, 770), 0u);
  ASSERT_GE(run(ax_ele), 0);
  const Ids s = sent();
  EXPECT_EQ(s.back(), 93);
  EXPECT_TRUE(has(s, 100));
  EXPECT_EQ(nc_get16(data_of(93).data(), 0), 258u);
  cycle();
  cycle();
  EXPECT_EQ(axb()[442], 1u);
  // a failed controller group leaves the controller off
  zr_drive_log_clear(kBus, kNode);
  zr_drive_error(kBus, kNode, 253, 1002, 0, FALSE);
  ASSERT_EQ(ncaction_hw(ax_ele, 105, 770), 0u);
  ASSERT_GE(run(ax_ele), 0);
  EXPECT_FALSE(has(sent(), 93));
}

TEST_F(NcCmdSteps, SingleWrites) {
  struct Row { uint16_t subject, action, pid; std::vector<uint8_t> data; unsigned flag; };
  axb()[348] = 1;
  axb()[350] = 1;
  put<uint16_t>(axb(), 1160, 4711);
  const Row rows[] = {{150, 258, 110, {2, 1}, 0}, {102, 288, 185, {5}, 0}, {1, 281, 1501, {0x67, 0x12}, 1162},
                      {137, 512, 416, {0, 0, 0, 0, 0, 0}, 784}};
  for (const Row& r : rows) {
    zr_drive_log_clear(kBus, kNode);
    ASSERT_EQ(ncaction_hw(ax_ele, r.subject, r.action), 0u);
    ASSERT_GE(run(ax_ele), 0);
    EXPECT_EQ(sent(), Ids{r.pid});
    const std::vector<uint8_t> d = data_of(r.pid);
    for (size_t i = 0; i < r.data.size(); ++i) EXPECT_EQ(d[i], r.data[i]) << r.pid << " byte " << i;
    if (r.flag) {
      EXPECT_EQ(axb()[r.flag], 1u) << r.pid;
    }
  }
  cycle();
  cycle();
  EXPECT_EQ(axb()[94], 1u) << "the drive's simulation bit";
  // a refused error acknowledgement marks its failure byte
  zr_drive_error(kBus, kNode, 1501, 1002, 0, FALSE);
  ASSERT_EQ(ncaction_hw(ax_ele, 1, 281), 0u);
  ASSERT_GE(run(ax_ele), 0);
  EXPECT_EQ(axb()[1163], 1u);
}

TEST_F(NcCmdSteps, ErrorQueueIsReadOneRecordPerCommand) {
  // no error bits: state 200 ends at once
  ax_ele->cmd_state = 200;
  ax_ele->cmd_end = 0;
  EXPECT_EQ(command_execute(m, ax_ele), 0u);
  EXPECT_TRUE(sent(0).empty());
  // two records: the cyclic task reads both, then the bits clear
  zr_drive_motion_push_error(kBus, kNode, 0, FALSE, 1002, 5);
  zr_drive_motion_push_error(kBus, kNode, 0, FALSE, 33002, 6);
  for (int i = 0; i < 30 && zr_drive_motion_errors(kBus, kNode, 0, FALSE); ++i) cycle();
  for (int i = 0; i < 5; ++i) cycle();
  EXPECT_EQ(sent(0), (Ids{183, 183}));
  EXPECT_EQ(errors(ax_ele), 2u);
  EXPECT_EQ(current_error(ax_ele), 1002u);
  EXPECT_EQ(ax_ele->err_display->current.Info, 5u);
  // bits without a record behind (number 0): nothing entered
  zr_drive_motion_push_error(kBus, kNode, 0, TRUE, 0, 0);
  for (int i = 0; i < 10; ++i) cycle();
  EXPECT_EQ(sent(0).back(), 632);
  EXPECT_EQ(errors(vax_ele), 0u);
}

TEST_F(NcCmdSteps, ErrorSevenFourOhTwoEndsAWaitingSequence) {
  uint8_t seq[40] = {};
  seq[32] = 7;
  seq[33] = 1;
  ax->par_pointer = seq;
  zr_drive_motion_abort_sequence(kBus, kNode, 0);
  ASSERT_EQ(ncaction_hw(ax_ele, 565, 512), 0u);
  ASSERT_GE(run(ax_ele), 0);
  EXPECT_EQ(sent(), Ids{752});
  EXPECT_EQ(data_of(752)[0], 7u);
  for (int i = 0; i < 20 && seq[6] == 0; ++i) cycle();
  EXPECT_EQ(seq[6], 1u) << "the sequence's error byte";
  EXPECT_EQ(as(ax_ele)[AS_SEQ_BUSY], 0u);
  EXPECT_EQ(as(ax_ele)[AS_SEQ_DONE_WAIT], 0u);
  EXPECT_EQ(current_error(ax_ele), 7402u);
  for (int i = 0; i < 5; ++i) cycle();  // the drive's error bits clear
  ASSERT_GE(run(ax_ele), 0);
  // without a record: 32137
  ax->par_pointer = nullptr;
  ASSERT_EQ(ncaction_hw(ax_ele, 565, 512), 0u);
  ASSERT_GE(run(ax_ele), 0);
  EXPECT_EQ(errors(ax_ele), 2u);
  EXPECT_EQ(as(ax_ele)[AS_SEQ_BUSY], 0u);
}

TEST_F(NcCmdSteps, SetupWithModeZeroIsRefused) {
  put<uint16_t>(axb(), 1096, 0);
  ASSERT_EQ(ncaction_hw(ax_ele, 16387, 260), 0u);
  ASSERT_GE(run(ax_ele), 0);
  EXPECT_EQ(current_error(ax_ele), 32331u);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(axb()[1095], 1u);
  EXPECT_EQ(axb()[804], 0u);
  EXPECT_FALSE(mask(MASK_SETUP_RUNNING) & bit(ax_ele));
}

TEST_F(NcCmdSteps, SimulationInitialisationByModel) {
  struct Row { uint16_t action; uint16_t model; Ids ids; };
  const Row rows[] = {{512, 0, {664, 660}},
                      {512, 2, {664, 661, 662, 663, 1492, 1493, 1494, 1496, 1495, 660}},
                      {770, 3, {664, 661, 662, 663, 1621, 1619, 1620, 660, 110}}};
  for (const Row& r : rows) {
    put<uint16_t>(axb(), 100, r.model);
    zr_drive_log_clear(kBus, kNode);
    ASSERT_EQ(ncaction_hw(ax_ele, 150, r.action), 0u);
    ASSERT_GE(run(ax_ele), 0);
    EXPECT_EQ(sent(), r.ids) << r.action << "/" << r.model;
    EXPECT_EQ(axb()[92], 1u);
  }
  // 265 reads the parameters back
  uint16_t model = 4;
  zr_drive_motion_put(kBus, kNode, 0, 660, &model, 2);
  zr_drive_log_clear(kBus, kNode);
  ASSERT_EQ(ncaction_hw(ax_ele, 150, 265), 0u);
  ASSERT_GE(run(ax_ele), 0);
  EXPECT_EQ(sent(0).size(), 13u);
  EXPECT_EQ(nc_get16(axb(), 100), 4u);
}

TEST_F(NcCmdSteps, StatesOutsideTheTableEndAtOnce) {
  ax_ele->cmd_state = 999;
  EXPECT_EQ(command_execute(m, ax_ele), 0u);
  ax_ele->hp_state = 599;
  EXPECT_EQ(hprio_command_execute(m, ax_ele), 0u);
  // a refused action of a virtual axis is entered
  ASSERT_EQ(ncaction_hw(vax_ele, 16489, 260), 0u);
  ASSERT_GE(run(vax_ele), 0);
  EXPECT_EQ(current_error(vax_ele), 32194u);
  EXPECT_TRUE(sent().empty());
}

}  // namespace

// The cyclic task's network supervisor of a module: a drive lost after its initialisation
// is brought back from step 900 without a reset, the start step follows the boot state and
// the step reached before, a drive with automatic initialisation off is only watched, the
// step trace marks only jumps, and the command test waits for cancelled commands.
#include <gtest/gtest.h>
#include "boot/nc_supervisor.h"
#include "nc_boot_fixture.hpp"

namespace {

class NcSupervisor : public ::testing::Test, protected NcBootFixture {
 protected:
  void TearDown() override {
    zr_platform_reset();
    c = TestConfig{};
  }
  // Cycles of the manager's task class, the supervisor in each, until `done` or `cycles`.
  template <class F> void supervise(F done, unsigned cycles) {
    on_cycle = [this] {
      if (m->net_phase == 0 || m->net_phase == 1) TK_begin_net_init(l, m);
    };
    for (unsigned i = 0; i < cycles && !done(); ++i) cycle();
    on_cycle = nullptr;
  }
  unsigned traced_steps(uint16_t step) const {
    unsigned n = 0;
    for (uint32_t i = 0; i < trace_count(); ++i) {
      const NET_TRACE_ENTRY& e = trace(i);
      if ((e.data[0] | e.data[1] << 8) == 65463u && (e.data[2] | e.data[3] << 8) == step) ++n;
    }
    return n;
  }
};

TEST_F(NcSupervisor, LostDriveComesBackFromStep900WithoutReset) {
  build_boot();
  ErrorRecord err{};
  unsigned r = 99;
  idle([&] { r = NetworkInit(l, m, &err, 0); });
  ASSERT_EQ(r, 0u) << err.Number;
  const UDINT resets = zr_drive_boot_resets(kBus, kNode);
  // the cyclic supervision lost the drive; the node reports state 7 for a while
  m->net_phase = 0;
  zr_plk_set_state(kBus, kNode, 7, zr_clock_now_us() + 2'000'000, 5);
  supervise([&] { return m->net_phase == 90; }, 3000);
  EXPECT_EQ(m->net_phase, 90u);
  EXPECT_EQ(m->idle_msg.arg2, NC_NI_STEP_REINIT) << "boot state 32 after step 800";
  EXPECT_EQ(zr_drive_boot_resets(kBus, kNode), resets) << "no reset was sent";
  EXPECT_EQ(zr_drive_boot_starts(kBus, kNode), 1u);
  EXPECT_EQ(l->auto_init_boot_seen, 1u);
  EXPECT_EQ(m->auto_init_step, 0u);
  EXPECT_EQ(m->idle_handshake, 0u);
  EXPECT_EQ(m->netinit_running, 0u);
}

TEST_F(NcSupervisor, StartStepFollowsBootStateAndReachedStep) {
  struct Row {
    uint16_t boot;
    uint16_t reached;
    uint8_t auto_off;
    uint16_t next;
    uint32_t start;
    uint16_t reached_after;
  };
  const Row rows[] = {
      {32, 800, 0, 300, 900, 800}, {32, 650, 0, 300, 500, 650}, {32, 300, 0, 300, 100, 300},
      {16, 650, 0, 300, 200, 100}, {0x40, 650, 0, 300, 0, 0},   {32, 300, 1, 400, 100, 300},
      {32, 800, 1, 300, 900, 800},
  };
  build_boot();
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.boot << "/" << row.reached << "/" << int(row.auto_off));
    m->boot_state = row.boot;
    m->netinit_step = row.reached;
    m->auto_init_off = row.auto_off;
    m->init_request = 0;
    m->auto_init_step = 200;
    TcNetInitFunction(l, m);
    EXPECT_EQ(m->auto_init_step, row.next);
    EXPECT_EQ(m->idle_msg.arg2, row.start);
    EXPECT_EQ(m->netinit_step, row.reached_after);
  }
}

TEST_F(NcSupervisor, DriveWithAutomaticInitialisationOffIsOnlyWatched) {
  build_boot();
  m->auto_init_off = 1;
  m->net_phase = 0;
  supervise([&] { return m->auto_init_step == 400; }, 400);
  ASSERT_EQ(m->auto_init_step, 400u);
  supervise([] { return false; }, 50);
  EXPECT_EQ(m->auto_init_step, 400u) << "nothing is started while the drive answers";
  EXPECT_EQ(m->drive_answered, 1u);
  EXPECT_EQ(zr_drive_boot_resets(kBus, kNode) + zr_drive_boot_starts(kBus, kNode), 0u);
  zr_plk_set_state(kBus, kNode, 2, 0, 2);
  supervise([&] { return m->auto_init_step != 400; }, 5);
  EXPECT_EQ(m->auto_init_step, 100u);
  EXPECT_EQ(m->drive_answered, 0u);
}

TEST_F(NcSupervisor, StepTraceMarksOnlyJumpsAboveTen) {
  build_boot();
  m->boot_state = 32;
  m->netinit_step = 800;
  m->last_traced_step = 100;
  m->auto_init_step = 300;
  m->idle_msg.arg2 = 900;
  TcNetInitFunction(l, m);  // 100 -> 300 traced, posts and moves to 310
  EXPECT_EQ(traced_steps(300), 1u);
  ASSERT_EQ(m->auto_init_step, 310u);
  TcNetInitFunction(l, m);  // 300 -> 310 not traced
  EXPECT_EQ(traced_steps(310), 0u);
  EXPECT_EQ(m->last_traced_step, 300u);
}

TEST_F(NcSupervisor, CommandTestWaitsForCancelledCommands) {
  build_boot();
  ax_ele->cmd_busy = 1;
  ax_ele->cmd_pending = 2;
  EXPECT_EQ(TestCommandNcMod(l, m), 1u) << "a cancel waiting";
  ax_ele->cmd_pending = 3;
  EXPECT_EQ(TestCommandNcMod(l, m), 0u);
  EXPECT_EQ(ax_ele->cmd_busy, 0u) << "a record with flags 3 is cleared";
  EXPECT_EQ(ax_ele->cmd_pending, 0u);
  ax_ele->cmd_enabled = 1;
  ax_ele->cmd_busy = 1;
  ax_ele->cmd_pending = 0;
  ResetCommandNcMod(l, m);
  EXPECT_EQ(ax_ele->cmd_pending, 2u) << "an idle busy record is marked";
  ax_ele->cmd_pending = 1;
  ax_ele->cmd_end = 7;
  ResetCommandNcMod(l, m);
  EXPECT_EQ(ax_ele->cmd_pending, 0u);
  EXPECT_EQ(ax_ele->cmd_end, 0u);
}

}  // namespace

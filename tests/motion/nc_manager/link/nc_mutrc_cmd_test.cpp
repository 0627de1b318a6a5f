// The multi-axis trace object's commands in the manager's cycle on a booted manager: the
// arm and trigger bits of the traced axes' channels, the command's hand-over and end,
// and the stop and poll requests.
#include "nc_boot_fixture.hpp"
#include "cmd/nc_action.h"
#include "link/nc_modcmd.h"
#include "trace/nc_mutrc_cmd.h"
#include "net/nc_net.h"
#include "nc_util.h"

// Fixture for calling mutrc_command_execute directly, without running the task classes, so a test
// sees the effect of each single call. One axis of the first module is entered as traced; the
// second axis belongs to the next module, so its channel and drive status are separate from the
// first one's.
class NcMutrcCmd : public NcBootedFixture {
 protected:
  void SetUp() override {
    NcBootedFixture::SetUp();
    if (HasFatalFailure()) return;
    d = static_cast<uint8_t*>(l->multi_trace_data);
    te = l->multi_trace_ele;
    ax1 = &l->first_module->first_ele[0];
    ax2 = &l->first_module->next->first_ele[0];
    d[MUTRC_AXES] = 1;
    nc_put32(d, MUTRC_AXIS, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ax1)));
  }
  static NC_CYC_PAR_REQ* chan(NC_OBJ_ELE* e) { return nc_cyc_par(e->module, e->index); }
  // Writes the trigger axis as a 32-bit address and the level as raw float bytes, the form in
  // which the trace data holds them. A level of 0 matters: the trigger axis's own channel then
  // gets no trigger bit.
  void trigger(NC_OBJ_ELE* e, float level) {
    nc_put32(d, MUTRC_TRIGGER, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(e)));
    std::memcpy(d + MUTRC_TRIGGER_LEVEL, &level, 4);
  }
  uint8_t* d = nullptr;
  NC_OBJ_ELE* te = nullptr;
  NC_OBJ_ELE *ax1 = nullptr, *ax2 = nullptr;
};

TEST_F(NcMutrcCmd, NetworkCommandArmsThenTriggersTheTracedAxes) {
  trigger(ax2, 1.5f);
  // Command 2 sets bit 6 (0x40, armed) and moves on to 3, which sets bit 7 (0x80, triggered) only
  // once the trigger axis's drive reports.
  d[MUTRC_NET_CMD] = 2;
  mutrc_command_execute(l);
  EXPECT_EQ(chan(ax1)->service_base & 0xC0u, 0x40u) << "armed";
  EXPECT_EQ(chan(ax1)->req[10] & 0xC0u, 0x40u);
  EXPECT_EQ(chan(ax2)->service_base & 0xC0u, 0x40u) << "the trigger axis too";
  EXPECT_EQ(d[MUTRC_NET_CMD], 3u);
  mutrc_command_execute(l);
  EXPECT_EQ(d[MUTRC_NET_CMD], 3u) << "waits for the trigger axis's drive";
  EXPECT_EQ(chan(ax1)->service_base & 0x80u, 0u);
  // Stands in for the drive's answer, as no drive is there to set this status bit.
  ax2->module->status_rec[0].status |= 0x40u;
  mutrc_command_execute(l);
  EXPECT_EQ(d[MUTRC_NET_CMD], 0u);
  EXPECT_EQ(chan(ax1)->service_base & 0xC0u, 0xC0u) << "triggered";
  EXPECT_EQ(chan(ax2)->service_base & 0x80u, 0x80u) << "with a trigger level above 0";
  d[MUTRC_NET_CMD] = 1;
  mutrc_command_execute(l);
  EXPECT_EQ(d[MUTRC_NET_CMD], 0u);
  for (NC_OBJ_ELE* e : {ax1, ax2}) {
    EXPECT_EQ(chan(e)->service_base & 0xC0u, 0u);
    EXPECT_EQ(chan(e)->req[10] & 0xC0u, 0u);
  }
  // Without a trigger level the trigger axis's own channel is not triggered.
  trigger(ax2, 0.0f);
  // Entered at 3 directly: the status bit set above is still there, so one call is enough.
  d[MUTRC_NET_CMD] = 3;
  mutrc_command_execute(l);
  EXPECT_EQ(chan(ax1)->service_base & 0x80u, 0x80u);
  EXPECT_EQ(chan(ax2)->service_base & 0x80u, 0u);
}

TEST_F(NcMutrcCmd, CommandEndsWithItsErrorAndTheActiveTrace) {
  te->cmd_busy = 1;
  te->cmd_state = 600;
  te->cmd_end = 0;
  te->cmd_pending = 1;
  // Stored as index plus one, so that 0 can mean no active trace.
  l->active_trace = static_cast<uint8_t>(te->own_index + 1u);
  l->trace_stop_request = 1;
  mutrc_command_execute(l);
  EXPECT_EQ(te->cmd_end, NC_HP_END_HANDED) << "message 11 to the idle task";
  auto* err = reinterpret_cast<ErrorRecord*>(d + MUTRC_JOB_ERR);
  // The test plays the idle task here: the error number must be in place before the end state,
  // because the next call evaluates both.
  err->Number = 32049;
  te->cmd_end = NC_HP_END_ENDED;
  mutrc_command_execute(l);
  EXPECT_EQ(te->err_display->current.Number, 32049u);
  EXPECT_EQ(err->Number, 0u);
  EXPECT_EQ(l->active_trace, 0u);
  EXPECT_EQ(l->trace_stop_request, 0u);
  EXPECT_EQ(te->cmd_busy, 0u);
  EXPECT_EQ(te->cmd_pending, 0u);
  EXPECT_EQ(te->cmd_end, 0u);
}

TEST_F(NcMutrcCmd, StopAndStatusPollRequests) {
  te->cmd_busy = 1;
  d[MUTRC_REQUEST] = MUTRC_REQ_STOP;
  mutrc_command_execute(l);
  EXPECT_EQ(d[MUTRC_REQUEST], MUTRC_REQ_STOP) << "waits for the busy flag";
  te->cmd_busy = 0;
  mutrc_command_execute(l);
  EXPECT_EQ(d[MUTRC_REQUEST], 0u);
  EXPECT_EQ(te->cmd_state, 601u);
  EXPECT_EQ(te->cmd_pending & 1u, 1u);
  te->cmd_pending = 0;
  te->cmd_busy = 0;
  d[MUTRC_REQUEST] = MUTRC_REQ_POLL;
  // With a count of 1 the first call only counts down to 0; the second starts state 605 and
  // reloads 7.
  nc_put32(d, MUTRC_POLL_COUNT, 1);
  nc_put32(d, MUTRC_POLL_RELOAD, 7);
  mutrc_command_execute(l);
  EXPECT_EQ(te->cmd_pending, 0u);
  mutrc_command_execute(l);
  EXPECT_EQ(te->cmd_state, 605u);
  EXPECT_EQ(te->cmd_pending & 1u, 1u);
  EXPECT_EQ(nc_get32(d, MUTRC_POLL_COUNT), 7u);
}

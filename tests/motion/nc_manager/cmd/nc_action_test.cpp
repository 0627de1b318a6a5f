// The action entries over one drive: a movement stored and pending, busy answers, the
// refusal numbers, the network initialisation of all drives by cycle state, the
// parameter service's states, the first step run within the call, acknowledging and the
// error text through the idle task, the network trace's stop mark, and the entries' trace.
#include <gtest/gtest.h>
#include "cmd/nc_action.h"
#include "nc_drive_fixture.hpp"
#include "nc_errrec.h"
#include "zr/sim/task.h"
#include "config/nc_msg_text.h"
#include <string>

namespace {
int g_steps = 0;
unsigned g_step_answer = 0;
unsigned test_step(NC_MOD*, NC_OBJ_ELE*) {
  ++g_steps;
  return g_step_answer;
}

class NcAction : public ::testing::Test, protected NcDriveFixture {
 protected:
  void SetUp() override {
    build(true, second_node);
    allocate_axis();
    ASSERT_EQ(ax_ele->cmd_enabled, 1u);
    g_steps = 0;
    g_step_answer = 0;
  }
  void TearDown() override {
    zr_task_be_program(0);
    zr_platform_reset();
  }
  NC_OBJ_ELE* net_global() { return static_cast<ncNET_GLOBAL*>(l->net_global)->element; }
  NC_OBJ_ELE* trace_object() { return l->multi_trace_ele; }
  uint8_t* as() { return static_cast<uint8_t*>(ax_ele->axis_state); }
  bool second_node = false;
};

TEST_F(NcAction, MovementIsStoredAndPendingWithoutAStepOutsideTheManagersClass) {
  nc_step_entries.command_execute = &test_step;
  EXPECT_EQ(MC_ncaction_hw(ax_ele, 132, 260, 32), 0u);
  EXPECT_EQ(ax_ele->cmd_state, 301u);
  EXPECT_EQ(ax_ele->cmd_param, 132u);
  EXPECT_EQ(ax_ele->cmd_mode, 0u);
  EXPECT_EQ(ax->move_kind, 130);
  EXPECT_EQ(ax->move_subject, 132u);
  EXPECT_EQ(ax_ele->cmd_pending & 1u, 1u);
  EXPECT_EQ(ax_ele->cmd_busy, 1u);
  EXPECT_EQ(m->channel[0].pending, 1u);
  EXPECT_EQ(g_steps, 0);  // a plain caller runs outside the manager's class
  EXPECT_EQ(m->status_rec[0].trace[MASK_MOTION_ACTIVE] & 0x80u, 0x80u);
  EXPECT_EQ(m->status_rec[0].trace[MASK_MOTION_START] & 0x80u, 0x80u);
  // Busy: the allocated element answers 1; one never allocated refuses, by its channel.
  EXPECT_EQ(MC_ncaction_hw(ax_ele, 2, 512, 32), 1u);
  EXPECT_EQ(m->channel[0].pending, 1u);
  ASSERT_EQ(vax_ele->cmd_enabled, 0u);
  EXPECT_EQ(ncaction_hw(vax_ele, 2, 512), 0u);
  EXPECT_EQ(ncaction_hw(vax_ele, 2, 512), NC_ACT_BUSY_CHANNEL);
  m->channel[0].present = 0;
  EXPECT_EQ(ncaction_hw(vax_ele, 2, 512), NC_ACT_BUSY_NO_CHANNEL);
}

TEST_F(NcAction, MovementWhileAnotherIsActiveAnswersOneAndLeavesNothing) {
  EXPECT_EQ(ncaction_hw(ax_ele, 131, 260), 0u);
  // The command ended (as the cyclic task would end it), the movement still runs.
  ax_ele->cmd_busy = 0;
  ax_ele->cmd_pending = 0;
  m->channel[0].pending = 0;
  EXPECT_EQ(ncaction_hw(ax_ele, 133, 772), 1u);
  EXPECT_EQ(ax_ele->cmd_busy, 0u);
  EXPECT_EQ(ax_ele->cmd_pending, 0u);
  EXPECT_EQ(ax->move_subject, 131u);
}

TEST_F(NcAction, RefusalNumbers) {
  l->cycle_state = 0;  // basis initialisation never requested
  ORV10AXIS_typ bad{};
  NC_OBJ_ELE stray{};  // an element whose self reference is not its own address
  const std::vector<std::pair<const char*, std::function<unsigned short()>>> rows = {
      {"CNC: no axis structure", [&] { return CNC_ncaction_hw(nullptr, 2, 512, 0); }},
      {"CNC: no element", [&] { return CNC_ncaction_hw(&bad, 2, 512, 0); }},
      {"CNC: wrong self", [&] { bad.element = &stray; return CNC_ncaction_hw(&bad, 2, 512, 0); }},
      {"subject 404 on an axis", [&] { return ncaction_hw(ax_ele, 404, 258); }},
      {"unknown subject", [&] { return ncaction_hw(ax_ele, 999, 512); }},
      {"137 on the virtual axis", [&] { return ncaction_hw(vax_ele, 137, 512); }},
      {"unknown action of subject 1", [&] { return ncaction_hw(ax_ele, 1, 999); }},
      {"3 without 261", [&] { return ncaction_hw(ax_ele, 3, 260); }},
      {"102/288 on the virtual axis", [&] { return ncaction_hw(vax_ele, 102, 288); }},
      {"setup stop on the virtual axis", [&] { return ncaction_hw(vax_ele, 16384, 261); }},
      {"command on the network globals", [&] { return ncaction_hw(net_global(), 2, 512); }},
      {"network init in cycle state 0", [&] { return ncaction_hw(ax_ele, 403, 512); }},
      {"drive information without data", [&] { return ncaction_hw(ax_ele, 165, 322); }},
      {"restart ack without network.init", [&] { return ncaction_hw(ax_ele, 33171, 257); }},
      {"controller setup 282 without a setup", [&] { return ncaction_hw(ax_ele, 16489, 282); }},
      {"movement with bit 0x2000 on the virtual axis", [&] { return ncaction_hw(vax_ele, 8323, 260); }},
  };
  const unsigned short expect[] = {10721, 10731, 10721, 10722, 10722, 10722, 10723, 10723, 10723, 10724,
                                   10724, 10726, 10729, 10733, 10737, 10722};
  ASSERT_EQ(rows.size(), sizeof expect / sizeof expect[0]);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].second(), expect[i]) << rows[i].first;
    EXPECT_EQ(ax_ele->cmd_busy, 0u) << rows[i].first << ": a refusal leaves no busy flag";
    EXPECT_EQ(vax_ele->cmd_busy, 0u) << rows[i].first;
  }
  EXPECT_EQ(ax->err.current.Number, NC_ERR_SYS_RESTART_ACK);  // the one refusal with an error entry
}

TEST_F(NcAction, ParameterServiceStatesAndParameters) {
  uint8_t caller[64] = {};
  std::memset(ax->par_record, 0, sizeof ax->par_record);
  ax->par_pointer = caller;
  struct Case { uint16_t action, state, param; };
  for (Case k : {Case{265, 400, 2313}, Case{264, 400, 264}, Case{33033, 400, 35081}, Case{1288, 401, 264},
                 Case{3337, 401, 2313}, Case{1289, 401, 2313}}) {
    ax_ele->cmd_busy = 0;
    nc_put16(ax_ele->par_record, 40, 7);
    EXPECT_EQ(ncaction_hw(ax_ele, 165, k.action), 0u) << k.action;
    EXPECT_EQ(ax_ele->cmd_state, k.state) << k.action;
    EXPECT_EQ(ax_ele->cmd_param, k.param) << k.action;
    EXPECT_EQ(nc_get16(ax_ele->par_record, 40), 0u) << k.action;
    EXPECT_EQ(nc_get32(ax_ele->par_copy, 0), nc_get32(ax_ele->par_record, 0));
  }
}

// The first step runs within the call only in the manager's class with nothing pending.
TEST_F(NcAction, FirstStepAtOnceOnlyForTheManagersClass) {
  nc_step_entries.command_execute = &test_step;
  struct Case { const char* what; unsigned short flags; USINT program; uint8_t hook; bool pending_before; bool runs; };
  const Case cases[] = {
      {"flag 0x4000", NC_ACT_FLAG_INSIDE, 0, 0, false, true},
      {"flag 0x1000", NC_ACT_FLAG_OUTSIDE, 1, 1, false, false},
      {"both flags", NC_ACT_FLAG_INSIDE | NC_ACT_FLAG_OUTSIDE, 0, 0, false, false},
      {"program of the manager's class", 0, 1, 0, false, true},
      {"program of class 2", 0, 2, 0, false, false},
      {"no program", 0, 0, 0, false, false},
      {"hook running, no program", 0, 0, 1, false, true},
      {"hook running, program of class 3", 0, 3, 1, false, true},
      // the cyclic task is in the hook on another thread: this caller keeps its class
      {"hook running elsewhere, program of class 3", 0, 3, 2, false, false},
      {"hook running elsewhere, program of the manager's class", 0, 1, 2, false, true},
      {"another command pending", NC_ACT_FLAG_INSIDE, 0, 0, true, false},
  };
  for (const Case& k : cases) {
    g_steps = 0;
    ax_ele->cmd_busy = 0;
    ax_ele->cmd_pending = 0;
    m->channel[0] = NC_CHANNEL_CMD{};
    m->channel[0].present = 1;
    if (k.pending_before) m->channel[0].pending = 1;
    zr_task_be_program(k.program);
    nc_hook_mark(l, k.hook == 1 ? 1 : 0);  // this thread runs the hook
    if (k.hook == 2) l->hook_running = 1;    // another thread does
    EXPECT_EQ(ncaction_hw_execute(ax_ele, 2, 512, k.flags), 0u) << k.what;
    EXPECT_EQ(g_steps, k.runs ? 1 : 0) << k.what;
    if (k.runs) {  // the step ended the command at once
      EXPECT_EQ(ax_ele->cmd_busy, 0u) << k.what;
      EXPECT_EQ(ax_ele->cmd_pending & 1u, 0u) << k.what;
      EXPECT_EQ(m->channel[0].pending, 0u) << k.what;
    } else {
      EXPECT_EQ(ax_ele->cmd_pending & 1u, 1u) << k.what;
    }
  }
  // A step that continues leaves the channel to the cyclic task with this element.
  zr_task_be_program(1);
  nc_hook_mark(l, 0);
  g_step_answer = 1;
  ax_ele->cmd_busy = 0;
  m->channel[0] = NC_CHANNEL_CMD{};
  EXPECT_EQ(ncaction_hw(ax_ele, 2, 512), 0u);
  EXPECT_EQ(m->channel[0].running, 1u);
  EXPECT_EQ(m->channel[0].step_taken, 1u);
  EXPECT_EQ(m->channel[0].next, ax_ele->own_index);
  EXPECT_EQ(ax_ele->cmd_busy, 1u);
}

// Kernel tasks of the simulation share the thread that drives them: while the cyclic task
// waits inside the hook, an application task of class 3 that runs meanwhile is not inside
// it and keeps its class (its command waits for the cyclic task), and the hook's own task
// is inside it again once it resumes.
namespace {
struct HookTasks {
  MC_NC_LIST* l;
  NC_OBJ_ELE* ele;
  NC_CHANNEL_CMD* channel;
  int steps_app = -1, steps_hook = -1;
  unsigned pending_app = 0;
};
void hook_task(void* a) {
  auto* h = static_cast<HookTasks*>(a);
  zr_task_be_program(3);
  nc_hook_mark(h->l, 1);
  RtkSleepTaskUsec(1000);  // waits inside the hook; the application task runs
  h->ele->cmd_busy = 0;  // the application's command set aside
  h->ele->cmd_pending = 0;
  *h->channel = NC_CHANNEL_CMD{};
  h->channel->present = 1;
  g_steps = 0;
  ncaction_hw_execute(h->ele, 2, 512, 0);
  h->steps_hook = g_steps;
  nc_hook_mark(h->l, 0);
}
void app_task(void* a) {
  auto* h = static_cast<HookTasks*>(a);
  zr_task_be_program(3);
  g_steps = 0;
  ncaction_hw_execute(h->ele, 2, 512, 0);
  h->steps_app = g_steps;
  h->pending_app = h->ele->cmd_pending & 1u;
}
}  // namespace

TEST_F(NcAction, AnotherTaskOnTheHooksThreadIsNotInsideTheHook) {
  nc_step_entries.command_execute = &test_step;
  m->channel[0] = NC_CHANNEL_CMD{};
  m->channel[0].present = 1;
  HookTasks h{l, ax_ele, &m->channel[0]};
  RTK_HANDLE th = 0, ta = 0;
  ASSERT_EQ(RtkCreateTask("hook", 60, 0, hook_task, &h, &th), RTK_OK);
  ASSERT_EQ(RtkCreateTask("app", 50, 0, app_task, &h, &ta), RTK_OK);
  zr_task_run_for(0);
  EXPECT_EQ(h.steps_app, 0) << "the application task's command waits for the cyclic task";
  EXPECT_EQ(h.pending_app, 1u);
  zr_task_run_for(2000);
  EXPECT_EQ(h.steps_hook, 1) << "the hook's own task is inside it";
}

TEST_F(NcAction, HighPriorityStopOvertakesAndRunsAtOnceInTheManagersClass) {
  nc_step_entries.hprio_command_execute = &test_step;
  ASSERT_EQ(ncaction_hw(ax_ele, 131, 260), 0u);  // an ordinary movement, pending
  ax->move_kind = 130;
  zr_task_be_program(1);
  EXPECT_EQ(ncaction_hw(ax_ele, 3, 261), 0u);
  EXPECT_EQ(g_steps, 1);
  EXPECT_EQ(ax_ele->hp_state, 500u);
  EXPECT_EQ(ax->move_kind, 261);
  EXPECT_EQ(nc_get16(as(), AS_MOVE_SAVED + 2), 131u);
  EXPECT_EQ(as()[AS_STOP_REQUEST], 1u);
  EXPECT_EQ(m->status_rec[0].trace[MASK_STOP_REQUEST] & 0x80u, 0x80u);
  EXPECT_EQ(ax_ele->hp_busy, 0u);  // ended at once
  EXPECT_EQ(m->channel[0].pending_hp, 0u);
  EXPECT_EQ(ax_ele->cmd_pending & 1u, 1u);  // the movement command stays
  // Busy high-priority flag: call again.
  g_step_answer = 1;
  EXPECT_EQ(ncaction_hw(ax_ele, 130, 219), 0u);
  EXPECT_EQ(m->channel[0].next_hp, ax_ele->own_index);
  EXPECT_EQ(ncaction_hw(ax_ele, 3, 261), 1u);
}

// (403, 512) on the network globals by cycle state; a refusal leaves no flag taken.
TEST_F(NcAction, NetworkInitialisationOfAllDrivesByCycleState) {
  struct Case { uint8_t state; unsigned short result; uint8_t state_after; uint8_t mode_after; };
  for (Case k : {Case{0, 0, 10, 0}, Case{10, 10733, 10, 0}, Case{100, 0, 99, 8}, Case{12, 10733, 12, 0}}) {
    for (NC_MOD* mm = l->first_module; mm; mm = mm->next) mm->netinit_running = 0;
    l->cycle_state = k.state;
    l->prologue_next = 0;
    EXPECT_EQ(ncaction_hw(net_global(), 403, 512), k.result) << int(k.state);
    EXPECT_EQ(l->cycle_state, k.state_after) << int(k.state);
    EXPECT_EQ(l->prologue_next, k.mode_after) << int(k.state);
    if (k.result == 0) {
      EXPECT_EQ(m->netinit_running, 1u);
      EXPECT_EQ(ax->net_init_started, 1u);
    } else {
      EXPECT_EQ(m->netinit_running, 0u) << int(k.state) << ": the flags taken go back";
    }
  }
  // After the refused call the next initialisation is not blocked by a left-over flag.
  m->netinit_running = 0;
  l->cycle_state = 12;
  EXPECT_EQ(ncaction_hw(net_global(), 403, 832), 10733u);
  l->cycle_state = 100;
  EXPECT_EQ(ncaction_hw(net_global(), 403, 832), 0u);
  EXPECT_EQ(l->prologue_next, 9u);
  EXPECT_EQ(static_cast<ncNET_GLOBAL*>(l->net_global)->err.current.Number, 0u);  // no 32166
}

class NcActionTwoDrives : public NcAction {
 protected:
  void SetUp() override {
    second_node = true;
    NcAction::SetUp();
  }
};

TEST_F(NcActionTwoDrives, NetworkInitialisationWithOneFlagTakenReleasesTheOthers) {
  NC_MOD* m2 = m->next;
  ASSERT_NE(m2, nullptr);
  l->cycle_state = 0;
  m2->netinit_running = 1;  // the second drive's initialisation runs
  EXPECT_EQ(ncaction_hw(net_global(), 403, 512), 10733u);
  EXPECT_EQ(m->netinit_running, 0u);
  EXPECT_EQ(m2->netinit_running, 1u);
  EXPECT_EQ(static_cast<ncNET_GLOBAL*>(l->net_global)->err.current.Number, NC_ERR_NETINIT_ACTIVE);
  EXPECT_EQ(l->cycle_state, 0u);
  // The axis of the first drive: its own flag taken answers 10733 with 32166.
  l->cycle_state = 100;
  EXPECT_EQ(ncaction_hw(ax_ele, 403, 512), 0u);
  EXPECT_EQ(m->init_request, 1u);
  EXPECT_EQ(ncaction_hw(ax_ele, 403, 512), 10733u);
  EXPECT_EQ(ax->err.current.Number, NC_ERR_NETINIT_ACTIVE);
}

TEST_F(NcAction, AcknowledgeWithAnEmptyFifoAndAfterAnOverflow) {
  EXPECT_EQ(ncaction_hw(ax_ele, 1, 257), 0u);  // nothing pending: nothing happens
  for (uint16_t i = 1; i <= 22; ++i) {
    const ErrorRecord r{0, static_cast<uint16_t>(1000 + i), i};
    write_err_rec(ax_ele, &r);
  }
  ASSERT_EQ(ax->err.counts[0], 21u);
  EXPECT_EQ(ncaction_hw(ax_ele, 1, 257), 0u);
  EXPECT_EQ(ax->err.current.Number, NC_ERR_FIFO_LOST);
  EXPECT_EQ(ax->err.counts[0], 21u);  // one less for 1001, one more for the lost ones
  EXPECT_EQ(ncaction_hw(ax_ele, 1, 257), 0u);
  EXPECT_EQ(ax->err.current.Number, 1002u);  // 32037 only once
  for (int i = 0; i < 19; ++i) ncaction_hw(ax_ele, 1, 257);
  EXPECT_EQ(ax->err.current.Number, 1021u);
  EXPECT_EQ(ncaction_hw(ax_ele, 1, 257), 0u);
  EXPECT_EQ(ax->err.current.Number, 0u);
  EXPECT_EQ(ax->err.counts[0] + ax->err.counts[1] + ax->err.counts[2], 0);
  const ErrorRecord again{0, 1234, 0};
  write_err_rec(ax_ele, &again);  // the FIFO takes records again
  EXPECT_EQ(ax->err.current.Number, 1234u);
}

// The error text: a short buffer is refused at once; with room, the idle task writes it.
TEST_F(NcAction, ErrorTextThroughTheIdleTask) {
  const ErrorRecord r{0, 32166, 0};
  write_err_rec(ax_ele, &r);
  char buf[80];
  std::memset(buf, 'x', sizeof buf);
  ax->err.data_adr = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buf));
  ax->err.data_len = 39;
  ax->err.ready = 0;
  ax->err.status = 0;
  EXPECT_EQ(ncaction_hw(ax_ele, 1, 271), 1u);  // no request
  ax->err.ready = 1;
  EXPECT_EQ(ncaction_hw(ax_ele, 1, 271), 0u);
  EXPECT_EQ(ax->err.status, 2u);
  zr_task_run_for(10'000);
  EXPECT_EQ(buf[0], 'x');  // nothing queued
  ax->err.ready = 1;
  ax->err.data_len = sizeof buf;
  ax->err.columns = 79;
  EXPECT_EQ(ncaction_hw(ax_ele, 1, 271), 0u);
  EXPECT_EQ(ax->err.status, 0u);
  zr_task_run_for(10'000);
  EXPECT_NE(std::string(buf, strnlen(buf, sizeof buf)).find("Network initialization not allowed"), std::string::npos) << buf;
  EXPECT_GT(ax->err.ready, 0u);  // the line count, handed back from the copy
  ax->err.ready = 1;
  ax->err.data_adr = 0;
  EXPECT_EQ(ncaction_hw(ax_ele, 1, 271), 0u);
  EXPECT_EQ(ax->err.status, 1u);
}

TEST_F(NcAction, TextExportOfModeOneIsFormattedByTheIdleTask) {
  char buf[120] = {};
  MC_MSG_TEXT_REQ req{};
  req.err.nr = 32204;
  req.buf = buf;
  req.buf_len = sizeof buf;
  req.columns = 100;
  EXPECT_EQ(message_text_export(l, &req, 1), 0u);
  EXPECT_EQ(buf[0], 0);
  zr_task_run_for(10'000);
  EXPECT_NE(std::string(buf).find("Timeout while reading"), std::string::npos) << buf;
  EXPECT_GT(req.lines, 0u);
}

TEST_F(NcAction, NetworkTraceSwitchAndStopMark) {
  NC_OBJ_ELE* g = net_global();
  NC_MOD* gm = g->module;
  uint8_t* ng = static_cast<uint8_t*>(g->data);
  EXPECT_EQ(ncaction_hw(g, 404, 259), 0u);
  EXPECT_EQ(gm->trace_short->on, 0u);
  EXPECT_EQ(ncaction_hw(g, 404, 258), 0u);
  EXPECT_EQ(gm->trace_short->on, 1u);
  EXPECT_EQ(ng[NG_TRACE_ON], 1u);
  const uint32_t count = gm->trace_short->wr;
  EXPECT_EQ(ncaction_hw(g, 404, 4437), 0u);
  EXPECT_EQ(l->trace_retained, count + 1);
  EXPECT_EQ(nc_get32(gm->trace_short, 8), count + 1);
  EXPECT_EQ(ng[NG_MARK_SET], 1u);
  const uint32_t after = gm->trace_short->wr;
  EXPECT_EQ(ncaction_hw(g, 404, 4437), 0u);  // once
  EXPECT_EQ(l->trace_retained, count + 1);
  EXPECT_EQ(gm->trace_short->wr, after);
  EXPECT_EQ(ncaction_hw(g, 404, 4416), 0u);
  EXPECT_EQ(l->trace_retained, 0u);
  EXPECT_EQ(l->trace_stop_mark, 0u);
  EXPECT_EQ(ng[NG_MARK_SET], 0u);
  EXPECT_EQ(ncaction_hw(g, 404, 999), NC_ACT_ACTION);
}

TEST_F(NcAction, EntriesTraceTheirCallsAndFailures) {
  const uint32_t n0 = trace_count();
  EXPECT_EQ(ncaction_hw(ax_ele, 1, 257), 0u);
  ASSERT_EQ(trace_count(), n0 + 1);
  EXPECT_EQ(nc_get16(trace(n0).data, 0), NC_EV_ACT_APP);
  EXPECT_EQ(ncaction_hw(ax_ele, 999, 1), NC_ACT_SUBJECT);
  ASSERT_EQ(trace_count(), n0 + 3);
  EXPECT_EQ(nc_get16(trace(n0 + 2).data, 0), NC_EV_ACT_RES);
  EXPECT_EQ(nc_get16(trace(n0 + 2).data, 2), NC_ACT_SUBJECT);
  // The diagnostics' poll (165, 0x8109) is traced only when it fails: accepted here, then
  // refused as busy. Block number 0 is not traced.
  EXPECT_EQ(ncaction_hw(ax_ele, 165, 0x8109), 0u);
  EXPECT_EQ(trace_count(), n0 + 3);
  EXPECT_EQ(ncaction_hw(ax_ele, 165, 0x8109), 1u);
  ASSERT_EQ(trace_count(), n0 + 5);
  EXPECT_EQ(nc_get16(trace(n0 + 3).data, 0), NC_EV_ACT_APP);
  MC_ncaction_hw(ax_ele, 999, 1, 0);
  EXPECT_EQ(trace_count(), n0 + 5);
  MC_ncaction_hw(ax_ele, 999, 1, 7);
  ASSERT_EQ(trace_count(), n0 + 7);
  EXPECT_EQ(nc_get16(trace(n0 + 5).data, 0), NC_EV_ACT_MC);
  EXPECT_EQ(nc_get16(trace(n0 + 5).data, 2), 7u);
  TqbMotion_ncaction_hw(ax_ele, 999, 1);
  EXPECT_EQ(nc_get16(trace(n0 + 7).data, 0), NC_EV_ACT_TQB);
  m->trace_on = 0;
  const uint32_t off = trace_count();
  ncaction_hw(ax_ele, 999, 1);
  EXPECT_EQ(trace_count(), off);
}

TEST_F(NcAction, CommandLinkRefusesAnObjectWhoseDataDoesNotNameItsElement) {
  ax->element = nullptr;  // an application variable with an INIT value
  EXPECT_EQ(MotionComp_ncaction_hw(ax_ele, 2, 512), 0u);
  EXPECT_EQ(ax_ele->cmd_busy, 0u);
  EXPECT_EQ(ax->err.current.Number, NC_ERR_OBJ_DATA_INVALID);
  EXPECT_EQ(MotionComp_ncaction_hw(ax_ele, 1, 257), 0u);  // the acknowledgement passes
  EXPECT_EQ(ax->err.current.Number, 0u);
  // Without an error display the error cannot be entered: the link hears 1, and the
  // trace shows the call and that result.
  NC_ERR_DISPLAY* display = ax_ele->err_display;
  ax_ele->err_display = nullptr;
  const uint32_t n0 = trace_count();
  EXPECT_EQ(MotionComp_ncaction_hw(ax_ele, 2, 512), 1u);
  ASSERT_EQ(trace_count(), n0 + 2);
  EXPECT_EQ(nc_get16(trace(n0).data, 0), NC_EV_ACT_LINK);
  EXPECT_EQ(nc_get16(trace(n0 + 1).data, 0), NC_EV_ACT_RES);
  EXPECT_EQ(nc_get16(trace(n0 + 1).data, 2), 1u);
  ax_ele->err_display = display;
  ax->element = ax_ele;
  nc_step_entries.command_execute = &test_step;
  zr_task_be_program(1);
  EXPECT_EQ(MotionComp_ncaction_hw(ax_ele, 2, 512), 0u);
  EXPECT_EQ(g_steps, 0);  // the link counts as outside the manager's class
}

TEST_F(NcAction, DataBlockTransferIsHandedToTheChannelsModuleObject) {
  nc_step_entries.mod_command_step = &test_step;
  NC_OBJ_ELE* mo = &m->first_ele[6];
  zr_task_be_program(1);
  EXPECT_EQ(ncaction_hw(ax_ele, 162, 339 | 0x800), 0u);
  EXPECT_EQ(g_steps, 1);
  EXPECT_EQ(mo->hp_state, 606u);
  EXPECT_EQ(mo->hp_pending & 1u, 1u);
  EXPECT_EQ(as()[AS_XFER_MODE], 1u);
  EXPECT_EQ(as()[AS_XFER_PERMIT], 1u);
  EXPECT_EQ(ax_ele->cmd_busy, 0u);
  EXPECT_EQ(ncaction_hw(ax_ele, 162, 338), 1u);  // a transfer runs
  as()[AS_XFER_MODE] = 0;
  EXPECT_EQ(ncaction_hw(ax_ele, 563, 338), 0u);   // the module object is busy: a request bit
  EXPECT_EQ(nc_get16(mo->data, MO_REQUEST) & 0x100u, 0x100u);
}

TEST_F(NcAction, AxisSetupStartAndItsStop) {
  ax->element3 = ax_ele;
  nc_put16(ax, 1020, 77);
  EXPECT_EQ(ncaction_hw(ax_ele, 16489, 260), 0u);
  EXPECT_EQ(ax_ele->cmd_state, 412u);
  EXPECT_EQ(ax_ele->cmd_param, 105u);
  EXPECT_EQ(nc_get16(ax, 1016), 77u);
  EXPECT_EQ(nc_get16(ax, AX_SETUP_CMD), 105u);
  EXPECT_EQ(m->status_rec[0].trace[MASK_SETUP_RUNNING] & 0x80u, 0x80u);
  as()[AS_SETUP_SUBJECT] = 105;
  EXPECT_EQ(ncaction_hw(ax_ele, 16384, 261), 0u);
  EXPECT_EQ(ax_ele->hp_state, 503u);
  EXPECT_EQ(nc_get16(ax, 1016), 261u);
  EXPECT_EQ(as()[AS_SETUP_ACTIVE], 1u);
  EXPECT_EQ(ncaction_hw(vax_ele, 16489, 260), 0u);  // virtual axis: reported by the step
  EXPECT_EQ(vax_ele->cmd_state, 404u);
  EXPECT_EQ(vax_ele->cmd_param, NC_ERR_NOT_FOR_TYPE);
}
}  // namespace

namespace {
// The axis table's stored commands: state, parameter and mode per pair, on the real (R)
// or the virtual (V) axis; the group initialisations also clear their group's flags.
TEST_F(NcAction, AxisTableStoresStateParameterAndMode) {
  struct Case { char axis; uint16_t subject, action, state, param; uint8_t mode; int flag; uint16_t group_bit; };
  const Case cases[] = {
      {'R', 2, 512, 1, 0, 0, 372, 0x01},      {'R', 102, 512, 4, 0, 0, 324, 0x08},
      {'R', 103, 512, 3, 0, 0, 356, 0x04},    {'R', 105, 512, 2, 0, 0, 440, 0x02},
      {'R', 105, 770, 411, 0, 0, 440, 0x02},  {'R', 106, 512, 7, 0, 0, 688, 0x20},
      {'R', 130, 512, 5, 0, 0, 744, 0x40},    {'R', 261, 512, 6, 0, 0, 652, 0x10},
      {'R', 4, 276, 402, 276, 255, -1, 0},    {'R', 4, 512, 402, 512, 1, -1, 0},
      {'R', 4, 788, 402, 788, 255, -1, 0},    {'R', 4, 341, 407, 0, 0, -1, 0},
      {'R', 105, 279, 101, 279, 0, -1, 0},    {'R', 105, 258, 101, 258, 0, -1, 0},
      {'R', 150, 1282, 100, 1282, 0, -1, 0},  {'R', 150, 265, 8, 265, 0, -1, 0},
      {'R', 137, 512, 105, 0, 0, -1, 0},      {'R', 106, 772, 300, 0, 1, 688, 0},
      {'V', 134, 772, 301, 134, 1, 744, 0},   {'V', 150, 258, 100, 258, 0, -1, 0},
      {'R', 1, 281, 106, 4711, 0, -1, 0},     {'R', 16384, 341, 413, 1, 0, -1, 0},
  };
  for (const Case& k : cases) {
    NC_OBJ_ELE* e = k.axis == 'R' ? ax_ele : vax_ele;
    uint8_t* a = static_cast<uint8_t*>(e->data);
    e->cmd_busy = 0;
    e->cmd_state = 0;
    e->cmd_mode = 77;
    e->init_groups = 0x7F;
    a[AX_ALL_INIT] = 1;
    if (k.flag >= 0) a[k.flag] = 1;
    nc_put16(a, AX_CMD_ERR_NUMBER, 4711);
    m->status_rec[0].trace[MASK_MOTION_ACTIVE] = 0;
    const std::string what = std::string(1, k.axis) + " " + std::to_string(k.subject) + "/" + std::to_string(k.action);
    EXPECT_EQ(ncaction_hw(e, k.subject, k.action), 0u) << what;
    EXPECT_EQ(e->cmd_state, k.state) << what;
    EXPECT_EQ(e->cmd_param, k.param) << what;
    EXPECT_EQ(e->cmd_mode, k.mode) << what;
    if (k.flag >= 0) {
      EXPECT_EQ(a[k.flag], 0u) << what;
      EXPECT_EQ(a[AX_ALL_INIT], 0u) << what;
    }
    if (k.group_bit) {
      EXPECT_EQ(e->init_groups & k.group_bit, 0u) << what;
    }
  }
}

// Pairs answered at once leave no command: the virtual axis's controller, the drive
// information, the queries of subject 403.
TEST_F(NcAction, PairsAnsweredAtOnce) {
  uint8_t* v = static_cast<uint8_t*>(vax_ele->data);
  vax_ele->init_groups = 0x51;
  EXPECT_EQ(ncaction_hw(vax_ele, 105, 770), 0u);
  EXPECT_EQ(v[AX_VCTRL_ON], 1u);
  EXPECT_EQ(v[AX_ALL_INIT], 1u);  // groups 0x01, 0x10, 0x40 and now 0x02
  EXPECT_EQ(vax_ele->cmd_busy, 0u);
  EXPECT_EQ(vax_ele->cmd_pending, 0u);
  EXPECT_EQ(ncaction_hw(vax_ele, 105, 259), 0u);
  EXPECT_EQ(v[AX_VCTRL_ON], 0u);
  uint8_t info[NC_MOD_DRIVE_INFO_SIZE] = {};
  std::memcpy(reinterpret_cast<uint8_t*>(m) + NC_MOD_DRIVE_INFO + 1, "DRV-42", 6);
  ax->par_pointer = info;
  EXPECT_EQ(ncaction_hw(ax_ele, 165, 322), 0u);
  EXPECT_EQ(info[0], 1u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(info + 1), 6), "DRV-42");
  EXPECT_EQ(ncaction_hw(ax_ele, 403, 65535), l->cyc_task_class);
  EXPECT_EQ(ncaction_hw(ax_ele, 403, 65534), m->if_index);
  EXPECT_EQ(ncaction_hw(net_global(), 403, 65535), NC_ACT_OBJ_TYPE);
  EXPECT_EQ(ncaction_hw(ax_ele, 403, 1457), 0u);
  EXPECT_STREQ(reinterpret_cast<char*>(ax->par_record), "IF1");
  EXPECT_EQ(ncaction_hw(ax_ele, 1, 524), 0u);
  EXPECT_EQ(as()[AS_NO_DRIVE_ERRORS], 1u);
  EXPECT_EQ(ncaction_hw(trace_object(), 1, 524), NC_ACT_ACTION);
  EXPECT_EQ(ax_ele->cmd_busy, 0u);
}
}  // namespace

// The cyclic task over one drive, stepped cycle by cycle with the manager's task class:
// the status word in the axis structures, the supervision of the cyclic data, the
// motion library's hook in every cycle state, the cycle states, the pending commands of
// a channel and the PLCopen axis state.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "cmd/nc_action.h"
#include "cyc/nc_cyclic.h"
#include "link/nc_link.h"
#include "net/nc_nwc.h"
#include "net/nc_net_if.h"
#include "nc_cyclic_fixture.hpp"
#include "nc_trace.h"
#include "zr/sim/drive.h"
#include "zr/sim/sios.h"
#include "zr/symbols.h"

namespace {

class NcCyclic : public ::testing::Test, protected NcCyclicFixture {
 protected:
  void SetUp() override { build_cyclic(3); }
  void TearDown() override {
    nc_cyc_entries = NC_CYC_ENTRIES{};
    zr_platform_reset();
  }
  uint8_t* axb() { return reinterpret_cast<uint8_t*>(ax); }
  uint32_t events(uint16_t event, uint32_t from) {
    uint32_t n = 0;
    for (uint32_t i = from; i < trace_count(); ++i) {
      uint16_t ev;
      std::memcpy(&ev, trace(i).data, 2);
      n += ev == event;
    }
    return n;
  }
};

TEST_F(NcCyclic, StatusWordGoesIntoTheAxisStructure) {
  axb()[1176] = 1;
  cycle();
  const uint32_t before = trace_count();
  for (USINT b : {8, 11, 12}) zr_drive_set_status_bit(kBus, kNode, 0, b, TRUE);
  zr_drive_set_positions(kBus, kNode, 0, 1234, 2.5f, -7, 0.0f);
  cycle();  // the drive's next frame carries them
  cycle();
  EXPECT_EQ(axb()[442], 1u);
  EXPECT_EQ(nc_get16(axb(), 648), 261u);
  EXPECT_EQ(nc_get16(axb(), 650), 136u);
  EXPECT_EQ(axb()[1224], 4u);
  EXPECT_EQ(static_cast<int32_t>(nc_get32(axb(), 1104)), 1234);
  float speed = 0;
  std::memcpy(&speed, axb() + 1108, 4);
  EXPECT_EQ(speed, 2.5f);
  EXPECT_EQ(static_cast<int32_t>(nc_get32(vax_ele->data, 1104)), -7);
  cycle();
  EXPECT_EQ(events(NC_EV_STATUS_WORD, before), 1u) << "an unchanged word writes nothing";
  EXPECT_EQ(events(NC_EV_STATUS_WORD, before), 1u) << "one entry for the one change";
  zr_drive_set_status(kBus, kNode, 0, 0);
  cycle();
  cycle();
  EXPECT_EQ(nc_get16(axb(), 648), 0u);
  EXPECT_EQ(axb()[1224], 1u) << "controller off";
}

// Every single-bit field that the cycle takes from the drive's status word, one bit at a
// time: the bit's own byte is 1, every other one 0 (the axis structure's table of fields
// written from the drive).
TEST_F(NcCyclic, EachStatusBitLandsInItsOwnByte) {
  struct Field { const char* what; bool virt; unsigned ofs; USINT status_bit; };
  const std::vector<Field> fields = {
      {"reference switch", false, 328, 0}, {"positive limit switch", false, 329, 1},
      {"negative limit switch", false, 330, 2}, {"trigger 1", false, 331, 3},
      {"trigger 2", false, 332, 4}, {"enable input", false, 333, 5},
      {"controller on", false, 442, 8}, {"homing done", false, 692, 9},
      {"move status", false, 748, 10}, {"error", false, 1112, 16},
      {"warning", false, 1113, 17}, {"bit 18", false, 1114, 18},
      {"bit 19", false, 441, 19}, {"simulation on", false, 94, 25},
      {"virtual error", true, 1112, 14}, {"virtual warning", true, 1113, 15},
      {"virtual move status", true, 748, 22},
  };
  auto byte = [&](const Field& f) { return static_cast<uint8_t*>(f.virt ? vax_ele->data : ax_ele->data)[f.ofs]; };
  cycle();  // the drive's first frame
  for (const Field& set : fields) {
    zr_drive_set_status(kBus, kNode, 0, 1u << set.status_bit);
    cycle();  // the drive's next frame carries it
    cycle();
    for (const Field& f : fields)
      EXPECT_EQ(byte(f), &f == &set ? 1u : 0u) << f.what << " with only status bit " << unsigned{set.status_bit};
  }
  zr_drive_set_status(kBus, kNode, 0, 0);
  cycle();
  cycle();
  for (const Field& f : fields) EXPECT_EQ(byte(f), 0u) << f.what << " with no status bit";
}

// The command link's switch moves an axis onto another structure and back: from the
// next cycle on, the cycle writes the drive's values into the structure the element
// names, not into the one it used before (the cycle keeps its own copy of the records'
// addresses, which the switch marks stale).
TEST_F(NcCyclic, AfterALinkSwitchTheCycleWritesIntoTheStructureTheElementNames) {
  nc_cyc_entries.NcLink_switch = &NcLink_switch;
  uint8_t* app = axb();
  std::vector<uint8_t> tool(app, app + NC_AXIS_SIZE);  // the tool's copy of the structure
  auto position = [](const uint8_t* d) { return static_cast<int32_t>(nc_get32(d, 1104)); };
  zr_drive_set_positions(kBus, kNode, 0, 100, 0.0f, 0, 0.0f);
  cycle();
  cycle();
  cycle();
  ASSERT_EQ(position(app), 100);
  // the command link's request: the axis onto the tool's copy
  ax_ele->link_data = tool.data();
  ax_ele->link_switch = 1;
  ++m->link_switches;
  zr_drive_set_positions(kBus, kNode, 0, 200, 0.0f, 0, 0.0f);
  cycle();
  cycle();
  ASSERT_EQ(ax_ele->data, tool.data());
  EXPECT_EQ(position(tool.data()), 200);
  EXPECT_EQ(position(app), 100) << "the application's structure is left alone while the tool has the axis";
  // and back
  ax_ele->link_switch = 2;
  ++m->link_switches;
  zr_drive_set_positions(kBus, kNode, 0, 300, 0.0f, 0, 0.0f);
  cycle();
  cycle();
  ASSERT_EQ(ax_ele->data, app);
  EXPECT_EQ(position(app), 300);
  EXPECT_EQ(position(tool.data()), 200);
}

TEST_F(NcCyclic, MissingFramesAreATimeoutOnceAndTheNextFrameClearsIt) {
  m->net_err_to_objects = 1;
  cycle();
  cycle();
  ax_ele->ready = vax_ele->ready = 1;  // communicating
  zr_drive_hold_frames(kBus, kNode, TRUE);
  cycle();  // still the frame of the cycle before
  EXPECT_EQ(m->missed_cycles, 0u);
  for (unsigned i = 0; i < m->allowed_missed; ++i) cycle();
  EXPECT_EQ(m->timeout_latched, 0u);
  EXPECT_EQ(ax_ele->err_display->current.Number, 0u);
  cycle();  // allowed + 1 cycles without a frame
  EXPECT_EQ(m->timeout_latched, 1u);
  EXPECT_EQ(m->net_phase, 0u);
  EXPECT_EQ(ax_ele->ready + vax_ele->ready, 0) << "the objects no longer communicate";
  EXPECT_EQ(ax_ele->err_display->current.Number, 32189u);
  EXPECT_EQ(ax_ele->err_display->current.Info, (m->allowed_missed + 1u) * m->cycle_us);
  const uint8_t counted = ax_ele->err_display->counts[1] + ax_ele->err_display->counts[0];
  for (int i = 0; i < 5; ++i) cycle();
  EXPECT_EQ(ax_ele->err_display->counts[1] + ax_ele->err_display->counts[0], counted) << "entered once";
  zr_drive_hold_frames(kBus, kNode, FALSE);
  cycle();
  cycle();
  EXPECT_EQ(m->timeout_latched, 0u);
  EXPECT_EQ(m->missed_cycles, 0u);
}

uint8_t g_in_hook;
unsigned g_hook_calls;
void hook(void* arg) {
  g_in_hook = static_cast<MC_NC_LIST*>(arg)->hook_running;
  ++g_hook_calls;
}

TEST_F(NcCyclic, MotionHookRunsEveryCycleInEveryState) {
  l->cycle_hook = reinterpret_cast<void*>(&hook);
  l->cycle_hook_arg = l;
  for (uint8_t state : {100, 12, 11, 0}) {
    l->cycle_state = state;
    g_hook_calls = 0;
    g_in_hook = 0;
    cycle();
    cycle();
    EXPECT_EQ(g_hook_calls, 2u) << int(state);
    EXPECT_EQ(g_in_hook, 1u) << int(state);
    EXPECT_EQ(l->hook_running, 0u);
  }
  // With the operating system's user log, each hook call is preceded by event 0x8001.
  UDINT a = 0;
  ASSERT_EQ(SystemGotSearch("_UserLogEvent", &a, nullptr, 0), 0u);
  l->zr_funct.pUserLogEvent = reinterpret_cast<void*>(static_cast<uintptr_t>(a));
  const UDINT before = zr_userlog_count();
  cycle();
  ASSERT_EQ(zr_userlog_count(), before + 1);
  ZR_USERLOG_EVENT e{};
  ASSERT_TRUE(zr_userlog_get(before, &e));
  EXPECT_EQ(e.event, 0x8001u);
  EXPECT_EQ(e.kind, 1u);
}

std::vector<int> g_calls;
void hxr_cyclic() { g_calls.push_back(2); }
void sim_cyclic() { g_calls.push_back(3); }
void link_test(MC_NC_LIST*) { g_calls.push_back(4); }

// The device-controller library's cyclic function of the manager's class and the
// simulation object's run after the motion library's hook, each after its user-log
// event; the link task tests the link's commands only while the link is active.
TEST_F(NcCyclic, DeviceControllerSimulationAndLinkTask) {
  UDINT a = 0;
  ASSERT_EQ(SystemGotSearch("_UserLogEvent", &a, nullptr, 0), 0u);
  l->zr_funct.pUserLogEvent = reinterpret_cast<void*>(static_cast<uintptr_t>(a));
  l->hxr[0].task_class = l->cyc_task_class;
  l->hxr[0].cyclic_fn = reinterpret_cast<void*>(&hxr_cyclic);
  l->sim.cyclic_fn = reinterpret_cast<void*>(&sim_cyclic);
  g_calls.clear();
  const UDINT before = zr_userlog_count();
  cycle();
  EXPECT_EQ(g_calls, (std::vector<int>{2, 3}));
  ASSERT_EQ(zr_userlog_count(), before + 2);
  ZR_USERLOG_EVENT e{};
  zr_userlog_get(before, &e);
  EXPECT_EQ(e.event, 0x8002u);
  zr_userlog_get(before + 1, &e);
  EXPECT_EQ(e.event, 0x8003u);
  l->hxr[0].task_class = static_cast<uint8_t>(l->cyc_task_class + 1);
  g_calls.clear();
  cycle();
  EXPECT_EQ(g_calls, std::vector<int>{3}) << "the HXR record of another class is not this task's";
  l->hxr[0].cyclic_fn = nullptr;
  l->sim.cyclic_fn = nullptr;

  nc_cyc_entries.nclink_cmd_tst = &link_test;
  g_calls.clear();
  nc_link_task_TK_begin_funct(l);
  EXPECT_TRUE(g_calls.empty());
  const uint32_t active = 1;
  std::memcpy(reinterpret_cast<uint8_t*>(l) + 3602, &active, 4);
  nc_link_task_TK_begin_funct(l);
  EXPECT_EQ(g_calls, std::vector<int>{4});
}

uint32_t g_log_newest;
uint32_t g_log_answer;
std::string g_log_name;
uint32_t log_get_info(const char* name, uint32_t* newest) {
  g_log_name = name ? name : "";
  if (g_log_answer == 0) *newest = g_log_newest;
  return g_log_answer;
}
void cam_control(MC_NC_LIST*) { g_calls.push_back(5); }

// The safety logbook is asked in normal operation while no read is pending; a newer
// entry than the last one read hands the reading to the idle task once (code 251), and
// a refused hand-over is asked again next cycle. The CAM transfer control runs only
// while its switch is 0.
TEST_F(NcCyclic, SafetyLogbookNewsGoToTheIdleTask) {
  UDINT a = 0;
  ASSERT_EQ(SystemGotSearch("_UserLogEvent", &a, nullptr, 0), 0u);
  l->zr_funct.pUserLogEvent = reinterpret_cast<void*>(static_cast<uintptr_t>(a));
  l->zr_funct.pZrLogGetInfo = reinterpret_cast<void*>(&log_get_info);
  uint8_t* s = l->safety;
  auto posted = [&] {
    unsigned n = 0;
    NC_IDLE_MSG msg{};
    UDINT got = 0;
    while (RtkReadFifo(l->msg_fifo, &msg, sizeof msg, 0, &got) == 0) n += msg.code == NC_IDLE_MSG_SAFETY_LOG;
    return n;
  };
  auto events_8004 = [&](UDINT from) {
    unsigned n = 0;
    for (UDINT i = from; i < zr_userlog_count(); ++i) {
      ZR_USERLOG_EVENT e{};
      zr_userlog_get(i, &e);
      n += e.event == 0x8004u;
    }
    return n;
  };
  struct Row {
    uint8_t available, state, pending;
    uint32_t answer, newest, last_read;
    unsigned posts, logged;
    uint8_t request_after;
    uint32_t newest_after;
  };
  const Row rows[] = {
      {1, 100, 0, 0, 12, 10, 1, 1, 1, 12},  // a newer entry: handed over
      {1, 100, 0, 0, 10, 10, 0, 1, 0, 10},  // nothing new since the last read
      {1, 100, 1, 0, 12, 10, 0, 1, 1, 0},   // a read is still with the idle task
      {1, 100, 0, 5, 12, 10, 0, 1, 0, 0},   // the logbook does not answer
      {1, 12, 0, 0, 12, 10, 0, 0, 0, 0},    // not in normal operation
      {0, 100, 0, 0, 12, 10, 0, 0, 0, 0},   // no logbook transfer
  };
  for (const Row& r : rows) {
    posted();
    s[NC_SAFETY_AVAILABLE] = r.available;
    s[NC_SAFETY_REQUEST] = r.pending;
    nc_put32(s, NC_SAFETY_NEWEST, 0);
    nc_put32(s, NC_SAFETY_LAST_READ, r.last_read);
    g_log_answer = r.answer;
    g_log_newest = r.newest;
    g_log_name.clear();
    l->cycle_state = r.state;
    const UDINT before = zr_userlog_count();
    cycle();
    const int row = static_cast<int>(&r - rows);
    EXPECT_EQ(posted(), r.posts) << row;
    EXPECT_EQ(events_8004(before), r.logged) << row;
    EXPECT_EQ(s[NC_SAFETY_REQUEST], r.request_after) << row;
    EXPECT_EQ(nc_get32(s, NC_SAFETY_NEWEST), r.newest_after) << row;
    if (r.logged && !r.pending) {
      EXPECT_EQ(g_log_name, "$safety") << row;
    }
  }
  // Handed over once: the idle task has the request until it has read the entries.
  s[NC_SAFETY_AVAILABLE] = 1;
  s[NC_SAFETY_REQUEST] = 0;
  l->cycle_state = 100;
  g_log_answer = 0;
  g_log_newest = 20;
  cycle();
  cycle();
  EXPECT_EQ(posted(), 1u);
  // A refused hand-over clears the request byte, and the next cycle asks again.
  s[NC_SAFETY_REQUEST] = 0;
  const uint32_t fifo = l->msg_fifo;
  l->msg_fifo = 0;
  cycle();
  l->msg_fifo = fifo;
  EXPECT_EQ(s[NC_SAFETY_REQUEST], 0u);
  cycle();
  EXPECT_EQ(s[NC_SAFETY_REQUEST], 1u);
  EXPECT_EQ(posted(), 1u);
  s[NC_SAFETY_AVAILABLE] = 0;

  nc_cyc_entries.cam_transfer_control = &cam_control;
  g_calls.clear();
  cycle();
  l->netcyc_opts[3] = 1;
  cycle();
  l->netcyc_opts[3] = 0;
  EXPECT_EQ(g_calls, std::vector<int>{5}) << "a nonzero switch leaves the control to the network-cycle task";
}

// Without the operating system's time the cycle's time stamp comes from the network's
// system time; with bit 0 of the coupling control's stamp byte, every half of a
// network-coupling record in the manager's class gets it plus the half's offset.
TEST_F(NcCyclic, NetworkCouplingRecordsOfTheClassAreStamped) {
  ASSERT_GE(l->plk_count, 1u);
  const uint8_t k = l->cyc_task_class;
  uint8_t* first = static_cast<uint8_t*>(l->nwc_groups[0]);
  uint8_t* third = static_cast<uint8_t*>(l->nwc_groups[2]);
  ASSERT_TRUE(first && third);
  first[NC_NWC_CLASS_1] = k;
  nc_put32(first, NC_NWC_OFFSET_1, 100);
  first[NC_NWC_CLASS_2] = static_cast<uint8_t>(k + 1);  // another class's half
  nc_put32(first, NC_NWC_OFFSET_2, 7);
  third[NC_NWC_CLASS_2] = k;
  nc_put32(third, NC_NWC_OFFSET_2, 0xFFFFFFFFu);  // an offset before the stamp
  struct Row {
    uint8_t os_time, stamp;
    uint32_t first_1, third_2;
  };
  const uint32_t t = 5000;
  for (const Row& r : {Row{0, 0, 0, 0}, Row{1, 1, 0, 0}, Row{0, 1, t + 100, t - 1}}) {
    l->nwc_ctrl[NC_NWC_CTRL_OS_TIME] = r.os_time;
    l->nwc_ctrl[NC_NWC_CTRL_STAMP] = r.stamp;
    l->cycle_stamp_us = t;  // as the network's system time entry delivers it
    for (uint8_t* rec : {first, third}) {
      nc_put32(rec, NC_NWC_STAMP_1, 0);
      nc_put32(rec, NC_NWC_STAMP_2, 0);
    }
    cycle();
    EXPECT_EQ(nc_get32(first, NC_NWC_STAMP_1), r.first_1) << int(r.os_time) << int(r.stamp);
    EXPECT_EQ(nc_get32(third, NC_NWC_STAMP_2), r.third_2) << int(r.os_time) << int(r.stamp);
    EXPECT_EQ(nc_get32(first, NC_NWC_STAMP_2), 0u) << "another class's half stays";
    EXPECT_EQ(nc_get32(third, NC_NWC_STAMP_1), 0u);
    if (!r.os_time) {
      EXPECT_EQ(l->cycle_stamp_us, t) << "the network time is kept";
    }
  }
}

// In normal operation the cycle first copies the selected network-coupling lists of the
// manager's class; with no selection, or before the basis initialisation ends, nothing.
TEST_F(NcCyclic, NetworkCouplingCopiesOfTheClassInNormalOperation) {
  ASSERT_GE(l->plk_count, 1u);
  auto* rec = static_cast<NC_NWC_REC*>(l->nwc_groups[0]);
  NC_NWC_COPY copies[2]{};
  rec->entries = 2;
  rec->copies = 0;
  rec->copy_recs = copies;
  rec->half0.task_class = l->cyc_task_class;
  rec->half0.copies = 0;
  rec->half1.task_class = static_cast<uint8_t>(l->cyc_task_class + 1);
  rec->half1.copies = 0;
  uint8_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8}, other[8] = {9, 9, 9, 9, 9, 9, 9, 9}, dst[8], dst_other[8];
  ASSERT_EQ(nc_nwc_count_in(l, rec, &rec->half0, src, dst, nullptr, nullptr), 0u);
  ASSERT_EQ(nc_nwc_count_in(l, rec, &rec->half1, other, dst_other, nullptr, nullptr), 0u);
  struct Row {
    uint8_t state, selection;
    bool copied;
  };
  for (const Row& r : {Row{NC_CYC_STATE_RUN, 0, false}, Row{NC_CYC_STATE_RUN, NC_NWC_SEL_HXR, false},
                       Row{0, NC_NWC_SEL_PLK, false}, Row{NC_CYC_STATE_RUN, NC_NWC_SEL_PLK, true}}) {
    l->cycle_state = r.state;
    l->nwc_ctrl[NC_NWC_CTRL_SELECT] = r.selection;
    std::memset(dst, 0, sizeof dst);
    std::memset(dst_other, 0, sizeof dst_other);
    cycle();
    EXPECT_EQ(std::memcmp(dst, src, 8) == 0, r.copied) << int(r.state) << " " << int(r.selection);
    EXPECT_EQ(dst_other[0], 0u) << "the other class's list waits for its own task";
  }
  ++src[0];
  cycle();
  EXPECT_EQ(dst[0], 2u) << "every cycle";
  rec->copy_recs = nullptr;
}

// A trace clock far ahead of the newest entry writes the time-base entry.
TEST_F(NcCyclic, TimeBaseEntryBeforeTheTraceDistanceOverflows) {
  cycle();
  const uint32_t before = trace_count();
  l->trace_newest_us = static_cast<uint32_t>(RtkReadUsecCounter()) - 0x7F000001u;
  cycle();
  EXPECT_EQ(events(NC_EV_TIME_REFRESH, before), 1u);
  cycle();
  EXPECT_EQ(events(NC_EV_TIME_REFRESH, before), 1u);
}

unsigned g_prologue_answer;
unsigned prologue(MC_NC_LIST*, NC_MOD*, uint8_t) { return g_prologue_answer; }

TEST_F(NcCyclic, CycleStates) {
  struct Row { uint8_t from, to; };
  for (Row r : std::vector<Row>{{8, 11}, {9, 11}, {10, 11}, {11, 11}, {12, 12}, {60, 98}, {98, 100}, {100, 100}}) {
    l->cycle_state = r.from;
    cycle();
    EXPECT_EQ(l->cycle_state, r.to) << int(r.from);
  }
  // The basis initialisation's request went to the idle task with the previous state.
  NC_IDLE_MSG msg{};
  UDINT got = 0;
  ASSERT_EQ(RtkReadFifo(l->msg_fifo, &msg, sizeof msg, 0, &got), 0u);
  EXPECT_EQ(msg.code, 5u);
  // 60: an aborted basis initialisation drops the module to phase 0 and is reported.
  m->net_phase = 90;
  m->netinit_err = ErrorRecord{0, 32020, 0};
  l->cycle_state = 60;
  cycle();
  EXPECT_EQ(m->net_phase, 0u);
  EXPECT_EQ(m->netinit_err.Number, 0u);
  EXPECT_EQ(ax_ele->err_display->current.Number, 32020u);
  // 99: the prologue of every module, then the state that follows.
  nc_cyc_entries.BasisInitPrologue = &prologue;
  l->prologue_next = 10;
  l->cycle_state = 99;
  g_prologue_answer = 1;
  cycle();
  EXPECT_EQ(l->cycle_state, 99u);
  g_prologue_answer = 0;
  cycle();
  EXPECT_EQ(l->cycle_state, 10u);
  // 98: network globals at state 90.
  l->cycle_state = 98;
  cycle();
  EXPECT_EQ(static_cast<uint8_t*>(l->net_global)[93], 90u);
  EXPECT_EQ(static_cast<uint8_t*>(l->net_global)[94], 1u);
}

std::vector<unsigned> g_order;
unsigned g_left[9];
unsigned counted_step(NC_MOD* mod, NC_OBJ_ELE* e) {
  const unsigned k = static_cast<unsigned>(e - mod->first_ele);
  g_order.push_back(k);
  return g_left[k] > 0 ? --g_left[k] > 0 : 0;
}

TEST_F(NcCyclic, PendingCommandsOfAChannel) {
  nc_step_entries.command_execute = &counted_step;
  nc_step_entries.hprio_command_execute = &counted_step;
  NC_CHANNEL_CMD& c = m->channel[0];
  auto pend = [&](unsigned k, bool hp) {
    NC_OBJ_ELE& e = m->first_ele[k];
    if (hp) { e.hp_pending = 1; e.hp_busy = 1; ++c.pending_hp; c.next_hp = static_cast<uint16_t>(k); }
    else { e.cmd_pending = 1; e.cmd_busy = 1; ++c.pending; c.next = static_cast<uint16_t>(k); }
  };
  // Ordinary and high-priority pending, no ordinary running: the high-priority steps.
  pend(0, false);
  pend(3, true);
  g_order.clear();
  g_left[0] = g_left[3] = 1;
  cycle();
  EXPECT_EQ(g_order, std::vector<unsigned>{3});
  EXPECT_EQ(c.pending_hp, 0u);
  cycle();
  EXPECT_EQ(g_order, (std::vector<unsigned>{3, 0}));
  EXPECT_EQ(c.pending, 0u);
  EXPECT_EQ(m->first_ele[0].cmd_busy, 0u);
  // Both one-step commands of the channel end within one cycle.
  ax_ele->next_on_channel = 3;
  vax_ele->next_on_channel = 0;
  pend(3, false);
  pend(0, false);
  c.next = 0;
  m->first_ele[0].cmd_pending = 1;
  g_order.clear();
  g_left[0] = g_left[3] = 1;
  cycle();
  EXPECT_EQ(g_order.size(), 2u);
  EXPECT_EQ(c.pending, 0u);
  // A running ordinary command keeps the step while a high-priority one waits.
  pend(0, false);
  g_left[0] = 3;
  g_order.clear();
  cycle();
  pend(3, true);
  cycle();
  EXPECT_EQ(g_order, (std::vector<unsigned>{0, 0}));
  g_left[3] = 1;
  cycle();
  cycle();
  EXPECT_EQ(c.pending, 0u);
  EXPECT_EQ(c.pending_hp, 0u);
}

TEST_F(NcCyclic, DriveStatusStartsCommands) {
  cycle();  // the drive's first frame
  m->netctrl_request = 0;  // set by the first action
  uint8_t* as = static_cast<uint8_t*>(ax_ele->axis_state);
  struct Row { const char* what; USINT status_bit; uint8_t homing; uint8_t netctrl; NC_OBJ_ELE* ele; uint16_t state; bool hp; };
  const std::vector<Row> rows = {
      {"drive error of the axis", 16, 0, 0, ax_ele, 200, false},
      {"drive warning of the virtual axis", 15, 0, 0, vax_ele, 200, false},
      {"homing byte 1", 0xFF, 1, 0, ax_ele, 403, false},
      {"network-control request", 0xFF, 0, 1, ax_ele, 502, true},
  };
  for (const Row& r : rows) {
    zr_drive_set_status(kBus, kNode, 0, r.status_bit == 0xFF ? 0u : 1u << r.status_bit);
    as[34] = r.homing;
    m->netctrl_request = r.netctrl;
    cycle();
    cycle();
    if (r.hp) {
      EXPECT_EQ(r.ele->hp_state, r.state) << r.what;
      EXPECT_EQ(r.ele->hp_pending & 1u, 1u) << r.what;
      EXPECT_EQ(m->channel[0].pending_hp, 1u) << r.what;
    } else {
      EXPECT_EQ(r.ele->cmd_state, r.state) << r.what;
      EXPECT_EQ(r.ele->cmd_pending & 1u, 1u) << r.what;
      EXPECT_EQ(m->channel[0].pending, 1u) << r.what << ": started once, its busy byte held";
    }
    if (r.homing == 1) {
      EXPECT_EQ(as[34], 2u);
    }
    m->netctrl_request = 0;
    as[34] = 0;
    zr_drive_set_status(kBus, kNode, 0, 0);
    cycle();
    cycle();
    for (NC_OBJ_ELE* e : {ax_ele, vax_ele}) e->cmd_busy = e->cmd_pending = e->hp_busy = e->hp_pending = 0;
    m->channel[0].pending = m->channel[0].pending_hp = 0;
  }
  // After their countdowns: a changed override (state 103), a setup's state (414).
  struct Count { const char* what; unsigned word_ofs; unsigned count_ofs; uint16_t state; };
  for (const Count& k : std::vector<Count>{{"override", 752, 32, 103}, {"setup", 0, 134, 414}}) {
    const uint16_t sent = nc_get16(axb(), 752);
    if (k.word_ofs) nc_put16(axb(), k.word_ofs, 5000);
    else as[131] = 1;
    nc_put16(as, k.count_ofs, 3);
    cycle();
    cycle();
    EXPECT_EQ(ax_ele->cmd_pending & 1u, 0u) << k.what << ": still counting down";
    cycle();
    EXPECT_EQ(ax_ele->cmd_state, k.state) << k.what;
    EXPECT_EQ(ax_ele->cmd_pending & 1u, 1u) << k.what;
    nc_put16(axb(), 752, sent);
    as[131] = 0;
    ax_ele->cmd_busy = ax_ele->cmd_pending = 0;
    ax_ele->cmd_state = 0;
    m->channel[0].pending = 0;
  }
  // Without cyclic communication nothing starts.
  m->cyclic_active = 0;
  zr_drive_set_status(kBus, kNode, 0, 1u << 16);
  cycle();
  cycle();
  EXPECT_EQ(m->channel[0].pending, 0u);
}

TEST_F(NcCyclic, AnObjectOnAChannelTheDriveLacksIsReportedOnce) {
  NC_OBJ_ELE* e = &m->first_ele[1];  // axis channel 1, not on this drive
  m->channel[1].present = 0;
  e->in_use = 1;
  m->unchecked_in_use = 1;
  cycle();
  EXPECT_EQ(e->err_display->current.Number, 32178u);
  EXPECT_EQ(e->err_display->current.Info, m->drive_channels);
  EXPECT_EQ(e->in_use, 2u);
  EXPECT_EQ(m->unchecked_in_use, 0u);
  const uint8_t n = e->err_display->counts[1];
  cycle();
  EXPECT_EQ(e->err_display->counts[1], n);
}

TEST(PLCopenState, CodesByMovementState) {
  std::vector<uint8_t> axis(1228, 0), state(200, 0);
  struct Row { uint8_t mode, errors, controller; uint16_t move, detail; uint8_t code; };
  for (Row r : std::vector<Row>{{0, 0, 1, 0, 0, 1},       {1, 1, 1, 0, 0, 10},     {1, 0, 0, 0, 0, 1},
                                {1, 0, 1, 0, 0, 2},       {1, 0, 1, 106, 0, 3},    {1, 0, 1, 261, 261, 5},
                                {1, 0, 1, 261, 136, 4},   {1, 0, 1, 130, 131, 6},  {1, 0, 1, 130, 12420, 6},
                                {1, 0, 1, 130, 133, 7},   {1, 0, 1, 130, 8326, 7}, {1, 0, 1, 130, 1, 9},
                                {1, 0, 1, 1, 0, 9}}) {
    axis[1176] = r.mode;
    axis[1112] = r.errors;
    axis[442] = r.controller;
    nc_put16(axis.data(), 648, r.move);
    nc_put16(axis.data(), 650, r.detail);
    set_PLCopen_AxState(axis.data(), state.data());
    EXPECT_EQ(axis[1224], r.code) << r.move << "/" << r.detail;
  }
}

TEST_F(NcCyclic, RegisteredStateWordGivesTheCodeAndTracesChanges) {
  uint8_t word[2] = {0, 7};
  uint8_t* as = static_cast<uint8_t*>(ax_ele->axis_state);
  nc_put32(as, 20, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(word)));
  const uint32_t before = trace_count();
  set_PLCopen_AxState(ax, as);
  set_PLCopen_AxState(ax, as);
  EXPECT_EQ(axb()[1224], 7u);
  EXPECT_EQ(events(NC_EV_PLCOPEN_STATE, before), 1u);
  word[1] = 3;
  set_PLCopen_AxState(ax, as);
  EXPECT_EQ(events(NC_EV_PLCOPEN_STATE, before), 2u);
  nc_put32(as, 20, 0);
}

}  // namespace

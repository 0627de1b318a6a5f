// Parameter lists streamed by the network cycle: a handed-over write list sent one
// request every `interval` cycles without waiting and ended by its last answer; the
// answers matched by their sequence counter (two behind ignored, three behind a
// failure), time-outs, error and warning answers, refused entries, and a pending
// high-priority command blocking the channel until it is done.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "cmd/nc_par_list.h"
#include "nc_par_fixture.hpp"
#include "netcyc/nc_netcyc.h"

namespace {

constexpr uint16_t kSubject = 567, kWrite = 512;

class NcNetCyc : public ::testing::Test, protected nc_par_test::NcParFixture {
 protected:
  void SetUp() override {
    build_par();
    step = [this] { return cmd_par_list_init(m, ax_ele); };
    m->netcyc_switch = NC_NETCYC_LIST_ON;
    NC_NETCYC_MOD* nm = nc_netcyc_mod(m);
    nm->interval = 1;
    nm->resp_timeout = 4;
    nm->tick_us = 400;
    // The manager's cycle: the network-cycle work of its class first, then the command.
    on_cycle = [this] {
      if (m->netcyc_task_class == static_cast<int8_t>(l->cyc_task_class)) NcNetCyc_NcMod_Funct(l, m);
      if (running) running = step() == 1;
    };
  }
  void TearDown() override {
    m->netcyc_switch = 0;
    end_par();
  }
  // The network cycle in the manager's own cyclic task.
  void in_manager_task() { m->netcyc_task_class = static_cast<int8_t>(l->cyc_task_class); }

  void list(std::vector<uint8_t>& entries, uint16_t format, uint16_t entry_size, uint16_t flags = 0) {
    std::memset(record, 0, sizeof record);
    nc_put32(record, NC_LIST_REC_LENGTH, static_cast<uint32_t>(entries.size() / entry_size * entry_size));
    nc_put32(record, NC_LIST_REC_ENTRIES, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(entries.data())));
    nc_put16(record, NC_LIST_REC_FLAGS, flags);
    nc_put16(record, NC_LIST_REC_FORMAT, format);
  }
  void begin() {
    ax_ele->cmd_busy = 0;
    ax_ele->err_display->counts[0] = ax_ele->err_display->counts[1] = ax_ele->err_display->counts[2] = 0;
    ax_ele->err_display->current = ErrorRecord{};
    m->channel[0].pending_hp = 0;
    std::memset(rec(), 0, 44);
    nc_put32(rec(), 0, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record)));
    ASSERT_EQ(ncaction_hw(ax_ele, kSubject, kWrite), 0u);
    zr_drive_log_clear(kBus, kNode);
    running = true;
  }
  // Hands the list over without a network cycle running: the test then calls the
  // channel function and writes the answers itself.
  void hand_over() {
    m->netcyc_task_class = -1;
    begin();
    if (HasFatalFailure()) return;
    for (int i = 0; i < 3; ++i) cycle();
    ASSERT_NE(nc_netcyc_transfer(m, 0)->active, 0) << "the list is handed to the network cycle";
  }
  NC_CYC_PAR_REQ* cp() { return nc_cyc_par(m, 0); }
  NC_NETCYC_REC* r() { return nc_netcyc_rec(m, 0); }
  uint8_t request_seq() { return cp()->req[11]; }
  // An answer frame with the counter `seq` into the channel's response.
  void answer(uint8_t seq, uint16_t pid = 50, uint16_t number = 0, uint32_t info = 0) {
    uint8_t f[12] = {};
    nc_put16(f, 0, number ? 0xFFFF : pid);
    if (number) {
      nc_put16(f, 2, number);
      nc_put32(f, 4, info);
    }
    f[10] = static_cast<uint8_t>(cp()->service_base + 1);
    f[11] = seq;
    std::memcpy(cp()->resp, f, 12);
  }
  void net_cycle() { NcNetCyc_NcChannel_Funct(m, 0); }
  bool accepted() { return record[NC_LIST_REC_ACCEPTED] == 1; }
  bool rejected() { return record[NC_LIST_REC_REJECTED] == 1; }
  // Runs the NC manager until the list command ends.
  void finish() {
    for (int i = 0; i < 40 && running; ++i) cycle();
    EXPECT_FALSE(running) << "the list command ends";
  }

  uint8_t record[40];
};

using nc_par_test::format2;

// Over the simulated drive in the manager's own task: a motion list keeps its last
// entry for the NC manager, so a list of 2 is sent entirely by the manager and one of 3
// streams its first two; with an interval of 3 a request leaves every third cycle.
TEST_F(NcNetCyc, StreamsAHandedOverListAtTheRequestInterval) {
  in_manager_task();
  struct Row { unsigned entries, interval; uint64_t spacing; };
  for (const Row& row : std::vector<Row>{{2, 1, 1}, {3, 1, 1}, {3, 3, 3}, {5, 3, 3}}) {
    const std::string what = std::to_string(row.entries) + " entries, interval " + std::to_string(row.interval);
    nc_netcyc_mod(m)->interval = static_cast<uint16_t>(row.interval);
    std::vector<std::pair<uint16_t, uint32_t>> values;
    for (unsigned i = 0; i < row.entries; ++i) values.push_back({static_cast<uint16_t>(i % 2 ? 70 : 50), 100 + i});
    std::vector<uint8_t> e = format2(values);
    list(e, 2, 12, NC_LIST_FLAG_MOTION);
    *nc_mask(ax_ele, MASK_STOP_REQUEST) = 0;
    *nc_mask(ax_ele, MASK_MOTION_ACTIVE) = 0;
    *nc_mask(ax_ele, MASK_MOTION_DONE) = 0;
    begin();
    ASSERT_FALSE(HasFatalFailure()) << what;
    finish();
    EXPECT_TRUE(accepted()) << what;
    EXPECT_FALSE(rejected()) << what;
    EXPECT_EQ(nc_get32(record, NC_LIST_REC_COUNT), row.entries) << what;
    ASSERT_EQ(zr_drive_log_count(kBus, kNode), row.entries) << what;
    std::vector<uint64_t> at;
    for (unsigned i = 0; i < row.entries; ++i) {
      ZR_DRIVE_LOG le{};
      zr_drive_log_get(kBus, kNode, i, &le);
      EXPECT_EQ(le.par_id, values[i].first) << what << " entry " << i;
      at.push_back(le.time_us);
    }
    // The streamed requests (all but the last) leave `spacing` cycles apart.
    for (unsigned i = 1; i + 1 < row.entries; ++i)
      EXPECT_EQ(at[i] - at[i - 1], row.spacing * 10000u) << what << " entry " << i;
    EXPECT_EQ(nc_netcyc_transfer(m, 0)->active, 0) << what;
    EXPECT_EQ(stored(50, 2)[0], 100u + (row.entries - 1) / 2 * 2) << what;
  }
}

// After synchronisation an answer at most two behind the expected one is ignored, one
// three behind ends the list with 32252; before it, answers other than the first are
// ignored.
TEST_F(NcNetCyc, AnswersAreMatchedByTheirSequenceCounter) {
  struct Row { uint8_t behind; bool fails; };
  for (const Row& row : std::vector<Row>{{1, false}, {2, false}, {3, true}}) {
    const std::string what = std::to_string(row.behind) + " behind";
    std::vector<uint8_t> e = format2({{50, 1}, {50, 2}, {50, 3}, {50, 4}, {50, 5}, {50, 6}});
    list(e, 2, 12);
    hand_over();
    ASSERT_FALSE(HasFatalFailure()) << what;
    const uint8_t first = static_cast<uint8_t>(request_seq() + 1);
    answer(static_cast<uint8_t>(first - 7));  // before synchronisation: ignored
    net_cycle();                              // request 1
    net_cycle();                              // request 2
    net_cycle();                              // request 3
    net_cycle();                              // request 4
    answer(first);                            // synchronised by the first answer
    net_cycle();                              // request 5
    answer(static_cast<uint8_t>(first + 1));  // the second: expected now is first + 2
    net_cycle();                              // request 6, the last
    answer(static_cast<uint8_t>(first + 2 - row.behind));
    net_cycle();
    EXPECT_EQ(r()->active != 0, !row.fails) << what;
    if (row.fails) {
      EXPECT_EQ(m->channel[0].cmd_err.Number, NC_ERR_NETCYC_SEQUENCE) << what;
      finish();
      EXPECT_TRUE(rejected()) << what;
      EXPECT_EQ(current_error().Number, NC_ERR_NETCYC_SEQUENCE) << what;
      continue;
    }
    for (uint8_t s = 2; s < 6; ++s) {
      answer(static_cast<uint8_t>(first + s));
      net_cycle();
    }
    EXPECT_EQ(r()->active, 0) << what << ": the last answer ends the list";
    finish();
    EXPECT_TRUE(accepted()) << what;
    EXPECT_EQ(current_error().Number, 0u) << what;
  }
}

// Refused entries end the list with their number, the entry's ParID and information;
// a drive's error answer ends it once the last request sent is answered; a warning is
// entered and the list goes on; no answer within the time-out gives 32251.
TEST_F(NcNetCyc, ErrorsEndTheList) {
  struct Row {
    const char* what;
    uint16_t format, size;
    uint16_t pid;
    uint16_t number;  // expected
    uint32_t info;
  };
  for (const Row& row : std::vector<Row>{{"format 0, address 0", 0, 8, 50, NC_ERR_LIST_VALUE_ADR_ZERO, 1},
                                         {"reserved ParID", 2, 12, 0x8400, NC_ERR_PAR_RESERVED_LIST, 1},
                                         {"text too long", 1, 12, 50, NC_ERR_LIST_TEXT_TOO_LONG, 1},
                                         {"data longer than 6", 2, 12, 90, NC_ERR_LIST_DATA_TOO_LONG, 1}}) {
    uint32_t value = 7;
    std::vector<uint8_t> e(3u * row.size, 0);
    for (unsigned i = 0; i < 3; ++i) {
      uint8_t* x = &e[i * row.size];
      nc_put16(x, 0, i == 1 ? row.pid : 50);
      if (row.format == 0) nc_put32(x, 4, i == 1 ? 0u : static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&value)));
      if (row.format == 1) std::memcpy(x + 2, i == 1 ? "1234567890" : "5", i == 1 ? 10 : 2);
    }
    list(e, row.format, row.size);
    hand_over();
    ASSERT_FALSE(HasFatalFailure()) << row.what;
    net_cycle();
    EXPECT_EQ(r()->active, 1) << row.what << ": the first entry goes out";
    net_cycle();
    EXPECT_EQ(r()->active, 0) << row.what;
    finish();
    EXPECT_TRUE(rejected()) << row.what;
    const ErrorRecord err = current_error();
    EXPECT_EQ(err.Number, row.number) << row.what;
    EXPECT_EQ(err.ParID, row.pid) << row.what;
    EXPECT_EQ(err.Info, row.info) << row.what;
  }
}

TEST_F(NcNetCyc, DriveAnswersAndTimeout) {
  struct Row { const char* what; uint16_t number; bool answered; uint16_t expect; uint32_t info; };
  for (const Row& row : std::vector<Row>{{"error answer", 5001, true, 5001, 77},
                                         {"warning answer", 40001, true, 0, 0},
                                         {"no answer", 0, false, NC_ERR_NETCYC_TIMEOUT, 4u * 400u}}) {
    std::vector<uint8_t> e = format2({{50, 1}, {70, 2}});
    list(e, 2, 12);
    hand_over();
    ASSERT_FALSE(HasFatalFailure()) << row.what;
    const uint8_t first = static_cast<uint8_t>(request_seq() + 1);
    net_cycle();
    net_cycle();
    if (row.answered) {
      answer(first, 50, row.number, 77);
      net_cycle();
      EXPECT_EQ(r()->active, 1) << row.what << ": the second request is still out";
      answer(static_cast<uint8_t>(first + 1), 70);
      net_cycle();
    } else {
      for (int i = 0; i < 5; ++i) net_cycle();
    }
    EXPECT_EQ(r()->active, 0) << row.what;
    finish();
    EXPECT_EQ(rejected(), row.expect != 0) << row.what;
    EXPECT_EQ(accepted(), row.expect == 0) << row.what;
    if (row.expect) {
      EXPECT_EQ(current_error().Number, row.expect) << row.what;
      EXPECT_EQ(current_error().ParID, 50u) << row.what << ": the request's ParID";
      EXPECT_EQ(current_error().Info, row.info) << row.what;
    } else {
      EXPECT_EQ(current_error().Number, row.number) << row.what << ": the warning is entered";
    }
  }
}

// A pending high-priority command stops the requests; once every request is answered
// the channel is blocked, and when the command is done the list goes on.
TEST_F(NcNetCyc, AHighPriorityCommandBlocksTheChannel) {
  std::vector<uint8_t> e = format2({{50, 1}, {50, 2}, {50, 3}});
  list(e, 2, 12);
  hand_over();
  ASSERT_FALSE(HasFatalFailure());
  const uint8_t first = static_cast<uint8_t>(request_seq() + 1);
  net_cycle();
  m->channel[0].pending_hp = 1;
  net_cycle();
  EXPECT_EQ(request_seq(), first) << "no request while the command is pending";
  EXPECT_EQ(r()->flags & NC_NETCYC_BLOCKED, 0) << "not blocked while an answer is out";
  answer(first);
  net_cycle();
  EXPECT_NE(r()->flags & NC_NETCYC_BLOCKED, 0);
  EXPECT_LT(nc_netcyc_transfer(m, 0)->status, 0);
  // The command uses the channel meanwhile.
  cp()->req[11] = static_cast<uint8_t>(first + 1);
  answer(static_cast<uint8_t>(first + 1), 999);
  net_cycle();
  EXPECT_EQ(request_seq(), first + 1);
  m->channel[0].pending_hp = 0;
  net_cycle();
  EXPECT_EQ(request_seq(), first + 2) << "the list goes on";
  answer(static_cast<uint8_t>(first + 2));
  net_cycle();
  answer(static_cast<uint8_t>(first + 3));
  net_cycle();
  EXPECT_EQ(r()->active, 0);
  finish();
  EXPECT_TRUE(accepted());
}

}  // namespace

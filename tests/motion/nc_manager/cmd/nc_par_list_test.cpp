// Parameter lists over one drive: the record checks, write lists of each entry format
// with shadow copies, the reserved range, the first failing entry ending a list, read
// lists back into the entries, and a high-priority stop aborting a list coupled to the
// channel's masks. The list command's step runs in the manager's cycle.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "cmd/nc_par_list.h"
#include "nc_msg_text.h"
#include "nc_par_fixture.hpp"

namespace {

constexpr uint16_t kSubject = 567, kWrite = 512, kRead = 265;

class NcParList : public ::testing::Test, protected nc_par_test::NcParFixture {
 protected:
  void SetUp() override {
    build_par();
    step = [this] { return ax_ele->cmd_state == 406 ? cmd_par_list_init(m, ax_ele) : cmd_par_list_read(m, ax_ele); };
  }
  void TearDown() override { end_par(); }

  // A list record over `entries` of `format`.
  void list(uint16_t format, std::vector<uint8_t>& entries, uint32_t length, uint16_t flags = 0) {
    std::memset(record, 0, sizeof record);
    nc_put32(record, NC_LIST_REC_LENGTH, length);
    nc_put32(record, NC_LIST_REC_ENTRIES, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(entries.data())));
    nc_put16(record, NC_LIST_REC_FLAGS, flags);
    nc_put16(record, NC_LIST_REC_FORMAT, format);
  }
  // Issues the list action on the record; the command then runs with the next cycles.
  void begin(uint16_t action) {
    ax_ele->cmd_busy = 0;
    std::memset(rec(), 0, 44);
    nc_put32(rec(), 0, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record)));
    ASSERT_EQ(ncaction_hw(ax_ele, kSubject, action), 0u);
    zr_drive_log_clear(kBus, kNode);
    running = true;
  }
  void send(uint16_t action) {
    begin(action);
    if (HasFatalFailure()) return;
    run();
    EXPECT_FALSE(running) << "the list command ends";
  }
  uint32_t processed() { return nc_get32(record, NC_LIST_REC_COUNT); }
  bool accepted() { return record[NC_LIST_REC_ACCEPTED] == 1; }
  bool rejected() { return record[NC_LIST_REC_REJECTED] == 1; }
  bool aborted() { return record[NC_LIST_REC_ABORTED] == 1; }

  uint8_t record[40];
};

using nc_par_test::format2;

TEST_F(NcParList, RecordChecks) {
  std::vector<uint8_t> e(64, 0);
  struct Row { const char* what; uint32_t length; uint16_t format; bool entries; uint16_t number; };
  for (const Row& r : std::vector<Row>{{"entry address 0", 8, 0, false, 32181},
                                       {"length 0", 0, 0, true, 32182},
                                       {"format 4", 8, 4, true, 32184},
                                       {"length 7", 7, 0, true, 32183}}) {
    list(r.format, e, r.length);
    if (!r.entries) nc_put32(record, NC_LIST_REC_ENTRIES, 0);
    send(kWrite);
    EXPECT_TRUE(rejected()) << r.what;
    EXPECT_FALSE(accepted()) << r.what;
    EXPECT_EQ(current_error().Number, r.number) << r.what;
    EXPECT_TRUE(requested().empty()) << r.what;
    ax_ele->err_display->counts[0] = ax_ele->err_display->counts[1] = 0;
  }
  // No record at all: the error, and nothing written anywhere.
  ax_ele->cmd_busy = 0;
  nc_put32(rec(), 0, 0);
  ASSERT_EQ(ncaction_hw(ax_ele, kSubject, kWrite), 0u);
  run();
  EXPECT_EQ(current_error().Number, 32180u);
}

TEST_F(NcParList, EntriesInsideTheLengthAreSent) {
  struct Row { uint32_t length; uint32_t sent; };
  for (Row r : std::vector<Row>{{40, 5}, {43, 5}, {8, 1}}) {
    std::vector<uint32_t> values(6, 0);
    std::vector<uint8_t> e(48, 0);
    for (unsigned i = 0; i < 6; ++i) {
      values[i] = 100 + i;
      nc_put16(e.data(), 8 * i, 50);
      nc_put32(e.data(), 8 * i + 4, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&values[i])));
    }
    list(0, e, r.length);
    send(kWrite);
    EXPECT_TRUE(accepted()) << r.length;
    EXPECT_EQ(processed(), r.sent) << r.length;
    EXPECT_EQ(requested().size(), r.sent) << r.length;
    EXPECT_EQ(stored(50, 2), (std::vector<uint8_t>{static_cast<uint8_t>(100 + r.sent - 1), 0})) << r.length;
  }
}

TEST_F(NcParList, FormatTwoFiftyFiveUpdatesTheShadows) {
  uint32_t shadow_a = 0, shadow_b = 0xEEEEEEEE;
  std::vector<uint8_t> e(40, 0);
  nc_put16(e.data(), 0, 20);
  nc_put32(e.data(), 4, 0xFFFB);
  nc_put32(e.data(), 12, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&shadow_a)));
  e[16] = 2;
  nc_put16(e.data(), 20, 70);
  nc_put32(e.data(), 24, 0x3FC00000);  // 1.5
  nc_put32(e.data(), 32, 0);           // no shadow
  e[36] = 4;
  list(255, e, 40, NC_LIST_FLAG_FINAL);
  send(kWrite);
  EXPECT_TRUE(accepted());
  EXPECT_EQ(processed(), 2u);
  EXPECT_EQ(shadow_a, 0xFFFBu);
  EXPECT_EQ(shadow_b, 0xEEEEEEEEu);
  EXPECT_EQ(stored(20, 2), (std::vector<uint8_t>{0xFB, 0xFF}));
  EXPECT_EQ(stored(70, 4), (std::vector<uint8_t>{0, 0, 0xC0, 0x3F}));
}

TEST_F(NcParList, ReservedRangeAndTheFirstFailingEntryEndTheList) {
  struct Row { uint16_t id; uint16_t action; bool sent; };
  for (Row r : std::vector<Row>{{0x8400, kWrite, false}, {0xF7FF, kWrite, false}, {0x83FF, kWrite, true},
                                {0xF800, kWrite, true}, {0x8400, 2560, true}}) {
    std::vector<uint8_t> e = format2({{r.id, 7}, {50, 9}});
    list(2, e, 24);
    ax_ele->err_display->counts[0] = ax_ele->err_display->counts[1] = 0;
    send(r.action);
    EXPECT_EQ(accepted(), r.sent) << std::hex << r.id;
    EXPECT_EQ(rejected(), !r.sent) << std::hex << r.id;
    if (r.sent) {
      EXPECT_EQ(requested(), (std::vector<uint16_t>{r.id, 50})) << std::hex << r.id;
    } else {
      EXPECT_TRUE(requested().empty());
      EXPECT_EQ(current_error().Number, 32191u);
      EXPECT_EQ(current_error().ParID, r.id);
      EXPECT_EQ(current_error().Info, 1u);
    }
  }
  // Entry faults, with the entry's index as information; the entries before stay written.
  std::vector<uint8_t> text(36, 0);
  nc_put16(text.data(), 0, 50);
  std::memcpy(text.data() + 2, "12", 3);
  nc_put16(text.data(), 12, 40);
  std::memcpy(text.data() + 14, "0123456789", 10);  // no NUL among the 10
  list(1, text, 36);
  send(kWrite);
  EXPECT_TRUE(rejected());
  EXPECT_EQ(current_error().Number, 32177u);
  EXPECT_EQ(current_error().Info, 1u);
  EXPECT_EQ(requested(), std::vector<uint16_t>{50});
  struct Fault { std::vector<uint8_t> entries; uint16_t format; uint16_t number; };
  std::vector<uint8_t> zero_adr(8, 0);
  nc_put16(zero_adr.data(), 0, 50);
  for (const Fault& f : std::vector<Fault>{{format2({{90, 1}}), 2, 32185},
                                           {zero_adr, 0, 32236}}) {
    std::vector<uint8_t> e = f.entries;
    list(f.format, e, static_cast<uint32_t>(e.size()));
    ax_ele->err_display->counts[0] = ax_ele->err_display->counts[1] = 0;
    send(kWrite);
    EXPECT_TRUE(rejected());
    EXPECT_EQ(current_error().Number, f.number);
    EXPECT_TRUE(requested().empty());
  }
  std::vector<uint8_t> bad(12, 0);
  nc_put16(bad.data(), 0, 40);
  std::memcpy(bad.data() + 2, "300", 4);
  list(1, bad, 12);
  ax_ele->err_display->counts[0] = ax_ele->err_display->counts[1] = 0;
  send(kWrite);
  EXPECT_EQ(current_error().Number, 32179u);
}

TEST_F(NcParList, ReadListFillsTheEntries) {
  const uint8_t v50[2] = {0x34, 0x12}, v70[4] = {0, 0, 0x10, 0x40};
  zr_drive_store_put(kBus, kNode, 0, 50, v50, 2);
  zr_drive_store_put(kBus, kNode, 0, 70, v70, 4);
  std::vector<uint8_t> text(32, 0);
  nc_put16(text.data(), 0, 50);
  nc_put16(text.data(), 16, 70);
  list(3, text, 32);
  send(kRead);
  EXPECT_TRUE(accepted());
  EXPECT_EQ(processed(), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text.data()) + 2), "4660");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text.data()) + 18), "2.25");
  std::vector<uint8_t> bin = format2({{50, 0}, {70, 0}});
  list(2, bin, 24);
  send(kRead);
  EXPECT_TRUE(accepted());
  EXPECT_EQ(nc_get32(bin.data(), 4), 0x1234u);
  EXPECT_EQ(nc_get32(bin.data(), 16), 0x40100000u);
  // A warning answer (from 32768 up) rejects and still reads on; an error ends the list.
  zr_drive_error(kBus, kNode, 50, 40000, 0, FALSE);
  list(2, bin, 24);
  send(kRead);
  EXPECT_TRUE(rejected());
  EXPECT_TRUE(accepted());
  EXPECT_EQ(requested(), (std::vector<uint16_t>{50, 70}));
  zr_drive_error(kBus, kNode, 50, 7, 0, FALSE);
  list(2, bin, 24);
  send(kRead);
  EXPECT_TRUE(rejected());
  EXPECT_FALSE(accepted());
  EXPECT_EQ(requested(), std::vector<uint16_t>{50});
}

// A drive function block's parameters are known by their instance-0 rows of the built-in
// descriptor table, for every instance (those of instances 8 to 15 lie in the library's
// reserved range, which action 2313 opens): a read list of the cam curve block's command
// status and result stores one byte and four bytes at the entries' addresses.
TEST_F(NcParList, ReadListOfAFunctionBlocksParametersStoresTheirLengths) {
  l->tables[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(nc_builtin_par_desc_table()));
  struct Row { uint16_t status, result; uint16_t action; };
  for (Row r : std::vector<Row>{{8368 + 2, 8376 + 2, kRead}, {39088 + 3, 39096 + 3, 2313}}) {
    const ZR_DRIVE_PARID_DESC pars[] = {{r.status, 1}, {r.result, 4}};
    zr_drive_set_parids(kBus, kNode, pars, 2);
    const uint8_t running = 1;
    const float distance = 2903.0f;
    zr_drive_store_put(kBus, kNode, 0, r.status, &running, 1);
    zr_drive_store_put(kBus, kNode, 0, r.result, &distance, 4);
    uint8_t status[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    float result = 0;
    std::vector<uint8_t> e(16, 0);
    nc_put16(e.data(), 0, r.status);
    nc_put32(e.data(), 4, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(status)));
    nc_put16(e.data(), 8, r.result);
    nc_put32(e.data(), 12, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&result)));
    list(0, e, 16, NC_LIST_FLAG_FINAL);
    send(r.action);
    EXPECT_TRUE(accepted()) << r.status << ": " << current_error().Number;
    EXPECT_FALSE(rejected()) << r.status;
    EXPECT_EQ(processed(), 2u) << r.status;
    EXPECT_EQ(requested(), (std::vector<uint16_t>{r.status, r.result}));
    EXPECT_EQ(status[0], 1u) << r.status;
    EXPECT_EQ(status[1], 0xEEu) << r.status << ": one byte stored";
    EXPECT_EQ(result, distance) << r.result;
  }
}

// With the module's network-cycle transfer on, a write list of at least two entries
// before its reserved final ones is handed to the network-cycle task (here the test
// takes the handed entries as sent and clears the flag); the NC manager sends nothing
// while the task has the list and then the reserved entries itself.
TEST_F(NcParList, NetworkCycleTakesAllButTheReservedFinalEntries) {
  m->netcyc_switch = NC_NETCYC_LIST_ON;
  NC_CHAN_PAR_LIST* cl = nc_chan_par_list(m, 0);
  NC_NETCYC_TRANSFER* t = nc_netcyc_transfer(m, 0);
  struct Row {
    unsigned entries;
    uint16_t flags, final_entries;
    bool handed;
    unsigned by_manager;
  };
  for (const Row& r : std::vector<Row>{{2, NC_LIST_FLAG_MOTION, 0, false, 2},
                                       {3, NC_LIST_FLAG_MOTION, 0, true, 1},
                                       {3, NC_LIST_FLAG_FINAL, 0, true, 0},
                                       {4, NC_LIST_FLAG_FINAL | NC_LIST_FLAG_MOTION, 2, true, 2},
                                       {2, 0, 0, true, 0},
                                       {1, 0, 0, false, 1}}) {
    const std::string what = std::to_string(r.entries) + "/" + std::to_string(r.flags) + "/" +
                             std::to_string(r.final_entries);
    std::vector<std::pair<uint16_t, uint32_t>> values;
    for (unsigned i = 0; i < r.entries; ++i) values.push_back({50, 1 + i});
    std::vector<uint8_t> e = format2(values);
    list(2, e, 12 * r.entries, r.flags);
    nc_put16(record, NC_LIST_REC_FINAL, r.final_entries);
    *nc_mask(ax_ele, MASK_STOP_REQUEST) = 0;
    *nc_mask(ax_ele, MASK_MOTION_ACTIVE) = 0;
    *nc_mask(ax_ele, MASK_MOTION_DONE) = 0;
    begin(kWrite);
    ASSERT_FALSE(HasFatalFailure()) << what;
    for (int i = 0; i < 3; ++i) cycle();
    ASSERT_EQ(t->active != 0, r.handed) << what;
    if (r.handed) {
      EXPECT_TRUE(running) << what;
      EXPECT_TRUE(requested().empty()) << what << ": nothing sent while the network cycle has the list";
      EXPECT_EQ(t->object, ax_ele) << what;
      // The network-cycle task sends up to the last entry it was given.
      while (cl->current <= cl->last) {
        cl->current += cl->entry_size;
        ++cl->index;
      }
      t->active = 0;
    }
    for (int i = 0; i < 40 && running; ++i) cycle();
    EXPECT_FALSE(running) << what;
    EXPECT_TRUE(accepted()) << what;
    EXPECT_EQ(processed(), r.entries) << what;
    EXPECT_EQ(requested().size(), r.handed ? r.by_manager : r.entries) << what;
    if (r.handed && r.by_manager) {
      EXPECT_EQ(stored(50, 2), (std::vector<uint8_t>{static_cast<uint8_t>(r.entries), 0})) << what;
    }
  }
  // A transfer that the network-cycle task failed: the channel's error goes into the
  // object and the list is rejected without the reserved entries.
  std::vector<uint8_t> e = format2({{50, 1}, {50, 2}, {50, 3}});
  list(2, e, 36, NC_LIST_FLAG_MOTION);
  begin(kWrite);
  ASSERT_FALSE(HasFatalFailure());
  cycle();
  ASSERT_EQ(t->active, 1u);
  m->channel[0].cmd_err = ErrorRecord{50, 32251, 1200};
  cl->result = 0;
  t->active = 0;
  for (int i = 0; i < 40 && running; ++i) cycle();
  EXPECT_FALSE(running);
  EXPECT_TRUE(rejected());
  EXPECT_FALSE(accepted());
  EXPECT_EQ(current_error().Number, 32251u);
  EXPECT_EQ(m->channel[0].cmd_err.Number, 0u);
  EXPECT_TRUE(requested().empty());
  m->netcyc_switch = 0;
}

TEST_F(NcParList, AHighPriorityStopAbortsAMotionList) {
  std::vector<uint8_t> e = format2({{50, 1}, {50, 2}, {50, 3}});
  list(2, e, 36, NC_LIST_FLAG_MOTION);
  begin(kWrite);
  ASSERT_FALSE(HasFatalFailure());
  const uint8_t bit = ax_ele->channel_bit;
  ASSERT_NE(*nc_mask(ax_ele, MASK_MOTION_START) & bit, 0);
  cycle();  // the first entry goes out
  ASSERT_EQ(ncaction_hw(ax_ele, 3, 261), 0u);
  ASSERT_NE(m->channel[0].pending_hp, 0u);
  for (int i = 0; i < 10 && running; ++i) cycle();
  EXPECT_FALSE(running);
  EXPECT_TRUE(aborted());
  EXPECT_FALSE(accepted());
  EXPECT_FALSE(rejected());
  EXPECT_EQ(*nc_mask(ax_ele, MASK_MOTION_START) & bit, 0);
  EXPECT_EQ(requested(), std::vector<uint16_t>{50}) << "the first entry only";
  // A motion list that ends normally marks the movement done.
  list(2, e, 36, NC_LIST_FLAG_MOTION);
  m->channel[0].pending_hp = 0;
  *nc_mask(ax_ele, MASK_STOP_REQUEST) = 0;
  *nc_mask(ax_ele, MASK_MOTION_ACTIVE) = 0;
  *nc_mask(ax_ele, MASK_MOTION_DONE) = 0;
  send(kWrite);
  EXPECT_TRUE(accepted());
  EXPECT_EQ(processed(), 3u);
  EXPECT_NE(*nc_mask(ax_ele, MASK_MOTION_DONE) & bit, 0);
  EXPECT_EQ(*nc_mask(ax_ele, MASK_MOTION_START) & bit, 0);
}

}  // namespace

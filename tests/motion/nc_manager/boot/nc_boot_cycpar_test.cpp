// Boot parameter lists over the cyclic parameter channel of a booted drive, polled from a
// task of the idle task's priority while the manager's cycles run: how a list ends (its
// transfer states), the drive's default values in their order and values, and the test
// read after a re-initialisation.
#include <gtest/gtest.h>
#include "boot/nc_boot_cycpar.h"
#include "nc_boot_fixture.hpp"
#include "net/nc_net_if.h"
#include "net/nc_net_pdo.h"
#include "startup/nc_list_init.h"
#include "zr/sim/fault.h"

namespace {

// A request the drive received: ParID, read or write, channel and the written value.
struct Seen {
  // Service 1 is a write and 0 a read; a read keeps value 0, so the expected lists need not name
  // what the drive answered.
  uint16_t par_id;
  uint8_t service, channel;
  uint32_t value;
  // EXPECT_EQ on two vectors of Seen needs this comparison; all four members count, so a request
  // on the wrong channel fails as well.
  bool operator==(const Seen& o) const {
    return par_id == o.par_id && service == o.service && channel == o.channel && value == o.value;
  }
};
// gtest finds this printer by argument-dependent lookup, so it has to stay in the namespace of
// Seen. The channel is cast because a uint8_t would be printed as a character.
void PrintTo(const Seen& s, std::ostream* os) {
  *os << "{" << s.par_id << (s.service ? " write " : " read ") << "ch " << unsigned(s.channel) << " = " << s.value << "}";
}

class NcBootCycPar : public ::testing::Test, protected NcBootFixture {
 protected:
  // The tests that loop over rows also call this by hand after each row, so the next row builds
  // its drive on a reset platform. gtest then calls it once more at the end, so it has to bear
  // being run twice in a row.
  void TearDown() override {
    zr_platform_reset();
    c = TestConfig{};
  }
  NC_CYCPAR_LIST* list() { return nc_boot_cycpar_list(m); }
  static constexpr uint32_t kTraceLength = 4096;  // the drive's ParID 144
  // The drive after its identification: one channel.
  void build_one_channel() {
    // Channel 0 alone stays present, so each request appears once in the log. The stored ParID 144
    // gives the reads a known answer. A failing ASSERT in here leaves this helper only; the
    // calling test goes on.
    build_boot();
    m->channel[1].present = m->channel[2].present = 0;
    ASSERT_EQ(zr_drive_store_put(kBus, kNode, 0, 144, &kTraceLength, 4), 0u);
  }
  // Polls the module's list to its end, as the idle task does.
  void transfer(ErrorRecord& err) {
    // A return value other than 0 means the list is still under way. The sleep of 0 between the
    // polls gives way to other tasks, since the manager's cycles have to run for an answer to
    // arrive.
    idle([&] {
      while (BootCycParTransfer(m, list(), &err) != 0) RtkSleepTaskUsec(0);
    });
  }
  // The requests the drive received over its cyclic channels, oldest first.
  std::vector<Seen> cyclic() const {
    std::vector<Seen> v;
    for (UDINT i = 0; i < zr_drive_log_count(kBus, kNode); ++i) {
      ZR_DRIVE_LOG g{};
      // Requests that came over another transport are left out, so acyclic traffic from the boot
      // does not disturb the expected order.
      if (!zr_drive_log_get(kBus, kNode, i, &g) || g.transport != ZR_DRIVE_CYCLIC) continue;
      uint32_t value = 0;
      std::memcpy(&value, g.data, 4);
      // The data of a read is replaced by 0 to match the rule of Seen; for a write the first four
      // data bytes are the value.
      v.push_back({static_cast<uint16_t>(g.par_id), g.service, g.channel, g.service ? value : 0});
    }
    return v;
  }
};

TEST_F(NcBootCycPar, ListEndsInItsTransferState) {
  struct Row {
    const char* what;
    std::function<void(NC_MOD*, NC_CYCPAR_LIST*)> setup;
    uint8_t state;
    uint16_t index, number;
  };
  // Adds two entries: a write of 0x34 to ParID 1179 and a read of the same ParID compared with
  // `expect`. With 0x34 the list runs through and ends at index 2, with 0x35 it stops on the read,
  // index 1. Only the first data byte is set, so the others must be 0 after the list was cleared.
  const auto write_read = [](NC_CYCPAR_LIST* l, uint32_t expect, bool compare) {
    nc_cycpar_add(l, 1179, 1, 4, NC_OBJ_MODULE, 0)->data[0] = 0x34;
    NC_CYCPAR_ENTRY* r = nc_cycpar_add(l, 1179, 0, 4, NC_OBJ_MODULE, 0);
    r->compare = compare;
    std::memcpy(r->cmp, &expect, 4);
  };
  // The index is the entry the list stopped at, or the number of entries when all went through. A
  // difference found by the compare sets the state alone and leaves the error number 0.
  const Row rows[] = {
      {"empty list", [](NC_MOD*, NC_CYCPAR_LIST*) {}, NC_CYCPAR_DONE, 0, 0},
      {"written, read back and compared equal",
       [&](NC_MOD*, NC_CYCPAR_LIST* l) { write_read(l, 0x34, true); }, NC_CYCPAR_DONE, 2, 0},
      {"compared read differs", [&](NC_MOD*, NC_CYCPAR_LIST* l) { write_read(l, 0x35, true); },
       NC_CYCPAR_DIFFERS, 1, 0},
      {"drive answers an error",
       [](NC_MOD*, NC_CYCPAR_LIST* l) {
         nc_cycpar_add(l, 144, 0, 4, NC_OBJ_MODULE, 0);
         zr_drive_error(kBus, kNode, 144, 4711, 0, FALSE);
       },
       NC_CYCPAR_DRIVE_ERR, 0, 4711},
      {"no answer",
       [](NC_MOD*, NC_CYCPAR_LIST* l) {
         nc_cycpar_add(l, 144, 0, 4, NC_OBJ_MODULE, 0);
         zr_drive_lose(kBus, kNode, ZR_DRIVE_LOSE_ANSWER, ZR_DRIVE_FOREVER);
       },
       NC_CYCPAR_NO_ANSWER, 0, NC_NET_ERR_CYC_READ_TIMEOUT},
      {"channel still busy",
       [](NC_MOD* mod, NC_CYCPAR_LIST* l) {
         nc_cycpar_add(l, 144, 0, 4, NC_OBJ_MODULE, 0);
         // Marks the parameter channel as occupied before the first poll, so the request is
         // refused on the manager's side and the list ends without waiting for an answer.
         nc_cyc_par(mod, 0)->waiting = 1;
       },
       NC_CYCPAR_NOT_SENT, 0, NC_NET_ERR_CYC_BUSY_READ},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    build_boot();
    NC_CYCPAR_LIST* l = list();
    ASSERT_NE(l, nullptr);
    nc_cycpar_clear(l);
    row.setup(m, l);
    ErrorRecord err{};
    transfer(err);
    EXPECT_EQ(l->state, row.state);
    EXPECT_EQ(l->index, row.index);
    EXPECT_EQ(err.Number, row.number);
    // This poll runs outside idle(), with no cycles in between: an ended list has to return 0 at
    // once and not start over.
    EXPECT_EQ(BootCycParTransfer(m, l, &err), 0u) << "an ended list stays ended";
    TearDown();
  }
}

TEST_F(NcBootCycPar, ReadWithoutAddressLandsInTheEntry) {
  build_one_channel();
  NC_CYCPAR_LIST* l = list();
  nc_cycpar_clear(l);
  uint32_t into = 0;
  nc_cycpar_add(l, 144, 0, 4, NC_OBJ_MODULE, 0);
  // Same read twice, differing only in the address: the first entry keeps the answer in its own
  // data, this one delivers it to the variable.
  nc_cycpar_add(l, 144, 0, 4, NC_OBJ_MODULE, 0)->address = &into;
  ErrorRecord err{};
  transfer(err);
  ASSERT_EQ(l->state, NC_CYCPAR_DONE);
  uint32_t in_place = 0;
  std::memcpy(&in_place, l->entry[0].data, 4);
  EXPECT_EQ(in_place, kTraceLength);
  EXPECT_EQ(into, kTraceLength);
}

TEST_F(NcBootCycPar, DefaultValuesInTheirOrder) {
  // The expected stop time is (allowed_missed + 1) * cycle_us, limited to 200000. With a cycle of
  // 10000 us, 2 missed gives 3 * 10000 = 30000, 0 missed gives 10000, and 40 missed would give
  // 410000 and is cut to 200000.
  struct Row {
    const char* what;
    uint8_t live_sign, sim_mode;
    uint16_t allowed_missed;
    uint32_t stop_time;
  };
  const Row rows[] = {
      {"live sign on the drive", 0, 0, 2, 3 * 10000},
      {"live sign kept by the manager, simulated channel", 1, 2, 0, 10000},
      {"stop time at most 200 ms", 0, 0, 40, 200000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    build_one_channel();
    l->cycle_us = 10000;
    l->netinit[4] = row.live_sign;
    m->allowed_missed = row.allowed_missed;
    // Preset to the opposite of the expected result, so the check after the run proves that the
    // initialisation wrote it.
    m->net_err_to_objects = 1 - row.live_sign;
    ax->sim_on = row.sim_mode != 0;
    ax->sim_mode = row.sim_mode;
    // This value has to come back as the write of 2 to ParID 626 in the expected requests.
    nc_net_mod(m)->info.mux_prescale = 2;
    zr_drive_log_clear(kBus, kNode);
    ErrorRecord err{};
    idle([&] { BootCycPar_InitOrvantDefaultValues_NcMod(m, &err); });
    EXPECT_EQ(err.Number, 0u);
    EXPECT_EQ(list()->state, NC_CYCPAR_DONE);
    EXPECT_EQ(list()->phase, 2u);
    // The requests are compared in order. The write to 110 is sent only with a simulation mode and
    // comes first; the write of 0 to 189 is left out when the manager keeps the live sign. The
    // other three go out in each row.
    std::vector<Seen> want;
    if (row.sim_mode) want.push_back({110, 1, 0, row.sim_mode});
    want.push_back({144, 0, 0, 0});
    want.push_back({626, 1, 0, 2});
    if (!row.live_sign) want.push_back({189, 1, 0, 0});
    want.push_back({1179, 1, 0, row.stop_time});
    EXPECT_EQ(cyclic(), want);
    EXPECT_EQ(m->net_err_to_objects, row.live_sign);
    uint32_t trace_len = 0;
    std::memcpy(&trace_len, static_cast<uint8_t*>(nc_boot_ele(m, 6)->data) + 100, 4);
    EXPECT_EQ(trace_len, kTraceLength) << "the drive's trace length in the module object";
    TearDown();
  }
}

TEST_F(NcBootCycPar, DefaultValuesOfBothModulesSideBySide) {
  build_two();
  l->netinit[4] = 1;
  // Only the second drive refuses ParID 144. Each module has its own list and error record, so the
  // first must still end without an error.
  zr_drive_error(kBus, 2, 144, 4711, 0, FALSE);
  idle([&] { BootCycPar_InitOrvantDefaultValues_AllNcMod(l); });
  EXPECT_EQ(m->netinit_err.Number, 0u);
  EXPECT_EQ(nc_boot_cycpar_list(m)->state, NC_CYCPAR_DONE);
  EXPECT_EQ(m2->netinit_err.Number, 4711u) << "the failing module keeps its error";
  EXPECT_EQ(m2->netinit_err.ParID, 144u);
  EXPECT_EQ(nc_boot_cycpar_list(m2)->state, NC_CYCPAR_DRIVE_ERR);
}

TEST_F(NcBootCycPar, TestReadGivesTheErrorNumber) {
  build_one_channel();
  // Channels 0 and 1 are now present and 2 is not, so exactly two reads are expected, in channel
  // order.
  m->channel[1].present = 1;
  ErrorRecord err{};
  // Starts at a value the call is not expected to return, so the 0 checked below must come from
  // the call itself.
  unsigned r = 99;
  zr_drive_log_clear(kBus, kNode);
  idle([&] { r = BootCycPar_ReadParTestCycComm(m, &err); });
  EXPECT_EQ(r, 0u);
  EXPECT_EQ(cyclic(), (std::vector<Seen>{{144, 0, 0, 0}, {144, 0, 1, 0}})) << "one read per present channel";
  zr_drive_lose(kBus, kNode, ZR_DRIVE_LOSE_ANSWER, ZR_DRIVE_FOREVER);
  idle([&] { r = BootCycPar_ReadParTestCycComm(m, &err); });
  EXPECT_EQ(r, NC_NET_ERR_CYC_READ_TIMEOUT);
}

TEST_F(NcBootCycPar, WithoutMemoryForTheListNothingIsSentAndTheErrorSaysSo) {
  build_one_channel();
  zr_drive_log_clear(kBus, kNode);
  // Makes the allocation of the list fail once. The error's Info then carries the size asked for,
  // and the second call further down gets its memory and succeeds.
  zr_fault_arm("sm.malloc", 1);
  ErrorRecord err{};
  idle([&] { BootCycPar_InitOrvantDefaultValues_NcMod(m, &err); });
  EXPECT_EQ(err.Number, NC_ERR_NO_MEMORY);
  EXPECT_EQ(err.Info, sizeof(NC_CYCPAR_LIST));
  EXPECT_TRUE(cyclic().empty());
  ErrorRecord again{};
  unsigned r = 99;
  idle([&] { r = BootCycPar_ReadParTestCycComm(m, &again); });
  EXPECT_EQ(r, 0u) << "the list is taken once memory is there";
}

// The module data read over the cyclic channel: a drive whose channel 0 carries its
// parameter channel in the frames and whose interface offers cyclic reading (information
// 13), the reading enabled and run for all modules.
class NcBootCycParSysMod : public NcBootCycPar {
 protected:
  // The caller's changes are applied last, so a row can override the values set here. The log is
  // cleared at the end, which keeps the requests of the boot out of the expected ParIDs.
  void build_drive(std::function<void(ZR_DRIVE_BOOT_CFG&)> cfg = [](ZR_DRIVE_BOOT_CFG&) {}) {
    build_boot([&](ZR_DRIVE_BOOT_CFG& b) {
      b.drive_id = 4;
      b.hw_version = 7;
      b.bsl_version = 0x1203;
      b.bsl_length = 0x4000;
      b.os_length = 0x20000;
      cfg(b);
    });
    m->channel[1].present = m->channel[2].present = 0;
    nc_net_Init_Basic_PDO_Mapping(m);
    // The reading is enabled only with a usable information 13; 0 and 4553 both turn it off, as
    // the rows of EnabledOnlyWhereTheDriveOffersIt show.
    nc_boot(m)->last_info13 = 1;
    zr_drive_log_clear(kBus, kNode);
  }
  void read_all() {
    // The order matters: the first call decides for each module whether cyclic reading is enabled,
    // the second reads the data on that basis.
    idle([&] {
      BootCycPar_GetNcSysModDat_Enable_AllNcMod(l);
      BootCycPar_GetNcSysModDat_AllNcMod(l);
    });
  }
  std::vector<uint16_t> cyclic_ids() const {
    std::vector<uint16_t> v;
    for (const Seen& x : cyclic()) v.push_back(x.par_id);
    return v;
  }
};

TEST_F(NcBootCycParSysMod, ReadAfterTheDriveIsSynchronousAndReady) {
  build_drive();
  read_all();
  const NC_BOOT_MOD* b = nc_boot(m);
  EXPECT_EQ(b->cyc_read_enabled, 1u);
  EXPECT_EQ(m->netinit_err.Number, 0u);
  // ParIDs such as 1010, 1011 and 1013 occur once after 1001 and again after 1002, so the whole
  // sequence is compared and not just the set of ParIDs.
  EXPECT_EQ(cyclic_ids(), (std::vector<uint16_t>{178, 1072, 1062, 1001, 1010, 1011, 1013, 1063, 1064, 1060, 1062,
                                                 1002, 1010, 1011, 1013, 1063, 1060, 1062}))
      << "the status first, then the boot loader's and the operating system's data";
  EXPECT_EQ(b->bsl.length, 0x4000u);
  EXPECT_EQ(b->bsl.version, 0x1203u);
  EXPECT_EQ(b->os.length, 0x20000u);
  EXPECT_EQ(b->os.version, 0x5092u);
  EXPECT_EQ(b->bsl.state, NC_SYSMOD_VALID);
  EXPECT_EQ(b->os.state, NC_SYSMOD_VALID);
  EXPECT_EQ(b->drive_id, 4u) << "byte 12 of the boot loader's record, the section's byte 29";
  EXPECT_EQ(b->hw_version, 7u) << "byte 15, the section's byte 32";
  EXPECT_EQ(m->netinit_step, 300u);
  EXPECT_EQ(events(NC_EV_SYS_DRIVE_ID), (std::vector<uint8_t>{4}));
  EXPECT_EQ(events(NC_EV_SYS_HW_VERSION), (std::vector<uint8_t>{7}));
}

// An error of the drive lands in the module's error record and leaves the operating system's state
// at 0. A missing operating system and a drive that never becomes synchronous are not errors: they
// show only in os.state and not_synchron.
TEST_F(NcBootCycParSysMod, HowTheReadingEnds) {
  struct Row {
    const char* what;
    std::function<void(ZR_DRIVE_BOOT_CFG&)> cfg;
    std::function<void()> setup;
    bool never_synchronous;
    uint16_t error;           // the module's error afterwards
    uint8_t os_state, not_synchron;
  };
  const Row rows[] = {
      {"no operating system on the drive", [](ZR_DRIVE_BOOT_CFG& b) { b.no_os = TRUE; }, [] {}, false, 0,
       NC_SYSMOD_ABSENT, 0},
      {"the drive answers an error", [](ZR_DRIVE_BOOT_CFG&) {},
       [] { zr_drive_error(kBus, kNode, 1010, 4711, 0, FALSE); }, false, 4711, 0, 0},
      {"never synchronous: left to the acyclic reading", [](ZR_DRIVE_BOOT_CFG&) {}, [] {}, true, 0, 0, 1},
      {"the status read refused", [](ZR_DRIVE_BOOT_CFG&) {},
       [] { zr_drive_error(kBus, kNode, 178, 4712, 0, TRUE); }, false, 4712, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    build_drive(row.cfg);
    row.setup();
    // Clears the status bit again in each cycle, because the drive's next frame would set it;
    // clearing it once would not keep the drive from counting as synchronous.
    if (row.never_synchronous) on_cycle = [this] { m->cyc_par[0].drive_status &= ~0x100000u; };
    read_all();
    EXPECT_EQ(m->netinit_err.Number, row.error);
    EXPECT_EQ(nc_boot(m)->os.state, row.os_state);
    EXPECT_EQ(nc_boot(m)->not_synchron, row.not_synchron);
    if (row.not_synchron) {
      EXPECT_EQ(cyclic_ids(), std::vector<uint16_t>{}) << "no read before the drive is synchronous";
    }
    // The hook has to go before the next row, or that row's drive would never become synchronous
    // either.
    on_cycle = nullptr;
    TearDown();
  }
}

TEST_F(NcBootCycParSysMod, EnabledOnlyWhereTheDriveOffersIt) {
  struct Row {
    const char* what;
    std::function<void(NC_MOD*)> setup;
    uint8_t enabled;
  };
  // The first row meets every condition and each further row spoils exactly one, so a wrong result
  // points to the condition that was not checked.
  const Row rows[] = {
      {"all conditions hold", [](NC_MOD*) {}, 1},
      {"information 13 is 0", [](NC_MOD* x) { nc_boot(x)->last_info13 = 0; }, 0},
      {"information 13 is 4553", [](NC_MOD* x) { nc_boot(x)->last_info13 = 4553; }, 0},
      {"module option 0x8", [](NC_MOD* x) { x->options |= 0x8u; }, 0},
      {"channel 0 absent", [](NC_MOD* x) { x->channel[0].present = 0; }, 0},
      {"the parameter channel's answer not in the frames", [](NC_MOD* x) { nc_pdo_map(x, 0)->from[0].length = 0; }, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    build_drive();
    // Starts at 3 to make the side effect visible: enabling cuts drive_channels to 1, a refusal
    // leaves the 3 untouched.
    m->drive_channels = 3;
    row.setup(m);
    ErrorRecord err{};
    unsigned r = 99;
    idle([&] { r = BootCycPar_GetNcSysModDat_Enable_NcMod(m, &err); });
    // Not being able to read cyclically is no failure: the call returns 0 and sets no error in
    // either case, and only cyc_read_enabled tells the outcome.
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(err.Number, 0u);
    EXPECT_EQ(nc_boot(m)->cyc_read_enabled, row.enabled);
    EXPECT_EQ(m->drive_channels, row.enabled ? 1u : 3u);
    TearDown();
  }
}

}  // namespace

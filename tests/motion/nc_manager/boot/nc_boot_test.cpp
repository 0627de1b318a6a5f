// The network initialisation of one drive, run in a task beside the manager's cycles over
// a simulated drive with a boot loader: the whole sequence from an unknown state to phase
// 90, the checks that stop it, the older identification path, the waits that only enter
// an information, the start steps of a resumed initialisation and the repeated boot-state
// changes of the all-modules form.
#include <gtest/gtest.h>
#include "nc_boot_fixture.hpp"
#include "net/nc_net_pdo.h"

namespace {

using Ids = std::vector<uint16_t>;
using Cfg = std::function<void(ZR_DRIVE_BOOT_CFG&)>;

// The fixture's tests drive the module under test through run(), then read its fields, trace,
// error lists and the simulated drive's log. Table tests call TearDown themselves after a row, and
// the framework calls it once more at the end, so it must stand being called twice in a row.
class NcBoot : public ::testing::Test, protected NcBootFixture {
 protected:
  void TearDown() override {
    zr_platform_reset();
    c = TestConfig{};  // a table's next row builds its list afresh
  }
  // NetworkInit runs inside the idle task while idle() steps the manager's cycles. The result
  // starts at 99, so a run that has not ended within the 400 simulated seconds of idle() keeps 99
  // and fails a comparison with 0 or 1.
  unsigned run(uint32_t start, ErrorRecord* out = nullptr) {
    ErrorRecord err{};
    unsigned r = 99;
    idle([&] { r = NetworkInit(l, m, &err, start); });
    if (out) *out = err;
    return r;
  }
  // Looks through the current error and those still waiting in the FIFO, so a later entry does not
  // hide an earlier one. Number and Info are compared, the ParID is not.
  static bool has_error(const NC_OBJ_ELE* e, uint16_t number, uint32_t info) {
    for (const ErrorRecord& r : errors(e))
      if (r.Number == number && r.Info == info) return true;
    return false;
  }
  // Sets the answer to the version query on node 0. TearDown resets the platform, so a table row
  // has to set it again after its own build.
  void protocol_version(uint32_t v) { zr_plk_set_action(zr_plk_ident(kBus, 0), PL_ACT_GET_PROTOCOL_VERSION, 0, &v, 4); }
};

TEST_F(NcBoot, ResetIdentifyStartAndWaitUpToPhase90) {
  build_boot();
  ErrorRecord err{};
  ASSERT_EQ(run(0, &err), 0u) << err.Number;
  EXPECT_EQ(err.Number, 0u);
  EXPECT_EQ(events(NC_EV_NET_PHASE), (std::vector<uint8_t>{20, 10, 50, 60, 70, 80, 90}));
  EXPECT_EQ(m->net_phase, 90u);
  EXPECT_EQ(m->netinit_step, NC_NI_STEP_DONE);
  EXPECT_EQ(m->boot_state, NC_BOOT_SYSTEM);
  EXPECT_EQ(m->restart_ack, 1u) << "the operating system was started";
  EXPECT_EQ(m->cyclic_active, 1u);
  EXPECT_EQ(ax_ele->cmd_enabled, 1u);
  EXPECT_EQ(m->netinit_running, 0u);
  const NC_BOOT_MOD* b = nc_boot(m);
  EXPECT_EQ(b->drive_id, 4u);
  EXPECT_EQ(b->os.version, 0x5092u);
  EXPECT_EQ(b->os.state, NC_SYSMOD_VALID);
  EXPECT_EQ(b->bsl.state, NC_SYSMOD_VALID);
  EXPECT_EQ(m->drive_channels, 1u);
  EXPECT_EQ(zr_drive_boot_resets(kBus, kNode), 1u);
  EXPECT_EQ(zr_drive_boot_starts(kBus, kNode), 1u);
  // Service 1 selects the writes and service 0 the reads. Both ParIDs must be asserted present
  // before their order is compared, because index_of gives -1 for a missing one and -1 would pass
  // as the earlier position.
  const Ids w = requests(1);
  ASSERT_TRUE(has(w, 1050) && has(w, 1051));
  EXPECT_LT(index_of(w, 1050), index_of(w, 1051));
  const Ids r = requests(0);
  EXPECT_TRUE(has(r, 1438) && has(r, 1052) && has(r, 178));
  EXPECT_FALSE(has(r, 1001)) << "the identification block replaces the older reads";
  uint16_t v = 0;
  std::memcpy(&v, static_cast<uint8_t*>(ax_ele->data) + 10, 2);
  EXPECT_EQ(v, 0x5092u) << "the NCSYS version in the objects";
}

// A row changes one property of the drive and names the error that has to end the run before the
// start request 1051 is written. In the last row drive ID 13 meets cycle-time mode 2, and the
// other rows leave the mode at 0.
TEST_F(NcBoot, ChecksThatStopTheInitialisation) {
  struct Row {
    const char* what;
    Cfg cfg;
    uint8_t cycle_mode;
    uint16_t number;
    uint32_t info;
  };
  const Row rows[] = {
      {"boot state 32 after the reset", [](ZR_DRIVE_BOOT_CFG& c) { c.reset_to = 32; }, 0, NC_ERR_BOOT_AFTER_RESET, 32},
      {"operating system 0x50A2", [](ZR_DRIVE_BOOT_CFG& c) { c.os_version = 0x50A2; }, 0, NC_ERR_NCSYS_VERSION, 0x50A2},
      {"no operating system", [](ZR_DRIVE_BOOT_CFG& c) { c.os_version = 0; c.os_length = 0; }, 0, NC_ERR_NO_NCSYS, 0},
      {"cycle-time mode on drive ID 13", [](ZR_DRIVE_BOOT_CFG& c) { c.drive_id = 13; }, 2, NC_ERR_CYCLE_MODE, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    build_boot(row.cfg);
    c.plk[0].cycle_time_mode = row.cycle_mode;
    nc_pdo_map(m, 0)->variable = 1;
    ErrorRecord err{};
    EXPECT_EQ(run(0, &err), 1u);
    EXPECT_EQ(err.Number, row.number);
    EXPECT_EQ(err.Info, row.info);
    EXPECT_EQ(zr_drive_boot_starts(kBus, kNode), 0u) << "the operating system is not started";
    EXPECT_FALSE(has(requests(1), 1051));
    EXPECT_NE(m->net_phase_above0, 90u);
    // The two rows about the operating system must also switch the automatic initialisation off;
    // for the other two the flag is left unchecked.
    if (row.number == NC_ERR_NCSYS_VERSION || row.number == NC_ERR_NO_NCSYS) {
      EXPECT_EQ(m->auto_init_off, 1u);
    }
    // Resets the platform and the configuration, so the next row builds on a new drive and
    // inherits neither its log nor its counters.
    TearDown();
  }
}

// The two versions differ in the last hexadecimal digit alone: 0x5090 and 0x509F are both
// accepted, while the table above has 0x50A2 refused.
TEST_F(NcBoot, CompatibleOperatingSystemsAndTheCycleTimeModeOfDriveId12) {
  for (const UINT version : {0x5090u, 0x509Fu}) {
    SCOPED_TRACE(version);
    build_boot([&](ZR_DRIVE_BOOT_CFG& c) {
      c.os_version = version;
      c.drive_id = 12;
    });
    c.plk[0].cycle_time_mode = 3;
    // Drive ID 12 needs a mapped PDO: without this entry the run ends with NC_ERR_PDO_REQUIRED, as
    // the next test shows, and never gets to the cycle-time mode.
    nc_pdo_map(m, 0)->variable = 1;
    ErrorRecord err{};
    EXPECT_EQ(run(0, &err), 0u) << err.Number;
    const Ids w = requests(1);
    ASSERT_TRUE(has(w, 1583));
    EXPECT_LT(index_of(w, 1583), index_of(w, 1051)) << "the mode before the start";
    EXPECT_EQ(nc_boot(m)->cycle_mode, 3u);
    EXPECT_EQ(m->drive_channels, 3u) << "drive ID 12: three channels";
    TearDown();
  }
}

TEST_F(NcBoot, DriveIdTwelveWithoutPdoMappingIsRefused) {
  build_boot([](ZR_DRIVE_BOOT_CFG& c) { c.drive_id = 12; });
  ErrorRecord err{};
  EXPECT_EQ(run(0, &err), 1u);
  EXPECT_EQ(err.Number, NC_ERR_PDO_REQUIRED);
  EXPECT_EQ(err.Info, 12u);
}

TEST_F(NcBoot, OlderIdentificationPathOfABootLoader1154) {
  // The second axis has to be in the configuration before build_boot builds the objects from it.
  // It sits on channel 1, which a drive with one channel does not have.
  c.object("X2", NC_OBJ_AXIS, NC_IFTYP_PLK, 0, kNode, 1);
  build_boot([](ZR_DRIVE_BOOT_CFG& c) {
    // With the identification block switched off, the drive ID comes from the boot loader version.
    // ID 7 is set to differ from the expected 1, so a result of 1 cannot have come from the
    // drive's own setting.
    c.no_ident = 1;
    c.bsl_version = 1154;
    c.drive_id = 7;
  });
  // Set beforehand so that the 0 expected after the run shows that the initialisation took the
  // channel away.
  m->channel[1].present = 1;
  ErrorRecord err{};
  ASSERT_EQ(run(0, &err), 0u) << err.Number;
  EXPECT_EQ(nc_boot(m)->drive_id, 1u) << "boot loaders 1152 to 1156 are drive ID 1";
  EXPECT_EQ(m->drive_channels, 1u);
  EXPECT_EQ(m->channel[1].present, 0u);
  // Channel index 1 has an axis, which the project names X2, and a virtual axis, which it does not
  // name. Both must end up blocked, but the error goes to the named one.
  NC_OBJ_ELE* named = nullptr;
  NC_OBJ_ELE* unnamed = nullptr;
  for (unsigned k = 0; k < NC_ELE_PER_MODULE; ++k) {
    NC_OBJ_ELE* e = &m->first_ele[k];
    if (e->index != 1) continue;
    if (e->obj_type == NC_OBJ_AXIS) named = e;
    if (e->obj_type == NC_OBJ_V_AXIS) unnamed = e;
  }
  ASSERT_TRUE(named && unnamed);
  EXPECT_TRUE(has_error(named, NC_ERR_CHANNEL_NUMBER, 1));
  EXPECT_EQ(named->blocked, 1u);
  EXPECT_TRUE(errors(unnamed).empty()) << "an object outside the project gets no error";
  EXPECT_EQ(unnamed->blocked, 1u);
  const Ids r = requests(0);
  EXPECT_TRUE(has(r, 1001) && has(r, 1002) && has(r, 1010) && has(r, 1011));
  const Ids w = requests(1);
  EXPECT_EQ(std::count(w.begin(), w.end(), 1013), 1) << "only the operating system's section is asked";
  EXPECT_EQ(nc_boot(m)->os.state, NC_SYSMOD_VALID);
}

TEST_F(NcBoot, WaitsThatRunOutOnlyEnterAnInformation) {
  struct Row {
    const char* what;
    Cfg cfg;
    uint16_t number;
    uint32_t info;
    uint32_t ticks;
  };
  // The 400'000'000 microseconds equal the 400 seconds that idle() grants a run, so the awaited
  // condition cannot come true in time and the wait has to run out by itself.
  const Row rows[] = {
      {"never POWERLINK state 5", [](ZR_DRIVE_BOOT_CFG& c) { c.state_after = 4; }, NC_INF_CYC_ENABLE, 45, 4500},
      {"parameters never enabled", [](ZR_DRIVE_BOOT_CFG& c) { c.par_enable_us = 400'000'000; }, NC_INF_PAR_ENABLE, 0x30, 15000},
      {"never synchronous", [](ZR_DRIVE_BOOT_CFG& c) { c.sync_us = 400'000'000; }, NC_INF_NOT_SYNCHRON, 10, 999},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    build_boot(row.cfg);
    // Taken after the build, so its simulated time does not count. The difference covers the whole
    // initialisation, not just the wait, which is why the ticks are a lower bound.
    const uint32_t t0 = nc_boot_now();
    ErrorRecord err{};
    EXPECT_EQ(run(0, &err), 0u) << err.Number;
    EXPECT_GE(nc_boot_now() - t0, row.ticks);
    EXPECT_TRUE(has_error(ax_ele, row.number, row.info));
    EXPECT_EQ(m->net_phase_above0, 90u) << "the initialisation went on";
    EXPECT_EQ(nc_boot(m)->info_err.Number, 0u) << "the information record is emptied";
    TearDown();
  }
}

TEST_F(NcBoot, LostAnswerToTheResetCountsOnlyBeforeProtocolVersion2) {
  for (const uint32_t version : {2u, 1u}) {
    SCOPED_TRACE(version);
    build_boot([](ZR_DRIVE_BOOT_CFG& c) { c.lose_reset_answer = 1; });
    protocol_version(version);
    ErrorRecord err{};
    const unsigned r = run(0, &err);
    // The drive did carry out the reset although its answer was lost, and the module did not send
    // a second one under either version.
    EXPECT_EQ(zr_drive_boot_resets(kBus, kNode), 1u);
    if (version == 2) {
      EXPECT_EQ(r, 0u) << err.Number;
      EXPECT_EQ(m->net_phase_above0, 90u) << "the boot state read back decides";
    } else {
      EXPECT_EQ(r, 1u);
      EXPECT_EQ(err.ParID, 1050u);
      EXPECT_EQ(err.Number, NC_NET_ERR_TIMEOUT_WRITE);
    }
    TearDown();
  }
}

// A start value enters the sequence part way: 750 runs phases 80 and 90, 900 runs phase 90 and
// reads ParID 178, and 123 matches no step, so the run returns 0 without entering a phase.
TEST_F(NcBoot, StartStepsOfAResumedInitialisation) {
  struct Row {
    uint32_t start;
    std::vector<uint8_t> phases;
    bool reads;
  };
  const Row rows[] = {{750, {80, 90}, false}, {123, {}, false}, {900, {90}, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.start);
    build_boot();
    // Drops the requests logged during the build, so the lists checked below hold those of the
    // resumed run.
    zr_drive_log_clear(kBus, kNode);
    ErrorRecord err{};
    EXPECT_EQ(run(row.start, &err), 0u) << err.Number;
    EXPECT_EQ(events(NC_EV_NET_PHASE), row.phases);
    // Nothing is written to the drive but the hardware information's component selection
    // (10240) and the end of its order-text reads (1062), which steps 750 and 900 run.
    std::vector<uint16_t> writes = requests(1);
    writes.erase(std::remove_if(writes.begin(), writes.end(), [](uint16_t p) { return p == 10240 || p == 1062; }),
                 writes.end());
    EXPECT_TRUE(writes.empty()) << "nothing is written to the drive";
    EXPECT_EQ(has(requests(1), 10240), row.start != 123);
    // Both counters are unsigned, so a sum of 0 means neither a reset nor a start took place.
    EXPECT_EQ(zr_drive_boot_resets(kBus, kNode) + zr_drive_boot_starts(kBus, kNode), 0u);
    EXPECT_EQ(has(requests(0), 178), row.reads);
    if (row.start == 123) {
      EXPECT_EQ(m->net_phase_above0, 0u);
    } else {
      EXPECT_EQ(m->net_phase, 90u);
    }
    TearDown();
  }
}

TEST_F(NcBoot, NodeThatDoesNotStartTimesOutTheBootStateRead) {
  build_boot();
  // Changed after the build, so that the fixture is set up with a running node. The info 45 is
  // also that of the POWERLINK state wait above, but here it comes with an error that ends the
  // run.
  zr_plk_set_state(kBus, kNode, 1, 0, 1);
  ErrorRecord err{};
  const uint32_t t0 = nc_boot_now();
  EXPECT_EQ(run(0, &err), 1u);
  EXPECT_EQ(err.Number, NC_ERR_ACYC_ENABLE);
  EXPECT_EQ(err.Info, 45u);
  EXPECT_GE(nc_boot_now() - t0, NC_BOOT_TIMEOUT);
}

TEST_F(NcBoot, RepeatedBootStateChangeEntersTheDelayInformation) {
  struct Row {
    UINT from;
    uint16_t target;
    uint16_t info;
    uint8_t phase;
  };
  // The drive starts in the opposite state to the target: 32 goes back to the boot loader in phase
  // 20, and 16 goes on to the operating system in phase 50.
  for (const Row& row : {Row{32, NC_BOOT_LOADER, NC_INF_DELAY_RESET, 20}, Row{16, NC_BOOT_SYSTEM, NC_INF_DELAY_START, 50}}) {
    SCOPED_TRACE(row.target);
    build_boot([&](ZR_DRIVE_BOOT_CFG& c) { c.boot_state = row.from; });
    // Under version 1 a missing answer counts as a failure, as the lost reset answer above shows.
    protocol_version(1);
    l->netinit[3] = 1;
    // The module's view has to match the state given to the simulated drive, since no
    // initialisation has run here to read it.
    m->boot_state = static_cast<uint16_t>(row.from);
    // One request is lost on its way, so the drive can reach the target state only if the change
    // is asked for again.
    zr_drive_lose(kBus, kNode, ZR_DRIVE_LOSE_REQUEST, 1);
    idle([&] { ChangeBootStateAllNcMod(l, row.target, 0, 1); });
    EXPECT_TRUE(has_error(ax_ele, row.info, 0));
    EXPECT_EQ(zr_drive_boot_state(kBus, kNode), row.target);
    EXPECT_EQ(m->net_phase_above0, row.phase);
    // The delay is entered as information at the object; the module's own error record must stay
    // empty.
    EXPECT_EQ(m->netinit_err.Number, 0u);
    EXPECT_EQ(nc_boot_list(l)->boot_changed, 1u);
    EXPECT_EQ(m->restart_ack, row.target == NC_BOOT_SYSTEM ? 1u : 0u);
    TearDown();
  }
}

TEST_F(NcBoot, SimulatedNodeCountsChannelsByItsSimulationEntries) {
  build_boot();
  m->node_kind = NC_NODE_SIM;
  for (unsigned k = 0; k < NC_ELE_PER_MODULE; ++k) m->first_ele[k].named = 0;
  // All channels start as present, so a 0 found later was written by the function under test.
  for (unsigned c = 0; c < NC_AXIS_CHANNELS; ++c) m->channel[c].present = 1;
  m->first_ele[0].named = 1;  // the axis of channel 0
  m->first_ele[5].named = 1;  // the virtual axis of channel 2
  // Filled with arbitrary values to show that the function empties the record itself.
  ErrorRecord err{1, 2, 3};
  EXPECT_EQ(init_ncmod_max_channel(m, &err), 0u);
  EXPECT_EQ(err.Number, 0u) << "the record is left empty";
  // The count follows the highest channel in use, not the number of used ones: channels 0 and 2
  // are named, which gives 2 + 1 = 3, and the gap at channel 1 is marked absent.
  EXPECT_EQ(m->drive_channels, 3u);
  EXPECT_EQ(m->channel[0].present, 1u);
  EXPECT_EQ(m->channel[1].present, 0u);
  EXPECT_EQ(m->channel[2].present, 1u);
  // One named object is enough to keep a channel, so the unnamed partners on channels 0 and 2 stay
  // unblocked, and the objects of index 1 are blocked.
  for (unsigned k = 0; k < NC_ELE_PER_MODULE; ++k)
    EXPECT_EQ(m->first_ele[k].blocked, m->first_ele[k].index == 1 ? 1u : 0u) << k;
}

}  // namespace

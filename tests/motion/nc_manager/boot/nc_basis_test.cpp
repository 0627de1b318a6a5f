// The basis initialisation of two drives booted together: the first run takes both from
// the running operating system through reset, identification and start to phase 90, a run
// of kind 8 leaves the module at phase 90 alone and restores it, a run of kind 9 takes
// every module, a failing module does not stop the other, the run's edge cases (no reset,
// no module in the boot loader, a failed download) and a silent network with the switch
// "wait until a drive answers".
#include <gtest/gtest.h>
#include "boot/nc_supervisor.h"
#include "nc_boot_fixture.hpp"

namespace {

class NcBasis : public ::testing::Test, protected NcBootFixture {
 protected:
  void TearDown() override {
    zr_platform_reset();
    c = TestConfig{};
  }
  void basis(unsigned kind) {
    idle([&] {
      BasisInitExecute(l, kind);
      BasisInitEpilogue(l, kind);
    });
  }
  // A run that may not end: `seconds` of simulated time at most.
  void basis_for(unsigned kind, uint64_t seconds) {
    idle([&] {
      BasisInitExecute(l, kind);
      BasisInitEpilogue(l, kind);
    }, seconds);
  }
  uint8_t ng(unsigned ofs) const { return static_cast<const uint8_t*>(l->net_global)[ofs]; }
};

TEST_F(NcBasis, FirstRunTakesBothDrivesToPhase90) {
  build_two();
  basis(10);
  for (NC_MOD* x : {m, m2}) {
    SCOPED_TRACE(x->node);
    EXPECT_EQ(x->netinit_err.Number, 0u);
    EXPECT_EQ(x->net_phase, 90u);
    EXPECT_EQ(x->netinit_step, NC_NI_STEP_DONE);
    EXPECT_EQ(x->boot_state, NC_BOOT_SYSTEM);
    EXPECT_EQ(zr_drive_boot_resets(kBus, x->node), 1u);
    EXPECT_EQ(zr_drive_boot_starts(kBus, x->node), 1u);
  }
  EXPECT_EQ(events(NC_EV_NET_PHASE), (std::vector<uint8_t>{9, 9, 20, 20, 10, 10, 50, 50, 60, 60, 70, 70, 80, 80, 90, 90}))
      << "both modules pass each phase before either passes the next";
  EXPECT_EQ(ng(NC_NG_BASIS_PHASE), 90u);
  EXPECT_EQ(nc_boot_list(l)->sysmod_check, 1u);
}

TEST_F(NcBasis, KindEightRestoresTheModuleAtPhase90AndKindNineTakesAll) {
  build_two();
  basis(10);
  ASSERT_EQ(m->net_phase, 90u);
  set_net_phase(m2, 0);
  m->cyclic_active_snap = 1;  // at phase 90 when the run was commanded
  m2->cyclic_active_snap = 0;
  prologue(8);
  basis(8);
  EXPECT_EQ(zr_drive_boot_resets(kBus, kNode), 1u) << "the module at phase 90 is left alone";
  EXPECT_EQ(zr_drive_boot_resets(kBus, 2), 2u);
  EXPECT_EQ(m->net_phase, 90u) << "and restored";
  EXPECT_EQ(m->basis_init_off, 0u);
  EXPECT_EQ(m2->net_phase, 90u);
  m->cyclic_active_snap = m2->cyclic_active_snap = 1;
  prologue(9);
  basis(9);
  EXPECT_EQ(zr_drive_boot_resets(kBus, kNode), 2u);
  EXPECT_EQ(zr_drive_boot_resets(kBus, 2), 3u);
  EXPECT_EQ(m->net_phase, 90u);
  EXPECT_EQ(m2->net_phase, 90u);
  EXPECT_EQ(nc_boot(m)->prologue_mark, 0u);
}

TEST_F(NcBasis, FailingDriveDoesNotStopTheOther) {
  build_two();
  zr_drive_boot_defaults(&boot);
  boot.os_version = 0x50A2;
  zr_drive_boot_on(kBus, 2, &boot);
  basis(10);
  EXPECT_EQ(m->net_phase, 90u);
  EXPECT_EQ(m2->netinit_err.Number, NC_ERR_NCSYS_VERSION);
  EXPECT_EQ(m2->netinit_err.Info, 0x50A2u);
  EXPECT_NE(m2->net_phase, 90u);
  EXPECT_EQ(zr_drive_boot_starts(kBus, 2), 0u);
}

// The run's own edge cases: with control bit 0x2 no drive is reset, the identification
// still asks for the system-module check and the run goes on to phase 90; when no module
// passes the boot-state check the run ends after the system-module data; a module whose
// download failed carries 0xFFFF, is skipped by the later steps and does not reach 90.
TEST_F(NcBasis, RunWithoutResetWithoutAnyModuleAndWithAFailedDownload) {
  struct Row {
    const char* what;
    uint32_t ctrl;
    UINT reset_to;
    bool fail_download;
    UDINT resets, starts;
    uint8_t check, basis_phase, phase1, phase2;
    uint16_t err2;
  };
  const Row rows[] = {
      {"control bit 0x2", NC_CTRL_NO_RESET, 16, false, 0, 0, 1, 90, 90, 90, 0},
      {"no module in the boot loader", 0, 32, false, 1, 0, 0, 9, 0, 0, NC_ERR_BOOT_AFTER_RESET},
      {"download of the second failed", 0, 16, true, 1, 1, 1, 90, 90, 0, 0xFFFF},
  };
  static NC_MOD* failing = nullptr;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    build_two();
    zr_drive_boot_defaults(&boot);
    boot.reset_to = row.reset_to;
    for (USINT n : {kNode, USINT{2}}) zr_drive_boot_on(kBus, n, &boot);
    l->ctrl_bits = row.ctrl;
    failing = row.fail_download ? m2 : nullptr;
    const NC_BOOT_ENTRIES kept = nc_boot_entries;
    nc_boot_entries.transfer_ncsysmod = [](MC_NC_LIST*, const char*, unsigned) -> unsigned {
      if (failing) nc_boot(failing)->dl.err.Number = 32100;
      return 0;
    };
    basis(10);
    nc_boot_entries = kept;
    EXPECT_EQ(zr_drive_boot_resets(kBus, kNode) + zr_drive_boot_resets(kBus, 2), 2 * row.resets);
    EXPECT_EQ(zr_drive_boot_starts(kBus, kNode), row.starts);
    EXPECT_EQ(nc_boot_list(l)->sysmod_check, row.check);
    EXPECT_EQ(ng(NC_NG_BASIS_PHASE), row.basis_phase) << "the run's last phase";
    EXPECT_EQ(m->net_phase, row.phase1);
    EXPECT_EQ(m2->net_phase, row.phase2);
    EXPECT_EQ(m2->netinit_err.Number, row.err2);
    if (row.fail_download) {
      EXPECT_EQ(zr_drive_boot_starts(kBus, 2), 0u) << "skipped from the download on";
    }
    TearDown();
  }
}

// The switch "wait until a drive answers" with a silent drive: the run reads the boot
// states again after every 500 ticks and goes no further; each round takes the read's
// time-out and the pause.
TEST_F(NcBasis, NoDriveAnsweringWithTheWaitSwitchRepeatsTheBootStateRead) {
  build_two();
  l->netinit[2] = 1;
  for (USINT n : {kNode, USINT{2}}) zr_drive_lose(kBus, n, ZR_DRIVE_LOSE_ANSWER, ZR_DRIVE_FOREVER);
  basis_for(10, 110);
  std::vector<uint32_t> rounds;  // the times of the first module's phase 9
  for (uint32_t i = 0; i < trace_count(); ++i) {
    const NET_TRACE_ENTRY& e = trace(i);
    if (e.service == 0 && (e.data[0] | e.data[1] << 8) == NC_EV_NET_PHASE) {
      EXPECT_EQ(e.data[2], 9u) << "no step beyond the boot-state read";
      rounds.push_back(e.time);
    }
  }
  ASSERT_GE(rounds.size(), 4u) << "two rounds of both modules";
  for (size_t i = 2; i + 1 < rounds.size(); i += 2)
    EXPECT_GE(rounds[i] - rounds[i - 2], (NC_BOOT_TIMEOUT + 500u) * 10'000u) << "the time-out and 500 ticks";
  EXPECT_EQ(ng(NC_NG_BASIS_PHASE), 9u);
  EXPECT_EQ(nc_boot_list(l)->drive_answered, 0u);
  EXPECT_EQ(zr_drive_boot_resets(kBus, kNode) + zr_drive_boot_resets(kBus, 2), 0u);
}

}  // namespace

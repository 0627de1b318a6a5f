// The endless position over a drive reboot, through a booted NC manager whose drive is the
// drive-control library's network drive with an absolute encoder 1 (4096 increments per
// turn, a turn range of 16, 3600 units per turn) and the real path of the library (the
// deployment switches the simulation off; the drive's own motor model runs as the drive
// is a simulated one). The axis is placed 3.25 turns from the encoder's zero (a homing at
// the zero and a move) and homed there to 0: the block reads the encoder's data block through the NC manager and seals
// the endless-position record. The axis moves on by 25000 units; the drive is rebooted by
// a network initialisation of the axis (its software reset 1050 loses the homing and
// keeps the encoder's count) and the library reloaded; the record, registered again,
// restores the position with an absolute homing (procedure 5) to the restore offset.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_binding.h"
#include "mc_crc.h"
#include "mc_cycle_rig.hpp"
#include "mc_fixture.hpp"
#include "mc_locks.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_home.h"
#include "orv10/mc/mc_move.h"
#include "orv10/mc/mc_net.h"

namespace {

using mctest::McFixture;

constexpr uint32_t kIncrements = 4096, kTurns = 16, kUnits = 3600;

class McHomeRebootScenario : public McFixture {
 protected:
  void SetUp() override {
    McFixture::SetUp();
    to_phase90 = false;
    drive_kind = Drive::Library;
    library_units = kUnits;
    axis_attributes = " OrvantSimulation=\"OFF\"";
    // the drive's own settings before the manager boots it: its motor model on (110, as
    // the manager sends it to a simulated axis), the encoder's resolution (109) and
    // absolute turn range (887)
    boot(1, Library::Linked, [](MC_NC_LIST*) {
      write(110, 1, 2);
      write(109, kIncrements, 4);
      write(887, kTurns, 4);
    }, &Init, &exitMCLibrary);
    if (HasFatalFailure()) return;
    ax = axis(1);
    ASSERT_TRUE(until([&] { return obj()->initState >= 18; }, 30000)) << obj()->initState << ": " << logText();
    for (int i = 0; i < 5; ++i) cycle();
  }
  static void write(uint16_t par_id, uint32_t value, unsigned length) {
    uint8_t f[8] = {1, 1, static_cast<uint8_t>(par_id), static_cast<uint8_t>(par_id >> 8)};
    std::memcpy(f + 4, &value, length);
    uint8_t a[260];
    UDINT n = 0;
    ASSERT_TRUE(zr_drive_dispatch_acyclic(1, 1, f, 4 + length, a, sizeof a, &n));
    ASSERT_GE(n, 4u);
    ASSERT_EQ(a[2] | a[3] << 8, par_id) << "the drive took " << par_id;
  }
  static uint32_t read(uint16_t par_id) {
    uint8_t f[4] = {2, 0, static_cast<uint8_t>(par_id), static_cast<uint8_t>(par_id >> 8)};
    uint8_t a[260] = {};
    UDINT n = 0;
    zr_drive_dispatch_acyclic(1, 1, f, 4, a, sizeof a, &n);
    uint32_t v = 0;
    std::memcpy(&v, a + 4, 4);
    return v;
  }
  MC_OBJ* obj() const { return mc_obj_of(ax); }
  template <class F>
  bool until(F done, int cycles = 3000) {
    return mctest::untilCycled(done, [this] { cycle(); }, cycles);
  }
  void registerRecord() {
    MC_KV_InitEndlessPosition_typ init{};
    init.Axis = ax;
    init.DataAddress = rec;
    init.Execute = 1;
    MC_KV_InitEndlessPosition(&init);
    ASSERT_TRUE(init.Done) << init.ErrorID;
  }
  void power(bool on) {
    MC_Power_typ p{};
    mctest::powerCycled(p, ax, on, [this] { cycle(); }, 3000);
    ASSERT_FALSE(p.Error) << p.ErrorID;
    if (on) {
      ASSERT_TRUE(p.Status);
    } else {  // Enable falls: the block ends its call once the controller is off
      for (int i = 0; i < 100 && obj()->plcState != mcAXIS_DISABLED; ++i) cycle();
    }
  }
  void moveBy(float units) {
    MC_MoveAdditive_typ m{};
    m.Axis = ax;
    m.Distance = units;
    m.Velocity = 40.0f;
    m.Acceleration = m.Deceleration = 400.0f;
    m.Execute = 1;
    for (int i = 0; i < 20000 && !m.Done && !m.Error; ++i) {
      MC_MoveAdditive(&m);
      cycle();
    }
    ASSERT_TRUE(m.Done) << m.ErrorID;
    for (int i = 0; i < 20; ++i) cycle();
  }
  void home(uint8_t mode, float position = 0.0f) {
    MC_Home_typ h{};
    h.Axis = ax;
    h.HomingMode = mode;
    h.Position = position;
    h.Execute = 1;
    for (int i = 0; i < 3000 && !h.Done && !h.Error; ++i) {
      MC_Home(&h);
      cycle();
    }
    ASSERT_TRUE(h.Done) << "mode " << int(mode) << ": " << h.ErrorID << " state " << int(h.state) << ": " << logText();
    EXPECT_FALSE(h.Busy);
  }
  // The homing command's last value as it reached the drive (ParID 167).
  bool homingCommand(int32_t* pos, uint8_t* procedure, uint8_t* flags) {
    bool found = false;
    for (const ZR_DRIVE_LOG& r : requests(1)) {
      if (r.par_id != 167 || r.service != 1) continue;
      std::memcpy(pos, r.data, 4);
      *procedure = r.data[4];
      *flags = r.data[5];
      found = true;
    }
    return found;
  }
  ORV10AXIS_typ* ax = nullptr;
  MC_ENDLESS_COPY rec[2]{};  // the application's permanent variable: record and copy B
};

TEST_F(McHomeRebootScenario, TheRecordRestoresThePositionAfterADriveRebootAndAReload) {
  ASSERT_EQ(sizeof rec, 40u);
  ASSERT_EQ(mc_u8(ax, NC_AX_SIMULATION_ON), 0u);
  ASSERT_EQ(mc_u8(ax, NC_AX_SIMULATION_ON + 1), 0u) << "the library's real path";
  registerRecord();
  if (HasFatalFailure()) return;
  power(true);
  if (HasFatalFailure()) return;
  // placed 3.25 turns from the encoder's zero (11700 units: 3 turns and 1024 increments)
  // by a first homing where the encoder stands at its zero and a move
  home(1, 0.0f);
  if (HasFatalFailure()) return;
  moveBy(11.7f);
  if (HasFatalFailure()) return;
  EXPECT_EQ(read(245), 1024u) << "the encoder's position within the turn";

  zr_drive_log_clear(1, 1);
  home(1, 0.0f);
  if (HasFatalFailure()) return;
  int32_t pos = -1;
  uint8_t proc = 0xFF, flags = 0xFF;
  ASSERT_TRUE(homingCommand(&pos, &proc, &flags));
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(proc, 0u) << "direct homing";
  EXPECT_EQ(flags & 0x08u, 0u) << "fourth flag 0";
  EXPECT_EQ(mc_u8(ax, NC_AX_HOMING_OK), 1u);
  // the status read, the block's index and the block in segments
  std::vector<uint16_t> reads;
  bool index_sent = false;
  for (const ZR_DRIVE_LOG& r : requests(1)) {
    if (r.par_id == 1219 && r.service == 1) index_sent = true;
    if (r.service == 0 && (r.par_id == 178 || r.par_id == 999 || r.par_id == 1060 || r.par_id == 1061))
      reads.push_back(r.par_id);
  }
  EXPECT_TRUE(index_sent);
  const std::vector<uint16_t> after_status(std::find(reads.begin(), reads.end(), 999), reads.end());
  EXPECT_EQ(after_status, (std::vector<uint16_t>{999, 1060, 1060, 1060, 1060, 1060, 1061}))
      << "the list: the block, five segments and the last";
  EXPECT_NE(std::find(reads.begin(), reads.end(), 178), reads.end()) << "the drive status read";
  const MC_OBJ* o = obj();
  const uint32_t block[8] = {1024, 3, 0, kTurns, 1, kUnits, kIncrements, 0};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(o->encData[k], block[k]) << "word " << k;
  EXPECT_EQ(o->rangeOverflow, 0u) << "q = 57600";
  EXPECT_EQ(o->stepInt, 57600);
  EXPECT_EQ(o->mtRange, 16);
  EXPECT_EQ(rec[0].stepBase, mc_i32(ax, NC_AX_HOMING_OFFSET)) << "without a period: the homing offset";
  EXPECT_EQ(rec[0].stepBase, -11700);
  EXPECT_EQ(rec[0].posInStep, 11700);
  EXPECT_EQ(rec[0].crc, CalculateChecksum(&rec[0], 16));
  EXPECT_EQ(std::memcmp(&rec[0], &rec[1], sizeof rec[0]), 0) << "copy B";
  EXPECT_EQ(o->endlessPosValid, 1u);
  EXPECT_EQ(o->plcState, mcAXIS_STANDSTILL);

  moveBy(25.0f);
  if (HasFatalFailure()) return;
  const int32_t before = ax->position;
  EXPECT_NEAR(before, 25000, 2);
  EXPECT_EQ(rec[0].posInStep + rec[0].stepBase, before) << "the record follows the axis";
  power(false);
  if (HasFatalFailure()) return;

  // the drive rebooted: its software reset (which loses the homing and keeps the
  // encoder's count) and the start of its operating system, as at power-on; then the
  // network initialised again
  const UDINT resets = zr_drive_boot_resets(1, 1);
  write(1050, 0, 0);
  EXPECT_EQ(zr_drive_boot_resets(1, 1), resets + 1);
  EXPECT_EQ(mc_u8(ax, NC_AX_HOMING_OK), 1u) << "the manager has not seen it yet";
  write(1051, 24, 2);
  MC_KV_NetworkInit_typ ni{};
  ni.Axis = 0xFFFFFFFFu;  // the whole network
  ni.Mode = 260;
  ni.Execute = 1;
  for (int i = 0; i < 30000 && !ni.Done && !ni.Error; ++i) {
    MC_KV_NetworkInit(&ni);
    cycle();
  }
  ASSERT_TRUE(ni.Done) << ni.ErrorID << ": " << logText();
  // Done once the initialisation has ended: the module is in phase 90 at once
  ASSERT_EQ(nc->first_module->net_phase, 90) << logText();
  ASSERT_EQ(mc_u8(ax, NC_AX_NET_INIT), 1u);
  EXPECT_EQ(zr_drive_boot_state(1, 1), 32u) << "the operating system started again";
  for (int i = 0; i < 50; ++i) cycle();
  EXPECT_EQ(read(466), 0u) << "the drive's homing lost";
  EXPECT_EQ(read(178) & 0x200u, 0u) << "no longer 'homing succeeded'";
  // the manager's controller group reads 178 after its lists and takes bit 9 as failed:
  // with the homing lost it passes, and the library initialises the axis again
  EXPECT_TRUE(until([&] { return ax->all_groups_init == 1 && obj()->initState >= 18; }, 30000))
      << "groups " << int(ax->all_groups_init) << " initState " << obj()->initState;
  EXPECT_EQ(read(245), 796u) << "the count kept: 700 units into the eleventh turn";
  EXPECT_NEAR(ax->position, 36700, 2) << "the encoder's absolute position: 10 turns and 700 units";

  // the library unloaded and loaded again; the record registered again
  exitMCLibrary(1);
  ASSERT_EQ(Init(1), 0);
  ASSERT_TRUE(until([&] { return obj()->initState >= 18; }, 30000)) << obj()->initState;
  EXPECT_EQ(obj()->pEndlessPos, nullptr);
  registerRecord();
  if (HasFatalFailure()) return;
  EXPECT_EQ(obj()->endlessPosValid, 1u);
  zr_drive_log_clear(1, 1);
  home(11);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(homingCommand(&pos, &proc, &flags));
  EXPECT_EQ(proc, 5u) << "absolute homing";
  EXPECT_EQ(pos, obj()->restoreOffset) << "to the restore offset";
  EXPECT_EQ(obj()->restoreOffset, -11700) << "the record's base: the encoder stayed within half a range";
  for (int i = 0; i < 5; ++i) cycle();
  EXPECT_NEAR(ax->position, before, 1) << "the position before the reboot, within one increment";
  EXPECT_EQ(rec[0].crc, CalculateChecksum(&rec[0], 16));
}

}  // namespace


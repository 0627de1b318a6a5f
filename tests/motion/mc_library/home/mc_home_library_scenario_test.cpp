// MC_Home through a booted NC manager whose drives are the drive-control library's network
// drives (McFixture's Drive::Library): the library's homing procedure moves nothing of the
// drive modelled by the test. Two axes are homed to a position with mode 1 (direct homing,
// as an application homes its axes after start-up) and with the axis's configured mode 0;
// the drive's actual position is sampled in every NC cycle until the block is done. With
// an endless-position record the encoder's data block is read through the NC manager's
// read list and the record sealed; after a move and a reload of the library the record,
// registered again, homes the axis in mode 11 to the recorded position.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_binding.h"
#include "mc_cycle_rig.hpp"
#include "mc_fixture.hpp"
#include "mc_crc.h"
#include "mc_locks.h"
#include "orv10/mc/mc_drive.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_home.h"
#include "orv10/mc/mc_move.h"

namespace {

using mctest::McFixture;

class McHomeLibraryScenario : public McFixture {
 protected:
  void SetUp() override {
    McFixture::SetUp();
    to_phase90 = false;
    drive_kind = Drive::Library;
    boot(2, Library::Linked, {}, &Init, &exitMCLibrary);
    if (HasFatalFailure()) return;
    for (unsigned i = 1; i <= 2; ++i) ax[i - 1] = axis(i);
    ASSERT_TRUE(until([&] { return obj(0)->initState >= 18 && obj(1)->initState >= 18; }, 30000))
        << "initState " << obj(0)->initState << "/" << obj(1)->initState << ": " << logText();
    for (int i = 0; i < 5; ++i) cycle();
  }
  MC_OBJ* obj(int i) const { return mc_obj_of(ax[i]); }
  template <class F>
  bool until(F done, int cycles = 3000) {
    return mctest::untilCycled(done, [this] { cycle(); }, cycles);
  }
  // The homing command's value as it reached the drive (ParID 167: position, procedure,
  // flag bits), the last one logged.
  bool homingCommand(USINT node, int32_t* pos, uint8_t* procedure, uint8_t* flags) {
    bool found = false;
    for (const ZR_DRIVE_LOG& r : requests(node)) {
      if (r.par_id != 167 || r.service != 1) continue;
      std::memcpy(pos, r.data, 4);
      *procedure = r.data[4];
      *flags = r.data[5];
      found = true;
    }
    return found;
  }
  // A ParID of node `node`'s drive read through its acyclic channel (answered at once).
  int32_t readDrive(USINT node, uint16_t par_id) {
    const uint8_t f[4] = {++seq, 0, static_cast<uint8_t>(par_id), static_cast<uint8_t>(par_id >> 8)};
    uint8_t a[260] = {};
    UDINT got = 0;
    EXPECT_TRUE(zr_drive_dispatch_acyclic(1, node, f, 4, a, sizeof a, &got));
    int32_t v = 0;  // the value's bytes, as many as the drive answered (at most 4)
    if (got > 4) std::memcpy(&v, a + 4, got - 4 < 4 ? got - 4 : 4);
    return v;
  }
  ORV10AXIS_typ* ax[2] = {nullptr, nullptr};
  uint8_t seq = 100;
};

struct Sample {
  int32_t position;
  uint16_t plc;
};

TEST_F(McHomeLibraryScenario, HomesTwoAxesToPositionZeroAndReportsDone) {
  MC_Home_typ h[2]{};
  for (int i = 0; i < 2; ++i) {
    h[i].Axis = ax[i];
    h[i].HomingMode = 1;
    h[i].Position = 0.0f;
    h[i].Execute = 1;
    zr_drive_log_clear(1, static_cast<USINT>(i + 1));
  }
  std::vector<Sample> trace[2];
  int calls = 0;
  for (; calls < 2000 && !(h[0].Done && h[1].Done); ++calls) {
    for (int i = 0; i < 2; ++i) {
      MC_Home(&h[i]);
      ASSERT_FALSE(h[i].Error) << "axis " << i << ": " << h[i].ErrorID << " state " << int(h[i].state) << " calls " << calls << " plc " << obj(i)->plcState << " init " << obj(i)->initState << " sb " << std::hex << h[i].statusBuffer << std::dec << " ans " << mc_u16(ax[i], NC_AX_SVC_ANSWER) << " pid " << ax[i]->par_id << " ok " << int(mc_u8(ax[i], NC_AX_HOMING_OK)) << " mm " << mc_u16(ax[i], NC_AX_DRIVE_CMD);
      trace[i].push_back({ax[i]->position, obj(i)->plcState});
    }
    cycle();
  }
  ASSERT_TRUE(h[0].Done && h[1].Done) << "states " << int(h[0].state) << "/" << int(h[1].state)
                                      << " homingOK " << int(reinterpret_cast<uint8_t*>(ax[0])[NC_AX_HOMING_OK]);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(h[i].Busy);
    int32_t pos = -1;
    uint8_t proc = 0xFF, flags = 0xFF;
    ASSERT_TRUE(homingCommand(static_cast<USINT>(i + 1), &pos, &proc, &flags)) << "the homing command reached the drive";
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(proc, 0u) << "mode 1: direct homing";
    EXPECT_EQ(flags & 0x08u, 0u) << "fourth flag 0";
    EXPECT_EQ(reinterpret_cast<uint8_t*>(ax[i])[NC_AX_HOMING_PROCEDURE], 0u);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(ax[i])[NC_AX_HOMING_OK], 1u);
    EXPECT_EQ(ax[i]->position, 0) << "homed to 0 drive units";
    EXPECT_EQ(obj(i)->plcState, mcAXIS_DISABLED) << "controller off: Disabled again";
    EXPECT_EQ(obj(i)->activeFbId, 0u) << "the axis released";
    // per cycle: homing while the block runs, the position at 0 once the drive is homed
    bool homing_seen = false;
    for (const Sample& s : trace[i]) homing_seen |= s.plc == mcAXIS_HOMING;
    EXPECT_TRUE(homing_seen);
    EXPECT_EQ(trace[i].back().position, 0);
  }
  // Done holds while Execute stays TRUE; falls with it
  for (int i = 0; i < 2; ++i) {
    MC_Home(&h[i]);
    EXPECT_TRUE(h[i].Done);
    h[i].Execute = 0;
    MC_Home(&h[i]);
    EXPECT_FALSE(h[i].Done);
  }
  // the cycle hook takes the homed axis into its upkeep
  EXPECT_TRUE(until([&] { return obj(0)->initState == 19 && obj(1)->initState == 19; }, 200));
}

// A homed network drive can have its parameter groups initialised again: after MC_Home
// (mode 1, Done) the drive's general status bits (178) carry no 0x200, which the NC
// manager's controller group reads after its lists as "end without marking the group",
// and its home-valid word (466) is 512. MC_KV_InitAxisPar (the manager's global
// initialisation, 4/512) then ends Done with every group initialised.
TEST_F(McHomeLibraryScenario, AHomedDriveHasItsGroupsInitialisedAgain) {
  MC_Home_typ h{};
  h.Axis = ax[0];
  h.HomingMode = 1;
  h.Position = 1.0f;
  h.Execute = 1;
  for (int i = 0; i < 2000 && !h.Done && !h.Error; ++i) {
    MC_Home(&h);
    cycle();
  }
  ASSERT_TRUE(h.Done) << h.ErrorID << " state " << int(h.state) << ": " << logText();
  EXPECT_EQ(ax[0]->position, 1000);
  EXPECT_EQ(readDrive(1, 178) & 0x200, 0) << "no homing bit in the general status";
  EXPECT_EQ(readDrive(1, 466) & 0xFFFF, 512) << "the home-valid word";
  h.Execute = 0;
  MC_Home(&h);
  MC_KV_InitAxisPar_typ p{};
  p.Axis = ax[0];
  p.Execute = 1;
  int cycles = 0;
  for (; cycles < 20000 && !p.Done && !p.Error; ++cycles) {
    MC_KV_InitAxisPar(&p);
    cycle();
  }
  ASSERT_TRUE(p.Done) << p.ErrorID << " after " << cycles << " cycles, all groups "
                      << int(mc_u8(ax[0], NC_AX_GLOBAL_INIT)) << ": " << logText();
  EXPECT_EQ(mc_u8(ax[0], NC_AX_GLOBAL_INIT), 1u) << "every group initialised";
  EXPECT_EQ(ax[0]->position, 1000) << "the homed position stays";
}

TEST_F(McHomeLibraryScenario, HomesToAPositionInUnitsAndTheHookFollowsIt) {
  // factor 1000 drive units per unit (PLCopen_ModPos "0,1000"): 2.5 units are 2500
  MC_Home_typ h{};
  h.Axis = ax[0];
  h.HomingMode = 1;
  h.Position = 2.5f;
  h.Execute = 1;
  std::vector<int32_t> positions;
  for (int i = 0; i < 2000 && !h.Done && !h.Error; ++i) {
    MC_Home(&h);
    positions.push_back(ax[0]->position);
    cycle();
  }
  ASSERT_TRUE(h.Done) << h.ErrorID << " state " << int(h.state);
  EXPECT_EQ(mc_i32(ax[0], NC_AX_HOMING_POSITION), 2500);
  EXPECT_EQ(ax[0]->position, 2500);
  // the position jumps once, from where the drive stood to the homing position
  int jumps = 0;
  for (size_t k = 1; k < positions.size(); ++k) jumps += positions[k] != positions[k - 1];
  EXPECT_LE(jumps, 1);
  EXPECT_TRUE(until([&] { return obj(0)->initState == 19; }, 200));
  for (int i = 0; i < 5; ++i) cycle();
  EXPECT_EQ(obj(0)->periodPos, 2500) << "the hook's position follows the homed one";
}

TEST_F(McHomeLibraryScenario, ConfiguredModeUsesTheCopiesTakenAtInitialisation) {
  // mode 0: the procedure and fourth flag the library copied at the axis's initialisation
  uint8_t* b = reinterpret_cast<uint8_t*>(ax[0]);
  obj(0)->cfgHomingProcedure = 0;
  obj(0)->cfgHomingFlag4 = 0;
  b[NC_AX_HOMING_PROCEDURE] = 4;  // the application's own value, replaced by the copy
  MC_Home_typ h{};
  h.Axis = ax[0];
  h.HomingMode = 0;
  h.Position = -1.0f;
  h.Execute = 1;
  for (int i = 0; i < 2000 && !h.Done && !h.Error; ++i) {
    MC_Home(&h);
    cycle();
  }
  ASSERT_TRUE(h.Done) << h.ErrorID << " state " << int(h.state);
  EXPECT_EQ(b[NC_AX_HOMING_PROCEDURE], 0u);
  EXPECT_EQ(ax[0]->position, -1000);
}

TEST_F(McHomeLibraryScenario, WithARecordTheDataBlockIsReadAndTheRecordSealed) {
  MC_ENDLESS_COPY rec[2]{};
  MC_KV_InitEndlessPosition_typ init{};
  init.Axis = ax[0];
  init.DataAddress = rec;
  init.Execute = 1;
  MC_KV_InitEndlessPosition(&init);
  ASSERT_TRUE(init.Done) << init.ErrorID;
  EXPECT_EQ(obj(0)->pEndlessPos, rec);
  MC_Home_typ h{};
  h.Axis = ax[0];
  h.HomingMode = 1;
  h.Execute = 1;
  zr_drive_log_clear(1, 1);
  for (int i = 0; i < 3000 && !h.Done && !h.Error; ++i) {
    MC_Home(&h);
    cycle();
  }
  ASSERT_TRUE(h.Done) << h.ErrorID << " state " << int(h.state) << " list " << int(obj(0)->parList.hdr.accepted)
                      << int(obj(0)->parList.hdr.rejected) << ": " << logText();
  // the block the drive answered: its encoder's ratio and resolution as the INIT module set them
  const MC_OBJ* o = obj(0);
  EXPECT_EQ(o->encData[5], 1000u) << "ratio numerator: units per revolution (673)";
  EXPECT_EQ(o->encData[4], 1u) << "ratio denominator (674)";
  EXPECT_NE(o->encData[6], 0u) << "turn resolution";
  bool index_sent = false, read_block = false;
  for (const ZR_DRIVE_LOG& r : requests(1)) {
    index_sent |= r.par_id == 1219 && r.service == 1;
    read_block |= r.par_id == 1061;
  }
  EXPECT_TRUE(index_sent) << "the data block's index written";
  EXPECT_TRUE(read_block) << "the block read to its last segment";
  EXPECT_EQ(rec[0].crc, CalculateChecksum(&rec[0], 16));
  EXPECT_EQ(std::memcmp(&rec[0], &rec[1], sizeof rec[0]), 0) << "copy B";
  EXPECT_EQ(o->endlessPosValid, 1u);
  EXPECT_EQ(rec[0].stepBase, mc_i32(ax[0], NC_AX_HOMING_OFFSET)) << "without a period: the homing offset";
  EXPECT_EQ(rec[0].posInStep, ax[0]->position - rec[0].stepBase);
}

TEST_F(McHomeLibraryScenario, AReloadedLibraryHomesToTheRecordedPositionInModeEleven) {
  MC_ENDLESS_COPY rec[2]{};
  auto register_record = [&] {
    MC_KV_InitEndlessPosition_typ init{};
    init.Axis = ax[0];
    init.DataAddress = rec;
    init.Execute = 1;
    MC_KV_InitEndlessPosition(&init);
    ASSERT_TRUE(init.Done) << init.ErrorID;
  };
  auto home = [&](uint8_t mode) {
    MC_Home_typ h{};
    h.Axis = ax[0];
    h.HomingMode = mode;
    h.Execute = 1;
    for (int i = 0; i < 3000 && !h.Done && !h.Error; ++i) {
      MC_Home(&h);
      cycle();
    }
    ASSERT_TRUE(h.Done) << "mode " << int(mode) << ": " << h.ErrorID << " state " << int(h.state);
  };
  register_record();
  home(1);
  if (HasFatalFailure()) return;
  MC_Power_typ p{};
  mctest::powerCycled(p, ax[0], true, [this] { cycle(); }, 3000);
  ASSERT_TRUE(p.Status) << p.ErrorID;
  MC_MoveAdditive_typ m{};
  m.Axis = ax[0];
  m.Distance = 25.0f;  // 25000 drive units
  m.Velocity = 40.0f;
  m.Acceleration = m.Deceleration = 400.0f;
  m.Execute = 1;
  for (int i = 0; i < 20000 && !m.Done && !m.Error; ++i) {
    MC_MoveAdditive(&m);
    cycle();
  }
  ASSERT_TRUE(m.Done) << m.ErrorID;
  for (int i = 0; i < 20; ++i) cycle();
  const int32_t before = ax[0]->position;
  EXPECT_NEAR(before, 25000, 2);
  EXPECT_EQ(rec[0].posInStep + rec[0].stepBase, before) << "the record follows the axis in every cycle";
  EXPECT_EQ(rec[0].crc, CalculateChecksum(&rec[0], 16));

  // the library unloaded and loaded again: its records start afresh
  exitMCLibrary(1);
  ASSERT_EQ(Init(1), 0);
  ASSERT_TRUE(until([&] { return obj(0)->initState >= 18; }, 30000)) << obj(0)->initState;
  EXPECT_EQ(obj(0)->pEndlessPos, nullptr);
  register_record();
  EXPECT_EQ(obj(0)->endlessPosValid, 1u);
  zr_drive_log_clear(1, 1);
  home(11);
  if (HasFatalFailure()) return;
  int32_t pos = -1;
  uint8_t proc = 0xFF, flags = 0;
  ASSERT_TRUE(homingCommand(1, &pos, &proc, &flags));
  // on the simulation target every axis runs in the deployment's simulation mode (the
  // byte after SimulationON): the restore homes directly to the recorded position, where
  // a drive with an absolute encoder gets an absolute homing with the restore offset
  ASSERT_NE(reinterpret_cast<uint8_t*>(ax[0])[NC_AX_SIMULATION_ON + 1], 0u);
  EXPECT_EQ(proc, 0u) << "direct homing";
  EXPECT_EQ(pos, before) << "to the recorded position";
  for (int i = 0; i < 5; ++i) cycle();
  EXPECT_EQ(ax[0]->position, before) << "the position before the reload";
  EXPECT_EQ(rec[0].crc, CalculateChecksum(&rec[0], 16));
}

// The procedures the drive-control library does not run (7, 9 and 135: modes 9, 13 and 10)
// are refused by the drive with 31240; the block ends in error with the axis in ErrorStop,
// and the drive's number is in the axis's error record.
TEST_F(McHomeLibraryScenario, ProceduresTheDriveRefusesEndTheBlockInError) {
  const struct { uint8_t mode, procedure; } cases[] = {{9, 7}, {10, 135}, {13, 9}};
  MC_Power_typ p{};
  mctest::powerCycled(p, ax[0], true, [this] { cycle(); }, 3000);
  ASSERT_TRUE(p.Status) << p.ErrorID;
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.mode));
    zr_drive_log_clear(1, 1);
    MC_Home_typ h{};
    h.Axis = ax[0];
    h.HomingMode = c.mode;
    h.Execute = 1;
    for (int i = 0; i < 3000 && !h.Done && !h.Error; ++i) {
      MC_Home(&h);
      cycle();
    }
    ASSERT_TRUE(h.Error) << "state " << int(h.state);
    EXPECT_FALSE(h.Done);
    int32_t pos = 0;
    uint8_t proc = 0xFF, flags = 0;
    ASSERT_TRUE(homingCommand(1, &pos, &proc, &flags));
    EXPECT_EQ(proc, c.procedure);
    EXPECT_NE(mc_u8(ax[0], NC_AX_ERR_COUNTS), 0u) << "a drive error pending";
    EXPECT_EQ(h.ErrorID, mcERR_HOMING_NOT_POSSIBLE) << "the movement ended without success";
    EXPECT_EQ(obj(0)->plcState, mcAXIS_ERRORSTOP);
    // the error-text record's current error {ParID, Number, Info} after its four counter bytes
    EXPECT_EQ(mc_u16(ax[0], NC_AX_ERR_COUNTS + 4), 167u);
    EXPECT_EQ(mc_u16(ax[0], NC_AX_ERR_COUNTS + 6), 31240u) << "the drive's refusal";
    h.Execute = 0;
    MC_Home(&h);
    // the error acknowledged and the axis back in StandStill
    MC_Reset_typ rs{};
    rs.Axis = ax[0];
    rs.Execute = 1;
    for (int i = 0; i < 3000 && !rs.Done && !rs.Error; ++i) {
      MC_Reset(&rs);
      cycle();
    }
    ASSERT_TRUE(rs.Done) << rs.ErrorID;
  }
}

}  // namespace

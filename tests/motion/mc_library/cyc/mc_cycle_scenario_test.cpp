// One POWERLINK drive with X1 (a real axis without period) through the loaded NC manager
// and the library's core bound in the same loader phase, cycle by cycle: the channel's
// cyclic-data configuration, the axis's initialisation sequence, power on and off twice,
// the status and the motor torque read cyclically.
//
// The drive is the simulated drive's motion behaviour over its ParID store (McFixture):
// it switches its controller and keeps every ParID written, but it does not serve the
// PLCopen cyclic frames, so the test answers in a from-drive frame of its own, which the
// channel's frame descriptor names, as a drive does (the counter echoed, the torque in
// the requested area's data); it reports its drive ready
// (status bit 19) and switches its controller off once a quick stop has ended, as the
// drive-control library's network drive is to do with its stop handlers.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "mc_axis_state.h"
#include "mc_binding.h"
#include "mc_cycdata.h"
#include "mc_cycle_rig.hpp"
#include "mc_fixture.hpp"
#include "mc_globals.h"
#include "mc_locks.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_errors.h"

namespace {

using mctest::McFixture;

class McCycleScenario : public McFixture {
 protected:
  void SetUp() override {
    McFixture::SetUp();
    to_phase90 = false;
    boot(1, Library::Linked, {}, &Init, &exitMCLibrary);
    if (HasFatalFailure()) return;
    x1 = axis(1);
    o = mc_obj_of(x1);
    mm = o->pMcMod;
    zr_drive_set_status_bit(1, 1, 0, 19, TRUE);
  }
  // From here on the test is the drive's from-drive frame.
  void answerFrames() {
    NC_CYC_DATA_REC& cd = nc->first_module->cyc_data[0];
    ASSERT_GE(cd.from_length, 6u);
    ASSERT_LE(cd.from_length, sizeof from);
    cd.from_frame = from;
  }
  // One NC cycle, then the drive's answer in the from-drive frame: the counter of the
  // last to-drive frame and the torque at the start of the area's data.
  void driveCycle() {
    cycle();
    const NC_CYC_DATA_REC& cd = nc->first_module->cyc_data[0];
    if (cd.to_frame) {
      from[0] = cd.to_frame[0];
      std::memcpy(from + 2, &torque, 4);
    }
    uint16_t command = 0;
    std::memcpy(&command, reinterpret_cast<uint8_t*>(x1) + NC_AX_DRIVE_CMD, 2);
    // A quick stop that ends within the NC manager's stop step (one that outlasts it
    // shows in the status word as the drive's own stop, 261/136, which is ErrorStop),
    // then the controller off.
    for (const ZR_DRIVE_LOG& r : requests(1)) {
      if (r.par_id != 524) continue;
      zr_drive_set_status_bit(1, 1, 0, 12, FALSE);
      if (command == 0) zr_drive_set_status_bit(1, 1, 0, 8, FALSE);
    }
  }
  float stored(UINT par_id) {
    float v = 0;
    zr_drive_motion_get(1, 1, 0, par_id, &v, 4);
    return v;
  }
  uint32_t storedWord(UINT par_id, UINT size) {
    uint32_t v = 0;
    zr_drive_motion_get(1, 1, 0, par_id, &v, size);
    return v;
  }
  template <class F>
  bool until(F done, int cycles = 3000) {
    return mctest::untilCycled(done, [this] { driveCycle(); }, cycles);
  }
  void power(MC_Power_typ& p, bool enable, int max = 3000) {
    mctest::powerCycled(p, x1, enable, [this] { driveCycle(); }, max);
  }
  ORV10AXIS_typ* x1 = nullptr;
  MC_OBJ* o = nullptr;
  MC_MOD* mm = nullptr;
  uint8_t from[64] = {0};
  float torque = 12.5f;
};

TEST_F(McCycleScenario, ConfiguresInitialisesPowersReadsAndStopsTwice) {
  std::vector<uint16_t> states;
  ASSERT_TRUE(until([&] {
    if (states.empty() || states.back() != o->initState) states.push_back(o->initState);
    return o->initState == 18;
  }, 30000)) << "initState " << o->initState << ", cycCfgState " << mm->cycCfgState << ": " << logText();
  states.erase(std::remove(states.begin(), states.end(), uint16_t{0}), states.end());
  // a drive seen for the first time: the restart acknowledged (2, 3) and the global
  // initialisation asked for (4, 5) before the ParIDs of the sequence
  EXPECT_EQ(states, (std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8, 15, 18}));
  driveCycle();  // the first upkeep
  answerFrames();
  EXPECT_EQ(mm->cycCfgState, 9u);
  EXPECT_EQ(mm->cyc.cycConfigured, 1u);
  EXPECT_EQ(storedWord(207, 2), 234u) << "the selector's ParID to the drive";
  EXPECT_EQ(storedWord(232, 1), mm->cyc.write[mm->cyc.selSlot].frameOfs) << "at the selector's place";
  EXPECT_EQ(storedWord(798, 4), 2u) << "the cam automat's message mode, by 165/264";
  EXPECT_EQ(o->plcState, mcAXIS_DISABLED);

  MC_Power_typ p{};
  power(p, true);
  ASSERT_TRUE(p.Status) << p.ErrorID << " state " << int(p.state) << ": " << logText();
  EXPECT_EQ(o->plcState, mcAXIS_STANDSTILL);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(x1)[NC_AX_CONTROLLER_ON], 1u);

  MC_ReadStatus_typ rs{};
  rs.Axis = x1;
  rs.Enable = 1;
  MC_ReadStatus(&rs);
  EXPECT_TRUE(rs.Valid);
  EXPECT_TRUE(rs.StandStill);
  EXPECT_FALSE(rs.Disabled);

  zr_drive_log_clear(1, 1);
  MC_ReadActualTorque_typ t{};
  mctest::readTorqueCycled(t, x1, [this] { driveCycle(); }, 500);
  ASSERT_TRUE(t.Valid) << t.ErrorID << " state " << int(t.state) << " sent " << int(mm->cyc.counterSent) << " recv "
                       << int(mm->cyc.counterReceived) << " target " << int(mm->cyc.rotationTarget) << " rot "
                       << int(mm->cyc.areasInRotation) << " list " << int(o->parList.hdr.accepted)
                       << int(o->parList.hdr.rejected) << " div " << int(mm->cyc.divCount) << "/" << int(mm->cyc.divReload);
  EXPECT_EQ(t.Torque, torque) << "the drive's torque";
  EXPECT_EQ(storedWord(236, 2), 277u);
  EXPECT_EQ(storedWord(234, 1), 0u);
  EXPECT_EQ(storedWord(235, 1), 0u);
  const MC_CYC_SECTION& c = mm->cyc;
  EXPECT_GE(static_cast<int8_t>(static_cast<uint8_t>(c.counterReceived - c.counterSent + c.areasInRotation)), 0);

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round == 1) {
      zr_drive_log_clear(1, 1);
      power(p, true);
      ASSERT_TRUE(p.Status) << p.ErrorID;
    }
    zr_drive_log_clear(1, 1);
    power(p, false);
    EXPECT_FALSE(p.Error) << p.ErrorID;
    EXPECT_EQ(p.state, 0u) << "the stop went through";
    EXPECT_EQ(reinterpret_cast<uint8_t*>(x1)[NC_AX_CONTROLLER_ON], 0u);
    EXPECT_EQ(o->plcState, mcAXIS_DISABLED);
    bool quickstop = false;
    for (const ZR_DRIVE_LOG& r : requests(1)) quickstop |= r.par_id == 524;
    EXPECT_TRUE(quickstop) << "stop request 1: the quick stop";
  }
}

}  // namespace

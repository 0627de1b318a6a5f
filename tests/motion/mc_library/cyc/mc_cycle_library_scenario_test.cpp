// The cycle scenario of mc_cycle_scenario_test.cpp with the drive-control library as the
// POWERLINK drive's behaviour (McFixture's Drive::Library, as the runner's simulated
// drives have it), nothing of the drive modelled by the test: the library reports its
// drive ready, answers the cyclic frames the channel's descriptor names (the counter
// echoed, the requested ParIDs' values) and ends the quick stop of a power-off with its
// controller off. The test only sets the motor torque, a ParID of the network drive.
// The drive's cyclic configuration is written, not read back: what reached it is read
// from the node's request log.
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

class McCycleLibraryScenario : public McFixture {
 protected:
  void SetUp() override {
    McFixture::SetUp();
    to_phase90 = false;
    drive_kind = Drive::Library;
    boot(1, Library::Linked, {}, &Init, &exitMCLibrary);
    if (HasFatalFailure()) return;
    x1 = axis(1);
    o = mc_obj_of(x1);
    mm = o->pMcMod;
  }
  // A request of the drive's acyclic channel, answered at once: the answer.
  std::vector<uint8_t> acyc(uint16_t par_id, bool write, const void* data = nullptr, size_t n = 0) {
    std::vector<uint8_t> f = {++seq, static_cast<uint8_t>(write ? 1 : 0), static_cast<uint8_t>(par_id),
                              static_cast<uint8_t>(par_id >> 8)};
    if (data) f.insert(f.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
    std::vector<uint8_t> a(260);
    UDINT got = 0;
    EXPECT_TRUE(zr_drive_dispatch_acyclic(1, 1, f.data(), static_cast<UDINT>(f.size()), a.data(), 260, &got));
    a.resize(got);
    return a;
  }
  uint32_t read(uint16_t par_id, size_t size) {
    const std::vector<uint8_t> a = acyc(par_id, false);
    uint32_t v = 0;
    if (a.size() >= 4 + size) std::memcpy(&v, a.data() + 4, size);
    return v;
  }
  template <class F>
  bool until(F done, int cycles = 3000) {
    return mctest::untilCycled(done, [this] { cycle(); }, cycles);
  }
  void power(MC_Power_typ& p, bool enable, int max = 3000) {
    mctest::powerCycled(p, x1, enable, [this] { cycle(); }, max);
  }
  bool requested(uint16_t par_id, uint32_t value) {
    for (const ZR_DRIVE_LOG& r : requests(1)) {
      uint32_t v = 0;
      std::memcpy(&v, r.data, std::min<size_t>(sizeof r.data, 4));
      if (r.par_id == par_id && r.service == 1 && (v & 0xFFFF) == value) return true;
    }
    return false;
  }
  std::string errorText() {
    const NC_ERR_DISPLAY* d = reinterpret_cast<const NC_ERR_DISPLAY*>(reinterpret_cast<uint8_t*>(x1) + NC_AX_ERR_COUNTS);
    return ::testing::PrintToString(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&d->current),
                                                         reinterpret_cast<const uint8_t*>(&d->current) + 8));
  }
  std::string parIds() {
    std::string s;
    for (const ZR_DRIVE_LOG& r : requests(1)) s += " " + std::to_string(r.par_id) + "/" + std::to_string(r.service) + "=" + std::to_string(r.data[0] | r.data[1] << 8);
    return s;
  }
  ORV10AXIS_typ* x1 = nullptr;
  MC_OBJ* o = nullptr;
  MC_MOD* mm = nullptr;
  uint8_t seq = 100;
};

TEST_F(McCycleLibraryScenario, ConfiguresInitialisesPowersReadsAndStopsTwice) {
  const float torque = 12.5f;
  ASSERT_EQ(acyc(277, true, &torque, 4).at(2), 277 & 0xFF) << "the drive's motor torque";
  std::vector<uint16_t> states;
  ASSERT_TRUE(until([&] {
    if (states.empty() || states.back() != o->initState) states.push_back(o->initState);
    return o->initState == 18;
  }, 30000)) << "initState " << o->initState << ", cycCfgState " << mm->cycCfgState << " ready "
      << int(o->pObjEle->ready) << " phase " << int(reinterpret_cast<uint8_t*>(x1)[NC_AX_NET_PHASE]) << " netinit "
      << int(reinterpret_cast<uint8_t*>(x1)[NC_AX_NET_INIT]) << " errs "
      << int(reinterpret_cast<uint8_t*>(x1)[NC_AX_ERR_COUNTS]) << " error " << errorText() << " frames " << nc->first_module->frame_counter << " status " << std::hex << nc->first_module->cyc_par[0].drive_status << " p179 " << read(179, 4) << std::dec << ": " << logText();
  states.erase(std::remove(states.begin(), states.end(), uint16_t{0}), states.end());
  EXPECT_EQ(states, (std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8, 15, 18}));
  cycle();  // the first upkeep
  EXPECT_EQ(mm->cycCfgState, 9u);
  EXPECT_EQ(mm->cyc.cycConfigured, 1u);
  // the list the drive accepted (its cyclic configuration is written, not read back)
  EXPECT_TRUE(requested(207, 234)) << "the selector's ParID to the drive" << parIds();
  EXPECT_TRUE(requested(232, mm->cyc.write[mm->cyc.selSlot].frameOfs)) << "at the selector's place";
  EXPECT_EQ(o->parList.hdr.rejected, 0u);
  EXPECT_EQ(o->plcState, mcAXIS_DISABLED);

  zr_drive_log_clear(1, 1);
  MC_Power_typ p{};
  power(p, true);
  ASSERT_TRUE(p.Status) << p.ErrorID << " state " << int(p.state) << ": " << logText();
  EXPECT_EQ(o->plcState, mcAXIS_STANDSTILL);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(x1)[NC_AX_CONTROLLER_ON], 1u);
  EXPECT_EQ(read(1413, 2), 5u) << "the library's controller on";

  MC_ReadStatus_typ rs{};
  rs.Axis = x1;
  rs.Enable = 1;
  MC_ReadStatus(&rs);
  EXPECT_TRUE(rs.Valid);
  EXPECT_TRUE(rs.StandStill);
  EXPECT_FALSE(rs.Disabled);

  zr_drive_log_clear(1, 1);
  MC_ReadActualTorque_typ t{};
  mctest::readTorqueCycled(t, x1, [this] { cycle(); }, 500);
  ASSERT_TRUE(t.Valid) << t.ErrorID << " state " << int(t.state) << " sent " << int(mm->cyc.counterSent) << " recv "
                       << int(mm->cyc.counterReceived) << " target " << int(mm->cyc.rotationTarget) << " rot "
                       << int(mm->cyc.areasInRotation) << " list " << int(o->parList.hdr.accepted)
                       << int(o->parList.hdr.rejected);
  EXPECT_EQ(t.Torque, torque) << "the drive's torque";
  EXPECT_TRUE(requested(236, 277)) << "the torque's ParID asked for" << parIds();
  EXPECT_TRUE(requested(234, 0));
  EXPECT_TRUE(requested(235, 0));
  const MC_CYC_SECTION& c = mm->cyc;
  EXPECT_GE(static_cast<int8_t>(static_cast<uint8_t>(c.counterReceived - c.counterSent + c.areasInRotation)), 0);

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round == 1) {
      power(p, true);
      ASSERT_TRUE(p.Status) << p.ErrorID;
      EXPECT_EQ(read(1413, 2), 5u);
    }
    zr_drive_log_clear(1, 1);
    power(p, false);
    EXPECT_FALSE(p.Error) << p.ErrorID;
    EXPECT_EQ(p.state, 0u) << "the stop went through";
    bool quickstop = false;
    for (const ZR_DRIVE_LOG& r : requests(1)) quickstop |= r.par_id == 524;
    EXPECT_TRUE(quickstop) << "stop request 1: the quick stop" << parIds();
    EXPECT_EQ(reinterpret_cast<uint8_t*>(x1)[NC_AX_CONTROLLER_ON], 0u);
    EXPECT_EQ(o->plcState, mcAXIS_DISABLED);
    EXPECT_EQ(read(1413, 2), 0u) << "the library's controller off";
  }
}

}  // namespace

// The holding-brake, power-meter, parameter-sequence and axis-parameter blocks
// through the loaded modules (the NC manager and the motion library as the controller
// loads them, the blocks called through the module's exported symbols once per NC cycle),
// the drive-control library's network drive as the POWERLINK drive, whose brake test,
// power meter and sequences answer as a drive's; the hardware behind the drive is played
// through McFixture::librarySim.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "mc_drive_rig.hpp"
#include "mc_locks.h"
#include "mc_records.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_drive.h"

namespace {

class McDriveServicesScenario : public mctest::McDriveRig {
 protected:
  // Execute until Done or Error, one call per cycle; `each` sees every call.
  template <class T, class Each>
  void execute(T& b, void (*fn)(T*), Each each, int cycles = 6000) {
    b.Axis = x1;
    b.Execute = 1;
    for (int i = 0; i < cycles; ++i) {
      fn(&b);
      each();
      if (b.Done || b.Error) break;
      cycle();
    }
  }
  template <class T>
  void execute(T& b, void (*fn)(T*), int cycles = 6000) {
    execute(b, fn, [] {}, cycles);
  }
  template <class T>
  void release(T& b, void (*fn)(T*)) {
    b.Execute = 0;
    fn(&b);
  }
  void powerOn() {
    auto fn = block<MC_Power_typ>("MC_Power");
    ASSERT_NE(fn, nullptr);
    power.Axis = x1;
    power.Enable = 1;
    for (int i = 0; i < 3000 && !power.Status && !power.Error; ++i) {
      fn(&power);
      cycle();
    }
    ASSERT_TRUE(power.Status) << power.ErrorID << ": " << logText();
    ASSERT_TRUE(until([&] { return o->plcState == 512; })) << o->plcState;
  }
  // The writes (service 1) or reads (service 0) of the node since the log was cleared.
  std::vector<ZR_DRIVE_LOG> sent(USINT service) {
    std::vector<ZR_DRIVE_LOG> v;
    for (const ZR_DRIVE_LOG& g : requests(1))
      if (g.service == service) v.push_back(g);
    return v;
  }
  static std::vector<uint16_t> ids(const std::vector<ZR_DRIVE_LOG>& v) {
    std::vector<uint16_t> r;
    for (const ZR_DRIVE_LOG& g : v) r.push_back(static_cast<uint16_t>(g.par_id));
    return r;
  }
  static float realOf(const ZR_DRIVE_LOG& g) {
    float f;
    std::memcpy(&f, g.data, 4);
    return f;
  }
  MC_Power_typ power{};
};

// Command 2 with TestDuration 0 reads the brake mode and writes the test parameters, the
// duration as 0.1 s, and the mode back.
TEST_F(McDriveServicesScenario, BrakeTestParametersWithDurationZero) {
  auto fn = block<MC_KV_BrakeControl_typ>("MC_KV_BrakeControl");
  ASSERT_NE(fn, nullptr);
  axb()[NC_AX_HW_TYPE] = 1;  // a network drive with a holding brake
  MC_KV_BrakeControl_typ b{};
  b.Command = 2;
  b.Parameter.Test.TestTorque = 2.5f;
  b.Parameter.Test.TestDuration = 0.0f;
  b.Parameter.Test.PositionErrorLimit = 0.5f;
  execute(b, fn);
  ASSERT_TRUE(b.Done) << b.ErrorID << ": " << logText();
  EXPECT_EQ(ids(sent(0)), std::vector<uint16_t>{90});
  const auto w = sent(1);
  ASSERT_EQ(ids(w), (std::vector<uint16_t>{14, 15, 1266, 90}));
  EXPECT_EQ(realOf(w[0]), 2.5f);
  EXPECT_EQ(realOf(w[2]), 0.1f);
  EXPECT_EQ(b.PositionError, 0.0f);
}

// Command 6 starts the drive's test on a standing axis: the block owns the axis (770)
// and reads the brake status every 50 ms until the drive reports the test's end; a
// failed test ends in 29312, and gives the axis back as a passed one does.
TEST_F(McDriveServicesScenario, BrakeTestRunsPolledUntilTheDriveEndsIt) {
  auto fn = block<MC_KV_BrakeControl_typ>("MC_KV_BrakeControl");
  ASSERT_NE(fn, nullptr);
  powerOn();
  if (HasFatalFailure()) return;
  axb()[NC_AX_HW_TYPE] = 1;
  librarySim(1, HXR_NET_SIM_BRAKE_POS_ERROR, 40);
  for (bool fail : {false, true}) {
    librarySim(1, HXR_NET_SIM_BRAKE_FAIL, fail);
    zr_drive_log_clear(1, 1);
    MC_KV_BrakeControl_typ b{};
    b.Command = 6;
    b.Parameter.Test.TestTorque = 1.0f;
    b.Parameter.Test.TestDuration = 0.3f;  // 300 frames of 1 ms
    b.Parameter.Test.PositionErrorLimit = 1.0f;
    bool owned = false;
    execute(b, fn, [&] { owned |= o->plcState == 770 && b.Busy; });
    EXPECT_TRUE(owned) << "the test owns the axis while it runs; " << b.ErrorID << " state " << int(b.state) << " plc " << o->plcState << " done " << int(b.Done);
    std::vector<uint64_t> polls;
    for (const ZR_DRIVE_LOG& g : sent(0))
      if (g.par_id == 8) polls.push_back(g.time_us);
    ASSERT_GE(polls.size(), 5u) << "a 0.3 s test polled every 50 ms; fail " << fail << " err " << b.ErrorID << " status " << b.status;
    for (size_t i = 1; i < polls.size(); ++i) EXPECT_GE(polls[i] - polls[i - 1], 50000u) << i;
    const auto w = sent(1);
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(w.back().par_id, 86u);
    EXPECT_EQ(w.back().data[0], 1u) << "86 = 1 starts the test";
    if (fail) {
      EXPECT_TRUE(b.Error);
      EXPECT_EQ(b.ErrorID, 29312u);
    } else {
      ASSERT_TRUE(b.Done) << b.ErrorID << ": " << logText();
      EXPECT_GT(b.PositionError, 0.0f) << "the drive's measured position error";
    }
    release(b, fn);
    EXPECT_EQ(b.PositionError, 0.0f);
    EXPECT_EQ(o->plcState, 512u) << "the test gives the axis back, also when it failed";
  }
}

// Mode 1 with IntervalTime 100: the drive's measurements arrive with their cycle counter
// through the read slots of every area.
TEST_F(McDriveServicesScenario, PowerMeterDeliversResultsWithTheCycleCounter) {
  auto fn = block<MC_KV_PowerMeter_typ>("MC_KV_PowerMeter");
  ASSERT_NE(fn, nullptr);
  axb()[NC_AX_HARDWARE_CODE] = 5;  // a drive with a power meter
  MC_KV_PowerMeter_typ b{};
  b.Axis = x1;
  b.Mode = 1;
  b.IntervalTime = 100;
  b.Enable = 1;
  uint32_t first = 0;
  for (int i = 0; i < 6000 && !b.Error && (!b.Valid || b.CycleCounter < first + 3 || first == 0); ++i) {
    fn(&b);
    if (b.Valid && first == 0) first = b.CycleCounter;
    cycle();
  }
  ASSERT_TRUE(b.Valid) << b.ErrorID << " state " << int(b.state) << ": " << logText();
  EXPECT_GE(b.CycleCounter, first + 3);
  EXPECT_EQ(b.CycleTime, 100000 / 1000);
  float mean;
  std::memcpy(&mean, &b.MeanActivePower, 4);
  EXPECT_EQ(mean, 1500.0f);
  EXPECT_GT(b.ConsumedEnergy, 0.0f);
  EXPECT_FLOAT_EQ(b.EnergyBalance, b.ConsumedEnergy - b.ProducedEnergy);
  // lost measurements: a jump of the counter counts them
  const uint16_t lost = b.LostCycles;
  librarySim(1, HXR_NET_SIM_PM_JUMP, 3);
  const uint32_t at = b.CycleCounter;
  for (int i = 0; i < 2000 && b.CycleCounter < at + 4; ++i) {
    fn(&b);
    cycle();
  }
  EXPECT_EQ(b.LostCycles, lost + 3);
  b.Enable = 0;
  for (int i = 0; i < 200 && (b.Busy || b.Valid); ++i) {
    fn(&b);
    cycle();
  }
  EXPECT_FALSE(b.Error) << b.ErrorID;
  EXPECT_EQ(o->pMcMod->pmLock.lock, 0u) << "the power meter's lock is free after the stop";
}

// A sequence of ten records downloaded to place 2 (565/339): the status word 60 records
// the size 10; the place's execution (565/512) then ends Done.
TEST_F(McDriveServicesScenario, ParameterSequenceDownloadedAndStarted) {
  auto down = block<MC_KV_DownloadParSequ_typ>("MC_KV_DownloadParSequ");
  auto init = block<MC_KV_InitParSequ_typ>("MC_KV_InitParSequ");
  ASSERT_NE(down, nullptr);
  ASSERT_NE(init, nullptr);
  uint8_t entries[10 * 12] = {};  // format 2: {ParID, 2 spare bytes, the value in 8 bytes}
  for (unsigned i = 0; i < 10; ++i) {  // the software end position 126, ten times
    const uint16_t par = 126;
    const int32_t value = 1000000 + static_cast<int32_t>(i);
    std::memcpy(entries + 12 * i, &par, 2);
    std::memcpy(entries + 12 * i + 4, &value, 4);
  }
  MC_DOWNLOAD_REQ q{};
  q.dataLength = sizeof entries;
  q.dataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(entries));
  q.index = 2;
  q.format = 2;
  MC_PAR_DESCRIPTOR_typ d{};
  std::memcpy(d.words, reinterpret_cast<const uint8_t*>(&q) + 12, sizeof d.words);
  MC_KV_DownloadParSequ_typ b{};
  b.DataAddress = &d;
  execute(b, down);
  ASSERT_TRUE(b.Done) << b.ErrorID << ": " << logText();
  EXPECT_EQ(o->downloadReq.status, 60);
  EXPECT_EQ(o->pMcMod->seqSizes[1], 10u);
  EXPECT_FALSE(requests(1).empty()) << "the sequence's records reached the drive";
  release(b, down);
  zr_drive_log_clear(1, 1);
  MC_KV_InitParSequ_typ i{};
  i.DataAddress = &d;
  execute(i, init);
  ASSERT_TRUE(i.Done) << i.ErrorID << ": " << logText();
  EXPECT_EQ(ids(sent(1)), std::vector<uint16_t>{752});
  EXPECT_EQ(o->downloadSema.lock, 0u);
}

// The axis's INIT parameters saved as module "INIT1" (the INIT parameter module of that
// name the fixture registers, the NC manager's template for it) give its identifier;
// loading "INIT1" takes them back into the axis.
TEST_F(McDriveServicesScenario, AxisParametersSavedAndLoadedAsAModule) {
  installInitTemplate("INIT1");
  if (HasFatalFailure()) return;
  auto save = block<MC_KV_SaveAxisPar_typ>("MC_KV_SaveAxisPar");
  auto load = block<MC_KV_LoadAxisPar_typ>("MC_KV_LoadAxisPar");
  ASSERT_NE(save, nullptr);
  ASSERT_NE(load, nullptr);
  MC_KV_SaveAxisPar_typ s{};
  std::strcpy(s.ObjectName, "INIT1");
  execute(s, save);
  ASSERT_TRUE(s.Done) << s.ErrorID << " NC " << x1->element->err_display->current.Number << ": " << logText();
  EXPECT_NE(s.ModuleIdent, 0u);
  release(s, save);
  MC_KV_LoadAxisPar_typ l{};
  std::strcpy(l.ObjectName, "INIT1");
  float limits[6];
  std::memcpy(limits, axb() + NC_AX_LIMITS, sizeof limits);
  const float changed = kSpeedLimit / 2;
  std::memcpy(axb() + NC_AX_LIMITS, &changed, 4);
  execute(l, load);
  ASSERT_TRUE(l.Done) << l.ErrorID << ": " << logText();
  float back = 0;
  std::memcpy(&back, axb() + NC_AX_LIMITS, 4);
  EXPECT_EQ(back, limits[0]) << "the saved speed limit loaded back";
}
// Simulation on (258): the NC manager's command (110 = 258 to the drive), its end in the
// axis's command status, then the simulation flag.
TEST_F(McDriveServicesScenario, SimulationSwitchedOn) {
  auto fn = block<MC_KV_Simulation_typ>("MC_KV_Simulation");
  ASSERT_NE(fn, nullptr);
  MC_KV_Simulation_typ b{};
  b.Mode = 258;
  execute(b, fn);
  ASSERT_TRUE(b.Done) << b.ErrorID << " state " << int(b.state) << ": " << logText();
  EXPECT_EQ(axb()[NC_AX_SIMULATION_ON], 1u);
  const auto w = sent(1);
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w.front().par_id, 110u);
  EXPECT_EQ(w.front().data[0] | w.front().data[1] << 8, 258);
}

}  // namespace

// Drive setups through the loaded modules (the NC manager and the motion library as the
// controller loads them, the drive-control library's network drive as the POWERLINK
// drive): the drive's identification is the network drive's own (997 starts it, 1126
// reports it running for the frames the test sets, then its end; 998 the quality the test
// sets as the drive's hardware would).
#include <gtest/gtest.h>
#include <cstring>
#include <limits>
#include <string>
#include "mc_drive_rig.hpp"
#include "mc_locks.h"
#include "mc_records.h"
#include "orv10/mc/mc_drive.h"

namespace {

class McSetupScenario : public mctest::McDriveRig {
 protected:
  void SetUp() override {
    McDriveRig::SetUp();
    if (HasFatalFailure()) return;
    librarySim(1, HXR_NET_SIM_SETUP_FRAMES, 40);
    librarySimReal(1, HXR_NET_SIM_QUALITY, 0.9f);
  }
  // Runs a setup block until it ends; whether the axis showed 769 while it ran.
  template <class T>
  bool run(const char* name, T& b) {
    auto fn = block<T>(name);
    if (!fn) return false;
    b.Axis = x1;
    b.Execute = 1;
    bool saw_running = false;
    for (int i = 0; i < 5000; ++i) {
      fn(&b);
      if (b.Busy && o->plcState == 769) saw_running = true;
      if (b.Done || b.Error || b.CommandAborted) break;
      cycle();
    }
    return saw_running;
  }
  // The identification's command as the drive holds it.
  uint16_t driveCommand() {
    uint8_t frame[8] = {1, 0, 997 & 0xFF, 997 >> 8}, answer[16] = {};
    UDINT len = 0;
    EXPECT_TRUE(zr_drive_dispatch_acyclic(1, 1, frame, 4, answer, sizeof answer, &len));
    uint16_t v = 0;
    std::memcpy(&v, answer + 4, 2);
    return v;
  }
};

TEST_F(McSetupScenario, ControllerSetupRunsAndEndsDone) {
  MC_KV_SetupController_typ b{};
  b.Command = 260;
  b.Parameter.Mode = 1;
  b.Parameter.MaxDistance = 1000.0f;
  EXPECT_TRUE(run("MC_KV_SetupController", b)) << "plcState 769 while the setup runs";
  ASSERT_TRUE(b.Done) << "ErrorID " << b.ErrorID << " aborted " << int(b.CommandAborted) << ": " << logText();
  EXPECT_EQ(b.Quality, 0.0f) << "the controller setup reports no quality";
  EXPECT_EQ(o->plcState, 256u);
  EXPECT_EQ(o->setupSema.lock, 0u);
  EXPECT_EQ(driveCommand(), 260u);
}

// The motor setups report the quality the drive identified (the NC manager keeps it in
// the setup's record, where the blocks read it).
TEST_F(McSetupScenario, MotorSetupsReportTheDrivesQuality) {
  librarySimReal(1, HXR_NET_SIM_QUALITY, 0.9f);
  MC_KV_SetupInductionMotor_typ im{};
  im.Command = 260;
  im.Parameter.Mode = 1;
  im.Parameter.RatedVoltage = 400.0f;
  im.Parameter.RatedCurrent = 2.5f;
  im.Parameter.RatedSpeed = 1450.0f;
  im.Parameter.RatedFrequency = 50.0f;
  im.Parameter.PowerFactor = 0.8f;
  EXPECT_TRUE(run("MC_KV_SetupInductionMotor", im));
  ASSERT_TRUE(im.Done) << im.ErrorID << " aborted " << int(im.CommandAborted);
  EXPECT_EQ(im.Quality, 0.9f);
  EXPECT_EQ(o->setupSema.lock, 0u);
  ASSERT_TRUE(until([&] { return o->plcState == 256; }));
  librarySimReal(1, HXR_NET_SIM_QUALITY, 0.75f);
  MC_KV_SetupSynchronMotor_typ sm{};
  sm.Command = 260;
  sm.Parameter.Mode = 1;
  sm.Parameter.RatedVoltage = 400.0f;
  sm.Parameter.PolePairs = 3;
  EXPECT_TRUE(run("MC_KV_SetupSynchronMotor", sm));
  ASSERT_TRUE(sm.Done) << sm.ErrorID << " aborted " << int(sm.CommandAborted);
  EXPECT_EQ(sm.Quality, 0.75f);
}

// A quality of 0.0 is a failed identification: the ripple compensation's setup ends in
// 29299 without a quality.
TEST_F(McSetupScenario, QualityZeroFailsTheSetup) {
  librarySimReal(1, HXR_NET_SIM_QUALITY, 0.0f);
  MC_KV_SetupIsqRipple_typ b{};
  b.Command = 260;
  b.Parameter.Mode = 1;
  b.Parameter.Speed = 10.0f;
  run("MC_KV_SetupIsqRipple", b);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.ErrorID, 29299u);
  EXPECT_EQ(b.Quality, 0.0f);
  EXPECT_EQ(o->setupSema.lock, 0u);
  EXPECT_EQ(o->plcState, 256u);
}

// The controller setup's REAL parameters: MaxDistance is truncated into the drive's 32-bit
// distance, the others pass to the drive as they are. A value that is not finite, or a
// distance outside the 32 bits, ends the start in 29217 before the setup is issued: the
// drive's command stays unwritten and the setup semaphore free; the sound distances run.
struct SetupRow {
  const char* input;
  float value;
  bool refused;
};
void PrintTo(const SetupRow& r, std::ostream* os) { *os << r.input << "=" << r.value; }

class McSetupNonFinite : public McSetupScenario, public ::testing::WithParamInterface<SetupRow> {};

TEST_P(McSetupNonFinite, ControllerParametersNonFinite) {
  const SetupRow& r = GetParam();
  MC_KV_SetupController_typ b{};
  b.Command = 260;
  b.Parameter.Mode = 1;
  b.Parameter.MaxDistance = 1000.0f;
  const std::string in = r.input;
  if (in == "MaxDistance") b.Parameter.MaxDistance = r.value;
  if (in == "MaxLagError") b.Parameter.MaxLagError = r.value;
  if (in == "MaxSpeedPercent") b.Parameter.MaxSpeedPercent = r.value;
  if (in == "SignalTime") b.Parameter.SignalTime = r.value;
  run("MC_KV_SetupController", b);
  if (r.refused) {
    EXPECT_TRUE(b.Error);
    EXPECT_EQ(b.ErrorID, 29217u);
    EXPECT_EQ(driveCommand(), 0u) << "no setup reached the drive";
  } else {
    EXPECT_TRUE(b.Done) << b.ErrorID << ": " << logText();
    EXPECT_EQ(driveCommand(), 260u);
  }
  EXPECT_EQ(o->setupSema.lock, 0u);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(Table, McSetupNonFinite,
                         ::testing::Values(SetupRow{"MaxDistance", kNaN, true}, SetupRow{"MaxDistance", kInf, true},
                                           SetupRow{"MaxDistance", -kInf, true}, SetupRow{"MaxDistance", 3e9f, true},
                                           SetupRow{"MaxDistance", -3e9f, true},
                                           SetupRow{"MaxDistance", 2147483648.0f, true},
                                           SetupRow{"MaxDistance", 2147483520.0f, false},
                                           SetupRow{"MaxDistance", -2147483648.0f, false},
                                           SetupRow{"MaxDistance", 1000.0f, false},
                                           SetupRow{"MaxLagError", kNaN, true}, SetupRow{"MaxLagError", kInf, true},
                                           SetupRow{"MaxSpeedPercent", -kInf, true},
                                           SetupRow{"SignalTime", kNaN, true}),
                         [](const ::testing::TestParamInfo<SetupRow>& p) {
                           return std::string(p.param.input) + "_" + std::to_string(p.index);
                         });

}  // namespace

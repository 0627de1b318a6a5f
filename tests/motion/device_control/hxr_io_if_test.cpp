// The controller I/O interfaces: the counter difference and its wrap, the time-stamp
// check (with the unsigned 16-bit reading of two stamps, also for long cycles), trigger
// stamps, the binding messages, and the supervision of the modules' life counters and
// signals, on an instance bound to a plant.
#include "hxr_enc_calc.h"
#include "hxr_io_if.h"
#include "hxr_plant_rig.hpp"

namespace {

TEST(HxrIoCounter, DifferenceWrapsWithinHalfTheRange) {
  const struct { int64_t last, now, range, diff; int8_t wrap; } cases[] = {
      {65530, 4, 65536, 10, 1},
      {4, 65530, 65536, -10, -1},
      {3, 0xFFFFFFFDLL, 4294967296LL, -6, -1},
      {0xFFFFFFFDLL, 3, 4294967296LL, 6, 1},
      {100, 150, 65536, 50, 0},
  };
  for (const auto& c : cases) {
    int64_t last = c.last;
    int8_t wrap = 0;
    EXPECT_EQ(hxr_enc_counter_diff(c.now, &last, c.range, c.range / 2, &wrap), c.diff) << c.last << " -> " << c.now;
    EXPECT_EQ(wrap, c.wrap) << c.last << " -> " << c.now;
    EXPECT_EQ(last, c.now);
  }
}

// The stamps' distance is read modulo 65536: a cycle of 32768 us and more is no longer
// taken for a negative distance, and a window reaching the stamp's range is not checked.
TEST(HxrIoStamp, TheDistanceOfTwoStampsIsUnsigned) {
  const struct { uint32_t cycle, tol; uint16_t last, now; bool ok; } cases[] = {
      {1000, 200, 0, 1200, true},        {1000, 200, 0, 1210, false},      {1000, 200, 0, 800, true},
      {1000, 200, 0, 790, false},        {1000, 200, 65000, 664, true},    {40000, 8000, 0, 40000, true},
      {40000, 8000, 60000, 34464, true}, {40000, 8000, 0, 48001, false},   {30000, 6000, 0, 35000, true},
      {60000, 12000, 0, 1, true} /* the window covers every distance */,
  };
  for (const auto& c : cases)
    EXPECT_EQ(hxr_stamp_ok(c.now, c.last, c.cycle, c.tol) != 0, c.ok) << c.cycle << ": " << c.last << " -> " << c.now;
}

class HxrIo : public HxrPlantRig {};

TEST_F(HxrIo, StampsAtOnePointTwoCyclesPassAndAtOnePointTwoOneSetStatusTwo) {
  for (uint32_t step : {1200u, 1210u}) {
    ASSERT_EQ(start_plant(), 0u) << ::testing::PrintToString(logged());
    plant.set_stamp_step(step);
    run(5);
    EXPECT_EQ(ax()->enc[0].status, step == 1200u ? 0u : HXR_ENC_ST_SIGNAL) << step;
    EXPECT_EQ(ax()->enc[0].invalid, step == 1200u ? 0u : 1u) << step;
  }
}

// Without the unsigned reading, every stamp of a 40 ms cycle lies "outside" the cycle and
// the encoder never becomes valid.
TEST_F(HxrIo, AFortyMillisecondCycleKeepsTheEncoderValid) {
  ASSERT_EQ(start_plant(HxrPlant::Config(), 40000), 0u);
  run(10);
  EXPECT_EQ(ax()->enc[0].status, 0u);
  EXPECT_EQ(ax()->enc[0].invalid, 0u);
  EXPECT_EQ(count(31221), 0u);
}

TEST_F(HxrIo, TwoRisingEdgesInOneCycleGiveOneTriggerTime) {
  HxrPlant::Config c;
  c.trig1 = 130;
  ASSERT_EQ(start_plant(c), 0u);
  run(3);
  const uint32_t before = ax()->pv.p789;
  // two rising edges since the last cycle, the last 300 us before the cycle's time
  plant.trig1[1] = static_cast<uint8_t>(plant.trig1[1] + 2);
  const uint32_t at = systime + cfg.cycle_us - 300;
  const uint16_t ts = static_cast<uint16_t>(at);
  std::memcpy(plant.trig1 + 4, &ts, 2);
  run(1);
  EXPECT_NE(ax()->pv.p789, before);
  EXPECT_EQ(ax()->pv.p789, at) << "the time of the last edge";
  const uint32_t once = ax()->pv.p789;
  run(2);
  EXPECT_EQ(ax()->pv.p789, once) << "no new edge, no new time";
}

// A trigger stamp more than 32767 us old (a 40 ms cycle) still lies in the past.
TEST_F(HxrIo, AnOldTriggerStampIsInThePast) {
  HxrPlant::Config c;
  c.trig1 = 130;
  ASSERT_EQ(start_plant(c, 40000), 0u);
  run(2);
  const uint32_t t = systime + cfg.cycle_us;  // the coming cycle's time
  const uint32_t at = t - 35000;
  plant.trig1[1] = static_cast<uint8_t>(plant.trig1[1] + 1);
  const uint16_t ts = static_cast<uint16_t>(at);
  std::memcpy(plant.trig1 + 4, &ts, 2);
  run(1);
  EXPECT_EQ(ax()->pv.p789, at);
}

TEST_F(HxrIo, BindingFailuresLogAndFailTheStart) {
  struct Case {
    const char* what;
    void (*edit)(HxrPlant::Config&, HxrPlant&);
    std::vector<std::string> tail;
    uint32_t info;
  };
  const Case cases[] = {
      {"DrvIf 0", [](HxrPlant::Config& c, HxrPlant&) { c.drv = 0; }, {"HXR - DrvIf_Typ ncOFF is not possible"}, 0},
      {"DiDoIf 0", [](HxrPlant::Config& c, HxrPlant&) { c.dido = 0; }, {"HXR - DiDoIf_Typ ncOFF is not possible"}, 0},
      {"EncIf 7", [](HxrPlant::Config& c, HxrPlant&) { c.enc = 7; }, {"HXR - Unknown EncIf_Typ"}, 7},
      {"DrvIf 7", [](HxrPlant::Config& c, HxrPlant&) { c.drv = 7; }, {"HXR - Unknown DrvIf_Typ"}, 7},
      {"TrigIf 7", [](HxrPlant::Config& c, HxrPlant&) { c.trig2 = 7; }, {"HXR - Unknown TrigIf_Typ"}, 7},
      {"DiDoIf 7", [](HxrPlant::Config& c, HxrPlant&) { c.dido = 7; }, {"HXR - Unknown DiDoIf_Typ"}, 7},
  };
  for (const auto& c : cases) {
    zr_platform_reset();
    zr_pv_clear();
    buffers.reset();
    HxrPlant::Config pc;
    HxrPlant dummy;
    c.edit(pc, dummy);
    EXPECT_EQ(start_plant(pc), static_cast<uint32_t>(HXR_START_INTERFACE)) << c.what;
    const auto l = logged();
    ASSERT_GE(l.size(), 1u) << c.what;
    EXPECT_EQ(l[l.size() - 1], c.tail.back()) << c.what;
    EXPECT_TRUE(logged_with(c.tail.back(), c.info)) << c.what;
  }
}

TEST_F(HxrIo, AMissingTriggerVariableLogsFourLines) {
  HxrPlant::Config c;
  c.trig1 = 131;
  layout(1);
  plant = HxrPlant(c);
  const std::string name = plant.declare();
  zr_pv_undeclare("Ax1_Trig1");
  std::snprintf(axis_cfg[0].hw_pv, sizeof axis_cfg[0].hw_pv, "%s", name.c_str());
  const uint32_t before = zr_syslog_count();
  EXPECT_EQ(start(1), static_cast<uint32_t>(HXR_START_INTERFACE));
  const auto l = logged();
  ASSERT_GE(l.size(), before + 4);
  EXPECT_EQ(std::vector<std::string>(l.begin() + before, l.begin() + before + 4),
            (std::vector<std::string>{"NodeNr of Axis NC Object", "Ax1_Trig1", "PV not found", "PVx_access: AX_HwPv/TrigIf-PV"}));
  EXPECT_TRUE(logged_with("NodeNr of Axis NC Object", 1));
  EXPECT_TRUE(logged_with("PVx_access: AX_HwPv/TrigIf-PV", 14710));
}

TEST_F(HxrIo, AVariableOfTheWrongSizeIsRefused) {
  layout(1);
  plant = HxrPlant();
  const std::string name = plant.declare();
  zr_pv_undeclare("Ax1_Enc1");
  static uint8_t small[12];
  zr_pv_declare("Ax1_Enc1", small, zr_pv_struct("TSmall", sizeof small));  // 12 bytes for type 101
  std::snprintf(axis_cfg[0].hw_pv, sizeof axis_cfg[0].hw_pv, "%s", name.c_str());
  EXPECT_EQ(start(1), static_cast<uint32_t>(HXR_START_INTERFACE));
  EXPECT_TRUE(logged_with("Error (Size): AX_HwPv/EncIf-PV", 0));
}

TEST_F(HxrIo, ASimulatedSecondEncoderIsNone) {
  HxrPlant::Config c;
  c.enc2 = 1000;
  ASSERT_EQ(start_plant(c), 0u);
  EXPECT_EQ(inst->hxr_if_cfg.ifs[0].axes[0].io[HXR_IO_ENC2].inst, nullptr);
  run(3);
  EXPECT_EQ(count(31220), 0u) << "no error of a second encoder";
}

TEST_F(HxrIo, AFrozenLifeCounterOfThePowerStageIsReportedOnceWhileArmed) {
  ASSERT_EQ(start_plant(), 0u);
  switch_on();
  plant.frozen_life = true;
  run(2);  // the next I/O cycle brings the same life counter
  EXPECT_EQ(ax()->ctrl_state, 2u) << "the emergency ramp";
  run(5);
  EXPECT_EQ(count(31249), 1u);
  EXPECT_EQ(ax()->ctrl_state, 0u) << "the output was 0: the ramp ended, the controller is off";
}

TEST_F(HxrIo, FrozenLifeCountersWhileNotArmedAreNoError) {
  ASSERT_EQ(start_plant(), 0u);
  plant.frozen_life = true;
  run(5);
  EXPECT_EQ(count(31249), 0u);
  EXPECT_EQ(count(31250), 0u);
}

TEST_F(HxrIo, DriveOkLostInStateFiveIsReported) {
  ASSERT_EQ(start_plant(), 0u);
  switch_on();
  plant.drv[1] = 0;
  run(1);
  EXPECT_EQ(ax()->ctrl_state, 2u);
  run(3);
  EXPECT_EQ(count(31247), 1u);
  EXPECT_EQ(ax()->ctrl_state, 0u);
}

TEST_F(HxrIo, DriveReadyLostInStateFiveIsReported) {
  ASSERT_EQ(start_plant(), 0u);
  switch_on();
  plant.dido[7] = 0;
  run(3);
  EXPECT_EQ(count(31201), 1u);
}

TEST_F(HxrIo, TheEncoderModuleNotOkMakesTheEncoderInvalid) {
  ASSERT_EQ(start_plant(), 0u);
  ax()->pv.p98 = 1e6f;
  switch_on();  // the switch-on's error check arms the encoder's report
  ASSERT_EQ(ax()->enc[0].invalid, 0u);
  plant.enc[1] = 0;
  run(1);
  EXPECT_EQ(ax()->enc[0].invalid, 1u);
  EXPECT_EQ(count(31221), 1u) << "reported once";
  run(3);
  EXPECT_EQ(count(31221), 1u);
}

TEST_F(HxrIo, ThePowerStageGetsItsStampAndBrakeOutput) {
  ASSERT_EQ(start_plant(), 0u);
  run(1);
  uint16_t ts;
  std::memcpy(&ts, plant.drv + 2, 2);
  EXPECT_EQ(ts, static_cast<uint16_t>(systime + 5000)) << "system time + 64238 (5 cycles)";
  EXPECT_EQ(plant.drv[9], 0u) << "brake engaged";
}

}  // namespace

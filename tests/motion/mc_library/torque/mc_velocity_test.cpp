// MC_KV_VelocityControl: its values alone, and the block on a hand-wired channel
// (mc_torque_rig.hpp, the test playing the NC manager: the read list answered with the
// drive's controller values, each write list accepted, a stop ended at once with the
// stop-configuration lock freed as the manager frees it): the lists of a run, the set
// values in the write slots per call, the stop and the write-back, and the edge cases.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "mc_torque_rig.hpp"
#include "mc_command.h"
#include "mc_torque_calc.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_torque.h"

namespace {

using mctest::HandedList;

TEST(McVelocityCalc, ValuesAndTheInvertedAxis) {
  McTorqueAxis a{};
  a.factor = 100.0f;
  a.unitsPerRev = 1000.0f;
  a.motorRevs = 2.0f;
  McVelocityValues v{};
  ASSERT_EQ(McVelocitySetup(&a, 1.5f, 0.5f, 0.25f, 10.0f, 20.0f, &v), 0u);
  EXPECT_FLOAT_EQ(v.speed, 150.0f);
  EXPECT_FLOAT_EQ(v.additive, 50.0f);
  EXPECT_FLOAT_EQ(v.additiveMotor, 0.1f);
  EXPECT_FLOAT_EQ(v.filter, 0.25f);
  EXPECT_FLOAT_EQ(v.accel, 1000.0f);
  EXPECT_FLOAT_EQ(v.decel, 2000.0f);
  EXPECT_FLOAT_EQ(v.arithFactor, 500.0f);
  a.countDirection = 255;
  ASSERT_EQ(McVelocitySetup(&a, 1.5f, 0.5f, 0.25f, 10.0f, 20.0f, &v), 0u);
  EXPECT_FLOAT_EQ(v.speed, 150.0f) << "the speed keeps its sign";
  EXPECT_FLOAT_EQ(v.additive, -50.0f);
  EXPECT_FLOAT_EQ(v.additiveMotor, -0.1f);
  EXPECT_FLOAT_EQ(v.filter, -0.25f);
  EXPECT_FLOAT_EQ(v.arithFactor, -500.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float big = std::numeric_limits<float>::max();
  const float bad[][5] = {{nan, 0, 0, 1, 1}, {0, inf, 0, 1, 1}, {0, 0, -inf, 1, 1},
                          {0, 0, 0, nan, 1}, {0, 0, 0, 1, inf}, {big, 0, 0, 1, 1}};
  for (const auto& b : bad) EXPECT_EQ(McVelocitySetup(&a, b[0], b[1], b[2], b[3], b[4], &v), 29217u);
  a.motorRevs = 0.0f;
  EXPECT_EQ(McVelocitySetup(&a, 1, 0, 0, 1, 1, &v), 29217u);
}

TEST(McVelocityCalc, DynamicsBySource) {
  const float lim[6] = {50, 40, 1000, 1100, 1200, 1300}, grp[6] = {5, 4, 100, 110, 120, 130};
  float out[6];
  McVelocityDynamics(lim, grp, 255, 10.0f, 20.0f, out);
  const float want255[6] = {50, 40, 10, 20, 10, 20};
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(out[k], want255[k]) << k;
  McVelocityDynamics(lim, grp, 1, 0.0f, 20.0f, out);
  const float want1[6] = {50, 40, 100, 20, 120, 20};
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(out[k], want1[k]) << k;
}

class McVelocityControl : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.obj(0)->axisReady = 1;
    rig.obj(0)->dynamicsSource = 255;
    rig.axes[0].put16(18, 0);  // interface index
    rig.ax(0)->if_kind = 1;
    rig.mcmod(0)->cyc.writeCap = 20;  // three REAL set values besides the area selector
  }
  MC_KV_VelocityControl_typ block() {
    MC_KV_VelocityControl_typ b{};
    b.Axis = rig.ax(0);
    b.Velocity = 2.0f;
    b.AdditiveVelocity = 0.5f;
    b.FilterValue = 0.25f;
    b.FilterMode = 32;
    b.Acceleration = 10.0f;
    b.Deceleration = 20.0f;
    b.ProportionalGain = 3.0f;
    b.IntegralTime = 0.02f;
    b.Enable = 1;
    return b;
  }
  void serve() { rig.serve(); }
  template <class F>
  bool run(MC_KV_VelocityControl_typ& b, F done, int max = 60) {
    for (int i = 0; i < max; ++i) {
      MC_KV_VelocityControl(&b);
      if (done()) return true;
      serve();
    }
    return false;
  }
  float slot(const MC_KV_VelocityControl_typ& b, int v) {
    float f;
    std::memcpy(&f, rig.mcmod(0)->cyc.write[b.writeSlot[v]].own, 4);
    return f;
  }
  std::vector<HandedList> lists95() const {
    std::vector<HandedList> v;
    for (const HandedList& l : rig.lists)
      if (l.fb == mcFB_KV_VELOCITY_CONTROL && !l.e.empty() && l.e[0].par != 0x0F00) v.push_back(l);
    return v;
  }
  static bool has(const HandedList& l, uint16_t par, uint32_t value) {
    for (const auto& e : l.e)
      if (e.par == par && e.value == value) return true;
    return false;
  }
  static uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
  }
  mctest::TorqueRig rig;
  int& reads = rig.reads;
  int& stops = rig.stops;
};

TEST_F(McVelocityControl, RunWritesSetValuesEachCallAndEndsWithStopAndWriteBack) {
  MC_KV_VelocityControl_typ b = block();
  ASSERT_TRUE(run(b, [&] { return b.Active; })) << b.ErrorID << " state " << b.state;
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(rig.obj(0)->plcState, mcAXIS_CONTINUOUS_VELOCITY);
  EXPECT_EQ(rig.obj(0)->activeTicket, rig.obj(0)->ticketCounter)
      << "the axis taken with a ticket drawn from the counter: the next block draws another";
  EXPECT_EQ(b.savedEncoder, 111);
  EXPECT_FLOAT_EQ(slot(b, 0), 2.0f);
  EXPECT_FLOAT_EQ(slot(b, 1), 0.5f);
  EXPECT_FLOAT_EQ(slot(b, 2), 0.25f);
  const size_t lists_running = rig.lists.size();
  for (int k = 1; k <= 10; ++k) {  // a speed ramp: three stores per call, no list
    b.Velocity = 2.0f + 0.5f * static_cast<float>(k);
    MC_KV_VelocityControl(&b);
    EXPECT_FLOAT_EQ(slot(b, 0), b.Velocity) << k;
    serve();
  }
  EXPECT_EQ(rig.lists.size(), lists_running);
  b.Enable = 0;
  ASSERT_TRUE(run(b, [&] { return !b.Busy && b.state == 0; })) << b.state;
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(b.Error) << b.ErrorID;
  const HandedList& back = rig.lists.back();
  EXPECT_TRUE(has(back, 253, bits(2.5f)));
  EXPECT_TRUE(has(back, 255, bits(0.01f)));
  EXPECT_TRUE(has(back, 102, bits(0.0004f)));
  EXPECT_TRUE(has(back, 230, 111));
  EXPECT_EQ(rig.obj(0)->plcState, mcAXIS_STANDSTILL);
  EXPECT_EQ(rig.mcmod(0)->velocityControlLock.lock, 0);
}

// The mend: the stop takes the stop-configuration lock, which the NC manager frees once
// the stop was sent; the block does not hold it past its run, so a second run on the same
// axis stops again.
TEST_F(McVelocityControl, SecondRunOnTheSameAxisStopsAgain) {
  MC_KV_VelocityControl_typ b = block();
  for (int run_no = 1; run_no <= 2; ++run_no) {
    b.Enable = 1;
    ASSERT_TRUE(run(b, [&] { return b.Active; })) << run_no << ": " << b.ErrorID << " state " << b.state;
    b.Enable = 0;
    ASSERT_TRUE(run(b, [&] { return !b.Busy && b.state == 0; })) << run_no << " state " << b.state;
    EXPECT_EQ(stops, run_no);
  }
}

TEST_F(McVelocityControl, SecondInstanceIsRefusedTheFirstRunsOn) {
  MC_KV_VelocityControl_typ a = block();
  ASSERT_TRUE(run(a, [&] { return a.Active; }));
  MC_KV_VelocityControl_typ b = block();
  MC_KV_VelocityControl(&b);
  EXPECT_EQ(b.ErrorID, 29302);
  MC_KV_VelocityControl(&a);
  EXPECT_TRUE(a.Active && !a.Error);
  b.Enable = 0;
  MC_KV_VelocityControl(&b);
  EXPECT_FALSE(b.Error);
  MC_KV_VelocityControl(&a);
  EXPECT_TRUE(a.Active) << "the refused instance did not free the first one's lock";
}

TEST_F(McVelocityControl, ControllerValuesOnOffOn) {
  MC_KV_VelocityControl_typ b = block();
  ASSERT_TRUE(run(b, [&] { return b.Active; }));
  b.WriteCtrlParameters = 1;
  ASSERT_TRUE(run(b, [&] { return b.CtrlParametersWritten; }, 10));
  EXPECT_TRUE(has(rig.lists.back(), 253, bits(3.0f)));
  EXPECT_TRUE(has(rig.lists.back(), 255, bits(0.02f)));
  b.WriteCtrlParameters = 0;
  ASSERT_TRUE(run(b, [&] { return !b.CtrlParametersWritten; }, 3));
  b.WriteCtrlParameters = 1;
  b.ProportionalGain = 4.0f;
  ASSERT_TRUE(run(b, [&] { return b.CtrlParametersWritten; }, 10));
  EXPECT_TRUE(has(rig.lists.back(), 253, bits(4.0f)));
}

TEST_F(McVelocityControl, FilterModeChangedStopsWritesBackAndReports29275) {
  MC_KV_VelocityControl_typ b = block();
  ASSERT_TRUE(run(b, [&] { return b.Active; }));
  b.FilterMode = 40;
  ASSERT_TRUE(run(b, [&] { return b.Error; })) << b.state;
  EXPECT_EQ(b.ErrorID, 29275);
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(has(rig.lists.back(), 230, 111)) << "written back before the error shows";
  b.Enable = 0;
  MC_KV_VelocityControl(&b);
  EXPECT_FALSE(b.Error);
}

TEST_F(McVelocityControl, EnableFalseBeforeAnythingChangedEndsWithoutStop) {
  {  // while the read list of state 50 travels
    MC_KV_VelocityControl_typ b = block();
    MC_KV_VelocityControl(&b);
    ASSERT_EQ(b.state, 290);
    ASSERT_EQ(b.savedState, 50);
    b.Enable = 0;
    ASSERT_TRUE(run(b, [&] { return b.state == 0 && !b.Busy; })) << b.state;
    EXPECT_FALSE(b.Error);
  }
  {  // in state 5, its list refused for now
    MC_KV_VelocityControl_typ b = block();
    ASSERT_TRUE(run(b, [&] { return b.state == 290 && b.savedState == 50; }));
    serve();
    rig.action_result = 1;
    MC_KV_VelocityControl(&b);
    ASSERT_EQ(b.state, 5);
    rig.action_result = 0;
    b.Enable = 0;
    ASSERT_TRUE(run(b, [&] { return b.state == 0 && !b.Busy; })) << b.state;
    EXPECT_FALSE(b.Error);
  }
  EXPECT_EQ(stops, 0);
  EXPECT_EQ(rig.mcmod(0)->velocityControlLock.lock, 0);
}

TEST_F(McVelocityControl, StartRefusals) {
  struct Case {
    const char* what;
    float acc;
    uint8_t mode, source;
    uint16_t error;
  } const cases[] = {{"Acceleration 0 with dynamicsSource 255", 0.0f, 32, 255, 29217},
                     {"FilterMode 33", 10.0f, 33, 255, 29217},
                     {"Acceleration 0 with dynamicsSource 1", 0.0f, 32, 1, 0}};
  for (const Case& c : cases) {
    rig.obj(0)->dynamicsSource = c.source;
    MC_KV_VelocityControl_typ b = block();
    b.Acceleration = c.acc;
    b.FilterMode = c.mode;
    MC_KV_VelocityControl(&b);
    EXPECT_EQ(b.ErrorID, c.error) << c.what;
    b.Enable = 0;
    for (int i = 0; i < 40 && (b.Busy || b.Error || b.state); ++i) {
      MC_KV_VelocityControl(&b);
      serve();
    }
  }
}

TEST_F(McVelocityControl, NetworkLossLeavesTheWriteBackToTheCycleHook) {
  MC_KV_VelocityControl_typ b = block();
  ASSERT_TRUE(run(b, [&] { return b.Active; }));
  rig.axes[0].put8(NC_AX_NET_UP, 0);
  MC_KV_VelocityControl(&b);
  EXPECT_EQ(b.ErrorID, 29265);
  const MC_MOD* mm = rig.mcmod(0);
  EXPECT_EQ(mm->ctrlRestore[0], 1);
  uint16_t enc;
  std::memcpy(&enc, &mm->ctrlRestore[16], 2);
  EXPECT_EQ(enc, 111);
}

// A write-back list the drive refuses ends the run with 29217 once; without the mend the
// block stopped the axis and sent the same list again, for ever.
TEST_F(McVelocityControl, RefusedWriteBackEndsTheRunOnce) {
  MC_KV_VelocityControl_typ b = block();
  ASSERT_TRUE(run(b, [&] { return b.Active; }));
  b.Enable = 0;
  ASSERT_TRUE(run(b, [&] { return b.state == 290 && b.savedState == 311; }));
  rig.reject_next = true;
  ASSERT_TRUE(run(b, [&] { return b.Error || b.state == 0; }, 20)) << b.state;
  EXPECT_EQ(b.ErrorID, 29217);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(rig.mcmod(0)->velocityControlLock.lock, 0);
}

// Enable falling and rising again while the stop runs: the old run ends in state 0
// without an error and a new one starts.
TEST_F(McVelocityControl, EnableFallingAndRisingDuringTheStopStartsAnew) {
  MC_KV_VelocityControl_typ b = block();
  ASSERT_TRUE(run(b, [&] { return b.Active; }));
  b.Enable = 0;
  ASSERT_TRUE(run(b, [&] { return b.state == 290 && b.savedState == 311; }));
  b.Enable = 1;
  ASSERT_TRUE(run(b, [&] { return b.state != 290 && b.state != 312; }, 5));
  EXPECT_FALSE(b.Error) << b.ErrorID;
  ASSERT_TRUE(run(b, [&] { return b.Active; })) << b.state;
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(reads, 2) << "the new run saves the controller values again";
}

// With the controller off at the end the block leaves the state code to the cycle hook.
TEST_F(McVelocityControl, ControllerOffAtTheEndLeavesTheStateToTheCycleHook) {
  MC_KV_VelocityControl_typ b = block();
  ASSERT_TRUE(run(b, [&] { return b.Active; }));
  rig.axes[0].put8(NC_AX_CONTROLLER_ON, 0);
  b.Enable = 0;
  ASSERT_TRUE(run(b, [&] { return b.state == 0 && !b.Busy; })) << b.state;
  EXPECT_EQ(rig.obj(0)->plcState, mcAXIS_CONTINUOUS_VELOCITY);
}

}  // namespace

namespace {

// The axes and states a velocity control is refused on, in the order they are checked,
// each ending with the channel's velocity-control lock given back and nothing in the
// drive changed: another state than StandStill (29238), a CAN interface (29239), a virtual
// axis or a drive without the function (29235), a real axis MC_Power did not switch on
// (29207, by the axis check of the save step).
TEST(McVelocityStart, Refusals) {
  struct Case {
    const char* what;
    int axis;
    uint16_t plcState;
    uint8_t ifKind, hw, sim, ready;
    uint16_t error;
  } const cases[] = {{"ContinuousMotion 1795", 0, 1795, 1, 1, 0, 1, 29238},
                     {"Disabled", 0, mcAXIS_DISABLED, 1, 1, 0, 1, 29238},
                     {"CAN interface", 0, mcAXIS_STANDSTILL, 0, 1, 0, 1, 29239},
                     {"virtual axis", 1, mcAXIS_STANDSTILL, 1, 1, 0, 1, 29235},
                     {"hardware-type byte 2", 0, mcAXIS_STANDSTILL, 1, 2, 0, 1, 29235},
                     {"129 without the simulation byte 2", 0, mcAXIS_STANDSTILL, 1, 129, 0, 1, 29235},
                     {"not switched on by MC_Power", 0, mcAXIS_STANDSTILL, 1, 1, 0, 0, 29207},
                     {"129 simulated", 0, mcAXIS_STANDSTILL, 1, 129, 2, 1, 0}};
  for (const Case& c : cases) {
    mctest::TorqueRig r;
    r.mcmod(0)->cyc.writeCap = 20;
    MC_OBJ* o = r.obj(c.axis);
    o->plcState = c.plcState;
    o->axisReady = c.ready;
    o->dynamicsSource = 255;
    r.ax(c.axis)->if_kind = c.ifKind;
    r.axes[static_cast<size_t>(c.axis)].put8(NC_AX_HW_TYPE, c.hw);
    r.axes[static_cast<size_t>(c.axis)].put8(NC_AX_SIMULATION_MODE, c.sim);
    MC_KV_VelocityControl_typ b{};
    b.Axis = r.ax(c.axis);
    b.Velocity = 1.0f;
    b.FilterMode = 32;
    b.Acceleration = b.Deceleration = 10.0f;
    b.Enable = 1;
    for (int i = 0; i < 60 && !b.Active && !b.Error; ++i) {
      MC_KV_VelocityControl(&b);
      r.serve();
    }
    EXPECT_EQ(b.ErrorID, c.error) << c.what;
    if (!c.error) continue;
    EXPECT_TRUE(b.Error && !b.Busy && !b.Active) << c.what;
    EXPECT_EQ(r.mcmod(0)->velocityControlLock.lock, 0) << c.what << ": the lock given back";
    EXPECT_EQ(r.stops, 0) << c.what;
    for (const mctest::HandedList& l : r.lists) EXPECT_NE(l.action, 2560u) << c.what << ": a write list went";
    b.Enable = 0;
    MC_KV_VelocityControl(&b);
    EXPECT_FALSE(b.Error) << c.what;
  }
}

// ErrorStop while the velocity control runs: the axis is not stopped again, the saved
// controller values are written back, and then 29216 is reported.
TEST_F(McVelocityControl, ErrorStopWhileRunningWritesBackThenReports29216) {
  MC_KV_VelocityControl_typ b = block();
  ASSERT_TRUE(run(b, [&] { return b.Active; }));
  rig.obj(0)->plcState = mcAXIS_ERRORSTOP;
  ASSERT_TRUE(run(b, [&] { return b.Error; })) << b.state;
  EXPECT_EQ(b.ErrorID, 29216);
  EXPECT_EQ(stops, 0) << "no stop command in ErrorStop";
  const HandedList& back = rig.lists.back();
  EXPECT_TRUE(has(back, 230, 111)) << "the encoder ParID written back";
  EXPECT_TRUE(has(back, 253, bits(2.5f)));
  EXPECT_EQ(rig.mcmod(0)->velocityControlLock.lock, 0);
  EXPECT_EQ(rig.obj(0)->plcState, mcAXIS_ERRORSTOP);
  b.Enable = 0;
  MC_KV_VelocityControl(&b);
  EXPECT_FALSE(b.Error);
}

// A failed axis check after the drive was configured (here: the axis no longer switched on
// when the controller values are to be written) still writes the saved controller values
// back before it reports 29207; ended at once, the drive kept 230 = 113 and the monitor
// redirection, and the next run saved those as the controller's own.
TEST_F(McVelocityControl, AxisCheckFailingAfterTheConfigurationStillWritesBack) {
  MC_KV_VelocityControl_typ b = block();
  ASSERT_TRUE(run(b, [&] { return b.Active; }));
  rig.obj(0)->axisReady = 0;
  b.WriteCtrlParameters = 1;
  ASSERT_TRUE(run(b, [&] { return b.Error; })) << b.state;
  EXPECT_EQ(b.ErrorID, 29207);
  ASSERT_FALSE(rig.lists.empty());
  const HandedList& back = rig.lists.back();
  EXPECT_TRUE(has(back, 230, 111)) << "the encoder ParID written back";
  EXPECT_TRUE(has(back, 788, 114)) << "the monitor data back";
  EXPECT_EQ(rig.mcmod(0)->velocityControlLock.lock, 0);
  b.Enable = 0;
  MC_KV_VelocityControl(&b);
  EXPECT_FALSE(b.Error);
}

}  // namespace

// The torque blocks through a booted NC manager with the drive-control library's network
// drive (McFixture's Drive::Library), cycle by cycle: what the drive receives (its
// request log, writes in the order they arrived) and what it answers (its torque
// function's status 1387 and the torque 277, read cyclically by the blocks).
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "mc_binding.h"
#include "../cyc/mc_cycle_rig.hpp"
#include "mc_drive_scenario_rig.hpp"
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_move.h"
#include "orv10/mc/mc_torque.h"

namespace {

using Write = mctest::DriveWrite;

class McTorqueScenario : public mctest::McDriveScenario {
 protected:
  void SetUp() override {
    McDriveScenario::SetUp();
    bootHomed(1);
    if (HasFatalFailure()) return;
    x1 = ax;
    // a network drive with the torque function, factor 1 and load scaling 1/1
    uint8_t* a = reinterpret_cast<uint8_t*>(x1);
    const uint32_t one = 1;
    std::memcpy(a + NC_AX_UNITS_PER_REV, &one, 4);
    std::memcpy(a + NC_AX_MOTOR_REVS, &one, 4);
    ASSERT_EQ(o->factor, 1u);
    zr_drive_log_clear(1, 1);
  }
  template <class F>
  bool until(F done, int cycles = 3000) {
    return mctest::untilCycled(done, [this] { cycle(); }, cycles);
  }
  ORV10AXIS_typ* x1 = nullptr;
};

const std::initializer_list<uint16_t> kTorquePars = {1180, 1181, 1380, 1381, 1382, 1383, 1384, 1385, 1386};

// MC_TorqueControl on X1 with Torque 2.0, TorqueRamp 0, Velocity 10, Acceleration 0: the
// status 1387 read cyclically, one movement list with the torque function's values and
// its start, the axis in 1795; Active from status bit 0 and InTorque from bit 1 once the
// status is fresh. A following MC_MoveAbsolute aborts it: its list stops the function
// between the decelerations and the axis's maxima forced.
TEST_F(McTorqueScenario, TorqueControlStartsTheDriveFunctionAndAMoveAbortsIt) {
  MC_TorqueControl_typ t{};
  t.Axis = x1;
  t.Torque = 2.0f;
  t.TorqueRamp = 0.0f;
  t.Velocity = 10.0f;
  t.Acceleration = 0.0f;
  t.Execute = 1;
  ASSERT_TRUE(until([&] {
    MC_TorqueControl(&t);
    return t.InTorque || t.Error;
  })) << t.ErrorID << " state " << int(t.state) << ": " << logText();
  EXPECT_TRUE(t.Busy && t.Active);
  EXPECT_EQ(o->plcState, mcAXIS_CONTINUOUS_TORQUE);
  EXPECT_EQ(o->activeFbId, mcFB_TORQUE_CONTROL);
  const std::vector<Write> w = writes(kTorquePars);
  const float maxv = kSpeedLimit, maxa = kAccLimit;
  const std::vector<std::pair<uint16_t, float>> want = {{1180, kAccLimit}, {1181, kAccLimit}, {1381, 0},
                                                        {1383, 1e37f},     {1382, 2.0f},      {1384, -maxv},
                                                        {1385, 10.0f},     {1386, maxa},      {1380, 0}};
  ASSERT_EQ(w.size(), want.size());
  for (size_t i = 0; i < w.size(); ++i) {
    EXPECT_EQ(w[i].par, want[i].first) << i;
    if (w[i].par == 1381) EXPECT_EQ(w[i].value & 0xFFFFu, 1382u);
    else if (w[i].par == 1380) EXPECT_EQ(w[i].value & 0xFFFFu, 258u);
    else EXPECT_FLOAT_EQ(w[i].f(), want[i].second) << w[i].par;
  }
  EXPECT_EQ(readDrive(1387) & 3u, 3u);
  EXPECT_FLOAT_EQ(f32(277), 2.0f) << "the drive's torque follows the set torque";

  zr_drive_log_clear(1, 1);
  MC_MoveAbsolute_typ m{};
  m.Axis = x1;
  // where the torque function's speed movement has run the unloaded motor by now
  m.Position = static_cast<float>(static_cast<int32_t>(readDrive(113)));
  m.Velocity = 10.0f;
  m.Acceleration = m.Deceleration = 100.0f;
  m.Execute = 1;
  ASSERT_TRUE(until([&] {
    MC_MoveAbsolute(&m);
    MC_TorqueControl(&t);
    return t.CommandAborted || m.Error;
  })) << m.ErrorID << ": " << logText();
  EXPECT_FALSE(t.Busy || t.Error);
  ASSERT_TRUE(until([&] {
    MC_MoveAbsolute(&m);
    return m.Done || m.Error;
  }, 5000)) << m.ErrorID;
  const std::vector<Write> s = writes(kTorquePars);
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0].par, 1180);
  EXPECT_FLOAT_EQ(s[0].f(), 100.0f);
  EXPECT_EQ(s[1].par, 1181);
  EXPECT_EQ(s[2].par, 1380);
  EXPECT_EQ(s[2].value & 0xFFFFu, 259u);
  EXPECT_EQ(s[3].par, 1180);
  EXPECT_FLOAT_EQ(s[3].f(), kAccLimit);
  EXPECT_EQ(s[4].par, 1181);
  EXPECT_FLOAT_EQ(s[4].f(), kAccLimit);
  EXPECT_EQ(readDrive(1387) & 1u, 0u) << "the drive's torque function stopped";
}

// The speed the torque function holds: with no load, the motor runs to the window's edge
// in the torque's direction along the acceleration limit, by the drive's own speed
// movement (motor revolutions converted by 673 / 674, here 1000 units per revolution).
// Velocity 10 and Acceleration 20 per second: the set speed 114 per network cycle rises by
// 20 000 units/s² to 10 000 units/s and stays there (sampled once per cycle of the
// manager's task, 10 ms: ten network cycles). A following MC_MoveAbsolute then moves
// normally to its target: the stop's halt acts before the move's start, not on the move.
TEST_F(McTorqueScenario, TorqueFunctionHoldsTheSpeedAndAFollowingMoveRuns) {
  const float units = static_cast<float>(library_units), cycle_s = 0.01f;
  const float v_edge = 10.0f * units, acc = 20.0f * units;
  MC_TorqueControl_typ t{};
  t.Axis = x1;
  t.Torque = 2.0f;
  t.Velocity = 10.0f;
  t.Acceleration = 20.0f;
  t.Execute = 1;
  ASSERT_TRUE(until([&] {
    MC_TorqueControl(&t);
    return t.Active || t.Error;
  })) << t.ErrorID << ": " << logText();
  std::vector<float> speed;
  for (int k = 0; k < 100; ++k) {
    MC_TorqueControl(&t);
    cycle();
    speed.push_back(f32(114));
  }
  ASSERT_FALSE(t.Error) << t.ErrorID;
  const float step = acc * cycle_s;
  for (size_t k = 1; k < speed.size(); ++k) {
    EXPECT_GE(speed[k], speed[k - 1] - 1e-3f) << k;
    EXPECT_LE(speed[k] - speed[k - 1], step * 1.01f + 1e-3f) << "the acceleration limit, cycle " << k;
    EXPECT_LE(speed[k], v_edge * 1.0001f) << "inside the window, cycle " << k;
  }
  EXPECT_GT(speed[20], 0.3f * v_edge) << "still ramping";
  EXPECT_LT(speed[20], 0.5f * v_edge) << "still ramping";
  for (size_t k = 60; k < speed.size(); ++k) EXPECT_NEAR(speed[k], v_edge, 1e-3f * v_edge) << k;

  const int32_t from = static_cast<int32_t>(readDrive(113));
  MC_MoveAbsolute_typ m{};
  m.Axis = x1;
  m.Position = static_cast<float>(from + 60000);
  m.Velocity = 20000.0f;
  m.Acceleration = m.Deceleration = 100000.0f;
  m.Execute = 1;
  float v_max = 0.0f;
  ASSERT_TRUE(until([&] {
    MC_MoveAbsolute(&m);
    MC_TorqueControl(&t);
    v_max = std::max(v_max, f32(114));
    return m.Done || m.Error;
  }, 10000)) << m.ErrorID << ": " << logText();
  EXPECT_TRUE(t.CommandAborted);
  EXPECT_FALSE(m.Error) << m.ErrorID;
  EXPECT_NEAR(v_max, 20000.0f, 1.0f) << "the move reached its own speed";
  EXPECT_EQ(static_cast<int32_t>(readDrive(113)), from + 60000);
  EXPECT_FLOAT_EQ(f32(114), 0.0f);
  EXPECT_EQ(readDrive(1387) & 1u, 0u);
}


// The torque function's stop halts only its own speed movement: a positioning started on
// the drive meanwhile (115) keeps running through the stop command and reaches its target.
TEST_F(McTorqueScenario, TorqueFunctionStopLeavesAnotherMovementRunning) {
  MC_TorqueControl_typ t{};
  t.Axis = x1;
  t.Torque = 2.0f;
  t.Velocity = 10.0f;
  t.Acceleration = 20.0f;
  t.Execute = 1;
  ASSERT_TRUE(until([&] {
    MC_TorqueControl(&t);
    return t.Active || t.Error;
  })) << t.ErrorID;
  for (int k = 0; k < 60; ++k) cycle();
  ASSERT_GT(f32(114), 9000.0f);
  const int32_t target = static_cast<int32_t>(readDrive(113)) + 20000;
  uint8_t start[5] = {};
  std::memcpy(start, &target, 4);
  writeDrive(115, start, sizeof start);
  const uint16_t stop = 259;
  writeDrive(1380, &stop, 2);
  cycle();
  EXPECT_GT(f32(114), 9000.0f) << "not halted";
  ASSERT_TRUE(until([&] { return static_cast<int32_t>(readDrive(113)) == target; }, 1000));
  for (int k = 0; k < 5; ++k) cycle();
  EXPECT_EQ(static_cast<int32_t>(readDrive(113)), target);
  EXPECT_FLOAT_EQ(f32(114), 0.0f);
  EXPECT_EQ(readDrive(1387) & 1u, 0u);
}

// MC_KV_VelocityControl on this drive, twice on the same axis, with the drive refusing the
// current filter's coefficient A0 (1035) of the configuration list: the block then stops
// the axis (the NC manager's stop, 1065 at the drive) and sends the write-back list: 1032,
// 826 and 829 := 0, then 253, 255, 102 and 230 as read at the start (the network drive
// takes 230 back while its loop controls), and ends the run with 29217. The second run
// stops again: the manager freed the stop-configuration lock that the first stop took.
TEST_F(McTorqueScenario, VelocityControlStopsAndWritesBackOnEveryRun) {
  const uint32_t gain = readDrive(253), integral = readDrive(255), prediction = readDrive(102),
                 encoder = readDrive(230) & 0xFFFFu;
  MC_KV_VelocityControl_typ b{};
  b.Axis = x1;
  b.Velocity = 100.0f;
  b.FilterMode = 32;
  b.Acceleration = b.Deceleration = 1000.0f;
  b.Enable = 1;
  zr_drive_error(1, 1, 1035, 1002, 0, TRUE);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    zr_drive_log_clear(1, 1);
    ASSERT_TRUE(until([&] {
      MC_KV_VelocityControl(&b);
      return b.Error;
    })) << "state " << b.state << ": " << logText();
    EXPECT_EQ(b.ErrorID, 29217u);
    EXPECT_EQ(o->plcState, mcAXIS_STANDSTILL);
    const std::vector<Write> w = writes({1065, 1032, 826, 829, 253, 255, 102, 230});
    const std::vector<std::pair<uint16_t, uint32_t>> want = {{1065, 0},      {1032, 0},          {826, 0},
                                                             {829, 0},       {253, gain},        {255, integral},
                                                             {102, prediction}, {230, encoder}};
    ASSERT_EQ(w.size(), want.size());
    for (size_t i = 0; i < w.size(); ++i) {
      EXPECT_EQ(w[i].par, want[i].first) << i;
      if (w[i].par == 1065) continue;
      const uint32_t mask = w[i].par == 253 || w[i].par == 255 || w[i].par == 102 ? 0xFFFFFFFFu : 0xFFFFu;
      EXPECT_EQ(w[i].value & mask, want[i].second) << w[i].par;
    }
    EXPECT_EQ(readDrive(253), gain);
    EXPECT_EQ(readDrive(255), integral);
    EXPECT_EQ(readDrive(102), prediction);
    EXPECT_EQ(readDrive(230) & 0xFFFFu, encoder);
    b.Enable = 0;
    ASSERT_TRUE(until([&] {
      MC_KV_VelocityControl(&b);
      return !b.Error && !b.Busy;
    }, 100));
    b.Enable = 1;
  }
}

// MC_LimitLoad with Load 5.0 in both directions: the variable function created on the
// drive, 5.0 written into its variable in every frame, both limiter inputs pointed at it
// and the mode 2; Limiting follows 1481 once the load the test sets on the drive (277)
// reaches 5.0; Enable FALSE points the inputs back at 248 and 249 and sets the mode 1.
TEST_F(McTorqueScenario, LimitLoadRedirectsTheLimiterAndFollowsItsStatus) {
  MC_LimitLoad_typ b{};
  b.Axis = x1;
  b.Load = 5.0f;
  b.Direction = 2;
  b.Enable = 1;
  ASSERT_TRUE(until([&] {
    MC_LimitLoad(&b);
    return b.Active || b.Error;
  })) << b.ErrorID << " state " << int(b.state) << ": " << logText();
  ASSERT_FALSE(b.Error);
  const uint16_t var = static_cast<uint16_t>(0x8820 + b.vlxSlot);
  EXPECT_EQ(readDrive(1484) & 0xFFFFu, var);
  EXPECT_EQ(readDrive(1485) & 0xFFFFu, var);
  EXPECT_EQ(readDrive(1480) & 0xFFFFu, 2u);
  ASSERT_TRUE(until([&] {
    MC_LimitLoad(&b);
    return f32(var) == 5.0f;
  }, 20)) << "the variable carries the load from the cyclic frames";
  for (int i = 0; i < 10; ++i) {
    MC_LimitLoad(&b);
    cycle();
  }
  EXPECT_FALSE(b.Limiting);
  const float load = 5.0f;
  writeDrive(277, &load, 4);
  ASSERT_TRUE(until([&] {
    MC_LimitLoad(&b);
    return b.Limiting;
  }, 20));
  EXPECT_EQ(readDrive(1481) & 0x0Fu, 0x03u) << "the two limits that name the variable";
  b.Enable = 0;
  ASSERT_TRUE(until([&] {
    MC_LimitLoad(&b);
    return !b.Busy;
  }, 200));
  EXPECT_FALSE(b.Error) << b.ErrorID;
  EXPECT_EQ(readDrive(1484) & 0xFFFFu, 248u);
  EXPECT_EQ(readDrive(1485) & 0xFFFFu, 249u);
  EXPECT_EQ(readDrive(1480) & 0xFFFFu, 1u);
  EXPECT_EQ(o->torqueLimitFlags, 0);
}

}  // namespace

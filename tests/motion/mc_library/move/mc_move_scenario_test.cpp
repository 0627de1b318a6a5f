// The move blocks through a booted NC manager with the library bound (McFixture), cycle
// by cycle: the period set-up reaches the drive's store, an absolute move's list is
// taken by the NC manager and the absolute target read back, a stop aborts a velocity
// move and reaches the drive with its deceleration. The drive is the simulated drive's
// ParID store: it runs no trajectory (a move's end and the in-velocity window on the
// drive-control library are in mc_move_library_test.cpp) and ends a stop when the test says so.
#include <gtest/gtest.h>
#include <cstring>
#include "mc_fixture.hpp"
#include "mc_binding.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_move.h"

namespace {

using mctest::McFixture;

class McMoveScenario : public McFixture {
 protected:
  void SetUp() override {
    McFixture::SetUp();
    boot(1, Library::Linked, {}, &Init, &exitMCLibrary);
    if (HasFatalFailure()) return;
    x1 = axis(1);
    o = mc_obj_of(x1);
    readyAxis1(x1, o, &MC_Power);
  }
  uint32_t stored(UINT par_id, UINT size) {
    uint32_t v = 0;
    zr_drive_motion_get(1, 1, 0, par_id, &v, size);
    return v;
  }
  float storedf(UINT par_id) {
    float v = 0;
    zr_drive_motion_get(1, 1, 0, par_id, &v, 4);
    return v;
  }
  // The store drive runs no ramp: it ends a stop at once (its stopping bit falls), as a
  // drive that takes the library's behaviour does at the end of its ramp.
  void driveEndsStop() {
    for (const ZR_DRIVE_LOG& r : requests(1))
      if (r.par_id == 1065) zr_drive_set_status_bit(1, 1, 0, 12, FALSE);
  }
  ORV10AXIS_typ* x1 = nullptr;
  MC_OBJ* o = nullptr;
};

TEST_F(McMoveScenario, PeriodSetUpThenAbsoluteMoveReachTheDrive) {
  MC_KV_InitModPos_typ imp{};
  imp.Axis = x1;
  imp.Period = 36000;
  imp.Factor = 100;
  imp.Execute = 1;
  for (int i = 0; i < 3000 && !imp.Done && !imp.Error; ++i) {
    MC_KV_InitModPos(&imp);
    cycle();
  }
  ASSERT_TRUE(imp.Done) << imp.ErrorID << ": " << logText();
  EXPECT_EQ(stored(928, 4), 36000u);
  EXPECT_EQ(stored(128, 1), 1u);
  EXPECT_EQ(o->period, 36000);
  EXPECT_EQ(o->factor, 100u);

  MC_MoveAbsolute_typ m{};
  m.Axis = x1;
  m.Position = 359.9f;
  m.Velocity = 10.0f;
  m.Acceleration = m.Deceleration = 100.0f;
  m.Direction = 3;
  m.Execute = 1;
  int calls = 0;
  for (; calls < 3000 && m.state < 5 && !m.Error; ++calls) {
    MC_MoveAbsolute(&m);
    cycle();
  }
  ASSERT_FALSE(m.Error) << m.ErrorID << " in state " << int(m.state) << ": " << logText();
  EXPECT_EQ(m.state, 5u) << "supervising";
  EXPECT_FLOAT_EQ(storedf(161), 1000.0f);
  EXPECT_FLOAT_EQ(storedf(162), 1000.0f);
  for (UINT id : {163u, 164u, 165u, 166u}) EXPECT_FLOAT_EQ(storedf(id), 10000.0f) << id;
  EXPECT_EQ(stored(930, 1), 3u);
  EXPECT_EQ(stored(931, 4), 35990u);
  EXPECT_EQ(o->plcState, 1536u);
  EXPECT_NEAR(o->cmdTargetUnits, 359.9f, 1e-3f);
  EXPECT_EQ(o->parListLock.lock, 0u);
}

TEST_F(McMoveScenario, StopAbortsAVelocityMoveAndSendsItsDeceleration) {
  o->factor = 100;
  o->invFactor = 0.01f;
  o->halfInvFactor = 0.005f;
  MC_MoveVelocity_typ v{};
  v.Axis = x1;
  v.Velocity = 5.0f;
  v.Acceleration = v.Deceleration = 50.0f;
  v.Execute = 1;
  for (int i = 0; i < 3000 && v.state < 5 && !v.Error; ++i) {
    MC_MoveVelocity(&v);
    cycle();
  }
  ASSERT_EQ(v.state, 5u) << v.ErrorID << ": " << logText();
  EXPECT_EQ(o->plcState, 1792u);
  EXPECT_FLOAT_EQ(storedf(169), 500.0f) << "the positive start with the velocity";

  MC_Stop_typ s{};
  s.Axis = x1;
  s.Deceleration = 50.0f;
  s.Execute = 1;
  MC_Stop(&s);
  EXPECT_EQ(o->plcState, 1280u);
  MC_MoveVelocity(&v);
  EXPECT_TRUE(v.CommandAborted);
  for (int i = 0; i < 3000 && !s.Done && !s.Error; ++i) {
    cycle();
    driveEndsStop();
    MC_Stop(&s);
  }
  ASSERT_TRUE(s.Done) << s.ErrorID << " state " << int(s.state) << ": " << logText();
  EXPECT_FLOAT_EQ(storedf(1065), 5000.0f) << "the stop with its own deceleration";
  EXPECT_EQ(o->plcState, 1280u);
  s.Execute = 0;
  MC_Stop(&s);
  EXPECT_EQ(o->plcState, 512u);
  s.Execute = 1;
  for (int i = 0; i < 3000 && !s.Done && !s.Error; ++i) {
    MC_Stop(&s);
    cycle();
    driveEndsStop();
  }
  EXPECT_TRUE(s.Done) << "a second stop later works: " << s.ErrorID;
}

}  // namespace

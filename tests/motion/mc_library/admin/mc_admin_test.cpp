// The administrative blocks on a drive channel wired by hand (mc_channel_rig.hpp), called
// as an application calls them, once per task cycle; the NC manager's answers are the
// rig's (and the test's, where a list's outcome or a drive's reply is needed).
#include <gtest/gtest.h>
#include <cstring>
#include "../core/mc_channel_rig.hpp"
#include "mc_globals.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_errors.h"

namespace {

using mctest::ChannelRig;

// Steps the administrative blocks one call at a time against a simulated drive channel, in which
// axis 0 is the real axis and axis 1 the virtual one. A test presets the axis record and its
// object, calls a block with its instance struct, and then checks the outputs, the object's state
// and the commands recorded in rig.calls. Nothing advances between calls by itself: the test moves
// the tick, sets the drive's bytes, and calls accept() before the block can see a sent list as
// taken. GoogleTest builds a new fixture for each test, so states, locks and recorded calls don't
// carry over between tests.
class AdminRig : public ::testing::Test {
 protected:
  uint8_t* bytes(int i) { return reinterpret_cast<uint8_t*>(rig.ax(i)); }
  size_t count(unsigned short subject, unsigned short action) {
    size_t n = 0;
    // The comparison yields 0 or 1, so the sum is the number of matching commands recorded so far.
    // Tests that expect a further command therefore compare against a growing total, such as 1 and
    // later 2.
    for (const auto& c : rig.calls) n += c.subject == subject && c.action == action;
    return n;
  }
  ChannelRig rig;
};

// ---- power and reset ----
using McPower = AdminRig;

TEST_F(McPower, DriveNeverReadyIsAnErrorAfterSevenSeconds) {
  rig.axes[0].put8(NC_AX_DRIVE_READY, 0);
  MC_Power_typ p{};
  p.Axis = rig.ax(0);
  p.Enable = 1;
  int ticks = 0;
  // The limit of 1000 only ends the loop if the error never comes. The counter is raised after the
  // failing call too, so ticks ends as the number of calls made.
  for (; ticks < 1000 && !p.Error; ++ticks) {
    MC_Power(&p);
    ++rig.nc.sys_tick;  // 10 ms
  }
  EXPECT_EQ(p.ErrorID, mcERR_DRIVE_NOT_READY);
  // 7 s at 10 ms per tick are 700 ticks. The window up to 702 leaves room for the calls around the
  // start and the end of the wait.
  EXPECT_GE(ticks, 700);
  EXPECT_LE(ticks, 702);
  EXPECT_EQ(rig.obj(0)->plcState, mcAXIS_ERRORSTOP);
  EXPECT_EQ(count(105, 258), 1u) << "the switch-on command is still sent once";
}

// A new MC_Power instance that finds the axis already in StandStill, which it did not bring about
// itself, refuses with a state error in its first call.
TEST_F(McPower, RealAxisInStandStillIsNotDisabled) {
  rig.obj(0)->plcState = mcAXIS_STANDSTILL;
  MC_Power_typ p{};
  p.Axis = rig.ax(0);
  p.Enable = 1;
  MC_Power(&p);
  EXPECT_TRUE(p.Error);
  EXPECT_EQ(p.ErrorID, mcERR_PLC_STATE);
}

TEST_F(McPower, EnableWhileTheInitialisationRunsShowsBusy) {
  rig.obj(0)->initDoneFlag = 0;
  rig.obj(0)->initState = 6;
  MC_Power_typ p{};
  p.Axis = rig.ax(0);
  p.Enable = 1;
  MC_Power(&p);
  EXPECT_TRUE(p.Busy);
  EXPECT_FALSE(p.Error);
}

// The instance is preset to state 5 with lastAxis equal to Axis, so the test enters the switch-off
// sequence in the middle instead of stepping there. With the lock held, the call must leave both
// the state and the stop bytes as they were; a half-made stop request would be visible to the NC
// manager.
TEST_F(McPower, BusyRecordLockInState5RetriesWithoutTheStopConfiguration) {
  MC_Power_typ p{};
  p.Axis = p.lastAxis = rig.ax(0);
  p.state = 5;
  p.offState = mcAXIS_DISABLED;
  rig.obj(0)->objLock = 1;
  MC_Power(&p);
  EXPECT_EQ(p.state, 5u);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(&rig.axes[0].state)[NC_AXST_STOP_LOCK], 0u) << "the stop configuration untouched";
  // With the lock free, one call does the whole step: stop lock and request set, one 3/261 sent,
  // state 7.
  rig.obj(0)->objLock = 0;
  MC_Power(&p);
  EXPECT_EQ(p.state, 7u);
  EXPECT_EQ(count(3, 261), 1u);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(&rig.axes[0].state)[NC_AXST_STOP_REQUEST], 1u);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(&rig.axes[0].state)[NC_AXST_STOP_LOCK], 1u) << "held for the NC manager";
}

TEST_F(McPower, ResetWithThreeErrorsIsDoneInTheFourthCall) {
  // Two of the error counters add up to the three pending errors: 2 + 1. Each call acknowledges
  // one with 1/257, so calls 1 to 3 stay Busy and the fourth finds nothing left.
  rig.axes[0].put8(NC_AX_ERR_COUNTS, 2);
  rig.axes[0].put8(NC_AX_ERR_COUNTS + 2, 1);
  rig.obj(0)->plcState = mcAXIS_ERRORSTOP;
  MC_Reset_typ r{};
  r.Axis = rig.ax(0);
  r.Execute = 1;
  for (int call = 1; call <= 3; ++call) {
    MC_Reset(&r);
    EXPECT_TRUE(r.Busy) << call;
    EXPECT_FALSE(r.Done) << call;
  }
  EXPECT_EQ(count(1, 257), 3u);
  MC_Reset(&r);
  EXPECT_TRUE(r.Done);
  EXPECT_EQ(rig.obj(0)->plcState, mcAXIS_DISABLED) << "the controller is off";
}

// The virtual axis leaves ErrorStop for StandStill, where the real axis with its controller off
// goes to Disabled. With no errors pending a single call is enough.
TEST_F(McPower, ResetOfAVirtualAxisInErrorStopGivesStandStill) {
  rig.obj(1)->plcState = mcAXIS_ERRORSTOP;
  MC_Reset_typ r{};
  r.Axis = rig.ax(1);
  r.Execute = 1;
  MC_Reset(&r);
  EXPECT_TRUE(r.Done);
  EXPECT_EQ(rig.obj(1)->plcState, mcAXIS_STANDSTILL);
}

// An axis in ErrorStop whose network is down (the NC manager's network-up byte 0), with no
// error pending: the reset cannot bring it out, it ends with 29265 and the axis stays in
// ErrorStop, for the virtual and the real axis of the channel.
TEST_F(McPower, ResetOfAnAxisWithoutItsNetworkIsAnError) {
  for (int i : {1, 0}) {
    SCOPED_TRACE(i ? "virtual axis" : "real axis");
    rig.obj(i)->plcState = mcAXIS_ERRORSTOP;
    rig.axes[static_cast<size_t>(i)].put8(NC_AX_NET_UP, 0);
    MC_Reset_typ r{};
    r.Axis = rig.ax(i);
    r.Execute = 1;
    MC_Reset(&r);
    EXPECT_FALSE(r.Done);
    EXPECT_TRUE(r.Error);
    EXPECT_EQ(r.ErrorID, mcERR_NETWORK_LOST);
    EXPECT_EQ(rig.obj(i)->plcState, mcAXIS_ERRORSTOP);
    // The lock has to be given back on the error path as well; a lock left at 1 would keep later
    // blocks retrying on this axis.
    EXPECT_EQ(rig.obj(i)->objLock, 0u) << "released";
  }
}

// MC_Power with Enable FALSE on an axis whose controller is on: it switches the controller
// off (the stop 3/261) unless the test tool holds the axis in exclusive test mode (the
// command link's status word 1) or a command procedure of the NC manager runs.
TEST_F(McPower, EnableFalseLeavesTheControllerOnInTestModeOrDuringAProcedure) {
  enum Row { kNone, kTestMode, kProcedure };
  for (Row row : {kNone, kTestMode, kProcedure}) {
    SCOPED_TRACE(row == kNone ? "none" : row == kTestMode ? "exclusive test mode" : "procedure active");
    // A rig of its own for each row, since the controller, test mode and procedure bytes of one
    // row would otherwise reach the next. The fixture's count() looks at the other rig, so the
    // stops are counted by hand below.
    ChannelRig r;
    r.axes[0].put8(NC_AX_CONTROLLER_ON, 1);
    if (row == kTestMode) r.axes[0].put16(NC_AX_TEST_MODE, 1);
    if (row == kProcedure) r.axes[0].ele.cmd_busy = 1;
    MC_Power_typ p{};
    p.Axis = r.ax(0);
    p.Enable = 0;
    // Three calls show both that the stop is sent once and not repeated, and that the two holding
    // conditions keep suppressing it.
    for (int i = 0; i < 3; ++i) MC_Power(&p);
    size_t stops = 0;
    for (const auto& c : r.calls) stops += c.subject == 3 && c.action == 261;
    EXPECT_EQ(stops, row == kNone ? 1u : 0u);
    EXPECT_FALSE(p.Error) << p.ErrorID;
    if (row != kNone) {
      EXPECT_EQ(r.obj(0)->activeFbId, 0u) << "the axis not taken";
    }
  }
}

// The record lock held by another task when the controller has come on, and again when
// Enable falls: MC_Power leaves the state alone until it is free.
TEST_F(McPower, StateChangesWaitForTheRecordLock) {
  MC_Power_typ p{};
  p.Axis = rig.ax(0);
  p.Enable = 1;
  MC_Power(&p);
  MC_Power(&p);
  ASSERT_EQ(count(105, 258), 1u) << "switched on";
  // The test plays the drive here: it reports the controller on in the same step in which the lock
  // becomes held, so the block has a state change due that it may not make yet.
  rig.axes[0].put8(NC_AX_CONTROLLER_ON, 1);
  rig.obj(0)->objLock = 1;
  MC_Power(&p);
  EXPECT_EQ(rig.obj(0)->plcState, mcAXIS_DISABLED) << "held by another task";
  EXPECT_TRUE(p.Busy);
  EXPECT_FALSE(p.Status);
  rig.obj(0)->objLock = 0;
  MC_Power(&p);
  EXPECT_EQ(rig.obj(0)->plcState, mcAXIS_STANDSTILL);
  // The call that gets the lock moves the axis to StandStill; Status is checked after one further
  // call.
  MC_Power(&p);
  EXPECT_TRUE(p.Status);
  rig.obj(0)->objLock = 1;
  p.Enable = 0;
  MC_Power(&p);
  EXPECT_EQ(rig.obj(0)->plcState, mcAXIS_STANDSTILL) << "held by another task";
  EXPECT_EQ(count(3, 261), 0u);
  rig.obj(0)->objLock = 0;
  MC_Power(&p);
  EXPECT_EQ(count(3, 261), 1u) << "the stop that switches off";
  EXPECT_EQ(rig.obj(0)->objLock, 0u);
}

// Another task holding the axis's record lock (a move deciding on its owner, the cycle
// hook stepping the state): the reset leaves the state and the owner alone and retries,
// then brings the axis out of ErrorStop once the lock is free.
TEST_F(McPower, ResetWaitsForTheRecordLockBeforeLeavingErrorStop) {
  rig.obj(1)->plcState = mcAXIS_ERRORSTOP;
  // An owner is entered so that the test can see it survive the waiting calls. It must be cleared
  // together with the state change, under the same lock, and not before.
  rig.obj(1)->activeFbId = 32;
  rig.obj(1)->objLock = 1;
  MC_Reset_typ r{};
  r.Axis = rig.ax(1);
  r.Execute = 1;
  for (int call = 1; call <= 2; ++call) {
    MC_Reset(&r);
    EXPECT_TRUE(r.Busy) << call;
    EXPECT_FALSE(r.Done) << call;
    EXPECT_EQ(rig.obj(1)->plcState, mcAXIS_ERRORSTOP) << call;
    EXPECT_EQ(rig.obj(1)->activeFbId, 32u) << call;
  }
  rig.obj(1)->objLock = 0;
  MC_Reset(&r);
  EXPECT_TRUE(r.Done);
  EXPECT_EQ(rig.obj(1)->plcState, mcAXIS_STANDSTILL);
  EXPECT_EQ(rig.obj(1)->activeFbId, 0u);
  EXPECT_EQ(rig.obj(1)->objLock, 0u) << "released";
}

// ---- status and actual values ----
using McStatus = AdminRig;

TEST_F(McStatus, StatesByTheirHighByte) {
  // Each row pairs a state code with a pointer to the output member it must set. The high byte
  // decides: 0x602 gives 6, discrete motion, whatever the low byte holds.
  struct { uint16_t code; uint8_t MC_ReadStatus_typ::*out; } rows[] = {
      {0x602, &MC_ReadStatus_typ::DiscreteMotion}, {0x301, &MC_ReadStatus_typ::Homing},
      {0x100, &MC_ReadStatus_typ::Disabled},       {0x805, &MC_ReadStatus_typ::SynchronizedMotion},
      {0x400, &MC_ReadStatus_typ::ErrorStop},      {0x500, &MC_ReadStatus_typ::Stopping}};
  for (const auto& r : rows) {
    MC_ReadStatus_typ s{};
    s.Axis = rig.ax(0);
    s.Enable = 1;
    rig.obj(0)->plcState = r.code;
    MC_ReadStatus(&s);
    EXPECT_TRUE(s.Valid) << std::hex << r.code;
    EXPECT_TRUE(s.*(r.out)) << std::hex << r.code;
  }
}

TEST_F(McStatus, UnknownStateIsAnErrorOnlyWhileItLasts) {
  MC_ReadStatus_typ s{};
  s.Axis = rig.ax(0);
  s.Enable = 1;
  // High byte 9 belongs to no known state. The error goes away in the next call with a valid
  // state, without a new edge of Enable.
  rig.obj(0)->plcState = 0x900;
  MC_ReadStatus(&s);
  EXPECT_TRUE(s.Error);
  EXPECT_EQ(s.ErrorID, mcERR_UNKNOWN_PLC_STATE);
  EXPECT_FALSE(s.Valid);
  rig.obj(0)->plcState = mcAXIS_STANDSTILL;
  MC_ReadStatus(&s);
  EXPECT_TRUE(s.Valid);
  EXPECT_TRUE(s.StandStill);
  EXPECT_FALSE(s.Error);
  rig.obj(0)->plcState = 0;
  MC_ReadStatus(&s);
  EXPECT_TRUE(s.Valid) << "not initialised: valid, no state";
  EXPECT_FALSE(s.Disabled || s.StandStill || s.ErrorStop);
}

TEST_F(McStatus, PositionWhileHomingIsNotValid) {
  MC_ReadActualPosition_typ p{};
  p.Axis = rig.ax(0);
  p.Enable = 1;
  rig.obj(0)->periodPosUnits = 12.25f;
  MC_ReadActualPosition(&p);
  EXPECT_TRUE(p.Valid);
  EXPECT_EQ(p.Position, 12.25f);
  // The pending flag in the object is what withdraws Valid, while the position value itself has
  // not changed. The test values are exact in binary, so they can be compared for equality.
  rig.obj(0)->moduloPending = 1;
  MC_ReadActualPosition(&p);
  EXPECT_TRUE(p.Busy);
  EXPECT_FALSE(p.Valid);
  MC_ReadActualVelocity_typ v{};
  v.Axis = rig.ax(0);
  v.Enable = 1;
  rig.obj(0)->actVelocityUnits = -3.5f;
  MC_ReadActualVelocity(&v);
  EXPECT_EQ(v.Velocity, -3.5f);
}

TEST_F(McStatus, TorqueOnAVirtualAxisIsNotAvailable) {
  MC_ReadActualTorque_typ t{};
  t.Axis = rig.ax(1);
  t.Enable = 1;
  MC_ReadActualTorque(&t);
  EXPECT_TRUE(t.Error);
  EXPECT_EQ(t.ErrorID, mcERR_AXIS_TYPE);
}

TEST_F(McStatus, TorqueAgainAfterEnableFellSendsNoList) {
  MC_ReadActualTorque_typ t{};
  t.Axis = rig.ax(0);
  t.Enable = 1;
  MC_ReadActualTorque(&t);
  rig.accept();
  MC_ReadActualTorque(&t);
  MC_CYC_SECTION& c = rig.mcmod(0)->cyc;
  // Stands in for the cyclic data arriving: once the received counter equals the target, the next
  // call may take the value as fresh and show Valid.
  c.counterReceived = c.rotationTarget;
  MC_ReadActualTorque(&t);
  ASSERT_TRUE(t.Valid);
  const size_t calls = rig.calls.size();
  t.Enable = 0;
  MC_ReadActualTorque(&t);
  EXPECT_FALSE(t.Valid);
  t.Enable = 1;
  // The parameter is already in the cyclic data, so the new Enable gives Valid in its first call
  // and the number of recorded calls stays the same.
  MC_ReadActualTorque(&t);
  EXPECT_TRUE(t.Valid);
  EXPECT_EQ(rig.calls.size(), calls);
}

// ---- parameters ----
class McParams : public AdminRig {
 protected:
  // One unit is 1000 drive increments. The three fields belong together: invFactor is 1 / factor
  // and halfInvFactor half of that, so a change to one needs the others changed too.
  void SetUp() override {
    MC_OBJ* o = rig.obj(0);
    o->factor = 1000;
    o->invFactor = 0.001f;
    o->halfInvFactor = 0.0005f;
  }
  // Makes the first call only and returns the instance with Execute still set. A test that expects
  // a list calls rig.accept() and then the block again with the returned instance to reach Done.
  MC_WriteParameter_typ write(int16_t n, float v, int i = 0) {
    MC_WriteParameter_typ w{};
    w.Axis = rig.ax(i);
    w.ParameterNumber = n;
    w.Value = v;
    w.Execute = 1;
    MC_WriteParameter(&w);
    return w;
  }
  // Expects Valid in the first call, so it suits only numbers answered from the axis object.
  // Number 1015 needs a read from the drive and is stepped by hand in its own test.
  float read(int16_t n) {
    MC_ReadParameter_typ r{};
    r.Axis = rig.ax(0);
    r.ParameterNumber = n;
    r.Enable = 1;
    MC_ReadParameter(&r);
    EXPECT_TRUE(r.Valid) << n;
    return r.Value;
  }
};

TEST_F(McParams, MaximumVelocityGoesToBothDirections) {
  MC_WriteParameter_typ w = write(9, 100.0f);
  ASSERT_EQ(rig.entries(), 2u);
  EXPECT_EQ(rig.list().entry[0].ParID, 119u);
  EXPECT_EQ(rig.list().entry[1].ParID, 120u);
  EXPECT_EQ(rig.valuef(0), 100000.0f);
  EXPECT_EQ(rig.valuef(1), 100000.0f);
  rig.accept();
  MC_WriteParameter(&w);
  EXPECT_TRUE(w.Done);
  EXPECT_EQ(read(8), 100.0f);
  EXPECT_EQ(read(9), 100.0f);
}

TEST_F(McParams, SoftwareEndsRoundHalfAwayFromZero) {
  // In increments the rows are 1.6, -1.6 and -0.4, which round to 2, -2 and 0.
  struct { float v; int32_t sent; } rows[] = {{0.0016f, 2}, {-0.0016f, -2}, {-0.0004f, 0}};
  for (const auto& r : rows) {
    MC_WriteParameter_typ w = write(2, r.v);
    ASSERT_EQ(rig.entries(), 1u) << r.v;
    EXPECT_EQ(rig.list().entry[0].ParID, 126u);
    EXPECT_EQ(static_cast<int32_t>(rig.value(0)), r.sent) << r.v;
    rig.accept();
    MC_WriteParameter(&w);
    EXPECT_TRUE(w.Done);
  }
}

TEST_F(McParams, RefusedAndAtOnceNumbers) {
  rig.obj(0)->period = 3600;
  EXPECT_EQ(write(1014, 2.0f).ErrorID, mcERR_PLCOPEN_VALUE) << "an even value with a period";
  MC_WriteParameter_typ w = write(1014, 1.0f);
  EXPECT_FALSE(w.Error);
  EXPECT_EQ(rig.list().entry[0].ParID, 128u);
  rig.accept();
  MC_WriteParameter(&w);
  // The object's flag is checked after the drive has accepted the list, which is when the block
  // has its outcome.
  EXPECT_EQ(rig.obj(0)->swLimitIgnore, 1u);
  EXPECT_EQ(write(1012, 1.0f, 1).ErrorID, mcERR_PLCOPEN_VALUE) << "virtual axis";
  w = write(1012, 255.0f, 1);
  EXPECT_TRUE(w.Done) << "set at once";
  EXPECT_EQ(write(1000, 20000.5f).ErrorID, mcERR_PLCOPEN_VALUE);
  // The count is taken just before the refused write, so it shows that a bad value is caught
  // before anything is sent.
  const size_t calls = rig.calls.size();
  EXPECT_EQ(write(16, 0.0f).ErrorID, mcERR_PLCOPEN_VALUE);
  EXPECT_EQ(rig.calls.size(), calls) << "no list";
  EXPECT_EQ(write(1, 5.0f).ErrorID, mcERR_PARAMETER_NUMBER);
}

TEST_F(McParams, OverrideUnderACyclicMovementOnlyChangesTheWholeFactor) {
  rig.obj(0)->plcState = mcAXIS_SYNC_CYCLIC;
  MC_WriteParameter_typ w = write(1000, 5000.0f);
  EXPECT_TRUE(w.Done);
  // The axis's word stays at 10000, the full override, and the written 5000 goes into the object
  // as the factor 5000 / 10000 = 0.5.
  EXPECT_EQ(rig.ax(0)->override_v, 10000u);
  EXPECT_FLOAT_EQ(rig.obj(0)->overrideVelWhole, 0.5f);
}

// The override written as 1000 is a REAL: it reads back with its fraction, and the
// commanded velocity (11) follows it, 10 units/s at 5000.7 (factor 0.50007).
TEST_F(McParams, CommandedVelocityFollowsTheOverride) {
  rig.obj(0)->cmdVelocityUnits = 10.0f;
  EXPECT_TRUE(write(1000, 5000.7f).Done);
  EXPECT_FLOAT_EQ(read(1000), 5000.7f);
  EXPECT_FLOAT_EQ(read(11), 10.0f * 5000.7f / 10000.0f);
  EXPECT_EQ(rig.ax(0)->override_v, 5000u) << "the axis's word is whole";
}

TEST_F(McParams, MaximumTorqueIsReadAgainAfterAnotherNumber) {
  MC_ReadParameter_typ r{};
  r.Axis = rig.ax(0);
  r.ParameterNumber = 1015;
  r.Enable = 1;
  MC_ReadParameter(&r);
  ASSERT_EQ(count(165, 265), 1u);
  const float torque = 7.5f;
  // Plays the drive's answer to the service read: the value goes into the read-back buffer, and
  // the answer field gets the ParID the block requested, by which the reply is matched.
  std::memcpy(rig.obj(0)->readBack, &torque, 4);
  std::memcpy(bytes(0) + NC_AX_SVC_ANSWER, &rig.ax(0)->par_id, 2);
  MC_ReadParameter(&r);
  EXPECT_TRUE(r.Valid);
  EXPECT_EQ(r.Value, 7.5f);
  MC_ReadParameter(&r);
  EXPECT_EQ(count(165, 265), 1u) << "kept, not read again";
  // Reading another number in between drops the kept torque, so going back to 1015 sends a second
  // request.
  r.ParameterNumber = 7;
  MC_ReadParameter(&r);
  r.ParameterNumber = 1015;
  MC_ReadParameter(&r);
  EXPECT_EQ(count(165, 265), 2u);
}

TEST_F(McParams, BoolParametersAreNeverWritten) {
  MC_WriteBoolParameter_typ w{};
  w.Axis = rig.ax(0);
  w.ParameterNumber = 4;
  w.Execute = 1;
  MC_WriteBoolParameter(&w);
  MC_WriteBoolParameter(&w);
  EXPECT_TRUE(w.Error);
  EXPECT_EQ(w.ErrorID, mcERR_PARAMETER_NUMBER);
}

// ---- digital I/O and overrides ----
using McDigitalIo = AdminRig;

TEST_F(McDigitalIo, ChannelsByHardwareCode) {
  struct { uint8_t hw, module, number; bool input, output; } rows[] = {
      {5, 1, 7, true, true},   {5, 1, 1, false, true}, {5, 1, 10, false, false},
      {3, 1, 8, false, false}, {3, 2, 8, true, true},  {3, 2, 10, false, true},
      {12, 1, 10, true, true}, {12, 2, 1, false, false}};
  for (const auto& r : rows) {
    rig.axes[0].put8(NC_AX_HARDWARE_CODE, r.hw);
    MC_ReadDigitalInput_typ in{};
    in.Axis = rig.ax(0);
    in.Input = {r.module, r.number};
    in.Enable = 1;
    MC_ReadDigitalInput(&in);
    // Only the refusal is compared: a valid channel must not give mcERR_SCALED_VALUE, while an
    // invalid one must. Whether the value has arrived yet plays no part.
    EXPECT_EQ(in.ErrorID == mcERR_SCALED_VALUE, !r.input) << int(r.hw) << "/" << int(r.module) << "/" << int(r.number);
    MC_ReadDigitalOutput_typ out{};
    out.Axis = rig.ax(0);
    out.Output = {r.module, r.number};
    out.Enable = 1;
    MC_ReadDigitalOutput(&out);
    EXPECT_EQ(out.ErrorID == mcERR_SCALED_VALUE, !r.output) << int(r.hw) << "/" << int(r.module) << "/" << int(r.number);
  }
}

TEST_F(McDigitalIo, InputBitFromTheReadImage) {
  rig.axes[0].put8(NC_AX_HARDWARE_CODE, 3);
  MC_ReadDigitalInput_typ in{};
  in.Axis = rig.ax(0);
  in.Input = {2, 3};
  in.Enable = 1;
  MC_ReadDigitalInput(&in);
  ASSERT_EQ(rig.entries(), 3u);
  EXPECT_EQ(rig.value(2) & 0xFFFF, 5634u);
  rig.accept();
  MC_ReadDigitalInput(&in);
  MC_CYC_SECTION& c = rig.mcmod(0)->cyc;
  c.counterReceived = c.rotationTarget;
  // Input 3 is bit 2 of the word, 1 << (3 - 1) = 0x4. It is copied to the position the block chose
  // for itself in the image.
  const uint16_t word = 0x4;
  std::memcpy(&c.image[in.imgPos], &word, 2);
  MC_ReadDigitalInput(&in);
  EXPECT_TRUE(in.Valid);
  EXPECT_TRUE(in.Value);
  rig.obj(0)->plcState = 0;
  MC_ReadDigitalInput(&in);
  EXPECT_TRUE(in.Busy);
  EXPECT_FALSE(in.Valid) << "no PLCopen state yet";
}

TEST_F(McDigitalIo, WriteOutputSendsConfigurationAndSetOrClear) {
  // The set or clear mask has one bit for the output: number 3 gives 0x4, number 2 gives 0x2. The
  // configuration mask covers the pair of channels the output lies in: 0xC for number 3, 0x3 for
  // number 2. With hardware 3, Value chooses between ParID 5906 to set and 5914 to clear.
  struct { uint8_t hw, module, number, value; std::vector<std::pair<uint16_t, uint32_t>> list; } rows[] = {
      {3, 2, 3, 1, {{6010, 0xC}, {5906, 0x4}}},
      {3, 2, 3, 0, {{6010, 0xC}, {5914, 0x4}}},
      {12, 1, 3, 1, {{5905, 0x4}}},
      {5, 1, 2, 1, {{97, 2}, {6009, 0x3}, {5905, 0x2}}}};
  for (const auto& r : rows) {
    rig.axes[0].put8(NC_AX_HARDWARE_CODE, r.hw);
    MC_WriteDigitalOutput_typ w{};
    w.Axis = rig.ax(0);
    w.Output = {r.module, r.number};
    w.Value = r.value;
    w.Execute = 1;
    MC_WriteDigitalOutput(&w);
    MC_WriteDigitalOutput(&w);
    ASSERT_EQ(rig.entries(), r.list.size()) << int(r.hw);
    for (size_t e = 0; e < r.list.size(); ++e) {
      EXPECT_EQ(rig.list().entry[e].ParID, r.list[e].first) << int(r.hw) << " " << e;
      // Compares only as many bytes as the parameter has: one for 97, four from 6000 on, two for
      // the rest. The bytes above them in the entry are not checked.
      const uint32_t mask = r.list[e].first == 97 ? 0xFFu : r.list[e].first >= 6000 ? 0xFFFFFFFFu : 0xFFFFu;
      EXPECT_EQ(rig.value(static_cast<int>(e)) & mask, r.list[e].second) << int(r.hw) << " " << e;
    }
    rig.accept();
    MC_WriteDigitalOutput(&w);
    EXPECT_TRUE(w.Done);
  }
}

TEST_F(McDigitalIo, SetOverrideWordsAndTheirRange) {
  MC_SetOverride_typ s{};
  s.Axis = rig.ax(0);
  s.VelFactor = 0.5f;
  s.AccFactor = 1.0f;
  s.Enable = 1;
  MC_SetOverride(&s);
  EXPECT_TRUE(s.Enabled);
  // Factors become words by 10000: 0.5 gives 5000 and 1.0 gives 10000.
  EXPECT_EQ(rig.ax(0)->override_v, 5000u);
  EXPECT_EQ(rig.ax(0)->override_a, 10000u);
  EXPECT_FLOAT_EQ(rig.obj(0)->overrideValue, 5000.0f);
  rig.obj(0)->plcState = mcAXIS_SYNC_CYCLIC;
  s.VelFactor = 0.25f;
  MC_SetOverride(&s);
  EXPECT_EQ(rig.ax(0)->override_v, 10000u) << "the cyclic movement owns the override";
  EXPECT_FLOAT_EQ(rig.obj(0)->overrideVelWhole, 0.25f);
  // Enable stays set throughout, so changed factors are checked and applied in each of these
  // calls. An acceleration factor of 0 is refused, unlike the velocity factor of 0 below.
  s.AccFactor = 0.0f;
  MC_SetOverride(&s);
  EXPECT_EQ(s.ErrorID, mcERR_SCALED_VALUE);
  MC_SetOverride_typ zero{};
  zero.Axis = rig.ax(1);
  zero.VelFactor = 0.0f;
  zero.AccFactor = 1.0f;
  zero.Enable = 1;
  MC_SetOverride(&zero);
  EXPECT_TRUE(zero.Enabled) << "velocity factor 0 is accepted";
}

}  // namespace

// The drive-setup blocks on a drive channel wired by hand (mc_channel_rig.hpp): the test
// plays the NC manager, setting the axis structure's setup record (active byte, running
// kind, the kinds' done and error flags and results) between the calls.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "../core/mc_channel_rig.hpp"
#include "mc_command.h"
#include "mc_drive_fields.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_drive.h"
#include "orv10/mc/mc_errors.h"

namespace {

using mctest::ChannelRig;

constexpr unsigned kActive = 804, kKind = 806, kIdent = 808, kSaveDone = 812, kName = 816;

template <class T>
void call(T& b);
template <>
void call(MC_KV_SetupController_typ& b) { MC_KV_SetupController(&b); }
template <>
void call(MC_KV_SetupInductionMotor_typ& b) { MC_KV_SetupInductionMotor(&b); }
template <>
void call(MC_KV_SetupSynchronMotor_typ& b) { MC_KV_SetupSynchronMotor(&b); }
template <>
void call(MC_KV_SetupMotorPhasing_typ& b) { MC_KV_SetupMotorPhasing(&b); }
template <>
void call(MC_KV_SetupIsqRipple_typ& b) { MC_KV_SetupIsqRipple(&b); }
template <>
void call(MC_KV_SetupFromParTabObj_typ& b) { MC_KV_SetupFromParTabObj(&b); }

class SetupRig {
 public:
  template <class T>
  T make(uint16_t command) {
    T b{};
    b.Axis = rig.ax(0);
    b.Command = command;
    b.Execute = 1;
    return b;
  }
  uint8_t* ax() { return reinterpret_cast<uint8_t*>(rig.ax(0)); }
  MC_OBJ* o() { return rig.obj(0); }
  // The NC manager's marks of an accepted start (made within its action entry): the setup
  // of this kind runs.
  void running(uint16_t kind) {
    rig.axes[0].put8(kActive, 1);
    rig.axes[0].put16(kKind, kind);
  }
  void finished() {
    rig.axes[0].put8(kActive, 0);
    rig.axes[0].put16(kKind, 0);
  }
  ChannelRig rig;
};

class McSetup : public ::testing::Test, public SetupRig {};

// Refusals before anything is locked or sent.
TEST_F(McSetup, Refusals) {
  struct Row {
    const char* name;
    void (*run)(SetupRig&, uint16_t&);
    uint16_t error;
  };
  static const Row rows[] = {
      {"continue on the induction motor",
       [](SetupRig& t, uint16_t& e) {
         auto b = t.make<MC_KV_SetupInductionMotor_typ>(282);
         call(b);
         e = b.ErrorID;
       },
       mcERR_SCALED_VALUE},
      {"command 262",
       [](SetupRig& t, uint16_t& e) {
         auto b = t.make<MC_KV_SetupMotorPhasing_typ>(262);
         call(b);
         e = b.ErrorID;
       },
       mcERR_SCALED_VALUE},
      {"motor setup in StandStill",
       [](SetupRig& t, uint16_t& e) {
         t.o()->plcState = mcAXIS_STANDSTILL;
         auto b = t.make<MC_KV_SetupSynchronMotor_typ>(260);
         call(b);
         e = b.ErrorID;
       },
       mcERR_PLC_STATE},
      {"controller mode 30 in StandStill",
       [](SetupRig& t, uint16_t& e) {
         t.o()->plcState = mcAXIS_STANDSTILL;
         auto b = t.make<MC_KV_SetupController_typ>(260);
         b.Parameter.Mode = 30;
         call(b);
         e = b.ErrorID;
       },
       mcERR_PLC_STATE},
      {"a 12-character module name",
       [](SetupRig& t, uint16_t& e) {
         auto b = t.make<MC_KV_SetupIsqRipple_typ>(260);
         std::strcpy(b.Parameter.ModuleName, "ripple_table");
         call(b);
         e = b.ErrorID;
       },
       mcERR_SCALED_VALUE},
      {"a 12-character parameter module",
       [](SetupRig& t, uint16_t& e) {
         auto b = t.make<MC_KV_SetupFromParTabObj_typ>(260);
         std::memcpy(b.ObjectName, "motor_table1", 12);
         call(b);
         e = b.ErrorID;
       },
       mcERR_SCALED_VALUE},
      {"no parameter module",
       [](SetupRig& t, uint16_t& e) {
         auto b = t.make<MC_KV_SetupFromParTabObj_typ>(260);
         call(b);
         e = b.ErrorID;
       },
       mcERR_NO_DATOBJ_NAME},
      {"a save without a name",
       [](SetupRig& t, uint16_t& e) {
         auto b = t.make<MC_KV_SetupInductionMotor_typ>(341);
         call(b);
         e = b.ErrorID;
       },
       mcERR_NO_DATOBJ_NAME},
  };
  for (const Row& row : rows) {
    SetupRig t;
    uint16_t e = 0;
    row.run(t, e);
    EXPECT_EQ(e, row.error) << row.name;
    EXPECT_TRUE(t.rig.calls.empty()) << row.name;
    EXPECT_EQ(t.o()->setupSema.lock, 0u) << row.name;
  }
}

TEST_F(McSetup, OptionBitsAboveOneAreRefusedWhateverTheCommand) {
  for (uint16_t command : {260, 261, 341, 282}) {
    SetupRig t;
    auto b = t.make<MC_KV_SetupController_typ>(command);
    std::strcpy(b.Parameter.ModuleName, "ctrl");
    b.Parameter.OptionBit0 = 2;
    call(b);
    EXPECT_TRUE(b.Error) << command;
    EXPECT_EQ(b.ErrorID, mcERR_SCALED_VALUE) << command;
    EXPECT_TRUE(t.rig.calls.empty()) << command;
  }
}

// The controller setup in a mode of its own may start with the controller on; the maximum
// distance goes to the drive truncated toward zero.
TEST_F(McSetup, ControllerParametersIntoTheRecord) {
  for (float distance : {12.9f, -12.9f}) {
    SetupRig t;
    t.o()->plcState = mcAXIS_STANDSTILL;
    auto b = t.make<MC_KV_SetupController_typ>(260);
    b.Parameter.Mode = 37;
    b.Parameter.OptionBit1 = 1;
    b.Parameter.MaxDistance = distance;
    b.Parameter.SignalType = 3;
    b.Parameter.SignalTime = 2.5f;
    std::strcpy(b.Parameter.ModuleName, "ctrl1");
    t.running(105);
    call(b);
    ASSERT_EQ(t.rig.calls.size(), 1u);
    EXPECT_EQ(t.rig.calls[0].subject, 16489u);
    EXPECT_EQ(t.rig.calls[0].action, 260u);
    EXPECT_EQ(t.rig.calls[0].fb, 88u);
    int32_t written;
    std::memcpy(&written, t.ax() + 1032, 4);
    EXPECT_EQ(written, distance > 0 ? 12 : -12);
    uint16_t mode, type;
    std::memcpy(&mode, t.ax() + 1020, 2);
    std::memcpy(&type, t.ax() + 1056, 2);
    EXPECT_EQ(mode, 37u);
    EXPECT_EQ(type, 3u);
    EXPECT_EQ(t.ax()[1023], 1u);
    float time;
    std::memcpy(&time, t.ax() + 1068, 4);
    EXPECT_EQ(time, 2.5f);
    EXPECT_STREQ(reinterpret_cast<const char*>(t.ax() + kName), "ctrl1");
    EXPECT_EQ(t.o()->plcStateNext, 0u) << "a mode of its own leaves the state alone";
    // done as soon as the drive's second flag byte is 1
    call(b);
    EXPECT_TRUE(b.Busy);
    EXPECT_EQ(t.o()->plcState, mcAXIS_STANDSTILL);
    t.ax()[805] = 1;
    call(b);
    EXPECT_TRUE(b.Done);
    EXPECT_EQ(t.o()->setupSema.lock, 0u);
  }
}

// A setup holds the axis (769, the setup semaphore: other lists wait) until the record
// reports its end; the quality is taken over.
TEST_F(McSetup, InductionMotorRunsAndEndsWithTheQuality) {
  auto b = make<MC_KV_SetupInductionMotor_typ>(260);
  b.Parameter.Mode = 2;
  b.Parameter.RatedVoltage = 400.0f;
  b.Parameter.TrippingTime = 7.0f;
  b.Parameter.PolePairs = 2;
  b.Parameter.InverterExponent = 1.5f;
  running(141);
  call(b);
  ASSERT_EQ(rig.calls.size(), 1u);
  EXPECT_EQ(rig.calls[0].subject, 16525u);
  EXPECT_EQ(o()->plcStateNext, 769u);
  EXPECT_EQ(o()->cmdFbId, 87u);
  float v;
  std::memcpy(&v, ax() + 840, 4);
  EXPECT_EQ(v, 400.0f);
  std::memcpy(&v, ax() + 860, 4);
  EXPECT_EQ(v, 7.0f);
  std::memcpy(&v, ax() + 912, 4);
  EXPECT_EQ(v, 1.5f);
  EXPECT_EQ(ax()[864], 2u);
  EXPECT_EQ(o()->setupSema.lock, 1u);
  EXPECT_FALSE(McParListFree(o())) << "other lists wait while the setup runs";
  for (int i = 0; i < 3; ++i) {
    call(b);
    EXPECT_TRUE(b.Busy);
    EXPECT_EQ(o()->plcState, 769u);
    EXPECT_EQ(o()->activeFbId, 87u);
  }
  finished();
  ax()[830] = 1;
  rig.axes[0].putf(832, 0.75f);
  call(b);
  EXPECT_TRUE(b.Done);
  EXPECT_FALSE(b.Busy);
  EXPECT_EQ(b.Quality, 0.75f);
  EXPECT_EQ(o()->plcState, mcAXIS_DISABLED);
  EXPECT_EQ(o()->setupSema.lock, 0u);
  b.Execute = 0;
  call(b);
  EXPECT_FALSE(b.Done);
  EXPECT_EQ(b.Quality, 0.0f);
}

// The three motor setups ended by the drive's error flag: 29299, the axis given back
// (Disabled, no active block), and MC_Power then switches the controller on (105/258)
// instead of refusing the Homing state with 29238.
TEST_F(McSetup, AFailedMotorSetupGivesTheAxisBackToMcPower) {
  const struct { uint16_t fb, kind, error_flag; } rows[] = {{87, 141, 831}, {129, 142, 919}, {97, 143, 995}};
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message() << "FB " << r.fb);
    SetupRig t;
    MC_KV_SetupInductionMotor_typ im = t.make<MC_KV_SetupInductionMotor_typ>(260);
    MC_KV_SetupSynchronMotor_typ sm = t.make<MC_KV_SetupSynchronMotor_typ>(260);
    MC_KV_SetupMotorPhasing_typ ph = t.make<MC_KV_SetupMotorPhasing_typ>(260);
    auto step = [&] { r.fb == 87 ? call(im) : r.fb == 129 ? call(sm) : call(ph); };
    t.running(r.kind);
    step();
    step();
    ASSERT_EQ(t.o()->plcState, 769u);
    ASSERT_EQ(t.o()->activeFbId, r.fb);
    t.finished();
    t.ax()[r.error_flag] = 1;
    step();
    const uint8_t error = r.fb == 87 ? im.Error : r.fb == 129 ? sm.Error : ph.Error;
    const uint8_t aborted = r.fb == 87 ? im.CommandAborted : r.fb == 129 ? sm.CommandAborted : ph.CommandAborted;
    const uint16_t id = r.fb == 87 ? im.ErrorID : r.fb == 129 ? sm.ErrorID : ph.ErrorID;
    EXPECT_TRUE(error);
    EXPECT_FALSE(aborted);
    EXPECT_EQ(id, mcERR_SETUP_FAILED);
    EXPECT_EQ(t.o()->plcState, mcAXIS_DISABLED);
    EXPECT_EQ(t.o()->activeFbId, 0u);
    MC_Power_typ p{};
    p.Axis = t.rig.ax(0);
    p.Enable = 1;
    MC_Power(&p);
    MC_Power(&p);
    EXPECT_FALSE(p.Error) << p.ErrorID;
    size_t on = 0;
    for (const auto& c : t.rig.calls) on += c.subject == 105 && c.action == 258;
    EXPECT_EQ(on, 1u) << "switched on";
  }
}

// The end of a running setup by the record: done, failed (the kind's error flag: 29299
// for every kind), or ended from outside (neither flag); every end gives the axis back:
// Disabled and no active block.
TEST_F(McSetup, EndsOfARunningSetup) {
  enum End { kDone, kFailed, kOutside, kStopped };
  for (bool ripple : {false, true})
    for (End end : {kDone, kFailed, kOutside, kStopped}) {
      SetupRig t;
      MC_KV_SetupMotorPhasing_typ ph = t.make<MC_KV_SetupMotorPhasing_typ>(260);
      MC_KV_SetupIsqRipple_typ rp = t.make<MC_KV_SetupIsqRipple_typ>(260);
      auto step = [&] { ripple ? call(rp) : call(ph); };
      t.running(ripple ? 144 : 143);
      step();
      step();
      const unsigned flags = ripple ? 1074 : 994;
      switch (end) {
        case kDone:
          t.finished();
          t.ax()[flags] = 1;
          t.rig.axes[0].put32(996, 12345);
          t.ax()[1000] = 4;
          t.rig.axes[0].putf(1076, 0.5f);
          break;
        case kFailed:
          t.finished();
          t.ax()[flags + 1] = 1;
          break;
        case kOutside: t.finished(); break;
        case kStopped: t.rig.axes[0].put16(kKind, 261); break;
      }
      step();
      const bool failed = end == kFailed;
      const bool aborted = end == kOutside || end == kStopped;
      const std::string what = std::string(ripple ? "ripple " : "phasing ") + std::to_string(end);
      EXPECT_EQ(ripple ? rp.Done : ph.Done, end == kDone) << what;
      EXPECT_EQ(ripple ? rp.Error : ph.Error, failed) << what;
      EXPECT_EQ(ripple ? rp.CommandAborted : ph.CommandAborted, aborted) << what;
      EXPECT_EQ(ripple ? rp.ErrorID : ph.ErrorID, failed ? static_cast<uint16_t>(mcERR_SETUP_FAILED) : uint16_t{0})
          << what;
      if (ripple) {
        EXPECT_EQ(rp.Quality, end == kDone ? 0.5f : 0.0f) << what;
      } else {
        EXPECT_EQ(ph.CommutationOffset, end == kDone ? 12345u : 0u) << what;
        EXPECT_EQ(ph.PolePairs, end == kDone ? 4u : 0u) << what;
        EXPECT_EQ(ph.Quality, 0.0f) << what;
      }
      EXPECT_EQ(t.o()->setupSema.lock, 0u) << what;
      EXPECT_EQ(t.o()->plcState, mcAXIS_DISABLED) << what << ": the axis given back";
      EXPECT_EQ(t.o()->activeFbId, 0u) << what;
    }
}

// A stop while nothing runs completes at once: Done, or 29299 when the kind's error flag
// is still set from an earlier run.
TEST_F(McSetup, StopWithNothingRunning) {
  for (uint8_t earlier : {0, 1}) {
    SetupRig t;
    t.ax()[1075] = earlier;
    auto b = t.make<MC_KV_SetupIsqRipple_typ>(261);
    call(b);
    EXPECT_TRUE(t.rig.calls.empty());
    EXPECT_EQ(b.Done, earlier == 0);
    EXPECT_EQ(b.ErrorID, earlier ? static_cast<uint16_t>(mcERR_SETUP_FAILED) : uint16_t{0});
  }
}

// A stop of a running setup: the stop command for every block, then done once the record
// is idle; the starting block sees the stop and ends aborted.
TEST_F(McSetup, StopOfARunningSetup) {
  auto start = make<MC_KV_SetupSynchronMotor_typ>(260);
  running(142);
  call(start);
  call(start);
  EXPECT_EQ(o()->plcState, 769u);
  auto stop = make<MC_KV_SetupSynchronMotor_typ>(261);
  call(stop);
  ASSERT_EQ(rig.calls.size(), 2u);
  EXPECT_EQ(rig.calls[1].subject, 16384u);
  EXPECT_EQ(rig.calls[1].action, 261u);
  EXPECT_EQ(o()->plcStateNext, mcAXIS_DISABLED);
  rig.axes[0].put16(kKind, 261);
  call(start);
  EXPECT_TRUE(start.CommandAborted);
  call(stop);
  EXPECT_TRUE(stop.Busy);
  finished();
  call(stop);
  EXPECT_TRUE(stop.Done);
}

// The save: the name into the record, the module's identifier once the NC manager saved it.
TEST_F(McSetup, SaveYieldsTheModuleIdent) {
  auto b = make<MC_KV_SetupController_typ>(341);
  std::strcpy(b.Parameter.ModuleName, "abcdefghijk");  // 11 characters
  rig.axes[0].put16(kKind, 341);
  call(b);
  ASSERT_EQ(rig.calls.size(), 1u);
  EXPECT_EQ(rig.calls[0].action, 341u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ax() + kName), 11), "abcdefghijk");
  EXPECT_EQ(ax()[kName + 11], 0u);
  call(b);
  EXPECT_TRUE(b.Busy);
  rig.axes[0].put16(kKind, 0);
  rig.axes[0].put32(kIdent, 0xABCD);
  ax()[kSaveDone] = 1;
  call(b);
  EXPECT_TRUE(b.Done);
  EXPECT_EQ(b.ModuleIdent, 0xABCDu);
  EXPECT_EQ(o()->setupSema.lock, 0u);
}

// A refused start releases the semaphore and is retried.
TEST_F(McSetup, RefusedStartIsRetried) {
  auto b = make<MC_KV_SetupFromParTabObj_typ>(260);
  std::strcpy(b.ObjectName, "mot1");
  rig.action_result = 10000;
  call(b);
  EXPECT_EQ(o()->setupSema.lock, 0u);
  EXPECT_TRUE(b.Busy);
  rig.action_result = 0;
  running(1);
  call(b);
  ASSERT_EQ(rig.calls.size(), 2u);
  EXPECT_EQ(rig.calls[1].subject, 16384u);
  EXPECT_EQ(o()->setupSema.lock, 1u);
  call(b);
  finished();
  ax()[kSaveDone] = 1;
  call(b);
  EXPECT_TRUE(b.Done);
}

// A save the NC manager fails: 29299 and the setup semaphore given back.
TEST_F(McSetup, FailedSaveIs29299AndFreesTheSemaphore) {
  auto b = make<MC_KV_SetupController_typ>(341);
  std::strcpy(b.Parameter.ModuleName, "ctrl1");
  rig.axes[0].put16(kKind, 341);
  call(b);
  ASSERT_EQ(rig.calls.size(), 1u);
  EXPECT_EQ(o()->setupSema.lock, 1u);
  rig.axes[0].put16(kKind, 0);
  ax()[kSaveDone + 1] = 1;
  call(b);
  EXPECT_TRUE(b.Error);
  EXPECT_FALSE(b.Done);
  EXPECT_EQ(b.ErrorID, mcERR_SETUP_FAILED);
  EXPECT_EQ(b.ModuleIdent, 0u);
  EXPECT_EQ(o()->setupSema.lock, 0u);
  EXPECT_TRUE(McParListFree(o()));
}

// The controller setup's continue (282): issued with the controller subject, the manager's
// refusal 10737 is 29217, another refusal is retried; once the record is no longer active
// the controller's done or error flag ends it, neither means it was ended from outside.
// The continue takes no semaphore.
TEST_F(McSetup, ContinueOfTheControllerSetup) {
  enum End { kRefusedState, kDone, kFailed, kOutside };
  struct Row {
    const char* name;
    End end;
    bool done, aborted;
    uint16_t error;
  };
  static const Row rows[] = {
      {"refused 10737", kRefusedState, false, false, mcERR_SCALED_VALUE},
      {"done", kDone, true, false, 0},
      {"failed", kFailed, false, false, mcERR_SETUP_FAILED},
      {"ended from outside", kOutside, false, true, 0},
  };
  for (const Row& row : rows) {
    SetupRig t;
    auto b = t.make<MC_KV_SetupController_typ>(282);
    t.rig.action_result = 10000;
    call(b);
    ASSERT_EQ(t.rig.calls.size(), 1u) << row.name;
    EXPECT_EQ(t.rig.calls[0].subject, 16489u) << row.name;
    EXPECT_EQ(t.rig.calls[0].action, 282u) << row.name;
    EXPECT_TRUE(b.Busy) << row.name << ": another refusal is retried";
    EXPECT_FALSE(b.Error) << row.name;
    t.rig.action_result = row.end == kRefusedState ? 10737 : 0;
    if (row.end != kRefusedState) t.running(105);
    call(b);
    ASSERT_EQ(t.rig.calls.size(), 2u) << row.name;
    EXPECT_EQ(t.o()->setupSema.lock, 0u) << row.name;
    if (row.end != kRefusedState) {
      call(b);
      EXPECT_TRUE(b.Busy) << row.name << ": waits while the record is active";
      t.finished();
      if (row.end == kDone) t.ax()[1018] = 1;
      if (row.end == kFailed) t.ax()[1019] = 1;
      call(b);
    }
    EXPECT_EQ(b.Done, row.done) << row.name;
    EXPECT_EQ(b.CommandAborted, row.aborted) << row.name;
    EXPECT_EQ(b.Error, row.error != 0) << row.name;
    EXPECT_EQ(b.ErrorID, row.error) << row.name;
    EXPECT_FALSE(b.Busy) << row.name;
    b.Execute = 0;
    call(b);
    EXPECT_FALSE(b.Done || b.Error || b.CommandAborted) << row.name << ": left when Execute falls";
  }
}

}  // namespace

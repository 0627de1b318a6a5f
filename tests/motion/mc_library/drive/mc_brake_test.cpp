// The holding-brake blocks on a drive channel wired by hand (mc_channel_rig.hpp), called
// once per task cycle; the NC manager's part (the lists' outcomes, the values a read list
// brings back, the NC cycle counter) is played by the test.
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include "../core/mc_channel_rig.hpp"
#include "mc_brake_mode.h"
#include "orv10/mc/mc_drive.h"
#include "orv10/mc/mc_errors.h"

namespace {

using mctest::ChannelRig;

// Takes both brake blocks through their life in calls: the first call checks the inputs and hands
// over a parameter list, the test then sets that list's outcome, and the next call acts on it.
// Block and test share the rig's axis object, which holds the state code, the list and its lock,
// so an outcome must be in place before the call that should see it. wire() gives the axis its
// scaling, written() decodes a list on its way to the drive, and answer_read() fills the
// destinations of a read list. Table-driven cases build a rig per row, so recorded calls start
// from none.
constexpr unsigned kHwType = 79, kLoadUnits = 364, kLoadEncRev = 368;

// Sets the numbers that later expectations are computed from: 360 units per load revolution,
// factor 100 and an NC cycle of 1000 us. The two inverse factors must agree with factor (1/100 and
// half of that). Only axis 0 is wired, so a rig made inside a test needs this call too.
void wire(ChannelRig& r) {
  r.axes[0].put8(kHwType, 5);
  r.axes[0].put32(kLoadUnits, 360);
  r.axes[0].put32(kLoadEncRev, 1);
  MC_OBJ* o = r.obj(0);
  o->factor = 100;
  o->invFactor = 0.01f;
  o->halfInvFactor = 0.005f;
  r.nc.cycle_us = 1000;
}

// The write list last handed over, ParID to its 32-bit value.
std::map<uint16_t, uint32_t> written(ChannelRig& r) {
  // Keyed by ParID, so the order of the entries is lost and a ParID sent twice would show only its
  // last value.
  std::map<uint16_t, uint32_t> m;
  for (unsigned e = 0; e < r.entries(); ++e) m[r.list().entry[e].ParID] = r.value(static_cast<int>(e));
  return m;
}
// Copies the bits instead of converting the number: 0x3F800000 must come back as 1.0, not as
// 1065353216.0.
float as_float(uint32_t v) {
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}
// A read list answered: each destination gets its value, the list accepted.
void answer_read(ChannelRig& r, std::map<uint16_t, int32_t> values) {
  MC_PAR_LIST_HDR& h = r.obj(0)->parList.hdr;
  // A failed assertion here leaves only this helper; the calling test goes on with an unanswered
  // list.
  ASSERT_EQ(h.entryFormat, 0u);
  auto* e = reinterpret_cast<MC_READ_ENTRY*>(h.pEntries);
  for (unsigned k = 0; k < h.length / 8u; ++k) {
    // The map is taken by value because this lookup inserts 0 for a ParID the caller did not name,
    // so unnamed destinations read as zero.
    const int32_t v = values[e[k].ParID];
    // ParIDs 8 and 90 are answered with two bytes and the others with four; copying four for those
    // two would also overwrite what lies behind the destination.
    std::memcpy(e[k].pDest, &v, e[k].ParID == 8 || e[k].ParID == 90 ? 2 : 4);
  }
  // Set after the values are stored, since the block's next call takes these flags as the sign
  // that the destinations are filled.
  h.transferred = 1;
  h.accepted = 1;
}

class BrakeRig : public ::testing::Test {
 protected:
  void SetUp() override { wire(rig); }
  ChannelRig rig;
};

using McBrake = BrakeRig;

// Command 0 must go out as 258 and command 1 as 259, both in ParID 86 as the list's only entry.
// Done comes on the second call, after the acceptance, and the list lock must be free by then.
TEST_F(McBrake, OperationSendsTheCommandWithTheControllerOff) {
  for (uint8_t cmd = 0; cmd < 2; ++cmd) {
    ChannelRig r;
    wire(r);
    MC_KV_BrakeOperation_typ b{};
    b.Axis = r.ax(0);
    b.Command = cmd;
    b.Execute = 1;
    MC_KV_BrakeOperation(&b);
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].subject, 567u);
    EXPECT_EQ(r.calls[0].action, 512u);
    EXPECT_EQ(r.calls[0].fb, 4u);
    EXPECT_EQ(r.list().hdr.tailCount, 1u);
    EXPECT_EQ(written(r), (std::map<uint16_t, uint32_t>{{86, cmd ? 259u : 258u}}));
    r.accept();
    MC_KV_BrakeOperation(&b);
    EXPECT_TRUE(b.Done);
    EXPECT_EQ(r.obj(0)->parListLock.lock, 0u);
  }
}

// Each row breaks one condition and keeps the others valid, so its error can come from that check
// alone. The order in which the checks run is not covered.
TEST_F(McBrake, OperationRefusals) {
  struct Row {
    const char* name;
    int axis;
    uint8_t command;
    uint16_t plc;
    uint8_t controller;
    uint16_t error;
  };
  static const Row rows[] = {
      {"controller on", 0, 0, mcAXIS_DISABLED, 1, mcERR_BRAKE_CONTROLLER_ON},
      {"command 2", 0, 2, mcAXIS_DISABLED, 0, mcERR_SCALED_VALUE},
      {"StandStill", 0, 0, mcAXIS_STANDSTILL, 0, mcERR_PLC_STATE},
      {"virtual axis", 1, 0, mcAXIS_DISABLED, 0, mcERR_AXIS_TYPE},
  };
  for (const Row& row : rows) {
    ChannelRig r;
    wire(r);
    r.obj(row.axis)->plcState = row.plc;
    r.axes[static_cast<size_t>(row.axis)].put8(NC_AX_CONTROLLER_ON, row.controller);
    MC_KV_BrakeOperation_typ b{};
    b.Axis = r.ax(row.axis);
    b.Command = row.command;
    b.Execute = 1;
    MC_KV_BrakeOperation(&b);
    EXPECT_EQ(b.ErrorID, row.error) << row.name;
    EXPECT_TRUE(r.calls.empty()) << row.name << ": nothing sent";
  }
  // Same call as in the table but from ErrorStop: the admitted states are not just Disabled, while
  // StandStill above is refused.
  ChannelRig r;
  wire(r);
  r.obj(0)->plcState = mcAXIS_ERRORSTOP;
  MC_KV_BrakeOperation_typ b{};
  b.Axis = r.ax(0);
  b.Execute = 1;
  MC_KV_BrakeOperation(&b);
  EXPECT_EQ(b.ErrorID, 0u) << "ErrorStop is allowed";
}

// Duration 0 passes as a special value, while a nonzero one has a lower bound somewhere between
// 0.0005 and 0.0008. The state rule depends on the command: status (16) passes even in Discrete
// motion, a test (4) needs StandStill and a configuration (8) needs Disabled.
TEST_F(McBrake, ControlAdmission) {
  struct Row {
    const char* name;
    uint8_t command;
    float duration;
    uint16_t plc;
    uint16_t error;
  };
  static const Row rows[] = {
      {"test duration 0", 2, 0.0f, mcAXIS_DISABLED, 0},
      {"test duration 0.0005", 2, 0.0005f, mcAXIS_DISABLED, mcERR_SCALED_VALUE},
      {"test duration 0.0008", 2, 0.0008f, mcAXIS_DISABLED, 0},
      {"command 3", 3, 0.0f, mcAXIS_DISABLED, mcERR_SCALED_VALUE},
      {"status in any state", 16, 0.0f, mcAXIS_DISCRETE, 0},
      {"test not in StandStill", 4, 0.0f, mcAXIS_DISABLED, mcERR_PLC_STATE},
      {"configuration not Disabled", 8, 0.0f, mcAXIS_STANDSTILL, mcERR_PLC_STATE},
      {"brake command while moving", 0, 0.0f, mcAXIS_DISCRETE, mcERR_PLC_STATE},
  };
  for (const Row& row : rows) {
    ChannelRig r;
    wire(r);
    r.obj(0)->plcState = row.plc;
    MC_KV_BrakeControl_typ b{};
    b.Axis = r.ax(0);
    b.Command = row.command;
    b.Parameter.Test.TestDuration = row.duration;
    b.Execute = 1;
    MC_KV_BrakeControl(&b);
    EXPECT_EQ(b.ErrorID, row.error) << row.name;
    // An admitted command must hand over its first list within the same call, and a refused one
    // must send nothing.
    EXPECT_EQ(r.calls.empty(), row.error != 0) << row.name;
  }
}

// Two lists in sequence: ParID 90 is read first because the block changes single bits of it and
// has to send the rest back as the drive had them.
TEST_F(McBrake, TestParametersReadTheModeThenWriteIt) {
  MC_KV_BrakeControl_typ b{};
  b.Axis = rig.ax(0);
  b.Command = 2;
  b.Parameter.Test.TestTorque = 1.5f;
  b.Parameter.Test.PositionErrorLimit = 3.6f;
  b.Parameter.Test.TestFlag = 1;
  b.Execute = 1;
  MC_KV_BrakeControl(&b);
  ASSERT_EQ(rig.calls.size(), 1u);
  EXPECT_EQ(rig.calls[0].action, 2313u) << "the mode read first";
  answer_read(rig, {{90, 0x0041}});
  MC_KV_BrakeControl(&b);
  ASSERT_EQ(rig.calls.size(), 2u);
  EXPECT_EQ(rig.calls[1].action, 2560u);
  EXPECT_EQ(rig.calls[1].fb, 110u);
  auto w = written(rig);
  ASSERT_EQ(w.size(), 4u);
  EXPECT_FLOAT_EQ(as_float(w[14]), 1.5f);
  // 3.6 units * 100 * 1 / 360 gives 1.0, so the limit is sent scaled by wire()'s values and not as
  // entered.
  EXPECT_FLOAT_EQ(as_float(w[15]), 3.6f * 100.0f * 1.0f / 360.0f);
  EXPECT_FLOAT_EQ(as_float(w[1266]), 0.1f) << "duration 0 sends 0.1";
  // 0x0041 read, plus 0x0200 for TestFlag, gives 0x0241. The mask is there because only the low 16
  // bits of the list value belong to the mode word.
  EXPECT_EQ(w[90] & 0xFFFFu, 0x0241u) << "the drive's word with bit 9 from TestFlag";
  rig.accept();
  MC_KV_BrakeControl(&b);
  EXPECT_TRUE(b.Done);
  EXPECT_EQ(b.PositionError, 0.0f);
}

// With if_kind 129 most configuration flags have no effect: although flags 1 to 8 are all 1, bits
// 2, 3 and 6 stay set and 4, 5 and 7 stay clear, and the filter time is left out of the list.
TEST_F(McBrake, ConfigurationOnADeviceControllerAxis) {
  rig.ax(0)->if_kind = 129;
  MC_KV_BrakeControl_typ b{};
  b.Axis = rig.ax(0);
  b.Command = 8;
  MC_BRAKE_CONFIG_PAR_typ& c = b.Parameter.Configuration;
  c.ConfigFlag1 = c.ConfigFlag2 = c.ConfigFlag3 = c.ConfigFlag4 = c.ConfigFlag5 = 1;
  c.ConfigFlag6 = c.ConfigFlag7 = c.ConfigFlag8 = 1;
  c.FilterTime = 0.02f;
  b.Execute = 1;
  MC_KV_BrakeControl(&b);
  answer_read(rig, {{90, 0}});
  MC_KV_BrakeControl(&b);
  auto w = written(rig);
  EXPECT_EQ(w.count(211), 0u) << "no filter time";
  ASSERT_EQ(w.count(90), 1u);
  EXPECT_EQ(w[90] & 0xFFFFu, 0x0001u | 0x4u | 0x8u | 0x40u) << "bits 2, 3 and 6 set, 4, 5 and 7 clear";
}

TEST_F(McBrake, ModeWordBits) {
  struct Row {
    MC_BRAKE_CONFIG_PAR_typ c;
    uint16_t mode, want;
  };
  // Bits 1, 2, 3 and 6 are inverted: all flags 0 gives 0x004E, all flags 1 gives 0x01B1. The third
  // row clears everything but bit 9, which is carried over from the old word; the fourth shows
  // that no other old bit survives.
  static const Row rows[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0}, 0, 0x004E},
      {{1, 1, 1, 1, 1, 1, 1, 1, 0.0f, 1}, 0, 0x01B1},
      {{0, 1, 1, 1, 1, 0, 0, 0, 0.0f, 0}, 0x0200, 0x0200},
      {{0, 1, 1, 1, 1, 0, 0, 0, 0.0f, 0}, 0xFDFF, 0x0000},
  };
  for (const Row& row : rows) EXPECT_EQ(McBrakeModeWord(&row.c, row.mode), row.want);
}

// A test: the parameters and 86 = 1 in one list, the axis owned in Homing, the status
// polled every 50 ms while bit 3 shows it running, PositionError only with Done.
TEST_F(McBrake, TestRunsPolledEvery50msUntilTheDriveReportsItsEnd) {
  rig.obj(0)->plcState = mcAXIS_STANDSTILL;
  MC_KV_BrakeControl_typ b{};
  b.Axis = rig.ax(0);
  // Command 6 combines 2 and 4: it reads the mode, writes the parameters and starts the test.
  b.Command = 6;
  b.Execute = 1;
  MC_KV_BrakeControl(&b);
  answer_read(rig, {{90, 0}});
  MC_KV_BrakeControl(&b);
  auto w = written(rig);
  EXPECT_EQ(w[86], 1u);
  // The list carries the wanted state; plcState itself becomes 770 only once the list has been
  // accepted.
  EXPECT_EQ(rig.obj(0)->plcStateNext, 770u);
  rig.accept();
  MC_KV_BrakeControl(&b);
  EXPECT_EQ(rig.obj(0)->plcState, 770u) << "owned by the test";
  EXPECT_EQ(rig.obj(0)->activeFbId, 110u);
  size_t reads = 0;
  for (const auto& c : rig.calls) reads += c.action == 2313u;
  ASSERT_EQ(reads, 2u) << "the status read follows at once";
  answer_read(rig, {{8, 0x8}, {323, 0}});
  MC_KV_BrakeControl(&b);
  unsigned polls = 0, cycles = 0;
  for (; cycles < 400 && polls < 3; ++cycles) {
    // The block measures its wait by this counter, so without the increment no further poll would
    // be sent.
    ++rig.nc.cycle_counter;
    const size_t before = rig.calls.size();
    MC_KV_BrakeControl(&b);
    EXPECT_FALSE(b.Done);
    EXPECT_EQ(b.PositionError, 0.0f);
    if (rig.calls.size() > before) {
      ++polls;
      EXPECT_EQ(cycles % 51, 50u) << "every 51st NC cycle of 1 ms";
      // Polls fall at cycles 50, 101 and 152, well inside the limit of 400. The first two answers
      // keep bit 3 set although ParID 323 already holds 720, which checks that PositionError stays
      // 0 until the end.
      answer_read(rig, {{8, polls < 3 ? 0x8 : 0x0}, {323, 720}});
      MC_KV_BrakeControl(&b);
    }
  }
  EXPECT_TRUE(b.Done);
  // The way back from drive units: 720 * 360 / 100 = 2592.
  EXPECT_FLOAT_EQ(b.PositionError, 720.0f * 360.0f / 100.0f);
  EXPECT_EQ(rig.obj(0)->plcState, mcAXIS_STANDSTILL) << "handed back";
  b.Execute = 0;
  MC_KV_BrakeControl(&b);
  EXPECT_EQ(b.PositionError, 0.0f);
}

TEST_F(McBrake, FailedTestIs29312AndStatusReadsBit2) {
  rig.obj(0)->plcState = mcAXIS_STANDSTILL;
  MC_KV_BrakeControl_typ b{};
  b.Axis = rig.ax(0);
  b.Command = 4;
  b.Execute = 1;
  MC_KV_BrakeControl(&b);
  // Command 4 starts the test without touching the parameters, so no mode read comes first.
  EXPECT_EQ(written(rig), (std::map<uint16_t, uint32_t>{{86, 1u}}));
  rig.accept();
  MC_KV_BrakeControl(&b);
  // Bit 3 clear means the test is over, and bit 4 set makes it a failure.
  answer_read(rig, {{8, 0x10}, {323, 0}});
  MC_KV_BrakeControl(&b);
  EXPECT_EQ(b.ErrorID, mcERR_BRAKE_TEST);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u);

  ChannelRig r;
  wire(r);
  MC_KV_BrakeControl_typ s{};
  s.Axis = r.ax(0);
  s.Command = 16;
  s.Execute = 1;
  MC_KV_BrakeControl(&s);
  ASSERT_EQ(r.calls.size(), 1u);
  // One entry takes 8 bytes; unlike the test's poll, a plain status request does not ask for ParID
  // 323.
  EXPECT_EQ(r.list().hdr.length, 8u) << "ParID 8 only";
  answer_read(r, {{8, 0x4}});
  MC_KV_BrakeControl(&s);
  EXPECT_TRUE(s.Done);
  EXPECT_TRUE(s.BrakeStatus);
}

// Every wait state's bad outcome: the list lock given back, the error once, nothing more sent.
// A write list the NC manager accepts while the axis has meanwhile gone to Stopping or
// ErrorStop ends as aborted or as a drive error.
TEST_F(McBrake, ListOutcomesThatEndTheBlock) {
  enum Step : uint8_t { kModeRead, kWrite, kStatusRead };
  struct Row {
    const char* name;
    uint8_t command;
    Step step;
    uint16_t plcAfter;  // 0: the list is rejected; else accepted with this state code
    uint16_t error;
  };
  static const Row rows[] = {
      {"mode read rejected", 2, kModeRead, 0, mcERR_PAR_LIST_OVERFLOW},
      {"write list rejected", 0, kWrite, 0, mcERR_DRIVE_ERROR},
      {"accepted, axis now Stopping", 0, kWrite, mcAXIS_STOPPING, mcERR_ABORTED_BY_FB},
      {"accepted, axis now ErrorStop", 1, kWrite, mcAXIS_ERRORSTOP, mcERR_DRIVE_ERROR},
      {"parameters accepted, axis now Stopping", 2, kWrite, mcAXIS_STOPPING, mcERR_ABORTED_BY_FB},
      {"status read rejected", 16, kStatusRead, 0, mcERR_PAR_LIST_OVERFLOW},
  };
  for (const Row& row : rows) {
    ChannelRig r;
    wire(r);
    r.obj(0)->plcState = mcAXIS_STANDSTILL;
    MC_KV_BrakeControl_typ b{};
    b.Axis = r.ax(0);
    b.Command = row.command;
    b.Execute = 1;
    MC_KV_BrakeControl(&b);
    ASSERT_EQ(r.calls.size(), 1u) << row.name;
    // Command 2 has a mode read in front of its write list, so that read must be answered before
    // the write can be accepted or rejected.
    if (row.command == 2 && row.step != kModeRead) {
      answer_read(r, {{90, 0}});
      MC_KV_BrakeControl(&b);
      ASSERT_EQ(r.calls.size(), 2u) << row.name << ": the write list follows";
    }
    if (row.plcAfter) {
      // The state changes before the acceptance, so the block's next call sees both together and
      // must not report Done.
      r.obj(0)->plcState = row.plcAfter;
      r.accept();
    } else {
      r.reject();
    }
    MC_KV_BrakeControl(&b);
    EXPECT_TRUE(b.Error) << row.name;
    EXPECT_FALSE(b.Done) << row.name;
    EXPECT_EQ(b.ErrorID, row.error) << row.name;
    EXPECT_EQ(r.obj(0)->parListLock.lock, 0u) << row.name << ": list lock given back";
    const size_t sent = r.calls.size();
    // Execute is still 1 here: the error must hold without a retry until Execute falls.
    for (int k = 0; k < 3; ++k) MC_KV_BrakeControl(&b);
    EXPECT_EQ(r.calls.size(), sent) << row.name << ": nothing more sent";
    EXPECT_EQ(b.ErrorID, row.error) << row.name;
    b.Execute = 0;
    MC_KV_BrakeControl(&b);
    EXPECT_FALSE(b.Error) << row.name;
  }
}

// MC_KV_BrakeOperation: a rejected write list is an internal list error and frees the list.
TEST_F(McBrake, OperationRejectedListIs29230) {
  rig.obj(0)->plcState = mcAXIS_DISABLED;
  MC_KV_BrakeOperation_typ b{};
  b.Axis = rig.ax(0);
  b.Command = 1;
  b.Execute = 1;
  MC_KV_BrakeOperation(&b);
  ASSERT_EQ(rig.calls.size(), 1u);
  rig.reject();
  MC_KV_BrakeOperation(&b);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.ErrorID, mcERR_PAR_LIST_OVERFLOW);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u);
}

}  // namespace

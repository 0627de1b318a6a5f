// MC_Home on a drive channel wired by hand (mc_channel_rig.hpp), called once per task
// cycle as an application calls it; the NC manager's side (the homing command's
// acceptance, HomingOK and the movement word, the status read's answer, the lists'
// outcome) is played by the test. Beside it the block's pure arithmetic (mc_home_calc.h).
#include <gtest/gtest.h>
#include <cstring>
#include "../core/mc_channel_rig.hpp"
#include "mc_axis_fields.h"
#include "mc_crc.h"
#include "mc_home_calc.h"
#include "mc_command.h"
#include "mc_locks.h"
#include "mc_multiturn.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_home.h"
#include "orv10/mc/mc_move.h"

namespace {

using mctest::ChannelRig;

// ---- the arithmetic ----

TEST(McHomeCalc, ModesWriteTheirProcedureAndFlag) {
  // The procedure and flag4 columns count only where the write column beside them says
  // MC_HOME_SET; elsewhere their 0 is a filler that the loop below does not compare. The last
  // column is compared with periodCheck.
  struct Row {
    uint8_t mode, kind, procWrite, procedure, flagWrite, flag4, check;
  } rows[] = {
      {0, MC_HOME_DRIVE, MC_HOME_CONFIGURED, 0, MC_HOME_CONFIGURED, 0, 0},
      {1, MC_HOME_DRIVE, MC_HOME_SET, 0, MC_HOME_SET, 0, 1},
      {2, MC_HOME_DRIVE, MC_HOME_SET, 2, MC_HOME_SET, 0, 1},
      {3, MC_HOME_DRIVE, MC_HOME_SET, 4, MC_HOME_SET, 0, 1},
      {4, MC_HOME_DRIVE, MC_HOME_SET, 5, MC_HOME_SET, 0, 0},
      {5, MC_HOME_DRIVE, MC_HOME_SET, 0, MC_HOME_SET, 1, 1},
      {6, MC_HOME_DRIVE, MC_HOME_SET, 133, MC_HOME_SET, 0, 0},
      {7, MC_HOME_OFFSET, MC_HOME_KEEP, 0, MC_HOME_KEEP, 0, 1},
      {8, MC_HOME_DRIVE, MC_HOME_SET, 1, MC_HOME_SET, 0, 1},
      {9, MC_HOME_DRIVE, MC_HOME_SET, 7, MC_HOME_SET, 1, 0},
      {10, MC_HOME_DRIVE, MC_HOME_SET, 135, MC_HOME_SET, 1, 0},
      {11, MC_HOME_RESTORE, MC_HOME_KEEP, 0, MC_HOME_KEEP, 0, 0},
      {12, MC_HOME_DRIVE_ALL, MC_HOME_KEEP, 0, MC_HOME_KEEP, 0, 0},
      {13, MC_HOME_DRIVE, MC_HOME_SET, 9, MC_HOME_KEEP, 0, 1},
      {14, MC_HOME_DRIVE, MC_HOME_SET, 10, MC_HOME_KEEP, 0, 1},
  };
  for (const Row& r : rows) {
    MC_HOME_MODE m{};
    ASSERT_EQ(McHomeMode(r.mode, &m), 0u) << int(r.mode);
    EXPECT_EQ(m.kind, r.kind) << int(r.mode);
    EXPECT_EQ(m.procWrite, r.procWrite) << int(r.mode);
    if (r.procWrite == MC_HOME_SET) {
      EXPECT_EQ(m.procedure, r.procedure) << int(r.mode);
    }
    EXPECT_EQ(m.flagWrite, r.flagWrite) << int(r.mode);
    if (r.flagWrite == MC_HOME_SET) {
      EXPECT_EQ(m.flag4, r.flag4) << int(r.mode);
    }
    EXPECT_EQ(m.periodCheck, r.check) << int(r.mode);
  }
  MC_HOME_MODE m{};
  // The table ends at mode 14, so 15 is the first refused mode and 255 the largest an 8-bit input
  // can carry.
  EXPECT_EQ(McHomeMode(15, &m), mcERR_SCALED_VALUE);
  EXPECT_EQ(McHomeMode(255, &m), mcERR_SCALED_VALUE);
  // The bound is below 255 because an 8-bit counter compared with <= 255 would wrap to 0 and never
  // end, so procedure 255 itself is not tried.
  for (uint8_t p = 0; p < 255; ++p)
    EXPECT_EQ(McHomeControllerOffAllowed(p) != 0, p == 0 || p == 5 || p == 7 || p == 133 || p == 135) << int(p);
  for (uint8_t k = 0; k < 16; ++k) EXPECT_EQ(McHomeVirtualModeAllowed(k) != 0, k == 0 || k == 1 || k == 12) << int(k);
}

// The second argument is half a drive unit expressed in axis units, 0.5 / factor. With a factor of
// 1000 that is 0.0005, so 0.0005 units become 1 drive unit, -0.0005 become -1 and 0.0004 stay 0.
TEST(McHomeCalc, DrivePositionRoundsHalfAwayFromZero) {
  struct Row {
    float units;
    uint32_t factor;
    int32_t drive;
  } rows[] = {{-0.5f, 1000, -500}, {0.0004f, 1000, 0}, {0.0005f, 1000, 1}, {-0.0005f, 1000, -1},
              {2.5f, 1000, 2500}, {0.0f, 1000, 0}, {1.25f, 4, 5}, {-1.25f, 4, -5}};
  for (const Row& r : rows) {
    // Starts from a value no row expects, so a call that returns 0 without writing its result is
    // noticed.
    int32_t d = 12345;
    ASSERT_EQ(McHomeDrivePosition(r.units, 0.5f / static_cast<float>(r.factor), r.factor, &d), 0u) << r.units;
    EXPECT_EQ(d, r.drive) << r.units << " x " << r.factor;
  }
  int32_t d = 7;
  EXPECT_EQ(McHomeDrivePosition(__builtin_nanf(""), 0.0005f, 1000, &d), mcERR_SCALED_VALUE);
  // 3.0e6 units times 1000 is 3.0e9, beyond the largest 32-bit drive position of 2147483647. The
  // result is refused instead of wrapped, and the caller's variable keeps its old value.
  EXPECT_EQ(McHomeDrivePosition(3.0e6f, 0.0005f, 1000, &d), mcERR_SCALED_VALUE);
  EXPECT_EQ(d, 7) << "untouched";
}

// The base is the multiple of the period at or below the position, so the remainder lies in 0 to
// period - 1 for negative positions too: -3601 on 3600 gives -7200 and 3599, where a plain C++
// division would give -3600 and -1. The units are that remainder times the inverse factor, 50 x
// 0.1 = 5.0 in the first row.
TEST(McHomeCalc, SplitsTheHomedPositionBelowIt) {
  struct Row {
    int32_t position, period;
    float inv;
    int32_t base, pos;
    float units;
  } rows[] = {
      {3650, 3600, 0.1f, 3600, 50, 5.0f},     // the homed position within the period in units
      {-50, 3600, 0.1f, -3600, 3550, 355.0f},  // a negative position: the base lies below it
      {-3600, 3600, 1.0f, -3600, 0, 0.0f},
      {-3601, 3600, 1.0f, -7200, 3599, 3599.0f},
      {0, 3600, 1.0f, 0, 0, 0.0f},
      {-250, 0, 0.01f, 0, -250, -2.5f},  // without a period: no base
  };
  for (const Row& r : rows) {
    const MC_HOME_SPLIT s = McHomeSplit(r.position, r.period, r.inv);
    EXPECT_EQ(s.base, r.base) << r.position;
    EXPECT_EQ(s.pos, r.pos) << r.position;
    // Added in 64 bits, so the sum cannot overflow and hide a wrong split.
    EXPECT_EQ(static_cast<int64_t>(s.base) + s.pos, r.position) << "the base is counted once";
    EXPECT_FLOAT_EQ(s.units, r.units) << r.position;
  }
  // The period check takes 0 up to period - 1; the period itself is already outside. With period 0
  // there is nothing to be outside of, so even -1 passes.
  EXPECT_TRUE(McHomeInPeriod(0, 3600));
  EXPECT_TRUE(McHomeInPeriod(3599, 3600));
  EXPECT_FALSE(McHomeInPeriod(3600, 3600));
  EXPECT_FALSE(McHomeInPeriod(-1, 3600));
  EXPECT_TRUE(McHomeInPeriod(-1, 0));
  // The base is what must be taken off the actual position to show the wanted one: 4000 - 100 =
  // 3900. It need not be a multiple of a period.
  EXPECT_EQ(McHomeOffsetBase(4000, 100), 3900);
}

// ---- the block ----

class McHomeBlock : public ::testing::Test {
 protected:
  // Both axes start in the state in which a homing is accepted, standing still with the controller
  // on, at 1000 drive units per unit. The three factor fields belong together: a test that changes
  // one has to change all three. Axis 1 is used by the tests as the virtual axis.
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      MC_OBJ* o = rig.obj(i);
      o->factor = 1000;
      o->invFactor = 0.001f;
      o->halfInvFactor = 0.0005f;
      o->plcState = mcAXIS_STANDSTILL;
      rig.axes[static_cast<size_t>(i)].put8(NC_AX_CONTROLLER_ON, 1);
    }
    h.Axis = rig.ax(0);
  }
  // The raw bytes of the axis structure, indexed with the NC_AX offsets, so a test can preset or
  // check a field the block writes.
  uint8_t* b(int i = 0) { return rig.axes[static_cast<size_t>(i)].data.data(); }
  // Counts the recorded calls of one subject and action. The tests look for 106/260 (homing
  // command), 106/772 (the command of mode 12), 165/265 (single parameter read) and 567/265 (read
  // list).
  size_t count(unsigned short subject, unsigned short action) {
    size_t n = 0;
    for (const auto& c : rig.calls) n += c.subject == subject && c.action == action;
    return n;
  }
  // One call stands for one task cycle. The block reacts to what the test has set since the last
  // call, so the order of the helpers and of call() is part of each test.
  void call(int n = 1) {
    for (int i = 0; i < n; ++i) MC_Home(&h);
  }
  // The NC manager ends the drive homing: HomingOK and the movement word.
  void homed(int i = 0, int32_t position = 0) {
    rig.axes[static_cast<size_t>(i)].put8(NC_AX_HOMING_OK, 1);
    rig.axes[static_cast<size_t>(i)].put16(NC_AX_DRIVE_CMD, 0);
    rig.ax(i)->position = position;
  }
  // The answer of the block's one-parameter read (ParID `id`): `value` into its buffer.
  void answer(uint16_t id, uint32_t value, int i = 0) {
    // The read must already be pending, as par_pointer leads to the buffer the block gave with its
    // request. The ParID check catches an answer given out of order. The block takes the read as
    // finished when the answer word equals the ParID; 0xFFFF there is a refusal.
    ORV10AXIS_typ* ax = rig.ax(i);
    ASSERT_EQ(ax->par_id, id) << "the ParID read";
    std::memcpy(ax->par_pointer, &value, 4);
    rig.axes[static_cast<size_t>(i)].put16(NC_AX_SVC_ANSWER, ax->par_id);
  }
  // The drive's answers after its homing: the general bits (178), then the home-valid
  // word (466; 512 once the homing succeeded), each read answered in its own call.
  void status(uint32_t bits, int i = 0) { answer(178, bits, i); }
  void homeValid(uint32_t word, int i = 0) { answer(466, word, i); }
  // The second answer is left waiting: the caller needs one more call() before the block evaluates
  // it. The default bits leave 0x80 clear, since with it set the block would read 178 again
  // instead of going on to 466.
  void homedAnswers(uint32_t bits = 0x001u, uint32_t word = 512) {
    status(bits);
    call();
    homeValid(word);
  }
  // A mode-1 homing that the drive finishes at once, to Done.
  void homeInMode1() {
    // Needs an instance whose Execute was FALSE before, so that the first call sees an edge. A
    // failed ASSERT only leaves this helper, which is why the tests check HasFatalFailure() after
    // it.
    h.HomingMode = 1;
    h.Execute = 1;
    call();
    homed();
    call();
    homedAnswers();
    call();
    ASSERT_TRUE(h.Done) << h.ErrorID;
  }
  ChannelRig rig;
  MC_Home_typ h{};
  MC_ENDLESS_COPY records[2]{};
};

TEST_F(McHomeBlock, Mode2HomesOnTheDriveAndReadsItsStatus) {
  h.HomingMode = 2;
  h.Position = 1.5f;
  h.Execute = 1;
  // Preset to 1 so that the 0 checked below must have been written by the block; mode 2 sets the
  // fourth flag to 0.
  b()[NC_AX_HOMING_FLAGS + 3] = 1;
  call();
  EXPECT_EQ(h.state, 4u);
  EXPECT_TRUE(h.Busy);
  EXPECT_EQ(count(106, 260), 1u);
  EXPECT_EQ(b()[NC_AX_HOMING_PROCEDURE], 2u);
  EXPECT_EQ(b()[NC_AX_HOMING_FLAGS + 3], 0u);
  EXPECT_EQ(mc_i32(rig.ax(0), NC_AX_HOMING_POSITION), 1500);
  EXPECT_EQ(rig.obj(0)->plcState, mcAXIS_HOMING);
  EXPECT_EQ(rig.obj(0)->activeFbId, mcFB_HOME);
  // The movement word holds 106 while the drive homes. HomingOK is still 0, so the block has to
  // stay in state 4 however often it is called.
  rig.axes[0].put16(NC_AX_DRIVE_CMD, 106);
  call(3);
  EXPECT_EQ(h.state, 4u) << "waits while the drive homes";
  homed(0, 1500);
  call();
  EXPECT_EQ(count(165, 265), 1u) << "the general bits read";
  EXPECT_EQ(rig.ax(0)->par_id, 178u);
  status(0x80u);  // still homing: read again
  call();
  EXPECT_EQ(count(165, 265), 2u);
  status(0x001u);  // the homing ended: its result
  call();
  EXPECT_EQ(count(165, 265), 3u);
  EXPECT_EQ(rig.ax(0)->par_id, 466u) << "the home-valid word read";
  EXPECT_FALSE(h.Done);
  homeValid(512);
  call();
  EXPECT_TRUE(h.Done);
  EXPECT_FALSE(h.Busy);
  EXPECT_EQ(rig.obj(0)->plcState, mcAXIS_STANDSTILL);
  EXPECT_EQ(rig.obj(0)->activeFbId, 0u);
  EXPECT_EQ(rig.obj(0)->homedOnce, 1u);
  // Without a period nothing is split off: all 1500 drive units stay in the period position, and
  // 1500 x 0.001 gives 1.5 units.
  EXPECT_EQ(rig.obj(0)->cmdPeriodPos, 1500);
  EXPECT_FLOAT_EQ(rig.obj(0)->cmdTargetUnits, 1.5f);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u) << "the list lock released";
}

// The homing's result is the home-valid word (466) alone: 0 (also beside bit 0x200 of the
// general bits, which is no homing result) and a refused read end in ErrorStop with 29214
// and the axis released; 512 finishes.
TEST_F(McHomeBlock, DriveStatusWithoutSuccessIsAnErrorStop) {
  const struct { uint32_t bits, word; uint16_t answer; bool done; } rows[] = {
      {0x001u, 0, 466, false},       // homing ended, no valid home position
      {0x201u, 0, 466, false},       // bit 0x200 of 178 does not count
      {0x201u, 512, 0xFFFF, false},  // the read of 466 refused
      {0x001u, 512, 466, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.bits << " " << std::dec << r.word << " " << r.answer);
    // A zeroed instance for each row, so the next Execute is a new edge and no error or state of
    // the row before is carried over. The axis needs the same: a failed row leaves it in
    // ErrorStop, from which the next homing would not start.
    MC_Home_typ fresh{};
    h = fresh;
    h.Axis = rig.ax(0);
    rig.obj(0)->plcState = mcAXIS_STANDSTILL;
    rig.axes[0].put8(NC_AX_HOMING_OK, 0);
    h.HomingMode = 1;
    h.Execute = 1;
    call();
    homed();
    call();
    status(r.bits);
    call();
    ASSERT_EQ(rig.ax(0)->par_id, 466u);
    // In the refused row the marker alone is set and no value is copied, so the 512 in the table
    // never reaches the block.
    if (r.answer == 0xFFFF) rig.axes[0].put16(NC_AX_SVC_ANSWER, 0xFFFF);
    else homeValid(r.word);
    call();
    EXPECT_EQ(h.Done, r.done);
    EXPECT_EQ(h.Error, !r.done);
    EXPECT_EQ(h.ErrorID, r.done ? 0u : static_cast<unsigned>(mcERR_HOMING_NOT_POSSIBLE));
    EXPECT_EQ(rig.obj(0)->plcState, r.done ? mcAXIS_STANDSTILL : mcAXIS_ERRORSTOP);
    EXPECT_EQ(rig.obj(0)->activeFbId, 0u);
    EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u) << "the list lock released";
    h.Execute = 0;
    call(2);
  }
}

// The list lock is released by the run that took it. A second homing whose drive shows
// HomingOK at once goes from state 4 to the evaluation without a read of its own; the
// list lock that another block holds meanwhile under the ticket the first run had stays
// held.
TEST_F(McHomeBlock, OnlyTheRunThatTookTheListLockReleasesIt) {
  homeInMode1();
  if (HasFatalFailure()) return;
  // Kept because the release is checked by ticket: only a lock held under this same number could
  // be freed by mistake in the second run.
  const uint8_t first = h.listTicket;
  h.Execute = 0;
  call(2);
  // another block takes the list lock and draws the same 8-bit ticket
  uint8_t other = 0;
  ORV10AXIS_typ* ax = rig.ax(0);
  // Takes and frees the lock until the ticket drawn equals the first run's. The matching draw is
  // not unlocked, so the loop ends with the list lock held by the other block.
  do {
    ASSERT_TRUE(lockMcObjParArray(ax, &other));
    if (other != first) {
      ASSERT_TRUE(unlockMcObjParArray(ax, other));
    }
  } while (other != first);
  h.Execute = 1;
  call();
  ASSERT_EQ(h.state, 4u);
  call();  // HomingOK is still 1: the general bits' marker, then the read waits for the list
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 1u) << "the other block's list lock stays held";
  EXPECT_EQ(h.state, 14u);
  // Only now can the waiting run take the list itself. The next call sends its read of 178, and
  // from there on it owns a lock that it has to release.
  ASSERT_TRUE(unlockMcObjParArray(ax, other));
  call();
  homedAnswers();
  call();
  EXPECT_TRUE(h.Done) << h.ErrorID;
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u);
}

// Each row breaks one precondition. With the factor of 1000, 3.6 units are 3600 drive units, one
// past the last valid 3599, and -0.001 units are -1. No row may send the homing command or change
// the axis state, unlike a homing that fails on the drive, which ends in ErrorStop.
TEST_F(McHomeBlock, RefusalsLeaveTheAxisStructure) {
  struct Row {
    const char* what;
    uint8_t mode;
    float position;
    int32_t period;
    bool virt, controller;
    uint16_t error;
  } rows[] = {
      {"mode 15", 15, 0.0f, 0, false, true, mcERR_SCALED_VALUE},
      {"outside the period", 1, 3.6f, 3600, false, true, mcERR_OUTSIDE_PERIOD},
      {"negative in the period", 1, -0.001f, 3600, false, true, mcERR_OUTSIDE_PERIOD},
      {"virtual mode 2", 2, 0.0f, 0, true, true, mcERR_SCALED_VALUE},
      {"controller off mode 2", 2, 0.0f, 0, false, false, mcERR_CONTROLLER_OFF},
      {"mode 11 without record", 11, 0.0f, 0, false, true, mcERR_PERMANENT_MEMORY},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    rig.calls.clear();
    const int i = r.virt ? 1 : 0;
    MC_Home_typ k{};
    k.Axis = rig.ax(i);
    k.HomingMode = r.mode;
    k.Position = r.position;
    k.Execute = 1;
    rig.obj(i)->period = r.period;
    rig.obj(i)->plcState = r.controller ? mcAXIS_STANDSTILL : mcAXIS_DISABLED;
    rig.axes[static_cast<size_t>(i)].put8(NC_AX_CONTROLLER_ON, r.controller ? 1 : 0);
    // A marker that none of the tried modes would write, so a changed byte shows that the block
    // wrote the procedure.
    b(i)[NC_AX_HOMING_PROCEDURE] = 77;
    // Up to three calls, so a refusal may come later than the first call; the loop stops on the
    // error to leave its outputs as they were set.
    for (int n = 0; n < 3 && !k.Error; ++n) MC_Home(&k);
    EXPECT_TRUE(k.Error);
    EXPECT_EQ(k.ErrorID, r.error);
    EXPECT_EQ(count(106, 260), 0u);
    // The untouched procedure byte is required only for an unknown mode and for a position outside
    // the period. The other refusals are not held to it.
    if (r.mode == 15 || r.error == mcERR_OUTSIDE_PERIOD) {
      EXPECT_EQ(b(i)[NC_AX_HOMING_PROCEDURE], 77u);
    }
    EXPECT_EQ(rig.obj(i)->plcState, r.controller ? mcAXIS_STANDSTILL : mcAXIS_DISABLED);
    k.Execute = 0;
    MC_Home(&k);
    EXPECT_FALSE(k.Error) << "an error with Execute FALSE lasts one call";
    // The axis objects outlive the row, so the period is taken back before the next row uses the
    // same axis.
    rig.obj(i)->period = 0;
  }
}

TEST_F(McHomeBlock, ControllerOffAllowsTheStandingProcedures) {
  const uint8_t modes[] = {1, 4, 9, 10, 6};  // procedures 0, 5, 7, 135, 133
  for (uint8_t mode : modes) {
    SCOPED_TRACE(int(mode));
    rig.calls.clear();
    // The homing of the pass before was started but never finished, so the axis would still be
    // homing under that instance. State and owner are set back by hand to let the next mode start
    // from a disabled axis.
    rig.obj(0)->plcState = mcAXIS_DISABLED;
    rig.obj(0)->activeFbId = 0;
    rig.axes[0].put8(NC_AX_CONTROLLER_ON, 0);
    MC_Home_typ k{};
    k.Axis = rig.ax(0);
    k.HomingMode = mode;
    k.Execute = 1;
    MC_Home(&k);
    EXPECT_FALSE(k.Error) << k.ErrorID;
    EXPECT_EQ(count(106, 260), 1u);
  }
}

TEST_F(McHomeBlock, VirtualAxisHomesWithoutTheStatusReadAndFillsItsRecord) {
  MC_ENDLESS_COPY* rec = records;
  rig.obj(1)->pEndlessPos = rec;
  const uint8_t modes[] = {0, 1, 12};
  for (uint8_t mode : modes) {
    SCOPED_TRACE(int(mode));
    rig.calls.clear();
    // The previous pass left HomingOK at 1; cleared, the next homing has to wait for homed()
    // again.
    rig.axes[1].put8(NC_AX_HOMING_OK, 0);
    MC_Home_typ k{};
    k.Axis = rig.ax(1);
    k.HomingMode = mode;
    k.Position = 0.25f;
    k.Execute = 1;
    MC_Home(&k);
    // Mode 12 uses action 772 where the other modes use 260; the way to Done is the same for all
    // three here.
    EXPECT_EQ(count(106, mode == 12 ? 772 : 260), 1u);
    homed(1, 250);
    MC_Home(&k);
    EXPECT_TRUE(k.Done) << k.ErrorID << " state " << int(k.state);
    EXPECT_EQ(count(165, 265), 0u) << "no status read";
    // 0.25 units x 1000 = 250 drive units, the position homed() reports. The checksum below covers
    // the first 16 bytes of the record, and both copies must match to the last byte.
    EXPECT_EQ(rec[0].posInStep, 250);
    EXPECT_EQ(rec[0].crc, CalculateChecksum(&rec[0], 16));
    EXPECT_EQ(std::memcmp(&rec[0], &rec[1], sizeof rec[0]), 0) << "copy B";
    EXPECT_EQ(rig.obj(1)->endlessPosValid, 1u);
  }
}

TEST_F(McHomeBlock, Mode7SetsThePeriodOffsetWithoutAMovement) {
  MC_OBJ* o = rig.obj(0);
  o->period = 3600;
  o->factor = 1;
  o->invFactor = 1.0f;
  o->halfInvFactor = 0.5f;
  rig.ax(0)->position = 4000;
  h.HomingMode = 7;
  h.Position = 100.0f;
  h.Execute = 1;
  call();
  EXPECT_EQ(h.state, 12u);
  // The new base, 4000 - 100 = 3900, is in force after the first call, before the manager has
  // accepted the list that carries the same value to the drive as ParID 929. Done waits for that
  // acceptance.
  EXPECT_EQ(o->periodBase, 3900);
  EXPECT_EQ(o->periodPos, 100);
  ASSERT_EQ(rig.entries(), 1u);
  EXPECT_EQ(rig.list().entry[0].ParID, 929u);
  EXPECT_EQ(rig.value(0), 3900u);
  rig.accept();
  call();
  EXPECT_TRUE(h.Done);
  EXPECT_EQ(count(106, 260), 0u) << "no drive homing";
  EXPECT_EQ(o->plcState, mcAXIS_STANDSTILL) << "unchanged";
}

TEST_F(McHomeBlock, Mode12SendsEveryParameterAndLeavesThem) {
  // Three values that mode 12 must leave alone. Position 5.0 would be 5000 drive units if the
  // block wrote it, so the 777 checked below shows that the input is ignored.
  b()[NC_AX_HOMING_PROCEDURE] = 4;
  b()[NC_AX_HOMING_FLAGS + 3] = 1;
  mc_put_i32(rig.ax(0), NC_AX_HOMING_POSITION, 777);
  h.HomingMode = 12;
  h.Position = 5.0f;
  h.Execute = 1;
  call();
  EXPECT_EQ(count(106, 772), 1u);
  EXPECT_EQ(b()[NC_AX_HOMING_PROCEDURE], 4u);
  EXPECT_EQ(b()[NC_AX_HOMING_FLAGS + 3], 1u);
  EXPECT_EQ(mc_i32(rig.ax(0), NC_AX_HOMING_POSITION), 777);
}

TEST_F(McHomeBlock, ANewEdgeRestartsWithTheNewInputs) {
  h.HomingMode = 1;
  h.Position = 1.0f;
  h.Execute = 1;
  call();
  ASSERT_EQ(h.state, 4u);
  rig.axes[0].put16(NC_AX_DRIVE_CMD, 106);  // the drive homes
  h.Execute = 0;
  // The block has to be called once with Execute FALSE, or it would see no new edge. The homing
  // under way is not ended by this: the axis is still Homing afterwards, and the restart is
  // allowed because the block itself owns it.
  call();
  h.Execute = 1;
  h.Position = 2.0f;
  ASSERT_EQ(rig.obj(0)->plcState, mcAXIS_HOMING) << "the axis homes under the block's own ticket";
  call();
  EXPECT_EQ(count(106, 260), 2u) << h.ErrorID << " state " << int(h.state);
  EXPECT_EQ(mc_i32(rig.ax(0), NC_AX_HOMING_POSITION), 2000);
}

TEST_F(McHomeBlock, AnotherBlockTakingTheAxisAbortsIt) {
  h.HomingMode = 1;
  h.Execute = 1;
  call();
  ASSERT_EQ(h.state, 4u);
  rig.obj(0)->activeFbId = mcFB_STOP;
  // The owner is told by function block and ticket together; the cast lets the 8-bit ticket wrap
  // from 255 to 0.
  rig.obj(0)->activeTicket = static_cast<uint8_t>(rig.obj(0)->activeTicket + 1);
  call();
  EXPECT_TRUE(h.CommandAborted);
  EXPECT_FALSE(h.Busy);
  EXPECT_EQ(h.state, 13u);
  call();
  EXPECT_TRUE(h.CommandAborted) << "held while Execute stays TRUE";
}

TEST_F(McHomeBlock, StartedOnAMovingAxisIsRefused) {
  rig.obj(0)->plcState = mcAXIS_DISCRETE;
  h.HomingMode = 1;
  h.Execute = 1;
  call();
  EXPECT_TRUE(h.Error);
  EXPECT_EQ(h.ErrorID, mcERR_MOVE_NOT_ALLOWED);
}

TEST_F(McHomeBlock, ANegativeHomingPositionOnAPeriodSplitsBelowIt) {
  // mode 4 (absolute homing: no period check) to -50 drive units on a period of 3600
  MC_OBJ* o = rig.obj(0);
  o->period = 3600;
  o->factor = 1;
  o->invFactor = 1.0f;
  o->halfInvFactor = 0.5f;
  h.HomingMode = 4;
  // -50 splits into the base -3600 and 3550 within the period. In a mode with the period check
  // this position would be refused as outside the period.
  h.Position = -50.0f;
  h.Execute = 1;
  call();
  homed(0, -50);
  call();
  homedAnswers();
  call();
  ASSERT_TRUE(h.Done) << h.ErrorID;
  EXPECT_EQ(o->cmdPeriodBase, -3600);
  EXPECT_EQ(o->cmdPeriodPos, 3550);
  EXPECT_FLOAT_EQ(o->cmdTargetUnits, 3550.0f);
}

// The data block {1024, 3, 0, 16, 1, 3600, 4096, 0} answered into the read list's places.
static void fill_read_list(MC_OBJ* o, const uint32_t block[8]) {
  const MC_PAR_LIST_HDR& hd = o->parList.hdr;
  ASSERT_EQ(hd.length, 56u);
  ASSERT_EQ(hd.entryFormat, 0u);
  const auto* e = reinterpret_cast<const MC_READ_ENTRY*>(hd.pEntries);
  // The six segments carry 6 bytes each, 36 in all, while the block has 32. The byte buffer is
  // therefore padded with zeros, and the last segment holds the final 2 bytes of the block and 4
  // of padding.
  const uint16_t ids[7] = {999, 1060, 1060, 1060, 1060, 1060, 1061};
  uint8_t bytes[36] = {};
  std::memcpy(bytes, block, 32);
  for (int k = 0; k < 7; ++k) {
    ASSERT_EQ(e[k].ParID, ids[k]) << k;
    if (k == 0) {
      ASSERT_EQ(e[k].pDest, &o->encScratch);
      continue;
    }
    // The segments must lie one behind the other in encData, as the evaluation reads them as one
    // block; a gap or overlap would shift the words after it.
    ASSERT_EQ(static_cast<uint8_t*>(e[k].pDest), reinterpret_cast<uint8_t*>(o->encData) + 6 * (k - 1));
    std::memcpy(e[k].pDest, bytes + 6 * (k - 1), 6);
  }
}

TEST_F(McHomeBlock, AfterAHomingTheRecordIsSetUpAndRestoresThePosition) {
  MC_OBJ* o = rig.obj(0);
  o->factor = 1;
  o->invFactor = 1.0f;
  o->halfInvFactor = 0.5f;
  o->pEndlessPos = records;
  const uint32_t block[8] = {1024, 3, 0, 16, 1, 3600, 4096, 0};
  h.HomingMode = 1;
  h.Execute = 1;
  call();
  homed(0, 0);
  call();
  homedAnswers();
  call();
  ASSERT_EQ(h.state, 6u) << h.ErrorID;
  ASSERT_EQ(rig.entries(), 1u);
  EXPECT_EQ(rig.list().entry[0].ParID, 1219u) << "the data block's index";
  EXPECT_EQ(rig.value(0) & 0xFFFFu, 0u);
  rig.accept();
  call();
  ASSERT_EQ(h.state, 8u);
  EXPECT_EQ(count(567, 265), 1u) << "the read list";
  fill_read_list(o, block);
  rig.accept();
  call();
  ASSERT_TRUE(h.Done) << h.ErrorID << " state " << int(h.state);
  // 16 turns x 3600 units per turn / 1 = 57600 drive units, the distance after which the encoder
  // repeats. It divides evenly, hence no remainder in stepNum, and it fits 32 bits, hence no
  // overflow.
  EXPECT_EQ(o->stepInt, 57600);
  EXPECT_EQ(o->stepNum, 0u);
  EXPECT_EQ(o->rangeOverflow, 0u);
  EXPECT_EQ(o->mtRange, 16);
  EXPECT_EQ(records[0].stepBase, 0) << "HomingOffset";
  EXPECT_EQ(records[0].posInStep, 0);
  EXPECT_EQ(records[0].crc, CalculateChecksum(&records[0], 16));
  EXPECT_EQ(std::memcmp(&records[0], &records[1], sizeof records[0]), 0);
  EXPECT_EQ(o->endlessPosValid, 1u);

  // the axis stands at 25000 after a move; the record as the cycle hook keeps it
  records[0].posInStep = 25000;
  // The position was changed by hand, so the record has to be sealed again; with the old checksum
  // it would no longer count as valid.
  CalculateChecksumEndlessPos(records);
  // power-up: the encoder has counted on, the record restores the position
  const uint32_t later[8] = {(25000u % 3600u) * 4096u / 3600u + 1u, 25000u / 3600u, 0, 16, 1, 3600, 4096, 0};
  o->plcState = mcAXIS_STANDSTILL;
  rig.axes[0].put8(NC_AX_HOMING_OK, 0);
  rig.calls.clear();
  // A new instance, as after power-up: what it knows of the old position comes from the record and
  // the encoder, not from the first homing's inputs.
  MC_Home_typ r{};
  r.Axis = rig.ax(0);
  r.HomingMode = 11;
  r.Execute = 1;
  MC_Home(&r);
  // Mode 11 begins with the encoder's data block and homes afterwards, the reverse of mode 1,
  // because the homing position is computed from that block.
  ASSERT_EQ(r.state, 6u) << r.ErrorID;
  rig.accept();
  MC_Home(&r);
  fill_read_list(o, later);
  rig.accept();
  MC_Home(&r);
  ASSERT_EQ(r.state, 10u) << r.ErrorID;
  EXPECT_EQ(b()[NC_AX_HOMING_PROCEDURE], 5u) << "absolute homing with the offset";
  EXPECT_EQ(mc_i32(rig.ax(0), NC_AX_HOMING_POSITION), o->restoreOffset);
  int32_t abs = 0;
  MC_ENC_BLOCK eb;
  std::memcpy(&eb, later, sizeof eb);
  ASSERT_EQ(CalculateAbsoluteEncoderPosition(&eb, &abs), 0u);
  EXPECT_EQ(abs + o->restoreOffset, 25000) << "the drive's position after the restore";
  homed(0, abs + o->restoreOffset);
  // One call after the drive has homed is enough here: unlike mode 1 above, the restore reaches
  // Done without the answers to 178 and 466.
  MC_Home(&r);
  EXPECT_TRUE(r.Done) << r.ErrorID;
  EXPECT_EQ(o->plcState, mcAXIS_STANDSTILL);
}

TEST_F(McHomeBlock, AMalformedDataBlockEndsTheHoming) {
  MC_OBJ* o = rig.obj(0);
  o->pEndlessPos = records;
  // The lists themselves succeed; the content is what fails. Both zeros are divisors in the
  // position calculation, so the block must be refused before it is used.
  const uint32_t block[8] = {1024, 3, 0, 16, 0, 3600, 0, 0};  // no ratio denominator, no resolution
  h.HomingMode = 1;
  h.Execute = 1;
  call();
  homed(0, 0);
  call();
  homedAnswers();
  call();
  rig.accept();
  call();
  fill_read_list(o, block);
  rig.accept();
  call();
  EXPECT_TRUE(h.Error);
  EXPECT_EQ(h.ErrorID, mcERR_HOMING_NOT_POSSIBLE);
  // The error does not stop the axis in ErrorStop: the drive homing itself succeeded, and the next
  // call, with Execute still TRUE, gives the axis back at standstill.
  call();
  EXPECT_EQ(o->plcState, mcAXIS_STANDSTILL) << "leaving the error state ends Homing";
  EXPECT_EQ(o->activeFbId, 0u);
}

// The period set-up with period 0 on a real axis after a homing has just finished keeps
// the homing's finished flag, which the cycle hook's upkeep start takes over.
TEST_F(McHomeBlock, APeriodZeroSetUpKeepsAFinishedHoming) {
  homeInMode1();
  if (HasFatalFailure()) return;
  ASSERT_EQ(rig.obj(0)->homedOnce, 1u);
  MC_KV_InitModPos_typ m{};
  m.Axis = rig.ax(0);
  m.Period = 0;
  m.Factor = 1000;
  m.Execute = 1;
  // The set-up passes its parameters to the drive in a list, pending in state 2, so the manager's
  // acceptance is played only then. The limit of 10 calls keeps a stuck block from hanging the
  // test.
  for (int i = 0; i < 10 && !m.Done && !m.Error; ++i) {
    MC_KV_InitModPos(&m);
    if (m.state == 2) rig.accept();
  }
  ASSERT_TRUE(m.Done) << m.ErrorID;
  EXPECT_EQ(rig.obj(0)->homedOnce, 1u);
}

}  // namespace

// The axis-parameter blocks (global and group initialisation, saving and loading of the
// init-parameter module) on a drive channel wired by hand (mc_channel_rig.hpp); the NC
// manager's flags (group init flags, the command-status error flag, the module record's
// done, error and ident) are set by the test between the calls.
#include <gtest/gtest.h>
#include <cstring>
#include "../core/mc_channel_rig.hpp"
#include "mc_drive_fields.h"
#include "orv10/mc/mc_drive.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_move.h"

namespace {

using mctest::ChannelRig;

// Steps four function blocks by hand: each is called with Execute set, the test writes a flag byte
// into the channel's axis data or state, and the next call must end the block. The rig's calls
// list shows which command went out, with its subject, action and block number. A started block
// holds parListLock until its outcome, so the lock is checked beside the call count: a sent
// command means one call and a lock of 1, a refusal means neither. The constants here are byte
// offsets into the axis data.
constexpr unsigned kIprDone = 152, kIprError = 153, kIprIdent = 156, kIprName = 160;

class AxisParRig : public ::testing::Test {
 protected:
  void SetUp() override {
    MC_OBJ* o = rig.obj(0);
    // The three scale values belong together: 100 drive units per axis unit, its inverse 0.01 and
    // half the inverse 0.005. Only tests that use the member rig get them; a test that builds its
    // own ChannelRig has to set what it needs.
    o->factor = 100;
    o->invFactor = 0.01f;
    o->halfInvFactor = 0.005f;
    o->period = 36000;
  }
  uint8_t* axstate() { return reinterpret_cast<uint8_t*>(&rig.axes[0].state); }
  ChannelRig rig;
};

using McAxisPar = AxisParRig;

// Each subject: its command, the group flag it waits for, and its added checks.
TEST_F(McAxisPar, SubjectsWaitForTheirGroupFlag) {
  struct Row {
    uint16_t subject;
    // Byte offset into the axis data of the flag that ends this subject's wait.
    unsigned flag;
  };
  static const Row rows[] = {{2, 372}, {4, NC_AX_GLOBAL_INIT}, {102, 324}, {103, 356}, {105, 440},
                             {106, 688}, {130, 744}, {137, 784}, {261, 652}};
  for (const Row& row : rows) {
    // A fresh channel per row, so the count of one call and the lock state never include the row
    // before.
    ChannelRig r;
    MC_KV_InitAxisSubjectPar_typ b{};
    b.Axis = r.ax(0);
    b.Subject = row.subject;
    b.Execute = 1;
    MC_KV_InitAxisSubjectPar(&b);
    ASSERT_EQ(r.calls.size(), 1u) << row.subject;
    EXPECT_EQ(r.calls[0].subject, row.subject);
    EXPECT_EQ(r.calls[0].action, 512u);
    EXPECT_EQ(r.calls[0].fb, 57u);
    EXPECT_EQ(r.obj(0)->parListLock.lock, 1u) << "held until the outcome";
    MC_KV_InitAxisSubjectPar(&b);
    EXPECT_TRUE(b.Busy) << row.subject;
    // Nothing but this byte changes between the Busy call and the Done call, so Done proves that
    // the block watches this offset for this subject.
    r.axes[0].put8(row.flag, 1);
    MC_KV_InitAxisSubjectPar(&b);
    EXPECT_TRUE(b.Done) << row.subject;
    EXPECT_EQ(r.obj(0)->parListLock.lock, 0u) << row.subject;
  }
}

// The checks each subject adds, one condition at a time: a virtual axis, the controller
// on, a drive command running, a homing running. A subject without the check sends its
// command; one with it ends with the check's number before anything is locked or sent.
TEST_F(McAxisPar, SubjectChecks) {
  // kConditions is the count: it sizes the error array and bounds the loop. A new condition goes
  // in front of it and needs a column in each row, since a missing one reads as 0, which means
  // "accepted".
  enum { kVirtual, kControllerOn, kDriveCommand, kHoming, kConditions };
  struct Row {
    uint16_t subject;
    uint16_t error[kConditions];
  };
  constexpr uint16_t T = mcERR_AXIS_TYPE, P = mcERR_PLC_STATE;
  // Columns follow the enum. Subject 106, for example, is refused on a virtual axis and during
  // homing, but is sent with the controller on or while drive command 101 runs.
  static const Row rows[] = {
      {2, {0, 0, P, P}},   {4, {0, P, P, P}},   {102, {T, P, P, P}}, {103, {T, P, P, P}}, {105, {T, 0, 0, 0}},
      {106, {T, 0, 0, P}}, {130, {0, 0, 0, 0}}, {137, {T, 0, 0, 0}}, {261, {0, P, P, P}},
  };
  for (const Row& row : rows)
    for (int c = 0; c < kConditions; ++c) {
      ChannelRig r;
      // Channel index 1 is the rig's virtual axis; the other conditions use the real axis 0, so
      // each run differs from an accepted start in one point.
      const int axis = c == kVirtual ? 1 : 0;
      if (c == kControllerOn) r.axes[0].put8(NC_AX_CONTROLLER_ON, 1);
      if (c == kDriveCommand) r.axes[0].put16(NC_AX_DRIVE_CMD, 101);
      // Homing is told by the same field as any other drive command: 106 is homing, 101 a
      // different command. The two conditions therefore exclude each other, and only the value
      // separates them.
      if (c == kHoming) r.axes[0].put16(NC_AX_DRIVE_CMD, 106);
      MC_KV_InitAxisSubjectPar_typ b{};
      b.Axis = r.ax(axis);
      b.Subject = row.subject;
      b.Execute = 1;
      MC_KV_InitAxisSubjectPar(&b);
      const uint16_t want = row.error[c];
      EXPECT_EQ(b.ErrorID, want) << "subject " << row.subject << " condition " << c;
      EXPECT_EQ(r.calls.size(), want ? 0u : 1u) << "subject " << row.subject << " condition " << c;
      EXPECT_EQ(r.obj(axis)->parListLock.lock, want ? 0u : 1u) << "subject " << row.subject;
    }
}

TEST_F(McAxisPar, Refusals) {
  struct Row {
    const char* name;
    int axis;
    // Block number 54 selects the global initialisation, which takes no subject, so its row
    // carries 0; the other rows go to the subject block.
    uint16_t fb, subject;
    // Prepares the channel before the call. The lambdas capture nothing, which is what lets them
    // convert to a plain function pointer.
    void (*set)(ChannelRig&);
    uint16_t error;
  };
  static const Row rows[] = {
      {"subject 3", 0, 57, 3, [](ChannelRig&) {}, mcERR_SUBJECT},
      {"global init, controller on", 0, 54, 0,
       [](ChannelRig& r) { r.axes[0].put8(NC_AX_CONTROLLER_ON, 1); r.obj(0)->plcState = mcAXIS_STANDSTILL; },
       mcERR_PLC_STATE},
      {"homing group while homing", 0, 57, 106,
       [](ChannelRig& r) { r.obj(0)->plcState = mcAXIS_HOMING; r.axes[0].put16(NC_AX_DRIVE_CMD, 106); },
       mcERR_PLC_STATE},
      {"controller group on a virtual axis", 1, 57, 105, [](ChannelRig&) {}, mcERR_AXIS_TYPE},
  };
  for (const Row& row : rows) {
    ChannelRig r;
    row.set(r);
    uint16_t id = 0;
    if (row.fb == 54) {
      MC_KV_InitAxisPar_typ b{};
      b.Axis = r.ax(row.axis);
      b.Execute = 1;
      MC_KV_InitAxisPar(&b);
      id = b.ErrorID;
    } else {
      MC_KV_InitAxisSubjectPar_typ b{};
      b.Axis = r.ax(row.axis);
      b.Subject = row.subject;
      b.Execute = 1;
      MC_KV_InitAxisSubjectPar(&b);
      id = b.ErrorID;
    }
    EXPECT_EQ(id, row.error) << row.name;
    EXPECT_TRUE(r.calls.empty()) << row.name;
    EXPECT_EQ(r.obj(row.axis)->parListLock.lock, 0u) << row.name;
  }
}

TEST_F(McAxisPar, GlobalInitTakesTheNewValuesOver) {
  // Consecutive floats in drive units. With the factor 100 the first, 5000, becomes 50 in
  // maxVelPos, and the third, 20000, becomes 200 in maxAccPos.
  rig.axes[0].putf(NC_AX_LIMITS, 5000.0f);
  rig.axes[0].putf(NC_AX_LIMITS + 4, 4000.0f);
  rig.axes[0].putf(NC_AX_LIMITS + 8, 20000.0f);
  rig.axes[0].putf(NC_AX_LIMITS + 12, 30000.0f);
  rig.axes[0].putf(NC_AX_JOLT_TIME, 0.01f);
  rig.axes[0].put32(NC_AX_SW_END_POS, 100000);
  rig.axes[0].put16(NC_AX_OVERRIDE_V, 5000);
  // Six different values, 1000 to 6000, must arrive as 10 to 60; a swapped or repeated index would
  // show.
  for (unsigned k = 0; k < 6; ++k) rig.axes[0].putf(NC_AX_BASIS_MOVES + 4 * k, 1000.0f * static_cast<float>(k + 1));
  MC_KV_InitAxisPar_typ b{};
  b.Axis = rig.ax(0);
  b.Execute = 1;
  MC_KV_InitAxisPar(&b);
  ASSERT_EQ(rig.calls.size(), 1u);
  EXPECT_EQ(rig.calls[0].subject, 4u);
  EXPECT_EQ(rig.calls[0].action, 512u);
  EXPECT_EQ(rig.calls[0].fb, 54u);
  // All source values were written before the first call, so the test fixes that they are taken
  // over by the time of Done, not in which call.
  rig.axes[0].put8(NC_AX_GLOBAL_INIT, 1);
  MC_KV_InitAxisPar(&b);
  ASSERT_TRUE(b.Done);
  const MC_OBJ* o = rig.obj(0);
  EXPECT_FLOAT_EQ(o->maxVelPos, 50.0f);
  EXPECT_FLOAT_EQ(o->maxAccPos, 200.0f);
  EXPECT_FLOAT_EQ(o->maxDecNeg, 300.0f);
  EXPECT_FLOAT_EQ(o->swEndPos, 1000.0f);
  // Jerk is acceleration over jolt time: 200 / 0.01 = 20000 axis units. The 300 of the
  // deceleration would give 30000 and fail.
  EXPECT_FLOAT_EQ(o->maxJerkUnits, 200.0f / 0.01f);
  // The speed limits and the override stay unscaled: the same 5000 that gives 50 in maxVelPos is
  // kept here as 5000.
  EXPECT_FLOAT_EQ(o->speedLimitPos, 5000.0f);
  EXPECT_FLOAT_EQ(o->speedLimitNeg, 4000.0f);
  EXPECT_FLOAT_EQ(o->overrideValue, 5000.0f);
  for (unsigned k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(o->basis[k], 10.0f * static_cast<float>(k + 1)) << k;
}

TEST_F(McAxisPar, FailuresByBlock) {
  struct Row {
    uint16_t fb;
    uint16_t error;
  };
  static const Row rows[] = {{54, mcERR_GLOBAL_INIT}, {57, mcERR_SUBJECT_INIT}, {55, mcERR_INITPAR_SAVE},
                             {56, mcERR_INITPAR_LOAD}};
  for (const Row& row : rows) {
    ChannelRig r;
    MC_KV_InitAxisPar_typ g{};
    MC_KV_InitAxisSubjectPar_typ s{};
    MC_KV_SaveAxisPar_typ v{};
    MC_KV_LoadAxisPar_typ l{};
    g.Axis = s.Axis = v.Axis = l.Axis = r.ax(0);
    g.Execute = s.Execute = v.Execute = l.Execute = 1;
    s.Subject = 2;
    std::strcpy(v.ObjectName, "INIT1");
    std::strcpy(l.ObjectName, "INIT1");
    // Captures by reference because a block keeps its state between calls: the second call must
    // continue the instance that the first one started. The return type is deduced, so all ErrorID
    // members must have the same type.
    auto call = [&] {
      switch (row.fb) {
        case 54: MC_KV_InitAxisPar(&g); return g.ErrorID;
        case 57: MC_KV_InitAxisSubjectPar(&s); return s.ErrorID;
        case 55: MC_KV_SaveAxisPar(&v); return v.ErrorID;
        default: MC_KV_LoadAxisPar(&l); return l.ErrorID;
      }
    };
    // The first call only sends the command; its result is dropped because no outcome exists yet.
    call();
    ASSERT_EQ(r.calls.size(), 1u) << row.fb;
    // The failure is reported in two places: saving and loading (55, 56) look at the module
    // record's error byte, the initialisations (54, 57) at the command error flag in the axis
    // state.
    if (row.fb == 55 || row.fb == 56) r.axes[0].put8(kIprError, 1);
    else reinterpret_cast<uint8_t*>(&r.axes[0].state)[NC_AXST_CMD_ERROR] = 1;
    EXPECT_EQ(call(), row.error) << row.fb;
    EXPECT_EQ(r.obj(0)->parListLock.lock, 0u) << row.fb;
  }
}

TEST_F(McAxisPar, SaveYieldsTheModuleIdentAndLoadSendsTheName) {
  MC_KV_SaveAxisPar_typ v{};
  v.Axis = rig.ax(0);
  std::strcpy(v.ObjectName, "INIT1");
  v.Execute = 1;
  MC_KV_SaveAxisPar(&v);
  ASSERT_EQ(rig.calls.size(), 1u);
  EXPECT_EQ(rig.calls[0].subject, 4u);
  EXPECT_EQ(rig.calls[0].action, 341u);
  EXPECT_EQ(rig.calls[0].fb, 55u);
  // The name must already be in the module record when the command goes out, so it is checked
  // before any outcome is set.
  EXPECT_STREQ(reinterpret_cast<const char*>(rig.axes[0].data.data() + kIprName), "INIT1");
  rig.axes[0].put32(kIprIdent, 0xC0DE0042u);
  rig.axes[0].put8(kIprDone, 1);
  MC_KV_SaveAxisPar(&v);
  ASSERT_TRUE(v.Done);
  EXPECT_EQ(v.ModuleIdent, 0xC0DE0042u);
  MC_KV_SaveAxisPar(&v);
  EXPECT_EQ(v.ModuleIdent, 0xC0DE0042u) << "while Execute stays";
  // Dropping Execute resets the outputs, the ident included; until then they hold their values
  // over repeated calls.
  v.Execute = 0;
  MC_KV_SaveAxisPar(&v);
  EXPECT_EQ(v.ModuleIdent, 0u);
  EXPECT_FALSE(v.Done);

  // The save left this byte at 1. Clearing it makes the later 1 the outcome of the load alone.
  rig.axes[0].put8(kIprDone, 0);
  MC_KV_LoadAxisPar_typ l{};
  l.Axis = rig.ax(0);
  std::strcpy(l.ObjectName, "INIT2");
  l.Execute = 1;
  MC_KV_LoadAxisPar(&l);
  ASSERT_EQ(rig.calls.size(), 2u);
  EXPECT_EQ(rig.calls[1].action, 276u);
  EXPECT_EQ(rig.calls[1].fb, 56u);
  EXPECT_STREQ(reinterpret_cast<const char*>(rig.axes[0].data.data() + kIprName), "INIT2");
  rig.axes[0].put8(kIprDone, 1);
  MC_KV_LoadAxisPar(&l);
  EXPECT_TRUE(l.Done);
}

// The module name field holds 12 bytes: 11 characters are sent, longer names are refused
// before the list is locked or anything is written; an empty name is 29260.
TEST_F(McAxisPar, ModuleNames) {
  struct Row {
    const char* name;
    uint16_t error;
  };
  static const Row rows[] = {{"", mcERR_NO_DATOBJ_NAME},
                             {"ABCDEFGHIJK", 0},
                             {"ABCDEFGHIJKL", mcERR_SCALED_VALUE},
                             {"ABCDEFGHIJKLM", mcERR_SCALED_VALUE}};
  for (const Row& row : rows)
    for (int load = 0; load < 2; ++load) {
      ChannelRig r;
      // The filler makes any write visible: after a refusal the first byte is still x, and after
      // an accepted name a missing terminator would show as x.
      std::memset(r.axes[0].data.data() + kIprName, 'x', 12);
      MC_KV_SaveAxisPar_typ v{};
      MC_KV_LoadAxisPar_typ l{};
      v.Axis = l.Axis = r.ax(0);
      // Copies no terminator; the zero-initialised block supplies it.
      std::memcpy(v.ObjectName, row.name, std::strlen(row.name));
      std::memcpy(l.ObjectName, row.name, std::strlen(row.name));
      v.Execute = l.Execute = 1;
      load ? MC_KV_LoadAxisPar(&l) : MC_KV_SaveAxisPar(&v);
      EXPECT_EQ(load ? l.ErrorID : v.ErrorID, row.error) << row.name;
      EXPECT_EQ(r.calls.size(), row.error ? 0u : 1u) << row.name;
      EXPECT_EQ(r.obj(0)->parListLock.lock, row.error ? 0u : 1u) << row.name;
      const char* field = reinterpret_cast<const char*>(r.axes[0].data.data() + kIprName);
      // Compares all 12 bytes, so the 11 characters and the closing zero must fill the field
      // exactly.
      if (row.error) EXPECT_EQ(field[0], 'x') << row.name << ": the field untouched";
      else EXPECT_EQ(std::string(field, 12), std::string(row.name) + '\0') << row.name;
    }
}

// A failed basis-movement initialisation spoils the move engine's shadow copies: the next
// move sends all the basis-movement values its first move sent, although none changed.
TEST_F(McAxisPar, FailedBasisInitResendsAllItsValues) {
  // Run 0 is the control: without the failed initialisation the second move must send no basis
  // values. Without it, run 1 could pass simply because every move sends them.
  for (int spoil = 0; spoil < 2; ++spoil) {
    ChannelRig r;
    MC_OBJ* o = r.obj(0);
    o->factor = 100;
    o->invFactor = 0.01f;
    o->halfInvFactor = 0.005f;
    o->plcState = mcAXIS_STANDSTILL;
    o->axisReady = 1;
    o->stopSelection = 255;
    // Limits well above the move: velocity 10 is 1000 drive units and acceleration 100 is 10000,
    // against 1.0e6 and 2.0e5.
    o->speedLimitPos = o->speedLimitNeg = 1.0e6f;
    r.axes[0].put8(NC_AX_CONTROLLER_ON, 1);
    r.axes[0].put8(NC_AX_HOMING_OK, 1);
    for (unsigned k = 0; k < 6; ++k) {
      r.axes[0].putf(NC_AX_LIMITS + 4u * k, 2.0e5f);
      r.axes[0].putf(NC_AX_BASIS_MOVES + 4u * k, 1.0e5f);
    }
    auto basis_entries = [&] {
      unsigned n = 0;
      // Adds 1 for each list entry whose ParID lies in 161 to 166, both ends included.
      for (unsigned e = 0; e < r.entries(); ++e) n += r.list().entry[e].ParID >= 161 && r.list().entry[e].ParID <= 166;
      return n;
    };
    MC_MoveVelocity_typ a{};
    a.Axis = r.ax(0);
    a.Velocity = 10.0f;
    a.Acceleration = a.Deceleration = 100.0f;
    a.Execute = 1;
    MC_MoveVelocity(&a);
    const unsigned first = basis_entries();
    ASSERT_GE(first, 4u) << "the first move sends them";
    r.accept();  // the NC manager keeps what the drive took in the shadows
    // Further calls let the first move see its list accepted and release the lock; the
    // initialisation and the second move need the list free.
    for (int i = 0; i < 3; ++i) MC_MoveVelocity(&a);
    ASSERT_EQ(o->parListLock.lock, 0u);
    if (spoil) {
      MC_KV_InitAxisSubjectPar_typ s{};
      s.Axis = r.ax(0);
      s.Subject = 130;
      s.Execute = 1;
      MC_KV_InitAxisSubjectPar(&s);
      ASSERT_EQ(r.calls.back().subject, 130u);
      r.accept();  // the list reaches the drive (its values copied into the shadows) ...
      reinterpret_cast<uint8_t*>(&r.axes[0].state)[NC_AXST_CMD_ERROR] = 1;  // ... whose command fails
      MC_KV_InitAxisSubjectPar(&s);
      ASSERT_EQ(s.ErrorID, mcERR_SUBJECT_INIT);
    }
    MC_MoveVelocity_typ b = a;
    // A zeroed instance has seen no Execute yet, so setting it starts a new move with the same
    // values as the first.
    std::memset(&b, 0, sizeof b);
    b.Axis = r.ax(0);
    b.Velocity = 10.0f;
    b.Acceleration = b.Deceleration = 100.0f;
    b.Execute = 1;
    MC_MoveVelocity(&b);
    ASSERT_TRUE(b.Busy);
    EXPECT_EQ(basis_entries(), spoil ? first : 0u) << (spoil ? "spoiled: all sent again" : "unchanged: none sent");
  }
}

}  // namespace

// MC_TorqueControl: the torque function's arithmetic alone (drive values from the REAL
// inputs, with the table of inputs that are not finite or leave the REAL range), and the
// block on a hand-wired channel (mc_torque_rig.hpp): the movement list it hands over, the
// axis state, Active and InTorque from the status the drive sends, the edge cases of the
// torque function.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "mc_torque_rig.hpp"
#include "mc_command.h"
#include "mc_cycinit.h"
#include "mc_locks.h"
#include "mc_torque_axis.h"
#include "mc_torque_calc.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_torque.h"

namespace {

using mctest::HandedList;
using mctest::kLimits;

// The baseline axis: factor 1, scaling 1/1, and countDirection left at 0 by the value
// initialisation. The limits differ from one another, so a mix-up of two of them shows in the
// expected numbers. kLimits[4], the negative acceleration, has no field here, which is why
// maxDecNeg takes index 5.
McTorqueAxis axis1() {
  McTorqueAxis a{};
  a.factor = 1.0f;
  a.unitsPerRev = a.motorRevs = 1.0f;
  a.maxVelPos = kLimits[0];
  a.maxVelNeg = kLimits[1];
  a.maxAcc = kLimits[2];
  a.maxDecPos = kLimits[3];
  a.maxDecNeg = kLimits[5];
  return a;
}

// ---- the arithmetic ----

TEST(McTorqueCalc, DriveValuesFromTheInputs) {
  // The expected values stand in the order torque, ramp, speed, accel, low, high. The sign of the
  // torque as the drive sees it picks the window: positive gives -maxVelNeg to +velocity, negative
  // gives -velocity to +maxVelPos. With torque 2 and countDirection 255 the drive gets -2, so the
  // window runs from -10 to 50.
  struct Case {
    const char* what;
    float factor, units, motor;
    uint8_t dir;
    float torque, ramp, vel, acc;
    McTorqueDrive want;
  } const cases[] = {
      {"plain", 1, 1, 1, 0, 2.0f, 0.0f, 10.0f, 0.0f, {2.0f, 1e37f, 10.0f, 1000.0f, -40.0f, 10.0f}},
      {"inverted axis: torque and window mirrored", 1, 1, 1, 255, 2.0f, 0.5f, 10.0f, 0.0f,
       {-2.0f, 0.5f, -10.0f, 1000.0f, -10.0f, 50.0f}},
      {"negative torque", 1, 1, 1, 0, -3.0f, 0.0f, 10.0f, 200.0f, {-3.0f, 1e37f, -10.0f, 200.0f, -10.0f, 50.0f}},
      {"acceleration above the maximum", 1, 1, 1, 0, 1.0f, 0.0f, 1.0f, 1001.0f, {1.0f, 1e37f, 1.0f, 1000.0f, -40.0f, 1.0f}},
      {"factor and load scaling: 100 x 4 / 1000", 100, 1000, 4, 0, 1.0f, 0.0f, 5.0f, 2.0f,
       {1.0f, 1e37f, 2.0f, 0.8f, -0.16f, 2.0f}},
  };
  // In the scaled case the inputs go through 100 * 4 / 1000 = 0.4, so velocity 5 becomes 2.0 and
  // acceleration 2 becomes 0.8. The axis limits are already in drive units and take the load
  // scaling alone: 40 * 4 / 1000 = 0.16, hence the low edge of -0.16. Multiplying the limits by
  // the factor as well would give -16.
  for (const Case& c : cases) {
    McTorqueAxis a = axis1();
    a.factor = c.factor;
    a.unitsPerRev = c.units;
    a.motorRevs = c.motor;
    a.countDirection = c.dir;
    McTorqueDrive d{};
    // Acceleration 0 stands for the axis maximum and a larger one is cut to it, so inputs 0 and
    // 1001 both give 1000. TorqueRamp 0 becomes 1e37, a finite number that stands for no ramp.
    ASSERT_EQ(McTorqueSetup(&a, c.torque, c.ramp, c.vel, c.acc, &d), 0u) << c.what;
    EXPECT_FLOAT_EQ(d.torque, c.want.torque) << c.what;
    EXPECT_FLOAT_EQ(d.ramp, c.want.ramp) << c.what;
    EXPECT_FLOAT_EQ(d.speed, c.want.speed) << c.what;
    EXPECT_FLOAT_EQ(d.accel, c.want.accel) << c.what;
    EXPECT_FLOAT_EQ(d.low, c.want.low) << c.what;
    EXPECT_FLOAT_EQ(d.high, c.want.high) << c.what;
  }
}

// Every REAL input that is not a finite number, and every one whose drive value leaves
// the REAL range, is refused with 29217 before anything is converted or sent.
TEST(McTorqueCalc, RealInputsThatAreNotFiniteOrOverflowAreRefused) {
  // The last row of the table has finite inputs: the largest REAL times the factor 1000 overflows
  // to infinity, so the result of the conversion has to be tested as well as the inputs.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float big = std::numeric_limits<float>::max();
  struct Case {
    const char* what;
    float torque, ramp, vel, acc, factor;
  } const cases[] = {
      {"torque NaN", nan, 0, 1, 0, 1},       {"torque +inf", inf, 0, 1, 0, 1},
      {"torque -inf", -inf, 0, 1, 0, 1},     {"ramp NaN", 1, nan, 1, 0, 1},
      {"ramp +inf", 1, inf, 1, 0, 1},        {"ramp negative", 1, -0.1f, 1, 0, 1},
      {"ramp -0 is 0, tiny negative", 1, -1e-30f, 1, 0, 1},
      {"velocity NaN", 1, 0, nan, 0, 1},     {"velocity -inf", 1, 0, -inf, 0, 1},
      {"acceleration NaN", 1, 0, 1, nan, 1}, {"acceleration +inf", 1, 0, 1, inf, 1},
      {"velocity x factor beyond REAL", 1, 0, big, 0, 1000},
  };
  for (const Case& c : cases) {
    McTorqueAxis a = axis1();
    a.factor = c.factor;
    McTorqueDrive d{};
    EXPECT_EQ(McTorqueSetup(&a, c.torque, c.ramp, c.vel, c.acc, &d), 29217u) << c.what;
  }
  McTorqueAxis a = axis1();
  a.unitsPerRev = 0.0f;  // an axis without load scaling gives no factor
  McTorqueDrive d{};
  EXPECT_EQ(McTorqueSetup(&a, 1, 0, 1, 0, &d), 29217u);
  // With factor and scaling 1 the largest REAL stays finite after conversion, so range alone is no
  // reason to refuse. The acceleration of -big shows that a negative acceleration is accepted too,
  // unlike a negative ramp.
  a = axis1();
  EXPECT_EQ(McTorqueSetup(&a, big, 0, big, -big, &d), 0u) << "the extremes themselves are finite";
  // In floating point -0.0 is not less than 0 and compares equal to it, so it passes the sign
  // check and is turned into 1e37 like a plain 0.
  EXPECT_EQ(McTorqueSetup(&a, 1, -0.0f, 1, 0, &d), 0u) << "-0 is no negative ramp";
  EXPECT_FLOAT_EQ(d.ramp, 1e37f);
}

// An inverted count direction swaps the limiter input and the status bits of directions 0 and 1,
// since the drive sees the opposite sign. The use bits depend on the direction alone: 0x03 for 0,
// 0x0C for 1, and both together, 0x0F, for 2. Direction 2 covers both sides, so inversion changes
// nothing there.
TEST(McTorqueCalc, LimiterInputsAndMasksPerDirection) {
  struct Case {
    uint8_t dir, count;
    uint8_t inputs, mask, use;
  } const cases[] = {{0, 0, 1, 0x05, 0x03}, {1, 0, 2, 0x0A, 0x0C}, {2, 0, 3, 0x0F, 0x0F},
                     {0, 255, 2, 0x0A, 0x03}, {1, 255, 1, 0x05, 0x0C}, {2, 255, 3, 0x0F, 0x0F}};
  for (const Case& c : cases) {
    EXPECT_EQ(McLimitInputs(c.dir, c.count), c.inputs) << int(c.dir) << "/" << int(c.count);
    EXPECT_EQ(McLimitStatusMask(c.dir, c.count), c.mask) << int(c.dir) << "/" << int(c.count);
    EXPECT_EQ(McLimitUseBits(c.dir), c.use) << int(c.dir);
  }
}

// ---- the block on a hand-wired channel ----

class McTorqueControl : public ::testing::Test {
 protected:
  // Three read areas in rotation set how old a status can be, and with it the wait for a fresh
  // status that the tests below measure.
  void SetUp() override { rig.mcmod(0)->cyc.areasInRotation = 3; }
  // Inputs that are accepted on the rig's axis, with Execute already set, so the first call of the
  // block sees a rising edge. Acceleration 0 selects the axis maximum and TorqueRamp 0 selects no
  // ramp.
  MC_TorqueControl_typ block(float torque = 2.0f) {
    MC_TorqueControl_typ b{};
    b.Axis = rig.ax(0);
    b.Torque = torque;
    b.TorqueRamp = 0.0f;
    b.Velocity = 10.0f;
    b.Acceleration = 0.0f;
    b.Execute = 1;
    return b;
  }
  // The drive's status word of the torque function, from the next cycle on.
  void status(const MC_TorqueControl_typ& b, uint16_t s) { rig.drive(b.statusImgPos, s); }
  template <class F>
  bool run(MC_TorqueControl_typ& b, F done, int max = 40) {
    // The condition is tested between the block call and the answer of the rig. On success the
    // last call is therefore still unanswered, and a test can decide how the rig reacts to it
    // before calling serve() itself.
    for (int i = 0; i < max; ++i) {
      MC_TorqueControl(&b);
      if (done()) return true;
      rig.serve();
    }
    return false;
  }
  // The movement lists of the block (the cyclic read's own list aside).
  std::vector<HandedList> torqueLists() const {
    // The rig records the list of the cyclic read and the movement lists alike, so the block's id
    // alone does not tell them apart and the list mode has to match too.
    std::vector<HandedList> v;
    for (const HandedList& l : rig.lists)
      if (l.fb == mcFB_TORQUE_CONTROL && l.listMode == MC_LIST_MODE_MOVE) v.push_back(l);
    return v;
  }
  // A missing ParID gives NaN, which compares unequal to every number, so an entry that was not
  // sent fails the comparison instead of passing as 0.
  static float entry(const HandedList& l, uint16_t par) {
    for (const auto& e : l.e)
      if (e.par == par) return e.f();
    return std::nanf("");
  }
  mctest::TorqueRig rig;
};

// Follows one start from the rising edge to the status bits. State 100 means that the movement
// list was accepted; Active and InTorque come later, from the drive's status word.
TEST_F(McTorqueControl, StartSendsOneMovementListAndFollowsTheStatus) {
  MC_TorqueControl_typ b = block();
  ASSERT_TRUE(run(b, [&] { return b.state == 100; })) << b.ErrorID << " state " << int(b.state);
  const auto lists = torqueLists();
  ASSERT_EQ(lists.size(), 1u);
  const HandedList& l = lists[0];
  EXPECT_EQ(l.entryFormat, MC_ENTRY_SHADOWED);
  EXPECT_EQ(l.action, MC_ACTION_WRITE_VLX);
  // The order matters because 1380 carries the start command 258: it comes last, when the set
  // torque, ramp, speed window and acceleration have already been written.
  const uint16_t order[] = {1180, 1181, 1381, 1383, 1382, 1384, 1385, 1386, 1380};
  ASSERT_EQ(l.e.size(), std::size(order));
  for (size_t i = 0; i < l.e.size(); ++i) EXPECT_EQ(l.e[i].par, order[i]) << i;
  EXPECT_FLOAT_EQ(l.e[0].f(), kLimits[3]);
  EXPECT_FLOAT_EQ(l.e[1].f(), kLimits[5]);
  // 1381 receives the number of another parameter, not a torque: it names 1382, the parameter that
  // holds the set torque.
  EXPECT_EQ(l.e[2].value, 1382u);
  EXPECT_FLOAT_EQ(l.e[3].f(), 1e37f);
  EXPECT_FLOAT_EQ(l.e[4].f(), 2.0f);
  EXPECT_FLOAT_EQ(l.e[5].f(), -kLimits[1]);
  EXPECT_FLOAT_EQ(l.e[6].f(), 10.0f);
  EXPECT_FLOAT_EQ(l.e[7].f(), kLimits[2]);
  EXPECT_EQ(l.e[8].value, 258u);
  const MC_OBJ* o = rig.obj(0);
  EXPECT_EQ(o->plcState, mcAXIS_CONTINUOUS_TORQUE);
  EXPECT_EQ(o->activeFbId, mcFB_TORQUE_CONTROL);
  // An accepted list makes the block Busy but not Active, as the drive has not yet reported its
  // function running.
  EXPECT_TRUE(b.Busy);
  EXPECT_FALSE(b.Active);
  // The status is built up bit by bit: 1 gives Active, 3 adds InTorque and 7 adds DriveStatusBit2.
  // Each wait allows several calls because the new word first has to arrive through the cyclic
  // image.
  status(b, 1);
  ASSERT_TRUE(run(b, [&] { return b.Active; }, 5));
  EXPECT_FALSE(b.InTorque);
  status(b, 3);
  ASSERT_TRUE(run(b, [&] { return b.InTorque; }, 8));
  status(b, 7);
  ASSERT_TRUE(run(b, [&] { return b.DriveStatusBit2; }, 3));
  EXPECT_TRUE(b.Busy && b.Active && b.InTorque);
}

// The list is built against the shadows, which the rig fills from each accepted list. Entries
// equal to their shadow are left out, and when nothing is left no list is handed over.
TEST_F(McTorqueControl, SecondEdgeWithNothingChangedSendsNothing) {
  MC_TorqueControl_typ b = block();
  ASSERT_TRUE(run(b, [&] { return b.state == 100; }));
  status(b, 3);
  ASSERT_TRUE(run(b, [&] { return b.InTorque; }, 8));
  const size_t before = rig.lists.size();
  b.Execute = 0;
  // The block has to be called once with Execute at 0, otherwise it would not see the next rising
  // edge. The torque function keeps running through this falling edge.
  MC_TorqueControl(&b);
  rig.serve();
  b.Execute = 1;
  ASSERT_TRUE(run(b, [&] { return b.state == 100; }, 5));
  for (int i = 0; i < 5; ++i) {
    MC_TorqueControl(&b);
    rig.serve();
  }
  EXPECT_EQ(rig.lists.size(), before);
  EXPECT_TRUE(b.Busy);
  EXPECT_TRUE(b.InTorque);
  // a new torque goes alone, and InTorque waits for the status a rotation after it even
  // though the old status still shows the torque reached
  b.Execute = 0;
  MC_TorqueControl(&b);
  rig.serve();
  b.Execute = 1;
  b.Torque = 3.0f;
  int calls = 0;
  ASSERT_TRUE(run(b, [&] { return ++calls, b.state == 100; }, 5));
  const auto lists = torqueLists();
  ASSERT_EQ(lists.size(), 2u);
  // Only 1382 differs from its shadow, so neither the window nor the start command is sent again
  // and the running function just takes the new torque.
  ASSERT_EQ(lists[1].e.size(), 1u);
  EXPECT_EQ(lists[1].e[0].par, 1382u);
  EXPECT_FLOAT_EQ(lists[1].e[0].f(), 3.0f);
  EXPECT_FALSE(b.InTorque);
  int waited = 0;
  // The image still holds status 3 from the old torque. Without the wait InTorque would come at
  // once and report 3.0 as reached on the strength of a status that belongs to 2.0.
  ASSERT_TRUE(run(b, [&] { return ++waited, b.InTorque; }, 10));
  EXPECT_GE(waited, 3) << "one full rotation of the three read areas";
}

// One row of the start table. For rows with an error the five expected drive values are not looked
// at and stay 0.
struct StartCase {
  const char* what;
  float torque, ramp, velocity, acceleration;
  uint8_t countDirection;
  uint16_t error;
  float low, high, accel, torqueSent, ramp_sent;
};

TEST_F(McTorqueControl, StartTable) {
  const StartCase cases[] = {
      {"CountDirection 255: -2.0 and a mirrored window", 2.0f, 0.0f, 10.0f, 0.0f, 255, 0, -10.0f, kLimits[0],
       kLimits[2], -2.0f, 1e37f},
      {"TorqueRamp -0.1", 2.0f, -0.1f, 10.0f, 0.0f, 0, 29217, 0, 0, 0, 0, 0},
      {"Acceleration 0: the axis maximum", 2.0f, 0.5f, 10.0f, 0.0f, 0, 0, -kLimits[1], 10.0f, kLimits[2], 2.0f, 0.5f},
      {"Acceleration 300", 2.0f, 0.0f, 10.0f, 300.0f, 0, 0, -kLimits[1], 10.0f, 300.0f, 2.0f, 1e37f},
      {"Torque NaN", std::nanf(""), 0.0f, 10.0f, 0.0f, 0, 29217, 0, 0, 0, 0, 0},
      {"Velocity infinite", 2.0f, 0.0f, INFINITY, 0.0f, 0, 29217, 0, 0, 0, 0, 0},
  };
  // Each row gets its own rig. With the shadows of an earlier row, equal values would be left out
  // of the list and entry() would return NaN for them.
  for (const StartCase& c : cases) {
    mctest::TorqueRig r;
    r.mcmod(0)->cyc.areasInRotation = 3;
    r.setScaling(1, 1, c.countDirection);
    MC_TorqueControl_typ b{};
    b.Axis = r.ax(0);
    b.Torque = c.torque;
    b.TorqueRamp = c.ramp;
    b.Velocity = c.velocity;
    b.Acceleration = c.acceleration;
    b.Execute = 1;
    for (int i = 0; i < 40 && b.state != 100 && !b.Error; ++i) {
      MC_TorqueControl(&b);
      r.serve();
    }
    if (c.error) {
      EXPECT_TRUE(b.Error) << c.what;
      EXPECT_EQ(b.ErrorID, c.error) << c.what;
      // The list of the cyclic read would be recorded here as well, so an empty record shows that
      // the inputs are checked before the read is set up.
      EXPECT_TRUE(r.lists.empty()) << c.what << ": nothing sent";
      continue;
    }
    ASSERT_EQ(b.state, 100) << c.what << ": " << b.ErrorID;
    const HandedList* l = r.last();
    ASSERT_TRUE(l) << c.what;
    EXPECT_FLOAT_EQ(entry(*l, 1382), c.torqueSent) << c.what;
    EXPECT_FLOAT_EQ(entry(*l, 1383), c.ramp_sent) << c.what;
    EXPECT_FLOAT_EQ(entry(*l, 1384), c.low) << c.what;
    EXPECT_FLOAT_EQ(entry(*l, 1385), c.high) << c.what;
    EXPECT_FLOAT_EQ(entry(*l, 1386), c.accel) << c.what;
  }
}

TEST_F(McTorqueControl, AnotherBlockTakingTheAxisAbortsIt) {
  MC_TorqueControl_typ b = block();
  ASSERT_TRUE(run(b, [&] { return b.state == 100; }));
  MC_OBJ* o = rig.obj(0);
  // Stands in for another block's command: a new commanding block id together with a new ticket.
  // The running block notices the loss in its next call and gives up its outputs.
  o->cmdFbId = mcFB_MOVE_ABSOLUTE;
  ++o->ticketCounter;
  MC_TorqueControl(&b);
  EXPECT_TRUE(b.CommandAborted);
  EXPECT_FALSE(b.Busy || b.Active || b.Error);
  // CommandAborted stays until a call with Execute at 0, which also returns the block to state 0,
  // ready for a new edge.
  b.Execute = 0;
  MC_TorqueControl(&b);
  EXPECT_FALSE(b.CommandAborted);
  EXPECT_EQ(b.state, 0);
}

// The axis's ticket after 256 commands: a block that was not called meanwhile, whose
// old ticket the 256th command (another MC_TorqueControl's) holds again, is not the
// commanding block: it ends with CommandAborted in its next call, sending nothing, and
// the later block keeps the axis. The first block waits either running (its own check
// of the commanding block) or at its cyclic read (the read's "taken by another block"
// check: the slave's list was held by another user when it got there, and is again).
class McTorqueWentRound : public McTorqueControl, public ::testing::WithParamInterface<bool> {};

TEST_P(McTorqueWentRound, An8BitTicketThatWentRoundIsNotTheOwnersAgain) {
  const bool atRead = GetParam();
  MC_TorqueControl_typ first = block();
  if (atRead) {
    uint8_t held = 0;
    // Holding the axis's list lock stops the first block at the start of its cyclic read, after it
    // has already taken its ticket. The lock is given back below so that the later block can get
    // through.
    ASSERT_EQ(lockMcObjParArray(rig.ax(0), &held), 1);
    for (int i = 0; i < 3; ++i) MC_TorqueControl(&first);
    ASSERT_EQ(first.state, MC_CYC_READ_START);
    ASSERT_EQ(unlockMcObjParArray(rig.ax(0), held), 1);
  } else {
    ASSERT_TRUE(run(first, [&] { return first.state == 100; }));
  }
  ASSERT_EQ(rig.obj(0)->ticketCounter, first.cmdTicket);
  MC_TorqueControl_typ later = block();
  // Each rising edge takes one new ticket, even when the list would be empty. Starting from ticket
  // t, 255 commands lead to t - 1 and the 256th gives t again, modulo 256.
  for (int k = 0; k < 256; ++k) {
    later.Execute = 0;
    MC_TorqueControl(&later);
    rig.serve();
    later.Execute = 1;
    ASSERT_TRUE(run(later, [&] { return later.state == 100 || later.Error; }, 10)) << k;
    ASSERT_EQ(later.state, 100u) << k << " " << later.ErrorID;
    ASSERT_EQ(rig.obj(0)->ticketCounter, later.cmdTicket) << k;
  }
  ASSERT_EQ(rig.obj(0)->ticketCounter, first.cmdTicket) << "the 8-bit ticket has gone round";
  // Ticket and block type now both match what the first block remembers, so comparing these two
  // cannot tell it from the later block. The test needs this state, otherwise it would pass for
  // the wrong reason.
  ASSERT_EQ(rig.obj(0)->cmdFbId, mcFB_TORQUE_CONTROL);
  const size_t lists = rig.lists.size();
  // at the read, the slave's list held by another user again: the read's check comes
  // before it waits for the list, so the block does not wait on
  uint8_t held = 0;
  if (atRead) {
    ASSERT_EQ(lockMcObjParArray(rig.ax(0), &held), 1);
  }
  MC_TorqueControl(&first);
  EXPECT_TRUE(first.CommandAborted);
  EXPECT_FALSE(first.Busy);
  EXPECT_EQ(rig.lists.size(), lists) << "nothing sent by the block that lost the axis";
  if (atRead) {
    EXPECT_EQ(rig.obj(0)->parListLock.lock, 1u) << "the other user keeps the list";
    ASSERT_EQ(unlockMcObjParArray(rig.ax(0), held), 1);
  }
  // The first block must give up without touching the axis's command data, or its own end would
  // also abort the later block.
  MC_TorqueControl(&later);
  EXPECT_FALSE(later.CommandAborted) << "the later block keeps the axis";
  EXPECT_TRUE(later.Busy);
}
INSTANTIATE_TEST_SUITE_P(WhereTheFirstWaits, McTorqueWentRound, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "AtItsCyclicRead" : "Running"; });

// The hardware-type byte alone does not decide: the virtual axis carries 1 and is still refused,
// and 129 needs simulation byte 2 beside it. One call is enough, as the type is checked in the
// first one; ErrorID 0 shows here that this check was passed, not that the torque function
// started.
TEST_F(McTorqueControl, OnlyRealNetworkDrivesWithATorqueFunction) {
  struct Case {
    const char* what;
    int axis;
    uint8_t hw, sim;
    uint16_t error;
  } const cases[] = {{"virtual axis", 1, 1, 0, 29235},
                     {"hardware-type byte 2", 0, 2, 0, 29235},
                     {"129 without the simulation byte 2", 0, 129, 0, 29235},
                     {"129 simulated", 0, 129, 2, 0}};
  for (const Case& c : cases) {
    mctest::TorqueRig r;
    r.axes[static_cast<size_t>(c.axis)].put8(NC_AX_HW_TYPE, c.hw);
    r.axes[static_cast<size_t>(c.axis)].put8(NC_AX_SIMULATION_MODE, c.sim);
    MC_TorqueControl_typ b{};
    b.Axis = r.ax(c.axis);
    b.Torque = 1.0f;
    b.Execute = 1;
    MC_TorqueControl(&b);
    EXPECT_EQ(b.ErrorID, c.error) << c.what;
  }
}

TEST_F(McTorqueControl, RejectedListIsAnErrorAndInvalidatesTheShadows) {
  MC_TorqueControl_typ b = block();
  // State 200 is the wait for the answer to the list handed over. run() returns before the rig has
  // answered, so reject_next still applies to this list.
  ASSERT_TRUE(run(b, [&] { return b.state == 200; }));
  rig.reject_next = true;
  rig.serve();
  ASSERT_TRUE(run(b, [&] { return b.Error; }, 5));
  EXPECT_EQ(b.ErrorID, 29230);
  // After a rejection it is unknown which values the drive holds. The shadow is set to 4294967296,
  // which is 2 to the power 32 and exact in a REAL, so the next comparison finds a difference and
  // the value is sent again.
  float sh;
  std::memcpy(&sh, rig.obj(0)->listShadows + 68, 4);
  EXPECT_EQ(sh, 4294967296.0f);
}

// The axis states a torque control is refused in (29238), with nothing sent and every
// other output FALSE; and ErrorStop reached while it runs (29216).
TEST_F(McTorqueControl, AxisStatesThatRefuse) {
  struct Case {
    const char* what;
    uint16_t plcState;
    uint16_t error;
  } const cases[] = {{"Homing", mcAXIS_HOMING, 29238},
                     {"Stopping", mcAXIS_STOPPING, 29238},
                     {"ErrorStop", mcAXIS_ERRORSTOP, 29238},
                     {"velocity control 1794", mcAXIS_CONTINUOUS_VELOCITY, 29238},
                     {"DiscreteMotion 1536", 1536, 0},
                     {"SynchronizedMotion 2053", 2053, 0}};
  // The state is set before the first call, so the rows test the check at the start. A discrete or
  // synchronized motion may be replaced and ends in the torque state, while the velocity control
  // state 1794 is refused like Homing.
  for (const Case& c : cases) {
    mctest::TorqueRig r;
    r.mcmod(0)->cyc.areasInRotation = 3;
    r.obj(0)->plcState = c.plcState;
    MC_TorqueControl_typ b{};
    b.Axis = r.ax(0);
    b.Torque = 1.0f;
    b.Execute = 1;
    for (int i = 0; i < 40 && b.state != 100 && !b.Error; ++i) {
      MC_TorqueControl(&b);
      r.serve();
    }
    EXPECT_EQ(b.ErrorID, c.error) << c.what;
    if (c.error) {
      EXPECT_TRUE(b.Error && !b.Busy && !b.Active && !b.CommandAborted) << c.what;
      EXPECT_TRUE(r.lists.empty()) << c.what;
    } else {
      EXPECT_EQ(r.obj(0)->plcState, mcAXIS_CONTINUOUS_TORQUE) << c.what;
    }
  }
}

TEST_F(McTorqueControl, ErrorStopWhileRunningIs29216) {
  MC_TorqueControl_typ b = block();
  ASSERT_TRUE(run(b, [&] { return b.state == 100; }));
  // The state changes behind the block's back, without a new ticket, so this is reported as an
  // error and not as CommandAborted.
  rig.obj(0)->plcState = mcAXIS_ERRORSTOP;
  MC_TorqueControl(&b);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.ErrorID, 29216);
  EXPECT_FALSE(b.Busy || b.Active || b.InTorque || b.CommandAborted);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0) << "the list lock given back";
  // The axis is still in ErrorStop here: the falling edge clears the block's own error and state
  // without waiting for the axis to be reset.
  b.Execute = 0;
  MC_TorqueControl(&b);
  EXPECT_FALSE(b.Error);
  EXPECT_EQ(b.state, 0);
}

TEST_F(McTorqueControl, LostNetworkIs29265) {
  MC_TorqueControl_typ b = block();
  ASSERT_TRUE(run(b, [&] { return b.state == 100; }));
  // The network flag drops while the block is running, and the very next call reports it, with no
  // answer from the rig in between.
  rig.axes[0].put8(NC_AX_NET_UP, 0);
  MC_TorqueControl(&b);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.ErrorID, 29265);
  EXPECT_FALSE(b.Busy || b.Active || b.InTorque);
}

}  // namespace

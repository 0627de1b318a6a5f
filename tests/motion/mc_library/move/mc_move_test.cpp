// The move blocks and the stop block on a drive channel wired by hand (mc_channel_rig.hpp),
// called as an application calls them, once per task cycle. The NC manager's side (the
// list's outcome, the read-back answer, the drive's command word and movement-finished
// flag) is played by the test.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include "../core/mc_channel_rig.hpp"
#include "velocity_moves_round.hpp"
#include "mc_basis_move.h"
#include "mc_jog_move.h"
#include "mc_locks.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_move.h"

namespace {

using mctest::ChannelRig;

// Two axes on a hand-wired channel: index 0 is the one the helpers drive, index 1 serves as the
// virtual axis. A block under test runs only when the test calls it, and the NC manager's answers
// come only from rig.accept, rig.reject, drive and answer_read. What a test sets between two calls
// is therefore what the block finds on the next one.
class MoveRig : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      MC_OBJ* o = rig.obj(i);
      // The three factor fields have to agree: 1 / 100 = 0.01 and half of that is 0.005. With
      // factor 100, the expected drive values in these tests are the block's inputs times 100.
      o->factor = 100;
      o->invFactor = 0.01f;
      o->halfInvFactor = 0.005f;
      // 36000 drive units are 360 units at factor 100. Tests that need an axis without a period
      // set this to 0 before the first call.
      o->period = 36000;
      o->plcState = mcAXIS_STANDSTILL;
      o->axisReady = 1;
      o->stopSelection = 255;
      // Far above the speeds the moves ask for, so these limits do not get in the way of the
      // expected values.
      o->speedLimitPos = o->speedLimitNeg = 1.0e6f;
      rig.axes[static_cast<size_t>(i)].put8(NC_AX_CONTROLLER_ON, 1);
      rig.axes[static_cast<size_t>(i)].put8(NC_AX_HOMING_OK, 1);
      for (unsigned k = 0; k < 6; ++k) {
        // Each of the six limits gets its own value (200000, 201000, up to 205000), so a test can
        // tell from an entry's value which limit it was taken from.
        rig.axes[static_cast<size_t>(i)].putf(NC_AX_LIMITS + 4u * k, 2.0e5f + 1000.0f * static_cast<float>(k));
        rig.axes[static_cast<size_t>(i)].putf(NC_AX_BASIS_MOVES + 4u * k, 1.0e5f);
      }
    }
  }
  MC_OBJ* o() { return rig.obj(0); }
  ORV10AXIS_typ* ax() { return rig.ax(0); }
  // The entry of `parid` in the list last handed over, or -1.
  int entry(uint16_t parid) {
    for (unsigned e = 0; e < rig.entries(); ++e)
      if (rig.list().entry[e].ParID == parid) return static_cast<int>(e);
    // A list may leave a value out, so -1 is a regular answer; check it before using the result as
    // an index.
    return -1;
  }
  // Both values stay until the next call of this helper. The tests give 0x4000 with 0 while a move
  // is to stay Busy, and 0 with 1 to let it end.
  void drive(uint16_t cmd, uint8_t finished) {
    rig.axes[0].put16(NC_AX_DRIVE_CMD, cmd);
    rig.axes[0].put8(NC_AX_MOVE_FINISHED, finished);
  }
  // Plays the answer to a parameter read. The value is in drive units, and the answer word is the
  // ParID that was asked for, or 0xFFFF for a failed read. The block sees both on its next call.
  void answer_read(uint16_t answer, int32_t value) {
    std::memcpy(o()->readBack, &value, 4);
    rig.axes[0].put16(NC_AX_SVC_ANSWER, answer);
  }
  // Counts the recorded calls since the rig was built or its record last cleared, so tests either
  // compare running totals or clear rig.calls first. The pairs used here are 567/512 for a
  // handed-over list, 165/265 for a read and 3/261 for a stop.
  size_t count(unsigned short subject, unsigned short action) {
    size_t n = 0;
    for (const auto& c : rig.calls) n += c.subject == subject && c.action == action;
    return n;
  }
  // Returns a zeroed block with Execute already set, so its first call is a start. Position,
  // velocity and accelerations are in units, not drive units.
  MC_MoveAbsolute_typ absolute(float pos, uint8_t dir) {
    MC_MoveAbsolute_typ m{};
    m.Axis = ax();
    m.Position = pos;
    m.Velocity = 10.0f;
    m.Acceleration = m.Deceleration = 100.0f;
    m.Direction = dir;
    m.Execute = 1;
    return m;
  }
  ChannelRig rig;
};

using McMove = MoveRig;
using McStop = MoveRig;

// Walks one move through its whole life: start and list, acceptance, read-back of the target,
// supervision, Done, release of Execute. On an axis with a period the target is read back before
// the move counts as running.
TEST_F(McMove, AbsoluteOnAPeriodSendsOneListThenReadsTheTargetBack) {
  auto m = absolute(359.9f, 3);
  MC_MoveAbsolute(&m);
  ASSERT_TRUE(m.Busy);
  ASSERT_EQ(count(567, 512), 1u);
  EXPECT_EQ(rig.calls.back().fb, 32u);
  const MC_PAR_LIST& l = rig.list();
  EXPECT_EQ(l.hdr.entryFormat, 255u);
  EXPECT_EQ(l.hdr.listMode, 0x4000u);
  // Velocity 10 × 100 = 1000 goes into both speeds, and 100 × 100 = 10000 into all four
  // acceleration and deceleration values.
  const struct { uint16_t parid; float v; } dyn[] = {{161, 1000}, {162, 1000}, {163, 10000},
                                                     {164, 10000}, {165, 10000}, {166, 10000}};
  for (const auto& d : dyn) {
    const int e = entry(d.parid);
    ASSERT_GE(e, 0) << d.parid;
    EXPECT_FLOAT_EQ(rig.valuef(e), d.v) << d.parid;
  }
  ASSERT_GE(entry(930), 0);
  EXPECT_EQ(l.entry[entry(930)].Value[0], 3u);
  const int s = entry(931);
  ASSERT_EQ(s, static_cast<int>(rig.entries()) - 1) << "the start entry comes last";
  // 359.9 units × 100 = 35990 drive units, just inside the period of 36000.
  EXPECT_EQ(rig.value(s), 35990u);
  EXPECT_EQ(l.entry[s].Value[4], 0u) << "code byte";
  EXPECT_EQ(l.entry[s].ValueLength, 5u);

  // The outcome of the list has to be set before the next call. One call then takes the acceptance
  // and a further one has the read under way, which is why two calls follow.
  rig.accept();
  MC_MoveAbsolute(&m);  // accepted: the read-back follows
  MC_MoveAbsolute(&m);
  ASSERT_EQ(count(165, 265), 1u);
  EXPECT_EQ(ax()->par_id, 1417u);
  // The answer word repeats the ParID put into par_id for the read. The value 35990 comes back as
  // 359.9 in cmdTargetUnits.
  answer_read(1417, 35990);
  // Set before the call, so the block's first look at the movement finds it running and the block
  // stays Busy.
  drive(0x4000, 0);
  MC_MoveAbsolute(&m);
  EXPECT_TRUE(m.Busy);
  EXPECT_NEAR(o()->cmdTargetUnits, 359.9f, 1e-3f);
  EXPECT_EQ(o()->plcState, 1536u);
  EXPECT_EQ(o()->parListLock.lock, 0u) << "the list is free after the read-back";
  drive(0, 1);
  MC_MoveAbsolute(&m);
  EXPECT_TRUE(m.Done);
  EXPECT_FALSE(m.Busy);
  EXPECT_EQ(o()->plcState, 512u);
  // Done holds as long as Execute is TRUE; it takes a call with Execute FALSE to clear it.
  m.Execute = 0;
  MC_MoveAbsolute(&m);
  EXPECT_FALSE(m.Done);
}

TEST_F(McMove, StartChecksOfAbsoluteTargets) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The target is judged in drive units after rounding: 360.0 gives 36000, which is the period
  // itself and already outside, and 359.996 gives 35999.6, which counts as 36000 too. Direction
  // 108 takes 500.0 although it lies beyond the period. A target outside the period ends in 29225,
  // while NaN, a value too large for 32 bits or a bad direction ends in 29217.
  const struct { int32_t period; float pos; uint8_t dir; uint16_t error; } rows[] = {
      {36000, 359.9f, 3, 0},     {36000, 359.9f, 4, 29217},  {36000, 360.0f, 3, 29225},
      {36000, 359.996f, 3, 29225}, {36000, 500.0f, 108, 0},  {36000, -0.01f, 0, 29225},
      {36000, nan, 3, 29217},    {0, 1.0e30f, 0, 29217},     {0, nan, 0, 29217},
      {0, 5000.0f, 108, 0},      {0, 5.0f, 109, 29217},      {36000, 10.0f, 104, 29217},
      // a bad direction code answers 29217 wherever the target lies, also outside the period
      {36000, 500.0f, 4, 29217}, {36000, -1.0f, 5, 29217},   {36000, 500.0f, 104, 29217}};
  for (const auto& r : rows) {
    o()->period = r.period;
    // A row that starts leaves the lock taken and its list under way. Without this reset, the next
    // row would find the list occupied and its result would depend on the row before.
    o()->parListLock = MC_LOCK_PAIR{};
    o()->parList.hdr.transferred = 1;
    auto m = absolute(r.pos, r.dir);
    MC_MoveAbsolute(&m);
    EXPECT_EQ(m.ErrorID, r.error) << r.period << " " << r.pos << " " << int(r.dir);
    EXPECT_EQ(m.Error, r.error != 0);
    // The checks come before the list is claimed: a refused start leaves the lock at 0, an
    // accepted one holds it until its list has been dealt with.
    EXPECT_EQ(o()->parListLock.lock, r.error ? 0u : 1u);
  }
}

// One infinite distance and one NaN stop distance, each in its own block. The count at the end
// covers both, so neither may have handed a list over.
TEST_F(McMove, NaNDistanceAndStopDistanceAreRefusedAtTheStart) {
  MC_MoveAdditive_typ a{};
  a.Axis = ax();
  a.Distance = std::numeric_limits<float>::infinity();
  a.Execute = 1;
  MC_MoveAdditive(&a);
  EXPECT_EQ(a.ErrorID, 29217u);
  MC_KV_MoveVelocityTriggStop_typ t{};
  t.Axis = ax();
  // A valid source, so the refusal can come only from the stop distance; a bad source would answer
  // 29237 instead.
  t.TriggerInput.Source = 20;
  t.StopDistance = std::numeric_limits<float>::quiet_NaN();
  t.Execute = 1;
  MC_KV_MoveVelocityTriggStop(&t);
  EXPECT_EQ(t.ErrorID, 29217u);
  EXPECT_EQ(count(567, 512), 0u);
}

// The moves with a stop after a trigger: the trigger's source and edge checked at the
// start (a virtual axis has no trigger inputs), then one list with the stop entry 416
// (the stop distance in drive units and source + edge) before the start entry, whose
// code byte tells the drive the variant: 1 stops after the trigger only short of the
// target, 2 always (velocity moves always 1).
TEST_F(McMove, TriggStopChecksTheTriggerAndSendsTheStopEntryBeforeTheStart) {
  // The type selects the block (18 absolute, 19 additive, 20 velocity) and is also the number the
  // recorded call must carry. Axis 1 is the virtual axis. The code column has a meaning only in
  // rows without an error.
  const struct { int type, axis; uint8_t src, edge, variant; uint16_t error; uint8_t code; } rows[] = {
      {18, 0, 20, 0, 0, 0, 1},      {18, 0, 22, 1, 1, 0, 2},     {19, 0, 20, 1, 0, 0, 1},
      {19, 0, 22, 0, 1, 0, 2},      {20, 0, 20, 0, 0, 0, 1},     {20, 0, 22, 1, 1, 0, 1},
      {18, 0, 21, 0, 0, 29237, 0},  {19, 0, 20, 2, 0, 29237, 0}, {20, 0, 0, 0, 0, 29237, 0},
      {18, 1, 20, 0, 0, 29235, 0},  {20, 1, 22, 1, 0, 29235, 0}};
  float stop = 1.0f;
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "type " << r.type << " axis " << r.axis << " source " << int(r.src)
                                    << " edge " << int(r.edge) << " variant " << int(r.variant));
    // The record is cleared so that each row can expect exactly one list, and both axes are reset
    // because the row decides which of them is used.
    rig.calls.clear();
    for (int i = 0; i < 2; ++i) {
      rig.obj(i)->parListLock = MC_LOCK_PAIR{};
      rig.obj(i)->parList.hdr.transferred = 1;
    }
    // The first row thus runs with 2.0 units, which is 200 in the stop entry. Refused rows count
    // up as well.
    stop += 1.0f;  // a new stop distance each row: its entry is always made
    const MC_TRIGGER_REF trig{r.src, r.edge, 0, 0};
    ORV10AXIS_typ* a = rig.ax(r.axis);
    uint8_t err = 0;
    uint16_t id = 0;
    if (r.type == 18) {
      MC_KV_MoveAbsoluteTriggStop_typ m{};
      m.Axis = a, m.TriggerInput = trig, m.Position = 90.0f, m.Velocity = 10.0f;
      m.Acceleration = m.Deceleration = 100.0f, m.StopDistance = stop, m.TriggerStopVariant = r.variant;
      m.Execute = 1;
      MC_KV_MoveAbsoluteTriggStop(&m);
      err = m.Error, id = m.ErrorID;
    } else if (r.type == 19) {
      MC_KV_MoveAdditiveTriggStop_typ m{};
      m.Axis = a, m.TriggerInput = trig, m.Distance = 90.0f, m.Velocity = 10.0f;
      m.Acceleration = m.Deceleration = 100.0f, m.StopDistance = stop, m.TriggerStopVariant = r.variant;
      m.Execute = 1;
      MC_KV_MoveAdditiveTriggStop(&m);
      err = m.Error, id = m.ErrorID;
    } else {
      MC_KV_MoveVelocityTriggStop_typ m{};
      m.Axis = a, m.TriggerInput = trig, m.Velocity = 10.0f;
      m.Acceleration = m.Deceleration = 100.0f, m.StopDistance = stop;
      m.Execute = 1;
      MC_KV_MoveVelocityTriggStop(&m);
      err = m.Error, id = m.ErrorID;
    }
    EXPECT_EQ(id, r.error);
    EXPECT_EQ(err, r.error != 0);
    if (r.error) {
      EXPECT_EQ(count(567, 512), 0u) << "nothing sent";
      // The checks below read the list, which has a meaning only for a row that handed one over.
      continue;
    }
    ASSERT_EQ(count(567, 512), 1u);
    EXPECT_EQ(rig.calls.back().fb, static_cast<unsigned>(r.type));
    const int t = entry(416);
    ASSERT_GE(t, 0);
    EXPECT_EQ(rig.list().entry[t].ValueLength, 5u);
    // The stop distances are whole units, so the product with 100 is exact in float and the cast
    // cuts nothing off.
    EXPECT_EQ(static_cast<int32_t>(rig.value(t)), static_cast<int32_t>(stop * 100.0f)) << "stop distance";
    // Sources 20 and 22 with edge 0 or 1 give 20 to 23, so one byte holds both without two pairs
    // sharing a value; source 22 with edge 1 gives 23.
    EXPECT_EQ(rig.list().entry[t].Value[4], r.src + r.edge) << "source + edge";
    const int st = static_cast<int>(rig.entries()) - 1;
    EXPECT_GT(st, t) << "the stop entry comes before the start";
    EXPECT_EQ(rig.list().entry[st].Value[4], r.code) << "code byte of the start entry";
  }
}

// A read-back that fails must not leave the list locked, or no other block could command the axis
// any more. The second instance shows that the axis really takes a new list.
TEST_F(McMove, FailedReadBackEndsTheMoveAndFreesTheList) {
  auto m = absolute(90.0f, 0);
  MC_MoveAbsolute(&m);
  rig.accept();
  MC_MoveAbsolute(&m);
  MC_MoveAbsolute(&m);
  answer_read(0xFFFF, 0);
  MC_MoveAbsolute(&m);
  EXPECT_TRUE(m.Error);
  EXPECT_EQ(m.ErrorID, 29226u);
  EXPECT_EQ(o()->parListLock.lock, 0u);
  auto other = absolute(10.0f, 0);
  other.Axis = ax();
  MC_MoveAbsolute(&other);
  EXPECT_FALSE(other.Error);
  // One list from the failed move and one from the second block.
  EXPECT_EQ(count(567, 512), 2u) << "the axis takes the next list";
}

// The read is still unanswered when Execute falls and rises again. The block must give up that
// wait and start afresh with the new position, instead of holding on to an answer that belongs to
// the old target.
TEST_F(McMove, NewEdgeLeavesTheReadBackWait) {
  auto m = absolute(90.0f, 0);
  MC_MoveAbsolute(&m);
  rig.accept();
  MC_MoveAbsolute(&m);
  MC_MoveAbsolute(&m);
  ASSERT_EQ(count(165, 265), 1u);
  m.Execute = 0;
  // This call with Execute FALSE is what makes the next one a new edge; without it the block would
  // see Execute unchanged.
  MC_MoveAbsolute(&m);
  m.Execute = 1;
  m.Position = 100.0f;
  MC_MoveAbsolute(&m);
  EXPECT_EQ(count(567, 512), 2u) << "the new start sends its list";
  // 100.0 units × 100, the new target and not the 9000 of the first start.
  EXPECT_EQ(rig.value(static_cast<int>(rig.entries()) - 1), 10000u);
}

TEST_F(McMove, RestartWhileSupervisedHasNoCommandAborted) {
  // Without a period there is no read-back, so a single call after the acceptance brings the block
  // to state 5, where it supervises the move.
  o()->period = 0;
  auto m = absolute(50.0f, 0);
  MC_MoveAbsolute(&m);
  rig.accept();
  drive(0x4000, 0);
  MC_MoveAbsolute(&m);
  ASSERT_EQ(m.state, 5u);
  m.Execute = 0;
  MC_MoveAbsolute(&m);
  m.Execute = 1;
  m.Position = 60.0f;
  MC_MoveAbsolute(&m);
  // The command that replaces the running move comes from the same instance, so it does not count
  // as an abort by another block.
  EXPECT_FALSE(m.CommandAborted);
  EXPECT_TRUE(m.Busy);
  EXPECT_EQ(count(567, 512), 2u);
  EXPECT_EQ(rig.value(static_cast<int>(rig.entries()) - 1), 6000u);
  // An axis without a period starts with entry 115, an axis with one with entry 931.
  EXPECT_EQ(rig.list().entry[rig.entries() - 1].ParID, 115u) << "absolute target without period";
}

// Checks the target arithmetic directly, without a block. The result for a period target is the
// base of the revolution in which the target lies, so one revolution on or back changes it by
// 36000.
TEST_F(McMove, PeriodTargetsByDirection) {
  // period 36000, the axis at 100 in the period of base 360000, window 0
  const struct { int32_t t; uint8_t code; int32_t base; } rows[] = {
      {100, 101, 360000},      // on the target: the nearest image, no revolution
      {50, 100, 396000},       // behind: positive goes round
      {50, 101, 360000},       {200, 101, 324000},
      {35900, 103, 324000},    // shortest way goes back over 0
      {35900, 102, 360000},    {200, 108, 360000}};
  for (const auto& r : rows)
    EXPECT_EQ(McPeriodTargetBase(r.t, 36000, 100, 360000, 0, r.code), r.base) << r.t << " " << int(r.code);
  int32_t pos = 0, base = 0;
  // 36000 + 35000 + 2000 = 73000. The position passes the period's end by 1000, so it is split
  // into 1000 within the period and a base one period further on, 72000. Position and base
  // together always give the returned target here.
  EXPECT_EQ(McAdditiveTarget(36000, 35000, 2000, 36000, &pos, &base), 73000);
  EXPECT_EQ(pos, 1000);
  EXPECT_EQ(base, 72000);
}

TEST_F(McMove, VelocityAtStandstillWithDirection2MovesPositiveAndShowsInVelocity) {
  MC_MoveVelocity_typ v{};
  v.Axis = ax();
  v.Velocity = 5.0f;
  v.Acceleration = v.Deceleration = 50.0f;
  v.Direction = 2;
  v.Execute = 1;
  MC_MoveVelocity(&v);
  const int s = static_cast<int>(rig.entries()) - 1;
  // Entry 169 is the positive start; its value is the velocity itself, 5 × 100 = 500.
  EXPECT_EQ(rig.list().entry[s].ParID, 169u);
  EXPECT_FLOAT_EQ(rig.valuef(s), 500.0f);
  rig.accept();
  // 0.6 drive units short of 500 is not yet in velocity, while the 499.6 set further down is 0.4
  // short and is. The later 500.6 is 0.6 off again, but by then InVelocity is held.
  rig.axes[0].putf(NC_AX_MONITOR_SPEED, 499.4f);
  MC_MoveVelocity(&v);
  EXPECT_FALSE(v.InVelocity);
  EXPECT_EQ(o()->plcState, 1792u);
  rig.axes[0].putf(NC_AX_MONITOR_SPEED, 499.6f);
  MC_MoveVelocity(&v);
  EXPECT_TRUE(v.InVelocity);
  rig.axes[0].putf(NC_AX_MONITOR_SPEED, 500.6f);
  MC_MoveVelocity(&v);
  EXPECT_TRUE(v.InVelocity) << "held once reached";
  EXPECT_FLOAT_EQ(o()->cmdVelocityUnits, 5.0f);
}

// The values a list leaves out are the drive's. The drive of this test keeps every value
// a list transferred, and its velocity starts (169 positive, 170 negative) take their
// velocity as the speed of their direction (161, 162). After a first absolute move and a
// move of each kind, a following absolute move leaves out only dynamics the drive holds
// already: its list then carries every value of the move, and the drive runs at 10 units/s.
TEST_F(McMove, AFollowingListLeavesOutOnlyWhatTheDriveHolds) {
  // Without a period no read-back follows, so one call after the acceptance is enough for each
  // block to finish with its list.
  o()->period = 0;
  enum Kind { kAbsolute, kAdditive, kVelocityPos, kVelocityNeg, kHalt, kVelTriggPos, kVelTriggNeg, kAbsTrigg };
  const struct { Kind kind; const char* name; } rows[] = {
      {kAbsolute, "absolute"},     {kAdditive, "additive"},     {kVelocityPos, "velocity +"},
      {kVelocityNeg, "velocity -"}, {kHalt, "halt"},             {kVelTriggPos, "velocity + trigger stop"},
      {kVelTriggNeg, "velocity - trigger stop"}, {kAbsTrigg, "absolute trigger stop"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::map<uint16_t, float> held;  // the drive's values
    // Plays the drive taking a list. The entries are copied before the acceptance and in list
    // order, so a velocity start at the end overrides a speed set earlier in the same list.
    const auto deliver = [&] {
      for (unsigned e = 0; e < rig.entries(); ++e) {
        const uint16_t id = rig.list().entry[e].ParID;
        const float v = rig.valuef(static_cast<int>(e));
        held[id] = v;
        if (id == 169) held[161] = v;
        if (id == 170) held[162] = v;
      }
      rig.accept();
    };
    // An entry in the list must carry the wanted value; one left out is right only if the drive
    // model already holds that value. An ASSERT in here leaves just the lambda, not the test.
    const auto followed = [&](float velocity, float acc) {
      // the following list: every dynamic it leaves out is the drive's already
      const uint16_t dyn[6] = {161, 162, 163, 164, 165, 166};
      const float want[6] = {velocity, velocity, acc, acc, acc, acc};
      for (unsigned k = 0; k < 6; ++k) {
        const int e = entry(dyn[k]);
        if (e >= 0) {
          EXPECT_FLOAT_EQ(rig.valuef(e), want[k]) << dyn[k];
        } else {
          ASSERT_TRUE(held.count(dyn[k])) << dyn[k] << " never reached the drive";
          EXPECT_FLOAT_EQ(held[dyn[k]], want[k]) << dyn[k] << " left out, the drive holds another value";
        }
      }
    };
    o()->parListLock = MC_LOCK_PAIR{};
    o()->parList.hdr = MC_PAR_LIST_HDR{};
    o()->parList.hdr.transferred = 1;
    o()->plcState = mcAXIS_STANDSTILL;
    // The drive model is new for each row, so the library's record of sent values has to start
    // empty as well. A record kept from the row before would let the first list leave out values
    // this drive never received.
    std::memset(o()->listShadows, 0, sizeof o()->listShadows);
    // Gives the drive a full set of dynamics, speed 1000 and accelerations 10000, before the row's
    // own move changes part of it.
    auto first = absolute(2.0f, 0);
    MC_MoveAbsolute(&first);
    deliver();
    MC_MoveAbsolute(&first);
    ASSERT_EQ(o()->parListLock.lock, 0u);
    MC_MoveVelocity_typ v{};
    MC_MoveAdditive_typ a{};
    MC_Halt_typ h{};
    MC_KV_MoveVelocityTriggStop_typ vt{};
    MC_KV_MoveAbsoluteTriggStop_typ at{};
    const auto trigger = [](auto& b) {
      b.TriggerInput.Source = 20;
      b.StopDistance = 1.0f;
    };
    switch (r.kind) {
      case kAbsolute: {
        auto m = absolute(5.0f, 0);
        // Half the speed of the first and the following move. The drive then holds 500, so a
        // following list that leaves its speed of 1000 out is noticed.
        m.Velocity = 5.0f;
        MC_MoveAbsolute(&m);
        deliver();
        MC_MoveAbsolute(&m);
        break;
      }
      case kAdditive:
        a.Axis = ax();
        a.Distance = 1.0f;
        a.Velocity = 5.0f;
        a.Acceleration = a.Deceleration = 100.0f;
        a.Execute = 1;
        MC_MoveAdditive(&a);
        deliver();
        MC_MoveAdditive(&a);
        break;
      case kVelocityPos:
      case kVelocityNeg:
        // The case with a trap: a start with entry 169 at 500 also changes the drive's speed 161
        // to 500. If the library still took 161 for 1000, the following list would leave it out
        // and the axis would run at 500 instead of 1000.
        v.Axis = ax();
        v.Velocity = 5.0f;
        v.Acceleration = v.Deceleration = 100.0f;
        v.Direction = r.kind == kVelocityPos ? 0 : 1;
        v.Execute = 1;
        MC_MoveVelocity(&v);
        ASSERT_GE(entry(r.kind == kVelocityPos ? 169 : 170), 0);
        deliver();
        MC_MoveVelocity(&v);
        break;
      case kHalt:
        h.Axis = ax();
        h.Deceleration = 100.0f;
        h.Execute = 1;
        MC_Halt(&h);
        deliver();
        MC_Halt(&h);
        break;
      case kVelTriggPos:
      case kVelTriggNeg:
        vt.Axis = ax();
        vt.Velocity = 5.0f;
        vt.Acceleration = vt.Deceleration = 100.0f;
        vt.Direction = r.kind == kVelTriggPos ? 0 : 1;
        trigger(vt);
        vt.Execute = 1;
        MC_KV_MoveVelocityTriggStop(&vt);
        ASSERT_FALSE(vt.Error) << vt.ErrorID;
        deliver();
        MC_KV_MoveVelocityTriggStop(&vt);
        break;
      case kAbsTrigg:
        at.Axis = ax();
        at.Position = 6.0f;
        at.Velocity = 5.0f;
        at.Acceleration = at.Deceleration = 100.0f;
        trigger(at);
        at.Execute = 1;
        MC_KV_MoveAbsoluteTriggStop(&at);
        ASSERT_FALSE(at.Error) << at.ErrorID;
        deliver();
        MC_KV_MoveAbsoluteTriggStop(&at);
        break;
    }
    // The row's move has to be through with the list, otherwise the following move could only wait
    // and there would be no new list to look at.
    ASSERT_EQ(o()->parListLock.lock, 0u);
    auto next = absolute(3.0f, 0);
    MC_MoveAbsolute(&next);
    ASSERT_GT(rig.entries(), 0u);
    // Velocity 10 × 100 and acceleration 100 × 100, the values set by absolute().
    followed(1000.0f, 10000.0f);
    deliver();
    MC_MoveAbsolute(&next);
  }
}

// The 8-bit ticket goes round after 256 commands; a move block that was not called
// meanwhile is still not the owner when the 256th command of another instance of its
// kind holds its old ticket: it ends with CommandAborted.
TEST_F(McMove, An8BitTicketThatWentRoundIsNotTheOwnersAgain) {
  o()->period = 0;
  o()->parList.hdr.transferred = 1;
  MC_MoveVelocity_typ a{};
  a.Axis = ax();
  a.Velocity = 5.0f;
  a.Acceleration = a.Deceleration = 100.0f;
  a.Execute = 1;
  MC_MoveVelocity(&a);
  rig.accept();
  // The start only sends the list; the block becomes the owner on the call that finds it accepted.
  // Its ticket is compared after that call for this reason.
  MC_MoveVelocity(&a);
  ASSERT_EQ(o()->activeFbId, MC_MOVE_VELOCITY);
  ASSERT_EQ(o()->activeTicket, a.ticket);
  MC_MoveVelocity_typ b{};
  b.Axis = ax();
  b.Velocity = 6.0f;
  b.Acceleration = b.Deceleration = 100.0f;
  for (int k = 0; k < 256; ++k) {
    b.Execute = 1;
    MC_MoveVelocity(&b);
    rig.accept();
    MC_MoveVelocity(&b);
    ASSERT_EQ(o()->activeTicket, b.ticket) << k;
    // The command has to end with a call with Execute FALSE, or the next round would have no edge
    // and draw no new ticket.
    b.Execute = 0;
    MC_MoveVelocity(&b);
  }
  // This is the situation under test: block number and ticket of the axis both match the first
  // instance again, so comparing these two alone would take it for the owner.
  ASSERT_EQ(o()->activeTicket, a.ticket) << "the 8-bit ticket has gone round";
  ASSERT_EQ(o()->activeFbId, MC_MOVE_VELOCITY);
  MC_MoveVelocity(&a);
  EXPECT_TRUE(a.CommandAborted);
  EXPECT_FALSE(a.Busy);
  // Called with Execute FALSE since the loop's end, yet still Busy: releasing Execute does not end
  // a velocity move.
  MC_MoveVelocity(&b);
  EXPECT_TRUE(b.Busy) << "the last command keeps the axis";
  EXPECT_FALSE(b.CommandAborted);
}

TEST_F(McMove, ZeroVelocityTakesTheLimitsOnlyForPositionMoves) {
  o()->dynamicsSource = 1;
  o()->period = 0;
  auto m = absolute(10.0f, 0);
  m.Velocity = 0.0f;
  MC_MoveAbsolute(&m);
  // The limits are in drive units already and go out unscaled: 200000 for the positive and 201000
  // for the negative direction, the first two values from SetUp.
  EXPECT_FLOAT_EQ(rig.valuef(entry(161)), 2.0e5f);
  EXPECT_FLOAT_EQ(rig.valuef(entry(162)), 2.01e5f);
  rig.accept();
  // Lets the first move take its acceptance, so the list is free for the velocity move that
  // follows.
  MC_MoveAbsolute(&m);
  MC_MoveVelocity_typ v{};
  v.Axis = ax();
  v.Acceleration = v.Deceleration = 50.0f;
  v.Execute = 1;
  MC_MoveVelocity(&v);
  const int s = static_cast<int>(rig.entries()) - 1;
  EXPECT_FLOAT_EQ(rig.valuef(s), 0.0f) << "the velocity move starts with its own zero";
}

TEST_F(McMove, RejectedHaltStillOwnsTheAxis) {
  MC_Halt_typ h{};
  h.Axis = ax();
  h.Deceleration = 50.0f;
  h.Execute = 1;
  // The state a running velocity move puts the axis in, written directly so that the halt has a
  // movement to end.
  o()->plcState = 1792;
  MC_Halt(&h);
  EXPECT_EQ(rig.list().entry[0].ParID, 1009u);
  rig.reject();
  MC_Halt(&h);
  // A refused halt list is not reported as an error. The block takes the axis all the same, with
  // state 1537 and its number 30 as the owner, and waits for the standstill.
  EXPECT_FALSE(h.Error);
  EXPECT_EQ(o()->plcState, 1537u);
  EXPECT_EQ(o()->activeFbId, 30u);
  drive(0, 0);
  MC_Halt(&h);
  EXPECT_TRUE(h.Done);
  EXPECT_EQ(o()->plcState, 512u);
}

TEST_F(McMove, StartRefusalsAndErrorStop) {
  MC_CamOut_typ c{};
  c.Axis = ax();
  c.Execute = 1;
  MC_CamOut(&c);
  EXPECT_EQ(c.ErrorID, 29207u) << "no cam coupling runs";
  MC_MoveVelocity_typ v{};
  v.Axis = ax();
  v.Direction = 4;
  v.Execute = 1;
  MC_MoveVelocity(&v);
  EXPECT_EQ(v.ErrorID, 29217u);

  o()->period = 0;
  auto m = absolute(10.0f, 0);
  MC_MoveAbsolute(&m);
  rig.accept();
  // The axis goes into ErrorStop after the list was accepted but before the block has seen it, so
  // the next call meets both at once.
  o()->plcState = mcAXIS_ERRORSTOP;
  MC_MoveAbsolute(&m);
  EXPECT_TRUE(m.Error);
  EXPECT_EQ(m.ErrorID, 29226u);
  EXPECT_FALSE(m.CommandAborted);
  MC_MoveAbsolute(&m);
  EXPECT_TRUE(m.CommandAborted);
  EXPECT_TRUE(m.Error) << "the drive error stays until Execute falls";
  m.Execute = 0;
  MC_MoveAbsolute(&m);
  EXPECT_FALSE(m.Error);
  EXPECT_FALSE(m.CommandAborted);
}

// A list accepted while the axis went into ErrorStop: the block did not become the owner.
// A position or halt block shows 29226 and from its next call on CommandAborted too; a
// velocity block shows both in the same call; MC_GearOut shows 29268 at once.
TEST_F(McMove, AcceptedInErrorStopByType) {
  enum Kind { kAbsolute, kHalt, kVelocity, kGearOut };
  // The start state is one from which the block may start: a halt needs a movement, and the
  // MC_GearOut row starts from 2049.
  const struct { Kind kind; uint16_t start_state, error; bool aborted_at_once; } rows[] = {
      {kAbsolute, 512, 29226, false}, {kHalt, 1792, 29226, false},
      {kVelocity, 512, 29226, true},  {kGearOut, 2049, 29268, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "kind " << int(r.kind));
    o()->period = 0;
    o()->plcState = r.start_state;
    // No owner at the start of a row, so the owner check below cannot be influenced by the row
    // before.
    o()->activeFbId = 0;
    o()->parListLock = MC_LOCK_PAIR{};
    o()->parList.hdr = MC_PAR_LIST_HDR{};
    o()->parList.hdr.transferred = 1;
    auto m = absolute(10.0f, 0);
    MC_Halt_typ h{};
    MC_MoveVelocity_typ v{};
    MC_GearOut_typ g{};
    // All four blocks are prepared, but only the one of the row's kind is ever called.
    h.Axis = v.Axis = g.Axis = ax();
    v.Velocity = 5.0f;
    h.Deceleration = v.Acceleration = v.Deceleration = 50.0f;
    h.Execute = v.Execute = g.Execute = 1;
    struct Out { uint16_t id; bool error, aborted; };
    auto call = [&]() -> Out {
      switch (r.kind) {
        case kAbsolute: MC_MoveAbsolute(&m); return {m.ErrorID, m.Error != 0, m.CommandAborted != 0};
        case kHalt: MC_Halt(&h); return {h.ErrorID, h.Error != 0, h.CommandAborted != 0};
        case kVelocity: MC_MoveVelocity(&v); return {v.ErrorID, v.Error != 0, v.CommandAborted != 0};
        // No aborted output is read for MC_GearOut; it always counts as false, and the last check
        // leaves this kind out.
        default: MC_GearOut(&g); return {g.ErrorID, g.Error != 0, false};
      }
    };
    Out out = call();
    ASSERT_FALSE(out.error) << out.id;
    rig.accept();
    o()->plcState = mcAXIS_ERRORSTOP;
    out = call();
    EXPECT_EQ(out.id, r.error);
    EXPECT_TRUE(out.error);
    EXPECT_EQ(out.aborted, r.aborted_at_once);
    EXPECT_NE(o()->activeFbId, static_cast<uint8_t>(r.kind == kAbsolute ? 32 : r.kind == kHalt ? 30 : r.kind == kVelocity ? 35 : 29))
        << "not the owner";
    EXPECT_EQ(o()->parListLock.lock, 0u) << "the list free";
    out = call();
    EXPECT_TRUE(out.error) << "the error stays until Execute falls";
    if (r.kind != kGearOut) {
      EXPECT_TRUE(out.aborted) << "aborted from the next call on";
    }
  }
}

TEST_F(McMove, BlockIdleWithAllOutputsFalseDoesNothing) {
  auto m = absolute(10.0f, 0);
  m.Execute = 0;
  // State 5 would be supervision. With Execute FALSE and no output set, the block must return
  // before it looks at its state, so a leftover state neither changes nor causes a call.
  m.state = 5;
  MC_MoveAbsolute(&m);
  EXPECT_EQ(m.state, 5u);
  EXPECT_TRUE(rig.calls.empty());
}

// ---- the stop ----

TEST_F(McStop, AbortsAVelocityMoveAndHoldsStoppingUntilExecuteFalls) {
  MC_MoveVelocity_typ v{};
  v.Axis = ax();
  v.Velocity = 5.0f;
  v.Acceleration = v.Deceleration = 50.0f;
  v.Execute = 1;
  MC_MoveVelocity(&v);
  rig.accept();
  // Makes the velocity move the owner of the axis; only then is there something for the stop to
  // abort.
  MC_MoveVelocity(&v);
  ASSERT_TRUE(v.Busy);
  drive(0x4000, 0);

  MC_Stop_typ s{};
  s.Axis = ax();
  s.Deceleration = 50.0f;
  s.Execute = 1;
  MC_Stop(&s);
  EXPECT_TRUE(s.Busy);
  // The stop is a request of its own and not a parameter list. Its deceleration, 50 × 100 = 5000,
  // travels in the axis's state bytes, which are read by offset below.
  ASSERT_EQ(count(3, 261), 1u);
  EXPECT_EQ(rig.calls.back().fb, 49u);
  const uint8_t* st = reinterpret_cast<const uint8_t*>(&rig.axes[0].state);
  float dec = 0;
  std::memcpy(&dec, st + NC_AXST_STOP_DECEL, 4);
  EXPECT_FLOAT_EQ(dec, 5000.0f);
  EXPECT_EQ(st[NC_AXST_STOP_REQUEST], 2u);
  EXPECT_EQ(o()->plcState, 1280u);
  // The aborted block learns of the stop only when it is called itself.
  MC_MoveVelocity(&v);
  EXPECT_TRUE(v.CommandAborted);
  drive(0, 0);  // the stop ended: the NC manager frees the stop configuration
  reinterpret_cast<uint8_t*>(&rig.axes[0].state)[NC_AXST_STOP_LOCK] = 0;
  MC_Stop(&s);
  EXPECT_TRUE(s.Done);
  auto m = absolute(10.0f, 0);
  MC_MoveAbsolute(&m);
  // Done does not release the axis: as long as the stop's Execute is TRUE, moves and other stops
  // are refused with 29207.
  EXPECT_EQ(m.ErrorID, 29207u) << "no move while the stop holds the axis";
  MC_Stop_typ second{};
  second.Axis = ax();
  second.Execute = 1;
  MC_Stop(&second);
  EXPECT_EQ(second.ErrorID, 29207u);
  MC_Stop(&s);
  // The two refused blocks must not have changed the axis state.
  EXPECT_EQ(o()->plcState, 1280u);
  s.Execute = 0;
  MC_Stop(&s);
  EXPECT_EQ(o()->plcState, 512u);
  EXPECT_FALSE(s.Done);
  // A refused block keeps its error until Execute falls, so the second stop needs a full new edge
  // to try again.
  second.Execute = 0;
  MC_Stop(&second);
  second.Execute = 1;
  MC_Stop(&second);
  EXPECT_FALSE(second.Error) << "a later stop works";
  // The first stop and the later one; the refused attempt in between sent no request.
  EXPECT_EQ(count(3, 261), 2u);
}

TEST_F(McStop, StopConfigurationWithoutControllerEndsWhenTheControllerIsOff) {
  // Replaces the 255 from SetUp, so the stop runs through a selected configuration. The index then
  // appears in the axis data, and the request byte stays 0.
  o()->stopSelection = 2;
  rig.axes[0].put8(NC_AX_STOP_CONFIGS + 8u + 1u, 0);
  MC_Stop_typ s{};
  s.Axis = ax();
  s.Execute = 1;
  drive(261, 0);
  MC_Stop(&s);
  const uint8_t* st = reinterpret_cast<const uint8_t*>(&rig.axes[0].state);
  EXPECT_EQ(st[NC_AXST_STOP_REQUEST], 0u);
  EXPECT_EQ(rig.axes[0].data[NC_AX_STOP_INDEX], 2u);
  EXPECT_EQ(o()->axisReady, 0u);
  // The end of the drive's command alone is not enough with this configuration; Done also waits
  // for the controller to be off.
  drive(0, 0);
  MC_Stop(&s);
  EXPECT_FALSE(s.Done) << "the controller is still on";
  rig.axes[0].put8(NC_AX_CONTROLLER_ON, 0);
  MC_Stop(&s);
  EXPECT_TRUE(s.Done);
  s.Execute = 0;
  MC_Stop(&s);
  EXPECT_EQ(o()->plcState, 256u) << "a real axis without controller is Disabled";
}

TEST_F(McStop, PowerOffDuringTheStopIsCommandAborted) {
  MC_Stop_typ s{};
  s.Axis = ax();
  s.Execute = 1;
  drive(261, 0);
  MC_Stop(&s);
  // Writes another owner number directly, in place of calling the block that would take the axis.
  // The stop notices the change on its next call.
  o()->activeFbId = 37;
  MC_Stop(&s);
  EXPECT_TRUE(s.CommandAborted);
  EXPECT_FALSE(s.Done);
}

}  // namespace

// ---- period and unit factor ----
namespace {

class McPeriod : public MoveRig {
 protected:
  MC_KV_InitModPos_typ block(int axis, uint32_t period, uint32_t factor) {
    MC_KV_InitModPos_typ b{};
    b.Axis = rig.ax(axis);
    b.Period = period;
    b.Factor = factor;
    b.Execute = 1;
    return b;
  }
  // Runs the block to its end, the list accepted; the calls it took.
  int run(MC_KV_InitModPos_typ& b, int axis = 0) {
    int calls = 0;
    // Ends after 10 calls even if the block never finishes, so a caller has to check Done or
    // ErrorID afterwards.
    for (; calls < 10 && !b.Done && !b.Error; ++calls) {
      MC_KV_InitModPos(&b);
      // State 2 is the wait for the list's outcome. A case that needs no list does not get there,
      // and then nothing is accepted.
      if (b.state == 2) rig.accept(axis);
    }
    return calls;
  }
};

TEST_F(McPeriod, PeriodAndFactorGoToTheDriveThenToTheLibrary) {
  // Start values that differ from the block's inputs, so the test can see when the library takes
  // the new ones over.
  o()->period = 0;
  o()->factor = 1;
  auto b = block(0, 36000, 100);
  MC_KV_InitModPos(&b);
  ASSERT_EQ(rig.entries(), 2u);
  EXPECT_EQ(rig.list().entry[0].ParID, 928u);
  EXPECT_EQ(rig.value(0), 36000u);
  EXPECT_EQ(rig.list().entry[1].ParID, 128u);
  EXPECT_EQ(rig.list().entry[1].Value[0], 1u);
  EXPECT_EQ(rig.list().hdr.listMode, 0x8000u);
  EXPECT_EQ(rig.list().hdr.entryFormat, 254u);
  EXPECT_EQ(o()->factor, 1u) << "nothing changes before the drive accepted";
  // The block is already waiting, so the first call in run changes nothing; the acceptance
  // follows, and the next call takes over period and factor.
  run(b);
  EXPECT_TRUE(b.Done);
  EXPECT_EQ(o()->period, 36000);
  EXPECT_EQ(o()->factor, 100u);
  EXPECT_FLOAT_EQ(o()->invFactor, 0.01f);
  EXPECT_FLOAT_EQ(o()->halfInvFactor, 0.005f);
  EXPECT_EQ(o()->parListLock.lock, 0u);
}

// The list refused by the drive (29230) or the Axis input changed while it travels
// (29208): the library keeps its period and factor, and the error state frees the list.
TEST_F(McPeriod, RefusedListOrChangedAxisKeepsTheLibrarysValues) {
  for (bool reject : {true, false}) {
    SCOPED_TRACE(reject ? "rejected" : "axis changed");
    o()->period = 0;
    o()->factor = 1;
    o()->parListLock = MC_LOCK_PAIR{};
    o()->parList.hdr = MC_PAR_LIST_HDR{};
    o()->parList.hdr.transferred = 1;
    auto b = block(0, 36000, 100);
    MC_KV_InitModPos(&b);
    ASSERT_EQ(b.state, 2u);
    EXPECT_EQ(o()->parListLock.lock, 1u);
    // In the second pass the block points to the other axis while its list is still with axis 0.
    // The lock checked below is that of axis 0, so the block has to free the list of the axis it
    // started on.
    if (reject) rig.reject();
    else b.Axis = rig.ax(1);
    MC_KV_InitModPos(&b);
    EXPECT_TRUE(b.Error);
    EXPECT_EQ(b.ErrorID, reject ? 29230u : 29208u);
    EXPECT_EQ(o()->period, 0);
    EXPECT_EQ(o()->factor, 1u);
    // The failing call only reports; the list is free after this further call in the error state.
    MC_KV_InitModPos(&b);  // the error state holds while Execute stays TRUE
    EXPECT_TRUE(b.Error);
    EXPECT_EQ(o()->parListLock.lock, 0u) << "the list free";
    b.Execute = 0;
    MC_KV_InitModPos(&b);
    EXPECT_FALSE(b.Error);
  }
}

TEST_F(McPeriod, Cases) {
  const struct {
    int axis;
    uint32_t period, factor;
    uint16_t plc;
    uint16_t error;
    unsigned entries;
    uint32_t factor_after;
  } rows[] = {
      {0, 36000, 0, 512, 0, 2, 1},          // factor 0 is 1
      {0, 0, 10, 256, 0, 1, 10},            // period 0 on a real axis: only the SW end switch
      {1, 0, 10, 512, 0, 0, 10},            // on a virtual axis: no list
      {0, 36000, 10, 1536, 29238, 0, 100},  // moving
      {0, 8388608, 10, 512, 29217, 0, 100}, // beyond the period range
      {0, 8388607, 10, 512, 0, 2, 10}};
  for (const auto& r : rows) {
    MC_OBJ* ob = rig.obj(r.axis);
    ob->factor = 100;
    ob->plcState = r.plc;
    // Clears the list of the row before, so a row that sends none counts 0 entries.
    ob->parList.hdr.length = 0;
    // The flag carries over from row to row on the same axis, so it is compared with its value
    // before the call and not with a fixed one.
    const uint8_t homed_before = ob->homedOnce;
    auto b = block(r.axis, r.period, r.factor);
    run(b, r.axis);
    EXPECT_EQ(b.ErrorID, r.error) << r.period;
    EXPECT_EQ(rig.entries(r.axis), r.entries) << r.period;
    EXPECT_EQ(ob->factor, r.factor_after) << r.period;
    if (!r.error) {
      // a period or a virtual axis sets the homed flag; period 0 on a real axis keeps it
      EXPECT_EQ(ob->homedOnce, r.period != 0 || r.axis == 1 ? 1u : homed_before) << r.period;
    }
  }
}

TEST_F(McPeriod, SamePeriodKeepsTheBookkeepingAndLimitsFollowTheFactor) {
  // The period from SetUp is already 36000. A base of 72000 that survives the call shows that
  // position and base were not worked out again.
  o()->periodBase = 72000;
  rig.axes[0].put32(NC_AX_SW_END_POS, 500000);
  auto b = block(0, 36000, 1000);
  run(b);
  EXPECT_EQ(o()->periodBase, 72000) << "same period: no new split";
  // 500000 drive units / 1000 = 500 units: the limit in units follows the new factor even though
  // the period stays the same.
  EXPECT_FLOAT_EQ(o()->swEndPos, 500.0f);
  // With the new period of 30000, position 40000 is one whole period and 10000 beyond it.
  ax()->position = 40000;
  auto c = block(0, 30000, 1000);
  run(c);
  EXPECT_EQ(o()->period, 30000);
  EXPECT_EQ(o()->periodPos, 10000) << "split anew from the actual position";
}

}  // namespace

// ---- jogging ----
namespace {

using McJog = MoveRig;

TEST_F(McJog, ButtonsStartAndHaltAndAChangeWhileHeldIsANewCommand) {
  MC_KV_JogVelocity_typ j{};
  j.Axis = ax();
  j.Velocity = 5.0f;
  j.Acceleration = j.Deceleration = 50.0f;
  j.Enable = 1;
  // Enabled without a button, the block is Busy and Active but sends nothing; the first list comes
  // with a button.
  MC_KV_JogVelocity(&j);
  EXPECT_TRUE(j.Busy);
  EXPECT_TRUE(j.Active);
  j.JogNegative = 1;
  MC_KV_JogVelocity(&j);
  ASSERT_EQ(count(567, 512), 1u);
  const int s = static_cast<int>(rig.entries()) - 1;
  EXPECT_EQ(rig.list().entry[s].ParID, 170u) << "negative start";
  EXPECT_FLOAT_EQ(rig.valuef(s), 500.0f);
  rig.accept();
  drive(0x4000, 0);
  MC_KV_JogVelocity(&j);
  EXPECT_TRUE(j.Jogging);
  EXPECT_EQ(o()->plcState, 1792u);
  MC_KV_JogVelocity(&j);
  EXPECT_EQ(count(567, 512), 1u) << "nothing new while held unchanged";
  j.Velocity = 8.0f;
  // Inputs are compared while the button is held, so a new velocity alone is a new command,
  // without releasing the button.
  MC_KV_JogVelocity(&j);
  EXPECT_EQ(count(567, 512), 2u) << "a velocity change while held";
  rig.accept();
  MC_KV_JogVelocity(&j);
  j.JogPositive = 1;  // both pressed: halt
  MC_KV_JogVelocity(&j);
  // The halt list is there only after this second call, so the first one is not enough to check
  // it.
  MC_KV_JogVelocity(&j);
  ASSERT_EQ(count(567, 512), 3u);
  EXPECT_EQ(rig.list().entry[0].ParID, 1009u);
  rig.accept();
  MC_KV_JogVelocity(&j);
  drive(0, 1);
  MC_KV_JogVelocity(&j);
  EXPECT_FALSE(j.Jogging);
  EXPECT_EQ(o()->plcState, 512u);
  EXPECT_EQ(o()->parListLock.lock, 0u);
}

// The jog's ticket after 256 commands: a jog block that was not called meanwhile, whose
// old ticket the 256th command (another jog block's) holds again, is not the owner; it
// ends with CommandAborted and sends nothing, and the later jog keeps the axis.
TEST_F(McJog, An8BitTicketThatWentRoundIsNotTheOwnersAgain) {
  o()->period = 0;
  MC_KV_JogVelocity_typ a{};
  a.Axis = ax();
  a.Velocity = 5.0f;
  a.Acceleration = a.Deceleration = 50.0f;
  a.Enable = 1;
  MC_KV_JogVelocity(&a);
  a.JogPositive = 1;
  MC_KV_JogVelocity(&a);
  rig.accept();
  drive(0x4000, 0);
  MC_KV_JogVelocity(&a);
  ASSERT_TRUE(a.Jogging);
  ASSERT_EQ(o()->activeTicket, a.ticket);
  // Uses up the tickets in between, so that the next jog block's command brings the 8-bit ticket
  // back to the value the first block still holds.
  velocityMovesRound(rig);
  // An ASSERT that fails inside a helper function leaves only that helper, so the test has to stop
  // itself here.
  if (HasFatalFailure()) return;
  MC_KV_JogVelocity_typ b{};
  b.Axis = ax();
  b.Velocity = 7.0f;
  b.Acceleration = b.Deceleration = 50.0f;
  b.Enable = 1;
  MC_KV_JogVelocity(&b);
  b.JogPositive = 1;
  MC_KV_JogVelocity(&b);
  rig.accept();
  MC_KV_JogVelocity(&b);
  ASSERT_TRUE(b.Jogging);
  ASSERT_EQ(o()->activeTicket, a.ticket) << "the 8-bit ticket has gone round";
  ASSERT_EQ(o()->activeFbId, MC_JOG_VELOCITY);
  const size_t lists = count(567, 512);
  a.JogPositive = 0;  // a's release would halt the axis if it still owned it
  MC_KV_JogVelocity(&a);
  // A halt after a released button can take two calls to go out, so the block is called twice
  // before the lists are counted.
  MC_KV_JogVelocity(&a);
  EXPECT_TRUE(a.CommandAborted);
  EXPECT_FALSE(a.Jogging);
  EXPECT_EQ(count(567, 512), lists) << "no halt from the block that lost the axis";
  MC_KV_JogVelocity(&b);
  EXPECT_TRUE(b.Jogging) << "the last jog keeps the axis";
  EXPECT_FALSE(b.CommandAborted);
}

// ErrorStop: while jogging the block ends with 29226 and frees the list; a button pressed
// in ErrorStop finds the block not ready (29238); a jog waiting to be issued when the
// axis goes into ErrorStop fails with 29216 (velocity) or 29215 (the discrete limit jog).
TEST_F(McJog, ErrorStopWhileJoggingOrBeforeTheJog) {
  MC_KV_JogVelocity_typ j{};
  j.Axis = ax();
  j.Velocity = 5.0f;
  j.Acceleration = j.Deceleration = 50.0f;
  j.Enable = 1;
  j.JogPositive = 1;
  MC_KV_JogVelocity(&j);
  MC_KV_JogVelocity(&j);
  rig.accept();
  drive(0x4000, 0);
  MC_KV_JogVelocity(&j);
  ASSERT_TRUE(j.Jogging);
  o()->plcState = mcAXIS_ERRORSTOP;
  MC_KV_JogVelocity(&j);
  EXPECT_TRUE(j.Error);
  EXPECT_EQ(j.ErrorID, 29226u);
  EXPECT_FALSE(j.Jogging);
  EXPECT_EQ(o()->parListLock.lock, 0u);

  // a button pressed in ErrorStop: the block is not ready (29238)
  MC_KV_JogVelocity_typ ready{};
  ready.Axis = ax();
  ready.Velocity = 5.0f;
  ready.Enable = ready.JogNegative = 1;
  MC_KV_JogVelocity(&ready);
  EXPECT_EQ(ready.ErrorID, 29238u);

  // ErrorStop while the jog waits for the list: nothing issued, 29216 or 29215
  j.Enable = 0;
  // Ends the first jog block, so only the two new blocks act on the axis from here on.
  MC_KV_JogVelocity(&j);
  o()->plcState = mcAXIS_STANDSTILL;
  // With the lock taken, both new blocks have to wait with their jog pending. That is the moment
  // in which the axis then goes into ErrorStop.
  o()->parListLock.lock = 1;  // another block's list travels
  const size_t lists = count(567, 512);
  MC_KV_JogVelocity_typ v{};
  v.Axis = ax();
  v.Velocity = 5.0f;
  v.Enable = v.JogNegative = 1;
  MC_KV_JogLimitPosition_typ l{};
  l.Axis = ax();
  l.LowerLimit = 10.0f;
  l.UpperLimit = 20.0f;
  l.Velocity = 5.0f;
  l.Enable = l.JogPositive = 1;
  MC_KV_JogVelocity(&v);
  MC_KV_JogLimitPosition(&l);
  ASSERT_FALSE(v.Error) << v.ErrorID;
  ASSERT_FALSE(l.Error) << l.ErrorID;
  o()->plcState = mcAXIS_ERRORSTOP;
  MC_KV_JogVelocity(&v);
  MC_KV_JogLimitPosition(&l);
  EXPECT_EQ(v.ErrorID, 29216u);
  EXPECT_EQ(l.ErrorID, 29215u);
  EXPECT_EQ(count(567, 512), lists) << "nothing issued";
}

TEST_F(McJog, StartChecksOfLimitsAndTargets) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // No button is pressed, so these errors come from the check on Enable. 1.0e30 is a valid number
  // but does not fit into the drive's 32 bits once scaled.
  const struct { float lower, upper; uint16_t error; } limits[] = {
      {10.0f, 20.0f, 0}, {20.0f, 10.0f, 29217}, {nan, 20.0f, 29217}, {10.0f, nan, 29217}, {0.0f, 1.0e30f, 29217}};
  for (const auto& r : limits) {
    MC_KV_JogLimitPosition_typ j{};
    j.Axis = ax();
    j.LowerLimit = r.lower;
    j.UpperLimit = r.upper;
    j.Enable = 1;
    MC_KV_JogLimitPosition(&j);
    EXPECT_EQ(j.ErrorID, r.error) << r.lower << " " << r.upper;
  }
  // Here 360.0 is accepted although it equals the period, unlike the absolute move with direction
  // 3; 360.01 gives 36001 and is refused. Without a period the block answers 29278.
  const struct { float target; int32_t period; uint16_t error; } targets[] = {
      {360.0f, 36000, 0}, {360.01f, 36000, 29225}, {0.0f, 36000, 0}, {10.0f, 0, 29278}, {nan, 36000, 29217}};
  for (const auto& r : targets) {
    o()->period = r.period;
    MC_KV_JogTargetPosition_typ j{};
    j.Axis = ax();
    j.TargetPosition = r.target;
    j.Enable = 1;
    MC_KV_JogTargetPosition(&j);
    EXPECT_EQ(j.ErrorID, r.error) << r.target;
  }
}

TEST_F(McJog, AboveTheUpperLimitThePositiveButtonIsRefused) {
  o()->period = 0;
  ax()->position = 3000;  // 30 units
  MC_KV_JogLimitPosition_typ j{};
  j.Axis = ax();
  j.LowerLimit = 0.0f;
  j.UpperLimit = 20.0f;
  j.Velocity = 5.0f;
  j.Enable = 1;
  // Enabling outside the limits is no error in itself; only a button that leads further away from
  // them is refused.
  MC_KV_JogLimitPosition(&j);
  j.JogPositive = 1;
  MC_KV_JogLimitPosition(&j);
  EXPECT_EQ(j.ErrorID, 29217u);
  EXPECT_EQ(count(567, 512), 0u);
  j.JogPositive = 0;
  // The error goes only with Enable, so the block is switched off and on again before the other
  // button is tried. The positive button is released first, or it would be refused again.
  j.Enable = 0;
  MC_KV_JogLimitPosition(&j);
  j.Enable = 1;
  MC_KV_JogLimitPosition(&j);
  j.JogNegative = 1;
  MC_KV_JogLimitPosition(&j);
  ASSERT_EQ(count(567, 512), 1u);
  EXPECT_EQ(rig.list().entry[rig.entries() - 1].ParID, 115u);
  EXPECT_EQ(rig.value(static_cast<int>(rig.entries()) - 1), 0u) << "towards the lower limit";
}

TEST_F(McJog, RejectedListWhileJoggingHaltsFirstThenReports) {
  MC_KV_JogVelocity_typ j{};
  j.Axis = ax();
  j.Velocity = 5.0f;
  j.Enable = 1;
  j.JogPositive = 1;
  MC_KV_JogVelocity(&j);
  rig.accept();
  drive(0x4000, 0);
  MC_KV_JogVelocity(&j);
  // A change during the jog sends a second list. When that one is refused, the axis is still
  // moving from the first, so the block halts it before it shows the error.
  j.Velocity = 6.0f;
  MC_KV_JogVelocity(&j);
  rig.reject();
  MC_KV_JogVelocity(&j);
  MC_KV_JogVelocity(&j);
  EXPECT_FALSE(j.Error) << "the halt comes first";
  EXPECT_EQ(rig.list().entry[0].ParID, 1009u);
  rig.accept();
  MC_KV_JogVelocity(&j);
  drive(0, 0);
  // The error appears on the call after the drive's command has ended and the button is released.
  j.JogPositive = 0;
  MC_KV_JogVelocity(&j);
  EXPECT_TRUE(j.Error);
  EXPECT_EQ(j.ErrorID, 29217u);
}

// Jogging to a target on a period reads the target back just as the absolute move does, and a
// failed answer must likewise end in 29226 and free the list.
TEST_F(McJog, FailedTargetReadBackFreesTheList) {
  MC_KV_JogTargetPosition_typ j{};
  j.Axis = ax();
  j.TargetPosition = 90.0f;
  j.Velocity = 5.0f;
  j.Enable = 1;
  j.TargetMode = 1;
  MC_KV_JogTargetPosition(&j);
  j.JogPositive = 1;
  MC_KV_JogTargetPosition(&j);
  EXPECT_EQ(rig.value(static_cast<int>(rig.entries()) - 1), 9000u);
  rig.accept();
  MC_KV_JogTargetPosition(&j);
  MC_KV_JogTargetPosition(&j);
  ASSERT_EQ(count(165, 265), 1u);
  answer_read(0xFFFF, 0);
  MC_KV_JogTargetPosition(&j);
  EXPECT_EQ(j.ErrorID, 29226u);
  EXPECT_EQ(o()->parListLock.lock, 0u);
}

}  // namespace

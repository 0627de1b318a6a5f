// MC_KV_TorqueControl: its input check, values, window narrowing and time limit alone,
// and the block on a hand-wired channel (mc_torque_rig.hpp): the start with its lists,
// the fall of Enable with the stop list, a start by a drive event, an update that is
// refused, and the time limit reported after the stop.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "mc_torque_rig.hpp"
#include "mc_command.h"
#include "mc_locks.h"
#include "mc_torque_calc.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_torque.h"

namespace {

using mctest::HandedList;
using mctest::kLimits;

// Calls the check alone, without a channel. A faulty row departs from the plain one in the named
// input, so its error points at that input. Limits are inclusive where the table shows both sides:
// 3600 s passes and 3600.5 s does not. The last two arguments, the update flag and the copy of
// Mode from the start, matter for bit 2 (value 4): with copy 0 an update that sets it gives 29275,
// with copy 4 it passes.
TEST(McTorqueKvCalc, InputCheckTable) {
  struct Case {
    const char* what;
    float ramp, pos, neg;
    uint16_t mode;
    float time;
    int update;
    uint16_t modeCopy, error;
  } const cases[] = {
      {"plain", 0, 10, -10, 0, 0, 0, 0, 0},
      {"Mode 6", 0, 10, -10, 6, 0, 0, 0, 29217},
      {"Mode 16", 0, 10, -10, 16, 0, 0, 0, 29217},
      {"TimeLimit 3600", 0, 10, -10, 8, 3600.0f, 0, 0, 0},
      {"TimeLimit 3600.5", 0, 10, -10, 8, 3600.5f, 0, 0, 29217},
      {"TimeLimit negative", 0, 10, -10, 8, -1.0f, 0, 0, 29217},
      {"equal limits without bit 1", 0, 5, 5, 0, 0, 0, 0, 29217},
      {"equal limits with bit 1", 0, 5, 5, 2, 0, 0, 0, 0},
      {"ramp negative", -0.1f, 10, -10, 0, 0, 0, 0, 29217},
      {"bit 2 switched on by an update", 0, 10, -10, 4, 0, 1, 0, 29275},
      {"bit 2 kept on an update", 0, 10, -10, 4, 0, 1, 4, 0},
      {"limit NaN", 0, std::nanf(""), -10, 0, 0, 0, 0, 29217},
      {"time limit infinite", 0, 10, -10, 8, INFINITY, 0, 0, 29217},
  };
  // The two arguments fixed here, 1.0 and 0.0, are the same for the whole table, so a row cannot
  // fail because of them.
  for (const Case& c : cases)
    EXPECT_EQ(McKvTorqueInputCheck(c.ramp, c.pos, c.neg, c.mode, c.time, 1.0f, 0.0f, c.update, c.modeCopy), c.error)
        << c.what;
}

// Pure arithmetic on a hand-filled axis, in three parts: the set-up into drive values, the
// narrowing of the speed window, and the elapsed-time test.
TEST(McTorqueKvCalc, ValuesNarrowingAndTimeLimit) {
  McTorqueAxis a{};
  a.factor = 1;
  a.unitsPerRev = a.motorRevs = 1;
  a.maxAcc = 1000;
  // 255 turns the axis round: the torque changes sign, and the two speed limits swap places as
  // well as signs, so 10 and -4 become upper 4 and lower -10. Without the swap the upper limit
  // would lie below the lower one.
  a.countDirection = 255;
  McKvTorqueValues v{};
  // The zeros passed for ramp and acceleration are not sent as zeros: the ramp becomes 1e37, in
  // effect unlimited, and the acceleration falls back to the axis maximum of 1000. The 1.5 s
  // become 1500000 microseconds.
  ASSERT_EQ(McKvTorqueSetup(&a, 2.0f, 0.0f, 10.0f, -4.0f, 0.0f, 1.5f, &v), 0u);
  EXPECT_FLOAT_EQ(v.torque, -2.0f);
  EXPECT_FLOAT_EQ(v.upper, 4.0f);
  EXPECT_FLOAT_EQ(v.lower, -10.0f);
  EXPECT_FLOAT_EQ(v.ramp, 1e37f);
  EXPECT_FLOAT_EQ(v.accel, 1000.0f);
  EXPECT_EQ(v.timeLimitUs, 1500000u);
  float up = 10.0f, lo = -10.0f;
  ASSERT_EQ(McKvTorqueNarrow(2.0f, 1.4142135f, 0.5f, &up, &lo), 0u);  // b = 2 / (1 x 0.5) = 4
  EXPECT_FLOAT_EQ(up, 6.0f);
  EXPECT_FLOAT_EQ(lo, -6.0f);
  // Both limits move inwards by 4, so 3 and -3 would end at -1 and 1, with the upper below the
  // lower. That is an input error, while the constant of 0 in the next call would be a division by
  // zero and has its own number.
  up = 3.0f, lo = -3.0f;
  EXPECT_EQ(McKvTorqueNarrow(2.0f, 1.4142135f, 0.5f, &up, &lo), 29217u) << "the window closes";
  EXPECT_EQ(McKvTorqueNarrow(2.0f, 0.0f, 0.5f, &up, &lo), 29309u);
  // Limit 10000 us, cycle 1000 us, start count 100: at count 110 exactly 10000 us have passed,
  // which is not yet over the limit; at 111 it is 11000. The comparison is strict, so the limit
  // itself still belongs to the permitted time.
  EXPECT_FALSE(McKvTorqueTimeExceeded(10000, 1000, 110, 100));
  EXPECT_TRUE(McKvTorqueTimeExceeded(10000, 1000, 111, 100));
}

// Drives the block against a rig that answers its lists. GoogleTest builds a new fixture for each
// test, so locks, lists and axis states do not carry over from one to the next.
class McTorqueKv : public ::testing::Test {
 protected:
  // Preconditions of a start: without axisReady the block refuses with 29207, as the Refusals
  // table shows.
  void SetUp() override {
    rig.obj(0)->axisReady = 1;
    rig.mcmod(0)->cyc.areasInRotation = 1;
  }
  // A block that starts by itself: StartSignal is already set when Enable rises. The speed limits
  // are deliberately unequal, 10 and -5, so a mix-up of the two shows in the values sent.
  MC_KV_TorqueControl_typ block() {
    MC_KV_TorqueControl_typ b{};
    b.Axis = rig.ax(0);
    b.Torque = 2.0f;
    b.PosSpeedLimit = 10.0f;
    b.NegSpeedLimit = -5.0f;
    b.Acceleration = 200.0f;
    b.StartSignal = 1;
    b.Enable = 1;
    return b;
  }
  // Calls the block until done() holds, at most max times. The condition is tested after the
  // block's call and before the rig serves, so on success a list sent in that last call is still
  // unanswered. Tests that answer a list by hand rely on this order.
  template <class F>
  bool run(MC_KV_TorqueControl_typ& b, F done, int max = 60) {
    for (int i = 0; i < max; ++i) {
      MC_KV_TorqueControl(&b);
      if (done()) return true;
      rig.serve();
    }
    return false;
  }
  // Puts a status word where the block reads it in the cyclic image. The position comes from the
  // block itself, so call this after the set-up, once state 100 is reached.
  void status(const MC_KV_TorqueControl_typ& b, uint16_t s) { rig.drive(b.statusImgPos, s); }
  std::vector<HandedList> lists100(uint16_t first) const {
    std::vector<HandedList> v;
    for (const HandedList& l : rig.lists)
      if (l.fb == mcFB_KV_TORQUE_CONTROL && !l.e.empty() && l.e[0].par == first) v.push_back(l);
    return v;
  }
  static std::vector<uint16_t> pars(const HandedList& l) {
    std::vector<uint16_t> v;
    for (const auto& e : l.e) v.push_back(e.par);
    return v;
  }
  mctest::TorqueRig rig;
};

// Follows one full run: set-up, start list, running by the drive's status, stop list. The order of
// the ParIDs is part of the check, because the drive takes the entries of a list one after
// another.
TEST_F(McTorqueKv, StartRunsTheFunctionAndEnableFalseStopsIt) {
  MC_KV_TorqueControl_typ b = block();
  ASSERT_TRUE(run(b, [&] { return b.state == 100; })) << b.ErrorID << " state " << int(b.state);
  const auto packer = lists100(777);
  ASSERT_EQ(packer.size(), 1u);
  EXPECT_EQ(packer[0].e[0].value & 0xFFFFu, 0xAA00u + b.fnSlot);
  // The loop does not break, so the last shadowed list of the block wins. A null pointer means
  // that none was sent.
  const HandedList* start = nullptr;
  for (const HandedList& l : rig.lists)
    if (l.fb == mcFB_KV_TORQUE_CONTROL && l.entryFormat == MC_ENTRY_SHADOWED) start = &l;
  ASSERT_TRUE(start);
  EXPECT_EQ(pars(*start), (std::vector<uint16_t>{1381, 1382, 1383, 1385, 1384, 1386, 1180, 1181, 1380}))
      << "the upper limit first: the new lower one is above its shadow";
  EXPECT_EQ(rig.obj(0)->plcState, mcAXIS_CONTINUOUS_TORQUE);
  // Bits 0 and 1 of the status word: the first gives Active, the second InTorque. The block
  // reports them from the drive's answer, not from having sent the start.
  status(b, 3);
  ASSERT_TRUE(run(b, [&] { return b.Active && b.InTorque; }, 5));
  EXPECT_FALSE(b.ReadyToStart) << "not while active";
  const size_t before = rig.lists.size();
  b.Enable = 0;
  ASSERT_TRUE(run(b, [&] { return !b.Busy && b.state == 0; })) << int(b.state);
  ASSERT_EQ(rig.lists.size(), before + 1);
  const HandedList& stop = rig.lists.back();
  EXPECT_EQ(stop.listMode, MC_LIST_MODE_PAR);
  // 1180 and 1181 appear twice on purpose: the stop begins with the block's own acceleration of
  // 200 and ends by writing the kLimits values back. Losing the second pair would leave the axis
  // with the limits of a finished command.
  EXPECT_EQ(pars(stop), (std::vector<uint16_t>{1180, 1181, 1015, 1380, 1180, 1181}));
  EXPECT_FLOAT_EQ(stop.e[0].f(), 200.0f) << "the block's acceleration limit";
  EXPECT_EQ(stop.e[3].value & 0xFFFFu, 259u);
  EXPECT_FLOAT_EQ(stop.e[4].f(), kLimits[3]);
  EXPECT_FLOAT_EQ(stop.e[5].f(), kLimits[5]);
  EXPECT_EQ(rig.obj(0)->plcState, mcAXIS_STANDSTILL);
  EXPECT_FALSE(b.Error);
}

// With a start by ParID the list prepares the function but leaves out 1380. Bit 8 of the status
// (0x100) then gives ReadyToStart, and bit 0 gives Active. In 0x101 both are set and Active wins,
// so ReadyToStart has to fall.
TEST_F(McTorqueKv, StartParIdLetsTheDriveStartAndReadyFollowsTheEventStatus) {
  MC_KV_TorqueControl_typ b = block();
  b.StartSignal = 0;
  b.StartParID = 1234;
  ASSERT_TRUE(run(b, [&] { return b.state == 100; }));
  const HandedList& l = rig.lists.back();
  const auto p = pars(l);
  EXPECT_EQ(std::count(p.begin(), p.end(), uint16_t{1380}), 0) << "no start of its own";
  EXPECT_NE(std::find(p.begin(), p.end(), uint16_t{1015}), p.end());
  EXPECT_FALSE(b.ReadyToStart);
  status(b, 0x100);
  ASSERT_TRUE(run(b, [&] { return b.ReadyToStart; }, 4));
  status(b, 0x101);
  ASSERT_TRUE(run(b, [&] { return b.Active && !b.ReadyToStart; }, 4));
}

// The refused input does not leave the function running: the block sends the stop list first and
// holds 29275 back until then. Entry 3 of that list is 1380, as in the ordinary stop.
TEST_F(McTorqueKv, UpdateSwitchingTheNarrowingOnIsRefusedAfterTheStop) {
  MC_KV_TorqueControl_typ b = block();
  ASSERT_TRUE(run(b, [&] { return b.state == 100; }));
  status(b, 1);
  ASSERT_TRUE(run(b, [&] { return b.Active; }, 4));
  b.Mode = 4;
  b.Update = 1;
  ASSERT_TRUE(run(b, [&] { return b.Error; })) << int(b.state);
  EXPECT_EQ(b.ErrorID, 29275);
  EXPECT_EQ(rig.lists.back().e[3].value & 0xFFFFu, 259u) << "the stop list went first";
}

TEST_F(McTorqueKv, UpdateWithNothingChangedIsDoneWithoutAList) {
  MC_KV_TorqueControl_typ b = block();
  ASSERT_TRUE(run(b, [&] { return b.state == 100; }));
  status(b, 1);
  ASSERT_TRUE(run(b, [&] { return b.Active; }, 4));
  const size_t before = rig.lists.size();
  b.Update = 1;
  ASSERT_TRUE(run(b, [&] { return b.UpdateDone; }, 4));
  EXPECT_EQ(rig.lists.size(), before);
}

// Lets the test own the cycle counter by pointing p_nc_list at a local list. 0.005 s at 1000 us
// per cycle is five cycles, and with the strict comparison the sixth is the first to exceed the
// limit.
TEST_F(McTorqueKv, TimeLimitStopsTheFunctionThenReports29311) {
  MC_NC_LIST list{};
  list.cycle_us = 1000;
  MC_NC_LIST* saved = p_nc_list;
  p_nc_list = &list;
  MC_KV_TorqueControl_typ b = block();
  b.Mode = 8;
  b.TimeLimit = 0.005f;
  ASSERT_TRUE(run(b, [&] { return b.state == 100; }));
  status(b, 5);
  bool stop_first = false;
  for (int i = 0; i < 40 && !b.Error; ++i) {
    ++list.cycle_counter;
    MC_KV_TorqueControl(&b);
    // State 200 with saved state 110 is the wait for the answer to the stop list. Seeing it before
    // the loop ends on Error proves the order of stop and report.
    if (b.state == 200 && b.savedState == 110) stop_first = true;
    rig.serve();
  }
  p_nc_list = saved;
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.ErrorID, 29311);
  EXPECT_TRUE(stop_first) << "the error shows once the stop list was accepted";
}

}  // namespace

namespace {

using mctest::HandedList;

// Returns NaN when the ParID is not in the list. NaN equals nothing, so a missing entry fails a
// value check, and std::isnan serves to check that an entry was left out.
float entry(const HandedList& l, uint16_t par) {
  for (const auto& e : l.e)
    if (e.par == par) return e.f();
  return std::nanf("");
}

// The window narrowed by the torque's speed error is narrowed once per value set-up: an
// update that waits for the list (held by another block) sends the window of its inputs
// narrowed once, however many calls it waited. Narrowed again in every waiting call, the
// window shrank until it closed (29217).
TEST_F(McTorqueKv, NarrowedWindowWaitingForTheListIsNarrowedOnce) {
  rig.putf(NC_AX_SPEED_GAIN, 0.5f);
  MC_KV_TorqueControl_typ b = block();
  b.Mode = 4;  // b = 2 / ((1.4142135 / 1.4142135) x 0.5) = 4
  // Stops while the read list is still unanswered, so that the test can play the drive: it fills
  // in the constant, marks the list accepted and transferred, and moves rig.served up so that the
  // rig does not answer the same list again.
  ASSERT_TRUE(run(b, [&] { return b.state == 200 && b.savedState == 10; }));
  b.torqueConstant = 1.4142135f;  // the read list (567/265) answered
  rig.obj(0)->parList.hdr.accepted = 1;
  rig.obj(0)->parList.hdr.transferred = 1;
  rig.served = rig.calls.size();
  ASSERT_TRUE(run(b, [&] { return b.state == 100; })) << b.ErrorID << " state " << int(b.state) << " saved " << b.savedState;
  const HandedList* start = rig.last();
  ASSERT_TRUE(start);
  EXPECT_FLOAT_EQ(entry(*start, 1385), 6.0f);
  EXPECT_FLOAT_EQ(entry(*start, 1384), -1.0f);
  status(b, 1);
  ASSERT_TRUE(run(b, [&] { return b.Active; }, 4));
  // The test takes the axis's list lock before it raises Update, so the block gets through its
  // value set-up and then has to wait with the finished window.
  uint8_t other = 0;
  ASSERT_TRUE(lockMcObjParArray(rig.ax(0), &other));
  b.PosSpeedLimit = 12.0f;
  b.Update = 1;
  for (int i = 0; i < 4; ++i) {
    MC_KV_TorqueControl(&b);
    rig.serve();
  }
  EXPECT_EQ(b.state, 30) << "waiting for the list";
  unlockMcObjParArray(rig.ax(0), other);
  ASSERT_TRUE(run(b, [&] { return b.UpdateDone || b.Error; })) << int(b.state);
  EXPECT_FALSE(b.Error) << b.ErrorID;
  const HandedList* upd = rig.last();
  ASSERT_TRUE(upd);
  // 12 - 4 = 8, narrowed once. Twice would give 4 and 3, and a third time 0 and 7, a closed
  // window, so four waiting calls are enough to expose a repeat. The lower limit stays at -5 + 4 =
  // -1, equal to what the drive already has.
  EXPECT_FLOAT_EQ(entry(*upd, 1385), 8.0f);
  EXPECT_TRUE(std::isnan(entry(*upd, 1384))) << "the lower limit unchanged, not sent";
}

}  // namespace

namespace {

// The extended block's refusals at the start: a virtual axis (29235), an axis state no
// torque control starts from (29238), a real axis MC_Power did not switch on (29207);
// each with nothing sent but the refusal.
TEST(McTorqueKvStart, Refusals) {
  struct Case {
    const char* what;
    int axis;
    uint16_t plcState;
    uint8_t ready;
    uint16_t error;
  } const cases[] = {{"virtual axis", 1, mcAXIS_STANDSTILL, 1, 29235},
                     {"Homing", 0, mcAXIS_HOMING, 1, 29238},
                     {"Stopping", 0, mcAXIS_STOPPING, 1, 29238},
                     {"not switched on by MC_Power", 0, mcAXIS_STANDSTILL, 0, 29207},
                     {"ready in StandStill", 0, mcAXIS_STANDSTILL, 1, 0}};
  for (const Case& c : cases) {
    mctest::TorqueRig r;
    r.mcmod(0)->cyc.areasInRotation = 1;
    r.obj(c.axis)->axisReady = c.ready;
    r.obj(c.axis)->plcState = c.plcState;
    MC_KV_TorqueControl_typ b{};
    b.Axis = r.ax(c.axis);
    b.Torque = 1.0f;
    b.PosSpeedLimit = 10.0f;
    b.NegSpeedLimit = -10.0f;
    b.StartSignal = 1;
    b.Enable = 1;
    for (int i = 0; i < 60 && b.state != 100 && !b.Error; ++i) {
      MC_KV_TorqueControl(&b);
      r.serve();
    }
    EXPECT_EQ(b.ErrorID, c.error) << c.what;
    if (!c.error) continue;
    EXPECT_TRUE(b.Error && !b.Busy && !b.Active) << c.what;
    for (const HandedList& l : r.lists) EXPECT_NE(l.fb, mcFB_KV_TORQUE_CONTROL) << c.what << ": a list went";
    // One call with Enable low clears the error; the block needs no further cycle for it.
    b.Enable = 0;
    MC_KV_TorqueControl(&b);
    EXPECT_FALSE(b.Error) << c.what;
  }
}

// ErrorStop while the function runs is reported at once (29216): the drive has stopped
// the function itself.
TEST_F(McTorqueKv, ErrorStopWhileRunningIs29216AtOnce) {
  MC_KV_TorqueControl_typ b = block();
  ASSERT_TRUE(run(b, [&] { return b.state == 100; }));
  status(b, 1);
  ASSERT_TRUE(run(b, [&] { return b.Active; }, 4));
  rig.obj(0)->plcState = mcAXIS_ERRORSTOP;
  const size_t before = rig.lists.size();
  MC_KV_TorqueControl(&b);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.ErrorID, 29216);
  EXPECT_FALSE(b.Busy || b.Active);
  EXPECT_EQ(rig.lists.size(), before);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0) << "the list lock given back";
}

TEST_F(McTorqueKv, LostNetworkIs29265) {
  MC_KV_TorqueControl_typ b = block();
  ASSERT_TRUE(run(b, [&] { return b.state == 100; }));
  rig.axes[0].put8(NC_AX_NET_UP, 0);
  MC_KV_TorqueControl(&b);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.ErrorID, 29265);
  EXPECT_FALSE(b.Busy || b.Active);
}

}  // namespace

namespace {

using mctest::HandedList;

// The torque constant read (567/265, one 8-byte entry for ParID 55) answered by the drive
// narrows the speed window by b = |torque| / ((constant / 1.4142135) x speed gain); a
// constant of 0 is an internal error, a window narrowed shut an invalid input.
TEST_F(McTorqueKv, TorqueConstantReadNarrowsTheWindow) {
  struct Case {
    float constant, upper, lower;
    uint16_t error;
  } const cases[] = {
      {1.4142135f, 6.0f, -1.0f, 0},  // b = 4
      {2.828427f, 8.0f, -3.0f, 0},   // b = 2
      {0.0f, 0, 0, 29309},
      {0.5656854f, 0, 0, 29217},     // b = 10: 0 below 5
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.constant);
    // A new rig per row, because a constant read earlier or a lock left by a failed row would
    // change the next one. block() fills in the fixture's axis, so Axis has to be pointed at this
    // rig.
    mctest::TorqueRig r;
    r.obj(0)->axisReady = 1;
    r.mcmod(0)->cyc.areasInRotation = 1;
    r.putf(NC_AX_SPEED_GAIN, 0.5f);
    r.torque_constant = k.constant;
    MC_KV_TorqueControl_typ b = block();
    b.Axis = r.ax(0);
    b.Mode = 4;
    const int before = r.reads;
    for (int i = 0; i < 60 && b.state != 100 && !b.Error; ++i) {
      MC_KV_TorqueControl(&b);
      r.serve();
    }
    // Checked before the error branch, so it holds for the failing rows too: a constant that is
    // unusable is not read again.
    EXPECT_EQ(r.reads, before + 1) << "one read list";
    if (k.error) {
      EXPECT_TRUE(b.Error);
      EXPECT_EQ(b.ErrorID, k.error);
      continue;
    }
    ASSERT_EQ(b.state, 100) << b.ErrorID;
    EXPECT_FLOAT_EQ(b.torqueConstant, k.constant);
    const HandedList* start = r.last();
    ASSERT_TRUE(start);
    EXPECT_FLOAT_EQ(entry(*start, 1385), k.upper);
    EXPECT_FLOAT_EQ(entry(*start, 1384), k.lower);
  }
}

}  // namespace

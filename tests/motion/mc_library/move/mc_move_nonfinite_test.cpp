// The REAL inputs of the single-axis move blocks against values that are not numbers, not
// finite, negative where a magnitude is asked, or beyond the drive's 32 bits once scaled:
// one table through the blocks as a controller calls them, cycle by cycle on the booted
// controller, with the lists handed to the NC manager recorded. A refused row ends with
// 29217 and hands no list over; a sound row hands its list over without an error.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <string>
#include <vector>
#include "mc_fixture.hpp"
#include "mc_binding.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "list_recorder.hpp"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_event_move.h"
#include "orv10/mc/mc_move.h"

namespace {

using mctest::McFixture;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

enum class Blk { Absolute, Additive, Velocity, Halt, Stop, AbsTriggStop, Jog, EventVelocity, EventAbsolute, EventAdditive };
// What an input is: a magnitude (no value below 0), or a position or distance scaled into
// the drive's 32 bits with the axis's factor (any sign).
enum class Kind { Magnitude, Scaled };
// Tiny: 1e-30, above 0 but a speed of far less than the drive's smallest step per cycle.
enum class Val { NaN, PlusInf, MinusInf, MinusOne, Zero, AboveLimit, BelowLimit, Sound, Tiny };

struct Row {
  Blk blk;
  const char* block;
  const char* input;
  Kind kind;
  Val val;
  bool refused;
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.block << "." << r.input; }

struct Outcome {
  uint16_t error = 0;
  size_t lists = 0;
};

// One axis on the store drive, powered and homed.
class MoveRig : public McFixture {
 protected:
  void SetUp() override {
    McFixture::SetUp();
    boot(1, Library::Linked, {}, &Init, &exitMCLibrary);
    if (HasFatalFailure()) return;
    x1 = axis(1);
    o = mc_obj_of(x1);
    zr_drive_set_status_bit(1, 1, 0, 19, TRUE);
    for (int i = 0; i < 30000 && o->initState != 18; ++i) cycle();
    ASSERT_EQ(o->initState, 18u) << logText();
    MC_Power_typ p{};
    p.Axis = x1;
    p.Enable = 1;
    for (int i = 0; i < 3000 && !p.Status && !p.Error; ++i) {
      MC_Power(&p);
      cycle();
    }
    ASSERT_TRUE(p.Status) << p.ErrorID << ": " << logText();
    zr_drive_set_status_bit(1, 1, 0, 9, TRUE);  // homed by the drive
    for (int i = 0; i < 100 && reinterpret_cast<uint8_t*>(x1)[NC_AX_HOMING_OK] != 1; ++i) cycle();
    ASSERT_EQ(reinterpret_cast<uint8_t*>(x1)[NC_AX_HOMING_OK], 1u);
  }

  // Calls the block (the controller's cycle between the calls) until it reports an error
  // or has handed a list over, at most 30 calls.
  template <class T, class Call>
  Outcome run(T& b, Call&& call) {
    std::string text;
    std::vector<mctest::ListEntries> lists;
    for (int i = 0; i < 30 && !b.Error && lists.empty(); ++i) {
      mctest::recordListCall(x1, "block", i, [&] { call(); return 0; }, text, lists);
      cycle();
    }
    Outcome r;
    r.error = b.Error ? b.ErrorID : 0;
    r.lists = lists.size();
    return r;
  }

  // The row's value: the limits lie at 2^31 drive units, from the axis's factor.
  float value(Val val, Kind kind) const {
    const float limit = 2147483648.0f / static_cast<float>(o->factor);
    switch (val) {
      case Val::NaN: return kNaN;
      case Val::PlusInf: return kInf;
      case Val::MinusInf: return -kInf;
      case Val::MinusOne: return -1.0f;
      case Val::Zero: return 0.0f;
      case Val::Tiny: return 1e-30f;
      case Val::AboveLimit: return limit * 1.0001f;
      case Val::BelowLimit: return limit * 0.9999f;
      case Val::Sound: break;
    }
    return kind == Kind::Scaled ? 12.5f : 100.0f;
  }

  ORV10AXIS_typ* x1 = nullptr;
  MC_OBJ* o = nullptr;
};

class McMoveNonFinite : public MoveRig, public ::testing::WithParamInterface<Row> {};

// Sound dynamics, then the row's input takes the row's value.
template <class T>
void dynamics(T& b, const std::string& input, float v) {
  b.Velocity = 10.0f;
  b.Acceleration = b.Deceleration = 100.0f;
  if (input == "Velocity") b.Velocity = v;
  if (input == "Acceleration") b.Acceleration = v;
  if (input == "Deceleration") b.Deceleration = v;
}

TEST_P(McMoveNonFinite, RealInputsNonFinite) {
  const Row& r = GetParam();
  const float v = value(r.val, r.kind);
  const std::string in = r.input;
  Outcome out;
  switch (r.blk) {
    case Blk::Absolute: {
      MC_MoveAbsolute_typ b{};
      b.Axis = x1;
      dynamics(b, in, v);
      b.Position = in == "Position" ? v : 12.5f;
      b.Execute = 1;
      out = run(b, [&] { MC_MoveAbsolute(&b); });
      break;
    }
    case Blk::Additive: {
      MC_MoveAdditive_typ b{};
      b.Axis = x1;
      dynamics(b, in, v);
      b.Distance = in == "Distance" ? v : 12.5f;
      b.Execute = 1;
      out = run(b, [&] { MC_MoveAdditive(&b); });
      break;
    }
    case Blk::Velocity: {
      MC_MoveVelocity_typ b{};
      b.Axis = x1;
      dynamics(b, in, v);
      b.Execute = 1;
      out = run(b, [&] { MC_MoveVelocity(&b); });
      break;
    }
    case Blk::Halt: {
      MC_Halt_typ b{};
      b.Axis = x1;
      b.Deceleration = v;
      b.Execute = 1;
      out = run(b, [&] { MC_Halt(&b); });
      break;
    }
    case Blk::Stop: {
      MC_Stop_typ b{};
      b.Axis = x1;
      b.Deceleration = v;
      b.Execute = 1;
      out = run(b, [&] { MC_Stop(&b); });
      // the stop is a command to the drive, not a list: its ParID counts as handed over
      for (const ZR_DRIVE_LOG& q : requests(1)) out.lists += q.par_id == 1065;
      break;
    }
    case Blk::AbsTriggStop: {
      MC_KV_MoveAbsoluteTriggStop_typ b{};
      b.Axis = x1;
      b.TriggerInput.Source = 20;
      dynamics(b, in, v);
      b.Position = in == "Position" ? v : 12.5f;
      b.StopDistance = in == "StopDistance" ? v : 12.5f;
      b.Execute = 1;
      out = run(b, [&] { MC_KV_MoveAbsoluteTriggStop(&b); });
      break;
    }
    case Blk::Jog: {
      MC_KV_JogVelocity_typ b{};
      b.Axis = x1;
      dynamics(b, in, v);
      b.Enable = 1;
      b.JogPositive = 1;
      out = run(b, [&] { MC_KV_JogVelocity(&b); });
      break;
    }
    case Blk::EventVelocity: {
      MC_KV_EventMoveVelocity_typ b{};
      b.Axis = x1;
      dynamics(b, in, v);
      b.Mode = 1;
      b.Event.ParID = 1;
      b.Enable = 1;
      out = run(b, [&] { MC_KV_EventMoveVelocity(&b); });
      break;
    }
    case Blk::EventAbsolute: {
      MC_KV_EventMoveAbsolute_typ b{};
      b.Axis = x1;
      dynamics(b, in, v);
      b.Position = in == "Position" ? v : 12.5f;
      b.Mode = 1;
      b.Event.ParID = 1;
      b.Enable = 1;
      out = run(b, [&] { MC_KV_EventMoveAbsolute(&b); });
      break;
    }
    case Blk::EventAdditive: {
      MC_KV_EventMoveAdditive_typ b{};
      b.Axis = x1;
      dynamics(b, in, v);
      b.Distance = in == "Distance" ? v : 12.5f;
      b.Mode = 1;
      b.Event.ParID = 1;
      b.Enable = 1;
      out = run(b, [&] { MC_KV_EventMoveAdditive(&b); });
      break;
    }
  }
  if (r.refused) {
    EXPECT_EQ(out.error, 29217u) << logText();
    EXPECT_EQ(out.lists, 0u) << "nothing handed to the drive";
  } else {
    EXPECT_EQ(out.error, 0u) << logText();
    EXPECT_GE(out.lists, 1u) << "the block's list reaches the NC manager";
  }
}

std::vector<Row> rows() {
  struct In {
    Blk blk;
    const char* block;
    const char* input;
    Kind kind;
    bool zero_refused;  // a value of 0 has no meaning (a position move's velocity)
  };
  const In inputs[] = {
      {Blk::Absolute, "MoveAbsolute", "Position", Kind::Scaled, false},
      {Blk::Absolute, "MoveAbsolute", "Velocity", Kind::Magnitude, true},
      {Blk::Absolute, "MoveAbsolute", "Acceleration", Kind::Magnitude, false},
      {Blk::Absolute, "MoveAbsolute", "Deceleration", Kind::Magnitude, false},
      {Blk::Additive, "MoveAdditive", "Distance", Kind::Scaled, false},
      {Blk::Additive, "MoveAdditive", "Velocity", Kind::Magnitude, true},
      {Blk::Additive, "MoveAdditive", "Acceleration", Kind::Magnitude, false},
      {Blk::Additive, "MoveAdditive", "Deceleration", Kind::Magnitude, false},
      {Blk::Velocity, "MoveVelocity", "Velocity", Kind::Magnitude, false},
      {Blk::Velocity, "MoveVelocity", "Acceleration", Kind::Magnitude, false},
      {Blk::Velocity, "MoveVelocity", "Deceleration", Kind::Magnitude, false},
      {Blk::Halt, "Halt", "Deceleration", Kind::Magnitude, false},
      {Blk::Stop, "Stop", "Deceleration", Kind::Magnitude, false},
      {Blk::AbsTriggStop, "MoveAbsoluteTriggStop", "Position", Kind::Scaled, false},
      {Blk::AbsTriggStop, "MoveAbsoluteTriggStop", "StopDistance", Kind::Scaled, false},
      {Blk::AbsTriggStop, "MoveAbsoluteTriggStop", "Velocity", Kind::Magnitude, true},
      {Blk::AbsTriggStop, "MoveAbsoluteTriggStop", "Deceleration", Kind::Magnitude, false},
      {Blk::Jog, "JogVelocity", "Velocity", Kind::Magnitude, false},
      {Blk::Jog, "JogVelocity", "Acceleration", Kind::Magnitude, false},
      {Blk::Jog, "JogVelocity", "Deceleration", Kind::Magnitude, false},
      {Blk::EventVelocity, "EventMoveVelocity", "Velocity", Kind::Magnitude, false},
      {Blk::EventVelocity, "EventMoveVelocity", "Acceleration", Kind::Magnitude, false},
      {Blk::EventVelocity, "EventMoveVelocity", "Deceleration", Kind::Magnitude, false},
      {Blk::EventAbsolute, "EventMoveAbsolute", "Position", Kind::Scaled, false},
      {Blk::EventAbsolute, "EventMoveAbsolute", "Velocity", Kind::Magnitude, true},
      {Blk::EventAbsolute, "EventMoveAbsolute", "Acceleration", Kind::Magnitude, false},
      {Blk::EventAbsolute, "EventMoveAbsolute", "Deceleration", Kind::Magnitude, false},
      {Blk::EventAdditive, "EventMoveAdditive", "Distance", Kind::Scaled, false},
      {Blk::EventAdditive, "EventMoveAdditive", "Velocity", Kind::Magnitude, true},
  };
  std::vector<Row> v;
  for (const In& i : inputs) {
    for (Val x : {Val::NaN, Val::PlusInf, Val::MinusInf}) v.push_back({i.blk, i.block, i.input, i.kind, x, true});
    if (i.kind == Kind::Magnitude) {
      v.push_back({i.blk, i.block, i.input, i.kind, Val::MinusOne, true});
      v.push_back({i.blk, i.block, i.input, i.kind, Val::Zero, i.zero_refused});
      // a position move's velocity that moves the axis by less than the drive can step
      if (i.zero_refused) v.push_back({i.blk, i.block, i.input, i.kind, Val::Tiny, true});
    } else {
      v.push_back({i.blk, i.block, i.input, i.kind, Val::MinusOne, false});
      v.push_back({i.blk, i.block, i.input, i.kind, Val::AboveLimit, true});
      v.push_back({i.blk, i.block, i.input, i.kind, Val::BelowLimit, false});
    }
    v.push_back({i.blk, i.block, i.input, i.kind, Val::Sound, false});
  }
  return v;
}

std::string rowName(const ::testing::TestParamInfo<Row>& p) {
  static const char* vals[] = {"NaN",        "PlusInf",    "MinusInf", "MinusOne", "Zero",
                               "AboveLimit", "BelowLimit", "Sound",    "Tiny"};
  return std::string(p.param.block) + "_" + p.param.input + "_" + vals[static_cast<int>(p.param.val)];
}

INSTANTIATE_TEST_SUITE_P(Table, McMoveNonFinite, ::testing::ValuesIn(rows()), rowName);

// A position move at velocity 0 would never end: without the axis's values as the source
// of the dynamics it is refused; with the axis's limits as their source (parameter 1012 =
// 1) a velocity of 0 takes the axis's speed limits, as it always did.
TEST_F(MoveRig, ZeroVelocityTakesTheAxisSpeedOnlyWithTheAxisAsSourceNonFinite) {
  MC_MoveAbsolute_typ b{};
  b.Axis = x1;
  b.Position = 12.5f;
  b.Velocity = 0.0f;
  b.Acceleration = b.Deceleration = 100.0f;
  b.Execute = 1;
  Outcome out = run(b, [&] { MC_MoveAbsolute(&b); });
  EXPECT_EQ(out.error, 29217u);
  EXPECT_EQ(out.lists, 0u);

  MC_WriteParameter_typ w{};
  w.Axis = x1;
  w.ParameterNumber = 1012;
  w.Value = 1.0f;
  w.Execute = 1;
  for (int i = 0; i < 300 && !w.Done && !w.Error; ++i) {
    MC_WriteParameter(&w);
    cycle();
  }
  ASSERT_TRUE(w.Done) << w.ErrorID;
  MC_MoveAbsolute_typ c{};
  c.Axis = x1;
  c.Position = 12.5f;
  c.Velocity = 0.0f;
  c.Acceleration = c.Deceleration = 100.0f;
  c.Execute = 1;
  out = run(c, [&] { MC_MoveAbsolute(&c); });
  EXPECT_EQ(out.error, 0u) << logText();
  EXPECT_EQ(out.lists, 1u);
}

// MC_WriteParameter's value against the same values: for every number that takes a REAL
// (the software ends 2 and 3, the lag error 7, the speeds, accelerations and decelerations
// 9, 13, 15 and 1001 to 1006, the jerk 16 and the target window 1009), a value that is not
// finite, and a negative one where the number is a magnitude, ends in 29217 (the software
// ends and the window keep the Part's own numbers for their own checks) before any list;
// the sound value is taken.
struct ParRow {
  int16_t number;
  Val val;
  uint16_t error;  // 0: taken
};
void PrintTo(const ParRow& r, std::ostream* os) { *os << r.number; }

class McWriteParameterNonFinite : public MoveRig, public ::testing::WithParamInterface<ParRow> {};

TEST_P(McWriteParameterNonFinite, ValueNonFinite) {
  const ParRow& r = GetParam();
  const float v = r.number == 16 && r.val == Val::Sound ? 1000.0f : value(r.val, Kind::Magnitude);
  MC_WriteParameter_typ w{};
  w.Axis = x1;
  w.ParameterNumber = r.number;
  w.Value = v;
  w.Execute = 1;
  std::string text;
  std::vector<mctest::ListEntries> lists;
  for (int i = 0; i < 300 && !w.Done && !w.Error; ++i) {
    mctest::recordListCall(x1, "par", i, [&] { MC_WriteParameter(&w); return 0; }, text, lists);
    cycle();
  }
  if (r.error) {
    EXPECT_TRUE(w.Error);
    EXPECT_EQ(w.ErrorID, r.error);
    EXPECT_TRUE(lists.empty()) << text;
  } else {
    EXPECT_TRUE(w.Done) << w.ErrorID << ": " << logText();
  }
  // what the move engine compares with stays a number
  EXPECT_FALSE(std::isnan(o->speedLimitPos) || std::isnan(o->speedLimitNeg) || std::isnan(o->periodTargetWindow));
}

std::vector<ParRow> parRows() {
  std::vector<ParRow> v;
  for (int16_t n : {7, 9, 13, 15, 1001, 1002, 1003, 1004, 1005, 1006}) {
    for (Val x : {Val::NaN, Val::PlusInf, Val::MinusInf, Val::MinusOne}) v.push_back({n, x, 29217});
    v.push_back({n, Val::Sound, 0});
  }
  for (Val x : {Val::NaN, Val::PlusInf, Val::MinusInf}) v.push_back({16, x, 29217});
  v.push_back({16, Val::Sound, 0});
  for (int16_t n : {2, 3}) {
    for (Val x : {Val::NaN, Val::PlusInf, Val::MinusInf, Val::AboveLimit}) v.push_back({n, x, 29217});
    v.push_back({n, Val::Sound, 0});
  }
  for (Val x : {Val::NaN, Val::PlusInf, Val::MinusInf}) v.push_back({1009, x, 29217});
  v.push_back({1009, Val::Sound, 0});
  return v;
}

std::string parRowName(const ::testing::TestParamInfo<ParRow>& p) {
  static const char* vals[] = {"NaN", "PlusInf", "MinusInf", "MinusOne", "Zero", "AboveLimit", "BelowLimit", "Sound"};
  return "Par" + std::to_string(p.param.number) + "_" + vals[static_cast<int>(p.param.val)];
}

INSTANTIATE_TEST_SUITE_P(Table, McWriteParameterNonFinite, ::testing::ValuesIn(parRows()), parRowName);

}  // namespace

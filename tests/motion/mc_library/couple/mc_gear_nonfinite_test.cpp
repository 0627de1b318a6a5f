// The REAL inputs of the gear blocks (MC_GearIn, MC_KV_GearIn, MC_GearInPos) against
// values that are not numbers, not finite, or beyond the drive's 32 bits once scaled: one
// table through the blocks as a controller calls them, cycle by cycle on the booted
// controller (GearRig), with the lists handed to the NC manager for the slave recorded.
// A refused row ends with 29217 and hands no list over; a value that the block gives a
// meaning ("0.1 or less takes the axis's value") and the sound row couple without an error.
#include <limits>
#include "mc_gear_rig.hpp"
#include "list_recorder.hpp"
#include "orv10/mc/mc_gear_ext.h"

namespace {

// A quiet NaN compares false with everything, itself included, so a plain range check such as `x <
// 0` lets it through. That is why NaN gets rows of its own beside the two infinities.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

enum class Blk { GearIn, KvGearIn, GearInPos };
// rowName() indexes its name table with these values, so a new value has to be entered there at
// the same place.
enum class Val { NaN, PlusInf, MinusInf, MinusOne, AboveLimit, BelowLimit, Sound };

struct Row {
  Blk blk;
  const char* block;
  const char* input;
  // The row holds a symbol and not the number itself: GoogleTest builds the table before a fixture
  // has booted, and the two limit values need the booted axis's factor. value() turns the symbol
  // into a float at run time.
  Val val;
  bool refused;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Row;
// without it a failing row would be printed as raw bytes.
void PrintTo(const Row& r, std::ostream* os) { *os << r.block << "." << r.input; }

class McGearNonFinite : public mctest::GearRig, public ::testing::WithParamInterface<Row> {
 protected:
  // Both members stay 0 when the cycles run out with neither an error nor a list. Such a run fails
  // a refused row on the error and an accepted row on the list count.
  struct Outcome {
    uint16_t error = 0;
    size_t lists = 0;
  };
  // Calls the block until it reports an error or has handed a list over for the slave,
  // at most 40 application cycles.
  template <class T, class Call>
  Outcome run(T& b, Call&& call) {
    std::string text;
    std::vector<mctest::ListEntries> lists;
    // The conditions are tested before each call, so the block is not called again once it has
    // reported an error or its list has been recorded.
    for (int i = 0; i < 40 && !b.Error && lists.empty(); ++i) {
      // The block is called inside the recorder and the controller's cycle follows outside it, the
      // order of an application cycle: blocks first, then the NC manager.
      mctest::recordListCall(x2, "gear", i, [&] { call(); return 0; }, text, lists);
      step();
    }
    // ErrorID counts only while Error is set. The cast is needed because the conditional's type is
    // wider than uint16_t and the braces reject a narrowing conversion.
    return {static_cast<uint16_t>(b.Error ? b.ErrorID : 0), lists.size()};
  }
  float value(const Row& r, float sound) const {
    // The axis value whose scaled form is 2^31. With a factor of 1000 it is 2147483.648;
    // AboveLimit then scales to about 2147698400, past the largest 32-bit value 2147483647, and
    // BelowLimit to about 2147268900, which still fits. The 0.01 % margin is far wider than float
    // rounding at this size.
    const float limit = 2147483648.0f / static_cast<float>(mc_obj_of(x2)->factor);
    switch (r.val) {
      case Val::NaN: return kNaN;
      case Val::PlusInf: return kInf;
      case Val::MinusInf: return -kInf;
      case Val::MinusOne: return -1.0f;
      case Val::AboveLimit: return limit * 1.0001f;
      case Val::BelowLimit: return limit * 0.9999f;
      // Sound leaves the switch and takes the caller's value, so the sound number stays beside the
      // input it belongs to.
      case Val::Sound: break;
    }
    return sound;
  }
};

TEST_P(McGearNonFinite, RealInputsNonFinite) {
  const Row& r = GetParam();
  // A std::string makes the == below compare characters; two const char* would compare addresses.
  const std::string in = r.input;
  Outcome out;
  switch (r.blk) {
    case Blk::GearIn: {
      MC_GearIn_typ g{};
      g.Master = x1;
      g.Slave = x2;
      g.RatioNumerator = 1;
      g.RatioDenominator = 1;
      // The row's input takes the test value and the others keep their sound ones, so an error can
      // be put down to that one input. The names have to match the table's spelling: a name that
      // matches nothing leaves the whole block sound.
      g.Acceleration = in == "Acceleration" ? value(r, 100.0f) : 100.0f;
      g.Deceleration = in == "Deceleration" ? value(r, 100.0f) : 100.0f;
      g.MasterMaxVelocity = in == "MasterMaxVelocity" ? value(r, 0.0f) : 0.0f;
      g.Execute = 1;
      // The lambda works on the same struct that run() polls, so Error is seen right after the
      // call that sets it.
      out = run(g, [&] { MC_GearIn(&g); });
      break;
    }
    case Blk::KvGearIn: {
      MC_KV_GearIn_typ g{};
      g.Master = x1;
      g.Slave = x2;
      g.RatioNumerator = 1;
      g.RatioDenominator = 1;
      g.Acceleration = in == "Acceleration" ? value(r, 50.0f) : 50.0f;
      g.Deceleration = in == "Deceleration" ? value(r, 50.0f) : 50.0f;
      g.JoltTime = in == "JoltTime" ? value(r, 0.0f) : 0.0f;
      g.MasterMaxVelocity = in == "MasterMaxVelocity" ? value(r, 0.0f) : 0.0f;
      g.Options = 4;
      g.Enable = 1;
      out = run(g, [&] { MC_KV_GearIn(&g); });
      break;
    }
    case Blk::GearInPos: {
      MC_GearInPos_typ g{};
      g.Master = x1;
      g.Slave = x2;
      g.RatioNumerator = 1;
      g.RatioDenominator = 1;
      g.MasterSyncPosition = in == "MasterSyncPosition" ? value(r, 100.0f) : 100.0f;
      g.SlaveSyncPosition = in == "SlaveSyncPosition" ? value(r, 10.0f) : 10.0f;
      g.MasterStartDistance = in == "MasterStartDistance" ? value(r, 0.5f) : 0.5f;
      g.Velocity = in == "Velocity" ? value(r, 5.0f) : 5.0f;
      g.Acceleration = in == "Acceleration" ? value(r, 100.0f) : 100.0f;
      g.MasterMaxVelocity = in == "MasterMaxVelocity" ? value(r, 0.0f) : 0.0f;
      g.Execute = 1;
      out = run(g, [&] { MC_GearInPos(&g); });
      break;
    }
  }
  if (r.refused) {
    EXPECT_EQ(out.error, 29217u) << logText();
    EXPECT_EQ(out.lists, 0u) << "nothing handed to the slave's drive";
  } else {
    EXPECT_EQ(out.error, 0u) << logText();
    // At least one, not exactly one: run() stops after the first call that recorded something, and
    // that call may have recorded several lists.
    EXPECT_GE(out.lists, 1u) << "the coupling's list reaches the NC manager";
  }
}

// Expands 13 inputs into 67 rows: 39 not finite, 9 with minus one, 6 around the 32-bit limit and
// 13 sound ones.
std::vector<Row> rows() {
  struct In {
    Blk blk;
    const char* block;
    const char* input;
    bool scaled;        // a position or distance scaled into 32 bits
    int minus_one;      // -1: 0 accepted (the Part's meaning), 1 refused, -1 no row
  };
  // The rows keep these pointers after the function has returned; that holds because string
  // literals live as long as the program.
  const In inputs[] = {
      {Blk::GearIn, "GearIn", "Acceleration", false, 0},
      {Blk::GearIn, "GearIn", "Deceleration", false, 0},
      {Blk::GearIn, "GearIn", "MasterMaxVelocity", false, -1},
      {Blk::KvGearIn, "KvGearIn", "Acceleration", false, 0},
      {Blk::KvGearIn, "KvGearIn", "Deceleration", false, 0},
      {Blk::KvGearIn, "KvGearIn", "JoltTime", false, 1},
      {Blk::KvGearIn, "KvGearIn", "MasterMaxVelocity", false, -1},
      {Blk::GearInPos, "GearInPos", "MasterSyncPosition", true, -1},
      {Blk::GearInPos, "GearInPos", "SlaveSyncPosition", true, 0},
      {Blk::GearInPos, "GearInPos", "MasterStartDistance", true, 1},
      {Blk::GearInPos, "GearInPos", "Velocity", false, 1},
      {Blk::GearInPos, "GearInPos", "Acceleration", false, 1},
      {Blk::GearInPos, "GearInPos", "MasterMaxVelocity", false, -1},
  };
  std::vector<Row> v;
  for (const In& i : inputs) {
    for (Val x : {Val::NaN, Val::PlusInf, Val::MinusInf}) v.push_back({i.blk, i.block, i.input, x, true});
    // SlaveSyncPosition has 0 here, so its -1 is expected to couple; JoltTime has 1 and is
    // expected to end in the error; MasterMaxVelocity has -1 and gets no such row.
    if (i.minus_one >= 0) v.push_back({i.blk, i.block, i.input, Val::MinusOne, i.minus_one == 1});
    if (i.scaled) {
      v.push_back({i.blk, i.block, i.input, Val::AboveLimit, true});
      v.push_back({i.blk, i.block, i.input, Val::BelowLimit, false});
    }
    // The sound rows of one block run with identical values; the input's name in the row keeps
    // their test names apart.
    v.push_back({i.blk, i.block, i.input, Val::Sound, false});
  }
  return v;
}

// GoogleTest wants unique names made of letters, digits and underscores, for example
// GearInPos_Velocity_NaN.
std::string rowName(const ::testing::TestParamInfo<Row>& p) {
  static const char* vals[] = {"NaN", "PlusInf", "MinusInf", "MinusOne", "AboveLimit", "BelowLimit", "Sound"};
  return std::string(p.param.block) + "_" + p.param.input + "_" + vals[static_cast<int>(p.param.val)];
}

INSTANTIATE_TEST_SUITE_P(Table, McGearNonFinite, ::testing::ValuesIn(rows()), rowName);

// MC_KV_OffsetZone on the geared X2: each of its REAL inputs not finite ends the start
// in 29217 before the shift function is set up (no list); a zone end that turns NaN
// before StartShift ends the shift with 29217 too, and no list carries it (the shift is
// switched off). The sound inputs set the zone up.
struct ZoneRow {
  const char* input;
  float value;
};
void PrintTo(const ZoneRow& r, std::ostream* os) { *os << r.input << "=" << r.value; }

// Serves both TEST_P and TEST_F. A TEST_F on this class has no parameter, so it must not call
// GetParam().
class McOffsetZoneNonFinite : public mctest::GearRig, public ::testing::WithParamInterface<ZoneRow> {
 protected:
  // MasterVelocity is not set and keeps the 0 of the caller's zeroed struct. The zone from 4 to 8
  // lies within the master interval of 10, and StartShift stays 0, so these inputs set the zone up
  // without starting a shift.
  void sound(MC_KV_OffsetZone_typ& z) {
    z.Slave = x2;
    z.OffsetShift = 1.0f;
    z.Velocity = 4.0f;
    z.Acceleration = 400.0f;
    z.MasterInterval = 10.0f;
    z.ZoneStart = 4.0f;
    z.ZoneEnd = 8.0f;
    z.MasterMode = 256;
    z.Enable = 1;
  }
  // Has to come after sound(), which would overwrite the changed input.
  static void set(MC_KV_OffsetZone_typ& z, const std::string& in, float v) {
    if (in == "OffsetShift") z.OffsetShift = v;
    if (in == "Velocity") z.Velocity = v;
    if (in == "Acceleration") z.Acceleration = v;
    if (in == "MasterInterval") z.MasterInterval = v;
    if (in == "ZoneStart") z.ZoneStart = v;
    if (in == "ZoneEnd") z.ZoneEnd = v;
    if (in == "MasterVelocity") z.MasterVelocity = v;
  }
};

TEST_P(McOffsetZoneNonFinite, ZoneInputsNonFinite) {
  const ZoneRow& r = GetParam();
  MC_GearIn_typ g{};
  gearX2(g);
  // An ASSERT inside gearX2() leaves only that helper, so the test has to stop itself when the
  // coupling failed.
  if (HasFatalFailure()) return;
  MC_KV_OffsetZone_typ z{};
  sound(z);
  set(z, r.input, r.value);
  std::string text;
  std::vector<mctest::ListEntries> lists;
  for (int i = 0; i < 300 && !z.Valid && !z.Error; ++i) {
    mctest::recordListCall(x2, "zone", i, [&] { MC_KV_OffsetZone(&z); return 0; }, text, lists);
    // The coupling's own block goes on being called each cycle, outside the recorder, so `lists`
    // is filled from the zone block's calls.
    MC_GearIn(&g);
    step();
  }
  EXPECT_TRUE(z.Error);
  EXPECT_EQ(z.ErrorID, 29217u);
  EXPECT_TRUE(lists.empty()) << text;
}

// The index in the name is needed because inputs occur more than once: OffsetShift gives
// OffsetShift_0 and OffsetShift_1.
INSTANTIATE_TEST_SUITE_P(
    Table, McOffsetZoneNonFinite,
    ::testing::Values(ZoneRow{"OffsetShift", kNaN}, ZoneRow{"OffsetShift", kInf}, ZoneRow{"Velocity", kNaN},
                      ZoneRow{"Velocity", -kInf}, ZoneRow{"Acceleration", kNaN}, ZoneRow{"Acceleration", kInf},
                      ZoneRow{"MasterInterval", kNaN}, ZoneRow{"MasterInterval", kInf}, ZoneRow{"ZoneStart", kNaN},
                      ZoneRow{"ZoneStart", -kInf}, ZoneRow{"ZoneEnd", kNaN}, ZoneRow{"ZoneEnd", -kInf},
                      ZoneRow{"ZoneEnd", kInf}, ZoneRow{"MasterVelocity", kNaN}, ZoneRow{"MasterVelocity", kInf}),
    [](const ::testing::TestParamInfo<ZoneRow>& p) { return std::string(p.param.input) + "_" + std::to_string(p.index); });

TEST_F(McOffsetZoneNonFinite, ZoneEndTurningNaNBeforeTheShiftEndsItNonFinite) {
  MC_GearIn_typ g{};
  gearX2(g);
  if (HasFatalFailure()) return;
  MC_KV_OffsetZone_typ z{};
  sound(z);
  // The set-up runs without the recorder, since its lists are expected; recording starts once the
  // zone is valid.
  for (int i = 0; i < 3000 && !z.Valid && !z.Error; ++i) {
    MC_KV_OffsetZone(&z);
    MC_GearIn(&g);
    step();
  }
  ASSERT_TRUE(z.Valid) << z.ErrorID << ": " << logText();
  // The NaN arrives after the inputs were accepted at the start, so this reaches the check made
  // when the shift begins.
  z.ZoneEnd = kNaN;
  z.StartShift = 1;
  std::string text;
  std::vector<mctest::ListEntries> lists;
  for (int i = 0; i < 300 && !z.Error; ++i) {
    mctest::recordListCall(x2, "zone", i, [&] { MC_KV_OffsetZone(&z); return 0; }, text, lists);
    MC_GearIn(&g);
    step();
  }
  EXPECT_EQ(z.ErrorID, 29217u);
  // The mask keeps the exponent bits, which are all ones for NaN and for both infinities. An entry
  // of 8.0f is 0x41000000, stays 0x41000000 under the mask and passes; a NaN gives 0x7F800000 and
  // fails.
  const uint32_t nan_bits = 0x7FC00000u;
  for (const auto& l : lists)
    for (const auto& e : l) EXPECT_NE(e.second & 0x7F800000u, nan_bits & 0x7F800000u) << e.first << ": " << text;
  EXPECT_FALSE(z.ShiftStarted);
}

// The shift blocks on the geared X2 (MC_KV_Phasing, MC_KV_Offset, MC_Phasing,
// MC_KV_OffsetVelocity): each REAL input not finite (and the shift beyond the drive's 32
// bits once scaled, a negative acceleration of the offset velocity) ends the start in
// 29217 before any list; the sound row starts (its list reaches the NC manager).
enum class Shift { KvPhasing, KvOffset, Phasing, OffsetVelocity };
struct ShiftRow {
  Shift blk;
  const char* input;
  float value;
  bool refused;
};
void PrintTo(const ShiftRow& r, std::ostream* os) { *os << r.input << "=" << r.value; }

class McShiftNonFinite : public mctest::GearRig, public ::testing::WithParamInterface<ShiftRow> {};

TEST_P(McShiftNonFinite, ShiftInputsNonFinite) {
  const ShiftRow& r = GetParam();
  MC_GearIn_typ g{};
  gearX2(g);
  if (HasFatalFailure()) return;
  const std::string in = r.input;
  // Picks the row's value for the input it names. For a Velocity row with NaN, PhaseShift stays 1,
  // Velocity becomes NaN and Acceleration stays 20.
  const auto v = [&](const char* name, float sound) { return in == name ? r.value : sound; };
  std::string text;
  std::vector<mctest::ListEntries> lists;
  uint16_t error = 0;
  // Generic over the block's type; it leaves its result in `error` and `lists` of the test, and
  // keeps calling MC_GearIn so that the coupling is served during the start.
  const auto run = [&](auto& b, auto&& call) {
    for (int i = 0; i < 300 && !b.Error && lists.empty(); ++i) {
      mctest::recordListCall(x2, "shift", i, [&] { call(); return 0; }, text, lists);
      MC_GearIn(&g);
      step();
    }
    error = b.Error ? b.ErrorID : 0;
  };
  switch (r.blk) {
    case Shift::KvPhasing:
    case Shift::KvOffset: {
      // MC_KV_Phasing and MC_KV_Offset take the same struct, so one set of inputs serves both.
      // StartShift stays 0: the list a sound row waits for comes from the set-up, not from a
      // shift.
      MC_KV_Phasing_typ b{};
      b.Slave = x2;
      b.PhaseShift = v("PhaseShift", 1.0f);
      b.Velocity = v("Velocity", 2.0f);
      b.Acceleration = v("Acceleration", 20.0f);
      b.StartPosition = v("StartPosition", 0.0f);
      b.ReferenceVelocity = v("ReferenceVelocity", 0.0f);
      b.ProfileMode = 1;
      b.Enable = 1;
      if (r.blk == Shift::KvPhasing) run(b, [&] { MC_KV_Phasing(&b); });
      else run(b, [&] { MC_KV_Offset(&b); });
      break;
    }
    case Shift::Phasing: {
      MC_Phasing_typ b{};
      b.Master = x1;
      b.Slave = x2;
      b.PhaseShift = v("PhaseShift", 1.0f);
      b.Velocity = v("Velocity", 2.0f);
      b.Acceleration = v("Acceleration", 20.0f);
      b.Execute = 1;
      run(b, [&] { MC_Phasing(&b); });
      break;
    }
    case Shift::OffsetVelocity: {
      MC_KV_OffsetVelocity_typ b{};
      b.Slave = x2;
      b.Velocity = v("Velocity", 0.5f);
      b.Acceleration = v("Acceleration", 50.0f);
      b.Enable = 1;
      run(b, [&] { MC_KV_OffsetVelocity(&b); });
      break;
    }
  }
  if (r.refused) {
    EXPECT_EQ(error, 29217u) << logText();
    EXPECT_TRUE(lists.empty()) << text;
  } else {
    EXPECT_EQ(error, 0u) << logText();
    EXPECT_FALSE(lists.empty()) << "the shift's list reaches the NC manager";
  }
}

// 40 rows: 11 inputs with three values that are not finite, three finite ones to be refused, and
// one sound row for each of the four blocks.
std::vector<ShiftRow> shiftRows() {
  std::vector<ShiftRow> v;
  const struct {
    Shift blk;
    const char* input;
  } inputs[] = {{Shift::KvPhasing, "PhaseShift"},     {Shift::KvPhasing, "Velocity"},
                {Shift::KvPhasing, "Acceleration"},   {Shift::KvPhasing, "StartPosition"},
                {Shift::KvPhasing, "ReferenceVelocity"}, {Shift::KvOffset, "PhaseShift"},
                {Shift::Phasing, "PhaseShift"},       {Shift::Phasing, "Velocity"},
                {Shift::Phasing, "Acceleration"},     {Shift::OffsetVelocity, "Velocity"},
                {Shift::OffsetVelocity, "Acceleration"}};
  for (const auto& i : inputs)
    for (float x : {kNaN, kInf, -kInf}) v.push_back({i.blk, i.input, x, true});
  v.push_back({Shift::KvPhasing, "PhaseShift", 3e6f, true});   // 3e9 drive units
  // The negative side of the range: with a factor of 1000 this is -3e9, below the smallest 32-bit
  // value -2147483648.
  v.push_back({Shift::Phasing, "PhaseShift", -3e6f, true});
  v.push_back({Shift::OffsetVelocity, "Acceleration", -1.0f, true});
  // No input is called "none", so the lambda in the test returns the sound value throughout and
  // the 0 is never used.
  for (Shift s : {Shift::KvPhasing, Shift::KvOffset, Shift::Phasing, Shift::OffsetVelocity})
    v.push_back({s, "none", 0.0f, false});
  return v;
}

// The name table follows the order of Shift. The index keeps repeated inputs apart, as in
// KvPhasing_PhaseShift_0 for NaN and KvPhasing_PhaseShift_33 for 3e6.
std::string shiftRowName(const ::testing::TestParamInfo<ShiftRow>& p) {
  static const char* b[] = {"KvPhasing", "KvOffset", "Phasing", "OffsetVelocity"};
  return std::string(b[static_cast<int>(p.param.blk)]) + "_" + p.param.input + "_" + std::to_string(p.index);
}

INSTANTIATE_TEST_SUITE_P(Table, McShiftNonFinite, ::testing::ValuesIn(shiftRows()), shiftRowName);

}  // namespace

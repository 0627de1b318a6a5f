// The absolute-encoder and multiturn arithmetic: the helpers, the absolute position, the
// range set-up with and without a period, the corrections by one range and the restore
// offset after power-up, on hand-computed encoder data blocks; malformed blocks refused.
#include <gtest/gtest.h>
#include <cstdint>
#include "mc_multiturn.h"
#include "orv10/mc/mc_errors.h"

namespace {

// The single failure code these tests accept from the arithmetic: the refusal checks expect
// exactly it, and the last test rejects every status other than 0 and this one.
constexpr uint16_t kNotPossible = mcERR_HOMING_NOT_POSSIBLE;

// Turn position 1024 of 4096, turn 3 of 16, 3600 units per turn: 900 + 10800 units.
MC_ENC_BLOCK block(int32_t direction = 0) { return {1024, 3, 0, 16, 1, 3600, 4096, direction}; }

TEST(McMultiturn, Helpers) {
  struct G { int64_t a, b, g; };
  // INT64_MIN % -1 overflows in C++ and traps on x86, so the last row needs GCD to get to -1
  // without that division. The rows with a 0 give the other operand back.
  for (G c : {G{12, 18, 6}, G{5, 0, 5}, G{0, 7, 7}, G{INT64_MIN, -1, -1}})
    EXPECT_EQ(GCD(c.a, c.b), c.g) << c.a << "," << c.b;
  struct N { int32_t n, d; };
  // The expected results are powers of two not below n, starting at 2, so 1 and -5 both give 2.
  // None of them divides 77, so the first argument does not hold the result back.
  for (N c : {N{1, 2}, N{2, 2}, N{3, 4}, N{1025, 2048}, N{-5, 2}})
    EXPECT_EQ(NextDivisor(77, c.n), c.d) << c.n;
  // The next power of two above INT32_MAX is 2^31, which an int32_t cannot hold. The search
  // therefore ends at 2^30, and here the result is smaller than n.
  EXPECT_EQ(NextDivisor(0, INT32_MAX), 0x40000000) << "capped instead of overflowing";
  struct P { int32_t v; int r; };
  // 0 and INT32_MIN would both pass a bare v & (v - 1) bit test, the latter because its pattern
  // has a single bit set; both must give 0.
  for (P c : {P{1, 1}, P{4096, 1}, P{0, 0}, P{6, 0}, P{-8, 0}, P{INT32_MIN, 0}})
    EXPECT_EQ(InputIsTwoPowN(c.v), c.r) << c.v;
}

TEST(McMultiturn, AbsolutePositionAndPhase) {
  int64_t pos = 0;
  MC_ENC_BLOCK normal = block();
  ASSERT_EQ(CalculateAbsoluteEncoderPositionLL(&normal, &pos), 0u);
  EXPECT_EQ(pos, 11700);
  // Direction 255 negates the whole sum, turn part included: -(900 + 10800).
  MC_ENC_BLOCK inv = block(255);
  ASSERT_EQ(CalculateAbsoluteEncoderPositionLL(&inv, &pos), 0u);
  EXPECT_EQ(pos, -11700);
  int32_t low = 0;
  ASSERT_EQ(CalculateAbsoluteEncoderPosition(&inv, &low), 0u);
  EXPECT_EQ(low, -11700);
  // The phase within mtRange turns: turn 19 of a 16-turn range is turn 3.
  MC_ENC_BLOCK b = block();
  b.turnCount = 19;
  ASSERT_EQ(RecoverMTPhase(&b, 16, &pos), 0u);
  EXPECT_EQ(pos, 11700);
  // 1/3 unit per step: the two terms round down separately, the phase's sum once.
  MC_ENC_BLOCK third = {1, 1, 0, 16, 3, 1, 1, 0};
  ASSERT_EQ(CalculateAbsoluteEncoderPositionLL(&third, &pos), 0u);
  EXPECT_EQ(pos, 0) << "1/3 + 1/3 each rounded down";
  ASSERT_EQ(RecoverMTPhase(&third, 16, &pos), 0u);
  EXPECT_EQ(pos, 0) << "(1 + 1) / 3";
  // Tells the two roundings apart: a single division gives 3 / 3 = 1, while rounding 2/3 and 1/3
  // down separately would give 0.
  third.turnCount = 2;
  ASSERT_EQ(RecoverMTPhase(&third, 16, &pos), 0u);
  EXPECT_EQ(pos, 1) << "(2 + 1) / 3";
}

TEST(McMultiturn, RangeSetUp) {
  struct Case {
    const char* what;
    MC_ENC_BLOCK b;
    int32_t period;
    int32_t position;
    uint16_t status;
    int32_t mtRange, stepInt, stepIntInPeriod, periodBase;
    uint32_t ratioNum, stepDen, stepNum;
    uint8_t overflow;
    float halfRange;
  };
  // The range is turns * ratioNum / ratioDen: 16 * 3600 = 57600, which leaves 21600 after one
  // period of 36000. 65536 * 100000 does not fit 32 bits, so with a period the turns are cut to
  // 16384, the largest power of two whose product does fit; 1638400000 mod 36000 is 4000. 112/3 is
  // kept as 37 with remainder 1 over 3. The period base rounds towards minus infinity, so -100
  // belongs to -36000.
  const Case cases[] = {
      {"16 turns, no period", block(), 0, 5000, 0, 16, 57600, 0, 0, 3600, 1, 0, 0, 2880.0f},
      {"16 turns, period 36000", block(), 36000, 40000, 0, 16, 57600, 21600, 36000, 3600, 1, 0, 0,
       2880.0f},
      {"negative position below its period", block(), 36000, -100, 0, 16, 57600, 21600, -36000,
       3600, 1, 0, 0, 2880.0f},
      {"65536 turns overflowing, period 36000", {0, 0, 0, 65536, 1, 100000, 4096, 0}, 36000, 0, 0,
       16384, 1638400000, 4000, 0, 100000, 1, 0, 1, 81920000.0f},
      {"7 units in 3 per turn, period 10: range 112/3", {0, 0, 0, 16, 3, 7, 4096, 0}, 10, 0, 0,
       16, 37, 7, 0, 7, 3, 1, 0, 1.8f},
  };
  for (const Case& c : cases) {
    MC_MT_RANGE r{};
    ASSERT_EQ(McMtRangeSetup(&c.b, c.period, 0.1f, c.position, &r), c.status) << c.what;
    EXPECT_EQ(r.mtRange, c.mtRange) << c.what;
    EXPECT_EQ(r.ratioNum, c.ratioNum) << c.what;
    EXPECT_EQ(r.stepDen, c.stepDen) << c.what;
    EXPECT_EQ(r.stepInt, c.stepInt) << c.what;
    EXPECT_EQ(r.stepNum, c.stepNum) << c.what;
    EXPECT_EQ(r.rangeOverflow, c.overflow) << c.what;
    // Half the integer range times the 0.1 factor passed in, halved as an integer: 37 / 2 = 18
    // gives 1.8, not 1.85.
    EXPECT_FLOAT_EQ(r.encoderHalfRange, c.halfRange) << c.what;
    if (c.period != 0) {
      EXPECT_EQ(r.stepIntInPeriod, c.stepIntInPeriod) << c.what;
      // Taking whole periods out of the range leaves its fraction alone, so both numerators are
      // equal.
      EXPECT_EQ(r.stepNumInPeriod, c.stepNum) << c.what;
      EXPECT_EQ(r.periodBase, c.periodBase) << c.what;
    }
  }
  MC_MT_RANGE r{};
  MC_ENC_BLOCK odd = {0, 0, 0, 65535, 1, 100000, 4096, 0};
  // 16384 divides 65536, so the reduced phase stays continuous when the turn counter wraps. 65535
  // is no power of two and cannot be cut that way.
  EXPECT_EQ(McMtRangeSetup(&odd, 36000, 0.1f, 0, &r), kNotPossible)
      << "an overflowing range with a period needs a power of two";
  EXPECT_EQ(McMtRangeSetup(&odd, 0, 0.1f, 0, &r), 0u) << "without a period it only overflows";
  EXPECT_EQ(r.rangeOverflow, 1u);
  EXPECT_EQ(r.mtRange, 65535);
}

// A ratio denominator, turn resolution or turn range of 0 divides by zero: refused.
TEST(McMultiturn, BlocksThatCannotDivideAreRefused) {
  MC_ENC_BLOCK den0 = block(), res0 = block(), range0 = block();
  den0.ratioDen = 0;
  res0.turnRes = 0;
  range0.turnRange = 0;
  int64_t v;
  MC_MT_RANGE r{};
  MC_MT_WORDS w{};
  int32_t off;
  for (const MC_ENC_BLOCK* b : {&den0, &res0}) {
    EXPECT_EQ(CalculateAbsoluteEncoderPositionLL(b, &v), kNotPossible);
    EXPECT_EQ(RecoverMTPhase(b, 16, &v), kNotPossible);
    EXPECT_EQ(McMtRangeSetup(b, 0, 1.0f, 0, &r), kNotPossible);
    EXPECT_EQ(McMtRangeSetup(b, 3600, 1.0f, 0, &r), kNotPossible);
  }
  EXPECT_EQ(RecoverMTPhase(&range0, 0, &v), kNotPossible);
  // A turn range of 0 passes the set-up, so the refusal has to come from the record, where the
  // phase is taken modulo that range.
  ASSERT_EQ(McMtRangeSetup(&range0, 3600, 1.0f, 0, &r), 0u);
  EXPECT_EQ(McMtRecordInit(&range0, &r, 3600, 0, 0, &w), kNotPossible) << "phase mod 0 turns";
  MC_MT_RANGE zero{};
  MC_ENC_BLOCK good = block();
  EXPECT_EQ(McMtRestoreOffset(&good, &zero, 3600, &w, &off), kNotPossible)
      << "a stepDen of 0 never set up";
  EXPECT_EQ(McMtRestoreOffset(&good, &zero, 0, &w, &off), kNotPossible);
}

// With a period 36000 and a range of 57600 units (21600 in the period), half is 28800.
TEST(McMultiturn, CorrectMTDiffByOneRange) {
  MC_ENC_BLOCK b = block();  // phase 11700
  MC_MT_RANGE r{};
  ASSERT_EQ(McMtRangeSetup(&b, 36000, 1.0f, 0, &r), 0u);
  struct Case { int32_t r0, phase; };
  const Case cases[] = {
      {11700 - 28800, 5000},   // exactly half a range below: unchanged
      {11700 + 28800, 5000},   // exactly half above: unchanged
      {11700 - 28801, 5000 - 21600 + 36000},
      {11700 + 28801, 5000 + 21600},
  };
  // The correction looks at phase minus r0. At +28801 the encoder must have wrapped backwards, so
  // a range comes off: 5000 - 21600 + 36000 = 19400. At -28801 it wrapped forwards and the range
  // is added: 26600. The comparison is strict, so exactly half changes nothing.
  for (const Case& c : cases) {
    MC_MT_WORDS w{c.r0, 5000, 0, 0, 0, 0};
    ASSERT_EQ(CorrectMTDiff(&b, &r, 36000, c.r0, &w), 0u);
    EXPECT_EQ(w.periodPhase, c.phase) << c.r0;
    EXPECT_EQ(w.stepRem, 0) << c.r0;
  }
  // A fractional range carries through the remainder: 112/3 units, 7/3 in period 10.
  MC_ENC_BLOCK f = {0, 0, 0, 16, 3, 7, 4096, 0};
  ASSERT_EQ(McMtRangeSetup(&f, 10, 1.0f, 0, &r), 0u);
  MC_MT_WORDS w{100, 9, 2, 0, 0, 0};
  ASSERT_EQ(CorrectMTDiff(&f, &r, 10, 100, &w), 0u);  // u = 0 - 100 < -18
  EXPECT_EQ(w.stepRem, 0) << "2 + 1 carries";
  EXPECT_EQ(w.periodPhase, (9 + 7 + 1) - 10);
}

// Homed, powered off, the encoder moved on 2500 units across its wrap: the restore offset
// puts the axis where it went.
TEST(McMultiturn, RestoreAcrossTheEncoderWrap) {
  MC_ENC_BLOCK homed = block();
  MC_MT_RANGE r{};
  // Without a period: homed at 11700 + 500 with HomingOffset 500.
  ASSERT_EQ(McMtRangeSetup(&homed, 0, 1.0f, 12200, &r), 0u);
  MC_MT_WORDS w{};
  ASSERT_EQ(McMtRecordInit(&homed, &r, 0, 12200, 500, &w), 0u);
  EXPECT_EQ(w.stepBase, 500);
  EXPECT_EQ(w.posInStep, 11700);
  int32_t off = 0;
  // The restore updates the words it is given, as the changed periodPhase at the end of this test
  // shows, so it works on a copy and w stays as homed.
  MC_MT_WORDS same = w;
  ASSERT_EQ(McMtRestoreOffset(&homed, &r, 0, &same, &off), 0u);
  EXPECT_EQ(off, 500) << "no travel";
  MC_MT_WORDS late = w;
  late.posInStep = 56000;  // the hook kept the axis at 56500 before power-off
  MC_ENC_BLOCK after = block();
  after.turnCount = 0;  // 900 units past the wrap at 57600
  // 900 - 56000 is below -28800, so one range is added to the offset: 500 + 57600 = 58100, and 900
  // + 58100 = 59000.
  ASSERT_EQ(McMtRestoreOffset(&after, &r, 0, &late, &off), 0u);
  EXPECT_EQ(900 + off, 56500 + 2500);

  // With a period 36000: record word 0 at 56000, phase 5000, base 11700: 13300 in the period.
  ASSERT_EQ(McMtRangeSetup(&homed, 36000, 1.0f, 0, &r), 0u);
  MC_MT_WORDS p{56000, 5000, 0, 11700, 0, 0};
  // The same wrap raises the phase to 26600, and 900 + 26600 - 11700 = 15800 is the position in
  // the period.
  ASSERT_EQ(McMtRestoreOffset(&after, &r, 36000, &p, &off), 0u);
  EXPECT_EQ(900 + off, 13300 + 2500);
  EXPECT_EQ(p.periodPhase, 5000 + 21600);
}

TEST(McMultiturn, RecordInitWithAPeriod) {
  MC_ENC_BLOCK b = block();
  b.reference = 20000;
  MC_MT_RANGE r{};
  ASSERT_EQ(McMtRangeSetup(&b, 36000, 1.0f, 50000, &r), 0u);
  MC_MT_WORDS w{};
  ASSERT_EQ(McMtRecordInit(&b, &r, 36000, 50000, 0, &w), 0u);
  EXPECT_EQ(w.mtRefPos, 50000 - 11700);
  EXPECT_EQ(w.posInStep, 11700);
  // The base makes posInStep minus stepBase equal the reference modulo the period: 11700 - 27700 =
  // -16000, which is 20000. The added period keeps the base from being negative.
  EXPECT_EQ(w.stepBase, 11700 - 20000 + 36000);
  EXPECT_EQ(w.periodPhase, 0);
  EXPECT_EQ(w.stepRem, 0);
  MC_ENC_BLOCK inv = b;
  inv.direction = 255;
  ASSERT_EQ(McMtRecordInit(&inv, &r, 36000, 50000, 0, &w), 0u);
  EXPECT_EQ(w.posInStep, -11700);
  EXPECT_EQ(w.stepBase, -11700 - 20000 + 36000 * 1);
}

TEST(McMultiturn, OverflowingRangeWithoutPeriod) {
  MC_ENC_BLOCK b = {0, 100, 0, 65536, 1, 100000, 4096, 0};
  MC_MT_RANGE r{};
  ASSERT_EQ(McMtRangeSetup(&b, 0, 1.0f, 0, &r), 0u);
  ASSERT_EQ(r.rangeOverflow, 1u);
  MC_MT_WORDS w{};
  ASSERT_EQ(McMtRecordInit(&b, &r, 0, 0, 700, &w), 0u);
  EXPECT_EQ(w.posInStep, 100) << "the turn count";
  // The range is 6553600000 units, so only its low 32 bits are kept. The offsets wrap modulo 2^32,
  // and the sums are done unsigned because signed overflow is undefined.
  const int32_t q = (int32_t)(uint32_t)(100000ull * 65536ull);
  struct Case { int32_t count, r0; int32_t off; };
  // The differences are in turns, with half the range at 32768: 10 after 65530 is a forward wrap
  // and adds q, while 65530 after 10 is a backward wrap and subtracts it.
  for (Case c : {Case{10, 10, 700}, Case{10, 65530, (int32_t)(700u + (uint32_t)q)},
                 Case{65530, 10, (int32_t)(700u - (uint32_t)q)}}) {
    int32_t off = 0;
    b.turnCount = c.count;
    ASSERT_EQ(GetRefOffsetGTDINT(&b, &r, c.r0, 700, &off), 0u);
    EXPECT_EQ(off, c.off) << c.count << " after " << c.r0;
  }
}

// Drive data are outside input: any block through every step returns, failing with 29214.
TEST(McMultiturn, ArbitraryBlocksNeverTrap) {
  const int32_t edges[] = {0, 1, -1, 2, 255, 4096, 65536, INT32_MAX, INT32_MIN, 3600};
  // A fixed seed makes the sequence the same in each run, so a failing block can be reproduced.
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  auto next = [&]() -> int32_t {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    uint32_t v = (uint32_t)(seed >> 33);
    // Three draws in four take an edge value, since evenly spread 32-bit numbers would hardly ever
    // hit 0, -1 or INT32_MIN. The 10 must match the length of edges.
    return (v & 3) ? edges[v % 10] : (int32_t)(v * 2654435761u);
  };
  for (int i = 0; i < 20000; ++i) {
    MC_ENC_BLOCK b;
    int32_t* words = &b.turnPos;
    // Fills the block as eight consecutive int32_t words from turnPos on; a changed layout of
    // MC_ENC_BLOCK has to be followed here.
    for (int k = 0; k < 8; ++k) words[k] = next();
    int32_t period = (i & 1) ? 0 : next();
    MC_MT_RANGE r{};
    MC_MT_WORDS w{next(), next(), next(), next(), 0, 0};
    int32_t off;
    int64_t v;
    // A braced list is evaluated left to right, so the set-up fills r before the record and the
    // restore read it. They run even when an earlier step failed, and so also meet a range that
    // was never set up.
    uint16_t s[] = {CalculateAbsoluteEncoderPositionLL(&b, &v), RecoverMTPhase(&b, next(), &v),
                    McMtRangeSetup(&b, period, 1.0f, next(), &r),
                    McMtRecordInit(&b, &r, period, next(), next(), &w),
                    McMtRestoreOffset(&b, &r, period, &w, &off)};
    for (uint16_t st : s) ASSERT_TRUE(st == 0 || st == kNotPossible) << st;
  }
}

}  // namespace

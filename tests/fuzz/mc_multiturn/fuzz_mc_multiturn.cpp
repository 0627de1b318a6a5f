// Fuzzes the multiturn arithmetic with what a drive and the permanent memory may hold:
// the input is a 32-byte encoder data block, then the period, the axis position, the
// homing offset and the four words of an endless record (missing bytes are 0). Every
// operation either succeeds or refuses with 29214 ("Homing procedure not possible"); none
// traps (a division by zero or an overflowing division ends the run). A range set up
// without a refusal has a denominator.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "mc_encoder_home_calc.h"
#include "mc_multiturn.h"

namespace {
void fail() { __builtin_trap(); }
void expect_status(uint16_t st) {
  if (st != 0 && st != 29214u) fail();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t n) {
  uint8_t buf[32 + 4 * 3 + 16] = {};
  std::memcpy(buf, in, n < sizeof buf ? n : sizeof buf);
  MC_ENC_BLOCK b;
  std::memcpy(&b, buf, sizeof b);
  int32_t period, position, homing_offset;
  std::memcpy(&period, buf + 32, 4);
  std::memcpy(&position, buf + 36, 4);
  std::memcpy(&homing_offset, buf + 40, 4);
  MC_MT_WORDS rec{};
  std::memcpy(&rec, buf + 44, 16);

  int64_t pos64 = 0, phase = 0;
  int32_t pos32 = 0;
  expect_status(CalculateAbsoluteEncoderPositionLL(&b, &pos64));
  expect_status(CalculateAbsoluteEncoderPosition(&b, &pos32));
  expect_status(RecoverMTPhase(&b, b.turnRange, &phase));
  MC_MT_RANGE r{};
  const uint16_t setup = McMtRangeSetup(&b, period, 1.0f, position, &r);
  expect_status(setup);
  if (setup == 0) {
    if (r.stepDen == 0) fail();
    MC_MT_WORDS w{};
    expect_status(McMtRecordInit(&b, &r, period, position, homing_offset, &w));
    MC_MT_WORDS loaded = rec;
    int32_t offset = 0;
    expect_status(McMtRestoreOffset(&b, &r, period, &loaded, &offset));
    MC_MT_WORDS c = rec;
    if (period != 0) expect_status(CorrectMTDiff(&b, &r, period, rec.posInStep, &c));
    expect_status(CorrectRefOffset(&b, &r, &c));
    expect_status(GetRefOffsetGTDINT(&b, &r, rec.posInStep, rec.stepBase, &offset));
  }
  int64_t range = 0;
  uint32_t rem = 0;
  const uint16_t er = McExtEncoderRange(b.turnRange, b.ratioNum, b.ratioDen, &range, &rem);
  expect_status(er);
  if (er == 0) {
    int64_t p = (int64_t)((uint64_t)(uint32_t)rec.posInStep | (uint64_t)(uint32_t)rec.periodPhase << 32);
    int32_t acc = rec.stepRem, base = rec.stepBase;
    McExtEncoderCorrect(pos64, range, rem, b.ratioDen, &p, &acc, &base);
  }
  return 0;
}

/* The encoder homing block's arithmetic (see mc_encoder_home_calc.h). */
#include "mc_encoder_home_calc.h"
#include "mc_encoder_index.h"
#include "orv10/mc/mc_errors.h"
#include <string.h>

/* Side-effect-free arithmetic for encoder homing: entry selection, command bytes, refresh limits,
   and an external encoder's range with its correction. The functions share no state and write only
   through the pointers they are given. McEncoderHomeIndex sets *index only when it returns 0. The
   range and remainder from McExtEncoderRange go into McExtEncoderCorrect together with the same
   denominator, because the remainder counts in fractions of it. */
uint16_t McEncoderHomeIndex(uint8_t code, uint8_t encoder, uint8_t* index) {
  const int second_to_fourth = encoder >= 2 && encoder <= 4;
  switch (code) {
    case 0:
    case 1:
      if (encoder == 0) *index = 0;
      else if (second_to_fourth) *index = (uint8_t)(encoder - 1u);
      else return mcERR_SCALED_VALUE;
      return 0;
    case 4: case 5: case 6: case 7: case 8: case 9:
      if (encoder > 1) return mcERR_SCALED_VALUE;
      *index = encoder;
      return 0;
    case 12:
    case 128:
      if (encoder != (code == 12 ? 1u : 2u)) return mcERR_SCALED_VALUE;
      *index = 2;
      return 0;
    case 129:
      if (encoder == 1) *index = 1;
      else if (second_to_fourth) *index = (uint8_t)(encoder - 1u);
      else return mcERR_SCALED_VALUE;
      return 0;
    default:
      /* the number is the index itself: only the channel's entries exist */
      if (encoder >= MC_EXT_ENC_ENTRIES) return mcERR_SCALED_VALUE;
      *index = encoder;
      return 0;
  }
}

uint16_t McEncoderHomeCommand(uint8_t mode, float position, int32_t offset, int simulated, uint8_t out[6]) {
  int32_t pos = offset;
  uint8_t procedure = 0, flags = 0;
  switch (mode) {
    case 1:
    case 5: {
      const float x = position < 0.0f ? position - 0.5f : position + 0.5f;
      /* The negated test also refuses NaN, which fails both comparisons; the cast below is defined
         only inside this range. Half was added away from zero, so 2.5 becomes 3 and -2.5 becomes
         -3. */
      if (!(x > -2147483648.0f && x < 2147483648.0f)) return mcERR_SCALED_VALUE;
      pos = (int32_t)x;
      flags = mode == 5 ? 8u : 0u;
      break;
    }
    case 4: procedure = 5; break;
    case 11: procedure = simulated ? 0u : 5u; break;
    default: return mcERR_SCALED_VALUE;
  }
  memcpy(out, &pos, 4);
  out[4] = procedure;
  out[5] = flags;
  return 0;
}

/* Rounds up: 12000 us against a 5000 us cycle gives (12000 + 4999) / 5000 = 3. */
static uint32_t ceil_div(uint64_t x, uint32_t y) { return y ? (uint32_t)((x + y - 1u) / y) : 0u; }

uint32_t McRefreshLimitModule(uint32_t module_us, uint32_t divider, uint32_t areas, uint32_t cycle_us) {
  return ceil_div((uint64_t)module_us * divider * areas, cycle_us);
}

uint32_t McRefreshLimitList(uint32_t list_us, uint32_t areas, uint32_t cycle_us) {
  return ceil_div((uint64_t)list_us * areas, cycle_us);
}

uint16_t McExtEncoderRange(int32_t turnRange, int32_t ratioNum, int32_t ratioDen, int64_t* range, uint32_t* rem) {
  if (ratioDen == 0) return mcERR_HOMING_NOT_POSSIBLE;
  /* Turn range 1000 with ratio 7/3 gives product 7000, range 2333 and remainder 1. */
  const int64_t prod = (int64_t)turnRange * ratioNum;
  *range = (int64_t)((uint64_t)prod / (uint64_t)(int64_t)ratioDen);
  *rem = (uint32_t)((uint64_t)prod - (uint64_t)((int64_t)ratioDen * (int32_t)(uint32_t)(uint64_t)*range));
  return 0;
}

void McExtEncoderCorrect(int64_t a, int64_t range, uint32_t rem, int32_t den, int64_t* pos, int32_t* acc,
                         int32_t* offset) {
  const int64_t d = (int64_t)((uint64_t)a - (uint64_t)*pos), half = range / 2;
  const int32_t low = (int32_t)(uint32_t)(uint64_t)range;
  if (d > half) {
    *acc = (int32_t)((uint32_t)*acc - rem);
    *offset = (int32_t)((uint32_t)*offset - (uint32_t)low);
    /* *acc carries the fraction in units of 1/den. With range 2333, rem 1, den 3 and *acc 0, the
       offset first drops by 2333 and *acc becomes -1; borrowing one unit then leaves *acc 2 and
       the offset 2334 lower. */
    if (*acc < 0) {
      *acc = (int32_t)((uint32_t)*acc + (uint32_t)den);
      *offset = (int32_t)((uint32_t)*offset - 1u);
      *pos += 1;
    }
  } else if (d < -half) {
    *acc = (int32_t)((uint32_t)*acc + rem);
    *offset = (int32_t)((uint32_t)*offset + (uint32_t)low);
    if (*acc >= den) {
      *acc = (int32_t)((uint32_t)*acc - (uint32_t)den);
      *offset = (int32_t)((uint32_t)*offset + 1u);
      *pos -= 1;
    }
  }
}

/* Absolute-encoder and multiturn arithmetic (see mc_multiturn.h). Every quotient is the
 * unsigned 64-bit division of a signed 64-bit product by a sign-extended 32-bit divisor,
 * which for the non-negative values an encoder delivers is floor division; sums that may
 * wrap are formed in unsigned words. */
#include "mc_multiturn.h"
#include "orv10/mc/mc_errors.h"

/* x / y as the unsigned 64-bit division, y sign-extended. y != 0. */
static int64_t udiv(int64_t x, int32_t y) {
  /* The cast through int64_t sign-extends y before it turns unsigned, so a negative divisor
     becomes a number close to 2^64. udiv(7, 2) is 3, while udiv(7, -2) is 0. */
  return (int64_t)((uint64_t)x / (uint64_t)(int64_t)y);
}
static int32_t lo(int64_t v) { return (int32_t)(uint32_t)(uint64_t)v; }
static int32_t add32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
static int32_t sub32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }
static int32_t sgn(const MC_ENC_BLOCK* b) { return b->direction == 255 ? -1 : 1; }
/* Negation goes through sub32, so INT32_MIN wraps back to itself instead of overflowing a signed
   word. */
static int32_t mul_s(int32_t v, int32_t s) { return s < 0 ? sub32(0, v) : v; }

int64_t GCD(int64_t a, int64_t b) {
  /* Euclid's algorithm: GCD(12, 18) runs through (18, 12), (12, 6), (6, 0) and returns 6. The
     result can be negative when an operand is, and it is 0 only when both operands are 0. */
  while (b != 0) {
    /* INT64_MIN % -1 traps; its remainder is 0. */
    int64_t r = (b == -1) ? 0 : a % b;
    a = b;
    b = r;
  }
  return a;
}

/* v & (v - 1) clears the lowest set bit: 8 & 7 is 0, but 12 & 11 leaves 8. */
int InputIsTwoPowN(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

int32_t NextDivisor(int32_t x, int32_t n) {
  (void)x;
  /* Doubling stops at 0x40000000, because one more step would overflow the signed word. n = 3
     gives 4, and n = 1 still gives 2. */
  int32_t d = 2;
  while (d < n && d < 0x40000000) d *= 2;
  return d < n ? (int32_t)0x40000000 : d;
}

uint16_t McMtCheckBlock(const MC_ENC_BLOCK* b) {
  return (b->ratioDen == 0 || b->turnRes == 0) ? (uint16_t)mcERR_HOMING_NOT_POSSIBLE : 0u;
}

/* floor(turn position x ratio numerator / turn resolution) */
static int64_t turn_part(const MC_ENC_BLOCK* b) {
  return udiv((int64_t)b->turnPos * b->ratioNum, b->turnRes);
}

uint16_t CalculateAbsoluteEncoderPositionLL(const MC_ENC_BLOCK* b, int64_t* pos) {
  if (McMtCheckBlock(b)) return mcERR_HOMING_NOT_POSSIBLE;
  /* The two parts are floored separately before they are added. With a ratio of 10 / 3, one turn
     and a turn part of 5, this gives 1 + 3 = 4, whereas RecoverMTPhase divides the sum 15 once and
     gets 5. */
  uint64_t p = (uint64_t)udiv(turn_part(b), b->ratioDen) +
               (uint64_t)udiv((int64_t)b->turnCount * b->ratioNum, b->ratioDen);
  *pos = (int64_t)(sgn(b) < 0 ? 0u - p : p);
  return 0;
}

uint16_t CalculateAbsoluteEncoderPosition(const MC_ENC_BLOCK* b, int32_t* pos) {
  int64_t p;
  uint16_t st = CalculateAbsoluteEncoderPositionLL(b, &p);
  /* On an error *pos keeps its old value, so the caller has to look at the status first. */
  if (st == 0) *pos = lo(p);
  return st;
}

uint16_t RecoverMTPhase(const MC_ENC_BLOCK* b, int32_t mtRange, int64_t* phase) {
  if (McMtCheckBlock(b) || mtRange == 0) return mcERR_HOMING_NOT_POSSIBLE;
  /* The turn count is reduced as an unsigned word: count 10 with mtRange 8 leaves 2 turns. */
  uint32_t turns = (uint32_t)b->turnCount % (uint32_t)mtRange;
  uint64_t sum = (uint64_t)((int64_t)turns * b->ratioNum) + (uint64_t)turn_part(b);
  *phase = udiv((int64_t)sum, b->ratioDen);
  return 0;
}

uint16_t McMtRangeSetup(const MC_ENC_BLOCK* b, int32_t period, float invFactor,
                        int32_t position, MC_MT_RANGE* r) {
  if (McMtCheckBlock(b)) return mcERR_HOMING_NOT_POSSIBLE;
  r->mtRange = b->turnRange;
  if (period != 0) {
    /* The period is a factor of both products and cancels in the division by g. Period 360 with
       ratio 1000 / 4 gives 360000 and 1440, g = 1440, and the reduced ratio 250 / 1. */
    int64_t pn = (int64_t)(uint32_t)period * b->ratioNum;
    int64_t pd = (int64_t)(uint32_t)period * b->ratioDen;
    int64_t g = GCD(pn, pd);
    if (g == 0 || g == -1) return mcERR_HOMING_NOT_POSSIBLE;
    r->ratioNum = (uint32_t)lo(pn / g);
    r->stepDen = (uint32_t)lo(pd / g);
  } else {
    r->ratioNum = (uint32_t)b->ratioNum;
    r->stepDen = (uint32_t)b->ratioDen;
  }
  if (r->stepDen == 0) return mcERR_HOMING_NOT_POSSIBLE;
  int32_t den = (int32_t)r->stepDen;
  /* q is the whole turn range in drive units, taken before mtRange may be reduced below. */
  uint64_t q = (uint64_t)udiv((int64_t)r->ratioNum * b->turnRange, den);
  r->rangeOverflow = 0;
  if (q > 0x7FFFFFFEu) {
    r->rangeOverflow = 1;
    if (period != 0) {
      /* Only a power of two splits into equal parts. With turnRange 4096 and mtRange 1024, the
         count modulo 1024 goes from 1023 to 0 when the drive's counter wraps from 4095 to 0, so
         the phase has no jump there. */
      if (!InputIsTwoPowN(b->turnRange)) return mcERR_HOMING_NOT_POSSIBLE;
      /* For q = 5000000000 the quotient is 2, n is 3 and NextDivisor returns 4, so a turn range of
         4096 becomes 1024 and a quarter of q fits 32 bits. */
      int32_t n = add32(lo((int64_t)(q / 0x7FFFFFFFu)), 1);
      r->mtRange = b->turnRange / NextDivisor(b->turnRange, n);
    }
  }
  uint64_t t = (uint64_t)r->ratioNum * (uint64_t)(uint32_t)r->mtRange;
  r->stepInt = lo(udiv((int64_t)t, den));
  /* The remainder is smaller than stepDen, so wrapping 32-bit arithmetic is enough to find it.
     Ratio 10 / 3 over 4 turns gives t = 40, stepInt = 13 and stepNum = 40 - 39 = 1. */
  r->stepNum = (uint32_t)r->ratioNum * (uint32_t)r->mtRange -
               (uint32_t)r->stepInt * r->stepDen;
  if (period != 0) {
    /* span is the period counted in units of 1 / stepDen. With t = 40, stepDen = 3 and period 10,
       40 % 30 = 10 and 10 / 3 = 3, which is 13 modulo 10; the fraction stays stepNum. */
    uint64_t span = (uint64_t)r->stepDen * (uint32_t)period;
    r->stepIntInPeriod = lo((int64_t)((t % span) / r->stepDen));
    r->stepNumInPeriod = r->stepNum;
    r->encoderHalfRange = (float)(r->stepInt / 2) * invFactor;
    /* The division truncates toward zero, so a negative position needs one more period down: with
       period 360, position 400 gives base 360 and position -30 gives -360. */
    int32_t base = lo(((int64_t)position / period) * period);
    r->periodBase = position >= 0 ? base : sub32(base, period);
  } else {
    r->stepIntInPeriod = 0;
    r->stepNumInPeriod = 0;
    r->encoderHalfRange = (float)(q / 2u) * invFactor;
  }
  return 0;
}

/* ((v mod P) as a signed 64-bit remainder) plus P when negative. */
static int32_t wrap_period(int64_t v, int32_t period, int by_low_word) {
  /* The C remainder has the sign of v, so -30 with period 360 first gives -30 and then 330. For a
     positive period both sign tests agree, because m then fits a signed word. */
  int64_t m = v % (int64_t)(uint32_t)period;
  int neg = by_low_word ? (lo(m) < 0) : (m < 0);
  return lo(neg ? m + (int64_t)(uint32_t)period : m);
}

uint16_t McMtRecordInit(const MC_ENC_BLOCK* b, const MC_MT_RANGE* r, int32_t period,
                        int32_t position, int32_t homingOffset, MC_MT_WORDS* w) {
  w->periodPhase = 0;
  w->stepRem = 0;
  if (period != 0) {
    int64_t m64;
    uint16_t st = RecoverMTPhase(b, r->mtRange, &m64);
    if (st) return st;
    int32_t ms = mul_s(lo(m64), sgn(b));
    w->mtRefRem = 0;
    /* mtRefPos is the distance from the signed phase to the axis position, so posInStep comes out
       as the phase itself: position 1000 and phase 700 give 300 and 700. CorrectMTDiff later
       compares the new phase with that word. */
    w->mtRefPos = sub32(position, ms);
    w->posInStep = sub32(position, w->mtRefPos);
    w->stepBase = wrap_period((int64_t)ms - b->reference, period, 0);
  } else {
    w->stepBase = homingOffset;
    /* When the range overflows, posInStep holds the turn count instead of a position, and
       GetRefOffsetGTDINT compares it in turns. */
    w->posInStep = r->rangeOverflow ? b->turnCount : sub32(position, homingOffset);
  }
  return 0;
}

static int bad_range(const MC_MT_RANGE* r) { return r->stepDen == 0; }

uint16_t CorrectMTDiff(const MC_ENC_BLOCK* b, const MC_MT_RANGE* r, int32_t period,
                           int32_t r0, MC_MT_WORDS* w) {
  if (bad_range(r) || period == 0) return mcERR_HOMING_NOT_POSSIBLE;
  int64_t phase;
  uint16_t st = RecoverMTPhase(b, r->mtRange, &phase);
  if (st) return st;
  int32_t q = r->stepInt, sign = 1;
  if (b->direction == 255) {
    w->stepRem = add32(w->stepRem, (int32_t)r->stepNumInPeriod);
    w->periodPhase = add32(w->periodPhase, r->stepIntInPeriod);
    /* stepRem collects the fraction of each range in units of 1 / stepDen and carries a whole
       drive unit when full. With stepNum 1 and stepDen 3 each third range adds one unit, so no
       rounding error builds up over many wraps. */
    if ((uint32_t)w->stepRem >= r->stepDen) {
      w->stepRem = sub32(w->stepRem, (int32_t)r->stepDen);
      w->periodPhase = add32(w->periodPhase, 1);
    }
    r0 = sub32(r0, q);
    sign = -1;
  }
  int32_t half = q / 2;
  int32_t u = sub32(mul_s(lo(phase), sign), r0);
  /* A fall of more than half a range is taken as a forward wrap: with q = 1000, r0 = 950 and phase
     20, u is -930 and one range is added. This holds only if the axis moved less than half a range
     since the record was written. */
  if (u < -half) {
    int32_t carry = 0;
    w->stepRem = add32(w->stepRem, (int32_t)r->stepNumInPeriod);
    if ((uint32_t)w->stepRem >= r->stepDen) {
      w->stepRem = sub32(w->stepRem, (int32_t)r->stepDen);
      carry = 1;
    }
    w->periodPhase = add32(w->periodPhase, add32(r->stepIntInPeriod, carry));
    if ((uint32_t)w->periodPhase >= (uint32_t)period) w->periodPhase = sub32(w->periodPhase, period);
  } else if (u > half) {
    /* The backward wrap takes one range off, and a negative stepRem borrows one drive unit from
       periodPhase. */
    w->stepRem = sub32(w->stepRem, (int32_t)r->stepNumInPeriod);
    w->periodPhase = sub32(w->periodPhase, r->stepIntInPeriod);
    if (w->stepRem < 0) {
      w->stepRem = add32(w->stepRem, (int32_t)r->stepDen);
      w->periodPhase = sub32(w->periodPhase, 1);
    }
    if (w->periodPhase < 0) w->periodPhase = add32(w->periodPhase, period);
  }
  return 0;
}

uint16_t CorrectRefOffset(const MC_ENC_BLOCK* b, const MC_MT_RANGE* r, MC_MT_WORDS* w) {
  if (McMtCheckBlock(b) || bad_range(r)) return mcERR_HOMING_NOT_POSSIBLE;
  int32_t q = r->stepInt;
  int32_t p = add32(lo(udiv(turn_part(b), b->ratioDen)),
                    lo(udiv((int64_t)b->turnCount * b->ratioNum, b->ratioDen)));
  if (b->direction == 255) {
    w->stepRem = add32(w->stepRem, (int32_t)r->stepNum);
    /* posInStep goes down and stepBase goes up by the same q, so their sum is kept while the
       reference moves to the side of the negated position. */
    w->posInStep = sub32(w->posInStep, q);
    w->stepBase = add32(w->stepBase, q);
    if ((uint32_t)w->stepRem >= r->stepDen) {
      w->stepRem = sub32(w->stepRem, (int32_t)r->stepDen);
      w->stepBase = add32(w->stepBase, 1);
    }
    p = sub32(0, p);
  }
  int32_t d = sub32(p, w->posInStep), half = q / 2;
  if (d > half) {
    w->stepRem = sub32(w->stepRem, (int32_t)r->stepNum);
    w->stepBase = sub32(w->stepBase, q);
    if (w->stepRem < 0) {
      w->stepBase = sub32(w->stepBase, 1);
      w->stepRem = add32(w->stepRem, (int32_t)r->stepDen);
    }
  } else if (d < -half) {
    w->stepRem = add32(w->stepRem, (int32_t)r->stepNum);
    w->stepBase = add32(w->stepBase, q);
    if ((uint32_t)w->stepRem >= r->stepDen) {
      w->stepRem = sub32(w->stepRem, (int32_t)r->stepDen);
      w->stepBase = add32(w->stepBase, 1);
    }
  }
  return 0;
}

uint16_t GetRefOffsetGTDINT(const MC_ENC_BLOCK* b, const MC_MT_RANGE* r, int32_t r0,
                             int32_t r3, int32_t* offset) {
  if (bad_range(r)) return mcERR_HOMING_NOT_POSSIBLE;
  int32_t q = lo(udiv((int64_t)r->ratioNum * b->turnRange, (int32_t)r->stepDen));
  q = mul_s(q, sgn(b));
  /* The comparison is made in turns because the range in drive units does not fit 32 bits. With
     turnRange 4096, r0 = 4090 and a count of 5, d is -4085, so one range is added. */
  int32_t half = b->turnRange / 2;
  int32_t d = sub32(b->turnCount, r0);
  *offset = d < -half ? add32(r3, q) : d > half ? sub32(r3, q) : r3;
  return 0;
}

uint16_t McMtRestoreOffset(const MC_ENC_BLOCK* b, const MC_MT_RANGE* r, int32_t period,
                           MC_MT_WORDS* w, int32_t* offset) {
  uint16_t st;
  if (period != 0) {
    /* The correction has to come first, since it updates the periodPhase used in x below. */
    if ((st = CorrectMTDiff(b, r, period, w->posInStep, w))) return st;
    int64_t m, a;
    if ((st = RecoverMTPhase(b, r->mtRange, &m))) return st;
    if ((st = CalculateAbsoluteEncoderPositionLL(b, &a))) return st;
    /* Adding the present phase and the collected period phase and taking off stepBase gives the
       place in the period. Subtracting the absolute position afterwards leaves the offset that,
       added to the encoder position, yields that place. */
    int64_t x = (int64_t)mul_s(lo(m), sgn(b)) + w->periodPhase - w->stepBase +
                (int64_t)(uint32_t)period;
    *offset = sub32(wrap_period(x, period, 1), lo(a));
  } else if (r->rangeOverflow) {
    if ((st = GetRefOffsetGTDINT(b, r, w->posInStep, w->stepBase, offset))) return st;
  } else {
    if ((st = CorrectRefOffset(b, r, w))) return st;
    *offset = w->stepBase;
  }
  return 0;
}

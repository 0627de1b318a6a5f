/* Absolute-encoder and multiturn arithmetic: turns the drive's 32-byte encoder data block
 * into the constants of the multiturn bookkeeping after a homing, fills the endless
 * record's words, and rebuilds the homing offset from the record after power-up. Exact
 * 32- and 64-bit integer arithmetic whose rounding is fixed, so that a record written by
 * one version reads back in the next. Pure functions; the homing blocks (this folder)
 * call them and copy the results into the axis. A data block whose divisors are 0 is
 * refused with 29214 instead of dividing by zero. */
#ifndef MC_MULTITURN_H
#define MC_MULTITURN_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The encoder data block, words in the drive's order. */
typedef struct MC_ENC_BLOCK {
  int32_t turnPos;    /* position within one turn, in steps of the turn resolution */
  int32_t turnCount;  /* whole turns */
  int32_t reference;  /* subtracted from the phase when the period offset is set up */
  int32_t turnRange;  /* turns after which the turn count wraps */
  int32_t ratioDen;   /* drive units per turn = ratioNum / ratioDen */
  int32_t ratioNum;
  int32_t turnRes;    /* steps of the turn position per turn */
  int32_t direction;  /* 255: counting direction inverted */
} MC_ENC_BLOCK;

/* The multiturn constants that the range set-up derives. */
typedef struct MC_MT_RANGE {
  int32_t mtRange;          /* turn range used, possibly divided by a power of two */
  uint32_t ratioNum;        /* the reduced ratio */
  uint32_t stepDen;
  int32_t stepInt;          /* the range in drive units: stepInt + stepNum / stepDen */
  uint32_t stepNum;
  int32_t stepIntInPeriod;  /* the same modulo the period */
  uint32_t stepNumInPeriod;
  uint8_t rangeOverflow;    /* the range does not fit 0x7FFFFFFE */
  float encoderHalfRange;   /* half the range in units */
  int32_t periodBase;       /* with a period: the base below the position */
} MC_MT_RANGE;

/* The four words of an axis's endless record and the multiturn reference. */
typedef struct MC_MT_WORDS {
  int32_t posInStep;
  int32_t periodPhase;
  int32_t stepRem;
  int32_t stepBase;
  int32_t mtRefPos;
  int32_t mtRefRem;
} MC_MT_WORDS;

int64_t GCD(int64_t a, int64_t b);
/* 1 when v is a positive power of two, else 0. */
int InputIsTwoPowN(int32_t v);
/* The smallest power of two d >= 2 with d >= n (x is not used). */
int32_t NextDivisor(int32_t x, int32_t n);

/* 0 when the block's ratio denominator and turn resolution can divide, else 29214. */
uint16_t McMtCheckBlock(const MC_ENC_BLOCK* b);
/* The absolute position in drive units (64 bits, with the direction's sign); 29214 for
 * a block that cannot divide. */
uint16_t CalculateAbsoluteEncoderPositionLL(const MC_ENC_BLOCK* b, int64_t* pos);
/* The same, its low word. */
uint16_t CalculateAbsoluteEncoderPosition(const MC_ENC_BLOCK* b, int32_t* pos);
/* The encoder's position within mtRange turns, in drive units; 29214 for a block that
 * cannot divide or an mtRange of 0. */
uint16_t RecoverMTPhase(const MC_ENC_BLOCK* b, int32_t mtRange, int64_t* phase);

/* The range set-up after a homing of a real axis: period 0 means none; position is the
 * axis's actual position in drive units. 29214 when the range overflows with a period
 * and the turn range is not a power of two, or for a block that cannot divide. */
uint16_t McMtRangeSetup(const MC_ENC_BLOCK* b, int32_t period, float invFactor,
                        int32_t position, MC_MT_RANGE* r);

/* The record's words after a homing (all modes but the restore). */
uint16_t McMtRecordInit(const MC_ENC_BLOCK* b, const MC_MT_RANGE* r, int32_t period,
                        int32_t position, int32_t homingOffset, MC_MT_WORDS* w);

/* Corrects periodPhase and stepRem by one range (axis with a period); r0 is the record's
 * word 0. */
uint16_t CorrectMTDiff(const MC_ENC_BLOCK* b, const MC_MT_RANGE* r, int32_t period,
                           int32_t r0, MC_MT_WORDS* w);
/* Corrects stepBase and stepRem by one range (axis without period). */
uint16_t CorrectRefOffset(const MC_ENC_BLOCK* b, const MC_MT_RANGE* r, MC_MT_WORDS* w);
/* The homing offset when rangeOverflow is set (axis without period); r0 and r3 are the
 * record's words 0 and 3. */
uint16_t GetRefOffsetGTDINT(const MC_ENC_BLOCK* b, const MC_MT_RANGE* r, int32_t r0,
                             int32_t r3, int32_t* offset);
/* The restore offset after power-up from the loaded record words (corrected in place). */
uint16_t McMtRestoreOffset(const MC_ENC_BLOCK* b, const MC_MT_RANGE* r, int32_t period,
                           MC_MT_WORDS* w, int32_t* offset);

#ifdef __cplusplus
}
#endif
#endif

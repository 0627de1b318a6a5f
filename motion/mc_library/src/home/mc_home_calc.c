/* The homing block's arithmetic (see mc_home_calc.h). */
#include "mc_home_calc.h"
#include "orv10/mc/mc_errors.h"

/* kind, procedure write, procedure, flag write, flag, period check; by mode 0 to 14 */
static const MC_HOME_MODE modes[15] = {
    {MC_HOME_DRIVE, MC_HOME_CONFIGURED, 0, MC_HOME_CONFIGURED, 0, 0},
    {MC_HOME_DRIVE, MC_HOME_SET, 0, MC_HOME_SET, 0, 1},
    {MC_HOME_DRIVE, MC_HOME_SET, 2, MC_HOME_SET, 0, 1},
    {MC_HOME_DRIVE, MC_HOME_SET, 4, MC_HOME_SET, 0, 1},
    {MC_HOME_DRIVE, MC_HOME_SET, 5, MC_HOME_SET, 0, 0},
    {MC_HOME_DRIVE, MC_HOME_SET, 0, MC_HOME_SET, 1, 1},
    {MC_HOME_DRIVE, MC_HOME_SET, 133, MC_HOME_SET, 0, 0},
    {MC_HOME_OFFSET, MC_HOME_KEEP, 0, MC_HOME_KEEP, 0, 1},
    {MC_HOME_DRIVE, MC_HOME_SET, 1, MC_HOME_SET, 0, 1},
    {MC_HOME_DRIVE, MC_HOME_SET, 7, MC_HOME_SET, 1, 0},
    {MC_HOME_DRIVE, MC_HOME_SET, 135, MC_HOME_SET, 1, 0},
    {MC_HOME_RESTORE, MC_HOME_KEEP, 0, MC_HOME_KEEP, 0, 0},
    {MC_HOME_DRIVE_ALL, MC_HOME_KEEP, 0, MC_HOME_KEEP, 0, 0},
    {MC_HOME_DRIVE, MC_HOME_SET, 9, MC_HOME_KEEP, 0, 1},
    {MC_HOME_DRIVE, MC_HOME_SET, 10, MC_HOME_KEEP, 0, 1},
};

/* The mode is unsigned, so the one upper bound covers every bad value; on an error *m stays
   unfilled, and state 2 fails before it reads it. */
uint16_t McHomeMode(uint8_t mode, MC_HOME_MODE* m) {
  if (mode >= sizeof modes / sizeof modes[0]) return mcERR_SCALED_VALUE;
  *m = modes[mode];
  return 0;
}

/* Asked in state 3 only: modes 7 and 11 branch off in state 2 and never meet this check. */
int McHomeVirtualModeAllowed(uint8_t mode) { return mode == 0 || mode == 1 || mode == 12; }

/* Takes the procedure byte state 3 reads back from the axis structure, not the mode, so a
   configured or kept procedure is tested too. */
int McHomeControllerOffAllowed(uint8_t p) { return p == 0 || p == 5 || p == 7 || p == 133 || p == 135; }

uint16_t McHomeDrivePosition(float units, float halfInvFactor, uint32_t factor, int32_t* out) {
  /* The offset follows the sign, so the truncating cast rounds: with factor 1000 and halfInvFactor
     0.0005, 0.0026 becomes 3.1 and gives 3, -0.0026 gives -3. */
  const float x = (units < 0.0f ? units - halfInvFactor : units + halfInvFactor) * (float)factor;
  /* a float beyond the 32-bit range (or NaN) has no integer part to take */
  if (!(x > -2147483648.0f && x < 2147483648.0f)) return mcERR_SCALED_VALUE;
  *out = (int32_t)x;
  return 0;
}

int McHomeInPeriod(int32_t target, int32_t period) { return period == 0 || (target >= 0 && target < period); }

MC_HOME_SPLIT McHomeSplit(int32_t position, int32_t period, float invFactor) {
  MC_HOME_SPLIT s = {0, position, 0.0f};
  if (period > 0) {
    int64_t q = (int64_t)position / period;
    /* Division truncates toward zero: position -100 with period 3600 gives q 0, corrected to -1,
       so base -3600 and pos 3500. */
    if ((int64_t)q * period > position) --q;  /* floor: the base never lies above the position */
    s.base = (int32_t)(q * period);
    s.pos = (int32_t)((int64_t)position - s.base);
  }
  s.units = (float)s.pos * invFactor;
  return s;
}

/* Unsigned subtraction wraps where signed overflow would be undefined; p 5000 and h 200 give 4800. */
int32_t McHomeOffsetBase(int32_t p, int32_t h) { return (int32_t)((uint32_t)p - (uint32_t)h); }

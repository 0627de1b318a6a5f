/* The pure parts of the cam transition block: see mc_cam_transition_data.h. */
#include "mc_cam_transition_data.h"
#include "mc_cam_ext_data.h"
#include <math.h>
#include "orv10/orv_convert.h"
#include "mc_command.h"

#define ERR_INPUT     29217u
#define ERR_CAM_TABLE 29250u
/* One below INT32_MAX and used with both signs, so a value that passes in_dist can also be negated
   within 32 bits. */
#define DIST_MAX      2147483646

uint16_t McCamTrCheckStart(uint16_t options, uint16_t factor_mode) {
  return (options > 7u || factor_mode > 1u) ? ERR_INPUT : 0u;
}

uint16_t McCamTrCheckInterval(float master_interval, float f) {
  /* The product is formed in double, and a NaN fails the comparison and is refused. An interval of
     0.25 with f = 2 gives 0.5 and is refused too. */
  return ((double)master_interval * f >= 1.0) ? 0u : ERR_INPUT;
}

uint16_t McCamTrCheckFactorTime(uint16_t factor_mode, float factor_time, float cycle_time) {
  if (factor_mode != 1u) return 0;
  return ((double)factor_time >= 5.0 * cycle_time) ? 0u : ERR_INPUT;
}

uint16_t McCamTrCamIndex(uint8_t cam, int16_t* index) {
  /* Tested before the range check, which would otherwise refuse 253. A refused cam leaves *index
     unwritten. */
  if (cam == 253) {
    *index = -1;
    return 0;
  }
  if (cam < 1 || cam > 14) return ERR_CAM_TABLE;
  *index = (int16_t)cam;
  return 0;
}

/* truncation toward zero, saturated to the 32-bit range (NaN gives 0) */
static int32_t trunc32(double v) {
  /* Must come first: NaN fails both range tests below and would reach the cast, which is undefined
     for it. */
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return (int32_t)v;
}

int32_t McCamTrScale(float x, float f) {
  /* h is half an increment expressed in units. With f = 10 it is 0.05, so x = -1.26 becomes -1.31
     x 10 = -13.1 and truncates to -13. */
  const double h = 0.5 / (double)f;
  return trunc32(x >= 0.0f ? ((double)x + h) * f : ((double)x - h) * f);
}

/* Differs from McCamTrScale only for negative x: -1.26 with f = 10 becomes -12.1 and gives -12,
   not -13. */
int32_t McCamTrScaleUp(float x, float f) { return trunc32(((double)x + 0.5 / (double)f) * f); }

int32_t McCamTrMasterFactor(float m) { return trunc32((double)m + 0.5); }

int32_t McCamTrSlaveFactor(float s) { return trunc32(s >= 0.0f ? (double)s + 0.5 : (double)s - 0.5); }

/* Must use the same expression as McCamTrScale, or the check and the conversion could disagree
   near the 32-bit limits. */
uint16_t McCamTrScaleFits(float x, float f) {
  const double h = 0.5 / (double)f;
  int32_t v;
  return McRealFitsI32(x >= 0.0f ? ((double)x + h) * f : ((double)x - h) * f, &v) ? ERR_INPUT : 0u;
}

uint16_t McCamTrFactorFits(float x) {
  int32_t v;
  return McRealFitsI32(x >= 0.0f ? (double)x + 0.5 : (double)x - 0.5, &v) ? ERR_INPUT : 0u;
}

static int in_dist(int64_t v) { return v >= -DIST_MAX && v <= DIST_MAX; }

uint16_t McCamTrDerive(const McCamTrLengths* in, McCamTrDerived* out) {
  int32_t mlen = 0;
  if (McCamExtProduct(in->cam_master_period, in->master_factor, &mlen)) return ERR_INPUT;
  /* Two 32-bit factors cannot overflow 64 bits, so the range is tested after the arithmetic. For
     example, master interval 5000 with cam period 1000 and factor 3 leaves mcomp = 2000. */
  const int64_t slen = (int64_t)in->cam_slave_period * in->slave_factor;
  const int64_t mcomp = (int64_t)in->master_interval - mlen;
  const int64_t scomp = (int64_t)in->slave_interval - slen;
  if (!in_dist(slen) || !in_dist(mcomp) || !in_dist(scomp)) return ERR_INPUT;
  out->cam_master_length = mlen;
  out->cycle_master_comp = (int32_t)mcomp;
  out->cycle_slave_comp = (int32_t)scomp;
  return 0;
}

int32_t McCamTrExitThreshold(uint16_t options, int32_t threshold_scaled, int32_t cam_master_length) {
  return (options & MC_CAMTR_OPT_EXIT) ? threshold_scaled : cam_master_length;
}

uint8_t McCamTrExitNext(uint16_t options, int32_t exit_master_comp, int32_t entry_master_comp,
                        int32_t cam_master_length, int32_t master_interval) {
  const int64_t sum = (int64_t)exit_master_comp + entry_master_comp + cam_master_length;
  /* The interval test also prevents a division by zero. Distances 300 + 200 + 1500 with interval
     1000 leave no remainder and skip state 4; a length of 1600 leaves 100 and selects it. */
  if (master_interval >= 1 && sum % master_interval != 0) return 4;
  return (options & MC_CAMTR_OPT_ENTRY) ? 6 : 1;
}

uint16_t McCamTrAdaptFactor(double speed, double time, int32_t cam_master_period, int32_t* n) {
  if (cam_master_period < 1) return ERR_INPUT;
  const double v = speed * time / (double)cam_master_period + 0.5;
  if (!isfinite(v)) return ERR_INPUT;
  /* Bounds v before the integer conversion; McCamExtProduct then makes the exact check on the
     length. */
  if (v >= (double)DIST_MAX / cam_master_period + 1.0) return ERR_INPUT;
  /* Speed 2000, time 0.5 and period 300 give 3.83, so k = 3. Standstill or a negative product
     gives 1. */
  int64_t k = v < 1.0 ? 1 : orv_trunc_i64(v);
  int32_t len = 0;
  if (McCamExtProduct(cam_master_period, k, &len)) return ERR_INPUT;
  *n = (int32_t)k;
  return 0;
}

uint16_t McCamTrStartPosition(int32_t start, int32_t entry_master_comp, int periodic, int32_t period_start,
                              int32_t master_pos, int32_t master_period, int32_t* out) {
  return McCamExtStartPosition(start, entry_master_comp, periodic, period_start, master_pos, master_period, out);
}

/* The order matters: the PID entry stays last so that a count of 6 leaves it out. */
static const McCamTrResource resources[] = {
    {2, 1, MC_DFB_ARITH}, {4, 3, MC_DFB_CMP},   {15, 1, MC_DFB_MUX}, {9, 4, MC_DFB_EVWR},
    {17, 1, MC_DFB_VAR},  {13, 4, MC_DFB_LOGIC}, {16, 1, MC_DFB_PID},
};

unsigned McCamTrResources(uint16_t factor_mode, uint16_t master_parid, const McCamTrResource** list) {
  *list = resources;
  return (factor_mode == 1u && master_parid != 0u) ? 7u : 6u;
}

uint16_t McCamTrMasterSource(int same_drive, uint16_t master_parid, int master_virtual, uint8_t send_type) {
  static const uint16_t channel[5] = {542, 543, 548, 902, 903};
  /* A nonzero master ParID takes precedence over the virtual flag, and send_type is ignored on the
     same drive. */
  if (same_drive) return master_parid ? master_parid : (master_virtual ? 412u : 428u);
  return send_type < 5 ? channel[send_type] : 0u;
}

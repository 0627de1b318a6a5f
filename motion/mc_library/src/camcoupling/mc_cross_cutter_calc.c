/* The pure arithmetic of the cross cutter: see mc_cross_cutter_calc.h. */
#include "mc_cross_cutter_calc.h"
#include "mc_aut_data.h"

/* Turns the cutter's inputs into whole drive increments and derives the distances and parameter
   numbers that depend on them. McCutCheck is the entry: it range-checks the inputs, scales them
   through McCutScaleValue and gets the zone length from McCutGeometryLength and McCutAdjustLength.
   The functions after it take increments, as McCutDerived holds them, and do integer arithmetic
   widened to 64 bits. Nothing is kept between calls; the only static data is a constant table. */
#define ERR_INPUT 29217u
#define TWO_PI 6.283185307179586

/* The bounds are exclusive because the cast truncates: -2147483648.9 still becomes INT32_MIN. NaN
   fails both comparisons, so it never reaches a cast. */
static int fits(double v) { return v > -2147483649.0 && v < 2147483648.0; }

uint16_t McCutScaleValue(McCutScale s, float x, int signed_c, int32_t* out) {
  /* With f 1 and c 0.5, x = -2.6 gives -3 with signed_c (-3.1 truncated), but -2 without it. */
  const float c = (signed_c && x < 0.0f) ? -s.c : s.c;
  const float v = c + s.f * x;
  if (!fits((double)v)) return ERR_INPUT;
  *out = (int32_t)v;
  return 0;
}

uint16_t McCutGeometryLength(float radius, uint8_t count, int32_t sync_slave, int32_t slave_period, int32_t* out) {
  if (count == 0 || slave_period == 0) return ERR_INPUT;
  /* The product is formed in float, so a large period times the count cannot overflow an integer. */
  const float ratio = (float)sync_slave / ((float)count * (float)slave_period);
  /* Radius 100, 2 knives, S_sync 1000 and period 4000: ratio 0.125, v about 79.04, result 79. */
  const double v = 0.5 + (double)radius * TWO_PI * (double)ratio;
  if (!(v >= 1.0 && v < 2147483648.0)) return ERR_INPUT;
  *out = (int32_t)v;
  return 0;
}

uint16_t McCutAdjustLength(int32_t l_sync, int16_t adjust, int32_t* out) {
  /* Keeps the divisor at 50 or more: -50 doubles the length, 100 halves it. */
  if (adjust < -50) return ERR_INPUT;
  const double v = (double)l_sync * (100.0 / ((double)adjust + 100.0));
  if (!(v >= 1.0 && v < 2147483648.0)) return ERR_INPUT;
  *out = (int32_t)v;
  return 0;
}

/* Three modes, 0, 256 and 273, each also accepted with bit 15 set. */
static int start_mode_ok(uint16_t m) {
  return m == 0 || m == 256 || m == 273 || m == 32768 || m == 33024 || m == 33041;
}

uint16_t McCutCheck(const McCutInputs* in, int32_t slave_period, McCutScale m, McCutScale s, McCutDerived* out) {
  /* Filled locally, so a refused input leaves *out untouched. */
  McCutDerived d = {0};
  const float ps_units = (float)slave_period / s.f;
  /* The checks are written as negated conditions so that NaN is refused too. */
  if (!(in->sync_slave_length > 0.0f && in->sync_slave_length < ps_units)) return ERR_INPUT;
  if (!(in->sync_master_length >= 0.0f)) return ERR_INPUT;
  if (!(in->cut_length > 0.0f && in->cut_length > in->sync_master_length)) return ERR_INPUT;
  if (in->sync_adjust < -50) return ERR_INPUT;
  if (!start_mode_ok(in->start_mode)) return ERR_INPUT;
  if (!(in->cut_position >= -ps_units && in->cut_position <= ps_units)) return ERR_INPUT;
  if (!(in->start_interval >= 0.0f) || !(in->first_cut_offset >= 0.0f)) return ERR_INPUT;
  if (!(in->cam_table_id <= 14 || in->cam_table_id == 253)) return ERR_INPUT;
  if (McCutScaleValue(m, in->sync_master_length, 0, &d.sync_master_input) ||
      McCutScaleValue(s, in->sync_slave_length, 0, &d.sync_slave) ||
      McCutScaleValue(m, in->cut_length, 0, &d.cut_length) ||
      McCutScaleValue(s, in->cut_position, 0, &d.cut_position) ||
      McCutScaleValue(s, in->start_position, 0, &d.start_position2) ||
      McCutScaleValue(m, in->master_shift, 1, &d.master_shift))
    return ERR_INPUT;
  /* a cut length of no whole increment: state 3 divides by it */
  if (d.cut_length < 1) return ERR_INPUT;
  const McCutScale ms = {m.f, s.c};  /* the start interval and the first cut: c of the slave */
  /* An interval below s.c counts as not given. Bit 15 is masked out: 33024 leaves 256 and takes
     the cut length, 32768 leaves 0 and takes 1. */
  if (in->start_interval < s.c) {
    d.start_interval = (in->start_mode & 0x7FFFu) ? d.cut_length : 1;
  } else if (McCutScaleValue(ms, in->start_interval, 0, &d.start_interval)) {
    return ERR_INPUT;
  }
  if (in->first_cut_offset < s.c) d.first_cut_offset = d.cut_length / 2;
  else if (McCutScaleValue(ms, in->first_cut_offset, 0, &d.first_cut_offset)) return ERR_INPUT;
  const float raw = s.f * in->cut_position;
  if (!fits((double)raw)) return ERR_INPUT;
  d.cut_position_raw = (int32_t)raw;
  int32_t l_sync = d.sync_master_input;
  const int geometry = d.sync_master_input < 1;
  if (geometry) {
    /* a zone from the knife: both values are needed, also for a length that scales to 0 */
    if (!(in->knife_radius != 0.0f) || in->knife_count == 0) return ERR_INPUT;
    if (McCutGeometryLength(in->knife_radius, in->knife_count, d.sync_slave, slave_period, &l_sync)) return ERR_INPUT;
  }
  if (McCutAdjustLength(l_sync, in->sync_adjust, &d.sync_master)) return ERR_INPUT;
  /* the zone from the geometry must leave a compensation between two cuts, as a given
   * zone length must */
  if (geometry && d.sync_master >= d.cut_length) return ERR_INPUT;
  if (out) *out = d;
  return 0;
}

int32_t McCutFirstSlaveDistance(int32_t ps, int32_t cut_position, int32_t pos) {
  /* Period 3600, cut 900, position 200: 4300 becomes 700. Only one period is taken off, and a
     negative result stays negative. */
  int64_t v = (int64_t)ps + cut_position - pos;
  if (v > ps) v -= ps;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return (int32_t)v;
}

int32_t McCutParkDistance(int32_t cut_length, int32_t first_cut_offset) {
  if (cut_length < 1) return 0;
  /* Length 1000 and offset 2300 give 700; offset 0 gives the full 1000, not 0. */
  return (int32_t)((int64_t)cut_length - (int64_t)first_cut_offset % cut_length);
}

uint16_t McCutStartPosition(int32_t start2, int32_t first_cut_offset, int periodic, int32_t period_start,
                            int32_t master_pos, int32_t master_period, int32_t* out) {
  int64_t s = (int64_t)start2 - first_cut_offset;
  if (periodic) s += period_start;
  /* Must precede the narrowing casts below. */
  if (s < INT32_MIN || s > INT32_MAX) return ERR_INPUT;
  if (!periodic) {
    *out = (int32_t)s;
    return 0;
  }
  return McPeriodStepUp((int32_t)s, master_pos, master_period, 0, out);
}

int32_t McCutNextCut(int32_t latched, int32_t sync_master) {
  /* Going through uint32_t wraps: INT32_MIN with sync_master 10 gives 2147483643. */
  return (int32_t)(uint32_t)((int64_t)latched - sync_master / 2);
}

/* Indexed by McCutKind, so the rows must keep the enum's order. */
static const McCutResource res[MC_CUT_KINDS] = {
    {19, 1, 25}, {15, 2, 22}, {13, 1, 6}, {12, 1, 19}, {17, 1, 8}, {6, 1, 14}, {20, 1, 27}, {9, 4, 9}, {2, 1, 7},
};

const McCutResource* McCutResourceOf(enum McCutKind k) { return (unsigned)k < MC_CUT_KINDS ? &res[k] : 0; }

uint16_t McCutPar(enum McCutKind k, unsigned p, unsigned s) {
  const McCutResource* r = McCutResourceOf(k);
  /* MC_CUT_BIT with p 1, s 0: 12800 + 30720 + 8 = 43528. A slot of 8 or more would run into the
     next parameter's numbers; s is not checked here. */
  return r ? (uint16_t)(r->drive_type * 512u + 30720u + 8u * p + s) : 0u;
}

/* The pure parts of the dwell couplings: see mc_cam_dwell_data.h. */
#include "mc_cam_dwell_data.h"
#include <math.h>
#include <stddef.h>

/* Works out the numbers and tables a dwell coupling needs for the drive, from the arguments and
   constant tables alone, with no state between calls. Checks return 0 or an error code, and event
   lists are copied into the caller's array. Start positions and ParIDs build on the extended
   cam-in functions, the latter by way of each group's drive block kind. */
#define ERR_INPUT     29217u
#define ERR_CAM_TABLE 29250u

uint16_t McDwellCamIndex(uint8_t id, uint16_t* index) {
  if (id == 253) {
    *index = MC_DWELL_CAM_LINE;
    return 0;
  }
  if (id < 1 || id > 14) return ERR_CAM_TABLE;
  *index = id;
  return 0;
}

/* Truncates before the range test, so 2147483647.5 still passes as 2147483647. NaN is sorted out
   first because it compares false with both limits and would reach the cast. A refused value
   leaves *out untouched. */
static uint16_t to_int(double v, int32_t* out) {
  if (isnan(v)) return ERR_INPUT;
  v = trunc(v);
  if (v < (double)INT32_MIN || v > (double)INT32_MAX) return ERR_INPUT;
  *out = (int32_t)v;
  return 0;
}

/* The sum in double keeps large factors exact: 16777215.0f stays 16777215, where a float sum would
   round to 16777216. Negative values differ from the slave factor: -2.75 gives -2 here and -3
   there. */
uint16_t McDwellMasterFactor(float x, int32_t* out) { return to_int((double)x + 0.5, out); }
uint16_t McDwellSlaveFactor(float x, int32_t* out) {
  return to_int((double)x + (x < 0.0f ? -0.5 : 0.5), out);
}

uint16_t McDwellStartPosition(int32_t cam_start, int32_t entry, int32_t period, int32_t base, int32_t pos,
                              int32_t* start, int32_t* interval) {
  const int periodic = period > 0;
  /* A period of 0 or less is passed on as the interval but not used, since the callee returns
     before stepping when periodic is 0. */
  const uint16_t e = McCamExtStartPosition(cam_start, entry, periodic, base, pos, period, start);
  if (e) return e;
  *interval = periodic ? period : 1;
  return 0;
}

float McDwellMasterSpeedEntry(float velocity_drv, int master_axis, float master_speed) {
  if (velocity_drv > 0.5f) return velocity_drv;
  if (master_axis && master_speed > 0.5f) return master_speed;
  return 0.5f;
}

uint16_t McDwellMoveMasterCheck(double x, float f) {
  if (!(f > 0.0f)) return ERR_INPUT;
  /* The bound is the rounded float, widened for the comparison: with f = 1000 it lies just above
     the double 0.001, so a distance of exactly that double is refused. */
  const float increment = 1.0f / f;
  return x >= (double)increment ? 0u : ERR_INPUT;  /* NaN compares false */
}

int32_t McDwellStateMasterFactor(int32_t dwell_drv) { return dwell_drv > 1 ? dwell_drv : 1; }

unsigned McDwellEvents(unsigned state, int32_t dwell_drv, McDwellEvent ev[4]) {
  const uint8_t d = dwell_drv != 0 ? 2u : 3u;
  /* type, attribute, action, next state, per state */
  static const McDwellEvent s0[] = {{15, 0, 1, 1}, {10, 0, 0, 0}, {16, 12, 0, 0}};
  static const McDwellEvent s2[] = {{12, 12, 1, 3}, {13, 0, 0, 3}};
  static const McDwellEvent s4[] = {{12, 12, 0, 0}};
  /* Built on each call because d depends on dwell_drv. Row order matters: state 1 takes the first
     three rows, and only state 3 also gets the type 13 row. */
  const McDwellEvent cam[] = {{18, 12, 0, 4}, {17, 0, 0, 4}, {12, 12, 0, d}, {13, 0, 0, d}};
  const McDwellEvent* src = NULL;
  unsigned n = 0;
  switch (state) {
    case 0: src = s0; n = 3; break;
    case 1: src = cam; n = 3; break;
    case 2: src = s2; n = 2; break;
    case 3: src = cam; n = 4; break;
    case 4: src = s4; n = 1; break;
    default: return 0;
  }
  /* Entries of ev from n upwards keep their old contents, so the caller must go by the returned
     count. */
  for (unsigned i = 0; i < n; ++i) ev[i] = src[i];
  return n;
}

unsigned McAutoDwellEvents(unsigned state, int32_t dwell_drv, McDwellEvent ev[4]) {
  const uint8_t d = dwell_drv != 0 ? 2u : 3u;
  const McDwellEvent move[] = {{17, 0, 0, 4}, {12, 12, 0, d}};
  static const McDwellEvent rest[] = {{12, 12, 1, 3}};
  static const McDwellEvent exit_move[] = {{12, 12, 0, 0}};
  const McDwellEvent* src = NULL;
  unsigned n = 0;
  switch (state) {
    case 0: return McDwellEvents(0, dwell_drv, ev);
    case 1: case 3: src = move; n = 2; break;
    case 2: src = rest; n = 1; break;
    case 4: src = exit_move; n = 1; break;
    default: return 0;
  }
  for (unsigned i = 0; i < n; ++i) ev[i] = src[i];
  return n;
}

/* The three tables are indexed by enum McDwellGroup and must follow its order. Resource types are
   not drive block types: CMP is 4 here but 13 in the ParID formula. */
static const uint8_t group_res[MC_DWG_COUNT] = {2, 4, 15, 9, 17, 13};
static const uint8_t group_size[MC_DWG_COUNT] = {1, 3, 1, 4, 1, 3};
static const enum McDfbKind group_kind[MC_DWG_COUNT] = {MC_DFB_ARITH, MC_DFB_CMP, MC_DFB_MUX,
                                                        MC_DFB_EVWR,  MC_DFB_VAR, MC_DFB_LOGIC};

uint8_t McDwellGroupResType(enum McDwellGroup g) { return (unsigned)g < MC_DWG_COUNT ? group_res[g] : 0u; }
uint8_t McDwellGroupSize(enum McDwellGroup g) { return (unsigned)g < MC_DWG_COUNT ? group_size[g] : 0u; }
enum McDfbKind McDwellGroupKind(enum McDwellGroup g) {
  /* The out-of-range kind makes McDfbType return 0 instead of reading past its table. */
  return (unsigned)g < MC_DWG_COUNT ? group_kind[g] : MC_DFB_KINDS;
}
uint8_t McDwellInstance(unsigned slot, unsigned k) { return (uint8_t)(8u + slot + k); }
uint16_t McDwellPar(enum McDwellGroup g, unsigned slot, unsigned k, unsigned p) {
  /* Example: CMP with slot 1, k 2 and p 4 gives 30720 + 13 * 512 + 32 + 3 = 37411. */
  return McDfbPar(McDwellGroupKind(g), p, slot + k);
}
uint16_t McDwellCreatePar(enum McDwellGroup g, unsigned slot, unsigned k) {
  const unsigned p = (g == MC_DWG_CMP || g == MC_DWG_EVWR) ? 4u : 0u;
  return McDwellPar(g, slot, k, p);
}

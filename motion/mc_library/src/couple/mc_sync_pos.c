/* The position arithmetic of a gear coupling at sync positions (mc_sync_pos.h). */
#include "mc_sync_pos.h"
#include <math.h>
#include <string.h>

/* Turns the user's sync positions and dynamics into the drive's 32-bit units, then derives where
   the master must start and how far the slave must travel. McSyncPrepare comes first: it checks,
   scales and refuses the inputs; the start-point and distance functions then work on such
   drive-unit values. Conversions from floating point go through saturating casts, because an
   out-of-range cast is undefined in C, while sums and differences of positions wrap at 32 bits.
   The functions share no state; results go back by value or through the caller's pointers. */
static int32_t sat_f(float v) {
  if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;  /* NaN gives 0 */
  if (v >= 2147483648.0f) return INT32_MAX;
  return (int32_t)v;
}

/* The lower bound lies one below INT32_MIN because a double can hold fractions there:
   -2147483648.5 still truncates to INT32_MIN. NaN fails the first comparison and gives 0. */
static int32_t sat_d(double v) {
  if (!(v > -2147483649.0)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483648.0) return INT32_MAX;
  return (int32_t)v;
}

/* 32-bit position arithmetic wraps as the drive's counters do */
static int32_t wsub(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }
static int32_t wadd(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }

/* The cast truncates, so half moves the value away from zero first. With factor 10 and half 0.05,
   1.26 becomes 13.1 and gives 13, and -1.26 gives -13. */
int32_t McSyncToDrive(float x, float half, float factor) {
  const float v = x >= 0.0f ? (x + half) * factor : (x - half) * factor;
  return sat_f(v);
}

int32_t McSyncDistanceToDrive(float x, float half, float factor) { return sat_f((x + half) * factor); }

int32_t McSyncRoundParID(double x) { return sat_d(x >= 0.0 ? x + 0.5 : x - 0.5); }

/* Example with period 360: sync 100, start distance 30 and period position 200 give d = -130,
   raised once to 230. A snapshot of 5000 then gives start 5230 and absolute sync 5260. */
McSyncMasterStart McSyncMasterStartPoint(int32_t master_sync, int32_t start_distance, int32_t period,
                                         int32_t period_pos, int32_t snapshot) {
  McSyncMasterStart r;
  if (period <= 0) {
    r.start = wsub(master_sync, start_distance);
    r.interval = 1;
    r.abs_sync = master_sync;
    return r;
  }
  /* Computed in 64 bits, since the difference of three 32-bit values can leave the 32-bit range. */
  int64_t d = (int64_t)master_sync - start_distance - period_pos;
  if (d < 0) d += ((-d + period - 1) / period) * (int64_t)period;  /* the loop of adding p, at once */
  r.start = wadd(snapshot, (int32_t)d);
  r.interval = period;
  r.abs_sync = wadd(start_distance, r.start);
  return r;
}

static int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

/* Example with period 360, sync 350 and period position 10: d0 is 340, so modes 4 and 6 go 340
   forward, while modes 3 and 5 go 20 back. An unknown mode returns before either output is
   written. */
uint16_t McSyncSlaveDistance(int32_t slave_sync, int32_t position, int32_t period, int32_t period_pos,
                             uint8_t sync_mode, int32_t* distance, int32_t* abs_sync) {
  if (period <= 0) {
    *distance = wsub(slave_sync, position);
    *abs_sync = slave_sync;
    return 0;
  }
  const int64_t d0 = (int64_t)slave_sync - period_pos;
  int64_t d;
  switch (sync_mode) {
    case 3: {
      d = d0;
      if (abs64(d0 + period) < abs64(d)) d = d0 + period;
      if (abs64(d0 - period) < abs64(d)) d = d0 - period;
      break;
    }
    case 4: d = d0 < 0 ? d0 + period : d0; break;
    case 5: d = d0 > 0 ? d0 - period : d0; break;
    case 6: d = d0; break;
    default: return MC_SYNC_INVALID_INPUT;
  }
  *distance = (int32_t)d;  /* sync and period_pos both lie in [0, period) */
  *abs_sync = wadd(position, *distance);
  return 0;
}

/* With sync 1000 and start distance 200 the start point is 800: position 900 has passed it by 100,
   800 has not, and 700 wraps to a huge unsigned distance and counts as before it. */
int McSyncStartPassed(int32_t position, int32_t master_sync, int32_t start_distance) {
  const uint32_t past = (uint32_t)wsub(position, wsub(master_sync, start_distance));
  return past != 0u && past < MC_SYNC_WINDOW;
}

/* The value is copied bytewise, so the slot needs no alignment. An unsigned 32-bit value above
   INT32_MAX keeps its bits and comes out negative. */
uint16_t McSyncParIDValue(uint16_t data_type, const void* value, int32_t* out) {
  switch (data_type) {
    case 1:
    case 5: { uint8_t v; memcpy(&v, value, 1); *out = v; return 0; }
    case 2: { int8_t v; memcpy(&v, value, 1); *out = v; return 0; }
    case 3: { int16_t v; memcpy(&v, value, 2); *out = v; return 0; }
    case 4: { int32_t v; memcpy(&v, value, 4); *out = v; return 0; }
    case 6: { uint16_t v; memcpy(&v, value, 2); *out = v; return 0; }
    case 7: { uint32_t v; memcpy(&v, value, 4); *out = (int32_t)v; return 0; }
    case 8: { float v; memcpy(&v, value, 4); *out = sat_f(truncf(v)); return 0; }
    default: return MC_SYNC_INVALID_INPUT;
  }
}

uint16_t McSyncLimits(uint8_t limit_mode, float* velocity, float* acceleration, float v_limit, float a_limit,
                      float v_basis, float a_basis) {
  /* The negated comparisons make NaN count as too small, so it is refused or replaced too. */
  const int v_small = !(*velocity > 0.5f), a_small = !(*acceleration > 0.1f);
  switch (limit_mode) {
    case 255: return (v_small || a_small) ? MC_SYNC_INVALID_INPUT : 0;
    case 1:
      if (v_small) *velocity = v_limit;
      if (a_small) *acceleration = a_limit;
      return 0;
    case 2:
      if (v_small) *velocity = v_basis;
      if (a_small) *acceleration = a_basis;
      return 0;
    default: return 0;
  }
}

/* A position or distance that scales into the drive's 32 bits: finite and inside them. */
static int fits_f(float v) { return v > -2147483648.0f && v < 2147483648.0f; }
/* Uses the same rounding term as McSyncToDrive, so a value that passes here is converted there
   without saturating. */
static int scales(float x, float half, float factor) {
  return isfinite(x) && fits_f(x >= 0.0f ? (x + half) * factor : (x - half) * factor);
}

/* Returns 0 or an error number. The plan is filled step by step, so after a refusal it may be
   partly written and holds no usable start. */
uint16_t McSyncPrepare(const McSyncInput* in, McSyncPlan* p) {
  /* the input check: no sync input that is not finite or does not fit becomes a position */
  if (!isfinite(in->velocity) || !isfinite(in->acceleration)) return MC_SYNC_INVALID_INPUT;
  if (!scales(in->slave_sync, in->s_half, in->s_factor)) return MC_SYNC_INVALID_INPUT;
  if (in->master_parid == 0
          ? !scales(in->master_sync, in->m_half, in->m_factor) || !scales(in->start_distance, in->m_half, in->m_factor)
          : !(isfinite(in->master_sync) && fits_f(in->master_sync) && isfinite(in->start_distance) &&
              fits_f(in->start_distance)))
    return MC_SYNC_INVALID_INPUT;
  if (in->master_parid == 0) {
    p->start_distance = McSyncDistanceToDrive(in->start_distance, in->m_half, in->m_factor);
    p->master_sync = McSyncToDrive(in->master_sync, in->m_half, in->m_factor);
  } else {
    p->start_distance = sat_d((double)in->start_distance + 0.5);
    p->master_sync = McSyncRoundParID((double)in->master_sync);
  }
  /* the slave's sync position rounds away from zero on both sides like every position */
  p->slave_sync = McSyncToDrive(in->slave_sync, in->s_half, in->s_factor);
  p->velocity = in->velocity * in->s_factor;
  p->acceleration = in->acceleration * in->s_factor;
  /* The limits are compared after scaling, because the axis and basis values that may replace them
     are already in drive units. */
  uint16_t e = McSyncLimits(in->limit_mode, &p->velocity, &p->acceleration, in->v_limit, in->a_limit, in->v_basis,
                            in->a_basis);
  if (e) return e;
  if (p->start_distance < 0) return MC_SYNC_INVALID_INPUT;
  if (in->s_period > 0) {
    if (in->sync_mode < 3 || in->sync_mode > 6) return MC_SYNC_INVALID_INPUT;
    if (p->slave_sync > in->s_period) return MC_SYNC_INVALID_INPUT;
  }
  /* With a ParID as master the position and period of the master axis say nothing about the
     ParID's value, so the remaining checks are left out. */
  if (in->master_parid != 0) return 0;
  if (in->m_period <= 0)
    return McSyncStartPassed(in->m_position, p->master_sync, p->start_distance) ? MC_SYNC_UNREACHABLE : 0;
  return p->master_sync > in->m_period ? MC_SYNC_INVALID_INPUT : 0;
}

/* The cam automat's data rules (mc_aut_data.h). */
#include "mc_aut_data.h"
#include <math.h>
#include "mc_master_send.h"
#include "orv10/mc/mc_errors.h"

uint16_t McAutParId(const MC_OBJ* o, unsigned slot) {
  /* The bounds check must come before the index; callers passing a NULL record get 0 as well. */
  return (o && o->pParIdTab && slot < MC_PARID_SLOTS) ? o->pParIdTab[slot] : 0;
}

/* trunc(v) as a 32-bit value: NaN and everything from 2^31 on, or below -2^31, fail. */
static int fits_i32(double v) { return v > -2147483649.0 && v < 2147483648.0; }

uint16_t McAutRuleM(const MC_OBJ* o, float x, int32_t* out) {
  if (!o) {
    /* Double keeps the added half exact: in single precision 8388609 + 0.5 would round to 8388610. */
    const double v = x >= 0.0f ? (double)x + 0.5 : (double)x - 0.5;
    if (!fits_i32(v)) return mcERR_SCALED_VALUE;
    *out = (int32_t)v;
    return 0;
  }
  const float f = (float)o->factor;
  /* Half a drive unit is added before scaling: factor 10, halfInvFactor 0.05 and x 1.27 give 13.2,
     truncated to 13. */
  const float v = x >= 0.0f ? (x + o->halfInvFactor) * f : (x - o->halfInvFactor) * f;
  /* Floats just below -2^31 are 256 apart, so this exclusive bound still admits -2^31 itself. The
     negated test also refuses NaN. */
  if (!(v > -2147483904.0f && v < 2147483648.0f)) return mcERR_SCALED_VALUE;
  *out = (int32_t)v;
  return 0;
}

uint16_t McAutRuleI(const MC_OBJ* o, float x, uint32_t* out) {
  const double v = o ? (double)((x + o->halfInvFactor) * (float)o->factor) : (double)x + 0.5;
  /* NaN is the only value unequal to itself; it must be caught before the cast. */
  if (v != v || v >= 4294967296.0) return mcERR_SCALED_VALUE;
  *out = v <= 0.0 ? 0u : (uint32_t)v;
  return 0;
}

float McAutRuleV(const MC_OBJ* o, float x) { return o ? x * (float)o->factor : x; }

uint16_t McPeriodStepUp(int32_t s, int32_t p, int32_t period, int strict, int32_t* out) {
  int64_t r = s;
  if (period > 0) {
    /* 64 bits, since p - s can exceed the 32-bit range. */
    const int64_t d = (int64_t)p - s;  /* how far the position lies above s */
    if (d > 0) {
      /* With s 10, p 370 and period 360, d is 360: strict gives k 2 (730), otherwise rounding up
         gives k 1 (370). */
      const int64_t k = strict ? d / period + 1 : (d + period - 1) / period;
      r += k * period;
    }
  }
  if (r < INT32_MIN || r > INT32_MAX) return mcERR_SCALED_VALUE;
  *out = (int32_t)r;
  return 0;
}

uint16_t McAutRuleP(const MC_OBJ* m, float x, int32_t raw, int use_raw, int32_t master_pos, int32_t* out) {
  int32_t v = raw;
  if (!use_raw) {
    const uint16_t e = McAutRuleM(m, x, &v);
    if (e) return e;
  }
  /* Without a period neither the offset nor master_pos matters. */
  if (!m || m->period <= 0) {
    *out = v;
    return 0;
  }
  const int64_t shifted = (int64_t)v + m->periodBase;
  if (shifted < INT32_MIN || shifted > INT32_MAX) return mcERR_SCALED_VALUE;
  /* For v 10, offset 5, period 360 and master at 400, 15 is stepped twice to 735. */
  return McPeriodStepUp((int32_t)shifted, master_pos, m->period, 0, out);
}

uint16_t McReceiveSlotParId(uint8_t slot) { return slot < MC_RECV_CHANNELS ? mc_recv_value_parid[slot] : 0; }

uint16_t McAutMasterParId(const ORV10AXIS_typ* master, const ORV10AXIS_typ* slave, uint16_t master_parid,
                          uint8_t receive_slot) {
  if (mcSameDriveChannel(master, slave)) {
    if (master_parid) return master_parid;
    const MC_OBJ* mo = master->element ? (const MC_OBJ*)master->element->mc_obj : NULL;
    return McAutParId(mo, MC_SLOT_POSITION);
  }
  /* Across drives master_parid is ignored. */
  return McReceiveSlotParId(receive_slot);
}

/* A zero value is still entered when the shadow lies outside that range, so an ordinary binding
   can be cleared. */
int McAutAdditiveEntry(uint16_t value, uint16_t shadow) { return !(value == 0 && shadow >= 35856u && shadow <= 35863u); }

uint16_t McAutIntervalStartCheck(float e0) {
  const float lim = 1.1920929e-7f;  /* 2^-23 */
  /* NaN fails both comparisons and is refused. */
  return (e0 >= -lim && e0 <= lim) ? 0u : (uint16_t)mcERR_SCALED_VALUE;
}

/* The digital inputs (see hxr_dig_in.h). Forcing is applied within the parameter write;
 * hardware edges reach get_trigger_time from the trigger interfaces. */
#include "hxr_dig_in.h"
#include "hxr_dig_calc.h"
#include "hxr_msg.h"

/* Keeps the drive's input states, their forcing and their edge times in the axis record,
   addressing input k by its index and by the mask 1 << k. A write of 184 or 185 runs
   update_forced_dig_input, which sets the state words and cyclic status bits and stamps the edges
   it causes. Hardware trigger edges arrive through get_trigger_time and are dropped while the
   input is forced. Users of set_trig_ts_ptr hold a pointer into the axis record, so they see later
   stamps without asking again. */
#define INDEX_REF 0u
#define INDEX_TRIG1 3u
#define INDEX_TRIG2 4u
#define LEVELS_DEFAULT 31u
#define SWITCHES (HXR_DIN_REF | HXR_DIN_POS | HXR_DIN_NEG)

/* The state word (460 + k) of input k. */
uint32_t* hxr_din_state(AxisData* ax, unsigned k) {
  switch (k) {
    case 0: return &ax->pv.p460;
    case 1: return &ax->pv.p461;
    case 2: return &ax->pv.p462;
    case 3: return &ax->pv.p463;
    default: return &ax->pv.p464;
  }
}

/* The rising (or falling) edge time of input k, for the inputs that have one. */
static uint32_t* edge_time(AxisData* ax, unsigned k, int rising) {
  switch (k) {
    case INDEX_REF: return rising ? &ax->din.ref_rise : &ax->din.ref_fall;
    case INDEX_TRIG1: return rising ? &ax->pv.p789 : &ax->pv.p790;
    case INDEX_TRIG2: return rising ? &ax->pv.p791 : &ax->pv.p792;
    default: return NULL;
  }
}

/* The end switches have no edge time, so a stamp for them does nothing. */
static void stamp(AxisData* ax, unsigned k, int rising, uint32_t t) {
  uint32_t* e = edge_time(ax, k, rising);
  if (e) *e = hxr_edge_stamp(*e, t);
}

/* 186 and the two switch masks must change together. Levels 5 give switch_hi 5 and switch_lo 2:
   each of the three switches lands in exactly one mask, and the trigger bits are left out. */
static void set_levels(AxisData* ax, uint8_t levels) {
  ax->pv.p186 = levels;
  ax->din.switch_hi = (uint8_t)(levels & SWITCHES);
  ax->din.switch_lo = (uint8_t)(~levels & SWITCHES);
}

void hxr_din_level_defaults(AxisData* ax) { set_levels(ax, LEVELS_DEFAULT); }

int set_trig_ts_ptr(HxrInst* h, AxisData* ax, const uint32_t** ptr, uint32_t selector) {
  const uint32_t* e;
  switch (selector) {
    case HXR_TRIG_NONE: e = NULL; break;
    case HXR_TRIG1_RISING: e = &ax->pv.p789; break;
    case HXR_TRIG1_FALLING: e = &ax->pv.p790; break;
    case HXR_TRIG2_RISING: e = &ax->pv.p791; break;
    case HXR_TRIG2_FALLING: e = &ax->pv.p792; break;
    case HXR_REF_RISING: e = &ax->din.ref_rise; break;
    case HXR_REF_FALLING: e = &ax->din.ref_fall; break;
    default: pmod_write_error_resp(h, HXR_ERR_TRIGGER_EVENT, NULL); return 1;
  }
  /* A null ptr turns the call into a mere check of the selector. */
  if (ptr) *ptr = e;
  return 0;
}

void get_trigger_time(HxrInst* h, AxisData* ax, unsigned trigger, unsigned edge, uint32_t t) {
  (void)h;
  if ((trigger != 1u && trigger != 2u) || edge > 1u) return;
  const unsigned k = trigger == 1u ? INDEX_TRIG1 : INDEX_TRIG2;
  const uint32_t bit = 1u << k;
  if (ax->pv.p184 & bit) return;
  const int level_high = (ax->pv.p186 & bit) != 0;
  /* For an active-low input the meaning swaps: edge 1 (falling) gives 0 == 0, so it is stamped as
     the rising, activating edge. */
  stamp(ax, k, (edge == 0u) == level_high, t);
}

int32_t get_trig_latch_pos(HxrInst* h, AxisData* ax, uint32_t t) {
  /* The signed difference stays right when the 32-bit time wraps: t = 0xFFFFFFF0 and sys_time =
     0x10 give -32. */
  const int32_t dt = (int32_t)(t - h->sys_time);
  return (int32_t)((uint32_t)ax->pv.p111.i + (uint32_t)hxr_latch_whole(ax->pv.p111.f, dt, ax->pv.p92));
}

void update_forced_dig_input(HxrInst* h, AxisData* ax) {
  for (unsigned k = 0; k < HXR_DIN_COUNT; ++k) {
    const uint32_t bit = 1u << k;
    if (!(ax->pv.p184 & bit)) continue;
    uint32_t* state = hxr_din_state(ax, k);
    const int on = (ax->pv.p185 & bit) != 0;
    /* End switches are simply rewritten, having no edge to stamp. The other inputs act only on a
       transition, so repeating a force setting leaves their edge time alone. */
    if (bit == HXR_DIN_POS || bit == HXR_DIN_NEG) {
      *state = on ? bit : 0u;
    } else if (on && !*state) {
      *state = bit;
      stamp(ax, k, 1, h->sys_time);
    } else if (!on && *state) {
      *state = 0;
      stamp(ax, k, 0, h->sys_time);
    } else {
      continue;
    }
    if (*state) ax->status_cyc |= bit;
    else ax->status_cyc &= ~bit;
  }
}

int motor_check_initpara(HxrInst* h, AxisData* ax) {
  (void)h, (void)ax;
  return 0;
}

static int bits_valid(HxrInst* h, uint32_t value) {
  /* The full 32-bit value is compared because the callers then narrow it to 8 bits, where 256
     would turn into 0. */
  if (value <= HXR_DIN_ALL) return 1;
  pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  return 0;
}

/* 184 */
void pmod_wr_dig_in_force_enable(HxrInst* h, const HxrValue* v) {
  if (!bits_valid(h, v->slot[0])) return;
  h->glax->pv.p184 = (uint8_t)v->slot[0];
  update_forced_dig_input(h, h->glax);
}
/* 185 */
void pmod_wr_cmd_dig_in_force(HxrInst* h, const HxrValue* v) {
  if (!bits_valid(h, v->slot[0])) return;
  h->glax->pv.p185 = (uint8_t)v->slot[0];
  update_forced_dig_input(h, h->glax);
}
/* 186 */
void pmod_wr_dig_in_active_level(HxrInst* h, const HxrValue* v) {
  if (!bits_valid(h, v->slot[0])) return;
  set_levels(h->glax, (uint8_t)v->slot[0]);
}

/* The cam curve block (see hxr_fb_curve.h): parameter handlers that check a value, lock
 * the parameters that a running mode depends on, bind the input once and choose the cam
 * through the cam data store, and a thin cyclic function that reads the input, runs the
 * mode's arithmetic (hxr_curve_calc.c) and stores the results. A compensation command
 * runs in the block's element, one step per cycle, and builds the block's own profile
 * with the compensation gears (hxr_comp_gear.c). */
#include "hxr_fb_curve.h"
#include "hxr_cam_store.h"
#include "hxr_cycsys.h"
#include "hxr_pair.h"
#include "hxr_resp.h"
#include <math.h>
#include <string.h>
#include "orv10/orv_convert.h"

/* own_profile hands the block's CurveProfile to code that reads a CamProfileData. Equal offsets of
   p stop the build if one header grows without the other. */
_Static_assert(offsetof(CurveProfile, p) == offsetof(CamProfileData, p), "the profile is laid out as a cam data block");

/* Slot numbers, which are also the positions in curve_parinfo, so an entry added here needs its
   table entry at the same place. */
enum {
  P_MODE, P_INPUT, P_INDEX, P_RES_I4, P_RES_FRAC, P_RES_R4, P_REL_I4, P_REL_FRAC, P_REL_R4, P_IOFF, P_XF, P_YF, P_CMD,
  P_CDIST_M, P_CDIST_S, P_K1, P_K2, P_VM, P_VS_MAX, P_VS_MIN, P_A1, P_A2, P_CSTATUS, P_CRESULT, P_ADD_IN, P_ADD_OUT
};
#define R4_MAX 3.4028235e38f
#define R4_EPS 1.1920929e-7f

/* in use until an index is written: 0 everywhere */
static const CamProfileData curve_dummy = {1000000000, 0, 1, {{{0, 0, 0, 0, 0, 0, 0}, 1e9f, 0}}};

/* ParIDs of neighbouring parameters of an instance lie 8 apart. From the mode (index 0), P_XF
   (index 10) is par_id + 80. The difference is signed so that a lower index works too. */
static uint16_t sibling(const FbWrRec* r, unsigned index) { return (uint16_t)(r->par_id + 8 * ((int)index - (int)r->index)); }
/* Wraps modulo 2^32 instead of saturating: 4294967298.7 gives 2 and -1.5 gives 0xFFFFFFFF. The
   negated test also catches NaN, so that and values near the 64-bit limit give 0. */
static uint32_t to_i32(double v) {
  const double t = trunc(v);
  if (!(t > -9.2e18 && t < 9.2e18)) return 0;
  return (uint32_t)(uint64_t)orv_trunc_i64(t);
}

/* Summed in double, where 32-bit integers are exact, so position plus offset may pass the int32
   range without wrapping. */
static double input(const FbCurve* b, int with_add) {
  const int32_t add = with_add ? (int32_t)b->slot[P_ADD_IN] : 0;
  return ((double)hxr_src_i32(&b->in.i) + (double)add) + (double)*b->in.f;
}

static void curve_cyc(HxrInst* h, AxisData* ax, void* arg) {
  (void)h, (void)ax;
  FbCurve* b = (FbCurve*)arg;
  const unsigned mode = b->slot[P_MODE];
  double y, r;
  const double x = input(b, mode != CURVE_PERIODIC_IN);
  /* an input that is no finite number moves nothing: the outputs and the offsets hold,
   * and an input that is a number again goes on from them without a period walk */
  if (!(x - x == 0.0)) return;
  /* Both factors are read from their slots in each cycle, which is how a write accepted in cyclic
     mode takes effect while running. */
  curve_step(&b->calc, mode, x, (int32_t)b->slot[P_XF], (int32_t)b->slot[P_YF], &y, &r);
  /* a result that is no finite number (a cam whose value overflows) is not handed on */
  if (!(y - y == 0.0) || !(r - r == 0.0)) return;
  const double base = (double)(int32_t)b->slot[P_ADD_OUT] + b->calc.ioff;
  /* The offsets go into the integer part and the fraction comes from y alone, so it keeps its
     resolution at large positions. With base 1000, y = 2.75 gives 1002 and 0.75, and y = -2.75
     gives 998 and -0.75. */
  b->slot[P_RES_I4] = to_i32(base + trunc(y));
  b->slot[P_RES_FRAC] = fb_r4_bits((float)(y - trunc(y)));
  b->slot[P_RES_R4] = fb_r4_bits((float)(base + y));
  b->slot[P_REL_I4] = to_i32(r);
  b->slot[P_REL_FRAC] = fb_r4_bits((float)(r - trunc(r)));
  b->slot[P_REL_R4] = fb_r4_bits((float)r);
  b->slot[P_IOFF] = to_i32(b->calc.ioff);
}

static const CamProfileData* own_profile(FbCurve* b) { return (const CamProfileData*)(const void*)&b->comp; }

/* Sends the refusal itself, so a caller that gets 1 just returns. */
static int locked(HxrInst* h, const FbCurve* b) {
  if (b->slot[P_MODE]) return fb_refuse(h, HXR_ERR_FB_ACTIVE, 0), 1;
  return 0;
}

/* A running mode can't be exchanged for another directly: 0 has to be written first. Stopping
   leaves the result slots at their last values. */
static void curve_wr_mode(HxrInst* h, const FbWrRec* r) {
  FbCurve* b = (FbCurve*)r->inst;
  if (r->value > CURVE_PERIODIC_IN) return fb_refuse(h, HXR_ERR_RANGE, r->value);
  /* Even mode 0 is refused during a command, because it would take the element away while the
     status stayed 1, and that status blocks later modes and commands. */
  if (b->slot[P_CSTATUS] == 1) return fb_refuse(h, HXR_ERR_FB_ACTIVE, 0);
  if (!r->value) {
    b->slot[P_MODE] = 0;
    b->el.fn = dummy_fct;
    return;
  }
  if (locked(h, b)) return;
  const int32_t xf = (int32_t)b->slot[P_XF], yf = (int32_t)b->slot[P_YF];
  if (r->value == CURVE_PERIODIC_IN) {
    if (b->slot[P_ADD_IN]) return fb_refuse(h, HXR_ERR_PAR_MISSING, sibling(r, P_ADD_IN));
    if (b->slot[P_ADD_OUT]) return fb_refuse(h, HXR_ERR_PAR_MISSING, sibling(r, P_ADD_OUT));
    /* The input must start below xf master periods: with xf = 2 and a period of 1000, 1999.5 is
       accepted and 2000 is refused. The answer names P_XF as the parameter that is too low. */
    if (input(b, 0) >= (double)xf * (double)b->cam->master_period)
      return fb_refuse(h, HXR_ERR_NEEDED_TOO_LOW, sibling(r, P_XF));
  }
  /* The state is prepared from the current input before curve_cyc is installed, so the first cycle
     continues from it. */
  curve_start(&b->calc, r->value, b->cam, xf, yf, input(b, r->value != CURVE_PERIODIC_IN));
  b->slot[P_MODE] = r->value;
  b->el.fn = curve_cyc;
}

static void curve_wr_input(HxrInst* h, const FbWrRec* r) {
  FbCurve* b = (FbCurve*)r->inst;
  if (locked(h, b)) return;
  if (!get_ax_pos_ptr(h, &b->in, (uint16_t)r->value)) b->slot[P_INPUT] = r->value;
}

static void curve_wr_index(HxrInst* h, const FbWrRec* r) {
  FbCurve* b = (FbCurve*)r->inst;
  if (locked(h, b)) return;
  const uint16_t index = (uint16_t)r->value;
  /* The store gets the old index and block together with the new index. A NULL return leaves the
     previous cam selected. */
  const CamProfileData* nb = get_curve_fb_data_ptr(h, h->glax, (uint16_t)b->slot[P_INDEX], b->store_blk, index);
  if (!nb) return;
  /* Only indices 1 to CAM_INDEX_MAX refer to counted store blocks. For others NULL is kept, so the
     next change passes no block to release. */
  b->store_blk = index >= 1 && index <= CAM_INDEX_MAX ? nb : NULL;
  b->cam = index == CAM_IDX_ONE_FB ? own_profile(b) : nb;
  b->slot[P_INDEX] = index;
}

static void curve_wr_xf(HxrInst* h, const FbWrRec* r) {
  FbCurve* b = (FbCurve*)r->inst;
  if (check_range_i4(h, (int32_t)r->value, 1, INT32_MAX)) return;
  if (b->slot[P_MODE] && b->slot[P_MODE] != CURVE_CYCLIC) return fb_refuse(h, HXR_ERR_FB_ACTIVE, 0);
  b->slot[P_XF] = r->value;
}

/* Takes any value, zero and negative included. While running it is open only in cyclic mode, and
   only for a cam whose first coefficient in the first section is 0. */
static void curve_wr_yf(HxrInst* h, const FbWrRec* r) {
  FbCurve* b = (FbCurve*)r->inst;
  if (b->slot[P_MODE] && !(b->slot[P_MODE] == CURVE_CYCLIC && b->cam->p[0].a[0] == 0.0f))
    return fb_refuse(h, HXR_ERR_FB_ACTIVE, 0);
  b->slot[P_YF] = r->value;
}

/* The compensation record from the parameters: entry and exit speed k1 x vm, k2 x vm. */
static CompGearPar comp_record(const FbCurve* b) {
  CompGearPar p;
  memset(&p, 0, sizeof p);
  p.X = (float)(int32_t)b->slot[P_CDIST_M];
  p.Y = (float)(int32_t)b->slot[P_CDIST_S];
  p.vm = fb_as_r4(b->slot[P_VM]);
  p.vs = fb_as_r4(b->slot[P_K1]) * p.vm;
  p.ve = fb_as_r4(b->slot[P_K2]) * p.vm;
  p.vmax = fb_as_r4(b->slot[P_VS_MAX]);
  p.vmin = fb_as_r4(b->slot[P_VS_MIN]);
  p.a1 = fb_as_r4(b->slot[P_A1]);
  /* Neither division meets a zero, since a1 and a2 start at 1 and curve_wr_positive accepts
     nothing below R4_EPS. */
  p.inv_a1 = 1.0f / p.a1;
  p.a2 = fb_as_r4(b->slot[P_A2]);
  p.r = p.a1 / p.a2;
  return p;
}

/* Status 0 is success, 2 and 3 are failures. Any value other than 1 opens the mode and command
   parameters again. */
static void cmd_end(FbCurve* b, uint32_t status) {
  b->slot[P_CSTATUS] = status;
  b->el.fn = dummy_fct;
}

/* Builds the profile over X and Y: status 0, or `failed` when the gears report a limit. */
static void build_profile(FbCurve* b, const CompGearPar* p, uint32_t failed) {
  /* The sections are written straight into the block's profile, and periods and count are set even
     when a limit is reported. */
  const int c = init_compgear(p, b->comp.p);
  b->comp.master_period = hxr_sat_i32(p->X);
  b->comp.slave_period = hxr_sat_i32(p->Y);
  b->comp.n = COMP_SECTIONS;
  cmd_end(b, c ? failed : 0);
}

/* Step 0 only counts. Command 1 builds the profile in step 1; commands 2 to 4 search for a limit
   distance in step 1, then round it and build in step 2. The record is made anew from the slots
   each time; only cmd_step and P_CRESULT carry over. */
static void curve_cmd_cyc(HxrInst* h, AxisData* ax, void* arg) {
  (void)h, (void)ax;
  FbCurve* b = (FbCurve*)arg;
  CompGearPar p = comp_record(b);
  const uint32_t cmd = b->slot[P_CMD];
  const uint16_t step = b->cmd_step++;
  float res = fb_as_r4(b->slot[P_CRESULT]);
  if (step == 1) {
    if (cmd == 1) return build_profile(b, &p, 2);
    const int none = cmd == 2 ? sx_min_compgear(&p, &res) : cmd == 3 ? sy_pos_max_compgear(&p, &res) : sy_neg_max_compgear(&p, &res);
    b->slot[P_CRESULT] = fb_r4_bits(res);
    if (none) cmd_end(b, 2);
  } else if (step == 2) {
    /* The master distance is a minimum, so it is rounded to a whole number above it: 99.5 gives
       100 and 100.0 gives 101. The slave distance is a limit and is cut towards zero, 57.8 to 57
       and -57.8 to -57. The distance parameters themselves stay unchanged. */
    if (cmd == 2) p.X = res = truncf(res + 1.1f);
    else p.Y = res = truncf(res);
    b->slot[P_CRESULT] = fb_r4_bits(res);
    build_profile(b, &p, 3);
  }
}

static void curve_wr_cmd(HxrInst* h, const FbWrRec* r) {
  FbCurve* b = (FbCurve*)r->inst;
  /* Mode and command share one cyclic element, so only one of them can run. */
  if (b->slot[P_MODE] || b->slot[P_CSTATUS] == 1) return fb_refuse(h, HXR_ERR_FB_ACTIVE, 0);
  if (r->value < 1 || r->value > 4) return fb_refuse(h, HXR_ERR_RANGE, r->value);
  b->slot[P_CMD] = r->value;
  b->slot[P_CSTATUS] = 1;
  b->slot[P_CRESULT] = 0;
  b->cmd_step = 0;
  b->el.fn = curve_cmd_cyc;
}

static void curve_wr_add(HxrInst* h, const FbWrRec* r) {
  FbCurve* b = (FbCurve*)r->inst;
  if (!locked(h, b)) b->slot[r->index] = r->value;
}

static void curve_wr_cdist_m(HxrInst* h, const FbWrRec* r) {
  if (!check_range_i4(h, (int32_t)r->value, 1, INT32_MAX)) fb_slots(r->inst)[r->index] = r->value;
}

static void store_fl(HxrInst* h, const FbWrRec* r, float lo, float hi) {
  if (!check_range_fl(h, fb_as_r4(r->value), lo, hi)) fb_slots(r->inst)[r->index] = r->value;
}
static void curve_wr_gradient(HxrInst* h, const FbWrRec* r) { store_fl(h, r, -R4_MAX, R4_MAX); }
/* Used for vm, a1 and a2. The lower bound keeps them above zero, as comp_record divides by a1 and
   a2. */
static void curve_wr_positive(HxrInst* h, const FbWrRec* r) { store_fl(h, r, R4_EPS, R4_MAX); }
/* The bound is 2^31 units per cycle expressed as a speed: an inv_tc_cycle_time of 1000 gives about
   2.147e12. */
static void curve_wr_vs_max(HxrInst* h, const FbWrRec* r) { store_fl(h, r, 0.0f, 2147483648.0f * h->inv_tc_cycle_time); }
static void curve_wr_vs_min(HxrInst* h, const FbWrRec* r) {
  const float v = 2147483648.0f * h->inv_tc_cycle_time;
  store_fl(h, r, -v, v);
}

#define CW(handler, type) FB_PAR(handler, type, FB_RW)
#define CR(type) FB_PAR(NULL, type, FB_R)
#define CRP(type) FB_PAIR(NULL, type, FB_R)
const FbParInfo curve_parinfo[FB_CURVE_PARS] = {
    CW(curve_wr_mode, UI2),      CW(curve_wr_input, UI2),    CW(curve_wr_index, UI2),     CRP(I4),
    CR(R4),                      CR(R4),                     CRP(I4),                     CR(R4),
    CR(R4),                      CR(I4),                     CW(curve_wr_xf, I4),         CW(curve_wr_yf, I4),
    CW(curve_wr_cmd, UI2),       CW(curve_wr_cdist_m, I4),   CW(fb_wr_plain, I4),         CW(curve_wr_gradient, R4),
    CW(curve_wr_gradient, R4),   CW(curve_wr_positive, R4),  CW(curve_wr_vs_max, R4),     CW(curve_wr_vs_min, R4),
    CW(curve_wr_positive, R4),   CW(curve_wr_positive, R4),  CR(UI1),                     CR(R4),
    CW(curve_wr_add, I4),        CW(curve_wr_add, I4),
};

void fb_curve_init(HxrInst* h, AxisData* ax, void* inst) {
  (void)h;
  FbCurve* b = (FbCurve*)inst;
  b->in = hxr_pos_zero();
  /* A valid cam from the start lets a mode run before an index is written. */
  b->cam = &curve_dummy;
  b->comp.master_period = 1;
  b->comp.n = COMP_SECTIONS;
  b->slot[P_XF] = b->slot[P_YF] = 1;
  b->slot[P_CDIST_M] = 1;
  const uint32_t one = fb_r4_bits(1.0f);
  b->slot[P_K1] = b->slot[P_K2] = b->slot[P_VM] = b->slot[P_VS_MAX] = b->slot[P_A1] = b->slot[P_A2] = one;
  /* The element is entered once with the idle function; the handlers later exchange only el.fn. */
  enter_cycfct_el(ax, &b->el, dummy_fct, b);
}

/* The set-value generator's ParID handlers (see hxr_sgen_pars.h): each checks the value,
 * answers a refusal through the error answer and changes nothing then, and otherwise
 * stores the value, loads it into the move parameter records or starts the movement
 * through hxr_sgen.c. Speeds are taken in units/s and accelerations in units/s² and
 * kept per cycle (times T, times T²) where a record takes them. */
#include "hxr_sgen_pars.h"
#include "hxr_camaut.h"
#include "hxr_cycsys.h"
#include "hxr_dig_in.h"
#include "hxr_idptr.h"
#include "hxr_resp.h"
#include "hxr_sgen.h"
#include <float.h>
#include <math.h>
#include <string.h>
#include "orv10/orv_convert.h"

/* Lower bound for accepted accelerations and ramps. A record speed below it counts as no speed in
   that direction. */
#define EPS SPF_EPS

/* Takes the slot's 32 bits as a float unchanged. A cast would convert the integer value instead. */
static float r4(const HxrValue* v, unsigned i) {
  float f;
  memcpy(&f, &v->slot[i], 4);
  return f;
}
static void answer(HxrInst* h, uint16_t number) { pmod_write_error_resp(h, number, NULL); }
static void answer_info(HxrInst* h, uint16_t number, uint32_t info) { pmod_write_error_resp(h, number, &info); }
static float tc(const HxrInst* h) { return h->tc_cycle_time; }
static float tc2(const HxrInst* h) { return h->tc_cycle_time * h->tc_cycle_time; }
/* The upper bound is 2^31 units per cycle expressed in units/s, so the per-cycle speed stays
   within the range of a 32-bit position. At T = 0.001 s that is about 2.147e12 units/s. */
static int speed_range(HxrInst* h, float x) { return check_range_fl(h, x, 0.0f, 2147483648.0f * h->inv_tc_cycle_time); }
/* Starting at EPS rather than 0 refuses zero and negative ramps. */
static int acc_range(HxrInst* h, float x) { return check_range_fl(h, x, EPS, FLT_MAX); }
static int running_pos_move(const AxisData* ax) {
  return ax->sgen.state == 1 && (ax->sgen.move_type == 115 || ax->sgen.move_type == 168);
}

/* A start with an absolute target: the target is put back when the start is refused. */
static int start_abs(HxrInst* h, AxisData* ax, HxrPair target, uint16_t m, int filter, int check) {
  /* init_nachlauffunktion_f takes no target argument, so the target has to be in the axis data
     before the call. A refusal must not leave a running movement with the new target. */
  const HxrPair old = ax->sgen.abs_target;
  sgen_set_abs_target(ax, target);
  if (!init_nachlauffunktion_f(h, m, filter, check)) return 0;
  sgen_set_abs_target(ax, old);
  return 1;
}

/* ---- movement commands ---- */
void sgen_wr_cmd_abs_move(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  ax->pv.p159 = (int32_t)v->slot[0];
  ax->pv.p419 = (uint8_t)v->slot[1];
  start_abs(h, ax, (HxrPair){(int32_t)v->slot[0], 0.0f}, 115, 1, 1);
}

void sgen_wr_cmd_rel_move(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const int32_t d = (int32_t)v->slot[0];
  ax->pv.p160 = d;
  ax->pv.p419 = (uint8_t)v->slot[1];
  /* While a positioning movement runs, the distance is added to its target, so consecutive
     relative moves add up exactly. With target 1000, output position 400 and distance 500 the new
     target is 1500, not 900. Otherwise the output position is the base, without its fraction. */
  const int32_t base = running_pos_move(ax) ? ax->sgen.abs_target.i : ax->spf.out_pos.i;
  /* Adding as unsigned lets the position wrap at the 32-bit limits, where a signed overflow would
     be undefined: 2147483647 + 1 gives -2147483648. */
  start_abs(h, ax, (HxrPair){(int32_t)((uint32_t)base + (uint32_t)d), 0.0f}, 168, 1, 1);
}

void sgen_wr_cmd_v_move(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const float x = r4(v, 0);
  if (speed_range(h, x)) return;
  const int pos = v->par_id == 169;
  /* Speeds are kept as magnitudes, one per direction. The new one goes into record 1 before the
     start, which receives no speed argument, and is taken back on a refusal. 1000 units/s at T =
     0.001 s is stored as 1 unit per cycle. */
  float* rec = pos ? &ax->sgen.rec[1].v_pos : &ax->sgen.rec[1].v_neg;
  const float old = *rec;
  *rec = x * tc(h);
  ax->pv.p419 = (uint8_t)v->slot[1];
  if (init_nachlauffunktion_f(h, v->par_id, 1, 1)) {
    *rec = old;
    return;
  }
  /* The parameter keeps units/s and follows only after an accepted start, so it continues to agree
     with record 1. */
  if (pos) ax->pv.p161 = x;
  else ax->pv.p162 = x;
}

void sgen_wr_cmd_halt(HxrInst* h, const HxrValue* v) {
  (void)v;
  AxisData* ax = h->glax;
  SgenData* g = &ax->sgen;
  /* Without an active movement there is nothing to halt, and the command ends without an error. */
  if (check_start_state(h, ax) || g->state != 1) return;
  if (g->move_type == 147 || g->move_type == 167 || g->move_type == 502) return answer(h, 5028);
  ax->spf.target_v = ax->spf.set_v = 0.0f;
  ax->pv.p467 = 0;
  g->status_bits &= ~SGEN_ST_TARGET;
  /* Generator and profile must agree on the movement kind, so all three fields change together.
     The running movement is turned into a halt here, without a new start. */
  g->move_type = ax->spf.command = ax->spf.kind = 191;
}

void sgen_wr_cmd_halt_b(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  SgenData* g = &ax->sgen;
  float b = r4(v, 0);
  /* The override scales the deceleration later, so the limit is divided by it here. With a limit
     of 1000 and an override factor of 0.5 the bound is 2000, which again takes effect as 1000. */
  const float bound = (ax->spf.out_v >= 0.0f ? ax->pv.p122 : ax->pv.p124) / g->a_override_f;
  /* An unusable value is replaced by the bound instead of being refused, so the axis still brakes.
     The negated condition also catches NaN, for which both comparisons are false. */
  if (!(b >= EPS && b <= bound)) b = bound;
  g->rec[5].b_pos = g->rec[5].b_neg = b * tc2(h);
  const uint8_t k = ax->pv.p925;
  /* Record 5 is selected just for this start. The user's index must return whether the start was
     accepted or not, which is why the result is not examined. */
  ax->pv.p925 = 5;
  init_nachlauffunktion_f(h, 1009, 1, 1);
  ax->pv.p925 = k;
}

void sgen_wr_cmd_v_current(HxrInst* h, const HxrValue* v) {
  (void)v;
  AxisData* ax = h->glax;
  const float s = ax->spf.out_v;
  float* rec = s >= 0.0f ? &ax->sgen.rec[1].v_pos : &ax->sgen.rec[1].v_neg;
  const float old = *rec;
  *rec = s >= 0.0f ? s : -s;
  /* The output speed is already per cycle and needs no factor T; standstill counts as positive.
     The record is borrowed and put back in either case, so it still matches parameters 161 and
     162. */
  init_nachlauffunktion_f(h, s >= 0.0f ? 169 : 170, 1, 1);
  *rec = old;
}

void sgen_wr_cmd_aut_abs_move(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  ax->pv.p419 = 0;
  /* the target keeps the fraction of the cam automat's set position */
  start_abs(h, ax, (HxrPair){(int32_t)v->slot[0], ax->aut.set_pos.f}, 115, 1, 1);
}

void sgen_wr_cmd_cyc_v(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const uint32_t c = (uint16_t)v->slot[0];
  int f, k;
  /* The code selects filter f and start check k: 260 uses both, 2 the filter without the check, 3
     neither. */
  switch (c) {
    case 260: f = 1, k = 1; break;
    case 2: f = 1, k = 0; break;
    case 3: f = 0, k = 0; break;
    default: return answer(h, HXR_ERR_RANGE);
  }
  ax->pv.p419 = 0;
  init_nachlauffunktion_f(h, 641, f, k);
}

void sgen_wr_cmd_cyc_pos(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const uint32_t c = (uint16_t)v->slot[0];
  int f, k, z;
  /* As for the cyclic speed, with z added as the requested mode. Code 1 is the one with z = 0 and
     differs from 260 in that alone. */
  switch (c) {
    case 1: z = 0, f = 1, k = 1; break;
    case 2: z = 1, f = 1, k = 0; break;
    case 3: z = 1, f = 0, k = 0; break;
    case 260: z = 1, f = 1, k = 1; break;
    default: return answer(h, HXR_ERR_RANGE);
  }
  ax->pv.p419 = 0;
  /* The mode is requested before the start, and a refused start must leave the earlier request in
     force. */
  const uint8_t old = ax->sgen.v_z_mode_req;
  ax->sgen.v_z_mode_req = (uint8_t)z;
  if (init_nachlauffunktion_f(h, 778, f, k)) ax->sgen.v_z_mode_req = old;
}

void sgen_wr_cmd_pctrl_cyc(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  SgenData* g = &ax->sgen;
  if ((uint16_t)v->slot[0] != 260) return answer(h, HXR_ERR_RANGE);
  if (check_wr_move_active(h)) return;
  /* Each of these conditions names the parameter that stands in the way as additional information. */
  if (ax->pv.p459 != 1) return answer_info(h, HXR_ERR_PAR_MISSING, 459);
  if (ax->pv.p128 != 1) return answer_info(h, HXR_ERR_PAR_MISSING, 128);
  if (ax->aut.status != 0) return answer_info(h, HXR_ERR_PAR_MISSING, 900);
  if (check_start_state(h, ax)) return;
  /* This start does not go through init_nachlauffunktion_f. The profile takes over the output
     values itself, so that it continues from the real output once the filter is off. */
  ax->spf.prof_pos = ax->spf.out_pos;
  ax->spf.prof_v = ax->spf.out_v;
  ax->spf.filter_on = 0;
  g->move_type = ax->spf.command = 147;
  sgen_start_pctrl_cyc(ax);
}

/* The absolute target of a movement to a position within the period (931, 1185's p, v). */
static HxrPair modulo_target(HxrInst* h, AxisData* ax, int32_t req) {
  (void)h;
  const SgenData* g = &ax->sgen;
  HxrPair p;
  float v;
  sgen_current_pos_v(ax, &p, &v);
  /* There are records 0 to 5; an index beyond them falls back to the basis record 1. */
  const uint32_t k = ax->pv.p925 < 6 ? ax->pv.p925 : 1;
  /* The ramp against the present direction of motion decides where the axis could stop. It is
     scaled by the override, as the real braking would be. */
  const float dec = (v >= 0.0f ? g->rec[k].b_pos : g->rec[k].b_neg) * g->a_override_f;
  return sgen_modulo_target(p, v, dec, ax->pv.p928, ax->pv.p929, ax->pv.p930, req);
}

void sgen_wr_cmd_modulo_move(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  ax->pv.p159 = (int32_t)v->slot[0];
  ax->pv.p419 = (uint8_t)v->slot[1];
  start_abs(h, ax, modulo_target(h, ax, (int32_t)v->slot[0]), 115, 1, 1);
}

void sgen_wr_cmd_a2adj_move(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  SgenData* g = &ax->sgen;
  const int32_t t = (int32_t)v->slot[0];
  /* The ramp calculation below uses the record values without the acceleration override, unlike
     modulo_target. */
  if (ax->pv.p118 != 10000) return answer_info(h, HXR_ERR_PAR_MISSING, 118);
  ax->pv.p159 = t;
  ax->pv.p419 = 0;
  HxrPair p;
  float s;
  sgen_current_pos_v(ax, &p, &s);
  const HxrPair target = {t, 0.0f};
  if (s == 0.0f) {
    start_abs(h, ax, target, 115, 1, 1);
    return;
  }
  const uint32_t k = ax->pv.p925 < 6 ? ax->pv.p925 : 1;
  MoveParRecord* r = &g->rec[k];
  /* The deceleration is adapted for this one start only; the whole record is put back afterwards,
     even on a refusal. */
  const MoveParRecord saved = *r;
  const int pos = s > 0.0f;
  /* Distance to the target counted in the direction of motion, negative once the target has been
     passed. */
  const float d = pos ? spf_pair_diff(target, p) : spf_pair_diff(p, target);
  float* dec = pos ? &r->b_pos : &r->b_neg;
  const float dec0 = pos ? g->rec[0].b_pos : g->rec[0].b_neg;
  /* The ramp is changed only if the configured one would overshoot. It becomes the axis limit if
     even that cannot stop in time, else just steep enough for the distance. By v²/2b, speed 10 and
     ramp 0.1 need about 500 units; with 400 left and a limit of 0.5 (100 units) the ramp becomes
     about 0.125. A passed target always ends at the limit. */
  if (d - fabsf(invspf_delta_x(s, *dec)) < 0.0f) {
    if (d - fabsf(invspf_delta_x(s, dec0)) < 0.0f) *dec = dec0;
    else *dec = invspf_b_ta(d, s);
  }
  /* Without a usable speed in this direction the start is made with type 1009, as for the halt
     with a given ramp. */
  const float vdir = pos ? r->v_pos : r->v_neg;
  start_abs(h, ax, target, vdir < EPS ? 1009 : 115, 1, 1);
  *r = saved;
}

/* ---- overrides ---- */
void sgen_wr_v_override(HxrInst* h, const HxrValue* v) {
  const int16_t x = (int16_t)(uint16_t)v->slot[0];
  /* A negative value is passed on as the largest 32-bit number, so -1 does not arrive as a
     plausible 65535. */
  set_v_override_f(h, h->glax, x < 0 ? 0xFFFFFFFFu : (uint32_t)x);
}
void sgen_wr_a_override(HxrInst* h, const HxrValue* v) {
  const int16_t x = (int16_t)(uint16_t)v->slot[0];
  set_a_override_f(h, h->glax, x < 0 ? 0xFFFFFFFFu : (uint32_t)x);
}
void sgen_wr_override(HxrInst* h, const HxrValue* v) {
  /* The acceleration handler reads slot 0, so it gets a copy of the frame with the second value
     moved there. */
  HxrValue a = *v;
  a.slot[0] = v->slot[1];
  sgen_wr_v_override(h, v);
  if (!h->resp_error_no) sgen_wr_a_override(h, &a);
}

/* ---- limit values ---- */
void sgen_wr_axlim(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  /* Record 0 holds the axis limits per cycle, while the parameters keep them per second. */
  MoveParRecord* r0 = &ax->sgen.rec[0];
  const float x = r4(v, 0);
  if (check_wr_move_active(h)) return;
  const int speed = v->par_id <= 120;
  if (speed ? speed_range(h, x) : acc_range(h, x)) return;
  switch (v->par_id) {
    /* The cam automat takes its speed and acceleration limits together, so a change of 119 or 121
       passes the other one's stored value along. */
    case 119: ax->pv.p119 = x, r0->v_pos = x * tc(h); init_camaut_axlim(&ax->aut, x, ax->pv.p121); break;
    case 120: ax->pv.p120 = x, r0->v_neg = x * tc(h); break;
    case 121: ax->pv.p121 = x, r0->a_pos = x * tc2(h); init_camaut_axlim(&ax->aut, ax->pv.p119, x); break;
    case 122: ax->pv.p122 = x, r0->b_pos = x * tc2(h); ax->sgen.stop_b_pos = x; break;
    case 123: ax->pv.p123 = x, r0->a_neg = x * tc2(h); break;
    default: ax->pv.p124 = x, r0->b_neg = x * tc2(h); ax->sgen.stop_b_neg = x; break;
  }
}

void sgen_wr_t_jolt(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const float x = r4(v, 0);
  if (check_wr_move_active(h)) return;
  /* The jolt time must be at least twice parameter 1618: with 0.02 s there, 0.03 s is refused and
     0.04 s accepted. */
  if (ax->pv.p1618 > x / 2.0f) return answer_info(h, HXR_ERR_NEEDED_TOO_HIGH, 1618);
  init_axlim_t_jolt(h, ax, x);
}

void sgen_wr_sw_end(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  /* With parameter 128 at 2 the limits may be changed during a movement, otherwise only without
     one. */
  if (ax->pv.p128 != 2 && check_wr_move_active(h)) return;
  if (v->par_id == 126) ax->pv.p126 = (int32_t)v->slot[0];
  else ax->pv.p127 = (int32_t)v->slot[0];
}

void sgen_wr_sw_end_ignore(HxrInst* h, const HxrValue* v) {
  if (check_wr_move_active(h) || check_range_ui4(h, (uint8_t)v->slot[0], 0, 3)) return;
  h->glax->pv.p128 = (uint8_t)v->slot[0];
}

void sgen_wr_t_in_pos(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const float x = r4(v, 0);
  /* The bound of 2^31 cycles keeps the derived cycle count representable. */
  if (check_wr_move_active(h) || check_range_fl(h, x, 0.0f, tc(h) * 2147483648.0f)) return;
  ax->pv.p150 = x;
  ax->sgen.inpos_wait_cycles = spf_cycles_of(x, h->tc_cycle_time_us);
}

void sgen_wr_ignore_limit_switch(HxrInst* h, const HxrValue* v) {
  if (check_range_ui4(h, (uint8_t)v->slot[0], 0, 1)) return;
  h->glax->pv.p459 = (uint8_t)v->slot[0];
}

void sgen_wr_b_sw_end(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const float x = r4(v, 0);
  /* Each ramp is bounded by the axis deceleration of its own direction, 122 for 600 and 124 for
     601. */
  if (v->par_id == 600) {
    if (check_range_fl(h, x, EPS, ax->pv.p122)) return;
    ax->pv.p600 = x;
  } else {
    if (check_range_fl(h, x, EPS, ax->pv.p124)) return;
    ax->pv.p601 = x;
  }
}

void sgen_wr_a_stop_max(HxrInst* h, const HxrValue* v) {
  const float x = r4(v, 0);
  if (acc_range(h, x)) return;
  h->glax->pv.p635 = x;
}

void sgen_wr_stop_t_jolt(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const float x = r4(v, 0);
  if (check_wr_move_active(h) || check_range_fl(h, x, 0.0f, ax->pv.p125 / 2.0f)) return;
  ax->pv.p1199 = x;
}

/* ---- basis movement parameters and move configurations ---- */
static void set_rec_member(HxrInst* h, MoveParRecord* r, unsigned member, float x) {
  /* Members follow the ParID order from 161 and from 911, in which each direction's acceleration
     precedes its deceleration. Speeds take the factor T, ramps T²: at T = 0.001 s a ramp of 1000
     becomes 0.001. */
  switch (member) {
    case 0: r->v_pos = x * tc(h); break;
    case 1: r->v_neg = x * tc(h); break;
    case 2: r->a_pos = x * tc2(h); break;
    case 3: r->b_pos = x * tc2(h); break;
    case 4: r->a_neg = x * tc2(h); break;
    default: r->b_neg = x * tc2(h); break;
  }
}

void sgen_wr_basis_par(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const float x = r4(v, 0);
  /* The handler must be bound to 161 to 166 only, because m indexes the pointer table below
     without a further check. */
  const unsigned m = (unsigned)(v->par_id - 161);
  if (m < 2 ? speed_range(h, x) : acc_range(h, x)) return;
  set_rec_member(h, &ax->sgen.rec[1], m, x);
  float* p[6] = {&ax->pv.p161, &ax->pv.p162, &ax->pv.p163, &ax->pv.p164, &ax->pv.p165, &ax->pv.p166};
  *p[m] = x;
  /* A new basis deceleration also resets the matching ramp 600 or 601, so a different value there
     has to be written afterwards. */
  if (v->par_id == 164) ax->pv.p600 = x;
  if (v->par_id == 166) ax->pv.p601 = x;
}

void sgen_wr_move_cfg_index(HxrInst* h, const HxrValue* v) {
  /* Records 0, 1 and 5 hold limits, basis values and the halt ramp and cannot be selected for
     configuration. */
  if (check_range_ui4(h, (uint8_t)v->slot[0], 2, 4)) return;
  h->glax->pv.p910 = (uint8_t)v->slot[0];
}

void sgen_wr_move_cfg(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const float x = r4(v, 0);
  const unsigned m = (unsigned)(v->par_id - 911);
  if (m < 2 ? speed_range(h, x) : acc_range(h, x)) return;
  set_rec_member(h, &ax->sgen.rec[ax->pv.p910 >= 2 && ax->pv.p910 <= 4 ? ax->pv.p910 : 2], m, x);
}

void sgen_wr_cam_move_index(HxrInst* h, const HxrValue* v) {
  if (check_range_ui4(h, (uint8_t)v->slot[0], 0, 4)) return;
  AxisData* ax = h->glax;
  ax->pv.p917 = (uint8_t)v->slot[0];
  /* while the automat drives the axis its record is loaded at once, else at its start */
  if (ax->aut.status & 2u) set_move_para_cam(h, ax);
}

void sgen_wr_basis_move_index(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const uint8_t k = (uint8_t)v->slot[0];
  if (check_range_ui4(h, k, 0, 4)) return;
  const SgenData* g = &ax->sgen;
  /* A running movement takes the new record at once, after it has passed the check. The index is
     stored before loading because set_move_para_basis receives none. In the excluded types and
     without a movement, only the index is stored. */
  if (g->state == 1 && g->move_type != 147 && g->move_type != 167 && g->move_type != 502) {
    if (check_move_para(h, ax, k, g->check)) return;
    ax->pv.p925 = k;
    set_move_para_basis(h, ax);
    return;
  }
  ax->pv.p925 = k;
}

/* ---- periods ---- */
void sgen_wr_period(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const int32_t p = (int32_t)v->slot[0];
  if (check_range_i4(h, p, 1, 1073741824)) return;
  ax->pv.p928 = p;
  enter_cycsysfct(ax, &ax->sgen.modulo_el, cyclic_modulo_offset_fct, NULL);
  /* Rounding down, not towards zero, keeps the offset at or below the position for negative values
     too. With period 360, position 800 gives 720 and position -100 gives -360. */
  const int64_t q = orv_trunc_i64(floor((double)ax->spf.out_pos.i / (double)p));
  /* The product is formed in 64 bits and reduced to 32, since close to the negative limit it can
     lie below the 32-bit range. */
  ax->pv.p929 = (int32_t)(uint32_t)(uint64_t)(q * p);
}

void sgen_wr_period_offset(HxrInst* h, const HxrValue* v) { h->glax->pv.p929 = (int32_t)v->slot[0]; }

void sgen_wr_period_dir(HxrInst* h, const HxrValue* v) {
  const uint8_t d = (uint8_t)v->slot[0];
  if (d > 3 && d != 8) return answer(h, HXR_ERR_RANGE);
  h->glax->pv.p930 = d;
}

/* ---- sources ---- */
static int bind_pos(HxrInst* h, uint16_t id, const int32_t** pi, const float** pf) {
  HxrPosSrc s;
  if (get_intflo_ptr(h, &s, id)) return 1;
  /* The source is later read through an int32_t pointer, so narrower ones are refused. The outputs
     are written last, and a refusal keeps the earlier binding. */
  if (s.i.width != HXR_SRC_32) return answer(h, HXR_ERR_RANGE), 1;
  *pi = (const int32_t*)s.i.p;
  *pf = s.f;
  return 0;
}

void sgen_wr_pctrl_cyc_parid(HxrInst* h, const HxrValue* v) {
  SgenData* g = &h->glax->sgen;
  if (check_wr_move_active(h)) return;
  bind_pos(h, (uint16_t)v->slot[0], &g->pctrl_pos_i, &g->pctrl_pos_f);
}

void sgen_wr_cyc_pos_parid(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  SgenData* g = &ax->sgen;
  if (bind_pos(h, (uint16_t)v->slot[0], &g->cyc_pos_i, &g->cyc_pos_f)) return;
  /* The profile works with its own copies of the pointers, so a running movement of this type has
     to be switched over here. */
  if (g->state == 1 && g->move_type == 778) {
    ax->spf.target_i = g->cyc_pos_i;
    ax->spf.target_f = g->cyc_pos_f;
  }
}

void sgen_wr_cyc_v_parid(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  SgenData* g = &ax->sgen;
  if (get_r4_ptr_rd(h, &g->cyc_v, (uint16_t)v->slot[0])) return;
  /* A running cyclic speed movement holds its own source pointer and is switched over as well. */
  if (g->state == 1 && g->move_type == 641) ax->spf.v_src = g->cyc_v;
}

void sgen_wr_trig_stop(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  ax->pv.p417 = (int32_t)v->slot[0];
  const uint32_t* ts = NULL;
  if (set_trig_ts_ptr(h, ax, &ts, (uint8_t)v->slot[1])) return;
  ax->pv.p418 = (uint8_t)v->slot[1];
}

/* ---- event start ---- */
void sgen_wr_evmove_mode(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  SgenData* g = &ax->sgen;
  const uint16_t m = (uint16_t)v->slot[0];
  if (m > 3) return answer(h, HXR_ERR_RANGE);
  if (!m) {
    ax->pv.p1020 = 0;
    ax->pv.p1015 = 0;
    delete_cycsysfct(&g->ev_el);
    return;
  }
  enter_cycsysfct(ax, &g->ev_el, evmove_cyc_fct, NULL);
  ax->pv.p1020 = 1;
  ax->pv.p1015 = m;
  g->ev_fired = 0;
  const HxrSrc s = {g->ev_src, g->ev_src_width};
  /* The present source value becomes the reference, not one left from an earlier activation. */
  g->ev_last = hxr_src_i32(&s);
}

void sgen_wr_evmove_src(HxrInst* h, const HxrValue* v) {
  SgenData* g = &h->glax->sgen;
  const uint16_t id = (uint16_t)v->slot[0];
  if (v->par_id == 1018) {
    get_r4_ptr_rd(h, &g->ev_v_src, id);
    return;
  }
  HxrSrc s;
  if (get_i4_ptr_rd(h, &s, id)) return;
  /* The width is stored with the pointer, because integer sources differ in size and reading them
     needs both. */
  if (v->par_id == 1016) g->ev_src = s.p, g->ev_src_width = s.width;
  else g->ev_pos_src = s.p, g->ev_pos_width = s.width;
}

void sgen_wr_evmove_cmd(HxrInst* h, const HxrValue* v) {
  SgenData* g = &h->glax->sgen;
  const uint16_t id = (uint16_t)v->slot[0];
  SgenCmdFn fn;
  uint8_t sel = 0;
  switch (id) {
    case 115: fn = sgen_wr_cmd_abs_move; break;
    case 168: fn = sgen_wr_cmd_rel_move; break;
    case 931: fn = sgen_wr_cmd_modulo_move; break;
    case 169:
    case 170: fn = sgen_wr_cmd_v_move, sel = 1; break;
    default: return answer(h, HXR_ERR_RANGE);
  }
  g->ev_cmd = fn;
  g->ev_sel = sel;
  /* The stored frame is later handed to the chosen handler. Zeroing clears leftovers from an
     earlier command, and the ParID must be set because the speed handler tells 169 from 170 by it. */
  memset(&g->ev_frame, 0, sizeof g->ev_frame);
  g->ev_frame.par_id = id;
}

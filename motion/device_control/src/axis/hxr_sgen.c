/* The set-value generator's states, starts and cyclic functions (see hxr_sgen.h). */
#include "hxr_sgen.h"
#include "hxr_camaut.h"
#include "hxr_pair.h"
#include "hxr_cycsys.h"
#include "hxr_dig_in.h"
#include "hxr_fifo.h"
#include "hxr_heap.h"
#include "hxr_idptr.h"
#include "hxr_axis_hooks.h"
#include "hxr_resp.h"
#include <float.h>
#include <math.h>
#include <string.h>
#include "orv10/orv_convert.h"

/* Generates the set position of an axis: once per cycle sgen_cycle steps the cam automat and then
   calls the state function chosen by the last start, which writes out_pos, out_v and out_a. Starts
   check everything first, then fill the profile state and end in set_active; a finished profile
   passes through state 2, the in-position wait, back to state 0. Speeds and accelerations are kept
   in units per cycle and per cycle squared, with the overrides applied on the way from SgenData to
   SpfState. Limit switches, SW ends, a trigger or an error of the coupling can cut a movement
   short or redirect it. */
#define EPS SPF_EPS

static const uint32_t no_info = 0;

static void answer(HxrInst* h, uint16_t number) { pmod_write_error_resp(h, number, &no_info); }
static void fifo(HxrInst* h, uint16_t number) { pmod_write_error_fifo(h, number, &no_info); }

/* Movements that run on the selected parameter record with overrides. 167 and 502 are excluded
   because their starts set limits of their own. */
static int basis_like(uint16_t m) { return m != 147 && m != 167 && m != 502; }

void sgen_set_abs_target(AxisData* ax, HxrPair t) {
  ax->sgen.abs_target = t;
  ax->pv.p1417 = t.i;
}

/* ---- state functions ---- */
static void state_stopped_fct(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }
static void camaut_dummy_fct(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }
static void state_wait_inpos_fct(HxrInst* h, AxisData* ax);
static void camaut_step_fct(HxrInst* h, AxisData* ax);

/* The generator is done before the delayed set position has arrived, so the movement still counts
   as running: state 2 waits for the controller's delay plus inpos_wait_cycles. */
static void end_profile(HxrInst* h, AxisData* ax) {
  SgenData* g = &ax->sgen;
  if (ax->spf.sw_error) {
    fifo(h, ax->spf.sw_error);
    init_abort_drive_event_bit(h, ax);
  }
  g->state = 2;
  g->state_fct = state_wait_inpos_fct;
  g->inpos_count = (int32_t)(pctrl_total_delay(h, ax) + g->inpos_wait_cycles);
}

/* A count of 8 passes eight cycles and ends the movement in the ninth. Only the positioning types
   115 and 168 show the target bit; a movement cut short by a trigger counts as 115 and shows it
   too. */
static void state_wait_inpos_fct(HxrInst* h, AxisData* ax) {
  SgenData* g = &ax->sgen;
  if (g->inpos_count > 0) {
    --g->inpos_count;
    return;
  }
  ax->pv.p468 = 0;
  g->state = 0;
  g->status_bits &= ~SGEN_ST_MOVING;
  g->state_fct = state_stopped_fct;
  if (g->move_type == 115 || g->move_type == 168) {
    ax->pv.p467 = SGEN_ST_TARGET;
    g->status_bits |= SGEN_ST_TARGET;
  }
  if (ax->status_gen & SGEN_GEN_HOMING) exec_v_move_ack(h, ax);
}

static void stop_after_trigger(HxrInst* h, AxisData* ax);

/* The order matters: after a limit-switch stop the profile must not be advanced here, and a
   trigger has to replace the target before spf_cycle so that it acts in the same cycle. */
static void state_active_spf_fct(HxrInst* h, AxisData* ax) {
  if (cyclic_check_limit_switch(h, ax)) return;
  stop_after_trigger(h, ax);
  if (spf_cycle(&ax->spf)) end_profile(h, ax);
}

/* Unlike the normal profile, this one looks neither at the limit switches nor at a trigger. */
static void state_active_homing_fct(HxrInst* h, AxisData* ax) {
  if (spf_cycle(&ax->spf)) end_profile(h, ax);
}

/* No profile and no limits: the output takes over the source as it is. The acceleration needs the
   old speed and the speed the old position, hence the order. Positions 100, 110, 125 give speeds
   10 and 15 and an acceleration of 5 per cycle squared. */
static void state_pctrl_cyc_set_fct(HxrInst* h, AxisData* ax) {
  (void)h;
  SpfState* s = &ax->spf;
  const HxrPair src = spf_read_pair(ax->sgen.pctrl_pos_i, ax->sgen.pctrl_pos_f);
  const float v = spf_pair_diff(src, s->out_pos);
  s->out_a = v - s->out_v;
  s->out_v = v;
  s->out_pos = src;
}

/* The automat goes first, so that the coupling's state function follows the set position of this
   cycle and not of the last one. */
void sgen_cycle(HxrInst* h, AxisData* ax) {
  ax->sgen.camaut_step(h, ax);
  ax->sgen.state_fct(h, ax);
}

/* ---- checks ---- */
int check_wr_move_active(HxrInst* h) {
  /* State 2 refuses as well, so a write has to wait until the in-position time is over. */
  if (h->glax->sgen.state == 0) return 0;
  answer(h, 1005);
  return 1;
}

int sgen_check_controller_cmd_on(HxrInst* h) {
  if (!(h->glax->status_gen & SGEN_GEN_HOMING)) return 0;
  answer(h, 5016);
  return 1;
}

/* With SW-end mode 0 a start also needs p466 to be set, since the ends are then checked against
   the position. */
int check_start_state(HxrInst* h, AxisData* ax) {
  if (ax->ctrl_state != SGEN_CTRL_ON) return answer(h, ax->ctrl_state == SGEN_CTRL_STOP ? 5012 : 5005), 1;
  if (ax->status_gen & SGEN_GEN_HOMING) return answer(h, 5015), 1;
  if (ax->pv.p128 == 0 && ax->pv.p466 == 0) return answer(h, 5006), 1;
  return 0;
}

/* 0, or the error of a move in direction x against a closed limit switch. */
static uint16_t limit_switch_error(const AxisData* ax, float x) {
  /* p459 switches the check off. Otherwise only the direction towards a closed switch is refused,
     so the axis can be driven away from it. */
  if (ax->pv.p459) return 0;
  if (x > 0.0f && ax->pv.p461) return 5010;
  if (x < 0.0f && ax->pv.p462) return 5011;
  return 0;
}

/* The SW ends count only in mode 0 and only in the direction of the movement, so an axis beyond an
   end can return. With p126 = 1000 a target of 1000.0 is accepted and 1000.25 gives 5001. */
static uint16_t sw_hw_end_x_z_error(const AxisData* ax, HxrPair t) {
  const float dir = spf_pair_diff(t, ax->spf.out_pos);
  const uint16_t e = limit_switch_error(ax, dir);
  if (e) return e;
  if (ax->pv.p128 == 0) {
    if (dir > 0.0f && (t.i > ax->pv.p126 || (t.i == ax->pv.p126 && t.f > 0.0f))) return 5001;
    if (dir < 0.0f && t.i < ax->pv.p127) return 5002;
  }
  return 0;
}

/* A speed movement has no target, so the present position decides: standing on an end or beyond it
   refuses a start further out. */
static uint16_t sw_hw_end_v_error(const AxisData* ax, float dir) {
  const uint16_t e = limit_switch_error(ax, dir);
  if (e) return e;
  if (ax->pv.p128 == 0) {
    if (dir > 0.0f && ax->spf.out_pos.i >= ax->pv.p126) return 5001;
    if (dir < 0.0f && ax->spf.out_pos.i <= ax->pv.p127) return 5002;
  }
  return 0;
}

/* Tests whether a lower deceleration would still stop the profile before the SW end, by v * v <= 2
   * b * distance. At speed 10 and 1000 units to go, 0.05 is just enough, while 0.04 gives 100 > 80
   and is refused. A deceleration not below the active one is not tested, nor is a speed under 0.1
   units/s. */
int check_b_sw_end(HxrInst* h, AxisData* ax, float dp, float dn) {
  const SpfState* s = &ax->spf;
  const float v = s->prof_v, still = 0.1f * h->tc_cycle_time;
  const double p = (double)s->prof_pos.i + (double)s->prof_pos.f;
  if (v > still && dp < s->b_sw_pos - EPS) {
    const double d = (double)ax->pv.p126 - p;
    if ((double)v * v > 2.0 * dp * d || d <= 0.0) return answer(h, 5032), 1;
  } else if (v < -still && dn < s->b_sw_neg - EPS) {
    const double d = p - (double)ax->pv.p127;
    if ((double)v * v > 2.0 * dn * d || d <= 0.0) return answer(h, 5033), 1;
  }
  return 0;
}

/* Record 0 is the ceiling for record 1 with the overrides applied: 0.5 at factor 1.2 exceeds 0.55
   and gives 5027. During a running movement in SW-end mode 0 the new deceleration must also still
   reach the end, because a start may take over at speed. */
int check_move_para(HxrInst* h, AxisData* ax, uint32_t index, int check) {
  SgenData* g = &ax->sgen;
  const MoveParRecord* r0 = &g->rec[0];
  const MoveParRecord* r1 = &g->rec[1];
  if (index == 1 && check) {
    const float f = g->a_override_f;
    if (f * r1->a_pos > r0->a_pos || f * r1->b_pos > r0->b_pos || f * r1->a_neg > r0->a_neg || f * r1->b_neg > r0->b_neg)
      return answer(h, 5027), 1;
    const float fv = g->v_override_f;
    if (fv * r1->v_pos > r0->v_pos || fv * r1->v_neg > r0->v_neg) return answer(h, 5026), 1;
  }
  if (g->state == 1 && basis_like(g->move_type) && ax->pv.p128 == 0 && index < 6) {
    const float t2 = h->tc_cycle_time * h->tc_cycle_time;
    float dp = g->rec[index].b_pos, dn = g->rec[index].b_neg;
    /* For record 1 the SW-end deceleration comes from p600 and p601, which are in units/s^2 and so
       need the squared cycle time. */
    if (index == 1 && check) dp = t2 * ax->pv.p600, dn = t2 * ax->pv.p601;
    if (check_b_sw_end(h, ax, dp * g->a_override_f, dn * g->a_override_f)) return 1;
  }
  return 0;
}

/* ---- move parameters and overrides ---- */
static void load_limits(HxrInst* h, AxisData* ax, uint32_t k, int overrides) {
  SgenData* g = &ax->sgen;
  SpfState* s = &ax->spf;
  const MoveParRecord* r = &g->rec[k < 6 ? k : 1];
  const float t2 = h->tc_cycle_time * h->tc_cycle_time;
  g->v_pos = r->v_pos;
  /* Records hold the negative speed limit as a magnitude; from here on it carries its sign. */
  g->v_neg = -r->v_neg;
  g->a_pos = r->a_pos;
  g->a_neg = r->a_neg;
  g->b_pos = r->b_pos;
  g->b_neg = r->b_neg;
  g->b_sw_pos = k == 1 ? t2 * ax->pv.p600 : r->b_pos;
  g->b_sw_neg = k == 1 ? t2 * ax->pv.p601 : r->b_neg;
  const float fv = overrides ? g->v_override_f : 1.0f, fa = overrides ? g->a_override_f : 1.0f;
  s->v_lim_pos = fv * g->v_pos;
  s->v_lim_neg = fv * g->v_neg;
  s->a_pos = fa * g->a_pos;
  s->a_neg = fa * g->a_neg;
  s->b_pos = fa * g->b_pos;
  s->b_neg = fa * g->b_neg;
  s->b_sw_pos = fa * g->b_sw_pos;
  s->b_sw_neg = fa * g->b_sw_neg;
}

void set_move_para_basis(HxrInst* h, AxisData* ax) { load_limits(h, ax, ax->pv.p925, 1); }
void set_move_para_cam(HxrInst* h, AxisData* ax) { load_limits(h, ax, ax->pv.p917, 0); }

static int moving_basis(const AxisData* ax) { return ax->sgen.state == 1 && basis_like(ax->sgen.move_type); }

/* 10000 stands for factor 1, 20000 for 2. At rest the value is just stored for the next start; in
   a running movement the check comes before the first write, so a refusal leaves limits and
   override unchanged. Value 0 is allowed and brings the set speed to 0. */
int set_v_override_f(HxrInst* h, AxisData* ax, uint32_t value) {
  SgenData* g = &ax->sgen;
  if (value > 20000u) return answer(h, HXR_ERR_RANGE), 1;
  const float f = (float)value * 1.0e-4f;
  if (moving_basis(ax)) {
    if (ax->pv.p925 == 1 && g->check && (f * g->v_pos > g->rec[0].v_pos || f * -g->v_neg > g->rec[0].v_neg))
      return answer(h, 5026), 1;
    ax->spf.v_lim_pos = f * g->v_pos;
    ax->spf.v_lim_neg = f * g->v_neg;
    /* For a cyclic speed the source is in units/s, so set_v holds just the conversion to units per
       cycle times the override. */
    ax->spf.set_v = ax->spf.kind == SPF_KIND_CYC_V ? h->tc_cycle_time * f : ax->spf.target_v * f;
  }
  g->v_override_f = f;
  ax->pv.p117 = (int16_t)value;
  return 0;
}

int set_a_override_f(HxrInst* h, AxisData* ax, uint32_t value) {
  SgenData* g = &ax->sgen;
  /* Factor 0 would take away every deceleration too, so the range starts at 1. */
  if (value < 1u || value > 20000u) return answer(h, HXR_ERR_RANGE), 1;
  const float f = (float)value * 1.0e-4f;
  if (moving_basis(ax)) {
    const MoveParRecord* r0 = &g->rec[0];
    if (ax->pv.p925 == 1 && g->check &&
        (f * g->a_pos > r0->a_pos || f * g->a_neg > r0->a_neg || f * g->b_pos > r0->b_pos || f * g->b_neg > r0->b_neg))
      return answer(h, 5027), 1;
    /* In SW-end mode 0 a smaller override must not make the braking distance longer than the way
       left to the end. */
    if (ax->pv.p128 == 0 && check_b_sw_end(h, ax, f * g->b_sw_pos, f * g->b_sw_neg)) return 1;
    SpfState* s = &ax->spf;
    s->a_pos = f * g->a_pos;
    s->a_neg = f * g->a_neg;
    s->b_pos = f * g->b_pos;
    s->b_neg = f * g->b_neg;
    s->b_sw_pos = f * g->b_sw_pos;
    s->b_sw_neg = f * g->b_sw_neg;
  }
  g->a_override_f = f;
  ax->pv.p118 = (int16_t)value;
  return 0;
}

/* Changes the length of the jolt filter. An equal tap count keeps the running filter and stores
   just the time. Otherwise the new ring is allocated before the old one is freed, so that lack of
   memory returns 1 with the old filter still usable. */
int spf_set_t_jolt(HxrInst* h, SpfState* s, HxrErrFifo* f, float t_jolt) {
  if (check_range_fl(h, t_jolt, 0.0f, 1000.0f * h->tc_cycle_time + EPS)) return 1;
  const int16_t n = spf_filter_taps(t_jolt, h->tc_cycle_time_us);
  if (n == s->n && s->ruck.ring) {
    s->t_jolt = t_jolt;
    return 0;
  }
  HxrPair* ring = (HxrPair*)orv_malloc(h, (uint32_t)n * (uint32_t)sizeof(HxrPair));
  if (!ring) {
    write_error_fifo(f, HXR_ERR_MEMORY, &no_info);
    return 1;
  }
  if (s->ruck.ring) orv_free(h, s->ruck.ring);
  s->ruck.ring = ring;
  s->t_jolt = t_jolt;
  s->n = n;
  /* The new filter starts from the present output position and speed, so the change causes no
     step; the profile is then set to the same point. */
  init_ruck_filter(&s->prof_pos, &s->ruck, s->out_pos.i, s->out_pos.f, s->out_v, n);
  s->prof_pos = s->out_pos;
  s->prof_v = s->out_v;
  return 0;
}

int init_axlim_t_jolt(HxrInst* h, AxisData* ax, float t_jolt) {
  if (spf_set_t_jolt(h, &ax->spf, &ax->fifo, t_jolt)) return 1;
  ax->pv.p125 = t_jolt;
  return 0;
}

/* The absolute target of a movement to req within the period: from the stopping
 * position of p, v with deceleration dec, in the period's direction. */
static int64_t floor_div(int64_t a, int64_t b) {
  /* C division rounds towards 0, but a period count has to round down: -7 / 4 gives -1 and is
     corrected to -2. */
  int64_t q = a / b;
  if ((a % b) && ((a < 0) != (b < 0))) --q;
  return q;
}

HxrPair sgen_modulo_target(HxrPair p, float v, float dec, int32_t period, int32_t offset, uint8_t dir, int32_t req) {
  /* Counting starts where the axis could stop, not where it is. With period 360, offset 0 and a
     stopping point of 730, base becomes 720 and r 10. */
  const double stop = (double)p.i + (double)p.f + (double)invspf_delta_x(v, dec) - (double)offset;
  const int64_t P = period > 0 ? period : 1;
  const double fl = floor(stop / (double)P);
  /* a stop point that is no finite number gives no period to convert: the position stays */
  if (!(fabs(fl) < 4.0e18 / (double)P)) return (HxrPair){p.i, p.f == p.f ? p.f : 0.0f};
  /* The limit just checked keeps the product within 64 bits. */
  int64_t base = orv_trunc_i64(fl) * P;
  const double r = stop - (double)base;
  int64_t a = req;
  /* Direction 2 means the present one: negative speed counts as 1, anything else as 0. */
  if (dir == 2) dir = v < 0.0f ? 1 : 0;
  switch (dir) {
    case 0:
      if (a < 0) a -= floor_div(a, P) * P; /* moved into [0, P) by whole periods */
      /* Upwards only: with r = 10, a request of 90 leads to 810, but 5 already lies behind and
         leads to 1085. The 0.1 keeps a stopping point just past the target from costing a full
         period. Requests of a period or more are kept and add whole turns. */
      if (r > (double)a + 0.1) base += P;
      break;
    case 1:
      if (a >= P) a %= P;
      /* The mirror case downwards: with r = 10, a request of 90 leads to 450. */
      if (r < (double)a - 0.1) base -= P;
      break;
    case 3: {
      /* The shorter way: a request of 350 with r = 10 lies 340 ahead, more than half a period, so
         the target is 710 and not 1070. */
      a = a - floor_div(a, P) * P;
      const int64_t half = P / 2;
      if ((double)a - r > (double)half) base -= P;
      else if ((double)a - r <= -(double)half) base += P;
      break;
    }
    default: break;
  }
  /* The sum is cut to 32 bits by unsigned conversion, so it wraps at the end of the position
     range. */
  return (HxrPair){(int32_t)(uint32_t)(uint64_t)(offset + base + a), 0.0f};
}

/* ---- start of a movement ---- */
static void start_filter(AxisData* ax, int filter) { spf_start_filter(&ax->spf, ax->sgen.state == 1, filter); }

/* The last step of a start. Code that has to know whether a movement was already running, such as
   start_filter, must run before state becomes 1. */
static void set_active(AxisData* ax, SgenStateFn fn) {
  SgenData* g = &ax->sgen;
  g->status_bits = (g->status_bits & ~SGEN_ST_TARGET) | SGEN_ST_MOVING;
  ax->pv.p467 = 0;
  ax->pv.p468 = SGEN_ST_MOVING;
  ax->pv.p1020 = 0;
  g->state = 1;
  g->state_fct = fn;
  ax->aut.status &= ~2u; /* the automat keeps its data; a restart takes it up again */
}

void sgen_start_pctrl_cyc(AxisData* ax) { set_active(ax, state_pctrl_cyc_set_fct); }

/* While a filtered movement runs, the point before the filter is the one to continue from.
   Otherwise it is worked back from the output and its speed. */
void sgen_current_pos_v(const AxisData* ax, HxrPair* p, float* v) {
  const SpfState* s = &ax->spf;
  if (ax->sgen.state == 1 && s->filter_on) {
    *p = s->prof_pos;
    *v = s->prof_v;
  } else {
    inv_ruck_filter_x(p, s->out_pos.i, s->out_pos.f, s->out_v, s->n);
    *v = s->out_v;
  }
}

/* Starts movement m on h->glax, also out of a running one. Everything that can refuse is done
   first and works on locals, so that a refused command leaves the running movement as it is. */
int init_nachlauffunktion_f(HxrInst* h, uint16_t m, int filter, int check) {
  AxisData* ax = h->glax;
  SgenData* g = &ax->sgen;
  SpfState* s = &ax->spf;
  if (check_start_state(h, ax) || check_move_para(h, ax, ax->pv.p925, check)) return 1;
  const uint32_t mode = ax->pv.p419;
  const uint32_t* ts = NULL;
  if (mode == 1 || mode == 2) {
    if (set_trig_ts_ptr(h, ax, &ts, ax->pv.p418)) return 1;
  } else if (mode > 2) {
    return answer(h, HXR_ERR_RANGE), 1;
  }
  uint16_t e = 0;
  float target_v = 0.0f;
  uint16_t kind = m;
  uint8_t sw_mode = (uint8_t)ax->pv.p128;
  int moving = 0;
  HxrPair cyc_target = {0, 0.0f};
  switch (m) {
    case 115:
    case 168:
      e = sw_hw_end_x_z_error(ax, g->abs_target);
      kind = SPF_KIND_POS;
      /* The target itself has passed the check against the ends, so mode 1 takes the place of 0. */
      if (!sw_mode) sw_mode = 1;
      break;
    case 169:
      e = sw_hw_end_v_error(ax, 1.0f);
      target_v = g->rec[1].v_pos;
      break;
    case 170:
      e = sw_hw_end_v_error(ax, -1.0f);
      target_v = -g->rec[1].v_neg;
      break;
    case 641:
      /* A source that is not a number compares unequal to itself and counts as 0, which has no
         direction to check. */
      e = sw_hw_end_v_error(ax, *g->cyc_v == *g->cyc_v ? *g->cyc_v : 0.0f);
      target_v = h->tc_cycle_time;
      break;
    case 778:
      cyc_target = spf_read_pair(g->cyc_pos_i, g->cyc_pos_f);
      e = sw_hw_end_x_z_error(ax, cyc_target);
      kind = SPF_KIND_POS;
      moving = g->v_z_mode_req;
      break;
    /* Runs as a speed movement with target speed 0, so it needs no check of a direction. */
    case 1009: kind = 169; break;
    default: return answer(h, HXR_ERR_RANGE), 1;
  }
  if (e) return answer(h, e), 1;
  /* accepted: from here on nothing refuses */
  if (mode == 1 || mode == 2) {
    g->trig_rest = ax->pv.p417;
    g->trig_ts = ts;
    /* The time stamp of the start is the reference, so a trigger from before the movement does not
       end it. */
    g->trig_last = ts ? *ts : 0;
    ax->pv.p1549 = 0;
  } else {
    g->trig_ts = NULL;
  }
  s->target_v = target_v;
  s->kind = kind;
  s->sw_mode = sw_mode;
  s->moving_target = (int8_t)moving;
  if (m == 115 || m == 168) {
    s->target = g->abs_target;
    s->target_i = &s->target.i;
    s->target_f = &s->target.f;
  } else if (m == 778) {
    sgen_set_abs_target(ax, cyc_target);
    s->target = cyc_target;
    /* The pointers stay on the cyclic source, so the profile can follow it; the copy in target is
       the value that was checked. */
    s->target_i = g->cyc_pos_i;
    s->target_f = g->cyc_pos_f;
    s->start_count = 2;
  } else if (m == 641) {
    s->v_src = g->cyc_v;
  }
  start_filter(ax, filter);
  set_move_para_basis(h, ax);
  g->check = (uint8_t)(check != 0);
  g->move_type = m;
  s->command = m;
  s->set_v = s->target_v * g->v_override_f;
  s->sw_brake_pos = s->sw_brake_neg = 0;
  set_active(ax, state_active_spf_fct);
  return 0;
}

/* Speed movement for homing with v in units/s and a in units/s^2: sgn -1, v 50 and 1 ms give -0.05
   per cycle. One acceleration serves all phases, overrides do not apply, and sw_mode 1 is set
   whatever p128 says. */
void refp_v_move_rqst(HxrInst* h, AxisData* ax, int8_t sgn, float v, float a) {
  SgenData* g = &ax->sgen;
  SpfState* s = &ax->spf;
  const float t = h->tc_cycle_time, t2 = t * t;
  s->target_v = (float)sgn * v * t;
  /* A filtered movement already running keeps its profile point; otherwise the filter has to be
     filled from the present output first. */
  if (!(g->state == 1 && s->filter_on)) {
    s->prof_v = s->out_v;
    init_ruck_filter(&s->prof_pos, &s->ruck, s->out_pos.i, s->out_pos.f, s->out_v, s->n);
  }
  s->set_v = s->target_v;
  s->v_lim_pos = v * t;
  s->v_lim_neg = -v * t;
  s->a_pos = s->a_neg = s->b_pos = s->b_neg = s->b_sw_pos = s->b_sw_neg = a * t2;
  g->move_type = s->command = s->kind = 167;
  g->trig_ts = NULL;
  s->sw_mode = 1;
  s->sw_brake_pos = s->sw_brake_neg = 0;
  s->standstill = s->n;
  s->filter_on = s->n > 1;
  set_active(ax, state_active_homing_fct);
}

/* Ends the movement at once, with no ramp and no in-position wait; out_pos and out_v are not
   written here. */
void stop_sgen_movement(HxrInst* h, AxisData* ax) {
  SgenData* g = &ax->sgen;
  ax->pv.p467 = 0;
  ax->pv.p468 = 0;
  g->status_bits &= ~(SGEN_ST_TARGET | SGEN_ST_MOVING);
  ax->pv.p1020 = 0;
  g->state = 0;
  g->state_fct = state_stopped_fct;
  ax->aut.status &= ~2u;
  stop_refp(h, ax);
}

/* ---- the cam automat's coupling ---- */
static AxisData* aut_axis(CamAutomat* a) { return (AxisData*)((char*)a - offsetof(AxisData, aut)); }

/* The automat step while the automat runs: the master's copy, then the automat's cycle. */
static CamPos aut_src_pos(const HxrAutSrc* s) {
  const HxrSrc src = {s->i, s->width};
  return (CamPos){hxr_src_i32(&src), s->f ? *s->f : 0.0f};
}

/* The copies of an automat's sources for this cycle (sel 0 the real, 1 the virtual
 * axis's automat); the axis's output motion for a start from it. */
void sgen_aut_inputs(HxrInst* h, AxisData* ax, uint32_t sel, float out_v, float out_a) {
  /* All sources are copied before the automat runs, so that it works on one consistent set of
     values for the whole cycle. */
  HxrAutIo* io = &ax->aut_io[sel & 1u];
  CamAutIn* in = &io->in;
  io->master = aut_src_pos(&io->src);
  io->master_err = *io->src.err;
  for (uint32_t k = 0; k < 3; ++k) io->mcopy[k] = aut_src_pos(&io->msrc[k]), io->merr[k] = *io->msrc[k].err;
  in->add_ma = aut_src_pos(&io->add_ma);
  in->add_sl = aut_src_pos(&io->add_sl);
  in->k_src = aut_src_pos(&io->k);
  in->ts[0] = ax->pv.p789, in->ts[1] = ax->pv.p790, in->ts[2] = ax->pv.p791, in->ts[3] = ax->pv.p792;
  in->now_us = h->sys_time;
  in->cycle_us = (int32_t)h->tc_cycle_time_us;
  in->t = h->tc_cycle_time;
  in->sl_latch = aut_src_pos(&io->sl_latch).i;
  for (uint32_t k = 0; k < 4; ++k) in->evpar[k] = aut_src_pos(&io->evpar[k]).i;
  in->out_v = out_v, in->out_a = out_a;
}
static void camaut_inputs(HxrInst* h, AxisData* ax) { sgen_aut_inputs(h, ax, 0, ax->spf.out_v, ax->spf.out_a); }

static void camaut_step_fct(HxrInst* h, AxisData* ax) {
  CamAutomat* a = &ax->aut;
  camaut_inputs(h, ax);
  a->user = h;
  camaut_cycle(a);
}

static void camaut_err_fct(CamAutomat* a, uint16_t err, uint32_t info) {
  HxrInst* h = (HxrInst*)a->user;
  /* During a start the error answers the command; later no command is waiting, so it goes into the
     error FIFO. */
  if (aut_axis(a)->sgen.aut_starting) pmod_write_error_resp(h, err, &info);
  else pmod_write_error_fifo(h, err, &info);
}

/* The movement stop with ramp code 20 of an error-free end of the coupling: without the
 * stop-event bit. */
static void stop_coupling(HxrInst* h, AxisData* ax) {
  /* The flag is meant for this one stop and must be cleared again, or later stops would lose their
     event bit. */
  ax->stop.no_stop_event = 1;
  init_emergency_stop(h, ax, 20, 0);
  ax->stop.no_stop_event = 0;
}

void sgen_cam_abortfct(CamAutomat* a, int reason) {
  HxrInst* h = (HxrInst*)a->user;
  AxisData* ax = aut_axis(a);
  const int coupled = ax->sgen.state == 1 && ax->sgen.move_type == 502;
  if (reason == 0) {
    ax->sgen.camaut_step = camaut_dummy_fct;
    a->status = 0;
    a->act = CAMAUT_ACT_NONE;
    /* the SW-end modes 0 and 1 end the movement in the coupling's own state function; in
     * 2 and 3 the profile follows a moving target, which never ends by itself: the stop */
    if (coupled && ax->spf.sw_mode >= 2) stop_coupling(h, ax);
  } else if (coupled) {
    /* Any other reason is an error: a coupled axis stops with the ramp of p197. */
    init_emergency_stop(h, ax, ax->pv.p197, 0);
  }
}

/* The profile's moving target may not ask more than the acceleration for a stop (635):
 * 1 when it did (5036 with that acceleration in units/s^2, the stop with the ramp of 197). */
static int check_lim_a_set(HxrInst* h, AxisData* ax) {
  const SpfState* s = &ax->spf;
  if (s->start_count) return 0;  /* the start's cycles: the profile counts no target acceleration either */
  const CamPos set = ax->aut.set_pos;
  /* The set position's step since the last target, less the last target speed, is the acceleration
     asked for. From target 500 at speed 2, a set position of 502.3 gives 0.3; at 1 ms and p635 =
     100000 the limit is 0.1, so the axis stops and 300000 is reported. */
  const double d = camaut_pos_diff(set, (CamPos){s->target.i, s->target.f}) - (double)s->target_v;
  const float t2 = h->tc_cycle_time * h->tc_cycle_time;
  if (!(fabs(d) > (double)(t2 * ax->pv.p635))) return 0;
  const float info = (float)(d / (double)t2);
  pmod_write_error_fifo(h, 5036, &info);
  init_emergency_stop(h, ax, ax->pv.p197, 0);
  return 1;
}

/* Cam automat drives the axis. SW-end modes 2 and 3: the profile generator follows the
 * automat's set position as its moving target. Modes 0 and 1: the output follows the
 * automat's set position; in mode 0 braked at the SW ends. A trigger stop is no part of
 * a coupling. */
static void state_active_cam_fct(HxrInst* h, AxisData* ax) {
  if (cyclic_check_limit_switch(h, ax)) return;
  SpfState* s = &ax->spf;
  CamAutomat* a = &ax->aut;
  if (s->sw_mode >= 2) {
    if (check_lim_a_set(h, ax)) return;
    if (spf_cycle(s)) end_profile(h, ax);
    return;
  }
  const float v_prev = s->out_v;
  s->out_pos = (HxrPair){a->set_pos.i, a->set_pos.f};
  /* In the direct modes prof_pos holds the output of the previous cycle. */
  s->out_v = spf_pair_diff(s->out_pos, s->prof_pos);
  if (s->sw_mode == 0 && spf_sw_end(s)) {
    /* The SW end has stopped the axis, so the automat is uncoupled before the movement ends;
       otherwise it would keep stepping. */
    a->status &= ~2u;
    ax->sgen.camaut_step = camaut_dummy_fct;
    s->prof_pos = s->out_pos;
    s->out_a = s->out_v - v_prev;
    end_profile(h, ax);
    return;
  }
  const float da = spf_pair_diff(s->out_pos, s->prof_pos) - v_prev;
  const float t2 = h->tc_cycle_time * h->tc_cycle_time;
  if (fabsf(da) > t2 * ax->pv.p635) {
    const float info = da / t2;
    pmod_write_error_fifo(h, 5036, &info);
    /* The refused step is not put out: the ramp starts from the previous position and speed. */
    s->out_pos = s->prof_pos;
    s->out_v = v_prev;
    init_emergency_stop(h, ax, ax->pv.p197, 0);
    return;
  }
  /* The automat has ended the coupling without an error, as in sgen_cam_abortfct: the axis stays
     on the last set position and goes through the normal end. */
  if (a->status == 0) {
    s->out_v = s->out_a = 0.0f;
    s->prof_pos = s->out_pos;
    end_profile(h, ax);
    return;
  }
  s->out_v = spf_pair_diff(s->out_pos, s->prof_pos);
  s->out_a = da;
  s->prof_pos = s->out_pos;
}

/* Couples the axis to the automat. A restart needs an automat that still has its data, which is
   why set_active clears just one status bit; after a full stop status is 0 and 5115 is answered. */
int sgen_aut_start(HxrInst* h, AxisData* ax, int restart) {
  CamAutomat* a = &ax->aut;
  SpfState* s = &ax->spf;
  if (restart && a->status == 0) return answer(h, 5115), 1;
  if (check_start_state(h, ax)) return 1;
  const CamPos out = {s->out_pos.i, s->out_pos.f};
  a->user = h;
  if (ax == h->glax) reset_ax_pos_enc_error(h, (uint16_t)ax->pv.p503); /* an old error of the master's encoder */
  /* The inputs must be fresh before the automat is initialised, as its start depends on the
     master's present position. */
  camaut_inputs(h, ax);
  if (restart) {
    a->shift = hxr_sat_i32(camaut_pos_diff(out, a->set_pos));
    init_camaut_restart(a, out);
  } else {
    ax->sgen.aut_starting = 1;
    /* The shift is taken before set_pos is overwritten: output 1500 and old set position 1200 give
       300. */
    a->shift = hxr_sat_i32(camaut_pos_diff(out, a->set_pos));
    a->set_pos = out;
    const int refused = init_camaut_start(a, out);
    ax->sgen.aut_starting = 0;
    if (refused) return 1;
  }
  ax->pv.p924 = a->shift;
  ax->sgen.camaut_step = camaut_step_fct;
  const uint8_t sw = (uint8_t)ax->pv.p128;
  if (sw >= 2) {
    /* the profile generator follows the automat's set position as a moving target,
     * within the SW ends of the mode */
    s->kind = SPF_KIND_POS;
    s->command = 778;
    s->moving_target = 1;
    s->start_count = 2;
    s->sw_mode = sw;
    s->prof_v = s->out_v;
    s->target_v = 0.0f;
    s->set_v = 0.0f;
    s->target = (HxrPair){a->set_pos.i, a->set_pos.f};
    /* Pointing at the automat's own set position lets the profile follow it without a copy. */
    s->target_i = &a->set_pos.i;
    s->target_f = &a->set_pos.f;
    start_filter(ax, 0);
    set_move_para_cam(h, ax);
  } else {
    /* Mode 0 needs the limits for braking at the SW ends; in mode 1 the output follows without
       them. */
    if (sw == 0) set_move_para_cam(h, ax);
    s->sw_mode = sw;
    start_filter(ax, 0);
  }
  ax->sgen.trig_ts = NULL;
  set_active(ax, state_active_cam_fct);
  ax->sgen.move_type = 502;
  /* Has to come after set_active, which clears bit 2 of this status. */
  a->status = 3;
  return 0;
}

/* Uncouples in every case, but brakes only an axis that the coupling is really moving. */
void sgen_aut_stop(HxrInst* h, AxisData* ax) {
  CamAutomat* a = &ax->aut;
  ax->sgen.camaut_step = camaut_dummy_fct;
  a->status = 0;
  a->act = CAMAUT_ACT_NONE;
  if (ax->sgen.state == 1 && ax->sgen.move_type == 502) stop_coupling(h, ax);
}

/* Binds the selected automat's master to a position source (ParID 503 or 552); 0, or 1
 * when refused. */
int sgen_aut_bind_master(HxrInst* h, AxisData* ax, uint16_t par_id) {
  HxrPosSrc p;
  if (get_ax_pos_ptr_loc(h, &p, par_id, 1)) return 1; /* an encoder master carries its error flag */
  CamAutomat* a = ax->aut_sel ? &ax->aut_v : &ax->aut;
  HxrAutIo* io = &ax->aut_io[ax->aut_sel ? 1 : 0];
  const CamPos old = io->master;
  io->src = (HxrAutSrc){p.i.p, p.i.width, p.f, p.err};
  const HxrSrc src = {p.i.p, p.i.width};
  const CamPos now = {hxr_src_i32(&src), *p.f};
  io->master = now;
  if (a->act != CAMAUT_ACT_NONE) {
    /* the master position does not jump: the segment's offsets move with the source */
    const double d = camaut_pos_diff(now, old);
    /* Source 1000 with offset 900 is 100 into the segment; when the new source reads 250, d is
       -750 and the offset becomes 150, still 100. */
    a->ma_off = camaut_pos_norm(a->ma_off.i, (double)a->ma_off.f + d);
    a->base = camaut_pos_norm(a->base.i, (double)a->base.f + d);
    a->master = now, a->prev_master = camaut_pos_norm(a->prev_master.i, (double)a->prev_master.f + d);
  }
  return 0;
}

/* The sources of automat sel bound to the constants, the automat's pointers at their
 * copies. */
void sgen_aut_io_init(AxisData* ax, uint32_t sel) {
  /* Binding every source to a constant means the cyclic copying finds a valid address before
     anything has been selected. */
  HxrAutIo* io = &ax->aut_io[sel & 1u];
  CamAutomat* a = sel ? &ax->aut_v : &ax->aut;
  const HxrAutSrc none = {&dummy_zero, HXR_SRC_32, &dummy_r4_zero, &dummy_zero};
  io->src = io->add_ma = io->add_sl = io->k = io->sl_latch = none;
  for (uint32_t k = 0; k < 4; ++k) io->evpar[k] = none;
  for (uint32_t k = 0; k < 3; ++k) {
    io->msrc[k] = none;
    io->mcopy[k] = (CamPos){0, 0.0f}, io->merr[k] = 0;
    a->msrc[k] = &io->mcopy[k], a->merr[k] = &io->merr[k];
  }
  memset(&io->in, 0, sizeof io->in);
  a->in = &io->in;
  io->master = (CamPos){0, 0.0f};
  io->master_err = 0;
  a->master_src = &io->master, a->master_err = &io->master_err;
  a->store = (const CamProfileData* const*)ax->cam.cur;
  a->snap = &ax->cam.aut[sel & 1u];
}

/* ---- stop after trigger ---- */
static void stop_after_trigger(HxrInst* h, AxisData* ax) {
  SgenData* g = &ax->sgen;
  SpfState* s = &ax->spf;
  /* A changed time stamp is the trigger. The pointer is cleared below, so one start reacts to one
     trigger. */
  if (!g->trig_ts || *g->trig_ts == g->trig_last) return;
  const HxrPair nt = {(int32_t)((uint32_t)get_trig_latch_pos(h, ax, *g->trig_ts) + (uint32_t)g->trig_rest), 0.0f};
  g->trig_ts = NULL;
  const HxrPair old = g->abs_target;
  /* Mode 1 may shorten a positioning but not lengthen it. Moving up to 1000 with a rest of 200, a
     latch at 700 gives the new target 900 and p1549 = 100, while a latch at 900 would give 1100
     and is ignored. */
  if (ax->pv.p419 == 1 && (g->move_type == 115 || g->move_type == 168)) {
    const float dir = spf_pair_diff(old, s->prof_pos);
    if ((dir > 0.0f && nt.i > old.i) || (dir < 0.0f && nt.i < old.i)) return;
  }
  /* An impossible new target is reported and the movement continues to its old one. */
  if (sw_hw_end_x_z_error(ax, nt)) {
    fifo(h, 5029);
    return;
  }
  sgen_set_abs_target(ax, nt);
  ax->pv.p1549 = (int32_t)((uint32_t)old.i - (uint32_t)nt.i);
  s->target = nt;
  s->target_i = &s->target.i;
  s->target_f = &s->target.f;
  s->standstill = s->n;
  /* A speed movement turns into a positioning here, so it ends with the target bit. */
  g->move_type = s->kind = s->command = 115;
  s->moving_target = 0;
}

/* ---- limit switches while moving ---- */
int cyclic_check_limit_switch(HxrInst* h, AxisData* ax) {
  if (ax->pv.p459) return 0;
  uint16_t e = 0;
  /* Only motion towards the closed switch stops the axis; leaving it stays possible. */
  if (ax->pv.p461 && ax->spf.out_v > EPS) e = 4008;
  else if (ax->pv.p462 && ax->spf.out_v < -EPS) e = 4009;
  if (!e) return 0;
  fifo(h, e);
  init_emergency_stop(h, ax, ax->pv.p197, 0);
  return 1;
}

/* ---- the stop-event bit ---- */
static void stop_ev_bit_cyc_fct(HxrInst* h, AxisData* ax, void* arg) {
  (void)arg;
  SgenData* g = &ax->sgen;
  /* The bit stays for p1179 microseconds and beyond that until p468 shows no movement. With 4000
     and a cycle of 1000 the time is over in the fourth call. */
  g->stop_ev_time -= (int32_t)h->tc_cycle_time_us;
  if (g->stop_ev_time > 0) return;
  g->stop_ev_time = 0;
  if (ax->pv.p468) return;
  g->status_bits &= ~g->stop_ev_mask;
  delete_cycsysfct(&g->stop_ev_el);
}

void init_abort_drive_event_bit(HxrInst* h, AxisData* ax) {
  (void)h;
  SgenData* g = &ax->sgen;
  g->status_bits |= g->stop_ev_mask;
  /* A further stop starts the time anew. */
  g->stop_ev_time = ax->pv.p1179;
  enter_cycsysfct(ax, &g->stop_ev_el, stop_ev_bit_cyc_fct, g);
}

/* ---- deceleration of a stop command ---- */
float check_increase_b_sw_end(HxrInst* h, AxisData* ax, float x) {
  if (ax->pv.p128 != 0) return x;
  const SpfState* s = &ax->spf;
  const float t = h->tc_cycle_time, t2 = t * t;
  /* With p1199 below one cycle the stop is judged by the output, otherwise by the profile before
     the filter. */
  const int out = ax->pv.p1199 < t;
  const float v = out ? s->out_v : s->prof_v;
  const HxrPair pp = out ? s->out_pos : s->prof_pos;
  const double p = (double)pp.i + (double)pp.f;
  if (v > 0.1f * t && x < s->b_sw_pos - EPS) {
    const double d = (double)ax->pv.p126 - p;
    const float bmax = t2 * ax->pv.p122;
    const float need = d <= EPS ? bmax : (float)((double)v * v / (2.0 * d));
    if (x < need) return answer(h, 36003), fminf(need, bmax);
  } else if (v < -0.1f * t && x < s->b_sw_neg - EPS) {
    const double d = p - (double)ax->pv.p127;
    const float bmax = t2 * ax->pv.p124;
    const float need = d <= EPS ? bmax : (float)((double)v * v / (2.0 * d));
    if (x < need) return answer(h, 36004), fminf(need, bmax);
  }
  return x;
}

/* ---- status ---- */
void update_status_cyclic_bits(HxrInst* h, AxisData* ax) {
  (void)h;
  SgenData* g = &ax->sgen;
  const uint32_t now = (g->status_bits & SGEN_ST_OWNED) | (ax->vax.status & VAX_ST_OWNED) | ax->pv.p465 | ax->pv.p466 |
                       ax->pv.p471 | (uint32_t)ax->brake.state << SGEN_CYC_BRAKE_SHIFT;
  /* Only the bits set here in the last cycle are replaced, so bits of other functions in
     status_cyc, such as the lag warning, survive. */
  ax->status_cyc = (ax->status_cyc & ~g->cyc_owned) | now;
  g->cyc_owned = now;
}

/* ---- period offset ---- */
void sgen_reset_modulo_offset(HxrInst* h, AxisData* ax) {
  (void)h;
  if (!ax->sgen.modulo_pos) return; /* the encoder's first scaling comes before the generator's start */
  const int64_t p = ax->pv.p928 > 0 ? ax->pv.p928 : 1;
  /* The offset is the multiple of the period at or below the position: -50 with period 360 gives
     -360. */
  ax->pv.p929 = (int32_t)(uint32_t)(uint64_t)(floor_div(ax->sgen.modulo_pos->i, p) * p);
}

void cyclic_modulo_offset_fct(HxrInst* h, AxisData* ax, void* arg) {
  (void)h, (void)arg;
  /* 64 bits keep the difference from overflowing at the ends of the position range. With period
     360 and offset 0, position 365 moves the offset to 360, -5 to -360, and 800 takes the reset. */
  const int64_t x = (int64_t)ax->sgen.modulo_pos->i - ax->pv.p929;
  /* a jump of the position by more than a period (the output following a restart of the
   * position-loop encoder's scaling) takes the offset there at once */
  if (x >= 2 * (int64_t)ax->pv.p928 || x < -(int64_t)ax->pv.p928) sgen_reset_modulo_offset(h, ax);
  else if (x >= ax->pv.p928) ax->pv.p929 = (int32_t)((uint32_t)ax->pv.p929 + (uint32_t)ax->pv.p928);
  else if (x < 0) ax->pv.p929 = (int32_t)((uint32_t)ax->pv.p929 - (uint32_t)ax->pv.p928);
}

/* ---- event start ---- */
static int32_t read_i(const void* p, uint8_t width) {
  const HxrSrc s = {p, width};
  return hxr_src_i32(&s);
}

void evmove_cyc_fct(HxrInst* h, AxisData* ax, void* arg) {
  (void)arg;
  SgenData* g = &ax->sgen;
  const int32_t ev = read_i(g->ev_src, g->ev_src_width);
  /* Fires on the change from 0 to another value. While a movement started by an event in mode 2 is
     still running, a new edge is dropped and not kept for later. */
  if (ev != g->ev_last && g->ev_last == 0 && !(ax->pv.p468 && g->ev_fired) && g->ev_cmd) {
    HxrValue v = g->ev_frame;
    if (g->ev_sel) memcpy(&v.slot[0], g->ev_v_src, 4);
    else v.slot[0] = (uint32_t)read_i(g->ev_pos_src, g->ev_pos_width);
    const uint8_t wr = h->write_resp_error;
    /* The command normally answers whoever sent it. Here the response fields are cleared first, so
       that a refusal can be recognised afterwards and moved to the error FIFO. */
    h->write_resp_error = 0;
    h->resp_error_no = 0;
    h->resp_error_add_info = 0;
    g->ev_cmd(h, &v);
    h->write_resp_error = wr;
    if (h->resp_error_no) {
      pmod_write_error_fifo(h, h->resp_error_no, &h->resp_error_add_info);
      h->resp_error_no = 0;
      ax->pv.p1020 = 0;
    } else if (ax->pv.p1015 == 2) {
      /* Must follow the command, because set_active clears p1020 at a start. */
      ax->pv.p1020 = 1;
      g->ev_fired = 1;
    } else if (ax->pv.p1015 == 3) {
      ax->pv.p1020 = 1;
    }
  }
  g->ev_last = ev;
}

/* ---- initialisation ---- */
void init_sgen_first(HxrInst* h, AxisData* ax) {
  SgenData* g = &ax->sgen;
  SpfState* s = &ax->spf;
  const float t = h->tc_cycle_time, t2 = t * t;
  g->state = 0;
  ax->pv.p119 = ax->pv.p120 = ax->pv.p161 = ax->pv.p162 = 200000.0f;
  ax->pv.p121 = ax->pv.p122 = ax->pv.p123 = ax->pv.p124 = 500000.0f;
  ax->pv.p163 = ax->pv.p164 = ax->pv.p165 = ax->pv.p166 = 500000.0f;
  ax->pv.p600 = ax->pv.p601 = 500000.0f;
  g->stop_b_pos = g->stop_b_neg = 500000.0f;
  ax->pv.p635 = 1.0e30f;
  ax->pv.p910 = 2;
  g->a_pos = g->a_neg = g->b_pos = g->b_neg = g->b_sw_pos = g->b_sw_neg = EPS;
  g->cyc_pos_i = g->pctrl_pos_i = &dummy_zero;
  g->cyc_pos_f = g->pctrl_pos_f = &dummy_r4_zero;
  g->cyc_v = g->ev_v_src = &dummy_r4_zero;
  g->ev_src = g->ev_pos_src = &dummy_zero;
  g->ev_src_width = g->ev_pos_width = HXR_SRC_32;
  g->stop_ev_mask = SGEN_ST_STOP_EV;
  g->state_fct = state_stopped_fct;
  g->ev_cmd = NULL;
  g->camaut_step = camaut_dummy_fct;
  CamAutomat* a = &ax->aut;
  a->ax_v = ax->pv.p119, a->ax_a = ax->pv.p121;
  init_camaut_first(a);
  sgen_aut_io_init(ax, 0);
  a->end = sgen_cam_abortfct, a->err = camaut_err_fct, a->user = h;
  for (int k = 0; k < 6; ++k) {
    /* Records 0 and 1 start with usable limits, at 1 ms 200 units per cycle and 0.5 per cycle
       squared; the others have speed 0 until they are written. */
    const int lim = k < 2;
    g->rec[k] = (MoveParRecord){lim ? t * 200000.0f : 0.0f, lim ? t * 200000.0f : 0.0f,
                                lim ? t2 * 500000.0f : EPS, lim ? t2 * 500000.0f : EPS,
                                lim ? t2 * 500000.0f : EPS, lim ? t2 * 500000.0f : EPS};
  }
  ax->pv.p925 = 1;
  ax->pv.p928 = 1073741823;
  g->modulo_pos = &s->out_pos;
  ax->pv.p117 = ax->pv.p118 = 10000;
  g->v_override_f = g->a_override_f = 1.0f;
  ax->pv.p126 = 2000000000;
  ax->pv.p127 = -2000000000;
  /* The profile reads the SW ends through pointers, so a changed p126 or p127 needs no copying. */
  s->sw_end_pos = &ax->pv.p126;
  s->sw_end_neg = &ax->pv.p127;
  s->t_cycle = t;
  s->target_i = &dummy_zero;
  s->target_f = &dummy_r4_zero;
  s->v_src = &dummy_r4_zero;
  /* Creates the first filter ring, which every start relies on. The limits follow last, as they
     need the records, p925 and the override factors set above. */
  init_axlim_t_jolt(h, ax, 0.0f);
  set_move_para_basis(h, ax);
}

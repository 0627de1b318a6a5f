/* The movement stop of an axis (see hxr_stop.h). */
#include "hxr_stop.h"
#include <math.h>
#include <string.h>
#include "hxr_brake.h"
#include "hxr_ctrl.h"
#include "hxr_ctrl_sw.h"
#include "hxr_fifo.h"
#include "hxr_axis_hooks.h"
#include "hxr_profile.h"
#include "hxr_resp.h"
#include "hxr_sgen.h"
#include "hxr_stop_ramp.h"

/* Brings an axis to standstill along a deceleration ramp and then switches the controller off or
   leaves it on. lreg_init_emergency_stop chooses the ramp from a code, fills ax->stop and sets the
   state HXR_CS_STOPPING; lreg_emergency_stop then advances it by one cycle per call until ramp,
   minimum time and standstill are all done. The ParID handlers check a value, then store it or
   start a stop through the registered hook. init_stop_first clears the whole HxrStop, so it
   belongs before any stop. */
#define EPS SPF_EPS
#define E_RANGE 1002u
#define E_BRAKE 1025u
#define E_BY_COMMAND 4015u
#define W_BY_COMMAND 36005u

static float r4(const HxrValue* v) {
  float f;
  memcpy(&f, &v->slot[0], 4);
  return f;
}
static void refuse(HxrInst* h, uint16_t number) { pmod_write_error_resp(h, number, NULL); }

/* The profile position (1186) and speed follow the profile record's output, which the
 * position controller takes as its input set position (428). */
static void put_profile(AxisData* ax) {
  SpfState* p = &ax->spf;
  p->prof_pos = p->out_pos;
  p->prof_v = p->out_v;
}

static void set_stop_active(AxisData* ax, int on) {
  hxr_set_moving(ax, on);
  if (on) ax->sgen.status_bits |= SGEN_ST_MOVING;
  else ax->sgen.status_bits &= ~SGEN_ST_MOVING;
}

void lreg_init_emergency_stop(HxrInst* h, AxisData* ax, uint8_t code, uint8_t off) {
  HxrStop* s = &ax->stop;
  SpfState* p = &ax->spf;
  ax->pv.p1020 = 0;
  if (ax->ctrl_state == HXR_CS_OFF) {
    hxr_stop_profile(ax);
    stop_sgen_movement(h, ax);
    return;
  }
  /* A controller that is still switching on, or the code for switching off, does not use the ramp
     below but goes to init_emergency_ramp. */
  if (code == HXR_STOP_CODE_OFF || ax->ctrl_state == HXR_CS_SWITCHING_ON) {
    init_emergency_ramp(h, ax, code);
    return;
  }
  if (ax->ctrl_state == HXR_CS_SWITCHING_OFF) return;
  /* A request during a stop can add the switching off but not take it back, because s->off is ORed
     in. A running ramp 20 is otherwise kept, while another ramp is set up anew: code 10 with off 0
     followed by code 20 with off 1 ends as code 20 with off 1. */
  if (ax->ctrl_state == HXR_CS_STOPPING) {
    if (ax->ctrl.emergency_ramp) return;
    if (off) s->off = 1;
    if (s->code == 20) return;
    off = (uint8_t)(off || s->off);
  }
  /* The profile counts speed and acceleration per cycle, so limits per second squared are
     multiplied by t squared: 500000 at t = 0.001 becomes 0.5. */
  const float t = h->tc_cycle_time, t2 = t * t;
  const float dp = ax->pv.p122 * t2, dn = ax->pv.p124 * t2;
  float a = fminf(fmaxf(p->out_a, -dn), dp);
  const float hj = code == 0 ? ax->pv.p1199 : code == 22 ? ax->pv.p1618 : ax->pv.p125 / 2.0f;
  const int dir_pos = p->out_v >= 0.0f;
  float d = s->decel;
  switch (code) {
    case 0: d = s->decel0; break;
    case 10:
    case 11: d = (dir_pos ? ax->pv.p164 : ax->pv.p166) * t2; break;
    case 20:
    case 21:
    case 22: d = dir_pos ? dp : dn; break;
    default: break;
  }
  p->out_a = hxr_stop_ramp_setup(s, code, d, a, hj, t, dir_pos);
  s->off = off;
  s->code = code;
  s->settle = 10;
  s->end_count = (int32_t)spf_cycles_of(ax->pv.p800, h->tc_cycle_time_us);
  s->facc = 0.0f;
  s->v_start = s->v_prev = ax->pv.p92;
  /* A stop that keeps the controller on counts as standing from the start, so only the ramp and
     end_count delay its end. With off set, the flag has to be set during the cycles first. */
  s->standstill = off == 0;
  s->ramp_finished = 0;
  ax->ctrl.emergency_ramp = 0;
  stop_sgen_movement(h, ax);
  if (!s->no_stop_event) init_abort_drive_event_bit(h, ax);
  set_stop_active(ax, 1);
  ax->ctrl_state = HXR_CS_STOPPING;
}

void lreg_emergency_stop(HxrInst* h, AxisData* ax) {
  HxrStop* s = &ax->stop;
  SpfState* p = &ax->spf;
  /* The order of the tests matters: the limit switch is looked at only without a stop-event bit
     and outside ramp 20. If a normal stop is running afterwards, the code goes on, so this cycle
     still gets its set value. */
  if (!(ax->sgen.status_bits & SGEN_ST_STOP_EV) && s->code != 20 && cyclic_check_limit_switch(h, ax) &&
      (ax->ctrl_state != HXR_CS_STOPPING || ax->ctrl.emergency_ramp))
    return; /* the limit switch's stop switched off at once */
  hxr_stop_watch(s, ax->pv.p92);
  if (!s->ramp_finished) {
    hxr_stop_ramp_step(s, &p->out_v, &p->out_a);
    p->out_pos = spf_pair_add(p->out_pos, p->out_v);
    put_profile(ax);
    /* a minimum time after the ramp (800) counts from the cycle after the one in which
     * the ramp's speed became 0 */
    if (!s->ramp_finished || s->end_count > 0) return;
  }
  hxr_stop_standstill(s, ax->pv.p92);
  /* With end_count 3 and the ramp finished in cycle n, cycles n+1 and n+2 leave 2 and 1, and n+3
     is the first that can end the stop. */
  if (s->end_count > 0) --s->end_count;
  if (s->end_count > 0 || !s->standstill) return;
  set_stop_active(ax, 0);
  if (s->off) hxr_controller_off(h, ax);
  else ax->ctrl_state = HXR_CS_ON;
}

void lreg_cmd_quickstop(HxrInst* h, AxisData* ax) {
  /* The flag is read inside the start, so it is set just around the call; left at 1 it would
     suppress the event bit of later stops. */
  ax->stop.no_stop_event = 1;
  init_emergency_stop(h, ax, 20, 1);
  ax->stop.no_stop_event = 0;
}

/* ---- ParID handlers ---- */
static void show_conf(AxisData* ax) {
  ax->pv.p174 = ax->stop.conf[ax->pv.p173].code;
  ax->pv.p175 = ax->stop.conf[ax->pv.p173].stay_on;
}

void lreg_wr_stop_conf_index(HxrInst* h, const HxrValue* v) {
  const uint32_t x = v->slot[0] & 0xFFu;
  if (x > 3) return refuse(h, E_RANGE);
  h->glax->pv.p173 = (uint8_t)x;
  show_conf(h->glax);
}

void lreg_wr_stop_conf_decel_ramp(HxrInst* h, const HxrValue* v) {
  const uint32_t x = v->slot[0] & 0xFFu;
  if (x != 10 && x != 11 && x != 20 && x != 21) return refuse(h, E_RANGE);
  AxisData* ax = h->glax;
  ax->stop.conf[ax->pv.p173].code = (uint8_t)x;
  show_conf(ax);
}

void lreg_wr_stop_conf_ctrl_state(HxrInst* h, const HxrValue* v) {
  const uint32_t x = v->slot[0] & 0xFFu;
  if (x > 1) return refuse(h, E_RANGE);
  AxisData* ax = h->glax;
  ax->stop.conf[ax->pv.p173].stay_on = (uint8_t)x;
  show_conf(ax);
}

void lreg_wr_cmd_movement_stop(HxrInst* h, const HxrValue* v) {
  const uint32_t x = v->slot[0] & 0xFFu;
  if (x > 3) return refuse(h, E_RANGE);
  AxisData* ax = h->glax;
  ax->pv.p171 = (uint8_t)x;
  ax->stop.no_stop_event = 1;
  init_emergency_stop(h, ax, ax->stop.conf[x].code, (uint8_t)(ax->stop.conf[x].stay_on == 0));
  ax->stop.no_stop_event = 0;
}

void lreg_wr_cmd_move_stop_a2(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const float lim = ax->spf.out_v >= 0.0f ? ax->pv.p122 : ax->pv.p124;
  float d = r4(v);
  /* The negated comparison also catches NaN, so zero, negative, NaN and too large values all
     become the limit for the current direction. */
  if (!(d >= EPS) || d > lim) d = lim;
  ax->pv.p1065 = d;
  const float t = h->tc_cycle_time;
  const float dd = check_increase_b_sw_end(h, ax, d * t * t);
  /* A stop that is already running keeps its deceleration: 1065 shows the new value, but decel0
     stays and no new ramp starts. */
  if (ax->ctrl_state == HXR_CS_STOPPING) return;
  ax->stop.decel0 = dd;
  ax->stop.no_stop_event = 1;
  init_emergency_stop(h, ax, 0, 0);
  ax->stop.no_stop_event = 0;
}

void lreg_wr_cmd_quickstop(HxrInst* h, const HxrValue* v) {
  (void)v;
  lreg_cmd_quickstop(h, h->glax);
}

void lreg_wr_quickstop_decel_ramp(HxrInst* h, const HxrValue* v) {
  const uint32_t x = v->slot[0] & 0xFFu;
  if (x != 20 && x != 22) return refuse(h, E_RANGE);
  h->glax->pv.p1193 = (uint8_t)x;
}

void lreg_wr_quickstop_t_jolt(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const float x = r4(v);
  /* The quickstop jolt time may reach half of 125 at most, the same value that the other ramps
     use. */
  if (check_range_fl(h, x, 0.0f, ax->pv.p125 / 2.0f)) return;
  ax->pv.p1618 = x;
}

void lreg_wr_stop_err_decel_ramp(HxrInst* h, const HxrValue* v) {
  const uint32_t x = v->slot[0] & 0xFFu;
  AxisData* ax = h->glax;
  if (x == HXR_STOP_CODE_OFF && brake_is_configured(ax)) return refuse(h, E_BRAKE);
  if (x != 20 && x != HXR_STOP_CODE_OFF) return refuse(h, E_RANGE);
  ax->pv.p197 = (uint8_t)x;
}

void lreg_wr_axlim_t_ctrl_stop_end(HxrInst* h, const HxrValue* v) {
  const float x = r4(v);
  if (check_range_fl(h, x, 0.0f, 30.0f)) return;
  h->glax->pv.p800 = x;
}

void lreg_wr_cmd_error(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const uint32_t x = v->slot[0] & 0xFFFFu;
  uint16_t number = E_BY_COMMAND;
  /* 0 reports only the warning and 1 only the error; 2 to 5 start their reaction first and then
     report the error. A refused value leaves before the FIFO entry. */
  switch (x) {
    case 0: number = W_BY_COMMAND; break;
    case 1: break;
    case 2: init_emergency_stop(h, ax, 20, 0); break;
    case 3: init_emergency_stop(h, ax, 20, 1); break;
    case 4: init_emergency_ramp(h, ax, 20); break;
    case 5:
      if (brake_is_configured(ax)) return refuse(h, E_BRAKE);
      init_emergency_stop(h, ax, HXR_STOP_CODE_OFF, 1);
      break;
    default: return refuse(h, E_RANGE);
  }
  pmod_write_error_fifo(h, number, &x);
}

/* ---- start ---- */
void init_stop_first(HxrInst* h, AxisData* ax) {
  (void)h;
  HxrStop* s = &ax->stop;
  memset(s, 0, sizeof *s);
  for (unsigned k = 0; k < 4; ++k) s->conf[k] = (HxrStopConf){20, 1};
  s->code = 20;
  ax->pv.p173 = 0;
  /* show_conf uses 173 as the index into conf, so it comes after both have been set. */
  show_conf(ax);
  ax->pv.p197 = 20;
  ax->pv.p1193 = 20;
}

void hxr_stop_register(HxrInst* h) {
  h->hooks.start_stop = lreg_init_emergency_stop;
  h->hooks.run_stop = lreg_emergency_stop;
}

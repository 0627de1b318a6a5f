/* The outputs to the power stage (see hxr_output.h). */
#include "hxr_output.h"
#include "hxr_brake.h"
#include "hxr_ctrl_err.h"
#include "hxr_ctrl_sw.h"
#include "hxr_io_if.h"
#include "hxr_loop_calc.h"
#include "hxr_resp.h"
#include <string.h>

#define EPS (1.0f / 8388608.0f)
#define SERVO_MAX 32767.0f

void dummy_function(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }

static void put_le(uint8_t* p, uint32_t v, unsigned n) {
  for (unsigned i = 0; i < n; ++i) p[i] = (uint8_t)(v >> (8 * i));
}
static int32_t out_sign(const AxisData* ax) { return ax->hxr->loop.cur_dir * ax->enc[0].dir_sign; }

void simulate_pos(HxrInst* h, AxisData* ax, float x) {
  (void)h;
  HxrEncoder* e = &ax->enc[0];
  const float f = e->sim_frac + x * e->inc_per_unit;
  const int32_t w = hxr_floor_i32(f);
  e->sim_total += w;
  e->sim_frac = f - (float)w;
  int64_t r = (int64_t)e->raw + (int64_t)(e->sim_total - e->sim_total_prev);
  if (e->inc > 0) {
    while (r >= e->inc) {
      r -= e->inc;
      --e->ref_count;
    }
    while (r < 0) {
      r += e->inc;
      ++e->ref_count;
    }
  }
  e->raw = (int32_t)r;
  e->sim_total_prev = e->sim_total;
  e->sim_frac_prev = e->sim_frac;
}

void WriteOutputServo(HxrInst* h, AxisData* ax) {
  HxrLoop* l = &ax->hxr->loop;
  /* a speed set value that is no finite number moves nothing: the last output holds */
  const float s = ax->hxr->out_speed;
  const int32_t out = (s - s == 0.0f) ? hxr_servo_counts(l->servo_scale, s) : l->servo_out;
  l->servo_out = out;
  if (ax->ctrl.sim_active) {
    simulate_pos(h, ax, (float)out * h->tc_cycle_time / l->servo_scale);
    return;
  }
  HxrDrvIf* d = hxr_drv_if(ax->hxr);
  if (d) put_le(d->out, (uint32_t)(out * out_sign(ax)), 2);
}

static void stepper_states(HxrDrvIf* d, const HxrLoop* l) {
  const float v = l->out_change < 0 ? -l->out_change : l->out_change;
  const float a = l->change_change < 0 ? -l->change_change : l->change_change;
  const float V = l->standstill, A = l->acc_thr;
  switch (d->sm_state) {
    case 0:
      *d->st1 = 0, *d->st2 = 1;
      if (v > V) *d->st1 = 1, *d->st2 = 0, d->sm_state = 8;
      break;
    case 8:
      *d->st1 = 1, *d->st2 = 0;
      if (a < A) d->sm_state = 10;
      break;
    case 10:
      if (a > A) {
        d->sm_state = 8;
      } else {
        *d->st1 = 0;
        if (v > V) *d->st2 = 0, d->sm_state = 4;
        else *d->st2 = 1, d->sm_state = 0;
      }
      break;
    case 4:
      if (a > A) *d->st1 = 1, *d->st2 = 0, d->sm_state = 8;
      else if (v < V) d->sm_state = 0;
      break;
    default:
      *d->st1 = 0, *d->st2 = 0;
      d->sm_state = 0;
  }
}

void WriteOutputSm(HxrInst* h, AxisData* ax) {
  HxrLoop* l = &ax->hxr->loop;
  const HxrStepScale s = {l->units_per_rev, l->quot, l->rem, (int32_t)ax->pv.p64232, (int32_t)ax->pv.p64234};
  float d = hxr_pair_diff(l->target, l->sm_pos);
  d = hxr_step_book(&s, d, &l->sm_pos, &l->sm_rem, &l->step_count);
  const float steps = d * l->steps_per_unit;
  const int32_t count = l->step_count + (steps < 2147483520.0f && steps > -2147483520.0f ? (int32_t)steps : 0);
  ax->ctrl.stepper_count = count;
  const float old_prev = l->prev_change;
  l->prev_change = l->out_change;
  l->change_change = l->out_change - old_prev;
  if (ax->ctrl.sim_active) {
    simulate_pos(h, ax, (float)(count - ax->ctrl.sim_out_count) / l->steps_per_unit);
    ax->ctrl.sim_out_count = count;
    return;
  }
  HxrDrvIf* dr = hxr_drv_if(ax->hxr);
  if (!dr) return;
  const uint32_t out = (uint32_t)(count * out_sign(ax));
  put_le(dr->out, out, dr->type == 111 || dr->type == 113 ? 4u : 2u);
  stepper_states(dr, l);
}

void WriteOutputSmOhneOffset(HxrInst* h, AxisData* ax) {
  HxrLoop* l = &ax->hxr->loop;
  HxrEncoder* e = &ax->enc[0];
  if ((int16_t)e->homing_count != l->seen_homing || l->scaling_count != l->seen_scaling) {
    const float x = hxr_pair_diff(ax->pv.p111, e->offset) / (float)ax->pv.p64233;
    const int32_t n = x < 2147483520.0f && x > -2147483520.0f ? (int32_t)x : 0;
    l->sm_pos = (HxrPair){n * (int32_t)ax->pv.p64233, 0.0f};
    l->step_count = n * (int32_t)ax->pv.p64232 * (int32_t)ax->pv.p64234;
    l->seen_homing = (int16_t)e->homing_count;
    l->seen_scaling = l->scaling_count;
  }
  if (ax->ctrl_state == HXR_CS_OFF || (ax->ctrl_state == HXR_CS_SWITCHING_ON && l->switch_on_step == 1))
    l->target = hxr_pair_sub(ax->spf.out_pos, *l->offset_ref);
  WriteOutputSm(h, ax);
}

static void ramp_end(HxrInst* h, AxisData* ax) {
  (void)h;
  hxr_set_moving(ax, 0);
  ax->status_cyc &= ~HXR_AS_LAG_WARNING;
  ax->hxr->loop.ramp_start = 1;
}

void EmergencyRampServo(HxrInst* h, AxisData* ax) {
  HxrLoop* l = &ax->hxr->loop;
  if (l->ramp_start) {
    const float dec = l->servo_out >= 0 ? ax->pv.p122 : ax->pv.p124;
    const float s = dec * h->tc_cycle_time * l->servo_scale;
    l->servo_ramp_step = s >= 1.0f && s < 2147483520.0f ? (int32_t)s : 1;
    l->ramp_start = 0;
  }
  if (l->servo_out == 0) {
    ramp_end(h, ax);
    brake_on(ax);
    ax->ctrl_state = HXR_CS_SWITCHING_OFF;
    return;
  }
  if (l->servo_out > 0) l->servo_out = l->servo_out > l->servo_ramp_step ? l->servo_out - l->servo_ramp_step : 0;
  else l->servo_out = -l->servo_out > l->servo_ramp_step ? l->servo_out + l->servo_ramp_step : 0;
  ax->hxr->out_speed = (float)l->servo_out / l->servo_scale;
}

/* One cycle of the ramp of a speed v (units/s) to 0: 1 when it ended. */
static int ramp_speed(HxrInst* h, AxisData* ax, float v0) {
  HxrLoop* l = &ax->hxr->loop;
  const float t = h->tc_cycle_time;
  if (l->ramp_start) {
    l->ramp_speed = v0;
    l->ramp_step = v0 >= 0.0f ? -ax->pv.p122 * t : ax->pv.p124 * t;
    l->ramp_start = 0;
  }
  float v = l->ramp_speed + l->ramp_step;
  int end = 0;
  if ((l->ramp_step < 0.0f && v <= 0.0f) || (l->ramp_step > 0.0f && v >= 0.0f) || l->ramp_step == 0.0f) {
    end = 1;
    v = 0.0f;
  }
  l->ramp_speed = v;
  return end;
}

void EmergencyRampSm(HxrInst* h, AxisData* ax) {
  HxrLoop* l = &ax->hxr->loop;
  const int end = ramp_speed(h, ax, l->prev_change / h->tc_cycle_time);
  if (end) {
    ramp_end(h, ax);
    brake_on(ax);
    ax->ctrl_state = HXR_CS_SWITCHING_OFF;
  }
  l->out_change = l->ramp_speed * h->tc_cycle_time;
  hxr_pair_add_f(&l->target, l->out_change);
}

void EmergencyRampSimulate(HxrInst* h, AxisData* ax) {
  HxrLoop* l = &ax->hxr->loop;
  const int end = ramp_speed(h, ax, ax->pv.p114);
  const float step = l->ramp_speed * h->tc_cycle_time;
  hxr_pair_add_f(&ax->spf.out_pos, step);
  hxr_set_profile(ax, ax->spf.out_pos, step);
  if (end) {
    ramp_end(h, ax);
    hxr_set_profile(ax, ax->spf.out_pos, 0.0f);
    ctrl_state_off(h, ax);
    ax->ctrl.ramp_finished = 1;
    ax->ctrl_state = HXR_CS_OFF;
  }
}

/* ---- parameters ---- */
static float r4(const HxrValue* v) {
  float f;
  memcpy(&f, &v->slot[0], 4);
  return f;
}

static void stepper_scaling(HxrLoop* l, AxisData* ax) {
  const uint32_t steps = ax->pv.p64232, units = ax->pv.p64233, revs = ax->pv.p64234;
  l->steps_per_unit = (float)steps * (float)revs / (float)units;
  l->units_per_rev = (float)units / (float)revs;
  l->quot = (int32_t)(units / revs);
  l->rem = (int32_t)(units % revs);
  ++l->scaling_count;
}

void hxr_output_defaults(HxrInst* h, HxrAxis* hx) {
  AxisData* ax = hx->ax;
  HxrLoop* l = &hx->loop;
  ax->pv.p64250 = 0;
  ax->pv.p64232 = ax->pv.p64233 = ax->pv.p64234 = 1;
  l->quot = 1;
  l->rem = 0;
  l->steps_per_unit = 1.0f;
  l->units_per_rev = 1.0f;
  ax->pv.p64201 = 100000.0f;
  l->servo_scale = 0.32767f;
  ax->pv.p64238 = (int32_t)(5u * h->tc_cycle_time_us);
  ax->pv.p44 = ax->pv.p45 = 1.0f;
}

void hxr_wr_servo_max_output(HxrInst* h, const HxrValue* v) {
  const float x = r4(v);
  if (!(x > EPS) || x != x || x > 3.4028235e38f) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  h->glax->pv.p64201 = x;
  h->glob_hxr_ptr->loop.servo_scale = SERVO_MAX / x;
}

static void measurement_length(HxrInst* h, HxrEncoder* e, uint32_t v) {
  e->counter_range = v;
  e->full_range = v == 0;
  hxr_calc_parameter_EncIf(h, e);
}
void hxr_wr_enc_measurement_length(HxrInst* h, const HxrValue* v) {
  h->glax->pv.p64225 = v->slot[0];
  measurement_length(h, &h->glax->enc[0], v->slot[0]);
}
void hxr_wr_enc2_measurement_length(HxrInst* h, const HxrValue* v) {
  h->glax->pv.p64237 = v->slot[0];
  measurement_length(h, &h->glax->enc[1], v->slot[0]);
}

void hxr_wr_drive_if(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  if (check_range_ui4(h, v->slot[0], 1, 2147483647u)) return;
  if (v->par_id == 64232) ax->pv.p64232 = v->slot[0];
  else if (v->par_id == 64233) ax->pv.p64233 = v->slot[0];
  else ax->pv.p64234 = v->slot[0];
  stepper_scaling(&ax->hxr->loop, ax);
}

void cmParId_PARID_SETPOS_OUT_DELAY_US(HxrInst* h, const HxrValue* v) {
  const int32_t x = (int32_t)v->slot[0];
  h->glax->pv.p64238 = x < 0 ? (int32_t)(5u * h->tc_cycle_time_us) : x;
}

void hxr_wr_drive_mode(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  HxrAxis* hx = ax->hxr;
  const uint32_t m = v->slot[0] & 0xFFu;
  if (m > 1) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  const HxrDrvIf* d = hxr_drv_if(hx);
  const int stepper = d && (d->type == 110 || d->type == 111);
  if (ax->pv.p64250 != 0 || !stepper) return pmod_write_error_resp(h, HXR_E_DRIVE_MODE, NULL);
  if (m == 1) {
    ax->pv.p64250 = 1;
    hx->loop.offset_ref = &ax->enc[0].offset;
    ++hx->loop.scaling_count;
    hx->out_write = WriteOutputSmOhneOffset;
  }
}

void oem_wr_para(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  switch (v->par_id) {
    case 44:
    case 45: {
      const float x = r4(v);
      if (check_range_fl(h, x, 0.0f, 1.0f)) return;
      if (v->par_id == 44) ax->pv.p44 = x;
      else ax->pv.p45 = x;
      return;
    }
    case 872: {
      const uint32_t x = v->slot[0] & 0xFFu;
      if (x != 0 && x != 255) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
      ax->hxr->loop.cur_dir = x ? -1 : 1;
      ax->pv.p872 = (uint8_t)x;
      return;
    }
    default: return pmod_write_error_resp(h, HXR_ERR_INVALID_PARID, NULL);
  }
}

/* The controller's switching primitives (see hxr_ctrl_sw.h). */
#include "hxr_ctrl_sw.h"
#include "hxr_brake.h"
#include "hxr_ctrl_err.h"
#include "hxr_fifo.h"
#include "hxr_axis_hooks.h"
#include "hxr_sgen.h"

/* Holds the steps that switch an axis off or stop it, and the error word that triggers them.
   ctrl_error_set records errors and, while the controller is on, starts a stop;
   init_emergency_ramp either cuts the power stage or enters STOPPING for the cycle function to
   finish. The small setters keep each p value and its status bit in step. ctrl_state_off leaves
   ctrl_state alone, so its callers must set the next state themselves. */
static void set_bit(uint32_t* w, uint32_t bit, int on) {
  if (on) *w |= bit;
  else *w &= ~bit;
}
void hxr_set_ctrl_on(AxisData* ax, int on) {
  /* p465 holds the status bit itself, not 1. ctrl_error_set reads it to decide whether an error
     needs a report and a stop. */
  ax->pv.p465 = on ? HXR_AS_CTRL_ON : 0u;
  set_bit(&ax->status_cyc, HXR_AS_CTRL_ON, on);
}
void hxr_set_drive_ready(AxisData* ax, int ready) {
  ax->pv.p471 = ready ? HXR_AS_DRIVE_READY : 0u;
  set_bit(&ax->status_cyc, HXR_AS_DRIVE_READY, ready);
}
/* the bit is the set-value generator's movement bit, which the cycle's end shows */
void hxr_set_moving(AxisData* ax, int moving) {
  ax->pv.p468 = moving ? HXR_AS_STOP : 0u;
  set_bit(&ax->sgen.status_bits, SGEN_ST_MOVING, moving);
}
int hxr_ctrl_simulated(const AxisData* ax) { return ax->ctrl.sim_active || ax->simulated; }

float hxr_profile_speed(const AxisData* ax) { return ax->spf.out_v; }
void hxr_set_profile(AxisData* ax, HxrPair pos, float speed) {
  ax->spf.prof_pos = pos;
  ax->spf.out_v = speed;
}
void hxr_stop_profile(AxisData* ax) {
  ax->spf.prof_v = ax->spf.out_v = ax->spf.out_a = 0.0f;
}

static void arm(HxrAxis* hx, uint32_t armed) {
  /* Slots without an instance are skipped. */
  if (hx->io[2].inst) ((HxrDrvIf*)hx->io[2].inst)->armed = armed;
  if (hx->io[3].inst) ((HxrTrigIf*)hx->io[3].inst)->armed = armed;
  if (hx->io[4].inst) ((HxrTrigIf*)hx->io[4].inst)->armed = armed;
  if (hx->io[5].inst) ((HxrDiDoIf*)hx->io[5].inst)->armed = armed;
}

void ctrl_state_off(HxrInst* h, AxisData* ax) {
  (void)h;
  HxrAxis* hx = ax->hxr;
  HxrDiDoIf* d = (HxrDiDoIf*)hx->io[5].inst;
  /* A simulated axis never touches the real enable output. */
  if (!hxr_ctrl_simulated(ax) && d) *d->enable = 0;
  hxr_set_ctrl_on(ax, 0);
  arm(hx, 0);
  brake_on(ax);
}

void copy_act_to_set(HxrInst* h, HxrAxis* hx) {
  (void)h;
  AxisData* ax = hx->ax;
  ax->pv.p113 = ax->pv.p111;
  ax->pv.p114 = ax->pv.p92;
  ax->pv.p112 = 0.0f;
  ax->spf.out_pos = ax->pv.p111;
  /* Keeps target plus offset at the actual position: target 100 and actual 103 give an offset of
     3. */
  hx->loop.out_offset = hxr_pair_sub(ax->pv.p111, hx->loop.target);
}

void init_emergency_ramp(HxrInst* h, AxisData* ax, uint8_t code) {
  ax->pv.p1020 = 0;
  if (ax->ctrl_state == HXR_CS_OFF) return;
  /* This stop code means no ramp: power off and brake on at once. */
  if (code == HXR_STOP_CODE_OFF) {
    ctrl_state_off(h, ax);
    ax->pv.p112 = 0.0f;
    ax->lreg.integral = 0.0f;
    hxr_stop_profile(ax);
    stop_sgen_movement(h, ax);
    init_abort_drive_event_bit(h, ax);
    if (ax->simulated) {
      ax->ctrl.ramp_finished = 0;
      ax->ctrl_state = HXR_CS_SWITCHING_OFF;
    } else {
      ax->ctrl_state = HXR_CS_OFF;
    }
    return;
  }
  /* A ramp already running is not started again. */
  if (ax->ctrl_state == HXR_CS_STOPPING && ax->ctrl.emergency_ramp) return;
  ax->pv.p112 = 0.0f;
  hxr_stop_profile(ax);
  ax->lreg.integral = 0.0f;
  stop_sgen_movement(h, ax);
  init_abort_drive_event_bit(h, ax);
  hxr_set_moving(ax, 1);
  /* Selects the emergency output in the cycle function instead of the controlled stop; it stays
     set until the next switch-on. */
  ax->ctrl.emergency_ramp = 1;
  ax->ctrl_state = HXR_CS_STOPPING;
}

void ctrl_error_info(HxrInst* h, AxisData* ax, uint32_t bits) {
  (void)ax;
  if (bits & HXR_CTRL_ERR_LOAD_ENCODER) pmod_write_error_fifo(h, HXR_E_LOAD_ENCODER, NULL);
  if (bits & HXR_CTRL_ERR_QUICKSTOP) pmod_write_error_fifo(h, HXR_E_QUICKSTOP, NULL);
  /* the brake reports no errors of its own (0x80000) */
}

void ctrl_error_set(HxrInst* h, AxisData* ax, uint32_t bits) {
  if (!bits) return;
  if (ax->pv.p465) {
    /* Only bits not yet in ctrl_error are reported, so this must run before the OR below. With
       bits A and B given and A already set, just B is reported. */
    const uint32_t fresh = bits & ~ax->ctrl_error;
    ctrl_error_info(h, ax, fresh);
    /* A lost load encoder leaves no position to control, so the ramp is used; the other errors
       take the controlled stop, apart from the two masked bits, which start none here. */
    if (bits & HXR_CTRL_ERR_LOAD_ENCODER) init_emergency_ramp(h, ax, ax->pv.p197);
    if (bits & ~(HXR_CTRL_ERR_LOAD_ENCODER | HXR_CTRL_ERR_QUICKSTOP | 0x2000000u))
      init_emergency_stop(h, ax, ax->pv.p197, 1);
  }
  hxr_set_drive_ready(ax, 0);
  ax->ctrl_error |= bits;
}

void ctrl_error_clr(HxrInst* h, AxisData* ax, uint32_t bits) {
  (void)h;
  ax->ctrl_error &= ~bits;
  /* Other errors may remain, and the drive is ready only when none does. */
  if (!ax->ctrl_error) hxr_set_drive_ready(ax, 1);
}

int ctrl_chk_error(HxrInst* h, AxisData* ax) {
  /* A simulated axis may be switched on only in simulation mode. */
  if (ax->simulated && !ax->ctrl.sim_active) {
    const uint32_t info = 0;
    pmod_write_error_fifo(h, HXR_E_SIM_ONLY, &info);
    return 1;
  }
  /* Lets hxr_ctrl_middle report a persisting encoder fault once more. */
  if (!ax->ctrl.enc_sup_off) ax->enc[0].error_reported = 0;
  if (ax->enc[0].invalid) {
    pmod_write_error_fifo(h, HXR_E_LOAD_ENCODER, NULL);
    return 1;
  }
  if (ax->ctrl_error) {
    ctrl_error_info(h, ax, ax->ctrl_error);
    return 1;
  }
  return 0;
}

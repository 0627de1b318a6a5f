/* The control loop (see hxr_ctrl.h). */
#include "hxr_ctrl.h"
#include "hxr_brake.h"
#include "hxr_ctrl_err.h"
#include "hxr_ctrl_sw.h"
#include "hxr_dig_in.h"
#include "hxr_encoder.h"
#include "hxr_fifo.h"
#include "hxr_axis_hooks.h"
#include "hxr_output.h"
#include "hxr_pctrl.h"
#include "hxr_resp.h"
#include "hxr_sgen.h"

/* Drives an axis through OFF, SWITCHING_ON, ON, STOPPING and SWITCHING_OFF, held in ctrl_state.
   hxr_init_lreg_first picks the output, emergency and loop functions from the power-stage type.
   Command handlers only check a request and set the state or the simulation flags; the chosen
   cycle function then carries the switching out over later cycles. Each cycle hxr_ctrl_read_inputs
   refreshes the actual position and speed that the loop uses, and hxr_ctrl_middle turns an invalid
   encoder into a controller error. HxrLoop keeps the offsets and counters shared between these
   steps. */
#define CMD_ON 258u
#define CMD_OFF 259u
#define CMD_ACT_TO_SET 279u
#define SIM_FORCE_1 1u
#define SIM_FORCE_2 2u
#define BOOT_STATE_RUN 32u
#define SWITCH_ON_WAIT_US 3000000u

void hxr_encoder_init(HxrInst* h, AxisData* ax) { init_enc_first(h, ax); }
void hxr_brake_init(HxrInst* h, AxisData* ax) { init_brake_var(h, ax); }

/* Tells which cycle function was installed at start. This differs from hxr_ctrl_simulated, which
   also becomes true when simulation mode is switched on for an axis running the standard cycle. */
int hxr_ctrl_is_simulation(const HxrAxis* hx) { return hx->loop_cycle == hxr_lreg_simulation_cycle; }

/* ---- inputs ---- */
void read_dig_input(HxrInst* h, AxisData* ax) {
  (void)h;
  HxrAxis* hx = ax->hxr;
  const HxrDiDoIf* d = hxr_dido_if(hx);
  if (d) {
    const uint8_t* in[3] = {d->ref, d->pos, d->neg};
    for (unsigned k = 0; k < 3; ++k) {
      const uint8_t bit = (uint8_t)(1u << k);
      /* A set bit in p184 skips this input, so its state and status bit keep their last values. */
      if (ax->pv.p184 & bit) continue;
      /* The p186 bit gives the active level: set means a nonzero input is active, clear means a
         zero input is. For k = 1 the bit is 2, so with p186 = 2 the pos input is active when it
         reads nonzero. */
      const int active = (*in[k] != 0) == ((ax->pv.p186 & bit) != 0);
      *hxr_din_state(ax, k) = active ? bit : 0u;
      if (active) ax->status_cyc |= bit;
      else ax->status_cyc &= ~(uint32_t)bit;
    }
  }
  const HxrDrvIf* dr = hxr_drv_if(hx);
  /* Without a drive interface the input counts as inactive, and its status bit is cleared. */
  const int input = dr && *dr->input;
  ax->ctrl.drive_input = input ? HXR_AS_DRIVE_INPUT : 0u;
  if (input) ax->status_cyc |= HXR_AS_DRIVE_INPUT;
  else ax->status_cyc &= ~HXR_AS_DRIVE_INPUT;
}

void hxr_ctrl_read_inputs(HxrInst* h, AxisData* ax) {
  HxrAxis* hx = ax->hxr;
  /* The simulation cycle writes the actual position and speed itself, so nothing may be read over
     them here. */
  if (hxr_ctrl_is_simulation(hx)) return;
  read_dig_input(h, ax);
  HxrEncoder* e = &ax->enc[0];
  /* p369 is nonzero just for the cycle in which ref_count differs from the last cycle's value;
     ref_prev must be updated after this comparison. */
  ax->pv.p369 = e->ref_count != e->ref_prev;
  e->ref_state = ax->pv.p369;
  e->ref_prev = e->ref_count;
  if (!e->invalid) read_act_position(h, ax, e);
  /* The previous position has to be kept before p111 is overwritten, as the speed in p92 is the
     difference of the two times the inverse cycle time. */
  const HxrPair old = ax->pv.p111;
  ax->pv.p111 = (HxrPair){*ax->lreg.src_i, *ax->lreg.src_f};
  ax->pv.p92 = hxr_pair_diff(ax->pv.p111, old) * h->inv_tc_cycle_time;
  if (hx->io[HXR_IO_ENC2].inst) {
    HxrEncoder* e2 = &ax->enc[1];
    ax->pv.p370 = e2->ref_count != e2->ref_prev;
    e2->ref_state = ax->pv.p370;
    e2->ref_prev = e2->ref_count;
    if (!e2->invalid) read_act_position(h, ax, e2);
  }
}

void hxr_ctrl_middle(HxrInst* h, AxisData* ax) {
  ax->pv.p1413 = ax->ctrl_state;
  for (unsigned k = 0; k < 2; ++k) {
    HxrEncoder* e = &ax->enc[k];
    /* error_reported limits this to one report until ctrl_chk_error or the end of simulation
       clears the flag. */
    if (e->invalid && !e->error_reported) {
      e->error_reported = 1;
      e->error_report(h, e);
    }
  }
  if (ax->ctrl.enc_sup_off) return;
  const HxrEncoder* e = &ax->enc[0];
  /* The latch remembers which encoder state was last passed on, so the error is set or cleared on
     a change and not in every cycle. Only encoder 0 is supervised here. */
  if (ax->ctrl.load_enc_latch && !e->invalid) {
    ax->ctrl.load_enc_latch = 0;
    ctrl_error_clr(h, ax, HXR_CTRL_ERR_LOAD_ENCODER);
  } else if (!ax->ctrl.load_enc_latch && e->invalid) {
    ctrl_error_set(h, ax, HXR_CTRL_ERR_LOAD_ENCODER);
    ax->ctrl.load_enc_latch = 1;
  }
}

/* ---- switching ---- */
static void arm(HxrAxis* hx, uint32_t armed) {
  /* Interface slots without an instance are skipped, so an axis may lack triggers or digital I/O. */
  if (hx->io[HXR_IO_DRV].inst) ((HxrDrvIf*)hx->io[HXR_IO_DRV].inst)->armed = armed;
  if (hx->io[HXR_IO_TRIG1].inst) ((HxrTrigIf*)hx->io[HXR_IO_TRIG1].inst)->armed = armed;
  if (hx->io[HXR_IO_TRIG2].inst) ((HxrTrigIf*)hx->io[HXR_IO_TRIG2].inst)->armed = armed;
  if (hx->io[HXR_IO_DIDO].inst) ((HxrDiDoIf*)hx->io[HXR_IO_DIDO].inst)->armed = armed;
}

static void ctrl_state_on(HxrInst* h, AxisData* ax) {
  HxrAxis* hx = ax->hxr;
  /* 3 s in whole cycles, exactly */
  hx->loop.switch_on_wait = h->tc_cycle_time_us ? SWITCH_ON_WAIT_US / h->tc_cycle_time_us : 0u;
  if (!hxr_ctrl_simulated(ax)) *hxr_dido_if(hx)->enable = 1;
  /* Step 1 waits for the drive with the loop still open; the cycle function moves to step 2 once
     the brake release has begun. */
  hx->loop.switch_on_step = 1;
  ax->ctrl.emergency_ramp = 0;
  ax->ctrl_state = HXR_CS_SWITCHING_ON;
  if (!hxr_ctrl_simulated(ax)) arm(hx, 1);
}

static int check_controller_cmd_on(HxrInst* h, AxisData* ax) {
  /* Returns 1 when switching on is refused. The checks run in order and stop at the first failure,
     so the motor and set-value generator checks are reached only when the controller itself has no
     error. */
  if (h->boot_state != BOOT_STATE_RUN) {
    const uint32_t info = 1051;
    pmod_write_error_resp(h, HXR_E_CTRL_INIT, &info);
    return 1;
  }
  if (ax->pv.p461 && ax->pv.p462 && !ax->pv.p459) return pmod_write_error_resp(h, HXR_E_CTRL_LIMITS, NULL), 1;
  if (ctrl_chk_error(h, ax)) return pmod_write_error_resp(h, HXR_E_CTRL_ERROR, NULL), 1;
  return motor_check_initpara(h, ax) || sgen_check_controller_cmd_on(h);
}

static void lreg_controller_off(HxrInst* h, AxisData* ax) {
  (void)h;
  ax->pv.p1020 = 0;
  /* The brake is engaged while the loop still holds the axis. The power stage is switched off
     later, in the SWITCHING_OFF state, when wait_brake_on has returned zero. An axis already off
     stays off. */
  brake_on(ax); /* ctrl_state_delay_off */
  if (ax->ctrl_state != HXR_CS_OFF) ax->ctrl_state = HXR_CS_SWITCHING_OFF;
}

/* ParID 93 = 279 */
static void s_act_to_s_set_hxr(HxrInst* h, AxisData* ax) {
  (void)h;
  HxrLoop* l = &ax->hxr->loop;
  /* The old commanded position is needed below to shift prev_out by the same step. If the command
     was 10.0 and the actual position is 10.2, prev_out moves by 0.2, so the jump does not look
     like motion. */
  const HxrPair old = ax->pv.p113;
  ax->pv.p111 = (HxrPair){*ax->lreg.src_i, *ax->lreg.src_f};
  ax->pv.p113 = ax->spf.out_pos = ax->lreg.start_val_a = ax->lreg.start_val_b = ax->pv.p111;
  hxr_set_profile(ax, ax->pv.p111, hxr_profile_speed(ax));
  /* Keeps target plus out_offset equal to the new output position. */
  l->out_offset = hxr_pair_sub(ax->spf.out_pos, l->target);
  hxr_pair_add(&l->prev_out, hxr_pair_sub(ax->pv.p113, old));
  /* What the integrators gathered belongs to the old position error and must not act on the new
     set value. */
  l->int_speed = (HxrPair){0, 0.0f};
  ax->lreg.integral = 0.0f;
}

void lreg_wr_cmd_controller(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  /* Only the low 16 bits of the value carry the command. */
  switch (v->slot[0] & 0xFFFFu) {
    case CMD_ON:
      if (check_controller_cmd_on(h, ax)) return;
      /* In any other state the command is accepted without effect, so repeating it does not
         restart the switch-on wait. */
      if (ax->ctrl_state == HXR_CS_OFF) {
        ctrl_state_on(h, ax);
        ax->spf.out_a = 0.0f;
      }
      return;
    case CMD_OFF:
      /* Switching off is refused during a stop or while the generator is in state 1 or 2. */
      if (ax->ctrl_state == HXR_CS_STOPPING || ax->sgen.state == 1 || ax->sgen.state == 2)
        return pmod_write_error_resp(h, HXR_E_CTRL_MOVING, NULL);
      lreg_controller_off(h, ax);
      return;
    case CMD_ACT_TO_SET:
      if (check_wr_move_active(h)) return;
      if (ax->ctrl_state == HXR_CS_STOPPING) return pmod_write_error_resp(h, HXR_E_STOP_RAMP, NULL);
      /* The set value can be taken over only with the loop closed; in OFF the standard cycle
         already copies actual to set. */
      if (ax->ctrl_state != HXR_CS_ON) return pmod_write_error_resp(h, HXR_E_PCTRL_OFF, NULL);
      init_fifo(ax);
      s_act_to_s_set_hxr(h, ax);
      return;
    default: return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  }
}

void ctrl_wr_cmd_ctrl_off_brake_on(HxrInst* h, const HxrValue* v) {
  (void)v;
  AxisData* ax = h->glax;
  /* Unlike command 259 this does not hold the axis until the brake has closed: enable is withdrawn
     and the brake engaged at once. A simulated axis instead passes through SWITCHING_OFF, where
     the simulation cycle runs its ramp until ramp_finished is set. */
  ctrl_state_off(h, ax);
  hxr_stop_profile(ax);
  stop_sgen_movement(h, ax);
  if (ax->simulated) {
    ax->ctrl.ramp_finished = 0;
    ax->ctrl_state = HXR_CS_SWITCHING_OFF;
  } else {
    ax->ctrl_state = HXR_CS_OFF;
  }
}

void ctrl_wr_cmd_err_state_into_fifo(HxrInst* h, const HxrValue* v) {
  (void)v;
  /* Called for the error entries it writes; its result is not needed. */
  ctrl_chk_error(h, h->glax);
}

/* ---- simulation ---- */
static void ctrl_enc_chk(HxrInst* h, AxisData* ax) {
  /* Reads sim_active, so callers must set that flag before ctrl_init_sim_on or ctrl_init_sim_off.
     During simulation the encoder supervision is suspended and its error removed; afterwards
     error_reported is cleared so that an encoder still invalid is reported again. */
  if (ax->ctrl.sim_active) {
    ax->ctrl.enc_sup_off = 1;
    ax->ctrl.load_enc_latch = 0;
    ctrl_error_clr(h, ax, HXR_CTRL_ERR_LOAD_ENCODER);
  } else if (ax->ctrl.enc_sup_off) {
    ax->ctrl.enc_sup_off = 0;
    ax->enc[0].error_reported = 0;
  }
}

void ctrl_init_sim_on(HxrInst* h, AxisData* ax) {
  HxrLoop* l = &ax->hxr->loop;
  ax->ctrl.sim_out_count = ax->ctrl.stepper_count;
  /* The real output's position bookkeeping is put aside here and restored by ctrl_init_sim_off, so
     simulated movement leaves no trace in it. */
  l->saved.target = l->target;
  l->saved.sm_pos = l->sm_pos;
  l->saved.step_count = l->step_count;
  l->saved.sm_rem = l->sm_rem;
  enc_simu_on(h, ax, &ax->enc[0]);
  ctrl_enc_chk(h, ax);
  ax->enc[0].act = (HxrPair){0, 0.0f};
}

void ctrl_init_sim_off(HxrInst* h, AxisData* ax) {
  HxrLoop* l = &ax->hxr->loop;
  l->target = l->saved.target;
  l->sm_pos = l->saved.sm_pos;
  l->step_count = l->saved.step_count;
  l->sm_rem = l->saved.sm_rem;
  enc_simu_off(h, ax, &ax->enc[0]);
  /* Without an encoder interface there is nothing to be invalid; this must precede ctrl_enc_chk,
     which turns supervision on again. */
  if (!ax->hxr->io[HXR_IO_ENC1].inst) ax->enc[0].invalid = 0;
  ctrl_enc_chk(h, ax);
}

/* 110: 1 or 2 force the simulation, 258 switches it on, 259 off (a forced simulation
 * stays). */
void lreg_wr_cmd_simulation(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const uint32_t c = v->slot[0] & 0xFFFFu;
  if (c != SIM_FORCE_1 && c != SIM_FORCE_2 && c != CMD_ON && c != CMD_OFF)
    return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  ax->sim_command = (uint16_t)c;
  if (c == SIM_FORCE_1 || c == SIM_FORCE_2) {
    ax->ctrl.sim_mode = (uint8_t)c;
    ax->ctrl.sim_active = 1;
    ctrl_init_sim_on(h, ax);
  } else if (c == CMD_ON) {
    /* The guard keeps a repeated 258 from overwriting the saved loop values with simulated ones. */
    if (!ax->ctrl.sim_mode && !ax->ctrl.sim_active) {
      ax->ctrl.sim_active = 1;
      ctrl_init_sim_on(h, ax);
    }
    ax->status_gen |= HXR_GEN_SIMULATION;
    ax->status_cyc |= HXR_AS_SIMULATION;
  } else {
    if (!ax->ctrl.sim_mode && ax->ctrl.sim_active) {
      ax->ctrl.sim_active = 0;
      ctrl_init_sim_off(h, ax);
    }
    ax->status_gen &= ~HXR_GEN_SIMULATION;
    ax->status_cyc &= ~HXR_AS_SIMULATION;
  }
}

/* ---- controller cycles ---- */
static void output(HxrInst* h, HxrAxis* hx) {
  if (hx->out_write) hx->out_write(h, hx->ax);
}

void hxr_lreg_std_cycle(HxrInst* h, AxisData* ax) {
  HxrAxis* hx = ax->hxr;
  switch (ax->ctrl_state) {
    case HXR_CS_OFF:
      /* While off, the set value follows the actual one, so closing the loop later starts without
         a position jump. */
      copy_act_to_set(h, hx);
      hx->out_speed = 0.0f;
      output(h, hx);
      break;
    case HXR_CS_SWITCHING_OFF:
      /* Step 1 means the brake was never released and the loop never closed, so there is no need
         to wait for the brake. */
      if (!wait_brake_on(ax) || hx->loop.switch_on_step == 1) {
        ctrl_state_off(h, ax);
        ax->ctrl_state = HXR_CS_OFF;
      } else if (ax->ctrl.emergency_ramp) {
        copy_act_to_set(h, hx);
        hx->out_speed = 0.0f;
        output(h, hx);
      } else {
        /* Position control goes on until the brake has closed. */
        lreg_cycle_loop_active(h, hx);
      }
      break;
    case HXR_CS_STOPPING:
      if (ax->ctrl.emergency_ramp) {
        if (hx->out_emergency) hx->out_emergency(h, ax);
        output(h, hx);
        /* The emergency output does not follow the set value, so the set value is made to follow
           the axis during the ramp. */
        copy_act_to_set(h, hx);
        hxr_set_profile(ax, ax->spf.out_pos, hxr_profile_speed(ax));
      } else {
        emergency_stop(h, ax);
        lreg_cycle_loop_active(h, hx);
      }
      break;
    case HXR_CS_SWITCHING_ON:
      if (hx->loop.switch_on_step == 1) {
        copy_act_to_set(h, hx);
        const HxrDrvIf* d = hxr_drv_if(hx);
        const HxrDiDoIf* io = hxr_dido_if(hx);
        const int ok = *d->ok != 0, ready = *io->ready != 0;
        if (!hxr_ctrl_simulated(ax) && (!ok || !ready)) {
          /* Counts down the cycles in which the drive is not OK or not ready. With a 1000 us cycle
             the wait is 3000000 / 1000 = 3000, and the 3000th such cycle reports the missing
             signals and switches off. */
          if (hx->loop.switch_on_wait) --hx->loop.switch_on_wait;
          hx->out_speed = 0.0f;
          output(h, hx);
          if (!hx->loop.switch_on_wait) {
            if (!ok) pmod_write_error_fifo(h, HXR_E_DRV_NOT_OK, NULL);
            if (!ready) pmod_write_error_fifo(h, HXR_E_NOT_READY, NULL);
            ctrl_state_off(h, ax);
            ax->ctrl_state = HXR_CS_OFF;
          }
        } else {
          hx->out_speed = 0.0f;
          output(h, hx);
          brake_off(ax);
          /* The loop starts from rest at the actual position: integrators empty and prev_out equal
             to p111, before step 2 first runs it. */
          ax->lreg.integral = 0.0f;
          hx->loop.int_speed = (HxrPair){0, 0.0f};
          hx->loop.prev_out = ax->pv.p111;
          hxr_init_fifo(ax);
          hx->loop.switch_on_step = 2;
        }
      } else {
        lreg_cycle_loop_active(h, hx);
        /* The state is tested again because the calls above may have left SWITCHING_ON, and ON
           must not overwrite that. */
        if (!wait_brake_off(ax) && ax->ctrl_state == HXR_CS_SWITCHING_ON) {
          ax->ctrl_state = HXR_CS_ON;
          hxr_set_ctrl_on(ax, 1);
        }
      }
      break;
    case HXR_CS_ON:
      lreg_cycle_loop_active(h, hx);
      break;
    default:
      break;
  }
}

void hxr_lreg_simulation_cycle(HxrInst* h, AxisData* ax) {
  switch (ax->ctrl_state) {
    case HXR_CS_OFF: return;
    case HXR_CS_SWITCHING_OFF:
      if (ax->ctrl.ramp_finished) {
        ctrl_state_off(h, ax);
        ax->ctrl_state = HXR_CS_OFF;
      } else {
        EmergencyRampSimulate(h, ax);
      }
      break;
    case HXR_CS_STOPPING:
      if (ax->ctrl.emergency_ramp) EmergencyRampSimulate(h, ax);
      else emergency_stop(h, ax);
      break;
    case HXR_CS_SWITCHING_ON:
      /* There is no drive or brake to wait for, so switching on takes a single cycle. */
      ax->ctrl_state = HXR_CS_ON;
      hxr_set_ctrl_on(ax, 1);
      break;
    default: break;
  }
  /* The switch above may just have gone to OFF; the positions and speeds then stay as they are. */
  if (ax->ctrl_state == HXR_CS_OFF) return;
  /* The profile speed is a distance per cycle. With an inv_tc_cycle_time of 1000, 0.01 per cycle
     gives 10. */
  ax->pv.p114 = ax->pv.p92 = hxr_profile_speed(ax) * h->inv_tc_cycle_time;
  ax->pv.p113 = ax->pv.p111 = ax->enc[0].act = ax->spf.out_pos;
}

/* ---- start ---- */
void hxr_init_lreg_first(HxrInst* h, HxrAxis* hx) {
  AxisData* ax = hx->ax;
  HxrLoop* l = &hx->loop;
  ax->ctrl_state = HXR_CS_OFF;
  *l = (HxrLoop){0};
  l->ramp_start = 1;
  const HxrDrvIf* d = hxr_drv_if(hx);
  /* A missing drive interface gets a type that matches no power stage below and so ends in the
     simulation cycle. */
  const uint16_t type = d ? d->type : 1000u;
  l->ff_factor = type == 112 || type == 113 ? 0.0f : 1.0f;
  l->cur_dir = 1;
  /* The thresholds are converted to distances per cycle, hence one factor of the cycle time for
     speed and two for acceleration. A tc_cycle_time of 0.001 gives 0.00005 and 0.0000005. */
  l->standstill = 0.05f * h->tc_cycle_time;
  l->acc_thr = 0.5f * h->tc_cycle_time * h->tc_cycle_time;
  /* Points into the same HxrLoop, so it must be set after the structure is cleared. */
  l->offset_ref = &l->out_offset;
  hxr_output_defaults(h, hx);
  if (type >= 110 && type <= 113) {
    hx->out_write = WriteOutputSm;
    hx->out_emergency = EmergencyRampSm;
    /* Types 112 and 113 use the servo control function with the Sm output; 110 and 111 run without
       one. */
    hx->out_ctrl = type >= 112 ? LRegFunctionServo : dummy_function;
    hx->loop_cycle = hxr_lreg_std_cycle;
  } else if (type == 120) {
    hx->out_write = WriteOutputServo;
    hx->out_emergency = EmergencyRampServo;
    hx->out_ctrl = LRegFunctionServo;
    hx->loop_cycle = hxr_lreg_std_cycle;
  } else {
    hx->out_write = hx->out_emergency = hx->out_ctrl = dummy_function;
    hx->loop_cycle = hxr_lreg_simulation_cycle;
  }
  read_dig_input(h, ax);
  hxr_set_drive_ready(ax, 1);
}
void hxr_ctrl_init(HxrInst* h, HxrAxis* hx) { hxr_init_lreg_first(h, hx); }

void hxr_controller_off(HxrInst* h, AxisData* ax) { lreg_controller_off(h, ax); }

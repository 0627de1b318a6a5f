/* The homing procedure and encoder homing (see hxr_homing.h). */
#include "hxr_homing.h"
#include "hxr_pair.h"
#include <math.h>
#include <string.h>
#include "hxr_ctrl_sw.h"
#include "hxr_cycsys.h"
#include "hxr_enc_calc.h"
#include "hxr_encoder.h"
#include "hxr_fifo.h"
#include "hxr_pctrl.h"
#include "hxr_profile.h"
#include "hxr_resp.h"
#include "hxr_sgen.h"

/* Runs axis homing as a step machine and sets encoder 2's position by a separate, smaller path.
   refp_wr_cmd_homing checks the command, requests the first move and enters refp_cyclic_action,
   which then watches switch edges, the encoder pulse and the block. The end of a move comes back
   through refp_exec_v_move_ack, registered as a hook. Steps 1 and 2 search with and against the
   trigger direction, 3 awaits the deciding edge, 4 the pulse, 5 the final stop and 6 the stop at a
   block. Once the reference is known, the apply flag makes the next cycle shift the positions and
   end the procedure. */
#define EPS SPF_EPS
#define SW_REF 1u
#define SW_POS 2u
#define SW_NEG 4u
#define B_REF_NEG 0x01u
#define B_SEARCH_NEG 0x02u
#define B_TRIG_NEG 0x04u
#define B_PULSE 0x08u
#define B_NO_TURN 0x10u

static float r4(const HxrValue* v, unsigned i) {
  float f;
  memcpy(&f, &v->slot[i], 4);
  return f;
}
static void answer(HxrInst* h, uint16_t number) { pmod_write_error_resp(h, number, NULL); }
static void answer_info(HxrInst* h, uint16_t number, uint32_t info) { pmod_write_error_resp(h, number, &info); }
static void fifo(HxrInst* h, uint16_t number) {
  const uint32_t info = 0;
  pmod_write_error_fifo(h, number, &info);
}
static int active(const AxisData* ax) { return (ax->status_gen & HXR_GEN_HOMING) != 0; }
/* The bits come from the input state words, so a forced input works here like a wired one. */
static uint32_t switches(const AxisData* ax) {
  return (ax->pv.p460 ? SW_REF : 0u) | (ax->pv.p461 ? SW_POS : 0u) | (ax->pv.p462 ? SW_NEG : 0u);
}
static void move(HxrInst* h, AxisData* ax, int dir, float v, float a) { refp_v_move_rqst(h, ax, (int8_t)(dir < 0 ? -1 : 1), v, a); }
/* A stop is a move to speed 0 in the present direction. Its acknowledgement drives the next step,
   so step must be set to match the stop. */
static void stop_move(HxrInst* h, AxisData* ax, float a) { move(h, ax, ax->spf.out_v >= 0.0f ? 1 : -1, 0.0f, a); }
static int motion_dir(const AxisData* ax) { return ax->spf.out_v >= 0.0f ? 1 : -1; }

static void set_home_valid(AxisData* ax, HxrEncoder* e) {
  e->home_valid[0] = 1;
  e->home_valid[1] = 512;
  if (e == hxr_loop_encoder(ax)) ax->pv.p466 = 512;
}
static void clear_home_valid(AxisData* ax, HxrEncoder* e) {
  e->home_valid[0] = e->home_valid[1] = 0;
  if (e == hxr_loop_encoder(ax)) ax->pv.p466 = 0;
}

/* ---- encoder homing ---- */
static void restart_filter(HxrInst* h, HxrEncoder* e) {
  /* The position jumps here without any movement, so the filter must restart at the new value
     instead of running after it. */
  e->filtered = e->act;
  if (e->filter.active) init_fremdachs_pll_32(&e->filter, e->act, h->tc_cycle_time);
}

/* Makes the encoder read pos + d now. With act 1000, pos 0 and d 25 the offset changes by -975 and
   act becomes 25. act is set directly too, so that this cycle already works with the new value. */
static void lreg23_delta_position(HxrInst* h, AxisData* ax, HxrEncoder* e, int32_t pos, float d) {
  HxrPair n = spf_pair_add((HxrPair){pos, 0.0f}, d);
  hxr_pair_add(&e->offset, hxr_pair_sub(n, e->act));
  e->act = n;
  restart_filter(h, e);
  set_home_valid(ax, e);
}

static void enc2_homing_cyclic_action(HxrInst* h, AxisData* ax, void* arg) {
  HxrEncoder* e = (HxrEncoder*)arg;
  if (e->ref_state != 1 || e->invalid) return;
  /* The axis has moved on since the pulse, so that distance is added: the pulse itself lies at
     enc2_pos. The function then removes itself, as one pulse is enough. */
  lreg23_delta_position(h, ax, e, ax->refp.enc2_pos, encod_ref_delta_pos(e));
  delete_cycsysfct(&ax->refp.enc2_el);
}

/* Encoder 2's homing keeps its values in its own record (a running axis homing keeps 152,
 * 156 and 157); a refused command changes nothing. */
static void cmd_encod_homing(HxrInst* h, AxisData* ax, int32_t pos, uint8_t mode, uint8_t bits, HxrEncoder* e) {
  if (bits & ~B_PULSE) return answer(h, 1002);
  if (enc_chk_warning(h, e)) return answer(h, 5034);
  if (mode != 0 && mode != 5) return answer(h, 1002);
  ax->refp.enc2_pos = pos;
  ax->refp.enc2_bits = bits;
  /* The homed state is given up only after the last check, which keeps a refused command without
     effect. */
  clear_home_valid(ax, e);
  if (mode == 0 && (bits & B_PULSE)) {
    /* A set fn means the element is already in the cyclic list; entering it twice would corrupt
       the list. A new command while waiting just replaces the target position. */
    if (!ax->refp.enc2_el.fn) enter_cycsysfct_front(ax, &ax->refp.enc2_el, enc2_homing_cyclic_action, e);
  } else if (mode == 0) {
    lreg23_delta_position(h, ax, e, pos, 0.0f);
  } else {
    /* Mode 5 makes pos the offset to the counted position, whereas mode 0 makes pos the position
       itself. */
    get_pos_revo_sum(h, e);
    e->offset = (HxrPair){pos, 0.0f};
    read_act_position(h, ax, e);
    restart_filter(h, e);
    set_home_valid(ax, e);
  }
}

void lreg_wr_encod2_cmd_homing(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  cmd_encod_homing(h, ax, (int32_t)v->slot[0], (uint8_t)v->slot[1], (uint8_t)v->slot[2], &ax->enc[1]);
}

/* Sets the loop encoder's offset to p and carries the controller's positions along. With corr, a
   position outside the window of counting_window moves by one counting range: with range 1000 and
   window -500 to 500, 700 becomes -300. Offset and position move together, in unsigned arithmetic
   so that a wrap is defined. */
void lreg_init_abs_pos_offs(HxrInst* h, AxisData* ax, int32_t p, int corr) {
  HxrEncoder* e = hxr_loop_encoder(ax);
  const HxrHoming* r = &ax->refp;
  e->offset = (HxrPair){p, 0.0f};
  read_act_position(h, ax, e);
  if (corr) {
    const int32_t rng = hxr_sat_i32(r->win_rng);
    if ((double)e->act.i < r->win_lo) {
      e->offset.i = (int32_t)((uint32_t)e->offset.i + (uint32_t)rng);
      e->act.i = (int32_t)((uint32_t)e->act.i + (uint32_t)rng);
    } else if ((double)e->act.i > r->win_hi) {
      e->offset.i = (int32_t)((uint32_t)e->offset.i - (uint32_t)rng);
      e->act.i = (int32_t)((uint32_t)e->act.i - (uint32_t)rng);
    }
  }
  restart_filter(h, e);
  /* the controller's positions follow by the same amount; lreg_delta_position moves the
   * encoder too, which already stands where it belongs */
  const HxrPair d = hxr_pair_sub(e->act, ax->pv.p111);
  /* Example: the encoder stands at 300 and 111 at 100, so d is 200. The encoder goes back to 100
     and lreg_delta_position then lifts both to 300. */
  const HxrPair back = hxr_pair_sub((HxrPair){0, 0.0f}, d);
  hxr_pair_add(&e->offset, back);
  hxr_pair_add(&e->act, back);
  lreg_delta_position(h, ax, d);
}

/* ---- the homing procedure ---- */
static void ctrl_hw_events(AxisData* ax, int on) {
  HxrHoming* r = &ax->refp;
  r->watch = 0;
  r->pulse_watch = 0;
  if (on) {
    /* 459 takes the end switches out of the supervision, except in mode 4, where one of them is
       the reference. */
    if (!ax->pv.p459 || ax->pv.p156 == 4) r->watch |= SW_POS | SW_NEG;
    if (ax->pv.p156 == 1 || ax->pv.p156 == 2) r->watch |= SW_REF;
    r->pulse_watch = (ax->pv.p157 & B_PULSE) != 0;
  }
  /* Taking the present state as the previous one means that a switch already active at the start
     gives no edge. */
  r->prev_sw = switches(ax);
}

static void refp_cyclic_action(HxrInst* h, AxisData* ax, void* arg);

static void terminate_cycle(HxrInst* h, AxisData* ax) {
  HxrHoming* r = &ax->refp;
  /* Mode 10 runs with 1182 in place of 98, so each way out must come through here to put the saved
     value back. 156 still holds the mode because a new command is refused while homing is active. */
  if (ax->pv.p156 == 10) {
    HxrValue v = {98, 0, {0}};
    memcpy(&v.slot[0], &r->saved_ds_stop, 4);
    lreg_wr_axlim_ds_stop(h, &v);
  }
  if (r->el.fn) delete_cycsysfct(&r->el);
  r->step = 0;
  ax->status_gen &= ~HXR_GEN_HOMING;
}

static void error_halt(HxrInst* h, AxisData* ax, float d, uint16_t err) {
  HxrHoming* r = &ax->refp;
  /* A moving axis is braked first: step 0 below makes the stop's acknowledgement end the
     procedure. At speed 0 no acknowledgement is awaited, so it ends at once. The test must come
     before speed is cleared. */
  if (r->speed != 0.0f) stop_move(h, ax, d);
  else terminate_cycle(h, ax);
  r->apply = 0;
  /* No further edge may start a new move while the axis brakes. */
  ctrl_hw_events(ax, 0);
  r->speed = 0.0f;
  r->step = 0;
  if (err) fifo(h, err);
}

static void ref_switch_action(HxrInst* h, AxisData* ax, int state) {
  HxrHoming* r = &ax->refp;
  const int a = motion_dir(ax);
  int reduced = 0, moved = 0;
  /* The first switch edge lowers the speed to 154 unless the start cleared reduce; that skips one
     edge only. */
  if (ax->pv.p154 < r->speed && r->reduce) {
    r->speed = ax->pv.p154;
    reduced = 1;
  }
  r->reduce = 1;
  /* In mode 1 only one side of the switch counts, whichever way it is crossed. With ref_dir 1,
     switching on while moving +1 counts and so does switching off while moving -1, but leaving the
     far side at +1 does not. A start on the switch lets the first edge count regardless. */
  const int counts = !(ax->pv.p156 == 1 && r->ref_dir != (state ? a : -a) && !r->started_on);
  r->started_on = 0;
  if (counts) {
    switch (r->step) {
      case 1:
        r->step = 2;
        move(h, ax, -a, r->speed, ax->pv.p155), moved = 1;
        break;
      case 2:
        r->step = 3;
        move(h, ax, -a, r->speed, ax->pv.p155), moved = 1;
        break;
      case 3:
        if (ax->pv.p157 & B_PULSE) {
          r->step = 4;
          r->trig_start = ax->pv.p111;
        } else {
          /* The shift is fixed at the edge, so braking distance does no harm. With 152 = 0 and the
             edge at 1250 it is -1250; an axis that stops at 1290 then reads 40. */
          r->shift = hxr_pair_sub((HxrPair){ax->pv.p152, 0.0f}, ax->pv.p111);
          stop_move(h, ax, ax->pv.p155);
          r->speed = 0.0f;
          r->step = 5;
          moved = 1;
        }
        break;
      default: break;
    }
  }
  /* If no step issued a move, the lower speed still has to be requested. */
  if (reduced && !moved) move(h, ax, a, r->speed, ax->pv.p155);
}

static void end_sw_action(HxrInst* h, AxisData* ax, int d) {
  HxrHoming* r = &ax->refp;
  const float dec = d > 0 ? ax->pv.p122 : ax->pv.p124;
  const uint8_t mode = ax->pv.p156;
  if (mode == 10) {
    /* The block search runs against trig_dir, so the end switch on that side is expected and
       ignored. Only the one in the trigger direction ends the homing. */
    if (d == r->trig_dir) error_halt(h, ax, dec, 5021);
    return;
  }
  if ((mode == 0 || mode == 1) && r->ctrl_on && !(ax->pv.p157 & B_NO_TURN)) {
    /* One reversal is allowed per homing; a second end switch means the reference was not found
       between them. */
    if (r->reversed) return error_halt(h, ax, dec, 5022);
    if (d != motion_dir(ax)) return error_halt(h, ax, dec, 5023);
    /* Steps 1 and 2 tell whether the axis travels with or against the trigger direction, so
       turning round swaps them. */
    if (r->step == 1) r->step = 2;
    else if (r->step == 2) r->step = 1;
    else if (r->step < 3 || r->step > 5) return error_halt(h, ax, dec, 5023);
    move(h, ax, -d, r->speed, dec);
    r->reversed = 1;
    return;
  }
  error_halt(h, ax, dec, 5021);
}

static void apply_position(HxrInst* h, AxisData* ax) {
  HxrHoming* r = &ax->refp;
  HxrEncoder* e = hxr_loop_encoder(ax);
  const uint8_t mode = ax->pv.p156;
  if (mode == 5 || mode == 133) {
    get_pos_revo_sum(h, e);
    /* Modes 5 and 133 rebuild the position from the encoder's count instead of adding a shift. The
       window correction is left out in simulation, where counting_window does not refuse an
       unsuitable range. */
    lreg_init_abs_pos_offs(h, ax, ax->pv.p152, mode == 133 && !hxr_ctrl_simulated(ax));
  } else {
    lreg_delta_position(h, ax, r->shift);
  }
  r->completed = 1;
  r->apply = 0;
  set_home_valid(ax, e);
  ++e->homing_count;
  terminate_cycle(h, ax);
}

static void refp_cyclic_action(HxrInst* h, AxisData* ax, void* arg) {
  (void)arg;
  HxrHoming* r = &ax->refp;
  HxrEncoder* e = hxr_loop_encoder(ax);
  /* The shift is applied a cycle after it was decided, and nothing else runs in that cycle because
     the procedure ends with it. */
  if (r->apply) return apply_position(h, ax);
  const uint32_t now = switches(ax);
  /* Only watched switches count, but the full state is remembered. */
  const uint32_t changed = (now ^ r->prev_sw) & r->watch;
  r->prev_sw = now;
  if (changed & SW_REF) ref_switch_action(h, ax, (now & SW_REF) != 0);
  if (changed & SW_POS) {
    /* As the reference of mode 4 an end switch reports both edges; as a limit only its activation
       matters. */
    if (ax->pv.p156 == 4 && r->pos_ref) ref_switch_action(h, ax, (now & SW_POS) != 0);
    else if (now & SW_POS) end_sw_action(h, ax, 1);
  }
  if (changed & SW_NEG) {
    if (ax->pv.p156 == 4 && r->neg_ref) ref_switch_action(h, ax, (now & SW_NEG) != 0);
    else if (now & SW_NEG) end_sw_action(h, ax, -1);
  }
  /* A handler above may have ended the homing, and nothing below may act on it then. */
  if (!active(ax)) return;
  /* 158 is in revolutions: 0.25 at 10000 units per revolution blocks 2500 units. */
  const float block = ax->pv.p158 * e->units_per_rev;
  if (r->pulse_watch && e->ref_state == 1 && r->step == 4) {
    /* The pulse lies behind the actual position by the distance travelled since it came, so that
       distance is taken off again. */
    const HxrPair pulse = spf_pair_add(ax->pv.p111, -encod_ref_delta_pos(e));
    const float dist = fabsf(spf_pair_diff(ax->pv.p111, r->trig_start));
    if (dist >= block) {
      /* 151 shows how far past the blocked distance the axis was, in revolutions: 2600 units with
         2500 blocked at 10000 per revolution give 0.01. */
      ax->pv.p151 = (dist - block) * e->rev_per_unit;
      r->shift = hxr_pair_sub((HxrPair){ax->pv.p152, 0.0f}, pulse);
      /* With the controller on, the acknowledgement of the stop sets apply. With it off there is
         no move to acknowledge, so apply is set here. */
      if (r->ctrl_on) {
        stop_move(h, ax, ax->pv.p155);
        r->speed = 0.0f;
        r->step = 5;
      } else {
        ctrl_hw_events(ax, 0);
        r->apply = 1;
      }
    }
  }
  if (ax->pv.p156 == 10) {
    /* The block is taken as found when 112 has reached 1188 in size and the axis no longer moves
       in the search direction, which is opposite to trig_dir. Both are needed, since a large 112
       alone can occur in motion. */
    if (r->step == 2 && fabsf(ax->pv.p112) >= ax->pv.p1188 &&
        (r->trig_dir < 0 ? ax->pv.p92 < EPS : ax->pv.p92 > -EPS)) {
      r->step = 6;
      r->speed = 0.0f;
      stop_move(h, ax, r->trig_dir < 0 ? ax->pv.p122 : ax->pv.p124);
    } else if (r->step == 1) {
      /* Step 1 of mode 10 is the way back from the block. It ends once 113 has left the start
         point in the trigger direction and the actual position is at least the blocked distance
         away. */
      const float passed = spf_pair_diff(ax->pv.p113, r->trig_start) * (float)r->trig_dir;
      if (passed > 0.0f && fabsf(spf_pair_diff(ax->pv.p111, r->trig_start)) >= block) {
        stop_move(h, ax, ax->pv.p155);
        r->speed = 0.0f;
        r->step = 5;
      }
    }
  }
  /* Without the controller no move acknowledgement can end the procedure, so a failed encoder ends
     it here. */
  if (!r->ctrl_on && e->invalid && e->error_reported) terminate_cycle(h, ax);
}

/* Continues after a finished move. Step 0 is the stop of error_halt, so the cycle ends; step 5
   releases the apply; step 6 stands at the block and starts the way back. In other steps an
   acknowledgement is not expected, and the homing halts without a FIFO entry. */
void refp_exec_v_move_ack(HxrInst* h, AxisData* ax) {
  HxrHoming* r = &ax->refp;
  switch (r->step) {
    case 0: terminate_cycle(h, ax); break;
    case 5:
      ctrl_hw_events(ax, 0);
      r->apply = 1;
      break;
    case 6:
      if (ax->pv.p157 & B_PULSE) {
        r->step = 4;
      } else {
        /* Without a pulse the standstill at the block is itself the reference, so the shift is
           taken before the axis moves away. */
        r->shift = hxr_pair_sub((HxrPair){ax->pv.p152, 0.0f}, ax->pv.p111);
        r->step = 1;
      }
      r->trig_start = ax->pv.p111;
      r->speed = ax->pv.p154;
      move(h, ax, r->trig_dir, ax->pv.p154, ax->pv.p155);
      break;
    default: error_halt(h, ax, ax->pv.p155, 0); break;
  }
}

void refp_stop(HxrInst* h, AxisData* ax) {
  /* Ends the procedure and restores its settings, but requests no stop of the axis. */
  if (active(ax)) terminate_cycle(h, ax);
}

/* ---- start ---- */
static int speed_ok(const AxisData* ax, float v) {
  /* Written as a negated comparison so that NaN is refused as well. */
  if (!(v >= EPS)) return 0;
  /* A homing that may not turn needs only the limit of its search direction. Otherwise the axis
     may run both ways and must respect both. */
  if (ax->pv.p157 & B_NO_TURN) return v <= ((ax->pv.p157 & B_SEARCH_NEG) ? ax->pv.p120 : ax->pv.p119);
  return v <= ax->pv.p119 && v <= ax->pv.p120;
}
static int acc_ok(const AxisData* ax, float a) {
  return a >= EPS && a <= ax->pv.p121 && a <= ax->pv.p122 && a <= ax->pv.p123 && a <= ax->pv.p124;
}

/* The counting range window of mode 133: 0, or the refusal 5025. */
static int counting_window(HxrInst* h, AxisData* ax) {
  const HxrEncoder* e = hxr_loop_encoder(ax);
  HxrHoming* r = &ax->refp;
  const uint32_t cr = e->counter_range, inc = e->inc > 0 ? (uint32_t)e->inc : 1u;
  /* Whole revolutions and the remaining increments are scaled apart. A range of 10000 at 4096
     increments per revolution is 2 revolutions and 1808 increments. */
  const double rng = (double)(cr % inc) * e->units_per_inc + (double)(cr / inc) * e->units_per_rev;
  const double p = ax->pv.p126, n = ax->pv.p127;
  /* The spare range is split evenly on both sides of the limits: with 126 = 400, 127 = -400 and a
     range of 1000, o is 100 and the window runs from -500 to 500. */
  const double o = (rng - (p - n)) / 2.0;
  r->win_rng = rng;
  r->win_lo = n - o;
  r->win_hi = p + o;
  if (hxr_ctrl_simulated(ax)) return 0;
  /* The range must exceed the travel between the limits, or one count would stand for two
     positions, and the window must fit into 32 bits. */
  if (rng <= p - n || rng >= 2147483648.0 || n - o <= -2147483648.0 || p + o >= 2147483648.0) return answer(h, 5025), 1;
  return 0;
}

static int on_limit(const AxisData* ax, int dir) { return dir > 0 ? ax->pv.p461 != 0 : ax->pv.p462 != 0; }

void refp_wr_cmd_homing(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  HxrHoming* r = &ax->refp;
  HxrEncoder* e = hxr_loop_encoder(ax);
  /* This check comes first because the running procedure still reads 152, 156 and 157. Refusals
     further down leave the new values stored and the axis no longer homed. */
  if (active(ax)) return answer(h, 5016);
  ax->pv.p152 = (int32_t)v->slot[0];
  const uint8_t mode = ax->pv.p156 = (uint8_t)v->slot[1];
  const uint8_t bits = ax->pv.p157 = (uint8_t)v->slot[2];
  clear_home_valid(ax, e);
  ax->pv.p467 = 0;
  ax->sgen.status_bits &= ~SGEN_ST_TARGET;
  ax->pv.p151 = 0.0f;
  if (mode == 7 || mode == 9 || mode == 135) return answer(h, 31240);
  if (enc_chk_warning(h, e)) return answer(h, 5034);
  if (mode != 0 && mode != 1 && mode != 2 && mode != 4 && mode != 5 && mode != 10 && mode != 133)
    return answer_info(h, 5019, 156);
  if (bits > 0x1F) return answer_info(h, 5019, 157);
  /* The pulse search must lead away from the end switch that serves as reference, so the two
     direction bits have to differ. */
  if (mode == 4 && (bits & B_PULSE) && !(bits & B_REF_NEG) == !(bits & B_TRIG_NEG)) return answer_info(h, 5019, 157);
  /* Without turning, the search direction has to be the trigger direction already. */
  if (mode == 1 && (bits & B_NO_TURN) && !(bits & B_SEARCH_NEG) != !(bits & B_TRIG_NEG)) return answer(h, 5044);
  if (mode == 10) {
    if (bits & B_NO_TURN) return answer(h, 5044);
    /* The way back from a block can only be opposite to the search. */
    if (!(bits & B_TRIG_NEG) == !(bits & B_SEARCH_NEG)) return answer_info(h, 5019, 157);
    if (!(ax->pv.p1182 >= EPS)) return answer_info(h, 5019, 1182);
    if (!(ax->pv.p1188 >= EPS)) return answer_info(h, 5019, 1188);
  }
  const int search = mode == 1 || mode == 2 || mode == 4 || mode == 10;
  if (search && !speed_ok(ax, ax->pv.p153)) return answer_info(h, 5019, 153);
  /* Speed 154 and acceleration 155 are checked only for modes that move or may move; setting a
     position directly needs neither. */
  if (search || (mode == 0 && (bits & B_PULSE))) {
    if (!speed_ok(ax, ax->pv.p154)) return answer_info(h, 5019, 154);
    if (!acc_ok(ax, ax->pv.p155)) return answer_info(h, 5019, 155);
  }
  if (mode == 133 && counting_window(h, ax)) return;
  if (ax->sgen.state != 0) return answer(h, 5018);
  const uint8_t cs = ax->ctrl_state;
  /* Setting a position without a search is possible in any controller state but stopping. Waiting
     for a pulse also works with the controller off, while the searches need it on. */
  if ((mode == 0 && !(bits & B_PULSE)) || mode == 5 || mode == 133) {
    if (cs == HXR_CS_STOPPING) return answer(h, 5018);
  } else if (mode == 0) {
    if (cs != HXR_CS_OFF && cs != HXR_CS_ON) return answer(h, 5017);
  } else if (cs != HXR_CS_ON) {
    return answer(h, 5017);
  }
  r->ctrl_on = cs == HXR_CS_ON;
  r->ref_dir = (bits & B_REF_NEG) ? -1 : 1;
  r->trig_dir = (bits & B_TRIG_NEG) ? -1 : 1;
  r->reversed = 0;
  if (!(ax->pv.p459 && mode != 4)) {
    if (ax->pv.p461 && ax->pv.p462) return answer(h, 5020);
    /* Starting on an end switch uses up the one permitted reversal, since the first move already
       leads away from it. */
    r->reversed = ax->pv.p461 || ax->pv.p462;
  }
  r->apply = 0;
  r->reduce = 1;
  r->started_on = 0;
  r->pos_ref = r->neg_ref = 0;
  ctrl_hw_events(ax, 0);
  r->speed = 0.0f;
  r->step = 0;
  const float acc = ax->pv.p155;
  switch (mode) {
    case 0:
      if (!(bits & B_PULSE)) {
        /* The shift refers to 113, not to the actual position: with 152 = 500 and 113 = 2000 it is
           -1500. */
        r->shift = hxr_pair_sub((HxrPair){ax->pv.p152, 0.0f}, ax->pv.p113);
        r->apply = 1;
        break;
      }
      if (on_limit(ax, r->trig_dir)) {
        if (bits & B_NO_TURN) return answer(h, 5021);
        /* The axis cannot go further towards an active end switch, so the pulse is sought the
           other way. */
        r->trig_dir = (int8_t)-r->trig_dir;
      }
      ctrl_hw_events(ax, 1);
      if (r->ctrl_on) {
        r->speed = ax->pv.p154;
        move(h, ax, r->trig_dir, r->speed, acc);
      }
      r->trig_start = ax->pv.p111;
      r->step = 4;
      break;
    case 1: {
      int u = (bits & B_SEARCH_NEG) ? -1 : 1;
      if (on_limit(ax, u)) {
        if (bits & B_NO_TURN) return answer(h, 5021);
        u = -u;
      }
      ctrl_hw_events(ax, 1);
      /* Moving with the trigger direction takes two turns before the deciding edge, moving against
         it takes one; both then cross it in the trigger direction. */
      r->step = u == r->trig_dir ? 1 : 2;
      r->started_on = ax->pv.p460 != 0;
      r->speed = r->started_on ? ax->pv.p154 : ax->pv.p153;
      if (bits & B_NO_TURN) {
        /* With turns forbidden, the check above has ensured that the axis already runs in the
           trigger direction, so it begins at the deciding step. */
        r->step = 3;
        r->speed = r->started_on && u != r->ref_dir ? ax->pv.p154 : ax->pv.p153;
        if (r->started_on) r->reduce = 0;
      }
      move(h, ax, u, r->speed, acc);
      break;
    }
    case 2:
    case 4: {
      int u;
      if (mode == 2) {
        /* On the switch the axis moves off it, otherwise towards it, so that an edge is certain to
           be met from either side. */
        u = ax->pv.p460 ? -r->ref_dir : r->ref_dir;
        if (on_limit(ax, u)) return answer(h, 5021);
      } else {
        const int neg = (bits & B_REF_NEG) != 0;
        r->neg_ref = (uint8_t)neg;
        r->pos_ref = (uint8_t)!neg;
        const int to = neg ? -1 : 1;
        /* If the reference end switch is already active, the axis moves off it and the release
           gives the edge. */
        u = on_limit(ax, to) ? -to : to;
      }
      ctrl_hw_events(ax, 1);
      r->step = u == r->trig_dir ? 1 : 2;
      if (bits & B_NO_TURN) {
        /* The watches were switched on above and must be off again before the command is refused. */
        if (u != r->trig_dir) return ctrl_hw_events(ax, 0), answer(h, mode == 2 ? 5044 : 5021);
        r->step = 3;
      }
      r->speed = ax->pv.p153;
      move(h, ax, u, r->speed, acc);
      break;
    }
    case 5:
    case 133: r->apply = 1; break;
    case 10: {
      r->saved_ds_stop = ax->pv.p98;
      HxrValue w = {98, 0, {0}};
      memcpy(&w.slot[0], &ax->pv.p1182, 4);
      lreg_wr_axlim_ds_stop(h, &w);
      /* The limit is set through its parameter handler, which may turn the value down. If 98 did
         not take it over, the old value returns and the homing does not start. */
      if (ax->pv.p98 != ax->pv.p1182) {
        ax->pv.p98 = r->saved_ds_stop;
        return;
      }
      ctrl_hw_events(ax, 1);
      r->step = 2;
      r->speed = ax->pv.p153;
      move(h, ax, (bits & B_SEARCH_NEG) ? -1 : 1, r->speed, acc);
      break;
    }
    default: break;
  }
  /* Entered after the last possible refusal, so a refused command leaves neither a cyclic function
     nor the active flag behind. */
  enter_cycsysfct(ax, &r->el, refp_cyclic_action, NULL);
  ax->pv.p1020 = 0;
  ax->status_gen |= HXR_GEN_HOMING;
}

/* ---- parameters ---- */
static int param_check(HxrInst* h, uint16_t id, float x) {
  /* The cyclic function reads these parameters while it runs, so they are locked during a homing. */
  if (active(h->glax)) return answer(h, 5016), 1;
  /* NaN is refused here too. 0 is accepted, but a start that needs the speed or acceleration then
     refuses it. */
  if (!(x >= 0.0f)) return answer_info(h, 5019, id), 1;
  return 0;
}
void refp_wr_homing_v_switch(HxrInst* h, const HxrValue* v) {
  if (!param_check(h, 153, r4(v, 0))) h->glax->pv.p153 = r4(v, 0);
}
void refp_wr_homing_v_trigger(HxrInst* h, const HxrValue* v) {
  if (!param_check(h, 154, r4(v, 0))) h->glax->pv.p154 = r4(v, 0);
}
void refp_wr_homing_a(HxrInst* h, const HxrValue* v) {
  if (!param_check(h, 155, r4(v, 0))) h->glax->pv.p155 = r4(v, 0);
}
void refp_wr_homing_tr_s_block(HxrInst* h, const HxrValue* v) {
  if (!param_check(h, 158, r4(v, 0))) h->glax->pv.p158 = r4(v, 0);
}
void refp_wr_homing_ds_block(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  if (active(ax)) return answer(h, 5016);
  /* 98 holds its normal value here, since mode 10 replaces it only while homing is active, which
     has been ruled out. */
  if (check_range_fl(h, r4(v, 0), 0.0f, ax->pv.p98)) return;
  ax->pv.p1188 = r4(v, 0);
}
void refp_wr_homing_ds_stop(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  if (active(ax)) return answer(h, 5016);
  if (check_range_fl(h, r4(v, 0), 0.0f, 3.4028235e38f)) return;
  ax->pv.p1182 = r4(v, 0);
}

void hxr_homing_register(HxrInst* h) {
  /* Without these hooks the steps that wait for a move to end would never continue, so they must
     be set before the first homing. */
  h->hooks.homing_ack = refp_exec_v_move_ack;
  h->hooks.homing_stop = refp_stop;
}

/* The holding brake (see hxr_brake.h). */
#include "hxr_brake.h"
#include "hxr_ctrl_err.h"
#include "hxr_cycsys.h"
#include "hxr_resp.h"

/* Runs the holding brake as a command and a delayed state. The control loop or the manual ParID
   sets the command, and brake_task, called cyclically, lets the state follow once the release or
   engaging delay has passed. The loop polls the wait functions, which look at the state and not at
   the command. */
#define CMD_ENGAGE 258u
#define CMD_RELEASE 259u
/* Of the modes 76 to 79, bit 0 is set in 77 and 79, bit 1 in 78 and 79. */
#define FOLLOWS_LOOP(m) ((m) & 1u)
#define MANUAL_ALWAYS(m) ((m) & 2u)

void init_brake_var(HxrInst* h, AxisData* ax) {
  (void)h;
  ax->pv.p90 = HXR_BRAKE_NONE;
  ax->pv.p44 = 1.0f;
  ax->pv.p45 = 1.0f;
  ax->brake.command = 0;
  ax->brake.state = 0;
  ax->pv.p8 = 0;
  ax->status_gen |= HXR_GEN_BRAKE_ENGAGED;
}

void brake_on(AxisData* ax) {
  if (FOLLOWS_LOOP(ax->pv.p90)) ax->brake.command = 0;
}
void brake_off(AxisData* ax) {
  if (FOLLOWS_LOOP(ax->pv.p90)) ax->brake.command = 1;
}
/* A brake that does not follow the loop gives 0, so the loop never waits for it. */
int wait_brake_off(const AxisData* ax) { return FOLLOWS_LOOP(ax->pv.p90) && ax->brake.state != 4; }
int wait_brake_on(const AxisData* ax) { return FOLLOWS_LOOP(ax->pv.p90) && ax->brake.state != 0; }
int brake_is_configured(const AxisData* ax) { return ax->pv.p90 != HXR_BRAKE_NONE; }

void brake_task(HxrInst* h, AxisData* ax, void* arg) {
  (void)arg;
  HxrBrake* b = &ax->brake;
  if (b->command) {
    /* Clearing the opposite counter makes a reversed command wait its full delay again. */
    b->engage_cnt = 0;
    /* With a cycle time of 0.25 and a delay of 1.0, four cycles are counted and the fifth changes
       the state. */
    if ((float)b->release_cnt * h->tc_cycle_time < ax->pv.p45) {
      ++b->release_cnt;
    } else {
      b->state = 4;
      ax->status_gen &= ~HXR_GEN_BRAKE_ENGAGED;
    }
  } else {
    b->release_cnt = 0;
    if ((float)b->engage_cnt * h->tc_cycle_time < ax->pv.p44) {
      ++b->engage_cnt;
    } else {
      b->state = 0;
      ax->status_gen |= HXR_GEN_BRAKE_ENGAGED;
    }
  }
  /* Reads 0 engaged, 1 releasing, 5 released and 4 engaging. */
  ax->pv.p8 = (uint32_t)b->command + b->state;
}

static void enter_task(AxisData* ax) {
  /* The flag keeps the task from being listed twice, which would count the delays at double speed. */
  if (!ax->brake.task_entered) {
    hxr_cycsys_add(ax, brake_task, NULL);
    ax->brake.task_entered = 1;
  }
}

void brak_wr_brake_mode(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const uint32_t m = v->slot[0] & 0xFFFFu;
  if (check_range_ui4(h, m, 0, 127)) return;
  if (m < 76 || m > 79) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  if (m != HXR_BRAKE_NONE && ax->pv.p197 == 50) return pmod_write_error_resp(h, HXR_E_BRAKE_CONFIG, NULL);
  if (ax->ctrl_state) return pmod_write_error_resp(h, HXR_ERR_LOOP_ACTIVE, NULL);
  if (m != HXR_BRAKE_NONE) enter_task(ax);
  ax->pv.p90 = (uint16_t)m;
}

void brak_wr_cmd_brake(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const uint32_t c = v->slot[0] & 0xFFFFu;
  if (c != CMD_ENGAGE && c != CMD_RELEASE) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  /* With p465 set and the controller in state 5, a manual command needs a mode with bit 1. */
  if (!MANUAL_ALWAYS(ax->pv.p90) && ax->pv.p465 && ax->ctrl_state == 5)
    return pmod_write_error_resp(h, HXR_E_BRAKE_MANUAL, NULL);
  ax->brake.command = c == CMD_RELEASE;
  enter_task(ax);
}

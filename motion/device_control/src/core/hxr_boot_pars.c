/* The settings a network drive takes while the NC manager boots it, in the forms this
 * part of the library serves: the value is checked and stored; what the simulation mode,
 * the cycle-time factor and the stop-event time do to the controller and the movements comes
 * with the control loop, the network supervision and the set-value generator. */
#include "hxr_boot_pars.h"
#include "hxr_msg.h"

#define STOP_EV_TIME_MAX 200000
#define MA_CYCLE_FACTOR_MAX 10000u

/* 626: the network coupling's multiplication factor of the cycle time, 1 to 10000. */
void pmod_wr_ma_cycle_time_factor(HxrInst* h, const HxrValue* v) {
  if (check_range_ui4(h, v->slot[0], 1, MA_CYCLE_FACTOR_MAX)) return;
  h->gv.p626 = v->slot[0];
}

/* 1179: the minimum time of the stop-event bit, 0 to 200000 us. */
void sgen_wr_stop_ev_min_time(HxrInst* h, const HxrValue* v) {
  if (check_range_i4(h, (int32_t)v->slot[0], 0, STOP_EV_TIME_MAX)) return;
  h->glax->pv.p1179 = (int32_t)v->slot[0];
}

/* The life signs (see hxr_lifesign.h). The supervision of the frames to the drive is a
 * cyclic system function of the axis while its limit is set; it runs after the exchange
 * at the start of the cycle has taken a new frame's sequence. */
#include "hxr_lifesign.h"
#include "hxr_ctrl_sw.h"
#include "hxr_cycsys.h"
#include "hxr_fifo.h"
#include "hxr_axis_hooks.h"
#include "hxr_msg.h"
#include "hxr_quickstop.h"

#define REPORTED (-2147483647) /* the elapsed time once 1022 is entered */

void hxr_lifesign_defaults(HxrInst* h, AxisData* ax) {
  (void)h;
  ax->pv.p198 = 0;
  ax->lifesign.elapsed = 0;
  ax->lifesign.last_seq = ax->frame_to_seq;
}

static void lifesign_cycle(HxrInst* h, AxisData* ax, void* obj) {
  (void)obj;
  HxrLifeSign* s = &ax->lifesign;
  if (ax->frame_to_seq != s->last_seq) {
    s->last_seq = ax->frame_to_seq;
    s->elapsed = 0;
  } else if (!ax->ctrl_state) {
    s->elapsed = 0;
  } else if (s->elapsed >= 0) { /* once reported it stays so until a frame or a switch-off */
    s->elapsed += (int32_t)h->tc_cycle_time_us;
    if (s->elapsed >= ax->pv.p198) {
      pmod_write_error_fifo(h, HXR_ERR_LIFESIGN_TIMEOUT, NULL);
      hxr_stop_switch_off(h, ax, ax->pv.p197);
      s->elapsed = REPORTED;
    }
  }
}

/* 198: 0 off, else the cycle time to 100000 us. */
void msg_wr_cyclic_todrv_t_ctrl(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const int32_t t = (int32_t)v->slot[0];
  if (t == 0) {
    hxr_cycsys_remove(ax, lifesign_cycle, NULL);
    ax->pv.p198 = 0;
    return;
  }
  if (check_range_i4(h, t, (int32_t)h->tc_cycle_time_us, HXR_LIFESIGN_MAX_US)) return;
  if (hxr_cycsys_add(ax, lifesign_cycle, NULL)) return pmod_write_error_resp(h, HXR_ERR_MEMORY, NULL);
  ax->pv.p198 = t;
  ax->lifesign.elapsed = 0;
  ax->lifesign.last_seq = ax->frame_to_seq;
}

/* 189: stored; 0 releases the network error, another value raises it while the network
 * supervision is armed and aborts the virtual axis's movement. */
void pmod_wr_network_live_ctrl(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  h->gv.p189 = v->slot[0];
  if (v->slot[0] == 0u) {
    ctrl_error_clr(h, ax, HXR_CTRL_ERR_NETWORK);
  } else if (ax->status_gen & HXR_GEN_LIVE_SIGN_ARMED) {
    ctrl_error_set(h, ax, HXR_CTRL_ERR_NETWORK);
    vax1_abort_movement(h, ax);
  }
}

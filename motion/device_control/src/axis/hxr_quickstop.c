/* The quickstop input (see hxr_quickstop.h). Its supervision is a cyclic system function
 * of the axis while an input is selected. */
#include "hxr_quickstop.h"
#include "hxr_ctrl_sw.h"
#include "hxr_cycsys.h"
#include "hxr_dig_in.h"
#include "hxr_axis_hooks.h"
#include "hxr_msg.h"

#define QUICKSTOP_DEFAULT HXR_DIN_TRIG2

static const uint32_t input_off = 0; /* what the quickstop input reads while none is selected */

void hxr_stop_switch_off(HxrInst* h, AxisData* ax, uint8_t code) { init_emergency_stop(h, ax, code, 1); }

/* Each cycle: a change of the input's state stops the axis (active) or releases the
 * controller error (inactive). */
static void quickstop_cycle(HxrInst* h, AxisData* ax, void* obj) {
  (void)obj;
  const uint32_t state = ax->din.qs_input ? *ax->din.qs_input : 0u;
  if (state == ax->din.qs_last) return;
  ax->din.qs_last = state;
  if (state) {
    hxr_stop_switch_off(h, ax, ax->pv.p1193);
    ctrl_error_set(h, ax, HXR_CTRL_ERR_QUICKSTOP);
  } else {
    ctrl_error_clr(h, ax, HXR_CTRL_ERR_QUICKSTOP);
  }
}

static int input_index(uint32_t selection) {
  for (unsigned k = 0; k < HXR_DIN_COUNT; ++k)
    if (selection == 1u << k) return (int)k;
  return -1;
}

int set_quickstop_ptr(HxrInst* h, AxisData* ax, uint32_t selection) {
  if (selection == 0u) {
    ax->din.qs_input = &input_off;
    hxr_cycsys_remove(ax, quickstop_cycle, NULL);
    ax->pv.p583 = 0;
    quickstop_cycle(h, ax, NULL); /* an active quickstop is released */
    return 0;
  }
  const int k = input_index(selection);
  if (k < 0) {
    pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
    return 1;
  }
  if (hxr_cycsys_add(ax, quickstop_cycle, NULL)) {
    pmod_write_error_resp(h, HXR_ERR_MEMORY, NULL); /* no room to supervise it */
    return 1;
  }
  ax->din.qs_input = hxr_din_state(ax, (unsigned)k);
  ax->pv.p583 = (uint8_t)selection;
  return 0;
}

void pmod_wr_dig_in_quickstop_enable(HxrInst* h, const HxrValue* v) { set_quickstop_ptr(h, h->glax, v->slot[0]); }

void init_pmod_digio_first(HxrInst* h, AxisData* ax) {
  hxr_din_level_defaults(ax);
  set_quickstop_ptr(h, ax, QUICKSTOP_DEFAULT);
}
void hxr_dig_input_defaults(HxrInst* h, AxisData* ax) { init_pmod_digio_first(h, ax); }

/* The axis hooks (see hxr_axis_hooks.h): each calls what an upper file registered, or
 * does nothing. */
#include "hxr_axis_hooks.h"
#include "hxr_resp.h"

/* Forwards calls from the lower axis files to functions registered in the instance, so those files
   need not depend on the files above them. An entry tests its pointer first, since a call may come
   before registration. */
void emergency_stop(HxrInst* h, AxisData* ax) {
  if (h->hooks.run_stop) h->hooks.run_stop(h, ax);
}
void init_emergency_stop(HxrInst* h, AxisData* ax, uint8_t code, uint8_t off) {
  /* Counter and code are updated even while no stop function is registered. */
  ++ax->stop_starts;
  ax->stop_code = code;
  if (h->hooks.start_stop) h->hooks.start_stop(h, ax, code, off);
}
void exec_v_move_ack(HxrInst* h, AxisData* ax) {
  if (h->hooks.homing_ack) h->hooks.homing_ack(h, ax);
}
void stop_refp(HxrInst* h, AxisData* ax) {
  if (h->hooks.homing_stop) h->hooks.homing_stop(h, ax);
}
void vax1_abort_movement(HxrInst* h, AxisData* ax) {
  if (h->hooks.vax_abort) h->hooks.vax_abort(h, ax);
}
void reset_modulo_offset(HxrInst* h, AxisData* ax) {
  if (h->hooks.modulo_reset) h->hooks.modulo_reset(h, ax);
}

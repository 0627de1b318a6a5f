/* The entries of hxr_later.h: empty, or calling what an upper file registered. */
#include "hxr_later.h"
#include "hxr_resp.h"

void emergency_stop(HxrInst* h, AxisData* ax) {
  if (h->later.stop_cycle) h->later.stop_cycle(h, ax);
}
void init_emergency_stop(HxrInst* h, AxisData* ax, uint8_t code, uint8_t off) {
  ++ax->stop_starts;
  ax->stop_code = code;
  if (h->later.stop_start) h->later.stop_start(h, ax, code, off);
}
void exec_v_move_ack(HxrInst* h, AxisData* ax) {
  if (h->later.refp_ack) h->later.refp_ack(h, ax);
}
void stop_refp(HxrInst* h, AxisData* ax) {
  if (h->later.refp_stop) h->later.refp_stop(h, ax);
}
void vax1_abort_movement(HxrInst* h, AxisData* ax) {
  if (h->later.vax_abort) h->later.vax_abort(h, ax);
}

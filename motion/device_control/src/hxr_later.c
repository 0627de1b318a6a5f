/* The empty entries of hxr_later.h. */
#include "hxr_later.h"
#include "hxr_resp.h"

void hxr_vax_init(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }
void emergency_stop(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }
void init_emergency_stop(HxrInst* h, AxisData* ax, uint8_t code, uint8_t off) {
  (void)h, (void)off;
  ++ax->stop_starts;
  ax->stop_code = code;
}
void exec_v_move_ack(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }
void stop_refp(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }
void init_camaut_axlim(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }
void vax1_abort_movement(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }

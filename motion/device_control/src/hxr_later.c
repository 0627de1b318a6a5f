/* The empty entries of hxr_later.h. */
#include "hxr_later.h"
#include "hxr_resp.h"

void hxr_io_nothing(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }
uint32_t hxr_io_init(HxrInst* h, HxrAxis* hx, unsigned which, uint16_t type, const void* description) {
  (void)h, (void)hx, (void)which, (void)type, (void)description;
  return 0;
}
void hxr_encoder_init(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }
void hxr_ctrl_init(HxrInst* h, HxrAxis* hx) { (void)h, (void)hx; }
void hxr_eprom_ident_init(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }
void hxr_brake_init(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }
void hxr_eprom_fb_init(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }
void hxr_trace_init(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }
void hxr_vax_init(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }
void hxr_pctrl_init(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }
void init_emergency_ramp(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }
int hxr_ctrl_is_simulation(const HxrAxis* hx) {
  (void)hx;
  return 0;
}
void hxr_ctrl_read_inputs(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }
void hxr_ctrl_middle(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }

void ctrl_error_set(HxrInst* h, AxisData* ax, uint32_t bits) {
  (void)h;
  ax->ctrl_error |= bits;
}
void ctrl_error_clr(HxrInst* h, AxisData* ax, uint32_t bits) {
  (void)h;
  ax->ctrl_error &= ~bits;
}
void init_emergency_stop(HxrInst* h, AxisData* ax, uint8_t code, uint8_t off) {
  (void)h, (void)off;
  ++ax->stop_starts;
  ax->stop_code = code;
}
uint32_t pctrl_total_delay(HxrInst* h, AxisData* ax) {
  (void)h, (void)ax;
  return 0;
}
void exec_v_move_ack(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }
void stop_refp(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }
void init_camaut_axlim(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }
void vax1_abort_movement(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }

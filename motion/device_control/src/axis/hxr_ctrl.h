/* The control loop of an axis: the controller state and the per-cycle controller
 * function (a real power stage, or the simulated one), switching on (with the drive-ready
 * and drive-OK wait and the brake release) and off, simulation mode, the digital inputs
 * and the actual position read at the start of the cycle, the encoder error reports and
 * the load-encoder supervision after the power stage's cyclic function, and the
 * controller's ParIDs (93, 110, 717, 340). The top of the controller's files: it chooses
 * the output, emergency-ramp and loop functions by the power-stage type at start. The
 * start (hxr_start.c) calls the entries below. */
#ifndef HXR_CTRL_H
#define HXR_CTRL_H
#include "hxr_types.h"
#include "hxr_io_if.h"

#ifdef __cplusplus
extern "C" {
#endif

/* at start: the encoders (before the interfaces), the controller, the brake, the position
 * controller (after the interfaces) */
void hxr_encoder_init(HxrInst* h, AxisData* ax);
void hxr_ctrl_init(HxrInst* h, HxrAxis* hx);
void hxr_brake_init(HxrInst* h, AxisData* ax);
void hxr_pctrl_init(HxrInst* h, AxisData* ax);
/* in the cycle */
int hxr_ctrl_is_simulation(const HxrAxis* hx);
void hxr_ctrl_read_inputs(HxrInst* h, AxisData* ax); /* ReadInput */
void hxr_ctrl_middle(HxrInst* h, AxisData* ax);      /* ctrl_task_middle */
void hxr_lreg_std_cycle(HxrInst* h, AxisData* ax);
void hxr_lreg_simulation_cycle(HxrInst* h, AxisData* ax);
void read_dig_input(HxrInst* h, AxisData* ax);
void hxr_init_lreg_first(HxrInst* h, HxrAxis* hx);
/* Switches the controller off as command 259 does (the brake engaged first). */
void hxr_controller_off(HxrInst* h, AxisData* ax);
void ctrl_init_sim_on(HxrInst* h, AxisData* ax);
void ctrl_init_sim_off(HxrInst* h, AxisData* ax);

void lreg_wr_cmd_controller(HxrInst* h, const HxrValue* v);
void ctrl_wr_cmd_ctrl_off_brake_on(HxrInst* h, const HxrValue* v);
void ctrl_wr_cmd_err_state_into_fifo(HxrInst* h, const HxrValue* v);
/* The simulation mode, written while the drive boots. */
void lreg_wr_cmd_simulation(HxrInst* h, const HxrValue* v);

#ifdef __cplusplus
}
#endif
#endif

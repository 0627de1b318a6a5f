/* The movement stop of an axis: the start of a stop ramp with a ramp code (switching the
 * controller off after it or keeping it on), its cycle in controller state 2 until
 * standstill, the four stop configurations, the stop commands (176, 1065), quickstop
 * (524), the ramp codes of the quickstop input and of drive errors (1193, 1197), the
 * minimum time the controller stays active after a stop (800) and the command that
 * executes an error response (1501). The ramp's maths are in hxr_stop_ramp.c. Stands
 * above the set-value generator and the controller; the lower files reach it through
 * the entries init_emergency_stop and emergency_stop of hxr_axis_hooks.h, which it
 * registers at the start (hxr_stop_register). */
#ifndef HXR_STOP_H
#define HXR_STOP_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

void init_stop_first(HxrInst* h, AxisData* ax);
void hxr_stop_register(HxrInst* h);
void lreg_init_emergency_stop(HxrInst* h, AxisData* ax, uint8_t code, uint8_t off);
void lreg_emergency_stop(HxrInst* h, AxisData* ax);
void lreg_cmd_quickstop(HxrInst* h, AxisData* ax);

void lreg_wr_stop_conf_index(HxrInst* h, const HxrValue* v);
void lreg_wr_stop_conf_decel_ramp(HxrInst* h, const HxrValue* v);
void lreg_wr_stop_conf_ctrl_state(HxrInst* h, const HxrValue* v);
void lreg_wr_cmd_movement_stop(HxrInst* h, const HxrValue* v);
void lreg_wr_cmd_move_stop_a2(HxrInst* h, const HxrValue* v);
void lreg_wr_cmd_quickstop(HxrInst* h, const HxrValue* v);
void lreg_wr_quickstop_decel_ramp(HxrInst* h, const HxrValue* v);
void lreg_wr_quickstop_t_jolt(HxrInst* h, const HxrValue* v);
void lreg_wr_stop_err_decel_ramp(HxrInst* h, const HxrValue* v);
void lreg_wr_axlim_t_ctrl_stop_end(HxrInst* h, const HxrValue* v);
void lreg_wr_cmd_error(HxrInst* h, const HxrValue* v);

#ifdef __cplusplus
}
#endif
#endif

/* The position controller of an axis: the delay line that matches the input set
 * position to the dead time of drive and encoder, the lag error with its warning and
 * stop limits, the PI law with its limits and the speed feed-forward, the output target
 * for the outputs, the controller's parameters, and the shift of the whole position
 * system by a distance. Stands above the outputs (which it calls through the axis's
 * output entry) and the switching primitives. */
#ifndef HXR_PCTRL_H
#define HXR_PCTRL_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

void init_lreg_first(HxrInst* h, AxisData* ax);
void hxr_pctrl_init(HxrInst* h, AxisData* ax);
void lreg_cycle_loop_active(HxrInst* h, HxrAxis* hx);
void LRegFunctionServo(HxrInst* h, AxisData* ax);
/* ParID 102 or 103 with a time in s; 0, or the answer it gave (36001, 36002). */
uint16_t set_t_total_t_predict(HxrInst* h, AxisData* ax, uint16_t par_id, float t);
void init_fifo(AxisData* ax);
void hxr_init_fifo(AxisData* ax);
/* Points the position source at ParID 91 (encoder 1's actual position) or 113. */
void hxr_pctrl_source(AxisData* ax, uint16_t par_id);
void lreg_delta_position(HxrInst* h, AxisData* ax, HxrPair d);
int force_lag_error(HxrInst* h);
void release_lag_error(HxrInst* h);

void lreg_wr_pos_ctrl_kv(HxrInst* h, const HxrValue* v);
void lreg_wr_pos_ctrl_tn(HxrInst* h, const HxrValue* v);
void lreg_wr_pos_ctrl_t_predict(HxrInst* h, const HxrValue* v);
void lreg_wr_pos_ctrl_t_total(HxrInst* h, const HxrValue* v);
void lreg_wr_pos_ctrl_p_max(HxrInst* h, const HxrValue* v);
void lreg_wr_pos_ctrl_i_max(HxrInst* h, const HxrValue* v);
void lreg_wr_axlim_ds_stop(HxrInst* h, const HxrValue* v);
void lreg_wr_axlim_ds_warning(HxrInst* h, const HxrValue* v);
void lreg_wr_pctrl_s_act_parid(HxrInst* h, const HxrValue* v);
void lreg_wr_ffctrl_kv_torque(HxrInst* h, const HxrValue* v);
void lreg_wr_ffctrl_torque_pos(HxrInst* h, const HxrValue* v);
void lreg_wr_ffctrl_torque_neg(HxrInst* h, const HxrValue* v);
void lreg_wr_ffctrl_inertia(HxrInst* h, const HxrValue* v);
void lreg_wr_ffctrl_torque_load(HxrInst* h, const HxrValue* v);
void lreg_wr_ffctrl_t_filter_a(HxrInst* h, const HxrValue* v);
void lreg_wr_ffctrl_inertia_parid(HxrInst* h, const HxrValue* v);
void lreg_wr_ffctrl_torq_load_parid(HxrInst* h, const HxrValue* v);

#ifdef __cplusplus
}
#endif
#endif

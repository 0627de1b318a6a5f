/* The virtual axis of an axis: a second profile generator without controller, drive,
 * limit switches or SW ends, whose position (ParID 412) and speed (413) serve as a
 * master. Its basis movements (absolute, relative, speed, halt, with the current speed)
 * and their parameters are its ParIDs, and its own cam automat (command 551, the "VAX"
 * automat ParIDs in hxr_camaut_pars.c) drives it; its state function runs in the axis
 * cycle just before the real axis's set-value generator. It stands above the profile
 * generator (hxr_profile.c) and the set-value generator (the automat's sources); its
 * overrides, event start, cyclic set values, period, jolt time and error FIFO are not
 * built (their "VAX" ParIDs answer hxr_later). */
#ifndef HXR_VAX_H
#define HXR_VAX_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* init_vax1_first: speeds 200000, accelerations 500000, SW-end mode 1, stopped. */
void hxr_vax_init(HxrInst* h, AxisData* ax);

void vax1_wr_cmd_abs_move(HxrInst* h, const HxrValue* v);      /* 400 */
void vax1_wr_cmd_rel_move(HxrInst* h, const HxrValue* v);      /* 401 */
void vax1_wr_cmd_pos_move(HxrInst* h, const HxrValue* v);      /* 402 */
void vax1_wr_cmd_neg_move(HxrInst* h, const HxrValue* v);      /* 403 */
void vax1_wr_basis_move_par(HxrInst* h, const HxrValue* v);    /* 404 to 409 */
void vax1_wr_cmd_move_halt_a2(HxrInst* h, const HxrValue* v);  /* 1027 */
void vax1_wr_cmd_v_set_move(HxrInst* h, const HxrValue* v);    /* 1029 */
void vax1_wr_sgen_sw_end_ignore(HxrInst* h, const HxrValue* v); /* 799 */
void vax1_wr_cmd_homing(HxrInst* h, const HxrValue* v);        /* 577 */
void vax1_wr_cmd_aut_start(HxrInst* h, const HxrValue* v);     /* 551 */
void vax1_wr_stop_conf_index(HxrInst* h, const HxrValue* v);   /* 624 */
void vax1_wr_stop_conf_ramp(HxrInst* h, const HxrValue* v);    /* 625 */
void vax1_wr_cmd_movement_stop(HxrInst* h, const HxrValue* v); /* 576 */
void vax1_wr_cmd_move_stop_a2(HxrInst* h, const HxrValue* v);  /* 1066 */

#ifdef __cplusplus
}
#endif
#endif

/* The homing procedure of an I/O axis (167 and its parameters 151-158, 1182, 1188):
 * direct homing, absolute homing with and without counting range correction, and the
 * search movements for a reference switch, a limit switch, a mechanical block or the
 * encoder's reference pulse, watched by a cyclic function that asks the set-value
 * generator for speed movements and takes their end back (exec_v_move_ack); and the
 * encoder homing of encoder 2 (1073) with the absolute position offset of the
 * position-loop encoder. Stands above the set-value generator, the position controller
 * and the encoder evaluation; the generator reaches it through the entries
 * exec_v_move_ack / stop_refp of hxr_axis_hooks.h, registered at the start. */
#ifndef HXR_HOMING_H
#define HXR_HOMING_H
#include "hxr_enc_calc.h"
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_GEN_HOMING 0x80u /* "Status: General bits": homing active */

void hxr_homing_register(HxrInst* h);
/* encod_ref_delta_pos, the distance from the last reference pulse, is pure encoder
 * arithmetic in hxr_enc_calc.h, where the latch block reads it too. */
/* Absolute homing of the position-loop encoder with reference position p, with the
 * counting range correction when `corr` is set. */
void lreg_init_abs_pos_offs(HxrInst* h, AxisData* ax, int32_t p, int corr);
void refp_exec_v_move_ack(HxrInst* h, AxisData* ax);
void refp_stop(HxrInst* h, AxisData* ax);

void refp_wr_cmd_homing(HxrInst* h, const HxrValue* v);
void refp_wr_homing_v_switch(HxrInst* h, const HxrValue* v);
void refp_wr_homing_v_trigger(HxrInst* h, const HxrValue* v);
void refp_wr_homing_a(HxrInst* h, const HxrValue* v);
void refp_wr_homing_tr_s_block(HxrInst* h, const HxrValue* v);
void refp_wr_homing_ds_block(HxrInst* h, const HxrValue* v);
void refp_wr_homing_ds_stop(HxrInst* h, const HxrValue* v);
void lreg_wr_encod2_cmd_homing(HxrInst* h, const HxrValue* v);

#ifdef __cplusplus
}
#endif
#endif

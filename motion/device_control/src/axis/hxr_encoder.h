/* The encoder evaluation of an axis: encoders 1 (motor and position-loop encoder) and 2
 * (measuring encoder) turn the raw position that their interfaces keep into an actual
 * position in units (load scaling, count direction, revolution counting, offset), are
 * supervised for validity, switched into and out of simulation (encoder 1) and filtered;
 * and their ParIDs. Stands above the encoder arithmetic (hxr_enc_calc.c) and the error
 * FIFO, below the interfaces (hxr_io_if.c), which register their counter parameters
 * and error reports in the encoder record. */
#ifndef HXR_ENCODER_H
#define HXR_ENCODER_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

void init_enc_first(HxrInst* h, AxisData* ax);
/* 0, or 1 after an error answer (41/53). */
int enc_set_inc(HxrInst* h, AxisData* ax, HxrEncoder* e, uint32_t n);
void ink_einh_berechnung(HxrInst* h, AxisData* ax, HxrEncoder* e);
void get_pos_revo_sum(HxrInst* h, HxrEncoder* e);
void read_act_position(HxrInst* h, AxisData* ax, HxrEncoder* e);
void encod_error_check(HxrInst* h, AxisData* ax, HxrEncoder* e);
/* 1 (after the error report) when the encoder may not be used. */
int enc_chk_warning(HxrInst* h, HxrEncoder* e);
void enc_simu_on(HxrInst* h, AxisData* ax, HxrEncoder* e);
void enc_simu_off(HxrInst* h, AxisData* ax, HxrEncoder* e);
/* The position-loop encoder (encoder 1). */
static inline HxrEncoder* hxr_loop_encoder(AxisData* ax) { return &ax->enc[0]; }

/* ParID handlers */
void lreg_wr_vctrl_scale_load_units(HxrInst* h, const HxrValue* v);
void lreg_wr_vctrl_scale_load_motrev(HxrInst* h, const HxrValue* v);
void lreg_wr_vctrl_encod_count_dir(HxrInst* h, const HxrValue* v);
void lreg_wr_encod1_s_filter_t10(HxrInst* h, const HxrValue* v);
void lreg_wr_encod1_s_filter_te(HxrInst* h, const HxrValue* v);
void lreg_encod2_wr(HxrInst* h, const HxrValue* v);
void lreg_wr_encod_pos_data_idx(HxrInst* h, const HxrValue* v);
void lreg_wr_encod_pos_data(HxrInst* h, const HxrValue* v);
void ios_wr_scale_encod_incr(HxrInst* h, const HxrValue* v);
void ios_wr_scale_encod2_incr(HxrInst* h, const HxrValue* v);
void ios_wr_encod_range_rev(HxrInst* h, const HxrValue* v);
void ios_wr_encod2_range_rev(HxrInst* h, const HxrValue* v);

#ifdef __cplusplus
}
#endif
#endif

/* The virtual axis's ParIDs beyond its basis movements: the cyclic set values (779, 642
 * and their sources 781, 644), the overrides (782 to 784), the jolt time (415), the
 * period (932 to 935), the event start (1021 to 1025, its status 1026), the commanded
 * error response (1502), its error record (632 with 630, 631) and the start of its
 * parameter sequence (636). Each checks the value, answers a refusal through the error
 * answer and changes nothing then; the movements themselves start through hxr_vax.c,
 * below this file. */
#ifndef HXR_VAX_PARS_H
#define HXR_VAX_PARS_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

void vax1_wr_cmd_cyc_abs_move(HxrInst* h, const HxrValue* v);   /* 779 */
void vax1_wr_cmd_cyc_v_move(HxrInst* h, const HxrValue* v);     /* 642 */
void vax1_wr_cyc_abs_move_parid(HxrInst* h, const HxrValue* v); /* 781 */
void vax1_wr_cyc_v_move_parid(HxrInst* h, const HxrValue* v);   /* 644 */
void vax1_wr_override(HxrInst* h, const HxrValue* v);           /* 782 */
void vax1_wr_v_override(HxrInst* h, const HxrValue* v);         /* 783 */
void vax1_wr_a_override(HxrInst* h, const HxrValue* v);         /* 784 */
void vax1_wr_axlim_t_jolt(HxrInst* h, const HxrValue* v);       /* 415 */
void vax1_wr_modulo_period(HxrInst* h, const HxrValue* v);      /* 932 */
void vax1_wr_modulo_offset(HxrInst* h, const HxrValue* v);      /* 933 */
void vax1_wr_modulo_direction(HxrInst* h, const HxrValue* v);   /* 934 */
void vax1_wr_cmd_modulo_move(HxrInst* h, const HxrValue* v);    /* 935 */
void vax1_wr_evmove_mode(HxrInst* h, const HxrValue* v);        /* 1021 */
void vax1_wr_evmove_src(HxrInst* h, const HxrValue* v);         /* 1022 to 1024 */
void vax1_wr_evmove_wr_cmd(HxrInst* h, const HxrValue* v);      /* 1025 */
void vax1_wr_cmd_error(HxrInst* h, const HxrValue* v);          /* 1502 */
void pmod_rd_error_rec_vax1(HxrInst* h, const HxrValue* v);     /* 632 */
void vax1_wr_sequ_start(HxrInst* h, const HxrValue* v);         /* 636 */

#ifdef __cplusplus
}
#endif
#endif

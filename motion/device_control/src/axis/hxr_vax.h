/* The virtual axis of an axis: a second profile generator with its jerk filter, without
 * controller, drive, limit switches or SW ends, whose position (ParID 412) and speed
 * (413) serve as a master. This file holds its movements: the start and the stop, the
 * basis movements (absolute, relative, speed, halt, with the current speed) and their
 * parameters, the overrides' effect, the cyclic functions of its period, event start and
 * stop-event bit, its error FIFO's entry and its own cam automat (command 551, the "VAX"
 * automat ParIDs in hxr_camaut_pars.c). Its state function runs in the axis cycle just
 * before the real axis's set-value generator. It stands above the profile generator
 * (hxr_profile.c) and the set-value generator (the automat's sources, the jerk filter's
 * allocation, the period target); the ParIDs of its cyclic set values, overrides,
 * period, event start, jolt time, error FIFO and parameter sequence are in
 * hxr_vax_pars.c above it. */
#ifndef HXR_VAX_H
#define HXR_VAX_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* the status bits VAX_ACTIVE, VAX_TARGET and VAX_STOP_EV are defined with HxrVax */
#define VAX_ST_ERROR 0x4000u      /* 179: errors in the virtual FIFO */
#define VAX_ST_WARNING 0x8000u    /* 179: warnings in the virtual FIFO */
#define VAX_ST_SEQU 0x80u         /* 179: the virtual parameter sequence has completed */

/* init_vax1_first: speeds 200000, accelerations 500000, SW-end mode 1, stopped, the
 * overrides 100 %, the period 1073741823, all sources the constants 0. */
void hxr_vax_init(HxrInst* h, AxisData* ax);

/* Starts movement m (115, 168, 169, 170, 641, 778, 1009) with the jerk filter when
 * `filter`, the decelerations b_pos, b_neg (units/s^2) in place of 407 and 409: 0
 * started, 1 refused (5012 while a stop runs, answered). The targets are set before:
 * the absolute target for 115 and 168, the sources for 641 and 778. */
int vax_start_move(HxrInst* h, AxisData* ax, uint16_t m, int filter, float b_pos, float b_neg);
/* The same towards an absolute target, which is put back when refused. */
int vax_start_abs(HxrInst* h, AxisData* ax, HxrPair target, uint16_t m);
/* init_movement_stop with ramp 10 or 11 and deceleration d (0: the basis parameters);
 * with event_bit the stop-event bit. */
void vax_movement_stop(HxrInst* h, AxisData* ax, int event_bit, uint8_t ramp, float d);
/* abort_movement_vax1: stop with ramp 10 and the stop-event bit. */
void abort_movement_vax1(HxrInst* h, AxisData* ax);
void vax_stop_event_bit(HxrInst* h, AxisData* ax);
/* The overrides (0.01 %, checked by the caller) into the running movement. */
void vax_set_v_override(HxrInst* h, AxisData* ax, uint32_t value);
void vax_set_a_override(HxrInst* h, AxisData* ax, uint32_t value);
/* The position and speed a start sees (the profile's while the filter runs). */
void vax_current_pos_v(const AxisData* ax, HxrPair* p, float* v);
/* The offset of the actual period from the position (932, 577). */
void vax_period_offset(AxisData* ax);
/* The cyclic functions of the period offset and of the event start. */
void vax_modulo_offset_fct(HxrInst* h, AxisData* ax, void* arg);
void vax_evmove_cyc_fct(HxrInst* h, AxisData* ax, void* arg);
/* pmod_write_error_fifo_vax1: an entry into the virtual FIFO. */
void pmod_write_error_fifo_vax1(HxrInst* h, uint16_t number, const void* info);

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

/* The set-value generator of an axis: its states and cycle (sgen_cycle, step of the axis
 * cycle before the control loop), the start of a movement with its checks, the end of a
 * movement with the in-position wait, the stop after a trigger, the stop-event bit, the
 * overrides, the move parameter records, the period offset, the event start and the
 * cyclic status bits. The profile itself is computed by hxr_profile.c; the ParID
 * handlers are in hxr_sgen_pars.c above this file. Checks answer their refusal through
 * the error answer and return 1. */
#ifndef HXR_SGEN_H
#define HXR_SGEN_H
#include "hxr_profile.h"
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SGEN_ST_TARGET  0x400u  /* target position reached */
#define SGEN_ST_MOVING  0x800u  /* movement active */
#define SGEN_ST_STOP_EV 0x1000u /* stop after drive event */
#define SGEN_ST_OWNED   (SGEN_ST_TARGET | SGEN_ST_MOVING | SGEN_ST_STOP_EV)
#define SGEN_CYC_BRAKE_SHIFT 24u  /* 179: the holding brake's state (0 engaged, 4 released) from bit 26 */
#define SGEN_GEN_HOMING 0x80u   /* general status: homing active */
#define SGEN_CTRL_ON    5u      /* controller state: on */
#define SGEN_CTRL_STOP  2u      /* controller state: stop ramp */

void init_sgen_first(HxrInst* h, AxisData* ax);
void sgen_cycle(HxrInst* h, AxisData* ax);
/* Starts a movement of move type m on the current axis: 0 started, 1 refused (answered). */
int init_nachlauffunktion_f(HxrInst* h, uint16_t m, int filter, int check);
int check_start_state(HxrInst* h, AxisData* ax);
int check_move_para(HxrInst* h, AxisData* ax, uint32_t index, int check);
int check_b_sw_end(HxrInst* h, AxisData* ax, float dp, float dn);
int check_wr_move_active(HxrInst* h);
int sgen_check_controller_cmd_on(HxrInst* h);
void set_move_para_basis(HxrInst* h, AxisData* ax);
void set_move_para_cam(HxrInst* h, AxisData* ax);
int set_v_override_f(HxrInst* h, AxisData* ax, uint32_t value);
int set_a_override_f(HxrInst* h, AxisData* ax, uint32_t value);
/* Sets the jolt time and the filter length: 1 on error (answered or in the FIFO). */
int init_axlim_t_jolt(HxrInst* h, AxisData* ax, float t_jolt);
/* The same on any profile record (the virtual axis's), a failed allocation into f. */
int spf_set_t_jolt(HxrInst* h, SpfState* s, HxrErrFifo* f, float t_jolt);
/* The absolute target of a movement to position req within a period (931, 935): from
 * the stopping position of p at speed v with deceleration dec (per cycle), by the
 * period's direction mode dir (0 positive, 1 negative, 2 the current one, 3 shortest). */
HxrPair sgen_modulo_target(HxrPair p, float v, float dec, int32_t period, int32_t offset, uint8_t dir, int32_t req);
void refp_v_move_rqst(HxrInst* h, AxisData* ax, int8_t s, float v, float a);
void stop_sgen_movement(HxrInst* h, AxisData* ax);
/* The cam automat's coupling: start (restart 0) or restart (1) after the start checks, 0
 * or 1 when refused; stop; the master's binding; the automat's end handler. */
int sgen_aut_start(HxrInst* h, AxisData* ax, int restart);
void sgen_aut_stop(HxrInst* h, AxisData* ax);
int sgen_aut_bind_master(HxrInst* h, AxisData* ax, uint16_t par_id);
/* The copies of automat sel's sources (0 real, 1 virtual) with the axis's output motion;
 * its sources bound to the constants. */
void sgen_aut_inputs(HxrInst* h, AxisData* ax, uint32_t sel, float out_v, float out_a);
void sgen_aut_io_init(AxisData* ax, uint32_t sel);
void sgen_cam_abortfct(CamAutomat* a, int reason);
void init_abort_drive_event_bit(HxrInst* h, AxisData* ax);
float check_increase_b_sw_end(HxrInst* h, AxisData* ax, float x);
int cyclic_check_limit_switch(HxrInst* h, AxisData* ax);
void update_status_cyclic_bits(HxrInst* h, AxisData* ax);
/* The current profile position and speed as a start sees them (the profile values while
 * the filter runs, else the output position plus speed·(n − 1)/2 and the output speed). */
void sgen_current_pos_v(const AxisData* ax, HxrPair* p, float* v);
void sgen_set_abs_target(AxisData* ax, HxrPair t);
/* Makes the movement active with the cyclic set positions of the position controller. */
void sgen_start_pctrl_cyc(AxisData* ax);
/* The period offset function, entered once a period is set. */
void cyclic_modulo_offset_fct(HxrInst* h, AxisData* ax, void* arg);
/* Offset of the actual period (929) := the largest multiple of the period (928) not above
 * the output position; a shift of the position system and a restart of the position-loop
 * encoder's scaling call it (the latter through the axis hook reset_modulo_offset). */
void sgen_reset_modulo_offset(HxrInst* h, AxisData* ax);
/* The event start's cyclic function. */
void evmove_cyc_fct(HxrInst* h, AxisData* ax, void* arg);

#ifdef __cplusplus
}
#endif
#endif

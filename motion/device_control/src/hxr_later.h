/* Entries of the axis's start and cycle that later parts of the library fill: the I/O
 * interfaces, control loop, encoders, holding brake, EPROM block, trace, homing and
 * cam automat, virtual axis, position controller, controller errors, movement stop. Until then each does nothing
 * (an init answers 0). */
#ifndef HXR_LATER_H
#define HXR_LATER_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

void hxr_io_nothing(HxrInst* h, AxisData* ax);
uint32_t hxr_io_init(HxrInst* h, HxrAxis* hx, unsigned which, uint16_t type, const void* description);
void hxr_encoder_init(HxrInst* h, AxisData* ax);
void hxr_ctrl_init(HxrInst* h, HxrAxis* hx);
void hxr_eprom_ident_init(HxrInst* h, AxisData* ax);
void hxr_brake_init(HxrInst* h, AxisData* ax);
void hxr_eprom_fb_init(HxrInst* h, AxisData* ax);
void hxr_trace_init(HxrInst* h, AxisData* ax);
void hxr_vax_init(HxrInst* h, AxisData* ax);
void hxr_pctrl_init(HxrInst* h, AxisData* ax);
void init_emergency_ramp(HxrInst* h, AxisData* ax);
/* cycle */
int hxr_ctrl_is_simulation(const HxrAxis* hx);
void hxr_ctrl_read_inputs(HxrInst* h, AxisData* ax);
void hxr_ctrl_middle(HxrInst* h, AxisData* ax);
/* The controller error word: the bits are added or removed; reporting them and the
 * responses (stops, drive ready) come with the controller. */
void ctrl_error_set(HxrInst* h, AxisData* ax, uint32_t bits);
void ctrl_error_clr(HxrInst* h, AxisData* ax, uint32_t bits);
/* Starts a stop ramp with a ramp code, switching off after it when `off` is set; until
 * the movement stop is built it only counts the request (stop_starts, stop_code). */
void init_emergency_stop(HxrInst* h, AxisData* ax, uint8_t code, uint8_t off);
/* The position controller's total delay in cycles (0 until it is built). */
uint32_t pctrl_total_delay(HxrInst* h, AxisData* ax);
/* Tells the homing procedure that its speed movement has ended; ends a running homing
 * procedure; resets the cam automat's compensation limits (nothing until they are built). */
void exec_v_move_ack(HxrInst* h, AxisData* ax);
void stop_refp(HxrInst* h, AxisData* ax);
void init_camaut_axlim(HxrInst* h, AxisData* ax);
/* Aborts the virtual axis's movement. */
void vax1_abort_movement(HxrInst* h, AxisData* ax);

#ifdef __cplusplus
}
#endif
#endif

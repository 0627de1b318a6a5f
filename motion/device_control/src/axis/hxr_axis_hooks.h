/* The axis hooks: the entries by which the lower files of the axis (the controller's
 * switching primitives and error word, the I/O supervisions, the quickstop input, the
 * set-value generator, the life signs, the encoder evaluation) start or run a movement
 * stop, end the homing procedure's speed movement, abort the virtual axis and recompute
 * the generator's period offset. Each runs what hxr_stop.c, hxr_homing.c, hxr_vax.c and
 * hxr_sgen.c, which stand above those files, register in the instance (HxrInst.hooks)
 * at the start; while nothing is registered a hook does nothing. */
#ifndef HXR_AXIS_HOOKS_H
#define HXR_AXIS_HOOKS_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* cycle */
/* One cycle of a stop ramp in controller state 2 (the emergency ramp runs without it). */
void emergency_stop(HxrInst* h, AxisData* ax);
/* Starts a stop ramp with a ramp code, switching off after it when `off` is set; each
 * request is counted (stop_starts, stop_code). */
void init_emergency_stop(HxrInst* h, AxisData* ax, uint8_t code, uint8_t off);
/* Tells the homing procedure that its speed movement has ended; ends a running homing
 * procedure. */
void exec_v_move_ack(HxrInst* h, AxisData* ax);
void stop_refp(HxrInst* h, AxisData* ax);
/* Aborts the virtual axis's movement (stop with ramp 10 and the stop-event bit). */
void vax1_abort_movement(HxrInst* h, AxisData* ax);
/* Recomputes the set-value generator's offset of the actual period (929) from its output
 * position, after the position-loop encoder's scaling restarted. */
void reset_modulo_offset(HxrInst* h, AxisData* ax);

#ifdef __cplusplus
}
#endif
#endif

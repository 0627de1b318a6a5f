/* The quickstop input: one of the five digital inputs, chosen by ParID 583, whose
 * activation stops the axis (a stop with switch-off) and shows as controller error
 * 0x20000 until it is released; and the start of such a stop, which the life-sign
 * supervision of the cyclic data uses as well. */
#ifndef HXR_QUICKSTOP_H
#define HXR_QUICKSTOP_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_CTRL_ERR_QUICKSTOP 0x20000u

/* Selection 0 (off) or the bit value of an input (1, 2, 4, 8, 16): 0; another value
 * answers error 1002 and leaves the selection; 1 then. */
int set_quickstop_ptr(HxrInst* h, AxisData* ax, uint32_t selection);
/* The start defaults of the inputs: active levels 31, quickstop on trigger 2. */
void init_pmod_digio_first(HxrInst* h, AxisData* ax);
void hxr_dig_input_defaults(HxrInst* h, AxisData* ax);
/* Starts the stop with switch-off with a ramp code. */
void hxr_stop_switch_off(HxrInst* h, AxisData* ax, uint8_t code);
/* ParID handler */
void pmod_wr_dig_in_quickstop_enable(HxrInst* h, const HxrValue* v);

#ifdef __cplusplus
}
#endif
#endif

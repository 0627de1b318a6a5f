/* The drive's five digital inputs (reference switch, positive and negative end switch,
 * trigger 1 and 2): forcing by parameter, active levels, the time stamps of trigger and
 * reference-switch edges, the edge-time selectors that other functions of the axis
 * follow, and the latched position of a trigger time. An input's state is its ParID
 * word (460 to 464: its bit value while active, else 0) and its bit in "Status: Cyclic
 * bits" (179, bits 0 to 4). */
#ifndef HXR_DIG_IN_H
#define HXR_DIG_IN_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Edge-time selectors. */
#define HXR_TRIG_NONE       0u
#define HXR_TRIG1_RISING    20u
#define HXR_TRIG1_FALLING   21u
#define HXR_TRIG2_RISING    22u
#define HXR_TRIG2_FALLING   23u
#define HXR_REF_RISING      106u
#define HXR_REF_FALLING     107u

/* The state word (460 + k) of input k (0 to 4). */
uint32_t* hxr_din_state(AxisData* ax, unsigned k);
/* The start default of the active levels: 31 (the quickstop's default is set above the
 * inputs, by init_pmod_digio_first in hxr_quickstop.h). */
void hxr_din_level_defaults(AxisData* ax);
/* Points *ptr at the edge time of a selector (none for 0): result 0; another selector
 * answers error 1006, leaves *ptr and returns 1. */
int set_trig_ts_ptr(HxrInst* h, AxisData* ax, const uint32_t** ptr, uint32_t selector);
/* Stamps a hardware edge (0 rising, 1 falling) of trigger 1 or 2 at time t, by the
 * input's active level; nothing while the trigger is forced. */
void get_trigger_time(HxrInst* h, AxisData* ax, unsigned trigger, unsigned edge, uint32_t t);
/* The actual position at time t (whole units). */
int32_t get_trig_latch_pos(HxrInst* h, AxisData* ax, uint32_t t);
/* Applies the force settings (184, 185) at once. */
void update_forced_dig_input(HxrInst* h, AxisData* ax);
/* The motor's init parameters for the controller switch-on: nothing missing (0). */
int motor_check_initpara(HxrInst* h, AxisData* ax);
/* ParID handlers */
void pmod_wr_dig_in_force_enable(HxrInst* h, const HxrValue* v);
void pmod_wr_cmd_dig_in_force(HxrInst* h, const HxrValue* v);
void pmod_wr_dig_in_active_level(HxrInst* h, const HxrValue* v);

#ifdef __cplusplus
}
#endif
#endif

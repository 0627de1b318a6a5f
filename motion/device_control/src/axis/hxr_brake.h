/* The motor holding brake of an axis: its mode (90), command and state, the release and
 * engaging delays timed in the brake's cyclic system function, the manual command (86),
 * and what the control loop asks of it (engage and release with the loop, wait for
 * either). The command reaches the power stage's brake output through the drive
 * interface (hxr_io_if.c), which reads it every cycle. Stands above the cyclic function
 * list and the error answer. */
#ifndef HXR_BRAKE_H
#define HXR_BRAKE_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_BRAKE_NONE 76u
#define HXR_GEN_BRAKE_ENGAGED 0x4u /* "Status: General bits": the brake is engaged */

void init_brake_var(HxrInst* h, AxisData* ax);
void brake_on(AxisData* ax);
void brake_off(AxisData* ax);
int wait_brake_off(const AxisData* ax);
int wait_brake_on(const AxisData* ax);
int brake_is_configured(const AxisData* ax);
void brake_task(HxrInst* h, AxisData* ax, void* arg);
void brak_wr_brake_mode(HxrInst* h, const HxrValue* v);
void brak_wr_cmd_brake(HxrInst* h, const HxrValue* v);

#ifdef __cplusplus
}
#endif
#endif

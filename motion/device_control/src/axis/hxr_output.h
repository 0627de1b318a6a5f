/* The outputs of an axis to its power stage: the servo speed value (16 bits) or the
 * stepper step position (16 or 32 bits) with its two status outputs, written once per
 * cycle from the controller's speed set value and output target; the emergency ramps
 * that bring the output to standstill without the position loop; the simulation of
 * encoder 1 from the output in simulation mode; and the drive parameters of the axis
 * (64201-64250, the brake delays, the current direction). Stands above the switching
 * primitives, the brake and the interfaces (whose power-stage instance it writes). */
#ifndef HXR_OUTPUT_H
#define HXR_OUTPUT_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

void WriteOutputServo(HxrInst* h, AxisData* ax);
void WriteOutputSm(HxrInst* h, AxisData* ax);
void WriteOutputSmOhneOffset(HxrInst* h, AxisData* ax);
void EmergencyRampServo(HxrInst* h, AxisData* ax);
void EmergencyRampSm(HxrInst* h, AxisData* ax);
void EmergencyRampSimulate(HxrInst* h, AxisData* ax);
/* The output and ramp entries of a simulated power stage: nothing. */
void dummy_function(HxrInst* h, AxisData* ax);
void simulate_pos(HxrInst* h, AxisData* ax, float x);
/* The output defaults of an axis at start (part of the control loop's first init). */
void hxr_output_defaults(HxrInst* h, HxrAxis* hx);

void hxr_wr_servo_max_output(HxrInst* h, const HxrValue* v);
void hxr_wr_enc_measurement_length(HxrInst* h, const HxrValue* v);
void hxr_wr_enc2_measurement_length(HxrInst* h, const HxrValue* v);
void hxr_wr_drive_if(HxrInst* h, const HxrValue* v);
void cmParId_PARID_SETPOS_OUT_DELAY_US(HxrInst* h, const HxrValue* v);
void hxr_wr_drive_mode(HxrInst* h, const HxrValue* v);
void oem_wr_para(HxrInst* h, const HxrValue* v);

#ifdef __cplusplus
}
#endif
#endif

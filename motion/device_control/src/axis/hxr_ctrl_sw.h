/* The switching primitives of an axis's controller that the I/O supervisions, the
 * outputs, the position controller and the control loop share: the controller's status
 * words (465 on, 468 movement active, 471 drive ready, shown in the axis status word),
 * switching the power stage off (ctrl_state_off), taking the set position from the
 * actual one, the start of the emergency ramp with the stop/emergency state 2 it
 * enters, and the controller error word with its responses. Stands above the holding
 * brake and the error FIFO, below the interfaces (hxr_io_if.c). */
#ifndef HXR_CTRL_SW_H
#define HXR_CTRL_SW_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* controller states */
#define HXR_CS_OFF 0u
#define HXR_CS_SWITCHING_OFF 1u
#define HXR_CS_STOPPING 2u
#define HXR_CS_SWITCHING_ON 3u
#define HXR_CS_ON 5u
/* the axis status word (shown in "Status: Cyclic bits") */
#define HXR_AS_DRIVE_INPUT 0x20u
#define HXR_AS_CTRL_ON 0x100u
#define HXR_AS_STOP 0x800u
#define HXR_AS_LAG_WARNING 0x40000u
#define HXR_AS_DRIVE_READY 0x80000u
#define HXR_AS_SIMULATION 0x2000000u
#define HXR_GEN_SIMULATION 0x2u
/* controller error bits */
#define HXR_CTRL_ERR_LOAD_ENCODER 0x10000u
#define HXR_CTRL_ERR_BRAKE 0x80000u
#define HXR_CTRL_ERR_QUICKSTOP 0x20000u
#define HXR_STOP_CODE_OFF 50u

void hxr_set_ctrl_on(AxisData* ax, int on);       /* 465 */
void hxr_set_drive_ready(AxisData* ax, int ready); /* 471 */
void hxr_set_moving(AxisData* ax, int moving);     /* 468 and status bit 0x800 */
/* simulation mode active, or an axis without hardware */
int hxr_ctrl_simulated(const AxisData* ax);
/* The profile generator's output speed per cycle (spf.out_v) and its set position
 * (1186, spf.prof_pos). */
float hxr_profile_speed(const AxisData* ax);
void hxr_set_profile(AxisData* ax, HxrPair pos, float speed);
/* Profile speed, output speed and acceleration 0. */
void hxr_stop_profile(AxisData* ax);
void ctrl_state_off(HxrInst* h, AxisData* ax);
void copy_act_to_set(HxrInst* h, HxrAxis* hx);
void init_emergency_ramp(HxrInst* h, AxisData* ax, uint8_t code);
void ctrl_error_set(HxrInst* h, AxisData* ax, uint32_t bits);
void ctrl_error_clr(HxrInst* h, AxisData* ax, uint32_t bits);
void ctrl_error_info(HxrInst* h, AxisData* ax, uint32_t bits);
/* 1 when an error exists (it was reported), else 0. */
int ctrl_chk_error(HxrInst* h, AxisData* ax);

#ifdef __cplusplus
}
#endif
#endif

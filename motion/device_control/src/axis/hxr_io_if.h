/* The controller I/O interfaces of an axis: at start each of its six interfaces
 * (encoders 1 and 2, power stage, triggers 1 and 2, digital I/O) is bound to the I/O
 * data variable that the axis hardware variable AX_HwPv names for it, or simulated; in
 * every cycle the interfaces decode the encoder counters into increments, supervise
 * that every I/O module delivers fresh data (life counters, module and drive OK, drive
 * ready), convert trigger edges with their hardware time stamps and write the power
 * stage's time stamp and brake output. The output values themselves are written by the
 * outputs (hxr_output.c) through the power-stage instance. Stands above the encoder
 * evaluation, the brake, the digital inputs and the switching primitives. */
#ifndef HXR_IO_IF_H
#define HXR_IO_IF_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_IO_ENC1 0u
#define HXR_IO_ENC2 1u
#define HXR_IO_DRV 2u
#define HXR_IO_TRIG1 3u
#define HXR_IO_TRIG2 4u
#define HXR_IO_DIDO 5u
#define HXR_IF_SIMULATED 1000u
#define HXR_PV_NOT_FOUND 14710u

/* Binds interface `which` of the current axis: its type from the AX_HwPv `description`
 * or, without one, `type`. 0, 2 for a bad description, or the kernel's status. */
uint32_t hxr_io_init(HxrInst* h, HxrAxis* hx, unsigned which, uint16_t type, const void* description);
void hxr_io_nothing(HxrInst* h, AxisData* ax);
void hxr_cyc_EncIf(HxrInst* h, AxisData* ax);  /* encoder 1 */
void hxr_cyc_EncIf2(HxrInst* h, AxisData* ax); /* encoder 2 */
void hxr_cyc_DrvIf(HxrInst* h, AxisData* ax);
void hxr_cyc_TrigIf1(HxrInst* h, AxisData* ax);
void hxr_cyc_TrigIf2(HxrInst* h, AxisData* ax);
void hxr_cyc_DiDoIf(HxrInst* h, AxisData* ax);
void hxr_calc_parameter_EncIf(HxrInst* h, HxrEncoder* e);
void hxr_error_info_EncIf(HxrInst* h, HxrEncoder* e);
void write_log_hxr_init_pv_error(HxrInst* h, const char* message, const char* name, uint32_t status, uint16_t node);
/* The time-stamp check of an encoder interface: the unsigned 16-bit difference of two
 * microsecond stamps lies within cycle +- tolerance (always true when the window reaches
 * the stamp's range). */
int hxr_stamp_ok(uint16_t stamp, uint16_t last, uint32_t cycle_us, uint32_t tol_us);
/* The instances of the current axis (0 when absent). */
static inline HxrDrvIf* hxr_drv_if(const HxrAxis* hx) { return (HxrDrvIf*)hx->io[HXR_IO_DRV].inst; }
static inline HxrDiDoIf* hxr_dido_if(const HxrAxis* hx) { return (HxrDiDoIf*)hx->io[HXR_IO_DIDO].inst; }
static inline HxrEncIf* hxr_enc_if(const HxrAxis* hx, unsigned k) { return (HxrEncIf*)hx->io[k].inst; }

#ifdef __cplusplus
}
#endif
#endif

/* The pure arithmetic of the position-deviation compensation block (mc_mech_comp.c):
 * the transformation of a measured table into the points of its compensation cam and the
 * cam's offset, the drive mode, and the cam data indexes that the block reserves at the
 * top of the axis's cam table. No platform calls. */
#ifndef MC_MECH_COMP_H
#define MC_MECH_COMP_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The five reserved entries: cam data indexes 16 to 20 (cam-table entry index - 1). */
#define MC_MPDC_FIRST_INDEX 16u
#define MC_MPDC_INDEXES 5u

/* The points of a table of n measuring positions p and deviations v into x, y (drive
 * units of factor f) and the cam's offset (drive units): mode is the block's Mode,
 * source its LoadPositionSource. */
void McMpdcPoints(const float* p, const float* v, uint32_t n, float f, uint16_t mode, uint16_t source, float* x,
                  float* y, int32_t* offset);

/* The drive's compensation mode: Mode mod 256 + ModeOffset for modes 1, 2 and 5, else 3
 * or 4. */
uint16_t McMpdcDriveMode(uint16_t mode, uint16_t mode_offset);

/* The integer part of v, NaN 0, saturated at the 32-bit bounds. */
int32_t McMpdcTrunc(float v);

/* 1 when Mode is one of 1 to 5 or 257 to 261. */
int McMpdcModeValid(uint16_t mode);

#ifdef __cplusplus
}
#endif
#endif

/* The pure parts of the extended cam-in block (mc_kv_cam_in.c): the check of its mode
 * and cam numbers, the master length of a cam cycle formed in 64 bits, the relative
 * start distance within the cycle, the start position stepped in closed form, and the
 * ParIDs of the drive function-block instances it wires, formed from one table of the
 * drive's block types. No platform calls; above the automat data rules (mc_aut_data.h)
 * and below the block. */
#ifndef MC_CAM_EXT_DATA_H
#define MC_CAM_EXT_DATA_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The kinds of drive function blocks the cam-coupling networks use. */
enum McDfbKind { MC_DFB_LOGIC, MC_DFB_ARITH, MC_DFB_VAR, MC_DFB_EVWR, MC_DFB_CMP, MC_DFB_PID, MC_DFB_MUX,
                 MC_DFB_BIT, MC_DFB_KINDS };
/* The drive's block type of a kind (LOGIC 6, ARITH 7, VAR 8, EVWR 9, CMP 13, PID 15,
 * MUX 22, BIT 25) and its base ParID, type x 512 + 30720. */
uint16_t McDfbType(enum McDfbKind kind);
uint16_t McDfbBase(enum McDfbKind kind);
/* The ParID of parameter p of the instance in slot s: base + 8p + s. */
uint16_t McDfbPar(enum McDfbKind kind, unsigned p, unsigned s);

/* Mode (0, 2, 4, 6, 7, 11), cam (1 to 14, 253), entry and exit cams (0 to 14): the last
 * failing check gives the number, 29217 for the mode, 29250 for a cam. The automat has
 * no cam data for 253 in the entry or exit state: refused with 29250. */
uint16_t McCamExtCheckIds(uint16_t mode, uint8_t cam, uint8_t entry_cam, uint8_t exit_cam);

/* period x factor in 64 bits: 0 with *out, or 29217 when the product lies outside 1 to
 * 2147483646 (no distance of the drive's 32 bits). */
uint16_t McCamExtProduct(int64_t period, int64_t factor, int32_t* out);

/* (value - start) modulo interval, the result in 0 .. interval - 1 (interval >= 1). */
int32_t McCamExtRelStart(int32_t value, int32_t start, int32_t interval);

/* The start position 504: start minus `entry` (the entry's master distance, 0 without
 * one), then with a periodic master (period > 0) plus its period start `base` and
 * stepped by `interval` to the first value at or above the master position `pos`. 0, or
 * 29217 when a step leaves the 32-bit range. */
uint16_t McCamExtStartPosition(int32_t start, int64_t entry, int periodic, int32_t base, int32_t pos,
                               int32_t interval, int32_t* out);

#ifdef __cplusplus
}
#endif
#endif

/* The pure arithmetic of the cross cutter MC_KV_CrossCutterControl (mc_cross_cutter.c):
 * the scaling of its inputs to drive increments, the check of its inputs, the master
 * length of the synchronous zone from the knife geometry and its adjustment, the
 * distances that the automat's states get (first cut, knife distance, the compensation
 * of the parked knife), the start position stepped in closed form, and the drive
 * function blocks it takes with the ParIDs of their parameters (the drive's block-type
 * rule of mc_cam_ext_data.h). No platform calls; above the automat data rules and the
 * extended cam-in rules of this folder, below the block. */
#ifndef MC_CROSS_CUTTER_CALC_H
#define MC_CROSS_CUTTER_CALC_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One axis's scaling: f the units factor, c = 0.5 / f (a master ParID: f 1, c 0.5). */
typedef struct McCutScale {
  float f, c;
} McCutScale;

/* trunc(c + f x); 0 with *out, or 29217 for NaN and results outside 32 bits. `signed_c`
 * takes -c for a negative x (the master shift). */
uint16_t McCutScaleValue(McCutScale s, float x, int signed_c, int32_t* out);

/* The inputs the cutter checks and derives from. */
typedef struct McCutInputs {
  float sync_master_length, sync_slave_length, cut_length, master_shift;
  int16_t sync_adjust;
  float knife_radius;
  uint8_t knife_count;
  uint16_t start_mode;
  float cut_position, start_position, start_interval, first_cut_offset;
  uint8_t cam_table_id;
} McCutInputs;

/* What the cutter derives (increments). */
typedef struct McCutDerived {
  int32_t sync_master_input;   /* SyncMasterLength scaled */
  int32_t sync_slave;          /* S_sync */
  int32_t cut_length;          /* L */
  int32_t cut_position;        /* CutPosition (slave, with c) */
  int32_t sync_master;         /* L_sync' */
  int32_t start_interval;      /* 505 */
  int32_t first_cut_offset;
  int32_t start_position2;     /* StartPosition (slave) */
  int32_t master_shift;
  int32_t cut_position_raw;    /* trunc(f_s x CutPosition), no c: the knife correction */
} McCutDerived;

/* L_sync from the knife geometry: the integer part of 0.5 + R x 2 pi x ratio, the ratio
 * S_sync / (count x P_s) in single precision, the rest in double. 0, or 29217 when the
 * length is not a number or leaves 1 to 2147483647. */
uint16_t McCutGeometryLength(float radius, uint8_t count, int32_t sync_slave, int32_t slave_period, int32_t* out);
/* L_sync' = integer part of L_sync x (100 / (adjust + 100)); 29217 below 1 or beyond
 * 32 bits (adjust at least -50). */
uint16_t McCutAdjustLength(int32_t l_sync, int16_t adjust, int32_t* out);

/* The input check (ErrorInputsValid114): 0 valid, else 29217, with every value of *out
 * formed (out may be NULL). slave_period is P_s in increments (> 0), m and s the master's
 * and the slave's scaling, start_mode_used without bit 15. Beyond the plain range checks
 * a cut length of no whole increment, a zone from the geometry that is not shorter than
 * the cut length, a scaled value beyond 32 bits, and a zone from the geometry without a
 * radius or a knife (also when a given length scales below one increment) are refused. */
uint16_t McCutCheck(const McCutInputs* in, int32_t slave_period, McCutScale m, McCutScale s, McCutDerived* out);

/* FirstSlaveDistance: P_s + cut position - the slave's position within its period, less
 * P_s when above P_s (64 bits, result within the 32 bits of P_s). */
int32_t McCutFirstSlaveDistance(int32_t slave_period, int32_t cut_position, int32_t slave_pos_in_period);

/* State 3's 511: L - (first cut offset mod L), the signed remainder; L >= 1. */
int32_t McCutParkDistance(int32_t cut_length, int32_t first_cut_offset);

/* The start position 504: start position - first cut offset; with a periodic master
 * plus the start of its current period, then advanced by whole periods to the first
 * value not below the master's position, in closed form. 0, or 29217 beyond 32 bits. */
uint16_t McCutStartPosition(int32_t start2, int32_t first_cut_offset, int periodic, int32_t period_start,
                            int32_t master_pos, int32_t master_period, int32_t* out);

/* NextCutPosition from a latched value: v - L_sync' / 2 (toward zero), in 64 bits and
 * wrapped as the drive's positions wrap. */
int32_t McCutNextCut(int32_t latched, int32_t sync_master);

/* The drive function blocks of the cutter, in the order they are taken. */
enum McCutKind { MC_CUT_BIT, MC_CUT_MUX, MC_CUT_LOGIC, MC_CUT_LATCH, MC_CUT_VAR, MC_CUT_DELAY, MC_CUT_COUNT,
                 MC_CUT_EVWR, MC_CUT_ARITH, MC_CUT_KINDS };
typedef struct McCutResource {
  uint8_t vlx_type, count, drive_type;
} McCutResource;
const McCutResource* McCutResourceOf(enum McCutKind k);
/* The ParID of parameter p of slot s of a kind: drive type x 512 + 30720 + 8p + s. */
uint16_t McCutPar(enum McCutKind k, unsigned p, unsigned s);

#ifdef __cplusplus
}
#endif
#endif

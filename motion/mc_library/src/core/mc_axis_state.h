/* The PLCopen state code of an axis (plcState: high byte the state, low byte a
 * sub-state) derived from the drive status, the modulo split of the drive position into
 * period base and position in the period, and the encoder-overflow bookkeeping of axes
 * and external encoders. Pure functions of the records passed in; the cycle hook calls
 * them. */
#ifndef MC_AXIS_STATE_H
#define MC_AXIS_STATE_H
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum MC_AXIS_STATE {
  mcAXIS_NOT_INITIALISED = 0,
  mcAXIS_DISABLED = 0x100,
  mcAXIS_STANDSTILL = 0x200,
  mcAXIS_HOMING = 0x300,
  mcAXIS_HOMING_DRIVE = 0x301,
  mcAXIS_HOMING_SUB = 0x302,
  mcAXIS_ERRORSTOP = 0x400,
  mcAXIS_STOPPING = 0x500,
  mcAXIS_DISCRETE = 0x600,
  mcAXIS_DISCRETE_HALT = 0x601,
  mcAXIS_DISCRETE_SUB = 0x602,
  mcAXIS_CONTINUOUS = 0x700,
  mcAXIS_CONTINUOUS_EVENT = 0x701,
  mcAXIS_CONTINUOUS_VELOCITY = 0x702,
  mcAXIS_CONTINUOUS_TORQUE = 0x703,
  mcAXIS_SYNC_GEAR = 0x801,
  mcAXIS_SYNC_CAM = 0x802,
  mcAXIS_SYNC_CYCLIC = 0x805,
  mcAXIS_DRIVE_COMMAND_1 = 0x900
} MC_AXIS_STATE;

/* The drive-command pair of a stop on the drive (MovementMode 261 and its companion). */
#define MC_DRIVE_STOP_PAIR 0x01050105u

/* Derives plcState from the axis structure's drive status (the first rule that applies). */
void setAxisState(MC_OBJ* obj, const ORV10AXIS_typ* axis);
/* Follows a block's movement state up after the drive's command ended. */
void setAxisStateAfterUpdateError(MC_OBJ* obj, const ORV10AXIS_typ* axis);

/* Clears the period base and the commanded split; with a period, splits raw. */
void ModuloInit(MC_OBJ* m, int32_t raw);
/* Advances the split by at most one period; periodPosUnits follows. */
void Modulo(MC_OBJ* m, int32_t raw);
/* Keeps posInStep within one encoder range. */
void HandleEncoderOverflow(MC_OBJ* m);
/* The same for axes with a period, keeping periodPhase and the multiturn reference. */
void ModuloMT(MC_OBJ* m);
/* Keeps an external encoder's 64-bit position within one step. */
void HandleEncoderOverflowExtEncoder(MC_EXT_ENC* h);

#ifdef __cplusplus
}
#endif
#endif

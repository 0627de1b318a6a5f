/* The administrative blocks of the motion library: power and reset, status and actual
 * values, PLCopen parameters, digital I/O and overrides. Each exported block takes the
 * address of its IEC instance and is called once per task cycle; the instances' fields
 * are in declaration order (inputs, outputs, then the block's own words). Every other
 * header of the library stands on this one: it holds the export mark and the records that
 * several block families share. */
#ifndef ORV10_MC_ADMIN_H
#define ORV10_MC_ADMIN_H
#include <stdint.h>
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MC_EXPORT __attribute__((visibility("default")))

/* An error record as the blocks hand it out: the error blocks (mc_axis_error.h), a cam
 * download (mc_cam.h), the drive's setup and trace blocks (mc_drive.h). */
typedef struct MC_ERROR_RECORD_OUT {
  uint16_t ParID;
  uint16_t Number;
  uint32_t Info;
  uint8_t Type;
  uint8_t res9[3];
} MC_ERROR_RECORD_OUT;

/* The trigger of a touch probe (mc_probe.h) and of the moves that stop after a trigger
 * (mc_move.h). */
typedef struct MC_TRIGGER_REF {
  uint8_t Source, Edge, PositionSource, ProbeNumber;
} MC_TRIGGER_REF;

typedef struct MC_Power_typ {
  ORV10AXIS_typ* Axis;
  uint16_t ErrorID;
  /* internal: the block's own words */
  uint8_t state;
  uint16_t internalError;
  ORV10AXIS_typ* lastAxis;
  uint32_t startTick;
  uint16_t offState;
  /* inputs and outputs */
  uint8_t Enable, Status, Busy, Error, errorLatch;
} MC_Power_typ;

typedef struct MC_Reset_typ {
  ORV10AXIS_typ* Axis;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint16_t internalError;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Execute, Done, Busy, Error, errorLatch;
} MC_Reset_typ;

typedef struct MC_ReadStatus_typ {
  ORV10AXIS_typ* Axis;
  uint8_t Enable;
  uint8_t Valid, Busy, Error;
  uint16_t ErrorID;
  uint8_t ErrorStop, Disabled, Stopping, StandStill, DiscreteMotion, ContinuousMotion, SynchronizedMotion, Homing;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint16_t internalError;
  uint8_t state, errorLatch;
} MC_ReadStatus_typ;

typedef struct MC_ReadActualPosition_typ {
  ORV10AXIS_typ* Axis;
  uint8_t Enable;
  uint8_t Valid, Busy, Error;
  uint16_t ErrorID;
  float Position;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint16_t internalError;
  uint8_t state, errorLatch;
} MC_ReadActualPosition_typ;

typedef struct MC_ReadActualVelocity_typ {
  ORV10AXIS_typ* Axis;
  uint8_t Enable;
  uint8_t Valid, Busy, Error;
  uint16_t ErrorID;
  float Velocity;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint16_t internalError;
  uint8_t state, errorLatch;
} MC_ReadActualVelocity_typ;

typedef struct MC_ReadActualTorque_typ {
  ORV10AXIS_typ* Axis;
  uint8_t Enable;
  uint8_t Valid, Busy, Error;
  uint16_t ErrorID;
  float Torque;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint16_t internalError;
  uint8_t state, errorLatch;
  int16_t imgPos;
  uint8_t cycTicket, listTicket;
} MC_ReadActualTorque_typ;

typedef struct MC_ReadParameter_typ {
  ORV10AXIS_typ* Axis;
  int16_t ParameterNumber;
  uint8_t Enable;
  uint8_t Valid, Busy, Error;
  uint16_t ErrorID;
  float Value;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint16_t internalError;
  uint8_t state, listTicket, errorLatch;
} MC_ReadParameter_typ;

typedef struct MC_ReadBoolParameter_typ {
  ORV10AXIS_typ* Axis;
  int16_t ParameterNumber;
  uint8_t Enable;
  uint8_t Valid, Busy, Error;
  uint16_t ErrorID;
  uint8_t Value;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint16_t internalError;
  uint8_t state, errorLatch;
} MC_ReadBoolParameter_typ;

typedef struct MC_WriteParameter_typ {
  ORV10AXIS_typ* Axis;
  int16_t ParameterNumber;
  float Value;
  uint8_t Execute;
  uint8_t Done, Busy, Error;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  int16_t number;
  float value;
  uint16_t internalError;
  uint8_t state, listTicket, edge, doneLatch, errorLatch;
} MC_WriteParameter_typ;

typedef struct MC_WriteBoolParameter_typ {
  ORV10AXIS_typ* Axis;
  int16_t ParameterNumber;
  uint8_t Value;
  uint8_t Execute;
  uint8_t Done, Busy, Error;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  int16_t number;
  uint8_t state;
} MC_WriteBoolParameter_typ;

typedef struct MC_DIO_CHANNEL_typ {
  uint8_t Module;
  uint8_t Number;
} MC_DIO_CHANNEL_typ;

typedef struct MC_ReadDigitalInput_typ {
  ORV10AXIS_typ* Axis;
  MC_DIO_CHANNEL_typ Input;
  uint8_t Enable;
  uint8_t Valid, Busy, Error;
  uint16_t ErrorID;
  uint8_t Value;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t module, number;
  uint16_t internalError;
  int16_t imgPos;
  uint8_t cycTicket, listTicket;
  uint16_t raw, mask;
  uint8_t state, errorLatch;
} MC_ReadDigitalInput_typ;
typedef struct MC_ReadDigitalOutput_typ {  /* as MC_ReadDigitalInput, the output selected */
  ORV10AXIS_typ* Axis;
  MC_DIO_CHANNEL_typ Output;
  uint8_t Enable;
  uint8_t Valid, Busy, Error;
  uint16_t ErrorID;
  uint8_t Value;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t module, number;
  uint16_t internalError;
  int16_t imgPos;
  uint8_t cycTicket, listTicket;
  uint16_t raw, mask;
  uint8_t state, errorLatch;
} MC_ReadDigitalOutput_typ;

typedef struct MC_WriteDigitalOutput_typ {
  ORV10AXIS_typ* Axis;
  MC_DIO_CHANNEL_typ Output;
  uint8_t Value;
  uint8_t Execute;
  uint8_t Done, Busy, Error;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t module, number, value;
  uint16_t internalError;
  uint16_t mask;
  uint8_t state, listTicket, edge, doneLatch, errorLatch;
} MC_WriteDigitalOutput_typ;

typedef struct MC_SetOverride_typ {
  ORV10AXIS_typ* Axis;
  float VelFactor;
  float AccFactor;
  uint8_t Enable;
  uint8_t Enabled, Busy, Error;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  float velApplied, accApplied;
  uint16_t internalError;
  uint8_t state, errorLatch;
} MC_SetOverride_typ;

MC_EXPORT void MC_Power(MC_Power_typ* inst);
MC_EXPORT void MC_Reset(MC_Reset_typ* inst);
MC_EXPORT void MC_ReadStatus(MC_ReadStatus_typ* inst);
MC_EXPORT void MC_ReadActualPosition(MC_ReadActualPosition_typ* inst);
MC_EXPORT void MC_ReadActualVelocity(MC_ReadActualVelocity_typ* inst);
MC_EXPORT void MC_ReadActualTorque(MC_ReadActualTorque_typ* inst);
MC_EXPORT void MC_ReadParameter(MC_ReadParameter_typ* inst);
MC_EXPORT void MC_ReadBoolParameter(MC_ReadBoolParameter_typ* inst);
MC_EXPORT void MC_WriteParameter(MC_WriteParameter_typ* inst);
MC_EXPORT void MC_WriteBoolParameter(MC_WriteBoolParameter_typ* inst);
MC_EXPORT void MC_ReadDigitalInput(MC_ReadDigitalInput_typ* inst);
MC_EXPORT void MC_ReadDigitalOutput(MC_ReadDigitalOutput_typ* inst);
MC_EXPORT void MC_WriteDigitalOutput(MC_WriteDigitalOutput_typ* inst);
MC_EXPORT void MC_SetOverride(MC_SetOverride_typ* inst);
/* The override words and value of an axis from two factors (no checks, no locks). */
void SetOverride(ORV10AXIS_typ* axis, float vel_factor, float acc_factor);

#ifdef __cplusplus
}
#endif
#endif

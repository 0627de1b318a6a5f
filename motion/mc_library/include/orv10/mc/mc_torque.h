/* The motion library's torque blocks: MC_TorqueControl runs a real axis in torque control
 * through the drive's torque function (a set torque, a ramp, a speed window and an
 * acceleration limit, started and watched by its status word) and MC_KV_TorqueControl the
 * same with speed windows, updates, start events and a time limit, MC_LimitLoad limits the
 * torque of a real axis per direction through the drive's torque limiter (MC_KV_LimitLoad
 * with four limits given as values or ParIDs, MC_KV_LimitLoadCam with limits from cam
 * profiles over the axis position),
 * MC_KV_VelocityControl runs a real axis in speed control with set values written in
 * every cycle. Each exported
 * block takes the address of its IEC instance and is called once per task cycle; the
 * instances' fields are in declaration order (inputs, outputs, then the block's own
 * words, then the Boolean inputs and outputs). */
#ifndef ORV10_MC_TORQUE_H
#define ORV10_MC_TORQUE_H
#include <stdint.h>
#include "orv10/nc_list.h"
#include "orv10/mc/mc_admin.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MC_TorqueControl_typ {
  ORV10AXIS_typ* Axis;
  float Torque;
  float TorqueRamp;     /* 0 none; negative is refused */
  float Velocity;       /* speed limit in the torque's direction, units/s */
  float Acceleration;   /* units/s^2; 0 or less: the axis's maximum */
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t executeLatch;
  float torqueDrv, rampDrv, speedDrv, accelDrv;  /* as sent, drive units */
  uint8_t inTorqueLatch, activeLatch, busyLatch, abortedLatch, errorLatch;
  uint16_t internalError;
  uint8_t bit2Latch;
  uint8_t state;
  int16_t savedState, nextState;
  uint8_t cmdTicket, cycTicket, listTicket;
  uint16_t statusImgPos;
  uint16_t statusWord;
  uint8_t statusArea;
  uint8_t hold, counterSnapshot, torqueSent;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t InTorque, Busy, Active, CommandAborted, Error, DriveStatusBit2;
  uint32_t cmdCount;  /* the axis's command count with cmdTicket */
} MC_TorqueControl_typ;

typedef struct MC_LimitLoad_typ {
  ORV10AXIS_typ* Axis;
  float Load;           /* torque limit, not negative */
  uint8_t Direction;    /* 0 positive, 1 negative, 2 both */
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t directionCopy;
  uint8_t busyLatch, activeLatch, limitingLatch;
  uint16_t internalError;
  uint8_t errorLatch;
  uint8_t listTicket, cycTicket;
  uint8_t readArea;
  uint16_t readOffset;
  uint16_t vlxSlot;
  uint16_t pendingError;
  uint8_t writeSlot;
  uint8_t varOffset;    /* 0 or 8: variable 0 or 1 of the shared variable function */
  uint8_t state;
  uint8_t flagsTaken;   /* the use-flag bits this instance set */
  float loadValue;      /* the value its write slot sends */
  /* inputs and outputs */
  uint8_t Enable;
  uint8_t Busy, Active, Limiting, Error;
} MC_LimitLoad_typ;

typedef struct MC_KV_VelocityControl_typ {
  ORV10AXIS_typ* Axis;
  float Velocity;          /* speed set value, units/s */
  float AdditiveVelocity;  /* additive speed set value, units/s */
  float FilterValue;       /* value of the set-current filter 3 */
  uint8_t FilterMode;      /* 32 or 40 */
  float Acceleration, Deceleration;
  float ProportionalGain, IntegralTime;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t enableCopy;
  float speed, additive, additiveMotor, filter;
  uint8_t modeLatch;
  float accel, decel;
  float gain, integralTime;
  uint8_t ctrlFlag;
  uint8_t activeLatch, busyLatch, abortedLatch, errorLatch;
  uint16_t internalError;
  uint8_t writtenLatch, stopping;
  uint16_t state;
  int16_t savedState, nextState;
  uint16_t varSlot;
  uint8_t cycTicket, listTicket, lockTicket;
  uint8_t writeSlot[3];
  uint16_t arithSlot;
  float savedGain, savedIntegral, savedPrediction;
  uint16_t savedEncoder;
  uint16_t pendingError;
  uint8_t lockHeld;        /* the channel's velocity-control lock is this instance's */
  uint8_t varCreated;      /* the variable function existed at the start */
  /* inputs and outputs */
  uint8_t Enable, WriteCtrlParameters;
  uint8_t Active, Busy, CommandAborted, Error, CtrlParametersWritten;
} MC_KV_VelocityControl_typ;

typedef struct MC_KV_TorqueControl_typ {
  ORV10AXIS_typ* Axis;
  float Torque;
  float TorqueRamp;     /* 0 none; negative is refused */
  float PosSpeedLimit;  /* upper speed limit, units/s */
  float NegSpeedLimit;  /* lower speed limit (negative), units/s */
  float Acceleration;   /* units/s^2; 0 or less: the axis's maximum */
  uint16_t Mode;        /* bit 0 no homing needed, 1 window from the axis, 2 narrowed window, 3 time limit */
  float TimeLimit;      /* s, 0 to 3600 */
  uint16_t StartParID;  /* 0, or the ParID whose event starts the function */
  uint16_t TorqueParID; /* 0, or the ParID the set torque comes from */
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t enableCopy, updateFlag, startFlag;
  float torqueDrv, rampDrv, upperDrv, lowerDrv, accelDrv;
  uint16_t modeCopy;
  uint32_t timeLimitUs;
  uint16_t startParIdCopy, torqueParIdCopy;
  uint8_t inTorqueLatch, busyLatch, activeLatch, abortedLatch, errorLatch;
  uint8_t statusHigh;
  uint16_t internalError, pendingError;
  uint8_t updateDoneLatch, readyLatch, bit2Latch;
  uint8_t state;
  int16_t savedState, nextState;
  uint8_t cmdTicket, cycTicket, listTicket;
  uint16_t statusImgPos;
  uint8_t statusArea;
  uint16_t fnSlot;      /* the status packer, type 19 */
  uint16_t statusWord;
  uint8_t counterSnapshot, hold;
  uint32_t timerStart;
  float torqueConstant; /* ParID 55 as read */
  /* inputs and outputs */
  uint8_t Enable, Update, StartSignal;
  uint8_t InTorque, Busy, Active, CommandAborted, Error;
  uint8_t UpdateDone, ReadyToStart, DriveStatusBit2;
  uint32_t cmdCount;  /* the axis's command count with cmdTicket */
} MC_KV_TorqueControl_typ;

typedef struct MC_KV_LimitLoad_typ {
  ORV10AXIS_typ* Axis;
  float PosLimit1, PosLimit2, NegLimit1, NegLimit2;  /* not negative */
  uint8_t Mode;         /* 0, or 1: the additive current output of the limiter too */
  uint16_t PosLimit1ParID, PosLimit2ParID, NegLimit1ParID, NegLimit2ParID;  /* 0: the value */
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t modeCopy;
  uint8_t updateTaken;
  uint8_t busyLatch, activeLatch, limitingLatch, errorLatch, updateDoneLatch;
  uint16_t internalError;
  uint8_t nextState;
  uint8_t listTicket, cycTicket;
  uint16_t readOffset;
  uint8_t readArea;
  uint16_t vlxSlot;
  uint16_t pendingError;
  float lastValue[4];
  uint16_t lastParId[4];
  uint8_t writeMask;    /* bits 0-3: the values, 4-7: the limiter inputs */
  uint8_t firstPass, created, flagsTaken;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Enable, Update;
  uint8_t Busy, Active, Limiting, Error, UpdateDone;
} MC_KV_LimitLoad_typ;

typedef struct MC_KV_LimitLoadCam_typ {
  ORV10AXIS_typ* Axis;
  uint16_t PosCamIndex;    /* 0 to 20, 0 none */
  int32_t PosInputFactor;  /* not negative */
  int32_t PosOutputFactor;
  uint16_t NegCamIndex;
  int32_t NegInputFactor;
  int32_t NegOutputFactor;
  uint8_t Mode;            /* 0, or 1: the additive current output of the limiter too */
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t modeCopy;
  uint8_t updateTaken;
  uint8_t busyLatch, activeLatch, limitingLatch, errorLatch, updateDoneLatch;
  uint16_t internalError;
  uint8_t nextState;
  uint8_t listTicket, cycTicket;
  uint16_t readOffset;
  uint8_t readArea;
  uint16_t curveSlot;      /* the first of the two curve functions */
  uint16_t pendingError;
  uint16_t lastCam[2];
  int32_t lastIn[2], lastOut[2];
  uint8_t firstPass, created, flagsTaken;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Enable, Update;
  uint8_t Busy, Active, Limiting, Error, UpdateDone;
} MC_KV_LimitLoadCam_typ;

MC_EXPORT void MC_TorqueControl(MC_TorqueControl_typ* inst);
MC_EXPORT void MC_LimitLoad(MC_LimitLoad_typ* inst);
MC_EXPORT void MC_KV_LimitLoad(MC_KV_LimitLoad_typ* inst);
MC_EXPORT void MC_KV_LimitLoadCam(MC_KV_LimitLoadCam_typ* inst);
MC_EXPORT void MC_KV_VelocityControl(MC_KV_VelocityControl_typ* inst);
MC_EXPORT void MC_KV_TorqueControl(MC_KV_TorqueControl_typ* inst);

#ifdef __cplusplus
}
#endif
#endif

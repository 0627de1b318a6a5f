/* The motion library's single-axis move blocks: absolute, additive and velocity moves,
 * halt, the end of a cam or gear coupling, the moves with a stop after a trigger, and the
 * stop block, the jog blocks, and the set-up of an axis's period and unit factor. Each exported block
 * takes the address of its IEC instance and is called
 * once per task cycle; the instances' fields are in declaration order (inputs, outputs,
 * then the block's own words). */
#ifndef ORV10_MC_MOVE_H
#define ORV10_MC_MOVE_H
#include <stdint.h>
#include "orv10/nc_list.h"
#include "orv10/mc/mc_admin.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MC_MoveAbsolute_typ {
  ORV10AXIS_typ* Axis;
  float Position, Velocity, Acceleration, Deceleration;
  uint8_t Direction;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t dirCode, listTicket;
  int32_t posDrv;
  float velDrv, accDrv, decDrv;
  uint8_t state;
  int32_t targetBase;
  uint16_t internalError;
  uint8_t ticket, prevTicket;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, CommandAborted, Error;
  /* internal: the block's own words */
  uint8_t executeMem, startPending, doneLatch, abortLatch, errorFlag;
  uint32_t count;  /* the axis's command count with the ticket */
} MC_MoveAbsolute_typ;

typedef struct MC_MoveAdditive_typ {
  ORV10AXIS_typ* Axis;
  float Distance, Velocity, Acceleration, Deceleration;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  int32_t distDrv;
  float velDrv, accDrv, decDrv;
  int32_t targetInPeriod, targetBase;
  uint16_t internalError;
  uint8_t state, listTicket, ticket, prevTicket;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, CommandAborted, Error;
  /* internal: the block's own words */
  uint8_t executeMem, startPending, doneLatch, abortLatch, errorFlag;
  uint32_t count;  /* the axis's command count with the ticket */
} MC_MoveAdditive_typ;

typedef struct MC_MoveVelocity_typ {
  ORV10AXIS_typ* Axis;
  float Velocity, Acceleration, Deceleration;
  uint8_t Direction;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  float velDrv, accDrv, decDrv;
  uint8_t dirCode, listTicket;
  uint16_t internalError;
  uint8_t state, ticket;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t InVelocity, Busy, CommandAborted, Error;
  /* internal: the block's own words */
  uint8_t executeMem, startPending, inVelLatch, abortLatch, errorFlag;
  uint32_t count;  /* the axis's command count with the ticket */
} MC_MoveVelocity_typ;

typedef struct MC_Halt_typ {
  ORV10AXIS_typ* Axis;
  float Deceleration;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  float decDrv;
  uint16_t internalError;
  uint8_t state, ticket, listTicket;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, CommandAborted, Error;
  /* internal: the block's own words */
  uint8_t executeMem, startPending, doneLatch, abortLatch, errorFlag;
  uint32_t count;  /* the axis's command count with the ticket */
} MC_Halt_typ;

/* MC_CamOut and MC_GearOut share one layout. */
typedef struct MC_CamOut_typ {
  ORV10AXIS_typ* Axis;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint16_t internalError;
  uint8_t state, listTicket, ticket;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
  /* internal: the block's own words */
  uint8_t executeMem, doneLatch, errorFlag;
  uint32_t count;  /* the axis's command count with the ticket */
} MC_CamOut_typ;
typedef MC_CamOut_typ MC_GearOut_typ;

typedef struct MC_KV_MoveAbsoluteTriggStop_typ {
  ORV10AXIS_typ* Axis;
  MC_TRIGGER_REF TriggerInput;
  float Position, Velocity, Acceleration, Deceleration;
  uint8_t Direction;
  float StopDistance;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  int32_t posDrv;
  float velDrv, accDrv, decDrv;
  int32_t stopDistDrv;
  uint8_t trigger[4];
  uint8_t dirCode;
  uint16_t internalError;
  int32_t targetBase;
  uint8_t state, listTicket, ticket, prevTicket;
  /* inputs and outputs */
  uint8_t Execute, TriggerStopVariant;
  uint8_t Done, Busy, CommandAborted, Error;
  /* internal: the block's own words */
  uint8_t variantSample, executeMem, startPending, doneLatch, abortLatch, errorFlag;
  uint32_t count;  /* the axis's command count with the ticket */
} MC_KV_MoveAbsoluteTriggStop_typ;

typedef struct MC_KV_MoveAdditiveTriggStop_typ {
  ORV10AXIS_typ* Axis;
  MC_TRIGGER_REF TriggerInput;
  float Distance, Velocity, Acceleration, Deceleration, StopDistance;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  int32_t distDrv;
  float velDrv, accDrv, decDrv;
  int32_t stopDistDrv;
  uint8_t trigger[4];
  uint16_t internalError;
  uint8_t state;
  int32_t targetBase;
  float targetInPeriod;  /* kept as REAL */
  uint8_t listTicket, ticket, prevTicket;
  /* inputs and outputs */
  uint8_t Execute, TriggerStopVariant;
  uint8_t Done, Busy, CommandAborted, Error;
  /* internal: the block's own words */
  uint8_t variantSample, executeMem, startPending, doneLatch, abortLatch, errorFlag;
  uint32_t count;  /* the axis's command count with the ticket */
} MC_KV_MoveAdditiveTriggStop_typ;

typedef struct MC_KV_MoveVelocityTriggStop_typ {
  ORV10AXIS_typ* Axis;
  MC_TRIGGER_REF TriggerInput;
  float Velocity, Acceleration, Deceleration;
  uint8_t Direction;
  float StopDistance;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  float velDrv, accDrv, decDrv;
  uint8_t dirCode;
  uint16_t internalError;
  uint8_t trigger[4];
  uint8_t state;
  int32_t stopDistDrv;
  uint8_t listTicket, ticket, prevTicket;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, CommandAborted, Error;
  /* internal: the block's own words */
  uint8_t executeMem, startPending, doneLatch, abortLatch, errorFlag;
  uint32_t count;  /* the axis's command count with the ticket */
} MC_KV_MoveVelocityTriggStop_typ;

typedef struct MC_Stop_typ {
  ORV10AXIS_typ* Axis;
  float Deceleration;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint16_t internalError;
  float decDrv;
  uint8_t state, ticket;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, CommandAborted, Error;
  /* internal: the block's own words */
  uint8_t executeMem, errorFlag, abortLatch;
  uint32_t count;  /* the axis's command count with the ticket */
} MC_Stop_typ;

typedef struct MC_KV_InitModPos_typ {
  ORV10AXIS_typ* Axis;
  uint32_t Period;
  uint32_t Factor;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint32_t periodCopy, factorCopy;
  uint16_t internalError;
  uint8_t state, listTicket;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
  /* internal: the block's own words */
  uint8_t errorLatch, executeLatch;
} MC_KV_InitModPos_typ;

typedef struct MC_KV_JogVelocity_typ {
  ORV10AXIS_typ* Axis;
  float Velocity, Acceleration, Deceleration;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  float velDrv, accDrv, decDrv;
  uint8_t spare, posSample, negSample, activeL, busyL, abortL, errorL, joggingL;
  uint16_t internalError;
  uint8_t dirCode, state, cmdKind, movingL, ticket, listTicket;
  uint16_t deferredError;
  float lastVel, lastAcc, lastDec;
  /* inputs and outputs */
  uint8_t Enable, JogPositive, JogNegative;
  uint8_t Active, Busy, CommandAborted, Error, Jogging;
} MC_KV_JogVelocity_typ;

typedef struct MC_KV_JogLimitPosition_typ {
  ORV10AXIS_typ* Axis;
  float Velocity, Acceleration, Deceleration, LowerLimit, UpperLimit;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  float velDrv, accDrv, decDrv;
  int32_t lowerDrv, upperDrv;
  uint8_t spare, posSample, negSample, activeL, busyL, abortL, errorL, joggingL;
  uint16_t internalError;
  uint8_t limitL, dirCode, state, cmdKind, ticket, listTicket;
  float lastVel, lastAcc, lastDec;
  int32_t posToSend, enablePeriodBase, periodBase;
  uint16_t deferredError;
  uint8_t movingL;
  /* inputs and outputs */
  uint8_t Enable, JogPositive, JogNegative;
  uint8_t Active, Busy, CommandAborted, Error, Jogging, LimitReached;
} MC_KV_JogLimitPosition_typ;

typedef struct MC_KV_JogTargetPosition_typ {
  ORV10AXIS_typ* Axis;
  float Velocity, Acceleration, Deceleration, TargetPosition;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  float velDrv, accDrv, decDrv;
  int32_t targetDrv;
  uint8_t spare, targetSample, posSample, negSample, activeL, busyL, abortL, errorL;
  uint16_t internalError;
  uint8_t joggingL, movingTargetL, targetL, state, cmdKind, dirCode, ticket, listTicket, movingL;
  float lastVel, lastAcc, lastDec;
  int32_t enablePeriodBase, periodBase, posToSend;
  uint16_t deferredError;
  /* inputs and outputs */
  uint8_t Enable, TargetMode, JogPositive, JogNegative;
  uint8_t Active, Busy, CommandAborted, Error, Jogging, MovingToTarget, TargetReached;
} MC_KV_JogTargetPosition_typ;

MC_EXPORT void MC_MoveAbsolute(MC_MoveAbsolute_typ* inst);
MC_EXPORT void MC_MoveAdditive(MC_MoveAdditive_typ* inst);
MC_EXPORT void MC_MoveVelocity(MC_MoveVelocity_typ* inst);
MC_EXPORT void MC_Halt(MC_Halt_typ* inst);
MC_EXPORT void MC_CamOut(MC_CamOut_typ* inst);
MC_EXPORT void MC_GearOut(MC_GearOut_typ* inst);
MC_EXPORT void MC_KV_MoveAbsoluteTriggStop(MC_KV_MoveAbsoluteTriggStop_typ* inst);
MC_EXPORT void MC_KV_MoveAdditiveTriggStop(MC_KV_MoveAdditiveTriggStop_typ* inst);
MC_EXPORT void MC_KV_MoveVelocityTriggStop(MC_KV_MoveVelocityTriggStop_typ* inst);
MC_EXPORT void MC_Stop(MC_Stop_typ* inst);
MC_EXPORT void MC_KV_InitModPos(MC_KV_InitModPos_typ* inst);
MC_EXPORT void MC_KV_JogVelocity(MC_KV_JogVelocity_typ* inst);
MC_EXPORT void MC_KV_JogLimitPosition(MC_KV_JogLimitPosition_typ* inst);
MC_EXPORT void MC_KV_JogTargetPosition(MC_KV_JogTargetPosition_typ* inst);

#ifdef __cplusplus
}
#endif
#endif

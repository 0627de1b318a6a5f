/* The jog engine JogMove: while Enable is TRUE it keeps a jog block ready and turns
 * each press, release or parameter change of its two buttons into a new command, a basis
 * movement (velocity, to a limit, or to a target in the period) or a halt. Both buttons
 * released or both pressed halt the axis. The jog blocks (mc_jog_blocks.c) copy their
 * instances into a cleared JogMoveData record, call the engine with their FB id and copy
 * the record back. */
#ifndef MC_JOG_MOVE_H
#define MC_JOG_MOVE_H
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MC_JOG_VELOCITY 118u
#define MC_JOG_LIMIT    119u
#define MC_JOG_TARGET   120u

typedef struct JogMoveData {
  ORV10AXIS_typ* Axis;
  float Velocity, Acceleration, Deceleration;
  float LowerLimit, UpperLimit;
  float TargetPosition;
  uint16_t ErrorID;
  uint8_t ticket;
  uint32_t count;               /* the command count drawn with the ticket (mc_owner.h) */
  ORV10AXIS_typ* lastAxis;
  float velDrv, accDrv, decDrv;
  float lastVel, lastAcc, lastDec;
  int32_t lowerDrv, upperDrv;
  int32_t targetDrv;
  uint16_t internalError;
  uint16_t deferredError;
  uint8_t dirCode;
  uint8_t state;
  uint8_t cmdKind;
  uint8_t listTicket;
  int32_t posToSend;
  int32_t enablePeriodBase, periodBase;
  uint8_t Enable, JogPositive, JogNegative, TargetMode;
  uint8_t Active, Busy, CommandAborted, Error, Jogging, LimitReached, MovingToTarget, TargetReached;
  uint8_t spare, posSample, negSample, targetSample;
  uint8_t activeL, busyL, abortL, errorL, joggingL, limitL, movingTargetL, targetL;
  uint8_t movingL;
} JogMoveData;

/* One call of a jog block of FB id `type` (118, 119 or 120). */
void JogMove(JogMoveData* d, uint16_t type);

#ifdef __cplusplus
}
#endif
#endif

/* The cyclic move engine CyclicMove: an axis follows set values that the application
 * computes in every task cycle. The engine has the NC manager set up a data point from
 * the controller to the drive (568/354), configures one of the drive's receive channels
 * to receive it (mc_master_send.h), writes the new set value into that data point in
 * every call, and starts the drive in its cyclic position or speed mode; a block may
 * name a drive ParID as the source instead. The velocity blocks (and the position block
 * with a second ParID) put a drive function block (resource type 2) between the source
 * and the drive's set-value input. The four blocks (mc_cyclic_move_blocks.c) copy their
 * instances into a CyclicMoveData record, call the engine with their FB id and copy the
 * record back. The set-value arithmetic is pure and tested alone.
 *
 * States: 0 disabled, 1 claim and data point, 13 wait for the data point, 2 and 3 set-up
 * list and outcome, 4 and 5 read of the receive channel's status, 6 and 7 start list and
 * outcome, 11 following, 8, 9, 10 halt after Enable fell, 12 aborted, 14 back to 0, 255
 * error until Enable falls. */
#ifndef MC_CYCLIC_MOVE_H
#define MC_CYCLIC_MOVE_H
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MC_FB_CYC_POSITION      84u
#define MC_FB_CYC_POSITION_EXT  124u
#define MC_FB_CYC_VELOCITY      92u
#define MC_FB_CYC_VELOCITY_EXT  125u

typedef struct CyclicMoveData {
  ORV10AXIS_typ* Axis;
  int32_t CyclicPositionInt;
  float CyclicPosition;
  uint8_t Direction;
  uint8_t InterpolationMode;
  float Velocity, Acceleration, Deceleration;
  uint16_t SetValueParID, AddParID;
  uint16_t ErrorID, UsedParID;
  ORV10AXIS_typ* lastAxis;
  uint8_t listTicket, recvLockTicket, ticket;
  uint32_t count;               /* the command count drawn with the ticket (mc_owner.h) */
  float velDrv, accDrv, decDrv;
  int32_t posDrv;
  float posFrac;
  uint8_t dirCode;
  uint8_t interpolation;
  uint8_t state;
  uint16_t sourceParID, addParID;
  uint16_t errorNumber;
  uint16_t usedParID;
  uint16_t recvChannel;
  uint16_t fbSlot;
  uint8_t Enable;
  uint8_t StartMode, IgnoreOverride, StopMode;
  uint8_t Active, Busy, CommandAborted, Error;
  uint8_t activeLatch, busyLatch, abortLatch, errorLatch;
  uint8_t startSample, overrideSample, stopSample;
  uint8_t retry;
} CyclicMoveData;

/* One call of a cyclic move block of FB id 84, 124, 92 or 125. */
void CyclicMove(CyclicMoveData* d, uint16_t fb_id);

/* A set position in user units (whole units and the rest) as drive units with `factor`:
 * *pos = whole x factor + integer part of (rest x factor), *frac the remaining fraction
 * (single precision, as the drive takes it). 0, or 29217 (outputs untouched) when the rest
 * is not finite or the position does not fit 32 bits. */
uint16_t McCyclicPositionToDrive(uint32_t factor, int32_t whole, float rest, int32_t* pos, float* frac);
/* The period base sent with set position `pos` (drive units) on an axis with period p
 * at position `period_pos` in the period of base `period_base`: 0 without a period or
 * once *off is set; a position below -1 or from p + 1 on sets *off. Otherwise the base
 * of the period nearest to the axis's position. */
int32_t McCyclicPeriodBase(int32_t pos, int32_t p, int32_t period_pos, int32_t period_base, uint8_t* off);

#ifdef __cplusplus
}
#endif
#endif

/* The motion library's cyclic move blocks: an axis follows position set values
 * (MC_KV_MoveCyclicPosition, MC_KV_MoveCyclicPositionExt) or velocity set values
 * (MC_KV_MoveCyclicVelocity, MC_KV_MoveCyclicVelocityExt) that the application writes in
 * every task cycle, sent to the drive through a data point of the network or taken from a
 * drive ParID. Enable-type blocks, called once per task cycle with the address of their
 * IEC instance; the instances' fields are in declaration order (inputs, outputs, the
 * block's own words, Enable, the Boolean outputs). */
#ifndef ORV10_MC_CYCLIC_MOVE_H
#define ORV10_MC_CYCLIC_MOVE_H
#include <stdint.h>
#include "orv10/nc_list.h"
#include "orv10/mc/mc_admin.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MC_KV_MoveCyclicPosition_typ {
  ORV10AXIS_typ* Axis;
  int32_t CyclicPositionInt;
  float CyclicPosition;
  float Velocity, Acceleration, Deceleration;
  uint16_t SetValueParID;
  uint16_t ErrorID, UsedParID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  int32_t res0;
  int32_t posDrv;
  float posFrac;
  float velDrv, accDrv, decDrv;
  uint16_t sourceParID;
  uint8_t busyLatch, abortLatch, errorLatch, activeLatch;
  uint16_t errorNumber, usedParID, recvChannel;
  uint8_t retry, res1, recvLockTicket, listTicket, ticket, state;
  /* inputs and outputs */
  uint8_t Enable;
  uint8_t Active, Busy, CommandAborted, Error;
} MC_KV_MoveCyclicPosition_typ;

typedef struct MC_KV_MoveCyclicPositionExt_typ {
  ORV10AXIS_typ* Axis;
  int32_t CyclicPositionInt;
  float CyclicPosition;
  uint8_t InterpolationMode;
  float Velocity, Acceleration, Deceleration;
  uint16_t SetValueParID, AddParID;
  uint8_t StartMode, IgnoreOverride, StopMode;
  uint16_t ErrorID, UsedParID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  int32_t posDrv;
  float posFrac;
  float velDrv, accDrv, decDrv;
  uint16_t sourceParID, addParID;
  uint8_t startSample, overrideSample, stopSample, interpolation;
  uint8_t activeLatch, busyLatch, abortLatch, errorLatch, ticket;
  uint16_t errorNumber, usedParID, recvChannel;
  uint8_t res1, recvLockTicket;
  uint16_t fbSlot;
  uint8_t listTicket, state, retry;
  /* inputs and outputs */
  uint8_t Enable;
  uint8_t Active, Busy, CommandAborted, Error;
} MC_KV_MoveCyclicPositionExt_typ;

typedef struct MC_KV_MoveCyclicVelocity_typ {
  ORV10AXIS_typ* Axis;
  float Velocity;
  uint8_t Direction;
  float Acceleration, Deceleration;
  uint16_t SetValueParID;
  uint16_t ErrorID, UsedParID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  float velDrv;
  uint8_t dirCode;
  float accDrv, decDrv;
  uint16_t sourceParID;
  uint8_t activeLatch, busyLatch, abortLatch, errorLatch;
  uint16_t errorNumber, usedParID;
  uint8_t listTicket, ticket;
  uint16_t res0;
  uint8_t res1;
  uint16_t recvChannel;
  uint8_t retry, res2, recvLockTicket;
  uint16_t fbSlot;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Enable;
  uint8_t Active, Busy, CommandAborted, Error;
} MC_KV_MoveCyclicVelocity_typ;

typedef struct MC_KV_MoveCyclicVelocityExt_typ {
  ORV10AXIS_typ* Axis;
  float Velocity;
  uint8_t Direction, InterpolationMode;
  float Acceleration, Deceleration;
  uint16_t SetValueParID, AddParID;
  uint8_t StartMode, StopMode;
  uint16_t ErrorID, UsedParID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  float velDrv, accDrv, decDrv;
  uint16_t sourceParID, addParID;
  uint8_t startSample, stopSample, dirCode, interpolation;
  uint8_t activeLatch, busyLatch, abortLatch, errorLatch;
  uint16_t errorNumber, usedParID;
  uint8_t listTicket, ticket;
  uint16_t recvChannel;
  uint8_t res1, recvLockTicket;
  uint16_t fbSlot;
  uint8_t state, retry;
  /* inputs and outputs */
  uint8_t Enable;
  uint8_t Active, Busy, CommandAborted, Error;
} MC_KV_MoveCyclicVelocityExt_typ;

MC_EXPORT void MC_KV_MoveCyclicPosition(MC_KV_MoveCyclicPosition_typ* inst);
MC_EXPORT void MC_KV_MoveCyclicPositionExt(MC_KV_MoveCyclicPositionExt_typ* inst);
MC_EXPORT void MC_KV_MoveCyclicVelocity(MC_KV_MoveCyclicVelocity_typ* inst);
MC_EXPORT void MC_KV_MoveCyclicVelocityExt(MC_KV_MoveCyclicVelocityExt_typ* inst);

#ifdef __cplusplus
}
#endif
#endif

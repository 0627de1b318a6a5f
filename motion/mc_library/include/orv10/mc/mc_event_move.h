/* The motion library's event move blocks: a basis movement prepared on the drive that
 * the drive itself starts at an edge of an event ParID (MC_KV_EventMoveAbsolute,
 * MC_KV_EventMoveAdditive, MC_KV_EventMoveVelocity). Each exported block takes the
 * address of its IEC instance and is called once per task cycle; the instances' fields
 * are in declaration order (inputs, outputs, then the block's own words). */
#ifndef ORV10_MC_EVENT_MOVE_H
#define ORV10_MC_EVENT_MOVE_H
#include <stdint.h>
#include "orv10/nc_list.h"
#include "orv10/mc/mc_admin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The drive ParID that carries the event and its edge (0 or 1). */
typedef struct MC_EVENT_REF {
  uint16_t ParID;
  uint8_t Edge;
  uint8_t res3;
} MC_EVENT_REF;

typedef struct MC_KV_EventMoveAbsolute_typ {
  ORV10AXIS_typ* Axis;
  MC_EVENT_REF Event;
  float Position, Velocity, Acceleration, Deceleration;
  uint8_t Direction;
  uint16_t Mode;
  uint16_t PositionParID;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  MC_EVENT_REF eventCopy;
  int32_t posDrv;
  float velDrv, accDrv, decDrv;
  uint16_t mode, targetParID, internalError;
  uint8_t dirCode;
  int32_t targetBase;
  uint16_t eventSlot, targetSlot;
  int16_t statusImgPos;
  uint8_t statusArea, counterSnapshot, state, cycTicket, listTicket, ticket, prevTicket;
  /* inputs and outputs */
  uint8_t Enable;
  uint8_t Done, Busy, CommandAborted, Error, WaitingForEvent;
  /* internal: the block's own words */
  uint8_t enableMem, doneLatch, waitLatch, busyLatch, abortLatch, errorLatch, armed, movementSeen, statusNotFresh;
} MC_KV_EventMoveAbsolute_typ;

typedef struct MC_KV_EventMoveAdditive_typ {
  ORV10AXIS_typ* Axis;
  MC_EVENT_REF Event;
  float Distance, Velocity, Acceleration, Deceleration;
  uint16_t Mode;
  uint16_t DistanceParID;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  MC_EVENT_REF eventCopy;
  int32_t distDrv;
  float velDrv, accDrv, decDrv;
  uint16_t mode, targetParID, internalError;
  int32_t targetBase, targetInPeriod;
  uint16_t eventSlot, targetSlot;
  int16_t statusImgPos;
  uint8_t statusArea, counterSnapshot, state, cycTicket, listTicket, ticket, prevTicket;
  /* inputs and outputs */
  uint8_t Enable;
  uint8_t Done, Busy, CommandAborted, Error, WaitingForEvent;
  /* internal: the block's own words */
  uint8_t enableMem, doneLatch, waitLatch, busyLatch, abortLatch, errorLatch, armed, movementSeen, statusNotFresh;
} MC_KV_EventMoveAdditive_typ;

typedef struct MC_KV_EventMoveVelocity_typ {
  ORV10AXIS_typ* Axis;
  MC_EVENT_REF Event;
  float Velocity, Acceleration, Deceleration;
  uint8_t Direction;
  uint16_t Mode;
  uint16_t VelocityParID;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  MC_EVENT_REF eventCopy;
  float velDrv, accDrv, decDrv;
  uint8_t dirCode, cycTicket, listTicket;
  uint16_t mode, targetParID, internalError;
  uint16_t eventSlot, targetSlot;
  int16_t statusImgPos;
  uint8_t statusArea;
  int16_t velImgPos;
  uint8_t velArea, counterSnapshot, state, ticket;
  /* inputs and outputs */
  uint8_t Enable;
  uint8_t InVelocity, Busy, CommandAborted, Error, WaitingForEvent;
  /* internal: the block's own words */
  uint8_t enableMem, inVelLatch, waitLatch, busyLatch, abortLatch, errorLatch, armed, movementSeen, statusNotFresh;
} MC_KV_EventMoveVelocity_typ;

MC_EXPORT void MC_KV_EventMoveAbsolute(MC_KV_EventMoveAbsolute_typ* inst);
MC_EXPORT void MC_KV_EventMoveAdditive(MC_KV_EventMoveAdditive_typ* inst);
MC_EXPORT void MC_KV_EventMoveVelocity(MC_KV_EventMoveVelocity_typ* inst);

#ifdef __cplusplus
}
#endif
#endif

/* The event move engine EventMove: a basis movement prepared on the drive, started by the
 * drive's event start at an edge of an event ParID watched by a comparator instance
 * (resource type 4, shared by the event blocks of a channel), its target from a named
 * ParID or from a variables instance (type 17) the engine fills. The engine sets the
 * event-start status up as a cyclic read, sends one list (567/2560) and watches the
 * status, the movement and the axis's ownership. The three blocks (mc_event_blocks.c)
 * copy their instances into an EventMoveData record, call the engine with their FB id
 * and copy the record back. */
#ifndef MC_EVENT_MOVE_H
#define MC_EVENT_MOVE_H
#include "mc_records.h"
#include "orv10/mc/mc_event_move.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct EventMoveData {
  ORV10AXIS_typ* Axis;
  float Position, Distance, Velocity, Acceleration, Deceleration;
  MC_EVENT_REF Event;
  uint8_t Direction;
  uint16_t Mode;
  uint16_t TargetParID;          /* PositionParID, DistanceParID or VelocityParID */
  uint16_t ErrorID;
  ORV10AXIS_typ* lastAxis;
  int32_t posDrv, distDrv;
  float velDrv, accDrv, decDrv;
  MC_EVENT_REF eventCopy;
  uint8_t dirCode;
  uint16_t mode, targetParID, internalError;
  uint8_t counterSnapshot, prevTicket;
  int32_t targetBase, targetInPeriod;
  uint16_t eventSlot, targetSlot;
  int16_t statusImgPos;
  uint8_t statusArea;
  int16_t velImgPos;
  uint8_t velArea;
  uint8_t state, ticket, cycTicket, listTicket;
  uint32_t count;               /* the command count drawn with the ticket (mc_owner.h) */
  uint8_t Enable;
  uint8_t Done, InVelocity, WaitingForEvent, Busy, CommandAborted, Error;
  uint8_t enableMem, doneLatch, inVelLatch, waitLatch, busyLatch, abortLatch, errorLatch;
  uint8_t armed, movementSeen, statusNotFresh;
} EventMoveData;

/* One call of block `fb` (61, 62 or 63). */
void EventMove(EventMoveData* d, uint16_t fb);

/* The edge-mode code of the event function for an edge input (1: 10, 0: 12). */
static inline uint16_t McEventEdgeCode(uint8_t edge) { return edge ? 10u : 12u; }

#ifdef __cplusplus
}
#endif
#endif

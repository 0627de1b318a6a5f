/* The three event move blocks: thin shells around the event move engine
 * (mc_event_move.h). A call whose Enable and Boolean outputs are all FALSE changes
 * nothing (a Done or InVelocity still shown when Enable fell is cleared by the call); otherwise the instance is copied into a cleared EventMoveData record,
 * the engine runs with the block's FB id, and the outputs and internal words are copied
 * back (inputs are never written back). */
#include "orv10/mc/mc_event_move.h"
#include "mc_event_move.h"
#include "orv10/mc/mc_errors.h"
#include <string.h>

#define CP_IN(f) r.f = b->f;
#define CP_OUT(f) b->f = r.f;
#define COMMON(X)                                                                                       \
  X(ErrorID) X(lastAxis) X(eventCopy) X(velDrv) X(accDrv) X(decDrv) X(mode) X(targetParID)              \
  X(internalError) X(eventSlot) X(targetSlot) X(statusImgPos) X(statusArea) X(counterSnapshot) X(state) \
  X(cycTicket) X(listTicket) X(ticket) X(count) X(Busy) X(CommandAborted) X(Error) X(WaitingForEvent)            \
  X(enableMem) X(waitLatch) X(busyLatch) X(abortLatch) X(errorLatch) X(armed) X(movementSeen)            \
  X(statusNotFresh)

#define ABS_IN(X) X(Axis) X(Event) X(Position) X(Velocity) X(Acceleration) X(Deceleration) X(Direction) X(Mode) \
  X(Enable)
#define ABS_WORDS(X) COMMON(X) X(posDrv) X(dirCode) X(targetBase) X(prevTicket) X(Done) X(doneLatch)
void MC_KV_EventMoveAbsolute(MC_KV_EventMoveAbsolute_typ* b) {
  if (!b->Enable && !b->Done && !b->WaitingForEvent && !b->Busy && !b->CommandAborted && !b->Error) return;
  EventMoveData r;
  memset(&r, 0, sizeof r);
  ABS_IN(CP_IN)
  ABS_WORDS(CP_IN)
  r.TargetParID = b->PositionParID;
  EventMove(&r, mcFB_EVENT_MOVE_ABSOLUTE);
  ABS_WORDS(CP_OUT)
}

#define ADD_IN(X) X(Axis) X(Event) X(Distance) X(Velocity) X(Acceleration) X(Deceleration) X(Mode) X(Enable)
#define ADD_WORDS(X) COMMON(X) X(distDrv) X(targetBase) X(targetInPeriod) X(prevTicket) X(Done) X(doneLatch)
void MC_KV_EventMoveAdditive(MC_KV_EventMoveAdditive_typ* b) {
  if (!b->Enable && !b->Done && !b->WaitingForEvent && !b->Busy && !b->CommandAborted && !b->Error) return;
  EventMoveData r;
  memset(&r, 0, sizeof r);
  ADD_IN(CP_IN)
  ADD_WORDS(CP_IN)
  r.TargetParID = b->DistanceParID;
  EventMove(&r, mcFB_EVENT_MOVE_ADDITIVE);
  ADD_WORDS(CP_OUT)
}

#define VEL_IN(X) X(Axis) X(Event) X(Velocity) X(Acceleration) X(Deceleration) X(Direction) X(Mode) X(Enable)
#define VEL_WORDS(X) COMMON(X) X(dirCode) X(velImgPos) X(velArea) X(InVelocity) X(inVelLatch)
void MC_KV_EventMoveVelocity(MC_KV_EventMoveVelocity_typ* b) {
  if (!b->Enable && !b->InVelocity && !b->WaitingForEvent && !b->Busy && !b->CommandAborted && !b->Error) return;
  EventMoveData r;
  memset(&r, 0, sizeof r);
  VEL_IN(CP_IN)
  VEL_WORDS(CP_IN)
  r.TargetParID = b->VelocityParID;
  EventMove(&r, mcFB_EVENT_MOVE_VELOCITY);
  VEL_WORDS(CP_OUT)
}

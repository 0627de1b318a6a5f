/* The four cyclic move blocks: thin shells around the cyclic move engine
 * (mc_cyclic_move.h). A call of a block whose Enable and Boolean outputs are all FALSE
 * changes nothing; otherwise the instance is copied into a cleared CyclicMoveData
 * record, the engine runs with the block's FB id, and the outputs and internal words are
 * copied back (inputs are never written back). Fields a block lacks stay 0. */
#include "orv10/mc/mc_cyclic_move.h"
#include "mc_cyclic_move.h"
#include <string.h>

#define CP_IN(f) r.f = b->f;
#define CP_OUT(f) b->f = r.f;

#define COMMON_IN(X) X(Axis) X(Velocity) X(Acceleration) X(Deceleration) X(SetValueParID) X(Enable)
#define COMMON_WORDS(X) \
  X(ErrorID) X(UsedParID) X(lastAxis) X(velDrv) X(accDrv) X(decDrv) X(sourceParID) X(activeLatch) \
  X(busyLatch) X(abortLatch) X(errorLatch) X(errorNumber) X(usedParID) X(recvChannel) X(retry)        \
  X(recvLockTicket) X(listTicket) X(ticket) X(count) X(state) X(Active) X(Busy) X(CommandAborted) X(Error)

#define RUN_BLOCK(fb, INPUTS, WORDS)                                      \
  if (!b->Enable && !b->Busy && !b->CommandAborted && !b->Error) return; \
  CyclicMoveData r;                                                       \
  memset(&r, 0, sizeof r);                                                \
  COMMON_IN(CP_IN)                                                        \
  INPUTS(CP_IN)                                                           \
  COMMON_WORDS(CP_IN)                                                     \
  WORDS(CP_IN)                                                            \
  CyclicMove(&r, fb);                                                     \
  COMMON_WORDS(CP_OUT)                                                    \
  WORDS(CP_OUT)

#define POS_IN(X) X(CyclicPositionInt) X(CyclicPosition)
#define POS_WORDS(X) X(posDrv) X(posFrac)
void MC_KV_MoveCyclicPosition(MC_KV_MoveCyclicPosition_typ* b) { RUN_BLOCK(MC_FB_CYC_POSITION, POS_IN, POS_WORDS) }

#define POSX_IN(X) POS_IN(X) X(InterpolationMode) X(AddParID) X(StartMode) X(IgnoreOverride) X(StopMode)
#define POSX_WORDS(X) POS_WORDS(X) X(addParID) X(startSample) X(overrideSample) X(stopSample) X(interpolation) X(fbSlot)
void MC_KV_MoveCyclicPositionExt(MC_KV_MoveCyclicPositionExt_typ* b) {
  RUN_BLOCK(MC_FB_CYC_POSITION_EXT, POSX_IN, POSX_WORDS)
}

#define VEL_IN(X) X(Direction)
#define VEL_WORDS(X) X(dirCode) X(fbSlot)
void MC_KV_MoveCyclicVelocity(MC_KV_MoveCyclicVelocity_typ* b) { RUN_BLOCK(MC_FB_CYC_VELOCITY, VEL_IN, VEL_WORDS) }

#define VELX_IN(X) VEL_IN(X) X(InterpolationMode) X(AddParID) X(StartMode) X(StopMode)
#define VELX_WORDS(X) VEL_WORDS(X) X(addParID) X(startSample) X(stopSample) X(interpolation)
void MC_KV_MoveCyclicVelocityExt(MC_KV_MoveCyclicVelocityExt_typ* b) {
  RUN_BLOCK(MC_FB_CYC_VELOCITY_EXT, VELX_IN, VELX_WORDS)
}

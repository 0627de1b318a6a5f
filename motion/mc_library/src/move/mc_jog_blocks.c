/* The three jog blocks: thin shells around the jog engine (mc_jog_move.h). A call with
 * Enable, Busy, CommandAborted and Error all FALSE returns at once; otherwise the
 * instance is copied into a cleared JogMoveData record, the engine runs with the block's
 * FB id, and the outputs and internal words are copied back (inputs never). */
#include "orv10/mc/mc_move.h"
#include "mc_jog_move.h"
#include <string.h>

#define CP_IN(f) r.f = b->f;
#define CP_OUT(f) b->f = r.f;
#define JOG_COMMON(X) \
  X(ErrorID) X(lastAxis) X(velDrv) X(accDrv) X(decDrv) X(spare) X(posSample) X(negSample) X(activeL) X(busyL) \
  X(abortL) X(errorL) X(joggingL) X(internalError) X(dirCode) X(state) X(cmdKind) X(movingL) X(ticket) X(count) \
  X(listTicket) X(deferredError) X(lastVel) X(lastAcc) X(lastDec) X(Active) X(Busy) X(CommandAborted) X(Error) \
  X(Jogging)
#define JOG_IN(X) X(Axis) X(Velocity) X(Acceleration) X(Deceleration) X(Enable) X(JogPositive) X(JogNegative)

#define RUN_JOG(type, INPUTS, WORDS) \
  if (!b->Enable && !b->Busy && !b->CommandAborted && !b->Error) return; \
  JogMoveData r;                     \
  memset(&r, 0, sizeof r);           \
  INPUTS(CP_IN)                      \
  WORDS(CP_IN)                       \
  JogMove(&r, type);                 \
  WORDS(CP_OUT)

void MC_KV_JogVelocity(MC_KV_JogVelocity_typ* b) { RUN_JOG(MC_JOG_VELOCITY, JOG_IN, JOG_COMMON) }

#define LIMIT_IN(X) JOG_IN(X) X(LowerLimit) X(UpperLimit)
#define LIMIT_WORDS(X) JOG_COMMON(X) X(lowerDrv) X(upperDrv) X(limitL) X(posToSend) X(enablePeriodBase) \
  X(periodBase) X(LimitReached)
void MC_KV_JogLimitPosition(MC_KV_JogLimitPosition_typ* b) { RUN_JOG(MC_JOG_LIMIT, LIMIT_IN, LIMIT_WORDS) }

#define TARGET_IN(X) JOG_IN(X) X(TargetPosition) X(TargetMode)
#define TARGET_WORDS(X) JOG_COMMON(X) X(targetDrv) X(targetSample) X(movingTargetL) X(targetL) X(posToSend) \
  X(enablePeriodBase) X(periodBase) X(MovingToTarget) X(TargetReached)
void MC_KV_JogTargetPosition(MC_KV_JogTargetPosition_typ* b) { RUN_JOG(MC_JOG_TARGET, TARGET_IN, TARGET_WORDS) }

/* The nine basic move blocks: thin shells around the move engine (mc_basis_move.h).
 * A call of a block whose Execute and Boolean outputs are all FALSE changes nothing;
 * otherwise the block's instance is copied into a cleared BasisMoveData record, the
 * engine runs with the block's FB id, and the outputs and internal words are copied back
 * (inputs are never written back). Fields a block lacks stay 0 in the record. */
#include "orv10/mc/mc_move.h"
#include "mc_basis_move.h"
#include <string.h>

/* The field lists below are expanded with CP_IN or CP_OUT as X. Both macros use the names r and b,
   so they compile only in a function that has the record r and the block pointer b. Each brings
   its own semicolon, so the lists need no separators. */
#define CP_IN(f) r.f = b->f;
#define CP_OUT(f) b->f = r.f;

/* The words every block with CommandAborted keeps, beside its own. */
#define COMMON_WORDS(X) \
  X(ErrorID) X(lastAxis) X(internalError) X(state) X(listTicket) X(ticket) X(count) X(Busy) X(Error) \
  X(executeMem) X(errorFlag)
/* Kept apart from COMMON_WORDS because MC_CamOut and MC_GearOut, which use OUT_WORDS, do without
   these three fields. */
#define ABORT_WORDS(X) X(CommandAborted) X(abortLatch) X(startPending)
#define DYN_WORDS(X) X(velDrv) X(accDrv) X(decDrv)

/* INPUTS is expanded once, inwards; WORDS is expanded in both directions. An internal word missing
   from WORDS would reach the engine as 0 in each call and its new value would be dropped. The
   macro declares r, so it fits once in a scope. */
#define RUN_BLOCK(type, INPUTS, WORDS)        \
  BasisMoveData r;                            \
  memset(&r, 0, sizeof r);                    \
  INPUTS(CP_IN)                               \
  WORDS(CP_IN)                                \
  BasisMove(&r, type);                        \
  WORDS(CP_OUT)

#define ABS_IN(X) X(Axis) X(Position) X(Velocity) X(Acceleration) X(Deceleration) X(Direction) X(Execute)
#define ABS_WORDS(X) COMMON_WORDS(X) ABORT_WORDS(X) DYN_WORDS(X) \
  X(dirCode) X(posDrv) X(targetBase) X(prevTicket) X(Done) X(doneLatch)
void MC_MoveAbsolute(MC_MoveAbsolute_typ* b) {
  /* With Execute FALSE the engine still runs while one of the outputs is TRUE, so it can end a
     running command and update the outputs. */
  if (!b->Execute && !b->Done && !b->Busy && !b->CommandAborted && !b->Error) return;
  RUN_BLOCK(MC_MOVE_ABSOLUTE, ABS_IN, ABS_WORDS)
}

#define ADD_IN(X) X(Axis) X(Distance) X(Velocity) X(Acceleration) X(Deceleration) X(Execute)
#define ADD_WORDS(X) COMMON_WORDS(X) ABORT_WORDS(X) DYN_WORDS(X) \
  X(distDrv) X(targetInPeriod) X(targetBase) X(prevTicket) X(Done) X(doneLatch)
void MC_MoveAdditive(MC_MoveAdditive_typ* b) {
  if (!b->Execute && !b->Done && !b->Busy && !b->CommandAborted && !b->Error) return;
  RUN_BLOCK(MC_MOVE_ADDITIVE, ADD_IN, ADD_WORDS)
}

#define VEL_IN(X) X(Axis) X(Velocity) X(Acceleration) X(Deceleration) X(Direction) X(Execute)
#define VEL_WORDS(X) COMMON_WORDS(X) ABORT_WORDS(X) DYN_WORDS(X) X(dirCode) X(InVelocity) X(inVelLatch)
void MC_MoveVelocity(MC_MoveVelocity_typ* b) {
  if (!b->Execute && !b->Busy && !b->CommandAborted && !b->Error) return;
  RUN_BLOCK(MC_MOVE_VELOCITY, VEL_IN, VEL_WORDS)
}

#define HALT_IN(X) X(Axis) X(Deceleration) X(Execute)
/* A halt has Deceleration as its sole dynamic input, so decDrv stands here in place of DYN_WORDS. */
#define HALT_WORDS(X) COMMON_WORDS(X) ABORT_WORDS(X) X(decDrv) X(Done) X(doneLatch)
void MC_Halt(MC_Halt_typ* b) {
  if (!b->Execute && !b->Done && !b->Busy && !b->CommandAborted && !b->Error) return;
  RUN_BLOCK(MC_MOVE_HALT, HALT_IN, HALT_WORDS)
}

#define OUT_IN(X) X(Axis) X(Execute)
/* One list serves two block types, since the macros refer to fields by name and not to the struct
   type. */
#define OUT_WORDS(X) COMMON_WORDS(X) X(Done) X(doneLatch)
void MC_CamOut(MC_CamOut_typ* b) {
  if (!b->Execute && !b->Done && !b->Busy && !b->Error) return;
  RUN_BLOCK(MC_MOVE_CAM_OUT, OUT_IN, OUT_WORDS)
}
void MC_GearOut(MC_GearOut_typ* b) {
  if (!b->Execute && !b->Done && !b->Busy && !b->Error) return;
  RUN_BLOCK(MC_MOVE_GEAR_OUT, OUT_IN, OUT_WORDS)
}


void MC_KV_MoveAbsoluteTriggStop(MC_KV_MoveAbsoluteTriggStop_typ* b) {
  if (!b->Execute && !b->Done && !b->Busy && !b->CommandAborted && !b->Error) return;
  BasisMoveData r;
  memset(&r, 0, sizeof r);
  /* Written out instead of RUN_BLOCK because TriggerInput and trigger are copied as raw 4-byte
     images, which the assignment macros can't do. */
  ABS_IN(CP_IN)
  memcpy(r.TriggerInput, &b->TriggerInput, 4);
  r.StopDistance = b->StopDistance;
  r.TriggerStopVariant = b->TriggerStopVariant;
  /* The words added here and after the engine call must stay the same set, otherwise a value is
     lost between calls. */
  ABS_WORDS(CP_IN) CP_IN(stopDistDrv) CP_IN(variantSample)
  memcpy(r.trigger, b->trigger, 4);
  BasisMove(&r, MC_MOVE_ABS_TRIGG);
  ABS_WORDS(CP_OUT) CP_OUT(stopDistDrv) CP_OUT(variantSample)
  memcpy(b->trigger, r.trigger, 4);
}

/* targetInPeriod is left out because this block stores it as a float while the record holds an
   int32_t; it is converted by hand around the engine call. */
#define ADDT_WORDS(X) COMMON_WORDS(X) ABORT_WORDS(X) DYN_WORDS(X) \
  X(distDrv) X(targetBase) X(prevTicket) X(Done) X(doneLatch) X(stopDistDrv) X(variantSample)
void MC_KV_MoveAdditiveTriggStop(MC_KV_MoveAdditiveTriggStop_typ* b) {
  if (!b->Execute && !b->Done && !b->Busy && !b->CommandAborted && !b->Error) return;
  BasisMoveData r;
  memset(&r, 0, sizeof r);
  ADD_IN(CP_IN)
  memcpy(r.TriggerInput, &b->TriggerInput, 4);
  r.StopDistance = b->StopDistance;
  r.TriggerStopVariant = b->TriggerStopVariant;
  ADDT_WORDS(CP_IN)
  r.targetInPeriod = (int32_t)b->targetInPeriod;
  memcpy(r.trigger, b->trigger, 4);
  BasisMove(&r, MC_MOVE_ADD_TRIGG);
  ADDT_WORDS(CP_OUT)
  b->targetInPeriod = (float)r.targetInPeriod;
  memcpy(b->trigger, r.trigger, 4);
}

/* No variantSample here: this block has no stop variant input, so the record's TriggerStopVariant
   stays 0 from the memset. */
#define VELT_WORDS(X) COMMON_WORDS(X) ABORT_WORDS(X) DYN_WORDS(X) \
  X(dirCode) X(prevTicket) X(Done) X(doneLatch) X(stopDistDrv)
void MC_KV_MoveVelocityTriggStop(MC_KV_MoveVelocityTriggStop_typ* b) {
  if (!b->Execute && !b->Done && !b->Busy && !b->CommandAborted && !b->Error) return;
  BasisMoveData r;
  memset(&r, 0, sizeof r);
  VEL_IN(CP_IN)
  memcpy(r.TriggerInput, &b->TriggerInput, 4);
  r.StopDistance = b->StopDistance;
  VELT_WORDS(CP_IN)
  memcpy(r.trigger, b->trigger, 4);
  BasisMove(&r, MC_MOVE_VEL_TRIGG);
  VELT_WORDS(CP_OUT)
  memcpy(b->trigger, r.trigger, 4);
}

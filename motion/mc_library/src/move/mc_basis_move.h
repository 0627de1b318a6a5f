/* The move engine BasisMove: one basis movement of a single axis on its drive, as one
 * parameter list (dynamics, optional stop-after-trigger entry, one start entry) handed
 * to the NC manager, then the list's outcome, the read-back of an absolute target on an
 * axis with a period, and the supervision of ownership, ErrorStop and completion. The
 * move blocks (mc_move_blocks.c) copy their instances into a BasisMoveData record, call
 * the engine with their FB id, which is the move type, and copy the record back.
 * The target arithmetic (scaling, period targets, additive targets) is pure and tested
 * alone. */
#ifndef MC_BASIS_MOVE_H
#define MC_BASIS_MOVE_H
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MC_MOVE_ABS_TRIGG   18u
#define MC_MOVE_ADD_TRIGG   19u
#define MC_MOVE_VEL_TRIGG   20u
#define MC_MOVE_CAM_OUT     24u
#define MC_MOVE_GEAR_OUT    29u
#define MC_MOVE_HALT        30u
#define MC_MOVE_ABSOLUTE    32u
#define MC_MOVE_ADDITIVE    33u
#define MC_MOVE_VELOCITY    35u

typedef struct BasisMoveData {
  ORV10AXIS_typ* Axis;
  float Velocity, Acceleration, Deceleration;
  float Position;
  float Distance;
  uint8_t TriggerInput[4];      /* Source, Edge, PositionSource, ProbeNumber */
  float StopDistance;
  uint8_t Direction;
  uint16_t ErrorID;
  uint8_t dirCode;
  ORV10AXIS_typ* lastAxis;
  float velDrv, accDrv, decDrv;
  int32_t posDrv, distDrv, stopDistDrv;
  uint8_t trigger[4];
  int32_t targetInPeriod, targetBase;
  uint16_t internalError;
  uint8_t state;
  uint8_t ticket, listTicket, prevTicket;
  uint32_t count;               /* the command count drawn with the ticket (mc_owner.h) */
  uint8_t Execute, TriggerStopVariant;
  uint8_t Done, InVelocity, Busy, CommandAborted, Error;
  uint8_t doneLatch, inVelLatch, abortLatch;
  uint8_t errorFlag, executeMem, variantSample, startPending;
} BasisMoveData;

/* One call of a move block of FB id `type` (18, 19, 20, 24, 29, 30, 32, 33 or 35). */
void BasisMove(BasisMoveData* d, uint16_t type);

/* Absolute target t on an axis with period p from the position (c in the period, base
 * b) by the direction code (100 positive, 101 negative, 103 shortest way, 102 and 108 the
 * present period) and the window w in drive units: the period base of the target. */
int32_t McPeriodTargetBase(int32_t t, int32_t p, int32_t c, int32_t b, int32_t w, uint8_t code);
/* Additive target from the reference (period base B, position Q) by distance dist on
 * period p (0 = none): *pos the position in the period, *base its period base; the
 * start value B + Q + dist is returned. */
int32_t McAdditiveTarget(int32_t B, int32_t Q, int32_t dist, int32_t p, int32_t* pos, int32_t* base);

#ifdef __cplusplus
}
#endif
#endif

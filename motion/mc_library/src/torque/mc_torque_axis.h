/* The drive's torque function as the torque blocks use it: its ParIDs (1380 to 1387,
 * 1180 and 1181), the axis values it needs (read from the axis structure into an
 * McTorqueAxis), the axes and state codes it runs on, and the entries of its movement
 * list, each added only when it differs from the shadow copy in the axis record's list
 * shadows (1180 and 1181 at +24 and +28, shared with the move blocks, which stop the
 * function with them; 1381 to 1386 at +64 .. +87). Above mc_torque_calc, below the
 * blocks. */
#ifndef MC_TORQUE_AXIS_H
#define MC_TORQUE_AXIS_H
#include "mc_records.h"
#include "mc_torque_calc.h"
#ifdef __cplusplus
extern "C" {
#endif

#define MC_PARID_TORQUE_CMD     1380u
#define MC_PARID_TORQUE_SOURCE  1381u
#define MC_PARID_TORQUE_SET     1382u
#define MC_PARID_TORQUE_RAMP    1383u
#define MC_PARID_TORQUE_LOW     1384u
#define MC_PARID_TORQUE_HIGH    1385u
#define MC_PARID_TORQUE_ACCEL   1386u
#define MC_PARID_TORQUE_STATUS  1387u
#define MC_TORQUE_START 258u
#define MC_TORQUE_STOP  259u
#define MC_TORQUE_STATUS_ACTIVE  0x1u
#define MC_TORQUE_STATUS_REACHED 0x2u
#define MC_TORQUE_STATUS_BIT2    0x4u

/* A real axis (NC object type 1) on a drive whose hardware-type byte is 1, or 129 with
 * the byte after SimulationON at 2. */
int McTorqueAxisUsable(const ORV10AXIS_typ* axis);
/* The state codes a torque block may start from. */
int McTorqueStateAllowed(uint16_t plc_state);
void McTorqueAxisOf(const ORV10AXIS_typ* axis, McTorqueAxis* out);
/* After a restart of the drive (restart byte and restartSeen both 1) the shadows no
 * longer tell what the drive holds: invalidated, so that every value goes again. */
void McTorqueRestartShadows(const ORV10AXIS_typ* axis);
void McTorqueInvalidateShadows(MC_OBJ* obj);

typedef struct McTorqueList {
  const ORV10AXIS_typ* ax;
  MC_OBJ* obj;
  uint16_t n;
} McTorqueList;
void McTorqueListBegin(McTorqueList* l, const ORV10AXIS_typ* axis);
/* 1180 and 1181 (with `force` entered even when unchanged). */
void McTorqueEnterDecel(McTorqueList* l, float pos, float neg, int force);
/* Each returns 1 when the entry was added. */
int McTorqueEnterParId(McTorqueList* l, uint16_t source);
int McTorqueEnterTorque(McTorqueList* l, float torque);
int McTorqueEnterRamp(McTorqueList* l, float ramp);
int McTorqueEnterLow(McTorqueList* l, float v);
int McTorqueEnterHigh(McTorqueList* l, float v);
int McTorqueEnterAccel(McTorqueList* l, float v);
void McTorqueEnterCommand(McTorqueList* l, uint16_t command);

#ifdef __cplusplus
}
#endif
#endif

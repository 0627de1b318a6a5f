/* The command path of every block: the action entry of an axis's NC object (McNcaction),
 * the axis's parameter list (entries added only when their value changed, the hand-over
 * to the NC manager and the list-free test), the block error report into the axis's
 * error queue and the NC manager's trace (writeNetTraceInfo), the network watch of a busy
 * block, and the shared conversions (error class, deceleration limit, scaling to drive
 * units) with the one input check of a block's REAL inputs. */
#ifndef MC_COMMAND_H
#define MC_COMMAND_H
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MC_SUBJECT_PAR_LIST  567u
#define MC_ACTION_WRITE      512u
#define MC_ACTION_WRITE_VLX  2560u
#define MC_EVENT_ERROR       0xFFBEu
#define MC_EVENT_ABORTED     0xFFBFu
#define MC_EVENT_DONE        0xFFD7u

/* An error report of a block: the error record and its class (GetErrorType). */
typedef struct MC_ERROR_REPORT {
  ErrorRecord rec;
  uint8_t type;
} MC_ERROR_REPORT;

/* 0 accepted; 1 NC object busy; 10720 no action entry; 10721 invalid NC object; else
 * the NC manager's refusal. */
uint16_t McNcaction(const ORV10AXIS_typ* axis, uint16_t subject, uint16_t action, uint16_t fb_id);
/* The same on the object of an element (an object that is no axis: a CAN interface's
 * cyclic-data descriptor). */
uint16_t McNcactionEle(NC_OBJ_ELE* ele, uint16_t subject, uint16_t action, uint16_t fb_id);

/* Appends {ParID, value, shadow, length} at *index to the axis's list when the value
 * differs from its shadow copy (or always with force) and advances *index: 1 added, 0
 * not. An entry that does not fit (the list is full, or the value is longer than 8
 * bytes) is not written; the list is marked overflowed and its hand-over refused. */
int enterNewParamValueToParList(const ORV10AXIS_typ* axis, uint16_t* index, const void* value,
                                void* shadow, uint8_t length, uint16_t par_id);
int enterNewParamValueToParListForce(const ORV10AXIS_typ* axis, uint16_t* index, const void* value,
                                     void* shadow, uint8_t length, uint16_t par_id, int force);
/* Hands the axis's list of `entries` entries to the NC manager (subject 567 and the
 * action): the header, the axis's parameter pointer, then McNcaction's result; 29230
 * without calling it when the list overflowed (the mark is cleared). */
uint16_t McParListHandOver(const ORV10AXIS_typ* axis, uint16_t entries, uint16_t tail_count,
                           uint16_t list_mode, uint16_t entry_format, uint16_t action, uint16_t fb_id);
/* The axis's list is free: the last list ended or started, the setup semaphore is free. */
int McParListFree(const MC_OBJ* obj);

/* A block's report: (FB id x 65536 + event), the object (axis structure or 0), data
 * (low 16 bits the error number, high 16 bits the second data word). */
void writeNetTraceInfo(uint32_t fb_event, void* object, uint32_t data);
/* 1 network up (or the block idle); 0 when a busy block's drive lost its network: the
 * block's busy flags cleared, error latch set, internal error 29265, state 255. */
int checkNWStatus(const ORV10AXIS_typ* axis, const ORV10AXIS_typ* axis2, uint8_t* busy, uint8_t* error_latch,
                  uint16_t* internal_error, uint8_t* state, uint8_t* busy2);
/* The class byte of the report from its number: 2 for 29200..29699, 1 from 32768, else 0. */
MC_ERROR_REPORT* GetErrorType(MC_ERROR_REPORT* report);
/* 1 when the NC manager's service of that number was bound. */
int IsGlobalPointerAvailable(uint16_t service);
/* Replaces a deceleration of 0.1 or less by the axis's limit and caps it (always 1).
 * Works in user units: the deceleration given and the limits it is compared with. */
int CopyDecelLimit(const ORV10AXIS_typ* axis, float* deceleration);
/* The one rule for a deceleration that goes to the drive: a deceleration in user units
 * limited by CopyDecelLimit, then scaled by the axis's units factor into drive units. */
float McDecelToDrive(const ORV10AXIS_typ* axis, float user_deceleration);
double mc_min(double a, double b);
/* A position, distance or window in user units as drive units (rounded half away from
 * zero, single precision): 0, or 29217 for NaN and values outside the 32-bit range
 * (*out untouched). */
uint16_t McScaleToDrive(const MC_OBJ* obj, float units, int32_t* out);

/* The input check of a block's REAL inputs, run once in the block's input check before
 * any lock, list or command (the first refusal, 29217, is the block's error):
 * McRealsFinite: 0 when each of the n values is finite;
 * McMagnitudesOk: 0 when each of the n values is finite and not below 0 (a speed, an
 *   acceleration, a deceleration, a jerk, a time, a lag or a distance that has no sign);
 * McRealFitsI32 / McRealFitsU32: 0 when the value, as it will be truncated toward zero
 *   into the integer, is finite and inside the integer's range (*out the integer).
 * A NaN never passes, so it never takes a meaning that the block gives a small value
 * ("0.1 or less takes the axis value"). */
uint16_t McRealsFinite(unsigned n, ...);
uint16_t McMagnitudesOk(unsigned n, ...);
uint16_t McRealFitsI32(double value, int32_t* out);
uint16_t McRealFitsU32(double value, uint32_t* out);
/* 1 when the float is finite (neither NaN nor an infinity). */
int McFinite(float value);
/* The velocity of a move that must reach a target (user units): 0 when it is finite and
 * moves the axis at least the drive's smallest step per drive cycle (2^-23 drive units;
 * a smaller increment is lost in the drive's position sum, so the move would never end);
 * without the node's cycle time, when it is above 0. Else 29217. */
uint16_t McPositionVelocityOk(const MC_OBJ* obj, float velocity);

#ifdef __cplusplus
}
#endif
#endif

/* The cam automat's data rules: the automat slots of an axis's ParID table, the
 * conversions of user values into drive units (rules M, P, I, S, V), the master ParID
 * that the automat follows, the additive-ParID rule and the check of an application's
 * interval start position. Pure functions over the axis records, no platform calls;
 * the cam-coupling and automat blocks above use them when they fill a list. Rests on
 * the coupling frame (mc_couple_frame.h) of this folder and on the master position
 * transfer's receive channels (src/net). */
#ifndef MC_AUT_DATA_H
#define MC_AUT_DATA_H
#include <stdint.h>
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Automat slots of MC_PARID_TAB (real / virtual ParID by the axis's table). */
enum McAutSlot {
  MC_SLOT_POSITION = 0,
  MC_SLOT_HALT = 25,
  MC_SLOT_AUT_MASTER = 43,
  MC_SLOT_AUT_ADD_MASTER = 44,
  MC_SLOT_AUT_ADD_SLAVE = 45,
  MC_SLOT_AUT_STATE_MASTER = 46,
  MC_SLOT_AUT_START_POS = 47,
  MC_SLOT_AUT_START_MODE = 48,
  MC_SLOT_AUT_START_INTERVAL = 49,
  MC_SLOT_AUT_INTERVAL_INDEX = 50,
  MC_SLOT_AUT_INTERVAL_POS = 51,
  MC_SLOT_AUT_START_STATE = 52,
  MC_SLOT_AUT_REL_START = 53,
  MC_SLOT_AUT_MAX_MASTER_SPEED = 54,
  MC_SLOT_AUT_SLAVE_FACTOR_PARID = 55,
  MC_SLOT_AUT_SLAVE_LATCH_PARID = 56,
  MC_SLOT_AUT_EVENT_PARID1 = 57,
  MC_SLOT_AUT_SET_SIGNAL = 61,
  MC_SLOT_AUT_RESET_SIGNAL = 62,
  MC_SLOT_AUT_STATE_INDEX = 63,
  MC_SLOT_AUT_EVENT_INDEX = 64,
  MC_SLOT_AUT_EVENT_TYPE = 65,
  MC_SLOT_AUT_EVENT_ATTR = 66,
  MC_SLOT_AUT_EVENT_ACTION = 67,
  MC_SLOT_AUT_NEXT_STATE = 68,
  MC_SLOT_AUT_CAM_INDEX = 69,
  MC_SLOT_AUT_MASTER_FACTOR = 70,
  MC_SLOT_AUT_SLAVE_FACTOR = 71,
  MC_SLOT_AUT_MASTER_COMP = 72,
  MC_SLOT_AUT_SLAVE_COMP = 73,
  MC_SLOT_AUT_COMP_MODE = 74,
  MC_SLOT_AUT_REL_ENTRY = 75,
  MC_SLOT_AUT_LOCK = 76,
  MC_SLOT_AUT_COMMAND = 77,
  MC_SLOT_AUT_STATUS = 78,
  MC_SLOT_AUT_ACTUAL_STATE = 79,
  MC_SLOT_AUT_CAM_TYPE = 80,
  MC_SLOT_AUT_ACTUAL_CAM = 81,
  MC_SLOT_AUT_CAM_OFFSET = 82,
  MC_SLOT_AUT_JOLT = 83,
  MC_SLOT_AUT_ACCEL1 = 84,
  MC_SLOT_AUT_ACCEL2 = 85,
  MC_SLOT_AUT_MIN_SLAVE_SPEED = 86,
  MC_SLOT_AUT_MAX_SLAVE_SPEED = 87,
  MC_SLOT_AUT_MIN_MASTER_COMP = 88,
  MC_SLOT_AUT_MIN_SLAVE_COMP = 89,
  MC_SLOT_AUT_MAX_SLAVE_COMP = 90,
  MC_SLOT_AUT_REPEAT_INIT = 91,
  MC_SLOT_AUT_REPEAT = 92,
  MC_SLOT_AUT_SET_POSITION = 94,
  MC_SLOT_AUT_RESET_PARAMS = 95,
  MC_SLOT_AUT_FUNCTION_MODE = 96,
  MC_SLOT_AUT_MESSAGE_MODE = 97
};

/* The ParID of a slot in the axis's table (the real-axis table for ncAXIS, the virtual
 * one for ncV_AXIS); 0 where the axis has none. */
uint16_t McAutParId(const MC_OBJ* obj, unsigned slot);

/* Rule M (and rule S with the slave's record): a distance or position in user units as
 * drive units, rounded half away from zero in single precision. With `obj` NULL the
 * master is a ParID: x +/- 0.5 in double precision, truncated, no factor. 0, or 29217
 * for NaN and results outside the 32-bit range (*out untouched). */
uint16_t McAutRuleM(const MC_OBJ* obj, float x, int32_t* out);
/* Rule I: a start interval as an unsigned drive value (trunc((x + 0.5/f) f), with a
 * master ParID trunc(x + 0.5)); negative results become 0. 0, or 29217 for NaN and
 * results beyond 32 bits. */
uint16_t McAutRuleI(const MC_OBJ* obj, float x, uint32_t* out);
/* Rule V: a speed or acceleration times the axis's factor, not rounded (x unchanged
 * with `obj` NULL, a master ParID). */
float McAutRuleV(const MC_OBJ* obj, float x);

/* s as it is while the position p is not above it; else the first value s + k P (k >= 1)
 * that is at or above p (strict 0), or that exceeds it (strict 1), in closed form over
 * 64 bits. A master standing exactly on s keeps s: its start event fires at once. 0 with *out; 29217 when the
 * result leaves the 32-bit range. A period P of 0 or below leaves s as it is. */
uint16_t McPeriodStepUp(int32_t s, int32_t p, int32_t period, int strict, int32_t* out);
/* Rule P: the start position 504. `x` converted by rule M (or `raw` as it stands when
 * use_raw), then with a master axis that has a period: plus its modulo offset, stepped
 * by the period to the first value at or above the master's position `master_pos`. */
uint16_t McAutRuleP(const MC_OBJ* master, float x, int32_t raw, int use_raw, int32_t master_pos, int32_t* out);

/* The network-coupling ParID of the slave's receive slot 0 to 4 (542, 543, 548, 902,
 * 903); 0 for another slot. */
uint16_t McReceiveSlotParId(uint8_t slot);
/* The ParID the automat follows (503): on one drive the master ParID or, when it is 0,
 * the master's slot-0 ParID; otherwise the position arriving in the receive slot. */
uint16_t McAutMasterParId(const ORV10AXIS_typ* master, const ORV10AXIS_typ* slave, uint16_t master_parid,
                          uint8_t receive_slot);
/* Additive-ParID rule: 0 when the entry is to be left out (value 0 while the shadow
 * holds a binding of the library's shift instances, 35856 to 35863), else 1. */
int McAutAdditiveEntry(uint16_t value, uint16_t shadow);
/* Element 0 of IntervalStartPosition must lie within +/-2^-23: 0, else 29217. */
uint16_t McAutIntervalStartCheck(float element0);

#ifdef __cplusplus
}
#endif
#endif

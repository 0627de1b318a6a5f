/* The list steps of the blocks that configure the slave drive's cam automat as a gear
 * (MC_GearIn, MC_GearInPos, MC_KV_GearIn): the automat's slots in the slave's ParID
 * table, entries sent always (direct) or only when they differ from the shadow copy in
 * the axis's automat data (changed), state and event index entries that are taken back
 * when nothing followed them, the events of a state, the reset of the axis's automat
 * data to its template, the ParID under which the master position reaches the slave, the
 * master's speed limit and the coupling noted in the slave's record, and the bracket of
 * the list lock with the record lock around a list. Callers hold the locks each step
 * names; none of them waits. */
#ifndef MC_GEAR_LIST_H
#define MC_GEAR_LIST_H
#include <stdint.h>
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Slots of the slave's ParID table (MC_PARID_TAB) that the automat lists use. */
enum {
  MC_AS_SET_POS = 0, MC_AS_HALT = 25, MC_AS_MASTER = 43, MC_AS_MASTER_START = 47, MC_AS_MASTER_INTERVAL = 49,
  MC_AS_START_STATE = 52, MC_AS_START_DIST = 53, MC_AS_MAX_SPEED = 54, MC_AS_SET_SIGNAL = 61,
  MC_AS_RESET_SIGNAL = 62, MC_AS_STATE_IDX = 63, MC_AS_EVENT_IDX = 64, MC_AS_EV_TYPE = 65, MC_AS_EV_ATTR = 66,
  MC_AS_EV_ACTION = 67, MC_AS_EV_NEXT = 68, MC_AS_CAM_INDEX = 69, MC_AS_MASTER_FACT = 70, MC_AS_SLAVE_FACT = 71,
  MC_AS_COMP_DIST_M = 72, MC_AS_COMP_DIST_S = 73, MC_AS_COMP_MODE = 74, MC_AS_LOCK = 76, MC_AS_COMMAND = 77,
  MC_AS_ACT_STATE = 79, MC_AS_JOLT = 83, MC_AS_MAX_ACC = 84, MC_AS_MAX_ACC2 = 85, MC_AS_COMP_SPEED = 87,
  MC_AS_MIN_DIST = 88, MC_AS_RESET = 95, MC_AS_CONTROL = 96
};

/* A list being filled on the slave `ax` (its MC_OBJ `o`), `n` entries so far. */
typedef struct McGearList {
  const ORV10AXIS_typ* ax;
  MC_OBJ* o;
  uint16_t n;
} McGearList;

uint16_t McGearSlotParID(const MC_OBJ* o, unsigned slot);
/* An entry sent in every case. */
void McGearDirect(McGearList* l, unsigned slot, const void* v, uint8_t len);
void McGearDirect8(McGearList* l, unsigned slot, uint8_t v);
void McGearDirect16(McGearList* l, unsigned slot, uint16_t v);
void McGearDirect32(McGearList* l, unsigned slot, uint32_t v);
void McGearDirectF(McGearList* l, unsigned slot, float v);
/* An entry sent when `v` differs from `shadow`: 1 added. */
int McGearChanged(McGearList* l, unsigned slot, const void* v, void* shadow, uint8_t len);
void McGearChanged8(McGearList* l, unsigned slot, uint8_t v, void* shadow);
void McGearChanged16(McGearList* l, unsigned slot, uint16_t v, void* shadow);
void McGearChanged32(McGearList* l, unsigned slot, uint32_t v, void* shadow);
void McGearChangedF(McGearList* l, unsigned slot, float v, void* shadow);
/* An index entry (state or event index) at the returned place; McGearCloseIndex takes it
 * back when no entry followed it. */
uint16_t McGearOpenIndex(McGearList* l, unsigned slot, uint8_t index);
void McGearCloseIndex(McGearList* l, uint16_t at);
/* Event `ev` of state `s` (under its own event index): type, attribute (negative: none),
 * action (negative: none) and next state, each only when changed. */
void McGearEvent(McGearList* l, unsigned s, unsigned ev, uint8_t type, int attr, int64_t action, uint8_t next);
/* The same entries without the event index (for the event that the index already names). */
void McGearEventValues(McGearList* l, unsigned s, unsigned ev, uint8_t type, int attr, int64_t action,
                       uint8_t next);
/* The master and slave factors of state `s`, each only when changed. */
void McGearFactorsOf(McGearList* l, unsigned s, int32_t master_factor, int32_t slave_factor);
/* The axis's automat data back to its template: the head and the first `states` state
 * records, their speed and acceleration limits from the axis (basis-movement values on a
 * virtual axis). */
void McGearAutomatReset(MC_OBJ* o, const ORV10AXIS_typ* ax, unsigned states);
/* The ParID of the master position on the slave's drive: on the master's own drive
 * (`same_drive`) the followed ParID or else the master's set position, otherwise that of
 * the receive channel `pos_channel` (0 to 4). */
uint16_t McGearMasterPosParID(const ORV10AXIS_typ* master, uint16_t par_id, int same_drive, uint8_t pos_channel);
/* Master and slave on one drive: one drive channel, or the same interface and node. */
int McGearOneDrive(const ORV10AXIS_typ* master, const ORV10AXIS_typ* slave);
/* The maximum master speed sent to the drive (slot 54): the block's limit in drive units
 * above 0.5, else the master axis's speed above 0.5 (no master ParID), else 0.5. */
float McGearMaxMasterSpeed(float master_vel_drv, uint16_t master_par_id, const ORV10AXIS_typ* master);
/* The coupling noted in the slave's record (under its record lock): master axis, ParID,
 * the master position's ParID on the slave drive and the master's speed limit (at least
 * 0.5 with a master ParID). */
void McGearNoteCoupling(MC_OBJ* o, ORV10AXIS_typ* master, uint16_t master_par_id, uint16_t pos_par_id,
                        float master_vel_drv);
/* The slave's list free and its list lock and record lock taken (1), or nothing held (0). */
int McGearTakeList(ORV10AXIS_typ* ax, uint8_t* list_ticket);
/* Both released. */
void McGearGiveList(ORV10AXIS_typ* ax, uint8_t list_ticket);

/* The coupling list of a gear block's start (its state 12), filled by `fill` over the
 * block's own words `block` with the master position's ParID `pos_par`. */
typedef void McGearFill(McGearList* l, void* block, uint16_t pos_par);
/* Its hand-over: the list and record locks taken, the shifts reset, the list filled and
 * handed over, the coupling noted and the automat marked as `fb_id`'s, the record lock
 * released with the list lock kept (1); 0 when something was busy (nothing held). */
int McGearSendCoupling(ORV10AXIS_typ* ax, uint8_t* list_ticket, McGearFill* fill, void* block,
                       ORV10AXIS_typ* master, uint16_t master_par_id, uint16_t pos_par, float master_vel_drv,
                       uint16_t fb_id);

/* What became of a list handed over (under the slave's record lock). */
enum McGearOutcome { MC_GEAR_LIST_PENDING, MC_GEAR_LIST_ACCEPTED, MC_GEAR_LIST_ERRORSTOP, MC_GEAR_LIST_ABORTED,
                     MC_GEAR_LIST_REJECTED };
/* The list's flags read: with any outcome the list lock is given back; accepted, the
 * block waits for a fresh cyclic image (*wait_fresh, *counter_snapshot) and, unless the
 * axis is in an error stop, the axis is synchronised under the block's command ticket
 * and command count (while not stopping). The record lock stays with the caller. */
enum McGearOutcome McGearListOutcome(ORV10AXIS_typ* ax, uint8_t list_ticket, uint8_t cmd_ticket, uint32_t cmd_count,
                                     uint16_t fb_id, uint8_t* wait_fresh, uint8_t* counter_snapshot);
/* A rejected coupling taken off the axis: no active block, synchronised motion back to
 * standstill, no commanded speed (under the record lock). */
void McGearDropCoupling(MC_OBJ* o);

#ifdef __cplusplus
}
#endif
#endif

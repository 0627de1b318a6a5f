/* The coupling services that every block coupling a slave axis to a master through the
 * drive's cam automat shares (the gear blocks here, the cam-coupling blocks above):
 *   - the named views of the slave's MC_OBJ that the couplings keep: the shift fields of
 *     both kinds (McShiftKind), the coupling record (master axis, master ParID, master
 *     position ParID, master velocity) and the shadow copies of the cam automat's data;
 *   - the per-axis shift lock (lockShiftFB / unlockShiftFB: one phase shift and one
 *     offset shift per axis at a time);
 *   - ending a running coupling (StopCoupling: one halt list, then the end of the
 *     movement), resetting the shifts at a coupling start (ResetPhaseAndOffsetShift with
 *     its worker ResetShift), and the gear factors (CalculateGearFactors, over the pure
 *     McGearFactors of mc_gear_factors.h).
 * Callers hold the locks each function names; none of them waits. */
#ifndef MC_COUPLING_H
#define MC_COUPLING_H
#include <stddef.h>
#include "mc_records.h"
#include "mc_gear_factors.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- FB ids that decide the shift kind and the resource ids of the shift functions ---- */
#define MC_SHIFT_RES_PHASE  59u   /* MC_KV_Phasing */
#define MC_SHIFT_RES_OFFSET 58u   /* MC_KV_Offset */
#define MC_SHIFT_VLX_TYPE   14u   /* the drive's profile generator, used as the shift function */
#define MC_SHIFT_REG_TYPE   17u   /* the drive's variables, used as the shift register */
#define MC_SHIFT_FN_BASE    0x8C00u
#define MC_SHIFT_REG_BASE   0x8800u
#define MC_PARID_CREATE_FB  777u

/* One kind of shift of an axis. The lock pair is a ticket lock (mc_locks.h): taken
 * under the axis's record lock, released by ticket with or without it. The other words
 * are written by the lock's holder under the record lock (the mode word also by the
 * release) and read by the coupling start under it. */
typedef struct McShiftKind {
  MC_LOCK_PAIR lock;      /* lock count (0 free, 1 taken) and ticket counter */
  uint16_t mode;          /* ShiftMode of the running shift of the kind, 0 when none */
  uint8_t uncoupled;      /* 1: a shift block of the kind was enabled while uncoupled */
  uint8_t reset;          /* 1: the coupling start reset the shift to 0 */
  uint16_t parIdShadow;   /* the value last entered for the additive master/slave ParID */
} McShiftKind;

typedef struct McShiftFields {
  McShiftKind phase;
  McShiftKind offset;
  uint8_t res[6];
} McShiftFields;
ORV10_STATIC_ASSERT(sizeof(McShiftFields) == sizeof(((MC_OBJ*)0)->shift), "the shift fields fill their bytes");
ORV10_STATIC_ASSERT(offsetof(MC_OBJ, shift) % 2 == 0, "the shift fields are 2-aligned");

static inline McShiftFields* mc_shift_fields(MC_OBJ* o) { return (McShiftFields*)(void*)o->shift; }
/* The kind of a caller: FB ids 36 (MC_Phasing) and 59 (MC_KV_Phasing) shift the phase,
 * every other one the offset. */
static inline int mc_shift_is_phase(uint16_t fb_id) { return fb_id == 36u || fb_id == 59u; }
static inline McShiftKind* mc_shift_kind(MC_OBJ* o, uint16_t fb_id) {
  return mc_shift_is_phase(fb_id) ? &mc_shift_fields(o)->phase : &mc_shift_fields(o)->offset;
}

/* The coupling record of the slave: written by the coupling blocks under the slave's
 * record lock, read by the shift blocks under it. */
typedef struct McCouplingMaster {
  ORV10AXIS_typ* axis;    /* the master axis (the slave itself when a ParID is followed) */
  uint16_t parId;         /* nonzero: the coupling follows this ParID instead of an axis */
  uint16_t posParId;      /* the ParID under which the master position reaches the slave */
  float velocity;         /* the master's maximum velocity in drive units, at least 0.5 */
} McCouplingMaster;
ORV10_STATIC_ASSERT(sizeof(McCouplingMaster) <= sizeof(((MC_OBJ*)0)->couplingMaster), "the record fits");
ORV10_STATIC_ASSERT(offsetof(MC_OBJ, couplingMaster) % __alignof__(McCouplingMaster) == 0, "the record is aligned");
static inline McCouplingMaster* mc_coupling_master(MC_OBJ* o) {
  return (McCouplingMaster*)(void*)o->couplingMaster;
}

/* ---- the shadow copies of the cam automat's data (MC_AUT_DATA, the typed AutParImage
 * of mc_records.h) ---- */
/* The common group: relative start distance (i32), the master-axis ParID (u16), the
 * maximum master speed (REAL) and the start-state index (u8), at their places in the
 * image. */
#define MC_AUT_HEAD_START_DIST  28u
#define MC_AUT_HEAD_MASTER_PAR  38u
#define MC_AUT_HEAD_MAX_SPEED   32u
#define MC_AUT_HEAD_START_STATE 36u
/* A state group (26 words): word 0 the cam data index (u16) and the compensation gears
 * mode (byte 2); words 1 and 2 the master and slave factors; word 8 the minimum master
 * compensation distance; words 12 to 14 the maximum slave speed and the two maximum
 * accelerations in compensation (the axis's limits at axis initialisation), word 13 that
 * of phase 1; word 15 the jolt time; from word 16 five event records of 8 bytes (type,
 * attribute, next state, a spare byte, the action as 32 bits). */
#define MC_AUT_W_CAM_INDEX   0u
#define MC_AUT_W_MASTER_FACT 1u
#define MC_AUT_W_SLAVE_FACT  2u
#define MC_AUT_W_MIN_DIST    8u
#define MC_AUT_W_MAX_ACC     13u
#define MC_AUT_W_JOLT        15u
#define MC_AUT_W_LIMITS      12u
#define MC_AUT_W_EVENTS      16u
#define MC_AUT_EVENTS        5u
ORV10_STATIC_ASSERT(MC_AUT_HEAD_START_DIST == offsetof(AutParCommon, relStartDistance), "image head");
ORV10_STATIC_ASSERT(MC_AUT_HEAD_MASTER_PAR == offsetof(AutParCommon, masterParId), "image head");
ORV10_STATIC_ASSERT(MC_AUT_HEAD_MAX_SPEED == offsetof(AutParCommon, maxMasterSpeed), "image head");
ORV10_STATIC_ASSERT(MC_AUT_HEAD_START_STATE == offsetof(AutParCommon, startState), "image head");
ORV10_STATIC_ASSERT(4u * MC_AUT_W_MIN_DIST == offsetof(AutParState, minMasterCompDistance), "image state");
ORV10_STATIC_ASSERT(4u * MC_AUT_W_MAX_ACC == offsetof(AutParState, maxSlaveCompAccel1), "image state");
ORV10_STATIC_ASSERT(4u * MC_AUT_W_JOLT == offsetof(AutParState, joltTime), "image state");
ORV10_STATIC_ASSERT(4u * MC_AUT_W_LIMITS == offsetof(AutParState, maxSlaveCompSpeed), "image state");
ORV10_STATIC_ASSERT(4u * MC_AUT_W_EVENTS == offsetof(AutParState, event), "image state");
static inline uint8_t* mc_aut_head(MC_OBJ* o, unsigned ofs) { return o->automat.head + ofs; }
static inline uint8_t* mc_aut_word(MC_OBJ* o, unsigned state, unsigned word) {
  return (uint8_t*)&o->automat.state[state].w[word];
}
/* Byte `field` (0 type, 1 attribute, 2 next state, 4 action) of event `ev` of a state. */
static inline uint8_t* mc_aut_event(MC_OBJ* o, unsigned state, unsigned ev, unsigned field) {
  return mc_aut_word(o, state, MC_AUT_W_EVENTS + 2u * ev) + field;
}

/* ---- the shift lock ---- */
/* 1 taken (the kind's ticket counter advanced and handed to *ticket, *held set), 0 busy
 * (*held unchanged). The caller holds the axis's record lock. */
int lockShiftFB(const ORV10AXIS_typ* axis, uint8_t* ticket, uint8_t* held, uint16_t fb_id);
/* Always 1: when *held, with the current ticket the lock is released and the kind's mode
 * word cleared, and *held cleared; without *held (a refused taker), a stale ticket or a
 * free lock nothing changes. */
int unlockShiftFB(const ORV10AXIS_typ* axis, uint8_t ticket, uint8_t* held, uint16_t fb_id);

/* ---- the master transfer's locks ---- */
/* The master transfer's locks that its state holds (mc_master_send.c), given back by the
 * block's tickets: none in state 2 between calls, the master's list and send locks in 3
 * (the send channel's set-up travels), both sides' in 4, the slave's list and receive
 * locks in 5. For a block whose call ends such a state (a check error, a lost network);
 * tickets in any other state are not the block's. */
void McCoupleTransferReleaseIn(uint8_t state, const ORV10AXIS_typ* master, uint8_t master_list, uint8_t send,
                               const ORV10AXIS_typ* slave, uint8_t slave_list, uint8_t recv);

/* ---- ending a coupling ---- */
#define MC_STOP_COUPLING_SEND    200u
#define MC_STOP_COUPLING_OUTCOME 201u
#define MC_STOP_COUPLING_END     202u
#define MC_COUPLING_DONE    0u
#define MC_COUPLING_PENDING 0xFFFEu
#define MC_COUPLING_ERROR   0xFFFFu
typedef struct StopCouplingData {
  ORV10AXIS_typ* slave;
  uint16_t error;         /* out: 29230 when the halt list was rejected */
  uint8_t state;          /* 200 send, 201 outcome, 202 end of the movement */
  uint8_t listTicket;     /* the slave's list-lock ticket, kept between calls */
  uint8_t cmdTicket;      /* the caller's command ticket on the slave */
  uint8_t busy;           /* out: 1 while the halt runs */
  uint32_t cmdCount;      /* the command count drawn with cmdTicket */
} StopCouplingData;
/* Halts the slave with one halt list (for FB ids 23 and 27 the automat's reset signal
 * first) and waits for the end of the movement: 0 done, 0xFFFE pending, 0xFFFF error. */
uint16_t StopCoupling(StopCouplingData* d, uint16_t fb_id);

/* ---- resetting the shifts at a coupling start ---- */
/* Under the caller's list lock and record lock: appends at *index the entries that set
 * the slave's phase and offset shifts back to 0 (0 to 2 entries): 0, or 0xFFFE with
 * nothing appended while the drive-resource lock is busy. */
uint16_t ResetPhaseAndOffsetShift(const ORV10AXIS_typ* slave, uint16_t* index);
/* One kind: the result of its VlxFind (0 found, 0xFFFF not found, an error). */
uint16_t ResetShift(const ORV10AXIS_typ* slave, uint8_t res_id, uint16_t shift_mode, uint8_t* uncoupled,
                    uint8_t* reset, uint16_t* index);

/* ---- gear factors ---- */
/* McGearFactors with the network cycle time of the slave's MC_NODE: 0 or 29231. */
uint16_t CalculateGearFactors(const ORV10AXIS_typ* slave, float master_velocity, int32_t a, int32_t b,
                              int32_t* master_factor, int32_t* slave_factor);

#ifdef __cplusplus
}
#endif
#endif

/* The drive-service blocks' view of the records the NC manager keeps: the axis-structure
 * bytes its cyclic task copies from the drive's status word, the module record's drive
 * information and channel status, and the blocks' FB ids. Every drive-service file reads
 * the live bytes through these accessors (relaxed atomic loads, as the cyclic task writes
 * them). */
#ifndef MC_DRIVE_FIELDS_H
#define MC_DRIVE_FIELDS_H
#include "mc_axis_fields.h"
#include "mc_records.h"

/* Axis-structure bytes of the drive status (one byte per bit, written every cycle). */
#define MC_DRV_INPUTS     328u   /* 6 bytes: status bits 0 to 5 */
#define MC_DRV_BIT18      1114u  /* status bit 18 */
#define MC_DRV_ERR_FLAG0  1112u  /* axis error flags */
#define MC_DRV_ERR_FLAG1  1113u
#define MC_DRV_SIM_CMD    92u    /* the simulation command's outcome (1 done) */
/* The module record's drive information: a reserved word, then the 404 bytes the
 * hardware-information block copies; and the module's hardware-information state, whose
 * done byte the NC manager sets once it has read the drive, its cards and motors. */
#define MC_DRV_INFO_OFS   7572u
#define MC_DRV_INFO_LEN   404u
#define MC_DRV_HWINFO_DONE 8226u

#define mcFB_KV_BRAKE_OPERATION 4u
#define mcFB_KV_DOWNLOAD_PAR_SEQU 7u
#define mcFB_KV_BRAKE_CONTROL 110u
#define mcFB_KV_INIT_PAR_LIST 15u
#define mcFB_KV_INIT_PAR_SEQU 16u
#define mcFB_KV_INIT_PAR_TAB_OBJ 17u
#define mcFB_KV_READ_PAR_LIST 148u
#define mcFB_KV_INIT_AXIS_PAR 54u
#define mcFB_KV_SAVE_AXIS_PAR 55u
#define mcFB_KV_LOAD_AXIS_PAR 56u
#define mcFB_KV_INIT_AXIS_SUBJECT_PAR 57u
#define mcFB_KV_SIMULATION 71u
#define mcFB_KV_POWER_METER 89u
#define mcFB_KV_READ_DRIVE_STATUS 72u
#define mcFB_KV_SET_HARDWARE_INPUTS 108u
#define mcFB_KV_GET_HARDWARE_INFO 109u
#define mcFB_KV_CONFIG_POWER_STAGE_CHECK 137u
/* The drive setups. */
#define mcFB_KV_SETUP_INDUCTION_MOTOR 87u
#define mcFB_KV_SETUP_CONTROLLER 88u
#define mcFB_KV_SETUP_SYNCHRON_MOTOR 129u
#define mcFB_KV_SETUP_MOTOR_PHASING 97u
#define mcFB_KV_SETUP_ISQ_RIPPLE 101u
#define mcFB_KV_SETUP_FROM_PAR_TAB_OBJ 145u

/* The trace blocks' FB ids, and their trace locks in the service area's first bytes. */
#define mcFB_KV_NET_TRACE 78u
#define mcFB_KV_READ_NET_TRACE_STATUS 79u
#define mcFB_KV_PAR_TRACE 80u
#define mcFB_KV_READ_PAR_TRACE_STATUS 81u
#define mcFB_KV_PAR_TRACE_CONFIG 102u
#define MC_SVC_NET_TRACE_LOCK 0u
#define MC_SVC_PAR_TRACE_LOCK 1u

static inline uint8_t mc_drv_bit(const ORV10AXIS_typ* ax, unsigned ofs) { return mc_live_u8(ax, ofs) ? 1u : 0u; }
/* The drive channel's status word in the module record. */
static inline uint32_t mc_drv_channel_status(const ORV10AXIS_typ* ax) {
  const NC_MOD* m = ax->element->module;
  const unsigned ch = ax->element->index;
  if (!m || ch >= NC_AXIS_CHANNELS) return 0;
  return orv_atomic_relaxed_load_u32(&m->status_rec[ch].status);
}
/* The module's drive information, or NULL without a module or before the NC manager
 * has read it. The block waits for the module's hardware-information state, because the
 * manager never sets the record's own present byte (the sounder way: the manager sets
 * that byte when it fills the record). */
static inline const uint8_t* mc_drv_info(const ORV10AXIS_typ* ax) {
  const NC_MOD* m = ax->element->module;
  if (!m || !orv_atomic_acquire_u8((const uint8_t*)m + MC_DRV_HWINFO_DONE)) return (const uint8_t*)0;
  return (const uint8_t*)m + MC_DRV_INFO_OFS + 4u;
}

/* A data-object or module name as the 12-byte request and axis-structure fields hold it:
 * 0 when it has 1 to 11 characters, 29260 when it is empty, 29217 when it is longer. */
#define MC_DRV_NAME_MAX 11u
static inline uint16_t mc_drv_name_check(const char* name, unsigned field) {
  unsigned n = 0;
  while (n < field && name[n]) ++n;
  if (n == 0) return 29260u;
  return n > MC_DRV_NAME_MAX ? 29217u : 0u;
}

#endif

/* Booting the drives of an NC module and taking them to network phase 90: the boot-state
 * read (a step machine polled in passes) and change (software reset into the boot loader,
 * start of the operating system), the identification and system-module data, the checks
 * that decide whether a drive may go on, the waits for cyclic communication, parameter
 * enable and synchronisation, and the resumable network initialisation of one module
 * (`NetworkInit`, run by the idle task for message 8) with its phases.
 *
 * Everything here runs in the idle task and may block it; times are system ticks of 10 ms
 * read from the system anchor. The functions ending in AllNcMod serve every module that
 * is not excluded (module error, network-initialisation error or basis initialisation off)
 * in passes, so that all drives are served at once; they keep each module's failure in its
 * network-initialisation error record.
 *
 * The module record's fields of this part lie in its reserved tail (NC_BOOT_MOD, +8016),
 * the NC list's in its reserved area (NC_BOOT_LIST, +4360). */
#ifndef NC_BOOT_H
#define NC_BOOT_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Boot states (ParID 1052). */
#define NC_BOOT_LOADER        16u
#define NC_BOOT_LOADER_KEPT   17u
#define NC_BOOT_SYSTEM        32u

/* Errors and information entries. */
#define NC_ERR_NO_NCSYS        32013u
#define NC_ERR_NCSYS_VERSION   32014u
#define NC_ERR_BOOT_AFTER_START 32017u
#define NC_ERR_BOOT_AFTER_RESET 32072u
#define NC_ERR_CHANNEL_NUMBER  32178u
#define NC_ERR_NO_PLK_NODE     32225u
#define NC_ERR_PDO_REQUIRED    32254u
#define NC_ERR_ACYC_ENABLE     32280u
#define NC_ERR_CYCLE_MODE      32396u
#define NC_ERR_NCSYS_NO_OS     32398u
#define NC_ERR_RESTART_AFTER_DL 32399u
#define NC_INF_DELAY_RESET     64002u
#define NC_INF_DELAY_START     64003u
#define NC_INF_PAR_ENABLE      64005u
#define NC_INF_NOT_SYNCHRON    64006u
#define NC_INF_CYC_ENABLE      64008u
#define NC_INF_NCSYS_NO_OS     64012u

/* Trace events. */
#define NC_EV_NET_PHASE        65449u
#define NC_EV_INFO13           65456u
#define NC_EV_PL_STATE         65465u
#define NC_EV_MULTIPLEX        65466u
#define NC_EV_SYS_DRIVE_ID     65473u
#define NC_EV_SYS_HW_VERSION   65472u
#define NC_EV_HW_VERSION       65474u
#define NC_EV_DRIVE_ID         65475u

/* Steps of NetworkInit. */
#define NC_NI_STEP_DONE        800u
#define NC_NI_STEP_REINIT      900u

#define NC_BOOT_TIMEOUT        4500u   /* ticks */
#define NC_NG_BASIS_PHASE      93u     /* network globals: phase of the basis initialisation */
#define NC_NG_BASIS_IDLE       94u     /* network globals: 0 while a run is under way */
#define NC_DRIVE_ID_UNKNOWN    255u
#define NC_DRIVE_ID_HXR        128u
#define NC_DRIVE_ID_SIM        129u
#define NC_NODE_PLK            0u
#define NC_NODE_HXR            1u
#define NC_NODE_SIM            2u
#define NC_CTRL_NO_RESET       0x2u    /* NC manager control bits (NC list +4800) */
#define NC_CTRL_REWRITE_16     0x4u
#define NC_MODOPT_NO_RESET     0x2u    /* module option bits (+4716) */

/* System-module data record (32 bytes): boot loader, operating system, download. */
typedef struct NC_SYSMOD_REC {
  uint32_t length;        /* +0 */
  uint16_t version;       /* +4 */
  uint8_t stamp[5];       /* +6 date and time */
  uint8_t res11;
  uint8_t ident[6];       /* +12 drive ID (+12) and NC hardware version (+15) read cyclically */
  uint8_t res18[2];
  ErrorRecord err;        /* +20 error of the last failed read */
  uint8_t state;          /* +28 0 not read, 1 not on the drive, 2 valid */
  uint8_t res29[3];
} NC_SYSMOD_REC;
ORV10_SIZE(NC_SYSMOD_REC, 32);
ORV10_OFS(NC_SYSMOD_REC, ident, 12);
ORV10_OFS(NC_SYSMOD_REC, err, 20);
ORV10_OFS(NC_SYSMOD_REC, state, 28);
#define NC_SYSMOD_ABSENT 1u
#define NC_SYSMOD_VALID  2u

/* The module record's fields of the boot (NC_MOD +8016). */
typedef struct NC_BOOT_MOD {
  NC_SYSMOD_REC bsl;          /* +0 boot loader */
  NC_SYSMOD_REC os;           /* +32 operating system */
  NC_SYSMOD_REC dl;           /* +64 the kind being downloaded */
  uint32_t rbs_start_tick;    /* +96 boot-state read: start */
  uint32_t rbs_retry_tick;    /* +100 start of the retry wait */
  uint32_t last_status;       /* +104 last status word of ParID 178, -1 unknown */
  uint32_t last_info13;       /* +108 */
  ErrorRecord info_err;       /* +112 information entries */
  uint32_t wait_start_tick;   /* +120 */
  uint16_t last_pl_state;     /* +124 0xFFFF unknown */
  uint16_t boot_at_step;      /* +126 boot state when step 200 or 500 began */
  uint8_t rbs_step;           /* +128 */
  uint8_t wait_in_progress;   /* +129 */
  uint8_t change_requested;   /* +130 boot-state change requested */
  uint8_t read_failed;        /* +131 the last boot-state read failed */
  uint8_t drive_id;           /* +132 */
  uint8_t hw_version;         /* +133 NC hardware version */
  uint8_t os_for_hw;          /* +134 the operating-system module offers one for this hardware */
  uint8_t sysmod_assigned;    /* +135 a system module is assigned for download */
  uint8_t cycle_mode;         /* +136 cycle-time mode the drive keeps */
  uint8_t multiplex;          /* +137 multiplex factor */
  uint8_t cyc_other_class;    /* +138 cyclic data in another task class */
  uint8_t idents_read;        /* +139 node and interface identifiers below are valid */
  uint32_t node_ident;        /* +140 */
  uint32_t if_ident;          /* +144 */
  uint32_t net_cycle_us;      /* +148 */
  uint16_t sup_step_seen;     /* +152 the supervisor's remembered step */
  uint8_t prologue_mark;      /* +154 0 none, 1 in this basis initialisation, 128 left out */
  uint8_t restore_mark;       /* +155 back to phase 90 after a run of kind 8 */
  uint8_t not_synchron;       /* +156 cyclic reading failed for lack of synchronisation */
  uint8_t cyc_read_enabled;   /* +157 the module data are read over the cyclic channel */
  uint8_t res158[2];
} NC_BOOT_MOD;
ORV10_SIZE(NC_BOOT_MOD, 160);
#define NC_BOOT_MOD_OFS 8016u  /* behind the HXR links (nc_mod_areas.c) */
ORV10_STATIC_ASSERT(NC_BOOT_MOD_OFS + sizeof(NC_BOOT_MOD) <= sizeof(NC_MOD), "boot fields inside NC_MOD");

/* The NC list's fields of the boot (MC_NC_LIST +4360). */
typedef struct NC_BOOT_LIST {
  uint8_t drive_answered;     /* +0 a drive answered the boot-state read */
  uint8_t boot_changed;       /* +1 a boot state was changed */
  uint8_t sysmod_check;       /* +2 system-module check pending */
  uint8_t sysmod_flags;       /* +3 bit 1: the operating-system module was read */
  NC_MOD* single_target;      /* +4 the module of a single-module download */
  uint8_t reset_after_dl;     /* +8 option: software reset after download */
  uint8_t res9[3];
} NC_BOOT_LIST;
ORV10_SIZE(NC_BOOT_LIST, 12);
#define NC_BOOT_LIST_OFS 4360u
ORV10_STATIC_ASSERT(NC_BOOT_LIST_OFS + sizeof(NC_BOOT_LIST) <= offsetof(MC_NC_LIST, nclink_started),
                    "boot fields inside the NC list's reserved area");

static inline NC_BOOT_MOD* nc_boot(NC_MOD* mod) { return (NC_BOOT_MOD*)((uint8_t*)mod + NC_BOOT_MOD_OFS); }
static inline NC_BOOT_LIST* nc_boot_list(MC_NC_LIST* list) {
  return (NC_BOOT_LIST*)((uint8_t*)list + NC_BOOT_LIST_OFS);
}

/* ---- helpers (nc_boot_base.c) ---- */
uint32_t nc_boot_now(void);                       /* the system tick */
int nc_boot_excluded(const NC_MOD* mod);
/* Its negation, as the module filter of nc_boot_poll_modules. */
int nc_boot_included(NC_MOD* mod);
int nc_boot_is_plk(const NC_MOD* mod);
int nc_boot_is_virtual(const NC_MOD* mod);        /* HXR or simulated node */
uint16_t nc_boot_pl_state(NC_MOD* mod);           /* plState of the node, 0xFFFF without */
int nc_boot_pl_acyclic(uint16_t state);           /* 4, 5, 7 or 8 */
uint32_t nc_boot_protocol_version(NC_MOD* mod);
uint32_t nc_boot_mux_prescale(NC_MOD* mod);
uint32_t nc_boot_if_cycle_us(NC_MOD* mod);
int nc_boot_info13(NC_MOD* mod, uint32_t* value);
int nc_boot_node_known(NC_MOD* mod);
void nc_boot_info(NC_MOD* mod, uint16_t number, uint32_t info);  /* an information entry */
void nc_boot_trace(NC_MOD* mod, uint16_t event, const void* data, unsigned n);
NC_OBJ_ELE* nc_boot_ele(NC_MOD* mod, unsigned k); /* k: axes 0-2, virtual axes 3-5, module objects 6-8 */

/* ---- boot state ---- */
unsigned ReadBootStateNcMod(NC_MOD* mod, ErrorRecord* err, uint32_t timeout, unsigned mode);
unsigned ReadBootState_WithLoop(NC_MOD* mod, ErrorRecord* err, uint32_t timeout);
unsigned ReadBootStateStepFunction(NC_MOD* mod, ErrorRecord* err);
void ReadBootStateAllNcMod(MC_NC_LIST* list, uint32_t timeout, unsigned mode);
void TestBootStateAllNcMod(MC_NC_LIST* list, uint16_t boot_state);
unsigned ChangeBootState(NC_MOD* mod, ErrorRecord* err, uint16_t target, int only_armed, int skip_if_reached);
void ChangeBootStateAllNcMod(MC_NC_LIST* list, uint16_t target, int only_armed, int skip_if_reached);

/* ---- checks ---- */
unsigned TestOrvantResetAfterNcSysDL_NcMod(NC_MOD* mod, ErrorRecord* err);
void TestOrvantResetAfterNcSysDL_AllNcMod(MC_NC_LIST* list);
unsigned drive_cycle_time_mode_ok(NC_MOD* mod, ErrorRecord* err);
unsigned plk_PDO_Mapping_defined_ok(NC_MOD* mod, ErrorRecord* err);
unsigned ncsys_error(MC_NC_LIST* list, NC_MOD* mod, ErrorRecord* err);
unsigned init_ncmod_max_channel(NC_MOD* mod, ErrorRecord* err);
void write_err_rec_if_nc_object_in_QY_Project(NC_MOD* mod, NC_OBJ_ELE* ele, const ErrorRecord* err);
void enter_ncsys_version_into_ncobj(NC_MOD* mod);

/* ---- identification and system-module data ---- */
unsigned read_orvant_ident_data(NC_MOD* mod, uint16_t kind);
void copy_orvant_ident_data_kvmod(uint8_t dst[12], const uint8_t src[12]);
void init_orvant_ident_data_drv_sys(NC_SYSMOD_REC* rec, const uint8_t ident[12]);
unsigned read_drv_sysmod_dat(NC_MOD* mod, uint16_t par_id, NC_SYSMOD_REC* rec, ErrorRecord* err);
unsigned read_drv_sysmod_dat_bsl_nc_hw_ver(NC_MOD* mod, NC_SYSMOD_REC* rec, ErrorRecord* err);
unsigned read_drv_sysmod_dat_sys_nc_hw_ver(NC_MOD* mod, NC_SYSMOD_REC* rec, ErrorRecord* err);
unsigned abort_drv_block_access(NC_MOD* mod, ErrorRecord* err);

void GetNcSysModDat_Acyclic_AllNcMod(MC_NC_LIST* list, unsigned pass);

/* ---- waits, cyclic operation and defaults ---- */
typedef unsigned (*NC_WAIT_TEST_FN)(NC_MOD* mod);
void WaitForState_NcMod(NC_MOD* mod, NC_WAIT_TEST_FN test, int delay);
void WaitForState_AllNcMod(MC_NC_LIST* list, NC_WAIT_TEST_FN test, int delay);
unsigned WaitPlkCycCommEnable(NC_MOD* mod);
unsigned WaitNcSysParEnable(NC_MOD* mod, ErrorRecord* err, uint32_t start_tick);
void WaitNcSysParEnableAllNcMod(MC_NC_LIST* list);
unsigned WaitDriveSynchron(NC_MOD* mod, uint32_t start_tick);
void WaitDriveSynchronAllNcMod(MC_NC_LIST* list);
unsigned NetworkInit_InitCyclicPlkOperation(NC_MOD* mod, ErrorRecord* err);
void NetworkInit_InitNcManDefaultValues(NC_MOD* mod);

/* ---- network initialisation of one module ---- */
unsigned NetworkInit(MC_NC_LIST* list, NC_MOD* mod, ErrorRecord* err, uint32_t start_step);
/* The module's network phase (nc_boot_phase.c). */
void set_net_phase(NC_MOD* mod, uint8_t phase);
void SetNetInitReachedStepAllNcMod(MC_NC_LIST* list, uint16_t step);
uint16_t get_plState_and_write_change_into_net_trace(NC_MOD* mod);
void delete_orv_hw_inf_nc_mod(NC_MOD* mod);
/* The drive module data of the module's node (acyclic writes with three repetitions):
 * 0, or 1 with the error in the record. */
unsigned nc_boot_module_data(MC_NC_LIST* list, NC_MOD* mod, ErrorRecord* err);

/* ---- basis initialisation (idle message 5) ---- */
#define NC_PROLOGUE_LEFT_OUT 128u
void BasisInitExecute(MC_NC_LIST* list, unsigned kind);
unsigned BasisInitPrologue(MC_NC_LIST* list, NC_MOD* mod, uint8_t init_mode);
void BasisInitEpilogue(MC_NC_LIST* list, unsigned kind);
void nc_idle_basis_init(MC_NC_LIST* list, unsigned kind);

/* Parts that the network and basis initialisations call: the download of system modules,
 * the module data, the drive-parameter tables, the hardware information and the cyclic
 * entries. A slot that is set stands in for the library's own part; an empty slot (as
 * the table starts, nc_boot_entries.c) calls it. */
typedef struct NC_BOOT_ENTRIES {
  unsigned (*transfer_ncsysmod)(MC_NC_LIST* list, const char* name, unsigned kind);
  unsigned (*transfer_dbl_mod_dat)(MC_NC_LIST* list, NC_MOD* mod, ErrorRecord* err);
  void (*OrvParInit_transfer_par_NcMod)(NC_MOD* mod);
  void (*OrvParInit_transfer_par_AllNcMod)(MC_NC_LIST* list);
  void (*OrvHwInfo_NcMod)(NC_MOD* mod);
  unsigned (*net_CECreate_NcMod)(NC_MOD* mod, ErrorRecord* err);
  void (*OrvHwInfo_AllNcMod)(MC_NC_LIST* list);
} NC_BOOT_ENTRIES;
extern NC_BOOT_ENTRIES nc_boot_entries;

#ifdef __cplusplus
}
#endif
#endif

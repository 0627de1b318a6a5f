/* Download of a drive's system modules: the boot loaders of the data module "orv10bsl"
 * (kind 1, NCBSL in messages) and the operating systems of "orv10sys" (kind 2, NCSYS).
 * `transfer_ncsysmod` compares each drive taking part with the module's images and, where
 * they differ, resets the drives into their boot loader, writes the image in segments of
 * 252 bytes (every drive side by side, or the full segments of an operating system once
 * per interface over its broadcast channel), has it burned, resets the drives again and
 * reads the result back. One drive (the single-module target of nc_boot.h, set by the
 * network initialisation) or every POWERLINK drive of a basis initialisation takes part.
 *
 * A system data module (read 512 bytes at a time; numbers big-endian): its header gives
 * the type at byte 2 ('A' a wrapper whose section 1 holds the real module, 'O' an NC
 * system module), the number of sub-modules + 1 at byte 13 (containers), the length at
 * bytes 14-17 and the offsets of sections 0 and 1 at bytes 32-35 and 36-39. Section 0,
 * the NC system header: the version at bytes 0 (high) and 6 (low), date and time at 7-11,
 * the drive IDs served at 29 (254 a container whose sub-modules follow one another from
 * its section 1; 255 only the ID at byte 33; else high nibble lowest, low nibble highest),
 * the ParID of the download at 30-31 and the NC hardware versions served at 32 (nibbles as
 * at 29). In this platform the image is section 0 of the data module.
 *
 * Every failure of a drive lands in its download error record (NC_BOOT_MOD's `dl.err`,
 * which the callers read) with the cause in a second record, removes it from the
 * transfer and is entered into its objects at the end; a failure of the data module
 * itself is the transfer's global error, given to every POWERLINK drive.
 *
 * The transfer record lies in the NC list's reserved area (+4256), the broadcast records
 * (44 bytes per POWERLINK interface) at the NC list's broadcast address (+5256), the
 * module's own fields behind the network-cycle records (+584). */
#ifndef NC_SYSMOD_H
#define NC_SYSMOD_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Download errors of a drive. */
#define NC_ERR_DL_NOT_READ        32020u
#define NC_ERR_DL_READ_AFTER      32021u
#define NC_ERR_DL_ABORT           32022u
#define NC_ERR_DL_BOOT_READ       32023u
#define NC_ERR_DL_BOOT_STATE      32025u
#define NC_ERR_DL_OPEN            32026u
#define NC_ERR_DL_SEND            32027u
#define NC_ERR_DL_RESPONSE        32029u
#define NC_ERR_DL_BURN_CMD        32030u
#define NC_ERR_DL_BURN_READ       32031u
#define NC_ERR_DL_BURN            32032u
#define NC_ERR_DL_BURN_TIMEOUT    32033u
#define NC_ERR_DL_RESET_BEFORE    32034u
#define NC_ERR_DL_RESET_AFTER     32035u
#define NC_ERR_DL_DIFFERENT       32036u
/* Global errors of the data module. */
#define NC_ERR_DL_NCBSL_TYPE      32233u
#define NC_ERR_DL_NCSYS_TYPE      32234u
#define NC_ERR_DL_NCSYS_VERSION   32397u
#define NC_ERR_DL_NCBSL_READ      32430u
#define NC_ERR_DL_NCSYS_READ      32431u
/* Trace events. */
#define NC_EV_DL_BROADCAST        65444u
#define NC_EV_DL_MODULE_TYPE      65476u

#define NC_PAR_DL_BURN            1053u
#define NC_PAR_DL_SEGMENT         1070u
#define NC_PAR_DL_SEGMENT_LAST    1071u
#define NC_SYSMOD_READ            512u   /* bytes read from the data module at a time */
#define NC_SYSMOD_SEGMENT         252u
#define NC_SYSMOD_BURN_TIMEOUT    9000u  /* ticks */
#define NC_SYSMOD_BURN_POLL       50u    /* ticks between two reads of the burn status */
#define NC_SYSMOD_BCAST_MIN_VERSION 8975u  /* 0x230F: newer systems take broadcasts */
#define NC_SYSMOD_BCAST_BUSY      0x200u /* plState bits 8-11 while the broadcast channel is busy */

/* The reader of a data module: attached with its handle (read with `_moReadS`), or read
 * from its address. */
typedef struct NC_SYSMOD_READER {
  uint32_t (*read)(uint32_t handle, uint32_t section, uint32_t offset, void* dst, uint32_t length);
  uint32_t handle;       /* +4 the attached module, 0 none */
  const uint8_t* adr;    /* +8 the image in memory, 0 none */
  uint32_t size;         /* +12 bytes of the image */
} NC_SYSMOD_READER;
ORV10_SIZE(NC_SYSMOD_READER, 16);

/* One sub-module of the data module (36 bytes, allocated per transfer). */
typedef struct NC_SYSMOD_DESC {
  const NC_SYSMOD_READER* reader; /* +0 */
  uint32_t offset;       /* +4 the sub-module in the image */
  uint32_t length;       /* +8 */
  uint16_t par_id;       /* +12 1001 or 1002 */
  uint16_t version;      /* +14 */
  uint8_t stamp[5];      /* +16 date (2 bytes) and time (3 bytes) */
  uint8_t ids_raw;       /* +21 byte 29 */
  uint8_t hw_raw;        /* +22 byte 32 */
  uint8_t single_id;     /* +23 byte 33 */
  uint8_t id_lo, id_hi;  /* +24 */
  uint8_t hw_lo, hw_hi;  /* +26 */
  uint16_t receivers;    /* +28 drives that receive it */
  uint8_t res30[6];
} NC_SYSMOD_DESC;
ORV10_SIZE(NC_SYSMOD_DESC, 36);

/* The transfer record (NC list +4256). */
typedef struct NC_SYSMOD_LIST {
  NC_SYSMOD_READER reader; /* +0 */
  uint8_t kind;            /* +16 1 boot loader, 2 operating system */
  uint8_t any_download;    /* +17 */
  uint16_t count;          /* +18 descriptors */
  uint16_t version;        /* +20 of the data module */
  uint16_t to_receive;     /* +22 drives still to receive a module */
  NC_SYSMOD_DESC* desc;    /* +24 */
  ErrorRecord err;         /* +28 the transfer's global error */
  uint16_t par_id;         /* +36 ParID of the kind */
  uint8_t phase_base;      /* +38 30 or 40 */
  uint8_t broadcast;       /* +39 option: download by broadcast (and the decision of a transfer) */
  uint32_t burn_timeout;   /* +40 ticks */
  uint8_t reset_after_dl;  /* +44 option: software reset after download */
  uint8_t res45[3];
  uint32_t bcast_counter;  /* +48 broadcasts sent: their sequence counter */
  uint8_t res52[12];
} NC_SYSMOD_LIST;
ORV10_SIZE(NC_SYSMOD_LIST, 64);
#define NC_SYSMOD_LIST_OFS 4256u

/* The broadcast state of a POWERLINK interface (44 bytes at NC list +5256). */
#define NC_BC_LAST_OK 0x1u   /* enough time since the last broadcast */
#define NC_BC_FREE    0x2u   /* the broadcast channel is free */
#define NC_BC_FREE_OK 0x4u   /* enough time since it became free */
typedef struct NC_SYSMOD_BCAST {
  uint8_t in_use;          /* +0 */
  uint8_t flags;           /* +1 NC_BC_* */
  uint8_t res2[2];
  uint32_t last_us;        /* +4 time of the last broadcast */
  uint32_t free_us;        /* +8 time when the channel became free */
  uint32_t cycle_us;       /* +12 the interface's cycle */
  uint32_t ident;          /* +16 the broadcast channel's identifier (plState) */
  NC_MOD* first;           /* +20 the drive whose channel sends the broadcasts */
  const void* plk;         /* +24 the drive network library's table (NC_PLK_FUNCT) */
  uint8_t res28[16];
} NC_SYSMOD_BCAST;
ORV10_SIZE(NC_SYSMOD_BCAST, 44);

/* The module's fields (NC_MOD +584). */
typedef struct NC_SYSMOD_MOD {
  ErrorRecord cause;       /* +0 the second error record: the cause of the download error */
  uint8_t desc;            /* +8 the descriptor assigned: its index + 1, 0 none */
  uint8_t marked;          /* +9 marked for download */
  uint8_t res10[2];
} NC_SYSMOD_MOD;
ORV10_SIZE(NC_SYSMOD_MOD, 12);
#define NC_SYSMOD_MOD_OFS 584u

static inline NC_SYSMOD_LIST* nc_sysmod_list(MC_NC_LIST* list) {
  return (NC_SYSMOD_LIST*)((uint8_t*)list + NC_SYSMOD_LIST_OFS);
}
static inline NC_SYSMOD_MOD* nc_sysmod_mod(NC_MOD* mod) { return (NC_SYSMOD_MOD*)((uint8_t*)mod + NC_SYSMOD_MOD_OFS); }
static inline NC_SYSMOD_BCAST* nc_sysmod_bcast(MC_NC_LIST* list, unsigned if_index) {
  return (NC_SYSMOD_BCAST*)list->bcast + if_index;
}

/* The whole transfer of data module `name` of kind 1 or 2; always 0 (the errors are in
 * the drives' download error records and have been entered). */
unsigned transfer_ncsysmod(MC_NC_LIST* list, const char* name, unsigned kind);

/* ---- steps ---- */
/* Reads the data module into descriptors; 0 with the descriptors (perhaps none), else
 * with the global error in the transfer record. */
void init_ncsysmod(MC_NC_LIST* list, const char* name, unsigned kind);
/* A sub-module's first bytes (`n` of them) into its descriptor: 0, or 1 when they do not
 * hold its header and NC system header. */
unsigned init_ncsysmod_orv(const uint8_t* header, uint32_t n, NC_SYSMOD_DESC* desc);
void transfer_ncsysmod_execute(MC_NC_LIST* list);
void transfer_ncsysmod_init(MC_NC_LIST* list);
void transfer_ncsysmod_orv_init(MC_NC_LIST* list, NC_SYSMOD_DESC* desc);
void write_ncsysmod_orv_info_net_trace(MC_NC_LIST* list, const NC_SYSMOD_DESC* desc);
void transfer_ncsysmod_sw_reset(MC_NC_LIST* list, int skip_if_reached, uint16_t number);
void transfer_ncsysmod_set_net_phase(MC_NC_LIST* list);
void transfer_ncsysmod_orv(MC_NC_LIST* list, NC_SYSMOD_DESC* desc);
void transfer_ncsysmod_wait_burn_complete(MC_NC_LIST* list);
void transfer_ncsysmod_test_sw_reset_config(MC_NC_LIST* list);
void transfer_ncsysmod_orv_test(MC_NC_LIST* list, NC_SYSMOD_DESC* desc);
void transfer_ncsysmod_error_handling(MC_NC_LIST* list, const char* name);
/* Frees the descriptors and empties the transfer record (its options stay). */
void clear_ncsysmod_struct(MC_NC_LIST* list);

/* ---- broadcast ---- */
/* 1 when the drive takes broadcasts: not drive ID 1, and a valid operating system (or else
 * boot loader) newer than 8975. */
unsigned ncsys_dl_broadcast_ok(NC_MOD* mod);
/* 1 when the interface may take the next broadcast (all three NC_BC_* flags set). */
unsigned ncsys_dl_broadcast_next_requ_ok_PlkIf(MC_NC_LIST* list, NC_SYSMOD_BCAST* bc);
/* Yields the processor until every interface in use may take the next broadcast. */
void ncsys_dl_broadcast_wait_next_requ_ok_AllPlkIf(MC_NC_LIST* list);

/* ---- reading and memory ---- */
/* Bytes read (fewer at the image's end), or -1 without a module. */
int32_t ncMoRead(const NC_SYSMOD_READER* reader, void* buffer, uint32_t offset, uint32_t length);
/* SM_malloc in memory area 1: 0, or -1 when there is no memory. */
int32_t ncMemAlloc(void** block, uint32_t size);
void ncMemFree(void* block);

#ifdef __cplusplus
}
#endif
#endif

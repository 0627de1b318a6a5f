/* Drive hardware information: the identification of a drive, its plug-in cards and the
 * motors on its axis channels, read near the end of the network initialisation (one
 * module) and of the basis initialisation (all modules in passes). What is read goes into
 * the drive information record of the module record (+7572, copied out by action 165),
 * the module's hardware fields and the object hardware record of its nine objects, the
 * network trace, and the platform's hardware tree (plAction 25 and 23).
 *
 * A component's requests are the module's boot parameter list (boot/nc_boot_cycpar.h),
 * carried by the cyclic task over the module's cyclic parameter channels (a motor's over
 * its channel's); each call of OrvHwInfo_NcMod_Execute advances it, so the passes of
 * OrvHwInfo_AllNcMod read all drives side by side. The product type of a drive of
 * another ID is read acyclically. The drive information record holds four plug-in
 * cards: cards of further slots are read, traced and entered into the hardware tree but
 * not stored. */
#ifndef NC_HWINFO_H
#define NC_HWINFO_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ParIDs. */
#define NC_PAR_FB_ID          10240u
#define NC_PAR_FB_PRODUCT_TYPE 10280u
#define NC_PAR_FB_PRODUCT_CODE 10264u
#define NC_PAR_FB_SERIAL      10272u
#define NC_PAR_FB_HW_REV      10288u
#define NC_PAR_FB_STATUS      10304u
#define NC_PAR_FB_END_DATE    10312u
#define NC_PAR_POWER_STAGES   1162u
#define NC_PAR_SLOTS          1170u
#define NC_PAR_ORDER_TEXT     1171u
#define NC_PAR_MOTOR_HW_DATA  1547u

/* Trace events. */
#define NC_EV_HW_SLOT         65460u
#define NC_EV_HW_PRODUCT_TYPE 65464u
#define NC_EV_HW_BARCODE      65458u
#define NC_EV_HW_REVISION     65457u

#define NC_HW_CARDS           4u     /* cards the drive information record holds */
#define NC_HW_STATUS_PLUGGED  3u
#define NC_CTRL_HWTREE_FILES  0x200000u  /* NC manager control bits: tree text files */

/* Drive information record (408 bytes at NC_MOD +7572). */
typedef struct NC_HW_CARD_INFO {
  char order[20];
  char barcode[20];
  char revision[4];
} NC_HW_CARD_INFO;
typedef struct NC_HW_MOTOR_INFO {
  char order[36];
  char barcode[20];
  char revision[4];
} NC_HW_MOTOR_INFO;
typedef struct NC_DRIVE_INFO {
  uint8_t valid;                       /* +0 */
  uint8_t res1[3];
  char order[20];                      /* +4 */
  char barcode[20];                    /* +24 */
  char revision[4];                    /* +44 */
  uint32_t end_date;                   /* +48 */
  NC_HW_CARD_INFO card[NC_HW_CARDS];   /* +52 */
  NC_HW_MOTOR_INFO motor[NC_AXIS_CHANNELS]; /* +228 */
} NC_DRIVE_INFO;
ORV10_SIZE(NC_DRIVE_INFO, 408);
ORV10_OFS(NC_DRIVE_INFO, end_date, 48);
ORV10_OFS(NC_DRIVE_INFO, card, 52);
ORV10_OFS(NC_DRIVE_INFO, motor, 228);

/* The module's hardware-information state and hardware fields (NC_MOD +8224). */
typedef struct NC_HWINFO_MOD {
  uint8_t phase;          /* +0 0 build the list, 1 transfer, 2 evaluate, 3 next component */
  uint8_t component;      /* +1 0 drive, 1 card, 2 motor */
  uint8_t done;           /* +2 */
  uint8_t slots;          /* +3 ParID 1170 */
  uint8_t slot;           /* +4 current slot */
  uint8_t stages;         /* +5 ParID 1162 */
  uint8_t motor;          /* +6 current motor channel */
  uint8_t tree_state;     /* +7 0 not set up, 1 node identifier known, 2 no entries (kept) */
  uint32_t tree_ident;    /* +8 the node's hardware-tree identifier (kept) */
  uint8_t product_type;   /* +12 module hardware fields */
  uint8_t power_stages;   /* +13 */
  uint8_t res14[2];
  uint32_t product_code;  /* +16 */
  uint32_t serial;        /* +20 */
} NC_HWINFO_MOD;
ORV10_SIZE(NC_HWINFO_MOD, 24);
#define NC_HWINFO_MOD_OFS 8224u  /* behind the simulation settings (nc_mod_areas.c) */

/* Order-number table: 128 records {product code, order number} ascending by code. */
typedef struct NC_SAP_INFO {
  uint32_t product_code;
  char order[20];
} NC_SAP_INFO;
typedef struct NC_SAP_TABLE {
  uint32_t count;
  NC_SAP_INFO rec[128];
} NC_SAP_TABLE;
extern const NC_SAP_TABLE ORV_SAP_INFO_BIN_DAT;

static inline NC_HWINFO_MOD* nc_hwinfo(NC_MOD* mod) {
  return (NC_HWINFO_MOD*)(void*)((uint8_t*)mod + NC_HWINFO_MOD_OFS);
}
static inline NC_DRIVE_INFO* nc_drive_info(NC_MOD* mod) {
  return (NC_DRIVE_INFO*)(void*)((uint8_t*)mod + 7572u);
}

void OrvHwInfo_NcMod(NC_MOD* mod);
void OrvHwInfo_AllNcMod(MC_NC_LIST* list);
/* One component: 1 while the module still has work, 0 when it is done. */
unsigned OrvHwInfo_NcMod_Execute(NC_MOD* mod);
/* The product type of a drive of another ID (acyclic), 0 when it could not be read. */
uint8_t OrvHwInfo_NcMod_OrvantType(NC_MOD* mod);
/* The object hardware record of the module's nine objects from the module record. */
void init_orv_hw_inf_nc_mod(NC_MOD* mod);
const NC_SAP_INFO* OrvHwInfo_OrvSapInfo(const NC_SAP_TABLE* table, uint32_t product_code);
/* The hardware tree as text into a file: the failed look-up's status, else the answer
 * of _hwtreeShowEx (0 when the file could not be opened). */
unsigned OrvHwInfo_CreateHwTreeTextFile(const char* file_name);

/* Idle message 253: the sub-modules of every drive into the network trace. */
void rzt_read_drive_hw_info_all_ncmod(MC_NC_LIST* list);

#ifdef __cplusplus
}
#endif
#endif

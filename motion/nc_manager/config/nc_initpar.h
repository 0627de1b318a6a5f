/* INIT parameter modules (NC module type 12) entered into the axis structures of their
 * NC objects, the drive-parameter section of "orv10cfg" (data section 1), the
 * drive-parameter tables in XML and the drive module data modules (type 15).
 *
 * INIT parameter module, data section 2: u16 at 0 the offset of the first block counted
 * from byte 4; u8 at 4 the NC hardware identifier (128); u8 at 6 and 7 the version;
 * u16 at 8 the target's NC module kind; u8 at 10 the interface index; u8 at 12 the NC
 * object type; u8 at 13 the channel index; u8 at 14 the node number (0 = assigned only
 * through the deployment table). Blocks {u16 length, u16 offset into the axis
 * structure, data} follow; a block of length 0 ends the list. Every block header and
 * every block's data must lie inside the section and end within the structure's size
 * word (else 32091 with the block header's offset); all blocks are checked before the
 * first is copied, so a refused module changes nothing.
 *
 * The per-object INIT module records and the two flag records (real and virtual axes)
 * are kept in NC_INITPAR_CTX; errors are entered into the objects through the caller's
 * error-entry function (the NC manager's EnterErrorRecord). */
#ifndef NC_INITPAR_H
#define NC_INITPAR_H
#include "nc_config.h"
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_INITPAR_HWID 128u
NC_CFG_STATIC_ASSERT(sizeof(NC_CFG_ERR_REC) == sizeof(ErrorRecord), "one error record layout");

/* Flag record for INIT parameter modules of real (0) or virtual (1) axes. */
#define NC_INITPAR_FLAG_ENTERED   0x01u
#define NC_INITPAR_FLAG_COPIED    0x02u
#define NC_INITPAR_FLAG_NOMEM     0x80u
typedef struct NC_INITPAR_FLAGS {
  uint16_t flags;          /* bit 0 entered, bit 1 copy made, bit 7 copy not allocated */
  uint16_t alloc_status;
  uint32_t copy_len;
  void* copy;
  uint32_t sec2_len;
  uint32_t sec2_ofs;
} NC_INITPAR_FLAGS;

/* INIT module record of one NC object. */
typedef struct NC_INITPAR_OBJ {
  char name[12];           /* the module last entered (also when it failed) */
  uint32_t hobrint_id;     /* data-object identifier after success */
  uint8_t received;        /* a module was entered successfully */
  uint8_t res[3];
} NC_INITPAR_OBJ;

typedef uint16_t (*NC_ENTER_ERR_FN)(MC_NC_LIST* list, void* axis, const ErrorRecord* rec);

typedef struct NC_INITPAR_CTX {
  const NC_ZR_FUNCT* zr_funct;
  NC_ENTER_ERR_FN enter_err;   /* enters an error into an object's error record */
  NC_INITPAR_FLAGS flags[2];
  NC_INITPAR_OBJ* objs;        /* one per NC object element, in block order */
  uint32_t nobjs;
} NC_INITPAR_CTX;

/* Checks one INIT parameter module against one object and copies its blocks; 0 or 1
 * with the error in err. */
uint32_t enter_initpar_dat(MC_NC_LIST* list, NC_OBJ_ELE* ele, ErrorRecord* err, const uint8_t* sec,
                           uint32_t sec_len, const char* mod_name, NC_INITPAR_CTX* ctx);
/* Enters every INIT parameter module into its NC objects (start-up, after the NC list). */
void read_initpar_mod(MC_NC_LIST* list, NC_INITPAR_CTX* ctx);

/* ---- the NC list's record of drive parameters and module data ---- */
/* Kept in the NC list's reserved area (MC_NC_LIST +4372): the drive-parameter section of
 * "orv10cfg" that read_p_cfg_orv_par located, through which the network initialisation
 * reads each channel's list, and the module-data flag (set at start-up when drive module
 * data modules are loaded; transfer_dbl_mod_dat sends only while it is set). */
typedef struct NC_ORVPAR_LIST {
  const uint8_t* sec;      /* +0 the section, 0 when there is none */
  uint32_t sec_len;        /* +4 */
  uint8_t module_data;     /* +8 */
  uint8_t res9[3];
} NC_ORVPAR_LIST;
NC_CFG_STATIC_ASSERT(sizeof(NC_ORVPAR_LIST) == 12, "NC_ORVPAR_LIST size");
#define NC_ORVPAR_LIST_OFS 4372u
static inline NC_ORVPAR_LIST* nc_orvpar_list(MC_NC_LIST* list) {
  return (NC_ORVPAR_LIST*)(void*)((uint8_t*)list + NC_ORVPAR_LIST_OFS);
}

/* ---- drive-parameter section of orv10cfg ---- */
/* 1 when the parameter record at pos is valid, else 0 with 32249 or 32250 (info max). */
uint32_t orv_par_desc_valid(const uint8_t* pos, const uint8_t* sec_end, uint32_t data_len, uint32_t max,
                            ErrorRecord* err);
/* Enters a drive's parameter list into its channel. */
typedef void (*NC_ORV_PAR_ENTER_FN)(NC_MOD* mod, uint32_t channel, const uint8_t* list, const uint8_t* sec_end,
                                    void* arg);
/* Locates the drive-parameter section; 0 or 1 (error number in the NC list's start-up
 * error). *sec and *sec_len receive the section (0 when there is none), and the NC list
 * keeps them (NC_ORVPAR_LIST). */
uint32_t read_p_cfg_orv_par(MC_NC_LIST* list, const NC_ZR_FUNCT* f, NC_ORV_PAR_ENTER_FN enter, void* arg,
                            const uint8_t** sec, uint32_t* sec_len);

/* The offset in the section of the parameter list of one drive channel (interface index,
 * node number, channel index), 0 when it has none; of two descriptors for one channel the
 * later counts, as read_p_cfg_orv_par enters them in order. Bounded by the section. */
uint32_t orv_par_cfg_list(const uint8_t* sec, uint32_t sec_len, uint8_t if_index, uint8_t node,
                          uint8_t channel);
/* One record of a channel's list. */
typedef struct NC_ORV_PAR_REC {
  uint16_t par_id;
  uint16_t version;        /* lowest NCSYS version that takes the parameter */
  uint16_t length;
  const uint8_t* data;
} NC_ORV_PAR_REC;
/* The next record at *pos (an offset in the section) for a drive of NCSYS version
 * `version`: records for later versions are skipped. 1 with the record (and *pos behind
 * it), 0 at the list's end (ParID 0), -1 with 32249 or 32250 in err when a record does not
 * lie inside the section or carries more than `max` bytes. */
int32_t orv_par_cfg_next(const uint8_t* sec, uint32_t sec_len, uint32_t* pos, uint16_t version, uint32_t max,
                         NC_ORV_PAR_REC* rec, ErrorRecord* err);

/* ---- drive-parameter tables in XML ---- */
typedef struct NC_ORV_PAR_READER {
  const char* text;
  uint32_t length;
  NC_XML_STATE* xml;
  NC_XML_STATE state;
  uint16_t depth;          /* group depth */
  uint16_t par_id;         /* the parameter returned last */
  char value[80];          /* its "Value" text (cut to 79 characters) */
  const char* value_pos;   /* the whole "Value" text in the table */
  uint32_t value_len;
  uint32_t version_from;   /* its "VersionFrom" */
  uint32_t count;          /* parameters read, counted from 1 */
} NC_ORV_PAR_READER;
/* Opens a table; 0, or 1 with 32151, 32152 or 32153. */
uint32_t init_xml_orv_par(const char* data, uint32_t length, ErrorRecord* err, NC_ORV_PAR_READER* r);
/* 1 with the next enabled parameter, 0 at the end, -1 with 32155, 32158 or 32159. */
int32_t rd_next_xml_orv_par(NC_ORV_PAR_READER* r, ErrorRecord* err);

/* ---- drive module data ---- */
/* One acyclic write request with wait: 0 done, otherwise the request failed. */
typedef uint32_t (*NC_ACYC_WRITE_FN)(NC_MOD* mod, uint16_t par_id, const uint8_t* data, uint32_t len,
                                     ErrorRecord* err, void* arg);
/* Notes in the NC list whether drive module data modules (type 15, sub-type 128) are
 * loaded: the module-data flag. */
void note_dbl_mod_dat(MC_NC_LIST* list, const NC_ZR_FUNCT* f);
/* Sends the drive module data of the drive's node while the NC list's module-data flag is
 * set; 0 or 1 (the first failing request). */
uint32_t transfer_dbl_mod_dat(MC_NC_LIST* list, NC_MOD* mod, ErrorRecord* err, const NC_ZR_FUNCT* f,
                              NC_ACYC_WRITE_FN write, void* arg);

#ifdef __cplusplus
}
#endif
#endif

/* Drive-parameter tables in XML moved by the idle task: the download of a table's
 * parameters to a drive (transfer mode 4), the upload of the drive's current values into
 * a copy of a table stored under the table's name (mode 5, and the setup save), and a
 * setup list made from a table (idle message 17).
 *
 * The upload's copier works on a table in memory and asks the drive through the small
 * seam NC_XML_DRIVE, so that it runs over the module's acyclic channel in the idle task
 * and over any answers in a test. Its copy starts with room for 20 characters per
 * value and grows whenever a value read from the drive needs more; it never writes past
 * the block it holds, and fails with 32173 (information: the size) when a block cannot be
 * had. */
#ifndef NC_XML_TABLE_H
#define NC_XML_TABLE_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_XML_PAR_CONVERT   32156u  /* "ID or type of an ORVANT parameter invalid for text conversion" */
#define NC_ERR_XML_NO_NAME       32170u
#define NC_ERR_XML_NAME_AND_ADR  32140u
#define NC_ERR_XML_NO_TABLE      32145u  /* + the module look-up's code */
#define NC_ERR_XML_NO_PARAMETERS 32154u
#define NC_ERR_XML_RESERVED      32191u  /* information 3 */
#define NC_ERR_SETUP_LIST_FULL   32329u  /* information 49 */
#define NC_ERR_SETUP_VALUE_LONG  32330u  /* information: the ParID */
#define NC_IDLE_CODE_SETUP_LIST  17u     /* as the setup step posts it */
#define NC_XML_ROOM_PER_VALUE    20u
#define NC_XML_TABLE_TYPE        16u
#define NC_PAR_ISQ_INDEX         882u    /* written with the table's value, not read */
#define NC_SETUP_LIST_MAX        49u
#define AX_SETUP_TABLE_NAME      816u    /* 32 characters */
#define NC_SETUP_NAME_SIZE       32u

/* What the copier asks of the drive; every call answers 0, or 1 with the error. */
typedef struct NC_XML_DRIVE {
  void* ctx;
  uint16_t version;     /* the drive's firmware version */
  uint8_t reserved_ok;  /* ParIDs 0x8400 to 0xF7FF may be read */
  /* A read of the ParID: the answer's 6 data bytes into out. */
  unsigned (*read)(void* ctx, uint16_t par_id, uint8_t out[6], ErrorRecord* err);
  /* A write of `length` (at most 6) bytes. */
  unsigned (*write)(void* ctx, uint16_t par_id, const uint8_t* data, uint32_t length, ErrorRecord* err);
  /* The next segment of a data-block read (1061 when `last`): 252 bytes into out. Errors
   * from 32768 up are warnings: the segment counts and the copy goes on. */
  unsigned (*segment)(void* ctx, int last, uint8_t out[252], ErrorRecord* err);
} NC_XML_DRIVE;

/* A table in module memory (type 65) that the caller frees with KvmFreeModuleMemory. */
typedef struct NC_XML_COPY {
  uint32_t address;
  uint32_t length;  /* bytes of the document */
  uint32_t size;    /* bytes of the block */
  uint32_t count;   /* Parameter elements read */
} NC_XML_COPY;

/* The copy of the table with the drive's values: 0 with the copy, or 1 with the error
 * (nothing held then). */
unsigned rzt_cmd_xml_orv_par_upload_execute(const MC_NC_LIST* list, const char* table, uint32_t length,
                                            const NC_XML_DRIVE* drive, NC_XML_COPY* copy, ErrorRecord* err);

/* The parameters of the table written to the drive of the element's channel: the count of
 * Parameter elements read, 0 after an error (in the record). */
uint32_t rzt_cmd_xml_orv_par_download_execute(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* req, const char* table,
                                              uint32_t length, uint8_t reserved_ok, ErrorRecord* err);
/* The drive seam over the module's acyclic channel for the element's object and channel. */
typedef struct NC_XML_ACYC {
  NC_MOD* mod;
  NC_OBJ_ELE* req;
} NC_XML_ACYC;
void nc_xml_drive_acyc(NC_XML_DRIVE* drive, NC_XML_ACYC* ctx, NC_MOD* mod, NC_OBJ_ELE* req, uint8_t reserved_ok);

/* The table's copy with the drive's values stored under the name (source 0 an NC data
 * module of the memory type, 65 for 0 or 255; 1 a file on the device): 0 with the count
 * of Parameter elements and, for a module, its ident and data address; or 1. */
unsigned nc_xml_upload_to(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* req, const char* table, uint32_t length,
                          uint8_t reserved_ok, const char* name, const char* device, uint16_t source, uint8_t mem_type,
                          uint32_t* count, uint32_t* ident, uint32_t* adr, ErrorRecord* err);

/* Modes 4 and 5 of the transfer record `xfer` (the requesting axis's transfer area): 0,
 * or 1 with the error in the record. */
unsigned rzt_cmd_xml_orv_par_download(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* req, uint8_t* xfer, ErrorRecord* err);
unsigned rzt_cmd_xml_orv_par_upload(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* req, uint8_t* xfer, ErrorRecord* err);

/* Idle message 17: the write entries of the axis's setup table appended to the channel
 * list `l` (NC_CHAN_PAR_LIST). Without error the element's command end marker moves on
 * to the setup step that adds the subject's own entries; an error goes into the
 * element's own error record, where the setup step finds it. */
void rzt_cmd_setup_ini_apt_par(MC_NC_LIST* list, NC_OBJ_ELE* ele, uint8_t* area, void* l);

#ifdef __cplusplus
}
#endif
#endif

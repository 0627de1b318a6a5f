/* Data blocks of a drive moved by the idle task with blocking acyclic requests: the write
 * of a block (its length, then segments of 252 bytes with 1070 and the last with 1071)
 * and the upload of a block from the axis structure's data-block area into an NC data
 * module, a file or the caller's buffer (idle message 15, high-priority state 606 with
 * transfer mode 6 or 7, which does not go through the high-priority FIFO), and the
 * downloads of transfer mode 1 (nc_dat_block_user.c), which come through that FIFO.
 *
 * A segment request is always 252 bytes long; the last one carries the bytes left and
 * zeros behind them. An upload into the caller's buffer copies only the bytes left of the
 * last segment. */
#ifndef NC_DAT_BLOCK_H
#define NC_DAT_BLOCK_H
#include "orv10/nc_list.h"
#include "data/nc_dat_block_check.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_IDLE_CODE_DB_UPLOAD 15u   /* as the module object's hand-over posts it */
#define NC_PAR_SEG_WRITE       1070u
#define NC_PAR_SEG_WRITE_LAST  1071u
#define NC_DRV_ERR_READ_OPEN   8u    /* "Data block read access already initialized" */
#define NC_DRV_ERR_WRITE_OPEN  9u    /* "Data block write access already initialized" */

#define NC_ERR_DATOBJ_TYPE     32410u
#define NC_ERR_DATMOD_WRITE    32417u

/* One blocking request of the element's object and channel on the module's acyclic
 * channel (service 0 read, 1 write; the data at the request buffer's +4): 0, or 1 with
 * the error in the record. */
unsigned nc_db_request(NC_MOD* mod, NC_OBJ_ELE* req, ErrorRecord* err, uint16_t par_id, uint8_t service,
                       uint16_t req_len, uint16_t resp_len);
/* Writes a data block of `length` bytes to the ParID for the element's object and
 * channel: 0, or 1 with the error in the record. Drive warnings (32768 up) of the
 * segments do not end it. */
unsigned rzt_cmd_dat_block_download_execute(NC_MOD* mod, NC_OBJ_ELE* req, ErrorRecord* err, const uint8_t* data,
                                            uint32_t length, uint16_t par_id);
/* Each present index ParID of the area written with its 16-bit value: 0, or 1. */
unsigned transfer_dat_block_idx_ok(NC_MOD* mod, NC_OBJ_ELE* req, const uint8_t* ax, ErrorRecord* err);
/* Transfer mode 1 of the transfer record `xfer`: with an axis reference the block of the
 * area's data object, else the caller's data-block record (cam data 500 with ParID 432,
 * parameter sequences 750 with ParID 544, each behind a 12-byte header of index and
 * length): 0, or 1 with the error in the record. */
unsigned rzt_cmd_dat_block_download(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* req, uint8_t* xfer, ErrorRecord* err);
unsigned rzt_cmd_dat_block_download_datblock_axstruct(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* req, uint8_t* ax,
                                                      ErrorRecord* err);
unsigned rzt_cmd_dat_block_download_p_datbl_user(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* req, uint8_t* xfer,
                                                 ErrorRecord* err);
/* Upload of transfer mode 6 (data module or file) or 7 (buffer) from the area of the
 * requesting axis structure `ax`: 0, or 1 with the error in the record. */
unsigned rzt_cmd_dat_block_upload(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* req, uint8_t* ax, uint8_t mode,
                                  ErrorRecord* err);
/* Idle message 15: a data-block upload of the module object's job; then its high-priority
 * end marker 2. */
void rzt_hprio_command_not_in_fifo_execute(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* mo, uint8_t* data);

#ifdef __cplusplus
}
#endif
#endif

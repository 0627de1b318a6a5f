/* Segments of a parallel cam-profile download: the frames that the parallel CAM transfer
 * sends over a module's acyclic channel, several modules at once. */
#ifndef NC_CAM_H
#define NC_CAM_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_CAM_PARID_FIRST     432u   /* "Cam automat: Index and data of polynomial cam" */
#define NC_CAM_PARID_SEGMENT   1070u  /* "Data block transfer: Write data block segment" */
#define NC_CAM_PARID_LAST      1071u  /* "Data block transfer: Write last data block segment" */
#define NC_CAM_FRAME_DATA      252u   /* data bytes of every segment's frame */
#define NC_CAM_FIRST_HEAD      12u    /* the first segment's head: index, length, 6 zero bytes */
#define NC_CAM_FIRST_DATA      240u   /* behind the first segment's head */
/* The transfer record (in the requesting axis's state record): u32 bytes left at +12,
 * the address of the next byte at +16. The caller's data-block record: u32 length at
 * +12, u16 index at +32. */
#define NC_XFER_LEFT   12u
#define NC_XFER_NEXT   16u
#define NC_DBREC_LEN   12u
#define NC_DBREC_INDEX 32u

/* Fills the request frame's ParID (frame +2) and its 252 data bytes (frame +4) with the
 * next segment and moves the transfer record on: the first segment carries the index,
 * the total length and six zero bytes ahead of at most 240 bytes, as the idle task's
 * download does, later ones at most 252. Only the
 * bytes that are left are copied; the rest of the data stays zero, the frame's length
 * does not change. Answers the data bytes taken from the caller's data. */
uint32_t nc_cam_segment(uint8_t* frame, uint8_t* xfer, const uint8_t* db_rec, int first);

/* ---- the parallel transfer ---- */
/* Transfer record fields beyond the segments' (the axis state record's transfer area). */
#define NC_XFER_MODE      0u    /* u8 1 download */
#define NC_XFER_STATE     1u    /* u8 the parallel transfer's state */
#define NC_XFER_REGISTERED 2u   /* u8 registered for the CAM-transfer task */
#define NC_XFER_PARALLEL  10u   /* u8 run in parallel */
#define NC_XFER_DBREC     20u   /* address of the caller's data-block record */
/* The caller's data-block record. */
#define NC_DBREC_DONE     5u
#define NC_DBREC_ERROR    6u
#define NC_DBREC_DATA     16u
#define NC_DBREC_MODNAME  20u
#define NC_CAM_REGISTERED 0x80u  /* bit of the module's +4732 and of the NC list's +4492 */

#define NC_ERR_DB_NO_RECORD  32137u
#define NC_ERR_DB_NO_DATA    32138u
#define NC_ERR_DB_NO_LENGTH  32139u
#define NC_ERR_DB_INDEX_ZERO 32171u
#define NC_ERR_DB_MODNAME    32241u

/* One step of the transfer by its state: 0 start (checks, counts, registration), 1 to 9
 * the segments (run here for HXR nodes and from state 8 on, else by the CAM-transfer
 * task or the network-cycle task), 10 error, 11 and 12 the caller told, 13 end. */
void transfer_cam_parallel(NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t* data);
/* States 1 and 3 send a segment on the module object's request slot (when the module's
 * acyclic channel is free), 7 and 8 collect its answer and send the next at once. */
void transfer_cam_parallel_data_transfer(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t* data,
                                         uint8_t* xfer);
/* Serves the registered transfers: wakes the CAM-transfer task, or without it gives every
 * registered transfer below state 8 one segment step. */
void transfer_cam_parallel_control(MC_NC_LIST* list);
/* Gives every registered transfer below state 8 of every module that has one one
 * segment step, between the user events `ev_begin` and `ev_end`. */
void transfer_cam_parallel_serve(MC_NC_LIST* list, uint32_t ev_begin, uint32_t ev_end);

#ifdef __cplusplus
}
#endif
#endif

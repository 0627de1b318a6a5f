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
#define NC_CAM_FIRST_DATA      240u   /* behind the first segment's 6-byte head */
/* The transfer record (in the requesting axis's state record): u32 bytes left at +12,
 * the address of the next byte at +16. The caller's data-block record: u32 length at
 * +12, u16 index at +32. */
#define NC_XFER_LEFT   12u
#define NC_XFER_NEXT   16u
#define NC_DBREC_LEN   12u
#define NC_DBREC_INDEX 32u

/* Fills the request frame's ParID (frame +2) and its 252 data bytes (frame +4) with the
 * next segment and moves the transfer record on: the first segment carries the index
 * and the total length ahead of at most 240 bytes, later ones at most 252. Only the
 * bytes that are left are copied; the rest of the data stays zero, the frame's length
 * does not change. Answers the data bytes taken from the caller's data. */
uint32_t nc_cam_segment(uint8_t* frame, uint8_t* xfer, const uint8_t* db_rec, int first);

#ifdef __cplusplus
}
#endif
#endif

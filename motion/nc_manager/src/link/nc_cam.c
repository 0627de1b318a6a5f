/* The segment frames of a parallel cam-profile download (see nc_cam.h). The last
 * segment of a download reads no byte past the caller's data: a transfer whose length is
 * no multiple of 252 ends with a frame padded with zeros. */
#include "link/nc_cam.h"
#include <string.h>

static uint32_t rd32(const uint8_t* p) { uint32_t v; memcpy(&v, p, 4); return v; }
static void wr32(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }

uint32_t nc_cam_segment(uint8_t* frame, uint8_t* xfer, const uint8_t* db_rec, int first) {
  const uint32_t left = rd32(xfer + NC_XFER_LEFT);
  const uint8_t* next = (const uint8_t*)(uintptr_t)rd32(xfer + NC_XFER_NEXT);
  uint8_t* data = frame + 4;
  memset(data, 0, NC_CAM_FRAME_DATA);
  uint16_t par_id;
  uint32_t room;
  if (first) {
    par_id = NC_CAM_PARID_FIRST;
    memcpy(data, db_rec + NC_DBREC_INDEX, 2);
    memcpy(data + 2, db_rec + NC_DBREC_LEN, 4);
    data += NC_CAM_FIRST_HEAD;  /* the index, the length and six zero bytes */
    room = NC_CAM_FIRST_DATA;
  } else {
    par_id = left <= NC_CAM_FRAME_DATA ? NC_CAM_PARID_LAST : NC_CAM_PARID_SEGMENT;
    room = NC_CAM_FRAME_DATA;
  }
  memcpy(frame + 2, &par_id, 2);
  const uint32_t take = left < room ? left : room;
  if (take && next) memcpy(data, next, take);
  wr32(xfer + NC_XFER_LEFT, left - take);
  wr32(xfer + NC_XFER_NEXT, (uint32_t)(uintptr_t)(next + take));
  return take;
}

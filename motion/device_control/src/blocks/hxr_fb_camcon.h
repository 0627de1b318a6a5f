/* The cam switch block CAMCON (type 21): one output track that is on while a position
 * input lies inside one of up to 64 cams of a repeating interval, advanced by the input
 * speed times the switching delay, with hysteresis, five exchangeable cam records and an
 * interval grid anchored at a start position, at the next interval boundary or at a
 * start event. Its instance record, parameter table and init operation, which the type
 * table of hxr_fctblk.c names; the switching is in hxr_fb_cammath.c. A record's switch
 * points come from the instance's heap at its first "Maximum number of cams", never in
 * the cycle. */
#ifndef HXR_FB_CAMCON_H
#define HXR_FB_CAMCON_H
#include "hxr_fb_base.h"
#include "hxr_fb_cammath.h"
#include "hxr_idptr.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_ERR_CAM_ORDER 5202u /* "Cam Control: Switch positions not in ascending order" */

typedef struct FbCamconBlock {
  uint32_t slot[19];
  HxrCycEl el;
  HxrPosSrc in;
  HxrSrc event;
  int32_t prev_event;
  int32_t prev_i;
  float prev_f;
  float speed;
  float k_keep, k_in;      /* t1 / (t1 + T) and 1 / (t1 + T) */
  uint8_t waiting;         /* 0 running, 1 for the next boundary (mode 4), 2 for the start event */
  uint32_t wait_w;         /* mode 4: whole intervals */
  FbCam c;
  FbCamRec rec[FB_CAM_RECORDS];
} FbCamconBlock;

extern const FbParInfo camcon_parinfo[19];
void fb_camcon_init(HxrInst* h, AxisData* ax, void* inst);

#ifdef __cplusplus
}
#endif
#endif

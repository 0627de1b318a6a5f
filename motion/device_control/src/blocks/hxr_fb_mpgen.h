/* The master position generator block MPGEN (type 10): a position (integer plus
 * fraction, a position-pair source for any other part of the drive) that moves to a
 * target in time (mode 1), as a function of a master's travel (2), jerk-limited over a
 * fixed master distance (3), at a ramped speed (4), or only while the master passes a
 * zone of a repeating master interval (5). Its instance record, parameter table and init
 * operation, which the type table of hxr_fctblk.c names; the profiles are in
 * hxr_fb_mpmath.c. */
#ifndef HXR_FB_MPGEN_H
#define HXR_FB_MPGEN_H
#include "hxr_fb_base.h"
#include "hxr_fb_mpmath.h"
#include "hxr_idptr.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { MPGEN_OFF = 0, MPGEN_IDLE = 1, MPGEN_MOVING = 2, MPGEN_AT_SPEED = 3, MPGEN_PENDING = 4 };

typedef struct FbMpgenBlock {
  uint32_t slot[19];
  HxrCycEl el;
  HxrPosSrc master;
  HxrSrc target;           /* the target source: by default the slot "Target position" */
  const float* speed_src;
  float speed_seen;        /* the speed source's value when last looked at */
  float inv_vm;            /* 1 / Vm */
  int32_t start_i;         /* the output when the move began */
  float start_f;
  int32_t move_target;
  uint32_t cycles;         /* cycles of a move in time */
  int32_t m0_i;            /* the master at the start of a master move */
  float m0_f;
  uint8_t pending;         /* a written target waits for the cycle */
  uint8_t partial;         /* mode 5: the running compensation moves only a part */
  int8_t dir;              /* mode 5: the direction the compensation entered the zone */
  uint8_t in_zone;
  FbProf3 p3;
  FbProf7 p7;
  float s, step, ramp_time; /* mode 4: speed and its step per cycle, ramp time */
  uint32_t ramp_cycles;
  float v_target;
  int32_t iv_start;        /* mode 5: start of the current master interval */
  float e_prev, entry, comp_d;
  int32_t last_read;       /* mode 5: the target read last */
} FbMpgenBlock;

extern const FbParInfo mpgen_parinfo[19];
void fb_mpgen_init(HxrInst* h, AxisData* ax, void* inst);

#ifdef __cplusplus
}
#endif
#endif

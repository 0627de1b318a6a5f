/* The position latch block LATCH (type 19): captures an integer position input at the
 * edges of a trigger and checks each capture against a window that moves on by an
 * interval after each mark (registration marks), with pulse qualification by width,
 * missing-mark detection, and the edge position extrapolated by a delay time or, with
 * the time stamps of trigger 1 or 2 (463, 464), interpolated to the edge's instant. Its
 * instance record, parameter table and init operation, which the type table of
 * hxr_fctblk.c names; the arithmetic is in hxr_fb_latchmath.c. Nothing is allocated. */
#ifndef HXR_FB_LATCH_H
#define HXR_FB_LATCH_H
#include "hxr_fb_base.h"
#include "hxr_fb_latchmath.h"
#include "hxr_idptr.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FbLatchBlock {
  uint32_t slot[19];
  HxrCycEl el;
  HxrSrc in, trig;
  const uint32_t* ts_rise; /* the trigger's edge time stamps (463, 464), else none */
  const uint32_t* ts_fall;
  const HxrEncoder* ref_enc; /* the reference-pulse correction (369 on 91), else none */
  uint32_t last_rise, last_fall;
  int32_t prev_trig, q_prev;
  uint8_t stamped;         /* the running mode takes edges from the time stamps */
  FbLatch l;
} FbLatchBlock;

extern const FbParInfo latch_parinfo[19];
void fb_latch_init(HxrInst* h, AxisData* ax, void* inst);

#ifdef __cplusplus
}
#endif
#endif

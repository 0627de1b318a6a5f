/* The control and filter blocks: PID (type 15, a proportional, integral and lagged
 * derivative controller with an enable input and an integral limit that counts the
 * proportional part) and FILTER (29, first-order low- and high-pass, a lagged
 * differentiator, a notch at a fixed or a varying frequency and a general second-order
 * transfer function). Their instance records, parameter tables and init operations,
 * which the type table of hxr_fctblk.c names; the arithmetic is in hxr_fb_pidmath.c. */
#ifndef HXR_FB_PID_H
#define HXR_FB_PID_H
#include "hxr_fb_base.h"
#include "hxr_fb_pidmath.h"
#include "hxr_idptr.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_ERR_LIMITED 36001u /* "Parameter limited to valid range" */

typedef struct FbPidBlock {
  uint32_t slot[11];
  HxrCycEl el;
  HxrPosSrc in;
  HxrSrc enable;
  int32_t prev_i;
  float prev_f;
  FbPid c;
} FbPidBlock;

typedef struct FbFilterBlock {
  uint32_t slot[11];
  HxrCycEl el;
  HxrPosSrc in;
  const float* c;
  int32_t prev_i;
  float prev_f;
  float factor;        /* the frequency factor of mode 5: A0 once written, else 1 */
  FbFilter s;
} FbFilterBlock;

extern const FbParInfo pid_parinfo[11], filter_parinfo[11];
void fb_pid_init(HxrInst* h, AxisData* ax, void* inst);
void fb_filter_init(HxrInst* h, AxisData* ax, void* inst);

#ifdef __cplusplus
}
#endif
#endif

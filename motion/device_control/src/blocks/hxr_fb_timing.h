/* The blocks that work on the time course of a signal: CMP (type 13, a threshold window
 * with hysteresis), COUNT (27, counts edges or cycles of a comparison of two event
 * inputs), DELAY (14, a position delayed by whole cycles), FIFO (23, positions stored on
 * an input event and given out on an output event) and IPL (17, a slowly changing input
 * interpolated in every cycle). Their instance records, parameter tables and init
 * operations, which the type table of hxr_fctblk.c names; the arithmetic is in
 * hxr_fb_tmath.c. The FIFO's buffer comes from the instance's heap when its maximum
 * length is first written, never in the cycle. */
#ifndef HXR_FB_TIMING_H
#define HXR_FB_TIMING_H
#include "hxr_fb_base.h"
#include "hxr_fb_tmath.h"
#include "hxr_idptr.h"

#ifdef __cplusplus
extern "C" {
#endif

#define FB_DELAY_RING 151u

typedef struct FbCmpBlock {
  uint32_t slot[6];
  HxrCycEl el;
  HxrSrc in;
  uint8_t in_type;
  FbCmp c;
} FbCmpBlock;

typedef struct FbCountBlock {
  uint32_t slot[11];
  HxrCycEl el;
  HxrSrc e1, e2, trigger, enable;
  FbCount s;
} FbCountBlock;

typedef struct FbDelayBlock {
  uint32_t slot[5];
  HxrCycEl el;
  HxrPosSrc in;
  uint32_t wr, rd;
  FbFifoEntry ring[FB_DELAY_RING];
} FbDelayBlock;

typedef struct FbFifoBlock {
  uint32_t slot[11];
  HxrCycEl el;
  HxrPosSrc in;
  HxrSrc in_event, out_event;
  int32_t prev_in_event, prev_out_event;
  FbFifo q;
} FbFifoBlock;

typedef struct FbIplBlock {
  uint32_t slot[8];
  HxrCycEl el;
  HxrPosSrc in;
  HxrSrc event;
  int32_t prev_event;
  FbIpl p;
} FbIplBlock;

extern const FbParInfo cmp_parinfo[6], count_parinfo[11], delay_parinfo[5], fifo_parinfo[11], ipl_parinfo[8];
void fb_cmp_init(HxrInst* h, AxisData* ax, void* inst);
void fb_count_init(HxrInst* h, AxisData* ax, void* inst);
void fb_delay_init(HxrInst* h, AxisData* ax, void* inst);
void fb_fifo_init(HxrInst* h, AxisData* ax, void* inst);
void fb_ipl_init(HxrInst* h, AxisData* ax, void* inst);

#ifdef __cplusplus
}
#endif
#endif

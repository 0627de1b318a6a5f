/* The logic, arithmetic and routing blocks: LOGIC (type 6, a truth table over four
 * inputs), ARITH (7, add, subtract, multiply, weighted sum or divide two positions), VAR
 * (8, sixteen plain variables), EVWR (9, writes a value to a cyclically writable ParID on
 * an event), VARITH (18, vector sum or dot product), MUX (22, a selector over sixteen
 * positions with bumpless switching), MINMAX (24) and BIT (25, bitwise operations, pack
 * and unpack). Their instance records, parameter tables and init operations, which the
 * type table of hxr_fctblk.c names; the arithmetic is in hxr_fb_math.c. */
#ifndef HXR_FB_LOGIC_H
#define HXR_FB_LOGIC_H
#include "hxr_fb_math.h"
#include "hxr_fb_base.h"
#include "hxr_idptr.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FbLogic {
  uint32_t slot[6];
  HxrCycEl el;
  HxrSrc in[4];
} FbLogic;

typedef struct FbArith {
  uint32_t slot[8];
  HxrCycEl el;
  HxrPosSrc in[2];
} FbArith;

typedef struct FbVar {
  uint32_t slot[16];
} FbVar;

typedef struct FbEvwr {
  uint32_t slot[5];
  HxrCycEl el;
  HxrSrc event;
  HxrSrc input;
  uint8_t input_type;
  int32_t prev_event;
  uint32_t mask;
  HxrIdRef target;     /* target_bound: a target ParID is set */
  uint8_t target_bound;
  uint8_t convert;     /* 0 pass the 32 bits, 1 integer to R4, 2 R4 to integer */
  HxrValue rec;        /* the record a ParID-table target's handler gets */
  FbWrRec fb_rec;      /* the record a block target's handler gets */
} FbEvwr;

typedef struct FbVarith {
  uint32_t slot[17];
  HxrCycEl el;
  const float* a[5];
  const float* b[5];
} FbVarith;

typedef struct FbBit {
  uint32_t slot[35];
  HxrCycEl el;
  HxrSrc in[8];
  uint32_t count;      /* the listed inputs: input 1 up to the first unbound one */
} FbBit;

typedef struct FbMinmax {
  uint32_t slot[7];
  HxrCycEl el;
  HxrSrc in[4];
  uint8_t type[4];     /* data type of each bound input */
  uint32_t count;
} FbMinmax;

typedef struct FbMux {
  uint32_t slot[25];
  HxrCycEl el;
  HxrSrc selector;
  HxrPosSrc in[16];
  FbMuxState m;
  float inv_gt;        /* 1 / (gradient x cycle time) */
} FbMux;

extern const FbParInfo logic_parinfo[6], arith_parinfo[8], var_parinfo[16], evwr_parinfo[5], varith_parinfo[17],
    mux_parinfo[25], minmax_parinfo[7], bit_parinfo[35];
void fb_logic_init(HxrInst* h, AxisData* ax, void* inst);
void fb_arith_init(HxrInst* h, AxisData* ax, void* inst);
void fb_var_init(HxrInst* h, AxisData* ax, void* inst);
void fb_evwr_init(HxrInst* h, AxisData* ax, void* inst);
void fb_varith_init(HxrInst* h, AxisData* ax, void* inst);
void fb_mux_init(HxrInst* h, AxisData* ax, void* inst);
void fb_minmax_init(HxrInst* h, AxisData* ax, void* inst);
void fb_bit_init(HxrInst* h, AxisData* ax, void* inst);

#ifdef __cplusplus
}
#endif
#endif

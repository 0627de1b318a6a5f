/* The cam curve block (CURVE, type 16): its parameter table, record and init operation.
 * It maps a position-pair input through a cam of the axis's cam data store, the built-in
 * linear cam or its own compensation profile (hxr_curve_calc.c for the arithmetic,
 * hxr_comp_gear.c for the profile).
 * Stands above the source resolution, the cyclic list and the cam data store, below the
 * framework's type table. */
#ifndef HXR_FB_CURVE_H
#define HXR_FB_CURVE_H
#include "hxr_fb_base.h"
#include "hxr_idptr.h"
#include "hxr_curve_calc.h"
#include "hxr_comp_gear.h"

#ifdef __cplusplus
extern "C" {
#endif

#define FB_CURVE_PARS 26u
/* A compensation profile: a cam data block of seven sections. */
typedef struct CurveProfile {
  int32_t master_period, slave_period;
  uint32_t n;
  CamPoly p[7];
} CurveProfile;

typedef struct FbCurve {
  uint32_t slot[FB_CURVE_PARS];
  HxrCycEl el;
  HxrPosSrc in;
  const CamProfileData* cam;        /* the cam chosen by the index of cam data */
  const CamProfileData* store_blk;  /* the store block counted for this block, or none */
  CurveCalc calc;
  CurveProfile comp;                /* the block's own compensation profile */
  uint16_t cmd_step;                /* the step of a running compensation command */
} FbCurve;

extern const FbParInfo curve_parinfo[FB_CURVE_PARS];
void fb_curve_init(HxrInst* h, AxisData* ax, void* inst);

#ifdef __cplusplus
}
#endif
#endif

/* The cam automat's position arithmetic, pure (no platform call, no allocation): position
 * pairs, the interval base of the start-interval events, the latch positions extrapolated
 * to a trigger's time stamp, the master position an event switches at, the cam offset at
 * a master switch, the check of the relative master position against the segment's end
 * and start, and the slave position of the linear and the cam segment with the cam value
 * in f64. The automat's cycle and its changes stand above it. */
#ifndef HXR_CAMAUT_CALC_H
#define HXR_CAMAUT_CALC_H
#include "hxr_camaut_types.h"
#include "hxr_cam_poly.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The fraction brought into [0, 1), the integer carrying the rest. */
CamPos camaut_pos_norm(int32_t i, double f);
CamPos camaut_pos_add(CamPos a, CamPos b);
/* a - b as f64. */
double camaut_pos_diff(CamPos a, CamPos b);

/* The interval base below the first start + k x interval at or after master m, plus the
 * additive master: the next start-interval event comes one interval above it. */
CamPos calc_x_offs(CamPos m, int32_t start, int32_t interval, CamPos add);

/* A latch position extrapolated from the travel in the last cycle to the time stamp plus
 * delay (µs; now the cycle's time, both wrapping): products in integers, the division in
 * f32. */
int32_t camaut_latch_extrapolate(int32_t pos, int32_t prev, int32_t stamp, int32_t delay, int32_t now, int32_t cycle_us);

/* What the event position of a direct change is taken from. */
typedef struct CamAutLatchIn {
  uint8_t type;              /* the firing event's bit number */
  uint32_t and_mask;         /* the old state's AND mask */
  int32_t latch1, latch2;    /* master latches of trigger 1 and 2 */
  CamPos base;               /* interval base */
  int32_t rel_pos[4];        /* relative start positions 1 to 4 */
  int s0_master_in_use;      /* state 0's master entry is the one in use */
  CamPos master;             /* the current master position */
} CamAutLatchIn;
/* get_ma_latchpos: the master position the change is made at. */
CamPos get_ma_latchpos(const CamAutLatchIn* in);

/* The cam offset of the master after a switch to a new master: the relative position
 * scaled by the ratio of the masters' travels, 0 when the old master stood. */
CamPos camaut_switch_offset(CamPos old_master, CamPos old_offset, CamPos new_master, double t_old, double t_new);

/* The check of x against the segment: what the cycle does next. */
enum {
  CAMAUT_SEG_INSIDE = 0, /* x in [0, L) */
  CAMAUT_SEG_EVENT,      /* bits were set (cam end, count, back) or x was held */
  CAMAUT_SEG_CAM_BEGIN,  /* the compensation ended: the state's cam begins */
  CAMAUT_SEG_BASE_NEXT,  /* state 0 without an end event: the offset grows by L */
  CAMAUT_SEG_TOO_MANY    /* the fifth change in a row: error 5102 */
};
typedef struct CamAutSeg {
  double x, len;         /* relative master position and segment master length */
  uint8_t kind;          /* 0 cam, 1 compensation */
  uint8_t state;         /* the actual state */
  uint32_t used;         /* the state's used events */
  uint32_t fmode;        /* function mode bits (ParID 920) */
  int16_t in_row;        /* changes in a row */
  uint16_t rep;          /* the state's repetition counter */
  uint32_t bits;         /* event status bits (set only here) */
} CamAutSeg;
int camaut_seg_check(CamAutSeg* s);

/* The automat's cam value (and slope): the cam in f64, a negative x taken as 0 unless
 * function mode bit 0 is set. */
double poly_function(uint32_t fmode, double x, const CamProfileData* cam);
float diff_poly_func(uint32_t fmode, float x, const CamProfileData* cam, float* slope);
/* Slave positions of a segment at x: the 1:1 line and the cam, both from the slave
 * offset, the slave factor y_k2_f and the master factor k1. */
CamPos cyc_linear_function(uint32_t fmode, double x, CamPos off, float y_k2_f, int32_t k1);
CamPos cyc_cam_function(uint32_t fmode, double x, CamPos off, float y_k2_f, int32_t k1, const CamProfileData* cam);

#ifdef __cplusplus
}
#endif
#endif

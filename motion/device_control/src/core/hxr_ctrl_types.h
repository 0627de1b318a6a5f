/* The records of an axis's controller I/O and control: the encoder records with their
 * position filter, the four kinds of I/O interface instances (encoder, power stage,
 * trigger, digital I/O) that bind them to the controller's I/O variables, the holding
 * brake, the position controller with its delay line, the controller's own members of
 * AxisData and the control members of HxrAxis. Plain records: AxisData and HxrAxis hold
 * one of each (hxr_types.h); the interface instances are taken from the kernel at start.
 * The files that own them: hxr_encoder.c (encoder), hxr_io_if.c (interfaces),
 * hxr_brake.c, hxr_pctrl.c (position controller), hxr_output.c and hxr_ctrl.c. */
#ifndef HXR_CTRL_TYPES_H
#define HXR_CTRL_TYPES_H
#include <stdint.h>
#include "hxr_pair.h"

#ifdef __cplusplus
extern "C" {
#endif

struct HxrInst;
struct HxrEncoder;

/* ---- encoder evaluation ---- */
typedef struct HxrPosFilter {
  HxrPair pos;           /* filter position */
  HxrPair last;          /* last measured position */
  float ex, ex_prev;     /* extrapolation value and its previous value */
  float f, g;            /* extrapolation coefficients */
  float te, t10;         /* extrapolation time, time constant (s) */
  float p, i;            /* proportional and integral terms */
  float a, b, c;         /* loop coefficients */
  uint8_t active;
} HxrPosFilter;

typedef void (*HxrEncFn)(struct HxrInst* h, struct HxrEncoder* e);
#define HXR_ENC_ST_MODULE 0x1u   /* life counter unchanged */
#define HXR_ENC_ST_SIGNAL 0x2u   /* module not OK or a time stamp out of the cycle */
#define HXR_ENC_ST_STEP   0x4u   /* increments of one cycle too large */
typedef struct HxrEncoder {
  uint8_t number;              /* 1 or 2 */
  uint32_t status, status_copy, invalid, error_mask;
  uint16_t error_reported;
  int32_t error_flag;          /* set by an error check that finds an error; the readers of a
                                * bound position source see it, a binding with reset clears it */
  uint32_t inc_written;        /* 109 / 289 */
  int32_t inc;                 /* increments per revolution I */
  int32_t half_rev;
  int32_t revs;                /* revolutions within the counter range */
  uint32_t abs_range;          /* 887 / 888 */
  uint32_t counter_range, full_range; /* 64225 / 64237 */
  int32_t raw;                 /* position within the revolution, 0..I-1 (245 / 246) */
  const int32_t* raw_src;
  int32_t ref_count;           /* reference pulses latched */
  uint32_t ref_state;          /* 369 / 370 */
  int32_t ref_prev;
  HxrPair act;                 /* actual position (91 / 423) */
  HxrPair offset;              /* position offset */
  int32_t raw_prev;
  int32_t units;               /* U (673 / 420) */
  float inv_units;
  int32_t rev;                 /* R (674 / 421) */
  int32_t u_div_r, u_mod_r;
  int32_t rev_sum, rev_rem;
  int32_t dir_sign;            /* C */
  uint8_t count_dir;           /* 672 / 422 */
  uint32_t home_valid[2];
  uint16_t homing_count;
  float units_per_inc, inc_per_unit, units_per_rev, c_over_r, rev_per_unit;
  HxrPosFilter filter;
  HxrPair filtered;            /* 756 / 578 */
  uint8_t simulation;
  int64_t max_inc;             /* increments per cycle from which a step counts as too large */
  uint32_t latch_count;        /* latch count the interface gave last */
  uint32_t latch_seen;         /* latch count processed last */
  int32_t latch_pos;           /* latched position within the revolution */
  /* the simulated counter of encoder 1 */
  float sim_frac, sim_frac_prev;
  int32_t sim_total, sim_total_prev;
  /* function entries */
  HxrEncFn calc_parameter;     /* the interface's counter parameters, or 0 */
  HxrEncFn error_report;
  void* itf;                   /* the encoder interface instance that feeds it */
} HxrEncoder;

/* ---- interface instances ---- */
typedef struct HxrEncIf {
  const uint8_t* life;
  const uint8_t* ok;
  const uint16_t* stamp;
  const uint8_t* counter;      /* u16 or u32 */
  const uint8_t* latched;
  const uint8_t* latch_count;
  uint16_t type;
  HxrEncoder* enc;
  uint32_t tol;                /* 0.2 x cycle time (us) */
  int64_t range, half;
  int8_t wrap;
  uint8_t last_life;
  uint16_t last_stamp;
  int64_t last_counter;
  int32_t n_revs;              /* revolutions one counter range holds */
  uint8_t rem_flag;
} HxrEncIf;

typedef struct HxrDrvIf {
  const uint8_t* life;
  const uint8_t* ok;
  uint8_t* stamp;              /* u16 */
  uint8_t* out;                /* i16 or i32 */
  uint8_t* st1;
  uint8_t* st2;
  const uint8_t* input;
  uint8_t* brake;
  uint16_t type;
  uint32_t armed;
  uint8_t last_life;
  uint8_t sm_state;            /* stepper status state */
  uint8_t zero, sink[4];       /* the simulated interface's constant input and its outputs */
} HxrDrvIf;

typedef uint8_t (*HxrTrigEdgeFn)(struct HxrInst* h, void* ax, void* t);
typedef struct HxrTrigIf {
  const uint8_t* life;
  const uint8_t* rise_cnt;
  const uint8_t* fall_cnt;
  const uint8_t* level;
  const uint16_t* rise_ts;
  const uint16_t* fall_ts;
  uint16_t type;
  uint8_t index;               /* 1 or 2 */
  uint8_t edge;                /* 0 rising, 1 falling, 255 none */
  uint8_t active;              /* the input's state in the last cycle */
  uint32_t armed;
  uint8_t last_life, last_rise, last_fall;
  uint8_t zero;
} HxrTrigIf;

typedef struct HxrDiDoIf {
  const uint8_t* life;         /* five life counters */
  const uint8_t* pos;
  const uint8_t* neg;
  const uint8_t* ready;
  uint8_t* enable;
  const uint8_t* ref;
  uint16_t type;
  uint32_t armed;
  uint8_t last_life[5];
  uint8_t zero, enable_sink;
} HxrDiDoIf;

/* ---- holding brake ---- */
typedef struct HxrBrake {
  uint8_t command;             /* 1 release, 0 engage */
  uint8_t state;               /* 0 engaged, 4 released */
  uint32_t release_cnt, engage_cnt;
  uint8_t task_entered;
} HxrBrake;

/* ---- position controller ---- */
#define HXR_DELAY_MAX 150
typedef struct HxrPosCtrl {
  float integral;              /* integral part (units/s) */
  int32_t n_total, n_predict;  /* N_t, N_p */
  HxrPair line[HXR_DELAY_MAX + 1];
  int32_t wr, rd, end;         /* write, read and end index into the line */
  float ff_factor, int_factor, ff_speed;
  uint8_t start_a, start_b;
  HxrPair start_val_a, start_val_b;
  const int32_t* src_i;        /* the actual position source */
  const float* src_f;
} HxrPosCtrl;

/* ---- the controller's members of AxisData ---- */
typedef struct HxrCtrl {
  uint8_t sim_active, sim_mode;
  uint32_t drive_input;        /* 32 or 0 */
  uint32_t enc_sup_off, load_enc_latch;
  uint8_t emergency_ramp;      /* the emergency ramp runs in state 2 */
  uint8_t ramp_finished;
  int32_t stepper_count;       /* stepper output count */
  int32_t sim_out_count;       /* simulated output count */
  uint32_t pos_data[8];        /* the position data block (999) */
} HxrCtrl;

/* ---- the control members of HxrAxis ---- */
typedef struct HxrLoop {
  float servo_scale;           /* output counts per unit/s */
  uint32_t switch_on_wait;
  int32_t servo_ramp_step;
  int32_t servo_out;
  uint8_t ramp_start;
  HxrPair target;              /* output target */
  HxrPair sim_target;
  float ramp_step, ramp_speed;
  float ff_factor;             /* speed feed-forward factor */
  HxrPair out_offset;
  HxrPair sm_pos;              /* stepper position */
  int32_t sm_rem;
  float units_per_rev;
  int32_t quot, rem;
  int32_t step_count;
  float steps_per_unit;
  int32_t cur_dir;
  struct { HxrPair target, sm_pos; int32_t step_count, sm_rem; } saved;
  HxrPair int_speed;           /* integrated speed */
  HxrPair prev_out;            /* previous output set position */
  float out_change, prev_change, change_change;
  float standstill, acc_thr;
  uint16_t switch_on_step;
  int16_t seen_homing;
  uint16_t scaling_count, seen_scaling;
  HxrPair* offset_ref;
} HxrLoop;

#ifdef __cplusplus
}
#endif
#endif

/* The records of the set-value generator of an axis: its profile generator (SpfState
 * with the jerk filter, hxr_profile.h), its six move parameter records and its own data
 * (SgenData, hxr_sgen.h). Included by hxr_types.h inside AxisData's definitions; the
 * values that ParIDs show as plain variables stay in the axis's ParID values. */
#ifndef HXR_SGEN_TYPES_H
#define HXR_SGEN_TYPES_H

/* The jerk filter: a ring of n profile positions and their running mean. */
typedef struct SpfRuck {
  int8_t fill;            /* the ring is still being filled (the oldest values are extrapolated) */
  int16_t n;
  HxrPair* cur;           /* the entry the next position goes to */
  HxrPair* end;           /* behind the ring's last entry */
  int32_t filt_i;         /* the filtered position: integer part */
  float filt_f;           /* and fraction */
  float fill_v;           /* speed of the extrapolated positions */
  HxrPair fill_pos;       /* the next extrapolated position */
  HxrPair* ring;          /* n entries */
  double frac;            /* fraction accumulator of the filtered position */
  double inv_n;
} SpfRuck;

typedef struct SpfState {
  const int32_t* target_i;  /* where the target is read each cycle */
  const float* target_f;
  const float* v_src;       /* cyclic speed source (units/s), kind 641 */
  HxrPair out_pos;          /* the set position of the position controller */
  uint16_t kind;            /* 115 position, 641 cyclic speed, other: speed movement */
  uint16_t command;         /* the command that started the movement (778: cyclic positions) */
  float t_jolt;             /* s */
  int16_t n;                /* filter length (1: none) */
  int16_t standstill;
  uint16_t start_count;     /* cycles at the start of a moving target without its acceleration */
  int8_t moving_target;
  int8_t filter_on;
  uint8_t sw_mode;          /* bit 0: no braking at the SW end positions */
  int8_t sw_brake_pos, sw_brake_neg;
  HxrPair target;           /* the target as read in the previous cycle */
  HxrPair prof_pos;         /* profile position */
  float prof_v;             /* profile speed */
  float a_pos, a_neg, b_pos, b_neg, b_sw_pos, b_sw_neg;
  float target_v;
  float set_v;
  float out_v, out_a;
  float v_lim_pos, v_lim_neg;
  SpfRuck ruck;
  const int32_t* sw_end_pos; /* the SW end positions of the axis */
  const int32_t* sw_end_neg;
  float t_cycle;            /* s, for the end-of-movement threshold 0.1 units/s */
  uint16_t sw_error;        /* left by spf_cycle/spf_sw_end: 5003 or 5004 when stopped at a SW end */
} SpfState;

/* Speeds per cycle, accelerations per cycle squared. */
typedef struct MoveParRecord {
  float v_pos, v_neg, a_pos, b_pos, a_neg, b_neg;
} MoveParRecord;

typedef void (*SgenStateFn)(struct HxrInst* h, struct AxisData* ax);
typedef void (*SgenCmdFn)(struct HxrInst* h, const HxrValue* v);

typedef struct SgenData {
  const HxrPair* modulo_pos;      /* the position the period offset follows (the output position) */
  HxrCycEl modulo_el;
  /* event start */
  const void* ev_src; uint8_t ev_src_width;
  const void* ev_pos_src; uint8_t ev_pos_width;
  const float* ev_v_src;
  int32_t ev_last;
  SgenCmdFn ev_cmd;
  HxrValue ev_frame;
  uint8_t ev_sel, ev_fired;
  HxrCycEl ev_el;
  /* stop-event bit */
  int32_t stop_ev_time;           /* µs left */
  uint32_t stop_ev_mask;
  HxrCycEl stop_ev_el;
  uint16_t state;                 /* 0 stopped, 1 active, 2 waiting for in-position */
  uint16_t move_type;
  uint32_t inpos_wait_cycles;
  uint32_t status_bits;           /* this generator's bits: 0x400, 0x800, 0x1000 */
  uint32_t cyc_owned;             /* the bits update_status_cyclic_bits put into 179 last */
  /* active per-cycle parameters of the basis movement (before the overrides) */
  float a_pos, a_neg, b_pos, b_neg, b_sw_pos, b_sw_neg, v_pos, v_neg;
  float v_override_f, a_override_f;
  int32_t inpos_count;
  /* stop after trigger */
  int32_t trig_rest;
  const uint32_t* trig_ts;
  uint32_t trig_last;
  /* sources of the cyclic position set value (780), the position controller's cyclic set
   * position (146) and the cyclic set speed (643) */
  const int32_t* cyc_pos_i; const float* cyc_pos_f;
  const int32_t* pctrl_pos_i; const float* pctrl_pos_f;
  const float* cyc_v;
  HxrPair pctrl_last;
  SgenStateFn state_fct;
  SgenStateFn camaut_step;
  uint8_t aut_starting;       /* set while the automat's start runs: its refusals are answers */
  MoveParRecord rec[6];
  uint8_t check;
  uint8_t v_z_mode_req;
  float stop_b_pos, stop_b_neg;   /* the limit decelerations the movement stop uses */
  HxrPair abs_target;             /* absolute target position (1417 shows its integer) */
} SgenData;

/* The virtual axis: its own profile generator (position ParID 412, with its jerk filter),
 * basis movements, cyclic set values, overrides, period, event start, stop-event bit,
 * error FIFO and parameter sequence runner (hxr_vax.h, hxr_vax_pars.h). */
typedef void (*HxrVaxCmdFn)(struct HxrInst* h, const HxrValue* v);
/* its status bits, shown in the cyclic status bits (179) */
#define VAX_ACTIVE 0x800000u      /* movement active */
#define VAX_TARGET 0x400000u      /* target position reached */
#define VAX_STOP_EV 0x1000000u    /* stopped after an event */
#define VAX_ST_OWNED (VAX_ACTIVE | VAX_TARGET | VAX_STOP_EV)
typedef struct HxrVax {
  SpfState spf;
  uint16_t state;             /* 0 stopped, 1 active */
  uint16_t move_type;         /* 115, 168, 169, 170, 176, 502, 641, 778, 1009 */
  float v_pos, v_neg;         /* basis speeds (404, 405), units/s */
  float a1_pos, a2_pos, a1_neg, a2_neg; /* accelerations (406 to 409), units/s^2 */
  uint8_t sw_mode;            /* 799: 1 or 3 */
  HxrPair abs_target;         /* the target of a position movement (1418) */
  float speed;                /* 413, units/s */
  uint32_t status;            /* 0x800000 movement active, 0x400000 target reached,
                               * 0x1000000 stop after an event */
  uint8_t aut_starting;       /* set while its automat's start runs: its refusals are answers */
  uint8_t stop_ramp[4];       /* the stop configurations' ramps (625): 10, or 11 with the filter */
  /* the active per-cycle limits before the overrides: speeds x T (the negative one
   * negated), accelerations a1+, a2+, a1-, a2- x T^2; the override factors (value x 1E-4) */
  float v_lim_pos, v_lim_neg;
  float act_a[4];
  float v_override_f, a_override_f;
  /* sources of the cyclic set position (781) and the cyclic set speed (644); the moving
   * target mode the next cyclic position start takes */
  const int32_t* cyc_pos_i; const float* cyc_pos_f;
  const float* cyc_v;
  uint8_t v_z_mode;
  /* the period offset's cyclic function (932) */
  HxrCycEl modulo_el;
  /* event start (1021 to 1026) */
  const void* ev_src; uint8_t ev_src_width;
  const void* ev_pos_src; uint8_t ev_pos_width;
  const float* ev_v_src;
  int32_t ev_last;
  HxrVaxCmdFn ev_cmd;
  HxrValue ev_frame;
  uint8_t ev_sel, ev_fired;
  uint16_t ev_mode;
  HxrCycEl ev_el;
  /* stop-event bit */
  int32_t stop_ev_time;       /* µs left */
  HxrCycEl stop_ev_el;
  /* its error FIFO (630 to 632) and its parameter sequence runner (636) */
  HxrErrFifo fifo;
  HxrSequRunner runner;
} HxrVax;

#endif

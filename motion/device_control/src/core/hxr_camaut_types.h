/* The cam automat's records that its pure arithmetic works on: a position pair, the
 * event slots of a state with the state's event masks, the master-position records of
 * the start interval and the relative start positions, and the transition context that
 * the automat's functions pass between them during one cycle (so automats of different
 * axes never share it), and the automat's record itself with its parameter tables, its
 * states and the input record its owner fills. Types only; the events are in hxr_camaut_ev.c, the positions in
 * hxr_camaut_calc.c. */
#ifndef HXR_CAMAUT_TYPES_H
#define HXR_CAMAUT_TYPES_H
#include <stdint.h>
#include "hxr_cam_types.h"

#define CAMAUT_STATES 16u        /* 0 to 14 and the end state */
#define CAMAUT_END 15u
#define CAMAUT_EV_SLOTS 5u
#define CAMAUT_EV_NONE 31u       /* internal bit number of "no event" */
#define CAMAUT_MPOS_RECS 5u
#define CAMAUT_ATTR_CAM_END 12u  /* event attribute: only at the end of the cam */

/* Event status bits (ParID 760). */
#define CAMAUT_EV_SIGNALS 0xFu
#define CAMAUT_EV_CAM_END 0x10u
#define CAMAUT_EV_COUNT 0x20u
#define CAMAUT_EV_S_START 0x40u
#define CAMAUT_EV_TRIG1 0x80u
#define CAMAUT_EV_TRIG2 0x100u
#define CAMAUT_EV_BACK 0x200u
#define CAMAUT_EV_AND 0x400u
#define CAMAUT_EV_PAR1 0x800u
#define CAMAUT_EV_RELPOS1 0x8000u

/* A position: integer and fraction in [0, 1). */
typedef struct CamPos {
  int32_t i;
  float f;
} CamPos;

/* One event slot of a state: the internal bit number (31 none), the next state (15 the
 * end state), the attribute (0 or 12) and the action of the online change (0 or 1). */
typedef struct CamAutEvent {
  uint8_t type, next, attr, action;
} CamAutEvent;

/* The events of a state and the masks derived from them (init_events_of_st). */
typedef struct CamAutStEv {
  uint32_t used;       /* OR of the bits of the configured events */
  uint32_t evaluated;  /* 0x210 and the bits of the configured events without attribute */
  uint32_t and_mask;   /* the two bits an AND slot joins, 0xFFFFFFFF none */
  CamAutEvent ev[CAMAUT_EV_SLOTS];
} CamAutStEv;

/* A master-position event: position relative to the interval base, increment of the
 * base, its event bit and the next record. Record 0 is the start interval. */
typedef struct MasterPosEvent {
  int32_t pos, inc;
  uint32_t bit;
  uint8_t next;
} MasterPosEvent;

/* What a state change keeps of the old state for the functions that make the change. */
typedef struct CamAutOld {
  uint8_t index, type;   /* old state and the firing event's bit number */
  double ma_len;         /* master factor x the old cam's master period */
  float y_k2_f;          /* old slave factor as f32 */
  CamPos sl_len;         /* old slave length */
  float inv_k1;          /* old 1 / master factor */
  uint8_t kind;          /* the old segment: 0 cam, 1 compensation */
  const CamProfileData* cam; /* the old state's cam */
  double seg_len;        /* the old segment's master length and slave length */
  CamPos seg_sl_len;
} CamAutOld;

/* The transition context of one automat cycle. */
typedef struct CamAutCtx {
  float y_k2_f;          /* current slave factor as f32 */
  CamPos y_k_in;         /* the slave factor source's value */
  CamAutOld o_st;
  float comp_k_1;        /* slope of the old curve at the point of change (slave per master) */
  float comp_k_n;        /* slope of the new cam where it is entered */
  double ma_v1_ta, ma_v2_ta; /* the old and the new master's travel at a master switch */
  uint8_t comp_failed;   /* the change's compensation could not be computed: the coupling ends */
} CamAutCtx;

/* ---- the automat's record (its functions in hxr_camaut.h) ---- */

#define CAMAUT_LEN_BASE 1073741823
#define CAMAUT_ACT_NONE 255
/* Change functions: 0 the direct change into the state's cam, 30 to 40 the compensation
 * gears' modes (ParID 510). */
#define CAMAUT_CHG_DIRECT 0u
#define CAMAUT_CHG_ONL_V 39u
#define CAMAUT_CHG_MASL_ABS 40u
/* The cyclic functions of a segment. */
enum { CAMAUT_FN_LINE = 0, CAMAUT_FN_CAM, CAMAUT_FN_COMP, CAMAUT_FN_ONL_V, CAMAUT_FN_ONL_MASL };
/* Function mode bits (ParID 920). */
#define CAMAUT_FM_BACK 1u      /* the master may run backwards within a cam */
#define CAMAUT_FM_KEEP_LIM 2u  /* the states' compensation limits kept when the axis limits change */
#define CAMAUT_FM_BACK_START 4u
/* Report bits of the errors reported once per start. */
#define CAMAUT_REP_LIMIT 1u
#define CAMAUT_REP_37108 2u
#define CAMAUT_REP_5110 4u
#define CAMAUT_REP_5111 8u
#define CAMAUT_REP_5102 16u
#define CAMAUT_REP_37102 32u
#define CAMAUT_REP_37101 64u
#define CAMAUT_TRIG_NONE 0xFFu

/* One state's entry of a parameter table. */
typedef struct CamAutTabEntry {
  int32_t k1, k2;          /* master and slave factor */
  int32_t comp_x, comp_y;  /* compensation master and slave distance */
  uint32_t rep0;           /* initial repetition count */
} CamAutTabEntry;
typedef struct CamAutParTable {
  float vm;                /* master speed (units/s) */
  CamAutTabEntry st[CAMAUT_STATES];
} CamAutParTable;

typedef struct CamAutState {
  int16_t cam_idx;         /* 0 none, 1 to 14 stored, -1 the 1:1 line, -2 the cam of period 0 */
  uint16_t rep;            /* repetition counter */
  uint8_t chg;             /* change function: 0 or the compensation mode 30 to 40 */
  uint8_t trig_sel[2];     /* time stamps of trigger 1 and 2: index into CamAutIn.ts, or none */
  uint8_t ma_entry;        /* master entry 0 to 3 */
  uint16_t ma_id;          /* the state's own master (ParID 637), 0 the automat's master */
  int32_t lead_in;         /* lead-in master distance */
  CompGearPar comp;        /* the compensation's limits; distances and speeds filled at a change */
  CamAutStEv ev;
} CamAutState;

/* What the owner copies from the automat's sources before each cycle and at the start. */
typedef struct CamAutIn {
  CamPos add_ma, add_sl;   /* additive master and slave (ParIDs 579, 581; 0 without) */
  CamPos k_src;            /* slave factor source (795), used while k_from_src is set */
  uint32_t ts[4];          /* time stamps: trigger 1 rising, falling, trigger 2 rising, falling */
  uint32_t now_us;         /* this cycle's time */
  int32_t cycle_us;
  float t;                 /* cycle time (s) */
  int32_t sl_latch;        /* slave latch source (605) */
  int32_t evpar[4];        /* event ParID sources 1 to 4 (936 to 939) */
  uint8_t evpar_on[4];     /* which of them are bound */
  float out_v, out_a;      /* the axis's output speed and acceleration per cycle (start) */
} CamAutIn;

/* The compensation cam: a cam data block of up to seven sections. */
typedef struct CamCompCam {
  int32_t master_period, slave_period;
  uint32_t n;
  CamPoly p[COMP_SECTIONS + 1];
} CamCompCam;

typedef struct CamAutomat CamAutomat;
/* Reason 0 the end state was reached, 1 an error ended the coupling. */
typedef void (*CamAutEndFn)(CamAutomat* a, int reason);
/* An error reported once per start, with the actual state as information. */
typedef void (*CamAutErrFn)(CamAutomat* a, uint16_t err, uint32_t info);

struct CamAutomat {
  const CamPos* master_src;        /* the master (ParID 503) */
  const int32_t* master_err;       /* its error status */
  const CamAutIn* in;              /* the other sources */
  const CamPos* msrc[3];           /* master entries 1 to 3: the states' own masters (637) */
  const int32_t* merr[3];
  uint16_t mid[4];                 /* each entry's master identifier */
  CamPos mlast[4];                 /* each entry's last position (with the additive master) */
  uint8_t ma_use;                  /* the master entry in use */
  CamAutEndFn end;
  CamAutErrFn err;
  void* user;                      /* the owner's record for the callbacks */
  CamAutParTable tab[2];
  CamAutParTable *act_tab, *shadow_tab;
  int8_t pending;                  /* table switch pending: 0, 1, or 2 only at action 1 */
  int8_t shadow_old;
  int32_t lock;                    /* online change lock (ParID 527) */
  const CamProfileData* const* store; /* the store's current blocks of indices 0 to 14 */
  CamAutSnap* snap;                /* what this automat holds: the store's record of it, whose
                                      blocks the store never frees and whose refresh flag
                                      each accepted download sets */
  int8_t started;
  uint8_t start_state;             /* ParID 495 */
  int32_t act;                     /* actual state (517) */
  int32_t kind;                    /* 0 cam, 1 compensation (529) */
  uint32_t bits;                   /* event status bits (760) */
  int32_t count;                   /* state transitions (627) */
  uint32_t status;                 /* bit 0 started, bit 1 active (900) */
  int32_t cam_index;               /* cam index of the actual state (633) */
  int32_t ma_start;                /* master start position (504) */
  int32_t interval;                /* start interval (505) */
  MasterPosEvent mpos[CAMAUT_MPOS_RECS];
  uint8_t mpos_cur;
  int32_t rel_start;               /* relative start distance (549), -1 with compensation */
  double seg_len;                  /* segment master length */
  CamPos seg_sl_len;               /* segment slave length */
  double st_ma_len;                /* the state cam's master length */
  CamPos st_sl_len;                /* the state cam's slave length */
  int32_t k1, k2;
  float inv_k1;
  int32_t d_m, d_s;                /* compensation master and slave distance of the actual state */
  const CamProfileData* cam;       /* the actual state's cam */
  uint8_t fn;                      /* the segment's cyclic function (CAMAUT_FN_) */
  int8_t k_from_src;               /* slave factor multiplied by a source (795) */
  uint8_t rel_idx;                 /* index of the relative start position (1204) */
  int32_t li_ma;                   /* lead-in offsets of the state entered by a compensation */
  float li_sl;
  CamCompCam comp;                 /* the compensation cam */
  float comp_kn;                   /* slope of the new cam where the compensation enters it */
  float onl_s, onl_a, onl_g;       /* online matching: slave speed, acceleration, target */
  int8_t onl_prev;                 /* it has a previous target */
  int8_t onl_first;                /* the cycle of the change into the matching */
  float onl_k1;                    /* the old curve's slope at the change */
  float onl_amax, onl_j;
  int8_t masl_wait;                /* absolute compensation from the start waits one cycle */
  uint16_t lim_err;                /* 5101, or 37113 with message mode bit 1 */
  float ax_v, ax_a;                /* the axis's speed and acceleration limits (units/s, /s^2) */
  int32_t trig_delay[2];           /* µs (588, 589) */
  uint32_t trig_last[2];
  int32_t ma_latch[2], sl_latch[2];
  int32_t sl_latch_last;
  int32_t ev_last[4];
  CamPos ev_master[4];             /* master at each event ParID's last event */
  CamPos add_sl_start;
  int32_t shift;                   /* position shift at the start (924) */
  float x_f;                       /* 1075 */
  int16_t in_row;                  /* changes in a row */
  uint16_t report;                 /* errors not yet reported since the start */
  uint32_t msg_mode, fmode, s_start_mode; /* 798, 920, 926 */
  CamPos master, prev_master;
  double x;                        /* relative master position (1075) */
  CamPos set_pos;                  /* 771 */
  CamPos ma_off;                   /* 619 */
  CamPos base;                     /* interval base */
  CamPos sl_off;                   /* 620 */
  CamPos sl_pos;                   /* 1067 */
  CamAutState st[CAMAUT_STATES];
};

#endif

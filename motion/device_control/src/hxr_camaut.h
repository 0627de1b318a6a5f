/* The cam automat: its record, start, cycle and the direct changes between its states
 * (the change into a cam, the base state and the end state), over a master given as a
 * position pair with its error status. The automat reports errors and its end through
 * callbacks its owner registers; the set-value generator's coupling stands above it. The
 * events and positions are pure below it (hxr_camaut_ev.c, hxr_camaut_calc.c). */
#ifndef HXR_CAMAUT_H
#define HXR_CAMAUT_H
#include "hxr_camaut_calc.h"
#include "hxr_camaut_ev.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CAMAUT_LEN_BASE 1073741823
#define CAMAUT_ACT_NONE 255
/* Change functions: 0 the direct change into the state's cam; the compensation gears'
 * modes are not taken by this automat yet (a start with one of them is refused). */
#define CAMAUT_CHG_DIRECT 0u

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
  uint8_t chg;             /* change function */
  int32_t lead_in;         /* lead-in master distance */
  CamAutStEv ev;
} CamAutState;

typedef struct CamAutomat CamAutomat;
/* Reason 0 the end state was reached, 1 an error ended the coupling. */
typedef void (*CamAutEndFn)(CamAutomat* a, int reason);
/* An error reported once per start, with the actual state as information. */
typedef void (*CamAutErrFn)(CamAutomat* a, uint16_t err, uint32_t info);

struct CamAutomat {
  const CamPos* master_src;        /* the master (ParID 503) */
  const int32_t* master_err;       /* its error status */
  CamAutEndFn end;
  CamAutErrFn err;
  void* user;                      /* the owner's record for the callbacks */
  CamAutParTable tab[2];
  CamAutParTable *act_tab, *shadow_tab;
  int8_t pending;                  /* table switch pending: 0, 1, or 2 only at action 1 */
  int8_t shadow_old;
  int32_t lock;                    /* online change lock (ParID 527) */
  const CamProfileData* const* store; /* the store's current blocks of indices 0 to 14 */
  const CamProfileData* snap[CAM_INDEX_AUT + 1];
  int8_t refresh;                  /* snapshot refresh requested at the next change */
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
  const CamProfileData* cam;       /* the actual state's cam */
  int8_t cyc_cam;                  /* 0 linear segment, 1 cam segment */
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

/* Defaults of every parameter; the master and the callbacks are kept. */
void init_camaut_first(CamAutomat* a);
void init_glob_para(CamAutomat* a);
void init_state_para(CamAutomat* a, uint32_t s);
/* Starts at the axis's set position: 0 started, 1 refused (error reported). */
int init_camaut_start(CamAutomat* a, CamPos set_pos);
/* Restart at the axis's output position: the running state and cam go on from there. */
void init_camaut_restart(CamAutomat* a, CamPos out_pos);
/* One cycle. */
void camaut_cycle(CamAutomat* a);
/* Signals 1 to 4 set and reset (ParIDs 516 and 518, bit masks 0 to 15). */
void camaut_set_signals(CamAutomat* a, uint32_t mask);
void camaut_reset_signals(CamAutomat* a, uint32_t mask);

#ifdef __cplusplus
}
#endif
#endif

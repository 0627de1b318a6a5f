/* The cam automat's records that its pure arithmetic works on: a position pair, the
 * event slots of a state with the state's event masks, the master-position records of
 * the start interval and the relative start positions, and the transition context that
 * the automat's functions pass between them during one cycle (so automats of different
 * axes never share it). Types only; the events are in hxr_camaut_ev.c, the positions in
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
} CamAutCtx;

#endif

/* The record of an axis's movement stop (HxrStop, a member of AxisData): the four stop
 * configurations, the ramp that runs in controller state 2, and its standstill
 * detection. Included by hxr_types.h; owned by hxr_stop.c, its ramp computed by
 * hxr_stop_ramp.c. */
#ifndef HXR_STOP_TYPES_H
#define HXR_STOP_TYPES_H
#include <stdint.h>

typedef struct HxrStopConf {
  uint8_t code;        /* deceleration ramp code */
  uint8_t stay_on;     /* controller state after the stop: 0 switch off, 1 stay on */
} HxrStopConf;

typedef struct HxrStop {
  HxrStopConf conf[4];
  int32_t code;        /* ramp code of the running stop */
  uint8_t off;         /* switch off after the stop */
  uint8_t dir_pos;     /* the profile speed was >= 0 at the start */
  uint8_t ramp_finished;
  uint8_t standstill;  /* standstill seen */
  uint8_t no_stop_event; /* set while a stop command starts a stop */
  float decel;         /* D, per cycle squared */
  float decel0;        /* the deceleration of code 0 (1065), per cycle squared */
  float j;             /* acceleration step limit per cycle */
  float v_start;       /* actual speed at the start (units/s) */
  float v_prev;        /* previous actual speed */
  float facc;          /* filtered acceleration */
  int32_t settle;      /* settle counter */
  int32_t end_count;   /* stop-end countdown (cycles) */
} HxrStop;

#endif

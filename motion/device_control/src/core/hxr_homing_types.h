/* The record of an axis's homing procedure and of encoder 2's homing (HxrHoming, a
 * member of AxisData). Included by hxr_types.h; owned by hxr_homing.c. */
#ifndef HXR_HOMING_TYPES_H
#define HXR_HOMING_TYPES_H
#include <stdint.h>
#include "hxr_pair.h"

typedef struct HxrHoming {
  uint16_t step;            /* 0 idle, 1/2 searching, 3 approaching the edge, 4 waiting for the pulse, 5 stopping, 6 block */
  uint8_t reversed;         /* reversed at a limit switch (or started on one) */
  uint8_t ctrl_on;          /* the homing runs with the controller on */
  float speed;              /* speed of the current search movement (units/s) */
  uint32_t prev_sw;         /* reference switch 1, positive 2, negative 4 */
  uint32_t watch;           /* the changes watched */
  uint8_t reduce;           /* the switch edge may reduce the speed to the trigger speed */
  uint8_t pulse_watch;
  uint8_t completed;
  int8_t ref_dir, trig_dir;
  uint8_t apply;
  uint8_t started_on;
  uint8_t pos_ref, neg_ref; /* mode 4: the limit switch that is the reference */
  HxrPair trig_start;
  HxrPair shift;
  float saved_ds_stop;      /* 98, restored after mode 10 */
  double win_lo, win_hi, win_rng; /* counting range window (mode 133) */
  HxrCycEl el;              /* the homing's cyclic function */
  /* encoder 2's homing */
  int32_t enc2_pos;
  uint8_t enc2_bits;
  HxrCycEl enc2_el;
} HxrHoming;

#endif

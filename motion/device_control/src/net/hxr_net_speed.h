/* The network drive's speed-controller ParIDs that a velocity control configures and the
 * library lacks or takes otherwise, as rows of the drive's own table (hxr_net_drive.c)
 * and as the drive's handlers in place of the library's:
 * - 1035, 1038 "CTRL Speed controller: Set current filter3 coefficient A0 / A1" and 54
 *   "Motor: Peak torque" (a source the filter's coefficient ParIDs 826 / 829 may name):
 *   kept as written (0 at power-on);
 * - 251 "CTRL Speed controller: Actual speed", read only: the position controller's actual
 *   speed 92 in motor revolutions per second (x 674 / 673), taken in each cycle before the
 *   drive's function blocks run, so that a block reading it (an arithmetic function that
 *   scales it back into units) sees the speed 92 holds at that point;
 * - 1032 "CTRL Speed controller: Set current filter3 type": 0 (off) and 8 (the type a
 *   velocity control sets) kept as written, other values refused with 1002 (the filter
 *   itself is not modelled);
 * - 230 "CTRL Position controller: Actual encoder position parameter ID": 113 or 91 also
 *   while the loop controls, the position source switched by the library's own setter;
 *   refused as the library refuses it while a movement runs (1005) and for other ParIDs
 *   (1002). The library's own axes keep its refusal under loop control (1003).
 * All per node, on its first channel. */
#ifndef HXR_NET_SPEED_H
#define HXR_NET_SPEED_H
#include "hxr_types.h"
#include <stddef.h>

typedef struct HxrNetSpeed {
  float filter_a0, filter_a1; /* 1035, 1038 */
  float peak_torque;          /* 54 */
  float actual_speed;         /* 251 */
  HxrCycEl el;                /* the cycle's function that takes 251 */
} HxrNetSpeed;

/* The rows, ROW(ParID, type, access, field) in the drive's own-row form. */
#define HXR_NET_SPEED_ROWS(ROW)                                                                   \
  ROW(1035u, R4, 3u, filter_a0), ROW(1038u, R4, 3u, filter_a1), ROW(54u, R4, 3u, peak_torque), \
      ROW(251u, R4, 1u, actual_speed)

/* The drive's handlers of 1032 and 230 in the instance's table, in place of the library's. */
void hxr_net_speed_enter(HxrInst* h);
/* Enters the function that takes 251 into the cycle of the node's first axis. */
void hxr_net_speed_start(AxisData* ax, HxrNetSpeed* s);

#endif

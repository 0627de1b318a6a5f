/* The pitch-error and backlash compensation words of a simulated network drive (the
 * library's drive has no such compensation): the mode (1510), the ParIDs of the positive
 * and the negative arrester (1514, 1515) and the load position (1516) are plain words of
 * the node, and so are the mode's values (1511 to 1513, 1517), kept as written and entered as rows of the library's table by hxr_net_drive.c,
 * which stands above and calls these; the status (1542) follows the mode after each of the
 * node's frames: 6 while the mode is not 0, else 0, and 9 (a drive error), written by
 * whoever plays the drive's hardware (a test), stays until it writes another value. The
 * compensation itself is not modelled. */
#ifndef HXR_NET_PBC_H
#define HXR_NET_PBC_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_NET_PBC_RUNNING 6u
#define HXR_NET_PBC_FAULT 9u

/* A node's compensation words. */
typedef struct HxrNetPbc {
  uint16_t mode;        /* 1510 "Pitch error-backlash compensation: Mode" */
  uint16_t pos_arrester; /* 1514 "Pitch error-backlash compensation: Parameter ID for positive arrester" */
  uint16_t neg_arrester; /* 1515 "Pitch error-backlash compensation: Parameter ID for negative arrester" */
  uint16_t res;
  int32_t load_pos;     /* 1516 "Pitch error-backlash compensation: Load position" */
  uint16_t status;      /* 1542 "Pitch error-backlash compensation: Status" */
  uint16_t res2;
  uint32_t flange_speed; /* 1511 "Pitch error-backlash compensation: Maximal speed of flange change" */
  uint32_t comp_time;   /* 1512 "Pitch error-backlash compensation: Compensation time" */
  uint32_t noise_limit; /* 1513 "Pitch error-backlash compensation: Noise limit" */
  uint32_t inertia;     /* 1517 "Pitch error-backlash compensation: Inertia in backlash" */
} HxrNetPbc;

/* The rows: ParID, type, access, member. */
#define HXR_NET_PBC_ROWS(ROW)                                                                        \
  ROW(1510, UI2, 3u, mode), ROW(1514, UI2, 3u, pos_arrester), ROW(1515, UI2, 3u, neg_arrester),      \
      ROW(1516, I4, 3u, load_pos), ROW(1542, UI2, 3u, status), ROW(1511, R4, 3u, flange_speed),          \
      ROW(1512, UI4, 3u, comp_time), ROW(1513, UI4, 3u, noise_limit), ROW(1517, UI4, 3u, inertia)

/* After the node's frame: the status follows the mode (a fault stays). */
void hxr_net_pbc_cycle(HxrNetPbc* p);

#ifdef __cplusplus
}
#endif
#endif

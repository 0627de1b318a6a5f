/* The motion behaviour of a simulated drive node (zr/sim/drive.h): in front of the node's
 * behaviour (normally its ParID store), the drive reacts to the NC manager's commands
 * the way a drive's firmware does, with the status bits of each axis channel in its
 * cyclic frames. It stays only as the stand-in drive of the NC manager's own step
 * tests; the runner's simulated drives take the device-controller library's behaviour.
 *
 * - 93 controller command: 258 sets status bit 8, 259 clears it; 110 simulation command:
 *   258 sets bit 25, 259 clears it.
 * - 115, 168, 169, 170 start a movement of the real axis: bit 11 while it runs, bit 10
 *   (in position) once it ended after `move_frames` frames; 400 to 403 the same for the
 *   virtual axis with bits 23 and 22. 116 and 782 (override) only store.
 * - 167 starts homing: bit 9 after `homing_frames` frames (151 and 172 answer what a test
 *   stored); 577 homes the virtual axis at once.
 * - 176, 524, 1065 stop the real axis and 191 halts it (bit 12 for `stop_frames` frames,
 *   then bits 11 and 12 clear); 576 and 1066 stop the virtual axis (bit 24).
 * - 183 (632) answers the oldest record of the real (virtual) axis's error queue, {u16
 *   number, u32 information}, or zeros when it is empty; while not empty the queue holds
 *   bit 16 (14) for errors and bit 17 (15) for warnings (numbers from 32768 up).
 * - 752 (636) starts a parameter sequence; with an abort armed it enters error 7402.
 * - The drive setups (the identification of 995 to 998 and 1126) are not modelled here:
 *   the drive-control library's network drive has them (its hxr_net_setup.h).
 * - Every other ParID stores what is written and answers it when read, also ParIDs the
 *   store's descriptor table lacks (up to 6 bytes each).
 * Answers of 33002 or 1002 for a ParID come from zr_drive_error. */
#ifndef ZR_SIM_DRIVE_MOTION_H
#define ZR_SIM_DRIVE_MOTION_H
#include "zr/types.h"
ZR_BEGIN_C

typedef struct ZR_DRIVE_MOTION_CFG {
  UDINT move_frames;    /* frames a movement runs */
  UDINT homing_frames;  /* frames until homing reports its end */
  UDINT stop_frames;    /* frames a stop runs */
} ZR_DRIVE_MOTION_CFG;

/* Puts the motion behaviour in front of the node's current behaviour (0 done): what it
 * does not answer itself goes there first, and a ParID unknown there is kept by the
 * motion behaviour. On a node whose behaviour is a motion behaviour already, the new one
 * takes its place in front of the same behaviour. */
ZR_API UINT zr_drive_motion_on(USINT bus, USINT node, const ZR_DRIVE_MOTION_CFG* cfg);
/* Adds a record to the error queue of the channel's real or virtual axis. */
ZR_API UINT zr_drive_motion_push_error(USINT bus, USINT node, USINT channel, BOOL virtual_axis, UINT number,
                                       UDINT info);
/* Records waiting in that queue. */
ZR_API UDINT zr_drive_motion_errors(USINT bus, USINT node, USINT channel, BOOL virtual_axis);
/* Presets (or reads) a ParID's value as the drive answers it, for any ParID. */
ZR_API UINT zr_drive_motion_put(USINT bus, USINT node, USINT channel, UINT par_id, const void* data, UINT length);
ZR_API UINT zr_drive_motion_get(USINT bus, USINT node, USINT channel, UINT par_id, void* data, UINT size);
/* The next parameter-sequence start of the channel ends with error 7402. */
ZR_API UINT zr_drive_motion_abort_sequence(USINT bus, USINT node, USINT channel);

ZR_END_C
#endif

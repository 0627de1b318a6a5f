/* The network drive's torque function and torque limiter, which a network drive has and
 * the library lacks, as rows of the drive's own table (hxr_net_drive.c), so that they are
 * written by lists and travel in the cyclic data; and their behaviour once per cycle.
 *
 * - Torque function 1380 to 1387: 1380 the command (258 start, 259 stop), 1381 the ParID
 *   the set torque comes from (1382 its own; another ParID is read each cycle), 1382 the
 *   set torque, 1383 its ramp per second (1e37 or above: none), 1384 and 1385 the speed
 *   window and 1386 the acceleration limit, in motor revolutions per second (squared);
 *   1387 the status: bit 0 active, bit 1 the torque (277) reached the set torque, bit 2
 *   kept as written (a test sets it). While the function is active 277 follows the set
 *   torque along the ramp; otherwise 277 keeps what was written to it (a load a test sets).
 * - The speed inside the window: with no load to brake it, the motor runs to the window's
 *   edge in the torque's direction. The function commands it by the drive's own speed
 *   movement: at the start (1380 := 258) it saves the basis movement's 161 to 166, sets
 *   the accelerations and decelerations to 1386 and starts 169 (or 170 for a negative
 *   edge) with the edge's speed, each converted into drive units by 673 / 674 and bounded
 *   by the drive's limit values 119 to 124; a changed
 *   window or torque sign while active commands the movement anew. At the stop (1380
 *   := any other value) it halts the movement with 1009 at 1386 and writes the saved
 *   161 to 166 back; both happen at the moment 1380 is written, so before the following
 *   entries of the same list (a following movement's start), and the halt only while the
 *   drive's running movement is still the one the function started (a movement started
 *   by another command since is left alone).
 * - 1180, 1181 (the decelerations of the position controller at the enable input), 288
 *   (additive speed set value) and the current filter's 826 and 829: kept as written.
 * - Torque limiter 1480 to 1488: 1480 the mode (1 default, 2 limited), 1483 and 1488 kept
 *   as written, 1484 to 1487 the ParIDs of the four limits (248, 249, 348, 349 at
 *   power-on); 1481 the status, in mode 2 a bit per limit (bit 0 for 1484 .. bit 3 for
 *   1487) whose value |277| reaches; 0 in mode 1.
 * All per node, the values of its first channel. */
#ifndef HXR_NET_TORQUE_H
#define HXR_NET_TORQUE_H
#include <stddef.h>
#include <stdint.h>

typedef struct HxrNetTorque {
  uint16_t cmd, source;           /* 1380, 1381 */
  float set, ramp, low, high, acc;/* 1382 .. 1386 */
  uint16_t status;                /* 1387 */
  float dec_pos, dec_neg;         /* 1180, 1181 */
  float add_speed;                /* 288 */
  uint16_t filter826, filter829;
  uint16_t lim_mode, lim_status;  /* 1480, 1481 */
  uint16_t lim_add, lim_1488;     /* 1483, 1488 */
  uint16_t lim_par[4];            /* 1484 .. 1487 */
  /* the speed movement behind the torque function */
  uint8_t moving;                 /* the function started a speed movement */
  uint16_t move_cmd;              /* its command, 169 or 170 */
  float move_low, move_high, move_acc; /* the window and acceleration it was commanded with */
  int8_t move_sign;               /* the torque's sign it was commanded for */
  float saved[6];                 /* 161 .. 166 before the start */
} HxrNetTorque;

/* The rows, in the drive's own-row form {ParID, type, access, offset}, `base` the offset
 * of the HxrNetTorque in the node's record. */
#define HXR_NET_TORQUE_ROW(par, type, access, field, base) \
  {(uint16_t)(par), type, access, (uint16_t)((base) + offsetof(HxrNetTorque, field))}
#define HXR_NET_TORQUE_ROWS(base)                                                                         \
  HXR_NET_TORQUE_ROW(1380u, HXR_T_UI2, 3u, cmd, base), HXR_NET_TORQUE_ROW(1381u, HXR_T_UI2, 3u, source, base), \
      HXR_NET_TORQUE_ROW(1382u, HXR_T_R4, 3u, set, base), HXR_NET_TORQUE_ROW(1383u, HXR_T_R4, 3u, ramp, base), \
      HXR_NET_TORQUE_ROW(1384u, HXR_T_R4, 3u, low, base), HXR_NET_TORQUE_ROW(1385u, HXR_T_R4, 3u, high, base), \
      HXR_NET_TORQUE_ROW(1386u, HXR_T_R4, 3u, acc, base), HXR_NET_TORQUE_ROW(1387u, HXR_T_UI2, 3u, status, base), \
      HXR_NET_TORQUE_ROW(1180u, HXR_T_R4, 3u, dec_pos, base), HXR_NET_TORQUE_ROW(1181u, HXR_T_R4, 3u, dec_neg, base), \
      HXR_NET_TORQUE_ROW(288u, HXR_T_R4, 3u, add_speed, base), HXR_NET_TORQUE_ROW(826u, HXR_T_UI2, 3u, filter826, base), \
      HXR_NET_TORQUE_ROW(829u, HXR_T_UI2, 3u, filter829, base), HXR_NET_TORQUE_ROW(1480u, HXR_T_UI2, 3u, lim_mode, base), \
      HXR_NET_TORQUE_ROW(1481u, HXR_T_UI2, 1u, lim_status, base), HXR_NET_TORQUE_ROW(1483u, HXR_T_UI2, 3u, lim_add, base), \
      HXR_NET_TORQUE_ROW(1484u, HXR_T_UI2, 3u, lim_par[0], base), HXR_NET_TORQUE_ROW(1485u, HXR_T_UI2, 3u, lim_par[1], base), \
      HXR_NET_TORQUE_ROW(1486u, HXR_T_UI2, 3u, lim_par[2], base), HXR_NET_TORQUE_ROW(1487u, HXR_T_UI2, 3u, lim_par[3], base), \
      HXR_NET_TORQUE_ROW(1488u, HXR_T_UI2, 3u, lim_1488, base)

/* The power-on values (limiter mode 1 on its default limits, no ramp). */
void hxr_net_torque_init(HxrNetTorque* t);
/* A 4-byte ParID's value as the drive holds it (its bytes; a REAL read as float): 0 read,
 * else not readable. */
typedef int (*HxrNetTorqueRead)(void* ctx, uint16_t par_id, float* value);
/* The drive functions the torque function reaches, through the caller. */
typedef struct HxrNetTorqueDrive {
  HxrNetTorqueRead read;
  /* a write of `length` bytes to a ParID of the drive: 0 accepted */
  int (*write)(void* ctx, uint16_t par_id, const void* data, uint16_t length);
  /* the move type of the drive's running movement, 0 when none runs */
  uint16_t (*movement)(void* ctx);
  void* ctx;
} HxrNetTorqueDrive;
/* After 1380 was written: the start or the stop of the speed movement behind it. */
void hxr_net_torque_command(HxrNetTorque* t, const HxrNetTorqueDrive* d);
/* One cycle of `cycle_s` seconds: the set torque (from 1381's ParID), the torque 277 along
 * the ramp while active, the speed movement following a changed window, the status words. */
void hxr_net_torque_cycle(HxrNetTorque* t, float* torque, float cycle_s, const HxrNetTorqueDrive* d);

#endif

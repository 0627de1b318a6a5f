/* The holding-brake test of a simulated network drive (the library's drive has the brake's
 * command, mode and status, 86, 90 and 8, but no test): the test torque (14), the
 * position-error limit (15), the test duration in seconds (1266) and the control
 * monitoring filter time (211) kept as written, and the maximal position error the last
 * test measured, in drive units (323). They are rows of the library's table entered by
 * hxr_net_drive.c, which stands above and calls these; per node, as its first channel.
 *
 * 86 = 1 starts the test (hxr_net_drive.c hands it here instead of to the library; 258
 * and 259 go on to the library's brake): while it runs the brake status (8) shows bit 3,
 * for the duration (at least one frame); then bit 4 when whoever plays the drive's
 * hardware (a test) made it fail, and 323 shows the position error that one set.
 *
 * The brake mode (90) is the library's with the network drive's test flag in bit 9, kept
 * here: a write passes the other bits on to the library only when they change it (so the
 * test parameters, written with the mode as it stands, are taken with the controller on),
 * and a read answers the library's mode with the flag. */
#ifndef HXR_NET_BRAKE_H
#define HXR_NET_BRAKE_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_NET_BRAKE_TEST_START 1u
#define HXR_NET_BRAKE_RUNNING    0x8u  /* status bit 3 */
#define HXR_NET_BRAKE_FAILED     0x10u /* status bit 4 */

typedef struct HxrNetBrake {
  float test_torque;    /* 14 "Motor holding brake: Test torque" */
  float pos_err_limit;  /* 15 "Motor holding brake: Position error limit" */
  float filter_time;    /* 211 "Motor holding brake: Control monitoring filter time" */
  float duration;       /* 1266 "Motor holding brake test: Test duration" */
  int32_t max_pos_err;  /* 323 "Motor holding brake: Maximal position error" */
  /* the test behind them */
  uint32_t left;        /* frames left of the running test */
  uint32_t status;      /* HXR_NET_BRAKE_RUNNING or _FAILED, added to 8 */
  uint8_t fail;         /* the hardware makes the next tests fail */
  int32_t measured;     /* the position error the tests measure */
  uint16_t test_flag;   /* bit 9 of the brake mode */
} HxrNetBrake;

#define HXR_NET_BRAKE_TEST_FLAG 0x200u

/* The rows: ParID, type, access, member. */
#define HXR_NET_BRAKE_ROWS(ROW)                                                                    \
  ROW(14, R4, 3u, test_torque), ROW(15, R4, 3u, pos_err_limit), ROW(211, R4, 3u, filter_time),   \
      ROW(1266, R4, 3u, duration), ROW(323, I4, 1u, max_pos_err)

/* 86 = 1: a test of the duration in frames of `frame_us`. */
void hxr_net_brake_start(HxrNetBrake* b, uint32_t frame_us);
/* After the node's frame: a running test counts down and ends. */
void hxr_net_brake_cycle(HxrNetBrake* b);
/* The brake status the drive answers: the library's with the test's bits. */
static inline uint32_t hxr_net_brake_status(const HxrNetBrake* b, uint32_t status) {
  return (status & ~(HXR_NET_BRAKE_RUNNING | HXR_NET_BRAKE_FAILED)) | b->status;
}

#ifdef __cplusplus
}
#endif
#endif

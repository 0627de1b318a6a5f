/* The power meter of a simulated network drive (the library's drive has none): the mode
 * (1139: 1 or 2 measures, 0 stops), the observation period in microseconds (1140) and
 * the trigger ParID (1141) as written, and the results of the last measurement: its
 * cycle time in microseconds (1142), the cycle counter (1143), the mean, minimum and
 * maximum active power and the mean reactive power (1144 to 1147) and the consumed and
 * produced energy (1148, 1149). They are rows of the library's table entered by
 * hxr_net_drive.c, which stands above and calls these, so that they travel in the cyclic
 * read areas too (every area that reads 1143 reads the same counter); per node, as its
 * first channel.
 *
 * While measuring, each period (at least one frame) ends a measurement: the counter rises
 * by one, the power values are the drive's fixed load (mode 2 twice mode 1's), the
 * energies grow by the period's share. Whoever plays the drive's hardware (a test) may
 * make the counter jump (measurements lost: the next one counts that many more) or
 * restart (the next one counts 1). The trigger input is not modelled. */
#ifndef HXR_NET_POWER_H
#define HXR_NET_POWER_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_NET_POWER_MEAN     1500.0f /* W, mode 1 */
#define HXR_NET_POWER_MIN      1200.0f
#define HXR_NET_POWER_MAX      1800.0f
#define HXR_NET_POWER_REACTIVE 300.0f
#define HXR_NET_POWER_FED_BACK 0.1f    /* the produced share of the consumed energy */

typedef struct HxrNetPower {
  uint8_t mode;        /* 1139 "PowerMeter: Mode" */
  uint8_t restart;     /* the next measurement counts 1 */
  uint16_t trigger;    /* 1141 "PowerMeter: Trigger parameter-ID" */
  uint32_t period;     /* 1140 "PowerMeter: Observation period" */
  uint32_t cycle_time; /* 1142 "PowerMeter: Actual cycle time" */
  uint16_t counter;    /* 1143 "PowerMeter: Cycle counter" */
  uint16_t jump;       /* measurements the next one counts more */
  float mean, min, max, reactive; /* 1144 .. 1147 */
  float consumed, produced;       /* 1148, 1149 */
  uint64_t elapsed_us; /* of the running period */
} HxrNetPower;

/* The rows: ParID, type, access, member. */
#define HXR_NET_POWER_ROWS(ROW)                                                                   \
  ROW(1139, UI1, 3u, mode), ROW(1140, UI4, 3u, period), ROW(1141, UI2, 3u, trigger),              \
      ROW(1142, UI4, 1u, cycle_time), ROW(1143, UI2, 1u, counter), ROW(1144, R4, 1u, mean),       \
      ROW(1145, R4, 1u, min), ROW(1146, R4, 1u, max), ROW(1147, R4, 1u, reactive),               \
      ROW(1148, R4, 1u, consumed), ROW(1149, R4, 1u, produced)

/* After the node's frame, `dt_us` after the one before. */
void hxr_net_power_cycle(HxrNetPower* p, uint64_t dt_us);

#ifdef __cplusplus
}
#endif
#endif

/* The arithmetic of the offset blocks that drive the shift function continuously or
 * within a zone (MC_KV_OffsetVelocity, MC_KV_OffsetZone): the zone of the master interval
 * as the shift function takes it (interval, start and end, a zone that wraps over the
 * interval's end), the zone block's shift target (absolute or added to the last), the
 * velocity block's source ParID and its fresh-data rule. Pure functions without platform
 * calls; the blocks call them with the axes' fields. */
#ifndef MC_OFFSET_CALC_H
#define MC_OFFSET_CALC_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MC_OFFSET_CALC_INVALID 29217u  /* "Invalid input parameter" */

/* The zone in master drive units: interval (DINT, parameter 16), start and end (REAL,
 * parameters 17 and 18). */
typedef struct {
  int32_t interval;
  float start;
  float end;
} McOffsetZone;

/* interval: master_interval 0 with a period on the reference axis (period > 0) takes the
 * period, else the integer part of (master_interval + half) x factor. start and end are
 * zone_start and zone_end x factor; a start beyond the interval or a zone longer than it
 * is refused (29217); a start at or after the end wraps: end + interval. */
uint16_t McOffsetZoneOf(float zone_start, float zone_end, float master_interval, float factor, float half,
                        int32_t period, McOffsetZone* zone);

/* The shift target in drive units: offset rounded half away from zero ((x + half) x
 * factor for x > 0, else (x - half) x factor, truncated); shift modes 1 and 3 add it to
 * the last target. */
int32_t McOffsetZoneTarget(float offset, uint16_t shift_mode, int32_t last_target, float factor, float half);

/* The ParID the shift function takes its speed from: with a selector signal the
 * multiplexer's output (0xA420 + mux slot), else a given velocity ParID, else the
 * variables instance's REAL variable (0x8820 + var slot). */
uint16_t McOffsetVelocitySource(uint16_t velocity_parid, uint16_t signal1, uint16_t signal2, uint16_t var_slot,
                                uint16_t mux_slot);

/* A velocity written cyclically is fresh until the drive has received the frame that
 * carries it and one rotation of the read areas after: 1 while
 * (last_received - (areas + target)) as a signed 8-bit value is negative. */
int McOffsetVelocityPending(uint8_t last_received, uint8_t areas, uint8_t target);

#ifdef __cplusplus
}
#endif
#endif

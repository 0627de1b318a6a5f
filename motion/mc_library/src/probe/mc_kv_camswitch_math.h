/* The extended cam switch's record lists, without platform calls: the cam-controller
 * entries of records of up to 64 cams, written one cam at a time from a resume point so
 * that a long configuration goes out in several lists (a list is handed over once it
 * holds more than MC_KV_LIST_FULL entries and the next one resumes at the same record
 * and cam), the start of the track and the entries of one bit position in a bit
 * function. mc_kv_camswitch.c copies the entries into its parameter lists. */
#ifndef MC_KV_CAMSWITCH_MATH_H
#define MC_KV_CAMSWITCH_MATH_H
#include <stdint.h>
#include "mc_camswitch_math.h"
#include "orv10/mc/mc_probe_kv.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MC_KV_LIST_FULL   126u  /* more entries than this: the list is handed over */
#define MC_KV_CONFIG_ROOM 95u   /* the configuration follows in a list of at most this many */
#define MC_KV_BIT_BASE    0xAA00u

/* Where the record set-up stands: record, cam (0-based), phase 0 the record's head, 1
 * its cams; `last` the last record to write. */
typedef struct McKvCamCursor {
  uint8_t record, cam, phase, last;
} McKvCamCursor;

/* Appends the entries of the records from the cursor on to out, which holds `have`
 * entries of the list already: per record parameter 15 = record (one byte) and 8 = 64,
 * per cam m while LastOnPosition[m] is not 0.0 parameter 9 = m + 1 and 10, 11 = the
 * positions x factor (REAL, non-finite as 0.0), then 8 = the number of cams. Stops once
 * the list holds more than MC_KV_LIST_FULL entries; returns the entries appended (the
 * cursor moved on; finished when record > last). out has room for at least
 * MC_KV_LIST_FULL + 3 - have entries. */
unsigned McKvCamRecordsFill(uint16_t slot, const MC_KV_CAM_RECORD* records, float factor, McKvCamCursor* c,
                            unsigned have, McCamEntry* out);
static inline int McKvCamRecordsDone(const McKvCamCursor* c) { return c->record > c->last; }
/* The track start in drive units: (TrackStart +- halfInvFactor) x factor truncated (sign
 * of TrackStart), plus periodBase + period when the master has a period. */
int32_t McKvTrackStart(float track_start, float half_inv, uint32_t factor, int32_t master_period,
                       int32_t master_base);
/* Parameter k of the bit function in slot s. */
static inline uint16_t McKvBitPar(uint16_t s, unsigned k) { return (uint16_t)(MC_KV_BIT_BASE + s + 8u * k); }

#ifdef __cplusplus
}
#endif
#endif

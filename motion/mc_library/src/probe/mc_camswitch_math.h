/* The cam switches' arithmetic and record set-up, without platform calls: the output
 * configuration value of a digital output, the allowed outputs by drive-type code, the
 * track's start, interval and record selection mode, and the cam-controller entries of
 * one cam record (as {ParID, value, length}, copied into a parameter list by the blocks
 * of mc_camswitch.c). */
#ifndef MC_CAMSWITCH_MATH_H
#define MC_CAMSWITCH_MATH_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MC_CAMCON_BASE 0xA200u
#define MC_CAM_RECORDS 5u

typedef struct McCamEntry {
  uint16_t par;
  uint8_t length;
  uint8_t res3;
  uint32_t value;       /* the value's bytes, little end first */
} McCamEntry;

/* Parameter k of the cam controller in slot s. */
static inline uint16_t McCamconPar(uint16_t s, unsigned k) { return (uint16_t)(MC_CAMCON_BASE + s + 8u * k); }
/* 3 << 2 ((n - 1) div 2) for output n (1 to 10). */
uint32_t McCamOutputConfig(uint8_t number);
/* 1 when module and number fit the drive-type code (5, 6, 9: module 1, outputs 1 to 8;
 * 12: module 1, 1 to 10; others: modules 2 to 4, 1 to 10). */
int McCamOutputAllowed(uint8_t drive_type, uint8_t module, uint8_t number);
/* The track from the Period input and the master's period record: *start, *interval
 * and the record selection mode returned (4 with a period, 2 without). */
uint8_t McCamTrack(float period_in, float inv_factor, float half_inv, uint32_t factor, int32_t master_period,
                   int32_t master_base, int32_t* start, int32_t* interval);
/* The entries of one cam record of up to `max_cams` cams into out (room for 1 + 3 x
 * max_cams + 1 entries): the record selection (parameter 15 = record, one byte) when
 * `select` is set, then per cam k (1-based) while LastOnPosition is not 0.0: parameter 9
 * = k, 10 and 11 = the positions x factor (REAL); the count to parameter 8 when a cam
 * ends the list early or `always_count` is set. NaN and infinite positions are written
 * as 0.0. The number of entries is returned. */
unsigned McCamRecordEntries(uint16_t slot, uint8_t record, int select, const float* first, const float* last,
                            unsigned max_cams, float factor, int always_count, McCamEntry* out);

#ifdef __cplusplus
}
#endif
#endif

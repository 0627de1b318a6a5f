/* The pure parts of the extended cam-in block: see mc_cam_ext_data.h. */
#include "mc_cam_ext_data.h"
#include "mc_aut_data.h"

/* Checks cam-in settings and forms cycle lengths, start positions and ParIDs by plain arithmetic,
   without stored state. Intermediate positions and products are held in 64 bits and narrowed only
   after a range check. */
#define ERR_INPUT     29217u
#define ERR_CAM_TABLE 29250u

/* the drive's function-block type of each kind, as its type table numbers them */
static const uint8_t dfb_type[MC_DFB_KINDS] = {6, 7, 8, 9, 13, 15, 22, 25};

uint16_t McDfbType(enum McDfbKind k) { return (unsigned)k < MC_DFB_KINDS ? dfb_type[k] : 0u; }
uint16_t McDfbBase(enum McDfbKind k) { return (uint16_t)(McDfbType(k) * 512u + 30720u); }
/* Parameters lie 8 ParIDs apart, so s must stay below 8: slot 8 of parameter p would be slot 0 of
   parameter p + 1. */
uint16_t McDfbPar(enum McDfbKind k, unsigned p, unsigned s) { return (uint16_t)(McDfbBase(k) + 8u * p + s); }

static int cam_ok(uint8_t id) { return (id >= 1 && id <= 14) || id == 253; }

uint16_t McCamExtCheckIds(uint16_t mode, uint8_t cam, uint8_t entry_cam, uint8_t exit_cam) {
  uint16_t e = 0;
  if (!(mode == 0 || mode == 2 || mode == 4 || mode == 6 || mode == 7 || mode == 11)) e = ERR_INPUT;
  if (!cam_ok(cam)) e = ERR_CAM_TABLE;
  if (entry_cam > 14) e = ERR_CAM_TABLE;
  if (exit_cam > 14) e = ERR_CAM_TABLE;
  return e;
}

uint16_t McCamExtProduct(int64_t period, int64_t factor, int32_t* out) {
  /* both operands are 32-bit values: the product fits 64 bits */
  const int64_t v = period * factor;
  if (v < 1 || v > 2147483646) return ERR_INPUT;
  *out = (int32_t)v;
  return 0;
}

int32_t McCamExtRelStart(int32_t value, int32_t start, int32_t interval) {
  /* Also keeps a zero interval away from the modulo below. */
  if (interval < 1) return 0;
  int64_t r = ((int64_t)value - start) % interval;
  /* C's remainder takes the dividend's sign: value -3, start 2, interval 10 leaves -5, which
     becomes 5. */
  if (r < 0) r += interval;
  return (int32_t)r;
}

uint16_t McCamExtStartPosition(int32_t start, int64_t entry, int periodic, int32_t base, int32_t pos,
                               int32_t interval, int32_t* out) {
  int64_t s = (int64_t)start - entry;
  if (periodic) s += base;
  /* Tested before the narrowing cast, and for both kinds of master; the stepping below needs a
     32-bit start. */
  if (s < INT32_MIN || s > INT32_MAX) return ERR_INPUT;
  if (!periodic) {
    *out = (int32_t)s;
    return 0;
  }
  return McPeriodStepUp((int32_t)s, pos, interval, 0, out);
}

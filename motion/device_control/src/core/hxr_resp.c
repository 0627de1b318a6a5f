/* The error answer of a ParID request (ParID 0xFFFF, u16 number, u32 information) and the
 * range checks that every handler answers its refusals with. It stands below the
 * dispatcher, the block transfer and the handlers, which all answer through it. */
#include "hxr_resp.h"
#include <string.h>

static void put16(uint8_t* p, uint16_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}

void pmod_write_error_resp(HxrInst* h, uint16_t number, const void* info) {
  uint32_t inf = 0;
  if (info) memcpy(&inf, info, 4);
  h->resp_error_no = number;
  h->resp_error_add_info = inf;
  if (!h->write_resp_error || !h->resp_par_ptr) return;
  put16(h->resp_par_ptr, HXR_ERROR_PARID);
  uint8_t* d = h->resp_par_ptr + 2;
  put16(d, number);
  memcpy(d + 2, &inf, 4);
  h->cob_wr_dat_ptr = d + 6;
  if (h->pResp_loc) h->acycsend_size = 10;
}

static void error_info(HxrInst* h, uint16_t number, uint32_t info) { pmod_write_error_resp(h, number, &info); }

/* ---- range checks ---- */
int check_range_ui4(HxrInst* h, uint32_t v, uint32_t min, uint32_t max) {
  if (v > max) return error_info(h, HXR_ERR_UI4_TOO_HIGH, max), 1;
  if (v < min) return error_info(h, HXR_ERR_UI4_TOO_LOW, min), 1;
  return 0;
}
int check_range_i4(HxrInst* h, int32_t v, int32_t min, int32_t max) {
  if (v > max) return error_info(h, HXR_ERR_I4_TOO_HIGH, (uint32_t)max), 1;
  if (v < min) return error_info(h, HXR_ERR_I4_TOO_LOW, (uint32_t)min), 1;
  return 0;
}
static int bad_r4(float v) {
  uint32_t b;
  memcpy(&b, &v, 4);
  const uint32_t e = b >> 23 & 0xFFu, f = b & 0x7FFFFFu;
  return e == 0xFFu || (e == 0 && f != 0);
}
int hxr_r4_not_finite(uint32_t bits) { return (bits >> 23 & 0xFFu) == 0xFFu; }
static uint32_t fbits(float v) {
  uint32_t b;
  memcpy(&b, &v, 4);
  return b;
}
int check_range_fl(HxrInst* h, float v, float min, float max) {
  if (bad_r4(v)) return pmod_write_error_resp(h, HXR_ERR_R4_FORMAT, NULL), 1;
  if (v > max) return error_info(h, HXR_ERR_R4_TOO_HIGH, fbits(max)), 1;
  if (v < min) return error_info(h, HXR_ERR_R4_TOO_LOW, fbits(min)), 1;
  return 0;
}
int check_range_ui4_par(HxrInst* h, uint16_t par_id, uint32_t v, uint32_t min, uint32_t max) {
  if (v > max) return error_info(h, HXR_ERR_NEEDED_TOO_HIGH, par_id), 1;
  if (v < min) return error_info(h, HXR_ERR_NEEDED_TOO_LOW, par_id), 1;
  return 0;
}
int check_range_fl_par(HxrInst* h, uint16_t par_id, float v, float min, float max) {
  if (bad_r4(v)) return pmod_write_error_resp(h, HXR_ERR_R4_FORMAT, NULL), 1;
  if (v > max) return error_info(h, HXR_ERR_NEEDED_TOO_HIGH, par_id), 1;
  if (v < min) return error_info(h, HXR_ERR_NEEDED_TOO_LOW, par_id), 1;
  return 0;
}

/* The stand-in of a handler that a later part of the library brings. */
void hxr_later(HxrInst* h, const HxrValue* v) {
  (void)v;
  pmod_write_error_resp(h, HXR_ERR_INVALID_PARID, NULL);
}

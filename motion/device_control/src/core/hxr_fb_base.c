/* The decoding and checking of block ParIDs, the plain parameter write and the block
 * branch of the parameter dispatcher (see hxr_fb_base.h). */
#include "hxr_fb_base.h"
#include "hxr_resp.h"
#include <string.h>

void fctblk_decode(uint16_t par_id, uint8_t* type_no, uint8_t* inst_no, uint16_t* index) {
  unsigned id = par_id, high = 0;
  /* The high range begins at type 6, since 33792 - 30720 = 3072 = 6 x 512. So 3085 gives type 6,
     index 1, instance 5, and 33805 gives the same type and index with instance 13. */
  if (id >= HXR_FB_HIGH_FIRST) id -= HXR_FB_HIGH_OFFSET, high = 8;
  *type_no = (uint8_t)(id >> 9 <= 0xFFu ? id >> 9 : 0xFFu);
  *index = (uint16_t)(id >> 3 & 0x3Fu);
  *inst_no = (uint8_t)((id & 7u) + high);
}

int fctblk_check_parid(const HxrInst* h, AxisData* ax, uint16_t par_id, FbParRef* out) {
  uint8_t t, n;
  uint16_t index;
  fctblk_decode(par_id, &t, &n, &index);
  /* Decoding can give types up to 67, so this bound must hold before the type number indexes the
     instance and type tables. */
  if (t >= HXR_FB_TYPES || !h->fb_types) return 1;
  void* inst = ax->fb_inst[t * HXR_FB_INSTANCES + n];
  if (!inst) return 2;
  const FbTypeInfo* ti = &h->fb_types[t];
  if (index >= FB_COUNT(ti->packed)) return 3;
  *out = (FbParRef){ti, inst, &ti->par[index], index, t, n};
  return 0;
}

/* Bits above the type's width are dropped before extending: raw 0xFF becomes 0xFFFFFFFF as I1 but
   stays 0xFF as UI1. */
uint32_t fb_widen(uint8_t b8, uint32_t raw) {
  switch (b8 >> 2) {
    case HXR_T_BOOL: case HXR_T_UI1: return raw & 0xFFu;
    case HXR_T_I1: return (uint32_t)(int32_t)(int8_t)(uint8_t)raw;
    case HXR_T_I2: return (uint32_t)(int32_t)(int16_t)(uint16_t)raw;
    case HXR_T_UI2: return raw & 0xFFFFu;
    default: return raw;
  }
}

void fb_wr_plain(HxrInst* h, const FbWrRec* r) {
  (void)h;
  fb_slots(r->inst)[r->index] = fb_widen(r->b8, r->value);
}

void fb_refuse(HxrInst* h, uint16_t number, uint32_t info) { pmod_write_error_resp(h, number, &info); }

/* ---- the block branch of the parameter dispatcher, over the registered type table ---- */

static uint32_t scalar_bytes(uint8_t type) {
  static const uint8_t len[HXR_T_R4 + 1] = {0, 1, 1, 2, 4, 1, 2, 4, 4};
  return type <= HXR_T_R4 ? len[type] : 0;
}

void fctblk_para_wr_msg(HxrInst* h, uint16_t par_id) {
  FbParRef b;
  if (fctblk_check_parid(h, h->glax, par_id, &b)) return pmod_write_error_resp(h, HXR_ERR_INVALID_PARID, NULL);
  if (!(b.par->b8 & HXR_B8_WRITE) || !b.par->wr) return pmod_write_error_resp(h, HXR_ERR_READ_ONLY, NULL);
  const uint32_t n = scalar_bytes((uint8_t)(b.par->b8 >> 2));
  FbWrRec r = {par_id, b.index, 0, b.inst, b.par->b8};
  if (!n && (b.par->b8 >> 2) == HXR_T_BLOCK) return b.par->wr(h, &r); /* the EPROM's data block: its length is not used */
  if (!n) return pmod_write_error_resp(h, HXR_ERR_INVALID_PARID, NULL);
  /* The bytes that a short value does not fill stay 0 from the initialiser. The read pointer moves
     on before the handler runs, so it stands behind the value even if the handler refuses it. */
  memcpy(&r.value, h->cob_rd_dat_ptr, n);
  h->cob_rd_dat_ptr += n;
  b.par->wr(h, &r);
}

void fctblk_para_rd_msg(HxrInst* h, uint16_t par_id) {
  FbParRef b;
  if (fctblk_check_parid(h, h->glax, par_id, &b)) return pmod_write_error_resp(h, HXR_ERR_INVALID_PARID, NULL);
  if (!(b.par->b8 & HXR_B8_READ)) return pmod_write_error_resp(h, HXR_ERR_WRITE_ONLY, NULL);
  if (b.par->b9 & HXR_B9_RDHND) { /* only the EPROM's data block, whose read operation answers no data */
    if (b.index != 2) return pmod_write_error_resp(h, HXR_ERR_WRITE_ONLY, NULL);
    return;
  }
  const uint32_t n = scalar_bytes((uint8_t)(b.par->b8 >> 2));
  if (!n) return pmod_write_error_resp(h, HXR_ERR_INVALID_PARID, NULL);
  /* A value that does not fit before resp_end is left out without an error answer, and the write
     pointer stays. */
  if (h->cob_wr_dat_ptr + n > h->resp_end) return;
  /* Only the first n bytes of the slot go out, which on a little-endian machine undoes the
     widening: an I2 of -2 is held as 0xFFFFFFFE and answered as FE FF. */
  memcpy(h->cob_wr_dat_ptr, &fb_slots(b.inst)[b.index], n);
  h->cob_wr_dat_ptr += n;
}

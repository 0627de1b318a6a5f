/* The decoding and checking of block ParIDs and the plain parameter write (see
 * hxr_fb_base.h). */
#include "hxr_fb_base.h"
#include "hxr_resp.h"

void fctblk_decode(uint16_t par_id, uint8_t* type_no, uint8_t* inst_no, uint16_t* index) {
  unsigned id = par_id, high = 0;
  if (id >= HXR_FB_HIGH_FIRST) id -= HXR_FB_HIGH_OFFSET, high = 8;
  *type_no = (uint8_t)(id >> 9 <= 0xFFu ? id >> 9 : 0xFFu);
  *index = (uint16_t)(id >> 3 & 0x3Fu);
  *inst_no = (uint8_t)((id & 7u) + high);
}

int fctblk_check_parid(const HxrInst* h, AxisData* ax, uint16_t par_id, FbParRef* out) {
  uint8_t t, n;
  uint16_t index;
  fctblk_decode(par_id, &t, &n, &index);
  if (t >= HXR_FB_TYPES || !h->fb_types) return 1;
  void* inst = ax->fb_inst[t * HXR_FB_INSTANCES + n];
  if (!inst) return 2;
  const FbTypeInfo* ti = &h->fb_types[t];
  if (index >= FB_COUNT(ti->packed)) return 3;
  *out = (FbParRef){ti, inst, &ti->par[index], index, t, n};
  return 0;
}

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

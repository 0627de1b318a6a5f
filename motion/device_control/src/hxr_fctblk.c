/* The function-block framework (see hxr_fctblk.h): the type table, the decoding of block
 * ParIDs, creation of instances from the instance's heap and the block branch of the
 * parameter dispatcher. */
#include "hxr_fctblk.h"
#include "hxr_fb_curve.h"
#include "hxr_fb_later.h"
#include "hxr_fb_logic.h"
#include "hxr_resp.h"
#include "hxr_sincos.h"
#include <string.h>

/* the record size of a type not run here: its slots and a list element */
#define FB_LATER_SIZE(n) ((n) * 4u + (uint32_t)sizeof(HxrCycEl))
#define BUILT(par, init, rec) {par, init, FB_PACK(sizeof par / sizeof par[0], sizeof(rec))}
#define LATER(par) {par, NULL, FB_PACK(sizeof par / sizeof par[0], FB_LATER_SIZE(sizeof par / sizeof par[0]))}
#define EMPTY {NULL, NULL, 0}

const FbTypeInfo fctblk_info_tab[HXR_FB_TYPES] = {
    EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY,
    BUILT(logic_parinfo, fb_logic_init, FbLogic),     /* 6 */
    BUILT(arith_parinfo, fb_arith_init, FbArith),     /* 7 */
    BUILT(var_parinfo, fb_var_init, FbVar),           /* 8 */
    BUILT(evwr_parinfo, fb_evwr_init, FbEvwr),        /* 9 */
    LATER(mpgen_parinfo),                             /* 10 */
    LATER(dio_parinfo),                               /* 11 */
    LATER(aio_parinfo),                               /* 12 */
    LATER(cmp_parinfo),                               /* 13 */
    LATER(delay_parinfo),                             /* 14 */
    LATER(pid_parinfo),                               /* 15 */
    BUILT(curve_parinfo, fb_curve_init, FbCurve),     /* 16 */
    LATER(ipl_parinfo),                               /* 17 */
    BUILT(varith_parinfo, fb_varith_init, FbVarith),  /* 18 */
    LATER(latch_parinfo),                             /* 19 */
    LATER(eprom_parinfo),                             /* 20 */
    LATER(camcon_parinfo),                            /* 21 */
    BUILT(mux_parinfo, fb_mux_init, FbMux),           /* 22 */
    LATER(fifo_parinfo),                              /* 23 */
    BUILT(minmax_parinfo, fb_minmax_init, FbMinmax),  /* 24 */
    BUILT(bit_parinfo, fb_bit_init, FbBit),           /* 25 */
    EMPTY,                                            /* 26 */
    LATER(count_parinfo),                             /* 27 */
    EMPTY,                                            /* 28 */
    LATER(filter_parinfo),                            /* 29 */
};
_Static_assert(sizeof(FbMux) <= 0x7FFu && sizeof(FbEvwr) <= 0x7FFu, "a record size fits its 11 bits");

void* fctblk_create(HxrInst* h, uint16_t par_id) {
  AxisData* ax = h->glax;
  uint8_t t, n;
  uint16_t index;
  fctblk_decode(par_id, &t, &n, &index);
  if (t >= HXR_FB_TYPES || !fctblk_info_tab[t].par || !fctblk_info_tab[t].init) {
    const uint32_t info = par_id;
    pmod_write_error_resp(h, HXR_ERR_RANGE, &info);
    return NULL;
  }
  void** at = &ax->fb_inst[t * HXR_FB_INSTANCES + n];
  if (*at) return *at;
  const FbTypeInfo* ti = &fctblk_info_tab[t];
  void* inst = safe_calloc(h, 1, FB_SIZE(ti->packed));
  if (!inst) {
    pmod_write_error_resp(h, HXR_ERR_MEMORY, NULL);
    return NULL;
  }
  *at = inst;
  ti->init(h, ax, inst);
  return inst;
}

void msg_wr_function_block_create(HxrInst* h, const HxrValue* v) { fctblk_create(h, (uint16_t)v->slot[0]); }

static uint32_t scalar_bytes(uint8_t type) {
  static const uint8_t len[HXR_T_R4 + 1] = {0, 1, 1, 2, 4, 1, 2, 4, 4};
  return type <= HXR_T_R4 ? len[type] : 0;
}

void fctblk_para_wr_msg(HxrInst* h, uint16_t par_id) {
  FbParRef b;
  if (fctblk_check_parid(h, h->glax, par_id, &b)) return pmod_write_error_resp(h, HXR_ERR_INVALID_PARID, NULL);
  if (!(b.par->b8 & HXR_B8_WRITE) || !b.par->wr) return pmod_write_error_resp(h, HXR_ERR_READ_ONLY, NULL);
  const uint32_t n = scalar_bytes((uint8_t)(b.par->b8 >> 2));
  if (!n) return pmod_write_error_resp(h, HXR_ERR_INVALID_PARID, NULL); /* data blocks: no block runs one here */
  FbWrRec r = {par_id, b.index, 0, b.inst, b.par->b8};
  memcpy(&r.value, h->cob_rd_dat_ptr, n);
  h->cob_rd_dat_ptr += n;
  b.par->wr(h, &r);
}

void fctblk_para_rd_msg(HxrInst* h, uint16_t par_id) {
  FbParRef b;
  if (fctblk_check_parid(h, h->glax, par_id, &b)) return pmod_write_error_resp(h, HXR_ERR_INVALID_PARID, NULL);
  if (!(b.par->b8 & HXR_B8_READ)) return pmod_write_error_resp(h, HXR_ERR_WRITE_ONLY, NULL);
  if (b.par->b9 & HXR_B9_RDHND) return pmod_write_error_resp(h, HXR_ERR_WRITE_ONLY, NULL); /* no read operation here */
  const uint32_t n = scalar_bytes((uint8_t)(b.par->b8 >> 2));
  if (!n) return pmod_write_error_resp(h, HXR_ERR_INVALID_PARID, NULL);
  if (h->cob_wr_dat_ptr + n > h->resp_end) return;
  memcpy(h->cob_wr_dat_ptr, &fb_slots(b.inst)[b.index], n);
  h->cob_wr_dat_ptr += n;
}

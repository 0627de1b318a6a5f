/* The function-block framework (see hxr_fctblk.h): the type table, creation of instances
 * from the instance's heap and the EPROM instance of each axis. The decoding of block
 * ParIDs and the block branch of the parameter dispatcher stand below, in hxr_fb_base.c,
 * over the type table the start registers. */
#include "hxr_fctblk.h"
#include "hxr_fb_curve.h"
#include "hxr_fb_logic.h"
#include "hxr_fb_camcon.h"
#include "hxr_fb_io.h"
#include "hxr_fb_latch.h"
#include "hxr_fb_mpgen.h"
#include "hxr_fb_pid.h"
#include "hxr_fb_timing.h"
#include "hxr_resp.h"
#include "hxr_heap.h"
#include "hxr_sincos.h"
#include <string.h>

/* Parameter count and record size are taken from the array and the struct and packed into one
   word. The sizeof on the table works only because the headers declare the arrays with their
   length. */
#define BUILT(par, init, rec) {par, init, FB_PACK(sizeof par / sizeof par[0], sizeof(rec))}
#define EMPTY {NULL, NULL, 0}

/* Indexed by block type, so an entry's position is its type number. An unused type needs its
   EMPTY, or the types behind it would shift. */
const FbTypeInfo fctblk_info_tab[HXR_FB_TYPES] = {
    EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY,
    BUILT(logic_parinfo, fb_logic_init, FbLogic),     /* 6 */
    BUILT(arith_parinfo, fb_arith_init, FbArith),     /* 7 */
    BUILT(var_parinfo, fb_var_init, FbVar),           /* 8 */
    BUILT(evwr_parinfo, fb_evwr_init, FbEvwr),        /* 9 */
    BUILT(mpgen_parinfo, fb_mpgen_init, FbMpgenBlock), /* 10 */
    BUILT(dio_parinfo, fb_dio_init, FbDioBlock),      /* 11 */
    BUILT(aio_parinfo, fb_aio_init, FbAioBlock),      /* 12 */
    BUILT(cmp_parinfo, fb_cmp_init, FbCmpBlock),      /* 13 */
    BUILT(delay_parinfo, fb_delay_init, FbDelayBlock),/* 14 */
    BUILT(pid_parinfo, fb_pid_init, FbPidBlock),      /* 15 */
    BUILT(curve_parinfo, fb_curve_init, FbCurve),     /* 16 */
    BUILT(ipl_parinfo, fb_ipl_init, FbIplBlock),      /* 17 */
    BUILT(varith_parinfo, fb_varith_init, FbVarith),  /* 18 */
    BUILT(latch_parinfo, fb_latch_init, FbLatchBlock),/* 19 */
    BUILT(eprom_parinfo, fb_eprom_init, FbEpromBlock),/* 20 */
    BUILT(camcon_parinfo, fb_camcon_init, FbCamconBlock), /* 21 */
    BUILT(mux_parinfo, fb_mux_init, FbMux),           /* 22 */
    BUILT(fifo_parinfo, fb_fifo_init, FbFifoBlock),   /* 23 */
    BUILT(minmax_parinfo, fb_minmax_init, FbMinmax),  /* 24 */
    BUILT(bit_parinfo, fb_bit_init, FbBit),           /* 25 */
    EMPTY,                                            /* 26 */
    BUILT(count_parinfo, fb_count_init, FbCountBlock),/* 27 */
    EMPTY,                                            /* 28 */
    BUILT(filter_parinfo, fb_filter_init, FbFilterBlock),/* 29 */
};
_Static_assert(sizeof(FbMux) <= 0x7FFu && sizeof(FbEvwr) <= 0x7FFu, "a record size fits its 11 bits");
/* The delay ring alone takes at least 151 x 8 = 1208 of the 2047 bytes. A record that outgrew the
   field would corrupt the packed word, so new large records belong in these checks. */
_Static_assert(sizeof(FbDelayBlock) <= 0x7FFu && sizeof(FbDioBlock) <= 0x7FFu && sizeof(FbMpgenBlock) <= 0x7FFu &&
                   sizeof(FbCamconBlock) <= 0x7FFu && sizeof(FbLatchBlock) <= 0x7FFu,
               "a record size fits its 11 bits");

void* fctblk_create(HxrInst* h, uint16_t par_id) {
  AxisData* ax = h->glax;
  uint8_t t, n;
  uint16_t index;
  fctblk_decode(par_id, &t, &n, &index);
  /* The type is checked against the table's length before the table is indexed. EMPTY entries fail
     here too, and the answer carries the ParID asked for. */
  if (t >= HXR_FB_TYPES || !fctblk_info_tab[t].par || !fctblk_info_tab[t].init) {
    const uint32_t info = par_id;
    pmod_write_error_resp(h, HXR_ERR_RANGE, &info);
    return NULL;
  }
  void** at = &ax->fb_inst[t * HXR_FB_INSTANCES + n];
  /* Creating an existing instance again returns it untouched: its init does not run a second time,
     so its parameters and bindings survive. */
  if (*at) return *at;
  const FbTypeInfo* ti = &fctblk_info_tab[t];
  /* The init operations rely on a zeroed record and set only what must differ from zero. */
  void* inst = safe_calloc(h, 1, FB_SIZE(ti->packed));
  if (!inst) {
    pmod_write_error_resp(h, HXR_ERR_MEMORY, NULL);
    return NULL;
  }
  *at = inst;
  /* init returns no result, and the instance is already in the table, so it exists even if a
     default binding inside init was refused. */
  ti->init(h, ax, inst);
  return inst;
}

/* The result can be dropped because fctblk_create has already answered a failure. */
void msg_wr_function_block_create(HxrInst* h, const HxrValue* v) { fctblk_create(h, (uint16_t)v->slot[0]); }

void hxr_eprom_fb_init(HxrInst* h, AxisData* ax) {
  AxisData* was = h->glax;
  /* fctblk_create works on the current axis, so that is switched for the call and put back
     afterwards, also when creation fails. */
  h->glax = ax;
  void* inst = fctblk_create(h, HXR_FB_EPROM_ID);
  if (inst) fb_eprom_give_ops(inst);
  h->glax = was;
}

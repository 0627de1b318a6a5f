/* The position latch block (see hxr_fb_latch.h): parameter handlers that check a value,
 * bind the input and trigger and start a mode, and a thin cyclic function that finds the
 * edges (by the trigger's state or by its time stamps) and hands them to the arithmetic
 * of hxr_fb_latchmath.c. */
#include "hxr_fb_latch.h"
#include "hxr_pair.h"
#include "hxr_cycsys.h"
#include "hxr_enc_calc.h"
#include "hxr_resp.h"

#define PAR_TRIG1 463u
#define PAR_TRIG2 464u
#define PAR_REF_PULSE 369u /* "Encoder1: INC Reference pulse state" */
#define PAR_ENC1_POS 91u   /* "Encoder1: Actual position" */


/* slots <-> the arithmetic's record */
static void load(FbLatchBlock* b) {
  /* Runs at the start of each cycle, so parameter writes act from the next cycle on. Fields not
     copied here, such as pending and win_active, live in the record between cycles. Slot 10 is
     read directly by latch_cyc. */
  FbLatch* l = &b->l;
  const uint32_t* s = b->slot;
  l->mode = s[0];
  l->type = s[3];
  l->wmin = (int32_t)s[4];
  l->wmax = (int32_t)s[5];
  l->w = (int32_t)s[7];
  l->interval = (int32_t)s[8];
  l->elong = (int32_t)s[9];
  l->width = (int32_t)s[11];
  l->result = (int32_t)s[12];
  l->diff = (int32_t)s[13];
  l->status = s[14];
  l->errors = s[15] & 0xFFu;
  l->win1 = (int32_t)s[16];
  l->win2 = (int32_t)s[17];
  l->results = s[18] & 0xFFu;
}
/* Writes back only what the arithmetic may change; limits, type and interval stay as the user
   wrote them. */
static void store(FbLatchBlock* b) {
  const FbLatch* l = &b->l;
  uint32_t* s = b->slot;
  s[7] = (uint32_t)l->w;
  s[11] = (uint32_t)l->width;
  s[12] = (uint32_t)l->result;
  s[13] = (uint32_t)l->diff;
  s[14] = l->status;
  s[15] = l->errors;
  s[18] = l->results;
}

/* Subtracts the encoder's reference offset, in unsigned arithmetic so that a position near the
   int32 limit wraps. */
static int32_t edge_rise_pos(const FbLatchBlock* b, int32_t p) {
  if (b->ref_enc) p = (int32_t)((uint32_t)p - (uint32_t)hxr_sat_i32(encod_ref_delta_pos(b->ref_enc)));
  return p;
}
static void on_rise(FbLatchBlock* b, int32_t p) { fb_latch_rise(&b->l, edge_rise_pos(b, p)); }
/* Falling edges count only when the started mode has set fall_eval. */
static void on_fall(FbLatchBlock* b, int32_t p) {
  if (b->l.fall_eval) fb_latch_fall(&b->l, p);
}

static void latch_cyc(HxrInst* h, AxisData* ax, void* arg) {
  (void)ax;
  FbLatchBlock* b = (FbLatchBlock*)arg;
  FbLatch* l = &b->l;
  load(b);
  /* Cleared each cycle, so the status shows only what this cycle found. */
  l->status = 0;
  const int32_t q = hxr_src_i32(&b->in), delay = (int32_t)b->slot[10];
  const uint32_t t_us = h->tc_cycle_time_us;
  const int32_t trig = hxr_src_i32(&b->trig) != 0;
  if (b->stamped) {
    const uint32_t tr = *b->ts_rise, tf = *b->ts_fall;
    const int rc = tr != b->last_rise, fc = tf != b->last_fall;
    b->last_rise = tr;
    b->last_fall = tf;
    /* The unsigned difference taken as signed gives the edge's time relative to now, even across a
       counter wrap: stamp 4294967290 at system time 10 gives -16. The delay is added to it. */
    const int32_t pr = fb_latch_edge_pos(q, b->q_prev, (int32_t)(tr - h->sys_time) + delay, t_us);
    const int32_t pf = fb_latch_edge_pos(q, b->q_prev, (int32_t)(tf - h->sys_time) + delay, t_us);
    /* Both edges can fall into one cycle. The sign of tf - tr restores their order, and equal
       stamps count as rise first. */
    if (rc && fc && (int32_t)(tf - tr) < 0) {
      on_fall(b, pf);
      on_rise(b, pr);
    } else {
      if (rc) on_rise(b, pr);
      if (fc) on_fall(b, pf);
    }
  } else if (trig != b->prev_trig) {
    /* Without stamps the edge's instant within the cycle is unknown, so only the delay shifts the
       position. */
    const int32_t p = fb_latch_edge_pos(q, b->q_prev, delay, t_us);
    if (trig) on_rise(b, p);
    else on_fall(b, p);
  }
  b->prev_trig = trig;
  if ((l->type & 15u) == 4u && l->pending) fb_latch_wide(l, fb_latch_edge_pos(q, b->q_prev, delay, t_us));
  /* A mark is looked for as missing only if no edge has set a status in this cycle. */
  if (l->win_active && !l->status) fb_latch_missing(l, q);
  /* Must come after the position calculations above, which need the previous cycle's position. */
  b->q_prev = q;
  store(b);
}

/* Takes the present trigger state, stamps and position as the baseline, so a trigger that is
   already high or an old stamp isn't taken for an edge. The cyclic function is installed last,
   when the record is complete. */
static void latch_start(HxrInst* h, FbLatchBlock* b, uint32_t m) {
  b->slot[0] = m;
  load(b);
  const int32_t q = hxr_src_i32(&b->in);
  b->prev_trig = hxr_src_i32(&b->trig) != 0;
  b->stamped = b->ts_rise != NULL;
  if (b->stamped) {
    b->last_rise = *b->ts_rise;
    b->last_fall = *b->ts_fall;
  }
  b->q_prev = q;
  fb_latch_start(&b->l, q, b->prev_trig);
  store(b);
  (void)h;
  b->el.fn = latch_cyc;
}
/* Mode 0 stops the block and clears the status but keeps the captured results. Any other mode is
   refused while one runs, even the same one. */
static void latch_wr_mode(HxrInst* h, const FbWrRec* r) {
  FbLatchBlock* b = (FbLatchBlock*)r->inst;
  const uint32_t m = r->value;
  if (!fb_latch_mode_valid(m)) return fb_refuse(h, HXR_ERR_RANGE, m);
  if (!m) {
    b->slot[0] = 0;
    b->slot[14] = 0;
    b->el.fn = dummy_fct;
    return;
  }
  if (b->slot[0]) return fb_refuse(h, HXR_ERR_FB_ACTIVE, 0);
  latch_start(h, b, m);
}
/* Runs after a write of either source, because the reference correction needs a certain pair of
   trigger and input. Clearing first drops the extras of the previous binding. */
static void bind_extras(HxrInst* h, FbLatchBlock* b) {
  AxisData* ax = h->glax;
  const uint32_t trig = b->slot[2];
  b->ts_rise = b->ts_fall = NULL;
  if (trig == PAR_TRIG1) b->ts_rise = &ax->pv.p789, b->ts_fall = &ax->pv.p790;
  if (trig == PAR_TRIG2) b->ts_rise = &ax->pv.p791, b->ts_fall = &ax->pv.p792;
  b->ref_enc = trig == PAR_REF_PULSE && b->slot[1] == PAR_ENC1_POS ? &ax->enc[0] : NULL;
}
static void latch_wr_source(HxrInst* h, const FbWrRec* r) {
  FbLatchBlock* b = (FbLatchBlock*)r->inst;
  if (b->slot[0]) return fb_refuse(h, HXR_ERR_FB_ACTIVE, 0);
  HxrSrc* s = r->index == 1 ? &b->in : &b->trig;
  if (check_set_id_ptr_rd(h, HXR_T_R4, (uint16_t)r->value, &b->slot[r->index], s, NULL)) return;
  bind_extras(h, b);
}
static void latch_wr_type(HxrInst* h, const FbWrRec* r) {
  if (!fb_latch_type_valid(r->value)) return fb_refuse(h, HXR_ERR_RANGE, r->value);
  fb_slots(r->inst)[3] = r->value;
}
/* Serves indices 4, 5, 6, 16 and 17. Index 6 is a shorthand for both window limits: writing 50
   sets slots 6, 16 and 17 to 50, after which 16 and 17 can still be changed singly. */
static void latch_wr_extent(HxrInst* h, const FbWrRec* r) {
  if (check_range_i4(h, (int32_t)r->value, 0, 2147483647)) return;
  uint32_t* s = fb_slots(r->inst);
  s[r->index] = r->value;
  if (r->index == 6) s[16] = s[17] = r->value;
}
static void latch_wr_delay(HxrInst* h, const FbWrRec* r) {
  if (!check_range_i4(h, (int32_t)r->value, -20000, 20000)) fb_slots(r->inst)[10] = r->value;
}
#define LP(handler, type) FB_PAR(handler, type, FB_RW)
const FbParInfo latch_parinfo[19] = {
    LP(latch_wr_mode, UI2),    LP(latch_wr_source, UI2),  LP(latch_wr_source, UI2), LP(latch_wr_type, UI1),
    LP(latch_wr_extent, I4),   LP(latch_wr_extent, I4),   LP(latch_wr_extent, I4),  LP(fb_wr_plain, I4),
    LP(fb_wr_plain, I4),       LP(fb_wr_plain, I4),       LP(latch_wr_delay, I4),   FB_PAR(NULL, I4, FB_R),
    LP(fb_wr_plain, I4),       FB_PAR(NULL, I4, FB_R),    FB_PAR(NULL, UI1, FB_R),  LP(fb_wr_plain, UI1),
    LP(latch_wr_extent, I4),   LP(latch_wr_extent, I4),   LP(fb_wr_plain, UI1),
};
void fb_latch_init(HxrInst* h, AxisData* ax, void* inst) {
  (void)h;
  FbLatchBlock* b = (FbLatchBlock*)inst;
  /* The zero sources give latch_start and latch_cyc something to read before any input is bound. */
  b->in = hxr_src_zero();
  b->trig = hxr_src_zero();
  enter_cycfct_el(ax, &b->el, dummy_fct, b);
}

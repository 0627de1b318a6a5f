/* The comparator, counter, delay, FIFO and interpolation blocks (see hxr_fb_timing.h):
 * parameter handlers that check a value, bind a source once and install the mode's
 * cyclic function into the block's element, and thin cyclic functions over the
 * arithmetic of hxr_fb_tmath.c. */
#include "hxr_fb_timing.h"
#include "hxr_cycsys.h"
#include "hxr_fb_math.h"
#include "hxr_resp.h"
#include "hxr_heap.h"
#include "hxr_sincos.h"
#include <string.h>

/* Largest finite R4, so a bound of plus or minus R4_MAX shuts out only the infinities. */
#define R4_MAX 3.4028235e38f
#define PARID_CONSTANT_ONE 310u
#define FIFO_MAX_LENGTH 256u
#define IPL_MAX_US 50000000u

/* the ParID of parameter `index` of the instance that r->par_id names */
static uint32_t par_of(const FbWrRec* r, unsigned index) { return (uint32_t)r->par_id - r->index * 8u + index * 8u; }

/* ---------------- CMP ---------------- */
static float cmp_input(const FbCmpBlock* b) {
  const int32_t v = hxr_src_i32(&b->in);
  /* The source yields 32 raw bits and the bound type decides how they are read. An R4 is
     reinterpreted, not converted. The unsigned types go through uint32_t, so a UI4 of 0xFFFFFFFF
     compares as about 4.29e9 and not as -1. */
  switch (b->in_type) {
    case HXR_T_R4: return fb_as_r4((uint32_t)v);
    case HXR_T_BOOL: case HXR_T_UI1: case HXR_T_UI2: case HXR_T_UI4: return (float)(uint32_t)v;
    default: return (float)v;
  }
}
static void cmp_cyc(HxrInst* h, AxisData* ax, void* arg) {
  (void)h, (void)ax;
  FbCmpBlock* b = (FbCmpBlock*)arg;
  b->slot[5] = fb_cmp_step(&b->c, cmp_input(b));
}
/* Rebuilds the comparator's working levels from slots 1 to 4. It must run after a change of one of
   these slots, since cmp_cyc works on b->c and does not look at them. */
static void cmp_levels(FbCmpBlock* b) {
  fb_cmp_levels(&b->c, fb_as_r4(b->slot[1]), fb_as_r4(b->slot[2]), fb_as_r4(b->slot[3]), b->slot[4]);
}
static void cmp_wr_input(HxrInst* h, const FbWrRec* r) {
  FbCmpBlock* b = (FbCmpBlock*)r->inst;
  if (!r->value) return fb_refuse(h, HXR_ERR_CYCLIC_READ, 0);
  /* Slot, source and type are handed over together because cmp_input decodes the source by
     in_type; a new source with the old type would be misread. */
  check_set_id_ptr_rd(h, 0, (uint16_t)r->value, &b->slot[0], &b->in, &b->in_type);
}
static void cmp_wr_level(HxrInst* h, const FbWrRec* r) {
  FbCmpBlock* b = (FbCmpBlock*)r->inst;
  const float v = fb_as_r4(r->value);
  /* Parameter 1 may be negative, 2 and 3 may not. A refused value leaves the slot and the working
     levels as they were. */
  if (r->index == 1 ? check_range_fl(h, v, -R4_MAX, R4_MAX) : check_range_fl(h, v, 0.0f, R4_MAX)) return;
  b->slot[r->index] = r->value;
  cmp_levels(b);
}
static void cmp_wr_mode(HxrInst* h, const FbWrRec* r) {
  FbCmpBlock* b = (FbCmpBlock*)r->inst;
  if (check_range_ui4(h, r->value, 0, 15)) return;
  b->slot[4] = r->value;
  /* The levels depend on the mode too, so they are rebuilt from the new slot 4 before the mode is
     started. The cyclic function stays cmp_cyc in mode 0 as well. */
  cmp_levels(b);
  fb_cmp_mode_start(&b->c, r->value);
}
/* The position in the table is the parameter index and also the slot index. An entry without a
   write handler is a result, here slot 5, which cmp_cyc fills. */
const FbParInfo cmp_parinfo[6] = {
    FB_PAR(cmp_wr_input, UI2, FB_RW), FB_PAR(cmp_wr_level, R4, FB_RW), FB_PAR(cmp_wr_level, R4, FB_RW),
    FB_PAR(cmp_wr_level, R4, FB_RW), FB_PAR(cmp_wr_mode, UI2, FB_RW),  FB_PAR(NULL, UI1, FB_R),
};
void fb_cmp_init(HxrInst* h, AxisData* ax, void* inst) {
  (void)h;
  FbCmpBlock* b = (FbCmpBlock*)inst;
  /* cmp_cyc reads the source without a check from the moment the element is entered, so a readable
     zero source must stand before that. */
  b->in = hxr_src_zero();
  b->in_type = HXR_T_I4;
  cmp_levels(b);
  enter_cycfct_el(ax, &b->el, cmp_cyc, b);
}

/* ---------------- COUNT ---------------- */
static void count_cyc(HxrInst* h, AxisData* ax, void* arg) {
  (void)h, (void)ax;
  FbCountBlock* b = (FbCountBlock*)arg;
  /* The numeric parameters are taken from their slots in each cycle, so they need no handler of
     their own. The counter lives in slot 7 itself and is passed by address. */
  fb_count_step(&b->s, b->slot[0], hxr_src_i32(&b->enable), hxr_src_i32(&b->e1), hxr_src_i32(&b->e2),
                hxr_src_i32(&b->trigger), b->slot[4], b->slot[5], b->slot[6], &b->slot[7]);
  b->slot[8] = b->s.equal;
  b->slot[9] = b->s.event;
}
static void count_wr_mode(HxrInst* h, const FbWrRec* r) {
  FbCountBlock* b = (FbCountBlock*)r->inst;
  if (!fb_count_mode_valid(r->value)) return fb_refuse(h, HXR_ERR_RANGE, r->value);
  b->slot[0] = r->value;
  if (r->value) {
    /* The present comparison and enable state become the previous ones, so the first cycle
       measures edges against the moment of the mode write and not against a state left from an
       earlier run. */
    b->s.prev_c = (uint8_t)fb_count_compare(r->value, hxr_src_i32(&b->e1), hxr_src_i32(&b->e2));
    b->s.prev_en = hxr_src_i32(&b->enable) != 0;
  }
  /* The element stays entered and only its function is exchanged; mode 0 idles on dummy_fct. */
  b->el.fn = r->value ? count_cyc : dummy_fct;
}
static void count_wr_source(HxrInst* h, const FbWrRec* r) {
  FbCountBlock* b = (FbCountBlock*)r->inst;
  HxrSrc* s = r->index == 1 ? &b->e1 : r->index == 2 ? &b->e2 : r->index == 3 ? &b->trigger : &b->enable;
  /* The slot takes the ParID only once the binding has succeeded, so it keeps naming the source
     that is really read. */
  if (!get_i4_ptr_rd(h, s, (uint16_t)r->value)) b->slot[r->index] = r->value;
}
#define COUNT_SRC FB_PAR(count_wr_source, UI2, FB_RW)
#define COUNT_UI4 FB_PAR(fb_wr_plain, UI4, FB_RW)
const FbParInfo count_parinfo[11] = {
    FB_PAR(count_wr_mode, UI2, FB_RW), COUNT_SRC, COUNT_SRC, COUNT_SRC, COUNT_UI4, COUNT_UI4, COUNT_UI4, COUNT_UI4,
    FB_PAR(NULL, UI1, FB_R),           FB_PAR(NULL, UI1, FB_R),       COUNT_SRC,
};
void fb_count_init(HxrInst* h, AxisData* ax, void* inst) {
  FbCountBlock* b = (FbCountBlock*)inst;
  b->e1 = b->e2 = b->trigger = b->enable = hxr_src_zero();
  /* Enable starts on the constant one, so a block counts without its enable being written. Should
     the binding fail, slot 10 stays 0 and does not claim a source. */
  if (!get_i4_ptr_rd(h, &b->enable, PARID_CONSTANT_ONE)) b->slot[10] = PARID_CONSTANT_ONE;
  b->slot[5] = 0xFFFFFFFFu;
  enter_cycfct_el(ax, &b->el, dummy_fct, b);
}

/* ---------------- DELAY ---------------- */
static void delay_cyc(HxrInst* h, AxisData* ax, void* arg) {
  (void)h, (void)ax;
  FbDelayBlock* b = (FbDelayBlock*)arg;
  /* Both positions advance by one per cycle, so their distance, set in delay_wr_time, is the
     delay. With wr 5 and rd 2 the value stored at 6 comes out three cycles later, when rd reaches
     6. */
  b->wr = b->wr + 1u >= FB_DELAY_RING ? 0 : b->wr + 1u;
  b->rd = b->rd + 1u >= FB_DELAY_RING ? 0 : b->rd + 1u;
  /* Storing comes before reading: at distance 0 both positions name the same entry, and the output
     is this cycle's input. */
  FbFifoEntry* w = &b->ring[b->wr];
  hxr_pos_read(&b->in, &w->i, &w->f);
  const FbFifoEntry* o = &b->ring[b->rd];
  b->slot[2] = (uint32_t)o->i;
  b->slot[3] = fb_r4_bits(o->f);
  /* The float sum loses low digits for large positions; slots 2 and 3 keep the exact pair. */
  b->slot[4] = fb_r4_bits((float)o->i + o->f);
}
static void delay_wr_input(HxrInst* h, const FbWrRec* r) {
  FbDelayBlock* b = (FbDelayBlock*)r->inst;
  if (!get_ax_pos_ptr(h, &b->in, (uint16_t)r->value)) b->slot[0] = r->value;
}
static void delay_wr_time(HxrInst* h, const FbWrRec* r) {
  FbDelayBlock* b = (FbDelayBlock*)r->inst;
  const float t = fb_as_r4(r->value);
  /* The limit of 150 cycles is the ring length less one, the longest distance 151 entries can
     hold. */
  if (check_range_fl(h, t, 0.0f, 150.0f * h->tc_cycle_time)) return;
  /* half away from zero, a time written as a decimal half cycle (2.5 ms) counting as one
   * although its float lies a few units below */
  const float x = t * h->inv_tc_cycle_time;
  uint32_t n = (uint32_t)(x + 0.5f + x * 4.0f * FB_R4_EPS);
  /* A distance of 151 would wrap to 0 and turn the longest delay into none. */
  if (n > FB_DELAY_RING - 1u) n = FB_DELAY_RING - 1u;
  /* The read position stays and the write position moves: rd 149 with n 3 gives 152 % 151 = 1. */
  b->wr = (b->rd + n) % FB_DELAY_RING;
  /* The slot shows the delay in effect, not the one written: with a cycle time of 1, 2.4 reads
     back as 2 and 2.5 as 3. */
  b->slot[1] = fb_r4_bits((float)n * h->tc_cycle_time);
}
const FbParInfo delay_parinfo[5] = {
    FB_PAR(delay_wr_input, UI2, FB_RW), FB_PAR(delay_wr_time, R4, FB_RW), FB_PAIR(NULL, I4, FB_R),
    FB_PAR(NULL, R4, FB_R),             FB_PAR(NULL, R4, FB_R),
};
void fb_delay_init(HxrInst* h, AxisData* ax, void* inst) {
  (void)h;
  FbDelayBlock* b = (FbDelayBlock*)inst;
  b->in = hxr_pos_zero();
  /* Runs from creation on; wr and rd are both 0, so the input passes undelayed until a time is
     written. */
  enter_cycfct_el(ax, &b->el, delay_cyc, b);
}

/* ---------------- FIFO ---------------- */
static void fifo_show(FbFifoBlock* b) {
  /* The slots are copies of the queue's state. Handlers that alter the outputs call this
     themselves, because in modes 0 and 1 no cycle refreshes them. */
  b->slot[6] = b->q.count;
  b->slot[7] = (uint32_t)b->q.out.i;
  b->slot[8] = fb_r4_bits(b->q.out.f);
  b->slot[9] = (uint32_t)b->q.out2.i;
  b->slot[10] = fb_r4_bits(b->q.out2.f);
}
/* True on a change from zero to nonzero only: 0 to 5 is an event, 1 to 2 is not. It updates *prev,
   so it may be called just once per cycle for each source. */
static int event_rises(const HxrSrc* s, int32_t* prev) {
  const int32_t v = hxr_src_i32(s);
  const int rise = !*prev && v;
  *prev = v;
  return rise;
}
static void fifo_cyc(HxrInst* h, AxisData* ax, void* arg) {
  (void)h, (void)ax;
  FbFifoBlock* b = (FbFifoBlock*)arg;
  /* Input is handled before output, so an entry arriving in the same cycle as an output event is
     already queued when the output is taken. */
  if (event_rises(&b->in_event, &b->prev_in_event)) {
    FbFifoEntry e;
    hxr_pos_read(&b->in, &e.i, &e.f);
    fb_fifo_input(&b->q, b->slot[0] == 3u, e);
  }
  if (event_rises(&b->out_event, &b->prev_out_event)) fb_fifo_output(&b->q);
  fifo_show(b);
}
static void fifo_wr_mode(HxrInst* h, const FbWrRec* r) {
  FbFifoBlock* b = (FbFifoBlock*)r->inst;
  if (r->value > 3u) return fb_refuse(h, HXR_ERR_RANGE, r->value);
  /* dropping the oldest entry needs a buffer, which the maximum length brings */
  if (r->value == 3u && !b->q.len) return fb_refuse(h, HXR_ERR_PAR_MISSING, par_of(r, 1));
  /* Only leaving mode 0 empties the queue; a change among modes 1 to 3 keeps its entries. Taking
     over the event states keeps a source that is already nonzero from counting as an event. */
  if (r->value && !b->slot[0]) {
    fb_fifo_reset(&b->q);
    b->prev_in_event = hxr_src_i32(&b->in_event);
    b->prev_out_event = hxr_src_i32(&b->out_event);
    fifo_show(b);
  }
  b->slot[0] = r->value;
  /* Mode 1 is active, so the length stays locked, but it handles no events. */
  b->el.fn = r->value >= 2u ? fifo_cyc : dummy_fct;
}
static void fifo_wr_length(HxrInst* h, const FbWrRec* r) {
  FbFifoBlock* b = (FbFifoBlock*)r->inst;
  if (b->slot[0]) return fb_refuse(h, HXR_ERR_FB_ACTIVE, 0);
  if (check_range_ui4(h, r->value, 1, FIFO_MAX_LENGTH)) return;
  /* The first accepted length fixes the capacity for good. After a first 100, lengths of 50 and
     100 are accepted and 101 is refused with 100 as information. */
  if (!b->q.buf) {
    b->q.buf = (FbFifoEntry*)safe_calloc(h, r->value, (uint32_t)sizeof(FbFifoEntry));
    if (!b->q.buf) return pmod_write_error_resp(h, HXR_ERR_MEMORY, NULL);
    b->q.cap = r->value;
  } else if (r->value > b->q.cap) {
    return fb_refuse(h, HXR_ERR_UI4_TOO_HIGH, b->q.cap);
  }
  b->q.len = r->value;
  /* The distance must stay below the length: cutting the length from 10 to 5 with a distance of 7
     sets the distance to 0. */
  if (b->q.distance >= b->q.len) b->q.distance = b->slot[2] = 0;
  b->slot[1] = r->value;
}
static void fifo_wr_distance(HxrInst* h, const FbWrRec* r) {
  FbFifoBlock* b = (FbFifoBlock*)r->inst;
  /* Without a length, 0 is the only distance allowed. */
  if (check_range_ui4(h, r->value, 0, b->q.len ? b->q.len - 1u : 0u)) return;
  fb_fifo_set_distance(&b->q, r->value);
  b->slot[2] = r->value;
  fifo_show(b);
}
static void fifo_wr_input(HxrInst* h, const FbWrRec* r) {
  FbFifoBlock* b = (FbFifoBlock*)r->inst;
  if (!get_ax_pos_ptr(h, &b->in, (uint16_t)r->value)) b->slot[3] = r->value;
}
static void fifo_wr_event(HxrInst* h, const FbWrRec* r) {
  FbFifoBlock* b = (FbFifoBlock*)r->inst;
  const int in = r->index == 4;
  if (check_set_id_ptr_rd(h, 0, (uint16_t)r->value, &b->slot[r->index], in ? &b->in_event : &b->out_event, NULL)) return;
  /* The new source's present value becomes the previous one, so binding to a source that is
     already nonzero raises no event. */
  if (in) b->prev_in_event = hxr_src_i32(&b->in_event);
  else b->prev_out_event = hxr_src_i32(&b->out_event);
}
/* "Output value" (7, 8) and "Output value2" (9, 10): the output and the entry behind it */
static void fifo_wr_output(HxrInst* h, const FbWrRec* r) {
  (void)h;
  FbFifoBlock* b = (FbFifoBlock*)r->inst;
  FbFifo* q = &b->q;
  /* Odd indices (7, 9) carry the integer part, even ones (8, 10) the fraction. */
  const int second = r->index >= 9, frac = !(r->index & 1u);
  const uint32_t at = second ? q->dist_at : q->head, other = second ? q->head : q->dist_at;
  FbFifoEntry* shown = second ? &q->out2 : &q->out;
  FbFifoEntry* also = second ? &q->out : &q->out2;
  if (frac) shown->f = fb_as_r4(r->value);
  else shown->i = (int32_t)r->value;
  /* The stored entry is changed along with the shown one, so buffer and output agree; without a
     buffer only the output changes. */
  if (q->buf && at < q->cap) q->buf[at] = *shown;
  /* When both outputs stand on the same entry, a write to one must show in the other as well. */
  if (at == other) *also = *shown;
  fifo_show(b);
}
#define FIFO_EV FB_PAR(fifo_wr_event, UI2, FB_RW)
const FbParInfo fifo_parinfo[11] = {
    FB_PAR(fifo_wr_mode, UI2, FB_RW),    FB_PAR(fifo_wr_length, UI2, FB_RW), FB_PAR(fifo_wr_distance, UI2, FB_RW),
    FB_PAR(fifo_wr_input, UI2, FB_RW),   FIFO_EV,                            FIFO_EV,
    FB_PAR(NULL, UI2, FB_R),             FB_PAIR(fifo_wr_output, I4, FB_RW), FB_PAR(fifo_wr_output, R4, FB_RW),
    FB_PAIR(fifo_wr_output, I4, FB_RW), FB_PAR(fifo_wr_output, R4, FB_RW),
};
void fb_fifo_init(HxrInst* h, AxisData* ax, void* inst) {
  (void)h;
  FbFifoBlock* b = (FbFifoBlock*)inst;
  b->in = hxr_pos_zero();
  b->in_event = b->out_event = hxr_src_zero();
  enter_cycfct_el(ax, &b->el, dummy_fct, b);
}

/* ---------------- IPL ---------------- */
static void ipl_show(FbIplBlock* b) {
  b->slot[4] = (uint32_t)b->p.res_i;
  b->slot[5] = fb_r4_bits(b->p.res_f);
  b->slot[6] = fb_r4_bits((float)b->p.res_i + b->p.res_f);
}
static void ipl_cyc(HxrInst* h, AxisData* ax, void* arg) {
  (void)h, (void)ax;
  FbIplBlock* b = (FbIplBlock*)arg;
  int32_t i;
  float f;
  hxr_pos_read(&b->in, &i, &f);
  int is_new;
  /* With an event source bound, a change of its value in either direction marks a new input, even
     if the position is the same. Otherwise the input itself must differ from the previous one; the
     exact float comparison is enough to detect that. */
  if (b->slot[7]) {
    const int32_t e = hxr_src_i32(&b->event);
    is_new = e != b->prev_event;
    b->prev_event = e;
  } else {
    is_new = i != b->p.prev_i || f != b->p.prev_f;
  }
  /* Called in each cycle, new input or not, since the steps between two inputs are made here. */
  fb_ipl_step(&b->p, b->slot[0], is_new, i, f);
  ipl_show(b);
}
static uint32_t cycles_of(const HxrInst* h, uint32_t us) {
  const uint32_t t = h->tc_cycle_time_us ? h->tc_cycle_time_us : 1u;
  /* Rounds to the nearest cycle: at 1000 us per cycle, 2500 us gives 3 and 2400 us gives 2. The
     sum is formed in 64 bits so that it cannot wrap. */
  return (uint32_t)(((uint64_t)us + t / 2u) / t);
}
static void ipl_wr_mode(HxrInst* h, const FbWrRec* r) {
  FbIplBlock* b = (FbIplBlock*)r->inst;
  const uint32_t m = r->value;
  if (m == 3u || m > 4u) return fb_refuse(h, HXR_ERR_RANGE, m);
  /* A running block must go through mode 0 before another mode is accepted; writing 0 is possible
     at any time. */
  if (m && b->slot[0]) return fb_refuse(h, HXR_ERR_FB_ACTIVE, 0);
  if (m) {
    int32_t i;
    float f;
    hxr_pos_read(&b->in, &i, &f);
    /* Starts from the present input and event value, so the first cycle does not take a leftover
       state for a new input. */
    fb_ipl_start(&b->p, i, f);
    b->prev_event = hxr_src_i32(&b->event);
    ipl_show(b);
  }
  b->slot[0] = m;
  b->el.fn = m ? ipl_cyc : dummy_fct;
}
static void ipl_wr_locked(HxrInst* h, const FbWrRec* r) {
  FbIplBlock* b = (FbIplBlock*)r->inst;
  /* These parameters can be written in mode 0 only, so sources and periods do not change under a
     running interpolation. */
  if (b->slot[0]) return fb_refuse(h, HXR_ERR_FB_ACTIVE, 0);
  switch (r->index) {
    case 1:
      if (!get_ax_pos_ptr(h, &b->in, (uint16_t)r->value)) b->slot[1] = r->value;
      return;
    case 7:
      check_set_id_ptr_rd(h, HXR_T_R4, (uint16_t)r->value, &b->slot[7], &b->event, NULL);
      return;
    case 2:
      /* Parameter 2 must be at least one cycle long, while parameter 3 may be 0. */
      if (check_range_ui4(h, r->value, h->tc_cycle_time_us, IPL_MAX_US)) return;
      break;
    default:
      if (check_range_ui4(h, r->value, 0, IPL_MAX_US)) return;
      break;
  }
  b->slot[r->index] = r->value;
  /* Both cycle counts are recomputed from the slots whichever one was written; the source cases
     have returned before this. */
  fb_ipl_set_periods(&b->p, cycles_of(h, b->slot[2]), cycles_of(h, b->slot[3]));
}
#define IPL_LOCKED(t) FB_PAR(ipl_wr_locked, t, FB_RW)
const FbParInfo ipl_parinfo[8] = {
    FB_PAR(ipl_wr_mode, UI2, FB_RW), IPL_LOCKED(UI2),        IPL_LOCKED(UI4),        IPL_LOCKED(UI4),
    FB_PAIR(NULL, I4, FB_R),         FB_PAR(NULL, R4, FB_R), FB_PAR(NULL, R4, FB_R), IPL_LOCKED(UI2),
};
void fb_ipl_init(HxrInst* h, AxisData* ax, void* inst) {
  FbIplBlock* b = (FbIplBlock*)inst;
  b->in = hxr_pos_zero();
  b->event = hxr_src_zero();
  b->slot[2] = h->tc_cycle_time_us;
  /* Matches the slots: slot 2 holds one cycle time, which is 1 cycle, and slot 3 is 0. */
  fb_ipl_set_periods(&b->p, 1, 0);
  enter_cycfct_el(ax, &b->el, dummy_fct, b);
}

/* The drive trace's recording: start and stop, the state functions that run at the end
 * of every axis cycle, the trigger test and the upload of the recording. Values are read
 * at their own width (a 1- or 2-byte variable is never read as a word past its end) and
 * stored as one 32-bit word each; the buffer was taken from the heap at start, nothing
 * is allocated while recording. */
#include "hxr_trace.h"
#include "hxr_block.h"
#include "hxr_heap.h"
#include "hxr_idptr.h"
#include "hxr_resp.h"
#include <string.h>

/* Records a set of an axis's variables around a trigger and hands the recording to the block
   upload. ax->trace_state holds the function of the current phase, which the axis cycle calls; a
   phase hands over by storing the next function and p129 shows the phase. hxr_trace_start turns
   the configured times into sample counts and chooses the path: wait for the trigger, delay and
   record in a line, or record into a ring before the trigger and fill the rest after it. finish
   returns to the ready state, which both a new start and an upload require. */
#define ERR_START_ACTIVE 2003u
#define ERR_UPLOAD_ACTIVE 2001u

/* ---- pure parts ---- */
int hxr_trc_event_test(uint8_t event) {
  /* A code ending in 4 is the edge form of the one ending in 0: 20 fires while the value is inside
     the limits, 24 only once it has been outside. Unknown codes give -1, since 0 is a valid code. */
  switch (event) {
    case 0: return TRC_T_NEVER;
    case 20: return TRC_T_IN;
    case 24: return TRC_T_ENTER;
    case 30: return TRC_T_OUT;
    case 34: return TRC_T_LEAVE;
    case 40: return TRC_T_ABOVE;
    case 44: return TRC_T_RISE;
    case 50: return TRC_T_BELOW;
    case 54: return TRC_T_FALL;
    default: return -1;
  }
}

/* Edge tests arm themselves by rewriting *test. With limits 10 to 20, TRC_T_ENTER ignores 15,
   turns into TRC_T_IN at 25 and fires at 12. The caller must therefore pass a copy it can lose. */
int hxr_trc_fires(uint8_t* test, float x, float upper, float lower) {
  /* Both limits count as inside. NaN counts as outside, so it fires TRC_T_OUT. */
  const int in = lower <= x && x <= upper;
  switch (*test) {
    case TRC_T_ALWAYS: return 1;
    case TRC_T_IN: return in;
    case TRC_T_ENTER: if (!in) *test = TRC_T_IN; return 0;
    case TRC_T_OUT: return !in;
    case TRC_T_LEAVE: if (in) *test = TRC_T_OUT; return 0;
    case TRC_T_ABOVE: return x > upper;
    case TRC_T_RISE: if (x <= upper) *test = TRC_T_ABOVE; return 0;
    case TRC_T_BELOW: return x < lower;
    case TRC_T_FALL: if (x >= lower) *test = TRC_T_BELOW; return 0;
    default: return 0;
  }
}

/* Inside a block a small value is read as a full 32-bit word, otherwise at its own width: an I1 is
   read as 4 signed bytes in a block and as 1 byte elsewhere. */
uint8_t hxr_trc_reading(uint8_t type, int block) {
  switch (type) {
    case HXR_T_BOOL: case HXR_T_UI1: return block ? HXR_TRC_U32 : HXR_TRC_U8;
    case HXR_T_I1: return block ? HXR_TRC_I32 : HXR_TRC_I8;
    case HXR_T_UI2: return block ? HXR_TRC_U32 : HXR_TRC_U16;
    case HXR_T_I2: return block ? HXR_TRC_I32 : HXR_TRC_I16;
    case HXR_T_I4: return HXR_TRC_I32;
    case HXR_T_R4: return HXR_TRC_R4;
    default: return HXR_TRC_U32;
  }
}

uint32_t hxr_trc_width(uint8_t rd) {
  switch (rd) {
    case HXR_TRC_U8: case HXR_TRC_I8: return 1;
    case HXR_TRC_U16: case HXR_TRC_I16: return 2;
    default: return 4;
  }
}

float hxr_trc_value_r4(const HxrTrcVal* v) {
  const uint32_t w = hxr_trc_word(v);
  switch (v->rd) {
    case HXR_TRC_R4: {
      float f;
      memcpy(&f, &w, 4);
      return f;
    }
    case HXR_TRC_U8: case HXR_TRC_U16: case HXR_TRC_U32: return (float)w;
    /* Signed values go through int32_t, so 0xFFFFFFFB becomes -5 and not 4294967291. */
    default: return (float)(int32_t)w;
  }
}

/* ---- recording ---- */
static void status_trace_end_fct(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }
static void set_status(AxisData* ax, uint8_t s) { ax->pv.p129 = s; }
static uint32_t bits(float f) {
  uint32_t w;
  memcpy(&w, &f, 4);
  return w;
}

void hxr_trace_init(HxrInst* h, AxisData* ax) {
  HxrTrace* t = &ax->trc;
  memset(t, 0, sizeof *t);
  t->buf = (uint32_t*)orv_malloc(h, HXR_TRC_MAX_LEN);
  /* Without a buffer the length is 0, and hxr_trace_start refuses with a memory error. */
  ax->pv.p144 = t->buf ? HXR_TRC_MAX_LEN : 0;
  set_status(ax, TRC_READY);
  ax->trace_state = status_trace_end_fct;
  /* Gives the trigger a readable address before one is configured. */
  t->trig.p = &dummy_zero;
  t->trig.rd = HXR_TRC_U32;
  t->period = h->tc_cycle_time;
  t->period_us = h->tc_cycle_time_us;
  t->cps = 1;
}

/* 1 when a sample is due in this cycle. */
static int due(HxrTrace* t) {
  /* Must be called exactly once per cycle. With cps 3 and a countdown of 1 it is due in calls 1, 4
     and 7. */
  if (--t->countdown) return 0;
  t->countdown = t->cps;
  return 1;
}
static void sample(HxrTrace* t) {
  uint32_t* d = t->buf + t->wr;
  for (unsigned i = 0; i < t->n; ++i) d[i] = hxr_trc_word(&t->test[i]);
  ++t->recorded;
  /* wr counts words, not samples. Nothing is checked here; the counts set at the start keep the
     writes inside the buffer. */
  t->wr += t->n;
}
static void ring_sample(HxrTrace* t) {
  sample(t);
  /* The ring length is a multiple of n, so wr meets it exactly and no sample is split across the
     end. */
  if (t->wr >= t->ring) t->wr = 0;
}

static void finish(HxrInst* h, AxisData* ax) {
  HxrTrace* t = &ax->trc;
  set_status(ax, TRC_READY);
  ax->trace_state = status_trace_end_fct;
  /* Counts back from now: 5 samples at 1000 us put the first one 4000 us earlier. */
  t->first_us = h->sys_time - (t->recorded ? t->recorded - 1u : 0u) * t->period_us;
}

/* The trigger: the own test, or the NC manager's trigger bit. */
static int check_event_state(AxisData* ax) {
  HxrTrace* t = &ax->trc;
  if (t->test_now != TRC_T_NEVER && hxr_trc_fires(&t->test_now, hxr_trc_value_r4(&t->trig), t->upper, t->lower)) {
    ax->status_cyc |= HXR_TRC_BIT;
    if (!t->report_only) return 1;
    /* The own trigger has only been reported; it is switched off, and recording now waits for the
       manager's bit. */
    t->report_only = 0;
    t->test_now = TRC_T_NEVER;
  }
  if (ax->service & HXR_TRC_TRIGGER) {
    ax->status_cyc |= HXR_TRC_BIT;
    return 1;
  }
  return 0;
}

/* Each cycle counts the samples down once; the states a state hands over to in the same
 * cycle take the count it has made. */
static void trace_step(HxrInst* h, AxisData* ax, int is_due) {
  HxrTrace* t = &ax->trc;
  if (!is_due) return;
  sample(t);
  if (!--t->remaining) finish(h, ax);
}
static void status_trace_trace_fct(HxrInst* h, AxisData* ax) { trace_step(h, ax, due(&ax->trc)); }

static void ring_step(HxrInst* h, AxisData* ax, int is_due) {
  HxrTrace* t = &ax->trc;
  if (!is_due) return;
  ring_sample(t);
  if (--t->remaining) return;
  /* The ring may have run for long before the trigger, but only its last to_record samples belong
     to the recording. */
  if (t->recorded > t->to_record) t->recorded = t->to_record;
  finish(h, ax);
}
static void status_trace_rest_fct(HxrInst* h, AxisData* ax) { ring_step(h, ax, due(&ax->trc)); }

static void status_trace_verz_fct(HxrInst* h, AxisData* ax) {
  HxrTrace* t = &ax->trc;
  if (!due(t)) return;
  if (--t->delay_n) return;
  set_status(ax, TRC_AFTER);
  ax->trace_state = status_trace_trace_fct;
  /* due() has already counted this cycle, so the result is passed on; a second call would shift
     the sampling grid. */
  trace_step(h, ax, 1);
}

static void status_trace_trigg_fct(HxrInst* h, AxisData* ax) {
  HxrTrace* t = &ax->trc;
  /* Counted even without a trigger, so the sampling grid does not depend on when the trigger
     comes. */
  const int is_due = due(t);
  if (!check_event_state(ax)) return;
  if (t->delay_n) {
    set_status(ax, TRC_DELAY);
    ax->trace_state = status_trace_verz_fct;
    return;
  }
  set_status(ax, TRC_AFTER);
  ax->trace_state = status_trace_trace_fct;
  trace_step(h, ax, is_due);
}

static void status_trace_ring_fct(HxrInst* h, AxisData* ax) {
  HxrTrace* t = &ax->trc;
  const int is_due = due(t);
  if (check_event_state(ax)) {
    /* Samples really taken before the trigger: 10 wanted and 4 still missing gives 6. */
    const uint32_t pre = t->delay_n - t->pre_missing;
    set_status(ax, TRC_RING_AFTER);
    t->delay_hdr = (float)pre * t->period;
    /* With n 2, pre 6, wr 4 and a ring of 20 words this is 4 - 12 = -8, and adding the ring gives
       12. One addition is enough, since pre is less than the ring's capacity in samples. */
    int64_t rd = (int64_t)t->wr - (int64_t)t->n * pre;
    if (rd < 0) rd += t->ring;
    t->rd_start = (uint32_t)rd;
    t->pre_bytes = 4u * (uint32_t)t->n * pre;
    ax->trace_state = status_trace_rest_fct;
    ring_step(h, ax, is_due);
    return;
  }
  if (!is_due) return;
  ring_sample(t);
  /* Each wanted sample lowers remaining until the history is complete; later ones only replace old
     ones. With 100 to record and 10 before, 90 remain for after the trigger; if it comes after 6,
     94 remain, so the total stays 100. */
  if (t->pre_missing) {
    --t->pre_missing;
    --t->remaining;
  }
}

static void status_trace_start_sync0_fct(HxrInst* h, AxisData* ax) {
  if (ax->trc.pre_mode) {
    set_status(ax, TRC_BEFORE);
    ax->trace_state = status_trace_ring_fct;
  } else {
    set_status(ax, TRC_WAIT_TRIG);
    ax->trace_state = status_trace_trigg_fct;
  }
  /* The chosen state runs at once, so the first cycle is already tested for the trigger. */
  ax->trace_state(h, ax);
}

static void status_trace_start_wait_fct(HxrInst* h, AxisData* ax) {
  (void)h;
  if (ax->service & HXR_TRC_SYNC_START) ax->trace_state = status_trace_start_sync0_fct;
}

static float us(float seconds) { return seconds * 1000000.0f; }
/* The counts of the start, bounded before they are converted: NaN and values below 0
 * count 0, values beyond the integer's range its largest (the delay both ways). */
static uint32_t count_u32(float x) {
  /* Written as a negation so that NaN also ends here. */
  if (!(x > 0.0f)) return 0u;
  return x < 4294967040.0f ? (uint32_t)x : 4294967295u;
}
static int32_t count_i32(float x) {
  if (!(x == x)) return 0;
  if (x >= 2147483520.0f) return 2147483647;
  /* Stops one above the smallest integer, so that the start can negate the delay without overflow. */
  if (x <= -2147483520.0f) return -2147483647;
  return (int32_t)x;
}

uint16_t hxr_trace_start(HxrInst* h, AxisData* ax, uint16_t cmd) {
  HxrTrace* t = &ax->trc;
  if (ax->pv.p129 != TRC_READY) return ERR_START_ACTIVE;
  if (!ax->pv.p144 || !t->buf) return HXR_ERR_MEMORY;
  /* times in microseconds first, so that 0.0025 s over 1 ms is 2.5 and not a hair below */
  const float cycle = h->tc_cycle_time;
  /* Rounded to the nearest cycle: 0.0024 s over 1000 us gives 2.4 + 0.5, so 2. A result of 0 is
     raised to 1 below. */
  uint32_t cps = count_u32(us(ax->pv.p142) / (float)h->tc_cycle_time_us + 0.5f);
  /* the sampling period in microseconds stays a 32-bit count */
  const uint32_t cps_max = h->tc_cycle_time_us ? 4294967295u / h->tc_cycle_time_us : 4294967295u;
  if (cps > cps_max) cps = cps_max;
  t->cps = cps ? cps : 1u;
  t->period = (float)t->cps * cycle;
  t->period_us = t->cps * h->tc_cycle_time_us;
  /* Counts up to the first empty ParID; entries behind a gap are not recorded. */
  unsigned n = 0;
  while (n < HXR_TRC_VALUES && t->test_parid[n]) ++n;
  t->n = (uint8_t)n;
  /* Whole samples that fit: 8000 bytes with 3 values give 8000 / 12 = 666, and a ring of 1998
     words. Without values memory sets no limit. */
  const uint32_t m = n ? ax->pv.p144 / (4u * n) : 0xFFFFFFFFu;
  t->ring = n ? m * n : 0;
  uint32_t rec = count_u32(us(ax->pv.p141) / (float)t->period_us + 0.5f);
  if (rec > m) rec = m;
  t->to_record = rec ? rec : 1u;
  /* the trigger test */
  const int own = t->trig_id && ax->pv.p132;
  t->report_only = 0;
  /* Cut towards zero, not rounded: -2.5 periods become -2, that is 2 samples before the trigger. */
  int32_t delay = count_i32(us(ax->pv.p143) / (float)t->period_us);
  if (own) {
    /* A working copy, because the edge tests rewrite it; test_cfg stays intact for the next start. */
    t->test_now = t->test_cfg;
    if (cmd == 289) t->report_only = 1;
  } else if (cmd == 289) {
    t->test_now = TRC_T_NEVER;
  } else {
    t->test_now = TRC_T_ALWAYS;
    delay = 0;
  }
  if (delay < 0) {
    uint32_t pre = (uint32_t)-delay;
    /* Leaves at least one sample for after the trigger, so remaining cannot reach 0 during the
       history. */
    if (pre > t->to_record - 1u) pre = t->to_record - 1u;
    t->delay_n = pre;
    t->pre_mode = pre != 0;
    t->delay_hdr = -(float)pre * t->period;
  } else {
    t->delay_n = (uint32_t)delay;
    t->pre_mode = 0;
    t->delay_hdr = (float)delay * t->period;
  }
  t->pre_missing = t->delay_n;
  t->remaining = t->to_record;
  t->recorded = t->wr = t->rd_start = t->pre_bytes = 0;
  ax->status_cyc &= ~HXR_TRC_BIT;
  /* Makes the first cycle that counts a sampling cycle. */
  t->countdown = 1;
  set_status(ax, TRC_STARTED);
  ax->trace_state = cmd == 260 ? status_trace_start_sync0_fct : status_trace_start_wait_fct;
  return 0;
}

void hxr_trace_stop(HxrInst* h, AxisData* ax) {
  HxrTrace* t = &ax->trc;
  const uint8_t st = ax->pv.p129;
  if (st == TRC_READY) return;
  /* After a ring trigger only the samples counted off so far belong to the recording: 100 to
     record with 30 remaining keeps 70. */
  const uint32_t keep = t->to_record - (st == TRC_RING_AFTER ? t->remaining : 0u);
  if (t->recorded > keep) t->recorded = keep;
  /* Steps back from the write position over the kept samples. In a linear recording this gives 0,
     in a ring it may fall below 0 and wraps once. */
  int64_t rd = (int64_t)t->wr - (int64_t)t->recorded * t->n;
  if (rd < 0) rd += t->ring;
  t->rd_start = (uint32_t)rd;
  finish(h, ax);
}

/* The upload's pieces: header, then the ring from the read start, then from its start. */
static void upload_fct(HxrInst* h, AxisData* ax) {
  (void)h;
  HxrTrace* t = &ax->trc;
  HxrBlockXfer* x = &ax->xfer;
  /* The cursor tells which piece has ended: at the end of the header the part from the read start
     follows, otherwise the part from the start of the buffer. */
  if (x->upl_cursor == t->hdr + HXR_TRC_HDR_WORDS) {
    x->upl_cursor = t->buf + t->rd_start;
    x->upl_end = t->buf + t->ring;
  } else {
    x->upl_cursor = t->buf;
    /* The last piece has no end of its own; the total length given to init_upload_parid bounds it. */
    x->upl_end = NULL;
  }
}

void hxr_trace_upload(HxrInst* h, AxisData* ax) {
  HxrTrace* t = &ax->trc;
  if (ax->pv.p129 != TRC_READY) return pmod_write_error_resp(h, ERR_UPLOAD_ACTIVE, NULL);
  t->hdr[0] = t->recorded;
  t->hdr[1] = bits(t->period);
  t->hdr[2] = bits(t->delay_hdr);
  t->hdr[3] = t->first_us;
  t->hdr[4] = t->pre_bytes;
  /* ParID in the low half, type in the high half: ParID 91 with type 7 gives 7 * 65536 + 91 =
     458843. */
  for (unsigned i = 0; i < HXR_TRC_VALUES; ++i) t->hdr[5 + i] = t->test_parid[i] | (uint32_t)t->test_type[i] << 16;
  init_upload_parid(h, upload_fct, (t->recorded * t->n + HXR_TRC_HDR_WORDS) * 4u, t->hdr);
  /* Ends the first piece right behind the header, the position upload_fct recognises. */
  ax->xfer.upl_end = t->hdr + HXR_TRC_HDR_WORDS;
}

/* Pure arithmetic of the comparator, counter, FIFO and interpolation blocks (see
 * hxr_fb_tmath.h). */
#include "hxr_fb_tmath.h"
#include "hxr_fb_math.h"

/* Per-cycle state machines for comparing, counting, queueing and interpolating, each working on a
   record that its caller keeps. The setup functions derive levels, indices or factors that the
   step functions rely on, so they must run first and again when a parameter changes. Positions are
   integer and fraction pairs, subtracted with wraparound and advanced through fb_pair_add. */
void fb_cmp_levels(FbCmp* c, float thr, float win, float hys, uint32_t mode) {
  const unsigned b0 = mode & 1u, b1 = mode >> 1 & 1u, b2 = mode >> 2 & 1u;
  c->lower = thr - win;
  c->upper = thr + win;
  /* The shifted levels apply only while the result is 1 and widen the active region. With thr =
     10, win = 2, hys = 0.5 and mode 2 the result sets from 8 to 12 and holds from 7.5 to 12.5. */
  c->low_hys = c->lower + (b0 ? hys : -hys);
  c->high_hys = c->upper + (b2 ? -hys : hys);
  c->table[0] = (uint8_t)b0;
  /* Class 1 means below the low level and above the high one, possible only when the levels cross.
     In mode 5 with hys larger than win this keeps a set result at 1 between them. */
  c->table[1] = 1;
  c->table[2] = (uint8_t)b1;
  c->table[3] = (uint8_t)b2;
}

uint8_t fb_cmp_step(FbCmp* c, float x) {
  if (c->wait) {
    /* While waiting, the old result is held, even in the cycle in which the class first changes. */
    const unsigned k = fb_cmp_class(x, c->lower, c->upper);
    if (c->wait == 1) c->first = (uint8_t)k, c->wait = 2;
    else if (k != c->first) c->wait = 0;
    return c->result;
  }
  const unsigned k = c->result ? fb_cmp_class(x, c->low_hys, c->high_hys) : fb_cmp_class(x, c->lower, c->upper);
  return c->result = c->table[k];
}

int fb_count_compare(uint32_t mode, int32_t e1, int32_t e2) {
  switch (mode & 7u) {
    case 1: return e1 < e2;
    case 2: return e1 == e2;
    case 3: return e1 <= e2;
    case 4: return e1 > e2;
    case 5: return e1 != e2;
    case 6: return e1 >= e2;
    default: return 0;
  }
}

int fb_count_mode_valid(uint32_t mode) {
  if (!mode) return 1;
  if (mode & ~0x137u) return 0;
  return (mode & 7u) != 0 && (mode & 7u) != 7u;
}

void fb_count_step(FbCount* s, uint32_t mode, int32_t enable, int32_t e1, int32_t e2, int32_t set_trigger,
                   uint32_t set_value, uint32_t max_value, uint32_t compare, uint32_t* counter) {
  const uint8_t c = (uint8_t)fb_count_compare(mode, e1, e2);
  if (!enable) {
    s->prev_en = 0;
    return;
  }
  /* The first enabled cycle takes the present comparison as the previous one, so enabling alone
     produces no edge event. */
  if (!s->prev_en) s->prev_c = c, s->prev_en = 1;
  if (set_trigger) *counter = set_value;
  uint8_t ev;
  /* Bits 4 and 5 select the event: the comparison itself in each cycle, its rising edge, its
     falling edge or either edge. */
  switch (mode >> 4 & 3u) {
    case 0: ev = c; break;
    case 1: ev = c && !s->prev_c; break;
    case 2: ev = !c && s->prev_c; break;
    default: ev = c != s->prev_c; break;
  }
  s->event = ev;
  s->prev_c = c;
  if (ev) {
    /* max_value is itself a count: with 3, counting up runs 0, 1, 2, 3, 0. */
    if (mode & 0x100u) *counter = *counter == 0 ? max_value : *counter - 1u;
    else *counter = *counter >= max_value ? 0 : *counter + 1u;
  }
  s->equal = *counter == compare;
}

static uint32_t next(const FbFifo* q, uint32_t k) { return k + 1u >= q->len ? 0 : k + 1u; }

void fb_fifo_reset(FbFifo* q) {
  q->count = q->head = q->wr = 0;
  q->dist_at = q->len ? q->distance % q->len : 0;
}

void fb_fifo_input(FbFifo* q, int drop_oldest, FbFifoEntry e) {
  if (q->count >= q->len) {
    if (!drop_oldest || !q->len) return;
    q->head = next(q, q->head);
    q->dist_at = next(q, q->dist_at);
    /* The outputs are refreshed before the new entry is stored. If dist_at is the slot about to be
       overwritten, count equals distance by then and the check below sets out2 to the new entry. */
    q->out = q->buf[q->head];
    q->out2 = q->buf[q->dist_at];
    --q->count;
  }
  q->buf[q->wr] = e;
  q->wr = next(q, q->wr);
  if (!q->count) q->out = e;
  if (q->count == q->distance) q->out2 = e;
  ++q->count;
}

void fb_fifo_output(FbFifo* q) {
  if (!q->count) return;
  --q->count;
  q->head = next(q, q->head);
  q->dist_at = next(q, q->dist_at);
  /* Taking the last entry leaves out at its old value; out2 likewise holds when no entry lies at
     the distance. */
  if (q->count) q->out = q->buf[q->head];
  if (q->count > q->distance) q->out2 = q->buf[q->dist_at];
}

void fb_fifo_set_distance(FbFifo* q, uint32_t distance) {
  q->distance = distance;
  if (!q->len) return;
  q->dist_at = (q->head + distance) % q->len;
  if (q->count > distance) q->out2 = q->buf[q->dist_at];
}

void fb_pair_add(int32_t* i, float* f, float d) {
  float s = *f + d;
  if (s >= 1.0f || s <= -1.0f) {
    /* 0.75 + 0.5 carries 1 and leaves 0.25; -0.75 - 0.5 carries -1 and leaves -0.25. */
    const int32_t whole = fb_trunc_i32(s);
    *i = (int32_t)((uint32_t)*i + (uint32_t)whole);
    s -= (float)whole;
  }
  *f = s;
}

void fb_ipl_set_periods(FbIpl* p, uint32_t n, uint32_t e) {
  p->n = n ? n : 1u;
  p->e = e;
  p->inv_n = 1.0f / (float)p->n;
  p->k3 = (3.0f - p->inv_n) * 0.5f;
}

void fb_ipl_start(FbIpl* p, int32_t in_i, float in_f) {
  p->prev_i = p->res_i = in_i;
  p->prev_f = p->res_f = in_f;
  p->v = p->a = 0.0f;
  p->count = 1;
  p->phase = 0;
}

static float diff(int32_t ai, float af, int32_t bi, float bf) {
  /* Subtracting the integers first keeps small differences exact at large positions and across the
     32-bit wrap. */
  return (float)(int32_t)((uint32_t)ai - (uint32_t)bi) + (af - bf);
}
static void advance(FbIpl* p) {
  p->v += p->a;
  fb_pair_add(&p->res_i, &p->res_f, p->v);
}

void fb_ipl_step(FbIpl* p, uint32_t mode, int is_new, int32_t in_i, float in_f) {
  if (is_new) {
    const float delta = diff(in_i, in_f, p->prev_i, p->prev_f);
    const float r = diff(in_i, in_f, p->res_i, p->res_f);
    /* Normally a fifth of the lag is added to the input's step; after a late phase the whole
       remaining distance is used. With n = 4, a step of 8 and a lag of 1, g is 2.05 or 2.25. */
    const float g = p->phase == 2 ? r * p->inv_n : (delta + 0.2f * diff(p->prev_i, p->prev_f, p->res_i, p->res_f)) * p->inv_n;
    if (mode == 1) p->v = g, p->a = 0.0f;
    else if (mode == 2) p->a = (g - p->v) * p->inv_n;
    else p->a = (r * p->inv_n - p->v * p->k3) * p->inv_n;
    p->prev_i = in_i;
    p->prev_f = in_f;
    p->count = 1;
    p->phase = 1;
    advance(p);
    return;
  }
  if (!p->phase) return;
  /* Late only changes the gain at the next new input; with n = 4 it begins at count 6, provided e
     lets the motion run that long. */
  if (p->count >= p->n + p->n / 2u) p->phase = 2;
  if (p->count < p->n + p->e) {
    ++p->count;
    advance(p);
  } else {
    /* After n + e moves, counting the one on the new input, the result stands still until another
       input arrives. */
    p->phase = 0;
    p->v = p->a = 0.0f;
    p->count = 1;
  }
}

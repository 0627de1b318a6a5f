/* The position latch block's arithmetic (see hxr_fb_latchmath.h). Positions wrap as
 * 32-bit integers; distances are taken in 64 bits. */
#include "hxr_fb_latchmath.h"

/* Captures positions at trigger edges and checks them against an expected position w with a window
   around it. fb_latch_start sets the state, the rise, fall and wide functions decide by type which
   edge position counts, and fb_latch_capture accepts it and moves w on. fb_latch_missing handles a
   window that passed without a capture. All of them work on one FbLatch record, with results and
   errors counted modulo 256. */
static int32_t wrap_add(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
static int64_t absd(int64_t v) { return v < 0 ? -v : v; }

int fb_latch_mode_valid(uint32_t m) {
  if (!m) return 1;
  if (m & ~(FB_LATCH_FOLLOW | FB_LATCH_GRID | FB_LATCH_NOWIN | FB_LATCH_KEEP | FB_LATCH_SILENT | FB_LATCH_ORIGIN))
    return 0;
  const uint32_t w = m & 7u;
  if (w != FB_LATCH_FOLLOW && w != FB_LATCH_GRID && w != FB_LATCH_NOWIN) return 0;
  return !(w == FB_LATCH_NOWIN && (m & (FB_LATCH_KEEP | FB_LATCH_SILENT)));
}

int fb_latch_type_valid(uint32_t t) { return t <= 5u || (t >= 18u && t <= 21u); }

int32_t fb_latch_edge_pos(int32_t q, int32_t q_prev, int32_t dt_us, uint32_t t_us) {
  if (!t_us) return q;
  /* Interpolates linearly from the last cycle's movement: q = 1000, q_prev = 900, dt_us = -250 and
     t_us = 1000 give 975. */
  double d = (double)((int64_t)q - q_prev) * (double)dt_us / (double)t_us;
  if (d > 2147483647.0) d = 2147483647.0; /* a jump of the input: the offset saturates */
  if (d < -2147483648.0) d = -2147483648.0;
  return wrap_add(q, (int32_t)d);
}

static void result_in(FbLatch* l, int32_t c, int32_t diff) {
  l->result = c;
  l->diff = diff;
  l->status = 1;
  l->results = (l->results + 1u) & 0xFFu;
}

void fb_latch_start(FbLatch* l, int32_t q, int trigger_active) {
  l->errors = l->results = 0;
  l->status = 0;
  l->rise_pos = q;
  l->pending = 0;
  if (l->type & FB_LATCH_SKIP_ACTIVE) {
    l->fall_eval = 0;
  } else {
    l->fall_eval = 1;
    if (trigger_active) l->pending = 1;
  }
  /* Origin mode has no expected position yet; the first capture supplies it and then switches fn
     to the window or windowless form. */
  if (l->mode & FB_LATCH_ORIGIN) l->fn = FB_LATCH_FN_ORIGIN;
  else l->fn = (l->mode & FB_LATCH_NOWIN) ? FB_LATCH_FN_NONE : FB_LATCH_FN_WINDOW;
  l->win_active = l->fn == FB_LATCH_FN_WINDOW;
}

void fb_latch_capture(FbLatch* l, int32_t c) {
  switch (l->fn) {
    case FB_LATCH_FN_WINDOW: {
      const int64_t below = (int64_t)l->w - c, above = (int64_t)c - l->w;
      /* Positions exactly on the window's edges are accepted; a rejected one leaves w and the
         counters unchanged. */
      if (below > l->win1 || above > l->win2) return; /* outside the window: ignored */
      const int32_t w = l->w;
      result_in(l, c, (int32_t)below);
      /* FOLLOW builds the next window on the captured position, otherwise on the expected one.
         With w = 1000, c = 1010, interval 500 and elong 0, the next w is 1510 or 1500. */
      l->w = wrap_add(wrap_add((l->mode & FB_LATCH_FOLLOW) ? c : w, l->interval), l->elong);
      return;
    }
    case FB_LATCH_FN_NONE:
      result_in(l, c, (int32_t)((uint32_t)l->w - (uint32_t)c));
      return;
    default:
      result_in(l, c, 0);
      if (l->mode & FB_LATCH_NOWIN) {
        l->w = c;
        l->fn = FB_LATCH_FN_NONE;
      } else {
        l->w = wrap_add(wrap_add(c, l->interval), l->elong);
        l->win_active = 1;
        l->fn = FB_LATCH_FN_WINDOW;
      }
      return;
  }
}

static int width_ok(const FbLatch* l) { return l->wmin <= l->width && l->width <= l->wmax; }

void fb_latch_rise(FbLatch* l, int32_t p) {
  l->rise_pos = p;
  l->pending = 1;
  l->fall_eval = 1;
  if ((l->type & 15u) == 0u) fb_latch_capture(l, p);
}

void fb_latch_fall(FbLatch* l, int32_t p) {
  const int64_t width = absd((int64_t)p - l->rise_pos);
  /* The 64-bit distance can exceed int32, so the stored width saturates. */
  l->width = width > INT32_MAX ? INT32_MAX : (int32_t)width;
  const uint32_t t = l->type & 15u;
  if (t == 4u) {
    /* a pulse whose rising edge was already captured ends without a second capture */
    if (l->pending == 1) {
      l->fall_pos = p;
      l->pending = 2;
    }
    return;
  }
  l->pending = 0;
  switch (t) {
    case 1: fb_latch_capture(l, p); break;
    case 2: if (width_ok(l)) fb_latch_capture(l, l->rise_pos); break;
    case 3: if (width_ok(l)) fb_latch_capture(l, p); break;
    case 5:
      /* The midpoint is formed in 64 bits, because the difference of two int32 positions may not
         fit in 32. */
      if (width_ok(l)) fb_latch_capture(l, (int32_t)((int64_t)l->rise_pos + ((int64_t)p - l->rise_pos) / 2));
      break;
    default: break;
  }
}

void fb_latch_wide(FbLatch* l, int32_t q_edge) {
  int32_t test = q_edge;
  if (l->pending == 2) {
    test = l->fall_pos;
    l->pending = 0;
  }
  /* The rising edge is captured as soon as the pulse reaches wmin, even while it still lasts.
     Clearing pending first keeps its falling edge from counting again; a finished pulse that is
     too short is dropped. */
  if (absd((int64_t)test - l->rise_pos) >= l->wmin) {
    l->pending = 0;
    fb_latch_capture(l, l->rise_pos);
  }
}

void fb_latch_missing(FbLatch* l, int32_t q) {
  /* w advances by one interval per call, so several missed windows take several calls. KEEP
     retains the last result, and SILENT counts the error without reporting a new result. */
  if ((int64_t)q - l->w <= l->win2) return;
  if (!(l->mode & FB_LATCH_KEEP)) l->result = l->w;
  l->w = wrap_add(l->w, l->interval);
  l->errors = (l->errors + 1u) & 0xFFu;
  l->diff = 0;
  if (!(l->mode & FB_LATCH_SILENT)) {
    l->status = 1;
    l->results = (l->results + 1u) & 0xFFu;
  }
}

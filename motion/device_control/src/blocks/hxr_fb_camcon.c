/* The cam switch block (see hxr_fb_camcon.h): parameter handlers that check a value,
 * edit and exchange the cam records and start a mode, and a thin cyclic function over
 * the switching of hxr_fb_cammath.c. */
#include "hxr_fb_camcon.h"
#include "hxr_cycsys.h"
#include "hxr_pair.h"
#include "hxr_resp.h"
#include "hxr_heap.h"
#include "hxr_sincos.h"
#include <string.h>

/* Switches an output by cams that repeat over an interval of a position source. Writing a mode
   derives the interval start s0 and the waiting state from the present position and installs
   camcon_cyc, which filters the speed, waits for an event or a start position if needed and then
   hands over to fb_cam_step. The slots hold the parameters and displayed values, b->c the working
   state. Slot 15 names the record being edited, c.active the one switched with and c.selected the
   one a mode start takes. */
#define POS_MAX 2147483648.0f
#define FORWARD_ONLY 16u


static void speed_update(FbCamconBlock* b, int32_t i, float f) {
  /* The unsigned subtraction carries the difference across the int32 limit: from 2147483647 to
     -2147483648 is a step of 1. Subtracting before the conversion to float also keeps small steps
     exact at large positions. */
  const float d = (float)(int32_t)((uint32_t)i - (uint32_t)b->prev_i) + (f - b->prev_f);
  b->speed = d * b->k_in + b->k_keep * b->speed;
  b->prev_i = i;
  b->prev_f = f;
  b->slot[13] = fb_r4_bits(b->speed);
}
static void camcon_cyc(HxrInst* h, AxisData* ax, void* arg) {
  (void)h, (void)ax;
  FbCamconBlock* b = (FbCamconBlock*)arg;
  const int32_t i = hxr_src_i32(&b->in.i);
  const float f = *b->in.f;
  speed_update(b, i, f);
  const int32_t e = hxr_src_i32(&b->event), rise = e && !b->prev_event;
  /* Updated in every cycle, waiting or not, so that an event which has stayed set is not taken for
     a new edge later. */
  b->prev_event = e;
  const int32_t interval = (int32_t)b->slot[3];
  const float on = fb_as_r4(b->slot[4]), off = fb_as_r4(b->slot[5]);
  if (b->waiting == 2u) {
    if (!rise) return;
    /* The position at the edge becomes the start of the interval, its fraction the offset, and
       switching begins in this same cycle. */
    b->c.s0 = b->c.event_s0 = i;
    b->c.offset = f;
    b->waiting = 0;
  } else if (b->waiting == 1u) {
    /* The speed times the switching time is added so that the wait ends early enough to compensate
       the delay; an even j, such as the 2 set at the start, uses the on time. */
    const float x = fb_cam_x(&b->c, i, f) + b->speed * ((b->c.j & 1u) ? off : on);
    const float back = (float)b->wait_w * (float)interval;
    /* Waiting goes on between the two possible starts, s0 and wait_w intervals before it. Leaving
       this range backwards ends it too, unless only forward travel counts; s0 then moves to the
       lower start. With s0 = 300, interval 100 and wait_w = 3 that is below 0. */
    if (x < 0.0f && !(x < -back && !(b->slot[0] & FORWARD_ONLY))) return;
    if (x < 0.0f) b->c.s0 = (int32_t)((uint32_t)b->c.s0 - (uint32_t)(b->wait_w * (uint32_t)interval));
    b->waiting = 0;
  }
  if (fb_cam_step(&b->c, b->rec, i, f, b->speed, interval, fb_as_r4(b->slot[7]), on, off, (b->slot[0] & FORWARD_ONLY) != 0))
    b->waiting = 2;
  b->slot[12] = b->c.out;
  b->slot[18] = b->c.active;
}

static int mode_valid(uint32_t m) {
  const uint32_t base = m & ~FORWARD_ONLY;
  /* This leaves 1, 2, 4 and 5, and with the forward bit 17, 18, 20 and 21. */
  return m <= 21u && (base == 1u || base == 2u || base == 4u || base == 5u);
}
static void camcon_wr_mode(HxrInst* h, const FbWrRec* r) {
  FbCamconBlock* b = (FbCamconBlock*)r->inst;
  const uint32_t m = r->value;
  if (m && !mode_valid(m)) return fb_refuse(h, HXR_ERR_RANGE, m);
  if (!m) {
    b->slot[0] = 0;
    b->el.fn = dummy_fct;
    return;
  }
  /* A running block must be set to 0 before another mode is accepted. */
  if (b->slot[0]) return fb_refuse(h, HXR_ERR_FB_ACTIVE, 0);
  /* a record without capacity has no switch points: it is not configured */
  if (!fb_cam_configured(&b->rec[b->c.selected])) return fb_refuse(h, HXR_ERR_CAM_ORDER, 0);
  FbCam* c = &b->c;
  c->active = c->selected;
  const int32_t i = hxr_src_i32(&b->in.i), interval = (int32_t)b->slot[3], s = (int32_t)b->slot[2];
  const float f = *b->in.f;
  /* Starting from the present position and event state avoids a false speed jump and a false edge
     in the first cycle. */
  b->prev_i = i;
  b->prev_f = f;
  b->speed = 0.0f;
  b->prev_event = hxr_src_i32(&b->event);
  b->waiting = 0;
  c->offset = 0.0f;
  c->event_start = 0;
  const int64_t xi = (int64_t)i - s;
  const float x = (float)xi + f;
  switch (m & ~FORWARD_ONLY) {
    case 1: case 2: {
      int64_t k = xi / interval;
      /* Division truncates towards zero, so the quotient is corrected to the interval below: with
         s = 0, interval 100 and i = -30, k goes from 0 to -1 and s0 is -100. A position exactly on
         a boundary with a negative fraction also belongs to the interval before. */
      if (xi - k * interval < 0 || (xi - k * interval == 0 && f < 0.0f)) --k;
      c->s0 = (int32_t)(s + k * interval);
      fb_cam_locate(c, &b->rec[c->active], i, f, interval, (m & 3u) == 2u);
      break;
    }
    case 4: {
      const float ax_ = x < 0.0f ? -x : x, q = ax_ / (float)interval;
      uint32_t w = hxr_sat_u32(q);
      /* Rounds up to whole intervals: 250 units past s at interval 100 gives q = 2.5 and w = 3, so
         the start lies at s + 300. */
      if ((float)w < q) ++w;
      b->wait_w = w;
      c->s0 = x <= 0.0f ? s : (int32_t)(s + (int64_t)w * interval);
      c->j = 2;
      b->waiting = 1;
      break;
    }
    default:
      c->s0 = i;
      c->offset = f;
      c->j = 2;
      c->event_start = 1;
      b->waiting = 2;
      break;
  }
  b->slot[0] = m;
  b->slot[12] = c->out;
  b->slot[18] = c->active;
  /* Installed last, once s0, j and the waiting state are complete. */
  b->el.fn = camcon_cyc;
}
static void camcon_wr_locked(HxrInst* h, const FbWrRec* r) {
  FbCamconBlock* b = (FbCamconBlock*)r->inst;
  /* s0 was derived from the source and the start position when the mode began, so both stay fixed
     while it runs. */
  if (b->slot[0]) return fb_refuse(h, HXR_ERR_FB_ACTIVE, 0);
  if (r->index == 1) {
    if (!get_ax_pos_ptr(h, &b->in, (uint16_t)r->value)) b->slot[1] = r->value;
  } else {
    b->slot[2] = r->value;
  }
}
static void camcon_wr_interval(HxrInst* h, const FbWrRec* r) {
  /* The interval is a divisor in camcon_wr_mode and must never be 0. */
  if (!check_range_i4(h, (int32_t)r->value, 1, 2147483646)) fb_slots(r->inst)[3] = r->value;
}
static void camcon_wr_time(HxrInst* h, const FbWrRec* r) {
  FbCamconBlock* b = (FbCamconBlock*)r->inst;
  const float v = fb_as_r4(r->value);
  if (check_range_fl(h, v, 0.0f, 10.0f)) return;
  b->slot[r->index] = r->value;
  if (r->index == 6) {
    /* Coefficients of a first-order filter giving units per second: a time of 0.003 s at a 0.001 s
       cycle gives 0.75 and 250, so a steady step of 2 settles at 2000. A time of 0 leaves the
       speed unfiltered. */
    const float d = v + h->tc_cycle_time;
    b->k_keep = v / d;
    b->k_in = 1.0f / d;
  }
}
static void camcon_wr_position(HxrInst* h, const FbWrRec* r) {
  if (!check_range_fl(h, fb_as_r4(r->value), 0.0f, POS_MAX)) fb_slots(r->inst)[r->index] = r->value;
}
static FbCamRec* edited(FbCamconBlock* b) { return &b->rec[b->slot[15]]; }
static void camcon_wr_count(HxrInst* h, const FbWrRec* r) {
  FbCamconBlock* b = (FbCamconBlock*)r->inst;
  FbCamRec* rec = edited(b);
  /* the first count allocates the record (1 to 64 cams); a record with capacity takes
   * any count up to it, 0 (an emptied record) included */
  if (!rec->cap && check_range_ui4(h, r->value, 1, FB_CAM_MAX)) return;
  if (!rec->cap) {
    /* Cam k occupies elements 2k and 2k + 1 with k counted from 1, hence one pair more than the
       count: 64 cams need 130 floats. */
    float* p = (float*)safe_calloc(h, 2u * (r->value + 1u), (uint32_t)sizeof(float));
    if (!p) return pmod_write_error_resp(h, HXR_ERR_MEMORY, NULL);
    rec->pts = p;
    rec->cap = (uint16_t)r->value;
  } else if (r->value > rec->cap) {
    return fb_refuse(h, HXR_ERR_UI4_TOO_HIGH, rec->cap);
  }
  rec->n = (uint16_t)r->value;
  b->slot[8] = r->value;
}
static void camcon_wr_cam_index(HxrInst* h, const FbWrRec* r) {
  FbCamconBlock* b = (FbCamconBlock*)r->inst;
  /* The limit is the capacity, not the count, so cams can be filled in before the count is raised
     to include them. */
  if (!check_range_ui4(h, r->value, 1, edited(b)->cap)) b->slot[9] = r->value;
}
static void camcon_wr_cam_end(HxrInst* h, const FbWrRec* r) {
  FbCamconBlock* b = (FbCamconBlock*)r->inst;
  FbCamRec* rec = edited(b);
  const float s2 = fb_as_r4(r->value), s1 = fb_as_r4(b->slot[10]);
  if (check_range_fl(h, s2, 0.0f, POS_MAX)) return;
  if (s2 < s1) return fb_refuse(h, HXR_ERR_CAM_ORDER, 0);
  const uint32_t k = b->slot[9];
  /* Checked again because slot 15 may have moved to a record with less capacity since the index
     was written. The end value stores the pair, so index and start come first. */
  if (k < 1u || k > rec->cap) return fb_refuse(h, HXR_ERR_UI4_TOO_HIGH, rec->cap);
  rec->pts[2u * k] = s1;
  rec->pts[2u * k + 1u] = s2;
  b->slot[11] = r->value;
}
static void camcon_wr_output(HxrInst* h, const FbWrRec* r) {
  FbCamconBlock* b = (FbCamconBlock*)r->inst;
  if (check_range_ui4(h, r->value, 0, 1)) return;
  b->slot[12] = r->value;
  b->c.out = (uint8_t)r->value;
}
static void camcon_wr_event(HxrInst* h, const FbWrRec* r) {
  FbCamconBlock* b = (FbCamconBlock*)r->inst;
  /* Taking the new source's present value keeps a source that is already set from counting as an
     edge. */
  if (!check_set_id_ptr_rd(h, HXR_T_R4, (uint16_t)r->value, &b->slot[14], &b->event, NULL))
    b->prev_event = hxr_src_i32(&b->event);
}
static void camcon_wr_record(HxrInst* h, const FbWrRec* r) {
  if (!check_range_ui4(h, r->value, 0, FB_CAM_RECORDS - 1u)) fb_slots(r->inst)[15] = r->value;
}
/* "Select parameter record" (16) and its select mode (17): either applies the selection */
static void camcon_wr_select(HxrInst* h, const FbWrRec* r) {
  FbCamconBlock* b = (FbCamconBlock*)r->inst;
  uint32_t rec = b->slot[16], mode = b->slot[17];
  if (r->index == 16) {
    if (check_range_ui4(h, r->value, 0, FB_CAM_RECORDS - 1u)) return;
    rec = r->value;
  } else {
    if (r->value == 3u || r->value > 4u) return fb_refuse(h, HXR_ERR_RANGE, r->value);
    mode = r->value;
  }
  FbCam* c = &b->c;
  if (mode && !fb_cam_configured(&b->rec[rec])) return fb_refuse(h, HXR_ERR_CAM_ORDER, 0);
  b->slot[16] = rec;
  b->slot[17] = mode;
  /* Mode 0 withdraws a pending selection, 4 only notes the record, 1 and 2 exchange it at once. */
  if (!mode) {
    c->selected = c->active;
    return;
  }
  c->selected = (uint8_t)rec;
  if (mode == 4u) return;
  c->active = (uint8_t)rec;
  b->slot[18] = rec;
  /* Switching under way has to find its place in the new record; a waiting block has not begun
     with any cam yet. */
  if (b->slot[0] && !b->waiting) {
    fb_cam_locate(c, &b->rec[rec], hxr_src_i32(&b->in.i), *b->in.f, (int32_t)b->slot[3], mode == 2u);
    b->slot[12] = c->out;
  }
}
#define CC(handler, type) FB_PAR(handler, type, FB_RW)
/* An entry's place is its parameter index and slot number, so the order must match the handlers;
   13 and 18 are read-only. */
const FbParInfo camcon_parinfo[19] = {
    CC(camcon_wr_mode, UI2),      CC(camcon_wr_locked, UI2),    CC(camcon_wr_locked, I4),
    CC(camcon_wr_interval, I4),   CC(camcon_wr_time, R4),       CC(camcon_wr_time, R4),
    CC(camcon_wr_time, R4),       CC(camcon_wr_position, R4),   CC(camcon_wr_count, UI2),
    CC(camcon_wr_cam_index, UI2), CC(camcon_wr_position, R4),   CC(camcon_wr_cam_end, R4),
    CC(camcon_wr_output, UI1),    FB_PAR(NULL, R4, FB_R),       CC(camcon_wr_event, UI2),
    CC(camcon_wr_record, UI1),    CC(camcon_wr_select, UI1),    CC(camcon_wr_select, UI1),
    FB_PAR(NULL, UI1, FB_R),
};
void fb_camcon_init(HxrInst* h, AxisData* ax, void* inst) {
  FbCamconBlock* b = (FbCamconBlock*)inst;
  /* Sources that can be read and an interval of 1 let a mode start work before these parameters
     are written. */
  b->in = hxr_pos_zero();
  b->event = hxr_src_zero();
  b->slot[3] = 1;
  b->k_keep = 0.0f;
  b->k_in = h->inv_tc_cycle_time;
  enter_cycfct_el(ax, &b->el, dummy_fct, b);
}

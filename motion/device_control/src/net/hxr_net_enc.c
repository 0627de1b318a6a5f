/* The network drive's absolute encoder 1, its software reset and the words of its further
 * encoders (see hxr_net_enc.h). */
#include "hxr_net_enc.h"
#include "hxr_ctrl.h"
#include "hxr_encoder.h"
#include "hxr_homing.h"
#include <math.h>
#include <string.h>
#include "orv10/orv_convert.h"

int hxr_net_enc_takes(uint16_t par_id) { return par_id == HXR_NET_ENC_RANGE || par_id == HXR_NET_SW_RESET; }

uint16_t hxr_net_enc_write(HxrInst* h, AxisData* ax, uint16_t par_id, const uint8_t* data, uint16_t length) {
  (void)h;
  if (par_id != HXR_NET_ENC_RANGE) return HXR_ERR_INVALID_PARID;
  uint32_t turns = 0;
  memcpy(&turns, data, length < 4u ? length : 4u);
  ax->enc[0].abs_range = turns;  /* 0: the count wraps as the library's I/O encoders do */
  return 0;
}

uint16_t hxr_net_enc_read(HxrInst* h, AxisData* ax, uint16_t par_id, uint8_t* data, uint16_t* length) {
  (void)h;
  if (par_id != HXR_NET_ENC_RANGE) return HXR_ERR_INVALID_PARID;
  memcpy(data, &ax->enc[0].abs_range, 4);
  *length = 4;
  return 0;
}

static void wrap_turns(HxrEncoder* e) {
  const int32_t n = (int32_t)e->abs_range;
  if (n > 0) e->revs = ((e->revs % n) + n) % n;
}

/* The actual position's change in increments into the raw position and turn count. */
static void count_motion(HxrEncoder* e, HxrNetEnc* w, uint8_t c) {
  const double d = (double)(e->act.i - w->last_act[c].i) + (double)(e->act.f - w->last_act[c].f);
  const double f = (double)w->frac[c] + d * (double)e->inc_per_unit;
  /* a change that is no finite number (a damaged position pair) or beyond every counter
   * is not converted: the raw position and the rest keep their last values */
  if (!(fabs(f) < 4.0e18)) return;
  const double steps = floor(f);
  w->frac[c] = (float)(f - steps);
  if (e->inc <= 0) return;
  int64_t r = (int64_t)e->raw + orv_trunc_i64(steps);
  const int64_t turns = r >= 0 ? r / e->inc : -((-r + e->inc - 1) / e->inc);
  e->raw = (int32_t)(r - turns * e->inc);
  e->revs += (int32_t)turns;
}

void hxr_net_enc_cycle(HxrAxis* hx, HxrNetEnc* words, uint8_t channel) {
  if (channel >= 3u) return;
  AxisData* ax = hx->ax;
  HxrEncoder* e = &ax->enc[0];
  const int32_t r0 = words->last_raw[channel];
  if (words->last_scaling[channel] != e->homing_count) {
    words->last_scaling[channel] = e->homing_count;  /* rescaled or homed: the count is set */
  } else if (hxr_ctrl_is_simulation(hx)) {
    count_motion(e, words, channel);
  } else if (e->raw - r0 < -e->half_rev) {
    ++e->revs;
  } else if (e->raw - r0 > e->half_rev) {
    --e->revs;
  }
  wrap_turns(e);
  words->last_raw[channel] = e->raw;
  words->last_act[channel] = e->act;
}

static void homing_lost(HxrInst* h, AxisData* ax, HxrEncoder* e) {
  ink_einh_berechnung(h, ax, e);  /* offset 0, home-valid cleared, the count itself kept */
  if (e == hxr_loop_encoder(ax)) {
    /* the positions follow the encoder's absolute position, as after power-on */
    lreg_init_abs_pos_offs(h, ax, 0, 0);
    ax->pv.p466 = 0;
  }
}

void hxr_net_enc_restart(HxrInst* h, AxisData* ax, HxrNetEnc* words) {
  homing_lost(h, ax, &ax->enc[0]);
  homing_lost(h, ax, &ax->enc[1]);
  if (words) {
    words->enc1_valid = words->enc3_valid = 0;
    words->enc1_offset = words->enc3_offset = 0;
  }
}

/* The encoder evaluation (see hxr_encoder.h). */
#include "hxr_encoder.h"
#include "hxr_axis_hooks.h"
#include "hxr_block.h"
#include "hxr_ctrl_err.h"
#include "hxr_enc_calc.h"
#include "hxr_fifo.h"
#include "hxr_resp.h"
#include <string.h>

/* Turns the raw positions of the axis's two encoder records into positions in units and guards
   their use. A change of resolution, load scaling or count direction ends in ink_einh_berechnung,
   which rescales, rebuilds the revolution sum and drops the offset and the homed state. The
   interfaces hook in through the calc_parameter and error_report pointers of the record.
   encod_error_check derives the invalid flag from the interface status, and users ask
   enc_chk_warning before they rely on a position. */
#define EPS (1.0f / 8388608.0f)
#define INC_DEFAULT 67108864
#define UNITS_DEFAULT 10000

static void fct_err_enc_interface_id_invalid(HxrInst* h, HxrEncoder* e) {
  const uint32_t info = e->number;
  pmod_write_error_fifo(h, HXR_E_ENC_NONE, &info);
}

/* The record starts invalid but with an error report in place, so enc_chk_warning can call it
   without a null test. calc_parameter stays null after the memset, which is why its callers test
   it. The scaling comes last because it works on the values set before. */
static void enc_init_values(HxrEncoder* e, uint8_t number) {
  memset(e, 0, sizeof *e);
  e->number = number;
  e->units = UNITS_DEFAULT;
  e->rev = 1;
  e->dir_sign = 1;
  e->invalid = 1;
  e->error_reported = 1;
  e->inc = INC_DEFAULT;
  e->inc_written = INC_DEFAULT;
  e->half_rev = INC_DEFAULT / 2;
  e->error_report = fct_err_enc_interface_id_invalid;
  e->max_inc = INT64_MAX;
  hxr_enc_scale(e);
}

void init_enc_first(HxrInst* h, AxisData* ax) {
  (void)h;
  enc_init_values(&ax->enc[0], 1);
  enc_init_values(&ax->enc[1], 2);
  ax->pv.p673 = UNITS_DEFAULT;
  ax->pv.p674 = 1;
  ax->pv.p230 = 91;
}

void get_pos_revo_sum(HxrInst* h, HxrEncoder* e) {
  /* The interface updates its counter values first, so that the sum is built from the current
     ones. */
  if (e->calc_parameter) e->calc_parameter(h, e);
  hxr_enc_revo_sum(e);
}

void read_act_position(HxrInst* h, AxisData* ax, HxrEncoder* e) {
  (void)ax;
  hxr_enc_position(e);
  if (e->filter.active) fremdachs_pll_32(&e->filtered, e->act, &e->filter);
  else e->filtered = e->act;
  (void)h;
}

/* An offset in old units means nothing after a rescale, so it is cleared with both home flags and
   the axis must be homed again. For the loop encoder 172 and the modulo offset go too. */
void ink_einh_berechnung(HxrInst* h, AxisData* ax, HxrEncoder* e) {
  hxr_enc_scale(e);
  get_pos_revo_sum(h, e);
  e->offset = (HxrPair){0, 0.0f};
  if (e == hxr_loop_encoder(ax)) {
    ax->pv.p172 = 0;
    reset_modulo_offset(h, ax);
  }
  e->home_valid[0] = e->home_valid[1] = 0;
  /* The position is recomputed in the new units before the filter restarts on it; otherwise the
     filter would take the change of scale for movement. */
  if (e->filter.active) {
    read_act_position(h, ax, e);
    init_fremdachs_pll_32(&e->filter, e->act, h->tc_cycle_time);
  }
  /* apply_position in the homing raises the same counter, so a new count marks a changed
     reference, not just a finished homing. */
  ++e->homing_count;
}

int enc_set_inc(HxrInst* h, AxisData* ax, HxrEncoder* e, uint32_t n) {
  /* The upper limit keeps n positive as int32_t. A refused value changes nothing. */
  if (check_range_ui4(h, n, 1, 2147483647u)) return 1;
  e->half_rev = (int32_t)n >> 1;
  /* The old count was in the old resolution, so raw position and revolutions restart at 0. With n
     = 4096, half_rev is 2048. */
  e->revs = 0;
  e->raw = 0;
  e->inc = (int32_t)n;
  e->inc_written = n;
  if (e->number == 1) ax->pv.p109 = n;
  else ax->pv.p289 = n;
  ink_einh_berechnung(h, ax, e);
  read_act_position(h, ax, e);
  /* The axis's actual position follows at once, so 111 does not keep a value in the old scaling. */
  if (e == hxr_loop_encoder(ax)) ax->pv.p111 = e->act;
  return 0;
}

void encod_error_check(HxrInst* h, AxisData* ax, HxrEncoder* e) {
  /* A simulated encoder has no interface status to judge and must not be made invalid by it. */
  if (e->simulation) return;
  e->status_copy = e->status;
  if (e->status & e->error_mask) {
    e->invalid = 1;
    e->error_flag = 1;
    /* After an error the encoder stays invalid until a pass finds no masked status bit. That pass
       rescales it, which also drops the offset, so a position from before the error does not come
       back as homed. */
    e->home_valid[0] = e->home_valid[1] = 0;
  } else if (e->invalid) {
    e->invalid = 0;
    ink_einh_berechnung(h, ax, e);
  }
}

int enc_chk_warning(HxrInst* h, HxrEncoder* e) {
  if (e->invalid) {
    /* The callback runs on each call while the encoder is invalid; a valid one clears
       error_reported again. */
    e->error_report(h, e);
    return 1;
  }
  e->error_reported = 0;
  return 0;
}

void enc_simu_on(HxrInst* h, AxisData* ax, HxrEncoder* e) {
  e->raw = 0;
  e->revs = 0;
  e->simulation = 1;
  e->home_valid[0] = e->home_valid[1] = 0;
  /* Simulation makes the encoder usable without its interface, and encod_error_check then leaves
     the flag alone. */
  e->invalid = 0;
  e->sim_frac = e->sim_frac_prev = 0.0f;
  e->sim_total = e->sim_total_prev = 0;
  ink_einh_berechnung(h, ax, e);
}

void enc_simu_off(HxrInst* h, AxisData* ax, HxrEncoder* e) {
  (void)ax;
  /* Leaving simulation makes the encoder invalid on purpose: it becomes usable again through
     encod_error_check, whose recovery branch recalculates it from the real interface. */
  e->invalid = 1;
  e->home_valid[0] = e->home_valid[1] = 0;
  e->error_reported = 1;
  e->simulation = 0;
  /* the raw position restarts from the interface's last counter value */
  if (e->calc_parameter) e->calc_parameter(h, e);
}

/* ---- parameters ---- */
static int check_encod_wr(HxrInst* h, AxisData* ax, HxrEncoder* e) {
  /* Rescaling the loop encoder would make the controlled position jump, so any controller state
     but off refuses it. Encoder 2 is not bound by this. */
  if (e == hxr_loop_encoder(ax) && ax->ctrl_state) {
    pmod_write_error_resp(h, HXR_ERR_LOOP_ACTIVE, NULL);
    return 1;
  }
  return 0;
}
static void encod_scale_units(HxrInst* h, AxisData* ax, HxrEncoder* e, uint32_t v) {
  if (check_encod_wr(h, ax, e) || check_range_ui4(h, v, 1, 2147483647u)) return;
  e->units = (int32_t)v;
  if (e->number == 1) ax->pv.p673 = v;
  else ax->pv.p420 = v;
  ink_einh_berechnung(h, ax, e);
}
static void encod_scale_rev(HxrInst* h, AxisData* ax, HxrEncoder* e, uint32_t v) {
  if (check_encod_wr(h, ax, e) || check_range_ui4(h, v, 1, 2147483647u)) return;
  e->rev = (int32_t)v;
  if (e->number == 1) ax->pv.p674 = v;
  else ax->pv.p421 = v;
  ink_einh_berechnung(h, ax, e);
}
static void encod_count_dir(HxrInst* h, AxisData* ax, HxrEncoder* e, uint32_t v) {
  if (check_encod_wr(h, ax, e)) return;
  /* 255 selects the inverted direction and gives dir_sign -1; 0 gives 1. */
  if (v != 0 && v != 255) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  e->count_dir = (uint8_t)v;
  e->dir_sign = v ? -1 : 1;
  if (e->number == 1) ax->pv.p672 = (uint8_t)v;
  else ax->pv.p422 = (uint8_t)v;
  ink_einh_berechnung(h, ax, e);
}
static float r4(const HxrValue* v) {
  float f;
  memcpy(&f, &v->slot[0], 4);
  return f;
}
static void encod_s_filter_t10(HxrInst* h, AxisData* ax, HxrEncoder* e, float t) {
  if (check_encod_wr(h, ax, e) || check_range_fl(h, t, 0.0f, 1000.0f)) return;
  e->filter.t10 = t;
  init_fremdachs_pll_32(&e->filter, e->act, h->tc_cycle_time);
  /* The parameter takes the time from the filter after its initialization, so it shows the value
     the filter holds. */
  if (e->number == 1) ax->pv.p755 = e->filter.t10;
  else ax->pv.p429 = e->filter.t10;
}
static void encod_s_filter_te(HxrInst* h, AxisData* ax, HxrEncoder* e, float t) {
  if (check_encod_wr(h, ax, e) || check_range_fl(h, t, 0.0f, 1.0f)) return;
  e->filter.te = t;
  init_fremdachs_pll_32(&e->filter, e->act, h->tc_cycle_time);
  if (e->number == 1) ax->pv.p774 = t;
  else ax->pv.p775 = t;
}

void lreg_wr_vctrl_scale_load_units(HxrInst* h, const HxrValue* v) { encod_scale_units(h, h->glax, &h->glax->enc[0], v->slot[0]); }
void lreg_wr_vctrl_scale_load_motrev(HxrInst* h, const HxrValue* v) { encod_scale_rev(h, h->glax, &h->glax->enc[0], v->slot[0]); }
void lreg_wr_vctrl_encod_count_dir(HxrInst* h, const HxrValue* v) { encod_count_dir(h, h->glax, &h->glax->enc[0], v->slot[0] & 0xFFu); }
void lreg_wr_encod1_s_filter_t10(HxrInst* h, const HxrValue* v) { encod_s_filter_t10(h, h->glax, &h->glax->enc[0], r4(v)); }
void lreg_wr_encod1_s_filter_te(HxrInst* h, const HxrValue* v) { encod_s_filter_te(h, h->glax, &h->glax->enc[0], r4(v)); }

void lreg_encod2_wr(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  HxrEncoder* e = &ax->enc[1];
  switch (v->par_id) {
    case 420: return encod_scale_units(h, ax, e, v->slot[0]);
    case 421: return encod_scale_rev(h, ax, e, v->slot[0]);
    case 422: return encod_count_dir(h, ax, e, v->slot[0] & 0xFFu);
    case 429: return encod_s_filter_t10(h, ax, e, r4(v));
    case 775: return encod_s_filter_te(h, ax, e, r4(v));
    default: return pmod_write_error_resp(h, HXR_ERR_INVALID_PARID, NULL);
  }
}

void lreg_wr_encod_pos_data_idx(HxrInst* h, const HxrValue* v) {
  /* Only the low 16 bits are checked and stored: 0x10001 selects 1. */
  if (check_range_ui4(h, v->slot[0] & 0xFFFFu, 0, 2)) return;
  h->glax->pv.p1219 = (uint16_t)v->slot[0];
}

/* 999, before the block is read: the chosen encoder's position data. */
void lreg_wr_encod_pos_data(HxrInst* h, const HxrValue* v) {
  (void)v;
  AxisData* ax = h->glax;
  /* Indexes 0 and 1 both read encoder 1; only index 0 is refused when 230 is 113. */
  HxrEncoder* e = ax->pv.p1219 == 2 ? &ax->enc[1] : &ax->enc[0];
  if (ax->pv.p1219 == 0 && ax->pv.p230 == 113) {
    const uint32_t info = 230;
    return pmod_write_error_resp(h, HXR_ERR_PAR_MISSING, &info);
  }
  if (enc_chk_warning(h, e)) return pmod_write_error_resp(h, HXR_E_ENC_FUNCTION, NULL);
  /* The block is collected in the axis record, not on the stack, so it outlives this call for the
     upload. */
  uint32_t* d = ax->ctrl.pos_data;
  d[0] = (uint32_t)e->raw;
  d[1] = (uint32_t)e->revs;
  d[2] = (uint32_t)e->act.i;
  d[3] = e->abs_range;
  d[4] = (uint32_t)e->rev;
  d[5] = (uint32_t)e->units;
  d[6] = (uint32_t)e->inc;
  d[7] = e->count_dir;
  init_upload_parid(h, NULL, sizeof ax->ctrl.pos_data, d);
}

/* The result can be dropped because enc_set_inc has already answered a refused value. */
void ios_wr_scale_encod_incr(HxrInst* h, const HxrValue* v) { enc_set_inc(h, h->glax, &h->glax->enc[0], v->slot[0]); }
void ios_wr_scale_encod2_incr(HxrInst* h, const HxrValue* v) { enc_set_inc(h, h->glax, &h->glax->enc[1], v->slot[0]); }
/* The I/O encoders have no absolute measuring range. */
void ios_wr_encod_range_rev(HxrInst* h, const HxrValue* v) {
  (void)v;
  pmod_write_error_resp(h, HXR_E_NOT_SUPPORTED, NULL);
}
void ios_wr_encod2_range_rev(HxrInst* h, const HxrValue* v) {
  (void)v;
  pmod_write_error_resp(h, HXR_E_NOT_SUPPORTED, NULL);
}

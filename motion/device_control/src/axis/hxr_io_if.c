/* The controller I/O interfaces (see hxr_io_if.h). Every interface reads its variable's
 * members through the addresses taken at binding, which lie inside the variable (its
 * size is checked against the type's). */
#include "hxr_io_if.h"
#include "hxr_brake.h"
#include "hxr_ctrl_err.h"
#include "hxr_ctrl_sw.h"
#include "hxr_dig_in.h"
#include "hxr_enc_calc.h"
#include "hxr_encoder.h"
#include "hxr_fifo.h"
#include "hxr_axis_hooks.h"
#include "hxr_heap.h"
#include "zr/pv.h"
#include "zr/syslog.h"
#include <string.h>

#define HXR_HWPV_NAME_AT(k) (k < 5u ? 12u + 34u * (k) : 182u)
#define HXR_HWPV_NAME_LEN(k) (k < 5u ? 34u : 74u)
#define RESULT_BAD 2u

/* The start's messages (logger 0), through the manager's logger when it gave one. */
static void io_log(HxrInst* h, uint32_t info, uint16_t cls, const char* text) {
  if (h->logger_wr_fct) h->logger_wr_fct(0u, info, cls, text);
  else ER_write_string(0u, info, cls, text);
}

static const char* const kind[HXR_IO_COUNT] = {"EncIf", "EncIf", "DrvIf", "TrigIf", "TrigIf", "DiDoIf"};

void hxr_io_nothing(HxrInst* h, AxisData* ax) { (void)h, (void)ax; }

static uint16_t u16_at(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
static uint32_t u32_at(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
static void put16(uint8_t* p, uint16_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}

void write_log_hxr_init_pv_error(HxrInst* h, const char* message, const char* name, uint32_t status, uint16_t node) {
  io_log(h, node, 1, "NodeNr of Axis NC Object");
  io_log(h, 0, 1, name);
  if (status == HXR_PV_NOT_FOUND) io_log(h, 0, 1, "PV not found");
  io_log(h, status, 1, message);
}

/* Looks up the I/O data variable of interface k and checks its size: its address, or 0
 * after the messages. */
static uint8_t* bind_pv(HxrInst* h, HxrAxis* hx, unsigned k, const uint8_t* description, uint32_t size) {
  char name[75];
  const unsigned n = HXR_HWPV_NAME_LEN(k);
  memcpy(name, description + HXR_HWPV_NAME_AT(k), n);
  name[n] = 0;
  UDINT adr = 0, len = 0, elements = 0;
  const uint32_t st = PVx_access(name, &adr, &len, &elements);
  char msg[48];
  if (st) {
    strcpy(msg, "PVx_access: AX_HwPv/");
    strcat(msg, kind[k]);
    strcat(msg, "-PV");
    write_log_hxr_init_pv_error(h, msg, name, st, hx->node);
    return NULL;
  }
  if (len != size) {
    strcpy(msg, "Error (Size): AX_HwPv/");
    strcat(msg, kind[k]);
    strcat(msg, "-PV");
    write_log_hxr_init_pv_error(h, msg, name, 0, hx->node);
    return NULL;
  }
  return (uint8_t*)(uintptr_t)adr;
}

static void* alloc_inst(HxrInst* h, uint32_t size, uint32_t* status) {
  void* p = h->kalloc(h, size, HXR_KMEM_ATTR_DATA, status);
  if (!p) {
    io_log(h, *status, 1, "Error RtkAllocateMemory");
    return NULL;
  }
  memset(p, 0, size);
  return p;
}

/* ---- encoder interface ---- */
int hxr_stamp_ok(uint16_t stamp, uint16_t last, uint32_t cycle_us, uint32_t tol_us) {
  if (cycle_us + tol_us >= 65536u) return 1;
  const uint32_t d = (uint16_t)(stamp - last);
  return d + tol_us >= cycle_us && d <= cycle_us + tol_us;
}

static int64_t read_counter(const HxrEncIf* f) {
  return f->type == 100 ? (int64_t)u16_at(f->counter) : (int64_t)u32_at(f->counter);
}

void hxr_calc_parameter_EncIf(HxrInst* h, HxrEncoder* e) {
  HxrEncIf* f = (HxrEncIf*)e->itf;
  if (!f || e->inc <= 0) return;
  const int64_t full = f->type == 100 ? 65536 : 4294967296LL;
  const int64_t range = e->counter_range && !e->full_range && (int64_t)e->counter_range < full ? (int64_t)e->counter_range : full;
  f->range = range;
  f->half = range / 2;
  f->n_revs = (int32_t)(range / e->inc);
  f->rem_flag = range % e->inc != 0;
  f->n_revs += f->rem_flag;
  if (f->n_revs < 1) f->n_revs = 1;
  AxisData* ax = h->glax;
  if (ax->ctrl.sim_active) return;
  const int64_t c = read_counter(f);
  if (f->type == 100) {
    const int32_t s = (int16_t)(uint16_t)c;
    e->revs = s / e->inc;
    e->raw = s % e->inc;
  } else {
    const uint32_t u = (uint32_t)c;
    e->revs = (int32_t)(u / (uint32_t)e->inc);
    e->raw = (int32_t)(u % (uint32_t)e->inc);
  }
  if (e->raw < 0) {
    e->raw += e->inc;
    --e->revs;
  }
  f->last_counter = c;
}

void hxr_error_info_EncIf(HxrInst* h, HxrEncoder* e) {
  const uint32_t info = e->number;
  if (e->status_copy & HXR_ENC_ST_MODULE) pmod_write_error_fifo(h, HXR_E_ENC_MODULE, &info);
  if (e->status_copy & HXR_ENC_ST_SIGNAL) pmod_write_error_fifo(h, HXR_E_ENC_SIGNAL, &info);
  if (e->status_copy & HXR_ENC_ST_STEP) pmod_write_error_fifo(h, HXR_E_ENC_STEP, &info);
}

static void cyc_enc(HxrInst* h, AxisData* ax, HxrEncIf* f) {
  HxrEncoder* e = f->enc;
  e->status = 0;
  if (*f->life == f->last_life) e->status = HXR_ENC_ST_MODULE;
  else if (*f->ok != 1 || !hxr_stamp_ok(u16_at((const uint8_t*)f->stamp), f->last_stamp, h->tc_cycle_time_us, f->tol))
    e->status = HXR_ENC_ST_SIGNAL;
  if (!ax->ctrl.sim_active) {
    const int64_t c = read_counter(f);
    const int64_t diff = hxr_enc_counter_diff(c, &f->last_counter, f->range, f->half, &f->wrap);
    if ((diff < 0 ? -diff : diff) >= e->max_inc) e->status |= HXR_ENC_ST_STEP;
    hxr_enc_count_revs(e, diff);
    if (f->wrap) hxr_enc_wrap_revs(e, f->wrap, f->n_revs);
    f->wrap = 0;
    const uint32_t latch = f->latch_count[0];
    e->ref_count = (int32_t)latch;
    if (latch != e->latch_seen) {
      e->latch_seen = latch;
      int64_t back;
      if (f->type == 100) back = (int16_t)(uint16_t)((uint16_t)c - u16_at(f->latched));
      else back = (int64_t)(int32_t)((uint32_t)c - u32_at(f->latched));
      int64_t p = (int64_t)e->raw - back;
      if (p < 0) p += e->inc;
      else if (p >= e->inc) p -= e->inc;
      e->latch_pos = (int32_t)p;
    }
  }
  encod_error_check(h, ax, e);
  f->last_life = *f->life;
  f->last_stamp = u16_at((const uint8_t*)f->stamp);
}

void hxr_cyc_EncIf(HxrInst* h, AxisData* ax) { cyc_enc(h, ax, hxr_enc_if(ax->hxr, HXR_IO_ENC1)); }
void hxr_cyc_EncIf2(HxrInst* h, AxisData* ax) { cyc_enc(h, ax, hxr_enc_if(ax->hxr, HXR_IO_ENC2)); }

static uint32_t init_enc(HxrInst* h, HxrAxis* hx, unsigned k, uint16_t type, const uint8_t* d) {
  AxisData* ax = hx->ax;
  HxrEncoder* e = &ax->enc[k];
  if (type == 0 || (type == HXR_IF_SIMULATED && k == HXR_IO_ENC2)) {
    if (k == HXR_IO_ENC1) e->invalid = 0;
    return 0;
  }
  if (type == HXR_IF_SIMULATED) {
    enc_set_inc(h, ax, e, 10000);
    e->invalid = 0;
    return 0;
  }
  if (type != 100 && type != 101) {
    io_log(h, type, 1, "HXR - Unknown EncIf_Typ");
    return RESULT_BAD;
  }
  uint8_t* v = bind_pv(h, hx, k, d, type == 100 ? 12u : 16u);
  if (!v) return RESULT_BAD;
  uint32_t st = 0;
  HxrEncIf* f = (HxrEncIf*)alloc_inst(h, sizeof *f, &st);
  if (!f) return st;
  f->life = v;
  f->ok = v + 1;
  f->stamp = (const uint16_t*)(const void*)(v + 2);
  f->counter = v + 4;
  f->latched = type == 100 ? v + 6 : v + 8;
  f->latch_count = type == 100 ? v + 8 : v + 12;
  f->type = type;
  f->enc = e;
  f->tol = (uint32_t)(0.2f * (float)h->tc_cycle_time_us);
  f->range = type == 100 ? 65536 : 4294967296LL;
  f->half = f->range / 2;
  f->last_life = 255;
  hx->io[k].inst = f;
  hx->io[k].cyclic = k == HXR_IO_ENC1 ? hxr_cyc_EncIf : hxr_cyc_EncIf2;
  e->itf = f;
  e->calc_parameter = hxr_calc_parameter_EncIf;
  e->error_report = hxr_error_info_EncIf;
  e->error_mask = 7;
  e->max_inc = f->half;
  e->latch_seen = f->latch_count[0];
  enc_set_inc(h, ax, e, 10000);
  return 0;
}

/* ---- power stage ---- */
void hxr_cyc_DrvIf(HxrInst* h, AxisData* ax) {
  HxrDrvIf* d = hxr_drv_if(ax->hxr);
  if (*d->life == d->last_life) {
    if (d->armed) {
      d->armed = 0;
      pmod_write_error_fifo(h, HXR_E_DRV_MODULE, NULL);
      init_emergency_ramp(h, ax, ax->pv.p197);
    }
  } else if (*d->ok != 1 && d->armed == 1 && ax->ctrl_state == HXR_CS_ON) {
    d->armed = 0;
    pmod_write_error_fifo(h, HXR_E_DRV_NOT_OK, NULL);
    init_emergency_ramp(h, ax, ax->pv.p197);
  }
  put16(d->stamp, (uint16_t)(h->sys_time + (uint32_t)ax->pv.p64238));
  *d->brake = ax->brake.command;
  d->last_life = *d->life;
}

static uint32_t init_drv(HxrInst* h, HxrAxis* hx, uint16_t type, const uint8_t* desc) {
  if (type == 0) {
    io_log(h, 0, 1, "HXR - DrvIf_Typ ncOFF is not possible");
    return RESULT_BAD;
  }
  const int known = (type >= 110 && type <= 113) || type == 120 || type == HXR_IF_SIMULATED;
  if (!known) {
    io_log(h, type, 1, "HXR - Unknown DrvIf_Typ");
    return RESULT_BAD;
  }
  uint8_t* v = NULL;
  if (type != HXR_IF_SIMULATED && !(v = bind_pv(h, hx, HXR_IO_DRV, desc, 12u))) return RESULT_BAD;
  uint32_t st = 0;
  HxrDrvIf* d = (HxrDrvIf*)alloc_inst(h, sizeof *d, &st);
  if (!d) return st;
  d->type = type;
  d->last_life = 255;
  if (type == HXR_IF_SIMULATED) {
    d->life = d->ok = d->input = &d->zero;
    d->stamp = d->out = d->sink;
    d->st1 = d->st2 = d->brake = d->sink;
  } else {
    const int wide = type == 111 || type == 113;
    d->life = v;
    d->ok = v + 1;
    d->stamp = v + 2;
    d->out = v + 4;
    d->st1 = v + (wide ? 8 : 6);
    d->st2 = v + (wide ? 9 : 7);
    d->input = v + (wide ? 10 : 8);
    d->brake = v + (wide ? 11 : 9);
    hx->io[HXR_IO_DRV].cyclic = hxr_cyc_DrvIf;
  }
  hx->io[HXR_IO_DRV].inst = d;
  return 0;
}

/* ---- triggers ---- */
static uint8_t edge_detection(HxrInst* h, AxisData* ax, HxrTrigIf* t) {
  (void)h;
  t->edge = 255;
  const unsigned k = t->index == 1 ? 3u : 4u;
  const uint8_t bit = (uint8_t)(1u << k);
  if (!(ax->pv.p184 & bit)) {
    const int high = (ax->pv.p186 & bit) != 0;
    const uint8_t active = (*t->level == 1 && high) || (*t->level == 0 && !high);
    if (active && !t->active) t->edge = 0;
    else if (!active && t->active) t->edge = 1;
    t->active = active;
    *hxr_din_state(ax, k) = active ? bit : 0u;
    if (active) ax->status_cyc |= bit;
    else ax->status_cyc &= ~(uint32_t)bit;
  }
  return t->index;
}

static void trigger_stamps(HxrInst* h, AxisData* ax, HxrTrigIf* t, unsigned n) {
  if (t->type == 130) {
    /* the stamps lie in the past: their distance to the cycle's time is the unsigned
     * 16-bit difference */
    if (*t->rise_cnt != t->last_rise) {
      get_trigger_time(h, ax, n, 0, h->sys_time - (uint16_t)((uint16_t)h->sys_time - u16_at((const uint8_t*)t->rise_ts)));
      t->last_rise = *t->rise_cnt;
    }
    if (*t->fall_cnt != t->last_fall) {
      get_trigger_time(h, ax, n, 1, h->sys_time - (uint16_t)((uint16_t)h->sys_time - u16_at((const uint8_t*)t->fall_ts)));
      t->last_fall = *t->fall_cnt;
    }
  } else if (t->edge != 255) {
    const unsigned k = n == 1 ? 3u : 4u;
    const int high = (ax->pv.p186 & (1u << k)) != 0;
    get_trigger_time(h, ax, n, (t->edge == 0) == high ? 0u : 1u, h->sys_time);
  }
}

static void cyc_trig(HxrInst* h, AxisData* ax, HxrTrigIf* t) {
  if (t->type == 0) {
    edge_detection(h, ax, t);
    return;
  }
  if (*t->life == t->last_life) {
    if (t->armed) {
      const uint32_t info = t->index;
      pmod_write_error_fifo(h, HXR_E_TRIG_MODULE, &info);
      init_emergency_ramp(h, ax, ax->pv.p197);
      t->armed = 0;
    }
  } else {
    const unsigned n = edge_detection(h, ax, t);
    trigger_stamps(h, ax, t, n);
  }
  t->last_life = *t->life;
}
void hxr_cyc_TrigIf1(HxrInst* h, AxisData* ax) { cyc_trig(h, ax, (HxrTrigIf*)ax->hxr->io[HXR_IO_TRIG1].inst); }
void hxr_cyc_TrigIf2(HxrInst* h, AxisData* ax) { cyc_trig(h, ax, (HxrTrigIf*)ax->hxr->io[HXR_IO_TRIG2].inst); }

static uint32_t init_trig(HxrInst* h, HxrAxis* hx, unsigned k, uint16_t type, const uint8_t* desc) {
  if (type != 0 && type != 130 && type != 131) {
    io_log(h, type, 1, "HXR - Unknown TrigIf_Typ");
    return RESULT_BAD;
  }
  uint8_t* v = NULL;
  if (type && !(v = bind_pv(h, hx, k, desc, type == 130 ? 8u : 4u))) return RESULT_BAD;
  uint32_t st = 0;
  HxrTrigIf* t = (HxrTrigIf*)alloc_inst(h, sizeof *t, &st);
  if (!t) return st;
  t->type = type;
  t->index = k == HXR_IO_TRIG1 ? 1 : 2;
  t->edge = 255;
  t->last_life = 255;
  t->life = t->level = &t->zero;
  if (type == 130) {
    t->life = v;
    t->rise_cnt = v + 1;
    t->fall_cnt = v + 2;
    t->level = v + 3;
    t->rise_ts = (const uint16_t*)(const void*)(v + 4);
    t->fall_ts = (const uint16_t*)(const void*)(v + 6);
  } else if (type == 131) {
    t->life = v;
    t->level = v + 1;
  }
  hx->io[k].inst = t;
  hx->io[k].cyclic = k == HXR_IO_TRIG1 ? hxr_cyc_TrigIf1 : hxr_cyc_TrigIf2;
  return 0;
}

/* ---- digital I/O ---- */
void hxr_cyc_DiDoIf(HxrInst* h, AxisData* ax) {
  HxrDiDoIf* d = hxr_dido_if(ax->hxr);
  if (d->armed) {
    int frozen = 0;
    for (unsigned i = 0; i < 5; ++i) frozen |= d->life[i] == d->last_life[i];
    if (frozen) {
      d->armed = 0;
      pmod_write_error_fifo(h, HXR_E_DIDO_MODULE, NULL);
      init_emergency_stop(h, ax, ax->pv.p197, 1);
    }
    if (d->armed && *d->ready != 1 && ax->ctrl_state == HXR_CS_ON) {
      d->armed = 0;
      pmod_write_error_fifo(h, HXR_E_NOT_READY, NULL);
      init_emergency_ramp(h, ax, ax->pv.p197);
    }
  }
  memcpy(d->last_life, d->life, 5);
}

static uint32_t init_dido(HxrInst* h, HxrAxis* hx, uint16_t type, const uint8_t* desc) {
  if (type == 0) {
    io_log(h, 0, 1, "HXR - DiDoIf_Typ ncOFF is not possible");
    return RESULT_BAD;
  }
  if (type != 140 && type != HXR_IF_SIMULATED) {
    io_log(h, type, 1, "HXR - Unknown DiDoIf_Typ");
    return RESULT_BAD;
  }
  uint8_t* v = NULL;
  if (type == 140 && !(v = bind_pv(h, hx, HXR_IO_DIDO, desc, 12u))) return RESULT_BAD;
  uint32_t st = 0;
  HxrDiDoIf* d = (HxrDiDoIf*)alloc_inst(h, sizeof *d, &st);
  if (!d) return st;
  d->type = type;
  if (type == 140) {
    d->life = v;
    d->pos = v + 5;
    d->neg = v + 6;
    d->ready = v + 7;
    d->enable = v + 8;
    d->ref = v + 9;
    hx->io[HXR_IO_DIDO].cyclic = hxr_cyc_DiDoIf;
  } else {
    d->life = d->pos = d->neg = d->ready = d->ref = &d->zero;
    d->enable = &d->enable_sink;
  }
  hx->io[HXR_IO_DIDO].inst = d;
  return 0;
}

uint32_t hxr_io_init(HxrInst* h, HxrAxis* hx, unsigned which, uint16_t type, const void* description) {
  const uint8_t* d = (const uint8_t*)description;
  if (d) type = u16_at(d + 2u * which);
  switch (which) {
    case HXR_IO_ENC1:
    case HXR_IO_ENC2: return init_enc(h, hx, which, type, d);
    case HXR_IO_DRV: return init_drv(h, hx, type, d);
    case HXR_IO_TRIG1:
    case HXR_IO_TRIG2: return init_trig(h, hx, which, type, d);
    default: return init_dido(h, hx, type, d);
  }
}

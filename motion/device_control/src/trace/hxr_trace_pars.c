/* The trace's ParID handlers: configuration while the trace is ready (2006 otherwise),
 * commands, and the upload of the recording (1100). A test or trigger ParID binds its
 * variable at its own width through the library's source resolution; an address (451,
 * 458) must name bytes inside the instance's own data, else 1002, so that the cyclic
 * recording never reads outside the library. */
#include "hxr_trace_pars.h"
#include "hxr_small.h"
#include "hxr_idptr.h"
#include "hxr_resp.h"
#include "hxr_trace.h"
#include <string.h>

/* Handlers that check each write to the trace's parameters and store it in two places: the
   readable parameter values (ax->pv) and the trace's working configuration (ax->trc).
   Configuration writes pass through ready() first, and a refused one answers with an error number.
   Commands and the upload skip that gate and go straight to the recording's functions. Order
   matters: the index (p140) selects the slot that the test handlers fill, and the type (p136)
   decides how a later address is read. */
#define ERR_TRACE_ACTIVE 2006u
#define TRC_TYPE_MAX 8u
#define TRC_T_MIN 1.1920929e-7f

/* Copies the bits of the slot instead of converting its number: 0x3F800000 yields 1.0, where a
   cast would yield 1065353216.0. */
static float r4(const HxrValue* v) {
  float f;
  memcpy(&f, &v->slot[0], 4);
  return f;
}
/* 1 when the write may change the configuration, else 2006 answered. */
static int ready(HxrInst* h) {
  if (h->glax->pv.p129 == TRC_READY) return 1;
  pmod_write_error_resp(h, ERR_TRACE_ACTIVE, NULL);
  return 0;
}
static void refuse(HxrInst* h, uint16_t number, uint32_t info) { pmod_write_error_resp(h, number, &info); }

/* Binds a readable scalar ParID; 0 with 1017 answered otherwise. */
static int bind(HxrInst* h, uint16_t par_id, HxrTrcVal* out, uint8_t* type) {
  HxrIdRef ref;
  const void* p = get_id_ptr_rd(h, par_id, &ref);
  if (!p) return 0;
  const uint8_t t = hxr_ref_type(&ref);
  if (t < HXR_T_BOOL || t > HXR_T_R4) {
    refuse(h, HXR_ERR_CYCLIC_READ, par_id);
    return 0;
  }
  out->p = p;
  out->rd = hxr_trc_reading(t, ref.block);
  *type = t;
  return 1;
}

void trac_wr_cmd(HxrInst* h, const HxrValue* v) {
  const uint16_t cmd = (uint16_t)v->slot[0];
  AxisData* ax = h->glax;
  /* Stopping needs no status check here and sends no error answer, unlike a start, whose error
     number is passed on below. */
  if (cmd == 261) return hxr_trace_stop(h, ax);
  if (cmd != 260 && cmd != 280 && cmd != 289) return refuse(h, HXR_ERR_RANGE, cmd);
  const uint16_t e = hxr_trace_start(h, ax, cmd);
  if (e) refuse(h, e, 0);
}

void trac_wr_trigger_parid(HxrInst* h, const HxrValue* v) {
  if (!ready(h)) return;
  AxisData* ax = h->glax;
  HxrTrace* t = &ax->trc;
  const uint16_t id = (uint16_t)v->slot[0];
  if (id) {
    HxrTrcVal val;
    uint8_t type;
    /* Binding goes into a local first, so a refused ParID leaves the previous trigger intact. */
    if (!bind(h, id, &val, &type)) return;
    t->trig = val;
  } else {
    /* ParID 0 unbinds, but the pointer still has to name readable memory, hence the shared zero. */
    t->trig = (HxrTrcVal){&dummy_zero, HXR_TRC_U32};
  }
  t->trig_id = id;
  ax->pv.p131 = id;
  /* A new trigger source withdraws the triggered bit left by the previous one. */
  ax->status_cyc &= ~HXR_TRC_BIT;
}

void trac_wr_trigger_addr(HxrInst* h, const HxrValue* v) {
  if (!ready(h)) return;
  AxisData* ax = h->glax;
  const uint32_t a = v->slot[0];
  const uint8_t type = ax->pv.p136;
  /* unsigned for UI4, R4 for R4, a word without a type signed, the shorter ones by their type */
  const uint8_t rd = type == HXR_T_NIL ? HXR_TRC_I32 : hxr_trc_reading(type, 0);
  /* Address 0 is refused here, whereas trac_wr_test_addr takes it as a request to clear the slot.
     The width makes the check cover the value's last byte too. */
  if (!a || !hxr_own_address(h, a, hxr_trc_width(rd), 0)) return refuse(h, HXR_ERR_RANGE, a);
  ax->trc.trig = (HxrTrcVal){(const void*)(uintptr_t)a, rd};
  ax->trc.trig_id = a;
  ax->pv.p131 = (uint16_t)a;
  ax->pv.p458 = (int32_t)a;
}

void trac_wr_trigger_event(HxrInst* h, const HxrValue* v) {
  if (!ready(h)) return;
  AxisData* ax = h->glax;
  const uint8_t e = (uint8_t)v->slot[0];
  const int test = hxr_trc_event_test(e);
  if (test < 0) {
    /* A refused event still takes effect: the former event is dropped and the test is set to never
       fire. */
    ax->pv.p132 = 0;
    ax->trc.test_cfg = TRC_T_NEVER;
    return refuse(h, HXR_ERR_RANGE, e);
  }
  ax->pv.p132 = e;
  ax->trc.test_cfg = (uint8_t)test;
}

/* Must run after either p133 or p134 changes. Threshold 100 with window 5 gives lower 95 and upper
   105. */
static void limits(AxisData* ax) {
  ax->trc.upper = ax->pv.p133 + ax->pv.p134;
  ax->trc.lower = ax->pv.p133 - ax->pv.p134;
}
void trac_wr_trigger_threshold(HxrInst* h, const HxrValue* v) {
  if (!ready(h)) return;
  h->glax->pv.p133 = r4(v);
  limits(h->glax);
}
void trac_wr_trigger_window(HxrInst* h, const HxrValue* v) {
  if (!ready(h)) return;
  /* A negative window would put upper below lower. */
  if (r4(v) < 0.0f) return refuse(h, HXR_ERR_R4_TOO_LOW, 0);
  h->glax->pv.p134 = r4(v);
  limits(h->glax);
}

static void clear_test(HxrTrace* t, unsigned i) {
  t->test_parid[i] = 0;
  t->test_type[i] = 0;
  t->test[i] = (HxrTrcVal){&dummy_zero, HXR_TRC_U32};
}
void trac_wr_test_parid(HxrInst* h, const HxrValue* v) {
  if (!ready(h)) return;
  AxisData* ax = h->glax;
  const unsigned i = ax->pv.p140;
  const uint16_t id = (uint16_t)v->slot[0];
  if (!id) return clear_test(&ax->trc, i);
  HxrTrcVal val;
  uint8_t type;
  if (!bind(h, id, &val, &type)) return;
  ax->trc.test[i] = val;
  ax->trc.test_parid[i] = id;
  ax->trc.test_type[i] = type;
  ax->pv.p135 = id;
}

void trac_wr_test_addr(HxrInst* h, const HxrValue* v) {
  if (!ready(h)) return;
  AxisData* ax = h->glax;
  const unsigned i = ax->pv.p140;
  const uint32_t a = v->slot[0];
  if (!a) return clear_test(&ax->trc, i);
  const uint8_t type = ax->pv.p136;
  const uint8_t rd = hxr_trc_reading(type, 0);
  if (!hxr_own_address(h, a, hxr_trc_width(rd), 0)) return refuse(h, HXR_ERR_RANGE, a);
  ax->trc.test[i] = (HxrTrcVal){(const void*)(uintptr_t)a, rd};
  ax->trc.test_parid[i] = (uint16_t)(HXR_TRC_ADDR_PARID + i);
  ax->trc.test_type[i] = type;
  ax->pv.p451 = (int32_t)a;
}

void trac_wr_test_type(HxrInst* h, const HxrValue* v) {
  if (!ready(h)) return;
  if (v->slot[0] > TRC_TYPE_MAX) return refuse(h, HXR_ERR_UI4_TOO_HIGH, TRC_TYPE_MAX);
  h->glax->pv.p136 = (uint8_t)v->slot[0];
}

void trac_wr_test_index(HxrInst* h, const HxrValue* v) {
  if (!ready(h)) return;
  /* The slot handlers index their arrays with p140 unchecked, so this bound is what keeps them
     inside. The answer carries the highest valid index. */
  if (v->slot[0] >= HXR_TRC_VALUES) return refuse(h, HXR_ERR_UI4_TOO_HIGH, HXR_TRC_VALUES - 1u);
  h->glax->pv.p140 = (uint16_t)v->slot[0];
}

static void time_par(HxrInst* h, const HxrValue* v, float* dst, int positive) {
  if (!ready(h)) return;
  const float f = r4(v);
  /* Written as a negated comparison so that NaN is refused as well. */
  if (positive && !(f > TRC_T_MIN)) return refuse(h, HXR_ERR_R4_TOO_LOW, 0);
  *dst = f;
}
void trac_wr_t_trace(HxrInst* h, const HxrValue* v) { time_par(h, v, &h->glax->pv.p141, 1); }
void trac_wr_t_sampling(HxrInst* h, const HxrValue* v) { time_par(h, v, &h->glax->pv.p142, 1); }
/* The delay skips the lower bound, so zero and negative values are stored. */
void trac_wr_t_delay(HxrInst* h, const HxrValue* v) { time_par(h, v, &h->glax->pv.p143, 0); }

void trac_wr_max_datlen(HxrInst* h, const HxrValue* v) {
  (void)v;
  if (!ready(h)) return;
  pmod_write_error_resp(h, HXR_ERR_READ_ONLY, NULL);
}

void trac_rd_data(HxrInst* h, const HxrValue* v) {
  /* A non-null value means a write, which the recording does not accept; a read passes NULL. */
  if (v) return pmod_write_error_resp(h, HXR_ERR_READ_ONLY, NULL);
  hxr_trace_upload(h, h->glax);
}

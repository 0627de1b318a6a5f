/* The small handlers of the parameter access: user and test variables, the peak cycle
 * time, the boot state, the diagnosis value, the system-variable addresses (1080 to
 * 1089, read through 1090 to 1099), the axis crosslink, and the test access to one value
 * at an address (177, 414, 499, 1577). Addresses given by parameter must lie inside the
 * instance's own data: anything else is refused with 1002. */
#include "hxr_small.h"
#include "hxr_idptr.h"
#include "hxr_msg.h"
#include "hxr_station.h"
#include <string.h>

#define TEST_UNLOCK_WORD 0x4F52u /* the word 499 must hold before 414 may be written */
#define BOOT_STATE_RESET 16u
#define BOOT_STATE_READY 32u

static int inside(uintptr_t a, uintptr_t end, const void* lo, const void* hi) {
  return a >= (uintptr_t)lo && end <= (uintptr_t)hi;
}

/* 1 when the n bytes at a lie inside the instance's own data, which is all that test and
 * system-variable addresses may name: for reading the instance and its axes' records,
 * for writing only the plain parameter values among them (so that a write cannot break a
 * pointer or a state of the library). */
int hxr_own_address(const HxrInst* h, uintptr_t a, uint32_t n, int for_write) {
  const uintptr_t end = a + n;
  if (end < a) return 0;
  if (for_write ? inside(a, end, &h->gv, &h->gv + 1) : inside(a, end, h, h + 1)) return 1;
  for (uint16_t i = 0; i < h->hxr_if_cfg.if_count; ++i) {
    const HxrInterface* f = &h->hxr_if_cfg.ifs[i];
    for (int16_t k = 0; f->data && k < f->axis_count; ++k) {
      const AxisData* ax = &f->data[k];
      if (for_write ? inside(a, end, &ax->pv, &ax->pv + 1) : inside(a, end, ax, ax + 1)) return 1;
    }
  }
  return 0;
}

static int32_t s32(const HxrValue* v) { return (int32_t)v->slot[0]; }
static float r4(const HxrValue* v) {
  float f;
  memcpy(&f, &v->slot[0], 4);
  return f;
}

void pmod_wr_user_i4_var1(HxrInst* h, const HxrValue* v) { h->glax->pv.p584 = s32(v); }
void pmod_wr_user_i4_var2(HxrInst* h, const HxrValue* v) { h->glax->pv.p585 = s32(v); }
void pmod_wr_user_r4_var1(HxrInst* h, const HxrValue* v) { h->glax->pv.p586 = r4(v); }
void pmod_wr_user_r4_var2(HxrInst* h, const HxrValue* v) { h->glax->pv.p587 = r4(v); }
void pmod_wr_ncman_test_idx(HxrInst* h, const HxrValue* v) { h->glax->pv.p648 = s32(v); }
void pmod_wr_ncman_test_i4(HxrInst* h, const HxrValue* v) { h->glax->pv.p649 = s32(v); }
void pmod_wr_ncman_test_r4(HxrInst* h, const HxrValue* v) { h->glax->pv.p650 = r4(v); }

void pmod_wr_low_prior_sw0_max_cycle(HxrInst* h, const HxrValue* v) { h->low_prior_sw0_max_cycle = v->slot[0]; }

/* 1000: the upload of the 4-byte diagnosis value. */
void pmod_wr_diagnosis_data(HxrInst* h, const HxrValue* v) {
  if (v) return pmod_write_error_resp(h, HXR_ERR_READ_ONLY, NULL);
  init_upload_parid(h, NULL, 4, &h->low_prior_sw0_max_cycle);
}

void bsld_wr_cmd_sw_reset(HxrInst* h, const HxrValue* v) {
  (void)v;
  h->boot_state = BOOT_STATE_RESET;
}
void bsld_wr_cmd_boot_state(HxrInst* h, const HxrValue* v) {
  (void)v;
  h->boot_state = BOOT_STATE_READY;
}

/* 1080 + n: ParID 1090 + n reads the value at the given address. */
void pmod_wr_sysvar_addr(HxrInst* h, const HxrValue* v) {
  const unsigned n = (unsigned)(v->par_id - 1080u);
  const uint32_t address = v->slot[0];
  if (!address || !hxr_own_address(h, address, 4, 0)) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  if (set_parid_varadr(h, (uint16_t)(1090u + n), address)) return;
  h->sysvar_addr[n] = address;
  *(int32_t*)hxr_par_var(h, &h->parid_tab[v->par_id]) = (int32_t)address;
}

/* 1197: the station number of the crosslinked axis, an axis of the same interface. */
void msg_wr_crosslink_axis(HxrInst* h, const HxrValue* v) {
  const uint32_t station = v->slot[0];
  const unsigned axis = station_to_axis_number(h, station);
  if (!axis) return;
  h->glax->crosslink_axis = (uint16_t)axis;
  h->glax->crosslink_station = (uint16_t)station;
}
void msg_wr_crosslink_parid(HxrInst* h, const HxrValue* v) { h->glax->crosslink_parid = (uint16_t)v->slot[0]; }

/* 947 and 1004 to 1008: the values are set at start. */
void plk_rd_frame_data_offset(HxrInst* h, const HxrValue* v) {
  (void)h;
  (void)v;
}

/* ---- test access to one value at an address ---- */
static uint32_t access_width(uint8_t type) {
  switch (type) {
    case 1: case 2: case 5: return 1;
    case 3: case 6: return 2;
    default: return 4;
  }
}

void msg_wr_sgen_test_internal1(HxrInst* h, const HxrValue* v) {
  if (v->slot[0] && !hxr_own_address(h, v->slot[0], 4, 0)) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  h->glax->pv.p177 = s32(v);
  h->glax->pv.p1577 = 4;
}
void msg_wr_sgen_test_internal3(HxrInst* h, const HxrValue* v) { h->glax->pv.p499 = s32(v); }
void msg_wr_sgen_test_internal4(HxrInst* h, const HxrValue* v) {
  if (v->slot[0] < 1u || v->slot[0] > 8u) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  h->glax->pv.p1577 = (uint8_t)v->slot[0];
}
/* 414: read handler (fills 414's value) and write handler. */
void msg_rdwr_sgen_test_internal2(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const uintptr_t address = (uint32_t)ax->pv.p177;
  const uint8_t type = ax->pv.p1577;
  const uint32_t n = access_width(type);
  if (!address || !hxr_own_address(h, address, n, v != NULL)) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  uint8_t* p = (uint8_t*)address;
  if (!v) {
    int32_t value;
    switch (type) {
      case 1: case 5: value = *p; break;
      case 2: value = (int8_t)*p; break;
      case 3: { int16_t s; memcpy(&s, p, 2); value = s; break; }
      case 6: { uint16_t u; memcpy(&u, p, 2); value = u; break; }
      default: memcpy(&value, p, 4); break;
    }
    ax->pv.p414 = value;
    return;
  }
  if ((uint32_t)ax->pv.p499 != TEST_UNLOCK_WORD) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  memcpy(p, &v->slot[0], n);
  ax->pv.p499 = 0;
}

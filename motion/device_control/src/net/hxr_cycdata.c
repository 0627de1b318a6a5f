/* The cyclic data to and from the drive and the monitors (see hxr_cycdata.h). */
#include "hxr_cycdata.h"
#include "hxr_fb_base.h"
#include "hxr_idptr.h"
#include "hxr_msg.h"
#include <string.h>

/* Copies parameter values between the cyclic frames and the axis by lists that are set up
   beforehand. The ParID writes look up each parameter once and store its source or handler with
   its length, so the cycle only walks the entries. A list ends at its first empty entry: no ParID
   towards the drive, length 0 from the drive. An index write has to come before the ParID write
   that uses it. */
#define PAR_REC_INDEX 234u
#define SYSVAR_FIRST 1090u   /* 1090 to 1099: only in record 0 */
#define SYSVAR_LAST 1099u

static const uint8_t type_len[HXR_T_R4 + 1] = {0, 1, 1, 2, 4, 1, 2, 4, 4};
static const uint16_t default_monitor[HXR_MONITORS] = {113, 114, 412, 413};

/* A frame shorter than its header has room 0; the plain subtraction would wrap to a huge value. */
static uint32_t values_room(uint32_t frame_len) { return frame_len > HXR_FRAME_VALUES_AT ? frame_len - HXR_FRAME_VALUES_AT : 0u; }

/* A value of 0, 1, 2 or 4 bytes, copied at its fixed size (no library call per value). */
static inline void copy_value(void* dst, const void* src, uint8_t len) {
  switch (len) {
    case 4: memcpy(dst, src, 4); break;
    case 2: memcpy(dst, src, 2); break;
    case 1: memcpy(dst, src, 1); break;
    default: break;
  }
}

static void refuse(HxrInst* h, uint16_t number, uint32_t info) { pmod_write_error_resp(h, number, &info); }

/* The source stays a valid pointer even in an unused entry. */
static void from_end(HxrFrDrvEntry* e) {
  e->src = &dummy_zero;
  e->len = 0;
}

void hxr_cyclic_data_defaults(HxrInst* h, AxisData* ax) {
  HxrCycData* cd = &ax->cd;
  memset(cd, 0, sizeof *cd);
  for (unsigned r = 0; r < HXR_FRDRV_RECORDS; ++r)
    for (unsigned k = 0; k < HXR_FRDRV_ENTRIES; ++k) from_end(&cd->from[r][k]);
  /* get_id_ptr is not given ax, so h->glax points to it during the lookups and is put back
     afterwards. */
  AxisData* keep = h->glax;
  h->glax = ax;
  for (unsigned k = 0; k < HXR_MONITORS; ++k) {
    HxrIdRef ref;
    const void* p = get_id_ptr(h, 0, default_monitor[k], &ref) ? ref.var : NULL;
    cd->mon_parid[k] = p ? default_monitor[k] : 0u;
    cd->mon_src[k] = p ? p : (const void*)&dummy_zero;
  }
  h->glax = keep;
}

/* ---- the cycle ---- */
void msg_cyclic_data_todrv(HxrInst* h, AxisData* ax, const uint8_t* values) {
  /* a handler in the list may reconfigure the list itself (207 and 232 are cyclic), so
   * each value is taken only while it lies inside the frame */
  const uint32_t room = values_room(ax->frame_to_len);
  uint32_t at = 0;
  for (unsigned k = 0; k < HXR_TODRV_ENTRIES; ++k) {
    const HxrToDrvEntry* e = &ax->cd.to[k];
    /* at never exceeds room, so the subtraction cannot wrap; the first value that does not fit
       ends the whole pass. */
    if (!e->par_id || e->len > room - at) break;
    uint32_t raw = 0;
    copy_value(&raw, values + at, e->len);
    /* Advanced before a handler runs, because the handler may rewrite the very entry e points to. */
    at += e->len;
    if (e->record_switch) {
      /* A record number out of range is ignored and the active record stays. */
      if (raw < HXR_FRDRV_RECORDS) ax->cd.active_rec = (uint8_t)raw;
    } else if (e->fb_wr) {
      const FbWrRec r = {e->par_id, e->fb_index, raw, e->fb_inst, e->fb_b8};
      e->fb_wr(h, &r);
    } else if (e->handler && !(e->r4 && hxr_r4_not_finite(raw))) {
      /* a REAL that is no finite number is not taken: the ParID keeps its last value */
      HxrValue v;
      memset(&v, 0, sizeof v);
      v.par_id = e->par_id;
      v.slot[0] = raw;
      e->handler(h, &v);
    }
  }
}

void msg_cyclic_data_frdrv(HxrInst* h, AxisData* ax, uint8_t* values) {
  (void)h;
  const HxrFrDrvEntry* rec = ax->cd.from[ax->cd.active_rec % HXR_FRDRV_RECORDS];
  uint8_t* p = values;
  /* There is no check against the frame here: msg_wr_cyclic_frdrv_parid has to keep each record
     within the room when it is set up. */
  for (unsigned k = 0; k < HXR_FRDRV_ENTRIES && rec[k].len; ++k) {
    copy_value(p, rec[k].src, rec[k].len);
    p += rec[k].len;
  }
}

void hxr_monitors_copy(const AxisData* ax, HxrCycParRecord* resp) {
  for (unsigned k = 0; k < HXR_MONITORS; ++k) memcpy(&resp->monitor[k], ax->cd.mon_src[k], 4);
}

/* ---- the list to the drive ---- */
void msg_wr_cyclic_todrv_par_index(HxrInst* h, const HxrValue* v) {
  if (check_range_ui4(h, v->slot[0], 0, HXR_TODRV_ENTRIES - 1u)) return;
  h->glax->pv.p232 = (uint8_t)v->slot[0];
}

/* The bytes of the list from entry 0 up to the first without ParID. */
static uint32_t todrv_len(const HxrCycData* cd) {
  uint32_t n = 0;
  /* Entries behind a gap are not counted; filling the gap joins them to the list, and the length
     check then includes them. */
  for (unsigned k = 0; k < HXR_TODRV_ENTRIES && cd->to[k].par_id; ++k) n += cd->to[k].len;
  return n;
}

void msg_wr_cyclic_todrv_parid(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  HxrCycData* cd = &ax->cd;
  const unsigned idx = ax->pv.p232 % HXR_TODRV_ENTRIES;
  const uint16_t id = (uint16_t)v->slot[0];
  /* The entry is built aside, so a failed lookup or a refused type leaves the list as it was.
     ParID 0 stores the zeroed entry and ends the list here. */
  HxrToDrvEntry e;
  memset(&e, 0, sizeof e);
  if (id) {
    HxrIdRef ref;
    if (!get_id_ptr_wr(h, id, &ref)) return;
    const uint8_t t = hxr_ref_type(&ref);
    if (t > HXR_T_R4) return refuse(h, HXR_ERR_CYCLIC_WRITE, id);
    e.par_id = id;
    e.len = type_len[t];
    /* In the cycle this entry only selects the active record; p234, the record being edited, is
       left alone. */
    e.record_switch = id == PAR_REC_INDEX;
    if (ref.block) {
      e.fb_wr = ref.fb_wr;
      e.fb_inst = ref.fb_inst;
      e.fb_index = ref.fb_index;
      e.fb_b8 = ref.b8;
    } else {
      e.handler = ref.handler;
      e.r4 = t == HXR_T_R4;
    }
  }
  cd->to[idx] = e;
  const uint32_t n = todrv_len(cd);
  /* The new entry must already be stored for todrv_len to count it. If the list is too long, the
     entry is cleared, not restored: with room 8 and two values of 4 bytes, a third of 2 makes 10
     and is dropped, and the length returns to 8. */
  if (n > values_room(ax->frame_to_len)) {
    memset(&cd->to[idx], 0, sizeof cd->to[idx]);
    cd->to_len = todrv_len(cd);
    return pmod_write_error_resp(h, HXR_ERR_CYC_LENGTH, NULL);
  }
  cd->to_len = n;
}

/* ---- the records from the drive ---- */
void msg_wr_cyc_frdrv_rec_index(HxrInst* h, const HxrValue* v) {
  if (check_range_ui4(h, v->slot[0], 0, HXR_FRDRV_RECORDS - 1u)) return;
  h->glax->pv.p234 = (uint8_t)v->slot[0];
  /* Choosing a record for editing also makes it the one sent. */
  h->glax->cd.active_rec = (uint8_t)v->slot[0];
}

void msg_wr_cyclic_frdrv_par_index(HxrInst* h, const HxrValue* v) {
  if (check_range_ui4(h, v->slot[0], 0, HXR_FRDRV_ENTRIES - 1u)) return;
  h->glax->pv.p235 = (uint8_t)v->slot[0];
}

void msg_wr_cyclic_frdrv_parid(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const unsigned r = ax->pv.p234 % HXR_FRDRV_RECORDS, idx = ax->pv.p235 % HXR_FRDRV_ENTRIES;
  HxrFrDrvEntry* rec = ax->cd.from[r];
  const uint16_t id = (uint16_t)v->slot[0];
  if (!id) return from_end(&rec[idx]);
  HxrIdRef ref;
  const void* p = get_id_ptr_rd(h, id, &ref);
  if (!p) return;
  const uint8_t t = hxr_ref_type(&ref);
  /* a value without bytes (a command) has nothing to send */
  if (!type_len[t] || (id >= SYSVAR_FIRST && id <= SYSVAR_LAST && r != 0u)) return refuse(h, HXR_ERR_CYCLIC_READ, id);
  uint32_t n = type_len[t];
  /* Only the entries before idx count, since the write cuts off those behind it: a 4-byte entry 0
     and a 2-byte entry 1 need 6 bytes. */
  for (unsigned k = 0; k < idx; ++k) n += rec[k].len;
  if (n > values_room(ax->frame_from_len)) return pmod_write_error_resp(h, HXR_ERR_CYC_LENGTH, NULL);
  rec[idx].src = p;
  rec[idx].len = type_len[t];
  /* Entries have to be written in ascending order, because rewriting entry 0 ends the record at
     entry 1. */
  if (idx + 1u < HXR_FRDRV_ENTRIES) from_end(&rec[idx + 1u]);
}

/* ---- monitors ---- */
void msg_wr_cyclic_mon_par_index(HxrInst* h, const HxrValue* v) {
  if (check_range_ui4(h, v->slot[0], 0, HXR_MONITORS - 1u)) return;
  h->glax->pv.p787 = (uint8_t)v->slot[0];
}

void msg_wr_cyclic_mon_parid(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  const uint16_t id = (uint16_t)v->slot[0];
  HxrIdRef ref;
  const void* p = get_id_ptr_rd(h, id, &ref);
  if (!p) return;
  /* hxr_monitors_copy reads 4 bytes from each source, so a shorter value would be read past its
     end. */
  if (type_len[hxr_ref_type(&ref)] != 4u) return refuse(h, HXR_ERR_CYCLIC_READ, id);
  const unsigned k = ax->pv.p787 % HXR_MONITORS;
  ax->cd.mon_parid[k] = id;
  ax->cd.mon_src[k] = p;
}

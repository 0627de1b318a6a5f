/* Source and target resolution of ParIDs (see hxr_idptr.h). */
#include "hxr_idptr.h"
#include "hxr_msg.h"
#include "hxr_resp.h"

/* Turns ParIDs into plain pointers in layers. get_id_ptr finds the variable or block slot and
   writes no answer; the read and write lookups above it add the access checks and write the
   refusal; the typed binders on top turn the result into a source with a width, a float pointer or
   a position pair. The binders fill their outputs after the last check, so a refused binding
   leaves the caller's earlier source in place. Without an axis number, the current axis in h->glax
   decides what is resolved. */
const int32_t dummy_zero = 0;
const float dummy_r4_zero = 0.0f;

#define PAR_CTRL_ACT_POS 111u
#define PAR_ENC1_POS 91u
#define PAR_ENC1_FILT 756u
#define PAR_ENC2_POS 423u
#define PAR_ENC2_FILT 578u
#define PAR_CROSSLINK_PARID 1198u
#define PAR_CROSSLINK_ENC1 1419u
#define PAR_MA1_POS 542u    /* the receive channels' positions */
#define PAR_MA2_POS 543u
#define PAR_MA3_POS 548u
#define PAR_MA4_POS 902u
#define PAR_MA5_POS 903u

/* The ParID is widened to 32 bits first because the error answer copies four bytes from the
   address it gets. */
static void refuse(HxrInst* h, uint16_t number, uint16_t par_id) {
  const uint32_t info = par_id;
  pmod_write_error_resp(h, number, &info);
}

static AxisData* axis_by_number(HxrInst* h, uint16_t axis) {
  /* Axis 0 is the current axis, so a caller for whom 0 means no axis must test for it beforehand.
     Numbers from 1 index the array one lower: axis 3 is data[2]. */
  if (!axis) return h->glax;
  const HxrInterface* itf = h->glob_hxr_ptr ? h->glob_hxr_ptr->itf : NULL;
  if (!itf || !itf->data || axis > (uint16_t)itf->axis_count) return NULL;
  return &itf->data[axis - 1u];
}

int get_id_ptr(HxrInst* h, uint16_t axis, uint16_t par_id, HxrIdRef* ref) {
  *ref = (HxrIdRef){0};
  ref->par_id = par_id;
  AxisData* ax = axis_by_number(h, axis);
  if (!ax) return 0;
  /* The lower bound is tested before the subtraction that forms the index. An entry whose b8 is 0
     counts as absent, and the ParID goes on to the main table or the function blocks. */
  const HxrParRec* ext =
      h->ext_tab && par_id >= h->ext_first && par_id - h->ext_first < h->ext_count && h->ext_tab[par_id - h->ext_first].b8
          ? &h->ext_tab[par_id - h->ext_first]
          : NULL;
  if (par_id <= HXR_PARID_MAX || ext) {
    const HxrParRec* r = ext ? ext : &h->parid_tab[par_id];
    /* For an axis-relative record var is a byte offset into AxisData, otherwise an absolute
       address. */
    ref->var = (r->b10 & HXR_B10_AXIS) ? (void*)((uint8_t*)ax + r->var) : (void*)r->var;
    ref->b8 = r->b8, ref->b9 = r->b9, ref->b10 = r->b10;
    ref->handler = r->handler;
    return 1;
  }
  if (par_id >= HXR_HXR_TAB_FIRST && par_id < HXR_HXR_TAB_FIRST + HXR_HXR_TAB_SIZE) return 0;
  FbParRef b;
  if (fctblk_check_parid(h, ax, par_id, &b)) return 0;
  ref->var = &fb_slots(b.inst)[b.index];
  ref->b8 = b.par->b8, ref->b9 = b.par->b9, ref->b10 = b.par->b10;
  ref->block = 1;
  ref->fb_wr = b.par->wr;
  ref->fb_inst = b.inst;
  ref->fb_index = b.index;
  return 1;
}

/* The encoder behind a position ParID: encoder 1 (91, 756; 111, the position controller
 * runs on encoder 1), encoder 2 (423, 578), encoder 1 of the crosslinked axis (1419);
 * none for any other ParID or without a crosslinked axis. */
static HxrEncoder* encoder_of(HxrInst* h, uint16_t par_id) {
  switch (par_id) {
    case PAR_ENC1_POS: case PAR_ENC1_FILT: case PAR_CTRL_ACT_POS: return &h->glax->enc[0];
    case PAR_ENC2_POS: case PAR_ENC2_FILT: return &h->glax->enc[1];
    case PAR_CROSSLINK_ENC1: {
      /* Axis 0 must be caught here, as axis_by_number would return the current axis for it. */
      AxisData* x = h->glax->crosslink_axis ? axis_by_number(h, h->glax->crosslink_axis) : NULL;
      return x ? &x->enc[0] : NULL;
    }
    default: return NULL;
  }
}

/* With reset: the encoder's error flag, cleared; without: the no-error flag. */
static const int32_t* encoder_error_flag(HxrInst* h, uint16_t par_id, int reset) {
  HxrEncoder* e = reset ? encoder_of(h, par_id) : NULL;
  if (!e) return &dummy_zero;
  e->error_flag = 0;
  return &e->error_flag;
}

void* get_encoder_ptr(HxrInst* h, uint16_t par_id) { return encoder_of(h, par_id); }
void reset_ax_pos_enc_error(HxrInst* h, uint16_t par_id) {
  HxrEncoder* e = encoder_of(h, par_id);
  if (e) e->error_flag = 0;
}

void* get_id_ptr_rd_local(HxrInst* h, uint16_t par_id, HxrIdRef* ref, const int32_t** err, int reset) {
  *err = &dummy_zero;
  uint16_t axis = 0, id = par_id;
  switch (par_id) {
    case PAR_ENC1_POS: case PAR_ENC1_FILT: case PAR_ENC2_POS: case PAR_ENC2_FILT:
      if (reset) *err = encoder_error_flag(h, par_id, reset);
      break;
    case PAR_CTRL_ACT_POS:
      if (reset) *err = encoder_error_flag(h, par_id, reset);
      break;
    case PAR_CROSSLINK_PARID:
      /* The lookup moves to the crosslinked axis and its ParID. That ParID does not pass through
         this switch again, so a 1198 that leads to 91 keeps the no-error flag. Zeros are refused
         because axis 0 would mean the current axis. */
      axis = h->glax->crosslink_axis;
      id = h->glax->crosslink_parid;
      if (!axis || !id) return refuse(h, HXR_ERR_CYCLIC_READ, par_id), NULL;
      break;
    case PAR_CROSSLINK_ENC1:
      axis = h->glax->crosslink_axis;
      if (!axis) return refuse(h, HXR_ERR_CYCLIC_READ, par_id), NULL;
      id = PAR_ENC1_POS;
      /* par_id is passed and not id: 1419 selects encoder 1 of the crosslinked axis, while 91
         would select the current axis's. */
      if (reset) *err = encoder_error_flag(h, par_id, reset);
      break;
    case PAR_MA1_POS: *err = &h->glax->rx[0].master_error; break;
    case PAR_MA2_POS: *err = &h->glax->rx[1].master_error; break;
    case PAR_MA3_POS: *err = &h->glax->rx[2].master_error; break;
    case PAR_MA4_POS: *err = &h->glax->rx[3].master_error; break;
    case PAR_MA5_POS: *err = &h->glax->rx[4].master_error; break;
    default:
      break;
  }
  /* A value with a read handler is refused because reading through a bare pointer would bypass
     that handler. Types above R4, such as groups and blocks, are not single values. */
  if (!get_id_ptr(h, axis, id, ref) || !(ref->b8 & HXR_B8_READ) || (ref->b9 & HXR_B9_RDHND) ||
      hxr_ref_type(ref) > HXR_T_R4) {
    *err = &dummy_zero;
    return refuse(h, HXR_ERR_CYCLIC_READ, par_id), NULL;
  }
  return ref->var;
}

void* get_id_ptr_rd(HxrInst* h, uint16_t par_id, HxrIdRef* ref) {
  const int32_t* err;
  return get_id_ptr_rd_local(h, par_id, ref, &err, 0);
}

void* get_id_ptr_wr(HxrInst* h, uint16_t par_id, HxrIdRef* ref) {
  /* The loop flag is required because msg_wr, too, refuses a record without it while ctrl_state is
     set. */
  const int ok = get_id_ptr(h, 0, par_id, ref) && (ref->b8 & HXR_B8_WRITE) && (ref->b9 & HXR_B9_LOOP) &&
                 (ref->b10 & HXR_B10_CYCLIC) && (ref->block ? ref->fb_wr != NULL : ref->handler != NULL) &&
                 ref->handler != hxr_later; /* a ParID not served yet would take values silently */
  if (!ok) return refuse(h, HXR_ERR_CYCLIC_WRITE, par_id), NULL;
  return ref->var;
}

static HxrSrc src_of(const HxrIdRef* ref) {
  /* Narrow table variables need their own width, or a read would take in the neighbouring bytes: a
     UI1 of 5 followed by the bytes 1, 0, 0 would read as 261 on a little-endian target. */
  uint8_t w = HXR_SRC_32;
  if (!ref->block) {
    switch (hxr_ref_type(ref)) {
      case HXR_T_BOOL: case HXR_T_UI1: w = HXR_SRC_U8; break;
      case HXR_T_I1: w = HXR_SRC_I8; break;
      case HXR_T_I2: w = HXR_SRC_I16; break;
      case HXR_T_UI2: w = HXR_SRC_U16; break;
      default: break;
    }
  }
  return (HxrSrc){ref->var, w};
}

int get_ax_pos_ptr_loc(HxrInst* h, HxrPosSrc* out, uint16_t par_id, int reset) {
  if (!par_id) return *out = hxr_pos_zero(), 0;
  HxrIdRef ref;
  const int32_t* err;
  if (!get_id_ptr_rd_local(h, par_id, &ref, &err, reset)) return 1;
  const uint8_t t = hxr_ref_type(&ref);
  HxrPosSrc p;
  p.err = err;
  /* The pair flag is tested before the type, so that an integer with a fraction behind it is not
     bound with the fraction 0. The fraction lies four bytes after the integer, as in HxrPair. */
  if (ref.b10 & HXR_B10_PAIR) {
    p.i = (HxrSrc){ref.var, HXR_SRC_32};
    p.f = (const float*)((const uint8_t*)ref.var + 4);
  } else if (t >= HXR_T_I1 && t <= HXR_T_UI4) {
    p.i = src_of(&ref);
    p.f = &dummy_r4_zero;
  } else if (t == HXR_T_R4) {
    p.i = hxr_src_zero();
    p.f = (const float*)ref.var;
  } else {
    return refuse(h, HXR_ERR_RANGE, par_id), 1;
  }
  *out = p;
  return 0;
}

int get_ax_pos_ptr(HxrInst* h, HxrPosSrc* out, uint16_t par_id) { return get_ax_pos_ptr_loc(h, out, par_id, 0); }
int get_intflo_ptr(HxrInst* h, HxrPosSrc* out, uint16_t par_id) {
  /* Binding with reset clears the encoder's error flag; the flag's address is then replaced, so
     the caller gets a pair that reports no error. */
  if (get_ax_pos_ptr_loc(h, out, par_id, 1)) return 1;
  out->err = &dummy_zero;
  return 0;
}
int get_intflo_ptr_noencerr(HxrInst* h, HxrPosSrc* out, uint16_t par_id) {
  if (get_ax_pos_ptr_loc(h, out, par_id, 0)) return 1;
  out->err = &dummy_zero;
  return 0;
}

int get_i4_ptr_rd(HxrInst* h, HxrSrc* out, uint16_t par_id) {
  if (!par_id) return *out = hxr_src_zero(), 0;
  HxrIdRef ref;
  if (!get_id_ptr_rd(h, par_id, &ref)) return 1;
  /* An R4 would pass through HxrSrc as its raw bits: 1.0 would read as 1065353216. */
  if (hxr_ref_type(&ref) == HXR_T_R4) return refuse(h, HXR_ERR_CYCLIC_READ, par_id), 1;
  *out = src_of(&ref);
  return 0;
}

int get_r4_ptr_rd(HxrInst* h, const float** out, uint16_t par_id) {
  if (!par_id) return *out = &dummy_r4_zero, 0;
  HxrIdRef ref;
  if (!get_id_ptr_rd(h, par_id, &ref)) return 1;
  if (hxr_ref_type(&ref) != HXR_T_R4) return refuse(h, HXR_ERR_CYCLIC_READ, par_id), 1;
  *out = (const float*)ref.var;
  return 0;
}

int check_set_id_ptr_rd(HxrInst* h, uint8_t refused_type, uint16_t par_id, uint32_t* slot, HxrSrc* out,
                        uint8_t* type_out) {
  HxrSrc s = hxr_src_zero();
  uint8_t t = HXR_T_I4;
  if (par_id) {
    HxrIdRef ref;
    if (!get_id_ptr_rd(h, par_id, &ref)) return 1;
    t = hxr_ref_type(&ref);
    if (refused_type && t == refused_type) return refuse(h, HXR_ERR_CYCLIC_READ, par_id), 1;
    s = src_of(&ref);
  }
  *out = s;
  if (type_out) *type_out = t;
  *slot = par_id;
  return 0;
}

int set_parid_varadr(HxrInst* h, uint16_t par_id, uintptr_t address) {
  if (!address || !par_id || par_id > HXR_PARID_MAX) return refuse(h, HXR_ERR_RANGE, par_id), 1;
  HxrParRec* r = &h->parid_tab[par_id];
  const uint8_t t = hxr_rec_type(r);
  /* An axis-relative record is refused because its var is an offset: get_id_ptr would add the new
     address to the axis record. */
  if (r->var == (uintptr_t)&hxr_nil_buf || !(r->b8 & HXR_B8_READ) || (r->b9 & HXR_B9_RDHND) || (r->b10 & HXR_B10_AXIS) ||
      t < HXR_T_BOOL || t > HXR_T_R4)
    return refuse(h, HXR_ERR_CYCLIC_READ, par_id), 1;
  /* Sources bound earlier hold the old address and must be bound again to follow the new one. */
  r->var = address;
  return 0;
}

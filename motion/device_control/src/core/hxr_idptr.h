/* The one resolution of a source or target ParID into pointers in the library: function
 * blocks, send channels, automat masters and trace values bind their inputs through it
 * when the ParID is written, and their cyclic functions only dereference what it gave.
 * A ParID resolves on an axis to a block parameter's slot (its instance must exist) or to
 * its ParID-table variable (0 to 1799; an axis-relative one inside that axis's record);
 * the ParID 0 binds the constants dummy_zero and dummy_r4_zero.
 *
 * A source is read at its own width (BOOL, I1, UI1, I2 and UI2 variables are 1 or 2
 * bytes), widened to a signed 32-bit value; block slots are always 32 bits. A position
 * pair is an integer source plus a float (the next slot of a pair source, the constant
 * 0.0 for an integer source; the constant 0 plus the variable for an R4 source).
 *
 * Every function that refuses has written the error answer (1002, 1017 or 1018 with the
 * ParID as information) and changed nothing. The error flag of a received position (542,
 * 543, 548, 902, 903) is its receive channel's flag of the master's error; an encoder
 * position (91, 756, 423, 578, 1419, and 111 for the position controller's encoder)
 * bound with reset carries its encoder's error flag, cleared at the binding; every other
 * position source has the no-error flag dummy_zero. */
#ifndef HXR_IDPTR_H
#define HXR_IDPTR_H
#include "hxr_fb_base.h"
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

extern const int32_t dummy_zero;
extern const float dummy_r4_zero;

/* What a ParID resolved to. */
typedef struct HxrIdRef {
  void* var;
  uint8_t b8, b9, b10;
  uint8_t block;          /* a block parameter: var is a 32-bit slot */
  HxrHandler handler;     /* a ParID-table record's write handler */
  FbWrHandler fb_wr;      /* a block parameter's write handler */
  void* fb_inst;
  uint16_t fb_index;
  uint16_t par_id;
} HxrIdRef;
static inline uint8_t hxr_ref_type(const HxrIdRef* r) { return (uint8_t)(r->b8 >> 2); }

/* A readable source at its width. */
enum { HXR_SRC_32 = 0, HXR_SRC_U8, HXR_SRC_I8, HXR_SRC_U16, HXR_SRC_I16 };
typedef struct HxrSrc {
  const void* p;
  uint8_t width;
} HxrSrc;
static inline int32_t hxr_src_i32(const HxrSrc* s) {
  switch (s->width) {
    case HXR_SRC_U8: return *(const uint8_t*)s->p;
    case HXR_SRC_I8: return *(const int8_t*)s->p;
    case HXR_SRC_U16: return *(const uint16_t*)s->p;
    case HXR_SRC_I16: return *(const int16_t*)s->p;
    default: return *(const int32_t*)s->p;
  }
}
static inline HxrSrc hxr_src_zero(void) { return (HxrSrc){&dummy_zero, HXR_SRC_32}; }

typedef struct HxrPosSrc {
  HxrSrc i;
  const float* f;
  const int32_t* err; /* error flag of the source, non-zero when its position is invalid */
} HxrPosSrc;
/* Reads a bound position's integer and fraction. */
static inline void hxr_pos_read(const HxrPosSrc* p, int32_t* i, float* f) {
  *i = hxr_src_i32(&p->i);
  *f = *p->f;
}
static inline HxrPosSrc hxr_pos_zero(void) { return (HxrPosSrc){{&dummy_zero, HXR_SRC_32}, &dummy_r4_zero, &dummy_zero}; }

/* 1 and *ref filled when the ParID resolves on axis `axis` (0 the current axis, n the
 * n-th axis of the current interface), else 0; writes no answer. */
int get_id_ptr(HxrInst* h, uint16_t axis, uint16_t par_id, HxrIdRef* ref);
/* A source that may be read cyclically, with the special ParIDs (encoder and network
 * positions, 111, 1198, 1419); *err its error flag. With reset, an encoder source's error
 * flag is cleared first. NULL: refused with 1017. */
void* get_id_ptr_rd_local(HxrInst* h, uint16_t par_id, HxrIdRef* ref, const int32_t** err, int reset);
void* get_id_ptr_rd(HxrInst* h, uint16_t par_id, HxrIdRef* ref);
/* A target that may be written cyclically (writable, loop flag, cyclic flag and a write
 * handler of its own, not the stand-in of a ParID not served yet). NULL: refused with 1018. */
void* get_id_ptr_wr(HxrInst* h, uint16_t par_id, HxrIdRef* ref);
/* Position pairs: 0, or 1 when refused. */
int get_ax_pos_ptr_loc(HxrInst* h, HxrPosSrc* out, uint16_t par_id, int reset);
int get_ax_pos_ptr(HxrInst* h, HxrPosSrc* out, uint16_t par_id);
int get_intflo_ptr(HxrInst* h, HxrPosSrc* out, uint16_t par_id);
int get_intflo_ptr_noencerr(HxrInst* h, HxrPosSrc* out, uint16_t par_id);
/* An integer source (R4 refused) or a float source (R4 only): 0, or 1 when refused. */
int get_i4_ptr_rd(HxrInst* h, HxrSrc* out, uint16_t par_id);
int get_r4_ptr_rd(HxrInst* h, const float** out, uint16_t par_id);
/* Binds a source of any readable type but `refused_type` (0: none refused): its raw
 * pointer and data type, and stores the ParID into *slot. 0, or 1 when refused. */
int check_set_id_ptr_rd(HxrInst* h, uint8_t refused_type, uint16_t par_id, uint32_t* slot, HxrSrc* out,
                        uint8_t* type_out);
/* The encoder record (HxrEncoder) behind a position ParID, or none; and the clearing of
 * that encoder's error flag. */
void* get_encoder_ptr(HxrInst* h, uint16_t par_id);
void reset_ax_pos_enc_error(HxrInst* h, uint16_t par_id);
/* Points the ParID-table variable of par_id at address (for every axis): 0, or 1 when
 * refused (1002 address 0 or ParID 0 or above 1799; 1017 a record without a variable,
 * not readable, with a read handler, per axis or of a type above R4). */
int set_parid_varadr(HxrInst* h, uint16_t par_id, uintptr_t address);

#ifdef __cplusplus
}
#endif
#endif

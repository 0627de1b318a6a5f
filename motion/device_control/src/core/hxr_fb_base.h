/* The records of the drive function blocks that the framework, the block families, the
 * source resolution and the dispatcher share: a parameter write's record, a parameter's
 * and a type's table entry, a decoded block ParID, the decoding and checking of block
 * ParIDs, and the block branch of the parameter dispatcher (a block parameter's read and
 * write), all over the type table that the framework (hxr_fctblk.c, in the layer of the
 * blocks) registers in the instance at start. A block parameter's ParID is type x 512 +
 * parameter index x 8 + instance for instances 0 to 7, and the same for instance - 8
 * plus 30720 for instances 8 to 15. */
#ifndef HXR_FB_BASE_H
#define HXR_FB_BASE_H
#include "hxr_types.h"
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_FB_HIGH_OFFSET 30720u /* instances 8 to 15 */
#define HXR_FB_HIGH_FIRST 33792u
#define HXR_ERR_FB_ACTIVE 1021u   /* "Parameter cannot be written: Function block active" */

/* What a block parameter's write handler receives. `value` holds the request's bytes
 * as its type's reader delivered them (a 1- or 2-byte type fills only its low bytes). */
typedef struct FbWrRec {
  uint16_t par_id;
  uint16_t index;
  uint32_t value;
  void* inst;
  uint8_t b8; /* the parameter's type and access byte (FbParInfo.b8) */
} FbWrRec;
typedef void (*FbWrHandler)(HxrInst* h, const FbWrRec* r);

/* A parameter: its write handler (none for a result) and the descriptor bytes of a ParID
 * record (b8 type and access, b9 loop flag and read handler, b10 cyclic and pair). */
typedef struct FbParInfo {
  FbWrHandler wr;
  uint8_t b8, b9, b10;
} FbParInfo;
#define FB_R HXR_B8_READ
#define FB_W HXR_B8_WRITE
#define FB_RW (HXR_B8_READ | HXR_B8_WRITE)
/* every block parameter may be written while loop control is active and cyclically */
#define FB_PAR(handler, type, access) {handler, (uint8_t)(HXR_T_##type << 2 | (access)), HXR_B9_LOOP, HXR_B10_CYCLIC}
#define FB_PAIR(handler, type, access) \
  {handler, (uint8_t)(HXR_T_##type << 2 | (access)), HXR_B9_LOOP, HXR_B10_CYCLIC | HXR_B10_PAIR}

typedef void (*FbInit)(HxrInst* h, AxisData* ax, void* inst);
typedef struct FbTypeInfo {
  const FbParInfo* par; /* none: an empty type */
  FbInit init;          /* none: a type whose blocks do not run here (refused at creation) */
  uint32_t packed;      /* parameter count (bits 0 to 6), record size in bytes (bits 7 to 17) */
} FbTypeInfo;
#define FB_PACK(count, size) ((uint32_t)(count) | (uint32_t)(size) << 7)
#define FB_COUNT(packed) ((packed) & 0x7Fu)
#define FB_SIZE(packed) ((packed) >> 7 & 0x7FFu)

/* A decoded block ParID. */
typedef struct FbParRef {
  const FbTypeInfo* type;
  void* inst;
  const FbParInfo* par;
  uint16_t index;
  uint8_t type_no, inst_no;
} FbParRef;

/* Type, instance and parameter index of a block ParID (no checks). */
void fctblk_decode(uint16_t par_id, uint8_t* type_no, uint8_t* inst_no, uint16_t* index);
/* 0 and *out filled, or 1 (type above 29, or no type table registered), 2 (instance not
 * created), 3 (parameter index not below the type's count), on the instance table of ax
 * and the type table that the framework registered in h (h->fb_types). */
int fctblk_check_parid(const HxrInst* h, AxisData* ax, uint16_t par_id, FbParRef* out);
/* The slots of an instance, and a write's value widened by the parameter's type. */
static inline uint32_t* fb_slots(void* inst) { return (uint32_t*)inst; }
uint32_t fb_widen(uint8_t b8, uint32_t raw);
/* The plain write handler: stores the value, widened by its type (r->b8), into its slot. */
void fb_wr_plain(HxrInst* h, const FbWrRec* r);
/* A slot's bits as an R4 and an R4's bits for a slot. */
static inline float fb_as_r4(uint32_t v) {
  float f;
  memcpy(&f, &v, 4);
  return f;
}
static inline uint32_t fb_r4_bits(float f) {
  uint32_t v;
  memcpy(&v, &f, 4);
  return v;
}
/* Refuses the write in progress with error `number` and its 4-byte info. */
void fb_refuse(HxrInst* h, uint16_t number, uint32_t info);
/* The block branch of the parameter dispatcher, on the current axis: the dispatcher and
 * the block transfer hand it every ParID outside both tables. */
void fctblk_para_wr_msg(HxrInst* h, uint16_t par_id);
void fctblk_para_rd_msg(HxrInst* h, uint16_t par_id);

#ifdef __cplusplus
}
#endif
#endif

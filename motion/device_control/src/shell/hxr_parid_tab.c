/* The ParID tables, generated from the catalogue rows: each row gives the record's type,
 * access and flags, its handler, and its variable, which is the ParID's plain value (a
 * slot of HxrParVals, per axis or, with flag G, in the instance) unless the list
 * `named` below points it at a member of the axis or instance record. */
#include "hxr_parid_tab.h"
#include "hxr_fifo.h"
#include "hxr_handlers.h"
#include "hxr_msg.h"
#include <string.h>

/* Expands the catalogue rows into a record table and into the group member lists, then turns the
   records into the two lookup tables of an instance. The build first points every entry at the nil
   buffer, then fills one entry per row, and last lets the redirect list replace the variable of
   some entries. A variable is stored either as an absolute address or, with HXR_B10_AXIS set, as
   an offset into AxisData, so that bit decides how the value must be read. Groups find their lists
   by counting, so both expansions must see the rows in the same order. */
#define LATER hxr_later
/* Marks a row without a plain value; 0 cannot do this, because it is the valid offset of the first
   slot. */
#define NO_SLOT 0xFFFFu

typedef struct HxrRow {
  uint16_t id;
  uint8_t type;
  /* ORed into b9 beside the loop and read-handler bits, so its value must not overlap them. */
  uint8_t seg_len;
  const char* access;
  const char* flags;
  HxrHandler handler;
  uint16_t slot;
} HxrRow;

/* Pastes the ParID into a member name, so 1004 becomes offsetof(HxrParVals, p1004); a row whose
   member is absent does not compile. */
#define HXR_SLOT_OF(id) (uint16_t)offsetof(HxrParVals, p##id)
#define HXR_SLOTOFS_NIL(id) NO_SLOT
#define HXR_SLOTOFS_BOOL(id) HXR_SLOT_OF(id)
#define HXR_SLOTOFS_I1(id) HXR_SLOT_OF(id)
#define HXR_SLOTOFS_I2(id) HXR_SLOT_OF(id)
#define HXR_SLOTOFS_I4(id) HXR_SLOT_OF(id)
#define HXR_SLOTOFS_UI1(id) HXR_SLOT_OF(id)
#define HXR_SLOTOFS_UI2(id) HXR_SLOT_OF(id)
#define HXR_SLOTOFS_UI4(id) HXR_SLOT_OF(id)
#define HXR_SLOTOFS_R4(id) HXR_SLOT_OF(id)

static const HxrRow rows[] = {
#define HXR_PAR(id, type, name, access, flags, handler) {id, HXR_T_##type, 0, access, flags, handler, HXR_SLOTOFS_##type(id)},
#define HXR_PAIR(id, name, access, flags, handler) {id, HXR_T_I4, 0, access, flags, handler, HXR_SLOT_OF(id)},
#define HXR_GROUP(id, name, access, flags, handler, ...) {id, HXR_T_GROUP, 0, access, flags, handler, NO_SLOT},
#define HXR_SEG(id, name, access, flags, handler) {id, HXR_T_HANDLER, 6, access, flags, handler, NO_SLOT},
#define HXR_BLOCK(id, name, access, flags, handler) {id, HXR_T_BLOCK, 0, access, flags, handler, NO_SLOT},
#define NC_ONLY(id, type, name)
#include "orv10/parid_rows.h"
#undef HXR_PAR
#undef HXR_PAIR
#undef HXR_GROUP
#undef HXR_SEG
#undef HXR_BLOCK
};
/* NC_ONLY rows expand to nothing and are therefore not counted. */
#define ROW_COUNT (sizeof rows / sizeof rows[0])
_Static_assert(ROW_COUNT == 487 + 8, "the library serves 487 + 8 ParIDs");

/* One list per group, in row order; the last list (the error record's members) belongs
 * to no group. */
const uint16_t id_grp_tab[HXR_GRP_LISTS][HXR_GRP_SLOTS] = {
#define HXR_PAR(...)
#define HXR_PAIR(...)
#define HXR_GROUP(id, name, access, flags, handler, ...) {__VA_ARGS__},
#define HXR_SEG(...)
#define HXR_BLOCK(...)
#include "orv10/parid_rows.h"
    {180, 181},
};

enum { IN_AXIS, IN_INST };
static const struct {
  uint16_t id;
  uint8_t where;
  /* Byte offset from the start of the record that `where` names; it has 16 bits, so a redirected
     member must lie below 65536. */
  uint16_t ofs;
} named[] = {
    {178, IN_AXIS, offsetof(AxisData, status_gen)},
    {179, IN_AXIS, offsetof(AxisData, status_cyc)},
    {180, IN_AXIS, offsetof(AxisData, fifo.last_number)},
    {181, IN_AXIS, offsetof(AxisData, fifo.last_info)},
    {751, IN_AXIS, offsetof(AxisData, sequ_index)},
    {1069, IN_AXIS, offsetof(AxisData, service)},
    {428, IN_AXIS, offsetof(AxisData, spf.out_pos)},
    {1049, IN_AXIS, offsetof(AxisData, spf.out_pos.f)},
    {1186, IN_AXIS, offsetof(AxisData, spf.prof_pos)},
    {1187, IN_AXIS, offsetof(AxisData, spf.prof_v)},
    {1197, IN_AXIS, offsetof(AxisData, crosslink_station)},
    {1198, IN_AXIS, offsetof(AxisData, crosslink_parid)},
    {91, IN_AXIS, offsetof(AxisData, enc[0].act)},
    {423, IN_AXIS, offsetof(AxisData, enc[1].act)},
    {245, IN_AXIS, offsetof(AxisData, enc[0].raw)},
    {246, IN_AXIS, offsetof(AxisData, enc[1].raw)},
    {756, IN_AXIS, offsetof(AxisData, enc[0].filtered)},
    {578, IN_AXIS, offsetof(AxisData, enc[1].filtered)},
    {130, IN_AXIS, offsetof(AxisData, pv.p111.f)},
    {427, IN_AXIS, offsetof(AxisData, enc[1].home_valid[0])},
    {138, IN_INST, offsetof(HxrInst, low_prior_sw0_cycle)},
    {139, IN_INST, offsetof(HxrInst, low_prior_sw0_max_cycle)},
    {757, IN_INST, offsetof(HxrInst, sys_time)},
    {1052, IN_INST, offsetof(HxrInst, boot_state)},
    {517, IN_AXIS, offsetof(AxisData, aut.act)},
    {529, IN_AXIS, offsetof(AxisData, aut.kind)},
    {760, IN_AXIS, offsetof(AxisData, aut.bits)},
    {627, IN_AXIS, offsetof(AxisData, aut.count)},
    {900, IN_AXIS, offsetof(AxisData, aut.status)},
    {633, IN_AXIS, offsetof(AxisData, aut.cam_index)},
    {619, IN_AXIS, offsetof(AxisData, aut.ma_off)},
    {620, IN_AXIS, offsetof(AxisData, aut.sl_off)},
    {771, IN_AXIS, offsetof(AxisData, aut.set_pos)},
    {1067, IN_AXIS, offsetof(AxisData, aut.sl_pos)},
    {1075, IN_AXIS, offsetof(AxisData, aut.x_f)},
    {412, IN_AXIS, offsetof(AxisData, vax.spf.out_pos)},
    {566, IN_AXIS, offsetof(AxisData, aut_v.act)},
    {575, IN_AXIS, offsetof(AxisData, aut_v.kind)},
    {761, IN_AXIS, offsetof(AxisData, aut_v.bits)},
    {628, IN_AXIS, offsetof(AxisData, aut_v.count)},
    {901, IN_AXIS, offsetof(AxisData, aut_v.status)},
    {634, IN_AXIS, offsetof(AxisData, aut_v.cam_index)},
    {621, IN_AXIS, offsetof(AxisData, aut_v.ma_off)},
    {622, IN_AXIS, offsetof(AxisData, aut_v.sl_off)},
    {1068, IN_AXIS, offsetof(AxisData, aut_v.sl_pos)},
    {1076, IN_AXIS, offsetof(AxisData, aut_v.x_f)},
    {413, IN_AXIS, offsetof(AxisData, vax.speed)},
    {630, IN_AXIS, offsetof(AxisData, vax.fifo.last_number)},
    {631, IN_AXIS, offsetof(AxisData, vax.fifo.last_info)},
};

static int has(const char* s, char c) { return strchr(s, c) != NULL; }

/* Needs no axis to exist, since axis variables are entered as offsets. The instance must already
   be at its final address, because library-wide variables are entered as absolute addresses inside
   it. */
void hxr_parid_tab_build(HxrInst* h) {
  /* A ParID without a row keeps this entry: no access bits, no handler, and an address that is not
     null. */
  for (unsigned i = 0; i < HXR_PARID_TAB_SIZE; ++i) h->parid_tab[i] = (HxrParRec){(uintptr_t)&hxr_nil_buf, 0, 0, 0, 0, 0};
  for (unsigned i = 0; i < HXR_HXR_TAB_SIZE; ++i) h->hxr_parid_tab[i] = (HxrParRec){(uintptr_t)&hxr_nil_buf, 0, 0, 0, 0, 0};
  unsigned group = 0;
  for (unsigned i = 0; i < ROW_COUNT; ++i) {
    const HxrRow* w = &rows[i];
    HxrParRec* r = hxr_par_rec(h, w->id);
    r->handler = w->handler;
    r->b8 = (uint8_t)(w->type << 2 | (has(w->access, 'R') ? HXR_B8_READ : 0) | (has(w->access, 'W') ? HXR_B8_WRITE : 0));
    r->b9 = (uint8_t)((has(w->flags, 'L') ? HXR_B9_LOOP : 0) | (has(w->flags, 'H') ? HXR_B9_RDHND : 0) | w->seg_len);
    r->b10 = (uint8_t)((has(w->flags, 'C') ? HXR_B10_CYCLIC : 0) | (has(w->flags, 'P') ? HXR_B10_PAIR : 0));
    if (w->type == HXR_T_GROUP) {
      /* The n-th group row takes the n-th list; the closing list {180, 181} is reached by no row. */
      r->var = (uintptr_t)id_grp_tab[group++];
    } else if (w->slot != NO_SLOT) {
      /* the redirect targets of 1080 to 1089 are library-wide, so that an address can stand in */
      const int global = has(w->flags, 'G') || (w->id >= 1090 && w->id <= 1099);
      if (global) {
        /* The cast comes before the addition, so the slot counts bytes: slot 24 is 24 bytes into
           gv, not 24 records. */
        r->var = (uintptr_t)&h->gv + w->slot;
      } else {
        /* Only the offset within AxisData is kept, so one entry serves all axes of the instance. */
        r->var = offsetof(AxisData, pv) + w->slot;
        r->b10 |= HXR_B10_AXIS;
      }
    }
  }
  /* Has to follow the row loop, which would otherwise overwrite these variables. Type, access,
     flags and handler stay as the row gave them. */
  for (unsigned i = 0; i < sizeof named / sizeof named[0]; ++i) {
    HxrParRec* r = hxr_par_rec(h, named[i].id);
    if (named[i].where == IN_AXIS) {
      r->var = named[i].ofs;
      r->b10 |= HXR_B10_AXIS;
    } else {
      r->var = (uintptr_t)h + named[i].ofs;
      /* A row without flag G has set the axis bit, and with it this absolute address would be
         taken for an offset. */
      r->b10 &= (uint8_t)~HXR_B10_AXIS;
    }
  }
}

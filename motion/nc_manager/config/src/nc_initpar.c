/* INIT parameter modules entered into the NC objects' axis structures, and the drive
 * module data sent to a drive (nc_initpar.h). */
#include "nc_initpar.h"
#include "nc_cfg_util.h"
#include "zr/sm.h"
#include <string.h>


/* Takes parameter modules found by search_next_nc_mod and copies their data blocks into the axis
   structures of the objects they address. read_initpar_mod drives this: it matches a module to
   objects by its header address and by the module name in the deployment records, then enter_one
   runs enter_initpar_dat and, on success, note_entered. The per-object records in ctx->objs carry
   the received mark that the closing check of read_initpar_mod reads. Separately, note_dbl_mod_dat
   records whether drive data exists, and transfer_dbl_mod_dat sends it only if that flag is set. */
#define HDR_LEN 15u /* the header fields up to the node byte */

/* The record shares the element's index in the list's element array; NULL means there is no
   record, and callers then skip the bookkeeping. */
static NC_INITPAR_OBJ* obj_rec(MC_NC_LIST* list, NC_OBJ_ELE* ele, NC_INITPAR_CTX* ctx) {
  if (!ctx->objs || !list->first_element || ele < list->first_element) return NULL;
  uint32_t i = (uint32_t)(ele - list->first_element);
  return i < ctx->nobjs ? &ctx->objs[i] : NULL;
}

uint32_t enter_initpar_dat(MC_NC_LIST* list, NC_OBJ_ELE* ele, ErrorRecord* err, const uint8_t* sec,
                           uint32_t sec_len, const char* mod_name, NC_INITPAR_CTX* ctx) {
  NC_INITPAR_OBJ* orec = obj_rec(list, ele, ctx);
  if (orec) {
    memset(orec->name, 0, sizeof orec->name);
    strncpy(orec->name, mod_name, sizeof orec->name - 1);
  }
  err->Number = 0;
  err->Info = 0;
  if (!sec || sec_len < HDR_LEN) { err->Number = 32091; err->Info = 0; return 1; }
  if (sec[4] != NC_INITPAR_HWID) { err->Number = 32089; err->Info = sec[4]; return 1; }
  if (sec[12] != ele->obj_type) { err->Number = 32090; err->Info = sec[12]; return 1; }
  uint16_t version = (uint16_t)(sec[6] << 8 | sec[7]);
  /* The lowest four bits may differ: 0x1234 and 0x1238 both compare as 0x1230. The section stores
     the version high byte first. */
  if ((version & 0xFFF0u) != (list->version & 0xFFF0u)) { err->Number = 32040; err->Info = version; return 1; }
  uint8_t* data = (uint8_t*)ele->data;
  if (!data) { err->Number = 32091; err->Info = 0; return 1; }
  /* Read once, before any copying, so both passes test against the same limit even if a block
     overwrites these bytes. */
  uint32_t size = nc_rd16(data + 4);
  /* check every block first, then copy */
  for (int pass = 0; pass < 2; ++pass) {
    /* A block is length, target offset, then data; length 0 ends the chain. With a block at 20 of
       length 8 and offset 40, bytes 24 to 31 go to data + 40 and the next block starts at 32. */
    uint32_t pos = 4u + nc_rd16(sec);
    for (;;) {
      if (pos > sec_len || sec_len - pos < 4u) { err->Number = 32091; err->Info = pos; return 1; }
      uint32_t len = nc_rd16(sec + pos), ofs = nc_rd16(sec + pos + 2);
      if (len == 0) break;
      if (sec_len - pos - 4u < len || ofs + len > size) { err->Number = 32091; err->Info = pos; return 1; }
      if (pass == 1) memcpy(data + ofs, sec + pos + 4, len);
      pos += 4u + len;
    }
  }
  return 0;
}

/* After a successful entry: the flag of the object's kind, the object's module record,
 * and the copy of the whole module the first time a flag is set. */
static void note_entered(MC_NC_LIST* list, NC_OBJ_ELE* ele, NC_INITPAR_CTX* ctx, const NC_MOD_PROPS* p,
                         const uint8_t* sec, uint32_t sec_len) {
  NC_INITPAR_OBJ* orec = obj_rec(list, ele, ctx);
  if (orec) {
    orec->hobrint_id = p->hobrint_id;
    orec->received = 1;
  }
  NC_INITPAR_FLAGS* fl = &ctx->flags[ele->obj_type == NC_OBJ_V_AXIS ? 1 : 0];
  /* The flag is set before the allocation, so a failed copy is not tried again for a later module
     of this kind. */
  if (fl->flags & NC_INITPAR_FLAG_ENTERED) return;
  fl->flags |= NC_INITPAR_FLAG_ENTERED;
  uint32_t ofs = (uint32_t)((uintptr_t)sec - p->adr);
  /* The copy runs from the module's start to the end of this section: a section at offset 0x40
     with length 0x80 gives 0xC0 bytes. */
  uint32_t total = ofs + sec_len;
  void* copy = SM_malloc(1, total ? total : 1);
  if (!copy) {
    fl->flags |= NC_INITPAR_FLAG_NOMEM;
    fl->alloc_status = 1;
    return;
  }
  memcpy(copy, (const void*)(uintptr_t)p->adr, total);
  fl->flags |= NC_INITPAR_FLAG_COPIED;
  fl->copy = copy;
  fl->copy_len = total;
  fl->sec2_len = sec_len;
  fl->sec2_ofs = ofs;
}

static void enter_one(MC_NC_LIST* list, NC_OBJ_ELE* ele, NC_INITPAR_CTX* ctx, const NC_MOD_PROPS* p,
                      const uint8_t* sec, uint32_t len) {
  ErrorRecord err = {0, 0, 0};
  if (enter_initpar_dat(list, ele, &err, sec, len, p->name, ctx) != 0) {
    if (ctx->enter_err) ctx->enter_err(list, ele->data, &err);
    return;
  }
  note_entered(list, ele, ctx, p, sec, len);
}

static NC_OBJ_ELE* find_object(MC_NC_LIST* list, uint16_t kind, uint8_t node, uint8_t if_index, uint8_t type,
                               uint8_t channel) {
  /* The count bounds the walk, so it ends even if the module chain is linked into a ring. */
  uint32_t guard = 0;
  for (NC_MOD* m = list->first_module; m && guard < list->module_count; m = m->next, ++guard) {
    if (m->kind != kind || m->node != node || m->if_index != if_index) continue;
    for (uint32_t i = 0; i < NC_ELE_PER_MODULE && m->first_ele; ++i) {
      NC_OBJ_ELE* e = &m->first_ele[i];
      if (e->obj_type == type && e->index == channel) return e;
    }
  }
  return NULL;
}

void read_initpar_mod(MC_NC_LIST* list, NC_INITPAR_CTX* ctx) {
  const NC_ZR_FUNCT* f = ctx->zr_funct;
  NC_DEPL_REC* depl = (NC_DEPL_REC*)list->depl;
  int32_t ndepl = list->depl_count;
  uint32_t pos = 0, handle = 0;
  NC_MOD_PROPS p;
  while (search_next_nc_mod(f, NC_MODTYP_INITPAR, 0, &pos, &handle, &p, NULL) == 0) {
    const uint8_t* sec;
    uint32_t len;
    if (nc_mod_section(f, &p, 2, &sec, &len) != 0 || len < HDR_LEN || sec[4] != NC_INITPAR_HWID) continue;
    /* A node byte of 0 means the header addresses no object; the module can then be entered only
       through a deployment record naming it. */
    if (sec[14] != 0) {
      NC_OBJ_ELE* e = find_object(list, nc_rd16(sec + 8), sec[14], sec[10], sec[12], sec[13]);
      if (e) {
        /* The object also has a deployment record. This is reported, but the module is entered all
           the same. */
        if (e->depl && ctx->enter_err) {
          ErrorRecord err = {0, 32188, 0};
          ctx->enter_err(list, e->data, &err);
        }
        enter_one(list, e, ctx, &p, sec, len);
      }
    }
    size_t nlen = strlen(p.name);
    for (int32_t i = 0; depl && i < ndepl; ++i) {
      /* The reference is compared by length and bytes, so it needs no terminating NUL. */
      const NC_TEXT_REF* r = &depl[i].init_par_mod;
      NC_OBJ_ELE* e = (NC_OBJ_ELE*)depl[i].p_nc_obj_ele;
      if (e && r->len == nlen && memcmp(r->ptr, p.name, nlen) == 0) enter_one(list, e, ctx, &p, sec, len);
    }
  }
  for (int32_t i = 0; depl && i < ndepl; ++i) {
    NC_OBJ_ELE* e = (NC_OBJ_ELE*)depl[i].p_nc_obj_ele;
    if (!depl[i].init_par_mod.len || !e) continue;
    NC_INITPAR_OBJ* orec = obj_rec(list, e, ctx);
    /* Runs after all modules have been seen, because any of them could still have set the received
       mark. */
    if (orec && !orec->received && ctx->enter_err) {
      ErrorRecord err = {0, 32088, 0};
      ctx->enter_err(list, e->data, &err);
    }
  }
}

void note_dbl_mod_dat(MC_NC_LIST* list, const NC_ZR_FUNCT* f) {
  uint32_t pos = 0, handle = 0;
  NC_MOD_PROPS p;
  nc_orvpar_list(list)->module_data =
      search_next_nc_mod(f, NC_MODTYP_DBL, NC_SUBTYP_NCMAN, &pos, &handle, &p, NULL) == 0;
}

uint32_t transfer_dbl_mod_dat(MC_NC_LIST* list, NC_MOD* mod, ErrorRecord* err, const NC_ZR_FUNCT* f,
                              NC_ACYC_WRITE_FN write, void* arg) {
  uint32_t pos = 0, handle = 0;
  NC_MOD_PROPS p;
  if (!list || !nc_orvpar_list(list)->module_data) return 0;
  while (search_next_nc_mod(f, NC_MODTYP_DBL, NC_SUBTYP_NCMAN, &pos, &handle, &p, NULL) == 0) {
    const uint8_t *s0, *s2;
    uint32_t l0, l2;
    if (nc_mod_section(f, &p, 0, &s0, &l0) != 0 || l0 < 33 || s0[32] != mod->node) continue;
    if (nc_mod_section(f, &p, 2, &s2, &l2) != 0 || l2 == 0) continue;
    uint16_t parid = (uint16_t)(s0[30] << 8 | s0[31]);
    /* The total length goes first, low byte first, under the parameter number taken from the
       module's header. */
    uint8_t lenbuf[4] = {(uint8_t)l2, (uint8_t)(l2 >> 8), (uint8_t)(l2 >> 16), (uint8_t)(l2 >> 24)};
    if (write(mod, parid, lenbuf, 4, err, arg) != 0) return 1;
    uint32_t done = 0;
    /* The strict comparison leaves 1 to 252 bytes for the closing write: 600 bytes go out as 252,
       252 and 96, and exactly 252 go out in the closing write alone. */
    while (l2 - done > 252u) {
      if (write(mod, 1070, s2 + done, 252, err, arg) != 0) return 1;
      done += 252;
    }
    if (write(mod, 1071, s2 + done, l2 - done, err, arg) != 0) return 1;
  }
  return 0;
}

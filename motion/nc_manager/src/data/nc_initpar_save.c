/* Saving an axis's INIT parameters (see nc_initpar_save.h). */
#include "data/nc_initpar_save.h"
#include "cmd/nc_action.h"
#include "config/nc_config.h"
#include "config/nc_initpar.h"
#include "data/nc_datmod.h"
#include "data/nc_initpar_load.h"
#include "zr/kvm.h"
#include <string.h>

/* Builds an INIT parameter module from a template image and the axis structure, then installs it
   under the given name. The template is the existing module of that name or, unless must_exist is
   set, the copy kept in the list's INIT context. The work is done in newly allocated memory, and
   the template is only read. fill_descriptors then overwrites those bytes of section 2 that fall
   into the requested range. The idle entry asks for the whole axis structure and reports through
   the channel's error record. */
#define SEC2_IDENT 4u  /* the identification behind the section's first word */

static unsigned fail(ErrorRecord* err, uint16_t number, uint32_t info) {
  err->Number = number;
  err->Info = info;
  return 1;
}

/* The module header holds its numbers big-endian, while the words inside section 2 are read
   little-endian. */
static uint32_t be32(const uint8_t* p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}
static void put_be32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)(v >> 24);
  p[1] = (uint8_t)(v >> 16);
  p[2] = (uint8_t)(v >> 8);
  p[3] = (uint8_t)v;
}

/* Intersects two half-open ranges. Descriptor data at 396 with length 8 and a request from 400
   with length 4 give from 400 and count 4; ranges that merely touch give 0 and leave the outputs
   unset. */
unsigned get_ipar_copy_shift(uint32_t desc_len, uint32_t desc_ofs, uint32_t start, uint32_t length, uint32_t* from,
                             uint32_t* count) {
  const uint32_t lo = desc_ofs > start ? desc_ofs : start;
  const uint32_t end_d = desc_ofs + desc_len, end_r = start + length;
  const uint32_t hi = end_d < end_r ? end_d : end_r;
  if (hi <= lo) return 0;
  *from = lo;
  *count = hi - lo;
  return 1;
}

/* The template: the image, its length, where its section 2 lies, and whether it is an
 * existing module (its identification kept). */
typedef struct TEMPLATE {
  /* Borrowed from the installed module or the INIT context, and not freed here. */
  const uint8_t* image;
  uint32_t length;
  uint32_t sec2_ofs, sec2_len;
  uint8_t mem_type;
  int existing;
} TEMPLATE;

static unsigned existing_template(MC_NC_LIST* l, const NC_MOD_PROPS* p, NC_OBJ_ELE* ele, TEMPLATE* t,
                                  ErrorRecord* err) {
  if (p->mo_type != NC_MO_TYPE_DATA) return fail(err, NC_ERR_INITPAR_NOT_INITPAR, 0);
  uint8_t type = 0, sub = 0;
  const uint32_t st = nc_mod_read_types(&l->zr_funct, p, &type, &sub);
  if (st) return fail(err, 32134u, st);
  if (type != NC_MODTYP_INITPAR) return fail(err, NC_ERR_INITPAR_NOT_INITPAR, type);
  const uint8_t* sec = NULL;
  uint32_t len = 0;
  const uint32_t s2 = nc_mod_section(&l->zr_funct, p, 2, &sec, &len);
  if (s2 || !sec) return fail(err, NC_ERR_INITPAR_SECTION, s2);
  if (len == 0) return fail(err, NC_ERR_INITPAR_EMPTY, 2);
  /* The object type is read at section byte 12, so at least 13 bytes are needed. */
  if (len <= SEC2_IDENT + 8u) return fail(err, NC_ERR_INITPAR_SECTION, len);
  if (sec[SEC2_IDENT] != NC_INITPAR_HWID) return fail(err, NC_ERR_INITPAR_HWID, sec[SEC2_IDENT]);
  if (sec[SEC2_IDENT + 8u] != ele->obj_type) return fail(err, NC_ERR_INITPAR_OBJTYPE, sec[SEC2_IDENT + 8u]);
  const uint8_t* image = (const uint8_t*)(uintptr_t)p->adr;
  t->image = image;
  t->length = be32(image + 14);
  /* Kept as an offset, because the same place is needed again in the new copy. */
  t->sec2_ofs = (uint32_t)(sec - image);
  t->sec2_len = len;
  /* A memory type of 255 is not passed on to the allocation; the default type replaces it. */
  t->mem_type = p->mem_type == 255u ? NC_FILE_MEM_TYPE : p->mem_type;
  t->existing = 1;
  if (t->sec2_ofs + t->sec2_len > t->length) return fail(err, NC_ERR_INITPAR_SECTION, t->length);
  return 0;
}

/* Axis and virtual axis each have a template of their own, at index 0 and 1 of the context's
   flags. It is usable only once entered and with its copy in memory; otherwise the allocation
   status goes into the error. */
static unsigned builtin_template(MC_NC_LIST* l, NC_OBJ_ELE* ele, TEMPLATE* t, ErrorRecord* err) {
  if (ele->obj_type != NC_OBJ_AXIS && ele->obj_type != NC_OBJ_V_AXIS)
    return fail(err, NC_ERR_INITPAR_OBJ_TYPE, ele->obj_type);
  const NC_INITPAR_CTX* ctx = (const NC_INITPAR_CTX*)l->initpar;
  const NC_INITPAR_FLAGS* fl = ctx ? &ctx->flags[ele->obj_type == NC_OBJ_V_AXIS ? 1 : 0] : NULL;
  if (!fl || !(fl->flags & NC_INITPAR_FLAG_ENTERED)) return fail(err, NC_ERR_INITPAR_NO_TEMPLATE, 0);
  if ((fl->flags & NC_INITPAR_FLAG_NOMEM) || !fl->copy) return fail(err, NC_ERR_INITPAR_TEMPLATE_MEM, fl->alloc_status);
  t->image = (const uint8_t*)fl->copy;
  t->length = fl->copy_len;
  t->sec2_ofs = fl->sec2_ofs;
  t->sec2_len = fl->sec2_len;
  t->mem_type = NC_FILE_MEM_TYPE;
  t->existing = 0;
  return 0;
}

/* The axis bytes of the range into every descriptor of section 2; 0, or 1 when a
 * descriptor lies outside the section or the axis structure. */
static unsigned fill_descriptors(uint8_t* sec, uint32_t sec_len, const uint8_t* axis, uint32_t axis_size,
                                 uint32_t start, uint32_t length, ErrorRecord* err) {
  /* The first word plus 4 is where the descriptors start: a word of 20 puts the first one at 24. */
  uint32_t pos = SEC2_IDENT + (uint32_t)(sec[0] | sec[1] << 8);
  for (;;) {
    /* Testing pos first keeps the subtraction from wrapping; the 4 bytes are the descriptor's
       length and axis offset. */
    if (pos > sec_len || sec_len - pos < 4u) return fail(err, 32091u, pos);
    const uint32_t len = (uint32_t)(sec[pos] | sec[pos + 1] << 8), ofs = (uint32_t)(sec[pos + 2] | sec[pos + 3] << 8);
    /* A descriptor of length 0 ends the list. */
    if (len == 0) return 0;
    if (sec_len - pos - 4u < len) return fail(err, 32091u, pos);
    uint32_t from = 0, count = 0;
    /* from - ofs is the distance into the descriptor's data, 4 in the case of 400 and 396. Bytes
       outside the range keep the template's values. */
    if (get_ipar_copy_shift(len, ofs, start, length, &from, &count) && from + count <= axis_size)
      memcpy(sec + pos + 4u + (from - ofs), axis + from, count);
    pos += 4u + len;
  }
}

unsigned rzt_cmd_save_init_par(MC_NC_LIST* l, NC_MOD* mod, NC_OBJ_ELE* ele, ErrorRecord* err, const char* name,
                               uint32_t start, uint32_t length, int must_exist, uint32_t* ident) {
  (void)mod;
  *ident = 0;
  if (!l || !ele || !ele->data || !name) return fail(err, NC_ERR_INITPAR_OBJ_TYPE, 0);
  NC_MOD_PROPS p;
  get_ncmod_properties_by_name(&l->zr_funct, name, &p);
  TEMPLATE t;
  /* Handle and address both 0 mean that no module has this name. */
  if (p.handle != 0 || p.adr != 0) {
    if (existing_template(l, &p, ele, &t, err)) return 1;
  } else if (must_exist) {
    return fail(err, NC_ERR_DATOBJ_BASE, 0);
  } else if (builtin_template(l, ele, &t, err)) {
    return 1;
  }
  USINT packed[8];
  const UINT cs = conv_asc2kvstr(name, packed);
  if (cs) return fail(err, NC_ERR_DATMOD_NAME, cs);
  if (t.length < 48u || t.sec2_ofs + t.sec2_len > t.length) return fail(err, NC_ERR_INITPAR_SECTION, t.length);
  /* Rounded up to a multiple of 4: 50 becomes 52. */
  const uint32_t end = (t.length + 3u) & ~3u;
  const uint32_t size = nc_datmod_size(end);
  UDINT adr = 0;
  if (KvmAllocModuleMemory(size, t.mem_type, &adr) != 0 || !adr) return fail(err, NC_ERR_DATMOD_MEMORY, size);
  uint8_t* m = (uint8_t*)(uintptr_t)adr;
  /* Whatever lies behind the copied image is thereby zero. */
  memset(m, 0, size);
  memcpy(m, t.image, t.length);
  memcpy(m + 4, packed, 8);
  m[30] = m[31] = 0;
  put_be32(m + 14, size);
  m[26] = 0x40;
  const uint32_t sec0 = be32(m + 32);
  /* The second time stamp ends at byte 11 of the section, hence the 12. */
  if (sec0 + 12u <= t.length) {
    uint8_t t5[5];
    nc_get_date_time_t5(t5);
    memcpy(m + sec0 + 1, t5, 5);
    memcpy(m + sec0 + 7, t5, 5);
  }
  uint8_t* sec = m + t.sec2_ofs;
  if (!t.existing) {
    sec[SEC2_IDENT + 6u] = 0xFF;  /* assigned to objects only through the deployment table */
    sec[SEC2_IDENT + 9u] = 0xFF;
    sec[SEC2_IDENT + 10u] = 0;
  }
  const uint8_t* axis = (const uint8_t*)ele->data;
  /* The install runs only after the descriptors are filled. If either step fails the memory is
     still owned here and is freed. */
  if (fill_descriptors(sec, t.sec2_len, axis, nc_get16(axis, 4), start, length, err) ||
      kvmod_checksum_and_install(l, adr, ident, err)) {
    KvmFreeModuleMemory(adr);
    return 1;
  }
  return 0;
}

void nc_idle_save_init_par(MC_NC_LIST* l, NC_MOD* mod, NC_OBJ_ELE* ele) {
  if (!l || !mod || !ele || ele->index >= NC_AXIS_CHANNELS) return;
  ErrorRecord* err = &mod->channel[ele->index].cmd_err;
  memset(err, 0, sizeof *err);
  uint8_t* status = ele->data ? (uint8_t*)ele->data + 152u : NULL;
  if (status) {
    char name[NC_IPR_NAME_SIZE + 1];
    memcpy(name, status + NC_IPR_NAME, NC_IPR_NAME_SIZE);
    name[NC_IPR_NAME_SIZE] = '\0';
    uint32_t ident = 0;
    if (rzt_cmd_save_init_par(l, mod, ele, err, name, 0, nc_get16(ele->data, 4), 0, &ident) == 0)
      nc_put32(status, NC_IPR_IDENT, ident);
  } else {
    err->Number = NC_ERR_INITPAR_OBJ_TYPE;
  }
  /* Set on success and failure alike, after the error record and the ident are written. */
  ele->cmd_end = 2;
}

/* Module look-up for the NC manager's data modules, over the newer handle-based module
 * functions or the older module table, whichever set the start-up found complete. */
#include "nc_config.h"
#include "zr/module.h"
#include "zr/symbols.h"
#include <string.h>

/* Finds data modules by name or by stepping through all of them, and gives access to their
   sections and NC types. nc_zr_funct_find_module_functions must run first, since it fills the
   function pointers and sets use_old_mo_funct, which the other functions branch on. Both ways of
   access end in the same NC_MOD_PROPS, which nc_mod_section and nc_mod_read_types then take as
   input. Section data is handed out as a pointer into the module, not as a copy. A cleared
   NC_MOD_PROPS stands for a module that was not found. */
#define PTR(a) ((const uint8_t*)(uintptr_t)(a))

uint32_t nc_zr_funct_find_module_functions(NC_ZR_FUNCT* f) {
  static const char* const new_names[14] = {
      "_moGetFirst", "_moGetNext", "_moFindByName", "_moHandleToHobrintId", "_moGetNameRef",
      "_moGetModulePtr", "_moGetType", "_moGetMemType", "_moAttach", "_moDetach",
      "_moOffset", "_moReadS", "_moGetVersion", "_moGetRevision"};
  /* Must keep the order of new_names: entry i receives the address found for name i, and bit i of
     the result reports it missing. */
  void** slots[14] = {
      (void**)&f->pMoGetFirst, (void**)&f->pMoGetNext, (void**)&f->pMoFindByName,
      (void**)&f->pMoHandleToHobrintId, (void**)&f->pMoGetNameRef, (void**)&f->pMoGetModulePtr,
      (void**)&f->pMoGetType, (void**)&f->pMoGetMemType, (void**)&f->pMoAttach,
      (void**)&f->pMoDetach, (void**)&f->pMoOffset, (void**)&f->pMoReadS,
      (void**)&f->pMoGetVersion, (void**)&f->pMoGetRevision};
  uint32_t missing = 0;
  for (int i = 0; i < 14; ++i) {
    UDINT a = 0;
    if (sysSymFindByName(new_names[i], &a, NULL) != 0) missing |= 1u << i;
    *slots[i] = (void*)(uintptr_t)a;
  }
  UDINT tab = 0, srch = 0, rd = 0, mt = 0;
  sysSymFindByName("_SS_get_tab", &tab, NULL);
  sysSymFindByName("_MO_modul_search", &srch, NULL);
  sysSymFindByName("MO_read", &rd, NULL);
  sysSymFindByName("MEM_gettyp", &mt, NULL);
  f->pSS_get_tab = (uint32_t(*)(uint32_t, uint32_t*, uint32_t*, uint32_t*))(uintptr_t)tab;
  f->pMO_modul_search = (uint32_t(*)(const char*, uint32_t*))(uintptr_t)srch;
  f->pMO_read = (uint32_t(*)(const char*, uint32_t, uint32_t*, uint32_t*))(uintptr_t)rd;
  f->pMEM_gettyp = (uint32_t(*)(uint32_t, uint8_t*))(uintptr_t)mt;
  f->use_old_mo_funct = 0;
  if (missing == 0) return 0;
  /* MEM_gettyp is not required here; without it props_from_entry reports memory type 255. */
  if (tab && srch && rd) {
    f->use_old_mo_funct = 1;
    return 0;
  }
  /* Neither set is complete. The mask names the missing newer functions: if just _moFindByName
     (index 2) is absent, the result is 4. */
  return missing;
}

/* The older module table; 0 when it cannot be read. */
static const ZR_MO_TAB_ENTRY* old_table(const NC_ZR_FUNCT* f, uint32_t* count) {
  uint32_t tab = 0, n = 0, size = 0;
  *count = 0;
  if (!f->pSS_get_tab || f->pSS_get_tab(ZR_SS_TAB_MODULES, &tab, &n, &size) != 0) return NULL;
  /* Another entry size would mean another layout, and indexing the table would then read wrong
     fields. */
  if (!tab || size != sizeof(ZR_MO_TAB_ENTRY)) return NULL;
  *count = n;
  return (const ZR_MO_TAB_ENTRY*)(uintptr_t)tab;
}

static void props_from_entry(const NC_ZR_FUNCT* f, const ZR_MO_TAB_ENTRY* tab, uint32_t index,
                             NC_MOD_PROPS* p) {
  const ZR_MO_TAB_ENTRY* e = &tab[index];
  p->adr = e->adr;
  /* The older functions have no handles, so the address of the table entry serves as one;
     get_ncmod_properties_by_handle turns it back into an index. */
  p->handle = (uint32_t)(uintptr_t)e;
  p->hobrint_id = index + 1;
  p->mo_type = e->type;
  p->version = (uint16_t)(e->version_hi << 8 | e->version_lo);
  size_t n = 0;
  /* The name in the table may be padded with blanks or fill its field without a NUL, so the copy
     stops at either and adds its own terminator. */
  while (n < sizeof e->name && n < sizeof p->name - 1 && e->name[n] != ' ' && e->name[n] != '\0') {
    p->name[n] = e->name[n];
    ++n;
  }
  p->name[n] = '\0';
  p->mem_type = 255;
  uint8_t mt = 0;
  if (f->pMEM_gettyp && f->pMEM_gettyp(e->adr, &mt) == 0) p->mem_type = mt;
}

void get_ncmod_properties_by_handle(const NC_ZR_FUNCT* f, uint32_t handle, NC_MOD_PROPS* p) {
  memset(p, 0, sizeof *p);
  if (!f || !handle) return;
  if (f->use_old_mo_funct) {
    uint32_t n;
    const ZR_MO_TAB_ENTRY* tab = old_table(f, &n);
    uintptr_t base = (uintptr_t)tab;
    /* Accepts a handle only if it points exactly at the start of an entry; the index check below
       rejects those past the table's end. */
    if (!tab || handle < base || (handle - base) % sizeof(ZR_MO_TAB_ENTRY) != 0) return;
    uint32_t index = (uint32_t)((handle - base) / sizeof(ZR_MO_TAB_ENTRY));
    if (index >= n) return;
    props_from_entry(f, tab, index, p);
    return;
  }
  const char* name = NULL;
  uint8_t v = 0, r = 0, t = 0, mt = 0;
  uint32_t adr = 0, id = 0;
  /* Without an address the record stays all zero, which callers take as not found. The later
     queries are optional and leave their field at 0, or at 255 for the memory type. */
  if (f->pMoGetModulePtr(handle, &adr) != 0) return;
  p->handle = handle;
  p->adr = adr;
  if (f->pMoHandleToHobrintId(handle, &id) == 0) p->hobrint_id = id;
  if (f->pMoGetNameRef(handle, &name) == 0 && name) {
    strncpy(p->name, name, sizeof p->name - 1);
    p->name[sizeof p->name - 1] = '\0';
  }
  f->pMoGetVersion(handle, &v);
  f->pMoGetRevision(handle, &r);
  /* Version 3 with revision 16 gives 0x0310, the same layout as in props_from_entry. */
  p->version = (uint16_t)(v * 256u + r);
  if (f->pMoGetType(handle, &t) == 0) p->mo_type = t;
  p->mem_type = f->pMoGetMemType(handle, &mt) == 0 ? mt : 255;
}

void get_ncmod_properties_by_name(const NC_ZR_FUNCT* f, const char* name, NC_MOD_PROPS* p) {
  uint32_t h = 0;
  memset(p, 0, sizeof *p);
  if (!f || !name) return;
  if (f->use_old_mo_funct) {
    if (!f->pMO_modul_search || f->pMO_modul_search(name, &h) != 0) return;
  } else if (f->pMoFindByName(name, &h) != 0) {
    return;
  }
  /* The older search result goes through the handle check too, so it has to be the address of a
     table entry. */
  get_ncmod_properties_by_handle(f, h, p);
}

uint32_t nc_mod_section(const NC_ZR_FUNCT* f, const NC_MOD_PROPS* p, uint32_t section,
                        const uint8_t** data, uint32_t* length) {
  *data = NULL;
  *length = 0;
  if (f->use_old_mo_funct) {
    uint32_t adr = 0, len = 0;
    /* The older way addresses the module by name, the newer one below by handle with an offset
       from p->adr. */
    uint32_t st = f->pMO_read(p->name, section, &adr, &len);
    if (st != 0) return st;
    *data = PTR(adr);
    *length = len;
    return 0;
  }
  uint32_t ofs = 0, len = 0;
  uint32_t st = f->pMoOffset(p->handle, section, &ofs, &len);
  if (st != 0) return st;
  *data = PTR(p->adr + ofs);
  *length = len;
  return 0;
}

uint32_t nc_mod_read_types(const NC_ZR_FUNCT* f, const NC_MOD_PROPS* p, uint8_t* nc_type, uint8_t* sub_type) {
  uint8_t b[2] = {0, 0};
  uint32_t st;
  if (f->use_old_mo_funct) {
    const uint8_t* d;
    uint32_t len;
    st = nc_mod_section(f, p, 0, &d, &len);
    /* Both type bytes must lie inside section 0 before they are copied. */
    if (st == 0 && len < NC_MODHDR_SUBTYPE_OFS + 1u) st = ZR_MO_ERR_RANGE;
    if (st == 0) memcpy(b, d + NC_MODHDR_TYPE_OFS, 2);
  } else {
    st = f->pMoAttach(p->handle);
    if (st == 0) {
      uint32_t ofs, len;
      st = f->pMoOffset(p->handle, 0, &ofs, &len);
      if (st == 0) st = f->pMoReadS(p->handle, 0, NC_MODHDR_TYPE_OFS, b, 2);
      /* Every successful attach is paired with this detach, also when the offset or the read
         failed. */
      f->pMoDetach(p->handle);
    }
  }
  *nc_type = b[0];
  *sub_type = b[1];
  return st;
}

uint32_t search_nc_mod(const NC_ZR_FUNCT* f, const char* name, uint8_t nc_type, NC_CFG_ERR_REC* err,
                       uint32_t section, const uint8_t** data, uint32_t* length, NC_MOD_PROPS* p) {
  *data = NULL;
  *length = 0;
  get_ncmod_properties_by_name(f, name, p);
  /* Number 0 is an error as well, so callers must go by the return value and not by err->nr, which
     is left untouched on success. */
  if (p->handle == 0 && p->adr == 0) { err->nr = 0; err->info = 0; return 1; }
  if (p->mo_type != NC_MO_TYPE_DATA) { err->nr = 1; err->info = p->mo_type; return 1; }
  uint8_t t, s;
  uint32_t st = nc_mod_read_types(f, p, &t, &s);
  if (st != 0) { err->nr = 3; err->info = st; return 1; }
  /* The info holds the wanted type in the high byte and the found one in the low byte: wanted 3,
     found 5 gives 773. */
  if (t != nc_type) { err->nr = 2; err->info = (uint32_t)nc_type * 256u + t; return 1; }
  st = nc_mod_section(f, p, section, data, length);
  if (st != 0) { err->nr = 4; err->info = st; return 1; }
  if (*length == 0) { err->nr = 5; err->info = section; return 1; }
  return 0;
}

/* 1 when the module's NC module type and sub-type qualify; the sub-type goes to
 * *found_sub then (unless NULL). */
static int types_match(const NC_ZR_FUNCT* f, const NC_MOD_PROPS* p, uint8_t nc_type, uint8_t sub_type,
                       uint8_t* found_sub) {
  uint8_t t, s;
  /* A sub_type of 0 accepts any sub-type. */
  if (nc_mod_read_types(f, p, &t, &s) != 0 || t != nc_type || (sub_type != 0 && s != sub_type)) return 0;
  if (found_sub) *found_sub = s;
  return 1;
}

uint32_t search_next_nc_mod(const NC_ZR_FUNCT* f, uint8_t nc_type, uint8_t sub_type,
                            uint32_t* position, uint32_t* handle, NC_MOD_PROPS* p, uint8_t* found_sub) {
  /* Callers start with position and handle at 0 and pass both back unchanged for the next match.
     The older way advances position, the newer one handle. */
  memset(p, 0, sizeof *p);
  if (!f) return 1;
  if (f->use_old_mo_funct) {
    uint32_t n;
    const ZR_MO_TAB_ENTRY* tab = old_table(f, &n);
    if (!tab) return 1;
    while (*position < n) {
      /* Advanced before the entry is tested, so the next call resumes behind a match instead of
         returning it again. */
      uint32_t i = (*position)++;
      if (tab[i].type != NC_MO_TYPE_DATA || tab[i].adr == 0) continue;
      props_from_entry(f, tab, i, p);
      if (types_match(f, p, nc_type, sub_type, found_sub)) return 0;
    }
    memset(p, 0, sizeof *p);
    return 1;
  }
  uint32_t h = *handle;
  for (;;) {
    uint32_t next = 0;
    uint32_t st = h == 0 ? f->pMoGetFirst(&next) : f->pMoGetNext(h, &next);
    if (st != 0 || next == 0) break;
    h = next;
    *handle = h;
    get_ncmod_properties_by_handle(f, h, p);
    if (p->mo_type != NC_MO_TYPE_DATA || p->adr == 0) continue;
    if (types_match(f, p, nc_type, sub_type, found_sub)) return 0;
  }
  memset(p, 0, sizeof *p);
  return 1;
}

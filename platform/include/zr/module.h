/* The module store: the controller's loaded modules, each with a name (up to 11
 * characters), a module type ('F' = data module), a memory type, a version and a
 * revision, and numbered sections. A module's sections lie one behind the other in
 * one image (section 0 first, each following section 4-byte aligned), so a section's
 * address is the module address plus the section's offset.
 *
 * Two sets of calls reach it, as on the controllers: the newer handle-based set
 * (_moFindByName ... _moHandleToHobrintId) and the older table-based set (_SS_get_tab,
 * _MO_modul_search, MO_read, MEM_gettyp). All of them are also entries of the symbol
 * table (zr/symbols.h), so a test can make either set absent with zr_sym_remove.
 * Reads past the end of a section fail.
 *
 * Tests and the runner install modules with zr_mo_install (the module builder in
 * runtime/modbuild produces the sections). zr_platform_reset() empties the store.
 *
 * Fault points: "module.find" (_moFindByName, _MO_modul_search answer not found),
 * "module.read" (_moReadS and MO_read fail), "module.offset" (_moOffset fails). */
/* Its simulation controls (tests, benchmarks, the runner): zr/sim/module.h. */
#ifndef ZR_MODULE_H
#define ZR_MODULE_H
#include "zr/types.h"
ZR_BEGIN_C

#define ZR_MO_OK            0
#define ZR_MO_ERR_NOTFOUND  0x3201u /* no module of that name / handle */
#define ZR_MO_ERR_SECTION   0x3202u /* no such section */
#define ZR_MO_ERR_RANGE     0x3203u /* read past the section's end */
#define ZR_MO_ERR_PARAM     0x3204u /* null pointer or bad argument */
#define ZR_MO_ERR_END       0x3205u /* _moGetNext: no further module */
#define ZR_MO_ERR_EXISTS    0x3206u /* zr_mo_install: the name is taken */
#define ZR_MO_ERR_ADDRESS   0x3207u /* MEM_gettyp: address in no module */
#define ZR_MO_ERR_NO_MEMORY 0x3208u /* the host ran out of memory; the store is unchanged */

#define ZR_MO_TYPE_DATA 0x46u       /* 'F' */
#define ZR_MO_NAME_MAX  11u

/* Memory types (what MEM_gettyp and _moGetMemType report). */
#define ZR_MEM_DRAM     1u
#define ZR_MEM_SRAM     2u
#define ZR_MEM_USERROM  3u

/* ---- newer module calls --------------------------------------------------------- */
ZR_API UINT _moFindByName(const char* name, UDINT* handle);
ZR_API UINT _moGetFirst(UDINT* handle);
ZR_API UINT _moGetNext(UDINT handle, UDINT* next);
ZR_API UINT _moAttach(UDINT handle);
ZR_API UINT _moDetach(UDINT handle);
/* Offset of a section from the module address, and its length. */
ZR_API UINT _moOffset(UDINT handle, UDINT section, UDINT* offset, UDINT* length);
/* Copies `length` bytes from `offset` within a section; fails past its end. */
ZR_API UINT _moReadS(UDINT handle, UDINT section, UDINT offset, void* dst, UDINT length);
ZR_API UINT _moGetVersion(UDINT handle, USINT* version);
ZR_API UINT _moGetRevision(UDINT handle, USINT* revision);
ZR_API UINT _moGetType(UDINT handle, USINT* type);
ZR_API UINT _moGetMemType(UDINT handle, USINT* mem_type);
ZR_API UINT _moGetModulePtr(UDINT handle, UDINT* address);
ZR_API UINT _moGetNameRef(UDINT handle, const char** name);
ZR_API UINT _moHandleToHobrintId(UDINT handle, UDINT* id);

/* ---- older module calls --------------------------------------------------------- */
/* Code 10: the module table (address, entry count, entry size). Entries are
 * ZR_MO_TAB_ENTRY records in install order; a handle of the older set is the
 * address of an entry. */
#define ZR_SS_TAB_MODULES 10u
typedef struct ZR_MO_TAB_ENTRY {
  UDINT adr;          /* +0 module address */
  USINT type;         /* +4 module type */
  USINT version_hi;   /* +5 version */
  USINT version_lo;   /* +6 revision */
  USINT mem_type;     /* +7 */
  char name[12];      /* +8 blank-padded, not NUL-terminated */
  UDINT length;       /* +20 length of the module image */
  UDINT reserved[2];
} ZR_MO_TAB_ENTRY;
ZR_API UINT _SS_get_tab(UDINT code, UDINT* table, UDINT* count, UDINT* entry_size);
ZR_API UINT _MO_modul_search(const char* name, UDINT* handle);
/* Address and length of a section of the module of that name. */
ZR_API UINT MO_read(const char* name, UDINT section, UDINT* address, UDINT* length);
/* Memory type of the module that contains the address. */
ZR_API UINT MEM_gettyp(UDINT address, USINT* mem_type);
/* 0 when the length bytes from address lie inside one section of a loaded module (a
 * length of 0 counts as 1 byte), else ZR_MO_ERR_ADDRESS. */
ZR_API UINT MEM_range_in_section(UDINT address, UDINT length);


ZR_END_C
#endif

/* The module loader: loads the controller's library modules (our shared objects) with
 * dlopen, calls their entries in the loader's phases, finds modules by name and copies a
 * module under a second name.
 *
 * Module ABI. Every loadable module exports one record, `zr_module_entries`, of type
 * zr_module_info (define it with ZR_MODULE_DEFINE, which also exports it from a module
 * built with hidden visibility):
 *   - construct: constructor entry, called once right after the module is loaded (the
 *     module's static constructors have run by then); may be null;
 *   - init: init entry, called once with each init phase of the boot sequence, in the
 *     order ZR_LOADER_INIT_PHASES gives (0, then 1): every module gets phase 0 before
 *     any module gets phase 1, in load order. A module does whatever a phase means to it
 *     and returns 0 for phases it does not use (a component library acts on 1, the NC
 *     manager on 0 and 1, the motion library and drive control on 1). The result is
 *     recorded (zr_module_init_result) but does not stop the boot;
 *   - exit: exit entry, called at unload with each exit phase (ZR_LOADER_EXIT_PHASES:
 *     1, then 2); may be null. While exit entries run, the communication service's
 *     background and event contexts run on their own threads and the simulated clock
 *     follows the host's (both as before afterwards), so an exit entry that polls for
 *     background work with a time bound on the microsecond counter sees both progress;
 *   - version, revision: what the module store reports for the module;
 *   - sections, section_count (records of ABI 2 only, ZR_MODULE_DEFINE_SECTIONS): data
 *     sections the module carries, section i = sections[i]; a record of ABI 1 has none.
 * A loaded module is also entered into the module store (zr/module.h) under its name,
 * with its data sections, so that _moFindByName and _MO_modul_search find it and read
 * them (names longer than ZR_MO_NAME_MAX are only known to the loader).
 *
 * Phases: modules loaded before zr_loader_boot() take part in the whole sequence; a
 * module loaded or copied while the boot runs joins it from the running phase on; a
 * module loaded after the boot gets every init phase at once. zr_loader_shutdown()
 * calls the exit entries in reverse load order and unloads everything.
 *
 * Copying: zr_module_copy(name, new_name) gives a second, independent instance of a
 * loaded module (own static data, own entries) under the new name: the module's file is
 * copied into the loader's scratch folder and loaded from there. The copy is
 * constructed at once and follows the phase rules above. The same operation is entered
 * into the symbol table as "_CopyKvmModuleByName" (UINT (const char* name,
 * const char* new_name), 0 or a ZR_LD_ERR_ code).
 *
 * zr_platform_reset() shuts the loader down (exit entries first, before the other
 * platform services are reset).
 *
 * Fault points: "loader.load" (zr_module_load fails with ZR_LD_ERR_LOAD),
 * "loader.copy" (zr_module_copy fails with ZR_LD_ERR_COPY). The host running out of
 * memory answers the same statuses, with nothing of the module kept (a module's own
 * entries run outside that rule: what they throw goes on to the caller). */
/* Its simulation controls (tests, benchmarks, the runner): zr/sim/loader.h. */
#ifndef ZR_LOADER_H
#define ZR_LOADER_H
#include "zr/types.h"
ZR_BEGIN_C

#define ZR_MODULE_ABI 1u          /* a record without data sections */
#define ZR_MODULE_ABI_SECTIONS 2u /* a record with data sections appended */
#define ZR_LOADER_NAME_MAX 31u

#define ZR_LD_OK            0u
#define ZR_LD_ERR_PARAM     0x3301u /* null or empty argument, name too long */
#define ZR_LD_ERR_NOTFOUND  0x3302u /* no such file / no loaded module of that name */
#define ZR_LD_ERR_LOAD      0x3303u /* the file could not be loaded (see zr_loader_error) */
#define ZR_LD_ERR_ABI       0x3304u /* no zr_module_entries record, or another ABI */
#define ZR_LD_ERR_EXISTS    0x3305u /* a module of that name is loaded already */
#define ZR_LD_ERR_COPY      0x3306u /* the module file could not be copied */

/* The module store's type for library modules loaded by the loader. */
#define ZR_MO_TYPE_LIBRARY 0x4Cu /* 'L' */

typedef long (*zr_module_phase_fn)(long phase);
typedef void (*zr_module_ctor_fn)(void);

typedef struct zr_module_section {
  const void* data;
  UDINT length;
} zr_module_section;

typedef struct zr_module_info {
  UDINT abi;                   /* ZR_MODULE_ABI */
  const char* name;            /* the module's own name, used when the loader is given none */
  zr_module_ctor_fn construct; /* may be null */
  zr_module_phase_fn init;     /* may be null */
  zr_module_phase_fn exit;     /* may be null */
  USINT version;
  USINT revision;
  /* ABI 2 only: */
  const zr_module_section* sections;
  UDINT section_count;
} zr_module_info;

#define ZR_MODULE_ENTRIES_SYMBOL "zr_module_entries"
/* Defines the module's record: ZR_MODULE_DEFINE("KsCom", NULL, lib_init, libraryExit, 5, 9); */
#define ZR_MODULE_DEFINE(NAME, CTOR, INIT, EXIT, VERSION, REVISION)                     \
  ZR_EXTERN_C __attribute__((visibility("default"))) const zr_module_info              \
      zr_module_entries = {ZR_MODULE_ABI, NAME, CTOR, INIT, EXIT, VERSION, REVISION, 0, 0}
/* The same with data sections: an array of zr_module_section and its length. */
#define ZR_MODULE_DEFINE_SECTIONS(NAME, CTOR, INIT, EXIT, VERSION, REVISION, SECTIONS, COUNT)  \
  ZR_EXTERN_C __attribute__((visibility("default"))) const zr_module_info                      \
      zr_module_entries = {ZR_MODULE_ABI_SECTIONS, NAME, CTOR, INIT, EXIT, VERSION, REVISION, \
                           SECTIONS, COUNT}

/* The boot sequence's phases and the exit phases, in call order. */
#define ZR_LOADER_INIT_PHASE_COUNT 2u
#define ZR_LOADER_INIT_PHASES {0L, 1L}
#define ZR_LOADER_EXIT_PHASE_COUNT 2u
#define ZR_LOADER_EXIT_PHASES {1L, 2L}


ZR_END_C
#endif

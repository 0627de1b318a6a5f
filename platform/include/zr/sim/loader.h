/* Driving the module loader (zr/loader.h): tests and the runner load, copy and unload
 * modules, run the boot sequence and shut it down, and look loaded modules up. */
#ifndef ZR_SIM_LOADER_H
#define ZR_SIM_LOADER_H
#include "zr/loader.h"
ZR_BEGIN_C
typedef struct zr_module zr_module; /* a loaded module (opaque) */

/* Loads the shared object at `path` as module `name` (null: the record's name), calls
 * its constructor entry and, when the boot has already run, its init entry with every
 * init phase. *out (may be null) receives the module. */
ZR_API UINT zr_module_load(const char* path, const char* name, zr_module** out);
/* Loads a second instance of loaded module `name` under `new_name` (see above). */
ZR_API UINT zr_module_copy(const char* name, const char* new_name, zr_module** out);
/* Exit entries of that module, then it is unloaded. */
ZR_API UINT zr_module_unload(const char* name);

/* Runs the boot sequence over the loaded modules (once; later calls do nothing). */
ZR_API void zr_loader_boot(void);
/* Exit entries in reverse load order, every module unloaded, the boot may run again. */
ZR_API void zr_loader_shutdown(void);

/* Look-up by name (exact); null when no module of that name is loaded. */
ZR_API zr_module* zr_module_find(const char* name);
ZR_API UDINT zr_module_count(void);
/* Module i in load order (0 = first), or null. */
ZR_API zr_module* zr_module_at(UDINT i);
ZR_API const char* zr_module_name(const zr_module* m);
ZR_API const char* zr_module_path(const zr_module* m);
ZR_API const zr_module_info* zr_module_entries_of(const zr_module* m);
/* Address of an exported symbol of the module, or null. */
ZR_API void* zr_module_symbol(const zr_module* m, const char* symbol);
/* Result of the module's init entry for `phase` (0 when it was not called). */
ZR_API long zr_module_init_result(const zr_module* m, long phase);
/* TRUE once the module's init entry was called with every init phase. */
ZR_API BOOL zr_module_initialised(const zr_module* m);

/* The names that a look-up by name (zr_module_find, the module store's look-ups by
 * name) did not find, each once in the order first missed, since the platform's reset
 * (at most 256): the runner tells from them a module that looks for a library under a
 * name that no loaded module has. */
ZR_API UDINT zr_module_missed_count(void);
/* Missed name i (0 = first), or null. */
ZR_API const char* zr_module_missed(UDINT i);

/* The reason of the last failed load or copy (empty when none). */
ZR_API const char* zr_loader_error(void);
ZR_END_C
#endif

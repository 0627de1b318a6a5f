/* The application module ABI of the simulation runner zrsim.
 *
 * An application is a shared object that the runner loads through the platform's loader
 * after the library modules. It exports one record, `zr_app_entries` (define it with
 * ZR_APP_DEFINE, which also defines the loader's module record, so the application is a
 * module the loader knows by its name):
 *   - variables: the application's process variables, which the runner declares in the
 *     platform's variable table (zr/pv.h) before the libraries' init phases run, so that
 *     libraries find them by name; the configuration file may give them start values;
 *   - init: called once after the boot (every library's init phases), before the first
 *     cycle; a result other than 0 stops the runner (nothing is cycled);
 *   - cyclic[k - 1]: the cyclic program of task class k (1..8, null: none), called once
 *     per cycle of that class on the simulated clock (classes due at the same time run
 *     in class order, class 1 first: its priority is the highest); between cycles the
 *     runner pumps the communication
 *     service's background context and event delivery once each;
 *   - exit: called once after the last cycle, before the libraries are unloaded.
 *
 * A variable is elementary (iec_type, with chars for STRING/WSTRING), an array of
 * `elements` of those (ARRAY[0..elements-1]; 0 = no array), or of any type that the
 * `type` function builds with the zr_pv_* calls (then iec_type, chars and elements are
 * not used; the function is called at each declaration, after the table was reset).
 *
 *   static UDINT count;
 *   static const zr_app_variable vars[] = {{"demo_count", &count, ZR_IEC_UDINT, 0, 0, NULL}};
 *   static void fast(void) { ++count; }
 *   ZR_APP_DEFINE("demo", vars, 1, NULL, ZR_APP_CYCLIC(fast), NULL);
 */
#ifndef ZRSIM_APP_H
#define ZRSIM_APP_H
#include "zr/sim/loader.h"
#include "zr/sim/pv.h"
ZR_BEGIN_C

#define ZR_APP_ABI 1u
#define ZR_APP_TASK_CLASSES 8u

typedef struct zr_app_variable {
  const char* name;
  void* address;
  UDINT iec_type;                     /* IEC_TYPE code of the element */
  UDINT chars;                        /* STRING[chars] / WSTRING[chars] */
  UDINT elements;                     /* 0: not an array */
  const zr_pv_type* (*type)(void);    /* optional full type description */
} zr_app_variable;

typedef void (*zr_app_cyclic_fn)(void);

typedef struct zr_app_info {
  UDINT abi;                          /* ZR_APP_ABI */
  const char* name;
  const zr_app_variable* variables;
  UDINT variable_count;
  long (*init)(void);
  zr_app_cyclic_fn cyclic[ZR_APP_TASK_CLASSES];
  void (*exit)(void);
} zr_app_info;

#define ZR_APP_ENTRIES_SYMBOL "zr_app_entries"
/* ZR_APP_CYCLIC(c1, c2, ...): the cyclic programs of task classes 1, 2, ... */
#define ZR_APP_CYCLIC(...) {__VA_ARGS__}
#define ZR_APP_DEFINE(NAME, VARS, VAR_COUNT, INIT, CYCLIC, EXIT)                        \
  ZR_MODULE_DEFINE(NAME, NULL, NULL, NULL, 1, 0);                                      \
  ZR_EXTERN_C __attribute__((visibility("default"))) const zr_app_info zr_app_entries = \
      {ZR_APP_ABI, NAME, VARS, VAR_COUNT, INIT, CYCLIC, EXIT}

ZR_END_C
#endif

/* An application for the runner tests whose first cycle calls a block of the KsThrow
 * library that throws; nothing catches the exception on its way out. */
#include "zrsim/app.h"

static UDINT cycles;
static const zr_app_variable variables[] = {{"throw_cycles", &cycles, ZR_IEC_UDINT, 0, 0, NULL}};
static void (*throw_call)(void);

static long throw_init(void) {
  zr_module* m = zr_module_find("KsThrow");
  throw_call = m != NULL ? (void (*)(void))zr_module_symbol(m, "KsThrowCall") : NULL;
  return throw_call != NULL ? 0 : 1;
}
static void throw_cycle(void) {
  ++cycles;
  throw_call();
}

ZR_APP_DEFINE("throwing", variables, 1, throw_init, ZR_APP_CYCLIC(throw_cycle), NULL);

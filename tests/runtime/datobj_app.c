/* An application for the runner tests that keeps a counter in a data object: at its
 * start it finds the object "count" (or creates it, 4 bytes of user RAM, option 7) and
 * counts every cycle in it, so a test sees whether the object came back from the last
 * run. counter_value shows the count, counter_option the object's option. */
#include "zr/datobj.h"
#include "zrsim/app.h"

static UDINT value;
static UDINT option;
static UDINT* counter;
static const zr_app_variable variables[] = {{"counter_value", &value, ZR_IEC_UDINT, 0, 0, NULL},
                                            {"counter_option", &option, ZR_IEC_UDINT, 0, 0, NULL}};

static long counter_init(void) {
  DatObjInfo_typ info = {0};
  info.enable = 1;
  info.pName = "count";
  DatObjInfo(&info);
  if (info.status == 0) {
    counter = (UDINT*)(uintptr_t)info.pDatObjMem;
    option = info.Option;
  } else {
    DatObjCreate_typ create = {0};
    create.enable = 1;
    create.pName = "count";
    create.len = sizeof(UDINT);
    create.MemType = DATOBJ_MEM_USRRAM;
    create.Option = 7;
    DatObjCreate(&create);
    if (create.status != 0) return 1;
    counter = (UDINT*)(uintptr_t)create.pDatObjMem;
    option = 7;
  }
  value = *counter;
  return 0;
}
static void counter_cycle(void) { value = ++*counter; }

ZR_APP_DEFINE("counter", variables, 2, counter_init, ZR_APP_CYCLIC(counter_cycle), NULL);

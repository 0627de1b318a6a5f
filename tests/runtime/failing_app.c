/* An application for the runner tests whose init fails: the runner must not cycle it. */
#include "zr/syslog.h"
#include "zrsim/app.h"

static UDINT cycles;
static const zr_app_variable variables[] = {{"fail_cycles", &cycles, ZR_IEC_UDINT, 0, 0, NULL}};
static long fail_init(void) { return 5; }
static void fail_cycle(void) { ++cycles; ER_write_string(7201, cycles, 3, "cycled"); }
static void fail_exit(void) { ER_write_string(7202, 0, 3, "exit"); }

ZR_APP_DEFINE("failing", variables, 1, fail_init, ZR_APP_CYCLIC(fail_cycle), fail_exit);

/* A runner application that shows the log screen on its own: the configuration part
 * of the demo (examples/demo/kscom_demo.c: links, a legacy import, exports and imports
 * through KsCom's blocks) runs in the fast task, and the log screen
 * (kscom_logger_screen.c) pages and filters the diagnostic log in the same task.
 *   build/default/runtime/zrsim/zrsim examples/kscom_logger/zrsim.toml */
#include "KsComLogger.h"
#include "zrsim/app.h"

long kscom_demo_init(void);
void kscom_demo_cycle(void);
void kscom_demo_exit(void);
long kscom_logger_init(void);
void kscom_logger_cycle(void);
void kscom_logger_exit(void);
const zr_pv_type* kscom_logger_variable(void);
extern KsComLoggerUI_typ kscom_log_screen;

static const zr_app_variable variables[] = {
    {"LogScreen", &kscom_log_screen, 0, 0, 0, kscom_logger_variable},
};

static long app_init(void) {
  if (kscom_demo_init() != 0) return 1;
  return kscom_logger_init() != 0 ? 1 : 0;
}

static void fast_cycle(void) {
  kscom_demo_cycle();
  kscom_logger_cycle();
}

static void app_exit(void) {
  kscom_logger_exit();
  kscom_demo_exit();
}

ZR_APP_DEFINE("kscom_logger", variables, 1, app_init, ZR_APP_CYCLIC(fast_cycle), app_exit);

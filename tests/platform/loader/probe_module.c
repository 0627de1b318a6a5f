/* A module for the loader tests: each entry writes one system-logger entry (number 7001
 * constructor, 7002 init, 7003 exit; information = phase; text = the instance's tag), so
 * a test can read back which entries ran, in which order and with which phases. An
 * instance can be told to copy a module during its phase 0, as the NC manager does. */
#include <stdio.h>
#include <string.h>
#include "zr/sim/loader.h"
#include "zr/sim/syslog.h"

static char g_tag[32] = "probe";
static int g_init_calls;
static char g_copy_from[32];
static char g_copy_to[32];
static UINT g_copy_result = 0xFFFFu;

static void probe_construct(void) { ER_write_string(7001, 0, 3, g_tag); }

static long probe_init(long phase) {
  ++g_init_calls;
  ER_write_string(7002, (UDINT)phase, 3, g_tag);
  if (phase == 0 && g_copy_from[0] != '\0')
    g_copy_result = zr_module_copy(g_copy_from, g_copy_to, NULL);
  return phase == 1 ? 11 : 0;
}

static long probe_exit(long phase) {
  ER_write_string(7003, (UDINT)phase, 3, g_tag);
  return 0;
}

ZR_MODULE_DEFINE("probe", probe_construct, probe_init, probe_exit, 2, 7);

__attribute__((visibility("default"))) void probe_set_tag(const char* tag) {
  snprintf(g_tag, sizeof g_tag, "%s", tag);
}
__attribute__((visibility("default"))) int probe_init_calls(void) { return g_init_calls; }
__attribute__((visibility("default"))) void probe_copy_in_phase0(const char* from, const char* to) {
  snprintf(g_copy_from, sizeof g_copy_from, "%s", from);
  snprintf(g_copy_to, sizeof g_copy_to, "%s", to);
}
__attribute__((visibility("default"))) UINT probe_copy_result(void) { return g_copy_result; }

/* The demo application for the simulation runner. Its cyclic program in task class 1
 * (10 ms) calls, once per cycle as an IEC program calls blocks:
 *   - the communication base library's link and configuration-manager blocks
 *     (kscom_demo.c: links registries, imports a legacy configuration, exports the
 *     configuration to USER and imports it back);
 *   - its log screen (kscom_logger_screen.c: KsComLoggerUI pages and filters the
 *     diagnostic log and prints what an operator screen shows);
 *   - the recipe library's blocks (recipe_demo.c: saves recipe_speed and recipe_temp
 *     as a CSV recipe on USER, changes them and loads them back; recipe_state);
 *   - the alarm library's blocks (vigil_demo.c: a core and a persistent history on
 *     "Line1" raise, acknowledge and reset alarms and export the history to USER;
 *     vigil_state, vigil_history, vigil_names), then its command blocks
 *     (vigil_blocks_demo.c: KsVigilAcknowledgeAll acknowledges what is left, KsVigilQuery
 *     pages through the stored alarms; vigil_blocks), and its alarm-list screen
 *     (vigil_list_screen_demo.c: pages 25 alarms and acknowledges one; vigil_screen) and
 *     its history screen (vigil_history_screen_demo.c: the newest rows of the history;
 *     vigil_history_screen);
 *   - the motion library's blocks (motion_demo.c: powers, homes and moves X1 and X2,
 *     gears X2 to X1 and couples it by a rise-and-dwell cam, in a sequence of named
 *     phases, logs both positions and velocities every 100 ms and writes "motion.csv" on
 *     USER; motion_state);
 *   - and, when its cycle count reaches demo_limit, writes "demo.txt" on the file device
 *     USER with the file library's blocks.
 * A second program in task class 4 (100 ms) counts its own cycles. demo_state,
 * kscom_state and screen_state tell the operator what happens. */
#include <stdio.h>
#include <string.h>
#include "file_writer.h"
#include "zr/sim/syslog.h"
#include "zr/sim/pv.h"
#include "zrsim/app.h"
#include "KsComLogger.h"

long kscom_demo_init(void);
void kscom_demo_cycle(void);
void kscom_demo_exit(void);
const char* kscom_demo_state(void);
long kscom_logger_init(void);
void kscom_logger_cycle(void);
void kscom_logger_exit(void);
const char* kscom_logger_state(void);
const zr_pv_type* kscom_logger_variable(void);
long warden_demo_init(void);
void warden_demo_cycle(void);
void warden_demo_exit(void);
const char* warden_demo_state(void);
const char* warden_demo_login(void);
const char* warden_demo_refusal(void);
const char* warden_demo_screen(void);
void nc_axes_demo_init(void);
void nc_axes_demo_cycle(void);
const char* nc_axes_demo_state(void);
void motion_demo_init(void);
void motion_demo_cycle(void);
const char* motion_demo_state(void);
extern KsComLoggerUI_typ kscom_log_screen;
long recipe_demo_init(void);
void recipe_demo_cycle(void);
void recipe_demo_exit(void);
extern REAL recipe_speed;
extern DINT recipe_temp;
extern char recipe_state[81];
long vigil_demo_init(void);
void vigil_demo_cycle(void);
void vigil_demo_exit(void);
extern char vigil_state[81];
extern char vigil_history[81];
extern char vigil_names[5][21];
long vigil_blocks_demo_init(void);
void vigil_blocks_demo_cycle(void);
void vigil_blocks_demo_exit(void);
extern char vigil_blocks[81];
extern char vigil_page_names[3][21];
extern DINT vigil_page_changes[3];
extern char vigil_page_messages[3][41];
long vigil_list_screen_demo_init(void);
void vigil_list_screen_demo_cycle(void);
void vigil_list_screen_demo_exit(void);
extern char vigil_screen[81];
long vigil_history_screen_demo_init(void);
void vigil_history_screen_demo_cycle(void);
void vigil_history_screen_demo_exit(void);
extern char vigil_history_screen[81];

static UDINT demo_count;
static UDINT demo_limit = 100;
static UDINT demo_slow;
static char demo_state[41];
static char kscom_state[81];
static char screen_state[81];
static char warden_state[81];
static char warden_login[81];
static char warden_screen[81];
static char warden_refusal[81];
static char nc_axes[121];
static char motion_state[121];

static const zr_app_variable variables[] = {
    {"demo_count", &demo_count, ZR_IEC_UDINT, 0, 0, NULL},
    {"demo_limit", &demo_limit, ZR_IEC_UDINT, 0, 0, NULL},
    {"demo_slow", &demo_slow, ZR_IEC_UDINT, 0, 0, NULL},
    {"demo_state", demo_state, ZR_IEC_STRING, 40, 0, NULL},
    {"kscom_state", kscom_state, ZR_IEC_STRING, 80, 0, NULL},
    {"screen_state", screen_state, ZR_IEC_STRING, 80, 0, NULL},
    {"nc_axes", nc_axes, ZR_IEC_STRING, 120, 0, NULL},
    {"motion_state", motion_state, ZR_IEC_STRING, 120, 0, NULL},
    {"LogScreen", &kscom_log_screen, 0, 0, 0, kscom_logger_variable},
    {"recipe_speed", &recipe_speed, ZR_IEC_REAL, 0, 0, NULL},
    {"recipe_temp", &recipe_temp, ZR_IEC_DINT, 0, 0, NULL},
    {"recipe_state", recipe_state, ZR_IEC_STRING, 80, 0, NULL},
    {"warden_state", warden_state, ZR_IEC_STRING, 80, 0, NULL},
    {"warden_login", warden_login, ZR_IEC_STRING, 80, 0, NULL},
    {"warden_screen", warden_screen, ZR_IEC_STRING, 80, 0, NULL},
    {"warden_refusal", warden_refusal, ZR_IEC_STRING, 80, 0, NULL},
    {"vigil_state", vigil_state, ZR_IEC_STRING, 80, 0, NULL},
    {"vigil_history", vigil_history, ZR_IEC_STRING, 80, 0, NULL},
    {"vigil_names", vigil_names, ZR_IEC_STRING, 20, 5, NULL},
    {"vigil_blocks", vigil_blocks, ZR_IEC_STRING, 80, 0, NULL},
    {"vigil_page_names", vigil_page_names, ZR_IEC_STRING, 20, 3, NULL},
    {"vigil_page_changes", vigil_page_changes, ZR_IEC_DINT, 0, 3, NULL},
    {"vigil_page_messages", vigil_page_messages, ZR_IEC_STRING, 40, 3, NULL},
    {"vigil_screen", vigil_screen, ZR_IEC_STRING, 80, 0, NULL},
    {"vigil_history_screen", vigil_history_screen, ZR_IEC_STRING, 80, 0, NULL},
};

enum { IDLE, WRITING, DONE, FAILED };
static int step;
static char text[64];
static demo_file_writer writer;

/* A status text into its variable only when it differs from what the variable shows
 * (compared within the variable's length), as a program writes an output. */
static void show(char* field, size_t size, const char* text) {
  if (strncmp(field, text, size - 1) != 0) snprintf(field, size, "%s", text);
}

static void set_state(const char* s) { show(demo_state, sizeof demo_state, s); }

static void write_file(void) {
  if (step != WRITING) return;
  int r = demo_file_writer_step(&writer);
  if (r > 0) {
    step = DONE;
    set_state("demo.txt written on USER");
    ER_write_string(50000, demo_count, 3, "demo: demo.txt written on USER");
  } else if (r < 0) {
    char msg[41];
    snprintf(msg, sizeof msg, "%s failed (%u)", writer.what, (unsigned)writer.status);
    set_state(msg);
    ER_write_string(50001, writer.status, 1, msg);
    step = FAILED;
  }
}

static long demo_init(void) {
  set_state("counting");
  nc_axes_demo_init();
  motion_demo_init();
  if (kscom_demo_init() != 0) return 1;
  if (recipe_demo_init() != 0) return 1;
  if (warden_demo_init() != 0) return 1;
  if (vigil_demo_init() != 0) return 1;
  if (vigil_blocks_demo_init() != 0) return 1;
  if (vigil_list_screen_demo_init() != 0) return 1;
  if (vigil_history_screen_demo_init() != 0) return 1;
  return kscom_logger_init() != 0 ? 1 : 0;
}

static void demo_exit(void) {
  vigil_list_screen_demo_exit();  /* before the core, whose registry holds the screen's */
  vigil_history_screen_demo_exit();
  vigil_blocks_demo_exit();
  vigil_demo_exit();
  recipe_demo_exit();
  kscom_logger_exit();
  warden_demo_exit();
  kscom_demo_exit();
}

static void fast_cycle(void) {
  ++demo_count;
  if (step == IDLE && demo_count >= demo_limit) {
    snprintf(text, sizeof text, "cycles=%u\n", (unsigned)demo_count);
    set_state("writing demo.txt");
    demo_file_writer_start(&writer, "USER", "demo.txt", text);
    step = WRITING;
  }
  write_file();
  kscom_demo_cycle();
  kscom_logger_cycle();
  recipe_demo_cycle();
  show(kscom_state, sizeof kscom_state, kscom_demo_state());
  show(screen_state, sizeof screen_state, kscom_logger_state());
  warden_demo_cycle();
  show(warden_state, sizeof warden_state, warden_demo_state());
  show(warden_login, sizeof warden_login, warden_demo_login());
  show(warden_refusal, sizeof warden_refusal, warden_demo_refusal());
  show(warden_screen, sizeof warden_screen, warden_demo_screen());
  vigil_demo_cycle();
  vigil_blocks_demo_cycle();
  vigil_list_screen_demo_cycle();
  vigil_history_screen_demo_cycle();
  nc_axes_demo_cycle();
  show(nc_axes, sizeof nc_axes, nc_axes_demo_state());
  motion_demo_cycle();
  show(motion_state, sizeof motion_state, motion_demo_state());
}

static void slow_cycle(void) { ++demo_slow; }

ZR_APP_DEFINE("demo", variables, sizeof variables / sizeof variables[0], demo_init,
              ZR_APP_CYCLIC(fast_cycle, NULL, NULL, slow_cycle), demo_exit);

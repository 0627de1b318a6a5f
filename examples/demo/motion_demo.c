/* The demo's motion part: the motion library's blocks (Orv10_MC, found through the
 * loader by name) run the axes X1 and X2 through a sequence of phases, one block step
 * per 10 ms cycle as an IEC program calls them:
 *   - power: MC_Power switches X1 and X2 on; until a homing phase exists the software
 *     limits of X1 are switched off (MC_WriteParameter 1014), so that X1 may move
 *     without a home position;
 *   - move:  MC_MoveAbsolute moves X1 to 90.0 and waits for its Done.
 * A later phase (home, gear, cam) is one more entry of `phases` below: a name and a step
 * that answers 1 when the phase has ended, 0 while it runs, -1 when it failed.
 *
 * Every 100 ms of simulated time (ten cycles, t_ms counted from the application's start)
 * a line "t_ms;phase;X1;X2" with both positions from MC_ReadActualPosition (three
 * decimals) is kept, from the cycle the axes are handed out; once the sequence has ended
 * (or failed) and its next line is kept, the lines go to "motion.csv" on the file device
 * USER, after the header. MC_KV_ReadAxisError shows X2's pending errors (counts and the current error)
 * in the state text. */
#include <stdio.h>
#include <string.h>
#include "file_writer.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_axis_error.h"
#include "orv10/mc/mc_move.h"
#include "orv10/nc_list.h"
#include "zr/nc.h"
#include "zr/sim/loader.h"

#define CYCLE_MS 10u       /* the demo's fast task class */
#define LOG_EVERY 10u      /* cycles between two lines: 100 ms */
#define TARGET_X1 90.0f

typedef void (*power_fn)(MC_Power_typ*);
typedef void (*write_par_fn)(MC_WriteParameter_typ*);
typedef void (*move_abs_fn)(MC_MoveAbsolute_typ*);
typedef void (*read_pos_fn)(MC_ReadActualPosition_typ*);
typedef void (*read_err_fn)(MC_KV_ReadAxisError_typ*);

static struct {
  power_fn power;
  write_par_fn write_par;
  move_abs_fn move_abs;
  read_pos_fn read_pos;
  read_err_fn read_err;
} mc;

static ORV10AXIS_typ* axes[2];
static MC_Power_typ power[2];
static MC_WriteParameter_typ limits;
static MC_MoveAbsolute_typ move;
static MC_ReadActualPosition_typ pos[2];
static MC_KV_ReadAxisError_typ x2_errors;

/* ---- the phases ---------------------------------------------------------------- */

static int power_step(void) {
  int on = 1;
  for (int i = 0; i < 2; ++i) {
    power[i].Axis = axes[i];
    power[i].Enable = 1;
    mc.power(&power[i]);
    if (power[i].Error) return -1;
    on = on && power[i].Status;
  }
  if (!on) return 0;
  limits.Axis = axes[0];
  limits.ParameterNumber = 1014;  /* software limits ignored */
  limits.Value = 1.0f;
  limits.Execute = 1;
  mc.write_par(&limits);
  if (limits.Error) return -1;
  return limits.Done ? 1 : 0;
}

static int move_step(void) {
  move.Axis = axes[0];
  move.Position = TARGET_X1;
  move.Velocity = 45.0f;
  move.Acceleration = move.Deceleration = 90.0f;
  move.Execute = 1;
  mc.move_abs(&move);
  if (move.Error) return -1;
  return move.Done ? 1 : 0;
}

typedef struct motion_phase {
  const char* name;
  int (*step)(void);
} motion_phase;

static const motion_phase phases[] = {
    {"power", power_step},
    {"move", move_step},
};
#define PHASES (sizeof phases / sizeof phases[0])

/* ---- the sequence, the log and the state text ---------------------------------- */

enum { WAITING, RUNNING, ENDING, WRITING, WRITTEN, FAILED };
static int run;
static unsigned phase;
static unsigned cycles;        /* cycles since the application started */
static unsigned fail_error;    /* the failed block's ErrorID */
static int failed_seq;         /* the sequence ended by a failure */
static char csv[8192];
static size_t csv_len;
static demo_file_writer writer;
static char state[121];

static void add_line(unsigned now) {
  const char* name = phases[phase].name;
  const int n = snprintf(csv + csv_len, sizeof csv - csv_len, "%u;%s;%.3f;%.3f\n", now * CYCLE_MS, name,
                         (double)pos[0].Position, (double)pos[1].Position);
  if (n > 0 && (size_t)n < sizeof csv - csv_len) csv_len += (size_t)n;
}

static int find_axes(void) {
  static const char* const names[2] = {"X1", "X2"};
  for (int i = 0; i < 2; ++i) {
    if (axes[i]) continue;
    UDINT adr = 0;
    if (ncaccess(0, names[i], &adr) != 0 || !adr) return 0;
    axes[i] = (ORV10AXIS_typ*)(uintptr_t)adr;
  }
  return 1;
}

void motion_demo_init(void) {
  memset(&mc, 0, sizeof mc);
  memset(axes, 0, sizeof axes);
  memset(power, 0, sizeof power);
  memset(&limits, 0, sizeof limits);
  memset(&move, 0, sizeof move);
  memset(pos, 0, sizeof pos);
  memset(&x2_errors, 0, sizeof x2_errors);
  run = WAITING;
  phase = cycles = fail_error = 0;
  failed_seq = 0;
  csv_len = (size_t)snprintf(csv, sizeof csv, "t_ms;phase;X1;X2\n");
  snprintf(state, sizeof state, "waiting for the motion library");
  zr_module* lib = zr_module_find("Orv10_MC");
  if (!lib) return;
  mc.power = (power_fn)zr_module_symbol(lib, "MC_Power");
  mc.write_par = (write_par_fn)zr_module_symbol(lib, "MC_WriteParameter");
  mc.move_abs = (move_abs_fn)zr_module_symbol(lib, "MC_MoveAbsolute");
  mc.read_pos = (read_pos_fn)zr_module_symbol(lib, "MC_ReadActualPosition");
  mc.read_err = (read_err_fn)zr_module_symbol(lib, "MC_KV_ReadAxisError");
}

static void read_values(void) {
  for (int i = 0; i < 2; ++i) {
    pos[i].Axis = axes[i];
    pos[i].Enable = 1;
    mc.read_pos(&pos[i]);
  }
  x2_errors.Axis = axes[1];
  x2_errors.Mode = 0;  /* the counts and the current error, no texts */
  x2_errors.Enable = 1;
  mc.read_err(&x2_errors);
}

static void show_state(void) {
  const char* what = run >= ENDING ? (failed_seq ? "failed" : "done") : phases[phase].name;
  char failure[24] = "";
  if (failed_seq && fail_error) snprintf(failure, sizeof failure, " (ErrorID %u)", fail_error);
  snprintf(state, sizeof state, "%s%s: X1 %.3f X2 %.3f, X2 errors %u warnings %u error %u%s", what, failure,
           (double)pos[0].Position, (double)pos[1].Position, (unsigned)x2_errors.AxisErrorCount,
           (unsigned)x2_errors.AxisWarningCount, (unsigned)x2_errors.ErrorRecord.Number,
           run == WRITTEN || run == FAILED ? ", motion.csv on USER" : "");
}

/* The sequence ended (or failed): its last line at the next 100 ms, then the file. */
static void finish(int failed) {
  failed_seq = failed;
  if (failed) {
    const UINT e[4] = {power[0].ErrorID, power[1].ErrorID, limits.ErrorID, move.ErrorID};
    for (int i = 0; i < 4 && !fail_error; ++i) fail_error = e[i];
  }
  run = ENDING;
}

void motion_demo_cycle(void) {
  if (!mc.power || !mc.write_par || !mc.move_abs || !mc.read_pos || !mc.read_err) return;
  const unsigned now = cycles++;
  if (run == WAITING) {
    if (!find_axes()) return;
    run = RUNNING;
  }
  read_values();
  const int line = now % LOG_EVERY == 0;
  if (run == RUNNING) {
    if (line) add_line(now);
    const int r = phases[phase].step();
    if (r < 0) finish(1);
    else if (r > 0 && phase + 1 < PHASES) ++phase;
    else if (r > 0) finish(0);
  } else if (run == ENDING && line) {
    add_line(now);
    run = WRITING;
    demo_file_writer_start(&writer, "USER", "motion.csv", csv);
  } else if (run == WRITING) {
    const int w = demo_file_writer_step(&writer);
    if (w != 0) run = (failed_seq || w < 0) ? FAILED : WRITTEN;
  }
  show_state();
}

const char* motion_demo_state(void) { return state; }

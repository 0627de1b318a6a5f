/* The demo's motion part: the motion library's blocks (Orv10_MC, loaded as "orv10_mc",
 * the name the NC manager binds, and found through the loader by that name) run the axes
 * X1 and X2 through a sequence of phases, one block step per 10 ms cycle as an IEC
 * program calls them:
 *   - power: MC_Power switches X1 and X2 on;
 *   - home:  MC_Home sets both positions to 0.0 where the axes stand (HomingMode 1);
 *   - move:  MC_MoveAbsolute moves X1 to 90.0;
 *   - gear:  MC_GearIn gears X2 to X1 2:1 while X1 stands, MC_MoveAbsolute moves X1 on
 *            to 180.0 (X2 travels twice as far), MC_GearOut ends the coupling and
 *            MC_Halt brings X2 to a standstill;
 *   - cam:   MC_KV_CalcCamFromSections computes a rise and dwell: {0, 0, polynomial of
 *            degree 5}, {150, 100, straight line}, {360, 100, end}, so X2 rises by 100.0
 *            while X1 travels 150.0 and stands while X1 travels on to 360.0;
 *            MC_KV_DownloadCamProfileData puts it into place 2 of X2's cam table,
 *            MC_CamIn couples X2 to X1 by it while X1 stands, and MC_MoveAdditive moves
 *            X1 on by 400.0 at constant velocity (X2 rises, dwells and, the cam being
 *            periodic, starts its next rise).
 * Each phase is an entry of `phases` below: a name and a step that answers 1 when the
 * phase has ended, 0 while it runs, -1 when it failed; a phase's steps go one after the
 * other through `sub`.
 *
 * Every 100 ms of simulated time (ten cycles, t_ms counted from the application's start)
 * a line "t_ms;phase;X1;X2;V1;V2" with both positions from MC_ReadActualPosition and
 * both velocities from MC_ReadActualVelocity (three decimals) is kept, from the cycle the
 * axes are handed out; once the sequence has ended
 * (or failed) and its next line is kept, the lines go to "motion.csv" on the file device
 * USER, after the header. MC_KV_ReadAxisError shows X2's pending errors (counts and the current error)
 * in the state text. */
#include <stdio.h>
#include <string.h>
#include "file_writer.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_axis_error.h"
#include "orv10/mc/mc_cam.h"
#include "orv10/mc/mc_camcoupling.h"
#include "orv10/mc/mc_couple.h"
#include "orv10/mc/mc_home.h"
#include "orv10/mc/mc_move.h"
#include "orv10/nc_list.h"
#include "zr/nc.h"
#include "zr/sim/loader.h"

#define CYCLE_MS 10u       /* the demo's fast task class */
#define LOG_EVERY 10u      /* cycles between two lines: 100 ms */
#define TARGET_X1 90.0f
#define GEAR_TARGET_X1 180.0f
#define CAM_TRAVEL_X1 400.0f
#define CAM_PLACE 2u       /* the place of X2's cam table the cam goes to */

typedef void (*power_fn)(MC_Power_typ*);
typedef void (*home_fn)(MC_Home_typ*);
typedef void (*move_abs_fn)(MC_MoveAbsolute_typ*);
typedef void (*move_add_fn)(MC_MoveAdditive_typ*);
typedef void (*gear_in_fn)(MC_GearIn_typ*);
typedef void (*gear_out_fn)(MC_GearOut_typ*);
typedef void (*halt_fn)(MC_Halt_typ*);
typedef void (*calc_cam_fn)(MC_KV_CalcCamFromSections_typ*);
typedef void (*download_fn)(MC_KV_DownloadCamProfileData_typ*);
typedef void (*cam_in_fn)(MC_CamIn_typ*);
typedef void (*read_pos_fn)(MC_ReadActualPosition_typ*);
typedef void (*read_vel_fn)(MC_ReadActualVelocity_typ*);
typedef void (*read_err_fn)(MC_KV_ReadAxisError_typ*);

static struct {
  power_fn power;
  home_fn home;
  move_abs_fn move_abs;
  move_add_fn move_add;
  gear_in_fn gear_in;
  gear_out_fn gear_out;
  halt_fn halt;
  calc_cam_fn calc_cam;
  download_fn download;
  cam_in_fn cam_in;
  read_pos_fn read_pos;
  read_vel_fn read_vel;
  read_err_fn read_err;
} mc;

/* The cam's laws (McCamPoint.law, orv10/mc/mc_cam.h) and where it rises. */
#define LAW_END 0u
#define LAW_LINE 1u
#define LAW_POLY5 4u
#define CAM_RISE_MASTER 150.0f
#define CAM_RISE_SLAVE 100.0f
#define CAM_PERIOD 360.0f

static ORV10AXIS_typ* axes[2];
static MC_Power_typ power[2];
static MC_Home_typ home[2];
static MC_MoveAbsolute_typ move, gear_move;
static MC_MoveAdditive_typ cam_move;
static MC_GearIn_typ gear_in;
static MC_GearOut_typ gear_out;
static MC_Halt_typ halt;
static MC_KV_CalcCamFromSections_typ calc;
static MC_KV_DownloadCamProfileData_typ download;
static MC_CamIn_typ cam_in;
static McCamPoint cam_points[3];
static unsigned cam_profile[(12u + 36u * 128u) / 4u]; /* the cam's polynomials, as computed */
static MC_ReadActualPosition_typ pos[2];
static MC_ReadActualVelocity_typ vel[2];
static MC_KV_ReadAxisError_typ x2_errors;
static unsigned sub;       /* the running step of the phase */
static unsigned fail_error; /* the failed block's ErrorID */

static int failed(UINT error_id) {
  fail_error = error_id;
  return -1;
}

/* ---- the phases ---------------------------------------------------------------- */

static int power_step(void) {
  int on = 1;
  for (int i = 0; i < 2; ++i) {
    power[i].Axis = axes[i];
    power[i].Enable = 1;
    mc.power(&power[i]);
    if (power[i].Error) return failed(power[i].ErrorID);
    on = on && power[i].Status;
  }
  return on;
}

static int home_step(void) {
  int done = 1;
  for (int i = 0; i < 2; ++i) {
    home[i].Axis = axes[i];
    home[i].Position = 0.0f;
    home[i].HomingMode = 1;  /* the home position where the axis stands */
    home[i].Execute = 1;
    mc.home(&home[i]);
    if (home[i].Error) return failed(home[i].ErrorID);
    done = done && home[i].Done;
  }
  return done;
}

static int move_to(MC_MoveAbsolute_typ* m, float target) {
  m->Axis = axes[0];
  m->Position = target;
  m->Velocity = 45.0f;
  m->Acceleration = m->Deceleration = 90.0f;
  m->Execute = 1;
  mc.move_abs(m);
  if (m->Error) return failed(m->ErrorID);
  return m->Done;
}

static int move_step(void) { return move_to(&move, TARGET_X1); }

static int gear_step(void) {
  if (sub < 2) {  /* the coupling runs on while X1 moves */
    gear_in.Master = axes[0];
    gear_in.Slave = axes[1];
    gear_in.RatioNumerator = 2;
    gear_in.RatioDenominator = 1;
    gear_in.Acceleration = 100.0f;
    gear_in.Execute = 1;
    mc.gear_in(&gear_in);
    if (gear_in.Error) return failed(gear_in.ErrorID);
  }
  switch (sub) {
    case 0:  /* engaged while X1 stands */
      if (gear_in.InGear) sub = 1;
      return 0;
    case 1: {
      const int r = move_to(&gear_move, GEAR_TARGET_X1);
      if (r > 0) sub = 2;
      return r < 0 ? r : 0;
    }
    case 2:  /* uncoupled, X2 goes on at its speed (0: X1 stands) */
      gear_out.Axis = axes[1];
      gear_out.Execute = 1;
      mc.gear_out(&gear_out);
      if (gear_out.Error) return failed(gear_out.ErrorID);
      if (gear_out.Done) sub = 3;
      return 0;
    default:  /* and is halted, so that it stands still for the cam coupling */
      halt.Axis = axes[1];
      halt.Deceleration = 90.0f;
      halt.Execute = 1;
      mc.halt(&halt);
      if (halt.Error) return failed(halt.ErrorID);
      return halt.Done;
  }
}

static int cam_step(void) {
  switch (sub) {
    case 0:  /* the cam: a rise of degree 5 from (0, 0) to (150, 100), a dwell to 360 */
      memset(cam_points, 0, sizeof cam_points);
      cam_points[0].law = LAW_POLY5;  /* no velocity or acceleration given: 0 at both ends */
      cam_points[1].master = CAM_RISE_MASTER;
      cam_points[1].slave = CAM_RISE_SLAVE;
      cam_points[1].law = LAW_LINE;  /* slave start and end equal: the dwell */
      cam_points[2].master = CAM_PERIOD;
      cam_points[2].slave = CAM_RISE_SLAVE;
      cam_points[2].law = LAW_END;
      calc.Points = (UDINT)(uintptr_t)cam_points;
      calc.DataAddress = (UDINT)(uintptr_t)cam_profile;
      calc.Execute = 1;
      mc.calc_cam(&calc);
      if (calc.Error) return failed(calc.ErrorID);
      if (calc.Done) sub = 1;
      return 0;
    case 1:
      download.Axis = axes[1];
      download.DataAddress = (UDINT)(uintptr_t)cam_profile;
      download.Index = CAM_PLACE;
      download.Periodic = 1;
      download.Execute = 1;
      mc.download(&download);
      if (download.Error) return failed(download.ErrorID);
      if (download.Done) sub = 2;
      return 0;
    default:
      break;
  }
  cam_in.Master = axes[0];
  cam_in.Slave = axes[1];
  cam_in.MasterScaling = cam_in.SlaveScaling = 1000.0f;
  cam_in.MasterOffset = GEAR_TARGET_X1;  /* the cam starts where X1 stands ... */
  cam_in.SlaveOffset = 2.0f * (GEAR_TARGET_X1 - TARGET_X1);  /* ... and where X2 stands */
  cam_in.StartMode = 0;
  cam_in.CamTableID = CAM_PLACE;
  cam_in.Execute = 1;
  mc.cam_in(&cam_in);
  if (cam_in.Error) return failed(cam_in.ErrorID);
  if (sub == 2) {  /* in sync while X1 stands on the start of the cam */
    if (cam_in.InSync) sub = 3;
    return 0;
  }
  cam_move.Axis = axes[0];
  cam_move.Distance = CAM_TRAVEL_X1;
  cam_move.Velocity = 45.0f;
  cam_move.Acceleration = cam_move.Deceleration = 90.0f;
  cam_move.Execute = 1;
  mc.move_add(&cam_move);
  if (cam_move.Error) return failed(cam_move.ErrorID);
  return cam_move.Done;
}

typedef struct motion_phase {
  const char* name;
  int (*step)(void);
} motion_phase;

static const motion_phase phases[] = {
    {"power", power_step}, {"home", home_step}, {"move", move_step}, {"gear", gear_step}, {"cam", cam_step},
};
#define PHASES (sizeof phases / sizeof phases[0])

/* ---- the sequence, the log and the state text ---------------------------------- */

enum { WAITING, RUNNING, ENDING, WRITING, WRITTEN, FAILED };
static int run;
static unsigned phase;
static unsigned cycles;        /* cycles since the application started */
static int failed_seq;         /* the sequence ended by a failure */
static char csv[32768];
static size_t csv_len;
static demo_file_writer writer;
static char state[121];

static void add_line(unsigned now) {
  const char* name = phases[phase].name;
  const int n = snprintf(csv + csv_len, sizeof csv - csv_len, "%u;%s;%.3f;%.3f;%.3f;%.3f\n", now * CYCLE_MS, name,
                         (double)pos[0].Position, (double)pos[1].Position, (double)vel[0].Velocity,
                         (double)vel[1].Velocity);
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
  memset(home, 0, sizeof home);
  memset(&move, 0, sizeof move);
  memset(&gear_move, 0, sizeof gear_move);
  memset(&cam_move, 0, sizeof cam_move);
  memset(&gear_in, 0, sizeof gear_in);
  memset(&gear_out, 0, sizeof gear_out);
  memset(&halt, 0, sizeof halt);
  memset(&calc, 0, sizeof calc);
  memset(&download, 0, sizeof download);
  memset(&cam_in, 0, sizeof cam_in);
  memset(pos, 0, sizeof pos);
  memset(vel, 0, sizeof vel);
  memset(&x2_errors, 0, sizeof x2_errors);
  run = WAITING;
  phase = cycles = fail_error = sub = 0;
  failed_seq = 0;
  csv_len = (size_t)snprintf(csv, sizeof csv, "t_ms;phase;X1;X2;V1;V2\n");
  snprintf(state, sizeof state, "waiting for the motion library");
  zr_module* lib = zr_module_find("orv10_mc");
  if (!lib) return;
  mc.power = (power_fn)zr_module_symbol(lib, "MC_Power");
  mc.home = (home_fn)zr_module_symbol(lib, "MC_Home");
  mc.move_abs = (move_abs_fn)zr_module_symbol(lib, "MC_MoveAbsolute");
  mc.move_add = (move_add_fn)zr_module_symbol(lib, "MC_MoveAdditive");
  mc.gear_in = (gear_in_fn)zr_module_symbol(lib, "MC_GearIn");
  mc.gear_out = (gear_out_fn)zr_module_symbol(lib, "MC_GearOut");
  mc.halt = (halt_fn)zr_module_symbol(lib, "MC_Halt");
  mc.calc_cam = (calc_cam_fn)zr_module_symbol(lib, "MC_KV_CalcCamFromSections");
  mc.download = (download_fn)zr_module_symbol(lib, "MC_KV_DownloadCamProfileData");
  mc.cam_in = (cam_in_fn)zr_module_symbol(lib, "MC_CamIn");
  mc.read_pos = (read_pos_fn)zr_module_symbol(lib, "MC_ReadActualPosition");
  mc.read_vel = (read_vel_fn)zr_module_symbol(lib, "MC_ReadActualVelocity");
  mc.read_err = (read_err_fn)zr_module_symbol(lib, "MC_KV_ReadAxisError");
}

/* Every block the sequence calls was found. */
static int blocks_found(void) {
  const void* const all[] = {(void*)mc.power,    (void*)mc.home,     (void*)mc.move_abs, (void*)mc.move_add,
                             (void*)mc.gear_in,  (void*)mc.gear_out, (void*)mc.halt, (void*)mc.calc_cam, (void*)mc.download,
                             (void*)mc.cam_in,   (void*)mc.read_pos, (void*)mc.read_vel, (void*)mc.read_err};
  for (size_t i = 0; i < sizeof all / sizeof all[0]; ++i)
    if (!all[i]) return 0;
  return 1;
}

static void read_values(void) {
  for (int i = 0; i < 2; ++i) {
    pos[i].Axis = axes[i];
    pos[i].Enable = 1;
    mc.read_pos(&pos[i]);
    vel[i].Axis = axes[i];
    vel[i].Enable = 1;
    mc.read_vel(&vel[i]);
  }
  x2_errors.Axis = axes[1];
  x2_errors.Mode = 0;  /* the counts and the current error, no texts */
  x2_errors.Enable = 1;
  mc.read_err(&x2_errors);
}

static void show_state(void) {
  const char* what = run >= ENDING && !failed_seq ? "done" : phases[phase].name;
  char failure[32] = "";
  if (failed_seq) snprintf(failure, sizeof failure, " failed (ErrorID %u)", fail_error);
  snprintf(state, sizeof state, "%s%s: X1 %.3f X2 %.3f, X2 errors %u warnings %u error %u%s", what, failure,
           (double)pos[0].Position, (double)pos[1].Position, (unsigned)x2_errors.AxisErrorCount,
           (unsigned)x2_errors.AxisWarningCount, (unsigned)x2_errors.ErrorRecord.Number,
           run == WRITTEN || run == FAILED ? ", motion.csv on USER" : "");
}

/* The sequence ended (or failed): its last line at the next 100 ms, then the file. */
static void finish(int by_failure) {
  failed_seq = by_failure;
  run = ENDING;
}

void motion_demo_cycle(void) {
  if (!blocks_found()) return;
  const unsigned now = cycles++;
  if (run == WAITING) {
    if (!find_axes()) return;
    run = RUNNING;
  }
  read_values();
  const int line = now % LOG_EVERY == 0;
  if (run == RUNNING) {
    /* a phase that has ended goes on answering its end until the next line, so that
     * every phase has its line with the positions at its end */
    const int r = phases[phase].step();
    if (line) add_line(now);
    if (r < 0) {
      finish(1);
    } else if (r > 0 && line) {
      if (phase + 1 < PHASES) {
        ++phase;
        sub = 0;
      } else {
        finish(0);
      }
    }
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

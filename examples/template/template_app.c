/* The smallest motion application: one axis X1 (template.desc), powered with MC_Power,
 * homed with MC_Home to 0.0 where it stands, moved to 100.0 with MC_MoveAbsolute, and its
 * position read with MC_ReadActualPosition every cycle and kept every 100 ms in the
 * variable `template_trace` (a trace of the position); `template_state` tells where the
 * sequence stands. Copy this folder to start an application of your own.
 *
 * How an application reaches the blocks (docs/motion.md):
 *   - the motion library is a module that zrsim loads as "orv10_mc"; zr_module_find gives
 *     it and zr_module_symbol each block by its name; the application links no library;
 *   - ncaccess(0, "X1", &address) hands out the axis structure once the NC manager has
 *     built its NC objects (until then it answers an error: keep asking);
 *   - each block instance is zeroed once and then called once per cycle with the same
 *     instance: the inputs are set before the call, the outputs read after it, the
 *     internal words (orv10/mc headers: after "internal: the block's own words") are
 *     never written;
 *   - Execute stays TRUE until Done, Error or CommandAborted: a block whose Execute falls
 *     and rises again starts its command anew. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_home.h"
#include "orv10/mc/mc_move.h"
#include "orv10/nc_list.h"
#include "zr/nc.h"
#include "zrsim/app.h"

#define TARGET 100.0f
#define TRACE_EVERY 10u  /* cycles of 10 ms: a sample every 100 ms */
#define TRACE_SAMPLES 64u

static struct {
  void (*power)(MC_Power_typ*);
  void (*home)(MC_Home_typ*);
  void (*move)(MC_MoveAbsolute_typ*);
  void (*read_pos)(MC_ReadActualPosition_typ*);
} mc;
static ORV10AXIS_typ* axis;
static MC_Power_typ power;
static MC_Home_typ home;
static MC_MoveAbsolute_typ move;
static MC_ReadActualPosition_typ pos;
static enum { FIND, POWER, HOME, MOVE, DONE, FAILED } step;
static unsigned cycles, samples;
static UINT error_id;

static REAL template_trace[TRACE_SAMPLES];
static char template_state[81];
static const zr_app_variable vars[] = {
    {"template_state", template_state, ZR_IEC_STRING, 80, 0, NULL},
    {"template_trace", template_trace, ZR_IEC_REAL, 0, TRACE_SAMPLES, NULL},
};

static long init(void) {
  memset(&mc, 0, sizeof mc);
  memset(&power, 0, sizeof power);
  memset(&home, 0, sizeof home);
  memset(&move, 0, sizeof move);
  memset(&pos, 0, sizeof pos);
  memset(template_trace, 0, sizeof template_trace);
  axis = NULL;
  step = FIND;
  cycles = samples = 0;
  error_id = 0;
  snprintf(template_state, sizeof template_state, "waiting for the motion library");
  zr_module* lib = zr_module_find("orv10_mc");
  if (lib == NULL) return 0;  /* the state says what is missing */
  mc.power = (void (*)(MC_Power_typ*))zr_module_symbol(lib, "MC_Power");
  mc.home = (void (*)(MC_Home_typ*))zr_module_symbol(lib, "MC_Home");
  mc.move = (void (*)(MC_MoveAbsolute_typ*))zr_module_symbol(lib, "MC_MoveAbsolute");
  mc.read_pos = (void (*)(MC_ReadActualPosition_typ*))zr_module_symbol(lib, "MC_ReadActualPosition");
  return 0;
}

static void fail(UINT id) {
  error_id = id;
  step = FAILED;
}

static void cyclic(void) {
  if (!mc.power || !mc.home || !mc.move || !mc.read_pos) return;
  if (step == FIND) {
    UDINT adr = 0;
    if (ncaccess(0, "X1", &adr) != 0 || adr == 0) {
      snprintf(template_state, sizeof template_state, "waiting for the axis X1");
      return;
    }
    axis = (ORV10AXIS_typ*)(uintptr_t)adr;
    step = POWER;
  }
  pos.Axis = axis;
  pos.Enable = 1;
  mc.read_pos(&pos);
  if (cycles++ % TRACE_EVERY == 0 && samples < TRACE_SAMPLES && step != FAILED)
    template_trace[samples++] = pos.Position;
  power.Axis = axis;
  power.Enable = 1;  /* held while the axis works */
  mc.power(&power);
  if (power.Error) fail(power.ErrorID);
  switch (step) {
    case POWER:
      if (power.Status) step = HOME;
      break;
    case HOME:
      home.Axis = axis;
      home.Position = 0.0f;
      home.HomingMode = 1;  /* the home position where the axis stands */
      home.Execute = 1;
      mc.home(&home);
      if (home.Error) fail(home.ErrorID);
      else if (home.Done) step = MOVE;
      break;
    case MOVE:
      move.Axis = axis;
      move.Position = TARGET;
      move.Velocity = 50.0f;
      move.Acceleration = move.Deceleration = 100.0f;
      move.Execute = 1;  /* held until Done, Error or CommandAborted */
      mc.move(&move);
      if (move.Error) fail(move.ErrorID);
      else if (move.Done) step = DONE;
      break;
    default:
      break;
  }
  static const char* const names[] = {"find", "power", "home", "move", "done", "failed"};
  snprintf(template_state, sizeof template_state, "%s: X1 %.3f, %u samples, ErrorID %u", names[step],
           (double)pos.Position, samples, (unsigned)error_id);
}

ZR_APP_DEFINE("template", vars, sizeof vars / sizeof vars[0], init, ZR_APP_CYCLIC(cyclic), NULL);

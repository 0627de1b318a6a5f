/* The demo's axes part: it finds the axes X1 and X2 through the NC manager's access by
 * name (ncaccess) and shows, for each, its drive module's network phase, its
 * network.init flag, its PLCopen state code, the number of errors waiting and the
 * current error's number, the way an application reads them from the axis structure
 * the NC manager hands out.
 *
 * An axis is looked up until the manager hands it out; its structure stays where it is
 * for the list's life (nc_axes_demo_init forgets it at a new start), so later cycles
 * only read the values. Each cycle compares what it
 * reads with what the line shows and writes the line only when a value changed. */
#include <stdio.h>
#include <string.h>
#include "orv10/nc_list.h"
#include "zr/nc.h"

/* What the line shows of one axis; compared as a whole, so it is cleared before it is
 * filled (no stray padding bytes). */
typedef struct axis_shown {
  unsigned found;  /* 1 once the manager handed the axis out */
  UINT access;     /* the look-up's status until then */
  unsigned phase, init, plc;
  unsigned errors, error;  /* errors waiting, the current error's number */
} axis_shown;

typedef struct axis_view {
  const char* name;
  const ORV10AXIS_typ* axis;  /* once found */
  axis_shown shown;
} axis_view;

static axis_view views[2] = {{"X1", NULL, {0}}, {"X2", NULL, {0}}};
static int written;  /* the line has been written once */
static char state[121];

/* A new start looks the axes up again: the list of a run before may be gone. */
void nc_axes_demo_init(void) {
  for (size_t i = 0; i < sizeof views / sizeof views[0]; ++i) {
    views[i].axis = NULL;
    memset(&views[i].shown, 0, sizeof views[i].shown);
  }
  written = 0;
  state[0] = '\0';
}

static void read_axis(axis_view* v, axis_shown* now) {
  memset(now, 0, sizeof *now);
  if (!v->axis) {
    UDINT adr = 0;
    const UINT r = ncaccess(0, v->name, &adr);
    const ORV10AXIS_typ* ax = (const ORV10AXIS_typ*)(uintptr_t)adr;
    if (r != 0 || !ax || !ax->element || !ax->element->module) {
      now->access = r;
      return;
    }
    v->axis = ax;
  }
  now->found = 1;
  now->phase = v->axis->element->module->net_phase;
  now->init = v->axis->net_init;
  now->plc = v->axis->plc_state;
  now->errors = (unsigned)v->axis->err.counts[0] + v->axis->err.counts[1] + v->axis->err.counts[2];
  now->error = v->axis->err.current.Number;
}

static int axis_text(const axis_view* v, char* out, size_t size) {
  const axis_shown* s = &v->shown;
  if (!v->axis) return snprintf(out, size, "%s: ncaccess %u", v->name, (unsigned)s->access);
  return snprintf(out, size, "%s phase %u init %u plc %u errors %u error %u", v->name, s->phase, s->init, s->plc,
                  s->errors, s->error);
}

void nc_axes_demo_cycle(void) {
  int changed = !written;
  for (size_t i = 0; i < sizeof views / sizeof views[0]; ++i) {
    axis_shown now;
    read_axis(&views[i], &now);
    if (memcmp(&now, &views[i].shown, sizeof now) != 0) {
      views[i].shown = now;
      changed = 1;
    }
  }
  if (!changed) return;
  char a[60], b[60];
  axis_text(&views[0], a, sizeof a);
  axis_text(&views[1], b, sizeof b);
  snprintf(state, sizeof state, "%s, %s", a, b);
  written = 1;
}

const char* nc_axes_demo_state(void) { return state; }

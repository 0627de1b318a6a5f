/* The demo's axes part: every cycle it finds the axes X1 and X2 through the NC
 * manager's access by name (ncaccess) and shows, for each, its drive module's network
 * phase, its network.init flag, its PLCopen state code, the number of errors waiting
 * and the current error's number, the way an application reads them from the axis
 * structure the NC manager hands out. */
#include <stdio.h>
#include <string.h>
#include "orv10/nc_list.h"
#include "zr/nc.h"

static char state[121];

static void axis_text(const char* name, char* out, size_t size) {
  UDINT adr = 0;
  const UINT r = ncaccess(0, name, &adr);
  const ORV10AXIS_typ* ax = (const ORV10AXIS_typ*)(uintptr_t)adr;
  if (r != 0 || !ax || !ax->element || !ax->element->module) {
    snprintf(out, size, "%s: ncaccess %u", name, (unsigned)r);
    return;
  }
  const unsigned errors = (unsigned)ax->err.counts[0] + ax->err.counts[1] + ax->err.counts[2];
  snprintf(out, size, "%s phase %u init %u plc %u errors %u error %u", name, (unsigned)ax->element->module->net_phase,
           (unsigned)ax->net_init, (unsigned)ax->plc_state, errors, (unsigned)ax->err.current.Number);
}

void nc_axes_demo_cycle(void) {
  char a[60], b[60];
  axis_text("X1", a, sizeof a);
  axis_text("X2", b, sizeof b);
  snprintf(state, sizeof state, "%s, %s", a, b);
}

const char* nc_axes_demo_state(void) { return state; }

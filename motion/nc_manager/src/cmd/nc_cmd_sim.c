/* The simulation initialisation of a real axis (state 8, see nc_cmd_steps.h): the drive's
 * simulation model and its parameters from the axis structure as one list in the
 * channel's buffer, written (512, 770; 770 also switches the simulation on) or read back
 * into the axis structure (265). The model's parameters follow its number: 1492 to 1496
 * for models 2 and 4, 1619 to 1621 for models 3 and 4. */
#include "cmd/nc_cmd_sim.h"
#include "cmd/nc_action.h"
#include "cmd/nc_axis_init.h"

#define ACT_READ 265u
#define ACT_ON   770u
#define AX_SIM_MODEL 100u

typedef struct SimPar {
  uint16_t ofs, par_id;
  uint8_t len;
} SimPar;

static void add(NC_CHAN_PAR_LIST* l, uint8_t* ax, const SimPar* p, unsigned n, int read) {
  for (unsigned i = 0; i < n; ++i) {
    if (read) nc_init_add_read(l, p[i].par_id, p[i].len, ax + p[i].ofs);
    else nc_init_add_ax(l, ax, p[i].ofs, p[i].len, p[i].par_id);
  }
}

static void build(NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l) {
  uint8_t* ax = ele->data;
  const uint16_t action = ele->cmd_param, model = nc_get16(ax, AX_SIM_MODEL);
  const int read = action == ACT_READ;
  static const SimPar always[] = {{102, 664, 2}};
  static const SimPar inertia[] = {{104, 661, 4}, {108, 662, 4}, {112, 663, 4}};
  static const SimPar coupling[] = {{116, 1492, 4}, {120, 1493, 4}, {124, 1494, 4}, {128, 1496, 4}, {132, 1495, 4}};
  static const SimPar gearbox[] = {{136, 1621, 1}, {140, 1619, 4}, {144, 1620, 4}};
  static const SimPar model_par[] = {{AX_SIM_MODEL, 660, 2}};
  add(l, ax, always, 1, read);
  if (read || ((action & 0x200u) && model != 0)) add(l, ax, inertia, 3, read);
  if (read || model == 2 || model == 4) add(l, ax, coupling, 5, read);
  if (read || model == 3 || model == 4) add(l, ax, gearbox, 3, read);
  add(l, ax, model_par, 1, read);
  if (action == ACT_ON) nc_init_add(l, 110, 2, 258);
}

unsigned cmd_simulation_init(NC_MOD* mod, NC_OBJ_ELE* ele) {
  NC_CHAN_PAR_LIST* l = nc_chan_par_list(mod, ele->index);
  const int read = ele->cmd_param == ACT_READ;
  if (ele->cmd_end == 0) {
    nc_init_list_clear(l);
    build(ele, l);
    ele->cmd_end = 1;
  }
  const unsigned r = read ? par_read_execute(mod, ele, l, 0) : par_init_execute(mod, ele, l, 0);
  if (r == 1) return 1;
  ((uint8_t*)ele->data)[AX_SIM_INIT] = l->result;
  if (mod->plcopen_state_mode) nc_axis_state(ele)[l->result == 1 ? AS_CMD_DONE : AS_CMD_ERROR] = 1;
  return 0;
}

/* The two step dispatchers: one step of an element's command by its command state, one
 * of its high-priority command by its high-priority state (see nc_cmd_steps.h). The
 * steps are those of the other nc_cmd_*.c files and of cmd/nc_axis_init.h and
 * cmd/nc_par_service.h; none of them calls back. */
#include "cmd/nc_cmd_steps.h"
#include "cmd/nc_axis_init.h"
#include "cmd/nc_par_service.h"

unsigned command_execute(NC_MOD* mod, NC_OBJ_ELE* ele) {
  if (!mod || !ele || !ele->data || !ele->axis_state || ele->index >= NC_AXIS_CHANNELS) return 0;
  const uint16_t s = ele->cmd_state;
  if (s >= 1u && s <= 7u) return cmd_init(mod, ele, 0);
  if ((s >= 100u && s <= 106u) || s == 417u) return cmd_write(mod, ele);
  switch (s) {
    case 8: return cmd_simulation_init(mod, ele);
    case 200: return cmd_read(mod, ele);
    case 300: case 301: return cmd_move(mod, ele);
    case 400: case 401: return cmd_service(mod, ele);
    case 402: return cmd_global_init(mod, ele);
    case 403: return cmd_read_homing_status(mod, ele);
    case 404: return cmd_action_error(mod, ele);
    case 405: return cmd_par_sequ_init(mod, ele);
    case 406: return cmd_par_list_init(mod, ele);
    case 407: return cmd_global_save(mod, ele);
    case 408: return cmd_par_list_read(mod, ele);
    case 411: return cmd_contr_init_sw_on(mod, ele);
    case 412: return cmd_ax_setup(mod, ele);
    case 413: return cmd_ax_setup_save(mod, ele);
    case 414: return cmd_read_pident_state(mod, ele);
    case 415: return cmd_orv_par_nw_coupl(mod, ele);
    case 416: return cmd_orv_par_brc_dp(mod, ele);
    default: return 0;
  }
}

unsigned hprio_command_execute(NC_MOD* mod, NC_OBJ_ELE* ele) {
  if (!mod || !ele || !ele->data || !ele->axis_state || ele->index >= NC_AXIS_CHANNELS) return 0;
  switch (ele->hp_state) {
    case 502: return hprio_cmd_set_t_nw_ctrl(mod, ele);
    case 500: case 501: case 503: return hprio_cmd_move_stop(mod, ele);
    default: return 0;
  }
}

/* Movements and stops of an axis (command states 300 and 301, high-priority states 500
 * to 503) and the network-coupling time of high-priority state 502 (see nc_cmd_steps.h). */
#ifndef NC_CMD_MOVE_H
#define NC_CMD_MOVE_H
#include "cmd/nc_cmd_param.h"

#ifdef __cplusplus
extern "C" {
#endif

unsigned cmd_move(NC_MOD* mod, NC_OBJ_ELE* ele);
unsigned hprio_cmd_move_stop(NC_MOD* mod, NC_OBJ_ELE* ele);
unsigned hprio_cmd_set_t_nw_ctrl(NC_MOD* mod, NC_OBJ_ELE* ele);

#ifdef __cplusplus
}
#endif
#endif

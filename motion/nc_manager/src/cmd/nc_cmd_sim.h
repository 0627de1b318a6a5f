/* The simulation step of an axis (command state 8; see nc_cmd_steps.h). */
#ifndef NC_CMD_SIM_H
#define NC_CMD_SIM_H
#include "cmd/nc_cmd_param.h"

#ifdef __cplusplus
extern "C" {
#endif

unsigned cmd_simulation_init(NC_MOD* mod, NC_OBJ_ELE* ele);

#ifdef __cplusplus
}
#endif
#endif

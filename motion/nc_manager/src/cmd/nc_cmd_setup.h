/* The setup steps of an axis (command states 412 to 414: the setup, the save of its
 * results, the identification state read; see nc_cmd_steps.h). */
#ifndef NC_CMD_SETUP_H
#define NC_CMD_SETUP_H
#include "cmd/nc_cmd_param.h"

#ifdef __cplusplus
extern "C" {
#endif

unsigned cmd_ax_setup(NC_MOD* mod, NC_OBJ_ELE* ele);
unsigned cmd_ax_setup_save(NC_MOD* mod, NC_OBJ_ELE* ele);
unsigned cmd_read_pident_state(NC_MOD* mod, NC_OBJ_ELE* ele);

#ifdef __cplusplus
}
#endif
#endif

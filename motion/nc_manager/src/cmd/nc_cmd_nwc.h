/* The network-coupling and broadcast data-point steps of an axis (command states 415 and
 * 416; see nc_cmd_steps.h). */
#ifndef NC_CMD_NWC_H
#define NC_CMD_NWC_H
#include "cmd/nc_cmd_param.h"

#ifdef __cplusplus
extern "C" {
#endif

unsigned cmd_orv_par_nw_coupl(NC_MOD* mod, NC_OBJ_ELE* ele);
unsigned cmd_orv_par_brc_dp(NC_MOD* mod, NC_OBJ_ELE* ele);

#ifdef __cplusplus
}
#endif
#endif

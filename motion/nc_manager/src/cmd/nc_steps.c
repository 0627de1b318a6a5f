/* The slots of the later parts' steps and transports (see nc_steps.h): the command steps
 * of axes and virtual axes, the module objects' commands and the parameter-information
 * answer are this library's. */
#include "cmd/nc_steps.h"
#include "cmd/nc_cmd_steps.h"
#include "cmd/nc_par_data.h"
#include "link/nc_modcmd.h"
#include "net/nc_hxr.h"

NC_STEP_ENTRIES nc_step_entries = {
    .command_execute = command_execute,
    .hprio_command_execute = hprio_command_execute,
    .mod_command_execute = nc_mod_command_step,
    .info_par_dat = nc_info_par_answer,
    .HXR_AcycWrite = nc_hxr_write_slot,
    .HXR_AcycRead = nc_hxr_read_slot,
};

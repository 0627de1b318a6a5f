/* The start-up's filling of the slot tables (nc_steps.h) with this library's parts: the
 * command steps, the module-command steps, the parameter-information answer, the HXR
 * transport, and the steps of the cyclic task and of the cyclic-data tasks. */
#include "startup/nc_startup.h"
#include "boot/nc_boot.h"
#include "boot/nc_supervisor.h"
#include "cmd/nc_cmd_steps.h"
#include "cmd/nc_par_data.h"
#include "link/nc_cam.h"
#include "link/nc_link.h"
#include "link/nc_modcmd.h"
#include "trace/nc_mutrc_cmd.h"
#include "net/nc_hxr.h"
#include "netcyc/nc_netcyc.h"
#include "nc_steps.h"

void nc_slots_enter(void) {
  nc_step_entries = (NC_STEP_ENTRIES){
      .command_execute = command_execute,
      .hprio_command_execute = hprio_command_execute,
      .mod_command_step = nc_mod_command_step,
      .info_par_dat = nc_info_par_answer,
      .HXR_AcycWrite = nc_hxr_write_slot,
      .HXR_AcycRead = nc_hxr_read_slot,
  };
  nc_cyc_entries = (NC_CYC_ENTRIES){
      .TK_begin_net_init = TK_begin_net_init,
      .BasisInitPrologue = BasisInitPrologue,
      .NcLink_switch = NcLink_switch,
      .NcNetCyc_NcMod_Funct = NcNetCyc_NcMod_Funct,
      .mutrc_command_execute = mutrc_command_execute,
      .cam_transfer_control = transfer_cam_parallel_control,
      .nclink_cmd_tst = nclink_cmd_tst,
      .netcyc_class_funct = NcNetCyc_Global_Funct,
  };
}

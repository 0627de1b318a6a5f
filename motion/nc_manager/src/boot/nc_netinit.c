/* The network initialisation of one NC module (`NetworkInit`, idle message 8): a sequence
 * of steps from a start step to network phase 90, each step falling through into the
 * next, so that the supervisor can resume a drive where its boot state and the step it
 * reached allow. It stands below the supervisor and the basis initialisation, over the
 * boot-state changes, the identification, the waits, the boot parameter lists, the drive
 * parameters, the hardware information and the system-module download; a slot of
 * `nc_boot_entries` that a test sets stands in for the library's own part. */
#include "boot/nc_boot.h"
#include "boot/nc_hwinfo.h"
#include "boot/nc_boot_acyc.h"
#include "boot/nc_boot_cycpar.h"
#include "boot/nc_orvparinit.h"
#include "boot/nc_sysmod.h"
#include "config/nc_initpar.h"
#include "net/nc_net.h"
#include "nc_trace.h"
#include "nc_util.h"
#include <string.h>

#define OBJ_HW_INFO     76u
#define OBJ_HW_INFO_LEN 16u

void SetNetInitReachedStepAllNcMod(MC_NC_LIST* list, uint16_t step) {
  for (NC_MOD* m = list->first_module; m; m = m->next)
    if (!nc_boot_excluded(m)) m->netinit_step = step;
}

uint16_t get_plState_and_write_change_into_net_trace(NC_MOD* mod) {
  if (nc_boot_is_virtual(mod)) return 5;
  const uint16_t s = nc_boot_pl_state(mod);
  NC_BOOT_MOD* b = nc_boot(mod);
  if (s != b->last_pl_state) {
    b->last_pl_state = s;
    nc_boot_trace(mod, NC_EV_PL_STATE, &s, 2);
  }
  return s;
}

void delete_orv_hw_inf_nc_mod(NC_MOD* mod) {
  for (unsigned k = 0; k < NC_ELE_PER_MODULE; ++k) {
    NC_OBJ_ELE* e = nc_boot_ele(mod, k);
    if (e && e->data) memset((uint8_t*)e->data + OBJ_HW_INFO, 0, OBJ_HW_INFO_LEN);
  }
}

/* The module data's requests: blocking writes with three repetitions. */
static uint32_t module_data_write(NC_MOD* mod, uint16_t par_id, const uint8_t* data, uint32_t len,
                                  ErrorRecord* err, void* arg) {
  (void)arg;
  return nc_boot_write(mod, err, par_id, data, len, 3);
}

unsigned nc_boot_module_data(MC_NC_LIST* list, NC_MOD* mod, ErrorRecord* err) {
  if (nc_boot_entries.transfer_dbl_mod_dat) return nc_boot_entries.transfer_dbl_mod_dat(list, mod, err);
  /* without the module functions there is no data module to look for */
  const NC_ZR_FUNCT* f = &list->zr_funct;
  if (!f->use_old_mo_funct && (!f->pMoGetFirst || !f->pMoGetNext)) return 0;
  return transfer_dbl_mod_dat(list, mod, err, f, module_data_write, NULL) != 0;
}

static unsigned download(MC_NC_LIST* list, NC_MOD* mod, const char* name, unsigned kind) {
  nc_boot_list(list)->single_target = mod;
  (nc_boot_entries.transfer_ncsysmod ? nc_boot_entries.transfer_ncsysmod : transfer_ncsysmod)(list, name, kind);
  nc_boot_list(list)->single_target = NULL;
  return nc_boot(mod)->dl.err.Number != 0;
}

static void hw_info(NC_MOD* mod) {
  (nc_boot_entries.OrvHwInfo_NcMod ? nc_boot_entries.OrvHwInfo_NcMod : OrvHwInfo_NcMod)(mod);
}

unsigned NetworkInit(MC_NC_LIST* list, NC_MOD* mod, ErrorRecord* err, uint32_t start_step) {
  NC_BOOT_MOD* b = nc_boot(mod);
  switch (start_step) {
    case 0:
      mod->netinit_step = 0;
      mod->boot_state = 0;
      if (ReadBootStateStepFunction(mod, err) != 0) return 1;
      /* fall through */
    case 100:
      delete_orv_hw_inf_nc_mod(mod);
      mod->netinit_step = 100;
      if (!nc_boot_list(list)->reset_after_dl && TestOrvantResetAfterNcSysDL_NcMod(mod, err) != 0) return 1;
      if (mod->options & NC_MODOPT_NO_RESET) {
        if (ReadBootStateStepFunction(mod, err) != 0) return 1;
      } else {
        if ((list->ctrl_bits & NC_CTRL_REWRITE_16) && mod->boot_state == NC_BOOT_LOADER)
          mod->boot_state = NC_BOOT_LOADER_KEPT;
        if (ChangeBootState(mod, err, NC_BOOT_LOADER, 0, 1) != 0) return 1;
      }
      nc_boot_list(list)->sysmod_check = 1;
      set_net_phase(mod, 10);
      /* fall through */
    case 200:
      b->boot_at_step = mod->boot_state;
      mod->netinit_step = 200;
      if (!nc_boot_is_virtual(mod)) {
        if (read_orvant_ident_data(mod, 0) != 0) {
          if (abort_drv_block_access(mod, err) != 0) return 1;
          if (read_drv_sysmod_dat(mod, NC_PAR_MOD_BSL, &b->bsl, err) != 0) { b->bsl.err = *err; return 1; }
          if (read_drv_sysmod_dat(mod, NC_PAR_MOD_SYS, &b->os, err) != 0) { b->os.err = *err; return 1; }
          init_ncmod_max_channel(mod, err);
        }
      }
      /* fall through */
    case 300:
      mod->netinit_step = 300;
      if (nc_boot_is_plk(mod)) {
        if (download(list, mod, "orv10bsl", 1) != 0) { *err = b->dl.err; return 1; }
        if (download(list, mod, "orv10sys", 2) != 0) { *err = b->dl.err; return 1; }
      }
      if (ncsys_error(list, mod, err) != 0) return 1;
      if (!plk_PDO_Mapping_defined_ok(mod, err)) return 1;
      /* fall through */
    case 400:
      mod->netinit_step = 400;
      if (ChangeBootState(mod, err, NC_BOOT_SYSTEM, 0, 1) != 0) return 1;
      /* fall through */
    case 500:
      b->boot_at_step = mod->boot_state;
      mod->netinit_step = 500;
      WaitForState_NcMod(mod, WaitPlkCycCommEnable, 0);
      b->last_status = 0xFFFFFFFFu;
      if (WaitNcSysParEnable(mod, err, nc_boot_now()) != 0) return 1;
      set_net_phase(mod, 60);
      if (NetworkInit_InitCyclicPlkOperation(mod, err) != 0) return 1;
      NetworkInit_InitNcManDefaultValues(mod);
      /* fall through */
    case 600:
      mod->netinit_step = 600;
      WaitDriveSynchron(mod, nc_boot_now());
      BootCycPar_InitOrvantDefaultValues_NcMod(mod, err);
      if (err->Number != 0) return 1;
      /* fall through */
    case 700:
      mod->netinit_step = 700;
      set_net_phase(mod, 70);
      if (nc_boot_module_data(list, mod, err) != 0) return 1;
      (nc_boot_entries.OrvParInit_transfer_par_NcMod ? nc_boot_entries.OrvParInit_transfer_par_NcMod
                                                     : OrvParInit_transfer_par_NcMod)(mod);
      if (WaitNcSysParEnable(mod, err, nc_boot_now()) != 0) return 1;
      /* fall through */
    case 750:
      mod->netinit_step = 750;
      set_net_phase(mod, 80);
      hw_info(mod);
      /* fall through */
    case 800:
      mod->netinit_step = NC_NI_STEP_DONE;
      set_net_phase(mod, 90);
      return 0;
    case 900:
      WaitForState_NcMod(mod, WaitPlkCycCommEnable, 0);
      WaitDriveSynchron(mod, nc_boot_now());
      if (WaitNcSysParEnable(mod, err, nc_boot_now()) != 0) return 1;
      if (BootCycPar_ReadParTestCycComm(mod, err) != 0) return 1;
      hw_info(mod);
      set_net_phase(mod, 90);
      return 0;
    default:
      return 0;
  }
}
